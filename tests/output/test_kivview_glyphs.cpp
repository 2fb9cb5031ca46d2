// The viewer's tool-bar pictures: each picture button carries its own glyph,
// the arrows point their way, the bitmaps are made soundly from the pixel
// rows, and the pictures show on a snapshot of the window taken by kivtool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "output/KivGlyphs.h"
#include "output/KivView.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/ScreenMetrics.h"
#include "test_kivtool_support.h"
#include "test_kivview_fixture.h"

using namespace kivview;

namespace {

// Checks the tool-bar pictures at three levels: the letter rows, the bitmaps KivGlyphBitmap makes
// from them, and the finished window. A table ties each picture button of TKivViewer to its glyph
// kind, and the tests that cover all the buttons walk it. Tests of rows and bitmaps need no
// window; the others use a fixture that builds a viewer on a raster screen with a test printer
// selected. The snapshot test runs kivtool as a separate program and uses the fixture's viewer
// only to learn the window's size and where the buttons lie.
struct GlyphButton {
    const char* Name;
    TSpeedButton* TKivViewer::*Button;
    TViewerGlyphKind Kind;
};

// Pointers to members let the table stand without a viewer; a test applies them to its own. A row
// added here is taken up by the glyph, palette and snapshot tests alike.
const GlyphButton GlyphButtons[] = {
    {"btnOpen", &TKivViewer::btnOpen, TViewerGlyphKind::Open},
    {"btnSave", &TKivViewer::btnSave, TViewerGlyphKind::Save},
    {"sendprinter", &TKivViewer::sendprinter, TViewerGlyphKind::Print},
    {"firstpage", &TKivViewer::firstpage, TViewerGlyphKind::FirstPage},
    {"PreviousPage", &TKivViewer::PreviousPage, TViewerGlyphKind::PreviousPage},
    {"NextPage", &TKivViewer::NextPage, TViewerGlyphKind::NextPage},
    {"LastPage", &TKivViewer::LastPage, TViewerGlyphKind::LastPage},
    {"Stop", &TKivViewer::Stop, TViewerGlyphKind::Stop},
};

// Each colour channel must be below 0x40 by itself, and alpha is ignored. Black 0xFF000000 is
// dark; the glyph green 0xFF00C000 is not, because its middle channel is 0xC0.
bool IsDark(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) < 0x40 && ((argb >> 8) & 0xFF) < 0x40 && (argb & 0xFF) < 0x40;
}

// Printers is a member, so the test printer is already current when SetUp creates the viewer, and
// it is removed only after TearDown has freed the viewer.
class KivViewerGlyphTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ScreenMetrics().SetPixelsPerInch(96);
        FSavedScreen = GdiGetScreen();
        GdiSetScreen(GdiRasterDevice{});
        Viewer = new TKivViewer(nullptr);
    }
    void TearDown() override
    {
        // The viewer goes while the screen it was made on is still set; only then does the saved
        // one come back.
        Viewer->Free();
        GdiSetScreen(FSavedScreen);
    }

    TPrinterScope Printers;
    TKivViewer* Viewer = nullptr;

private:
    GdiRasterDevice FSavedScreen;
};

TEST_F(KivViewerGlyphTest, EveryPictureButtonCarriesItsOwnGlyph)
{
    for (const GlyphButton& b : GlyphButtons) {
        SCOPED_TRACE(b.Name);
        TSpeedButton* button = Viewer->*b.Button;
        const TViewerGlyph& art = ViewerGlyph(b.Kind);
        ASSERT_FALSE(button->Glyph()->Empty());
        EXPECT_EQ(button->Glyph()->Width(), 16);
        EXPECT_EQ(button->Glyph()->Height(), 16);
        EXPECT_EQ(button->NumGlyphs(), 1);
        EXPECT_EQ(button->Caption(), String());
        // Clear cells take the background colour, so the expected bitmap must be made with the
        // button's own colour to be comparable.
        const auto expected = KivGlyphBitmap(art, button->Color());
        EXPECT_EQ(button->Glyph()->ToImage().Pixels, expected->ToImage().Pixels) << "another button's picture";
    }
    // The close button is a caption, not a picture.
    EXPECT_EQ(Viewer->btnClose->Caption(), String(u"&Close"));
    EXPECT_TRUE(Viewer->btnClose->Glyph()->Empty());
}

