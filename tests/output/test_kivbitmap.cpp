// TKivBitmap: BMP files of every header kind and bit depth drawn pixel for
// pixel, bitmaps whose counts and offsets do not fit their bytes refused,
// natural size from the resolution, and palettes made for the device.
#include <gtest/gtest.h>

#include "output/KivImg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/GraphicsErrors.h"
#include "test_kivbitmap_fixture.h"

using namespace kivpic;

namespace {

// Builds BMP files in memory from a BmpSpec, loads them into TKivBitmap and checks the result on a
// small raster device. Evidence comes from three places: pixels read back after drawing, the log
// of GDI calls, and the palette handle the bitmap holds. A test loads first, then draws, because
// the palette is only made by drawing. Log empties the record as it reads it, so each check sees
// just the calls made since the previous one. Open replaces the device when a test needs another
// resolution, a palette or a blank canvas.
class KivBitmapTest : public ::testing::Test {
protected:
    void SetUp() override { Open({}); }
    void TearDown() override { DeleteDC(FDC); }

    // Takes the device by value because the size is overwritten: callers choose resolution and
    // colour depth, while the canvas stays 40 by 30.
    void Open(GdiRasterDevice device)
    {
        // SetUp has opened a device before any test body runs, so a second Open has to delete that
        // one.
        if (FDC)
            DeleteDC(FDC);
        device.Width = 40;
        device.Height = 30;
        FDC = GdiCreateImageDC(device);
        GdiSetCallLog(FDC, true);
    }

    static void Load(TKivBitmap& bitmap, const Bytes& bytes)
    {
        // The stream is gone when Load returns, while the tests draw afterwards; drawing cannot go
        // back to it for pixels.
        TBytesStream stream(bytes);
        bitmap.LoadFromStream(&stream);
    }

    std::vector<std::string> Log()
    {
        auto lines = GdiGetCallLogLines(FDC);
        GdiClearCallLog(FDC);
        return lines;
    }

