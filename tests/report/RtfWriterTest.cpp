// The rich-text report writer: the document it writes byte for byte where the
// layout is fixed, the same text, fonts and paragraphs read back by the
// project's rich-text reader and by LibreOffice, hostile names and texts, and
// a target file that is replaced whole or left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/textctl/RtfReader.h"
#include "report/VekRtf.h"
#include "tests/report/SetupFixtures.h"

using namespace vektest;
namespace fs = std::filesystem;

namespace {

// The tests drive TVekRtfFile against a target in a temporary folder and check the document at
// three depths: its exact bytes, what ReadRichText makes of them, and the text LibreOffice puts
// into a PDF. A writer is constructed on a path, takes a page setup, fonts, tabs and text, and
// puts the document in place on Close, so the tests read the target after Close. WriteRow lays out
// cells as a report band does, and ReadBack parses the finished file for checks on runs and
// paragraphs. The last groups cover the target file itself: aborted and failed documents,
// permissions, symbolic links and leftover temporary files.
std::unique_ptr<TFont> MakeFont(const String& name, int size, TFontStyles style = {})
{
    auto font = std::make_unique<TFont>();
    font->SetName(name);
    font->SetSize(size);
    font->SetStyle(style);
    return font;
}

// The font is borrowed: the caller's font object has to outlive the WriteRow call that uses the
// cell.
struct TCell {
    int Twips;
    TVekTabAlignment Align;
    TFont* Font;
    String Text;
};

// One row as a band writes it: tab stops, then per cell a tab in the cell's
// font without underline and the text in the cell's font.
void WriteRow(TVekRtfFile& rtf, const std::vector<TCell>& cells)
{
    // Tab stops belong to the paragraph and \pard clears them, so the reset has to come before the
    // DefineTab calls.
    rtf.ParagraphDefault();
    for (const TCell& c : cells)
        rtf.DefineTab(c.Twips, c.Align);
    // A second pass over the cells, because the stops of the whole row must be defined before its
    // first tab is written.
    for (const TCell& c : cells) {
        // The change is made on a copy, so the caller's font keeps its underline for the text that
        // follows. Without the copy, the gap before an underlined heading would be underlined too.
        TFont plain;
        plain.Assign(c.Font);
        TFontStyles style = c.Font->Style();
        style.Exclude(fsUnderline);
        plain.SetStyle(style);
        rtf.SetFont(&plain);
        rtf.Tab();
        rtf.SetFont(c.Font);
        rtf.TextOut(c.Text);
    }
    // Ends the row's paragraph with \par, so one call gives one paragraph when the file is read
    // back.
    rtf.NewParagraph();
}

// EXPECT is used because ASSERT needs a function returning void. A file that is not rich text is
// reported, and parsing goes on regardless.
TRtfDocument ReadBack(const fs::path& path)
{
    const std::string bytes = ReadBytes(path);
    EXPECT_TRUE(IsRichText(bytes.data(), bytes.size()));
    TRtfDocument doc;
    ReadRichText(bytes.data(), bytes.size(), doc);
    return doc;
}

// The run holding text (not only the tab before it) that contains part.
const TRtfRun* RunWith(const TRtfParagraph& p, const String& part)
{
    // A substring search, since a tab and its text may share one run when their formats agree. The
    // first match wins, and the pointer refers into the paragraph, so the document must stay alive
    // while it is used.
    for (const TRtfRun& run : p.Runs)
        if (run.Text.find(part) != String::npos)
            return &run;
    return nullptr;
}

// Empty paragraphs keep their place in the list, so a stray or missing \par shows up as a shifted
// entry.
std::vector<String> Texts(const TRtfDocument& doc)
{
    std::vector<String> texts;
    for (const TRtfParagraph& p : doc.Paragraphs())
        texts.push_back(p.Text());
    return texts;
}

// Narrow strings make a failed comparison print as readable text.
std::vector<std::string> Utf8(const std::vector<String>& texts)
{
    std::vector<std::string> out;
    for (const String& t : texts)
        out.push_back(StringToUtf8(t));
    return out;
}

// Files in the folder other than the ones named.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& expected)
{
    // Looks at the direct entries of the folder, subfolders included but not entered. The order is
    // unspecified, so callers compare against an empty list or check for a single name.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            found.push_back(name);
    }
    return found;
}

