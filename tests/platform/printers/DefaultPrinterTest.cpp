/*
 * Checks which printer a new TPrinter selects and when it falls back to the default. The fixture
 * registers two printers beside the PDF one. Tests that depend on settings override the
 * configuration or the environment reader first and construct TPrinter afterwards, so its first
 * selection already sees them; being declared earlier, the overrides are also destroyed after it.
 */
#include <gtest/gtest.h>

#include "PrinterTestSupport.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Environment.h"

namespace {

class DefaultPrinterTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        AddTestPrinter(u"Alpha");
        AddTestPrinter(u"Beta");
    }
};

// Builds a reader that knows one variable. An empty value is reported as unset, so a case with u""
// exercises a missing variable, not a blank one. The lambda holds its own copy of the value and
// can outlive the argument.
TEnvironmentReader PrinterVariable(const String& value)
{
    return [value](StringView name) -> std::optional<String> {
        if (name == u"PRINTER" && !value.empty())
            return value;
        return std::nullopt;
    };
}

}  // namespace

TEST_F(DefaultPrinterTest, SettingThenVariableThenPdfPrinter)
{
    struct Case {
        String Setting;
        String Variable;
        String Expected;
    };
    const Case cases[] = {
        {u"Beta", u"Alpha", u"Beta"},
        {u"", u"Alpha", u"Alpha"},
        {u"Missing", u"Alpha", u"Alpha"},  // a setting naming no printer is passed over
        {u"", u"Missing", u"PDF"},
        {u"", u"", u"PDF"},
        {u"beta", u"", u"Beta"},           // names are matched ignoring case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Setting + u"/" + c.Variable));
        TPrinterConfig config = BaseConfig();
        config.DefaultPrinter = c.Setting;
        TPrinterConfigOverride setting(config);
        TEnvironmentOverride variable(PrinterVariable(c.Variable));
        TPrinter printer;
        EXPECT_EQ(printer.Printers()[printer.PrinterIndex()], c.Expected);
        // Moving to index 0 first makes the following -1 do real work: it must find the default
        // again and arrive at the same printer as the initial selection.
        printer.SetPrinterIndex(0);
        printer.SetPrinterIndex(-1);
        EXPECT_EQ(printer.Device()->Name(), c.Expected);
    }
}

TEST_F(DefaultPrinterTest, WithoutThePdfPrinterTheFirstPrinterIsTheDefault)
{
    TPrinterConfig config = BaseConfig();
    config.PdfPrinterEnabled = false;
    TPrinterConfigOverride noPdf(config);
    TEnvironmentOverride variable(PrinterVariable(u""));
    TPrinter printer;
    EXPECT_EQ(printer.Printers().Count(), 2);
    EXPECT_EQ(printer.PrinterIndex(), 0);
}

TEST_F(DefaultPrinterTest, NoPrintersAtAllIsReportedNotCrashedOn)
{
    // The fixture's two printers have to go as well as the PDF printer, otherwise the list would
    // not be empty.
    PrinterRegistry().RemoveTestPrinters();
    TPrinterConfig config = BaseConfig();
    config.PdfPrinterEnabled = false;
    TPrinterConfigOverride none(config);
    TPrinter printer;
    EXPECT_EQ(printer.Printers().Count(), 0);
    EXPECT_THROW(printer.PrinterIndex(), EPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(-1), EPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(0), EPrinter);
    EXPECT_THROW(printer.Handle(), EPrinter);
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    EXPECT_FALSE(printer.Printing());
}

TEST_F(DefaultPrinterTest, APrinterThatLeavesTheListGivesWayToTheDefault)
{
    auto gamma = AddTestPrinter(u"Gamma");
    TPrinter printer;
    printer.SetPrinterIndex(printer.Printers().IndexOf(u"Gamma"));
    EXPECT_EQ(printer.Device(), gamma);
    // The local gamma still owns the printer object, so what changes here is its place in the
    // registry, not its lifetime.
    PrinterRegistry().RemoveTestPrinter(gamma.get());
    EXPECT_EQ(printer.Printers().IndexOf(u"Gamma"), -1);
    EXPECT_EQ(printer.Device()->Name(), u"PDF");
}

TEST_F(DefaultPrinterTest, IndexesOutOfRangeAreRefused)
{
    TPrinter printer;
    // Count is one past the last index. On the negative side -1 means the default, so -2 is the
    // first value refused.
    EXPECT_THROW(printer.SetPrinterIndex(printer.Printers().Count()), EPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(-2), EPrinter);
    // The fixture already registered an Alpha, and a second printer of the same name is rejected.
    EXPECT_THROW(PrinterRegistry().AddTestPrinter(std::make_shared<TTestPrinter>(u"Alpha")), EPrinter);
}
