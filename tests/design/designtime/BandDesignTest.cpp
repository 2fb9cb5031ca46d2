// A band in the designer: what it paints, what follows when it is sized,
// the rulers' cross-hairs over it, variables dragged onto it from the label
// tool, and a copied text label turned into a variable label.
#include "DesignFixture.h"

#include "platform/classes/Reader.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/ComponentRef.h"
#include "report/VekCtrlShapes.h"

namespace designtime {
namespace {

using BandDesignTest = DesignTest;

// The band painted alone.
struct TBandPicture : TPicture {
    // The base class has made DC by the time the body runs. The picture has the band's size and is
    // painted at 0, 0, so its pixels are the band's own coordinates. It is painted once, so a
    // later change to the band needs a new picture.
    explicit TBandPicture(TVekBand* band) : TPicture(band->Width(), band->Height()) { band->PaintTo(DC, 0, 0); }
};

// Right and bottom are exclusive: 100, 4, 300, 16 covers 200 * 12 = 2400 pixels.
int BlackIn(const TPicture& picture, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += picture.Black(x, y) ? 1 : 0;
    return n;
}

TEST_F(BandDesignTest, AShadeCoversTheWholeBandAndNoShadeNothing)
{
    TVekBand* detail = DropReport(u"VekReport1")->Page()->Detail();
    {
        TBandPicture plain(detail);
        EXPECT_EQ(BlackIn(plain, 100, 4, 300, 16), 0);
    }
    detail->SetShade(spMedium);
    TBandPicture shaded(detail);
    // Of the 2400 pixels, more than 240 and fewer than 1200 have to be black.
    const int black = BlackIn(shaded, 100, 4, 300, 16);
    EXPECT_GT(black, 200 * 12 / 10) << "a medium shade darkens part of every cell";
    EXPECT_LT(black, 200 * 12 / 2) << "and leaves most of it light";
    EXPECT_GT(BlackIn(shaded, 2, 2, 10, 10), 0) << "from the band's corner";
    EXPECT_GT(BlackIn(shaded, 880, 10, 890, 18), 0) << "to its far end";
}

TEST_F(BandDesignTest, ADottedLineMarksTheEndOfThePrintableWidth)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    // 8.5 inches less two margins of 0.5 leave 7.5 inches, and 7.5 * 96 = 720.
    ASSERT_EQ(page->PageWidth(), 720) << "Letter with half-inch margins at 96 pixels per inch";
    TVekBand* band = page->PageHead();
    TBandPicture picture(band);
    // A single column of 16 pixels, rows 2 to 17; a solid line would give 16.
    const int onLine = BlackIn(picture, 720, 2, 721, 18);
    EXPECT_GT(onLine, 4);
    EXPECT_LT(onLine, 16) << "dotted, not solid";
    // The 20 columns before the line and the 19 after it are blank, so the line is one pixel wide
    // and in column 720 exactly.
    EXPECT_EQ(BlackIn(picture, 700, 2, 720, 18) + BlackIn(picture, 721, 2, 740, 18), 0);
}

TEST_F(BandDesignTest, SizingABandSizesItsDividersAndLaysThePageOutAgain)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    TVekBand* detail = page->Detail();
    auto* divider = new TVekVerticalDivider(Form);
    divider->SetName(u"Divider1");
    divider->SetParent(detail);
    divider->SetBounds(100, 0, 2, detail->Height());
    // Taken before the band grows, to measure how far the foot is pushed down.
    const int footTop = page->PageFoot()->Top();
    // The divider was given the band's full height of 20 and has already been cut to 20 - 1 = 19.
    ASSERT_EQ(divider->Height(), 19);
    detail->SetHeight(60);
    EXPECT_EQ(divider->Height(), 59) << "a divider spans its band below the band's top pixel";
    // The band grew from 20 to 60, and what lies below it moves by the difference.
    EXPECT_EQ(page->PageFoot()->Top(), footTop + 40);
    // The band's head sits directly under the band, so it has to follow the new bottom edge.
    EXPECT_EQ(HeadOf(detail)->Top(), detail->Top() + 60);
}

TEST_F(BandDesignTest, TheMouseOverABandMovesBothCrossHairs)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekBand* detail = report->Page()->Detail();
    TTestDesign* design = DesignOf(report);
    // The hit test carries the mouse position in the band's client pixels, packed into the second
    // parameter, so no real mouse is needed.
    detail->Perform(CM_DESIGNHITTEST, 0, MakeLParam(12, 5));
    ASSERT_EQ(design->Hairs.size(), 1u);
    EXPECT_EQ(design->Hairs[0].x, 12) << "across in the band's pixels";
    EXPECT_EQ(design->Hairs[0].y, detail->Top() + 5) << "down in the page's";
    // The test designer's RulerXY both records the point and hands it to the rulers; these two
    // lines check the second half.
    EXPECT_EQ(design->TopRuler->CrossHairPosition(), 12);
    EXPECT_EQ(design->LeftRuler->CrossHairPosition(), detail->Top() + 5);
}

