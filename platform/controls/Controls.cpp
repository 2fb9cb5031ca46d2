/*
 * Carries the control tree: parentage, bounds, docking, painting, focus, keys and dragging. A
 * message enters through Perform or WindowMessage, passes WndProc, where the drag manager may take
 * mouse messages, and reaches Dispatch, which calls the virtual handlers and through them the
 * events. Property setters store the value first and then send a CM_ message, which is also how
 * colour, font and hint settings travel from parent to child. Graphic children and windowed
 * children sit in separate lists, the windowed ones in front. Focus, capture, keyboard state, the
 * parentless windows and the one drag are shared by the whole process.
 */
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/CanvasPaint.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/Menus.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"

namespace {

// Set from outside through SetKeyboardShiftState, and by SendKey for the length of one key.
TShiftState GKeyboardShift;
// Neither this nor the focus pointer owns its control; the destructors below reset them when the
// control goes.
TControl* GCapture = nullptr;
TWinControl* GFocused = nullptr;

// Parentless windowed controls, bottom first; forms come to the end when shown.
// Kept for the whole process: windows freed during shut-down still leave it.
std::vector<TWinControl*>& TopLevels()
{
    static auto* windows = new std::vector<TWinControl*>();
    return *windows;
}

const TEnumInfo& AlignNames()
{
    static const TEnumInfo info{u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom"}};
    return info;
}

const TEnumInfo& DragModeNames()
{
    static const TEnumInfo info{u"TDragMode", {u"dmManual", u"dmAutomatic"}};
    return info;
}

// Switching a ParentX flag on takes the parent's value at once; while loading,
// Loaded does it once the whole form is there.
void SwitchParentFlag(TControl& control, bool& flag, bool value, UINT message)
{
    if (flag == value)
        return;
    // Set before the message is sent, because the handler of that message does nothing unless the
    // flag is on.
    flag = value;
    if (value && control.Parent() && !control.IsLoading())
        control.Perform(message);
}

}  // namespace

TShiftState KeyboardShiftState() { return GKeyboardShift; }
void SetKeyboardShiftState(TShiftState shift) { GKeyboardShift = shift; }

// Reports a pressed key by the high bit, so the result is negative while the key is down. Keys
// outside the five listed read as up.
short GetKeyState(int virtualKey)
{
    TShiftStateFlag flag;
    switch (virtualKey) {
    case VK_SHIFT: flag = ssShift; break;
    case VK_CONTROL: flag = ssCtrl; break;
    case VK_MENU: flag = ssAlt; break;
    case VK_LBUTTON: flag = ssLeft; break;
    case VK_RBUTTON: flag = ssRight; break;
    default: return 0;
    }
    return GKeyboardShift.Contains(flag) ? static_cast<short>(0x8000) : 0;
}

TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The mouse flags have no bit for Alt, so it comes from the stored keyboard state.
    if (GKeyboardShift.Contains(ssAlt)) s.Include(ssAlt);
    return s;
}

