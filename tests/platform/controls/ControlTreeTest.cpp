// Parents, the refusal of a parent, aligned layout, font and colour
// propagation, scaling that a control may refuse.
#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A panel that will not sit on a scroll box.
class TPickyPanel : public TPanel {
public:
    using TPanel::TPanel;
    // The check stands before the inherited call, so Abort leaves while both the old and the new
    // parent are still untouched. A null parent fails the cast and goes through to TPanel.
    void SetParent(TWinControl* parent) override
    {
        if (dynamic_cast<TScrollBox*>(parent))
            Abort();
        TPanel::SetParent(parent);
    }
};

// Counts the notifications a control receives.
class TCountingPanel : public TPanel {
public:
    using TPanel::TPanel;
    int FontChanges = 0;
    int ParentFontChanges = 0;
    // Each message is counted and then passed on. Without the inherited call the panel would not
    // react to its parent's font, and its children would not hear of the change.
    void Dispatch(TMessage& message) override
    {
        if (message.Msg == CM_FONTCHANGED)
            ++FontChanges;
        if (message.Msg == CM_PARENTFONTCHANGED)
            ++ParentFontChanges;
        TPanel::Dispatch(message);
    }
};

class TFixedSizeLabel : public TLabel {
public:
    using TLabel::TLabel;
    // Overriding this with an empty body keeps both position and size when a parent scales its
    // children.
    void ChangeScale(int, int) override {}
};

}  // namespace

using ControlTreeTest = ControlsTest;

TEST_F(ControlTreeTest, RefusedParentLeavesTheOldParentAndBothChildLists)
{
    TForm* form = NewForm();
    TPanel* home = new TPanel(form);
    home->SetParent(form);
    TScrollBox* box = new TScrollBox(form);
    box->SetParent(form);
    TPanel* other = new TPanel(form);
    other->SetParent(form);
    TPickyPanel* picky = new TPickyPanel(form);
    picky->SetParent(home);

    // Abort raises EAbort, which must reach the caller instead of being swallowed by SetParent.
    EXPECT_THROW(picky->SetParent(box), EAbort);
    EXPECT_EQ(picky->Parent(), home);
    EXPECT_EQ(home->ControlCount(), 1);
    EXPECT_EQ(box->ControlCount(), 0);

    // A move after the refusal shows that the failed attempt left nothing behind that blocks the
    // next one.
    picky->SetParent(other);
    EXPECT_EQ(picky->Parent(), other);
    EXPECT_EQ(home->ControlCount(), 0);
    ASSERT_EQ(other->ControlCount(), 1);
    EXPECT_EQ(other->Controls(0), picky);
}

TEST_F(ControlTreeTest, AControlCannotParentItsOwnAncestor)
{
    TForm* form = NewForm();
    TPanel* outer = new TPanel(form);
    outer->SetParent(form);
    TPanel* inner = new TPanel(form);
    inner->SetParent(outer);
    // Accepting this would close a loop, with each panel the parent of the other and neither
    // reachable from the form.
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
    EXPECT_EQ(outer->Parent(), form);
}

TEST_F(ControlTreeTest, FreeingAParentFreesItsChildrenWhoeverOwnsThem)
{
    TForm* form = NewForm();
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    TLabel* label = new TLabel(nullptr);  // no owner: only the parent ends it
    label->SetParent(panel);
    TButton* button = new TButton(form);
    button->SetParent(panel);
    int before = form->ComponentCount();
    panel->Free();
    // The two are the panel and the button. The label has no owner and was never in the form's
    // count, although it is freed as well.
    EXPECT_EQ(form->ComponentCount(), before - 2);
    EXPECT_EQ(form->ControlCount(), 0);
}

struct AlignCase {
    const char* Name;
    TAlign Align;
    // Only the size across the edge counts: alTop keeps its height of 20 and is stretched to the
    // host's width, so the 5s in the table are overwritten.
    int Width, Height;
    TRect Expected;
};

