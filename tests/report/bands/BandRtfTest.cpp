// A band written as rows of a rich-text document: rows by the labels' Row,
// paragraph ends, the page break of a NewPage band, anchor order, borders,
// and a row loop that always ends, also when an event hides a label or a
// label can never end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "BandFixture.h"
#include "report/VekRtf.h"

using namespace bands;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Counts hits that do not overlap, as each search goes on behind the previous hit. The text
// searched for must not be empty, or the position would never move on.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each test writes into a real document in a temporary folder of its own. Start marks where the
// part under test begins in the stream, and Written returns everything from there on.
class BandRtfTest : public BandTest {
protected:
    BandRtfTest()
    {
        // mkdtemp replaces the six X characters in place, so it needs a buffer it may write to and
        // not a constant.
        std::string templ = (std::filesystem::temp_directory_path() / "kivbands.XXXXXX").string();
        if (mkdtemp(templ.data()))
            Folder = templ;
        Rtf = std::make_unique<TVekRtfFile>(S((std::filesystem::path(Folder) / "out.rtf").string()));
        // Taken after the file object is built, so whatever its constructor put into the stream
        // stays out of Written.
        Start = Rtf->Stream()->Size();
    }

    ~BandRtfTest() override
    {
        // The file object goes first, so that it is finished with its folder before the folder is
        // removed.
        Rtf.reset();
        // The form with an error code does not report a failed removal by an exception, which must
        // not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // What the band wrote into the document body.
    std::string Written() const
    {
        // The memory is asked for anew at each call, since a stream may move its buffer as it
        // grows. The caller gets a copy that later printing does not change.
        const auto* bytes = static_cast<const char*>(Rtf->Stream()->Memory());
        return std::string(bytes + Start, bytes + Rtf->Stream()->Size());
    }

    // All these labels share top and size. Only left, which sets the order within a row, and row,
    // which picks the paragraph, differ.
    TVekLabel* Text(TVekBand* band, const String& caption, int left, int row = 0)
    {
        auto* label = MakeLabel<TVekLabel>(band, left, 0, 60, 17);
        label->SetCaption(caption);
        label->SetRow(row);
        return label;
    }

    std::string Folder;
    std::unique_ptr<TVekRtfFile> Rtf;
    int64_t Start = 0;
};

// No label has row 1, yet it must still become a paragraph, or the text of row 2 would move up.
TEST_F(BandRtfTest, LabelsInRowsZeroAndTwoMakeThreeParagraphsTheMiddleOneEmpty)
{
    TVekBand* band = MakeBand(20);
    Text(band, u"First", 10, 0);
    Text(band, u"Third", 10, 2);
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    // The space at the end keeps the paragraph starts, pard, out of the count of paragraph ends.
    EXPECT_EQ(Count(body, "\\par "), 3);
    EXPECT_EQ(Count(body, "\\pard"), 3);
    EXPECT_LT(body.find("First"), body.find("Third"));
    // The second paragraph holds no text between its start and its end.
    const size_t second = body.find("\\pard", body.find("\\par ", body.find("First")));
    const size_t secondEnd = body.find("\\par ", second);
    EXPECT_THAT(body.substr(second, secondEnd - second), Not(HasSubstr("Third")));
    // PrintRtf goes through the whole print by itself, so the band has ended without a StartPrint
    // from the test.
    EXPECT_TRUE(band->EndPrint());
    EXPECT_FALSE(band->BandState().Contains(bsPrinting));
}

TEST_F(BandRtfTest, ABandOfHeightZeroWritesItsRowsWithoutParagraphEnds)
{
    TVekBand* band = MakeBand(0);
    Text(band, u"A", 10, 0);
    Text(band, u"B", 10, 1);
    band->PrintRtf(Page, Rtf.get());
    EXPECT_EQ(Count(Written(), "\\par "), 0);
    // Both rows are still started, and only their ends are left out.
    EXPECT_EQ(Count(Written(), "\\pard"), 2);
}

TEST_F(BandRtfTest, ANewPageBandBreaksOnceBeforeItsFirstRowExceptAtTheStart)
{
    TVekBand* band = MakeBand(20);
    band->SetNewPage(true);
    Text(band, u"Row0", 10, 0);
    Text(band, u"Row1", 10, 1);
    Page->SetFirstNewPage(true);
    band->PrintRtf(Page, Rtf.get());
    EXPECT_EQ(Count(Written(), "\\page"), 0);

    Page->SetFirstNewPage(false);
    // Moves the mark behind the first print, so the count below sees the second print alone.
    Start = Rtf->Stream()->Size();
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    // One break for two rows: it belongs to the band and not to each row.
    EXPECT_EQ(Count(body, "\\page"), 1);
    EXPECT_LT(body.find("\\page"), body.find("Row0"));
    // The request is used up, so it does not carry over to what is written next.
    EXPECT_FALSE(Rtf->PageBreak());
}

TEST_F(BandRtfTest, LabelsAreWrittenByTheirAnchorAndEqualAnchorsKeepTheirOrder)
{
    TVekBand* band = MakeBand(20);
    // Added first but expected last, which shows that the order comes from the anchors and not
    // from adding.
    Text(band, u"Right", 300);
    TVekLabel* centred = Text(band, u"Centre", 170);  // anchor 170 + 30 = 200
    centred->SetAlignHorizontal(laCenter);
    Text(band, u"Left", 10);
    Text(band, u"AlsoAt200", 200);
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    EXPECT_LT(body.find("Left"), body.find("Centre"));
    // Both anchors are 200, so the label added first must stay in front.
    EXPECT_LT(body.find("Centre"), body.find("AlsoAt200"));
    EXPECT_LT(body.find("AlsoAt200"), body.find("Right"));
}

struct BorderCase {
    const char* Name;
    TVekBorderType Border;
    // The words expected in the body. Where a case gives none, the test checks that no border is
    // written.
    const char* Words;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.Name; }

class BandRtfBorderTest : public BandRtfTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BandRtfBorderTest, TheBandsBorderBordersItsParagraphs)
{
    TVekBand* band = MakeBand(20);
    band->SetBorderType(GetParam().Border);
    Text(band, u"Boxed", 10);
    band->PrintRtf(Page, Rtf.get());
    if (*GetParam().Words)
        EXPECT_THAT(Written(), HasSubstr(GetParam().Words));
    else
        EXPECT_THAT(Written(), Not(HasSubstr("\\brdrs")));
    // The border is switched off again after the band, so it does not reach later paragraphs.
    EXPECT_FALSE(Rtf->Border());
}

