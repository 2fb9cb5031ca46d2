// kivdesign from the outside: the demo report designed by a script that
// adds a band, aligns labels, takes a picture and saves a form kivrun runs;
// scripts from standard input; and the lines and files it refuses, which
// end the script with the line's number and leave nothing half written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "ToolRunSupport.h"

namespace designtime {
namespace {

namespace fs = std::filesystem;


// A data module with a report of the five main bands and a title.
const char* const SmallForm =
    "object Module: TDataModule\n"
    "  object Report: TVekReport\n"
    "    Width = 900\n"
    "    Height = 500\n"
    "    object Page: TVekGrouppage\n"
    "      Head = RH\n"
    "      PageHead = PH\n"
    "      Detail = DT\n"
    "      PageFoot = PF\n"
    "      Foot = RF\n"
    "      object RH: TVekBand\n"
    "        Height = 5\n"
    "      end\n"
    "      object PH: TVekBand\n"
    "        Height = 30\n"
    "        object Title: TVekTextLabel\n"
    "          Left = 10\n"
    "          Top = 2\n"
    "          Width = 100\n"
    "          Height = 17\n"
    "          Caption = 'Title'\n"
    "        end\n"
    "        object Subtitle: TVekTextLabel\n"
    "          Left = 60\n"
    "          Top = 20\n"
    "          Width = 40\n"
    "          Height = 9\n"
    "          Caption = 'Sub'\n"
    "        end\n"
    "      end\n"
    "      object DT: TVekBand\n"
    "        Height = 20\n"
    "      end\n"
    "      object PF: TVekBand\n"
    "        Height = 20\n"
    "      end\n"
    "      object RF: TVekBand\n"
    "        Height = 20\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

// Starts each test from SmallForm, whose few objects have known positions, so tests can expect
// exact stretches of saved text. Design runs a script over a form inside Dir, and StrayFiles then
// shows whether the tool left anything there that the test did not expect.
class KivDesignTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("kivdesign-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Form = Dir / "form.kfm";
        // Written anew for each test, so a test may overwrite the form or replace it with a broken
        // one.
        WriteAll(Form, SmallForm);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // The form may lie anywhere, since it is passed by the path given; the script's own relative
    // names are taken from Dir, where the shell changes to first.
    ToolRun Design(const std::string& script, const fs::path& form)
    {
        WriteAll(Dir / "script.txt", script);
        return Shell("cd " + Quote(Dir.string()) + " && " + Quote(Tool) + " " + Quote(form.string()) + " script.txt");
    }
    ToolRun Design(const std::string& script) { return Design(script, Form); }

    // Files of the folder other than those named.
    int StrayFiles(std::initializer_list<const char*> known)
    {
        // Counts what is there but not named: with form.kfm, script.txt and x.tmp in the folder
        // and the first two named, the result is 1. A named file that is missing does not change
        // the count, so tests check for their outputs separately.
        int n = 0;
        for (const auto& entry : fs::directory_iterator(Dir)) {
            bool listed = false;
            // The comparison turns k into a path, so it compares the names and not the pointers.
            for (const char* k : known)
                listed = listed || entry.path().filename() == k;
            n += listed ? 0 : 1;
        }
        return n;
    }

    fs::path Dir;
    fs::path Form;
};

TEST_F(KivDesignTool, DesignsTheDemoReportIntoAFormKivrunRuns)
{
    const fs::path demo = fs::path(KIV_SOURCE_DIR) / "examples" / "customers.kfm";
    if (!fs::exists(demo))
        GTEST_SKIP() << "no demo report";
    // The copy lies beside the fixture's form.kfm, which this test does not use but has to name
    // when it counts stray files.
    const fs::path form = Dir / "customers.kfm";
    fs::copy_file(demo, form);
    // Later lines use the name the tool makes up for the new band, CustomerDetail plus Sub, so a
    // change in that naming would stop the script at the first set. Each align works on the
    // selection made by the line before it.
    const ToolRun run = Design("# the demo, designed\n"
                               "resize Report 980 760\n"
                               "add band sub below CustomerDetail\n"
                               "set CustomerDetailSub.BandName 'Spacing'\n"
                               "set CustomerDetailSub.Height 8\n"
                               "select Title\n"
                               "align page\n"
                               "select PrintedDate PageTotal\n"
                               "align right\n"
                               "snapshot designed.png\n"
                               "save designed.kfm\n",
                               form);
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("kivdesign: added band CustomerDetailSub"), std::string::npos) << run.Out;
    const std::string png = ReadAll(Dir / "designed.png");
    // A PNG file opens with an eight byte signature whose second to fourth bytes are the letters
    // PNG. The size is asserted first because substr throws when its start lies past the end.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    const std::string saved = ReadAll(Dir / "designed.kfm");
    EXPECT_NE(saved.find("object CustomerDetailSub: TVekSubBand"), std::string::npos);
    EXPECT_NE(saved.find("BandName = 'Spacing'"), std::string::npos);
    // The script saves under another name, so the form it was given must still match the demo byte
    // for byte.
    EXPECT_EQ(ReadAll(form), ReadAll(demo)) << "the input stays as it was";
    EXPECT_EQ(StrayFiles({"form.kfm", "customers.kfm", "script.txt", "designed.png", "designed.kfm"}), 0);

