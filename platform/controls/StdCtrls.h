// The standard controls: labels, push buttons, check boxes, radio buttons,
// group boxes, single- and multi-line edits, list boxes and combo boxes.
// Each paints itself plainly through its canvas.
#pragma once

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/StringList.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

using TDrawItemEvent = TMethod<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethod<void(TWinControl* Control, int Index, int& Height)>;

// Draws text in the canvas's font within rect: alignment, vertical layout,
// word wrap and '&' accelerators as labels and buttons show them.
void DrawControlText(TCanvas* canvas, TRect rect, StringView text, TAlignment alignment, TTextLayout layout,
                     bool wordWrap, bool showAccelChar);

class TCustomLabel : public TGraphicControl {
public:
    KIV_CLASS_INFO
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Sizes the label to its text (the width too unless word-wrapping).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void AdjustBounds();
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = tlTop;
    bool FTransparent = false;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    KIV_CLASS_INFO
    using TCustomLabel::TCustomLabel;
};

class TButton : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TButton(TComponent* owner);
    // The form's ModalResult takes the button's, then OnClick runs.
    void Click() override;
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // Pressed by Enter (Default) or Escape (Cancel) on the form.
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }

protected:
    void Paint() override;
    // Space presses the focused button.
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

// Presses the form's default button for Enter and its cancel button for
// Escape; true when one was pressed. Forms call it for keys nobody took.
bool PressDialogButton(TWinControl* form, WORD key);

class TCustomCheckBox : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TCustomCheckBox(TComponent* owner);
    // Setting the state runs Click (OnClick), as a click by the user does.
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; Invalidate(); }

protected:
    // What a click by the user does: the next state.
    virtual void Toggle();
    void Paint() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(WideChar& key) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
    bool FClicking = false;
};

class TCheckBox : public TCustomCheckBox {
public:
    KIV_CLASS_INFO
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TRadioButton(TComponent* owner);
    // Checking one unchecks the radio buttons beside it (same parent);
    // becoming checked runs Click (OnClick).
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; Invalidate(); }

protected:
    void Paint() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;

private:
    bool FChecked = false;
    bool FClicking = false;
    TAlignment FAlignment = taRightJustify;
};

class TGroupBox : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TGroupBox(TComponent* owner);
    void AdjustClientRect(TRect& rect) const override;

protected:
    void Paint() override;
};

class TCustomEdit : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    WideChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(WideChar value) { FPasswordChar = value; Invalidate(); }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; Invalidate(); }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    // Selection in UTF-16 units from 0.
    int SelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int value);
    String SelText() const;
    // Replaces the selection (typing, pasting).
    void SetSelText(const String& value);
    void SelectAll();
    void Clear() { SetText(String()); }

    TNotifyEvent OnChange;
    void SetText(const String& value) override;
    void Dispatch(TMessage& message) override;

protected:
    virtual void Change();
    // Whether the character may be typed at this place; masked edits refuse some.
    virtual bool AcceptChar(WideChar ch, int position) const { return true; }
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Paint() override;
    // What is shown: the text, or password characters.
    virtual String DisplayText() const;

private:
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FModified = false;
    WideChar FPasswordChar = 0;
    TEditCharCase FCharCase = ecNormal;
    TBorderStyle FBorderStyle = bsSingle;
    bool FAutoSelect = true;
    int FSelStart = 0;
    int FSelLength = 0;
};

class TEdit : public TCustomEdit {
public:
    KIV_CLASS_INFO
    using TCustomEdit::TCustomEdit;
};

class TMemo : public TCustomEdit {
public:
    KIV_CLASS_INFO
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    // The lines; the text is them joined by CR LF.
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value);
    String GetText() const override;
    void SetText(const String& value) override;
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value) { FScrollBars = value; Invalidate(); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; Invalidate(); }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TStringList> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FSettingText = false;
};

class TCustomListBox : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    int Count() const { return FItems->Count(); }
    // -1 for none.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool value) { FExtendedSelect = value; }
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    // Items flow down the client height, then on into the next column.
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value) { FStyle = value; Invalidate(); }
    // 0 means from the font.
    int ItemHeight() const;
    void SetItemHeight(int value);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value) { FIntegralHeight = value; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    void Clear();

    // The item at a client point; with existing false a point past the
    // last item answers Count, with it true -1.
    int ItemAtPos(TPoint pos, bool existing) const;
    TRect ItemRect(int index) const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TNotifyEvent OnChange;

protected:
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    int RowsPerColumn() const;
    int ColumnWidth() const;

private:
    void ItemsChanged();
    std::unique_ptr<TStringList> FItems;
    std::vector<bool> FSelected;
    int FItemIndex = -1;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    int FColumns = 0;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 0;
    bool FIntegralHeight = false;
    bool FSorted = false;
    int FTopIndex = 0;
    int FAnchor = -1;
};

class TListBox : public TCustomListBox {
public:
    KIV_CLASS_INFO
    using TCustomListBox::TCustomListBox;
};

class TComboBox : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    // Setting it shows the item's text; OnChange is the user's choice only.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value) { FStyle = value; Invalidate(); }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value) { FDropDownCount = value; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    bool DroppedDown() const { return FDroppedDown; }
    // On a display the list drops down under the box for the person to choose from.
    void SetDroppedDown(bool value);
    int ItemHeight() const;
    void SetItemHeight(int value) { FItemHeight = value; }
    void Clear();
    // A choice made by the user: the item is shown, then OnChange and OnClick run.
    void SelectItem(int index);

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TDrawItemEvent OnDrawItem;

protected:
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    // A click drops the list down (or folds it up again).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::unique_ptr<TStringList> FItems;
    LPARAM FDropList = 0;  // the list shown on a display, by number
    int FItemIndex = -1;
    TComboBoxStyle FStyle = csDropDown;
    int FDropDownCount = 8;
    bool FSorted = false;
    bool FDroppedDown = false;
    int FItemHeight = 0;
};
