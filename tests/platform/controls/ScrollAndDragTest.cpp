// Scroll ranges from the children and scroll messages; drag and drop from a
// list box onto a panel; list box hit testing; button groups.
#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

// Sets up a borderless 200 by 100 scroll box around a 300 by 50 panel. The content is wider than
// the box but not taller, so each test starts with a horizontal bar showing, no vertical bar, and
// position 0. Changing any of these sizes changes the numbers expected in all the tests below.
class ScrollBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Form = NewForm(500, 400);
        Box = new TScrollBox(Form);
        // With no border the client area is the full 200 by 100, less only what the bars take.
        Box->SetBorderStyle(bsNone);
        Box->SetParent(Form);
        Box->SetBounds(0, 0, 200, 100);
        // One line step moves by this amount, which gives the 24 and 48 in the message test.
        Box->HorzScrollBar()->SetIncrement(24);
        Wide = new TPanel(Form);
        Wide->SetParent(Box);
        Wide->SetBounds(0, 0, 300, 50);
    }
    TForm* Form = nullptr;
    TScrollBox* Box = nullptr;
    TPanel* Wide = nullptr;
};

TEST_F(ScrollBoxTest, RangesFollowTheChildrenAndBarsTakeRoomFromTheClientArea)
{
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 300);
    EXPECT_EQ(Box->VertScrollBar()->Range(), 50);
    EXPECT_TRUE(Box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(Box->VertScrollBar()->IsScrollBarVisible());
    // The horizontal bar takes its height from the client area. What remains is still tall enough
    // for the 50 pixel panel, so it does not bring in the vertical bar.
    EXPECT_EQ(Box->ClientRect(), Rect(0, 0, 200, 100 - ScrollBarSize));

    TPanel* low = new TPanel(Form);
    // The bounds are set before the parent, so the box meets the child at its final place. Its
    // bottom edge, 150 + 40 = 190, becomes the vertical range.
    low->SetBounds(0, 150, 10, 40);
    low->SetParent(Box);
    EXPECT_EQ(Box->VertScrollBar()->Range(), 190);
    EXPECT_TRUE(Box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(Box->ClientRect(), Rect(0, 0, 200 - ScrollBarSize, 100 - ScrollBarSize));
    // The furthest position is the range less the visible width. The new vertical bar narrows the
    // view, so the box can now scroll further sideways than the 100 it could before.
    EXPECT_EQ(Box->HorzScrollBar()->MaxPosition(), 300 - (200 - ScrollBarSize));

    // Client-aligned children do not count; right-aligned ones add their width.
    TPanel* filler = new TPanel(Form);
    // A client-aligned child takes its size from the box, so counting it would make the range
    // depend on the view it is meant to measure.
    filler->SetAlign(alClient);
    filler->SetParent(Box);
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 300);
    TPanel* side = new TPanel(Form);
    side->SetBounds(0, 0, 30, 10);
    side->SetAlign(alRight);
    side->SetParent(Box);
    // The right-aligned panel's 30 pixels are added to the 300 of the wide panel, wherever the
    // alignment has placed it.
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 330);
    side->Free();
    // Taking the parent away is enough to drop a child from the ranges: 190 falls back to the 50
    // of the wide panel. The form still owns the panel until it is freed below.
    low->SetParent(nullptr);
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 300);
    EXPECT_EQ(Box->VertScrollBar()->Range(), 50);
    low->Free();
}

TEST_F(ScrollBoxTest, ScrollMessagesMoveThePositionAndTheChildren)
{
    // One message and the position expected after it. Thumb matters for the two thumb codes and is
    // zero for the others.
    struct Case {
        int Code;
        int Thumb;
        int Position;
    };
    // The full width of 200 is visible here because the 50 pixel content needs no vertical bar.
    const int max = 300 - 200;
    // The rows build on each other, so their order matters. From 24 a page down would pass the end
    // and stops at 100, and a thumb position of 2000 is cut to 100 as well. The SB_THUMBTRACK row
    // asks for 10 but leaves the position at 100: the box does not follow the thumb while it is
    // still being dragged. The last line up gives 100 - 24 = 76.
    const std::vector<Case> cases = {
        {SB_LINEDOWN, 0, 24}, {SB_LINEDOWN, 0, 48}, {SB_LINEUP, 0, 24},   {SB_PAGEDOWN, 0, max},
        {SB_PAGEUP, 0, 0},    {SB_THUMBPOSITION, 2000, max},            {SB_THUMBTRACK, 10, max},
        {SB_TOP, 0, 0},       {SB_BOTTOM, 0, max},                      {SB_LINEUP, 0, max - 24},
    };
    for (const Case& c : cases) {
        Box->Perform(WM_HSCROLL, MakeWParam(c.Code, c.Thumb), 0);
        EXPECT_EQ(Box->HorzScrollBar()->Position(), c.Position) << "code " << c.Code;
        // Scrolling moves the child itself. The panel began at 0, so its left edge is the position
        // negated.
        EXPECT_EQ(Wide->Left(), -c.Position) << "code " << c.Code;
    }
    // The range stays what the content is, whatever the position.
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 300);
}

