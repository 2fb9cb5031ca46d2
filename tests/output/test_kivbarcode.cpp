// Bar-code painters: the bars drawn for hand-worked symbols, symbol lengths,
// widths in thousandths of an inch, and symbols printed at 300 dpi that a
// real bar-code reader must read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "output/KivBarCode.h"
#include "output/KivDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "test_scanner.h"

namespace {

// Prints bar codes into an off-screen raster device and compares the recorded FillRect calls with
// bars worked out by hand. The fixture opens a device with call logging on, a test prints one
// symbol into it, and Bars turns the log into Spans along the running direction and empties it for
// the next symbol. Positions are in device pixels, so the expected numbers depend on the element
// widths and the resolution passed to Open. The last test takes the other route: it writes the
// device to a PNG and compares what the scanner reads.
struct Span {
    int From, To;  // along the running direction, end outside
    friend bool operator==(const Span&, const Span&) = default;
};

// Googletest finds this through the argument's namespace, so a failed comparison shows [16,19)
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "[" << s.From << "," << s.To << ")"; }

class KivBarCodeTest : public ::testing::Test {
protected:
    void SetUp() override { Open(96, 96); }
    void TearDown() override { DeleteDC(FDC); }

    void Open(int dpiX, int dpiY)
    {
        // SetUp has already opened a 96 dpi device when a test asks for another resolution, so the
        // old one must go first.
        if (FDC)
            DeleteDC(FDC);
        GdiRasterDevice device;
        device.Width = 400;
        device.Height = 400;
        device.DpiX = dpiX;
        device.DpiY = dpiY;
        FDC = GdiCreateImageDC(device);
        // Logging belongs to the device context; a newly opened one needs it switched on again, or
        // Bars would find nothing.
        GdiSetCallLog(FDC, true);
    }