// The inverse of KeysToShiftState, except that Alt is lost because the flags cannot hold it.
WPARAM ShiftStateToKeys(TShiftState shift)
{
    WPARAM keys = 0;
    if (shift.Contains(ssShift)) keys |= MK_SHIFT;
    if (shift.Contains(ssCtrl)) keys |= MK_CONTROL;
    if (shift.Contains(ssLeft)) keys |= MK_LBUTTON;
    if (shift.Contains(ssRight)) keys |= MK_RBUTTON;
    if (shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
    return keys;
}

TControl* GetCaptureControl() { return GCapture; }
TWinControl* FocusedControl() { return GFocused; }
void SetCaptureControl(TControl* control) { GCapture = control; }

// --- Drag manager ----------------------------------------------------------------------

TClass TDragObject::StaticClass() { return DefineClass<TDragObject, TObject>(u"TDragObject"); }
TClass TDragControlObject::StaticClass() { return DefineClass<TDragControlObject, TDragObject>(u"TDragControlObject"); }
TObject* TDragControlObject::SourceObject() { return FControl; }

// One drag at a time. It watches its source and target, so that a handler
// freeing either ends or re-targets the drag instead of leaving it dangling.
class TDragManager : public TComponent {
public:
    TDragManager() : TComponent(nullptr) {}

    bool Active() const { return FSource != nullptr; }
    bool Accepted() const { return FAccepted; }
    bool Started() const { return FStarted; }
    TControl* Source() const { return FSource; }
    LPARAM Id() const { return FId; }
    const TDragRec& Record() const { return FRec; }

    // Arms a drag. Unless it is immediate, it starts only when Move sees the mouse travel far
    // enough. A call during another drag is ignored, and a negative threshold stands for 5.
    void Begin(TControl* source, bool immediate, int threshold)
    {
        if (Active())
            return;
        FSource = source;
        FSource->FreeNotification(this);
        FThreshold = threshold < 0 ? 5 : threshold;
        // The last noted mouse position is normally that of the press, so the distance is measured
        // from there.
        FStartPos = FLastPos;
        FStarted = false;
        // Every drag gets a fresh number, so a drag message kept from an earlier drag is not
        // mistaken for this one.
        ++FNextId;
        FId = FNextId;
        // With the capture on the source, its mouse messages drive the drag even outside its
        // bounds.
        SetCaptureControl(source);
        if (immediate)
            Start();
    }

    void NoteMouse(TPoint screen) { FLastPos = screen; }

    // A move of the captured mouse, in screen coordinates.
    void Move(TPoint screen)
    {
        FLastPos = screen;
        if (!Active())
            return;
        if (!FStarted) {
            // Reaching the threshold on either axis is enough. With 5, a move by 3 and 4 keeps
            // waiting, while one by 5 and 0 starts the drag.
            if (std::abs(screen.x - FStartPos.x) < FThreshold && std::abs(screen.y - FStartPos.y) < FThreshold)
                return;
            Start();
            // The start handler may have cancelled the drag, which leaves no object to move.
            if (!Active())
                return;
        }
        FRec.Pos = screen;
        FObject->DragPos = screen;
        TControl* target = FindDragTarget(screen, false);
        // The old target hears that it is left before the new one is entered, and the record names
        // the new target before its first message.
        if (target != FTarget) {
            if (FTarget)
                Send(FTarget, dmDragLeave);
            SetTarget(target);
            if (FTarget)
                FAccepted = Send(FTarget, dmDragEnter) != 0;
        }
        // A newly entered target gets a move right after the enter, and the answer to the latest
        // move decides whether a drop is accepted.
        if (FTarget)
            FAccepted = Send(FTarget, dmDragMove) != 0;
        else
            FAccepted = false;
    }

    // Ends the drag. The target hears of a drop or of being left, then the source hears of the
    // end, and then everything is reset. A drag that never passed its threshold ends without any
    // event.
    void Finish(bool drop)
    {
        if (!Active())
            return;
        // Copies of the state are taken because the handlers called below can change or clear the
        // members.
        TControl* source = FSource;
        bool started = FStarted;
        TControl* target = FTarget;
        TPoint pos = FRec.Pos;
        // A drop needs a started drag and a target whose last answer was yes; otherwise the source
        // is told of a null target at 0, 0.
        bool accepted = drop && started && target && FAccepted;
        if (accepted) {
            FObject->Dropped = true;
            Send(target, dmDragDrop);
            target = FTarget;  // a drop handler may have freed it
        } else if (target && started) {
            Send(target, dmDragLeave);
            target = FTarget;
        }
        // The source is null here once a handler has freed it, and then no end event may be sent
        // to it.
        if (FSource && started) {
            // The position is the one from the last Move, turned into the target's own
            // coordinates.
            TPoint at = target && accepted ? target->ScreenToClient(pos) : TPoint{0, 0};
            source->DoEndDrag(accepted ? target : nullptr, at.x, at.y);
        }
        Clear();
    }

    // Returns the manager to idle without telling the source or the target. It can be called
    // repeatedly.
    void Clear()
    {
        if (FSource)
            FSource->RemoveFreeNotification(this);
        if (FTarget && FTarget != FSource)
            FTarget->RemoveFreeNotification(this);
        // Compared before the source is forgotten, so that a capture taken since by another
        // control stays.
        if (GetCaptureControl() == FSource)
            SetCaptureControl(nullptr);
        FSource = nullptr;
        FTarget = nullptr;
        FStarted = false;
        FAccepted = false;
        FRec = TDragRec{};
        FObject = nullptr;
        // Frees only an object made by Start; one supplied by a start handler is merely forgotten.
        FOwnObject.reset();
        FId = 0;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == opRemove) {
            if (component == FSource) {
                // Nobody is left to hear the end of the drag.
                if (FTarget && FTarget != FSource)
                    FTarget->RemoveFreeNotification(this);
                FTarget = nullptr;
                // Cleared first so that Clear does not call back into the component that is just
                // being freed.
                FSource = nullptr;
                Clear();
            } else if (component == FTarget) {
                FTarget = nullptr;
                // The drag itself goes on, and the next Move looks for a new target.
                FRec.Target = nullptr;
                FAccepted = false;
            }
        }
        TComponent::Notification(component, operation);
    }

private:
    // Lets the source supply its own drag object and makes a default one otherwise. FStarted is
    // set last, so DragRecordOf gives no record until the object is in place.
    void Start()
    {
        TDragObject* object = nullptr;
        FSource->DoStartDrag(object);
        // The handler may have ended the drag or freed the source.
        if (!Active())
            return;
        if (!object) {
            FOwnObject = std::make_unique<TDragControlObject>(FSource);
            object = FOwnObject.get();
        }
        FObject = object;
        FRec.Source = object;
        FStarted = true;
    }

    void SetTarget(TControl* target)
    {
        // A control can be dragged over itself. Begin already watches the source, and unhooking it
        // here as a target would leave the rest of the drag unwatched.
        if (FTarget && FTarget != FSource)
            FTarget->RemoveFreeNotification(this);
        FTarget = target;
        FRec.Target = target;
        // Keeps the drag object in step with the record, since handlers may look at either.
        if (FObject)
            FObject->DragTarget = target;
        if (FTarget && FTarget != FSource)
            FTarget->FreeNotification(this);
    }

    // The message carries the drag's number and no pointer; the receiver fetches the record
    // through DragRecordOf.
    LRESULT Send(TControl* target, TDragMessage kind) { return target->Perform(CM_DRAG, kind, FId); }

    TControl* FSource = nullptr;
    TControl* FTarget = nullptr;
    TDragObject* FObject = nullptr;
    std::unique_ptr<TDragObject> FOwnObject;
    TDragRec FRec;
    TPoint FStartPos;
    TPoint FLastPos;
    int FThreshold = 5;
    bool FStarted = false;
    bool FAccepted = false;
    LPARAM FId = 0;
    LPARAM FNextId = 0;
};

namespace {
TDragManager& DragManager()
{
    // Never freed, because a control's destructor asks for it however late in shut-down that runs.
    static TDragManager* manager = new TDragManager();
    return *manager;
}
}  // namespace

// Gives the record only for the drag now running. A message of another kind, or one with an old
// number, gets null.
const TDragRec* DragRecordOf(const TMessage& message)
{
    TDragManager& dm = DragManager();
    if (message.Msg != CM_DRAG || !dm.Active() || !dm.Started() || message.LParam != dm.Id())
        return nullptr;
    return &dm.Record();
}

TControl* DragSourceControl() { return DragManager().Active() ? DragManager().Source() : nullptr; }
bool Dragging() { return DragManager().Active() && DragManager().Started(); }

// Shows the source's own cursor only over a target that accepts, and the no-drop cursor elsewhere.
TCursor DragCursorShown()
{
    if (!Dragging())
        return crDefault;
    return DragManager().Accepted() ? DragManager().Source()->DragCursor() : crNoDrop;
}
// The target hears that it is left and the source that nothing was dropped. Does nothing when no
// drag is active.
void CancelDrag() { DragManager().Finish(false); }

// --- TControl ----------------------------------------------------------------------------

