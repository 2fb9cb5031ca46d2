// Rich-text labels: a text continued over three pages in character ranges
// that join up to the whole document, a line taller than any page printed
// anyway so that every page moves on, the text cut at the label's height
// when it does not stretch, and a label without a variable.
#include "GraphicFixture.h"
#include "output/KivFileFormat.h"
#include "output/KivRtfP.h"
#include "platform/textctl/RtfDocument.h"
#include "platform/textctl/RtfReader.h"
#include "report/VekRichLabel.h"

using namespace graphic;

namespace {

// Paragraphs enough for two and a half pages of a label 300 pixels wide.
std::string LongDocument()
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < 150; ++i)
        rtf += "Paragraph " + std::to_string(i) + " of the {\\b long} document.\\par ";
    rtf += "The end.}";
    return rtf;
}

String DocumentText(const std::vector<uint8_t>& bytes)
{
    TRtfDocument document;
    ReadRichText(bytes.data(), bytes.size(), document);
    return document.Text();
}

class RichLabelTest : public GraphicTest {
protected:
    TVekRichTextLabel* Rich(const std::string& rtf, int height = 60)
    {
        auto* label = Make<TVekRichTextLabel>(10, 5, 300, height);
        label->SetVariable(StreamVar(u"Memo1Var", dtypeMemo, rtf));
        return label;
    }

    struct Chunk {
        int Height;
        std::vector<TKivRecord> Drawn;
    };

    // The engine's part for a stretching band: chunk after chunk, each on a
    // page of its own, at most Pages of them.
    std::vector<Chunk> Stretch(int Pages)
    {
        Band->SetStretch(true);
        const int bottom = Page->PageHeight() + Page->TopMarginPixels();
        std::vector<Chunk> chunks;
        Band->StartPrint();
        for (int page = 0; page < Pages && !Band->EndPrint(); ++page) {
            const int64_t mark = Mark();
            const int h = Band->PrintHeight(Page, bottom - Page->YPos());
            chunks.push_back({h, Only(Since(mark), krRtfDraw)});
            if (!Band->EndPrint())
                NextPage();
        }
        Band->FinishedPrint();
        return chunks;
    }
};

TEST_F(RichLabelTest, ContinuesOverThreePagesAndTheRangesJoinUpToTheWholeText)
{
    const std::string rtf = LongDocument();
    auto* label = Rich(rtf);
    label->SetStretch(true);
    const auto chunks = Stretch(10);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_TRUE(Band->EndPrint());

    const std::vector<uint8_t> bytes(rtf.begin(), rtf.end());
    const String whole = DocumentText(bytes);
    String joined;
    int next = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        ASSERT_EQ(chunks[i].Drawn.size(), 1u);
        const TKivRecord& r = chunks[i].Drawn[0];
        EXPECT_EQ(r.Block, bytes) << "each piece carries the whole text";
        EXPECT_EQ(r.StartPos, next) << "each piece starts where the last one stopped";
        ASSERT_GT(r.EndPos, r.StartPos);
        joined += DocumentText(r.Block).substr(r.StartPos, r.EndPos - r.StartPos);
        next = r.EndPos;
        // Inside the label's margins: 2 at the sides, continued pieces one
        // pixel below the top of the band's chunk.
        EXPECT_EQ(r.Rect.left, kPageX + 10 + 2);
        EXPECT_EQ(r.Rect.right, kPageX + 10 + 300 - 2);
        EXPECT_EQ(r.Rect.top, kPageY + (i == 0 ? 5 : 1) + 2);
    }
    EXPECT_EQ(U8(joined), U8(whole.substr(0, joined.size())));
    EXPECT_EQ(next, label->RtfDraw()->TextLength()) << "the last piece ends where the text ends";
    EXPECT_GE(chunks[0].Height, 5 + 60);
    EXPECT_LT(chunks[2].Height, chunks[0].Height);
}

