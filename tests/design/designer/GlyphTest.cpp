// The library's own pictures: the designer buttons' glyphs and the palette
// icons, their names, sizes and colours, drawn into PNGs beside the build to
// be looked at, and the buttons on a designed report as the screen shows them.
#include "DesignerFixture.h"

#include <set>

#include "design/VekGlyphs.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsErrors.h"

namespace designer {
namespace {

struct TGlyphCase {
    // The resource name by which the library finds the picture.
    const char16_t* Name;
    // Width and height alike, in pixels.
    int Size;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TGlyphCase& c, std::ostream* os) { *os << U8(c.Name); }

class ButtonGlyphTest : public ::testing::TestWithParam<TGlyphCase> {};

TEST_P(ButtonGlyphTest, IsSquareOfItsSizeInSixteenColours)
{
    const TGlyphCase& c = GetParam();
    // Gives the picture as rows of letters, which are checked here before the same name is loaded
    // as a bitmap further down.
    const TVekGlyph* glyph = VekFindGlyph(c.Name);
    ASSERT_NE(glyph, nullptr) << U8(c.Name);
    EXPECT_EQ(glyph->Width, c.Size);
    EXPECT_EQ(glyph->Height, c.Size);
    // A set, so that two palette entries with the same letter would leave fewer than 16 and fail
    // the count.
    std::set<char> inks;
    for (const TVekGlyphInk& ink : VekGlyphPalette())
        inks.insert(ink.Letter);
    EXPECT_EQ(inks.size(), 16u);
    bool drawn = false;
    for (const char* row : glyph->Rows)
        for (const char* p = row; *p; ++p) {
            // Each letter must be the clear mark or one of the palette's. A stray one would make
            // the picture impossible to turn into a bitmap, as the BADINK case below shows.
            EXPECT_TRUE(*p == VekGlyphClear || inks.count(*p)) << "letter " << *p;
            drawn = drawn || *p != VekGlyphClear;
        }
    EXPECT_TRUE(drawn) << "a picture, not a blank";
    const std::unique_ptr<TBitmap> bitmap = VekLoadGlyph(c.Name, clBtnFace);
    EXPECT_EQ(bitmap->Width(), c.Size);
    EXPECT_EQ(bitmap->Height(), c.Size);
}

// The sizes agree with the glyph sizes in the designer buttons' table: 24 for the select button
// and 14 for the four align buttons.
INSTANTIATE_TEST_SUITE_P(Designer, ButtonGlyphTest,
                         ::testing::Values(TGlyphCase{u"VEKGLASSES", 24}, TGlyphCase{u"VEKLEFTALIGN", 14},
                                           TGlyphCase{u"VEKCENTERALIGN", 14}, TGlyphCase{u"VEKRIGHTALIGN", 14},
                                           TGlyphCase{u"VEKPAGECENTER", 14}),
                         [](const ::testing::TestParamInfo<TGlyphCase>& info) { return U8(info.param.Name); });

TEST(PaletteIconTest, EveryPaletteClassAndTheTextLabelHasOneNamedByItsClass)
{
    TDesignRegistry registry;
    Register(registry);
    std::vector<TClass> classes = registry.PaletteClasses(VekPalettePage);
    // The text label is not on the palette page and is looked up by name, after Register has run.
    // With it the 14 palette classes become 15.
    classes.push_back(GetClass(u"TVekTextLabel"));
    ASSERT_EQ(classes.size(), 15u);
    for (TClass cls : classes) {
        ASSERT_NE(cls, nullptr);
        const String name = VekPaletteIconName(cls);
        // The icon of TVekTextLabel, for example, is named TVEKTEXTLABEL, so renaming a class
        // means renaming its picture too.
        EXPECT_EQ(name, UpperCase(cls->ClassName()));
        const TVekGlyph* icon = VekFindGlyph(name);
        ASSERT_NE(icon, nullptr) << U8(name);
        EXPECT_EQ(icon->Width, 24) << U8(name);
        EXPECT_EQ(icon->Height, 24) << U8(name);
    }
}

TEST(GlyphBitmapTest, ClearPixelsTakeTheBackgroundAndInkKeepsItsColour)
{
    // The lower-case name is deliberate: loading by name does not depend on case.
    const std::unique_ptr<TBitmap> bitmap = VekLoadGlyph(u"vekleftalign", clWhite);
    const TVekGlyph* glyph = VekFindGlyph(u"VEKLEFTALIGN");
    for (int y = 0; y < glyph->Height; ++y)
        for (int x = 0; x < glyph->Width; ++x) {
            const char letter = glyph->Rows[y][x];
            // The mask drops the top byte, leaving the plain colour to compare.
            const COLORREF pixel = static_cast<COLORREF>(bitmap->Canvas()->Pixels(x, y)) & 0xFFFFFF;
            if (letter == VekGlyphClear) {
                EXPECT_EQ(pixel, 0xFFFFFFu) << x << "," << y;
            } else if (letter == '#') {
                EXPECT_EQ(pixel, 0u) << x << "," << y;
            }
        }
}

TEST(GlyphBitmapTest, AnUnknownNameOrABrokenPictureIsRefused)
{
    EXPECT_THROW(VekLoadGlyph(u"VEKNOSUCHGLYPH", clBtnFace), EResNotFound);
    // The second row has one letter where the width asks for two.
    const char* const rows[] = {"#.", "#"};
    EXPECT_THROW(VekGlyphBitmap(TVekGlyph{u"BROKEN", 2, 2, rows}, clBtnFace), EInvalidGraphic);
    // The size is right this time, but z is no ink of the palette.
    const char* const inks[] = {"#z", "##"};
    EXPECT_THROW(VekGlyphBitmap(TVekGlyph{u"BADINK", 2, 2, inks}, clBtnFace), EInvalidGraphic);
}

// Every picture four times its size on a grey sheet, in rows of five.
TEST(GlyphSheetTest, EveryPictureDrawnIntoOneSheet)
{
    // A cell is 28 * 4 = 112 wide. A 24-pixel picture fills 96 of that and leaves a margin of 8 on
    // each side.
    constexpr int scale = 4, cell = 28 * scale, perRow = 5;
    const auto glyphs = VekGlyphs();
    ASSERT_EQ(glyphs.size(), 20u);
    // Rounds up, so a last row that is not full still gets its space: 20 pictures give 24 / 5 = 4
    // rows.
    const int rows = static_cast<int>((glyphs.size() + perRow - 1) / perRow);
    TPicture sheet(perRow * cell, rows * cell);
    const TColor face = clBtnFace;
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(face)));
    RECT all{0, 0, perRow * cell, rows * cell};
    FillRect(sheet.DC, &all, brush);
    DeleteObject(brush);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const std::unique_ptr<TBitmap> bitmap = VekGlyphBitmap(glyphs[i], face);
        // Picture 7 falls in column 2 of row 1, so its left is 2 * 112 + 8 = 232 and its top 112 +
        // 8 = 120.
        const int left = static_cast<int>(i % perRow) * cell + 2 * scale;
        const int top = static_cast<int>(i / perRow) * cell + 2 * scale;
        for (int y = 0; y < glyphs[i].Height; ++y)
            for (int x = 0; x < glyphs[i].Width; ++x) {
                const COLORREF colour = static_cast<COLORREF>(bitmap->Canvas()->Pixels(x, y)) & 0xFFFFFF;
                HBRUSH dot = CreateSolidBrush(colour);
                // FillRect leaves out the right and bottom edges, so neighbouring blocks meet
                // without overlapping.
                RECT r{left + x * scale, top + y * scale, left + (x + 1) * scale, top + (y + 1) * scale};
                FillRect(sheet.DC, &r, dot);
                // Freed for each pixel, as thousands of brushes would otherwise pile up.
                DeleteObject(dot);
            }
    }
    EXPECT_TRUE(GdiWritePng(sheet.DC, PicturePath("designer_glyphs.png")));
    // The glasses' left lens is aqua, the sheet around them the button face.
    EXPECT_EQ(sheet.At(2 * scale + 6 * scale + 1, 2 * scale + 14 * scale + 1), 0xFFFF00u);
    EXPECT_EQ(sheet.At(1, 1), static_cast<COLORREF>(ColorToRGB(face)) & 0xFFFFFF);
}

