#include "output/KivFilePrinter.h"

#include <algorithm>

#include "output/KivOut.h"
#include "output/KivStartup.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/rtl/Numbers.h"

bool DuplexNewJob = false;

namespace {

TKivKivFile* PageFileOf(TKivFile* KivFile) { return dynamic_cast<TKivKivFile*>(KivFile); }

// The output job of one printing, with what the printer target needs to
// know of it: whether a document and a page are open, and the last
// end-of-document failure of any of the documents it ran.
class TDeviceDocument {
public:
    TDeviceDocument() { FOutput.SetDestination(kdPrinter); }
    TDeviceDocument(const TDeviceDocument&) = delete;
    TDeviceDocument& operator=(const TDeviceDocument&) = delete;
    // An error that leaves the printing must not leave the printer object
    // busy for good: whatever is still open is abandoned.
    ~TDeviceDocument() {
        if (FOpen) {
            try {
                FOutput.Abort();
            } catch (...) {
                // Already unwinding from the error that ends the printing.
            }
        }
    }

    bool Open() const { return FOpen; }
    bool PageOpen() const { return FPageOpen; }
    const String& ExceptionText() const { return FExceptionText; }

    // Applies Setup with one copy (copies are made by printing pages again)
    // and opens the document with its first page.
    void BeginDoc(const TKivPrinterSetup& Setup, const String& Description) {
        FOutput.SetKivPrinterSetup(&Setup);
        FOutput.KivPrinterSetup()->SetCopies(1);
        FOutput.SetDescription(Description);
        FOutput.BeginDoc();
        FOpen = true;
        FPageOpen = true;
    }

    void StartPage() {
        FOutput.StartPage();
        FPageOpen = true;
    }

    void EndPage() {
        if (!FPageOpen) return;
        FPageOpen = false;
        FOutput.EndPage();
    }

    // A document that cannot be completed or delivered is reported, not raised.
    void EndDoc() {
        FOpen = false;
        FPageOpen = false;
        FOutput.EndDoc();
        if (!FOutput.ExceptionText().empty()) FExceptionText = FOutput.ExceptionText();
    }

    void Abort() {
        if (!FOpen) return;
        FOpen = false;
        FPageOpen = false;
        FOutput.Abort();
    }

    HDC Handle() const { return FOutput.GetHandle(); }

private:
    TKivOutput FOutput;
    bool FOpen = false;
    bool FPageOpen = false;
    String FExceptionText;
};

void ProcessMessages() { Application()->ProcessMessages(); }

}  // namespace

int KivClampTargetPage(TKivFile* KivFile, int Page) {
    const TKivKivFile* source = PageFileOf(KivFile);
    const int count = KivFile ? KivFile->Pages().Count() : 0;
    if (source && source->Running()) {
        if (Page >= count) Page = count - 1;
    } else if (Page > count) {
        Page = count;
    }
    return std::max(Page, 1);
}

// --- TKivPrinter ---------------------------------------------------------------

TClass TKivPrinter::StaticClass() { return DefineClass<TKivPrinter, TKivFile>(u"TKivPrinter"); }

TKivPrinter::TKivPrinter() { KivOutputStartup(); }

void TKivPrinter::LoadFromFile(const String& FileName) {
    TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(in);
}

void TKivPrinter::LoadPage(TKivFile* KivFile, int Page) {
    Page = KivClampTargetPage(KivFile, Page);
    LoadPages(KivFile, Page, Page);
}

void TKivPrinter::Status() { OnStatus(this); }