TEST_F(ControlTreeTest, AlignedChildrenShareTheClientAreaInTheFrameworksOrder)
{
    // Added in a scrambled order: the layout goes top, bottom, left, right, client.
    const std::vector<AlignCase> cases = {
        {"client", alClient, 5, 5, Rect(30, 20, 160, 90)},
        {"right", alRight, 40, 5, Rect(160, 20, 200, 90)},
        {"top", alTop, 5, 20, Rect(0, 0, 200, 20)},
        {"left", alLeft, 30, 5, Rect(0, 20, 30, 90)},
        {"bottom", alBottom, 5, 10, Rect(0, 90, 200, 100)},
    };
    TForm* form = NewForm();
    TPanel* host = new TPanel(form);
    // A bevel would take room from each edge; without it the children share the full 200 by 100.
    host->SetBevelOuter(bvNone);
    host->SetParent(form);
    host->SetBounds(0, 0, 200, 100);
    std::vector<TControl*> children;
    for (const AlignCase& c : cases) {
        TPanel* child = new TPanel(form);
        child->SetBounds(0, 0, c.Width, c.Height);
        child->SetAlign(c.Align);
        child->SetParent(host);
        children.push_back(child);
    }
    // Top takes 0 to 20 and bottom 90 to 100 over the full width. Left and right then get 0 to 30
    // and 160 to 200 of the height between them, and client keeps the rest, 30 to 160 across.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(children[i]->BoundsRect(), cases[i].Expected) << cases[i].Name;

    // Resizing the host lays them out again; a hidden one gives its room back.
    children[2]->SetVisible(false);
    host->SetBounds(0, 0, 300, 200);
    // The indexes follow the table: 2 is top, 0 client, 4 bottom. With top hidden, client starts
    // at 0 and ends at 190, above the bottom panel, and at 260, where the 40 wide right panel
    // begins.
    EXPECT_EQ(children[0]->BoundsRect(), Rect(30, 0, 260, 190));
    EXPECT_EQ(children[4]->BoundsRect(), Rect(0, 190, 300, 200));
}

TEST_F(ControlTreeTest, TopAlignedChildrenStackInTheOrderOfTheirTops)
{
    TForm* form = NewForm();
    TPanel* host = new TPanel(form);
    host->SetBevelOuter(bvNone);
    host->SetParent(form);
    host->SetBounds(0, 0, 100, 100);
    // Laid out together, by the tops they were given; the one placed later
    // in the list goes first when its top is higher.
    host->DisableAlign();
    TPanel* lower = new TPanel(form);
    lower->SetBounds(0, 50, 10, 15);
    lower->SetAlign(alTop);
    lower->SetParent(host);
    TPanel* upper = new TPanel(form);
    upper->SetBounds(0, 5, 10, 25);
    upper->SetAlign(alTop);
    upper->SetParent(host);
    // This runs the layout held back since DisableAlign, with both tops still as given: 5 goes
    // before 50, so upper lands at 0 and lower below its height of 25. Without the pause, lower
    // would have been moved to 0 as soon as it was added.
    host->EnableAlign();
    EXPECT_EQ(upper->Top(), 0);
    EXPECT_EQ(lower->Top(), 25);
    // A bevel takes room from every edge.
    host->SetBevelOuter(bvRaised);
    host->SetBevelWidth(2);
    // The 2 pixel bevel moves the start to 2 and the right edge to 98, and the height of 25 ends
    // at 27.
    EXPECT_EQ(upper->BoundsRect(), Rect(2, 2, 98, 27));
    // A newcomer is placed by the top it was given: below the others here.
    TPanel* late = new TPanel(form);
    late->SetBounds(0, 60, 10, 5);
    late->SetAlign(alTop);
    late->SetParent(host);
    EXPECT_EQ(late->Top(), 2 + 25 + 15);
}

