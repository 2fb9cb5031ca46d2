// Tests on a real X display: a private Xvfb server on a display number it
// picks itself, a second connection that plays the person (XTest keys and
// clicks, the window manager's close) and takes pictures of windows, and
// waiting for the process's own windows without timed assertions.
#pragma once

// Xlib's Screen type is kept apart from the platform's Screen(): include the
// platform's headers first.
#define Screen XScreen
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Screen
// Xlib's Status macro would rename fields of the tests' own records.
#undef Status
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace x11test {

// An Xvfb of its own; Name() is empty and Reason() says why when it could not start.
class TXvfbServer {
public:
    explicit TXvfbServer(const char* screen = "1920x1080x24")
    {
        int fds[2];
        if (pipe(fds) != 0) {
            FReason = "no pipe for Xvfb";
            return;
        }
        FPid = fork();
        if (FPid == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (FPid < 0) {
            close(fds[0]);
            FReason = "cannot fork for Xvfb";
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            Kill();
            FReason = "Xvfb could not start (is the xvfb package installed?)";
            return;
        }
        FName = ":" + number;
    }
    ~TXvfbServer() { Kill(); }
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    const std::string& Name() const { return FName; }
    const std::string& Reason() const { return FReason; }

    void Kill()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
    }

private:
    pid_t FPid = -1;
    std::string FName;
    std::string FReason;
};

// One server for the whole test program, started on first use and stopped at its end.
inline TXvfbServer& SharedServer()
{
    static TXvfbServer server;
    return server;
}

inline bool ProgramExists(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Calls step until done answers true; false after `tries` steps. A step
// should wait for something to arrive, so the tries bound a hang, not a time.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, int tries = 400)
{
    for (int i = 0; i < tries; ++i) {
        if (done())
            return true;
        step();
    }
    return done();
}

// Pixels of a window or of a picture, 0x00RRGGBB, row by row.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline TPixels FromSurface(cairo_surface_t* surface, int left = 0, int top = 0, int width = -1, int height = -1)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    TPixels picture;
    picture.Width = width < 0 ? w - left : width;
    picture.Height = height < 0 ? h - top : height;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const bool inside = x + left < w && y + top < h;
            const uint32_t pixel = inside ? reinterpret_cast<const uint32_t*>(data + (y + top) * stride)[x + left] : 0;
            picture.Pixels.push_back(pixel & 0xFFFFFF);
        }
    return picture;
}

inline TPixels FromPng(const std::string& path, int left = 0, int top = 0, int width = -1, int height = -1)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    TPixels picture;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        picture = FromSurface(surface, left, top, width, height);
    cairo_surface_destroy(surface);
    return picture;
}

// Pixels that differ by more than `tolerance` in a channel.
inline int CountDifferences(const TPixels& a, const TPixels& b, int tolerance = 8)
{
    if (a.Width != b.Width || a.Height != b.Height)
        return a.Width * a.Height + b.Width * b.Height + 1;
    int differ = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a.Pixels[i] >> shift) & 0xFF), cb = static_cast<int>((b.Pixels[i] >> shift) & 0xFF);
            if (std::abs(ca - cb) > tolerance) {
                ++differ;
                break;
            }
        }
    return differ;
}

// The person at the display: a connection of its own.
class TPerson {
public:
    explicit TPerson(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {}
    ~TPerson()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    TPerson(const TPerson&) = delete;
    TPerson& operator=(const TPerson&) = delete;

    bool Connected() const { return FDisplay != nullptr; }
    ::Display* Connection() const { return FDisplay; }

    TPixels Pixels(Window window) const
    {
        TPixels picture;
        XWindowAttributes a;
        if (!XGetWindowAttributes(FDisplay, window, &a))
            return picture;
        XImage* image = XGetImage(FDisplay, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                                  ZPixmap);
        if (!image)
            return picture;
        picture.Width = a.width;
        picture.Height = a.height;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                picture.Pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return picture;
    }

    // Moves the pointer to a point of the window and presses and releases a button there.
    void Click(Window window, int x, int y, unsigned button = 1, int times = 1)
    {
        MoveTo(window, x, y);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(FDisplay, button, True, CurrentTime);
            XTestFakeButtonEvent(FDisplay, button, False, CurrentTime);
        }
        XSync(FDisplay, False);
    }

    void MoveTo(Window window, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(FDisplay, window, DefaultRootWindow(FDisplay), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(FDisplay, -1, rx, ry, CurrentTime);
        XSync(FDisplay, False);
    }

    void Press(unsigned button, bool down)
    {
        XTestFakeButtonEvent(FDisplay, button, down ? True : False, CurrentTime);
        XSync(FDisplay, False);
    }

    // Types a key symbol with the modifier symbols held around it.
    void Key(KeySym symbol, std::vector<KeySym> modifiers = {})
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, m), True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(FDisplay, symbol);
        // A symbol on the shifted level of its key needs Shift.
        const bool shifted = FirstLevelSymbol(code) != symbol;
        const KeyCode shift = XKeysymToKeycode(FDisplay, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(FDisplay, shift, True, CurrentTime);
        XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(FDisplay, shift, False, CurrentTime);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, *it), False, CurrentTime);
        XSync(FDisplay, False);
    }

    void Type(const std::string& text)
    {
        for (char c : text)
            Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
    }

    // What a window manager sends when the person closes the window.
    void CloseFromWindowManager(Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(FDisplay, window, False, NoEventMask, &e);
        XSync(FDisplay, False);
    }

    // The top-level window a process shows (by its _NET_WM_PID), 0 when none is viewable.
    Window WindowOfProcess(pid_t pid) const
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        const Atom pidAtom = XInternAtom(FDisplay, "_NET_WM_PID", False);
        if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(FDisplay, children[i], pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
                    Success &&
                data && n == 1) {
                XWindowAttributes a;
                if (static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid && XGetWindowAttributes(FDisplay, children[i], &a) &&
                    a.map_state == IsViewable)
                    found = children[i];
            }
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
        return found;
    }

private:
    KeySym FirstLevelSymbol(KeyCode code) const
    {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(FDisplay, code, 1, &per);
        const KeySym first = syms && per > 0 ? syms[0] : NoSymbol;
        if (syms)
            XFree(syms);
        return first;
    }

    ::Display* FDisplay;
};

// A program run with its output collected, while `pump` keeps the caller's
// own windows answering (a clipboard transfer needs both sides).
struct TProgramRun {
    int ExitCode = -1;
    std::string Out;
};

inline TProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::string& display,
                              const std::function<void()>& pump)
{
    int in[2], out[2];
    TProgramRun run;
    if (pipe(in) != 0 || pipe(out) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty()) {
        size_t written = 0;
        while (written < input.size()) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
    }
    close(in[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            run.Out.append(buffer, static_cast<size_t>(n));
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            pump();
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    char buffer[65536];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.Out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace x11test
