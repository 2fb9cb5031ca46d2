// Total labels at their level, the line's brush left alone when nothing
// changed, the divider over the chunks of a stretching band, and labels
// letting go of a freed variable.
#include <algorithm>

#include "GraphicFixture.h"
#include "output/KivFileFormat.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekRichLabel.h"

using namespace graphic;

namespace {

// Builds one total that holds different amounts at two levels, so that the printed figure tells
// which level a label read. The group level ends with 3 and the detail level with 1 + 2 + 3 = 6.
class TotalLabelTest : public GraphicTest {
protected:
    TotalLabelTest()
    {
        GroupLevel = AddLevel(u"GroupLevel");
        DetailLevel = AddLevel(u"DetailLevel");
        // A label with AutoLevel on takes its level from the band, so this setting decides which
        // amount it prints.
        Band->SetUpdatelevel(GroupLevel);
        Value = Var(u"Value", dtypeFloat);
        Value->SetUpdateLevel(DetailLevel);
        Total = AddTotal(u"Amounts", Value, DetailLevel);
        // 1 and 2 in the group before, then 3 in this group: the group holds
        // 3, the detail level all three.
        Record(Value, Total, 1);
        Record(Value, Total, 2);
        // The reset clears the group level only. It has to come between the second and the third
        // amount, or both levels would hold the same sum and the tests could not tell them apart.
        Total->ResetAtlevel(GroupLevel);
        Record(Value, Total, 3);
    }

    // What the label prints, as text.
    std::string Printed(TVekTotalvarLabel* label)
    {
        // The mark is taken before printing, so records of earlier prints in the same test stay
        // out of the count.
        const int64_t mark = Mark();
        label->Print(Page, Band->Height());
        std::vector<std::string> texts;
        // The text may go out as a plain text record or as one bound to a rectangle, and both are
        // accepted.
        for (const TKivRecord& r : Since(mark))
            if (r.Id == krTextout || r.Id == krTextRect)
                texts.push_back(U8(r.Text));
        // Anything but exactly one text comes back as a count such as "(0 texts)", so a failed
        // comparison shows what went wrong and nothing is indexed out of range.
        return texts.size() == 1 ? texts[0] : "(" + std::to_string(texts.size()) + " texts)";
    }

