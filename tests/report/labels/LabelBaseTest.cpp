// The label base as a band drives it: the text anchor and alignment flags by
// rotation, read back from the page file; border, shade and background
// records; clipping; the print permission and the before and after events;
// the parent rule; the design-time rectangle against the run-time one.
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "LabelFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Exceptions.h"

using namespace labels;

namespace {

// The label's rectangle on the paper: the band's corner at the page's
// position, the label at (10, 5) in it, 65 by 20 pixels.
constexpr int kLeft = 10, kTop = 5, kWidth = 65, kHeight = 20;
constexpr int kRectLeft = kPageX + kLeft;  // 60
constexpr int kRectTop = kPageY + kTop;    // 105

// One alignment with the three results expected from it: the spot on the paper, the flags and the
// anchor in the band.
struct AlignCase {
    const char* Name;
    TVekHorizontalAlign H;
    TVekVerticalAlign V;
    // The spot keeps the margin of 2 from the edge: left gives 2, right 65 - 2 = 63, bottom 20 - 2
    // = 18. The centre is 65 / 2 = 32 and the middle 10. For laCenterVert the line of 16 leaves
    // (20 - 16) / 2 = 2 above it.
    int SpotX, SpotY;  // within the rectangle, from its top left corner
    // The vertical part is written first and the horizontal part second. Left and top add nothing.
    uint16_t Flags;
    // The anchor stands one pixel inside the edge and not two: left is 10 + 1 = 11, right 10 + 65
    // - 1 = 74, bottom 5 + 20 - 1 = 24. Centred, it is 10 + 32 = 42.
    int AnchorX, AnchorY;  // XPos, YPos in band coordinates
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

// Margin 2, font height -12: laCenterVert takes a line as 16 pixels high.
const AlignCase AlignCases[] = {
    {"LeftTop", laLeft, laTop, 2, 2, 0, 11, 6},
    {"CenterMiddle", laCenter, laMiddle, 32, 10, 24 | 6, 42, 15},
    {"RightBottom", laRight, laBottom, 63, 18, 8 | 2, 74, 24},
    {"LeftCenterVert", laLeft, laCenterVert, 2, 2, 0, 11, 15},
    {"CenterBottom", laCenter, laBottom, 32, 18, 8 | 6, 42, 24},
    {"RightTop", laRight, laTop, 63, 2, 2, 74, 6},
};

const int Rotations[] = {0, 90, 270};

// Each of the six alignments runs with each of the three rotations, which makes 18 tests.
class AlignmentByRotation : public LabelTest, public ::testing::WithParamInterface<std::tuple<AlignCase, int>> {};

TEST_P(AlignmentByRotation, PlacesTheTextAtTheSpotWithTheAlignmentFlagsAndAngle)
{
    const auto& [c, rotation] = GetParam();
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    // The font height is fixed because the laCenterVert case depends on it.
    label->Font()->SetHeight(-12);
    label->SetCaption(u"Total");
    label->SetAlignHorizontal(c.H);
    label->SetAlignVertical(c.V);
    // The expected values below are the same for each rotation: turning the font moves neither
    // spot nor anchor and leaves the flags alone.
    label->SetRotateFont(rotation);

    EXPECT_EQ(label->GetXSpot(kRectLeft), kRectLeft + c.SpotX);
    EXPECT_EQ(label->GetYSpot(kRectTop), kRectTop + c.SpotY);
    EXPECT_EQ(label->AlignFlags(), c.Flags);
    EXPECT_EQ(label->XPos(), c.AnchorX);
    EXPECT_EQ(label->YPos(), c.AnchorY);

    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto texts = Only(Since(mark), krTextout);
    // The records are indexed next, so a wrong number must end the test here.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].R.X, kRectLeft + c.SpotX);
    EXPECT_EQ(texts[0].R.Y, kRectTop + c.SpotY);
    EXPECT_EQ(texts[0].R.Text, u"Total");
    EXPECT_EQ(texts[0].TextAlign, c.Flags);
    // The angle is recorded in tenths of a degree, so 90 becomes 900.
    EXPECT_EQ(texts[0].Escapement, rotation * 10);
    EXPECT_TRUE(label->EndPrint());
}

// The generated names read like LeftTopRotated0. They may hold only letters and digits and have to
// differ from each other.
INSTANTIATE_TEST_SUITE_P(Labels, AlignmentByRotation, ::testing::Combine(::testing::ValuesIn(AlignCases),
                                                                        ::testing::ValuesIn(Rotations)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) + "Rotated" +
                                    std::to_string(std::get<1>(info.param));
                         });

// --- Borders, shade, background ---------------------------------------------------------------

constexpr int32_t kBlack = 0x000000;
// The three colour bytes are equal, as they are in black, so the value does not depend on the
// order of red and blue.
constexpr int32_t kSilver = 0xC0C0C0;

// A frame type with the lines it must draw, in drawing order. Right and bottom of a rectangle are
// exclusive, so for the single frame the right line {125, 105, 126, 125} is column 125, just
// outside the label, and the top line runs to 126 to take in the corner.
struct BorderCase {
    const char* Name;
    TVekBorderType Type;
    int32_t Color;
    std::vector<TRect> Rects;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.Name; }

// The run-time rectangle is Bounds(60, 105, 65, 20): right 125, bottom 125.
const BorderCase BorderCases[] = {
    {"Single", btSingle, kBlack,
     {TRect{60, 105, 126, 106}, TRect{125, 105, 126, 125}, TRect{60, 105, 61, 125}, TRect{60, 125, 126, 126}}},
    {"UnderLine", btUnderLine, kBlack, {TRect{60, 125, 126, 126}}},
    // The small frame's right side lies one pixel further in.
    {"Small", btSmall, kSilver,
     {TRect{60, 105, 125, 106}, TRect{124, 105, 125, 125}, TRect{60, 125, 125, 126}, TRect{60, 105, 61, 125}}},
    {"None", btNone, kBlack, {}},
};

class BorderRecords : public LabelTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderRecords, FillTheFrameLinesInTheirColour)
{
    const BorderCase& c = GetParam();
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Framed");
    label->SetBorderType(c.Type);
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto fills = Only(Since(mark), krFillRect);
    // The counts are compared first because the loop indexes both lists. For btNone both are empty
    // and the loop does not run.
    ASSERT_EQ(fills.size(), c.Rects.size());
    for (size_t i = 0; i < fills.size(); ++i) {
        // The order of the lines counts as well: the single frame draws left before bottom, the
        // small one bottom before left.
        EXPECT_EQ(fills[i].R.Rect, c.Rects[i]) << "line " << i;
        EXPECT_EQ(fills[i].BrushColor, c.Color) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, BorderRecords, ::testing::ValuesIn(BorderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LabelTest, AShadedLabelIsNoLongerTransparentAndShadesItsRectangleInWhite)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Shaded");
    // A label starts out transparent. If it did not, the check after setting the shade would prove
    // nothing.
    ASSERT_TRUE(label->Transparent());
    // Nothing else touches Transparent here, so setting the shade must turn it off by itself.
    label->SetShade(spMedium);
    EXPECT_FALSE(label->Transparent());

    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto records = Since(mark);
    const auto shades = Only(records, krShadeRect);
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades[0].R.Rect, Bounds(kRectLeft, kRectTop, kWidth, kHeight));
    EXPECT_EQ(shades[0].R.Kind, spMedium);
    // The brush recorded with the shade is white although no colour was set on the label.
    EXPECT_EQ(shades[0].BrushColor, 0xFFFFFF);
    EXPECT_TRUE(Only(records, krFillRect).empty()) << "a shade draws only its pattern";
}

