/*
 * A borderless stay-on-top form shows a column of text rows and reports one choice through
 * callbacks. Popup sizes the window, and Paint and ItemAt walk the same row layout (a frame of 2,
 * then 8 pixels for a separator or FItemHeight for an item), so a change to one must be made in
 * all three. Mouse and keyboard both move FHot and end in Choose, while closing without a choice
 * ends in DoClose. FDone is shared by these exits and the destructor, so the closed callback runs
 * at most once. PopupMenuItems builds menus on top of this and calls itself for sub-menus.
 */
#include "platform/controls/PopupList.h"

#include <algorithm>
#include <memory>

#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/Menus.h"
#include "platform/gdi/Gdi.h"

TClass TPopupList::StaticClass() { return DefineClass<TPopupList, TCustomForm>(u"TPopupList"); }

// The row height is never less than 8. current is the row lit at first: -1 for none, otherwise an
// index into items, since KeyDown uses it to look up a row.
TPopupList::TPopupList(std::vector<TPopupItem> items, int itemHeight, int current, std::function<void(int)> chosen,
                       std::function<void()> closed)
    : TCustomForm(Application()),
      FItems(std::move(items)),
      FItemHeight(std::max(itemHeight, 8)),
      FHot(current),
      FChosen(std::move(chosen)),
      FClosed(std::move(closed))
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWindow);
    SetKeyPreview(false);
}

TPopupList::~TPopupList()
{
    // Reached with FDone unset when the list is destroyed without Choose or DoClose having run,
    // for example along with its owner.
    if (!FDone && FClosed)
        FClosed();
}

void TPopupList::Popup(TPoint at, int width)
{
    // Room for the widest caption, two pixels of frame round it all.
    int widest = 0;
    Canvas()->Font()->Assign(Font());
    // GetTextExtentPoint32W measures with the font selected in the DC, so the font has to be made
    // valid before the handle is used.
    Canvas()->RequiredState(TCanvasState{csHandleValid, csFontValid});
    HDC dc = Canvas()->Handle();
    for (const TPopupItem& item : FItems) {
        SIZE size{};
        GetTextExtentPoint32W(dc, item.Caption.data(), static_cast<int>(item.Caption.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    int height = 4;
    for (const TPopupItem& item : FItems)
        height += item.Line ? 8 : FItemHeight;
    // Paint keeps 20 pixels left of the caption and 6 right of it, so adding 40 leaves 14 spare. A
    // widest caption of 100 with width 120 gives a window 140 wide.
    SetBounds(at.x, at.y, std::max(width, widest + 40), height);
    Show();
}

// With rows of 20 and the items A, separator, B, y from 2 to 21 gives 0, 22 to 29 gives -1 and 30
// to 49 gives 2. Disabled items still return their index, so callers test Enabled themselves.
int TPopupList::ItemAt(int y) const
{
    int top = 2;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const int h = FItems[i].Line ? 8 : FItemHeight;
        if (y >= top && y < top + h)
            return FItems[i].Line ? -1 : static_cast<int>(i);
        top += h;
    }
    return -1;
}

void TPopupList::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clWindow);
    canvas->FillRect(ClientRect());
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(ClientRect());
    canvas->Font()->Assign(Font());
    int top = 2;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TPopupItem& item = FItems[i];
        if (item.Line) {
            canvas->Brush()->SetColor(clBtnShadow);
            canvas->FillRect(Rect(4, top + 3, Width() - 4, top + 4));
            top += 8;
            continue;
        }
        const TRect row = Rect(2, top, Width() - 2, top + FItemHeight);
        // A disabled row can become FHot under the mouse, but it is never painted as highlighted.
        const bool hot = static_cast<int>(i) == FHot && item.Enabled;
        canvas->Brush()->SetColor(hot ? clHighlight : clWindow);
        canvas->FillRect(row);
        const TColor ink = !item.Enabled ? clGrayText : hot ? clHighlightText : clWindowText;
        if (item.Checked) {
            // A tick drawn in two strokes, the same in every font.
            canvas->Pen()->SetColor(ink);
            const int mid = (row.top + row.bottom) / 2;
            for (int thick = 0; thick < 2; ++thick) {
                canvas->MoveTo(row.left + 5, mid + thick - 1);
                canvas->LineTo(row.left + 8, mid + thick + 2);
                canvas->LineTo(row.left + 14, mid + thick - 4);
            }
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        SetTextColor(canvas->Handle(), static_cast<COLORREF>(ColorToRGB(ink)));
        SetBkMode(canvas->Handle(), TRANSPARENT);
        TRect text = Rect(row.left + 18, row.top, row.right - 4, row.bottom);
        DrawTextW(canvas->Handle(), item.Caption.data(), static_cast<int>(item.Caption.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        // The next row's background is filled with this same brush, so the clear style used for
        // the text must not stay on.
        canvas->Brush()->SetStyle(bsSolid);
        top += FItemHeight;
    }
}

void TPopupList::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        const int hot = ItemAt(message.LParamHi());
        // Over a separator or the frame the last hot row stays lit, which also keeps it as the row
        // Return would choose.
        if (hot >= 0 && hot != FHot) {
            FHot = hot;
            Invalidate();
        }
        return;
    }
    case WM_LBUTTONUP: {
        const int at = ItemAt(message.LParamHi());
        if (at >= 0 && FItems[static_cast<size_t>(at)].Enabled)
            Choose(at);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return;
    default:
        TCustomForm::Dispatch(message);
    }
}

