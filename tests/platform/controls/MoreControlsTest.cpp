// Masked edits, string grids, menus, the clipboard, pop-up menus, and a form
// read from its text form.
#include <vector>

#include "ControlsFixture.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

using MoreControlsTest = ControlsTest;

TEST_F(MoreControlsTest, AMaskedEditTakesOnlyWhatItsMaskAllows)
{
    TForm* form = NewForm();
    TMaskEdit* edit = new TMaskEdit(form);
    edit->SetParent(form);
    // Each 9 stands for one optional digit, so the six of them also set the maximum length.
    edit->SetEditMask(u"999999;0");
    EXPECT_EQ(edit->MaxLength(), 6);
    // The "a" is refused without using up a place, so the digits 1 to 6 fill the mask and 7, 8 and
    // 9 no longer fit.
    for (WideChar ch : String(u"12a3456789"))
        SendKey(edit, 0, {}, ch);
    EXPECT_EQ(edit->Text(), u"123456");
    edit->SetText(u"");
    SendKey(edit, 0, {}, u'x');
    EXPECT_EQ(edit->Text(), u"");
}

TEST_F(MoreControlsTest, GridCellsKeepTheirTextAcrossResizesAndOwnerDrawSeesEveryCell)
{
    TForm* form = NewForm();
    TStringGrid* grid = new TStringGrid(form);
    grid->SetParent(form);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    // With no fixed rows or columns every cell is an ordinary one and row 0 can be selected, as
    // the checks below expect.
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetCells(2, 3, u"last");
    grid->SetCells(0, 0, u"first");
    // Cells must be kept by column and row: if they lay in one flat list, a fourth column would
    // shift "last" away from (2, 3).
    grid->SetColCount(4);
    EXPECT_EQ(grid->Cells(2, 3), u"last");
    EXPECT_EQ(grid->Cells(0, 0), u"first");
    EXPECT_EQ(grid->Cells(3, 3), u"");
    EXPECT_THROW(grid->Cells(4, 0), EInvalidArgument);
    // Four fixed rows out of four would leave none to scroll or select.
    EXPECT_THROW(grid->SetFixedRows(4), EInvalidArgument);
    // A size read from a damaged file is refused whole.
    EXPECT_THROW(grid->SetRowCount(1 << 30), EInvalidArgument);
    // A refused size leaves the grid as it was.
    EXPECT_EQ(grid->RowCount(), 4);

    grid->SetDefaultRowHeight(17);
    grid->SetBounds(0, 0, 300, 200);
    int col = -1, row = -1;
    // With rows of 17 pixels, y = 20 falls in the second one, which is row 1 counting from 0.
    EXPECT_TRUE(grid->MouseToCell(70, 20, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);

    std::vector<TRect> drawn;
    grid->OnDrawCell = [&](TObject*, int, int, TRect r, TGridDrawState) { drawn.push_back(r); };
    GdiRasterDevice device;
    device.Width = form->Width();
    device.Height = form->Height();
    HDC dc = GdiCreateImageDC(device);
    form->PaintTo(dc, 0, 0);
    DeleteDC(dc);
    // 4 columns by 4 rows, all inside the 300 by 200 bounds, and each is drawn once.
    EXPECT_EQ(drawn.size(), 16u);

    bool allow = false;
    grid->OnSelectCell = [&](TObject*, int, int, bool& can) { can = allow; };
    grid->SetRow(2);
    // The handler refused the move, so the selection stays on row 0 and no exception is raised.
    EXPECT_EQ(grid->Row(), 0);
    allow = true;
    grid->SetRow(2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(MoreControlsTest, MenuItemsFreeTheirSubItemsAndRadioItemsExcludeEachOther)
{
    TForm* form = NewForm();
    TPopupMenu* popup = new TPopupMenu(form);
    TMenuItem* add = new TMenuItem(form);
    add->SetCaption(u"&Add");
    popup->Items()->Add(add);
    std::vector<TMenuItem*> kinds;
    for (const char16_t* caption : {u"String", u"Float", u"Integer"}) {
        TMenuItem* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        add->Add(item);
        kinds.push_back(item);
    }
    kinds[0]->SetChecked(true);
    // Checking the third radio item unchecks the first, since they sit under the same parent item.
    kinds[2]->SetChecked(true);
    EXPECT_FALSE(kinds[0]->Checked());
    // The "&" only marks the shortcut letter, so Find matches the caption without it.
    EXPECT_EQ(popup->Items()->Find(u"Add"), add);
    EXPECT_EQ(add->GetParentMenu(), popup);
    int before = form->ComponentCount();
    add->Free();
    // Four components go: the item and its three sub-items, although the form owns them all. The
    // pointers in kinds dangle from here on.
    EXPECT_EQ(form->ComponentCount(), before - 4);
    EXPECT_EQ(popup->Items()->Count(), 0);
}

TEST_F(MoreControlsTest, ARightClickPopsUpTheControlsMenu)
{
    TForm* form = NewForm();
    // Without a frame the client area starts at the form's own corner, so the x of the menu is the
    // form's left plus 10 for the list and 5 for the click.
    form->SetBorderStyle(bsNone);
    TListBox* list = new TListBox(form);
    list->SetParent(form);
    list->SetBounds(10, 20, 100, 100);
    TPopupMenu* popup = new TPopupMenu(form);
    int popups = 0;
    popup->OnPopup = [&](TObject*) { ++popups; };
    list->SetPopupMenu(popup);
    SendMouse(list, WM_RBUTTONDOWN, 5, 6);
    SendMouse(list, WM_RBUTTONUP, 5, 6);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(popup->PopupComponent(), list);
    EXPECT_EQ(popup->PopupX(), form->Left() + 15);
    popup->Free();
    // A freed menu must be taken off the controls that use it, or the next right click would
    // follow a dangling pointer.
    EXPECT_EQ(list->PopupMenu(), nullptr);
}

TEST_F(MoreControlsTest, TheClipboardKeepsTextAndRegisteredFormats)
{
    TClipboard* clip = Clipboard();
    clip->SetAsText(u"object VekTextLabel1: TVekvarlabel");
    EXPECT_TRUE(clip->HasFormat(CF_TEXT));
    // Text set once is offered under both text formats.
    EXPECT_TRUE(clip->HasFormat(CF_UNICODETEXT));
    UINT custom = RegisterClipboardFormat(u"Kiv Components");
    // Registering a name again returns the same number, which lets separate parts of a program
    // share a format by name.
    EXPECT_EQ(RegisterClipboardFormat(u"Kiv Components"), custom);
    EXPECT_GE(custom, 0xC000u);
    // Between Open and Close what is set adds up, so the text and the custom data stand side by
    // side. Outside such a pair, as with "b" below, setting text replaces everything.
    clip->Open();
    clip->SetAsText(u"a");
    clip->SetBuffer(custom, {1, 2, 3});
    clip->Close();
    EXPECT_EQ(clip->AsText(), u"a");
    EXPECT_EQ(clip->GetBuffer(custom), (std::vector<uint8_t>{1, 2, 3}));
    clip->SetAsText(u"b");
    EXPECT_FALSE(clip->HasFormat(custom));
    clip->Clear();
    EXPECT_EQ(clip->AsText(), u"");
}

TEST_F(MoreControlsTest, AFormReadFromItsTextHasItsControlsParentedAndLaidOut)
{
    // The reader makes controls from the class names in the text, so these must be registered
    // before it runs.
    RegisterControlClasses();
    TForm* form = new TForm(Application());
    const String text =
        u"object Viewer: TForm\n"
        u"  Left = 10\n  Top = 20\n  Width = 400\n  Height = 300\n  BorderStyle = bsNone\n"
        u"  object ToolBar: TPanel\n    Height = 37\n    Align = alTop\n"
        u"    object btnClose: TButton\n      Left = 80\n      Top = 6\n      Caption = '&Close'\n    end\n"
        u"    object Meter: TPanel\n      Width = 50\n      Align = alRight\n    end\n"
        u"  end\n"
        u"  object Box: TScrollBox\n    Align = alClient\n  end\n"
        u"end\n";
    ReadComponentFromText(text, form);
    // The form finds nested controls directly because it owns them all; the nesting in the text
    // decides only the parent.
    auto* toolBar = dynamic_cast<TPanel*>(form->FindComponent(u"ToolBar"));
    auto* close = dynamic_cast<TButton*>(form->FindComponent(u"btnClose"));
    auto* box = dynamic_cast<TScrollBox*>(form->FindComponent(u"Box"));
    ASSERT_NE(toolBar, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(close->Parent(), toolBar);
    EXPECT_EQ(close->Caption(), u"&Close");
    EXPECT_EQ(toolBar->BoundsRect(), Rect(0, 0, 400, 37));
    // The tool bar takes the top 37 pixels and the box what is left, down to 300.
    EXPECT_EQ(box->BoundsRect(), Rect(0, 37, 400, 300));
    auto* meter = dynamic_cast<TPanel*>(form->FindComponent(u"Meter"));
    ASSERT_NE(meter, nullptr);
    // The tool bar's bevel takes one pixel on each side, so the right edge is 399, the left 399 -
    // 50 = 349, and the height runs from 1 to 36.
    EXPECT_EQ(meter->BoundsRect(), Rect(349, 1, 399, 36));

    // Writing the form back must keep both the nested objects and the names of enumeration values
    // such as alClient.
    String written = WriteComponentToText(form);
    EXPECT_NE(written.find(u"object btnClose: TButton"), String::npos);
    EXPECT_NE(written.find(u"Align = alClient"), String::npos);
}
