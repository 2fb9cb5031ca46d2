/*
 * Connects the application's forms to an X server: it opens the connection, turns X events into
 * messages and calls on forms, and records X errors. PumpEvents drains the connection into Handle,
 * which offers an event to the clipboard first, then finds the window's entry and form and acts by
 * event type. Requests to close are posted to the window's queue instead of being carried out
 * inside the event handler. The functions at the end reach the active display through a
 * process-wide pointer and cope with there being none.
 */
#include "platform/controls/X11Display.h"

#include <poll.h>
#include <unistd.h>

#include "platform/controls/X11DisplayParts.h"

namespace x11display {

namespace {

// X errors written to standard error before the rest are only counted.
constexpr int ReportedErrors = 20;

int GErrorCount = 0;
std::string GLastError;
std::string GDisplayName;

// Returning lets the program go on after a failed request. Errors arrive asynchronously, so the
// one reported may belong to a request made well before the current call.
int OnXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[400];
    std::snprintf(line, sizeof line, "%s (request %d.%d, resource 0x%lx)", text, error->request_code, error->minor_code,
                  error->resourceid);
    GLastError = line;
    // Counting and GLastError continue past the limit; only the output stops after 20 lines.
    if (++GErrorCount <= ReportedErrors)
        std::fprintf(stderr, "%s: X error: %s\n", program_invocation_short_name, line);
    return 0;
}

// Xlib calls this when the connection breaks and ends the process if it returns.
[[noreturn]] int OnXIOError(Display*)
{
    std::fprintf(stderr, "%s: the connection to the display \"%s\" was lost; the program ends.\n",
                 program_invocation_short_name, GDisplayName.c_str());
    std::fflush(stderr);
    // Skips exit handlers and static destructors, which might still try to use the broken
    // connection. It does not flush stdio either, hence the flush before it.
    _exit(1);
}

}  // namespace

TX11Display* GActive = nullptr;

TX11Display::TX11Display(Display* display, String name) : FDisplay(display), FName(std::move(name))
{
    GActive = this;
    FRoot = DefaultRootWindow(display);
    auto atom = [display](const char* n) { return XInternAtom(display, n, False); };
    FProtocols = atom("WM_PROTOCOLS");
    FDeleteWindow = atom("WM_DELETE_WINDOW");
    FPing = atom("_NET_WM_PING");
    FNetName = atom("_NET_WM_NAME");
    FUtf8 = atom("UTF8_STRING");
    FNetState = atom("_NET_WM_STATE");
    FStateModal = atom("_NET_WM_STATE_MODAL");
    FStateAbove = atom("_NET_WM_STATE_ABOVE");
    FMotifHints = atom("_MOTIF_WM_HINTS");
    FNetPid = atom("_NET_WM_PID");
    FWindowType = atom("_NET_WM_WINDOW_TYPE");
    FTypeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    FTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    // Held keys repeat as presses only, so a release always means the key went up.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    XSetWindowAttributes attributes{};
    // Reading the clipboard waits for PropertyNotify on this window, and the server sends that
    // only if it is selected here.
    attributes.event_mask = PropertyChangeMask;
    FOwnerWindow = XCreateWindow(display, FRoot, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    FClipboard = std::make_unique<TX11Clipboard>(display, FOwnerWindow);
    // Forms keep being laid out at the platform's resolution; the screen's size is the display's.
    GdiRasterDevice screen = GdiGetScreen();
    screen.Width = DisplayWidth(display, DefaultScreen(display));
    screen.Height = DisplayHeight(display, DefaultScreen(display));
    GdiSetScreen(screen);
}

TX11Display::~TX11Display()
{
    for (auto& [handle, w] : FWindows)
        DestroyWindow(w);
    for (auto& [shape, cursor] : FCursors)
        XFreeCursor(FDisplay, cursor);
    XDestroyWindow(FDisplay, FOwnerWindow);
    // Cairo keeps what it knows of the display until told that it goes.
    if (FCairoDevice) {
        cairo_device_finish(FCairoDevice);
        cairo_device_destroy(FCairoDevice);
    }
    // Comes after the steps above because they still send requests. FClipboard is destroyed later,
    // as a member, but makes no X calls when it goes.
    XCloseDisplay(FDisplay);
    if (GActive == this)
        GActive = nullptr;
}

// Exceptions from a form's handlers end here and go to the application's handler, so they do not
// unwind through the event loop.
void TX11Display::Guarded(TObject* sender, const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        Application()->HandleException(sender);
    }
}

