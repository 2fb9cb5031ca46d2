// Memo text layout: wrapping through the hidden memo, blank-line and
// white-space suppression with the paragraph ends they shift, half-inch tab
// parts, the four alignments drawn through the output canvas, line heights
// and line ranges. All widths come from the fixed-metric font engine, where
// a 12-point font at 96 pixels per inch is 16 pixels high and every
// character 8 pixels wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "output/KivMemoU.h"
#include "output/KivOut.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Strings.h"
#include "platform/textctl/WordWrapMemo.h"

namespace {

constexpr int kCharWidth = 8;

std::vector<uint8_t> Ansi(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Utf16WithMark(std::u16string_view text, bool bigEndian)
{
    std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (char16_t c : text) {
        uint8_t lo = static_cast<uint8_t>(c & 0xFF), hi = static_cast<uint8_t>(c >> 8);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

std::vector<uint8_t> Utf8WithMark(std::string_view text)
{
    // Sized first: growing a three-byte vector trips a false bounds warning of GCC 12.
    std::vector<uint8_t> bytes(3 + text.size());
    bytes[0] = 0xEF;
    bytes[1] = 0xBB;
    bytes[2] = 0xBF;
    std::copy(text.begin(), text.end(), bytes.begin() + 3);
    return bytes;
}

// One printed line as the device saw it: its characters and where each went.
struct DrawnLine {
    std::string Text;
    std::vector<int> X;
};

class KivMemoTest : public ::testing::Test {
protected:
    KivMemoTest()
    {
        GdiRasterDevice device;
        device.Width = 1000;
        device.Height = 1000;
        device.Technology = DT_RASPRINTER;
        FDC = GdiCreateImageDC(device);
        Canvas.SetDestination(kdPrinter);
        Canvas.SetHandle(FDC);
        Memo.SetPixelsPerInch(96);
        TFont font;
        font.SetPixelsPerInch(96);
        font.SetName(u"Arial");
        font.SetSize(12);
        Memo.SetFont(&font);
    }
    ~KivMemoTest() override
    {
        Canvas.SetHandle(nullptr);
        DeleteDC(FDC);
    }

    void SetBytes(const std::vector<uint8_t>& bytes)
    {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(static_cast<int64_t>(bytes.size()));  // the memo reads from the first byte anyway
        Memo.SetMemoStream(&stream);
    }
    void SetText(std::string_view text) { SetBytes(Ansi(text)); }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < Memo.MemoStrings()->Count(); ++i)
            lines.push_back(StringToUtf8(Memo.MemoStrings()->Strings(i)));
        return lines;
    }

    // Prints at (x, y) and gives the characters drawn, line by line (by their y).
    std::map<int, DrawnLine> PrintAndCollect(int x, int y)
    {
        GdiClearCallLog(FDC);
        GdiSetCallLog(FDC, true);
        Memo.Print(&Canvas, x, y);
        GdiSetCallLog(FDC, false);
        std::map<int, DrawnLine> lines;
        for (const GdiLogEntry& entry : GdiGetCallLog(FDC)) {
            if (entry.Name == "TextOutW" || entry.Name == "ExtTextOutW") {
                DrawnLine& line = lines[static_cast<int>(entry.Args[1])];
                // Character-wise drawing and whole parts alike: one x per character.
                std::string text = StringToUtf8(entry.Text);
                for (size_t i = 0; i < text.size(); ++i)
                    line.X.push_back(static_cast<int>(entry.Args[0]) + static_cast<int>(i) * kCharWidth);
                line.Text += text;
            }
        }
        return lines;
    }

    TKivCanvas Canvas;
    TKivMemo Memo;

private:
    GdiFixedMetricsScope FFixed;
    HDC FDC = nullptr;
};

// --- The hidden controls ------------------------------------------------------------------------

TEST(KivMemoStartupTest, HiddenFormAndMemoAreMadeOnce)
{
    KivMemoStartup();
    ASSERT_NE(GForm, nullptr);
    ASSERT_NE(GMemo, nullptr);
    EXPECT_EQ(GForm->Name(), u"KIV_Invisible_Form");
    EXPECT_FALSE(GForm->Visible());
    EXPECT_EQ(GForm->Width(), 1000);
    EXPECT_EQ(GForm->Height(), 1000);
    EXPECT_EQ(GForm->Owner(), nullptr);
    EXPECT_EQ(GMemo->Owner(), GForm);
    EXPECT_EQ(GMemo->Parent(), GForm);
    EXPECT_EQ(GMemo->BorderStyle(), bsNone);
    EXPECT_FALSE(GMemo->Visible());

    TForm* form = GForm;
    KivMemoStartup();
    EXPECT_EQ(GForm, form);
}

TEST(KivMemoStartupTest, ShutdownFreesBothAndAMemoBringsThemBack)
{
    KivMemoStartup();
    KivMemoShutdown();
    EXPECT_EQ(GForm, nullptr);
    EXPECT_EQ(GMemo, nullptr);
    TKivMemo memo;
    EXPECT_NE(GForm, nullptr);
    EXPECT_NE(GMemo, nullptr);
}

// --- Wrapping and suppression ---------------------------------------------------------------------

TEST_F(KivMemoTest, StartsAsTheUnitPromises)
{
    TKivMemo fresh;
    EXPECT_EQ(fresh.Width(), fresh.PixelsPerInch());
    EXPECT_EQ(fresh.WrapHeightPercent(), 100);
    EXPECT_TRUE(fresh.WrapText());
    EXPECT_EQ(fresh.LineHeight(), 10);
    EXPECT_EQ(fresh.RangeBegin(), -1);
    EXPECT_EQ(fresh.RangeEnd(), -1);
    EXPECT_EQ(fresh.MemoAlignment(), maLeft);
}

TEST_F(KivMemoTest, EmptyTextHasNoLinesAndDrawsNothing)
{
    SetText("");
    EXPECT_TRUE(PrintAndCollect(0, 0).empty());
    EXPECT_EQ(Memo.MemoLines(), 0);
    EXPECT_EQ(Memo.PrintHeight(), 0);
}

TEST_F(KivMemoTest, WrapsAtTheWidthAndDropsTheLineAfterAFinalBreak)
{
    Memo.SetWidth(10 * kCharWidth);
    SetText("aaa bbb ccc ddd\r\nshort\r\n");
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aaa bbb ", "ccc ddd", "short"}));
    EXPECT_EQ(Memo.MemoLines(), 3);
    EXPECT_EQ(Memo.LineHeight(), 20);  // the font's cell height
}

TEST_F(KivMemoTest, WithoutWrapTextOnlyTheFirstWrappedLineCounts)
{
    Memo.SetWidth(4 * kCharWidth);
    Memo.SetWrapText(false);
    SetText("aaa bbb ccc ddd eee");
    std::map<int, DrawnLine> drawn = PrintAndCollect(0, 0);
    EXPECT_EQ(Memo.MemoStrings()->Count(), 5);
    EXPECT_EQ(Memo.MemoLines(), 1);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.begin()->second.Text, "aaa");
}

struct SuppressCase {
    const char* Name;
    const char* Text;
    bool Blank;
    bool White;
    std::vector<std::string> Lines;
    // Paragraph ends of a justified memo after the suppression.
    std::vector<int32_t> Ends;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const SuppressCase& c, std::ostream* os) { *os << c.Name; }

class KivMemoSuppressTest : public KivMemoTest, public ::testing::WithParamInterface<SuppressCase> {};

TEST_P(KivMemoSuppressTest, DropsLinesAndMovesTheParagraphEnds)
{
    const SuppressCase& c = GetParam();
    Memo.SetWidth(50 * kCharWidth);
    Memo.SetMemoAlignment(maJustify);
    Memo.SetSuppressBlankLines(c.Blank);
    Memo.SetSuppressWhiteSpace(c.White);
    SetText(c.Text);
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(), c.Lines);
    EXPECT_EQ(Memo.MemoLines(), static_cast<int32_t>(c.Lines.size()));
    EXPECT_EQ(Memo.CarriageReturnList(), c.Ends);
}

