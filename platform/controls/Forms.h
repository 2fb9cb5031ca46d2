// Scrolling windows, scroll boxes, forms and the screen: scroll bars whose
// range follows the children, the form's life (create, show, close with a
// close action, deferred release, modal loop) and the list of forms.
#pragma once

#include <vector>

#include "platform/controls/Controls.h"

class TMainMenu;

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;

// Thickness of a scroll bar.
constexpr int ScrollBarSize = 17;
// Posted by Release to the form's own window; its handler frees the form.
constexpr UINT CM_RELEASE = CM_BASE + 33;

class TScrollingWinControl;

// One scroll bar of a scrolling window. Position moves the children; Range
// is the extent of the content, worked out from the children while the
// window scrolls automatically.
class TControlScrollBar : public TPersistent {
public:
    KIV_CLASS_INFO
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind);

    TScrollBarKind Kind() const { return FKind; }
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Range() const { return FRange; }
    void SetRange(int value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value > 0 ? value : 1; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int Margin() const { return FMargin; }
    void SetMargin(int value) { FMargin = value; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool value) { FTracking = value; }
    // Shown: visible and the range exceeds the client extent.
    bool IsScrollBarVisible() const;
    // The largest position: range less the client extent, at least 0.
    int MaxPosition() const;
    // A WM_HSCROLL / WM_VSCROLL scroll code with its thumb position.
    void ScrollMessage(int code, int thumbPosition);
    void Assign(TPersistent* source) override;

private:
    friend class TScrollingWinControl;
    int ClientExtent() const;

    TScrollingWinControl* FControl;
    TScrollBarKind FKind;
    int FPosition = 0;
    int FRange = 0;
    int FIncrement = 8;
    int FMargin = 0;
    bool FVisible = true;
    bool FTracking = false;
};

class TScrollingWinControl : public TWinControl {
public:
    KIV_CLASS_INFO
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;

    TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    // Scrolls so that the control is fully in view where possible.
    void ScrollInView(TControl* control);
    // Moves every child by dx, dy.
    void ScrollBy(int dx, int dy);
    TRect ClientRect() const override;
    void AdjustClientRect(TRect& rect) const override;
    void Dispatch(TMessage& message) override;
    // Works the ranges out from the children again.
    void UpdateScrollRanges();

protected:
    void AlignControls(TControl* control, TRect& rect) override;
    // Frame width around the client area (a scroll box's border).
    virtual int FrameWidth() const { return 0; }
    // The client area before the scroll bars take their share.
    virtual TRect InnerRect() const;
    // Which scroll bars are shown, each taking room from the other's extent.
    void BarsShown(bool& horizontal, bool& vertical) const;
    // Scroll bars painted plainly at the client area's right and bottom edges.
    void PaintScrollBars(HDC dc, TPoint clientOffset);

private:
    friend class TControlScrollBar;
    // Where a bar's track and thumb lie along it, in client coordinates.
    struct TBarGeometry {
        TRect Track;
        int Start, Length, ThumbAt, Thumb;
    };
    TBarGeometry BarGeometry(bool horizontal) const;
    // The mouse on a shown bar (client coordinates beyond the client area):
    // pages on the track, drags the thumb. True when the bar took the message.
    bool ScrollBarMouse(TMessage& message);
    struct {
        bool Active = false;
        bool Horizontal = false;
        int GrabOffset = 0;
        int Position = 0;
    } FThumbDrag;
    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
    bool FUpdatingRanges = false;
};

class TScrollBox : public TScrollingWinControl {
public:
    KIV_CLASS_INFO
    explicit TScrollBox(TComponent* owner);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

protected:
    int FrameWidth() const override { return FBorderStyle == bsNone ? 0 : 2; }
    TPoint ClientOffset() const override { return TPoint{FrameWidth(), FrameWidth()}; }
    void PaintNonClient(HDC dc) override;

private:
    TBorderStyle FBorderStyle = bsSingle;
};

class TCustomForm : public TScrollingWinControl {
public:
    KIV_CLASS_INFO
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value) { FBorderIcons = value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    // fsStayOnTop puts the window into the topmost band.
    void SetFormStyle(TFormStyle value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* value);
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    TFormState FormState() const { return FFormState; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool value) { FScaled = value; }
    // The resolution the form was laid out at.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : FPixelsPerInch; }
    TCanvas* Canvas() const { return FCanvas.get(); }

    bool Showing() const override { return Visible(); }
    // A form that stands for a moment beside another (a drop-down list, a
    // menu): a display gives it no frame and closes it when the person
    // clicks anywhere else.
    virtual bool IsPopup() const { return false; }
    bool WantsKeyPreview() const override { return FKeyPreview; }
    // Enter presses the default button, Escape the cancel button, Tab moves
    // the focus to the next control in tab order (Shift+Tab: the previous).
    bool DialogKey(WORD key) override;
    // Focuses the tab stop after (or before) current in tab order, wrapping round.
    void SelectNext(TWinControl* current, bool goForward);
    void Show();
    void Hide();
    // Runs until ModalResult is set; the answer provider acts on the form
    // once it is up. On a display the loop then waits for the person (a
    // close from the window manager, or the form hidden, cancels); without
    // one a form nobody answered closes with Cancel. EInvalidOperation for a
    // form that is already visible.
    virtual TModalResult ShowModal();
    // Asks CloseQuery, then OnClose, and hides, frees (later) or minimises.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the queue next runs; freeing it before then
    // cancels the release (the message finds no window).
    void Release();
    void BringToFront();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnResize;
    TNotifyEvent OnActivate;
    TNotifyEvent OnPaint;

    void Dispatch(TMessage& message) override;

    // Border, caption bar and menu bar thicknesses of this form's frame.
    int FrameBorder() const;
    int CaptionHeight() const;
    int MenuHeight() const;

protected:
    // Runs OnCreate; a form class that builds itself calls it at the end of its constructor.
    void DoCreate();
    void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Paint();
    void Loaded() override;
    void Dispose() override;
    void Notification(TComponent* component, TOperation operation) override;
    TPoint ClientOffset() const override;
    TRect InnerRect() const override;
    void PaintNonClient(HDC dc) override;
    void PaintWindow(HDC dc) override;
    void CreateWnd() override;

private:
    void CloseModal();
    void ApplyPosition();
    // On a display: a click on the menu bar opens the caption's items; false when it hit none.
    bool MenuBarClick(int clientX);

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TRect FRestoreBounds;
    bool FKeyPreview = false;
    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    TModalResult FModalResult = mrNone;
    TFormState FFormState;
    bool FScaled = true;
    int FPixelsPerInch;
    bool FPositioned = false;
    bool FDestroyCalled = false;
    std::unique_ptr<TControlCanvas> FCanvas;
};

class TForm : public TCustomForm {
public:
    KIV_CLASS_INFO
    using TCustomForm::TCustomForm;
};

// A frame: a reusable group of controls placed on forms like one control.
class TFrame : public TScrollingWinControl {
public:
    KIV_CLASS_INFO
    explicit TFrame(TComponent* owner);
};

// The form a control is on; null when it is on none.
TCustomForm* GetParentForm(TControl* control);

// The screen: its size and resolution and the forms that exist.
class TScreen : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TScreen(TComponent* owner) : TComponent(owner) {}

    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const;
    // The shown form highest in the stack; null when none is shown.
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }

private:
    friend class TCustomForm;
    std::vector<TCustomForm*> FForms;
    TCursor FCursor = crDefault;
};

TScreen* Screen();