void TKivPrinter::LoadPages(TKivFile* KivFile, int StartPage, int EndPage) {
    FAbortPrinting = false;
    FStopPrinting = false;
    TKivKivFile* source = PageFileOf(KivFile);
    if (!source) return;
    const int count = source->Pages().Count();
    EndPage = std::min(EndPage, source->Running() ? count - 1 : count);
    StartPage = std::max(StartPage, 1);
    if (EndPage < StartPage) return;

    TKivPrinterSetup previous;
    TDeviceDocument job;
    source->SetDescription(source->KivFileHeader.GetDescription());
    const String description = source->Description();
    TKivPrinterSetup& setup = source->KivPrinterSetup();
    if (!FIgnorePrinterSettings) {
        // The first page's record is read over what the printer holds now, so
        // that a recorded value flags itself exactly where the printer differs:
        // read over a fresh setup, a page recorded on Letter would flag nothing
        // and print on whatever paper the printer happens to hold.
        setup.GetData();
        setup.ClearSettings();
    }
    source->GetPagePrinterInfo(setup, StartPage);

    // Copies are always made here by printing pages again, never by the driver.
    int copies = 1;
    bool collate = true;
    if (FIgnorePrinterSettings) {
        setup.GetData();
        copies = setup.Copies();
        collate = setup.CollatedCopies();
        if (copies > 1) {
            setup.SetCopies(1);
            setup.SetData();
        }
    } else {
        copies = setup.Copies();
        setup.SetCopies(1);
        collate = setup.CollatedCopies();
        setup.SetData();
    }

    FPageNumber = StartPage;
    Status();
    source->SetHorzScale(100);
    source->SetVertScale(100);
    source->SetSetOrigin(true);

    try {
        // A job is begun only when a page is about to print into it: a copy
        // that must start on fresh paper, or a change of duplex, ends the job
        // before it, and what is stopped or abandoned before its first page
        // makes no job at all.
        int j = StartPage;
        int i = 0;  // copies of the current page (or of the range) done
        int lastDuplex = -1;
        while (j <= EndPage) {
            FPageNumber = j;
            Status();
            if (!FAbortPrinting && !FStopPrinting) {
                if (DuplexNewJob && lastDuplex != -1) {
                    source->GetPagePrinterInfo(setup, j);
                    if (setup.Duplex() != lastDuplex && job.Open()) {
                        job.EndDoc();
                        job.BeginDoc(setup, description);
                    }
                }
                if (j > StartPage || i > 0) {
                    bool apply = false;
                    if (!FIgnorePrinterSettings && (i == 0 || collate)) {
                        setup.SetCopies(copies);
                        // Both pages are read over the same values, so that only
                        // what they record for themselves tells them apart.
                        previous.Assign(&setup);
                        source->GetPagePrinterInfo(setup, j);
                        bool different = true;
                        if (j > StartPage) {
                            source->GetPagePrinterInfo(previous, j - 1);
                            different = !setup.IsRunningEqual(&previous);
                        }
                        if (different) {
                            // An uncollated page is repeated as often as its own setup says.
                            if (!collate) copies = setup.Copies();
                            setup.SetCopies(1);
                            apply = true;
                        }
                    }
                    if (!job.Open()) {
                        job.BeginDoc(setup, description);
                    } else if (!job.PageOpen()) {
                        // Between pages, where the device takes a new mode.
                        if (apply) setup.SetData();
                        job.StartPage();
                    }
                    // A page opened by a job just begun already has its setup:
                    // a reset inside a page would be refused by the device.
                    setup.GetData();
                } else if (!job.Open()) {
                    job.BeginDoc(setup, description);
                }
                source->SetOrgX(-static_cast<int32_t>(Round(setup.LeftPrintArea() * source->PixelsPerInchX())));
                source->SetOrgY(-static_cast<int32_t>(Round(setup.TopPrintArea() * source->PixelsPerInchY())));
                source->PlayPage(job.Handle(), j);
                job.EndPage();
            }
            ProcessMessages();

            if (copies < 2) {
                ++j;
            } else if (collate) {
                ++j;
                if (j > EndPage) {
                    ++i;
                    if (i < copies) {
                        j = StartPage;
                        // Every copy starts on a fresh sheet: the next one
                        // prints into a job of its own.
                        if (setup.Duplex() != 1 && job.Open() && !FAbortPrinting && !FStopPrinting) job.EndDoc();
                    }
                }
            } else {
                ++i;
                if (i >= copies) {
                    i = 0;
                    ++j;
                }
            }
            lastDuplex = setup.Duplex();
        }

        source->SetSetOrigin(false);
        if (FAbortPrinting)
            job.Abort();
        else if (job.Open())
            job.EndDoc();
        Status();
    } catch (...) {
        source->SetSetOrigin(false);
        if (!job.ExceptionText().empty()) FExceptionText = job.ExceptionText();
        throw;
    }
    if (!job.ExceptionText().empty()) FExceptionText = job.ExceptionText();
}

// --- TKivDeviceContext ------------------------------------------------------------

TClass TKivDeviceContext::StaticClass() { return DefineClass<TKivDeviceContext, TKivFile>(u"TKivDeviceContext"); }

void TKivDeviceContext::LoadFromFile(const String& FileName) {
    TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(in);
}

void TKivDeviceContext::LoadPage(TKivFile* KivFile, int Page) {
    if (!KivFile) return;
    KivFile->PlayPage(FDC, KivClampTargetPage(KivFile, Page));
}
