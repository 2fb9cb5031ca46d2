#include "platform/controls/X11Display.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/DisplayAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"
#include "platform/controls/X11Keys.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

// Xlib comes last: its macros (KeyPress, None, ...) would rename the
// platform's own names, and its Screen type is kept apart from Screen().
#define Screen XScreen
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>

#include "platform/controls/X11Clipboard.h"
#undef Screen

namespace {

// Two presses of a button this close in time (server milliseconds) and place make a double click.
constexpr Time DoubleClickMs = 500;
constexpr int DoubleClickSlop = 4;
// X errors written to standard error before the rest are only counted.
constexpr int ReportedErrors = 20;

int GErrorCount = 0;
std::string GLastError;
std::string GDisplayName;

int OnXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[400];
    std::snprintf(line, sizeof line, "%s (request %d.%d, resource 0x%lx)", text, error->request_code, error->minor_code,
                  error->resourceid);
    GLastError = line;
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
    _exit(1);
}

// Where the form's window starts inside the form: the window manager draws the frame and caption.
TPoint Inset(const TCustomForm* form)
{
    const int b = form->FrameBorder();
    return TPoint{b, b + form->CaptionHeight()};
}

bool ShownForPaint(const TControl* c)
{
    return c->Visible() || (c->IsDesigning() && !c->ControlStyle().Contains(csNoDesignVisible));
}

// Shown, and so are all its parents up to the form.
bool ShownOnForm(const TControl* c)
{
    for (; c; c = c->Parent())
        if (!ShownForPaint(c))
            return false;
    return true;
}

TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

