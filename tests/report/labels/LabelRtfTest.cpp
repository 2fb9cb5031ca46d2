// Labels in rich-text output, driven row by row as a band writes them: the
// tab stop of each label in its row, memos one line per row with a tab stop
// per tab part, labels that take no part.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "LabelFixture.h"
#include "report/VekRtf.h"

using namespace labels;

namespace {

// Runs labels through the rich-text path one row at a time and checks the bytes each row adds to
// an output file. Rows starts the labels, lets each one write its tab stop and then its text, and
// cuts the row's body out of the stream by byte position. The tests make labels on the fixture's
// band, pass them to Rows and search the returned strings for control words and captions. The
// output file stands in a temporary folder that the fixture makes and removes.
class LabelRtfTest : public LabelTest {
protected:
    LabelRtfTest()
    {
        // mkdtemp rewrites the X's in place, so the path has to be a mutable string; it becomes
        // Folder only once the directory exists.
        std::string templ = (std::filesystem::temp_directory_path() / "kivlabels.XXXXXX").string();
        if (mkdtemp(templ.data()))
            Folder = templ;
        Rtf = std::make_unique<TVekRtfFile>(S(Folder + "/out.rtf"));
        Page->SetOutputType(otRichText);
    }
    ~LabelRtfTest() override
    {
        // The file object goes before the folder it was opened in. A removal that fails is
        // ignored, not thrown out of the destructor.
        Rtf.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // Writes rows until every label has ended, as a band does; the body of
    // each row, without the paragraph end.
    std::vector<std::string> Rows(const std::vector<TVekLabel*>& labels, int limit = 10)
    {
        for (TVekLabel* label : labels)
            label->StartPrint();
        std::vector<std::string> rows;
        // The limit stops a label that never ends from hanging the test.
        for (int row = 0; row < limit; ++row) {
            const size_t start = Rtf->Stream()->Bytes().size();
            // Two passes over the labels, so that all tab stops of a row stand before its first
            // text.
            for (TVekLabel* label : labels)
                label->PrintTab(Page, Rtf.get(), row);
            for (TVekLabel* label : labels)
                label->PrintRtf(Page, Rtf.get(), row);
            const auto& bytes = Rtf->Stream()->Bytes();
            rows.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
            // The paragraph end is written after the row was copied and before the next start is
            // taken, so it lands in neither row and an empty row compares equal to "".
            Rtf->NewParagraph();
            bool ended = true;
            // The &= does not short-circuit: each label is asked in each row, even after one has
            // said it is not done.
            for (TVekLabel* label : labels)
                ended &= label->EndPrint();
            if (ended)
                break;
        }
        return rows;
    }

    static bool Has(const std::string& row, const std::string& part) { return row.find(part) != std::string::npos; }

    std::string Folder;
    std::unique_ptr<TVekRtfFile> Rtf;
};

TEST_F(LabelRtfTest, EachLabelWritesItsTabStopAndTextInItsOwnRow)
{
    // 96 pixels per inch: an inch is 1440 twips.
    auto* left = Make<TVekTextLabel>(96, 0, 96, 17);
    left->SetCaption(u"Alpha");
    auto* right = Make<TVekTextLabel>(192, 0, 96, 17);
    right->SetCaption(u"Beta");
    right->SetAlignHorizontal(laRight);
    right->SetRow(2);
    auto* centre = Make<TVekTextLabel>(0, 0, 96, 17);
    centre->SetCaption(u"Gamma");
    centre->SetAlignHorizontal(laCenter);

    const auto rows = Rows({left, right, centre});
    ASSERT_EQ(rows.size(), 3u) << "a label in row 2 makes three rows";
    // A pixel is 15 twips: the left edge 96 gives 1440, and the middle of the centred label, 48,
    // gives 720.
    EXPECT_TRUE(Has(rows[0], "\\tx1440 "));
    EXPECT_TRUE(Has(rows[0], "\\tqc\\tx720 "));
    EXPECT_TRUE(Has(rows[0], "\\tab "));
    EXPECT_TRUE(Has(rows[0], "Alpha"));
    EXPECT_TRUE(Has(rows[0], "Gamma"));
    EXPECT_FALSE(Has(rows[0], "Beta"));
    EXPECT_EQ(rows[1], "") << "an empty middle row";
    // The right edge is 192 + 96 = 288 pixels, and 288 * 15 = 4320.
    EXPECT_TRUE(Has(rows[2], "\\tqr\\tx4320 "));
    EXPECT_TRUE(Has(rows[2], "Beta"));
}

TEST_F(LabelRtfTest, AThreeLineMemoFillsThreeRowsWithATabStopForEachTabPart)
{
    auto* memo = Make<TVekTextLabel>(0, 0, 300, 17);
    memo->SetWrapText(true);
    memo->SetRow(1);
    for (const char16_t* line : {u"one", u"two\tthree", u"four"})
        memo->Lines()->Add(line);

    const auto rows = Rows({memo});
    // Row 0 stays empty because the memo starts in row 1; its three lines fill rows 1 to 3.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "");
    EXPECT_TRUE(Has(rows[1], "one"));
    EXPECT_TRUE(Has(rows[2], "two"));
    EXPECT_TRUE(Has(rows[2], "three"));
    EXPECT_TRUE(Has(rows[3], "four"));

    auto count = [](const std::string& row, const std::string& part) {
        int n = 0;
        for (size_t at = row.find(part); at != std::string::npos; at = row.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(rows[1], "\\tx"), 1);
    EXPECT_EQ(count(rows[2], "\\tx"), 2) << "two words split at a tab";
    EXPECT_EQ(count(rows[2], "\\tab "), 2);
    // Left aligned: the anchor (Left + 1) plus the margin, then the next half-inch stop.
    EXPECT_TRUE(Has(rows[2], "\\tx45 "));
    // At 15 twips a pixel, (0 + 1 + 2) * 15 = 45, and half an inch more is 45 + 720 = 765.
    EXPECT_TRUE(Has(rows[2], "\\tx765 "));
    EXPECT_TRUE(memo->EndPrint());
}

TEST_F(LabelRtfTest, ALabelOutOfRichTextWritesNothingAndEndsAtOnce)
{
    auto* shown = Make<TVekTextLabel>(0, 0, 96, 17);
    shown->SetCaption(u"Shown");
    auto* left_out = Make<TVekTextLabel>(96, 0, 96, 17);
    left_out->SetCaption(u"Left out");
    left_out->SetRtfPrint(false);
    // Were this row counted, the labels would need four rows.
    left_out->SetRow(3);

    const auto rows = Rows({shown, left_out});
    ASSERT_EQ(rows.size(), 1u) << "the label with RtfPrint off ends in row 0";
    EXPECT_FALSE(Has(rows[0], "Left out"));
    EXPECT_FALSE(Has(rows[0], "\\tx1440"));
}

TEST_F(LabelRtfTest, TheTabIsWrittenWithoutUnderlineAndTheTextWithIt)
{
    auto* label = Make<TVekTextLabel>(0, 0, 96, 17);
    label->SetCaption(u"Underlined");
    label->Font()->SetStyle(TFontStyles{fsUnderline});
    const auto rows = Rows({label});
    ASSERT_EQ(rows.size(), 1u);
    const size_t tab = rows[0].find("\\tab ");
    const size_t ul = rows[0].find("\\ul");
    ASSERT_NE(tab, std::string::npos);
    ASSERT_NE(ul, std::string::npos);
    EXPECT_LT(tab, ul);
    EXPECT_LT(ul, rows[0].find("Underlined"));
}

}  // namespace