// Building on the fixture without a printer keeps page sizes and margins independent of the
// printers installed on the machine.
class RtfWriter : public NoPrinterFixture {
protected:
    String Target(const std::string& name = "report.rtf") const { return Utf8ToString((Folder / name).string()); }

    // A Letter page in inches with half-inch margins, as a run hands it over.
    void LetterPage(TVekPageSetup& ps)
    {
        // Just the size is chosen here. The margins are the setup's initial half inch, which
        // appears in the output as 0.5 * 1440 = 720 twips.
        ps.SetSize(psLetter);
        ps.WriteToKPS();
    }

    // A fixture member outlives the locals of the test body, so a writer is destroyed before the
    // folder under it is removed.
    TTempFolder Folder;
};

}  // namespace

// --- The document's layout ------------------------------------------------------

TEST_F(RtfWriter, ALetterPageWithOneFontWritesTheWholeDocument)
{
    TVekPageSetup page;
    LetterPage(page);
    TVekRtfFile rtf(Target());
    rtf.SetPageSetup(&page);
    rtf.ParagraphDefault();
    rtf.TextOut(u"Hello");
    rtf.NewParagraph();
    rtf.Close();
    // No font was set, yet the table has one item: the font the document starts with takes number
    // 1.
    ASSERT_EQ(rtf.FontList().size(), 1u);
    EXPECT_EQ(rtf.FontList()[0]->Number(), 1);
    // Letter is 8.5 by 11 inches, so the width is 8.5 * 1440 = 12240 and the height 11 * 1440 =
    // 15840 twips. Font sizes are in half-points, so \fs16 is 8 points. The first \pard group
    // opens the body, and the second comes from ParagraphDefault. The final brace closes the
    // document, with no line end after it.
    EXPECT_EQ(ReadBytes(Folder / "report.rtf"),
              "{\\rtf1\\ansi {\\fonttbl{\\f1\\fnil\\fcharset0\\fprq0 MS Sans Serif;}}"
              "\\paperh15840\\paperw12240\\psz1\\margl720\\margr720\\margt720\\margb720 "
              "\\pard\\plain \\plain\\f1\\fs16 \\pard\\plain\\f1\\fs16 Hello\\par }");
}

namespace {

// Setup changes a fresh page setup, and Words is the exact run of control words expected from it.
struct PaperCase {
    const char* Name;
    std::function<void(TVekPageSetup&)> Setup;
    std::string Words;  // between the font table and the body
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.Name; }

class RtfPaper : public RtfWriter, public ::testing::WithParamInterface<PaperCase> {};

}  // namespace

TEST_P(RtfPaper, ThePageIsDescribedInTwips)
{
    TVekPageSetup page;
    GetParam().Setup(page);
    TVekRtfFile rtf(Target());
    rtf.SetPageSetup(&page);
    rtf.Close();
    const std::string bytes = ReadBytes(Folder / "report.rtf");
    // The first double brace closes the last font item and the table together, so the page
    // description begins two characters after its start.
    const size_t start = bytes.find("}}") + 2;
    // The body opens with the first \pard, which ends the page description. The margin words are
    // written even for an untouched setup, so the range between the two marks is expected to hold
    // something.
    const size_t end = bytes.find("\\pard");
    ASSERT_LT(start, end);
    EXPECT_EQ(bytes.substr(start, end - start), GetParam().Words);
}

