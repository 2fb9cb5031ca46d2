/*
 * Turns the command line into a TViewOptions, builds one viewer window from it, and either paints
 * that window into a PNG or runs it modally. Snapshot and Show both hand their viewer to Prepare,
 * so picture and display get the same page, zoom and layout. KivOutputStartup runs before the
 * viewer is constructed, and the file is loaded before the page number can be checked against it.
 * Failures travel as exceptions up to KivToolViewCommand, which turns them into the exit status.
 */
#include "tools/kivtool/KivToolView.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "output/KivFormParts.h"
#include "output/KivStartup.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/rtl/Strings.h"
#include "tools/kivtool/KivToolFiles.h"
#include "tools/kivtool/KivToolImage.h"

namespace {

int ViewUsage()
{
    std::fputs("usage: kivtool view FILE.kiv [--page K] [--zoom Z] [--two-pages] [--snapshot OUT.png]\n"
               "       Z: 200, 150, 100, 75, 50, 25, 10 or any percentage from 1 to 1000, width, height or page\n"
               "       --two-pages shows page K on the left and the page after it on the right\n"
               "       without --snapshot the viewer opens on the display named by DISPLAY\n",
               stderr);
    return 2;
}

// An empty Zoom or Snapshot means the option was not given. Zoom stays text because it may be a
// word or a number; ApplyZoom reads it again later.
struct TViewOptions {
    std::string File;
    int Page = 1;
    std::string Zoom;
    bool TwoPages = false;
    std::string Snapshot;
};

int ZoomChoice(const std::string& z, int& percent);

// False for a command line of the wrong shape; EUsage for an option value
// out of its range.
bool ParseOptions(int argc, char** argv, TViewOptions& o)
{
    if (argc < 3)
        return false;
    o.File = argv[2];
    for (int i = 3; i < argc; ++i) {
        // An option that needs a value but comes last matches no branch: "view a.kiv --page" ends
        // in the final else and gets the usage text.
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--page") == 0 && more) {
            o.Page = KivToolInt(argv[++i], "--page", 1, INT_MAX);
        } else if (std::strcmp(argv[i], "--zoom") == 0 && more) {
            o.Zoom = argv[++i];
            int percent = 0;
            // Called only for its check, so a bad zoom is refused before any window exists; both
            // results are dropped.
            ZoomChoice(o.Zoom, percent);
        } else if (std::strcmp(argv[i], "--two-pages") == 0) {
            o.TwoPages = true;
        } else if (std::strcmp(argv[i], "--snapshot") == 0 && more) {
            o.Snapshot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The zoom choice Z names, or -1 with the percentage in percent.
int ZoomChoice(const std::string& z, int& percent)
{
    if (z == "width")
        return kzWidth;
    if (z == "height")
        return kzHeight;
    if (z == "page")
        return kzPage;
    // Bounded as render bounds its zoom.
    percent = KivToolInt(z.c_str(), "--zoom", 1, 1000);
    // Needs kz200 to kz10 to be consecutive. 75 finds its preset and returns it; 80 matches none,
    // so the answer is -1 with percent left at 80.
    for (int k = kz200; k <= kz10; ++k)
        if (KivZoomPercent(static_cast<TKivZoom>(k)) == percent)
            return k;
    return -1;
}

void ApplyZoom(TKivViewer* viewer, const std::string& zoom)
{
    if (zoom.empty())
        return;
    int percent = 0;
    const int choice = ZoomChoice(zoom, percent);
    for (TKivPreview* p : {viewer->LeftPreview, viewer->RightPreview}) {
        if (choice >= 0)
            p->SetKivZoom(static_cast<TKivZoom>(choice));
        else
            p->SetZoom(percent);
    }
    // The list index is the TKivZoom value itself, so list and enumeration must keep the same
    // order. A percentage without a preset leaves the selection alone.
    if (choice >= 0)
        viewer->ZoomValues->SetItemIndex(choice);
}

// The viewer as the options ask, the same for the picture and the display.
void Prepare(TKivViewer* viewer, const TViewOptions& o)
{
    viewer->CurrentPreview->LoadFromFile(Utf8ToString(o.File));
    const int pages = viewer->CurrentPreview->PageCount();
    // The upper bound is known only after loading. A file of no pages refuses every page, the
    // default 1 included.
    if (o.Page < 1 || o.Page > pages)
        throw Exception(u"There is no page " + IntToStr(o.Page) + u" in the file");
    if (o.TwoPages)
        viewer->TwoPagesClick(viewer);
    ApplyZoom(viewer, o.Zoom);
    viewer->LeftPreview->SetPage(o.Page);
    // Past the end the right side repeats the last page: of 7 pages, page 3 pairs with 4, but 7
    // pairs with 7.
    if (o.TwoPages)
        viewer->RightPreview->SetPage(o.Page < pages ? o.Page + 1 : o.Page);
    viewer->UpdatePage();
}

void Snapshot(const TViewOptions& o)
{
    KivToolRefuseInputAsOutput(o.File, o.Snapshot);
    KivOutputStartup();
    const TKivFreeOnExit<TKivViewer> holder(new TKivViewer(nullptr));
    TKivViewer* viewer = holder.Get();
    Prepare(viewer, o);
    Application()->ProcessMessages();

    // Declared after holder, so it is destroyed before the viewer it was made from.
    const TKivToolWindowImage image(viewer, u"window");
    // Beside the target first: a failed write leaves what was there.
    KivToolWriteBeside(std::filesystem::absolute(o.Snapshot), [&](const String& temp) {
        // Throwing is how a failed write gets out of the callback. The message names the requested
        // target, not the temporary file.
        if (!image.WritePng(temp))
            throw Exception(u"Could not write " + Utf8ToString(o.Snapshot));
    });
}

// The viewer on the display until it is closed.
void Show(const TViewOptions& o)
{
    // The display is chosen before startup; Snapshot makes no such choice.
    SelectDisplay(TDisplayChoice::X11);
    KivOutputStartup();
    const TKivFreeOnExit<TKivViewer> holder(new TKivViewer(nullptr));
    TKivViewer* viewer = holder.Get();
    Prepare(viewer, o);
    viewer->ShowModal();
}

}  // namespace

bool KivToolIsViewCommand(const char* Command) { return Command && std::strcmp(Command, "view") == 0; }

int KivToolViewCommand(int argc, char** argv)
{
    TViewOptions options;
    try {
        if (!ParseOptions(argc, argv, options))
            return ViewUsage();
        if (options.Snapshot.empty())
            Show(options);
        else
            Snapshot(options);
        return 0;
    } catch (const EUsage& e) {
        return KivToolReport(e, 2);
    } catch (const std::exception& e) {
        return KivToolReport(e, 1);
    }
}