    const fs::path db = fs::path(KIV_BINARY_DIR) / "resources" / "sample.db";
    if (!fs::exists(Runner) || !fs::exists(db))
        GTEST_SKIP() << "kivrun or the sample database is not built";
    const ToolRun report = Shell(Quote(Runner) + " " + Quote((Dir / "designed.kfm").string()) + " --db " +
                                 Quote(db.string()) + " --kiv " + Quote((Dir / "designed.kiv").string()));
    EXPECT_EQ(report.Status, 0) << report.Out;
    // file_size throws for a file that is not there, so a missing one counts as 0 and fails the
    // comparison instead.
    EXPECT_GT(fs::exists(Dir / "designed.kiv") ? fs::file_size(Dir / "designed.kiv") : 0u, 1000u);
}

TEST_F(KivDesignTool, MovesSizesAndSetsWhatTheScriptSays)
{
    // The order matters: the title is moved and resized before the align, so its new right edge is
    // the one the subtitle follows. Title is selected first and stays put, which makes it the
    // measure for the others.
    const ToolRun run = Design("move Title 40 3\n"
                               "resize Title 200 20\n"
                               "set Title.Caption 'Customers by city'\n"
                               "set Page.PageSetup.Units unitMiliMeters\n"
                               "select Title Subtitle\n"
                               "align right\n"
                               "save out.kfm\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    const std::string saved = ReadAll(Dir / "out.kfm");
    EXPECT_NE(saved.find("Caption = 'Customers by city'"), std::string::npos) << saved;
    // A dotted path past the component reaches into a nested property, and the form keeps the same
    // path on one line.
    EXPECT_NE(saved.find("PageSetup.Units = unitMiliMeters"), std::string::npos) << saved;
    // The title stands at 40 and 200 wide: the subtitle's right edge goes to 240.
    EXPECT_NE(saved.find("Left = 200\n          Top = 20\n          Width = 40"), std::string::npos) << saved;
    // Position and size stand together as move and resize left them, which also shows that the
    // align did not shift the title.
    EXPECT_NE(saved.find("Left = 40\n          Top = 3\n          Width = 200\n          Height = 20"),
              std::string::npos)
        << saved;
}

TEST_F(KivDesignTool, BandsAndGroupsComeFromTheBandManager)
{
    // The tool names what it adds: by kind for the overlay and the group, and after its neighbour
    // for the sub band, so DT gives DTSub. The delete relies on the name made by the first line.
    const ToolRun run = Design("add band overlay first\n"
                               "add group\n"
                               "add band sub above DT\n"
                               "delete band OverlayBand\n"
                               "save out.kfm\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    // The message about the overlay stays in the output although the band is deleted later; its
    // absence is checked in the saved form.
    EXPECT_NE(run.Out.find("added band OverlayBand"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("added group Group"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("added band DTSub"), std::string::npos) << run.Out;
    const std::string saved = ReadAll(Dir / "out.kfm");
    EXPECT_EQ(saved.find("OverlayBand"), std::string::npos) << "deleted again";
    EXPECT_NE(saved.find("object Group: TVekGroup"), std::string::npos);
    EXPECT_NE(saved.find("object DTSub: TVekSubBand"), std::string::npos);
}

TEST_F(KivDesignTool, ReadsTheScriptFromStandardInput)
{
    // The doubled backslashes leave \n for the shell's printf to turn into line breaks. With no
    // script named after the form, the tool reads its commands from the pipe.
    const ToolRun run = Shell("cd " + Quote(Dir.string()) + " && printf 'select Title\\nsave out.kfm\\n' | " +
                              Quote(Tool) + " form.kfm");
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_TRUE(fs::exists(Dir / "out.kfm"));
}

// One script that must fail, together with what it may leave behind.
struct RefusedCase {
    const char* Name;
    const char* Script;
    // What the message holds, line number first.
    const char* Message;
    // Files the script leaves besides form.kfm and script.txt.
    std::vector<const char*> Left;
};

// googletest finds this by argument lookup in the struct's namespace and shows the case by name;
// without it a failure would print the struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class Refused : public KivDesignTool, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, EndsTheScriptAtTheLineAndLeavesNothingHalfWritten)
{
    const RefusedCase& c = GetParam();
    // Read before the run, because some cases aim a command at the form itself.
    const std::string before = ReadAll(Form);
    const ToolRun run = Design(c.Script);
    // A refused script ends with 1; status 2 belongs to a call without a form, as the last test
    // shows.
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_NE(run.Out.find(c.Message), std::string::npos) << run.Out;
    EXPECT_EQ(ReadAll(Form), before);
    int stray = 0;
    // Does by hand what StrayFiles does, because Left is a vector and StrayFiles takes an
    // initializer list, and because this way each unexpected file is named in the failure. A file
    // in Left is allowed, not required.
    for (const auto& entry : fs::directory_iterator(Dir)) {
        const std::string name = entry.path().filename().string();
        bool known = name == "form.kfm" || name == "script.txt";
        for (const char* k : c.Left)
            known = known || name == k;
        stray += known ? 0 : 1;
        EXPECT_TRUE(known) << name;
    }
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    ::testing::Values(
        RefusedCase{"UnknownCommand", "save first.kfm\nfrobnicate Title\nsave second.kfm\n",
                    "script.txt:2: Unknown command \"frobnicate\"", {"first.kfm"}},
        RefusedCase{"MissingComponent", "# comment\n\nmove Nothing 1 2\n", "script.txt:3: There is no component \"Nothing\"",
                    {}},
        RefusedCase{"NotANumber", "move Title ten 2\n", "script.txt:1: \"ten\" is not a whole number", {}},
        RefusedCase{"OpenQuote", "set Title.Caption 'never closed\n", "script.txt:1: A quote is left open", {}},
        RefusedCase{"UnknownProperty", "set Title.Colour 5\n", "script.txt:1:", {}},
        RefusedCase{"SnapshotOverTheForm", "snapshot form.kfm\n", "is the input file", {}},
        RefusedCase{"SaveOverTheScript", "save script.txt\n", "is the input file", {}},
        RefusedCase{"SaveWithoutAName", "save\n", "no file was named yet", {}},
        RefusedCase{"AlignWithoutAWay", "align sideways\n", "usage: align left|center|right|page", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KivDesignTool, NamingTheFormItselfWritesOverIt)
{
    // Save may write over the form when its name is given, though a snapshot may not. The caption
    // changes between the two saves, so finding 'Again' proves that the save without a name wrote
    // to form.kfm a second time.
    const ToolRun run = Design("set Title.Caption 'Renamed'\nsave form.kfm\nset Title.Caption 'Again'\nsave\n");
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(ReadAll(Form).find("Caption = 'Again'"), std::string::npos) << "a second save goes where the first went";
    EXPECT_EQ(StrayFiles({"form.kfm", "script.txt"}), 0);
}

TEST_F(KivDesignTool, AFormThatCannotBeReadIsNamedInTheError)
{
    // The text is well formed, but it names a class the tool does not know, so reading fails and
    // the save in the script never runs.
    WriteAll(Form, "object Module: TDataModule\n  object X: TNoSuchClass\n  end\nend\n");
    const ToolRun run = Design("save out.kfm\n");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("form.kfm"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Dir / "out.kfm"));
}

TEST_F(KivDesignTool, WithoutAFormItShowsItsCommands)
{
    // Called with no arguments at all, so there is no form, no script and no need for the test's
    // folder.
    const ToolRun run = Shell(Quote(Tool));
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Out.find("usage: kivdesign"), std::string::npos);
    EXPECT_NE(run.Out.find("snapshot OUT.png"), std::string::npos);
    EXPECT_NE(run.Out.find("add band"), std::string::npos);
}

}  // namespace
}  // namespace designtime
