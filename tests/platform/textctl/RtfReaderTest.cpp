/*
 * Checks how bytes become a document of paragraphs, runs and formats. Input passes through
 * ReadRichText, which accepts RTF, plain text and UTF-16 in either byte order, and the results are
 * compared as flat text, as runs with their character formats, or as paragraph formats and
 * positions. Formats record which attributes the source set, so that the rest can come from a
 * default later. The last test covers the limits on nesting and size, which end in ERtfError.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/textctl/RtfReader.h"

namespace {

// Reads with the default limits. An ERtfError passes through to the caller, which the test of the
// limits relies on.
TRtfDocument Read(const std::string& bytes)
{
    TRtfDocument document;
    ReadRichText(bytes.data(), bytes.size(), document);
    return document;
}

// Writes each 16-bit unit low byte first, so U+20AC becomes AC 20. The optional mark FF FE
// announces that order; without it the reader has to recognise UTF-16 from the bytes themselves.
TRtfDocument ReadUtf16(StringView text, bool withMark)
{
    std::string bytes;
    if (withMark)
        bytes += "\xFF\xFE";
    for (WideChar c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return Read(bytes);
}

// Finds the first run whose whole text matches, including blanks. The reference points into the
// document, which must outlive it. When nothing matches, the failure is recorded and an empty
// static run is returned, so the test can carry on.
const TRtfRun& OnlyRunWith(const TRtfDocument& document, StringView text)
{
    for (const TRtfParagraph& paragraph : document.Paragraphs())
        for (const TRtfRun& run : paragraph.Runs)
            if (run.Text == text)
                return run;
    ADD_FAILURE() << "no run " << StringToUtf8(text);
    static TRtfRun none;
    return none;
}

TEST(RtfReaderTest, ReadsTheTextOfRichText)
{
    struct TCase {
        const char* Name;
        std::string Rtf;
        String Text;
    };
    const TCase cases[] = {
        {"plain words", "{\\rtf1\\ansi Hello world}", u"Hello world"},
        {"line ends in the source are not text", "{\\rtf1 Hello\r\n world}", u"Hello world"},
        {"escaped braces and backslash", "{\\rtf1 \\{a\\}\\\\b}", u"{a}\\b"},
        {"code-page bytes of Windows-1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93x\\'94}",
         u"caf\u00E9 \u20AC \u201Cx\u201D"},
        {"raw text bytes are in the code page", "{\\rtf1 caf\xE9}", u"caf\u00E9"},
        {"unicode escape skips one fallback", "{\\rtf1 \\u8364?x}", u"\u20ACx"},
        {"uc sets the fallback length", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}", u"\u20ACx"},
        {"negative unicode values", "{\\rtf1 \\u-3913?}", u"\uF0B7"},
        {"fallback ends with the group", "{\\rtf1\\uc3 {\\u8364?}x}", u"\u20ACx"},
        {"non-breaking space, optional hyphen, non-breaking hyphen", "{\\rtf1 a\\~b\\-c\\_d}",
         u"a\u00A0b\u00ADc\u2011d"},
        {"tab and line break", "{\\rtf1 a\\tab b\\line c}", u"a\tb\u000Bc"},
        {"paragraph marks are one position each", "{\\rtf1 a\\par b\\par}", u"a\rb\r"},
        {"style sheet, information and ignorable destinations are skipped",
         "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator G;}x}", u"x"},
        {"pictures and objects are skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\object{\\*\\objdata 01}}b}", u"ab"},
        {"binary data is skipped whole", "{\\rtf1 a{\\pict\\bin4 }{\\}}b}", u"ab"},
        {"a field shows its result and never its instruction",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt link}}}", u"link"},
        {"text after the document's group is ignored", "{\\rtf1 a}b", u"a"},
        {"unterminated groups keep their text", "{\\rtf1 {\\b abc", u"abc"},
        {"broken escapes are dropped", "{\\rtf1 a\\'4", u"a"},
        {"an overlong control word is no word", "{\\rtf1 a\\abcdefghijabcdefghijabcdefghijabcdefghij b}", u"ab"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Read(c.Rtf).Text(), c.Text) << c.Name;
}

TEST(RtfReaderTest, FontsAndSizesComeFromTheFontTable)
{
    // The third font stands in the table without braces of its own and must still be found under
    // its number.
    TRtfDocument document = Read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times "
                                 "New Roman;}\\f2 Courier New;}"
                                 "\\f1\\fs32 Big {\\f2\\fs16 small }\\f7 same}");
    ASSERT_EQ(document.Paragraphs().size(), 1u);
    const std::vector<TRtfRun>& runs = document.Paragraphs()[0].Runs;
    // The inner group's end brings back font 1 and size 32, so "same" matches the first run but is
    // separated from it by "small ".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Text, u"Big ");
    EXPECT_EQ(runs[0].Format.FaceName, u"Times New Roman");
    EXPECT_EQ(runs[0].Format.SizeHalfPoints, 32);
    EXPECT_EQ(runs[1].Text, u"small ");
    EXPECT_EQ(runs[1].Format.FaceName, u"Courier New");
    EXPECT_EQ(runs[1].Format.SizeHalfPoints, 16);
    // An unknown font number changes nothing.
    EXPECT_EQ(runs[2].Format, runs[0].Format);
    EXPECT_EQ(document.Text(), u"Big small same");
    // No \f in the text: the font comes from \deff0. The temporary document lives until the end of
    // this statement, which is as long as the returned reference is used.
    EXPECT_EQ(OnlyRunWith(Read("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}}x}"), u"x").Format.FaceName, u"Arial");
}

TEST(RtfReaderTest, TextWithoutFormatsLeavesThemToTheDefault)
{
    TRtfDocument document = Read("{\\rtf1 plain}");
    const TRtfCharFormat& format = document.Paragraphs()[0].Runs[0].Format;
    EXPECT_FALSE(format.Has(TRtfCharFormat::cfFace));
    EXPECT_FALSE(format.Has(TRtfCharFormat::cfSize));
    TRtfCharFormat base;
    base.FaceName = u"Verdana";
    base.SizeHalfPoints = 18;
    base.Bold = true;
    // Over fills what the run left open from the base format, so the face and the bold flag both
    // come from there.
    EXPECT_EQ(format.Over(base).FaceName, u"Verdana");
    EXPECT_TRUE(format.Over(base).Bold);
}

TEST(RtfReaderTest, BoldItalicUnderlineAndStrikeRuns)
{
    TRtfDocument document = Read("{\\rtf1 a{\\b b}c\\i d\\i0\\ul e\\ulnone\\strike f\\strike0\\b g\\plain h}");
    const std::vector<TRtfRun>& runs = document.Paragraphs()[0].Runs;
    std::vector<String> texts;
    for (const TRtfRun& run : runs)
        texts.push_back(run.Text);
    // Every letter stands under a different combination of attributes from its neighbours, so each
    // must come out as a run of its own.
    EXPECT_EQ(texts, (std::vector<String>{u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}));
    EXPECT_FALSE(runs[0].Format.Bold);
    EXPECT_TRUE(runs[1].Format.Bold);
    EXPECT_FALSE(runs[2].Format.Bold);  // the group ended the bold run
    EXPECT_TRUE(runs[3].Format.Italic);
    EXPECT_TRUE(runs[4].Format.Underline);
    EXPECT_FALSE(runs[4].Format.Italic);
    EXPECT_FALSE(runs[5].Format.Underline);
    EXPECT_TRUE(runs[5].Format.StrikeOut);
    EXPECT_TRUE(runs[6].Format.Bold);
    EXPECT_FALSE(runs[6].Format.StrikeOut);
    EXPECT_EQ(runs[7].Format.Mask, 0u);  // \plain leaves everything to the default
}

TEST(RtfReaderTest, ColoursAndHighlightsComeFromTheColourTable)
{
    // The table opens with an empty entry, which is index 0 and stands for the automatic colour.
    // Red is therefore 1 and blue is 2.
    TRtfDocument document = Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red "
                                 "\\highlight2 marked\\cf0\\highlight0 auto}");
    EXPECT_EQ(OnlyRunWith(document, u"red ").Format.Color, RGB(255, 0, 0));
    const TRtfRun& marked = OnlyRunWith(document, u"marked");
    EXPECT_TRUE(marked.Format.Has(TRtfCharFormat::cfHighlight));
    EXPECT_EQ(marked.Format.Highlight, RGB(0, 0, 255));
    const TRtfRun& automatic = OnlyRunWith(document, u"auto");
    // Index 0 removes the attribute instead of setting a colour, so the default format decides
    // again.
    EXPECT_FALSE(automatic.Format.Has(TRtfCharFormat::cfColor));
    EXPECT_FALSE(automatic.Format.Has(TRtfCharFormat::cfHighlight));
}

TEST(RtfReaderTest, ParagraphFormatsBelongToTheParagraphTheyEnd)
{
    // The tab stops are given as 1440 and then 720, and are expected in ascending order.
    TRtfDocument document = Read("{\\rtf1\\qc\\li720\\ri360\\fi-200\\sb120\\sa240\\sl-300\\tx1440\\tx720 first\\par "
                                 "second\\par\\pard\\qr third\\page fourth}");
    const std::vector<TRtfParagraph>& paragraphs = document.Paragraphs();
    ASSERT_EQ(paragraphs.size(), 4u);
    const TRtfParaFormat& first = paragraphs[0].Format;
    EXPECT_EQ(first.Alignment, raCenter);
    EXPECT_EQ(first.LeftIndent, 720);
    EXPECT_EQ(first.RightIndent, 360);
    EXPECT_EQ(first.FirstIndent, -200);
    EXPECT_EQ(first.SpaceBefore, 120);
    EXPECT_EQ(first.SpaceAfter, 240);
    EXPECT_EQ(first.LineSpacing, -300);
    EXPECT_EQ(first.TabStops, (std::vector<int>{720, 1440}));
    EXPECT_EQ(paragraphs[1].Format, first);  // kept until \pard
    EXPECT_EQ(paragraphs[2].Format.Alignment, raRight);
    EXPECT_EQ(paragraphs[2].Format.LeftIndent, 0);
    // \page ends the third paragraph just as \par would and leaves its flag on the one that
    // follows.
    EXPECT_TRUE(paragraphs[3].PageBreakBefore);
    // Each paragraph but the last adds one position for its mark: 5+1, 6+1, 5+1 and 6 make 25, and
    // the running sums are the starts below.
    EXPECT_EQ(document.TextLength(), 25);
    EXPECT_EQ(document.ParagraphStarts(), (std::vector<int>{0, 6, 13, 19}));
}

TEST(RtfReaderTest, TextThatIsNotRichTextIsPlainText)
{
    TRtfDocument document = Read("line one\r\nline {two}\n\\par caf\xE9");
    // Without the RTF signature, braces and backslashes are ordinary characters. CR LF and a lone
    // LF both become a single paragraph mark, which gives 9 + 11 + 9 = 29 positions. The byte E9
    // is read through the code page.
    EXPECT_EQ(document.Text(), u"line one\rline {two}\r\\par caf\u00E9");
    EXPECT_EQ(document.TextLength(), 29);
    EXPECT_EQ(Read("").TextLength(), 0);
    EXPECT_EQ(Read("a\r\n").Text(), u"a\r");
    // The mark EF BB BF switches plain text to UTF-8, so the three bytes after it form one
    // character.
    EXPECT_EQ(Read("\xEF\xBB\xBF\xE2\x82\xAC").Text(), u"\u20AC");
}

TEST(RtfReaderTest, RecognisesUtf16Input)
{
    // In UTF-16 input, escapes and directly written characters may be mixed: \'e9 is still a
    // code-page byte, while the euro sign is taken as it stands.
    EXPECT_EQ(ReadUtf16(u"{\\rtf1 caf\\'e9 \u20AC}", true).Text(), u"caf\u00E9 \u20AC");
    EXPECT_EQ(ReadUtf16(u"{\\rtf1 hi}", false).Text(), u"hi");
    EXPECT_EQ(ReadUtf16(u"plain \u20AC\r\nnext", true).Text(), u"plain \u20AC\rnext");
    std::string bigEndian = "\xFE\xFF";
    for (char c : std::string("{\\rtf1 be}")) {
        // Big-endian order puts the high byte first, and for these ASCII characters it is zero.
        bigEndian.push_back(0);
        bigEndian.push_back(c);
    }
    EXPECT_EQ(Read(bigEndian).Text(), u"be");
    // The length is given because the literal contains zero bytes: two for the mark and two for
    // each of the five characters make 12. The mark alone does not make rich text, as the next
    // check shows.
    EXPECT_TRUE(IsRichText("\xFF\xFE{\0\\\0r\0t\0f\0", 12));
    EXPECT_FALSE(IsRichText("\xFF\xFEx\0", 4));
}

TEST(RtfReaderTest, BoundsNestingAndSize)
{
    std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x";
    // 100000 open groups go beyond the nesting limit and must end in an exception. The 200 below
    // stay within it; their 201 closing braces include the one for the outer group.
    EXPECT_THROW(Read(deep), ERtfError);
    std::string fine = "{\\rtf1 " + std::string(200, '{') + "x" + std::string(201, '}');
    EXPECT_EQ(Read(fine).Text(), u"x");

    TRtfLimits small;
    small.MaxBytes = 16;
    TRtfDocument document;
    // One byte more than the limit of 16.
    std::string big(17, 'a');
    EXPECT_THROW(ReadRichText(big.data(), big.size(), document, small), ERtfError);
    // A \bin count larger than what remains stops at the end of the bytes.
    EXPECT_EQ(Read("{\\rtf1 a\\bin999999999 xyz").Text(), u"a");
}

}  // namespace