TClass TControl::StaticClass()
{
    return DefineClass<TControl, TComponent>(u"TControl", [](TPropertyBuilder<TControl>& p) {
        p.Integer(u"Left", &TControl::Left, &TControl::SetLeft);
        p.Integer(u"Top", &TControl::Top, &TControl::SetTop);
        p.Integer(u"Width", &TControl::Width, &TControl::SetWidth);
        p.Integer(u"Height", &TControl::Height, &TControl::SetHeight);
        p.Enum(u"Align", &TControl::Align, &TControl::SetAlign, AlignNames()).Default(alNone);
        p.Str(u"Caption", &TControl::Caption, &TControl::SetCaption);
        p.Integer(u"Color", &TControl::Color, &TControl::SetColor).Default(clWindow).Stored(&TControl::ColorStored);
        p.Boolean(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
        p.Object(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::FontStored);
        p.Boolean(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
        p.Boolean(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
        p.Boolean(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
        p.Str(u"Hint", &TControl::Hint, &TControl::SetHint);
        p.Boolean(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
        p.Boolean(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
        p.Integer(u"Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
        p.Component(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
        p.Enum(u"DragMode", &TControl::DragMode, &TControl::SetDragMode, DragModeNames()).Default(dmManual);
        p.Event(u"OnClick", &TControl::OnClick);
        p.Event(u"OnDblClick", &TControl::OnDblClick);
        p.Event(u"OnMouseDown", &TControl::OnMouseDown);
        p.Event(u"OnMouseMove", &TControl::OnMouseMove);
        p.Event(u"OnMouseUp", &TControl::OnMouseUp);
        p.Event(u"OnDragOver", &TControl::OnDragOver);
        p.Event(u"OnDragDrop", &TControl::OnDragDrop);
        p.Event(u"OnStartDrag", &TControl::OnStartDrag);
        p.Event(u"OnEndDrag", &TControl::OnEndDrag);
    });
}

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>())
{
    // Changes made to the font object itself also reach the control this way, so they switch
    // ParentFont off and repaint.
    FFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TControl::~TControl()
{
    // Covers a control that is still the source of a drag, so that the manager keeps no pointer to
    // it.
    if (DragManager().Source() == this)
        DragManager().Clear();
    if (GCapture == this)
        GCapture = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    // Past this point the control is half gone and must not hear of its font any more.
    FFont->OnChange = nullptr;
}

bool TControl::ColorStored() const { return !FParentColor; }
bool TControl::FontStored() const { return !FParentFont; }

void TControl::SetParent(TWinControl* parent)
{
    if (FParent == parent)
        return;
    // Walks up from the new parent. Meeting this control there would close a loop, and throwing
    // before RemoveControl leaves the tree as it was.
    for (TControl* p = parent; p; p = p->FParent)
        if (p == this)
            throw EInvalidOperation(u"A control cannot be the parent of its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* parent)
{
    // A component that is not a windowed control cannot hold controls, so the request is passed
    // over.
    if (TWinControl* win = dynamic_cast<TWinControl*>(parent))
        SetParent(win);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Unchanged bounds stop here. Layout sets bounds again and again, and this keeps it from
    // repainting and realigning for nothing.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Invalidate();
    RequestAlign();
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
int TControl::ClientWidth() const { TRect r = ClientRect(); return r.right - r.left; }
int TControl::ClientHeight() const { TRect r = ClientRect(); return r.bottom - r.top; }
// Keeps the frame's share of the width: 150 outside and 146 inside, asked for 200, gives 150 - 146
// + 200 = 204.
void TControl::SetClientWidth(int value) { SetWidth(FWidth - ClientWidth() + value); }
void TControl::SetClientHeight(int value) { SetHeight(FHeight - ClientHeight() + value); }

// The position of the client area on the screen, summed up the chain of parents. A control without
// a parent takes its own position as a screen position.
TPoint TControl::ClientOrigin() const
{
    if (!FParent)
        return TPoint{FLeft, FTop};
    TPoint p = FParent->ClientOrigin();
    return TPoint{p.x + FLeft, p.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    TPoint o = ClientOrigin();
    return TPoint{point.x + o.x, point.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    TPoint o = ClientOrigin();
    return TPoint{point.x - o.x, point.y - o.y};
}

bool TControl::ContainsPoint(TPoint p) const
{
    TRect r = ClientRect();
    // Right and bottom edges are outside: in a control 10 wide, x runs from 0 to 9.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void TControl::SetAlign(TAlign value)
{
    if (FAlign == value)
        return;
    FAlign = value;
    RequestAlign();
}

// The parent lays out its children again, or notes that it must once alignment is allowed.
void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(this);
}

void TControl::ScaleOwnBounds(int multiplier, int divisor)
{
    if (multiplier == divisor || divisor == 0)
        return;
    // Scales the edges, not the size, so that neighbours still touch. At 4/3 a control from 10 to
    // 20 becomes 13 to 27, thus 14 wide, and one that starts at 20 moves to 27 as well.
    int x = MulDiv(FLeft, multiplier, divisor);
    int y = MulDiv(FTop, multiplier, divisor);
    int w = MulDiv(FLeft + FWidth, multiplier, divisor) - x;
    int h = MulDiv(FTop + FHeight, multiplier, divisor) - y;
    SetBounds(x, y, w, h);
    // A font taken from the parent is scaled along with the parent's. Scaling it here too would
    // also switch ParentFont off.
    if (!FParentFont)
        FFont->SetSize(MulDiv(FFont->Size(), multiplier, divisor));
}

void TControl::ChangeScale(int multiplier, int divisor) { ScaleOwnBounds(multiplier, divisor); }

void TControl::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    // Hidden controls take no part in docking, so the space has to be shared out again.
    RequestAlign();
    if (FParent)
        FParent->Invalidate();
}

void TControl::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

// Visible all the way up. By this test a control without a parent does not show.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

// While designing, a hidden control is still painted and laid out unless its style forbids it.
bool TControl::VisibleForPaint() const
{
    return FVisible || (IsDesigning() && !FControlStyle.Contains(csNoDesignVisible));
}

void TControl::SetText(const String& value)
{
    if (FText == value)
        return;
    FText = value;
    Perform(CM_TEXTCHANGED);
}

void TControl::SetName(const String& newName)
{
    String old = Name();
    // Worked out before the name changes. A caption still equal to the old name follows the new
    // one, while a caption such as OK on Button1 stays.
    bool follow = FControlStyle.Contains(csSetCaption) && !IsLoading() && GetText() == old;
    TComponent::SetName(newName);
    if (follow)
        SetText(newName);
}

void TControl::SetColor(TColor value)
{
    if (FColor != value) {
        FColor = value;
        // A colour of its own ends the link to the parent. The flag is dropped before the message
        // goes out, and the parent-colour handler sets it again after calling here.
        FParentColor = false;
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetParentColor(bool value) { SwitchParentFlag(*this, FParentColor, value, CM_PARENTCOLORCHANGED); }

void TControl::FontChanged(TObject*)
{
    // Any change of the font counts as the control's own; the parent-font handler turns the flag
    // back on after its Assign.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) { SwitchParentFlag(*this, FParentFont, value, CM_PARENTFONTCHANGED); }

void TControl::SetShowHint(bool value)
{
    if (FShowHint == value)
        return;
    FShowHint = value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) { SwitchParentFlag(*this, FParentShowHint, value, CM_PARENTSHOWHINTCHANGED); }

void TControl::SetCursor(TCursor value)
{
    if (FCursor == value)
        return;
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* value)
{
    if (FPopupMenu == value)
        return;
    // The free notification follows the menu, so that Notification can clear the pointer when the
    // menu is freed first.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = value;
    if (value)
        value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
    TComponent::Notification(component, operation);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (FParent) {
        // InsertControl and SwitchParentFlag skip these messages while loading; here the whole
        // form is there and the parent's values are known.
        if (FParentColor)
            Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont)
            Perform(CM_PARENTFONTCHANGED);
        if (FParentShowHint)
            Perform(CM_PARENTSHOWHINTCHANGED);
    }
}

// Sends a message straight to this control and returns its result. Exceptions go on to the caller,
// unlike in WindowMessage.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

// Gives the drag manager the first look at mouse messages and passes on to Dispatch whatever it
// does not use up.
void TControl::WndProc(TMessage& message)
{
    TDragManager& dm = DragManager();
    if (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONUP) {
        // Message coordinates are relative to this control, while the drag works on the screen
        // because it crosses controls.
        TPoint screen = ClientToScreen(TPoint{message.LParamLo(), message.LParamHi()});
        if (dm.Active() && dm.Source() == this) {
            if (message.Msg == WM_MOUSEMOVE) {
                dm.Move(screen);
                // Before the threshold is passed, moves still reach the control as ordinary ones.
                if (dm.Started())
                    return;
            } else if (message.Msg == WM_LBUTTONUP || message.Msg == WM_RBUTTONUP) {
                // Read before Finish, which resets it. A release that never became a drag goes on
                // to Dispatch and can still make a click.
                bool started = dm.Started();
                dm.Finish(true);
                if (started)
                    return;
            }
        } else {
            // Remembered on each mouse message, so that a drag begun in a handler knows where the
            // mouse is.
            dm.NoteMouse(screen);
        }
    }
    Dispatch(message);
}

void TControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        WMMouse(message);
        return;
    case CM_DRAG:
        CMDrag(message);
        return;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        Invalidate();
        return;
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent) {
            // SetColor treats the value as the control's own and clears the flag, so the flag is
            // set again afterwards.
            SetColor(FParent->Color());
            FParentColor = true;
        }
        return;
    case CM_PARENTFONTCHANGED:
        if (FParentFont && FParent) {
            // Assign reaches FontChanged through OnChange, which clears the flag; the next line
            // restores it.
            FFont->Assign(FParent->Font());
            FParentFont = true;
        }
        return;
    case CM_PARENTSHOWHINTCHANGED:
        if (FParentShowHint && FParent) {
            // SetShowHint cuts the link to the parent in the same way, hence the flag set after
            // it.
            SetShowHint(FParent->ShowHint());
            FParentShowHint = true;
        }
        return;
    case CM_HITTEST:
        // The whole rectangle takes the mouse by default. A class with holes answers 0 for points
        // it lets through.
        message.Result = 1;
        return;
    case CM_DESIGNHITTEST:
        message.Result = 0;
        return;
    default:
        DefaultHandler(message);
    }
}

// Turns raw mouse messages into the virtual handlers. On the left button a double click comes
// before its MouseDown, and a click comes before the MouseUp that completes it.
void TControl::WMMouse(TMessage& message)
{
    int x = message.LParamLo();
    int y = message.LParamHi();
    TShiftState shift = KeysToShiftState(message.WParam);
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    switch (message.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (message.Msg == WM_LBUTTONDBLCLK) {
            shift.Include(ssDouble);
            if (FControlStyle.Contains(csDoubleClicks))
                DblClick();
        }
        if (FControlStyle.Contains(csCaptureMouse))
            FControlState.Include(csLButtonDown);
        // Remembers that the press began here; the release makes a click only if this is still
        // set.
        if (FControlStyle.Contains(csClickEvents))
            FControlState.Include(csClicked);
        MouseDown(mbLeft, shift, x, y);
        // Comes after MouseDown, whose handler may have started a drag itself. The second press of
        // a double click does not arm one.
        if (FDragMode == dmAutomatic && !IsDesigning() && message.Msg == WM_LBUTTONDOWN && !Dragging())
            BeginDrag(false);
        break;
    case WM_LBUTTONUP: {
        FControlState.Exclude(csLButtonDown);
        bool clicked = FControlState.Contains(csClicked);
        // Cleared before Click runs, so that one press gives at most one click.
        FControlState.Exclude(csClicked);
        // Releasing outside the control calls the click off, but MouseUp still comes.
        if (clicked && ContainsPoint(TPoint{x, y}))
            Click();
        MouseUp(mbLeft, shift, x, y);
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        if (FPopupMenu) {
            // The menu opens at a screen position and is told which control it was opened for.
            TPoint p = ClientToScreen(TPoint{x, y});
            FPopupMenu->SetPopupComponent(this);
            FPopupMenu->Popup(p.x, p.y);
        }
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// Turns a drag message into DragOver or DragDrop, with the position in this control's coordinates.
// A message whose number is out of date is ignored.
void TControl::CMDrag(TMessage& message)
{
    const TDragRec* rec = DragRecordOf(message);
    if (!rec || !rec->Source)
        return;
    TPoint p = ScreenToClient(rec->Pos);
    TObject* source = rec->Source->SourceObject();
    switch (message.WParam) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
        TDragState state = message.WParam == dmDragEnter ? dsDragEnter
                           : message.WParam == dmDragLeave ? dsDragLeave
                                                           : dsDragMove;
        bool accept = false;
        DragOver(source, p.x, p.y, state, accept);
        // The result goes back through Send and becomes the manager's Accepted state.
        message.Result = accept ? 1 : 0;
        break;
    }
    case dmDragDrop:
        DragDrop(source, p.x, p.y);
        break;
    default:
        break;
    }
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (OnDragOver) {
        // A handler that leaves accept alone therefore accepts, while a control without a handler
        // refuses.
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}

void TControl::BeginDrag(bool immediate, int threshold) { DragManager().Begin(this, immediate, threshold); }

void TControl::EndDrag(bool drop)
{
    if (DragManager().Source() == this)
        DragManager().Finish(drop);
}

bool TControl::IsDragging() const { return DragManager().Active() && DragManager().Source() == this; }

// Marks the control as due and tells the display; nothing is drawn here.
void TControl::Invalidate()
{
    FPaintPending = true;
    CurrentDisplay().ControlInvalidated(this);
}

void TControl::Update()
{
    // Draws a control without a window of its own straight into its parent's window, and only when
    // a paint is due.
    if (!FPaintPending || !FParent || !VisibleForPaint())
        return;
    HWND window = FParent->Handle();
    HDC dc = GetDC(window);
    if (!dc)
        return;
    int level = SaveDC(dc);
    // Origin and clip are set so that painting starts at 0, 0 and stays inside the control.
    // RestoreDC undoes both before the DC goes back.
    OffsetViewportOrgEx(dc, FLeft, FTop, nullptr);
    IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    PaintInto(dc);
    RestoreDC(dc, level);
    ReleaseDC(window, dc);
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// --- TControlCanvas ---------------------------------------------------------------------

namespace {
// The canvases that hold a DC taken by CreateHandle. One that merely borrows a DC for a paint is
// not listed.
std::vector<TControlCanvas*>& CanvasesHolding()
{
    static auto* list = new std::vector<TControlCanvas*>();
    return *list;
}
}  // namespace

TClass TControlCanvas::StaticClass() { return DefineClass<TControlCanvas, TCanvas>(u"TControlCanvas"); }

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control)
{
    if (FControl == control)
        return;
    // The DC belongs to the old control's window, so it goes back before the control is exchanged.
    FreeHandle();
    FControl = control;
}

// Gives back only a DC that this canvas took itself. A DC lent through SetHandle is not in FTaken
// and stays with its lender.
void TControlCanvas::FreeHandle()
{
    if (!FTaken)
        return;
    HDC dc = FTaken;
    // Cleared before SetHandle, so that coming here again on the way finds nothing left to
    // release.
    FTaken = nullptr;
    SetHandle(nullptr);
    ReleaseDC(FWindow, dc);
    FWindow = nullptr;
    std::erase(CanvasesHolding(), this);
}

void TControlCanvas::FreeDeviceContexts()
{
    // A copy, because FreeHandle takes each canvas out of the list being walked.
    std::vector<TControlCanvas*> holding = CanvasesHolding();
    for (TControlCanvas* canvas : holding)
        canvas->FreeHandle();
}

// Takes a DC for drawing outside a paint. It is held until FreeHandle, and the canvas throws if
// there is no control, window or DC to draw on.
void TControlCanvas::CreateHandle()
{
    if (!FControl)
        throw EInvalidOperation(u"Canvas does not allow drawing");
    TWinControl* window = dynamic_cast<TWinControl*>(FControl);
    TPoint offset{0, 0};
    if (!window) {
        // A graphic control has no window and draws in its parent's, shifted to its own position.
        window = FControl->Parent();
        offset = TPoint{FControl->Left(), FControl->Top()};
    }
    if (!window)
        throw EInvalidOperation(u"Control '" + FControl->Name() + u"' has no parent window");
    FWindow = window->Handle();
    HDC dc = GetDC(FWindow);
    if (!dc)
        throw EInvalidOperation(u"Canvas does not allow drawing");
    FTaken = dc;
    if (offset.x || offset.y) {
        OffsetViewportOrgEx(dc, offset.x, offset.y, nullptr);
        IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
    }
    CanvasesHolding().push_back(this);
    SetHandle(dc);
}

// --- TWinControl ---------------------------------------------------------------------------

TClass TWinControl::StaticClass()
{
    return DefineClass<TWinControl, TControl>(u"TWinControl", [](TPropertyBuilder<TWinControl>& p) {
        p.Boolean(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
        p.Integer(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
        p.Integer(u"BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
        p.Event(u"OnKeyDown", &TWinControl::OnKeyDown);
        p.Event(u"OnKeyUp", &TWinControl::OnKeyUp);
        p.Event(u"OnKeyPress", &TWinControl::OnKeyPress);
        p.Event(u"OnEnter", &TWinControl::OnEnter);
        p.Event(u"OnExit", &TWinControl::OnExit);
    });
}

// A new windowed control has no parent yet, so it counts as top level until InsertControl takes it
// off the list.
TWinControl::TWinControl(TComponent* owner) : TControl(owner) { TopLevels().push_back(this); }

TWinControl::~TWinControl()
{
    // Out of the parent's lists while still a TWinControl to C++.
    if (FParent)
        FParent->RemoveControl(this);
    // Comes after RemoveControl, which can put the window back on this list.
    std::erase(TopLevels(), this);
    if (GFocused == this)
        GFocused = nullptr;
    // A parent frees its children, last first, whoever owns them.
    FAlignLevel = 1;
    while (!FControls.empty() || !FWinControls.empty()) {
        TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        // Taken out first, so that the child's destructor finds no parent and leaves these lists
        // alone.
        RemoveControl(child);
        ForceFreeComponent(child);
    }
    DestroyHandle();
}

// Creates the window on first use, parents before children, so asking a deep child for its handle
// can create the whole chain above it.
HWND TWinControl::Handle()
{
    if (!FHandle) {
        if (FParent)
            FParent->HandleNeeded();
        FHandle = AllocateWindowHandle(this);
        // The handle is stored by now, so code run by CreateWnd can ask for Handle without
        // creating a second window.
        CreateWnd();
        // A copy, since creating a child may change the list.
        std::vector<TWinControl*> children = FWinControls;
        for (TWinControl* child : children)
            child->HandleNeeded();
    }
    return FHandle;
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    // Children's windows go before the window that contains them.
    for (TWinControl* child : FWinControls)
        child->DestroyHandle();
    FControlState.Include(csDestroyingHandle);
    DestroyWnd();
    DestroyWindowHandle(FHandle);
    FHandle = nullptr;
    FControlState.Exclude(csDestroyingHandle);
}

// The way in for messages from outside the controls. An exception ends here in the application's
// handler and does not reach the sender.
void TWinControl::WindowMessage(TMessage& message)
{
    try {
        WndProc(message);
    } catch (...) {
        Application()->HandleException(this);
    }
}

SIZE TWinControl::WindowClientSize() const
{
    TRect r = ClientRect();
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int TWinControl::ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        ListIndexError(index);
    // Graphic children are counted first: with 3 of them and 2 windowed ones, index 3 is the first
    // windowed child.
    size_t i = static_cast<size_t>(index);
    if (i < FControls.size())
        return FControls[i];
    return FWinControls[i - FControls.size()];
}

// Expects a control without a parent, as SetParent leaves it. The new child goes to the end of its
// list, which is the front.
void TWinControl::InsertControl(TControl* control)
{
    if (!control || control->FParent == this)
        return;
    if (TWinControl* win = dynamic_cast<TWinControl*>(control)) {
        for (TWinControl* p = this; p; p = p->FParent)
            if (p == win)
                throw EInvalidOperation(u"A control cannot be the parent of its own parent");
        FWinControls.push_back(win);
        std::erase(TopLevels(), win);
    } else {
        FControls.push_back(control);
    }
    // Set before the messages below, which read the parent's colour, font and hint setting through
    // it.
    control->FParent = this;
    if (!control->IsLoading()) {
        control->Perform(CM_PARENTCOLORCHANGED);
        control->Perform(CM_PARENTFONTCHANGED);
        control->Perform(CM_PARENTSHOWHINTCHANGED);
    }
    if (TWinControl* win = dynamic_cast<TWinControl*>(control))
        if (FHandle)
            win->HandleNeeded();
    if (control->FAlign != alNone)
        AlignControl(control);
    // The last parameter tells an insertion, 1, from a removal, 0.
    Perform(CM_CONTROLCHANGE, ComponentToParam(control), 1);
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    if (!control || control->FParent != this)
        return;
    if (TWinControl* win = dynamic_cast<TWinControl*>(control)) {
        // Focus may not stay on a control that is leaving the tree, nor on one inside it.
        if (GFocused && (GFocused == win || win->ContainsControl(GFocused)))
            GFocused = nullptr;
        win->DestroyHandle();
        std::erase(FWinControls, win);
        // A windowed control that lives on without a parent becomes a top-level window again.
        if (!win->IsDestroying())
            TopLevels().push_back(win);
    } else {
        std::erase(FControls, control);
    }
    control->FParent = nullptr;
    if (!IsDestroying()) {
        if (control->FAlign != alNone)
            Realign();
        // WParam names the control while it lives; a dying one is named by 0.
        Perform(CM_CONTROLCHANGE, control->IsDestroying() ? 0 : ComponentToParam(control), 0);
    }
    Invalidate();
}

bool TWinControl::ContainsControl(TControl* control) const
{
    for (TControl* c = control; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

// Finds the front-most direct child at a point in client coordinates, or null. It looks one level
// deep; FindDragTarget repeats it to go further down.
TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const
{
    auto hit = [&](TControl* c) {
        if (!c->VisibleForPaint() || (!c->FEnabled && !allowDisabled))
            return false;
        TPoint local{point.x - c->FLeft, point.y - c->FTop};
        // The rectangle is tested first, then the control itself may still let the point through
        // by answering 0.
        return local.x >= 0 && local.y >= 0 && local.x < c->FWidth && local.y < c->FHeight &&
               c->Perform(CM_HITTEST, 0, MakeLParam(local.x, local.y)) != 0;
    };
    // Windowed children are painted after the graphic ones and so lie in front. Each list is
    // walked from its end, where the front-most child is.
    if (allowWinControls)
        for (size_t i = FWinControls.size(); i > 0; --i)
            if (hit(FWinControls[i - 1]))
                return FWinControls[i - 1];
    for (size_t i = FControls.size(); i > 0; --i)
        if (hit(FControls[i - 1]))
            return FControls[i - 1];
    return nullptr;
}

// Passes one message from child to child until one of them sets a result.
void TWinControl::Broadcast(TMessage& message)
{
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WndProc(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT msg)
{
    TMessage message{msg, 0, 0, 0};
    // A handler may change the children; walk a copy.
    std::vector<TControl*> children(FControls);
    children.insert(children.end(), FWinControls.begin(), FWinControls.end());
    // The parent is checked again, because an earlier handler may have moved a child elsewhere.
    for (TControl* child : children)
        if (child->FParent == this)
            child->WndProc(message);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (int i = 0; i < ControlCount(); ++i) {
        // Only children owned by the root are reported; others belong to another owner.
        TControl* c = Controls(i);
        if (c->Owner() == root)
            proc(c);
    }
}

void TWinControl::SetChildOrder(TComponent* child, int order)
{
    auto move = [order](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return;
        list.erase(it);
        // The place counts within the child's own list and is kept in range: order 10 in a list of
        // three puts the child last, and a negative order puts it first.
        size_t at = std::min(static_cast<size_t>(std::max(order, 0)), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (TWinControl* win = dynamic_cast<TWinControl*>(child))
        move(FWinControls, win);
    else if (TControl* c = dynamic_cast<TControl*>(child))
        move(FControls, c);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    Realign();
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Pairs with DisableAlign. Calls nest, and only the last one lays out, if something asked for it
// meanwhile.
void TWinControl::EnableAlign()
{
    if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Lays out the docked children. The control passed in is the one that changed, or null for a
// general realign.
void TWinControl::AlignControl(TControl* control)
{
    if (IsDestroying())
        return;
    if (FAlignLevel != 0 || IsLoading()) {
        // Remembered for EnableAlign; after loading, Loaded realigns in any case.
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    // Children moved by the layout ask for alignment in turn; the raised level turns those calls
    // into a mere note.
    ++FAlignLevel;
    try {
        TRect rect = ClientRect();
        AdjustClientRect(rect);
        AlignControls(control, rect);
    } catch (...) {
        --FAlignLevel;
        throw;
    }
    // Dropped after the layout, because the children's own requests set it while the level was
    // raised.
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
}

void TWinControl::SetBorderWidth(int value)
{
    value = std::clamp(value, 0, 10000);
    if (FBorderWidth == value)
        return;
    FBorderWidth = value;
    Realign();
    Invalidate();
}

void TWinControl::AdjustClientRect(TRect& rect) const
{
    rect.left += FBorderWidth;
    rect.top += FBorderWidth;
    rect.right -= FBorderWidth;
    rect.bottom -= FBorderWidth;
}

void TWinControl::AlignControls(TControl* changed, TRect& rect)
{
    std::vector<TControl*> all(FControls);
    all.insert(all.end(), FWinControls.begin(), FWinControls.end());
    // Top and bottom take their strips first at full width, left and right share the height that
    // remains, and client gets the rest. In an area of 200 by 100, a top bar of 29 and a bottom
    // bar of 19 leave 29 to 81.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : all)
            if (c->FAlign == align && c->VisibleForPaint())
                list.push_back(c);
        // The order along the edge they dock to; the control being changed
        // goes first among equals, so that it lands where it was put.
        auto key = [align](TControl* c) {
            // Smaller keys dock first. The far edges are negated: bottom controls ending at 100
            // and 80 give -100 and -80, so the one at 100 stays outermost.
            switch (align) {
            case alTop: return c->FTop;
            case alBottom: return -(c->FTop + c->FHeight);
            case alLeft: return c->FLeft;
            case alRight: return -(c->FLeft + c->FWidth);
            default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
            int ka = key(a), kb = key(b);
            if (ka != kb)
                return ka < kb;
            return a == changed && b != changed;
        });
        for (TControl* c : list) {
            int w = c->FWidth, h = c->FHeight;
            // When the strips have used up the space, the size stays at 0 and does not go
            // negative.
            int width = std::max(rect.right - rect.left, 0);
            int height = std::max(rect.bottom - rect.top, 0);
            switch (align) {
            case alTop:
                c->SetBounds(rect.left, rect.top, width, h);
                // Takes off the height the control ended up with, which an overridden SetBounds
                // may have settled differently from h.
                rect.top += c->FHeight;
                break;
            case alBottom:
                c->SetBounds(rect.left, rect.bottom - h, width, h);
                rect.bottom -= c->FHeight;
                break;
            case alLeft:
                c->SetBounds(rect.left, rect.top, w, height);
                rect.left += c->FWidth;
                break;
            case alRight:
                c->SetBounds(rect.right - w, rect.top, w, height);
                rect.right -= c->FWidth;
                break;
            case alClient:
                // The area is not reduced, so several client-aligned controls lie on top of each
                // other.
                c->SetBounds(rect.left, rect.top, width, height);
                break;
            default:
                break;
            }
        }
    }
}

// Differs from the plain control in that a change of size also lays out the children, before the
// parent is asked to realign.
void TWinControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    bool moved = left != FLeft || top != FTop;
    bool sized = width != FWidth || height != FHeight;
    if (!moved && !sized)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Invalidate();
    // With a window the change goes out as messages, and WM_SIZE realigns. Without one nobody
    // would answer, so Realign is called directly.
    if (FHandle) {
        if (moved)
            Perform(WM_MOVE, 0, MakeLParam(left, top));
        if (sized)
            Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
    } else if (sized) {
        Realign();
    }
    RequestAlign();
}

TPoint TWinControl::ClientOrigin() const
{
    TPoint p = TControl::ClientOrigin();
    // Children are placed relative to the client area, which may begin inside the outer bounds.
    TPoint offset = ClientOffset();
    return TPoint{p.x + offset.x, p.y + offset.y};
}

void TWinControl::ChangeScale(int multiplier, int divisor)
{
    if (multiplier == divisor)
        return;
    // Holds the layout back until all children and the control itself are scaled; otherwise docked
    // children would be resized halfway and then scaled again.
    DisableAlign();
    try {
        std::vector<TControl*> children(FControls);
        children.insert(children.end(), FWinControls.begin(), FWinControls.end());
        for (TControl* child : children)
            child->ChangeScale(multiplier, divisor);
        ScaleOwnBounds(multiplier, divisor);
    } catch (...) {
        // The level must come down on this path too, or the control would stop aligning for good.
        EnableAlign();
        throw;
    }
    EnableAlign();
}

// One hidden or disabled control anywhere up the chain is enough to refuse.
bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return true;
}

// The old control hears of the loss before the new one hears of the gain. CanFocus is not asked
// here, so that is up to the caller.
void TWinControl::SetFocus()
{
    if (GFocused == this)
        return;
    TWinControl* old = GFocused;
    if (old) {
        old->Perform(WM_KILLFOCUS);
        if (old->OnExit)
            old->OnExit(old);
    }
    GFocused = this;
    Perform(WM_SETFOCUS);
    // The message may have moved the focus on, and then this control's OnEnter would be out of
    // place.
    if (GFocused == this && OnEnter)
        OnEnter(this);
}

bool TWinControl::Focused() const { return GFocused == this; }

void TWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    // A message with a DC paints into it at once; without one it asks for a paint of whatever is
    // due.
    case WM_PAINT:
        if (HDC dc = reinterpret_cast<HDC>(message.WParam))
            PaintClient(dc);
        else
            Update();
        return;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        if (dc) {
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color())));
            TRect r = ClientRect();
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        // Tells the sender that the background has been dealt with.
        message.Result = 1;
        return;
    }
    case WM_SIZE:
        Realign();
        return;
    case WM_KEYDOWN:
        DoKeyDown(message);
        return;
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        KeyUp(key, KeyboardShiftState());
        // Handlers take the key by reference. The value goes back into the message, so whoever
        // sent it sees a key that was changed or set to 0.
        message.WParam = key;
        return;
    }
    case WM_CHAR: {
        WideChar ch = static_cast<WideChar>(message.WParam);
        KeyPress(ch);
        message.WParam = ch;
        return;
    }
    case WM_GETDLGCODE:
        message.Result = 0;
        return;
    case CM_FONTCHANGED:
        // Repaints this control first, then offers the new font to the children, of which those
        // with ParentFont take it and pass it on.
        TControl::Dispatch(message);
        NotifyControls(CM_PARENTFONTCHANGED);
        return;
    case CM_COLORCHANGED:
        TControl::Dispatch(message);
        NotifyControls(CM_PARENTCOLORCHANGED);
        return;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case CM_ENABLEDCHANGED:
        // Neither this control nor anything inside it may keep the focus once it is disabled.
        if (!Enabled() && GFocused && ContainsControl(GFocused))
            GFocused = nullptr;
        Invalidate();
        return;
    default:
        TControl::Dispatch(message);
    }
}

// Offers a key to the top window if it previews keys, then to this control, then to the top window
// as a dialog key. A handler stops the chain by setting the key to 0, and true means the key was
// used up.
bool TWinControl::DoKeyDown(TMessage& message)
{
    WORD key = static_cast<WORD>(message.WParam);
    TShiftState shift = KeyboardShiftState();
    TWinControl* top = GetTopParent(this);
    if (top && top != this && top->WantsKeyPreview()) {
        top->KeyDown(key, shift);
        message.WParam = key;
        if (key == 0)
            return true;
    }
    KeyDown(key, shift);
    message.WParam = key;
    // Return and Escape go to the dialog only if the control does not claim all keys through
    // WM_GETDLGCODE.
    if (key != 0 && top && (key == VK_RETURN || key == VK_ESCAPE) &&
        (Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS) == 0 && top->DialogKey(key)) {
        message.WParam = 0;
        return true;
    }
    // Shift is let through, so Shift+Tab reaches the dialog as well, while Tab with Ctrl or Alt
    // does not.
    if (key == VK_TAB && top && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) &&
        (Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) == 0 && top->DialogKey(key)) {
        message.WParam = 0;
        return true;
    }
    return key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(WideChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

// Paints the control and everything in it with its outer corner at x, y: frame, background, own
// content with the graphic children, then the windowed children on top.
void TWinControl::PaintTo(HDC dc, int x, int y)
{
    if (!dc)
        return;
    HWND window = Handle();
    int level = SaveDC(dc);
    OffsetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, Width(), Height());
    PaintNonClient(dc);
    // From here on 0, 0 is the corner of the client area, and nothing drawn below can reach the
    // frame.
    TPoint offset = ClientOffset();
    OffsetViewportOrgEx(dc, offset.x, offset.y, nullptr);
    TRect client = ClientRect();
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    {
        TWindowPaintScope scope(window, dc);
        // Background and content each get their own saved state, so that what one leaves selected
        // in the DC does not affect the other.
        int inner = SaveDC(dc);
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, inner);
        inner = SaveDC(dc);
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, inner);
    }
    NotePainted();
    // A copy, because painting may run handlers that change the children.
    std::vector<TWinControl*> children = FWinControls;
    for (TWinControl* child : children)
        if (child->FParent == this && child->VisibleForPaint())
            child->PaintTo(dc, child->FLeft, child->FTop);
    RestoreDC(dc, level);
}

void TWinControl::PaintClient(HDC dc)
{
    int level = SaveDC(dc);
    PaintWindow(dc);
    // Undone before the graphic children are drawn, as they expect the origin and clip of the
    // client area.
    RestoreDC(dc, level);
    PaintControls(dc);
}

void TWinControl::PaintControls(HDC dc)
{
    // Drawn in list order, so later children cover earlier ones, which matches the backward search
    // in ControlAtPos.
    std::vector<TControl*> children = FControls;
    for (TControl* child : children) {
        if (child->FParent != this || !child->VisibleForPaint())
            continue;
        int level = SaveDC(dc);
        OffsetViewportOrgEx(dc, child->FLeft, child->FTop, nullptr);
        IntersectClipRect(dc, 0, 0, child->FWidth, child->FHeight);
        child->PaintInto(dc);
        RestoreDC(dc, level);
    }
}

// Paints only if something is due. A pending graphic child makes its window due, because the
// window draws it.
void TWinControl::Update()
{
    bool due = PaintPending();
    for (TControl* c : FControls)
        due = due || c->PaintPending();
    if (!due) {
        // Nothing is due here, but a window further down may be.
        for (TWinControl* w : FWinControls)
            w->Update();
        return;
    }
    // True means that the display has done the paint.
    if (CurrentDisplay().PaintControl(this))
        return;
    GdiRasterDevice device = GdiGetScreen();
    // Otherwise the control is drawn into an image in memory that is then discarded, so paint code
    // still runs without a window on screen. The size is kept at 1 or more.
    device.Width = std::max(Width(), 1);
    device.Height = std::max(Height(), 1);
    HDC dc = GdiCreateImageDC(device);
    if (!dc)
        return;
    PaintTo(dc, 0, 0);
    DeleteDC(dc);
}

// --- TGraphicControl ------------------------------------------------------------------------

TClass TGraphicControl::StaticClass() { return DefineClass<TGraphicControl, TControl>(u"TGraphicControl"); }

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    // Tells the canvas whose window to take a DC from when it is used outside a paint.
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& message)
{
    if (message.Msg == WM_PAINT) {
        if (HDC dc = reinterpret_cast<HDC>(message.WParam))
            PaintInto(dc);
        return;
    }
    TControl::Dispatch(message);
}

void TGraphicControl::PaintInto(HDC dc)
{
    // During the paint the canvas draws on the given DC and afterwards lets go of it.
    PaintThroughCanvas(*FCanvas, dc, [this] { Paint(); });
    NotePainted();
}

// --- TCustomControl -------------------------------------------------------------------------

TClass TCustomControl::StaticClass() { return DefineClass<TCustomControl, TWinControl>(u"TCustomControl"); }

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
}

// The canvas gives its DC back before the base destructor destroys the window it came from.
TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

void TCustomControl::PaintWindow(HDC dc)
{
    // The paint is not noted here, because PaintTo does that for the window as a whole.
    PaintThroughCanvas(*FCanvas, dc, [this] { Paint(); });
}

// --- Free routines ---------------------------------------------------------------------------

TWinControl* GetTopParent(TControl* control)
{
    if (!control)
        return nullptr;
    // Null if the control has no parent and is not windowed itself; a parentless window is its own
    // top.
    TWinControl* top = dynamic_cast<TWinControl*>(control);
    for (TWinControl* p = control->Parent(); p; p = p->Parent())
        top = p;
    return top;
}

std::vector<TWinControl*> TopLevelWindows() { return TopLevels(); }

// The end of the list is the front, where FindDragTarget begins. A window that is not top level is
// left alone.
void BringTopLevelToFront(TWinControl* window)
{
    auto& list = TopLevels();
    auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return;
    list.erase(it);
    list.push_back(window);
}

// Finds the deepest control under a screen position, or null if no showing window is there.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled)
{
    auto& windows = TopLevels();
    for (size_t i = windows.size(); i > 0; --i) {
        TWinControl* window = windows[i - 1];
        if (!window->Showing())
            continue;
        // Tested against the outer bounds, so a point on the frame finds the window itself.
        // Windows further back are not tried once one contains the point.
        TPoint outer{screenPos.x - window->Left(), screenPos.y - window->Top()};
        if (outer.x < 0 || outer.y < 0 || outer.x >= window->Width() || outer.y >= window->Height())
            continue;
        TControl* found = window;
        TWinControl* current = window;
        while (current) {
            TPoint origin = current->ClientOrigin();
            TControl* child = current->ControlAtPos(TPoint{screenPos.x - origin.x, screenPos.y - origin.y}, allowDisabled);
            if (!child)
                break;
            found = child;
            // A graphic control makes this null and ends the descent, since it has no children.
            current = dynamic_cast<TWinControl*>(child);
        }
        return found;
    }
    return nullptr;
}

// Draws nested one-pixel frames and shrinks the rectangle to what is left inside. One round on 0,
// 0, 10, 10 leaves 1, 1, 9, 9, and the corners at top right and bottom left get the bottom colour.
void Frame3D(HDC dc, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    HBRUSH top = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(topColor)));
    HBRUSH bottom = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(bottomColor)));
    // A frame wider than the rectangle stops where the rectangle is used up.
    for (int i = 0; i < width && rect.right - rect.left >= 2 && rect.bottom - rect.top >= 2; ++i) {
        --rect.right;
        --rect.bottom;
        TRect t{rect.left, rect.top, rect.right, rect.top + 1};
        TRect l{rect.left, rect.top, rect.left + 1, rect.bottom};
        TRect b{rect.left, rect.bottom, rect.right + 1, rect.bottom + 1};
        TRect r{rect.right, rect.top, rect.right + 1, rect.bottom + 1};
        FillRect(dc, &t, top);
        FillRect(dc, &l, top);
        FillRect(dc, &b, bottom);
        FillRect(dc, &r, bottom);
        ++rect.left;
        ++rect.top;
    }
    DeleteObject(top);
    DeleteObject(bottom);
}

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    Frame3D(canvas->Handle(), rect, topColor, bottomColor, width);
}

LRESULT SendMouse(TControl* control, UINT msg, int x, int y, TShiftState shift)
{
    // The pressed button is added to the flags for a press, so callers need not put it in shift.
    WPARAM keys = ShiftStateToKeys(shift);
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
        keys |= MK_LBUTTON;
    if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK)
        keys |= MK_RBUTTON;
    return control->Perform(msg, keys, MakeLParam(x, y));
}

// Plays one whole key stroke: down, character, up. The shift state holds for the stroke and is put
// back even if a handler throws.
void SendKey(TWinControl* control, WORD key, TShiftState shift, WideChar ch)
{
    TShiftState saved = KeyboardShiftState();
    SetKeyboardShiftState(shift);
    try {
        // Goes through WndProc and not Perform, because the changed key in WParam is needed
        // afterwards.
        TMessage down{WM_KEYDOWN, key, 0, 0};
        control->WndProc(down);
        // A key used up on the way down, WParam 0, produces no character. With key 0 the character
        // is sent regardless.
        if (ch && (key == 0 || down.WParam != 0))
            control->Perform(WM_CHAR, ch);
        control->Perform(WM_KEYUP, key);
    } catch (...) {
        SetKeyboardShiftState(saved);
        throw;
    }
    SetKeyboardShiftState(saved);
}
