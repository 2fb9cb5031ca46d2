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
#include <vector>
#include "ToolRunSupport.h"

namespace designtime {
namespace {

namespace fs = std::filesystem;


// Gives each test a folder of its own with a copy of the demo form, so scripts can save beside it
// and the source tree stays as it was. A test hands a script to Design, then looks at what the
// tool printed and at the files it left in Dir.
class KivDesignMoreTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path demo = fs::path(KIV_SOURCE_DIR) / "examples" / "customers.kfm";
        if (!fs::exists(demo))
            GTEST_SKIP() << "no demo report";
        // The process id and the test name keep tests running side by side apart. A parameterised
        // test's name holds a slash, as in EndsTheScriptWithTheReasonAndMakesNothing/NameTaken, so
        // its folder lies one level deeper and create_directories has to make the level between.
        Dir = fs::temp_directory_path() / ("kivdesign-more-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Form = Dir / "customers.kfm";
        fs::copy_file(demo, Form);
    }
    void TearDown() override
    {
        // googletest calls TearDown even after SetUp skipped, and with no demo report Dir was
        // never given a path.
        if (!Dir.empty())
            fs::remove_all(Dir);
    }

    ToolRun Design(const std::string& script)
    {
        // The script goes through a file, and the shell changes into Dir before the tool starts,
        // so plain names in a script, such as designed.kfm, land in the test's folder.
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
    // Fatal, because the rest reads a file that a stopped script would not have saved.
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("kivdesign: made variable PaidTotal"), std::string::npos) << run.Out;
    const std::string saved = ReadAll(Dir / "designed.kfm");
    EXPECT_NE(saved.find("object Greeting: TVekExprVar"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DataType = dtypeString"), std::string::npos) << saved;
    // The total counts at its variable's level.
    EXPECT_NE(saved.find("object PaidTotal: TVekTotalvar"), std::string::npos) << saved;
    // The text spans two lines with their exact indentation, so the level and the counted variable
    // have to stand next to each other in one object, in this order.
    EXPECT_NE(saved.find("UpdateLevel = OrderLevel\n        Variable = AmountPaid"), std::string::npos) << saved;

    // The checks on the saved text have run by now, so a build without kivrun or the database
    // skips just the run of the report.
    const fs::path db = fs::path(KIV_BINARY_DIR) / "resources" / "sample.db";
    if (!fs::exists(Runner) || !fs::exists(db))
        GTEST_SKIP() << "kivrun or the sample database is not built";
    const ToolRun report = Shell(Quote(Runner) + " " + Quote((Dir / "designed.kfm").string()) + " --db " +
                                 Quote(db.string()) + " --kiv " + Quote((Dir / "designed.kiv").string()));
    EXPECT_EQ(report.Status, 0) << report.Out;
}

// The objects of a form file, one a line ("object Name: TClass"), in order.
std::vector<std::string> Objects(const std::string& form)
{
    // Each entry starts at the word "object", so the indentation is gone and an object reads the
    // same at any nesting depth.
    std::vector<std::string> objects;
    std::istringstream in(form);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("object "); at != std::string::npos)
            objects.push_back(line.substr(at));
    return objects;
}

TEST_F(KivDesignMoreTools, DropsLabelsWithTheirTextsAndTakesTheDropBack)
{
    // One script saves before and after the undo, so the difference between the two files is what
    // the undo took back.
    const ToolRun run = Design("drop CustomerDetail 10 40 --text PageHeader --layout row City Country\n"
                               "save dropped.kfm\n"
                               "undo-drop\n"
                               "save undone.kfm\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    // The message counts one label for each variable named on the line, two here, although four
    // objects join the form.
    EXPECT_NE(run.Out.find("kivdesign: dropped 2 labels on CustomerDetail"), std::string::npos) << run.Out;
    const std::vector<std::string> dropped = Objects(ReadAll(Dir / "dropped.kfm"));
    // The form after the undo is the baseline for the count: an undo that took nothing back would
    // leave both lists equally long and fail the comparison.
    const std::vector<std::string> undone = Objects(ReadAll(Dir / "undone.kfm"));
    // Two labels for the values and two naming them.
    EXPECT_EQ(dropped.size(), undone.size() + 4);
    const std::string form = ReadAll(Dir / "dropped.kfm");
    const size_t detail = form.find("object CustomerDetail: TVekBand");
    ASSERT_NE(detail, std::string::npos);
    // Searching from the band's own line keeps mentions of City and Country earlier in the form
    // from counting.
    EXPECT_NE(form.find("Variable = City", detail), std::string::npos) << form;
    EXPECT_NE(form.find("Variable = Country", detail), std::string::npos) << form;

    const fs::path db = fs::path(KIV_BINARY_DIR) / "resources" / "sample.db";
    if (!fs::exists(Runner) || !fs::exists(db))
        GTEST_SKIP() << "kivrun or the sample database is not built";
    const ToolRun report = Shell(Quote(Runner) + " " + Quote((Dir / "dropped.kfm").string()) + " --db " +
                                 Quote(db.string()) + " --kiv " + Quote((Dir / "dropped.kiv").string()));
    EXPECT_EQ(report.Status, 0) << report.Out;
}

// The number of pages kivtool finds in a page file; -1 when it reads none.
int PageCount(const fs::path& kiv)
{
    // The number begins 7 characters after the start of "pages: ", so "pages: 3" gives 3. The
    // status and the position are tested before stoi runs, and the -1 lies below the least page
    // count each test asks for.
    const ToolRun info = Shell(Quote(KivTool) + " info " + Quote(kiv.string()));
    const size_t at = info.Out.find("pages: ");
    return info.Status == 0 && at != std::string::npos ? std::stoi(info.Out.substr(at + 7)) : -1;
}

TEST_F(KivDesignMoreTools, PrintsTheDiagnosisAndTheOverviewToPageFiles)
{
    const ToolRun run = Design("diag diag.kiv\n"
                               "overview overview.kiv\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    // Checked after the script has run, so the printing commands have to succeed even where
    // kivtool cannot look into their files.
    if (!fs::exists(KivTool))
        GTEST_SKIP() << "kivtool is not built";
    EXPECT_GE(PageCount(Dir / "diag.kiv"), 1);
    // The overview lists every band, variable and label of the demo: more than a page.
    EXPECT_GT(PageCount(Dir / "overview.kiv"), 1);
    // A page file that was finished properly leaves no temporary file beside it.
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(KivDesignMoreTools, PrintsTheVariableListingWithTheNewVariables)
{
    // The script saves no form, so the listing can know PaidTotal only from the form being
    // designed. CreditTotal is not made here and comes with the demo.
    const ToolRun run = Design("make-var total PaidTotal AmountPaid\n"
                               "listing listing.kiv\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    if (!fs::exists(KivTool))
        GTEST_SKIP() << "kivtool is not built";
    EXPECT_GE(PageCount(Dir / "listing.kiv"), 1);
    const ToolRun dump = Shell(Quote(KivTool) + " dump " + Quote((Dir / "listing.kiv").string()));
    EXPECT_NE(dump.Out.find("PaidTotal"), std::string::npos) << dump.Out;
    EXPECT_NE(dump.Out.find("CreditTotal"), std::string::npos) << dump.Out;
}

TEST_F(KivDesignMoreTools, ListsAPropertysValuesOneALine)
{
    const ToolRun run = Design("values CreditTotal UpdateLevel\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    // The leading line break makes DetailLevel a whole line, and the joined text asks for both
    // values next to each other in this order.
    EXPECT_NE(run.Out.find("\nDetailLevel\nCountryHeadLevel\n"), std::string::npos) << run.Out;
}

// A script line that must be refused, with a piece of the message expected. Name becomes part of
// the test's name, so it takes letters, digits and underscores and must be unique in the list.
// Script ends in a line break because the test appends another command. KivDesignToolTest.cpp has
// a different struct of this name; the unnamed namespaces keep the two apart.
struct RefusedCase {
    const char* Name;
    const char* Script;
    const char* Message;
};

class RefusedMore : public KivDesignMoreTools, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMore, EndsTheScriptWithTheReasonAndMakesNothing)
{
    const RefusedCase& c = GetParam();
    // The added save is the probe: had the script gone on past the refused line, out.kfm would
    // exist.
    const ToolRun run = Design(std::string(c.Script) + "save out.kfm\n");
    EXPECT_NE(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find(c.Message), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Dir / "out.kfm"));
}

// The drop cases depend on how options take their words: in "--wide shrink" the word shrink is the
// option's value, so no variable is left to drop, while "--wide sideways City" fails on the value
// itself. The three printing cases are refused for the file's ending, which also keeps overview
// from writing over customers.kfm.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedMore,
    ::testing::Values(
        RefusedCase{"NameTaken", "make-var expr Company string\n", "already a component \"Company\""},
        RefusedCase{"UnknownType", "make-var expr Greeting colour\n", "Unknown data type \"colour\""},
        RefusedCase{"TotalOfNoVariable", "make-var total T Title\n", "is not a report variable"},
        RefusedCase{"UnknownKind", "make-var sum T Company\n", "usage: make-var"},
        RefusedCase{"DropUnknownVariable", "drop CustomerDetail 0 0 Colour\n", "no variable \"Colour\""},
        RefusedCase{"DropNoVariables", "drop CustomerDetail 0 0 --wide shrink\n", "Name the variables"},
        RefusedCase{"DropBadOption", "drop CustomerDetail 0 0 --wide sideways City\n", "is no value of --wide"},
        RefusedCase{"DropUnknownSource", "drop-fields CustomerDetail 0 0 dsNothing\n", "no data source \"dsNothing\""},
        RefusedCase{"DiagToAnotherKind", "diag diag.txt\n", "page file (.kiv)"},
        RefusedCase{"OverviewOverTheForm", "overview customers.kfm\n", "page file (.kiv)"},
        RefusedCase{"ListingToAnotherKind", "listing listing.pdf\n", "page file (.kiv)"},
        RefusedCase{"UndoBeforeDrop", "undo-drop\n", "nothing was dropped"},
        RefusedCase{"UnknownProperty", "values CreditTotal Colour\n", "Colour"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace designtime