// A tool window beside the designed form with a list to drag from.
class DropTest : public BandDesignTest {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the form and the designer that the report is
        // dropped into.
        BandDesignTest::SetUp();
        Report = DropReport(u"VekReport1");
        Form->Show();
        Tool = new TForm(nullptr);
        // The form ends at 1000 across, so a tool window starting at 1200 does not cover the band.
        Tool->SetBounds(1200, 0, 200, 300);
        Variables = new TListBox(Tool);
        Variables->SetParent(Tool);
        Variables->SetBounds(0, 0, 150, 200);
        Other = new TListBox(Tool);
        Other->SetParent(Tool);
        Other->SetBounds(0, 200, 150, 60);
        Tool->Show();
        // With no list set, VekDropOK refuses every source; a test that wants drops accepted sets
        // the list itself.
        DesignOf(Report)->VariableList = nullptr;
    }
    void TearDown() override
    {
        // A drag started with drop false is still running here, and it has to end before its
        // source list is freed with Tool.
        CancelDrag();
        Tool->Free();
        BandDesignTest::TearDown();
    }

    // Drags from the list to the point of the band and lets go there.
    void DragOnto(TListBox* from, TVekBand* band, TPoint at, bool drop)
    {
        // True starts the drag at once, without waiting for the mouse to travel some distance.
        from->BeginDrag(true);
        // The mouse messages go to the list the drag started from, so the band's point is
        // converted to the screen and from there into that list's own coordinates.
        const TPoint local = from->ScreenToClient(band->ClientToScreen(at));
        from->Perform(WM_MOUSEMOVE, 0, MakeLParam(local.x, local.y));
        // Read while the drag is still on, because letting go ends it and the cursor with it.
        Cursor = DragCursorShown();
        if (drop)
            from->Perform(WM_LBUTTONUP, 0, MakeLParam(local.x, local.y));
    }

    TVekReport* Report = nullptr;
    TForm* Tool = nullptr;
    TListBox* Variables = nullptr;
    TListBox* Other = nullptr;
    TCursor Cursor = crDefault;
};

TEST_F(DropTest, AVariableDroppedOnABandLandsWhereItWasDropped)
{
    TTestDesign* design = DesignOf(Report);
    design->VariableList = Variables;
    TVekBand* detail = Report->Page()->Detail();
    DragOnto(Variables, detail, TPoint{140, 6}, true);
    EXPECT_NE(Cursor, crNoDrop);
    // A band without labels has no list at all, so the pointer is checked before the size.
    ASSERT_NE(detail->Labels(), nullptr);
    ASSERT_EQ(detail->Labels()->size(), 1u);
    TVekLabel* label = detail->Labels()->front();
    // The test designer places the label at the x and y it is handed, so this shows that the band
    // passes on its own coordinates.
    EXPECT_EQ(label->Left(), 140);
    EXPECT_EQ(label->Top(), 6);
    ASSERT_FALSE(design->Hairs.empty()) << "the rulers follow the drag";
    // The drag may report several points; the last one is where it was dropped.
    EXPECT_EQ(design->Hairs.back().x, 140);
    EXPECT_EQ(design->Hairs.back().y, detail->Top() + 6);
}

TEST_F(DropTest, AnythingElseIsRefusedAndDropsNothing)
{
    DesignOf(Report)->VariableList = Variables;
    TVekBand* detail = Report->Page()->Detail();
    // Other is a list box of the same class in the same window: what counts is which object is
    // dragged, not its kind.
    DragOnto(Other, detail, TPoint{140, 6}, true);
    EXPECT_EQ(Cursor, crNoDrop);
    EXPECT_EQ(detail->Labels(), nullptr);
    EXPECT_TRUE(DesignOf(Report)->Hairs.empty());
}

TEST_F(DropTest, WithoutTheLabelToolNothingIsAccepted)
{
    // SetUp left VariableList null, so even the list that the first drop test accepts is refused.
    TVekBand* detail = Report->Page()->Detail();
    DragOnto(Variables, detail, TPoint{140, 6}, true);
    EXPECT_EQ(Cursor, crNoDrop);
    EXPECT_EQ(detail->Labels(), nullptr);
}

// --- A copied text label --------------------------------------------------------------------

