// The sample-database builder, the demo and the fuzz runner from the
// outside: a database named in the current folder, a failed script that
// leaves nothing behind, an output folder that cannot be made, and a fuzz run
// with nothing to run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_kivtool_support.h"

using namespace kivtooltest;

namespace {

// Runs the sample-database builder, the demo and the fuzz script as separate programs and judges
// them by exit status, output and the files they leave. The ToolProgram fixture gives each of its
// tests a fresh folder: a test writes script.sql there with Script, then calls Build. The fuzz
// test stands apart and makes its own folder.
const std::string Builder = std::string(KIV_BINARY_DIR) + "/tools/mksampledb/mksampledb";

class ToolProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo test shares this fixture for its folder, so it too is skipped when mksampledb
        // is absent.
        if (access(Builder.c_str(), X_OK) != 0)
            GTEST_SKIP() << "mksampledb is not built";
        std::string templ = (std::filesystem::temp_directory_path() / "mksampledb.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        Folder = templ;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // TearDown also runs after a skip, when Folder is still empty because none was made.
        if (!Folder.empty())
            std::filesystem::remove_all(Folder, ignored);
    }
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Build runs.
    void Script(const std::string& text) const { std::ofstream(Folder + "/script.sql") << text; }
    ToolRun Build(const std::string& output) const
    {
        // Changing into the folder first makes output a relative name, which is what the tests are
        // about.
        return Shell("cd '" + Folder + "' && " + Builder + " script.sql " + output);
    }

    std::string Folder;
};

}  // namespace

TEST_F(ToolProgram, SampleDbIsBuiltUnderANameInTheCurrentFolder)
{
    Script("CREATE TABLE products(product_no INTEGER, picture BLOB);\n"
           "INSERT INTO products(product_no) VALUES (1), (6);\n");
    const ToolRun r = Build("sample.db");
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_TRUE(std::filesystem::exists(Folder + "/sample.db"));
    EXPECT_FALSE(std::filesystem::exists(Folder + "/sample.db.partial"));
}

TEST_F(ToolProgram, SampleDbFromAFailedScriptLeavesNoFileBehind)
{
    Script("this is not sql;\n");
    // Nothing creates "sub", so the second name also covers an output whose folder does not exist.
    for (const char* output : {"sample.db", "sub/sample.db"}) {
        SCOPED_TRACE(output);
        const ToolRun r = Build(output);
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Out.find("mksampledb: "), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(Folder + "/" + output));
        EXPECT_FALSE(std::filesystem::exists(Folder + "/" + output + ".partial"));
    }
}

TEST_F(ToolProgram, DemoReportsAnOutputFolderItCannotMake)
{
    const std::string demo = std::string(KIV_BINARY_DIR) + "/tools/kivdemo";
    if (access(demo.c_str(), X_OK) != 0)
        GTEST_SKIP() << "kivdemo is not built";
    // A plain file stands where a parent folder is needed, so making "out" below it fails whatever
    // the user's permissions.
    std::ofstream(Folder + "/file") << "in the way";
    const ToolRun r = Shell(demo + " '" + Folder + "/file/out'");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find("kivdemo: cannot make"), std::string::npos) << r.Out;
}

TEST(FuzzRunner, FailsWhenNoFuzzTargetWasBuilt)
{
    std::string templ = (std::filesystem::temp_directory_path() / "runfuzz.XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    // The fuzz folder exists but is empty.
    std::filesystem::create_directories(templ + "/fuzz");
    const ToolRun r = Shell("cd '" + std::string(KIV_SOURCE_DIR) + "' && scripts/run-fuzz '" + templ + "' 1");
    std::filesystem::remove_all(templ);
    EXPECT_NE(r.Status, 0);
    // The message tells this failure from others that also end in a non-zero status, such as a
    // script that cannot start.
    EXPECT_NE(r.Out.find("no fuzz target"), std::string::npos) << r.Out;
}
