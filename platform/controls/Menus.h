// Menus: menu items in a tree (caption, check mark, enabled, visible, group,
// click event), the main menu of a form and pop-up menus.
#pragma once

#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Method.h"

class TMenu;

using TShortCut = uint16_t;

class TMenuItem : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& value) { FCaption = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value) { FShortCut = value; }
    // A separator: the caption "-".
    bool IsLine() const { return FCaption == u"-"; }

    // --- Sub-items (a parent item frees its sub-items) -----------------------------
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return FParent; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // By caption without its '&' markers, case-insensitive; null when none.
    TMenuItem* Find(StringView caption) const;
    // The menu the item tree belongs to.
    TMenu* GetParentMenu() const;

    // Runs the click event (only while enabled).
    virtual void Click();
    TNotifyEvent OnClick;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

private:
    friend class TMenu;
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    int FGroupIndex = 0;
    bool FRadioItem = false;
    String FHint;
    TShortCut FShortCut = 0;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item; its sub-items are the menu's items.
    TMenuItem* Items() const { return FItems; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

private:
    TMenuItem* FItems;
};

class TMainMenu : public TMenu {
public:
    KIV_CLASS_INFO
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
public:
    KIV_CLASS_INFO
    using TMenu::TMenu;
    // Pops up at a screen point: OnPopup runs (to enable and fill items);
    // without a display, a test then clicks the items it wants.
    virtual void Popup(int x, int y);
    TNotifyEvent OnPopup;
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value);
    int PopupX() const { return FPopupX; }
    int PopupY() const { return FPopupY; }
    int PopupCount() const { return FPopupCount; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    int FPopupX = 0;
    int FPopupY = 0;
    int FPopupCount = 0;
};

// A menu caption without its accelerator markers ("&File" reads "File", "&&" reads "&").
String StripHotkey(StringView caption);
