// Controls and windowed controls: parent and children, bounds and aligned
// layout, visibility, text, colour and font with their propagation to
// children, mouse and key handling, dispatch of messages by number, painting
// through a canvas, and drag and drop.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Method.h"
#include "platform/classes/Sets.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WindowTable.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

class TControl;
class TWinControl;
class TPopupMenu;
class TDragObject;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle
};
using TControlState = TSet<TControlStateFlag>;

// Cursor numbers are the framework's (negative for the built-in shapes).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = 8;

using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TMethod<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethod<void(TObject* Sender, WideChar& Key)>;
using TDragOverEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TMethod<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TMethod<void(TObject* Sender, TObject* Target, int X, int Y)>;

// --- Keyboard state ---------------------------------------------------------------
// There is no keyboard: the shift keys held are what the last simulated key
// or mouse message said, or what a test sets.
TShiftState KeyboardShiftState();
void SetKeyboardShiftState(TShiftState shift);
// Negative (high bit set) while the key is held: VK_SHIFT, VK_CONTROL, VK_MENU.
short GetKeyState(int virtualKey);

// --- Drag and drop -----------------------------------------------------------------
// What is being dragged. The drag of a control is a TDragControlObject.
class TDragObject : public TObject {
public:
    KIV_CLASS_INFO
    TPoint DragPos;           // screen position of the latest move
    TControl* DragTarget = nullptr;
    bool Dropped = false;
    // Handlers are given this (a control's drag gives the control instead).
    virtual TObject* SourceObject() { return this; }
};

class TDragControlObject : public TDragObject {
public:
    KIV_CLASS_INFO
    explicit TDragControlObject(TControl* control) : FControl(control) {}
    TControl* Control() const { return FControl; }
    TObject* SourceObject() override;

private:
    TControl* FControl;
};

// The record a CM_DRAG message stands for. The message's LParam is the
// number of the drag under way, never an address.
struct TDragRec {
    TPoint Pos;  // screen position
    TDragObject* Source = nullptr;
    TControl* Target = nullptr;
};
// The running drag's record when the message belongs to it; null otherwise
// (a stale or forged message).
const TDragRec* DragRecordOf(const TMessage& message);
// The control being dragged, null when none.
TControl* DragSourceControl();
bool Dragging();
// The cursor the running drag shows: the source's drag cursor over a target
// that accepts, crNoDrop elsewhere; crDefault when nothing is dragged.
TCursor DragCursorShown();
// Ends a drag without a drop.
void CancelDrag();

// --- The control captured by the mouse ---------------------------------------------
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// The windowed control with the keyboard focus; null when none has it.
TWinControl* FocusedControl();

// --- TControl ----------------------------------------------------------------------
class TControl : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TControl(TComponent* owner);
    ~TControl() override;

    // --- Parent -----------------------------------------------------------------
    TWinControl* Parent() const { return FParent; }
    // Overrides may refuse a parent by raising (usually the silent abort)
    // before calling this; the old parent then stays.
    virtual void SetParent(TWinControl* parent);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    // --- Bounds -----------------------------------------------------------------
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    // The area children and drawing use, from 0, 0.
    virtual TRect ClientRect() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    // Where the client area's 0, 0 is on the screen.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    // Scales bounds (and an own font) by multiplier / divisor; virtual so
    // that a control may refuse to be scaled.
    virtual void ChangeScale(int multiplier, int divisor);
    void ScaleBy(int multiplier, int divisor) { ChangeScale(multiplier, divisor); }

    // --- Visibility and state ----------------------------------------------------
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Visible and on a visible parent up to a shown form.
    virtual bool Showing() const;

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }

    // --- Text ---------------------------------------------------------------------
    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    String Text() const { return GetText(); }
    virtual String GetText() const { return FText; }
    virtual void SetText(const String& value);
    void SetName(const String& newName) override;

    // --- Colour and font -------------------------------------------------------------
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    // --- Hints, cursor, menu -------------------------------------------------------------
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value);

    // --- Messages ------------------------------------------------------------------------
    // Sends a message straight to this control's window procedure.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The window procedure: mouse capture and dragging, then dispatch.
    virtual void WndProc(TMessage& message);
    // Calls the handler of the message's number; a handler may pass the
    // message on to the base class's Dispatch (its inherited handling).
    // What no class handles reaches DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message) {}

    // --- Painting ---------------------------------------------------------------------------
    virtual void Invalidate();
    // Paints now when a paint is due.
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    // Paints done on this control since it was made, for tests and diagnostics.
    int PaintCount() const { return FPaintCount; }
    bool PaintPending() const { return FPaintPending; }

    // --- Mouse -------------------------------------------------------------------------------
    virtual void Click();
    virtual void DblClick();
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // --- Drag and drop --------------------------------------------------------------------------
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor value) { FDragCursor = value; }
    // Starts at once, or after the mouse has moved threshold pixels (-1: 5).
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool IsDragging() const;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    // Accept starts false and becomes true for the handler to refuse when OnDragOver is set.
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);

    // Whether the point (client coordinates) is on the control.
    bool ContainsPoint(TPoint clientPoint) const;

protected:
    bool ColorStored() const;
    bool FontStored() const;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoStartDrag(TDragObject*& dragObject);
    virtual void DoEndDrag(TObject* target, int x, int y);

    // Asks the parent to lay its aligned children out again because of this one.
    void RequestAlign();
    // Paints the control into dc, whose origin is the control's top-left corner.
    virtual void PaintInto(HDC dc) {}
    // Painted when visible, or while designing unless csNoDesignVisible.
    bool VisibleForPaint() const;
    void NotePainted() { FPaintPending = false; ++FPaintCount; }
    // What a ChangeScale of this control does to its own bounds and font.
    void ScaleOwnBounds(int multiplier, int divisor);

    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;