TEST_F(LabelTest, AnOpaqueLabelFillsItsRectangleWithItsColourAndATransparentOneDrawsNoBackground)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Opaque");
    label->SetColor(clYellow);
    int64_t mark = Mark();
    label->Print(Page, Band->Height());
    // Setting a colour does not end transparency, so nothing is filled yet.
    EXPECT_TRUE(Only(Since(mark), krFillRect).empty());

    // Only this switch brings the background out. The colour set before is still in place and is
    // used now.
    label->SetTransparent(false);
    mark = Mark();
    label->Print(Page, Band->Height());
    const auto fills = Only(Since(mark), krFillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].R.Rect, Bounds(kRectLeft, kRectTop, kWidth, kHeight));
    EXPECT_EQ(fills[0].BrushColor, static_cast<int32_t>(clYellow));
}

// --- Clipping ------------------------------------------------------------------------------------

struct ClipCase {
    const char* Name;
    TVekClipTypes Type;
    // The page's own setting. It decides only for ctDefault, and the last two rows set it against
    // the label's type to show that it is ignored there.
    bool PageClips;
    bool Clipped;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.Name; }

const ClipCase ClipCases[] = {
    {"DefaultFollowsAPageThatDoesNotClip", ctDefault, false, false},
    {"DefaultFollowsAPageThatClips", ctDefault, true, true},
    {"ClipOnAnyPage", ctClip, false, true},
    {"NoClipOnAPageThatClips", ctNoClip, true, false},
};