TEST_F(ScrollBoxTest, PostedScrollMessagesArriveThroughTheHandle)
{
    PostMessage(Box->Handle(), WM_HSCROLL, MakeWParam(SB_LINEDOWN, 0), 0);
    // A posted message waits in the queue, so nothing has moved until the messages are processed.
    EXPECT_EQ(Box->HorzScrollBar()->Position(), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Box->HorzScrollBar()->Position(), 24);
}

TEST_F(ScrollBoxTest, HiddenScrollBarsDoNotScroll)
{
    // The content is still wider than the box, but a bar made invisible takes no room and the
    // client area has its full height again.
    Box->HorzScrollBar()->SetVisible(false);
    EXPECT_FALSE(Box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(Box->ClientRect(), Rect(0, 0, 200, 100));
}

// Drags from a list box to a panel and records what the handlers are told. The panel accepts only
// the list as source, and only while AcceptDrops is true. The counters tell a handler that never
// ran from one that was given null.
class DragDropTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Form = NewForm(500, 300);
        Form->SetBorderStyle(bsNone);
        List = new TListBox(Form);
        List->SetParent(Form);
        List->SetBounds(10, 10, 120, 100);
        List->SetDragMode(dmAutomatic);
        List->SetMultiSelect(true);
        for (const char16_t* item : {u"Name", u"Amount", u"Date"})
            List->Items()->Add(item);
        Target = new TPanel(Form);
        Target->SetParent(Form);
        Target->SetBounds(200, 20, 150, 150);
        // The answer goes back through accept each time the handler runs, so a test can change
        // AcceptDrops in the middle of a drag.
        Target->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState state, bool& accept) {
            States.push_back(state);
            accept = AcceptDrops && source == List;
        };
        Target->OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
            DropSource = source;
            Drop = Point(x, y);
            ++Drops;
        };
        // The end is reported to the source of the drag, not to the panel, and carries the target
        // that took the drop.
        List->OnEndDrag = [this](TObject*, TObject* target, int, int) { EndTarget = target; ++Ends; };
        Form->Show();
    }

    // Presses on the list's second item, moves over the panel and lets go there.
    void DragOntoTarget(int panelX, int panelY)
    {
        SendMouse(List, WM_LBUTTONDOWN, 10, 20);
        // The mouse messages go to the list throughout, so the panel point is turned into list
        // coordinates. For panel point (30, 40) this gives 200 - 10 + 30 = 220 and 20 - 10 + 40 =
        // 50.
        int x = Target->Left() - List->Left() + panelX;
        int y = Target->Top() - List->Top() + panelY;
        // Moving 30 pixels from the press, still inside the list, is far enough to start the drag.
        SendMouse(List, WM_MOUSEMOVE, 40, 22, {ssLeft});
        SendMouse(List, WM_MOUSEMOVE, x, y, {ssLeft});
        // The second move over the panel brings a dsDragMove after the dsDragEnter, and puts the
        // drop one pixel right of panelX.
        SendMouse(List, WM_MOUSEMOVE, x + 1, y, {ssLeft});
        SendMouse(List, WM_LBUTTONUP, x + 1, y);
    }

    TForm* Form = nullptr;
    TListBox* List = nullptr;
    TPanel* Target = nullptr;
    bool AcceptDrops = true;
    std::vector<TDragState> States;
    TObject* DropSource = nullptr;
    TPoint Drop;
    int Drops = 0;
    TObject* EndTarget = nullptr;
    int Ends = 0;
};