const SuppressCase SuppressCases[] = {
    {"Nothing", "a\n\n\nb", false, false, {"a", "", "", "b"}, {0, 1, 2, 3}},
    {"BlankLines", "a\n\n\nb", true, false, {"a", "b"}, {0, 1}},
    {"WhiteSpace", "\na\n\nb\n\n", false, true, {"a", "", "b"}, {0, 1, 2}},
    {"WhiteSpaceKeepsInnerBlanks", "\n\na\n\n\nb", false, true, {"a", "", "", "b"}, {0, 1, 2, 3}},
    {"BothOnBlanksOnly", "\n\n\n", true, true, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, KivMemoSuppressTest, ::testing::ValuesIn(SuppressCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Tab parts ------------------------------------------------------------------------------------

TEST_F(KivMemoTest, TabPartsGoToTheNextHalfInchStopStrictlyRight)
{
    // A 1-point font at 96 pixels per inch: one pixel a character, so widths are counts.
    TFont tiny;
    tiny.SetPixelsPerInch(96);
    tiny.SetName(u"Arial");
    tiny.SetSize(1);
    Memo.SetFont(&tiny);
    Memo.UpdateMemo();
    struct Case {
        int Width;
        int NextPos;
    };
    for (Case c : {Case{0, 48}, Case{47, 48}, Case{48, 96}, Case{50, 96}, Case{95, 96}, Case{96, 144}}) {
        SCOPED_TRACE(c.Width);
        Memo.ParseString(String(static_cast<size_t>(c.Width), u'x') + u"\tyy");
        ASSERT_EQ(Memo.Parts().size(), 2u);
        EXPECT_EQ(Memo.Parts()[0]->Pos, 0);
        EXPECT_EQ(Memo.Parts()[0]->Width, c.Width);
        EXPECT_EQ(Memo.Parts()[1]->Pos, c.NextPos);
        EXPECT_EQ(Memo.Parts()[1]->Text, u"yy");
        EXPECT_EQ(Memo.TextLen(), c.NextPos + 2);
    }
}

TEST_F(KivMemoTest, ATrailingTabLeavesNoPartAndEmptyPartsStillTakeAStop)
{
    Memo.UpdateMemo();
    Memo.ParseString(u"ab\t\tc\t");
    ASSERT_EQ(Memo.Parts().size(), 3u);
    EXPECT_EQ(Memo.Parts()[0]->Text, u"ab");
    EXPECT_EQ(Memo.Parts()[1]->Text, u"");
    EXPECT_EQ(Memo.Parts()[1]->Pos, 48);
    EXPECT_EQ(Memo.Parts()[2]->Text, u"c");
    EXPECT_EQ(Memo.Parts()[2]->Pos, 96);
    EXPECT_EQ(Memo.TextLen(), 96 + kCharWidth);

    Memo.ParseString(u"");
    EXPECT_TRUE(Memo.Parts().empty());
    EXPECT_EQ(Memo.TextLen(), 0);
}

// --- Alignment and drawing -----------------------------------------------------------------------

struct AlignCase {
    const char* Name;
    TKivMemoAlignment Alignment;
    bool TextDriver;
    // Each character drawn, in drawing order, with the x it was drawn at
    // (its right edge under right alignment).
    std::vector<std::pair<char, int>> Drawn;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class KivMemoAlignTest : public KivMemoTest, public ::testing::WithParamInterface<AlignCase> {};

// "ab\tcd" on a 200-pixel line at x 10: parts at 0 and 48, 64 pixels in all, 136 free.
TEST_P(KivMemoAlignTest, PlacesEachPartByTheLinesFreeSpace)
{
    const AlignCase& c = GetParam();
    Memo.SetWidth(200);
    Memo.SetMemoAlignment(c.Alignment);
    Memo.SetTextDriverCompatibility(c.TextDriver);
    SetText("ab\tcd");
    std::map<int, DrawnLine> drawn = PrintAndCollect(10, 30);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.begin()->first, 30);
    const DrawnLine& line = drawn.begin()->second;
    std::vector<std::pair<char, int>> chars;
    for (size_t i = 0; i < line.Text.size() && i < line.X.size(); ++i)
        chars.emplace_back(line.Text[i], line.X[i]);
    EXPECT_EQ(chars, c.Drawn);
}

const AlignCase AlignCases[] = {
    {"Left", maLeft, false, {{'a', 10}, {'b', 18}, {'c', 58}, {'d', 66}}},
    // Each part centred on its own place: "ab" about 10 + 8 + 68, "cd" 48 further.
    {"Centre", maCenter, false, {{'a', 78}, {'b', 86}, {'c', 126}, {'d', 134}}},
    {"Right", maRight, false, {{'b', 162}, {'a', 154}, {'d', 210}, {'c', 202}}},
    {"LeftAsPlainText", maLeft, true, {{'a', 10}, {'b', 18}, {'c', 58}, {'d', 66}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, KivMemoAlignTest, ::testing::ValuesIn(AlignCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KivMemoTest, RangePrintsItsLinesFromTheGivenTop)
{
    Memo.SetWidth(200);
    SetText("l0\nl1\nl2\nl3\nl4");
    Memo.SetRangeBegin(2);
    Memo.SetRangeEnd(99);
    std::map<int, DrawnLine> drawn = PrintAndCollect(0, 100);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[100].Text, "l2");
    EXPECT_EQ(drawn[120].Text, "l3");
    EXPECT_EQ(drawn[140].Text, "l4");
    EXPECT_EQ(Memo.PrintHeight(), 3 * 20);

    Memo.SetRangeBegin(-5);
    Memo.SetRangeEnd(1);
    drawn = PrintAndCollect(0, 0);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].Text, "l0");
    EXPECT_EQ(drawn[20].Text, "l1");
    EXPECT_EQ(Memo.PrintHeight(), 2 * 20);

    Memo.SetRangeBegin(4);
    Memo.SetRangeEnd(3);
    EXPECT_TRUE(PrintAndCollect(0, 0).empty());
}

TEST_F(KivMemoTest, LineHeightFollowsTheWrapPercentAndTheResolution)
{
    TFont font;  // 10 points: 13 pixels high at 96 per inch, a 16-pixel cell
    font.SetPixelsPerInch(96);
    font.SetName(u"Arial");
    font.SetSize(10);
    Memo.SetFont(&font);
    SetText("x");
    struct Case {
        int PixelsPerInch;
        int Percent;
        int LineHeight;
    };
    // At 192 per inch the same 10 points are 27 pixels high, a 34-pixel cell.
    for (Case c : {Case{96, 100, 16}, Case{96, 150, 24}, Case{96, 50, 8}, Case{192, 100, 34}}) {
        SCOPED_TRACE(c.PixelsPerInch * 1000 + c.Percent);
        Memo.SetPixelsPerInch(c.PixelsPerInch);
        Memo.SetWrapHeightPercent(c.Percent);
        Memo.UpdateMemo();
        EXPECT_EQ(Memo.LineHeight(), c.LineHeight);
    }
}

// --- Justified text and paragraph ends ------------------------------------------------------------

struct EncodingCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.Name; }

class KivMemoJustifyTest : public KivMemoTest, public ::testing::WithParamInterface<EncodingCase> {};

// Two paragraphs of three wrapped lines each, 10 characters to a line.
constexpr std::string_view kTwoParagraphs = "aaa bbb ccc ddd eee fff\nggg hhh iii jjj kkk lll";
constexpr std::u16string_view kTwoParagraphs16 = u"aaa bbb ccc ddd eee fff\nggg hhh iii jjj kkk lll";

TEST_P(KivMemoJustifyTest, ParagraphEndsComeFromTheDecodedText)
{
    Memo.SetWidth(10 * kCharWidth);
    Memo.SetMemoAlignment(maJustify);
    SetBytes(GetParam().Bytes);
    Memo.UpdateMemo();
    EXPECT_EQ(Memo.MemoLines(), 6);
    EXPECT_EQ(Memo.CarriageReturnList(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(Memo.MemoStrings()->Strings(3), u"ggg hhh ");
}

const EncodingCase EncodingCases[] = {
    {"Ansi", Ansi(kTwoParagraphs)},
    {"Utf8WithMark", Utf8WithMark(kTwoParagraphs)},
    {"Utf16WithMark", Utf16WithMark(kTwoParagraphs16, false)},
    {"Utf16BigEndianWithMark", Utf16WithMark(kTwoParagraphs16, true)},
};
INSTANTIATE_TEST_SUITE_P(Encodings, KivMemoJustifyTest, ::testing::ValuesIn(EncodingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KivMemoTest, JustifiedLinesSpreadExceptAtParagraphEnds)
{
    Memo.SetWidth(10 * kCharWidth);
    Memo.SetMemoAlignment(maJustify);
    SetBytes(Utf16WithMark(kTwoParagraphs16, false));
    for (bool lastToo : {false, true}) {
        SCOPED_TRACE(lastToo);
        Memo.SetJustifyLastLine(lastToo);
        std::map<int, DrawnLine> drawn = PrintAndCollect(0, 0);
        ASSERT_EQ(drawn.size(), 6u);
        std::vector<bool> spread;
        for (auto& [y, line] : drawn) {
            // Seven characters with one blank: laid out naturally the last one is at 48.
            ASSERT_EQ(line.X.size(), 7u) << line.Text;
            spread.push_back(line.X.back() != 6 * kCharWidth);
        }
        EXPECT_EQ(spread, (std::vector<bool>{true, true, false, true, true, lastToo}));
    }
}

TEST_F(KivMemoTest, OtherAlignmentsKeepNoParagraphEnds)
{
    Memo.SetWidth(10 * kCharWidth);
    Memo.SetMemoAlignment(maJustify);
    SetText(kTwoParagraphs);
    Memo.UpdateMemo();
    ASSERT_FALSE(Memo.CarriageReturnList().empty());
    Memo.SetMemoAlignment(maLeft);
    Memo.UpdateMemo();
    EXPECT_TRUE(Memo.CarriageReturnList().empty());
}

TEST_F(KivMemoTest, MemoStreamIsACopyFromTheFirstByte)
{
    TMemoryStream source;
    source.WriteBuffer("abc", 3);
    Memo.SetMemoStream(&source);
    source.Clear();
    EXPECT_EQ(Memo.MemoStream()->Size(), 3);
    Memo.SetMemoStream(Memo.MemoStream());
    EXPECT_EQ(Memo.MemoStream()->Size(), 3);
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abc"}));
}

}  // namespace