TRect Union(const TRect& a, const TRect& b)
{
    return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Empty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TShiftState ShiftOf(unsigned int state)
{
    TShiftState s;
    if (state & ShiftMask) s.Include(ssShift);
    if (state & ControlMask) s.Include(ssCtrl);
    if (state & Mod1Mask) s.Include(ssAlt);
    if (state & Button1Mask) s.Include(ssLeft);
    if (state & Button3Mask) s.Include(ssRight);
    if (state & Button2Mask) s.Include(ssMiddle);
    return s;
}

unsigned int FontCursorOf(TCursor cursor)
{
    switch (cursor) {
    case crCross: return XC_crosshair;
    case crIBeam: return XC_xterm;
    case crSizeNESW:
    case crSizeNWSE: return XC_sizing;
    case crSizeNS:
    case crVSplit: return XC_sb_v_double_arrow;
    case crSizeWE:
    case crHSplit: return XC_sb_h_double_arrow;
    case crUpArrow: return XC_sb_up_arrow;
    case crHourGlass: return XC_watch;
    case crDrag:
    case crMultiDrag: return XC_fleur;
    case crNoDrop:
    case crNo: return XC_X_cursor;
    case crHandPoint: return XC_hand2;
    case crSizeAll: return XC_fleur;
    default: return XC_left_ptr;
    }
}

struct TX11Window {
    HWND Handle = nullptr;  // the form's window handle, never reused
    Window Id = 0;
    cairo_surface_t* Surface = nullptr;
    HDC Back = nullptr;  // the whole form, frame and caption included, as the headless back end paints it
    SIZE BackSize{};
    TRect Geometry{};  // root position and size of the X window, as last asked for or reported
    bool Mapped = false;
    bool Viewable = false;
    bool Focused = false;
    uint64_t ShownOrder = 0;
    String Title;
    TCursor Cursor = crDefault;
    bool FullPaint = true;
    bool Painting = false;
    bool PaintFailed = false;
    TRect Damage{};  // back-image coordinates waiting to be put on the window
    int Loans = 0;
    // Bounds of the controls when last painted: one that moved leaves its old place to its parent.
    std::unordered_map<const TControl*, TRect> Painted;
};

struct TLoan {
    HWND Window;
    HDC DC;
    int Level;
    HWND Form;
    TRect Area;
};

class TX11Display final : public TDisplayBackEnd {
public:
    TX11Display(Display* display, String name);
    ~TX11Display() override;

    TDisplayKind Kind() const override { return TDisplayKind::X11; }
    bool Interactive() const override { return true; }
    String Name() const override { return FName; }
    void PumpEvents() override;
    bool WaitForEvents(int timeoutMs) override;
    void Refresh() override;
    bool PaintControl(TWinControl* control) override;
    HDC BorrowWindowDC(HWND window) override;
    bool ReturnWindowDC(HWND window, HDC dc) override;
    void ClipboardChanged(const String* text) override { FClipboard->Offer(text, FLastTime); }
    bool ClipboardIsForeign() override { return FClipboard->Foreign(); }
    bool ForeignClipboardText(String& text) override { return FClipboard->ReadForeign(text); }
    TAnswerProvider* UserAnswers() override { return &FAnswers; }
    void ControlInvalidated(const TControl* control) override { FInvalid.insert(control); }

    Display* Connection() const { return FDisplay; }
    TX11Window* EntryOf(TCustomForm* form);
    void Sync();

private:
    TCustomForm* FormOf(const TX11Window& w) const;
    TX11Window* EntryOfWindow(Window id);
    void Handle(XEvent& event);
    void CreateWindowFor(TX11Window& w, TCustomForm* form);
    void DestroyWindow(TX11Window& w);
    void SetHints(TX11Window& w, TCustomForm* form);
    void SetTitle(TX11Window& w, const String& title);
    void Sync(TX11Window& w, TCustomForm* form);
    void Map(TX11Window& w, TCustomForm* form);
    void FocusNewest();
    void PaintDirty(TX11Window& w, TCustomForm* form, TWinControl* control);
    bool SelfDirty(const TX11Window& w, TWinControl* control) const;
    void PaintSubtree(TX11Window& w, TCustomForm* form, TWinControl* control);
    void Record(TX11Window& w, TWinControl* control);
    void Present(TX11Window& w, TCustomForm* form);
    TPoint ClientOriginInBack(TCustomForm* form, const TControl* control) const;
    TRect ClipInBack(TCustomForm* form, const TControl* control) const;
    bool AcceptsInput(const TX11Window& w) const;
    TControl* ControlAt(TCustomForm* form, TPoint screen) const;
    TPoint ToScreen(TCustomForm* form, int x, int y) const;
    void Configure(TX11Window& w, TCustomForm* form, const XConfigureEvent& event);
    void Button(TX11Window& w, TCustomForm* form, const XButtonEvent& event, bool press);
    void Motion(TX11Window& w, TCustomForm* form, int x, int y, unsigned int state);
    void Wheel(TCustomForm* form, TPoint screen, int delta, bool horizontal, unsigned int state);
    void Key(TX11Window& w, TCustomForm* form, XKeyEvent& event, bool press);
    void Hover(TControl* control);
    void ShowCursor(TX11Window& w, TControl* control);
    void Guarded(TObject* sender, const std::function<void()>& action);

    Display* FDisplay;
    String FName;
    Window FRoot;
    Window FOwnerWindow;
    Atom FProtocols, FDeleteWindow, FPing, FNetName, FUtf8, FNetState, FStateModal, FStateAbove, FMotifHints, FNetPid,
        FWindowType, FTypeDialog, FTypeNormal;
    std::unique_ptr<TX11Clipboard> FClipboard;
    cairo_device_t* FCairoDevice = nullptr;
    TDisplayAnswers FAnswers;
    std::map<HWND, TX11Window> FWindows;
    std::map<TCursor, Cursor> FCursors;
    std::vector<TLoan> FLoans;
    // Controls invalidated since the display last painted them (only compared, never followed).
    std::unordered_set<const TControl*> FInvalid;
    uint64_t FNextOrder = 0;
    Time FLastTime = CurrentTime;
    bool FRefreshing = false;
    // The control a button went down on takes the moves and the release.
    LPARAM FGrab = 0;
    LPARAM FHover = 0;
    struct {
        unsigned int Button = 0;
        Time When = 0;
        int X = 0, Y = 0;
        LPARAM Target = 0;
    } FLastPress;
};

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
    XCloseDisplay(FDisplay);
    if (GActive == this)
        GActive = nullptr;
}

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
    XSync(FDisplay, False);
    Application()->ProcessMessages();
}

void TX11Display::Handle(XEvent& event)
{
    if (FClipboard->HandleEvent(event))
        return;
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
        const TRect area{e.x + inset.x, e.y + inset.y, e.x + inset.x + e.width, e.y + inset.y + e.height};
        w->Damage = Empty(w->Damage) ? area : Union(w->Damage, area);
        if (e.count == 0)
            Present(*w, form);
        break;
    }
    case ConfigureNotify: Configure(*w, form, event.xconfigure); break;
    case MapNotify:
        w->Viewable = true;
        FocusNewest();
        break;
    case UnmapNotify: w->Viewable = false; break;
    case DestroyNotify:
        // Another program destroyed the window: the form is asked to close; one that stays gets a new window.
        if (event.xdestroywindow.window == w->Id) {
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
            XEvent reply = event;
            reply.xclient.window = FRoot;
            XSendEvent(FDisplay, FRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
        break;
    }
    case FocusIn:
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
        if (event.xcrossing.mode == NotifyNormal && !FGrab)
            Hover(nullptr);
        break;
    case KeyPress:
    case KeyRelease: Key(*w, form, event.xkey, event.type == KeyPress); break;
    default: break;
    }
}