TCustomForm* TX11Display::FormOf(const TX11Window& w) const
{
    if (!IsWindow(w.Handle))
        return nullptr;
    // Searched afresh on each call, so a form that has left the screen's list gives null rather
    // than a stale pointer.
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* form = Screen()->Forms(i);
        if (form->HandleAllocated() && form->Handle() == w.Handle)
            return form;
    }
    return nullptr;
}

TX11Window* TX11Display::EntryOf(TCustomForm* form)
{
    if (!form || !form->HandleAllocated())
        return nullptr;
    auto it = FWindows.find(form->Handle());
    return it == FWindows.end() ? nullptr : &it->second;
}

TX11Window* TX11Display::EntryOfWindow(Window id)
{
    for (auto& [handle, w] : FWindows)
        if (w.Id == id && id != 0)
            return &w;
    return nullptr;
}

// --- The loop -------------------------------------------------------------------------

void TX11Display::PumpEvents()
{
    while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        Handle(event);
    }
}

bool TX11Display::WaitForEvents(int timeoutMs)
{
    XFlush(FDisplay);
    // Events may already sit in Xlib's own queue while the socket is quiet; polling without this
    // check could sleep although there is work to do.
    if (XPending(FDisplay) > 0)
        return true;
    pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
    while (poll(&fd, 1, timeoutMs) < 0 && errno == EINTR) {
    }
    // A closed connection is found by the next read, which ends the program.
    if (fd.revents & (POLLHUP | POLLERR))
        XNoOp(FDisplay), XSync(FDisplay, False);
    return true;
}

void TX11Display::Sync()
{
    // Waits until the server has handled every request sent so far, so the events they caused are
    // queued before the messages are processed.
    XSync(FDisplay, False);
    Application()->ProcessMessages();
}

