// The rulers: numbers and ticks at a table of units and resolutions, what a
// ruler paints, the cross-hair, the column of vertical rulers beside the
// bands, and the report's resolution reaching every ruler.
#include "DesignFixture.h"

namespace designtime {
namespace {

// Each number is a pair of pixel position and value, each tick a pair of position and kind. The
// position already includes the start offset. A number stands 3 pixels after the full tick of its
// step: at 96 pixels per inch the steps begin at 0, 96 and 192, so the numbers are expected at 3,
// 99 and 195.
struct MarksCase {
    const char* Name;
    TVekUnits Units;
    int Ppi, Length, Start;
    bool Vertical;
    std::vector<TVekRulerNumber> Numbers;
    // The ticks of the first numbered step, t = 0 to n.
    std::vector<TVekRulerTick> FirstStep;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would
// print as raw bytes, pointer values included.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.Name; }

class RulerMarks : public ::testing::TestWithParam<MarksCase> {};

constexpr TVekRulerTickKind F = rtkFull, H = rtkHalf, Q = rtkQuarter;

TEST_P(RulerMarks, NumbersAndTicks)
{
    const MarksCase& c = GetParam();
    const TVekRulerMarks marks = VekRulerMarks(c.Units, c.Ppi, c.Length, c.Start, c.Vertical);
    EXPECT_EQ(marks.Numbers, c.Numbers);
    // This must stop the test when there are too few ticks, because the next line forms an
    // iterator that many places past begin().
    ASSERT_GE(marks.Ticks.size(), c.FirstStep.size());
    EXPECT_EQ(std::vector<TVekRulerTick>(marks.Ticks.begin(), marks.Ticks.begin() + c.FirstStep.size()), c.FirstStep);
    // Every step has the same number of ticks, its closing one included, so neighbouring steps
    // both put a tick on their common border. Three numbers in inches make 3 * 9 = 27 ticks, with
    // pixel 96 present twice: as the last quarter tick of the first step and as the full tick of
    // the second.
    EXPECT_EQ(marks.Ticks.size(), c.Numbers.size() * c.FirstStep.size()) << "n + 1 ticks to every number";
}

// Positions are rounded from the exact distance, not added up from rounded steps: 10 mm at 96
// pixels per inch is 37.8 pixels, so 10, 20 and 30 mm fall on 38, 76 and 113, and their numbers on
// 41, 79 and 116. That last one shows that a step may begin beyond the given length of 100. The
// names at the end become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RulerMarks,
    ::testing::Values(
        MarksCase{"InchesAt96",
                  unitInches,
                  96,
                  200,
                  0,
                  false,
                  {{3, 0}, {99, 1}, {195, 2}},
                  {{0, F}, {12, Q}, {24, Q}, {36, Q}, {48, H}, {60, Q}, {72, Q}, {84, Q}, {96, Q}}},
        MarksCase{"InchesAt72",
                  unitInches,
                  72,
                  150,
                  0,
                  false,
                  {{3, 0}, {75, 1}, {147, 2}},
                  {{0, F}, {9, Q}, {18, Q}, {27, Q}, {36, H}, {45, Q}, {54, Q}, {63, Q}, {72, Q}}},
        // Eighths of 100 pixels fall on halves, which go to the even neighbour.
        MarksCase{"InchesAt100HalvesToEven",
                  unitInches,
                  100,
                  100,
                  0,
                  false,
                  {{3, 0}, {103, 1}},
                  {{0, F}, {12, Q}, {25, Q}, {38, Q}, {50, H}, {62, Q}, {75, Q}, {88, Q}, {100, Q}}},
        MarksCase{"MillimetresAt96",
                  unitMiliMeters,
                  96,
                  100,
                  0,
                  false,
                  {{3, 0}, {41, 10}, {79, 20}, {116, 30}},
                  {{0, F}, {6, Q}, {13, Q}, {19, H}, {25, Q}, {31, Q}, {38, Q}}},
        MarksCase{"CentimetresAt96",
                  unitCentiMeters,
                  96,
                  100,
                  0,
                  false,
                  {{3, 0}, {41, 1}, {79, 2}, {116, 3}},
                  {{0, F}, {6, Q}, {13, Q}, {19, H}, {25, Q}, {31, Q}, {38, Q}}},
        MarksCase{"MillimetresAt120",
                  unitMiliMeters,
                  120,
                  100,
                  0,
                  true,
                  {{3, 0}, {50, 10}, {97, 20}},
                  {{0, F}, {8, Q}, {16, Q}, {24, H}, {31, Q}, {39, Q}, {47, Q}}},
        // Scrolled 100 pixels: 0 lies off the ruler and the steps reach its width plus 100.
        MarksCase{"ScrolledHorizontalRuler",
                  unitInches,
                  96,
                  400,
                  -100,
                  false,
                  {{-97, 0}, {-1, 1}, {95, 2}, {191, 3}, {287, 4}, {383, 5}},
                  {{-100, F}, {-88, Q}, {-76, Q}, {-64, Q}, {-52, H}, {-40, Q}, {-28, Q}, {-16, Q}, {-4, Q}}},
        MarksCase{"VerticalCountsDownFromItsStart",
                  unitInches,
                  96,
                  100,
                  10,
                  true,
                  {{13, 0}, {109, 1}},
                  {{10, F}, {22, Q}, {34, Q}, {46, Q}, {58, H}, {70, Q}, {82, Q}, {94, Q}, {106, Q}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Painting -----------------------------------------------------------------------------

struct TRulerPicture : TPicture {
    // The base class makes the picture at the ruler's present size before the body paints into its
    // DC. The ruler is painted just once, here, so a later change to it shows only in a new
    // picture.
    explicit TRulerPicture(TVekRuler* ruler) : TPicture(ruler->Width(), ruler->Height()) { ruler->PaintTo(DC, 0, 0); }
};

class RulerPaintTest : public ::testing::Test {
protected:
    // The ruler counts in inches at 96 pixels per inch without being told to, which is what the
    // tick positions in the tests below rest on. The cross-hair is switched off so that no bar can
    // cover a tick.
    void SetUp() override
    {
        Window = new TForm(nullptr);
        Window->SetBounds(0, 0, 600, 200);
        Ruler = new TVekRuler(Window);
        Ruler->SetParent(Window);
        Ruler->SetBounds(0, 0, 400, 20);
        Ruler->SetShowCrossHair(false);
    }
    // The window has no owner and must be freed here; it owns the ruler and takes it along.
    void TearDown() override { Window->Free(); }
    TForm* Window = nullptr;
    TVekRuler* Ruler = nullptr;
};

TEST_F(RulerPaintTest, TicksRiseFromTheBottomEdge)
{
    TRulerPicture picture(Ruler);
    // Quarter ticks reach a quarter up, the half tick half, the inch tick all the way.
    EXPECT_TRUE(picture.Black(12, 17));
    // On a ruler 20 pixels high a quarter is 5 pixels, rows 15 to 19, so row 14 must stay clear.
    // The half tick takes 10 pixels, so row 12 is black and row 9 is not.
    EXPECT_FALSE(picture.Black(12, 14));
    EXPECT_TRUE(picture.Black(48, 12));
    EXPECT_FALSE(picture.Black(48, 9));
    // Row 4 tells the full tick from the quarter tick that closes the first step on the same pixel
    // column.
    EXPECT_TRUE(picture.Black(96, 4));
    EXPECT_FALSE(picture.Black(13, 17)) << "between ticks";
    EXPECT_FALSE(picture.Black(102, 17)) << "between ticks";
}

TEST_F(RulerPaintTest, TheCrossHairIsAWhiteBarWhereItStands)
{
    Ruler->SetStartPixels(-100);
    Ruler->SetShowCrossHair(true);
    // The hair's position is given and kept in unscrolled ruler pixels; the start offset comes in
    // only when the bar is placed.
    Ruler->UpdateHair(130);
    EXPECT_EQ(Ruler->CrossHairPosition(), 130);
    TRulerPicture picture(Ruler);
    EXPECT_EQ(picture.At(30, 10), 0xFFFFFFu) << "130 ruler pixels, 100 scrolled off";
    // The bar is one pixel wide, so its right-hand neighbour already shows the ruler again.
    EXPECT_NE(picture.At(31, 10), 0xFFFFFFu);
    Ruler->SetShowCrossHair(false);
    TRulerPicture hidden(Ruler);
    EXPECT_NE(hidden.At(30, 10), 0xFFFFFFu);
}

TEST_F(RulerPaintTest, AVerticalRulersBarRunsAcross)
{
    Ruler->SetVertical(true);
    Ruler->SetBounds(0, 0, 20, 200);
    EXPECT_EQ(Ruler->HairRect(50), Bounds(0, 50, 20, 1));
    Ruler->SetVertical(false);
    Ruler->SetStartPixels(-10);
    // The ruler still has its bounds of 20 by 200, so the bar is now 200 high, and the start
    // offset moves it to 50 - 10 = 40.
    EXPECT_EQ(Ruler->HairRect(50), Bounds(40, 0, 1, 200));
}

// --- The column of vertical rulers ----------------------------------------------------------

using RulerColumnTest = DesignTest;

TEST_F(RulerColumnTest, OneRulerBesideEachBand)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    TVekRulerContainer* column = DesignOf(report)->LeftRuler;
    column->UpdateRulers();
    EXPECT_EQ(column->Left(), page->Left() - column->Width());
    EXPECT_EQ(column->Top(), page->Top());
    EXPECT_EQ(column->Height(), page->Height());
    // The loop uses one index for both lists, so their sizes must agree before it runs. Rulers and
    // bands are paired by their order.
    ASSERT_EQ(column->Rulers().size(), page->Bands()->size());
    for (size_t j = 0; j < column->Rulers().size(); ++j) {
        TVekRuler* ruler = column->Rulers()[j];
        TVekBand* band = (*page->Bands())[j];
        EXPECT_TRUE(ruler->Vertical());
        EXPECT_EQ(ruler->Top(), band->Top() + 2) << "below the page's frame";
        EXPECT_EQ(ruler->Height(), band->Height());
        EXPECT_EQ(ruler->Width(), column->Width());
        EXPECT_TRUE(ruler->Visible());
    }
}

TEST_F(RulerColumnTest, RulersBelowTheColumnHideAndOneReachingPastItIsCut)
{
    TVekReport* report = DropReport(u"VekReport1", 900, 150);
    TVekRulerContainer* column = DesignOf(report)->LeftRuler;
    column->UpdateRulers();
    // The heights below are worked out from this 75: the third ruler starts at 57 and keeps 75 -
    // 57 - 1 = 17 pixels. Rulers that don't fit are hidden but stay in the list, which still holds
    // five.
    ASSERT_EQ(column->Height(), 75);
    const std::vector<TVekRuler*>& rulers = column->Rulers();
    ASSERT_EQ(rulers.size(), 5u);
    EXPECT_EQ(rulers[2]->Top(), 57);
    EXPECT_EQ(rulers[2]->Height(), 17) << "ends one pixel above the column's bottom";
    EXPECT_TRUE(rulers[2]->Visible());
    EXPECT_FALSE(rulers[3]->Visible());
    EXPECT_FALSE(rulers[4]->Visible());
}

TEST_F(RulerColumnTest, RemovingABandRemovesTheLastRuler)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    TVekRulerContainer* column = DesignOf(report)->LeftRuler;
    column->UpdateRulers();
    // This has to be a copy, since the second UpdateRulers call changes the column's own list.
    const std::vector<TVekRuler*> before = column->Rulers();
    page->Detail()->SafeDelete();
    column->UpdateRulers();
    // Rulers don't belong to particular bands. When the detail band goes, the first four rulers
    // remain as the same objects, and the third one moves on to the page footer.
    EXPECT_EQ(column->Rulers(), std::vector<TVekRuler*>(before.begin(), before.begin() + 4));
    EXPECT_EQ(column->Rulers()[2]->Top(), page->PageFoot()->Top() + 2);
}

TEST_F(RulerColumnTest, ARulerFreedElsewhereLeavesTheColumn)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekRulerContainer* column = DesignOf(report)->LeftRuler;
    column->UpdateRulers();
    TVekRuler* last = column->Rulers().back();
    last->Free();
    // The freed ruler must be out of the list at once, before any UpdateRulers call, or the column
    // would keep a dangling pointer. The next update makes up the missing fifth ruler.
    EXPECT_EQ(column->Rulers().size(), 4u);
    column->UpdateRulers();
    EXPECT_EQ(column->Rulers().size(), 5u);
    // The position is in page pixels. Three below the top of the last band lies within its ruler,
    // which starts two below, so the newly made ruler has to show the bar.
    column->UpdateHair(report->Page()->Foot()->Top() + 3);
    EXPECT_TRUE(column->Rulers().back()->ShowCrossHair());
}

TEST_F(RulerColumnTest, TheCrossHairMovesFromOneBandsRulerToTheNext)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    TVekRulerContainer* column = DesignOf(report)->LeftRuler;
    column->UpdateRulers();
    TVekRuler* header = column->Rulers()[1];
    TVekRuler* detail = column->Rulers()[2];
    // The message carries the mouse position in the band's own pixels. The column adds the band's
    // top, and the ruler's own position is measured from the ruler's top: with the ruler 2 below
    // the band's top, 8 becomes 6.
    page->PageHead()->Perform(CM_DESIGNHITTEST, 0, MakeLParam(5, 8));
    EXPECT_TRUE(header->ShowCrossHair());
    EXPECT_EQ(header->CrossHairPosition(), page->PageHead()->Top() + 8 - header->Top());
    page->Detail()->Perform(CM_DESIGNHITTEST, 0, MakeLParam(5, 4));
    EXPECT_FALSE(header->ShowCrossHair()) << "the first ruler's bar goes";
    // A ruler that loses the cross-hair goes back to -1, meaning no position.
    EXPECT_EQ(header->CrossHairPosition(), -1);
    EXPECT_TRUE(detail->ShowCrossHair());
    EXPECT_EQ(detail->CrossHairPosition(), page->Detail()->Top() + 4 - detail->Top());
    EXPECT_EQ(column->CrossHairPosition(), page->Detail()->Top() + 4);
}

TEST_F(RulerColumnTest, EveryRulerCountsAtTheReportsResolution)
{
    TVekReport* report = DropReport(u"VekReport1");
    TTestDesign* design = DesignOf(report);
    design->LeftRuler->UpdateRulers();
    // The rulers exist already, and the new resolution must reach them without another
    // UpdateRulers call.
    report->SetPixelsPerInchR(120);
    EXPECT_EQ(design->TopRuler->PixelsPerInch(), 120);
    for (TVekRuler* ruler : design->LeftRuler->Rulers())
        EXPECT_EQ(ruler->PixelsPerInch(), 120);

    // A ruler made for a new band counts as the page does too.
    auto* extra = new TVekOverlayBand(Form);
    extra->SetName(u"Stamp");
    // Setting the parent makes this the page's sixth band; its ruler appears with the next
    // UpdateRulers.
    extra->SetParent(report->Page());
    design->LeftRuler->UpdateRulers();
    ASSERT_EQ(design->LeftRuler->Rulers().size(), 6u);
    EXPECT_EQ(design->LeftRuler->Rulers().back()->PixelsPerInch(), 120);
}

TEST_F(RulerColumnTest, TheRulersTakeThePagesUnit)
{
    TVekReport* report = DropReport(u"VekReport1");
    TTestDesign* design = DesignOf(report);
    report->Page()->PageSetup()->SetUnits(unitMiliMeters);
    // The units are read only after this call, which brings the page's setting to the top ruler
    // and the column.
    report->PositionButtons();
    EXPECT_EQ(design->TopRuler->Units(), unitMiliMeters);
    for (TVekRuler* ruler : design->LeftRuler->Rulers())
        EXPECT_EQ(ruler->Units(), unitMiliMeters);
}

}  // namespace
}  // namespace designtime