    TVekLevel* GroupLevel = nullptr;
    TVekLevel* DetailLevel = nullptr;
    TVekExprVar* Value = nullptr;
    TVekTotalvar* Total = nullptr;
};

TEST_F(TotalLabelTest, ShowsTheTotalAtItsBandsLevelOrAtItsOwn)
{
    auto* label = Make<TVekTotalvarLabel>(10, 0, 100, 17);
    label->SetTotalVariable(Total);
    // Nothing has set a level on the label yet, so this one comes from the band.
    EXPECT_EQ(label->TotalLevel(), GroupLevel);
    EXPECT_EQ(Printed(label), "3.00");

    // A level of its own counts only with AutoLevel off.
    label->SetLevel(DetailLevel);
    // Still the group's 3, since the level just set is ignored while AutoLevel is on.
    EXPECT_EQ(Printed(label), "3.00");
    label->SetAutoLevel(false);
    EXPECT_EQ(label->TotalLevel(), DetailLevel);
    EXPECT_EQ(Printed(label), "6.00");

    // The detail level saw 1, 2 and 3, so the maximum and the count are both 3. The count is
    // printed with the same two decimals as an amount.
    label->SetTotalType(ttMax);
    EXPECT_EQ(Printed(label), "3.00");
    label->SetTotalType(ttCount);
    EXPECT_EQ(Printed(label), "3.00");
}

TEST_F(TotalLabelTest, IsRightAlignedAndNamesItsVariable)
{
    auto* label = Make<TVekTotalvarLabel>(10, 0, 100, 17);
    EXPECT_EQ(label->AlignHorizontal(), laRight);
    EXPECT_EQ(U8(label->DisplayText()), "Fill in variable.");
    // Without a variable the hint is not just shown in the designer, it is printed too.
    EXPECT_EQ(Printed(label), "Fill in variable.");
    label->SetTotalVariable(Total);
    EXPECT_EQ(U8(label->DisplayText()), "Amounts");

    // The right-aligned text stands at the label's right edge less the margin.
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto texts = Only(Since(mark), krTextout);
    ASSERT_EQ(texts.size(), 1u);
    // X is the anchor of right-aligned text, the point where the text ends: 10 + 100 - 2 puts it
    // 108 pixels right of the page position.
    EXPECT_EQ(texts[0].X, kPageX + 10 + 100 - 2);
}

// A line that counts the changes its settings announce.
class TCountingLine : public TVekLine {
public:
    explicit TCountingLine(TComponent* AOwner) : TVekLine(AOwner) {}
    void LabelChanged(TObject* Sender) override
    {
        // The change is counted first and then passed on, so the line still reacts to it as a
        // plain TVekLine would.
        ++Changes;
        TVekLine::LabelChanged(Sender);
    }
    int Changes = 0;
};

TEST_F(GraphicTest, ALinePrintedAgainAnnouncesNoChange)
{
    auto* line = Make<TCountingLine>(10, 3, 100, 17);
    line->Pen()->SetColor(clBlue);
    line->Print(Page, Band->Height());
    // The first print may still carry the pen's colour over to the brush, so counting starts after
    // it.
    line->Changes = 0;
    for (int i = 0; i < 3; ++i)
        line->Print(Page, Band->Height());
    EXPECT_EQ(line->Changes, 0) << "printing the same line again changes nothing";

    // A new pen colour reaches the fill at the next print, with one change.
    line->Pen()->SetColor(clRed);
    // Setting the pen colour can announce a change by itself. Clearing the counter afterwards
    // leaves only what the print announces.
    line->Changes = 0;
    const int64_t mark = Mark();
    line->Print(Page, Band->Height());
    EXPECT_EQ(line->Changes, 1);
    // The line is drawn as a filled rectangle, so the pen's colour has to arrive in the brush to
    // be seen.
    EXPECT_EQ(line->Brush()->Color(), clRed);
    EXPECT_EQ(Only(Since(mark), krFillRect).size(), 1u);
}

TEST_F(GraphicTest, ADividerRunsEveryChunkOfAStretchingBand)
{
    Band->SetStretch(true);
    // The height of 40 is what the divider's own height is checked against below.
    Band->SetBounds(0, 0, 600, 40);
    auto* memo = Make<TVekTextLabel>(10, 0, 200, 17);
    memo->SetWrapText(true);
    for (int i = 0; i < 160; ++i)
        memo->Lines()->Add(u"line " + IntToStr(i));
    auto* divider = Make<TVekVerticalDivider>(300, 0, 0, 0);
    // The divider was made with no size and takes it from the band: it starts at 1 and is 40 - 1 =
    // 39 high. Its width of 2 is one more than the single pixel it prints.
    EXPECT_EQ(divider->Top(), 1);
    EXPECT_EQ(divider->Height(), 39);
    EXPECT_EQ(divider->Width(), 2);

    // The lowest position a chunk may reach. Less the current position, it gives the height
    // offered to the band.
    const int bottom = Page->PageHeight() + Page->TopMarginPixels();
    struct Chunk {
        int Top;
        int Height;
        std::vector<TKivRecord> Fills;
    };
    std::vector<Chunk> chunks;
    Band->StartPrint();
    // The guard stops a band that never reports its end after ten chunks, so the test fails on the
    // count below and does not hang.
    for (int guard = 0; !Band->EndPrint() && guard < 10; ++guard) {
        const int64_t mark = Mark();
        const int top = Page->YPos();
        const int h = Band->PrintHeight(Page, bottom - top);
        std::vector<TKivRecord> fills;
        // The fills are narrowed to those starting at the divider's left edge, which keeps other
        // filled rectangles out.
        for (const TKivRecord& r : Only(Since(mark), krFillRect))
            if (r.Rect.left == kPageX + 300)
                fills.push_back(r);
        chunks.push_back({top, h, fills});
        Page->SetYPos(top + h);
        // A new page is taken only while something is left to print, so no empty page follows the
        // last chunk.
        if (!Band->EndPrint())
            NextPage();
    }
    Band->FinishedPrint();
    ASSERT_EQ(chunks.size(), 3u) << "160 memo lines need three pages";
    for (size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        ASSERT_EQ(chunks[i].Fills.size(), 1u);
        // The printed line starts at the chunk's very top, although the divider's Top is 1 in the
        // design, and it is as high as the chunk. That way the pieces cover the band without a
        // gap.
        EXPECT_EQ(chunks[i].Fills[0].Rect, Bounds(kPageX + 300, chunks[i].Top, 1, chunks[i].Height));
    }
    EXPECT_LT(chunks[2].Height, chunks[0].Height) << "the last chunk ends where the memo ends";
}

TEST_F(GraphicTest, ADividerNeverMakesItsBandTaller)
{
    Band->SetStretch(true);
    Make<TVekVerticalDivider>(300, 0, 0, 0);
    Band->StartPrint();
    // Far more height is offered than needed. With the divider as its only label the band keeps
    // its own height and is done after one step.
    EXPECT_EQ(Band->PrintHeight(Page, 500), Band->Height());
    EXPECT_TRUE(Band->EndPrint());
}

// Each label kind that names a variable lets go of it when it is freed.
TEST_F(GraphicTest, LabelsLetGoOfAFreedVariable)
{
    auto* check = Make<TVekCheckLabel>(0, 0, 12, 12);
    auto* image = Make<TVekImageLabel>(0, 0, 12, 12);
    auto* code = Make<TVekBarCodeLabel>(0, 0, 12, 12);
    auto* rich = Make<TVekRichTextLabel>(0, 0, 12, 12);
    auto* total = Make<TVekTotalvarLabel>(0, 0, 12, 12);
    TVekExprVar* var = Var(u"Memo1Var", dtypeMemo);
    auto* sum = new TVekTotalvar(Owner.get());
    auto* level = new TVekLevel(Owner.get());
    check->SetVariable(var);
    image->SetVariable(var);
    code->SetVariable(var);
    rich->SetVariable(var);
    total->SetTotalVariable(sum);
    total->SetLevel(level);
    // The rich-text label takes its caption from the variable's name, so letting go has to change
    // the caption as well as the pointer.
    EXPECT_EQ(U8(rich->Caption()), "Memo1Var");

    // The variables and the level go while the labels are still alive. A label that kept its
    // pointer would be left with a dangling one.
    var->Free();
    sum->Free();
    level->Free();
    EXPECT_EQ(check->Variable(), nullptr);
    EXPECT_EQ(image->Variable(), nullptr);
    EXPECT_EQ(code->Variable(), nullptr);
    EXPECT_EQ(rich->Variable(), nullptr);
    EXPECT_EQ(U8(rich->Caption()), "Fill in variable.");
    EXPECT_EQ(total->TotalVariable(), nullptr);
    EXPECT_EQ(total->Level(), nullptr);
}

}  // namespace
