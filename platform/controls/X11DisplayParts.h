// The parts of the X11 display back end that its three files share: the
// record of one form's window and the back end itself. X11Display.cpp has
// the connection, the loop and the events' dispatch, X11Windows.cpp the
// windows and their painting, X11Input.cpp the mouse, keys and cursor.
// Include it after the platform's headers (see the note on Xlib below).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace x11display {

// Where the form's window starts inside the form: the window manager draws the frame and caption.
inline TPoint Inset(const TCustomForm* form)
{
    const int b = form->FrameBorder();
    return TPoint{b, b + form->CaptionHeight()};
}

inline bool ShownForPaint(const TControl* c)
{
    return c->Visible() || (c->IsDesigning() && !c->ControlStyle().Contains(csNoDesignVisible));
}

// Shown, and so are all its parents up to the form.
inline bool ShownOnForm(const TControl* c)
{
    for (; c; c = c->Parent())
        if (!ShownForPaint(c))
            return false;
    return true;
}

inline TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

inline TRect Union(const TRect& a, const TRect& b)
{
    return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline bool Empty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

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

// The back end in use, for the process's error handlers and the tests' questions.
extern TX11Display* GActive;

}  // namespace x11display
