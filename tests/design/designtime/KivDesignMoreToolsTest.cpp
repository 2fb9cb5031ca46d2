// kivdesign's commands for the other design tools, from the outside: the
// data control centre's variables, label dropping and the property editors'
// values, over the demo report, whose saved form kivrun still runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace designtime {
namespace {

namespace fs = std::filesystem;

const std::string Tool = std::string(KIV_BINARY_DIR) + "/tools/kivdesign/kivdesign";
const std::string Runner = std::string(KIV_BINARY_DIR) + "/tools/kivrun/kivrun";

struct ToolRun {
    int Status;
    std::string Out;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

ToolRun Shell(const std::string& command)
{
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class KivDesignMoreTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path demo = fs::path(KIV_SOURCE_DIR) / "examples" / "customers.kfm";
        if (!fs::exists(demo))
            GTEST_SKIP() << "no demo report";
        Dir = fs::temp_directory_path() / ("kivdesign-more-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Form = Dir / "customers.kfm";
        fs::copy_file(demo, Form);
    }
    void TearDown() override
    {
        if (!Dir.empty())
            fs::remove_all(Dir);
    }

    ToolRun Design(const std::string& script)
    {
        WriteAll(Dir / "script.txt", script);
        return Shell("cd " + Quote(Dir.string()) + " && " + Quote(Tool) + " customers.kfm script.txt");
    }

    fs::path Dir;
    fs::path Form;
};

TEST_F(KivDesignMoreTools, MakesVariablesTheSavedFormKeepsAndKivrunRuns)
{
    const ToolRun run = Design("refresh-vars\n"
                               "make-var expr Greeting string\n"
                               "make-var total PaidTotal AmountPaid\n"
                               "save designed.kfm\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("kivdesign: made variable PaidTotal"), std::string::npos) << run.Out;
    const std::string saved = ReadAll(Dir / "designed.kfm");
    EXPECT_NE(saved.find("object Greeting: TVekExprVar"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DataType = dtypeString"), std::string::npos) << saved;
    // The total counts at its variable's level.
    EXPECT_NE(saved.find("object PaidTotal: TVekTotalvar"), std::string::npos) << saved;
    EXPECT_NE(saved.find("UpdateLevel = OrderLevel\n        Variable = AmountPaid"), std::string::npos) << saved;

    const fs::path db = fs::path(KIV_BINARY_DIR) / "resources" / "sample.db";
    if (!fs::exists(Runner) || !fs::exists(db))
        GTEST_SKIP() << "kivrun or the sample database is not built";
    const ToolRun report = Shell(Quote(Runner) + " " + Quote((Dir / "designed.kfm").string()) + " --db " +
                                 Quote(db.string()) + " --kiv " + Quote((Dir / "designed.kiv").string()));
    EXPECT_EQ(report.Status, 0) << report.Out;
}

TEST_F(KivDesignMoreTools, ListsAPropertysValuesOneALine)
{
    const ToolRun run = Design("values CreditTotal UpdateLevel\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("\nDetailLevel\nCountryHeadLevel\n"), std::string::npos) << run.Out;
}

struct RefusedCase {
    const char* Name;
    const char* Script;
    const char* Message;
};

class RefusedMore : public KivDesignMoreTools, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMore, EndsTheScriptWithTheReasonAndMakesNothing)
{
    const RefusedCase& c = GetParam();
    const ToolRun run = Design(std::string(c.Script) + "save out.kfm\n");
    EXPECT_NE(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find(c.Message), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Dir / "out.kfm"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedMore,
    ::testing::Values(RefusedCase{"NameTaken", "make-var expr Company string\n", "already a component \"Company\""},
                      RefusedCase{"UnknownType", "make-var expr Greeting colour\n", "Unknown data type \"colour\""},
                      RefusedCase{"TotalOfNoVariable", "make-var total T Title\n", "is not a report variable"},
                      RefusedCase{"UnknownKind", "make-var sum T Company\n", "usage: make-var"},
                      RefusedCase{"UnknownProperty", "values CreditTotal Colour\n", "Colour"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace designtime
