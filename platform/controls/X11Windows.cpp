/*
 * Keeps an X window in step with each shown top-level form and paints the form into it. Refresh
 * compares the forms with their TX11Window records, sends the server the differences and lets
 * PaintDirty redraw invalidated controls in the back image; Present then copies that image to the
 * window. Damage joins the two halves: painting and returned loans add to it, and Present empties
 * it once the window can be seen. Configure works the other way and carries the window's place and
 * size back to the form.
 */
#include "platform/controls/X11Display.h"

#include <unistd.h>

#include "platform/controls/X11DisplayParts.h"

namespace x11display {

// --- Windows ------------------------------------------------------------------------

void TX11Display::Refresh()
{
    // Painting runs the forms' own code, which can lead back here; the inner call returns at once.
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
        // Left set, the flag would turn every later refresh into nothing.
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
            // The window, its surface and its image are kept, and showing the form again maps the
            // same window.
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
    // A form at (100, 50) of 300 by 200 with a border of 4 and a caption of 20 has the inset (4,
    // 24), so its window stands at (104, 74) and measures 292 by 172. X refuses a window with no
    // width or height, hence the 1.
    const TRect wantedGeometry = Bounds(form->Left() + inset.x, form->Top() + inset.y, std::max(form->Width() - 2 * b, 1),
                                        std::max(form->Height() - b - inset.y, 1));
    if (!(wantedGeometry == w.Geometry)) {
        const bool sized = wantedGeometry.right - wantedGeometry.left != w.Geometry.right - w.Geometry.left ||
                           wantedGeometry.bottom - wantedGeometry.top != w.Geometry.bottom - w.Geometry.top;
        // Noted as soon as it is asked for, so the next refresh does not ask again before the
        // server answers.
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
    // While a context is lent the old image stays, because the borrower still draws into it; the
    // new size waits for a later sync.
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
    // On the first showing this fills the image, but Present holds the damage back until the
    // window is viewable.
    PaintDirty(w, form, form);
    Present(w, form);
}

void TX11Display::CreateWindowFor(TX11Window& w, TCustomForm* form)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
    attributes.background_pixmap = None;
    // On a resize the old pixels stay at the top left instead of being dropped.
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
    // The surface only lends its device, so a reference is taken, once, to keep it beyond this
    // window.
    if (!FCairoDevice)
        FCairoDevice = cairo_device_reference(cairo_surface_get_device(w.Surface));
    Atom protocols[] = {FDeleteWindow, FPing};
    XSetWMProtocols(FDisplay, w.Id, protocols, 2);
    XClassHint klass{program_invocation_short_name, const_cast<char*>("Kiv")};
    XSetClassHint(FDisplay, w.Id, &klass);
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits.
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
    // Equal least and greatest sizes tell the window manager that the user may not resize the
    // form. They follow the size, which is why Sync calls here again after a resize.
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
    // The older title property gets Latin-1: U+00E9 stays one byte, U+0416 becomes '?', and a
    // surrogate pair becomes two.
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
    // Written before the window is mapped, when the window manager reads it. An empty list is
    // written too and wipes the modal state of an earlier showing.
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
    // Counts from 1 and is renewed at each showing; AcceptsInput and FocusNewest take a higher
    // number as a newer window.
    w.ShownOrder = ++FNextOrder;
}

void TX11Display::FocusNewest()
{
    TX11Window* newest = nullptr;
    // The server answers a focus request for a window that is not viewable with an error, so
    // Mapped alone is not enough.
    for (auto& [handle, w] : FWindows)
        if (w.Mapped && w.Viewable && (!newest || w.ShownOrder > newest->ShownOrder))
            newest = &w;
    if (newest && !newest->Focused)
        XSetInputFocus(FDisplay, newest->Id, RevertToParent, CurrentTime);
}

void TX11Display::DestroyWindow(TX11Window& w)
{
    // The surface draws on the window, so it goes first.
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
    // The back image starts at the form's outer corner, so screen (114, 84) on a form at (100, 50)
    // is (14, 34) in it.
    const TPoint origin = control->ClientOrigin();
    return TPoint{origin.x - form->Left(), origin.y - form->Top()};
}

TRect TX11Display::ClipInBack(TCustomForm* form, const TControl* control) const
{
    TRect clip = Rect(0, 0, form->Width(), form->Height());
    // Each parent's client area cuts the clip further; a control scrolled out of view ends with an
    // empty one, as Intersect never turns a rectangle inside out.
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
        // A control without a window is drawn by its parent, so its invalidation counts as the
        // parent's. A windowed child is left to PaintDirty, which visits it on its own.
        if (!dynamic_cast<const TWinControl*>(child) && FInvalid.count(child))
            return true;
        // A child that is new or has moved: going from 10..60 to 30..80 it uncovers 10..30, which
        // the parent has to draw.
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
    // Painting a control paints its children too, so the search goes deeper only below a control
    // that needs nothing itself.
    if (SelfDirty(w, control)) {
        PaintSubtree(w, form, control);
        return;
    }
    // Gathered first because painting runs control code that can change the list; a child that
    // moved to another parent is passed over.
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
    // Also done after a failed paint: the control counts as painted and is tried again only once
    // something marks it dirty.
    Record(w, control);
    // An empty Damage is replaced, not joined: its zeros would stretch an area from (50, 50) to
    // (60, 60) out to the image's corner.
    if (!Empty(area))
        w.Damage = Empty(w.Damage) ? area : Union(w.Damage, area);
}

// Marks a whole painted subtree as up to date for SelfDirty: its invalidations are dropped and the
// bounds of the children noted.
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
    // Damage is kept when the window cannot show it yet, so a later call puts it up.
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
    // Shifts the image so that its point (4, 24), for a border of 4 and a caption of 20, lands on
    // the window's (0, 0); frame and caption fall outside.
    cairo_set_source_surface(cr, back, -inset.x, -inset.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(w.Surface);
    w.Damage = TRect{};
    XFlush(FDisplay);
}

// False means that the display has no window ready for the control; true that the request is dealt
// with, also for a hidden control, which needs no paint.
bool TX11Display::PaintControl(TWinControl* control)
{
    auto* form = dynamic_cast<TCustomForm*>(GetTopParent(control));
    TX11Window* w = EntryOf(form);
    if (!w || !w->Mapped || !w->Back || w->Painting || form->Parent())
        return false;
    if (!ShownOnForm(control))
        return true;
    // With a full paint pending the rest of the image is out of date, so painting the one control
    // would not be enough.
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
        // The clip is in image coordinates, so it has to be set before the origin moves to the
        // control's client area.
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
    // Searched from the newest loan: a window borrowed twice gets the same context twice, and
    // saved states must be undone in reverse order.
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
    // What the borrower drew is not known, so the whole lent area counts as damage.
    if (!Empty(loan.Area))
        w.Damage = Empty(w.Damage) ? loan.Area : Union(w.Damage, loan.Area);
    if (TCustomForm* form = FormOf(w))
        Present(w, form);
    return true;
}

void TX11Display::Configure(TX11Window& w, TCustomForm* form, const XConfigureEvent& event)
{
    int x = event.x, y = event.y;
    // A sent event already carries root coordinates.
    if (!event.send_event) {
        // A real event gives the place inside the window manager's frame.
        Window child;
        XTranslateCoordinates(FDisplay, w.Id, FRoot, 0, 0, &x, &y, &child);
    }
    // Noted before the form is told, so once the form has taken the bounds the next Sync finds no
    // difference and asks the server for nothing.
    w.Geometry = Bounds(x, y, event.width, event.height);
    cairo_xlib_surface_set_size(w.Surface, event.width, event.height);
    const TPoint inset = Inset(form);
    const int b = form->FrameBorder();
    // Undoes the sum in Sync: 292 by 172 at (104, 74) becomes 300 by 200 at (100, 50).
    const TRect bounds = Bounds(x - inset.x, y - inset.y, event.width + 2 * b, event.height + b + inset.y);
    if (!(bounds == form->BoundsRect()))
        Guarded(form, [form, bounds] { form->SetBoundsRect(bounds); });
}

}  // namespace x11display
