// Helpers shared by the preview, viewer and dialog tests: page files recorded
// on the spot, a page file that counts how often it is freed, a test printer
// that is the current one, and scripted answers for dialogs.
#pragma once

#include <memory>

#include "output/KivFile.h"
#include "platform/controls/Application.h"
#include "platform/gdi/GdiTypes.h"
#include "output/KivStartup.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"

namespace kivview {

// A page file that notes its own end.
class TCountedFile : public TKivKivFile {
public:
    explicit TCountedFile(int* freed) : FFreed(freed) {}
    ~TCountedFile() override { ++*FFreed; }

private:
    int* FFreed;
};

// Letter pages at 96 pixels per inch, each with a frame and its number.
// With finish false the last page is still being recorded.
inline void RecordPages(TKivKivFile& file, int pages, bool finish = true)
{
    file.SetPixelsPerInchX(96);
    file.SetPixelsPerInchY(96);
    file.KivPrinterSetup().SetPaperSize(DMPAPER_LETTER);
    file.KivPrinterSetup().SetLength(11.0);
    file.KivPrinterSetup().SetWidth(8.5);
    file.SetDescription(u"Viewer test");
    file.BeginDoc();
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            file.NewPage();
        file.Rectangle(48, 48, 768, 1008);
        file.Textout(96, 96, u"Page " + IntToStr(i));
    }
    if (finish)
        file.EndDoc();
}

// A test printer selected for the scope.
class TPrinterScope {
public:
    TPrinterScope() : Config(NoCups()), Device(std::make_shared<TTestPrinter>(u"Kiv View Printer"))
    {
        KivOutputStartup();
        // Pages read their paper back from the driver: make it the pages' own.
        Device->DefaultPaper = DMPAPER_LETTER;
        PrinterRegistry().AddTestPrinter(Device);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(Device->Name()));
    }
    ~TPrinterScope() { PrinterRegistry().RemoveTestPrinters(); }

    static TPrinterConfig NoCups()
    {
        TPrinterConfig config;
        config.CupsEnabled = false;
        return config;
    }
    TPrinterConfigOverride Config;
    std::shared_ptr<TTestPrinter> Device;
};

// Scripted answers installed for the scope.
class TAnswersScope {
public:
    TAnswersScope() { Application()->SetAnswerProvider(&Answers); }
    ~TAnswersScope() { Application()->SetAnswerProvider(nullptr); }
    TScriptedAnswers Answers;
};

}  // namespace kivview