TEST_F(RichLabelTest, ALineTallerThanAnEmptyPagePrintsAnywaySoEveryPageMovesOn)
{
    // 1200 points is far taller than the page.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0{\\fs2400 Big}\\par\\fs20 small\\par after}";
    auto* label = Rich(rtf);
    label->SetStretch(true);
    const int bottom = Page->PageHeight() + Page->TopMarginPixels();
    const auto chunks = Stretch(8);
    ASSERT_TRUE(Band->EndPrint()) << "the run comes to an end";
    // Each letter of "Big" is wider than the label, so each is a line of
    // its own, taller than the page: one page each, then the rest.
    ASSERT_EQ(chunks.size(), 4u);
    int next = 0;
    for (const Chunk& chunk : chunks) {
        ASSERT_EQ(chunk.Drawn.size(), 1u) << "every page prints a piece";
        EXPECT_EQ(chunk.Drawn[0].StartPos, next);
        EXPECT_GT(chunk.Drawn[0].EndPos, next);
        next = chunk.Drawn[0].EndPos;
        EXPECT_LE(chunk.Height, bottom - kPageY) << "the piece takes the rest of the page, no more";
    }
    EXPECT_EQ(next, label->RtfDraw()->TextLength());
    const String whole = DocumentText(std::vector<uint8_t>(rtf.begin(), rtf.end()));
    const TKivRecord& first = chunks.front().Drawn[0];
    EXPECT_EQ(U8(whole.substr(first.StartPos, first.EndPos - first.StartPos)), "B");
}

TEST_F(RichLabelTest, ALineTallerThanWhatIsLeftOfAPageWaitsForTheNextPage)
{
    // 200 points: a line taller than the 150 pixels left of this page.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0{\\fs400 Hi}\\par\\fs20 after}";
    auto* label = Rich(rtf);
    label->SetStretch(true);
    // Something printed above the band on this page already.
    Page->SetLastPagePos(kPageY - 200);
    Page->SetYPos(Page->PageHeight() + Page->TopMarginPixels() - 150);
    const auto chunks = Stretch(8);
    ASSERT_TRUE(Band->EndPrint());
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_TRUE(chunks[0].Drawn.empty()) << "the tall line does not hang over the bottom of the page";
    ASSERT_EQ(chunks[1].Drawn.size(), 1u);
    EXPECT_EQ(chunks[1].Drawn[0].StartPos, 0);
    EXPECT_EQ(chunks[1].Drawn[0].EndPos, label->RtfDraw()->TextLength());
}

TEST_F(RichLabelTest, AFixedLabelIsCutAtItsHeightLessTheMargins)
{
    auto* label = Rich(LongDocument());
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_TRUE(label->EndPrint());
    const auto drawn = Only(Since(mark), krRtfDraw);
    ASSERT_EQ(drawn.size(), 1u);
    // 2 pixels of margin above the text, 2 and the bottom margin of 20 below.
    const int top = kPageY + 5;
    EXPECT_EQ(drawn[0].Rect, (TRect{kPageX + 12, top + 2, kPageX + 10 + 300 - 2, top + 60 - 22}));
    EXPECT_EQ(drawn[0].StartPos, 0);
    EXPECT_GT(drawn[0].EndPos, 0);
    EXPECT_LT(drawn[0].EndPos, label->RtfDraw()->TextLength()) << "only what fits the label";

    // Not stretching in a stretching band either: one chunk, the label's height.
    const auto chunks = Stretch(5);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].Height, 5 + 60);
}

TEST_F(RichLabelTest, WithoutAVariableItEndsAtOnceOrPrintsItsFrame)
{
    auto* label = Make<TVekRichTextLabel>(10, 5, 300, 60);
    EXPECT_EQ(U8(label->DisplayText()), "Fill in variable.");
    label->SetStretch(true);
    label->SetBorderType(btSingle);
    const int64_t mark = Mark();
    const auto chunks = Stretch(5);
    ASSERT_EQ(chunks.size(), 1u);
    const auto drawn = Since(mark);
    EXPECT_TRUE(Only(drawn, krRtfDraw).empty());
    for (const TKivRecord& r : Only(drawn, krFillRect))
        EXPECT_NE(r.Rect.left, kPageX + 10) << "no frame of the label";
    EXPECT_TRUE(label->EndPrint());

    label->SetStretch(false);
    const int64_t fixed = Mark();
    label->Print(Page, Band->Height());
    const auto records = Since(fixed);
    EXPECT_TRUE(Only(records, krRtfDraw).empty());
    EXPECT_EQ(Only(records, krFillRect).size(), 4u) << "the frame";
}

}  // namespace
