/*
 * Runs a report once and turns errors that never left Run as exceptions into one that does.
 * TRunErrors listens to the application's exception event and the report's after-print event,
 * TRunProgress to the page's status event. Both put the earlier handlers back in their
 * destructors, so the hooks last for one run only. The first message noted is the one thrown.
 */
#include "tools/kivrun/KivRunReport.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/controls/Application.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace {

// The first error of the run: what the application was to show, or what a
// pass dropped and kept in its page.
class TRunErrors {
public:
    explicit TRunErrors(TVekReport* Report) : FReport(Report), FSaved(Application()->OnException)
    {
        // The earlier handler is not called, unlike the after-print one below: the message is kept
        // for KivRunReport to throw.
        Application()->OnException = TExceptionEvent([this](TObject*, const Exception& e) { Note(e.Message()); });
        FSavedAfterPrint = FReport->OnAfterPrint;
        FReport->OnAfterPrint = TVekReportPrintEvent([this](TVekReport* report) {
            if (TVekPage* page = report->Page(); page && !page->LastError().empty())
                Note(page->LastError());
            if (FSavedAfterPrint)
                FSavedAfterPrint(report);
        });
    }
    ~TRunErrors()
    {
        Application()->OnException = FSaved;
        FReport->OnAfterPrint = FSavedAfterPrint;
    }
    // The installed handlers hold this object's address, so a copy would leave them pointing at
    // the original.
    TRunErrors(const TRunErrors&) = delete;
    TRunErrors& operator=(const TRunErrors&) = delete;

    void Note(const String& message)
    {
        // An empty FFirst means no error, so an error without a message needs a text of its own to
        // count.
        if (FFirst.empty())
            FFirst = message.empty() ? String(u"The report failed") : message;
    }
    const String& First() const { return FFirst; }

private:
    TVekReport* FReport;
    TExceptionEvent FSaved;
    TVekReportPrintEvent FSavedAfterPrint;
    String FFirst;
};

// One line on standard error, written again in place while the run goes on.
class TRunProgress {
public:
    TRunProgress(TVekReport* Report, TVekPage* Page) : FReport(Report), FPage(Page), FSaved(Page->OnUpdateStatus)
    {
        // Without a terminal no handler is set and FLine stays empty, so the destructor writes no
        // line end either.
        if (!isatty(STDERR_FILENO))
            return;
        FPage->OnUpdateStatus = TVekOnUpdateStatus([this](TVekPage* page, TVekStatus status) {
            Show(page, status);
            if (FSaved)
                FSaved(page, status);
        });
    }
    ~TRunProgress()
    {
        FPage->OnUpdateStatus = FSaved;
        if (!FLine.empty())
            std::fputc('\n', stderr);
    }
    TRunProgress(const TRunProgress&) = delete;
    TRunProgress& operator=(const TRunProgress&) = delete;

private:
    void Show(TVekPage* page, TVekStatus status)
    {
        std::string line = "kivrun: ";
        // On the first of two passes a line reads, for example, "kivrun: counting pages, page 3".
        if (FReport->PassCount() == 2 && FReport->Pass() == 1)
            line += "counting pages, ";
        line += (status == vsPrinting ? "printing page " : "page ") + std::to_string(page->PageNumber());
        // The share of the records is known only where the data set counts them.
        if (page->Records() > 0 || status == vsPrinting)
            line += ", " + std::to_string(static_cast<int>(page->PercentDone())) + "%";
        if (line == FLine)
            return;
        // The return goes back to the line's start and the padding to 60 columns wipes what a
        // longer line left behind.
        std::fprintf(stderr, "\r%-60s", line.c_str());
        std::fflush(stderr);
        FLine = line;
    }

    TVekReport* FReport;
    TVekPage* FPage;
    TVekOnUpdateStatus FSaved;
    std::string FLine;
};

}  // namespace

void KivRunReport(TVekReport* Report)
{
    TVekPage* page = Report->Page();
    if (!page)
        throw Exception(u"The report " + Report->Name() + u" has no page to run");
    Report->SetPrompt(false);
    Report->SetSuppressStatus(true);
    TRunErrors errors(Report);
    {
        // The inner block ends the progress line before an error is thrown, so the message main
        // prints starts on a fresh line.
        TRunProgress progress(Report, page);
        Report->Run();
    }
    if (!errors.First().empty())
        throw Exception(errors.First());
}