using ReportSnapshotTest = DesignerTest;

TEST_F(ReportSnapshotTest, TheButtonsAndRulersOnADesignedReport)
{
    TVekReport* report = DropReport(u"VekReport1", 700, 320);
    ASSERT_NE(report->Page(), nullptr);
    report->PositionButtons();
    TPicture picture(Form->Width(), Form->Height());
    Form->PaintTo(picture.DC, 0, 0);
    EXPECT_TRUE(GdiWritePng(picture.DC, PicturePath("designer_report.png")));

    // Where a point of a control lies on the picture.
    auto at = [&](TControl* c, int x, int y) {
        // The point goes through screen coordinates into the form's client area. The offset of
        // that area from the form's corner is then added, because the picture shows the whole
        // window with its frame.
        const TPoint p = Form->ScreenToClient(c->ClientToScreen(TPoint{x, y}));
        const TPoint f = Form->ClientOrigin();
        return TPoint{p.x + f.x - Form->Left(), p.y + f.y - Form->Top()};
    };
    // The glasses are drawn in the middle of their button: the left lens is aqua.
    TSpeedButton* select = DesignOf(report)->SelectButton();
    // A 24-pixel glyph in a 35-pixel button starts at 11 / 2 = 5 in whole numbers, so the point is
    // (12, 19) on the button.
    const TPoint lens = at(select, (35 - 24) / 2 + 7, (35 - 24) / 2 + 14);
    EXPECT_EQ(picture.At(lens.x, lens.y), 0xFFFF00u);
    // The left-align glyph's line is black.
    TSpeedButton* left = Button(report, u"Align left Edges");
    // Here the glyph starts at 3 / 2 = 1, which gives the point (2, 8).
    const TPoint line = at(left, (17 - 14) / 2 + 1, (17 - 14) / 2 + 7);
    EXPECT_EQ(picture.At(line.x, line.y), 0u);
}

}  // namespace
}  // namespace designer