private:
    friend class TWinControl;
    friend class TDragManager;

    void FontChanged(TObject* sender);
    void WMMouse(TMessage& message);
    void CMDrag(TMessage& message);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    String FText;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    bool FPaintPending = true;
    int FPaintCount = 0;
};

// --- TControlCanvas ---------------------------------------------------------------------
// A canvas on a control: bound to the device context being painted, or,
// outside painting, to one taken from the control's window (a graphic
// control's parent's) and given back when messages next run.
class TControlCanvas : public TCanvas {
public:
    KIV_CLASS_INFO
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* control);
    // Gives back a device context taken from the window.
    void FreeHandle();
    // What the message loop calls: every canvas gives back what it took.
    static void FreeDeviceContexts();

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HWND FWindow = nullptr;
    HDC FTaken = nullptr;
};

// --- TWinControl -------------------------------------------------------------------------
class TWinControl : public TControl, private TWindowTarget {
public:
    KIV_CLASS_INFO

    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // --- Window handle --------------------------------------------------------------
    // Made on first use (the parent's first); children get theirs with it.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    // The window goes; messages queued for it are dropped.
    void DestroyHandle();

    // --- Children -----------------------------------------------------------------------
    // Graphic controls first, then windowed ones, each in z-order.
    int ControlCount() const;
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    // The topmost visible child at a client point; null when none.
    TControl* ControlAtPos(TPoint point, bool allowDisabled = false, bool allowWinControls = true) const;
    // Sends the message to every child.
    void Broadcast(TMessage& message);
    void NotifyControls(UINT msg);
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

    // --- Layout ---------------------------------------------------------------------------
    void DisableAlign();
    void EnableAlign();
    void Realign();
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    // The client area that aligned children share.
    virtual void AdjustClientRect(TRect& rect) const;
    void ChangeScale(int multiplier, int divisor) override;

    // --- Focus and keys ------------------------------------------------------------------------
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int value) { FTabOrder = value; }
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // --- Painting -----------------------------------------------------------------------------
    // Draws the control and all its children into dc (or canvas) with the
    // control's top-left corner at x, y.
    void PaintTo(HDC dc, int x, int y);
    void PaintTo(TCanvas* canvas, int x, int y) { PaintTo(canvas->Handle(), x, y); }
    void Update() override;

    void Dispatch(TMessage& message) override;
    // Whether the control sees its children's key presses first (forms with KeyPreview).
    virtual bool WantsKeyPreview() const { return false; }
    // A key nobody took (Enter, Escape) offered to the top window; true when it acted.
    virtual bool DialogKey(WORD key) { return false; }

protected:
    // Hooks around the window's life.
    virtual void CreateWnd() {}
    virtual void DestroyWnd() {}
    virtual void AlignControls(TControl* control, TRect& rect);
    // Frame and caption outside the client area (forms, bordered boxes), drawn at 0, 0.
    virtual void PaintNonClient(HDC dc) {}
    // Where the client area starts inside the control's bounds.
    virtual TPoint ClientOffset() const { return TPoint{0, 0}; }
    // The control's own painting on its client area (after the background).
    virtual void PaintWindow(HDC dc) {}
    void PaintControls(HDC dc);
    // Lays out what could not be laid out while reading.
    void Loaded() override;
    virtual bool DoKeyDown(TMessage& message);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(WideChar& key);

public:
    TPoint ClientOrigin() const override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    friend class TControl;
    friend class TCustomForm;

private:
    void WindowMessage(TMessage& message) override;
    SIZE WindowClientSize() const override;
    void PaintClient(HDC dc);
    void AlignControl(TControl* control);

    HWND FHandle = nullptr;
    std::vector<TControl*> FControls;     // graphic controls
    std::vector<TWinControl*> FWinControls;
    int FAlignLevel = 0;
    int FBorderWidth = 0;
    bool FTabStop = false;
    int FTabOrder = -1;
};

// --- TGraphicControl -------------------------------------------------------------------
// A control without a window, painted on its parent's surface.
class TGraphicControl : public TControl {
public:
    KIV_CLASS_INFO
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    void Dispatch(TMessage& message) override;

protected:
    virtual void Paint() {}
    void PaintInto(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// --- TCustomControl ---------------------------------------------------------------------
// A windowed control that paints itself through its canvas.
class TCustomControl : public TWinControl {
public:
    KIV_CLASS_INFO
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The form (or parentless windowed control) at the top of control's parents.
TWinControl* GetTopParent(TControl* control);
// Parentless windowed controls (forms), bottom of the stack first.
std::vector<TWinControl*> TopLevelWindows();
void BringTopLevelToFront(TWinControl* window);
// The control under a screen point among the shown forms; null when none.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled);
// Paints a raised or lowered 3-D frame of width 1 inside rect and shrinks rect.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
void Frame3D(HDC dc, TRect& rect, TColor topColor, TColor bottomColor, int width);
// Mouse message helper for headless use: packs the point into LParam.
LRESULT SendMouse(TControl* control, UINT msg, int x, int y, TShiftState shift = {});
// A key press for headless use: WM_KEYDOWN (and WM_CHAR for a character), then WM_KEYUP.
void SendKey(TWinControl* control, WORD key, TShiftState shift = {}, WideChar ch = 0);