// --- Windows ------------------------------------------------------------------------

void TX11Display::Refresh()
{
    if (FRefreshing)
        return;
    FRefreshing = true;
    // Notes of controls never shown here pile up; past a bound every window is painted whole instead.
    if (FInvalid.size() > 20000) {
        FInvalid.clear();
        for (auto& [handle, w] : FWindows)
            w.FullPaint = true;
    }
    try {
        std::vector<TCustomForm*> forms;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            forms.push_back(Screen()->Forms(i));
        for (TCustomForm* form : forms) {
            // A form placed inside another control is painted by its parent.
            if (form->Parent() || !form->HandleAllocated())
                continue;
            TX11Window* w = EntryOf(form);
            if (!w) {
                if (!form->Visible())
                    continue;
                w = &FWindows[form->Handle()];
                w->Handle = form->Handle();
            }
            Sync(*w, form);
        }
        for (auto it = FWindows.begin(); it != FWindows.end();) {
            if (!FormOf(it->second)) {
                DestroyWindow(it->second);
                it = FWindows.erase(it);
            } else {
                ++it;
            }
        }
        XFlush(FDisplay);
    } catch (...) {
        FRefreshing = false;
        throw;
    }
    FRefreshing = false;
}

void TX11Display::Sync(TX11Window& w, TCustomForm* form)
{
    const bool wanted = form->Visible();
    if (!wanted) {
        if (w.Mapped) {
            XWithdrawWindow(FDisplay, w.Id, DefaultScreen(FDisplay));
            w.Mapped = w.Viewable = w.Focused = false;
            FocusNewest();
        }
        return;
    }
    if (!w.Id)
        CreateWindowFor(w, form);
    const TPoint inset = Inset(form);
    const int b = form->FrameBorder();
    const TRect wantedGeometry = Bounds(form->Left() + inset.x, form->Top() + inset.y, std::max(form->Width() - 2 * b, 1),
                                        std::max(form->Height() - b - inset.y, 1));
    if (!(wantedGeometry == w.Geometry)) {
        const bool sized = wantedGeometry.right - wantedGeometry.left != w.Geometry.right - w.Geometry.left ||
                           wantedGeometry.bottom - wantedGeometry.top != w.Geometry.bottom - w.Geometry.top;
        w.Geometry = wantedGeometry;
        const int width = wantedGeometry.right - wantedGeometry.left, height = wantedGeometry.bottom - wantedGeometry.top;
        XMoveResizeWindow(FDisplay, w.Id, wantedGeometry.left, wantedGeometry.top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
        cairo_xlib_surface_set_size(w.Surface, width, height);
        if (sized)
            SetHints(w, form);
    }
    if (form->Caption() != w.Title)
        SetTitle(w, form->Caption());
    const SIZE size{std::max(form->Width(), 1), std::max(form->Height(), 1)};
    if ((!w.Back || !(size == w.BackSize)) && w.Loans == 0) {
        if (w.Back)
            DeleteDC(w.Back);
        GdiRasterDevice device = GdiGetScreen();
        device.Width = size.cx;
        device.Height = size.cy;
        w.Back = GdiCreateImageDC(device);
        w.BackSize = size;
        w.FullPaint = true;
    }
    if (!w.Mapped)
        Map(w, form);
    PaintDirty(w, form, form);
    Present(w, form);
}

void TX11Display::CreateWindowFor(TX11Window& w, TCustomForm* form)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    // A drop-down list or a menu stands where it is put, with no frame.
    attributes.override_redirect = form->IsPopup() ? True : False;
    const TPoint inset = Inset(form);
    const int b = form->FrameBorder();
    const int width = std::max(form->Width() - 2 * b, 1), height = std::max(form->Height() - b - inset.y, 1);
    w.Geometry = Bounds(form->Left() + inset.x, form->Top() + inset.y, width, height);
    w.Id = XCreateWindow(FDisplay, FRoot, w.Geometry.left, w.Geometry.top, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWEventMask | CWBackPixmap | CWBitGravity | CWOverrideRedirect, &attributes);
    w.Surface = cairo_xlib_surface_create(FDisplay, w.Id, DefaultVisual(FDisplay, DefaultScreen(FDisplay)), width, height);
    if (!FCairoDevice)
        FCairoDevice = cairo_device_reference(cairo_surface_get_device(w.Surface));
    Atom protocols[] = {FDeleteWindow, FPing};
    XSetWMProtocols(FDisplay, w.Id, protocols, 2);
    XClassHint klass{program_invocation_short_name, const_cast<char*>("Kiv")};
    XSetClassHint(FDisplay, w.Id, &klass);
    const long pid = getpid();
    XChangeProperty(FDisplay, w.Id, FNetPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(FDisplay, w.Id, &hints);
    if (form->BorderStyle() == bsNone) {
        // The decorations field alone, set to none.
        const long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(FDisplay, w.Id, FMotifHints, FMotifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    SetHints(w, form);
    SetTitle(w, form->Caption());
    w.FullPaint = true;
    w.Painted.clear();
}

void TX11Display::SetHints(TX11Window& w, TCustomForm* form)
{
    XSizeHints* size = XAllocSizeHints();
    // Positions name the window itself, not the frame the window manager puts around it.
    size->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    size->win_gravity = StaticGravity;
    size->x = w.Geometry.left;
    size->y = w.Geometry.top;
    size->width = w.Geometry.right - w.Geometry.left;
    size->height = w.Geometry.bottom - w.Geometry.top;
    const TFormBorderStyle style = form->BorderStyle();
    if (style != bsSizeable && style != bsSizeToolWin) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = size->width;
        size->min_height = size->max_height = size->height;
    }
    XSetWMNormalHints(FDisplay, w.Id, size);
    XFree(size);
}

void TX11Display::SetTitle(TX11Window& w, const String& title)
{
    w.Title = title;
    const std::string utf8 = StringToUtf8(title);
    XChangeProperty(FDisplay, w.Id, FNetName, FUtf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    std::string latin1;
    for (char16_t c : title)
        latin1 += c <= 0xFF ? static_cast<char>(c) : '?';
    XStoreName(FDisplay, w.Id, latin1.c_str());
}

void TX11Display::Map(TX11Window& w, TCustomForm* form)
{
    std::vector<Atom> state;
    const bool modal = form->FormState().Contains(fsModal);
    if (modal)
        state.push_back(FStateModal);
    if (form->FormStyle() == fsStayOnTop)
        state.push_back(FStateAbove);
    XChangeProperty(FDisplay, w.Id, FNetState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state.data()),
                    static_cast<int>(state.size()));
    const Atom type = modal || form->BorderStyle() == bsDialog ? FTypeDialog : FTypeNormal;
    XChangeProperty(FDisplay, w.Id, FWindowType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    // A modal form stays above the window it was opened from.
    const TX11Window* over = nullptr;
    for (auto& [handle, other] : FWindows)
        if (&other != &w && other.Mapped && (!over || other.ShownOrder > over->ShownOrder))
            over = &other;
    if (modal && over)
        XSetTransientForHint(FDisplay, w.Id, over->Id);
    XMapRaised(FDisplay, w.Id);
    w.Mapped = true;
    w.ShownOrder = ++FNextOrder;
}

void TX11Display::FocusNewest()
{
    TX11Window* newest = nullptr;
    for (auto& [handle, w] : FWindows)
        if (w.Mapped && w.Viewable && (!newest || w.ShownOrder > newest->ShownOrder))
            newest = &w;
    if (newest && !newest->Focused)
        XSetInputFocus(FDisplay, newest->Id, RevertToParent, CurrentTime);
}

void TX11Display::DestroyWindow(TX11Window& w)
{
    if (w.Surface)
        cairo_surface_destroy(w.Surface);
    w.Surface = nullptr;
    if (w.Id)
        XDestroyWindow(FDisplay, w.Id);
    w.Id = 0;
    if (w.Back && w.Loans == 0)
        DeleteDC(w.Back);
    w.Back = nullptr;
}

// --- Painting -----------------------------------------------------------------------

TPoint TX11Display::ClientOriginInBack(TCustomForm* form, const TControl* control) const
{
    const TPoint origin = control->ClientOrigin();
    return TPoint{origin.x - form->Left(), origin.y - form->Top()};
}

TRect TX11Display::ClipInBack(TCustomForm* form, const TControl* control) const
{
    TRect clip = Rect(0, 0, form->Width(), form->Height());
    for (const TWinControl* p = control->Parent(); p; p = p->Parent()) {
        const TPoint o = ClientOriginInBack(form, p);
        const TRect client = p->ClientRect();
        clip = Intersect(clip, TRect{o.x + client.left, o.y + client.top, o.x + client.right, o.y + client.bottom});
    }
    return clip;
}

bool TX11Display::SelfDirty(const TX11Window& w, TWinControl* control) const
{
    if (FInvalid.count(control))
        return true;
    for (int i = 0; i < control->ControlCount(); ++i) {
        const TControl* child = control->Controls(i);
        if (!ShownForPaint(child))
            continue;
        if (!dynamic_cast<const TWinControl*>(child) && FInvalid.count(child))
            return true;
        auto it = w.Painted.find(child);
        if (it == w.Painted.end() || !(it->second == child->BoundsRect()))
            return true;
    }
    return false;
}

void TX11Display::PaintDirty(TX11Window& w, TCustomForm* form, TWinControl* control)
{
    if (!w.Back || w.Painting || !ShownForPaint(control))
        return;
    if (control == form && w.FullPaint) {
        w.FullPaint = false;
        w.Painted.clear();
        PaintSubtree(w, form, form);
        return;
    }
    if (SelfDirty(w, control)) {
        PaintSubtree(w, form, control);
        return;
    }
    std::vector<TWinControl*> children;
    for (int i = 0; i < control->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i)))
            children.push_back(child);
    for (TWinControl* child : children)
        if (child->Parent() == control)
            PaintDirty(w, form, child);
}

void TX11Display::PaintSubtree(TX11Window& w, TCustomForm* form, TWinControl* control)
{
    TPoint at{0, 0};
    TRect clip = Rect(0, 0, form->Width(), form->Height());
    if (control != form) {
        const TPoint parent = ClientOriginInBack(form, control->Parent());
        at = TPoint{parent.x + control->Left(), parent.y + control->Top()};
        clip = ClipInBack(form, control);
    }
    const TRect area = Intersect(clip, Bounds(at.x, at.y, control->Width(), control->Height()));
    w.Painting = true;
    try {
        const int level = SaveDC(w.Back);
        IntersectClipRect(w.Back, clip.left, clip.top, clip.right, clip.bottom);
        control->PaintTo(w.Back, at.x, at.y);
        RestoreDC(w.Back, level);
        w.PaintFailed = false;
    } catch (...) {
        w.Painting = false;
        // A paint that keeps failing is reported once, not at every refresh.
        if (!w.PaintFailed) {
            w.PaintFailed = true;
            Application()->HandleException(control);
        }
    }
    w.Painting = false;
    Record(w, control);
    if (!Empty(area))
        w.Damage = Empty(w.Damage) ? area : Union(w.Damage, area);
}

void TX11Display::Record(TX11Window& w, TWinControl* control)
{
    FInvalid.erase(control);
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        w.Painted[child] = child->BoundsRect();
        if (auto* win = dynamic_cast<TWinControl*>(child))
            Record(w, win);
        else
            FInvalid.erase(child);
    }
}

