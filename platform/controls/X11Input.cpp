/*
 * Turns X button, motion and key events into the platform's mouse and keyboard messages. The
 * handlers ask AcceptsInput before they send anything, move the pointer's position to screen
 * coordinates, let ControlAt find the control there and run its message through Guarded. FGrab
 * ties a press to the moves and the release that follow, FLastPress finds double clicks and FHover
 * pairs enter with leave. Message handlers can destroy controls, so these fields hold component
 * references that are looked up again, not pointers.
 */
#include "platform/controls/X11Display.h"

#include <cstdlib>

#include "platform/controls/X11DisplayParts.h"

namespace x11display {

namespace {

// Two presses of a button this close in time (server milliseconds) and place make a double click.
constexpr Time DoubleClickMs = 500;
constexpr int DoubleClickSlop = 4;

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

}  // namespace

// --- Input -----------------------------------------------------------------------------

bool TX11Display::AcceptsInput(const TX11Window& w) const
{
    // While a modal form runs, only it and the windows shown after it take input.
    uint64_t floor = 0;
    // With the main form shown as 1, a modal dialog as 2 and its drop-down list as 3, the floor is
    // 2: the main form is refused, the other two pass. Without a modal form the floor stays 0 and
    // every window passes. Unmapped windows are skipped because they keep their old ShownOrder,
    // and a closed dialog would go on blocking the rest.
    for (const auto& [handle, other] : FWindows) {
        if (!other.Mapped)
            continue;
        TCustomForm* form = FormOf(other);
        if (form && form->FormState().Contains(fsModal))
            floor = std::max(floor, other.ShownOrder);
    }
    return w.ShownOrder >= floor;
}

// An event's position counts from the X window's corner, which lies inside the frame and caption.
// With Left 100, Top 50, a border of 4 and a caption of 20, the point (10, 5) becomes (114, 79).
TPoint TX11Display::ToScreen(TCustomForm* form, int x, int y) const
{
    const TPoint inset = Inset(form);
    return TPoint{form->Left() + inset.x + x, form->Top() + inset.y + y};
}

// Goes down from the form, one child per round, until no child lies at the point; the last control
// found wins, so the form itself is the answer at worst.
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

void TX11Display::Hover(TControl* control)
{
    TControl* old = ParamToComponentOf<TControl>(FHover);
    if (old == control)
        return;
    FHover = control ? ComponentToParam(control) : 0;
    if (old)
        Guarded(old, [old] { old->Perform(CM_MOUSELEAVE); });
    // The leave handler may have destroyed the control; its reference then finds nothing and no
    // enter message is sent.
    if (control && ParamToComponentOf<TControl>(FHover))
        Guarded(control, [control] { control->Perform(CM_MOUSEENTER); });
}

void TX11Display::ShowCursor(TX11Window& w, TControl* control)
{
    TCursor cursor = Screen()->Cursor();
    if (cursor == crDefault)
        cursor = Dragging() ? DragCursorShown() : control ? control->Cursor() : crDefault;
    // Called for moves, so w.Cursor saves a request to the server while the shape stays the same.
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
        // The two axes count in opposite directions: button 4 sends +WHEEL_DELTA for up, while
        // button 6 sends -WHEEL_DELTA for left, hence the sign change below.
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
    // A capture goes first. Otherwise a press goes to the control under the pointer and a release
    // to the one that got the press, even when the pointer has left it.
    TControl* target = GetCaptureControl();
    if (!target)
        target = press ? ControlAt(form, screen) : ParamToComponentOf<TControl>(FGrab);
    if (!target)
        target = ControlAt(form, screen);
    if (press) {
        FGrab = ComponentToParam(target);
        // A left press at time 1000 on (50, 50) and another at 1400 on (53, 48) of the same
        // control match: 400 ms, 3 and 2 pixels. Positions are compared in window coordinates.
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
        // SetFocus runs handlers that may destroy the target, so it is looked up again through
        // FGrab.
        target = ParamToComponentOf<TControl>(FGrab);
        if (!target)
            return;
    } else if ((state & (Button1Mask | Button2Mask | Button3Mask)) == 0) {
        // The grab lasts until the last of the three buttons is up; letting go of the left one
        // while the right is held keeps it.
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
    // The check does not wait and leaves other kinds of events queued: moves to (10, 10), (12, 11)
    // and (20, 15) end as one message at (20, 15).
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
    // Enter and leave messages wait while a button is held.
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
    // Climbs from control to parent until one answers with a nonzero result. The message carries
    // the screen position, not a client one, so it stays right for each parent.
    for (TControl* c = ParamToComponentOf<TControl>(start); c;) {
        LRESULT taken = 0;
        const LPARAM self = ComponentToParam(c);
        Guarded(c, [&] { taken = c->Perform(msg, MakeWParam(static_cast<int>(keys), delta), MakeLParam(screen.x, screen.y)); });
        // The reference was taken before the message, so a control that its handler destroyed ends
        // the climb instead of being asked for its parent.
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
    // The unshifted symbol names the key: Shift+1 on a US keyboard types the symbol '!' but must
    // report the key of '1'.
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
    // Keys go to the focused control only when it is on this form; otherwise the form takes them.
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
    // Sent through WndProc with a message of its own, because a handler can set WParam to 0 to
    // swallow the key, and that has to be seen here afterwards.
    TMessage down{WM_KEYDOWN, key, 0, 0};
    Guarded(target, [target, &down] { target->WndProc(down); });
    // A swallowed key types nothing. A symbol without a virtual key has WParam 0 from the start,
    // so it is let through.
    if (!ch || (key != 0 && down.WParam == 0))
        return;
    TWinControl* still = ParamToComponentOf<TWinControl>(targetRef);
    if (!still)
        return;
    String units;
    // Above U+FFFF a character needs two UTF-16 units: U+1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    if (ch >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
        units += static_cast<char16_t>(ch);
    }
    for (char16_t unit : units)
        Guarded(still, [still, unit] { still->Perform(WM_CHAR, unit); });
}

}  // namespace x11display