class CopyLabelTest : public BandDesignTest {
protected:
    void SetUp() override
    {
        BandDesignTest::SetUp();
        Detail = DropReport(u"VekReport1")->Page()->Detail();
    }
    TVekTextLabel* Text(const String& name)
    {
        auto* label = new TVekTextLabel(Form);
        label->SetName(name);
        label->SetParent(Detail);
        label->SetCaption(u"Customer");
        label->SetBounds(10, 2, 80, 16);
        return label;
    }
    // Copying leaves the class name as it was and posts a message to rewrite it, so the queue has
    // to run before the clipboard is read.
    std::string Copy(std::initializer_list<TPersistent*> labels)
    {
        Designer.SetSelections(TDesignerSelections(labels));
        Designer.CopySelection();
        Application()->ProcessMessages();
        return U8(Clipboard()->AsText());
    }
    TVekBand* Detail = nullptr;
};

TEST_F(CopyLabelTest, ACopiedTextLabelPastesAsAVariableLabel)
{
    Text(u"VekTextLabel1");
    const std::string text = Copy({Form->FindComponent(u"VekTextLabel1")});
    EXPECT_NE(text.find("object VekTextLabel1: TVekvarlabel"), std::string::npos) << text;
    EXPECT_EQ(text.find("TVekTextLabel"), std::string::npos) << text;
    EXPECT_NE(text.find("Caption = 'Customer'"), std::string::npos) << "the label's properties stay";

    // Read back onto a band, the text makes a variable label with the copied settings.
    const String form = u"object Pasted: TForm\n object R: TVekReport\n object P: TVekGrouppage\n object B: TVekBand\n" +
                        Clipboard()->AsText() + u"end\n end\n end\nend\n";
    // The copied object is wrapped in a form, report, page and band, and the four closing ends
    // match those. It is read without an owner, so the test frees the root, and the label goes
    // with it.
    TComponent* pasted = ReadComponentFromText(form, nullptr);
    // The cast fails for a label that is still a text label, so this checks the class and not just
    // the name.
    auto* label = dynamic_cast<TVekvarlabel*>(pasted->FindComponent(u"VekTextLabel1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(U8(label->Caption()), "Customer");
    EXPECT_EQ(label->Left(), 10);
    pasted->Free();
}

TEST_F(CopyLabelTest, TwoCopiedLabelsAreEachRewritten)
{
    TVekTextLabel* first = Text(u"Label1");
    TVekTextLabel* second = Text(u"Label10");
    // Label1 is the start of Label10, so rewriting the one must neither hit nor skip the other.
    // Each label has its own message, and both work on the same clipboard text.
    const std::string text = Copy({first, second});
    EXPECT_NE(text.find("object Label1: TVekvarlabel"), std::string::npos) << text;
    EXPECT_NE(text.find("object Label10: TVekvarlabel"), std::string::npos) << text;
    EXPECT_EQ(text.find("TVekTextLabel"), std::string::npos) << text;
}

TEST_F(CopyLabelTest, ALabelWhoseNameEndsAnotherLabelsNameLeavesThatOneAlone)
{
    Text(u"Label1");
    // Copied elsewhere: a label whose name ends in this form's Label1.
    const String copied = u"object SubLabel1: TVekTextLabel\n  Caption = 'Other'\nend\n";
    // The text contains "Label1: TVekTextLabel" as the tail of SubLabel1's line, so a plain search
    // for this form's label would find it.
    Clipboard()->SetAsText(copied);
    // Saving writes every text label, and each asks its band to look.
    Designer.SaveToText();
    // Runs the messages that saving posted; the clipboard has to come through them unchanged.
    Application()->ProcessMessages();
    EXPECT_EQ(Clipboard()->AsText(), copied);
}

TEST_F(CopyLabelTest, ALabelFreedBeforeItsMessageIsIgnored)
{
    TVekTextLabel* label = Text(u"VekTextLabel1");
    Designer.SelectComponent(label);
    Designer.CopySelection();
    // Taken between the copy and the queue, so it holds the text before any rewriting.
    const String copied = Clipboard()->AsText();
    // The label is gone while its message still waits, so the handler must find out that the
    // component no longer exists before it uses it.
    Designer.DeleteSelection();
    Application()->ProcessMessages();
    EXPECT_EQ(Clipboard()->AsText(), copied);
    EXPECT_NE(U8(copied).find("object VekTextLabel1: TVekTextLabel"), std::string::npos);
}

TEST_F(CopyLabelTest, AClipboardWithoutTheLabelStaysAsItIs)
{
    TVekTextLabel* label = Text(u"VekTextLabel1");
    const String other = u"just some text";
    Clipboard()->SetAsText(other);
    // Posted by hand, since nothing was copied: the label is alive, but the clipboard does not
    // mention it.
    PostMessage(Detail->Handle(), UM_MODIFYLABEL, 0, ComponentToParam(label));
    Application()->ProcessMessages();
    EXPECT_EQ(Clipboard()->AsText(), other);
}

}  // namespace
}  // namespace designtime
