// The page's lists, parent rule, removal, delete guard, naming, form
// streaming and geometry.
#include "PageFixture.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"

namespace pagetest {
namespace {

using PageStructureTest = PageTest;

TEST_F(PageStructureTest, InsertingTwiceKeepsOneEntryAndTheLastRemovalFreesTheList)
{
    // The level gets no parent here, so the list changes through the direct Insert and Remove
    // calls alone. An empty list is a null pointer, not a list of size zero.
    auto* level = new TVekLevel(Form);
    EXPECT_EQ(Page->Levels(), nullptr);
    Page->InsertLevel(level);
    Page->InsertLevel(level);
    ASSERT_NE(Page->Levels(), nullptr);
    EXPECT_EQ(Page->Levels()->size(), 1u);
    Page->RemoveLevel(level);
    EXPECT_EQ(Page->Levels(), nullptr);
    // Removing from a list that is not there does nothing.
    Page->RemoveLevel(level);
    EXPECT_EQ(Page->Levels(), nullptr);
}

TEST_F(PageStructureTest, ATotalVariableIsListedTwiceAndLeavesBothLists)
{
    // Setting the parent is what registers a variable. Both kinds enter VarList, and the total
    // also enters TotalVars, hence two entries there and one here.
    auto* total = new TVekTotalvar(Form);
    total->SetParent(Page);
    auto* plain = new TVekExprVar(Form);
    plain->SetParent(Page);
    ASSERT_NE(Page->VarList(), nullptr);
    EXPECT_EQ(Page->VarList()->size(), 2u);
    ASSERT_NE(Page->TotalVars(), nullptr);
    EXPECT_EQ(Page->TotalVars()->size(), 1u);
    // Freeing the total empties TotalVars, which becomes null, while the plain variable keeps
    // VarList alive with one entry.
    total->Free();
    EXPECT_EQ(Page->TotalVars(), nullptr);
    EXPECT_EQ(Page->VarList()->size(), 1u);
}

TEST_F(PageStructureTest, AFreedBandLeavesEveryListAndItsMainBandSlot)
{
    TVekBand* detail = AddBand(u"Detail", 20);
    Page->SetDetail(detail);
    // A sub band is listed in SubBands and detail fills a main band slot. Freeing both must clear
    // the slot and leave Bands null as well.
    auto* sub = AddBand<TVekSubBand>(u"Sub", 20);
    EXPECT_EQ(U8(sub->Caption()), " ");
    ASSERT_NE(Page->SubBands(), nullptr);
    sub->Free();
    EXPECT_EQ(Page->SubBands(), nullptr);
    detail->Free();
    EXPECT_EQ(Page->Detail(), nullptr);
    EXPECT_EQ(Page->Bands(), nullptr);
}

TEST_F(PageStructureTest, OnlyAReportIsAcceptedAsParent)
{
    // Any control that is not a report would serve as the wrong parent. The refusal has to leave
    // the old parent in place, as the next check shows.
    auto* panel = new TForm(Form);
    EXPECT_THROW(Page->SetParent(panel), EAbort);
    EXPECT_EQ(Page->Parent(), Report);
    // Null is accepted and takes the page out of its report, whose page list then becomes null.
    // Setting the report again restores the link from both sides.
    Page->SetParent(nullptr);
    EXPECT_EQ(Report->Pages(), nullptr);
    EXPECT_EQ(Report->Page(), nullptr);
    Page->SetParent(Report);
    EXPECT_EQ(Report->Page(), Page);
    EXPECT_EQ(Page->Report(), Report);
}

TEST_F(PageStructureTest, TheDataSourceGoesWhenItIsFreed)
{
    auto* data = new TMemoryDataSet(Form);
    auto* source = new TDataSource(Form);
    source->SetDataSet(data);
    Page->SetDataSource(source);
    EXPECT_EQ(Page->DataSet(), data);
    // Only the source is freed here; the data set lives on, yet the page loses it because it was
    // reached through the source.
    source->Free();
    EXPECT_EQ(Page->DataSource(), nullptr);
    EXPECT_EQ(Page->DataSet(), nullptr);
    // The page can also hold a data set directly, without a source, and that link has to clear
    // itself when the data set is freed.
    Page->SetDataSet(data);
    EXPECT_EQ(Page->DataSet(), data);
    data->Free();
    EXPECT_EQ(Page->DataSet(), nullptr);
}

TEST_F(PageStructureTest, WhileDesignedThePageRefusesToBeDeletedWithoutAllowDelete)
{
    Form->SetDesigning(true);
    // A try block instead of EXPECT_THROW, because the text of the message is checked too.
    try {
        Page->Free();
        FAIL() << "the page was deleted";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "You cannot delete this Group Page");
    }
    // The refused Free must leave the page whole and still listed in its report.
    EXPECT_EQ(Report->Page(), Page);
    EXPECT_FALSE(Page->OkDelete());
    // SafeDelete gets past the guard that stopped Free. Page must not be used after this line.
    Page->SafeDelete();
    EXPECT_EQ(Report->Page(), nullptr);
    // Design mode ends before TearDown frees the form and the components still on it.
    Form->SetDesigning(false);
}

TEST_F(PageStructureTest, SetOrderNamesThePage)
{
    // The name is derived from the order, which starts at 0, so setting the order is enough to
    // rename the page.
    EXPECT_EQ(U8(Page->PageName()), "Page: 0");
    Page->SetOrder(3);
    EXPECT_EQ(U8(Page->PageName()), "Page: 3");
}

TEST_F(PageStructureTest, VarUsedFindsLabelsTotalsAndGroups)
{
    auto* var = new TVekExprVar(Form);
    var->SetParent(Page);
    EXPECT_FALSE(Page->VarUsed(var));
    auto* total = new TVekTotalvar(Form);
    total->SetParent(Page);
    total->SetVariable(var);
    EXPECT_TRUE(Page->VarUsed(var));
    // The total lets go of the variable first, so that the group alone can make the second answer
    // true.
    total->SetVariable(nullptr);
    auto* group = new TVekGroup(Form);
    group->SetParent(Page);
    group->SetVariable(var);
    EXPECT_TRUE(Page->VarUsed(var));
}

// --- Geometry -------------------------------------------------------------------------------

struct GeometryCase {
    const char* Name;
    int PixelsPerInch;
    TVekUnits Units;
    // Given in Units. Margin is applied to all four sides.
    double Width, Height, Margin;
    // Expected pixels. For LetterAt96 the width is (8.5 - 2 * 0.5) * 96 = 720, the height (11 - 1)
    // * 96 = 960 and the margin 0.5 * 96 = 48. In millimetres the result is rounded to the nearest
    // pixel: 277 / 25.4 * 96 = 1046.9 gives 1047, and 10 / 25.4 * 96 = 37.8 gives 38.
    int PageWidth, PageHeight, MarginPixels;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.Name; }

class PageGeometryTest : public PageTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(PageGeometryTest, PrintableSizeInPixelsAtTheReportsResolution)
{
    const GeometryCase& c = GetParam();
    // The resolution is set on the report, and the page has to answer with the same value.
    Report->SetPixelsPerInch(c.PixelsPerInch);
    TVekPageSetup* setup = Page->PageSetup();
    // The unit is chosen before the sizes, since the numbers of the row are meant in that unit.
    setup->SetUnits(c.Units);
    setup->SetWidth(c.Width);
    setup->SetHeight(c.Height);
    setup->SetLeftMargin(c.Margin);
    setup->SetRightMargin(c.Margin);
    setup->SetTopMargin(c.Margin);
    setup->SetBottomMargin(c.Margin);
    EXPECT_EQ(Page->PixelsPerInch(), c.PixelsPerInch);
    EXPECT_EQ(Page->PageWidth(), c.PageWidth);
    EXPECT_EQ(Page->PageHeight(), c.PageHeight);
    // Positions are relative to the printable area, so the margins are added: at 96 pixels per
    // inch (10, 20) becomes (58, 68).
    Page->Position(10, 20);
    EXPECT_EQ(Page->XPos(), 10 + c.MarginPixels);
    EXPECT_EQ(Page->YPos(), 20 + c.MarginPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageGeometryTest,
    ::testing::Values(GeometryCase{"LetterAt96", 96, unitInches, 8.5, 11, 0.5, 720, 960, 48},
                      GeometryCase{"LetterAt120", 120, unitInches, 8.5, 11, 0.5, 900, 1200, 60},
                      // A4 less 10 mm margins: 190 by 277 mm.
                      GeometryCase{"A4InMillimetres", 96, unitMiliMeters, 210, 297, 10, 718, 1047, 38}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.Name); });

TEST_F(PageStructureTest, ThePageSitsAtAFixedPlaceInItsReport)
{
    Report->SetBounds(0, 0, 800, 500);
    // These bounds are ignored. Place and size follow from the report: left 35, top 55, width 800
    // - 55 = 745 and height 500 - 75 = 425.
    Page->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(Page->Left(), 35);
    EXPECT_EQ(Page->Top(), 55);
    EXPECT_EQ(Page->Width(), 800 - 55);
    EXPECT_EQ(Page->Height(), 500 - 75);
}

// --- Form streaming --------------------------------------------------------------------------

class PageStreamingTest : public PageTest {
public:
    String Written() { return WriteComponentToText(Form); }