class Clipping : public LabelTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(Clipping, ClipsTheTextToTheLabelRectangleWhenAsked)
{
    const ClipCase& c = GetParam();
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    // The caption has to be wider than the label's 65 pixels, so that clipping would matter.
    label->SetCaption(u"A caption far wider than the label");
    label->SetClipType(c.Type);
    // The page is changed after the label's clip type is set, so the label has to look at the page
    // when it is asked.
    Page->SetClipLabels(c.PageClips);
    EXPECT_EQ(label->ClipRect(), c.Clipped);

    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto records = Since(mark);
    // A clipped text goes out as a record with a rectangle, an unclipped one as a plain text
    // record. Exactly one of the two must appear.
    const auto clipped = Only(records, krTextRect);
    EXPECT_EQ(clipped.size(), c.Clipped ? 1u : 0u);
    EXPECT_EQ(Only(records, krTextout).size(), c.Clipped ? 0u : 1u);
    if (!clipped.empty()) {
        EXPECT_EQ(clipped[0].R.Rect, Bounds(kRectLeft, kRectTop, kWidth, kHeight));
        // Clipping does not move the text: it still starts the margin of 2 inside the left edge,
        // at 60 + 2 = 62.
        EXPECT_EQ(clipped[0].R.X, kRectLeft + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, Clipping, ::testing::ValuesIn(ClipCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Permission and events ---------------------------------------------------------------------------

TEST_F(LabelTest, APrintWhenHandlerThatLeavesTheAnswerAloneOrRaisesKeepsTheLabelFromPrinting)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Hidden");
    // With a border set, a label that only dropped its text would still leave fill records behind.
    label->SetBorderType(btSingle);
    int asked = 0;
    // The handler does not touch its result, and that counts as a refusal.
    label->LabelPrintWhen = [&](TVekLabel*, bool&) { ++asked; };
    int64_t mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_TRUE(Since(mark).empty()) << "neither text nor border";
    EXPECT_EQ(asked, 1);
    // A refused label still counts as ended, so a caller that loops until the end is reached does
    // not wait for it.
    EXPECT_TRUE(label->EndPrint());

    label->LabelPrintWhen = [](TVekLabel*, bool& result) {
        // Permission is given before the exception is raised, so this shows that the exception
        // outweighs the answer.
        result = true;
        throw std::runtime_error("refused");
    };
    mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_TRUE(Since(mark).empty());
    EXPECT_TRUE(Application()->ShownExceptions().empty()) << "dropped without a message";
}

TEST_F(LabelTest, ThePrintPermissionIsAskedAtEveryStepOfAStretchingPrint)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Asked");
    int asked = 0;
    label->LabelPrintWhen = [&](TVekLabel*, bool& result) {
        ++asked;
        result = true;
    };
    // StartPrint has to come first. It opens the label for a new print, after which height is
    // claimed and then used.
    label->StartPrint();
    // Heights are counted from the top of the band, so the label's offset is part of them: 5 + 20
    // = 25.
    EXPECT_EQ(label->SpendHeight(Page, 200), kTop + kHeight);
    EXPECT_EQ(label->PrintHeight(Page, 200, 0), kTop + kHeight);
    EXPECT_TRUE(label->EndPrint());
    // There is one question for each of the steps above at least. More are allowed, so a handler
    // must not rely on being called just once in a print.
    EXPECT_GE(asked, 3);
    EXPECT_EQ(label->SpendHeight(Page, 200), 0) << "an ended label claims nothing more";
}

TEST_F(LabelTest, APlainLabelThatHasPrintedOnceStartsAgainForTheNextPrint)
{
    // The base label, not a text label: a total or a bar code without data
    // prints through it, record after record in a stretching band.
    auto* label = Make<TVekLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Again");
    // The second round matters: StartPrint has to clear the ended state left by the first one.
    for (int print = 0; print < 2; ++print) {
        label->StartPrint();
        EXPECT_FALSE(label->EndPrint()) << "print " << print;
        EXPECT_EQ(label->SpendHeight(Page, 200), kTop + kHeight) << "print " << print;
        EXPECT_EQ(label->PrintHeight(Page, 200, 0), kTop + kHeight) << "print " << print;
        EXPECT_TRUE(label->EndPrint());
    }
}

TEST_F(LabelTest, ABeforePrintHandlerCanReplaceTheTextAndAFailingOneIsShownWhilePrintingGoesOn)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Design text");
    std::vector<std::string> order;
    label->OnBeforePrint = [&](TVekLabel* lb) {
        // Both handlers write into one list, which shows the order of the events and that each
        // came once.
        order.push_back("before");
        lb->SetCaption(u"Run text");
    };
    label->OnAfterPrint = [&](TVekLabel*) { order.push_back("after"); };
    int64_t mark = Mark();
    label->Print(Page, Band->Height());
    // The caption set by the handler appears in the same print, so the text is read only after the
    // event.
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"Run text"}));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));

    // This replaces the first handler. The caption it set stays on the label, which is why the
    // text below is again "Run text" and not the design text.
    label->OnBeforePrint = [](TVekLabel*) { throw Exception(u"Handler failed"); };
    mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"Run text"}));
    // Unlike an exception in the permission handler, this one is reported, and the label prints
    // all the same.
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The message is shown with a full stop added to the exception's own text.
    EXPECT_EQ(Application()->ShownExceptions()[0], u"Handler failed.");
}