TEST_F(ControlTreeTest, FontChangesReachChildrenThatFollowTheirParent)
{
    TForm* form = NewForm();
    TCountingPanel* panel = new TCountingPanel(form);
    panel->SetParent(form);
    TLabel* follower = new TLabel(form);
    follower->SetParent(panel);
    TLabel* own = new TLabel(form);
    own->SetParent(panel);
    // Changing a control's own font ends its following of the parent, which the next check relies
    // on.
    own->Font()->SetName(u"Courier New");
    EXPECT_FALSE(own->ParentFont());
    // Giving the panel a parent may already have sent notifications, so counting starts afresh
    // here.
    panel->FontChanges = panel->ParentFontChanges = 0;

    form->Font()->SetName(u"Arial");
    form->Font()->SetHeight(-16);

    EXPECT_EQ(panel->Font()->Name(), u"Arial");
    EXPECT_EQ(follower->Font()->Height(), -16);
    EXPECT_TRUE(follower->ParentFont());
    EXPECT_TRUE(panel->ParentFont());
    EXPECT_EQ(own->Font()->Name(), u"Courier New");
    // At least one is asked for, so the two font changes may be announced once, twice or more
    // often.
    EXPECT_GE(panel->ParentFontChanges, 1);
    EXPECT_GE(panel->FontChanges, 1);

    // Following again takes over the parent's current font at once, without waiting for its next
    // change.
    own->SetParentFont(true);
    EXPECT_EQ(own->Font()->Name(), u"Arial");
    EXPECT_EQ(own->Font()->Height(), -16);
}

TEST_F(ControlTreeTest, AChildTakesItsNewParentsFontAndColourWhenItFollowsThem)
{
    TForm* form = NewForm();
    TPanel* a = new TPanel(form);
    a->SetParent(form);
    a->Font()->SetHeight(-20);
    a->SetColor(clRed);
    TLabel* label = new TLabel(form);
    label->SetParent(a);
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_EQ(label->Color(), clRed);
    a->SetColor(clBlue);
    EXPECT_EQ(label->Color(), clBlue);
    EXPECT_TRUE(label->ParentColor());
    // A colour of its own ends the following, so the green set next does not reach the label.
    label->SetColor(clYellow);
    a->SetColor(clGreen);
    EXPECT_EQ(label->Color(), clYellow);
}

TEST_F(ControlTreeTest, ScalingCanBeRefusedByOneControl)
{
    TForm* form = NewForm(400, 300);
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 100, 50);
    TFixedSizeLabel* fixed = new TFixedSizeLabel(form);
    // Auto-sizing could change the bounds by itself, and the test could then not tell that from
    // scaling.
    fixed->SetAutoSize(false);
    fixed->SetParent(panel);
    fixed->SetBounds(4, 4, 40, 20);
    form->ScaleBy(3, 2);
    // The factor is 3/2: the left and top go from 10 to 15, the width from 100 to 150 and the
    // height from 50 to 75, hence the edges 165 and 90.
    EXPECT_EQ(panel->BoundsRect(), Rect(15, 15, 165, 90));
    EXPECT_EQ(fixed->BoundsRect(), Rect(4, 4, 44, 24));
}

TEST_F(ControlTreeTest, NamingAControlSetsACaptionThatStillEqualsTheOldName)
{
    TForm* form = NewForm();
    TButton* button = new TButton(form);
    button->SetName(u"Button1");
    EXPECT_EQ(button->Caption(), u"Button1");
    button->SetCaption(u"&Go");
    // The caption no longer equals the old name Button1, so it counts as chosen by hand and
    // survives the renaming.
    button->SetName(u"GoButton");
    EXPECT_EQ(button->Caption(), u"&Go");
}

TEST_F(ControlTreeTest, ClientAndScreenCoordinatesGoThroughTheParents)
{
    TForm* form = NewForm();
    // Without a border or title bar the form's client area begins at its own corner, which keeps
    // the sums below simple.
    form->SetBorderStyle(bsNone);
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 30, 100, 100);
    TLabel* label = new TLabel(form);
    label->SetParent(panel);
    label->SetBounds(5, 6, 10, 10);
    // Across it is 1 in the label, plus 5 in the panel, plus 20 in the form, and down it is 2 + 6
    // + 30. The remaining 100 both ways is the form's place on the screen.
    EXPECT_EQ(label->ClientToScreen(Point(1, 2)), Point(126, 138));
    EXPECT_EQ(label->ScreenToClient(Point(126, 138)), Point(1, 2));
}