void TPopupList::MoveHot(int step)
{
    const int count = static_cast<int>(FItems.size());
    for (int i = 1; i <= count; ++i) {
        // Adding count * 2 keeps the sum positive before the remainder, as step * i goes no lower
        // than -count. With 3 items, Down from 2 gives 9 % 3 = 0, and Up with nothing hot starts
        // from 0 and gives 5 % 3 = 2. An empty list never enters the loop, so there is no division
        // by zero.
        const int next = ((FHot < 0 ? (step > 0 ? -1 : 0) : FHot) + step * i + count * 2) % count;
        if (!FItems[static_cast<size_t>(next)].Line && FItems[static_cast<size_t>(next)].Enabled) {
            FHot = next;
            Invalidate();
            return;
        }
    }
}

void TPopupList::KeyDown(WORD& key, TShiftState shift)
{
    TCustomForm::KeyDown(key, shift);
    switch (key) {
    case VK_DOWN: MoveHot(1); break;
    case VK_UP: MoveHot(-1); break;
    case VK_RETURN:
        if (FHot >= 0 && FItems[static_cast<size_t>(FHot)].Enabled)
            Choose(FHot);
        break;
    case VK_ESCAPE: Close(); break;
    default: return;
    }
    key = 0;
}

void TPopupList::Choose(int index)
{
    if (FDone)
        return;
    FDone = true;
    Hide();
    Release();
    // The callbacks are copied because running one may lead to the list being destroyed. closed
    // goes first, so the owner already counts the list as gone when chosen runs its handlers.
    std::function<void(int)> chosen = FChosen;
    std::function<void()> closed = FClosed;
    if (closed)
        closed();
    if (chosen)
        chosen(index);
}

void TPopupList::DoClose(TCloseAction& action)
{
    TCustomForm::DoClose(action);
    action = caFree;
    if (!FDone) {
        FDone = true;
        if (FClosed)
            FClosed();
    }
}

void PopupMenuItems(TMenuItem* parent, TPoint at, TFont* font)
{
    std::vector<TPopupItem> items;
    std::vector<LPARAM> refs;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible())
            continue;
        items.push_back(TPopupItem{StripHotkey(item->Caption()), item->Enabled(), item->Checked(), item->IsLine()});
        // refs grows in step with items, so a list index finds its menu item even though hidden
        // ones were skipped. References are kept rather than pointers because an item may be gone
        // by the time of the choice.
        refs.push_back(ComponentToParam(item));
    }
    if (items.empty())
        return;
    // Filled in once the list exists: a sub-menu opens beside it.
    auto place = std::make_shared<LPARAM>(0);
    auto* list = new TPopupList(items, 20, -1, [refs, place](int index) {
        auto* item = ParamToComponentOf<TMenuItem>(refs[static_cast<size_t>(index)]);
        if (!item)
            return;
        if (item->Count() > 0) {
            TPoint beside{0, 0};
            TFont* like = nullptr;
            if (auto* shown = ParamToComponentOf<TPopupList>(*place)) {
                beside = TPoint{shown->Left() + shown->Width(), shown->Top() + 2 + 20 * index};
                like = shown->Font();
            }
            PopupMenuItems(item, beside, like);
            return;
        }
        item->Click();
    });
    if (font)
        list->Font()->Assign(font);
    *place = ComponentToParam(list);
    list->Popup(at, 120);
}
