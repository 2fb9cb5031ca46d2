// The four alignments over a table of selections: which labels move, where
// to, and that the designer hears of it every time.
#include "DesignFixture.h"

#include "design/VekAlign.h"

namespace designtime {
namespace {

// One row of the table. The order of Selection matters: in modes 0 to 2 the first label of the
// page found in it is the reference and keeps its place, and the page's other selected labels move
// to it.
struct AlignCase {
    const char* Name;
    // 0 lines up left edges, 1 centres, 2 right edges; 3 centres the selected labels on the page
    // as one block.
    int Mode;
    // Selected in this order: labels of the page ("A", "B"), "Band" (the
    // detail band itself) and "Elsewhere" (a label of another report's page).
    std::vector<std::string> Selection;
    int ALeft, BLeft, ElsewhereLeft;
};

// Googletest finds this by argument-dependent lookup and prints the row's name in place of its
// bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class AlignTest : public DesignTest, public ::testing::WithParamInterface<AlignCase> {
protected:
    TVekLabel* Label(TVekBand* band, const String& name, int left, int width, int top)
    {
        auto* label = new TVekTextLabel(Form);
        label->SetName(name);
        label->SetParent(band);
        label->SetBounds(left, top, width, 16);
        return label;
    }
};

TEST_P(AlignTest, MovesTheSelectedLabelsOfThePageSideways)
{
    const AlignCase& c = GetParam();
    TVekPage* page = DropReport(u"VekReport1")->Page();
    TVekPage* other = DropReport(u"VekReport2")->Page();
    // The numbers for mode 3 rest on this width: B alone is 30 wide, so its left becomes 360 - 15
    // = 345.
    ASSERT_EQ(page->PageWidth(), 720);
    TVekLabel* a = Label(page->Detail(), u"A", 10, 50, 2);
    // The three tops differ, so a label pulled onto another one's row would show below.
    TVekLabel* b = Label(page->PageHead(), u"B", 40, 30, 3);
    TVekLabel* elsewhere = Label(other->Detail(), u"Elsewhere", 200, 40, 4);
    const int bandLeft = page->Detail()->Left();

    TDesignerSelections selection;
    for (const std::string& name : c.Selection) {
        // A name other than the three labels' selects the detail band.
        TPersistent* item = name == "A"           ? static_cast<TPersistent*>(a)
                            : name == "B"         ? static_cast<TPersistent*>(b)
                            : name == "Elsewhere" ? static_cast<TPersistent*>(elsewhere)
                                                  : static_cast<TPersistent*>(page->Detail());
        selection.Add(item);
    }
    Designer.SetSelections(selection);
    // Read after the selection is set, so that setting it cannot count as a change.
    const int before = Designer.ModifiedCount();

    KivAlignLabel(page, c.Mode);

    EXPECT_EQ(a->Left(), c.ALeft);
    // With A first, mode 1 puts B's centre at 35, so its left is 35 - 15 = 20; mode 2 puts its
    // right edge at 60, so its left is 60 - 30 = 30.
    EXPECT_EQ(b->Left(), c.BLeft);
    EXPECT_EQ(elsewhere->Left(), c.ElsewhereLeft);
    EXPECT_EQ(page->Detail()->Left(), bandLeft) << "a band is no label";
    EXPECT_EQ(a->Top(), 2);
    EXPECT_EQ(b->Top(), 3);
    EXPECT_EQ(elsewhere->Top(), 4);
    // One notice per call, not per label, and also when nothing moved.
    EXPECT_EQ(Designer.ModifiedCount(), before + 1);
}

// A spans 10 to 60, B 40 to 70.
INSTANTIATE_TEST_SUITE_P(
    Table, AlignTest,
    ::testing::Values(AlignCase{"LeftEdgesOnTheFirst", 0, {"A", "B"}, 10, 10, 200},
                      AlignCase{"CentresOnTheFirst", 1, {"A", "B"}, 10, 20, 200},
                      AlignCase{"RightEdgesOnTheFirst", 2, {"A", "B"}, 10, 30, 200},
                      AlignCase{"TheOtherOrderLinesUpOnB", 0, {"B", "A"}, 40, 40, 200},
                      AlignCase{"RightEdgesOnB", 2, {"B", "A"}, 20, 40, 200},
                      // 360 - 30 - 10 = 320 to the right: 330 to 390.
                      AlignCase{"CentredOnThePage", 3, {"A", "B"}, 330, 360, 200},
                      AlignCase{"OneLabelCentredAlone", 3, {"B"}, 10, 345, 200},
                      AlignCase{"OthersInTheSelectionStayPut", 0, {"Band", "B", "Elsewhere", "A"}, 40, 40, 200},
                      AlignCase{"NoLabelOfThePageMovesNothing", 1, {"Band", "Elsewhere"}, 10, 40, 200}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace designtime
