// A report form read by an application that never loads the design
// library: the run-time start-up alone must know every class the design
// library registers for streaming. Each check runs in a fresh process, so
// that no other test's registration helps it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "design/VEKREG.h"
#include "platform/classes/Reader.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/Forms.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace {

// Every class Register makes streamable: the palette's and those of the
// RegisterClasses calls.
std::vector<TClass> StreamedClasses()
{
    // The registry is local, but Register also enters the classes in the process-wide table that
    // the reader uses. The caller has to undo that part.
    TDesignRegistry registry;
    Register(registry);
    std::vector<TClass> classes = registry.PaletteClasses(VekPalettePage);
    for (TClass cls : registry.NoIconClasses())
        classes.push_back(cls);
    // Register makes these two streamable without listing them on the palette or among the classes
    // without an icon, so they are added by hand. Another class registered in that way has to be
    // added here as well.
    for (TClass cls : {TVekDateTimeVar::StaticClass(), TVekPageVar::StaticClass()})
        classes.push_back(cls);
    return classes;
}

// Exits 0 when every class is known after the run-time start-up alone, else
// prints the ones that are not and exits 1.
[[noreturn]] void CheckRunTimeKnowsThem()
{
    // Must come first: it runs Register, whose entries are then removed before the start-up runs.
    // With the start-up any earlier, its own entries would be removed too.
    const std::vector<TClass> classes = StreamedClasses();
    // Register's own registrations are taken back: only the start-up's count.
    for (TClass cls : classes)
        UnRegisterClass(cls);
    VekReportStartup();
    int missing = 0;
    // Looks each class up by name and compares the result with the class itself, so a different
    // class under the same name counts as missing. The loop goes on after a failure and reports
    // every missing class in one run.
    for (TClass cls : classes)
        if (GetClass(cls->ClassName()) != cls) {
            std::fprintf(stderr, "not streamable at run time: %s\n", StringToUtf8(cls->ClassName()).c_str());
            ++missing;
        }
    std::exit(missing == 0 ? 0 : 1);
}

// Several references point forward: Head names a band, Updatelevel a level and Variable a variable
// that appear only later in the text, so they can be resolved only once those objects exist. The
// number of objects is checked after reading, so adding or removing one here means changing the
// counts there.
const char16_t* const kReportForm =
    u"object CustomerForm: TForm\n"
    u"  Left = 0\n"
    u"  Top = 0\n"
    u"  Width = 800\n"
    u"  Height = 500\n"
    u"  object CustomerReport: TVekReport\n"
    u"    Left = 10\n"
    u"    Top = 10\n"
    u"    Width = 700\n"
    u"    Height = 400\n"
    u"    object ReportPage: TVekGrouppage\n"
    u"      Left = 35\n"
    u"      Top = 55\n"
    u"      Width = 600\n"
    u"      Height = 300\n"
    u"      Head = ReportHeaderBand\n"
    u"      Detail = DetailBand\n"
    u"      object ReportHeaderBand: TVekBand\n"
    u"        Height = 20\n"
    u"        Updatelevel = HeaderLevel\n"
    u"        object Title: TVekTextLabel\n"
    u"          Left = 10\n"
    u"          Width = 100\n"
    u"          Height = 17\n"
    u"          Caption = 'Customers'\n"
    u"        end\n"
    u"      end\n"
    u"      object DetailBand: TVekBand\n"
    u"        Top = 20\n"
    u"        Height = 20\n"
    u"        Updatelevel = DetailLevel\n"
    u"        object NameLabel: TVekvarlabel\n"
    u"          Left = 10\n"
    u"          Width = 100\n"
    u"          Height = 17\n"
    u"          Variable = NameVar\n"
    u"        end\n"
    u"        object Sum: TVekTotalvarLabel\n"
    u"          Left = 120\n"
    u"          Width = 60\n"
    u"          Height = 17\n"
    u"          TotalVariable = CountVar\n"
    u"        end\n"
    u"        object Rule: TVekLine\n"
    u"          Left = 200\n"
    u"          Width = 60\n"
    u"          Height = 2\n"
    u"        end\n"
    u"      end\n"
    u"      object SubBand1: TVekSubBand\n"
    u"        Top = 40\n"
    u"        Height = 20\n"
    u"        Band = DetailBand\n"
    u"      end\n"
    u"      object HeaderLevel: TVekLevel\n"
    u"        IsHeader = True\n"
    u"      end\n"
    u"      object DetailLevel: TVekLevel\n"
    u"      end\n"
    u"      object NameVar: TVekExprVar\n"
    u"      end\n"
    u"      object CountVar: TVekTotalvar\n"
    u"        Variable = NameVar\n"
    u"      end\n"
    u"      object Clock: TVekDateTimeVar\n"
    u"      end\n"
    u"      object Pages: TVekPageVar\n"
    u"      end\n"
    u"    end\n"
    u"  end\n"
    u"end\n";

// Exits 0 when the form reads and holds its report as written.
[[noreturn]] void ReadTheFormAtRunTime()
{
    // Both registrations must precede the read. The start-up supplies the report classes, while
    // TForm at the root of the text is a control class.
    VekReportStartup();
    RegisterControlClasses();
    // The form is not freed, as the process ends in this function.
    TComponent* form = ReadComponentFromText(kReportForm, nullptr, nullptr);
    auto* report = dynamic_cast<TVekReport*>(form->FindComponent(u"CustomerReport"));
    // The pointers are tested before they are followed. The text holds two bands and a sub band,
    // which counts among the bands as well, hence three and one. There are four variables,
    // NameVar, CountVar, Clock and Pages, and four labels, with the line Rule counted beside
    // Title, NameLabel and Sum. A null RepDesign shows that no design-time part was made.
    const bool read = report && !report->RepDesign() && report->Page() && report->Page()->Detail() &&
                      report->Page()->Bands() && report->Page()->Bands()->size() == 3 &&
                      report->Page()->SubBands() && report->Page()->SubBands()->size() == 1 &&
                      report->Page()->VarList() && report->Page()->VarList()->size() == 4 &&
                      report->Page()->Labels() && report->Page()->Labels()->size() == 4;
    // The counts can be printed only if the report and its page were found. Without them the exit
    // code alone tells of the failure.
    if (!read && report && report->Page()) {
        TVekPage* p = report->Page();
        std::fprintf(stderr, "the report was not read whole: %zu bands, %zu sub bands, %zu variables, %zu labels\n",
                     p->Bands() ? p->Bands()->size() : 0, p->SubBands() ? p->SubBands()->size() : 0,
                     p->VarList() ? p->VarList()->size() : 0, p->Labels() ? p->Labels()->size() : 0);
    }
    std::exit(read ? 0 : 1);
}

class RunTimeLoadTest : public ::testing::Test {
protected:
    // In this style googletest starts the test program anew for the checked statement, so the
    // child begins with empty class tables. The fast style would fork the running process and
    // carry over what earlier tests had registered.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunTimeLoadTest, EveryClassRegisterStreamsIsKnownToTheRunTimeStartUp)
{
    // The function runs in the child process and must end it through exit. Only its exit code
    // comes back as the result, so the changes it makes to the class table do not reach other
    // tests.
    EXPECT_EXIT(CheckRunTimeKnowsThem(), ::testing::ExitedWithCode(0), "");
}

TEST_F(RunTimeLoadTest, AReportFormLoadsWithoutTheDesignHost)
{
    // Needs a process of its own as well, since classes registered by Register elsewhere would
    // hide one that the start-up leaves out.
    EXPECT_EXIT(ReadTheFormAtRunTime(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