// Single and Small are written with the same words, while UnderLine puts a border only at the
// bottom.
INSTANTIATE_TEST_SUITE_P(Cases, BandRtfBorderTest,
                         ::testing::Values(BorderCase{"None", btNone, ""},
                                           BorderCase{"Single", btSingle, "\\box\\brdrs "},
                                           BorderCase{"Small", btSmall, "\\box\\brdrs "},
                                           BorderCase{"UnderLine", btUnderLine, "\\brdrb\\brdrs "}),
                         [](const ::testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.Name); });

TEST_F(BandRtfTest, ALabelHiddenByTheBandsEventEndsAtOnceAndTheRowsStop)
{
    TVekBand* band = MakeBand(20);
    Text(band, u"Shown", 10);
    TVekLabel* hidden = Text(band, u"Hidden", 100);
    // The event comes before the labels start, so hiding the label here still takes effect in this
    // print.
    band->OnBeforePrint = [hidden](TVekBand*) { hidden->SetIsVisible(false); };
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    EXPECT_THAT(body, HasSubstr("Shown"));
    EXPECT_THAT(body, Not(HasSubstr("Hidden")));
    // The label saw the event before it started, so it ended with the rest.
    EXPECT_TRUE(hidden->EndPrint());
    // A label that never ended would have kept the loop asking for further rows.
    EXPECT_EQ(Count(body, "\\par "), 1);
}

TEST_F(BandRtfTest, LabelsThatCanNeverEndStopTheRowsAfterTheLastRowAnyLabelHas)
{
    TVekBand* band = MakeBand(20);
    Text(band, u"Row0", 10, 0);
    // Agrees when its print starts and refuses ever after, so it never ends.
    TVekLabel* fickle = Text(band, u"Fickle", 100, 2);
    int asked = 0;
    // The counter is 0 only at the first question, so the answer is true once and false from then
    // on.
    fickle->LabelPrintWhen = [&asked](TVekLabel*, bool& result) { result = asked++ == 0; };
    // A negative row matches no row.
    Text(band, u"Nowhere", 200, -1);
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    // The highest row of a label is 2, so the loop writes rows 0, 1 and 2 and then stops, although
    // one label has not printed.
    EXPECT_EQ(Count(body, "\\par "), 3);
    EXPECT_THAT(body, Not(HasSubstr("Fickle")));
    EXPECT_THAT(body, Not(HasSubstr("Nowhere")));
    EXPECT_TRUE(band->EndPrint());
}

TEST_F(BandRtfTest, ABandThatMayNotPrintWritesNothingAndEnds)
{
    TVekBand* band = MakeBand(20);
    Text(band, u"Never", 10);
    band->SetVisible(false);
    band->PrintRtf(Page, Rtf.get());
    // Not even an empty paragraph is left behind.
    EXPECT_EQ(Written(), "");
    EXPECT_TRUE(band->EndPrint());
}

TEST_F(BandRtfTest, AMemoLabelFillsOneRowPerLineFromItsRow)
{
    TVekBand* band = MakeBand(20);
    Text(band, u"Top", 10, 0);
    auto* memo = MakeLabel<TVekTextLabel>(band, 100, 0, 300, 17);
    memo->SetWrapText(true);
    // The three lines fall into rows 1, 2 and 3. With the label in row 0 this makes the four
    // paragraphs counted below.
    memo->SetRow(1);
    memo->SetCaption(u"one\r\ntwo\r\nthree");
    band->PrintRtf(Page, Rtf.get());
    const std::string body = Written();
    EXPECT_EQ(Count(body, "\\par "), 4);
    EXPECT_LT(body.find("one"), body.find("two"));
    EXPECT_LT(body.find("two"), body.find("three"));
}

}  // namespace
