/*
 * Runs the printer setup dialog with a hook in place of the user. The hook gets the printer, may
 * change it, and its return value becomes the result of Execute.
 */
#include <gtest/gtest.h>

#include "PrinterTestSupport.h"
#include "platform/printers/PrinterSetupDialog.h"
#include "platform/printers/Printers.h"

namespace {

class PrinterSetupDialogTest : public PrinterTest {
protected:
    void TearDown() override
    {
        // The hook is not a member of the fixture, so it has to be cleared here or it would remain
        // set for later tests.
        SetPrinterSetupHook(nullptr);
        PrinterTest::TearDown();
    }
};

}  // namespace

TEST_F(PrinterSetupDialogTest, TheAnswerProviderActsAsTheUser)
{
    auto dialog = new TPrinterSetupDialog(nullptr);
    EXPECT_FALSE(dialog->Execute());  // nobody to answer: as if cancelled

    SetPrinterSetupHook([](TPrinter& printer) {
        printer.SetOrientation(poLandscape);
        printer.SetCopies(2);
        return true;
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    EXPECT_EQ(Printer()->Copies(), 2);

    SetPrinterSetupHook([](TPrinter&) { return false; });
    EXPECT_FALSE(dialog->Execute());
    dialog->Free();
    // The settings went to the object behind Printer(), not to a local one, so they are put back
    // by hand.
    Printer()->SetPrinterIndex(-1);
    Printer()->SetOrientation(poPortrait);
    Printer()->SetCopies(1);
}