TEST_F(LabelTest, AnInvisibleLabelNeverPrints)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    label->SetCaption(u"Invisible");
    label->SetIsVisible(false);
    const int64_t mark = Mark();
    // The label is tried both ways, printed directly and stepped through as in a stretching band.
    label->Print(Page, Band->Height());
    label->StartPrint();
    // It takes up no height either, so the band does not reserve room for it.
    EXPECT_EQ(label->PrintHeight(Page, 200, 0), 0);
    EXPECT_TRUE(Since(mark).empty());
}

// --- Parent rule ---------------------------------------------------------------------------------

TEST_F(LabelTest, ALabelAcceptsOnlyABandAndMovingItLeavesItInTheNewBandsListOnly)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, kWidth, kHeight);
    // The second band lies on the same page, so the move changes the band's list while the page
    // stays the same.
    auto* other = new TVekBand(Owner.get());
    other->SetParent(Page);

    // EAbort is the exception that ends an operation without a message to the user.
    EXPECT_THROW(label->SetParent(Page), EAbort);
    EXPECT_EQ(label->Parent(), Band) << "the refused parent changes nothing";

    label->SetParent(other);
    // A list without labels is not kept empty but is null, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(Band->Labels(), nullptr) << "the old band's list went with its last label";
    ASSERT_NE(other->Labels(), nullptr);
    EXPECT_EQ(*other->Labels(), (std::vector<TVekLabel*>{label}));
    ASSERT_NE(Page->Labels(), nullptr);
    // The page keeps a list of its own. After the move the label must stand in it once, not twice.
    EXPECT_EQ(*Page->Labels(), (std::vector<TVekLabel*>{label}));
    EXPECT_EQ(label->Page(), Page);

    // Null is accepted as a parent, unlike the page. It takes the label out of the band and the
    // page together.
    label->SetParent(nullptr);
    EXPECT_EQ(other->Labels(), nullptr);
    EXPECT_EQ(Page->Labels(), nullptr);
    EXPECT_EQ(label->Page(), nullptr);
}

// --- Design time and run time rectangles -----------------------------------------------------------

// Paints the label into a logging raster and answers the device calls made.
std::vector<std::string> PaintCalls(TVekLabel* label)
{
    // The raster of 200 by 100 pixels is larger than the labels painted here.
    GdiRasterDevice device;
    device.Width = 200;
    device.Height = 100;
    HDC dc = GdiCreateImageDC(device);
    // Logging is switched on before the paint message, or the calls would not be recorded.
    GdiSetCallLog(dc, true);
    // The device context travels in the message, so the control paints into it and needs no window
    // on the screen.
    label->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    // The lines are fetched before the context is deleted, since the log belongs to it.
    std::vector<std::string> lines = GdiGetCallLogLines(dc);
    DeleteDC(dc);
    return lines;
}