TEST_F(DragDropTest, AnItemDraggedFromAListBoxIsDroppedOnThePanelInPanelCoordinates)
{
    DragOntoTarget(30, 40);
    EXPECT_EQ(Drops, 1);
    EXPECT_EQ(DropSource, List);
    // The extra pixel of the last move makes 30 into 31. The list coordinates of the message were
    // 221 and 50.
    EXPECT_EQ(Drop, Point(31, 40));
    EXPECT_EQ(EndTarget, Target);
    EXPECT_EQ(Ends, 1);
    ASSERT_GE(States.size(), 2u);
    EXPECT_EQ(States.front(), dsDragEnter);
    // The drop itself adds no further drag-over state, so the last one seen is still the move.
    EXPECT_EQ(States.back(), dsDragMove);
    // The press selects the item under it even though it goes on to become a drag.
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_FALSE(Dragging());
}

TEST_F(DragDropTest, ARefusedDropEndsTheDragWithoutATarget)
{
    AcceptDrops = false;
    DragOntoTarget(30, 40);
    EXPECT_EQ(Drops, 0);
    // EndTarget is null from the start, so this count is what proves that the end handler ran.
    EXPECT_EQ(Ends, 1);
    EXPECT_EQ(EndTarget, nullptr);
}

TEST_F(DragDropTest, AClickWithoutMovementIsNoDrag)
{
    int clicks = 0;
    List->OnClick = [&](TObject*) { ++clicks; };
    SendMouse(List, WM_LBUTTONDOWN, 10, 3);
    // One pixel each way is too little to start a drag, so the press and release still count as a
    // click.
    SendMouse(List, WM_MOUSEMOVE, 11, 4, {ssLeft});
    SendMouse(List, WM_LBUTTONUP, 11, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Ends, 0);
    EXPECT_FALSE(Dragging());
}

TEST_F(DragDropTest, ADragMessageNotOfTheRunningDragIsIgnored)
{
    // No drag is running, so the number matches no drag record and must be ignored, not used as a
    // pointer to one.
    Target->Perform(CM_DRAG, dmDragDrop, 12345);
    EXPECT_EQ(Drops, 0);
    TMessage forged{CM_DRAG, dmDragDrop, 0, 0};
    EXPECT_EQ(DragRecordOf(forged), nullptr);
}

TEST_F(DragDropTest, TheDragCursorShowsWhetherTheTargetAccepts)
{
    EXPECT_EQ(DragCursorShown(), crDefault);
    SendMouse(List, WM_LBUTTONDOWN, 10, 20);
    SendMouse(List, WM_MOUSEMOVE, 40, 22, {ssLeft});
    EXPECT_EQ(DragCursorShown(), crNoDrop);  // over the list itself
    // List point (195, 30) is panel point (5, 20), which is inside the panel.
    SendMouse(List, WM_MOUSEMOVE, Target->Left() - List->Left() + 5, 30, {ssLeft});
    EXPECT_EQ(DragCursorShown(), crDrag);
    AcceptDrops = false;
    // One more move makes the panel answer again, now with a refusal.
    SendMouse(List, WM_MOUSEMOVE, Target->Left() - List->Left() + 6, 30, {ssLeft});
    EXPECT_EQ(DragCursorShown(), crNoDrop);
    // No button release follows, so the drag is ended here and does not run on into the next test.
    CancelDrag();
    EXPECT_FALSE(Dragging());
}

TEST_F(DragDropTest, FreeingTheTargetDuringTheDragLeavesNothingDangling)
{
    SendMouse(List, WM_LBUTTONDOWN, 10, 20);
    SendMouse(List, WM_MOUSEMOVE, Target->Left() - List->Left() + 5, 30, {ssLeft});
    ASSERT_TRUE(Dragging());
    Target->Free();
    // This is form point (310, 40), where the freed panel used to be, so a drag that still held
    // the old target would reach it here. The fixture's Target pointer is not cleared and must not
    // be used from here on.
    SendMouse(List, WM_MOUSEMOVE, 300, 30, {ssLeft});
    SendMouse(List, WM_LBUTTONUP, 300, 30);
    EXPECT_EQ(Drops, 0);
    EXPECT_FALSE(Dragging());
}

// Existing decides the answer where there is no item: -1 when true, the item count when false.
struct ItemAtCase {
    int Columns;
    TPoint Pos;
    bool Existing;
    int Expected;
};