    // Builds a second form from the text. It has no owner, so Copies keeps it until TearDown frees
    // it.
    TForm* ReadBack(const String& text)
    {
        auto* copy = new TForm(nullptr);
        ReadComponentFromText(text, copy);
        Copies.push_back(copy);
        return copy;
    }

    // Frees the copies before the base class takes down the original form, the viewers and the
    // printer configuration.
    void TearDown() override
    {
        for (TForm* copy : Copies)
            copy->Free();
        PageTest::TearDown();
    }

    std::vector<TForm*> Copies;
};

TEST_F(PageStreamingTest, AnEmptyNoDsgListIsNotWrittenAndOrderAlwaysIs)
{
    const std::string text = U8(Written());
    EXPECT_EQ(text.find("NoDsgList"), std::string::npos) << text;
    // Order is written even at its starting value of 0. AnOlderFormsDataSetEntryIsReadAndIgnored
    // relies on this line to find its place in the text.
    EXPECT_NE(text.find("Order = 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("DataSet ="), std::string::npos) << text;
}

TEST_F(PageStreamingTest, SettingsAndNoDsgListRoundTrip)
{
    // Two entries, so that reading back can check their order as well as their number.
    Page->NoDsgList()->Add(u"Table1");
    Page->NoDsgList()->Add(u"Query2");
    Page->SetOrder(2);
    Page->SetTwoPass(true);
    Page->SetKivFileName(u"out.kiv");
    Page->SetDescription(u"Monthly");
    Page->SetBorderType(btSingle);
    Page->SetOutputType(otRichText);
    Page->SetCloseDataSources(false);
    TVekBand* detail = AddBand(u"Detail", 20);
    // The detail is a reference to another component, so the reader has to connect it to the band
    // of that name in the copy.
    Page->SetDetail(detail);
    const String text = Written();
    EXPECT_NE(U8(text).find("NoDsgList"), std::string::npos);

    TForm* copy = ReadBack(text);
    auto* page = dynamic_cast<TVekGrouppage*>(copy->FindComponent(u"Page1"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->NoDsgList()->Count(), 2);
    EXPECT_EQ(U8(page->NoDsgList()->Strings(1)), "Query2");
    EXPECT_EQ(page->Order(), 2);
    // The page name follows from the order that was read, so reading has to go through the same
    // effect as SetOrder.
    EXPECT_EQ(U8(page->PageName()), "Page: 2");
    EXPECT_TRUE(page->TwoPass());
    EXPECT_EQ(U8(page->KivFileName()), "out.kiv");
    EXPECT_EQ(U8(page->Description()), "Monthly");
    EXPECT_EQ(page->BorderType(), btSingle);
    EXPECT_EQ(page->OutputType(), otRichText);
    EXPECT_FALSE(page->CloseDataSources());
    ASSERT_NE(page->Detail(), nullptr);
    EXPECT_EQ(U8(page->Detail()->Name()), "Detail");
    // The parent must be the report inside the copy, not the one the text was written from.
    EXPECT_EQ(page->Report(), copy->FindComponent(u"Report1"));
}

TEST_F(PageStreamingTest, AnOlderFormsDataSetEntryIsReadAndIgnored)
{
    std::string text = U8(Written());
    const size_t at = text.find("Order = 0");
    ASSERT_NE(at, std::string::npos);
    // Puts the old entry on a line of its own in front of Order. The line break and four spaces at
    // its end keep "Order = 0" as a separate, indented line.
    text.insert(at, "DataSet = Table1\n    ");
    TForm* copy = ReadBack(S(text));
    auto* page = dynamic_cast<TVekGrouppage*>(copy->FindComponent(u"Page1"));
    ASSERT_NE(page, nullptr);
    // Reading must get past the entry without an error and without giving the page a data set.
    EXPECT_EQ(page->DataSet(), nullptr);
}

}  // namespace
}  // namespace pagetest