void TX11Display::Handle(XEvent& event)
{
    // The clipboard comes first, because its events concern its own window or those of other
    // programs, which the lookup below would drop.
    if (FClipboard->HandleEvent(event))
        return;
    // The time is noted before the window is looked up, so input on a window without a form counts
    // too.
    switch (event.type) {
    case KeyPress:
    case KeyRelease: FLastTime = event.xkey.time; break;
    case ButtonPress:
    case ButtonRelease: FLastTime = event.xbutton.time; break;
    case MotionNotify: FLastTime = event.xmotion.time; break;
    default: break;
    }
    TX11Window* w = EntryOfWindow(event.xany.window);
    if (!w)
        return;
    TCustomForm* form = FormOf(*w);
    if (!form)
        return;
    switch (event.type) {
    case Expose: {
        const TPoint inset = Inset(form);
        const XExposeEvent& e = event.xexpose;
        // Moves the area from window to form coordinates: with an inset of (4, 30), an exposure of
        // 100 by 50 at (10, 20) becomes (14, 50) to (114, 100).
        const TRect area{e.x + inset.x, e.y + inset.y, e.x + inset.x + e.width, e.y + inset.y + e.height};
        w->Damage = Empty(w->Damage) ? area : Union(w->Damage, area);
        // The count says how many Expose events of the same series follow, so the united area is
        // presented once, at the last of them.
        if (e.count == 0)
            Present(*w, form);
        break;
    }
    case ConfigureNotify: Configure(*w, form, event.xconfigure); break;
    case MapNotify:
        // X gives the focus only to a viewable window, so the flag is set before the focus is
        // dealt with.
        w->Viewable = true;
        FocusNewest();
        break;
    case UnmapNotify: w->Viewable = false; break;
    case DestroyNotify:
        // Another program destroyed the window: the form is asked to close; one that stays gets a new window.
        if (event.xdestroywindow.window == w->Id) {
            // The surface draws on a window that no longer exists. With Id 0 the entry stays in
            // FWindows but is no longer found by window id.
            cairo_surface_destroy(w->Surface);
            w->Surface = nullptr;
            w->Id = 0;
            w->Mapped = w->Viewable = w->Focused = false;
            PostMessage(w->Handle, WM_CLOSE, 0, 0);
        }
        break;
    case ClientMessage: {
        const XClientMessageEvent& m = event.xclient;
        if (m.message_type != FProtocols || m.format != 32)
            break;
        const Atom protocol = static_cast<Atom>(m.data.l[0]);
        if (protocol == FDeleteWindow) {
            if (AcceptsInput(*w))
                PostMessage(w->Handle, WM_CLOSE, 0, 0);
        } else if (protocol == FPing) {
            // The ping goes back to the root window otherwise unchanged, which shows the window
            // manager that the program still responds.
            XEvent reply = event;
            reply.xclient.window = FRoot;
            XSendEvent(FDisplay, FRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
        break;
    }
    case FocusIn:
        // The modes for the start and end of a keyboard grab are left out, so a grab ending does
        // not count as an activation. The details skipped below report focus that merely follows
        // the pointer or moves between the window and its children.
        if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) {
            if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
                break;
            w->Focused = true;
            BringTopLevelToFront(form);
            Guarded(form, [form] { form->Perform(CM_ACTIVATE); });
        }
        break;
    case FocusOut:
        if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        w->Focused = false;
        Guarded(form, [form] { form->Perform(CM_DEACTIVATE); });
        break;
    case ButtonPress:
    case ButtonRelease: Button(*w, form, event.xbutton, event.type == ButtonPress); break;
    case MotionNotify: Motion(*w, form, event.xmotion.x, event.xmotion.y, event.xmotion.state); break;
    case LeaveNotify:
        // Crossings caused by grabs have another mode, and while FGrab is set, leaving the window
        // does not clear the hover.
        if (event.xcrossing.mode == NotifyNormal && !FGrab)
            Hover(nullptr);
        break;
    case KeyPress:
    case KeyRelease: Key(*w, form, event.xkey, event.type == KeyPress); break;
    default: break;
    }
}

}  // namespace x11display

using namespace x11display;

std::unique_ptr<TDisplayBackEnd> OpenX11Display(const String& name)
{
    // An empty name falls back to the environment; an unset DISPLAY counts as empty and ends in
    // the exception below.
    const std::string wanted = name.empty() ? std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : StringToUtf8(name);
    if (wanted.empty())
        throw EDisplayError(u"There is no display to open windows on: DISPLAY is not set");
    // Both handlers are the process's; they are set before the first request can fail.
    XSetErrorHandler(&OnXError);
    XSetIOErrorHandler(&OnXIOError);
    Display* display = XOpenDisplay(wanted.c_str());
    // Checked before the old display is given up, so a failed attempt leaves the present one in
    // place.
    if (!display)
        throw EDisplayError(u"Cannot open the display \"" + Utf8ToString(wanted) + u"\"");
    GDisplayName = wanted;
    // Only one display at a time: the one it replaces goes first.
    SetDisplayBackEnd(nullptr);
    return std::make_unique<TX11Display>(display, Utf8ToString(wanted));
}

// Zero stands for no active display, a form without an entry, or an entry whose X window was
// destroyed.
unsigned long X11WindowOf(TCustomForm* form)
{
    TX11Window* w = GActive ? GActive->EntryOf(form) : nullptr;
    return w ? w->Id : 0;
}

// Both flags follow events from the server, so this turns true only after the MapNotify and
// FocusIn have been handled, not when the form is shown.
bool X11WindowReady(TCustomForm* form)
{
    TX11Window* w = GActive ? GActive->EntryOf(form) : nullptr;
    return w && w->Viewable && w->Focused;
}

void X11Sync()
{
    if (GActive)
        GActive->Sync();
}

// The count covers the whole process and is not reset when another display is opened.
int X11ErrorCount() { return GErrorCount; }
String X11LastError() { return Utf8ToString(GLastError); }
void* X11Connection() { return GActive ? GActive->Connection() : nullptr; }
