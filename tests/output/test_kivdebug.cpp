// Debug status lines: the switch from the environment and the three
// routines, the window made on the first line, timed lines and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output/KivDebug.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Environment.h"

namespace {

// The switch, the window and the start of the timing outlive a single test, so the fixture resets
// them both before and after. Tests may therefore assume that debugging is off and that no window
// exists.
class KivDebugTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // The accessor returns null when no window has been made, as after a test that never wrote
        // a line.
        if (TStatList* list = KivDebugStatusList())
            list->Free();
        DisableKivDebug();
        ResetTime();
    }
    // Copies the texts out of the list box in order. Without a window the result is empty, so a
    // comparison fails cleanly instead of following a null pointer.
    static std::vector<String> Lines()
    {
        std::vector<String> lines;
        if (TStatList* list = KivDebugStatusList())
            for (int i = 0; i < list->MyList->Items()->Count(); ++i)
                lines.push_back(list->MyList->Items()->Strings(i));
        return lines;
    }
};

}  // namespace

TEST_F(KivDebugTest, SwitchComesFromTheEnvironmentAtStartUp)
{
    struct Case {
        // nullopt stands for a variable that is not set, which is a different case from one set to
        // an empty string.
        std::optional<String> Value;
        bool On;
    } cases[] = {{String(u"YES"), true}, {String(u"yes"), true}, {String(u"yEs"), true},
                 {String(u"no"), false}, {String(u"YES "), false}, {String(), false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        // Answers the lookups in place of the real environment. Names other than KIVDEBUG read as
        // unset.
        TEnvironmentOverride env([&](StringView name) -> std::optional<String> {
            return name == StringView(u"KIVDEBUG") ? c.Value : std::nullopt;
        });
        // Runs once per case in the same process, so it must also switch off what an earlier case
        // switched on: "no" comes right after three cases that end with the switch on.
        KivDebugStartup();
        EXPECT_EQ(IsDebugEnabled(), c.On) << (c.Value ? StringToUtf8(*c.Value) : std::string("unset"));
    }
}

TEST_F(KivDebugTest, SwitchRoutines)
{
    // The toggle returns the new state. The first call gives true only because SetUp left the
    // switch off.
    EXPECT_TRUE(ToggleKivDebug());
    EXPECT_TRUE(IsDebugEnabled());
    EXPECT_FALSE(ToggleKivDebug());
    EnableKivDebug();
    EXPECT_TRUE(IsDebugEnabled());
    DisableKivDebug();
    EXPECT_FALSE(IsDebugEnabled());
}

TEST_F(KivDebugTest, LinesGoToAWindowOnlyWhileSwitchedOn)
{
    // Must be dropped and not kept for later: the list further down holds only "first" and
    // "second".
    DebugStatus(u"quiet");
    EXPECT_EQ(KivDebugStatusList(), nullptr) << "no window while off";
    EnableKivDebug();
    DebugStatus(u"first");
    DebugStatus(u"second");
    TStatList* list = KivDebugStatusList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Owner(), Application());
    EXPECT_EQ(list->MyForm->Name(), String(u"KivDebugForm"));
    EXPECT_EQ(list->MyList->Name(), String(u"KivDebugList"));
    EXPECT_EQ(list->MyList->Align(), alClient);
    EXPECT_EQ(Lines(), (std::vector<String>{u"first", u"second"}));

    list->MyForm->Hide();
    DebugStatus(u"third");
    EXPECT_TRUE(list->MyForm->Visible()) << "a hidden window comes back with the next line";
}

TEST_F(KivDebugTest, TimedLinesShowTheElapsedAndTheCurrentTime)
{
    EnableKivDebug();
    TDateTime now = EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 250);
    // The lambda refers to now, so changing that variable moves the clock for the calls that
    // follow.
    TClockOverride clock([&] { return now; });
    DebugTime(u"start");
    now += EncodeTime(0, 0, 1, 500);
    DebugTime(u"later");
    // The clock does not move here. The next line therefore shows zero elapsed time next to an
    // unchanged 10:20:31:750.
    ResetTime();
    DebugTime(u"again");
    // A single DebugTime call adds two lines, the elapsed time and then the clock time with the
    // text, so three calls give six lines.
    EXPECT_EQ(Lines(), (std::vector<String>{
                           u"   Elapsed: 00:00:00:000", u"10:20:30:250   start",
                           u"   Elapsed: 00:00:01:500", u"10:20:31:750   later",
                           u"   Elapsed: 00:00:00:000", u"10:20:31:750   again",
                       }));
}

TEST_F(KivDebugTest, TimingGoesOnWhileSwitchedOff)
{
    TDateTime now = EncodeDate(2026, 3, 1) + EncodeTime(8, 0, 0, 0);
    TClockOverride clock([&] { return now; });
    // Shows nothing, but it starts the timing. That is why the first visible line reports two
    // minutes and not zero.
    DebugTime(u"unseen");
    now += EncodeTime(0, 2, 0, 0);
    EnableKivDebug();
    DebugTime(u"seen");
    EXPECT_EQ(Lines(), (std::vector<String>{u"   Elapsed: 00:02:00:000", u"08:02:00:000   seen"}));
}

TEST_F(KivDebugTest, DoubleClickSavesTheLinesToTheChosenFile)
{
    EnableKivDebug();
    DebugStatus(u"one");
    DebugStatus(u"two");
    const auto path = std::filesystem::temp_directory_path() / "kivdebug-saved.txt";
    // A file left by an earlier run would make the check after the cancelled dialog fail.
    std::filesystem::remove(path);
    TScriptedAnswers answers;
    int asked = 0;
    // The first dialog returns false, which counts as cancelled. The second picks the file and
    // accepts.
    answers.OnDialog = [&](TCommonDialog* d) {
        ++asked;
        if (asked == 1)
            return false;
        dynamic_cast<TSaveDialog*>(d)->SetFileName(S(path.string()));
        return true;
    };
    Application()->SetAnswerProvider(&answers);
    TListBox* list = KivDebugStatusList()->MyList;
    list->DblClick();
    EXPECT_FALSE(std::filesystem::exists(path)) << "cancelled";
    list->DblClick();
    // answers is a local variable, so the application has to let go of it before the test returns.
    Application()->SetAnswerProvider(nullptr);
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // getline takes away only the line feed. Comparing three characters leaves out whatever else
    // ends the line, such as a carriage return.
    EXPECT_EQ(first.substr(0, 3), "one");
    EXPECT_EQ(second.substr(0, 3), "two");
    std::filesystem::remove(path);
}

TEST_F(KivDebugTest, WindowFreedElsewhereIsMadeAgain)
{
    EnableKivDebug();
    DebugStatus(u"one");
    // Freeing the form clears MyForm but leaves the list object in place, so a missing window has
    // to be recognised by MyForm and not by the list pointer.
    KivDebugStatusList()->MyForm->Free();
    EXPECT_EQ(KivDebugStatusList()->MyForm, nullptr);
    DebugStatus(u"two");
    // "one" went away with the old window; the new one starts empty.
    EXPECT_EQ(Lines(), (std::vector<String>{u"two"}));
}