    HDC FDC = nullptr;
};

// Compares whole lines, so every argument of the expected call has to match, not just its name.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST_F(KivBitmapTest, EveryHeaderKindAndBitDepthDrawsItsPixels)
{
    struct Case {
        const char* Name;
        BmpSpec Spec;
        TKivBitmapType Type;
    };
    // Fields left out keep the defaults of BmpSpec, a 24-bit picture of 5 by 3. The rows also
    // cover headers that are odd but accepted: a count of 300 colours at 4 bits still draws from
    // the 16 entries present, a 24-bit picture may carry a colour table, and a pixel offset of
    // zero is allowed.
    const Case cases[] = {
        {"core, 1 bit", {.HeaderSize = 12, .Bits = 1}, kbtPresMan},
        {"core, 4 bits", {.HeaderSize = 12, .Bits = 4}, kbtPresMan},
        {"core, 8 bits", {.HeaderSize = 12, .Bits = 8}, kbtPresMan},
        {"core, 24 bits", {.HeaderSize = 12, .Bits = 24}, kbtPresMan},
        {"info, 1 bit, odd width", {.Bits = 1, .Width = 13}, kbtWindows},
        {"info, 4 bits", {.Bits = 4}, kbtWindows},
        {"info, 8 bits", {.Bits = 8}, kbtWindows},
        {"info, 8 bits, five colours", {.Bits = 8, .ClrUsed = 5}, kbtWindows},
        {"info, 4 bits, colour count beyond the bit depth", {.Bits = 4, .ClrUsed = 300, .TableEntries = 16},
         kbtWindows},
        {"info, 16 bits", {.Bits = 16}, kbtWindows},
        {"info, 16 bits, masks", {.Bits = 16, .BitFields = true}, kbtWindows},
        {"info, 24 bits", {.Bits = 24}, kbtWindows},
        {"info, 24 bits, with a colour table", {.Bits = 24, .ClrUsed = 3}, kbtWindows},
        {"info, 32 bits", {.Bits = 32}, kbtWindows},
        {"info, 32 bits, masks", {.Bits = 32, .BitFields = true}, kbtWindows},
        {"top-down, 24 bits", {.TopDown = true}, kbtWindows},
        {"top-down, 4 bits", {.Bits = 4, .TopDown = true}, kbtWindows},
        {"108-byte header, 24 bits", {.HeaderSize = 108}, kbtWindows},
        {"108-byte header, 16 bits, masks", {.HeaderSize = 108, .Bits = 16, .BitFields = true}, kbtWindows},
        {"124-byte header, 8 bits", {.HeaderSize = 124, .Bits = 8}, kbtWindows},
        {"124-byte header, 32 bits, masks", {.HeaderSize = 124, .Bits = 32, .BitFields = true}, kbtWindows},
        {"gap before the pixels", {.Gap = 10}, kbtWindows},
        {"gap before the pixels, 8 bits", {.Bits = 8, .Gap = 6}, kbtWindows},
        {"no pixel offset given", {.Bits = 8, .ZeroOffset = true}, kbtWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const BmpSpec& s = c.Spec;
        // A blank canvas for each case, so that pixels left by the previous picture cannot pass
        // for this one's.
        Open({});
        TKivBitmap bitmap;
        Load(bitmap, MakeBmp(s));
        ASSERT_EQ(bitmap.BitmapType(), c.Type);
        EXPECT_EQ(bitmap.Width(), s.Width);
        EXPECT_EQ(bitmap.Height(), s.Height);
        EXPECT_EQ(bitmap.Monochrome(), s.Bits == 1);

        // Right and bottom are inside the rectangle, hence the - 1. A width of 5 gives 2 to 6,
        // which is five pixels, so the picture is drawn unscaled and can be compared pixel by
        // pixel.
        bitmap.StretchDraw(FDC, TRect{2, 3, 2 + s.Width - 1, 3 + s.Height - 1});
        const int colors = ColorsOf(s);
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x)
                ASSERT_EQ(GetPixel(FDC, 2 + x, 3 + y), Expected(s, x, y, colors)) << "pixel " << x << "," << y;
        // The column and the row just past the picture must still be white; a rectangle taken one
        // pixel too large would colour them.
        EXPECT_EQ(GetPixel(FDC, 2 + s.Width, 3), Rgb(255, 255, 255));
        EXPECT_EQ(GetPixel(FDC, 2, 3 + s.Height), Rgb(255, 255, 255));
    }
}

TEST_F(KivBitmapTest, BitmapsWhoseCountsOrOffsetsDoNotFitTheirBytesAreRefused)
{
    Bytes offsetInHeader = MakeBmp({});
    // Byte 10 of the file header holds the offset of the pixels. The two headers end at 14 + 40 =
    // 54, so 20 points into the middle of the second.
    Put32(offsetInHeader, 10, 20);
    Bytes headerCut = MakeBmp({});
    // Keeps the 14-byte file header and 30 of the 40 bytes of the info header.
    headerCut.resize(14 + 30);
    Bytes masksCut = MakeBmp({.Bits = 32, .BitFields = true});
    // The three colour masks take 12 bytes after the info header; only 6 of them remain.
    masksCut.resize(14 + 46);
    struct Case {
        const char* Name;
        Bytes Data;
    };
    // Each row breaks one rule. A count of 0x40000000 entries of 4 bytes is 2^32, which becomes 0
    // in 32 bits and would slip past a careless size check. Twenty entries claim 80 bytes where 40
    // precede the pixels; the file is long enough, so only a comparison with the pixel offset
    // notices. A row of five 24-bit pixels is padded from 15 to 16 bytes, so a cut of 16 removes
    // exactly one row.
    const Case cases[] = {
        {"colour table past the end", MakeBmp({.Bits = 8, .ClrUsed = 200, .TableEntries = 10, .ZeroOffset = true})},
        {"colour table over the pixels", MakeBmp({.Bits = 8, .Height = 10, .ClrUsed = 20, .TableEntries = 10})},
        {"huge colour count", MakeBmp({.ClrUsed = 0x40000000, .TableEntries = 0})},
        {"pixels one byte short", MakeBmp({.Cut = 1})},
        {"top-down, one row short", MakeBmp({.TopDown = true, .Cut = 16})},
        {"pixel offset inside the header", offsetInHeader},
        {"info header cut short", headerCut},
        {"masks cut short", masksCut},
        {"file header cut short", {'B', 'M', 0, 0, 0}},
        {"no pixels across", MakeBmp({.Width = 0})},
        {"run-length compression", MakeBmp({.Bits = 8, .Compression = 1})},
        {"2 bits per pixel", MakeBmp({.Bits = 2})},
        {"core header, 16 bits", MakeBmp({.HeaderSize = 12, .Bits = 16})},
        {"picture too large", MakeBmp({.Width = 40000, .Height = 1, .Cut = 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivBitmap bitmap;
        // The exception must leave the bitmap empty, not half loaded: type and size are back to
        // nothing, and drawing it makes no GDI call.
        EXPECT_THROW(Load(bitmap, c.Data), EInvalidGraphic);
        EXPECT_EQ(bitmap.BitmapType(), kbtNone);
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        bitmap.Draw(FDC, 0, 0);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(KivBitmapTest, WhatIsNoBmpOrHasAnotherHeaderKindLoadsEmpty)
{
    // These load as empty without an exception, unlike damaged bitmaps. A lone B is too short to
    // be recognised as a BMP, whereas BM followed by three bytes in the test above is recognised
    // and refused. The 64-byte header is a kind that is not supported.
    const Bytes cases[] = {{}, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {'B'},
                           MakeBmp({.HeaderSize = 64})};
    for (const Bytes& data : cases) {
        TKivBitmap bitmap;
        Load(bitmap, data);
        EXPECT_EQ(bitmap.BitmapType(), kbtNone);
        EXPECT_EQ(bitmap.GetWidth(FDC), 0);
        EXPECT_EQ(bitmap.GetHeight(FDC), 0);
        bitmap.Draw(FDC, 1, 1);
        EXPECT_TRUE(Log().empty());
    }
    TKivBitmap bitmap;
    // A null stream counts as nothing to load and does not throw.
    bitmap.LoadFromStream(nullptr);
    EXPECT_EQ(bitmap.BitmapType(), kbtNone);
}

TEST_F(KivBitmapTest, LoadingStartsAtTheStreamPosition)
{
    Bytes data = {1, 2, 3};
    Bytes bmp = MakeBmp({.Bits = 8});
    data.insert(data.end(), bmp.begin(), bmp.end());
    TBytesStream stream(data);
    // Loading from the start instead would meet the bytes 1, 2, 3, which are no BMP signature, and
    // give an empty bitmap.
    stream.SetPosition(3);
    TKivBitmap bitmap;
    bitmap.LoadFromStream(&stream);
    EXPECT_EQ(bitmap.BitmapType(), kbtWindows);
    EXPECT_EQ(bitmap.Width(), 5);
}

TEST_F(KivBitmapTest, NaturalSizeComesFromPixelsPerMetreOrPixelsPerInch)
{
    GdiRasterDevice printer;
    printer.DpiX = printer.DpiY = 300;
    Open(printer);
    struct Case {
        const char* Name;
        BmpSpec Spec;
        int PixelsPerInch;
        int Width, Height;  // natural size on the 300-dpi device
    };
    // Size is pixels * 300 / resolution, per axis. 3780 pixels per metre is about 96 per inch, so
    // 96 pixels become 300 and the 72 set by the test is ignored. Without a resolution in the
    // header the set value counts: 150 * 300 / 150 = 300. In the last row 7560 is about 192 per
    // inch down the page, so 48 * 300 / 192 = 75.
    const Case cases[] = {
        {"96 dpi header", {.Width = 96, .Height = 48, .PelsX = 3780, .PelsY = 3780}, 72, 300, 150},
        {"no resolution in the header", {.Width = 150, .Height = 75}, 150, 300, 150},
        {"core header", {.HeaderSize = 12, .Width = 30, .Height = 60}, 100, 90, 180},
        {"top-down", {.Width = 96, .Height = 48, .TopDown = true, .PelsX = 3780, .PelsY = 7560}, 96, 300, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivBitmap bitmap;
        Load(bitmap, MakeBmp(c.Spec));
        bitmap.SetPixelsPerInch(c.PixelsPerInch);
        EXPECT_EQ(bitmap.GetWidth(FDC), c.Width);
        EXPECT_EQ(bitmap.GetHeight(FDC), c.Height);
        // Throws away whatever was logged so far, leaving only the calls of the Draw below.
        Log();
        bitmap.Draw(FDC, 10, 20);
        // The rectangle's edges are inside: one pixel more each way.
        const std::string stretch = "StretchDIBits(10,20," + std::to_string(c.Width + 1) + "," +
                                    std::to_string(c.Height + 1) + ",0,0," + std::to_string(c.Spec.Width) + "," +
                                    std::to_string(c.Spec.Height) + ",24,13369376)";
        EXPECT_TRUE(Contains(Log(), stretch)) << stretch;
    }
}

TEST_F(KivBitmapTest, TopDownBitmapIsDrawnUpright)
{
    // Rows differ in green: the first row of the picture must be at the top.
    BmpSpec spec{.Width = 2, .Height = 4, .TopDown = true};
    TKivBitmap bitmap;
    Load(bitmap, MakeBmp(spec));
    bitmap.SetPixelsPerInch(96);
    // A top-down file stores its height as a negative number; callers must see it as positive.
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(bitmap.GetHeight(FDC), 4);
    bitmap.Draw(FDC, 0, 0);
    // The source height is passed as a positive 4 too. The natural size is 2 by 4 here, and the
    // inclusive edges make it 3 by 5.
    EXPECT_TRUE(Contains(Log(), "StretchDIBits(0,0,3,5,0,0,2,4,24,13369376)"));
    // Draws again at exactly 2 by 4, over the stretched picture, so that each row of the source
    // lands on one row of the device.
    bitmap.StretchDraw(FDC, TRect{0, 0, 1, 3});
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(GetPixel(FDC, 0, y), Expected(spec, 0, y, 1)) << y;
}

TEST_F(KivBitmapTest, DrawingSetsTheStretchModeSelectsThePaletteAndRestoresTheContext)
{
    GdiRasterDevice palette;
    palette.BitsPixel = 8;
    palette.SizePalette = 256;
    Open(palette);
    GdiDCState before;
    // Taken before drawing, to compare palette, stretch mode and save level afterwards. An equal
    // save level shows that the SaveDC was matched by its RestoreDC.
    GdiGetDCState(FDC, before);

    TKivBitmap bitmap;
    Load(bitmap, MakeBmp({.Bits = 4}));
    bitmap.StretchDraw(FDC, TRect{0, 0, 4, 2});
    std::vector<std::string> log = Log();
    // Fatal, because the iterators and indexes below rely on there being seven entries.
    ASSERT_EQ(log.size(), 7u);
    const std::vector<std::string> head(log.begin(), log.begin() + 5);
    // The order matters: the state is saved before anything is changed, and the palette is
    // selected and realized before the pixels are sent, since their colours are matched through
    // it.
    EXPECT_EQ(head, (std::vector<std::string>{"SaveDC()", "SetStretchBltMode(3)", "SelectPalette(16,1)",
                                              "RealizePalette()", "StretchDIBits(0,0,5,3,0,0,5,3,4,13369376)"}));
    // The previous palette goes back as a background palette, then the saved state.
    EXPECT_TRUE(log[5].starts_with("SelectPalette(") && log[5].ends_with(",1)")) << log[5];
    EXPECT_TRUE(log[6].starts_with("RestoreDC(")) << log[6];
    GdiDCState after;
    GdiGetDCState(FDC, after);
    EXPECT_EQ(after.Palette, before.Palette);
    EXPECT_EQ(after.StretchMode, before.StretchMode);
    EXPECT_EQ(after.SaveLevel, before.SaveLevel);

    // A monochrome bitmap leaves the stretch mode alone.
    TKivBitmap mono;
    Load(mono, MakeBmp({.Bits = 1}));
    mono.StretchDraw(FDC, TRect{0, 0, 4, 2});
    // Searching backwards from position 0 can only match at the start of the line, so this tests
    // for a prefix.
    for (const std::string& line : Log())
        EXPECT_EQ(line.rfind("SetStretchBltMode", 0), std::string::npos) << line;
}

TEST_F(KivBitmapTest, PalettesFollowTheRulesForSixteenAndTwoColours)
{
    auto entries = [](HPALETTE palette) {
        // Called without a buffer, GetPaletteEntries returns the number of entries; the second
        // call fills a vector of that size.
        std::vector<PALETTEENTRY> e(GetPaletteEntries(palette, 0, 0, nullptr));
        GetPaletteEntries(palette, 0, static_cast<UINT>(e.size()), e.data());
        return e;
    };
    // The palette expected when a bitmap uses its own colour table: red from the low byte, then
    // green, then blue, with no flags.
    auto own = [](int count) {
        std::vector<PALETTEENTRY> e;
        for (int i = 0; i < count; ++i) {
            uint32_t c = PaletteColor(i);
            e.push_back(PALETTEENTRY{BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF), 0});
        }
        return e;
    };

    GdiRasterDevice paletteDevice;
    paletteDevice.BitsPixel = 8;
    paletteDevice.SizePalette = 256;
    Open(paletteDevice);
    // On a palette device a 16-colour bitmap takes the system's fixed colours instead of its own
    // table: entries 0 to 7 and 248 to 255, the two ends of the 256.
    std::vector<PALETTEENTRY> system(16);
    GetSystemPaletteEntries(FDC, 0, 8, system.data());
    GetSystemPaletteEntries(FDC, 248, 8, system.data() + 8);
    {
        TKivBitmap bitmap;
        Load(bitmap, MakeBmp({.Bits = 4}));
        EXPECT_EQ(bitmap.Palette(), nullptr);  // made on the first draw
        bitmap.Draw(FDC, 0, 0);
        ASSERT_NE(bitmap.Palette(), nullptr);
        EXPECT_EQ(entries(bitmap.Palette()), system);

        // Kept for later draws, also on another device.
        HPALETTE first = bitmap.Palette();
        // This device has no palette, and a fresh bitmap drawn here would get its own 16 colours.
        // The handle made by the first draw stays all the same.
        HDC other = GdiCreateImageDC(GdiRasterDevice{});
        bitmap.Draw(other, 0, 0);
        EXPECT_EQ(bitmap.Palette(), first);
        DeleteDC(other);
    }
    {
        TKivBitmap bitmap;  // 256 colours: its own table also on a palette device
        Load(bitmap, MakeBmp({.Bits = 8}));
        bitmap.Draw(FDC, 0, 0);
        ASSERT_NE(bitmap.Palette(), nullptr);
        EXPECT_EQ(entries(bitmap.Palette()), own(256));
    }

    Open({});  // true colour: palette size 0
    struct Case {
        const char* Name;
        BmpSpec Spec;
        int Entries;  // 0: no palette
    };
    // With a Windows header two colours mean no palette, whether they come from 1 bit or from a
    // count of 2 at 8 bits; a core header with 1 bit still gets its two entries. The palette size
    // follows the colour count, 5 rather than 256, and 24 bits need none.
    const Case cases[] = {
        {"4 bits on true colour", {.Bits = 4}, 16},
        {"8 bits, five colours", {.Bits = 8, .ClrUsed = 5}, 5},
        {"1 bit, info header", {.Bits = 1}, 0},
        {"8 bits, two colours", {.Bits = 8, .ClrUsed = 2}, 0},
        {"1 bit, core header", {.HeaderSize = 12, .Bits = 1}, 2},
        {"4 bits, core header", {.HeaderSize = 12, .Bits = 4}, 16},
        {"24 bits, core header", {.HeaderSize = 12, .Bits = 24}, 0},
        {"24 bits", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivBitmap bitmap;
        Load(bitmap, MakeBmp(c.Spec));
        // Drawing comes first, because before it the palette is null for every bitmap and the
        // check for none would prove nothing.
        bitmap.Draw(FDC, 0, 0);
        if (c.Entries == 0) {
            EXPECT_EQ(bitmap.Palette(), nullptr);
        } else {
            ASSERT_NE(bitmap.Palette(), nullptr);
            EXPECT_EQ(entries(bitmap.Palette()), own(c.Entries));
        }
    }
}

TEST_F(KivBitmapTest, ClearingAndFreeingReleaseThePalette)
{
    // Counted after SetUp, so the fixture's own device does not disturb the comparison.
    const int live = GdiLiveObjectCount();
    {
        TKivBitmap bitmap;
        Load(bitmap, MakeBmp({.Bits = 8}));
        bitmap.Draw(FDC, 0, 0);
        // Exactly one more object, the palette: drawing leaves nothing else behind.
        EXPECT_EQ(GdiLiveObjectCount(), live + 1);
        Load(bitmap, MakeBmp({.Bits = 4}));  // loading clears first
        EXPECT_EQ(GdiLiveObjectCount(), live);
        // Makes a second palette, so that the bitmap still owns one when the inner block ends and
        // its destructor has something to release.
        bitmap.Draw(FDC, 0, 0);
    }
    EXPECT_EQ(GdiLiveObjectCount(), live);
}