    // Stock objects belong to GDI, so no test deletes this brush.
    HBRUSH Black() const { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

    // The filled rectangles, checked to be bars across the whole symbol.
    std::vector<Span> Bars(const TKivBarCode& code, int x, int y)
    {
        std::vector<Span> bars;
        for (const GdiLogEntry& e : GdiGetCallLog(FDC)) {
            if (e.Name != "FillRect")
                continue;
            // The rectangle is logged as left, top, right, bottom. A vertical symbol therefore
            // takes its spans from 1 and 3 and is checked across on 0 and 2; a horizontal one does
            // the reverse.
            const auto& a = e.Args;
            if (code.Vertical) {
                // EXPECT rather than ASSERT, because googletest's fatal assertions only compile in
                // functions returning void.
                EXPECT_EQ(a[0], x);
                EXPECT_EQ(a[2], x + code.Width);
                bars.push_back({int(a[1]), int(a[3])});
            } else {
                EXPECT_EQ(a[1], y);
                EXPECT_EQ(a[3], y + code.Height);
                bars.push_back({int(a[0]), int(a[2])});
            }
        }
        // Without this the bars of one PrintDC would turn up again in the next comparison.
        GdiClearCallLog(FDC);
        return bars;
    }

    // Null until the first Open, which then skips the deletion.
    HDC FDC = nullptr;
};

// Bars of "*" (010010100) with narrow 1 and wide 3, starting at p, then the gap.
std::vector<Span> StarBars(int p)
{
    // Elements alternate bar and space, starting with a bar, and 1 means wide. From p: bar 1,
    // space 3, bar 1, space 1, bar 3, space 1, bar 3, space 1, bar 1, which makes 15; the gap of 1
    // puts the next character at p + 16.
    return {{p, p + 1}, {p + 4, p + 5}, {p + 6, p + 9}, {p + 10, p + 13}, {p + 14, p + 15}};
}

// Vectors compare in order, so the parts must be given in the order in which they are painted.
std::vector<Span> Concat(std::initializer_list<std::vector<Span>> parts)
{
    std::vector<Span> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(KivBarCodeTables, ElementStringsFollowTheBytes)
{
    struct Case {
        char16_t c;
        const char16_t* elements;
    };
    // Lower case has no row here although PrintDC accepts it: folding to upper case is not done by
    // CharCode. A character without a row gives an empty string, not an error.
    for (const Case& k : {Case{u'1', u"100100001"}, Case{u'0', u"000110100"}, Case{u'A', u"100001001"},
                          Case{u'Q', u"000000111"}, Case{u'W', u"111000000"}, Case{u' ', u"011000100"},
                          Case{u'*', u"010010100"}, Case{u'%', u"000101010"}, Case{u'a', u""},
                          Case{u'\u00E9', u""}}) {
        EXPECT_EQ(TKiv3of9BarCode::CharCode(k.c), String(k.elements)) << char(k.c);
    }
    // Every character of Code 39 has exactly three wide elements of nine.
    for (int i = 0; i < 44; ++i) {
        String e = TKiv3of9BarCode::CharCode(Bar3of9Char[i]);
        ASSERT_EQ(e.size(), 9u);
        EXPECT_EQ(std::count(e.begin(), e.end(), u'1'), 3) << i;
    }

    // The first digit supplies the bars and the second the spaces, taken in turn. 0 is 00110 and 1
    // is 10001, which interleave to 01 00 10 10 01.
    EXPECT_EQ(TKiv2of5BarCode::GetBarString(u'0', u'1'), u"0100101001");
    EXPECT_EQ(TKiv2of5BarCode::GetBarString(u'2', u'3'), u"0111000010");
    EXPECT_EQ(TKiv2of5BarCode::GetBarString(u'9', u'9'), u"0011001100");
    EXPECT_EQ(TKiv2of5BarCode::GetBarString(u'1', u'x'), u"");
    EXPECT_EQ(TKiv2of5BarCode::FindCode(u'7', Bar2of5Char, 10), 7);
    // The last argument limits the search: seven entries cover indexes 0 to 6, so the digit at
    // index 7 is not found.
    EXPECT_EQ(TKiv2of5BarCode::FindCode(u'7', Bar2of5Char, 7), -1);
}

TEST_F(KivBarCodeTest, Code39DrawsFramedSymbolWithGapsAndIgnoresCase)
{
    TKiv3of9BarCode code;
    code.Height = 10;
    code.PrintDC(FDC, Black(), 0, 5, u"A");
    // "*" at 0, "A" (100001001) at 16, "*" at 32: a narrow gap after each.
    std::vector<Span> expected =
        Concat({StarBars(0), {{16, 19}, {20, 21}, {22, 23}, {26, 27}, {28, 31}}, StarBars(32)});
    EXPECT_EQ(Bars(code, 0, 5), expected);

    code.PrintDC(FDC, Black(), 0, 5, u"a");
    EXPECT_EQ(Bars(code, 0, 5), expected);

    // A character without a row takes no room; the length still counts it.
    code.PrintDC(FDC, Black(), 0, 5, u"\u00E9A");
    EXPECT_EQ(Bars(code, 0, 5), expected);
    // Two characters and two framing stars at 16 pixels each give 64, though the skipped one
    // leaves the painted symbol 16 shorter. The length also includes the gap after the closing
    // star.
    EXPECT_EQ(code.BarCodeLength(FDC, u"\u00E9A"), 64);
    EXPECT_EQ(code.BarCodeLength(FDC, u"AB"), 64);

    code.PrintDC(FDC, Black(), 0, 5, u"%");
    EXPECT_EQ(Bars(code, 0, 5),
              Concat({StarBars(0), {{16, 17}, {18, 19}, {22, 23}, {26, 27}, {30, 31}}, StarBars(32)}));

    // Empty text paints nothing at all, not even the two framing stars.
    code.PrintDC(FDC, Black(), 0, 5, u"");
    EXPECT_TRUE(Bars(code, 0, 5).empty());
}

TEST_F(KivBarCodeTest, Interleaved2of5PadsOddDigitsAndRefusesLetters)
{
    TKiv2of5BarCode code;
    code.Height = 20;
    // Digits go in pairs, so an odd count gets a leading zero and 123 is painted as 0123.
    code.PrintDC(FDC, Black(), 10, 0, u"123");
    // Start 0000 at 10; pair 0,1 "0100101001" at 14; pair 2,3 "0111000010" at 32; stop 100 at 50.
    std::vector<Span> expected = {{10, 11}, {12, 13},                                // start
                                  {14, 15}, {18, 19}, {20, 23}, {24, 27}, {28, 29},  // 0 and 1
                                  {32, 33}, {36, 39}, {42, 43}, {44, 45}, {46, 49},  // 2 and 3
                                  {50, 53}, {54, 55}};                               // stop
    EXPECT_EQ(Bars(code, 10, 0), expected);
    // Start and stop together hold one wide element (3) and six narrow ones (6). Each of the four
    // digits has two wide and three narrow elements, 9 pixels, for 45 in all. Unlike Code 39 no
    // gap follows, so the last bar ends exactly at the length.
    EXPECT_EQ(code.BarCodeLength(FDC, u"123"), 3 + 6 + 4 * 9);
    EXPECT_EQ(expected.back().To - 10, code.BarCodeLength(FDC, u"123"));

    // One bad character refuses the whole symbol, start bars included, whereas Code 39 merely
    // leaves such a character out.
    code.PrintDC(FDC, Black(), 10, 0, u"12a4");
    EXPECT_TRUE(Bars(code, 10, 0).empty());
    code.PrintDC(FDC, Black(), 10, 0, u"");
    EXPECT_TRUE(Bars(code, 10, 0).empty());
}

TEST_F(KivBarCodeTest, VerticalSymbolRunsDownwardWithItsWidthAcross)
{
    TKiv3of9BarCode code;
    code.Vertical = true;
    code.Width = 30;
    // Bars run along y from 100, and each must reach from x 7 to 37. Height plays no part in this
    // direction.
    code.PrintDC(FDC, Black(), 7, 100, u"A");
    std::vector<Span> expected =
        Concat({StarBars(100), {{116, 119}, {120, 121}, {122, 123}, {126, 127}, {128, 131}}, StarBars(132)});
    EXPECT_EQ(Bars(code, 7, 100), expected);
}

TEST_F(KivBarCodeTest, ThousandthsOfAnInchUseTheResolutionAlongTheSymbol)
{
    Open(300, 600);
    TKiv3of9BarCode code39;
    code39.WidthInInches_1000 = true;
    code39.NarrowWidth = 10;
    code39.WideWidth = 30;
    code39.Vertical = true;  // 600 dpi: 6 and 18 pixels
    // Four characters count the two stars. Each has six narrow elements plus the narrow gap, hence
    // seven, and three wide ones: 4 * (42 + 54) = 384 pixels here, and half of that at 300 dpi.
    EXPECT_EQ(code39.BarCodeLength(FDC, u"AB"), 4 * (7 * 6 + 3 * 18));
    code39.Vertical = false;  // 300 dpi: 3 and 9
    EXPECT_EQ(code39.BarCodeLength(FDC, u"AB"), 4 * (7 * 3 + 3 * 9));

    TKiv2of5BarCode code25;
    code25.WidthInInches_1000 = true;
    code25.NarrowWidth = 10;
    code25.WideWidth = 30;
    code25.Height = 5;
    code25.PrintDC(FDC, Black(), 0, 0, u"00");
    // Start bars 3 wide, stop bar 9 wide.
    std::vector<Span> bars = Bars(code25, 0, 0);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front(), (Span{0, 3}));
    // The stop pattern 100 paints a wide bar and then a narrow one, so its wide bar is the last
    // but one.
    EXPECT_EQ(bars[bars.size() - 2].To - bars[bars.size() - 2].From, 9);
    EXPECT_EQ(bars.back().To, code25.BarCodeLength(FDC, u"00"));
}

// --- Read back by a real scanner ------------------------------------------------

using kivscan::HaveScanner;
using kivscan::Scan;

TEST(KivBarCodeScan, SymbolsPrintedAt300DpiReadBack)
{
    if (!HaveScanner())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed; printed symbols were not scanned";

    struct Case {
        bool Code39;
        bool Vertical;
        const char16_t* Text;
        const char* Expected;
    };
    // In 0123456789 the even digits are painted as bars and the odd ones as spaces; 1032547698
    // swaps them. The seven-digit text comes back with the zero that was put in front.
    const Case cases[] = {
        {true, false, u"kiv-39 $/+%", "KIV-39 $/+%"},
        {true, true, u"PAGE 12", "PAGE 12"},
        {false, false, u"1234567", "01234567"},
        {false, true, u"90210377", "90210377"},
        // Every data character of the Code 39 table, and every digit of
        // Interleaved 2 of 5 both in the bars and in the spaces of a pair.
        {true, false, u"0123456789ABCDEFGHIJK", "0123456789ABCDEFGHIJK"},
        {true, false, u"LMNOPQRSTUVWXYZ-. $/+%", "LMNOPQRSTUVWXYZ-. $/+%"},
        {false, false, u"0123456789", "0123456789"},
        {false, false, u"1032547698", "1032547698"},
    };
    for (const Case& c : cases) {
        GdiRasterDevice device;
        device.Width = c.Vertical ? 400 : 1400;
        device.Height = c.Vertical ? 1400 : 400;
        device.DpiX = device.DpiY = 300;
        HDC dc = GdiCreateImageDC(device);

        std::unique_ptr<TKivBarCode> code;
        if (c.Code39)
            code = std::make_unique<TKiv3of9BarCode>();
        else
            code = std::make_unique<TKiv2of5BarCode>();
        code->WidthInInches_1000 = true;  // 10 and 25 thousandths: 3 and 8 pixels
        code->NarrowWidth = 10;
        code->WideWidth = 25;
        code->Vertical = c.Vertical;
        code->Height = 150;
        code->Width = 150;
        // The symbol starts at 100, so this keeps over 100 blank pixels after it as well, the
        // quiet zone a reader needs. The longest text has 22 characters: 24 * (7 * 3 + 3 * 8) =
        // 1080, and 1280 still fits.
        ASSERT_LT(code->BarCodeLength(dc, c.Text) + 200, 1400);
        code->PrintDC(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 100, 100, c.Text);

        String path = KivGetTempFile(u"KivBar");
        ASSERT_TRUE(GdiWritePng(dc, path));
        std::string file = StringToUtf8(path);
        // A misread symbol does not end the test here, so the file and the device are still
        // released and the remaining cases run.
        EXPECT_EQ(Scan(file), c.Expected) << StringToUtf8(c.Text) << (c.Vertical ? " vertical" : "");
        unlink(file.c_str());
        DeleteDC(dc);
    }
}