// A setup whose size is left alone writes no paper words at all, just the four margins.
INSTANTIATE_TEST_SUITE_P(
    Pages, RtfPaper,
    ::testing::Values(
        PaperCase{"PrintersPaperHasNoSize", [](TVekPageSetup&) {}, "\\margl720\\margr720\\margt720\\margb720 "},
        PaperCase{"CustomPaperWidthFirst",
                  [](TVekPageSetup& p) {
                      // 5 inches become 7200 twips and 7 inches 10080. For a custom size the width
                      // word precedes the height word, the reverse of the named sizes below and
                      // above.
                      p.SetSize(psCustom);
                      p.SetWidth(5);
                      p.SetHeight(7);
                      p.WriteToKPS();
                  },
                  "\\paperw7200\\paperh10080\\psz256\\margl720\\margr720\\margt720\\margb720 "},
        PaperCase{"LandscapeLetter",
                  [](TVekPageSetup& p) {
                      // The orientation swaps the two measures, giving a width of 15840 and a
                      // height of 12240, while the paper number stays that of Letter. The
                      // \landscape word follows the margins.
                      p.SetSize(psLetter);
                      p.SetOrientation(TVekPaperOrientation::poLandscape);
                      p.WriteToKPS();
                  },
                  "\\paperh12240\\paperw15840\\psz1\\margl720\\margr720\\margt720\\margb720\\landscape "},
        PaperCase{"MarginsOfZeroHaveNoNumber",
                  [](TVekPageSetup& p) {
                      // A zero margin is written as the bare control word, without a digit.
                      p.SetLeftMargin(0);
                      p.SetRightMargin(0);
                      p.SetTopMargin(0);
                      p.SetBottomMargin(0);
                  },
                  "\\margl\\margr\\margt\\margb "},
        PaperCase{"MillimetresBecomeTwips",
                  [](TVekPageSetup& p) {
                      // The holder lives just as long as this lambda, so its settings are copied
                      // into p and p's page is cleared before it goes. The unit is set first, so
                      // that 25.4 is taken as millimetres: one inch, or 1440 twips. A4 is 210 by
                      // 297 mm, and 210 / 25.4 * 1440 = 11905.5 is rounded to 11906. The margins
                      // not touched here still come out as half an inch.
                      TSetupHolder holder(nullptr);
                      TVekPageSetup& mm = *holder.PageSetup();
                      mm.SetUnits(unitMiliMeters);
                      mm.SetSize(psA4);
                      mm.SetLeftMargin(25.4);
                      mm.WriteToKPS();
                      p.Assign(&mm);
                      p.SetPage(nullptr);
                  },
                  "\\paperh16838\\paperw11906\\psz9\\margl1440\\margr720\\margt720\\margb720 "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RtfWriter, FontsDifferingOnlyInSizeOrStyleShareOneTableItem)
{
    TVekRtfFile rtf(Target());
    // The name equals that of the document's starting font, so this font reuses item 1 and differs
    // from it in size alone.
    auto base = MakeFont(u"MS Sans Serif", 12);
    rtf.SetFont(base.get());
    auto styled = MakeFont(u"MS Sans Serif", 10, {fsBold, fsItalic, fsUnderline});
    rtf.SetFont(styled.get());
    auto other = MakeFont(u"Courier New", 9);
    // The pitch reaches the font table as \fprq1, where the default pitch gives \fprq0.
    other->SetPitch(fpFixed);
    rtf.SetFont(other.get());
    rtf.SetFont(base.get());
    rtf.SetFont(base.get());  // the same font again writes nothing
    // Four font changes leave two items: MS Sans Serif at three sizes, counting the starting one,
    // and Courier New.
    ASSERT_EQ(rtf.FontList().size(), 2u);
    EXPECT_EQ(rtf.FontList()[1]->Number(), 2);
    // A new font closes the group of the font before it and opens its own, so one brace is open
    // however many changes were made. The brace around the document is not in this count.
    EXPECT_EQ(rtf.BraceCount(), 1);
    // Until Close the stream holds the body alone. The font table stands before the body in the
    // file, but its items are known only after the text has been written.
    const auto& body = rtf.Stream()->Bytes();
    EXPECT_EQ(std::string(body.begin(), body.end()),
              "\\pard\\plain \\plain\\f1\\fs16 "
              "{\\plain\\f1\\fs24 }"
              "{\\plain\\f1\\fs20\\b\\i\\ul }"
              "{\\plain\\f2\\fs18 }"
              "{\\plain\\f1\\fs24 ");
    // Close also ends the font group still open, which brings the count to zero.
    rtf.Close();
    EXPECT_EQ(rtf.BraceCount(), 0);
    const std::string bytes = ReadBytes(Folder / "report.rtf");
    EXPECT_NE(bytes.find("{\\fonttbl{\\f1\\fnil\\fcharset0\\fprq0 MS Sans Serif;}"
                         "{\\f2\\fnil\\fcharset0\\fprq1 Courier New;}}"),
              std::string::npos);
}

namespace {

// Rtf holds the expected bytes, with letters of the ANSI code page as single bytes rather than
// UTF-8.
struct TextCase {
    const char* Name;
    String Text;
    std::string Rtf;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Name; }

// The escaping is a plain function from string to bytes, so these cases need neither a folder nor
// a writer.
class RtfText : public ::testing::TestWithParam<TextCase> {};

}  // namespace

TEST_P(RtfText, IsWrittenSoThatItStaysText)
{
    EXPECT_EQ(VekRtfText(GetParam().Text), GetParam().Rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfText,
    ::testing::Values(TextCase{"Plain", u"Total 12", "Total 12"},
                      TextCase{"Braces", u"a{b}c", "a\\{b\\}c"},
                      TextCase{"Backslashes", u"C:\\par\\x", "C:\\\\par\\\\x"},
                      TextCase{"ControlWordsStayText", u"\\b bold}{\\rtf1", "\\\\b bold\\}\\{\\\\rtf1"},
                      TextCase{"AnsiLettersAreOneByte", u"caf\u00e9 \u00fc", "caf\xe9 \xfc"},
                      TextCase{"AnsiHighBlock", u"\u20ac \u2014 \u0160", "\x80 \x97 \x8a"},
                      TextCase{"Greek", u"\u03a9", "\\u937?"},
                      TextCase{"AboveSignedRange", u"\u4e2d\uffff", "\\u20013?\\u-1?"},
                      TextCase{"SurrogatePair", u"\U0001F600", "\\u-10179?\\u-8704?"},
                      TextCase{"Tab", u"a\tb", "a\\tab b"},
                      TextCase{"LineEnds", u"a\r\nb\nc\rd", "a\\line b\\line c\\line d"},
                      TextCase{"OtherControls", std::u16string(u"a\u0001b\u0000c", 5), "a\\'01b\\'00c"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Read back ----------------------------------------------------------------------

TEST_F(RtfWriter, TheProjectsReaderReadsTheSameTextFontsAndParagraphs)
{
    auto body = MakeFont(u"Liberation Sans", 10);
    auto head = MakeFont(u"Liberation Serif", 14, {fsBold, fsUnderline});
    // The name carries the characters that have meaning in a font table: braces, backslashes and
    // the semicolon that ends an item.
    auto hostile = MakeFont(u"Evil}{\\rtf1 \\par;x", 9, {fsItalic});
    TVekPageSetup page;
    LetterPage(page);
    TVekRtfFile rtf(Target());
    rtf.SetPageSetup(&page);

    WriteRow(rtf, {{1440, TVekTabAlignment::taLeft, head.get(), u"Sales by region"}});
    // The border type is chosen before StartBorder, and the row between StartBorder and EndBorder
    // is the bordered one.
    rtf.SetBorderType(rbtBox);
    rtf.StartBorder();
    WriteRow(rtf, {{720, TVekTabAlignment::taLeft, body.get(), u"North"},
                   {5760, TVekTabAlignment::taRight, body.get(), u"1.234,50 \u20ac"}});
    rtf.EndBorder();
    // Switched on before the row that should open a new page and off again after it.
    rtf.SetPageBreak(true);
    WriteRow(rtf, {{720, TVekTabAlignment::taLeft, hostile.get(), u"a{b}c \\par \u03a9\u4e2d\U0001F600"},
                   {4320, TVekTabAlignment::taCenter, body.get(), u"line one\r\nline two"}});
    rtf.SetPageBreak(false);
    rtf.Close();

    const TRtfDocument doc = ReadBack(Folder / "report.rtf");
    // Two empty paragraphs separate the bordered row from the one after the page break, so that
    // row is at index 4. The line end inside a cell comes back as a vertical tab, a line break
    // that does not split the paragraph.
    EXPECT_EQ(Utf8(Texts(doc)),
              Utf8({u"\tSales by region", u"\tNorth\t1.234,50 \u20ac", u"",
                    u"", u"\ta{b}c \\par \u03a9\u4e2d\U0001F600\tline one\u000bline two", u""}));
    // This reference and the run pointers below refer into doc, which therefore stays in scope to
    // the end of the test.
    const auto& p = doc.Paragraphs();
    ASSERT_EQ(p.size(), 6u);

    const TRtfRun* title = RunWith(p[0], u"Sales");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Format.FaceName, u"Liberation Serif");
    // 14 points are 28 half-points.
    EXPECT_EQ(title->Format.SizeHalfPoints, 28);
    EXPECT_TRUE(title->Format.Bold);
    EXPECT_TRUE(title->Format.Underline);
    // The tab before the text is not underlined.
    EXPECT_EQ(p[0].Runs[0].Text, u"\t");
    EXPECT_FALSE(p[0].Runs[0].Format.Underline);
    EXPECT_EQ(p[0].Format.TabStops, std::vector<int>{1440});

    const TRtfRun* amount = RunWith(p[1], u"1.234");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Format.FaceName, u"Liberation Sans");
    EXPECT_EQ(amount->Format.SizeHalfPoints, 20);
    // Nothing of the bold heading leaks into the next row.
    EXPECT_FALSE(amount->Format.Bold);
    EXPECT_FALSE(amount->Format.Underline);
    EXPECT_EQ(p[1].Format.TabStops, (std::vector<int>{720, 5760}));

    EXPECT_TRUE(p[4].PageBreakBefore);
    const TRtfRun* evil = RunWith(p[4], u"a{b}c");
    ASSERT_NE(evil, nullptr);
    // Braces and backslashes survive as part of the name. The semicolon is dropped, since it would
    // end the font's table item early.
    EXPECT_EQ(evil->Format.FaceName, u"Evil}{\\rtf1 \\parx");
    EXPECT_TRUE(evil->Format.Italic);
    EXPECT_EQ(evil->Format.SizeHalfPoints, 18);
    EXPECT_EQ(RunWith(p[4], u"line one")->Format.FaceName, u"Liberation Sans");
}

TEST_F(RtfWriter, ALabelAtTheLeftEdgeGetsATabStopItsTabCanReach)
{
    auto body = MakeFont(u"Liberation Sans", 10);
    TVekPageSetup page;
    LetterPage(page);
    TVekRtfFile rtf(Target());
    rtf.SetPageSetup(&page);
    // A tab moves to a stop to the right of the current position, so a stop at 0 could not hold
    // the first label and its text would slide to 720. The stop is therefore written at 1 twip.
    WriteRow(rtf, {{0, TVekTabAlignment::taLeft, body.get(), u"First"}, {720, TVekTabAlignment::taLeft, body.get(), u"Second"}});
    rtf.Close();
    const TRtfDocument doc = ReadBack(Folder / "report.rtf");
    ASSERT_FALSE(doc.Paragraphs().empty());
    EXPECT_EQ(doc.Paragraphs()[0].Format.TabStops, (std::vector<int>{1, 720}));
}

// --- The file --------------------------------------------------------------------------

TEST_F(RtfWriter, AnAbortedDocumentLeavesTheOldFileAsItWas)
{
    WriteBytes(Folder / "report.rtf", "the user's old document");
    {
        TVekRtfFile rtf(Target());
        rtf.ParagraphDefault();
        rtf.TextOut(u"half a report");
        rtf.NewParagraph();
        // The text goes elsewhere until Close, so the old document is intact even while the new
        // one is being written.
        EXPECT_EQ(ReadBytes(Folder / "report.rtf"), "the user's old document");
    }
    // The writer left its block without Close, which discards the document along with its
    // temporary file.
    EXPECT_EQ(ReadBytes(Folder / "report.rtf"), "the user's old document");
    EXPECT_EQ(Leftovers(Folder.Path(), {"report.rtf"}), std::vector<std::string>{});

    { TVekRtfFile never(Target("new.rtf")); }
    // Constructing a writer doesn't create the target, so an abandoned one leaves no empty file.
    EXPECT_FALSE(fs::exists(Folder / "new.rtf"));
    EXPECT_EQ(Leftovers(Folder.Path(), {"report.rtf"}), std::vector<std::string>{});
}

TEST_F(RtfWriter, TheDocumentIsPrivateUntilItReplacesTheFileWithItsRights)
{
    WriteBytes(Folder / "report.rtf", "old");
    fs::permissions(Folder / "report.rtf", fs::perms(0640));
    TVekRtfFile rtf(Target());
    // The temporary file exists from construction on and lies in the target's own folder.
    const std::vector<std::string> temps = Leftovers(Folder.Path(), {"report.rtf"});
    ASSERT_EQ(temps.size(), 1u);
    struct stat info;
    ASSERT_EQ(::stat((Folder / temps[0]).c_str(), &info), 0);
    // The mask strips the file-type bits. While it is being written, the report can be read by its
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    rtf.TextOut(u"new");
    rtf.Close();
    EXPECT_TRUE(rtf.Closed());
    ASSERT_EQ(::stat((Folder / "report.rtf").c_str(), &info), 0);
    // The new document takes over the mode of the file it replaced, not the 0600 of the temporary
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(ReadBytes(Folder / "report.rtf").find("new}"), std::string::npos);
    EXPECT_EQ(Leftovers(Folder.Path(), {"report.rtf"}), std::vector<std::string>{});

    // With no old file to copy rights from, the mode follows the umask: 0666 without 022 is 0644.
    // The umask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    const mode_t mask = ::umask(022);
    TVekRtfFile fresh(Target("fresh.rtf"));
    fresh.Close();
    ::umask(mask);
    ASSERT_EQ(::stat((Folder / "fresh.rtf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(RtfWriter, ACloseThatCannotWriteSaysSoAndLeavesTheTarget)
{
    // The writer has to be constructed while the path is still free, since it refuses a target
    // that is already a folder.
    TVekRtfFile rtf(Target());
    rtf.TextOut(u"text");
    // The target turns into a folder holding something while the report runs.
    fs::create_directory(Folder / "report.rtf");
    WriteBytes(Folder / "report.rtf" / "keep.txt", "kept");
    EXPECT_THROW(rtf.Close(), EWriteError);
    // A failed Close still counts as closed and removes its temporary file. Calling it again does
    // nothing, and further text is refused.
    EXPECT_TRUE(rtf.Closed());
    EXPECT_EQ(ReadBytes(Folder / "report.rtf" / "keep.txt"), "kept");
    EXPECT_EQ(Leftovers(Folder.Path(), {"report.rtf"}), std::vector<std::string>{});
    EXPECT_NO_THROW(rtf.Close());
    EXPECT_THROW(rtf.TextOut(u"more"), EInvalidOperation);
}

TEST_F(RtfWriter, APlaceThatCannotTakeTheDocumentFailsAtOnce)
{
    // A missing parent folder, a target that is a folder and an empty name are refused by the
    // constructor, before any report text is produced.
    EXPECT_THROW(TVekRtfFile(Target("missing/report.rtf")), EFCreateError);
    fs::create_directory(Folder / "folder.rtf");
    EXPECT_THROW(TVekRtfFile(Target("folder.rtf")), EFCreateError);
    EXPECT_THROW(TVekRtfFile(u""), EFCreateError);
    EXPECT_EQ(Leftovers(Folder.Path(), {"folder.rtf"}), std::vector<std::string>{});
}

TEST_F(RtfWriter, AClosedDocumentTakesNothingMore)
{
    TVekRtfFile rtf(Target());
    rtf.Close();
    // Closing twice is allowed; writing after the first Close is not.
    rtf.Close();
    EXPECT_THROW(rtf.TextOut(u"late"), EInvalidOperation);
    EXPECT_THROW(rtf.NewParagraph(), EInvalidOperation);
    EXPECT_THROW(rtf.WriteFile(), EInvalidOperation);
    EXPECT_EQ(ReadBack(Folder / "report.rtf").Text(), u"");
}

TEST_F(RtfWriter, ALinkToTheDocumentStaysALink)
{
    fs::create_directory(Folder / "real");
    WriteBytes(Folder / "real" / "report.rtf", "old");
    // The link's text is relative, so it resolves from the folder that holds the link.
    fs::create_symlink("real/report.rtf", Folder / "link.rtf");
    TVekRtfFile rtf(Target("link.rtf"));
    rtf.TextOut(u"through the link");
    rtf.Close();
    // Replacing the path as given would turn the link into a regular file. The document has to go
    // to the file the link points to.
    EXPECT_TRUE(fs::is_symlink(Folder / "link.rtf"));
    EXPECT_EQ(ReadBack(Folder / "real" / "report.rtf").Text(), u"through the link");
}

// --- LibreOffice --------------------------------------------------------------------

namespace {

// Asks the shell, which is also what runs the conversion command later, so both look the program
// up in the same way.
bool HasProgram(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Folds runs of blanks, line ends and form feeds into one space, so that text can be found
// whatever spacing the PDF layout gave it.
std::string Collapsed(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (space) {
            // A blank is just remembered here and written before the next visible character.
            // Leading and trailing blanks vanish that way: "\n a\t b\n" becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace

TEST_F(RtfWriter, LibreOfficeOpensTheDocumentWithTheSameText)
{
    if (!HasProgram("soffice") || !HasProgram("pdftotext"))
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed";
    auto body = MakeFont(u"Liberation Sans", 11);
    auto head = MakeFont(u"Liberation Serif", 16, {fsBold});
    auto hostile = MakeFont(u"Evil}{\\rtf1;x", 11);
    TVekPageSetup page;
    LetterPage(page);
    TVekRtfFile rtf(Target());
    rtf.SetPageSetup(&page);
    WriteRow(rtf, {{720, TVekTabAlignment::taLeft, head.get(), u"Quarterly sales"}});
    WriteRow(rtf, {{720, TVekTabAlignment::taLeft, body.get(), u"Caf\u00e9 a{b}c \\par"},
                   {7200, TVekTabAlignment::taRight, body.get(), u"12,50 \u20ac"}});
    rtf.SetPageBreak(true);
    WriteRow(rtf, {{720, TVekTabAlignment::taLeft, hostile.get(), u"\u03a9mega page two"}});
    rtf.Close();

    // A profile of its own keeps the run apart from the user's LibreOffice settings and from an
    // instance already open. It goes away with the folder.
    const fs::path profile = Folder / "profile";
    // The time limit stops a hanging conversion from blocking the tests, and pdftotext runs only
    // if soffice reported success.
    const std::string command = "cd '" + Folder.Path().string() + "' && timeout 300 soffice --headless --norestore " +
                                "-env:UserInstallation=file://" + profile.string() +
                                " --convert-to pdf --outdir '" + Folder.Path().string() +
                                "' report.rtf >/dev/null 2>&1 && pdftotext -enc UTF-8 report.pdf report.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = Collapsed(ReadBytes(Folder / "report.txt"));
    EXPECT_NE(text.find("Quarterly sales"), std::string::npos) << text;
    EXPECT_NE(text.find(StringToUtf8(u"Caf\u00e9 a{b}c \\par")), std::string::npos) << text;
    EXPECT_NE(text.find(StringToUtf8(u"12,50 \u20ac")), std::string::npos) << text;
    EXPECT_NE(text.find(StringToUtf8(u"\u03a9mega page two")), std::string::npos) << text;
    // The page break gives the last row a page of its own.
    EXPECT_NE(ReadBytes(Folder / "report.txt").find('\f'), std::string::npos);
}