// Which way an arrow points: the ink leans towards the triangle's base, away
// from its tip.
int Pointing(const TViewerGlyph& art)
{
    // Doubling both sides keeps the comparison in whole numbers. For the rows "#..", "##.", "#.."
    // the ink columns are 0, 0, 1, 0, so sum is 1, count 4, left 0 and right 1; lean is 2 - 4 = -2
    // and the result is 1, to the right. A picture without ink gives 0.
    long long sum = 0, count = 0;
    int left = art.Width, right = -1;
    for (int y = 0; y < art.Height; ++y)
        for (int x = 0; x < art.Width; ++x)
            if (art.Rows[y][x] != ViewerGlyphClear) {
                sum += x;
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Twice the centroid against twice the middle of the ink's extent.
    const long long lean = 2 * sum - count * (left + right);
    return lean > 0 ? -1 : lean < 0 ? 1 : 0;
}

// Reverses the letters within each row but keeps the order of the rows: "##." becomes ".##", and
// the top row stays on top.
std::vector<std::string> Mirrored(const TViewerGlyph& art)
{
    std::vector<std::string> rows;
    for (const char* row : art.Rows) {
        rows.emplace_back(row);
        std::reverse(rows.back().begin(), rows.back().end());
    }
    return rows;
}

TEST(KivViewerGlyphs, PageArrowsPointTheirWay)
{
    EXPECT_EQ(Pointing(ViewerGlyph(TViewerGlyphKind::PreviousPage)), -1);
    EXPECT_EQ(Pointing(ViewerGlyph(TViewerGlyphKind::FirstPage)), -1);
    EXPECT_EQ(Pointing(ViewerGlyph(TViewerGlyphKind::NextPage)), 1);
    EXPECT_EQ(Pointing(ViewerGlyph(TViewerGlyphKind::LastPage)), 1);
    // The rows are C strings; as std::string they compare by their letters instead of their
    // addresses.
    const std::vector<std::string> next(ViewerGlyph(TViewerGlyphKind::NextPage).Rows.begin(),
                                        ViewerGlyph(TViewerGlyphKind::NextPage).Rows.end());
    const std::vector<std::string> last(ViewerGlyph(TViewerGlyphKind::LastPage).Rows.begin(),
                                        ViewerGlyph(TViewerGlyphKind::LastPage).Rows.end());
    EXPECT_EQ(Mirrored(ViewerGlyph(TViewerGlyphKind::PreviousPage)), next);
    EXPECT_EQ(Mirrored(ViewerGlyph(TViewerGlyphKind::FirstPage)), last);
}

TEST(KivViewerGlyphs, BitmapPaintsInkAndLetsTheBackgroundThrough)
{
    // Six different letters in a three by two picture, so swapped axes or a wrong row order would
    // show in the pixel checks.
    const char* const rows[] = {".#r", "wGl"};
    const auto bitmap = KivGlyphBitmap({3, 2, rows}, clBtnFace);
    const TDecodedImage image = bitmap->ToImage();
    ASSERT_EQ(image.Width, 3);
    ASSERT_EQ(image.Height, 2);
    const uint32_t face = static_cast<uint32_t>(ColorToRGB(clBtnFace));
    // ColorToRGB keeps red in the lowest byte, while the image wants it in the third, so red and
    // blue change places. A face of 0x00C8D0D4 becomes 0xFFD4D0C8.
    const uint32_t faceArgb = 0xFF000000u | ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(image.Pixel(0, 0), faceArgb);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(image.Pixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.Pixel(1, 1), 0xFF00C000u);
    EXPECT_EQ(image.Pixel(2, 1), 0xFFC0C0C0u);
}

TEST(KivViewerGlyphs, EveryPictureUsesOnlyThePalette)
{
    for (const GlyphButton& b : GlyphButtons) {
        SCOPED_TRACE(b.Name);
        const TViewerGlyph& art = ViewerGlyph(b.Kind);
        EXPECT_NO_THROW(KivGlyphBitmap(art, clBtnFace));
    }
}

TEST(KivViewerGlyphs, MalformedRowsAreRefused)
{
    const char* const unknownLetter[] = {".#", "#?"};
    const char* const shortRow[] = {".#", "#"};
    const char* const longRow[] = {".#", "#.#"};
    const char* const noRow[] = {".#", nullptr};
    const char* const oneRow[] = {".#"};
    // Each case breaks one rule. The size is given apart from the rows, so the two can disagree,
    // as when one row comes with a height of 2.
    const struct Case {
        const char* What;
        TViewerGlyph Art;
    } cases[] = {
        {"unknown letter", {2, 2, unknownLetter}}, {"short row", {2, 2, shortRow}},
        {"long row", {2, 2, longRow}},             {"missing row", {2, 2, noRow}},
        {"fewer rows than high", {2, 2, oneRow}},  {"no width", {0, 1, oneRow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(KivGlyphBitmap(c.Art, clBtnFace), EInvalidGraphic);
    }
}

TEST_F(KivViewerGlyphTest, SnapshotShowsThePictures)
{
    using namespace kivtooltest;
    if (access(Tool.c_str(), X_OK) != 0)
        GTEST_SKIP() << "kivtool is not built";
    // mkdtemp overwrites the six X in place, so the template has to be a writable string, which
    // afterwards holds the folder's name.
    std::string templ = (std::filesystem::temp_directory_path() / "kivglyphs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const std::filesystem::path folder = templ;
    {
        TKivKivFile file;
        RecordPages(file, 2);
        file.SaveToFile(S((folder / "pages.kiv").string()));
    }
    const std::string png = (folder / "view.png").string();
    const ToolRun run = Shell(Tool + " view " + (folder / "pages.kiv").string() + " --snapshot " + png);
    ASSERT_EQ(run.Status, 0) << run.Out;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const TDecodedImage image = DecodePng(bytes);
    // The picture is already decoded in memory, so the folder can go before the checks that may
    // end the test early.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // The tool's viewer is placed on the same screen as this one.
    ASSERT_EQ(image.Width, Viewer->Width());
    ASSERT_EQ(image.Height, Viewer->Height());

    // ClientOrigin is in screen coordinates; taking off the viewer's Left and Top turns it into a
    // position within the snapshot.
    const TPoint bar = Viewer->ToolBar->ClientOrigin();
    for (const GlyphButton& b : GlyphButtons) {
        SCOPED_TRACE(b.Name);
        const TSpeedButton* button = Viewer->*b.Button;
        // Inside the button's frame.
        const int x0 = bar.x - Viewer->Left() + button->Left() + 2;
        const int y0 = bar.y - Viewer->Top() + button->Top() + 2;
        int dark = 0;
        // Starting 2 pixels in and running 4 short leaves out 2 pixels on every side: a button 25
        // high is read over 21 rows.
        for (int y = y0; y < y0 + button->Height() - 4; ++y)
            for (int x = x0; x < x0 + button->Width() - 4; ++x)
                dark += IsDark(image.Pixel(x, y));
        EXPECT_GE(dark, 8);
    }
}

}  // namespace