// Picks the calls of one device function from the log and keeps their order, so tests can compare
// whole sequences.
std::vector<std::string> Calls(const std::vector<std::string>& lines, const std::string& name)
{
    std::vector<std::string> out;
    // The opening bracket is part of the match, so a function whose name merely begins the same
    // way is left out. A match counts only at the start of the line.
    for (const std::string& line : lines)
        if (line.rfind(name + "(", 0) == 0)
            out.push_back(line);
    return out;
}

TEST_F(LabelTest, TheDesignFrameLiesInsideTheLabelWhileThePrintedFrameReachesOnePixelBeyond)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, 65, 17);
    label->SetCaption(u"Frame");
    label->SetBorderType(btSingle);

    // Painted in the designer: (0, 0, 64, 16), columns 0 to 64 and rows 0 to 16.
    EXPECT_EQ(Calls(PaintCalls(label), "FillRect"),
              (std::vector<std::string>{"FillRect(0,0,65,1)", "FillRect(64,0,65,16)", "FillRect(0,0,1,16)",
                                        "FillRect(0,16,65,17)"}));

    // Printed: Bounds(60, 105, 65, 17), so the frame takes columns 60 to 125 and rows 105 to 122.
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto fills = Only(Since(mark), krFillRect);
    ASSERT_EQ(fills.size(), 4u);
    // The top line ends at 126 and so covers column 125, one beyond the label's last column at
    // 124.
    EXPECT_EQ(fills[0].R.Rect, (TRect{60, 105, 126, 106}));
    // The bottom line is the last of the four. It takes row 105 + 17 = 122, just below the label,
    // while in the designer it is row 16, the last one inside.
    EXPECT_EQ(fills[3].R.Rect, (TRect{60, 122, 126, 123}));
}

TEST_F(LabelTest, InTheDesignerAnEmptyTextLabelShowsItsHintAndAPlainFrameIsDotted)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, 65, 17);
    // No caption is set, which is the condition for the hint.
    const auto lines = PaintCalls(label);
    bool hint = false;
    for (const std::string& line : lines)
        hint |= line.find("Fill in caption.") != std::string::npos;
    EXPECT_TRUE(hint);
    // One call for each side of the outline.
    EXPECT_EQ(Calls(lines, "LineTo").size(), 4u) << "the dotted outline of a label without border";
    // The hint depends on painting being in progress. Once that is over the label's text is empty
    // again, so the hint cannot reach the data.
    EXPECT_TRUE(label->DataNow().empty()) << "outside painting the hint is not the label's text";
}

}  // namespace

namespace {

TEST_F(LabelTest, AnAutoSizedLabelFollowsItsCaptionWhileDesignedAndKeepsItsCorner)
{
    auto* label = Make<TVekTextLabel>(kLeft, kTop, 65, 17);
    label->SetCaption(u"Hi");
    // The caption is much narrower than 65 pixels, so a label that resized now would shrink
    // visibly.
    label->SetAutoSize(true);
    EXPECT_EQ(label->BoundsRect(), Bounds(kLeft, kTop, 65, 17)) << "at run time the size stays";

    // The labels belong to Owner and count as designed when it does. From here on a new caption
    // resizes the label at once.
    Owner->SetDesigning(true);
    label->SetCaption(u"A much longer caption");
    const TRect longer = label->BoundsRect();
    // The label grows to the right and downwards only, so left and top stay where they were
    // placed.
    EXPECT_EQ(longer.left, kLeft);
    EXPECT_EQ(longer.top, kTop);
    EXPECT_GT(longer.right - longer.left, 65);

    label->SetCaption(u"A");
    // A shorter caption makes the label narrower again, so the width follows in both directions.
    EXPECT_LT(label->Width(), longer.right - longer.left);
    const int height = label->Height();
    label->SetBorderMargin(10);
    // The margin goes from its default 2 to 10, and the 8 pixels more count twice: 2 * 8 = 16.
    EXPECT_EQ(label->Height(), height + 16) << "the margin counts above and below";
    // The design state is taken back before the fixture is torn down.
    Owner->SetDesigning(false);
}

}  // namespace
