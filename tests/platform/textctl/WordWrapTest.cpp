/*
 * Breaks text into visual lines with a wrapper whose font has a fixed advance, so each expected
 * break can be worked out by dividing the width by ten. The first tests ask the wrapper directly,
 * reading its offsets back as strings or checking them raw. The later ones put a line list on top
 * of the same wrapper and load, delete, add and insert through it. Width, wrapping and tab
 * interval live in the wrapper's settings, so they must be set before text is wrapped, and a list
 * that already holds text needs a relayout afterwards.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/textctl/MemoLines.h"
#include "platform/textctl/WordWrap.h"

namespace {

// Every character of the fixed-metric font at lfHeight -20 advances 10 pixels.
LOGFONTW TenPixelFont()
{
    LOGFONTW font{};
    font.lfHeight = -20;
    return font;
}

// Cuts each line out of the text by its start and length. The length takes in hanging blanks but
// not the paragraph's break, so "one\r\ntwo" gives "one" and "two".
std::vector<String> LinesOf(const TWordWrapper& wrapper, StringView text)
{
    std::vector<String> lines;
    for (const TVisualLine& line : wrapper.Wrap(text))
        lines.push_back(String(text.substr(static_cast<size_t>(line.Start), static_cast<size_t>(line.Length))));
    return lines;
}

struct TWrapCase {
    const char* Name;
    String Text;
    int Width;
    std::vector<String> Lines;
    bool WordWrap = true;
};

class WordWrapTest : public ::testing::Test {
protected:
    // Declared before the wrapper, so the fixed metrics are in force before it is built and until
    // after it is destroyed.
    GdiFixedMetricsScope FFixed;
    TWordWrapper FWrapper;
    void SetUp() override { FWrapper.SetFont(TenPixelFont()); }
};

TEST_F(WordWrapTest, WrapsAsTheEditControlShowsText)
{
    // With "a\tb\tc" at 100 the first tab runs from 10 to 80, 'b' ends at 90 and the second tab
    // reaches 160; it hangs, and 'c' starts a line. Eight characters end at 80, itself a stop, so
    // the tab after them goes on to 160 and 'x' would end at 170, past 165.
    const TWrapCase cases[] = {
        {"fits whole", u"hello", 50, {u"hello"}},
        {"blank after a full line hangs", u"hello world", 50, {u"hello ", u"world"}},
        {"break after the last blank that fits", u"abc defg", 50, {u"abc ", u"defg"}},
        {"several blanks hang together", u"a   b", 20, {u"a   ", u"b"}},
        {"blank that just fits stays", u"ab cd ef", 60, {u"ab cd ", u"ef"}},
        {"long word breaks at the last character that fits", u"abcdefghijkl", 50, {u"abcde", u"fghij", u"kl"}},
        {"long word after a short one", u"ab cdefghij", 50, {u"ab ", u"cdefg", u"hij"}},
        {"line narrower than a character", u"ab", 5, {u"a", u"b"}},
        {"trailing blanks make no extra line", u"abcde   ", 50, {u"abcde   "}},
        {"tab advances to the next stop", u"a\tb", 200, {u"a\tb"}},
        {"tab that passes the edge hangs", u"a\tb\tc", 100, {u"a\tb\t", u"c"}},
        {"tab stop lies strictly right of the text", u"abcdefgh\tx", 165, {u"abcdefgh\t", u"x"}},
        {"CR LF ends a paragraph", u"one\r\ntwo", 100, {u"one", u"two"}},
        {"CR and LF alone end paragraphs", u"one\rtwo\nthree", 100, {u"one", u"two", u"three"}},
        {"LF CR is two breaks", u"a\n\rb", 100, {u"a", u"", u"b"}},
        {"empty paragraphs are lines", u"a\r\n\r\nb", 100, {u"a", u"", u"b"}},
        {"a final break adds no line", u"abc\r\n", 100, {u"abc"}},
        {"a final empty paragraph before the break counts", u"abc\r\n\r\n", 100, {u"abc", u""}},
        {"a break alone is one empty line", u"\r\n", 100, {u""}},
        {"empty text has no lines", u"", 100, {}},
        {"wrapping off keeps paragraphs whole", u"abcdefghij klm\r\nx", 30, {u"abcdefghij klm", u"x"}, false},
    };
    // The cases share one wrapper, so each sets both width and wrapping and inherits nothing from
    // the case before.
    for (const TWrapCase& c : cases) {
        FWrapper.Settings().Width = c.Width;
        FWrapper.Settings().WordWrap = c.WordWrap;
        EXPECT_EQ(LinesOf(FWrapper, c.Text), c.Lines) << c.Name;
    }
}

TEST_F(WordWrapTest, EachParagraphWrapsAsItDoesInTheWholeText)
{
    // The justified memo counts lines paragraph by paragraph.
    FWrapper.Settings().Width = 70;
    // At seven characters a line the paragraphs take 4, 2 and 6 lines, 12 in all. Each part keeps
    // its own break, which must not count as a further line.
    const String whole = u"the quick brown fox\r\njumps over\nthe lazy dog again and again";
    size_t sum = 0;
    for (StringView part : {StringView(u"the quick brown fox\r\n"), StringView(u"jumps over\n"),
                            StringView(u"the lazy dog again and again")})
        sum += FWrapper.Wrap(part).size();
    EXPECT_EQ(FWrapper.Wrap(whole).size(), sum);
}

TEST_F(WordWrapTest, LinesKnowWhereTheNextOneStarts)
{
    FWrapper.Settings().Width = 50;
    std::vector<TVisualLine> lines = FWrapper.Wrap(u"hello world\r\nx");
    ASSERT_EQ(lines.size(), 3u);
    // The third value is where the next line starts and the last tells whether the paragraph ends
    // here. "world" covers 6 to 10 and its break 11 and 12, so the next start is 13 though the
    // length is only 5.
    EXPECT_EQ(lines[0], (TVisualLine{0, 6, 6, false}));
    EXPECT_EQ(lines[1], (TVisualLine{6, 5, 13, true}));
    EXPECT_EQ(lines[2], (TVisualLine{13, 1, 14, true}));
}

TEST_F(WordWrapTest, DefaultTabStopsAreEightAverageCharacters)
{
    FWrapper.Settings().Width = 89;
    // 'a' ends at 10, the tab runs to 80, 'b' to 90: one pixel too wide.
    EXPECT_EQ(LinesOf(FWrapper, u"a\tb"), (std::vector<String>{u"a\t", u"b"}));
    // 'b' is ten pixels wide, so the tab now has to end at 79 or before for the line to fit in 89.
    FWrapper.Settings().TabInterval = 20;
    EXPECT_EQ(LinesOf(FWrapper, u"a\tb"), (std::vector<String>{u"a\tb"}));
}

class MemoLinesTest : public WordWrapTest {
protected:
    // The base sets the font first; 50 pixels then hold five characters, the measure behind the
    // expected lines below.
    void SetUp() override
    {
        WordWrapTest::SetUp();
        FWrapper.Settings().Width = 50;
    }
    std::vector<String> Strings(const TStrings& lines)
    {
        std::vector<String> result;
        for (int i = 0; i < lines.Count(); ++i)
            result.push_back(lines[i]);
        return result;
    }
};

TEST_F(MemoLinesTest, LoadingAStreamGivesTheWrappedLines)
{
    TMemoLines lines(FWrapper);
    TBytesStream ansi(
        std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\r', '\n', 0xE9, '\n'});
    // Without a byte-order mark the bytes are read as single-byte characters, so 0xE9 becomes
    // U+00E9. The last LF ends that paragraph and adds no line.
    lines.LoadFromStream(ansi);
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"hello ", u"world", u"\u00E9"}));

    // UTF-16 with its byte-order mark, as the text labels write their captions.
    TBytesStream utf16(std::vector<uint8_t>{0xFF, 0xFE, 'a', 0, ' ', 0, 0xAC, 0x20, '\r', 0, '\n', 0});
    // The second load replaces the first text. The low byte comes first, so 0xAC 0x20 is U+20AC.
    lines.LoadFromStream(utf16);
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"a \u20AC"}));
}

TEST_F(MemoLinesTest, DeletingLinesTakesTheirTextAndBreak)
{
    TMemoLines lines(FWrapper);
    lines.SetText(u"a\r\n\r\n\r\nb");
    ASSERT_EQ(lines.Count(), 4);
    // Blank-line suppression deletes at one index until a line with text comes.
    int i = 0;
    // After a deletion the next line moves to index i, so i must stay. Stepping on would pass over
    // the second of the two empty lines.
    while (i < lines.Count()) {
        if (lines[i].empty())
            lines.Delete(i);
        else
            ++i;
    }
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"a", u"b"}));
    // The buffer is checked as well as the lines, to show that each deleted line took its own CR
    // LF and left the one after "a".
    EXPECT_EQ(lines.TextBuffer(), u"a\r\nb");

    lines.Delete(1);
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"a"}));
    lines.Delete(0);
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_THROW(lines.Delete(0), EStringListError);
}

TEST_F(MemoLinesTest, DeletingASoftLineRewrapsTheRest)
{
    TMemoLines lines(FWrapper);
    lines.SetText(u"aaaa bbbb cccc");
    ASSERT_EQ(Strings(lines), (std::vector<String>{u"aaaa ", u"bbbb ", u"cccc"}));
    // Only "aaaa " leaves the text; there is no break to take, as the line ended by wrapping.
    lines.Delete(0);
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"bbbb ", u"cccc"}));
}

TEST_F(MemoLinesTest, WidthChangesShowAfterRelayout)
{
    TMemoLines lines(FWrapper);
    lines.SetText(u"aaaa bbbb");
    EXPECT_EQ(lines.Count(), 2);
    // The text is 90 pixels wide, two lines at 50 and one at 100. The list sees the new width
    // through the wrapper it was built on.
    FWrapper.Settings().Width = 100;
    lines.Relayout();
    EXPECT_EQ(lines.Count(), 1);
    // The text has no final break, yet "c" must become a paragraph of its own and not run on from
    // "bbbb".
    lines.Add(u"c");
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"aaaa bbbb", u"c"}));
    lines.Insert(0, u"z");
    EXPECT_EQ(Strings(lines), (std::vector<String>{u"z", u"aaaa bbbb", u"c"}));
}

}  // namespace
