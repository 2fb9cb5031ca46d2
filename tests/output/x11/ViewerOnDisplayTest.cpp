// The viewer on a real display under Xvfb: `kivtool view` shows the pixels
// of its own snapshot and follows the keys and the close button; in the
// process, keys and clicks page through a file, change the zoom, answer the
// go-to-page dialog and close the window; a lost display ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output/KivFormParts.h"
#include "output/KivStartup.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/X11Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/output/test_kivtool_support.h"
#include "tests/output/test_kivview_fixture.h"
#include "tests/platform/x11/X11TestSupport.h"

using namespace x11test;

namespace {

bool Settle(const std::function<bool()>& done)
{
    return WaitUntil(done, [] {
        X11Sync();
        CurrentDisplay().WaitForEvents(20);
    });
}

// For a program in another process: a short rest between looks.
bool Watch(const std::function<bool()>& done) { return WaitUntil(done, [] { usleep(50 * 1000); }, 600); }

// A folder with a three-page file, gone with the test.
class TPageFolder {
public:
    TPageFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kivx11-XXXXXX").string();
        if (::mkdtemp(templ.data()))
            FPath = templ;
        TKivKivFile file;
        kivview::RecordPages(file, 3);
        file.SaveToFile(S(File()));
    }
    ~TPageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    std::string File() const { return (FPath / "pages.kiv").string(); }
    std::string In(const char* name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// A running program with its output in a file.
struct TChild {
    pid_t Pid = -1;
    std::string Log;

    TChild(const std::vector<std::string>& argv, const std::string& display, std::string log) : Log(std::move(log))
    {
        Pid = fork();
        if (Pid == 0) {
            const int out = open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~TChild()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // The exit status once it ended by itself; -1 while it runs, -2 when killed by a signal.
    int Ended()
    {
        int status = 0;
        if (Pid <= 0 || waitpid(Pid, &status, WNOHANG) != Pid)
            return Pid > 0 ? -1 : Exit;
        Pid = -1;
        Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return Exit;
    }
    std::string Output() const
    {
        std::ifstream in(Log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Exit = -1;
};

// The viewer's window shows the form inside its frame and caption.
TPixels InsideFrame(const std::string& png)
{
    // A sizeable form: a 4-pixel frame and a 22-pixel caption.
    const TPixels whole = FromPng(png);
    return FromPng(png, 4, 26, whole.Width - 8, whole.Height - 30);
}

class ViewerOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SharedServer().Name().empty())
            GTEST_SKIP() << SharedServer().Reason();
        Person = std::make_unique<TPerson>(SharedServer().Name());
        ASSERT_TRUE(Person->Connected());
    }
    std::unique_ptr<TPerson> Person;
    TPageFolder Folder;
};

TEST_F(ViewerOnDisplayTest, KivtoolViewShowsItsSnapshotFollowsTheKeysAndClosesOnItsButton)
{
    using namespace kivtooltest;
    for (const char* page : {"1", "2"}) {
        const ToolRun run = Shell("env -u DISPLAY " + Tool + " view " + Folder.File() + " --page " + page + " --snapshot " +
                                  Folder.In((std::string("page") + page + ".png").c_str()));
        ASSERT_EQ(run.Status, 0) << run.Out;
    }
    const TPixels first = InsideFrame(Folder.In("page1.png"));
    const TPixels second = InsideFrame(Folder.In("page2.png"));
    ASSERT_GT(CountDifferences(first, second), 0) << "the pages must look different";

    TChild viewer({Tool, "view", Folder.File()}, SharedServer().Name(), Folder.In("view.log"));
    Window window = 0;
    ASSERT_TRUE(Watch([&] { return (window = Person->WindowOfProcess(viewer.Pid)) != 0 || viewer.Ended() >= 0; }));
    ASSERT_NE(window, 0u) << viewer.Output();
    EXPECT_TRUE(Watch([&] { return CountDifferences(Person->Pixels(window), first) == 0; }))
        << CountDifferences(Person->Pixels(window), first) << " pixels differ";

    Person->MoveTo(window, 300, 300);
    Person->Key(XK_Next);
    EXPECT_TRUE(Watch([&] { return CountDifferences(Person->Pixels(window), second) == 0; }))
        << CountDifferences(Person->Pixels(window), second) << " pixels differ after Page Down";

    // The tool bar's Close button, below the menu bar.
    Person->Click(window, 115, 38);
    EXPECT_TRUE(Watch([&] { return viewer.Ended() >= 0; }));
    EXPECT_EQ(viewer.Exit, 0) << viewer.Output();
}

TEST_F(ViewerOnDisplayTest, ALostDisplayEndsTheViewerWithAMessage)
{
    using namespace kivtooltest;
    TXvfbServer own;
    ASSERT_FALSE(own.Name().empty()) << own.Reason();
    TChild viewer({Tool, "view", Folder.File()}, own.Name(), Folder.In("lost.log"));
    {
        // The test's own connection goes before the server does.
        TPerson watcher(own.Name());
        ASSERT_TRUE(Watch([&] { return watcher.WindowOfProcess(viewer.Pid) != 0 || viewer.Ended() >= 0; }));
    }
    own.Kill();
    ASSERT_TRUE(Watch([&] { return viewer.Ended() >= 0; })) << "the viewer hangs without its display";
    EXPECT_EQ(viewer.Exit, 1);
    EXPECT_NE(viewer.Output().find("the connection to the display \"" + own.Name() + "\" was lost"), std::string::npos)
        << viewer.Output();
}

TEST_F(ViewerOnDisplayTest, KivtoolViewWithoutADisplaySaysSo)
{
    using namespace kivtooltest;
    const ToolRun run = Shell("env -u DISPLAY " + Tool + " view " + Folder.File());
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("DISPLAY is not set"), std::string::npos) << run.Out;
}

// Hands the go-to-page dialog to the test once its window is up.
class TGotoAnswers : public TAnswerProvider {
public:
    std::function<void()> OnShown;
    void ModalForm(TCustomForm* form) override
    {
        if (Settle([form] { return X11WindowReady(form); }) && OnShown)
            OnShown();
    }
};

class ViewerInProcessTest : public ViewerOnDisplayTest {
protected:
    void SetUp() override
    {
        ViewerOnDisplayTest::SetUp();
        if (IsSkipped())
            return;
        SelectDisplay(TDisplayChoice::X11, Utf8ToString(SharedServer().Name()));
        KivOutputStartup();
        Application()->SetAnswerProvider(&Answers);
        Viewer = new TKivViewer(Application());
        Viewer->CurrentPreview->LoadFromFile(S(Folder.File()));
        Viewer->UpdatePage();
        Viewer->Show();
        ASSERT_TRUE(Settle([this] { return X11WindowReady(Viewer); }));
        Window = static_cast<::Window>(X11WindowOf(Viewer));
    }
    void TearDown() override
    {
        FreeApplicationComponents();
        Application()->SetAnswerProvider(nullptr);
        SelectDisplay(TDisplayChoice::Headless);
    }
    TPixels Headless()
    {
        GdiRasterDevice device = GdiGetScreen();
        device.Width = Viewer->Width();
        device.Height = Viewer->Height();
        HDC dc = GdiCreateImageDC(device);
        Viewer->PaintTo(dc, 0, 0);
        TPixels pixels = FromSurface(GdiGetSurface(dc), 4, 26, Viewer->Width() - 8, Viewer->Height() - 30);
        DeleteDC(dc);
        return pixels;
    }
    bool ShowsWhatItPaints()
    {
        return Settle([this] { return CountDifferences(Person->Pixels(Window), Headless()) == 0; });
    }

    kivview::TPrinterScope Printers;
    TKivViewer* Viewer = nullptr;
    ::Window Window = 0;
    TGotoAnswers Answers;
};

TEST_F(ViewerInProcessTest, KeysAndClicksPageZoomAnswerTheGoToDialogAndClose)
{
    TKivPreview* preview = Viewer->CurrentPreview;
    ASSERT_EQ(preview->PageCount(), 3);
    Person->MoveTo(Window, 300, 300);
    Person->Key(XK_Next);
    ASSERT_TRUE(Settle([&] { return preview->Page() == 2; }));
    Person->Key(XK_Next, {XK_Control_L});
    ASSERT_TRUE(Settle([&] { return preview->Page() == 3; }));
    EXPECT_TRUE(ShowsWhatItPaints());

    // A double click on the tool bar switches between the whole page and 100 percent.
    ASSERT_EQ(preview->KivZoom(), kz100);
    Person->Click(Window, 680, 40, 1, 2);
    ASSERT_TRUE(Settle([&] { return preview->KivZoom() == kzPage; }));
    EXPECT_EQ(Viewer->ZoomValues->ItemIndex(), kzPage);
    EXPECT_TRUE(ShowsWhatItPaints());

    // The page number's double click asks for a page; the person types it.
    Answers.OnShown = [this] {
        Person->Type("1");
        Person->Key(XK_Return);
    };
    Person->Click(Window, 357, 38, 1, 2);
    ASSERT_TRUE(Settle([&] { return preview->Page() == 1; }));
    EXPECT_TRUE(ShowsWhatItPaints());

    const LPARAM ref = ComponentToParam(Viewer);
    Person->Click(Window, 115, 38);
    EXPECT_TRUE(Settle([&] { return ParamToComponent(ref) == nullptr; })) << "the viewer is still there";
}

TEST_F(ViewerInProcessTest, ThePrintButtonsDialogIsAnsweredByAKeyAndThePagesReachThePrinter)
{
    Answers.OnShown = [this] { Person->Key(XK_Return); };
    // The printer button, third on the tool bar.
    Person->Click(Window, 66, 38);
    ASSERT_TRUE(Settle([this] { return Printers.Device->Jobs().size() == 1; }));
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 3u);
    EXPECT_TRUE(ShowsWhatItPaints());
}

}  // namespace