void TX11Display::Present(TX11Window& w, TCustomForm* form)
{
    if (!w.Viewable || !w.Surface || !w.Back || Empty(w.Damage))
        return;
    cairo_surface_t* back = GdiGetSurface(w.Back);
    if (!back)
        return;
    const TPoint inset = Inset(form);
    cairo_surface_flush(back);
    // The whole window goes up at once: besides being one quick transfer, it keeps off the path for
    // small pieces, where Cairo's Xlib back end loses a little memory for every display it opens.
    cairo_t* cr = cairo_create(w.Surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, back, -inset.x, -inset.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(w.Surface);
    w.Damage = TRect{};
    XFlush(FDisplay);
}

bool TX11Display::PaintControl(TWinControl* control)
{
    auto* form = dynamic_cast<TCustomForm*>(GetTopParent(control));
    TX11Window* w = EntryOf(form);
    if (!w || !w->Mapped || !w->Back || w->Painting || form->Parent())
        return false;
    if (!ShownOnForm(control))
        return true;
    if (w->FullPaint)
        PaintDirty(*w, form, form);
    else
        PaintSubtree(*w, form, control);
    Present(*w, form);
    return true;
}

HDC TX11Display::BorrowWindowDC(HWND window)
{
    for (auto& [handle, w] : FWindows) {
        TCustomForm* form = FormOf(w);
        if (!form || !w.Back || !w.Mapped)
            continue;
        // The window is the form's or a windowed control's on it.
        TWinControl* control = nullptr;
        std::vector<TWinControl*> pending{form};
        while (!pending.empty() && !control) {
            TWinControl* c = pending.back();
            pending.pop_back();
            if (c->HandleAllocated() && c->Handle() == window) {
                control = c;
                break;
            }
            for (int i = 0; i < c->ControlCount(); ++i)
                if (auto* win = dynamic_cast<TWinControl*>(c->Controls(i)))
                    pending.push_back(win);
        }
        if (!control)
            continue;
        const TPoint origin = ClientOriginInBack(form, control);
        const TRect client = control->ClientRect();
        TRect area = Intersect(ClipInBack(form, control),
                               TRect{origin.x + client.left, origin.y + client.top, origin.x + client.right, origin.y + client.bottom});
        const int level = SaveDC(w.Back);
        IntersectClipRect(w.Back, area.left, area.top, area.right, area.bottom);
        OffsetViewportOrgEx(w.Back, origin.x, origin.y, nullptr);
        ++w.Loans;
        FLoans.push_back(TLoan{window, w.Back, level, handle, area});
        return w.Back;
    }
    return nullptr;
}

bool TX11Display::ReturnWindowDC(HWND window, HDC dc)
{
    auto it = std::find_if(FLoans.rbegin(), FLoans.rend(), [&](const TLoan& l) { return l.Window == window && l.DC == dc; });
    if (it == FLoans.rend())
        return false;
    const TLoan loan = *it;
    FLoans.erase(std::next(it).base());
    RestoreDC(dc, loan.Level);
    auto entry = FWindows.find(loan.Form);
    if (entry == FWindows.end()) {
        // The window went while the context was lent: the image goes with the last loan.
        DeleteDC(dc);
        return true;
    }
    TX11Window& w = entry->second;
    --w.Loans;
    if (!w.Back && w.Loans == 0)
        DeleteDC(dc);
    if (!Empty(loan.Area))
        w.Damage = Empty(w.Damage) ? loan.Area : Union(w.Damage, loan.Area);
    if (TCustomForm* form = FormOf(w))
        Present(w, form);
    return true;
}

// --- Input -----------------------------------------------------------------------------

bool TX11Display::AcceptsInput(const TX11Window& w) const
{
    // While a modal form runs, only it and the windows shown after it take input.
    uint64_t floor = 0;
    for (const auto& [handle, other] : FWindows) {
        if (!other.Mapped)
            continue;
        TCustomForm* form = FormOf(other);
        if (form && form->FormState().Contains(fsModal))
            floor = std::max(floor, other.ShownOrder);
    }
    return w.ShownOrder >= floor;
}

TPoint TX11Display::ToScreen(TCustomForm* form, int x, int y) const
{
    const TPoint inset = Inset(form);
    return TPoint{form->Left() + inset.x + x, form->Top() + inset.y + y};
}

TControl* TX11Display::ControlAt(TCustomForm* form, TPoint screen) const
{
    TControl* found = form;
    TWinControl* current = form;
    while (current) {
        const TPoint p = current->ScreenToClient(screen);
        // Outside the client area: the frame, the menu bar or the scroll bars belong to the control itself.
        if (!current->ContainsPoint(p))
            break;
        TControl* child = current->ControlAtPos(p, false, true);
        if (!child)
            break;
        found = child;
        current = dynamic_cast<TWinControl*>(child);
    }
    return found;
}

void TX11Display::Configure(TX11Window& w, TCustomForm* form, const XConfigureEvent& event)
{
    int x = event.x, y = event.y;
    if (!event.send_event) {
        // A real event gives the place inside the window manager's frame.
        Window child;
        XTranslateCoordinates(FDisplay, w.Id, FRoot, 0, 0, &x, &y, &child);
    }
    w.Geometry = Bounds(x, y, event.width, event.height);
    cairo_xlib_surface_set_size(w.Surface, event.width, event.height);
    const TPoint inset = Inset(form);
    const int b = form->FrameBorder();
    const TRect bounds = Bounds(x - inset.x, y - inset.y, event.width + 2 * b, event.height + b + inset.y);
    if (!(bounds == form->BoundsRect()))
        Guarded(form, [form, bounds] { form->SetBoundsRect(bounds); });
}

void TX11Display::Hover(TControl* control)
{
    TControl* old = ParamToComponentOf<TControl>(FHover);
    if (old == control)
        return;
    FHover = control ? ComponentToParam(control) : 0;
    if (old)
        Guarded(old, [old] { old->Perform(CM_MOUSELEAVE); });
    if (control && ParamToComponentOf<TControl>(FHover))
        Guarded(control, [control] { control->Perform(CM_MOUSEENTER); });
}

void TX11Display::ShowCursor(TX11Window& w, TControl* control)
{
    TCursor cursor = Screen()->Cursor();
    if (cursor == crDefault)
        cursor = Dragging() ? DragCursorShown() : control ? control->Cursor() : crDefault;
    if (cursor == w.Cursor)
        return;
    w.Cursor = cursor;
    auto it = FCursors.find(cursor);
    if (it == FCursors.end()) {
        Cursor made;
        if (cursor == crNone) {
            // An empty pixmap shape hides the pointer.
            const char none[1] = {0};
            Pixmap blank = XCreateBitmapFromData(FDisplay, w.Id, none, 1, 1);
            XColor black{};
            made = XCreatePixmapCursor(FDisplay, blank, blank, &black, &black, 0, 0);
            XFreePixmap(FDisplay, blank);
        } else {
            made = XCreateFontCursor(FDisplay, FontCursorOf(cursor));
        }
        it = FCursors.emplace(cursor, made).first;
    }
    XDefineCursor(FDisplay, w.Id, it->second);
}

void TX11Display::Button(TX11Window& w, TCustomForm* form, const XButtonEvent& event, bool press)
{
    if (!AcceptsInput(w))
        return;
    // A press anywhere else folds away a drop-down list or a menu.
    if (press)
        for (auto& [handle, other] : FWindows)
            if (&other != &w && other.Mapped)
                if (TCustomForm* shown = FormOf(other); shown && shown->IsPopup())
                    PostMessage(handle, WM_CLOSE, 0, 0);
    const TPoint screen = ToScreen(form, event.x, event.y);
    unsigned int state = event.state;
    const unsigned int buttonMask = event.button >= 1 && event.button <= 5 ? (Button1Mask << (event.button - 1)) : 0;
    // The state names the buttons held before this event.
    state = press ? state | buttonMask : state & ~buttonMask;
    SetKeyboardShiftState(ShiftOf(state));
    if (event.button >= 4 && event.button <= 7) {
        // Buttons 4 and 5 turn the wheel up and down (with Shift: left and right), 6 and 7 tilt it left and right.
        const bool horizontal = event.button >= 6 || (event.state & ShiftMask);
        const bool upOrLeft = event.button == 4 || event.button == 6;
        const int delta = upOrLeft ? WHEEL_DELTA : -WHEEL_DELTA;
        if (press)
            Wheel(form, screen, horizontal ? -delta : delta, horizontal, state);
        return;
    }
    UINT msg;
    switch (event.button) {
    case Button1: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case Button2: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case Button3: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    default: return;
    }
    TControl* target = GetCaptureControl();
    if (!target)
        target = press ? ControlAt(form, screen) : ParamToComponentOf<TControl>(FGrab);
    if (!target)
        target = ControlAt(form, screen);
    if (press) {
        FGrab = ComponentToParam(target);
        const bool again = FLastPress.Button == event.button && FLastPress.Target == FGrab &&
                           event.time - FLastPress.When <= DoubleClickMs && std::abs(event.x - FLastPress.X) <= DoubleClickSlop &&
                           std::abs(event.y - FLastPress.Y) <= DoubleClickSlop;
        if (again) {
            msg = msg == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : msg == WM_RBUTTONDOWN ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
            // A third press starts over.
            FLastPress = {};
        } else {
            FLastPress = {event.button, event.time, event.x, event.y, FGrab};
        }
        if (auto* win = dynamic_cast<TWinControl*>(target); win && win->TabStop() && win->CanFocus() && !win->Focused())
            Guarded(win, [win] { win->SetFocus(); });
        target = ParamToComponentOf<TControl>(FGrab);
        if (!target)
            return;
    } else if ((state & (Button1Mask | Button2Mask | Button3Mask)) == 0) {
        FGrab = 0;
    }
    const TPoint client = target->ScreenToClient(screen);
    const WPARAM keys = ShiftStateToKeys(ShiftOf(state));
    Guarded(target, [target, msg, keys, client] { target->Perform(msg, keys, MakeLParam(client.x, client.y)); });
}

void TX11Display::Motion(TX11Window& w, TCustomForm* form, int x, int y, unsigned int state)
{
    // Only the newest position of a burst of moves matters.
    XEvent newer;
    while (XCheckTypedWindowEvent(FDisplay, w.Id, MotionNotify, &newer)) {
        x = newer.xmotion.x;
        y = newer.xmotion.y;
        state = newer.xmotion.state;
    }
    if (!AcceptsInput(w))
        return;
    SetKeyboardShiftState(ShiftOf(state));
    const TPoint screen = ToScreen(form, x, y);
    TControl* under = ControlAt(form, screen);
    if (!FGrab)
        Hover(under);
    TControl* target = GetCaptureControl();
    if (!target)
        target = FGrab ? ParamToComponentOf<TControl>(FGrab) : under;
    if (target) {
        const TPoint client = target->ScreenToClient(screen);
        const WPARAM keys = ShiftStateToKeys(ShiftOf(state));
        Guarded(target, [target, keys, client] { target->Perform(WM_MOUSEMOVE, keys, MakeLParam(client.x, client.y)); });
    }
    if (FormOf(w))
        ShowCursor(w, ParamToComponentOf<TControl>(ComponentToParam(under)));
}

void TX11Display::Wheel(TCustomForm* form, TPoint screen, int delta, bool horizontal, unsigned int state)
{
    // The control under the pointer, or the nearest parent that scrolls.
    const LPARAM start = ComponentToParam(ControlAt(form, screen));
    const WPARAM keys = ShiftStateToKeys(ShiftOf(state));
    const UINT msg = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
    for (TControl* c = ParamToComponentOf<TControl>(start); c;) {
        LRESULT taken = 0;
        const LPARAM self = ComponentToParam(c);
        Guarded(c, [&] { taken = c->Perform(msg, MakeWParam(static_cast<int>(keys), delta), MakeLParam(screen.x, screen.y)); });
        TControl* alive = ParamToComponentOf<TControl>(self);
        if (taken || !alive)
            break;
        c = alive->Parent();
    }
}

void TX11Display::Key(TX11Window& w, TCustomForm* form, XKeyEvent& event, bool press)
{
    if (!AcceptsInput(w))
        return;
    char typed[32];
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&event, typed, sizeof typed, &symbol, nullptr);
    const KeySym base = XLookupKeysym(&event, 0);
    WORD key = X11KeySymToVirtualKey(base);
    if (!key)
        key = X11KeySymToVirtualKey(symbol);
    // The state names the modifiers held before this event; a modifier key changes its own.
    TShiftState shift = ShiftOf(event.state);
    const TShiftStateFlag own = key == VK_SHIFT ? ssShift : key == VK_CONTROL ? ssCtrl : ssAlt;
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) {
        if (press)
            shift.Include(own);
        else
            shift.Exclude(own);
    }
    SetKeyboardShiftState(shift);
    TWinControl* focused = FocusedControl();
    TWinControl* target = focused && GetParentForm(focused) == form ? focused : form;
    const LPARAM targetRef = ComponentToParam(target);
    if (!press) {
        Guarded(target, [target, key] { target->Perform(WM_KEYUP, key); });
        return;
    }
    char32_t ch = X11KeySymToChar(symbol);
    // Control with a letter types the control character, as the keyboard layout says.
    if (length == 1 && static_cast<unsigned char>(typed[0]) < 0x20)
        ch = static_cast<unsigned char>(typed[0]);
    if (shift.Contains(ssAlt))
        ch = 0;
    TMessage down{WM_KEYDOWN, key, 0, 0};
    Guarded(target, [target, &down] { target->WndProc(down); });
    if (!ch || (key != 0 && down.WParam == 0))
        return;
    TWinControl* still = ParamToComponentOf<TWinControl>(targetRef);
    if (!still)
        return;
    String units;
    if (ch >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
        units += static_cast<char16_t>(ch);
    }
    for (char16_t unit : units)
        Guarded(still, [still, unit] { still->Perform(WM_CHAR, unit); });
}

}  // namespace

std::unique_ptr<TDisplayBackEnd> OpenX11Display(const String& name)
{
    const std::string wanted = name.empty() ? std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : StringToUtf8(name);
    if (wanted.empty())
        throw EDisplayError(u"There is no display to open windows on: DISPLAY is not set");
    // Both handlers are the process's; they are set before the first request can fail.
    XSetErrorHandler(&OnXError);
    XSetIOErrorHandler(&OnXIOError);
    Display* display = XOpenDisplay(wanted.c_str());
    if (!display)
        throw EDisplayError(u"Cannot open the display \"" + Utf8ToString(wanted) + u"\"");
    GDisplayName = wanted;
    // Only one display at a time: the one it replaces goes first.
    SetDisplayBackEnd(nullptr);
    return std::make_unique<TX11Display>(display, Utf8ToString(wanted));
}

unsigned long X11WindowOf(TCustomForm* form)
{
    TX11Window* w = GActive ? GActive->EntryOf(form) : nullptr;
    return w ? w->Id : 0;
}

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

int X11ErrorCount() { return GErrorCount; }
String X11LastError() { return Utf8ToString(GLastError); }
void* X11Connection() { return GActive ? GActive->Connection() : nullptr; }
