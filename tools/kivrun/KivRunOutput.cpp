/*
 * Points a report's page at one destination, runs it through KivRunReport and puts the finished
 * result in place. Page files and rich text are written under a temporary name beside the target,
 * while a PDF is picked out of a scratch folder after printing. The viewer is looked up among the
 * application's components once the run is over. Output type and destination have to be set before
 * KivRunReport is called, and results are examined only after it returns, because it throws when
 * the run noted an error.
 */
#include "tools/kivrun/KivRunOutput.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "output/KivFormParts.h"
#include "output/KivPrev.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "report/PSetup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "tools/kivrun/KivRunReport.h"
#include "tools/kivtool/KivToolFiles.h"
#include "tools/kivtool/KivToolImage.h"

namespace {

// KivRunReport makes the same test, but the functions here use the page before they get that far.
TVekPage* PageOf(TVekReport* Report)
{
    TVekPage* page = Report->Page();
    if (!page)
        throw Exception(u"The report " + Report->Name() + u" has no page to run");
    return page;
}

// Page output (not rich text) to Destination.
TVekPage* PagesTo(TVekReport* Report, TVekDestination Destination)
{
    TVekPage* page = PageOf(Report);
    page->SetOutputType(otNormal);
    page->PageSetup()->SetDestination(Destination);
    return page;
}

// The temporary file exists, empty, before the run, so only its size tells whether anything was
// written. Throwing from inside the KivToolWriteBeside callback removes that file and leaves the
// target alone.
void RefuseEmpty(const String& File, const char16_t* What)
{
    std::error_code error;
    // On failure file_size returns the largest value, not 0, so a file that has vanished is caught
    // by the error test.
    if (std::filesystem::file_size(StringToUtf8(File), error) == 0 || error)
        throw Exception(String(u"The report wrote no ") + What);
}

// Keeps the match with the highest index when several viewers exist, and answers null when there
// is none.
TKivViewer* LastViewer()
{
    TKivViewer* viewer = nullptr;
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        if (auto* v = dynamic_cast<TKivViewer*>(Application()->Components(i)))
            viewer = v;
    return viewer;
}

void PaintViewer(TKivViewer* Viewer, const std::filesystem::path& Snapshot, int K)
{
    const int pages = Viewer->CurrentPreview->PageCount();
    if (K > pages)
        throw Exception(u"There is no page " + IntToStr(K) + u" in the report; it has " + IntToStr(pages));
    Viewer->LeftPreview->SetPage(K);
    Viewer->UpdatePage();
    // Messages still waiting are handled before the window is painted into the image below.
    Application()->ProcessMessages();

    const TKivToolWindowImage image(Viewer, u"viewer");
    KivToolWriteBeside(Snapshot, [&](const String& temp) {
        if (!image.WritePng(temp))
            KivToolRaiseWrite(Snapshot, EIO);
    });
}

}  // namespace

void KivRunToKiv(TVekReport* Report, const std::filesystem::path& Target)
{
    TVekPage* page = PagesTo(Report, destFile);
    KivToolWriteBeside(Target, [&](const String& temp) {
        page->SetKivFileName(temp);
        KivRunReport(Report);
        RefuseEmpty(temp, u"page file");
    });
}

void KivRunToPdf(TVekReport* Report, const std::filesystem::path& Target, const std::filesystem::path& Scratch)
{
    TVekPage* page = PagesTo(Report, destPrinter);
    // One PDF holds each page once.
    page->PageSetup()->SetCopies(1);
    KivRunReport(Report);
    // Each entry in Scratch counts as a printed PDF, so the folder must hold nothing else when the
    // run starts.
    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch))
        made.push_back(entry.path());
    if (made.empty())
        throw Exception(u"The report printed no PDF file");
    // A change of duplex between pages starts a print job of its own.
    if (made.size() > 1)
        throw Exception(u"The report printed as " + IntToStr(static_cast<int64_t>(made.size())) +
                        u" print jobs, which one PDF file cannot hold");
    KivToolMoveInto(made.front().string(), Target);
}

void KivRunToRtf(TVekReport* Report, const std::filesystem::path& Target)
{
    TVekPage* page = PageOf(Report);
    page->SetOutputType(otRichText);
    page->PageSetup()->SetDestination(destFile);
    KivToolWriteBeside(Target, [&](const String& temp) {
        page->SetRtfFile(temp);
        KivRunReport(Report);
        RefuseEmpty(temp, u"document");
    });
}

void KivRunToPrinter(TVekReport* Report, int Copies)
{
    TVekPage* page = PagesTo(Report, destPrinter);
    if (Copies > 0)
        page->PageSetup()->SetCopies(Copies);
    KivRunReport(Report);
}

void KivRunToViewer(TVekReport* Report, const std::filesystem::path& Snapshot, int K)
{
    TVekPage* page = PagesTo(Report, destScreen);
    TVekPreviewSettings* preview = page->PageSetup()->PreviewSettings();
    if (Snapshot.empty()) {
        // The run ends when the person closes the viewer.
        preview->SetModalPreview(mpModal);
        KivRunReport(Report);
        return;
    }
    // A modal viewer would hold up the run until closed; this one has to be still open afterwards
    // to be painted.
    preview->SetModalPreview(mpNonModal);
    KivRunReport(Report);
    TKivViewer* viewer = LastViewer();
    if (!viewer)
        throw Exception(u"The report opened no viewer");
    // Taken over before painting, since PaintViewer throws when K is beyond the last page.
    const TKivFreeOnExit<TKivViewer> holder(viewer);
    PaintViewer(viewer, Snapshot, K);
}
