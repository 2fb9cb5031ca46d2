// A list that stands beside a control for one choice, on a display: a
// combo box's drop-down list, a menu's items. It goes once an item is
// chosen, on Escape, or when the person clicks anywhere else.
#pragma once

#include <functional>
#include <vector>

#include "platform/controls/Forms.h"

class TMenuItem;

struct TPopupItem {
    String Caption;
    bool Enabled = true;
    bool Checked = false;
    bool Line = false;  // a separator
};

class TPopupList : public TCustomForm {
public:
    KIV_CLASS_INFO
    // chosen gets the index of the item picked; closed runs however the list goes.
    TPopupList(std::vector<TPopupItem> items, int itemHeight, int current, std::function<void(int index)> chosen,
               std::function<void()> closed = nullptr);
    ~TPopupList() override;

    bool IsPopup() const override { return true; }
    // Shows the list with its top-left corner at a screen point, at least width wide.
    void Popup(TPoint at, int width);
    int HotIndex() const { return FHot; }
    // The item under a point of the list; -1 for none.
    int ItemAt(int y) const;
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void DoClose(TCloseAction& action) override;

private:
    void Choose(int index);
    void MoveHot(int step);

    std::vector<TPopupItem> FItems;
    int FItemHeight;
    int FHot;
    std::function<void(int)> FChosen;
    std::function<void()> FClosed;
    bool FDone = false;
};

// Shows a menu item's sub-items at a screen point; an item with items of its
// own opens them beside it, any other is clicked.
void PopupMenuItems(TMenuItem* parent, TPoint at, TFont* font);