TEST_F(ControlsTest, ListBoxItemAtPosFollowsRowsAndColumns)
{
    TForm* form = NewForm();
    TListBox* list = new TListBox(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 90, 30);
    // At 10 pixels a row the 30 pixel height holds three rows. With three columns, each is 30
    // pixels wide and filled from top to bottom: items 0 to 2, then 3 to 5, then 6.
    list->SetItemHeight(10);
    for (int i = 0; i < 7; ++i)
        list->Items()->Add(u"item " + IntToStr(i));
    // Point (35, 5) is column 1, row 0, so item 3. Point (65, 15) is column 2, row 1, which would
    // be item 7, one past the last. In a single column, y 75 gives row 7 and misses in the same
    // way.
    const std::vector<ItemAtCase> cases = {
        {0, Point(5, 5), true, 0},   {0, Point(5, 25), true, 2},  {0, Point(5, 75), true, -1},
        {0, Point(95, 5), false, 7}, {3, Point(5, 15), true, 1},  {3, Point(35, 5), true, 3},
        {3, Point(65, 5), true, 6},  {3, Point(65, 15), true, -1}, {3, Point(65, 15), false, 7},
    };
    for (const ItemAtCase& c : cases) {
        list->SetColumns(c.Columns);
        EXPECT_EQ(list->ItemAtPos(c.Pos, c.Existing), c.Expected)
            << "columns " << c.Columns << " at " << c.Pos.x << "," << c.Pos.y;
    }
}

TEST_F(ControlsTest, SpeedButtonsOfAGroupExcludeEachOther)
{
    TForm* form = NewForm();
    auto make = [&](int group) {
        TSpeedButton* b = new TSpeedButton(form);
        b->SetParent(form);
        b->SetGroupIndex(group);
        return b;
    };
    TSpeedButton* horiz = make(1);
    TSpeedButton* vert = make(1);
    TSpeedButton* other = make(2);
    TSpeedButton* plain = make(0);
    horiz->SetDown(true);
    other->SetDown(true);
    // The click releases the other button of group 1 and leaves group 2 alone.
    vert->Click();
    EXPECT_TRUE(vert->Down());
    EXPECT_FALSE(horiz->Down());
    EXPECT_TRUE(other->Down());
    vert->Click();  // without AllowAllUp one stays down
    EXPECT_TRUE(vert->Down());
    // Group 0 means no group, and a button outside a group cannot be held down.
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
}

TEST_F(ControlsTest, RadioButtonsOnOneParentExcludeEachOtherAndCheckBoxesClick)
{
    TForm* form = NewForm();
    TGroupBox* group = new TGroupBox(form);
    group->SetParent(form);
    TRadioButton* all = new TRadioButton(form);
    all->SetParent(group);
    TRadioButton* pages = new TRadioButton(form);
    pages->SetParent(group);
    int pageClicks = 0;
    pages->OnClick = [&](TObject*) { ++pageClicks; };
    // Starting with the other button checked shows that the click on pages also clears its
    // neighbour.
    all->SetChecked(true);
    SendMouse(pages, WM_LBUTTONDOWN, 2, 2);
    SendMouse(pages, WM_LBUTTONUP, 2, 2);
    EXPECT_TRUE(pages->Checked());
    EXPECT_FALSE(all->Checked());
    EXPECT_EQ(pageClicks, 1);

    TCheckBox* box = new TCheckBox(form);
    box->SetParent(form);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    SendMouse(box, WM_LBUTTONDOWN, 2, 2);
    SendMouse(box, WM_LBUTTONUP, 2, 2);
    EXPECT_FALSE(box->Checked());
    // Setting Checked in code counts as a click too, so there is one from SetChecked and one from
    // the mouse.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, AComboBoxChoiceRunsOnChangeButSettingTheIndexDoesNot)
{
    TForm* form = NewForm();
    TComboBox* combo = new TComboBox(form);
    combo->SetParent(form);
    for (const char16_t* item : {u"200%", u"100%", u"Whole Page"})
        combo->Items()->Add(item);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // Setting the index updates the text silently, while SelectItem acts as the user's choice and
    // runs OnChange.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), u"Whole Page");
    EXPECT_EQ(changes, 0);
    combo->SelectItem(0);
    EXPECT_EQ(combo->Text(), u"200%");
    EXPECT_EQ(changes, 1);
    combo->Items()->Clear();
    // Clearing the items also drops the choice, which was item 0.
    EXPECT_EQ(combo->ItemIndex(), -1);
}
