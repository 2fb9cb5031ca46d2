// kivtool's output commands from the outside, on a small recorded file:
// render to PNG, print to a PDF file, print to a printer of the registry, and
// the errors they report without leaving files behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "test_kivtool_support.h"

using namespace kivtooltest;

namespace {

// Wraps text so the shell takes it as one word, which names such as "Monthly sales.pdf" need. The
// text itself must hold no single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Three pages: A4 portrait, portrait, landscape; page 3 holds a line.
void RecordSample(const std::string& path, int copies = 1, bool collate = true) {
    TKivKivFile file;
    file.SetPixelsPerInchX(96);
    file.SetPixelsPerInchY(96);
    // The PDF printer names its file after this description, so
    // PrintRepeatsPagesForRecordedAndGivenCopies looks for "Monthly sales.pdf".
    file.SetDescription(u"Monthly sales");
    file.SetFileName(Utf8ToString(path));
    file.SetCreateFile(true);
    TKivPrinterSetup& setup = file.KivPrinterSetup();
    setup.SetPaperSize(9);
    setup.SetOrientation(1);
    setup.SetCopies(copies);
    setup.SetCollatedCopies(collate);
    file.BeginDoc();
    file.Textout(96, 96, u"First page");
    file.NewPage();
    file.Textout(96, 96, u"Second page");
    // Set after the second page's text and before NewPage, so that only the page about to start
    // turns landscape.
    setup.SetOrientation(2);
    file.NewPage();
    file.MoveTo(0, 48);
    file.LineTo(500, 48);
    file.EndDoc();
}

// Width and height from a PNG's header; 0 by 0 when it is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b(24);
    in.read(reinterpret_cast<char*>(b.data()), 24);
    // A missing or short file gives fewer than 24 bytes and ends here, before bytes that were not
    // read are used as a size.
    if (in.gcount() != 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
    // PNG stores its numbers with the highest byte first. Width 794 is stored as 0, 0, 3, 26, and
    // 3 * 256 + 26 gives 794 again.
    auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    // The 8-byte signature and the first chunk's length and type fill bytes 0 to 15, so the width
    // starts at 16 and the height at 20.
    return {be(16), be(20)};
}

// "595x842" per page, from pdfinfo, sizes rounded to points.
std::vector<std::string> PdfPageSizes(const std::string& path) {
    // Given a page range, pdfinfo prints one numbered size line per page, which the expression
    // below relies on; the range ends at the last page if there are fewer than 999. The exit
    // status is not looked at: a file that cannot be read yields an empty list.
    const ToolRun r = Shell("pdfinfo -f 1 -l 999 " + Quote(path));
    std::vector<std::string> sizes;
    const std::regex line(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (std::sregex_iterator it(r.Out.begin(), r.Out.end(), line), end; it != end; ++it)
        sizes.push_back(std::to_string(std::lround(std::stod((*it)[1]))) + "x" +
                        std::to_string(std::lround(std::stod((*it)[2]))));
    return sizes;
}

// Gives each test a fresh folder holding one recorded sample and removes it afterwards. Commands
// run inside that folder, so tests can use bare file names and then compare the exact list of
// files left behind.
class KivToolPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once but TearDown still runs, so Folder can be empty
        // there.
        if (access(Tool.c_str(), X_OK) != 0) GTEST_SKIP() << "kivtool is not built";
        std::string templ = (std::filesystem::temp_directory_path() / "kivtoolprint.XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the template is a writable
        // string and is copied to Folder only afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        Folder = templ;
        Sample = Folder + "/sample.kiv";
        RecordSample(Sample);
    }
    void TearDown() override {
        // With an error code remove_all does not throw for file system errors, so a failed
        // clean-up does not turn into a test failure.
        std::error_code ignored;
        if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
    }
    // What the folder holds besides the sample.
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder))
            if (e.path() != Sample) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The arguments go to the shell unquoted so that it splits them; a test quotes a value with
    // blanks itself. Tool has to be an absolute path, since SetUp checks it from one working
    // folder and this runs it from another.
    ToolRun Kivtool(const std::string& args) const { return Shell("cd " + Quote(Folder) + " && " + Tool + " " + args); }

    std::string Folder;
    std::string Sample;
};

// Expected pixels are millimetres / 25.4 * dpi * zoom / 100, rounded. At 96 dpi 210 mm gives
// 793.7, so 794; at 100 dpi and zoom 50 it gives 413.4, so 413. Page 3 is landscape and swaps the
// two sides.
TEST_F(KivToolPrint, RenderDrawsThePageOnItsPaperAtTheResolutionAndZoom) {
    struct Case {
        std::string Args;
        int Width;
        int Height;
    };
    // A4 is 210 by 297 mm.
    for (const Case& c : {Case{"--page 1", 794, 1123}, Case{"--page 1 --dpi 200", 1654, 2339},
                          Case{"--page 1 --dpi 100 --zoom 50", 413, 585}, Case{"--page 3", 1123, 794}}) {
        SCOPED_TRACE(c.Args);
        const std::string out = Folder + "/page.png";
        const ToolRun r = Kivtool("render sample.kiv " + c.Args + " --out page.png");
        ASSERT_EQ(r.Status, 0) << r.Out;
        EXPECT_EQ(PngSize(out), std::make_pair(c.Width, c.Height));
        // Removed so that the next case cannot pass on this picture and the folder is empty at the
        // end.
        std::filesystem::remove(out);
    }
    EXPECT_TRUE(Others().empty());
}

TEST_F(KivToolPrint, PdfHoldsThePagesInTheirOwnSizes) {
    ToolRun r = Kivtool("pdf sample.kiv all.pdf");
    ASSERT_EQ(r.Status, 0) << r.Out;
    // In points A4 is 210 / 25.4 * 72 = 595.3 by 841.9.
    EXPECT_EQ(PdfPageSizes(Folder + "/all.pdf"), (std::vector<std::string>{"595x842", "595x842", "842x595"}));

    // Both ends of the range count: pages 2 and 3 come out.
    r = Kivtool("pdf sample.kiv part.pdf --from 2 --to 3");
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(PdfPageSizes(Folder + "/part.pdf"), (std::vector<std::string>{"595x842", "842x595"}));
    // Only the two files asked for: no job file or scratch folder is left.
    EXPECT_EQ(Others(), (std::vector<std::string>{"all.pdf", "part.pdf"}));
}

TEST_F(KivToolPrint, PrintRepeatsPagesForRecordedAndGivenCopies) {
    RecordSample(Folder + "/twice.kiv", 2, false);
    ToolRun r = Kivtool("print twice.kiv --printer PDF --from 2 --to 3");
    ASSERT_EQ(r.Status, 0) << r.Out;
    // The recorded file is listed too, because Others leaves out only the sample.
    ASSERT_EQ(Others(), (std::vector<std::string>{"Monthly sales.pdf", "twice.kiv"}));
    // Uncollated as recorded, each page in its recorded orientation.
    EXPECT_EQ(PdfPageSizes(Folder + "/Monthly sales.pdf"),
              (std::vector<std::string>{"595x842", "595x842", "842x595", "842x595"}));
    // Clears the name for the second job, so the count below cannot come from this one.
    std::filesystem::remove(Folder + "/Monthly sales.pdf");

    r = Kivtool("print sample.kiv --printer PDF --copies 3 --collate");
    ASSERT_EQ(r.Status, 0) << r.Out;
    // Three pages in three copies.
    EXPECT_EQ(PdfPageSizes(Folder + "/Monthly sales.pdf").size(), 9u);
}

namespace {

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The same file is reached by its own name, through a symbolic link on either side, and with "./"
// in front, so comparing names as text would not be enough to pass.
TEST_F(KivToolPrint, AnOutputThatIsTheInputIsRefused) {
    std::filesystem::create_symlink(Sample, Folder + "/link.kiv");
    const std::string before = Contents(Sample);
    for (const std::string& args : {
             std::string("render sample.kiv --page 1 --out sample.kiv"),
             std::string("render sample.kiv --page 1 --out link.kiv"),
             std::string("render link.kiv --page 1 --out ./sample.kiv"),
             std::string("pdf sample.kiv sample.kiv"),
             std::string("pdf sample.kiv link.kiv"),
             std::string("view sample.kiv --snapshot link.kiv"),
             std::string("view link.kiv --snapshot sample.kiv"),
             std::string("copy sample.kiv link.kiv"),
         }) {
        SCOPED_TRACE(args);
        const ToolRun r = Kivtool(args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Out.find("is the input file"), std::string::npos) << r.Out;
        EXPECT_EQ(Contents(Sample), before);
        // Writing a new file and renaming it over the target would replace the link with a plain
        // file, leaving the sample's bytes intact; only this check would notice.
        EXPECT_TRUE(std::filesystem::is_symlink(Folder + "/link.kiv"));
        EXPECT_EQ(Others(), (std::vector<std::string>{"link.kiv"}));
    }
}

TEST_F(KivToolPrint, ASnapshotThatCannotBeWrittenLeavesTheTargetAsItWas) {
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the tool runs.
        std::ofstream(Folder + "/shot.png") << "what was there before";
    }
    // Files may grow to 4 blocks of 512 bytes: the picture cannot be written whole.
    const ToolRun r = Shell("cd " + Quote(Folder) + " && trap '' XFSZ && ulimit -f 4 && " + Tool +
                            " view sample.kiv --snapshot shot.png");
    EXPECT_EQ(r.Status, 1) << r.Out;
    EXPECT_EQ(Contents(Folder + "/shot.png"), "what was there before");
    EXPECT_EQ(Others(), (std::vector<std::string>{"shot.png"}));

    // The same command without the limit succeeds and replaces the old text.
    const ToolRun written = Kivtool("view sample.kiv --snapshot shot.png");
    ASSERT_EQ(written.Status, 0) << written.Out;
    EXPECT_GT(PngSize(Folder + "/shot.png").first, 0);
    EXPECT_EQ(Others(), (std::vector<std::string>{"shot.png"}));
}

TEST_F(KivToolPrint, ViewBoundsItsZoomAndPageAsTheOtherCommandsDo) {
    const ToolRun render = Kivtool("render sample.kiv --page 1 --zoom 1001 --out x.png");
    EXPECT_EQ(render.Status, 2);
    for (const char* zoom : {"1001", "2147483647", "0", "wide"}) {
        SCOPED_TRACE(zoom);
        const ToolRun r = Kivtool(std::string("view sample.kiv --zoom ") + zoom + " --snapshot x.png");
        EXPECT_EQ(r.Status, 2);
        // The message repeats the value as typed, so the huge number and the word are reported
        // alike.
        EXPECT_NE(r.Out.find(std::string("Invalid value \"") + zoom + "\" for --zoom (1 to 1000)"), std::string::npos)
            << r.Out;
    }
    for (const char* page : {"0", "-1", "x"}) {
        SCOPED_TRACE(page);
        const ToolRun view = Kivtool(std::string("view sample.kiv --page ") + page + " --snapshot x.png");
        const ToolRun dump = Kivtool(std::string("dump sample.kiv --page ") + page);
        EXPECT_EQ(view.Status, 2) << view.Out;
        EXPECT_EQ(view.Status, dump.Status);
    }
    // Page 4 is a valid number that this file lacks, hence status 1 where a malformed value gives
    // 2.
    EXPECT_EQ(Kivtool("view sample.kiv --page 4 --snapshot x.png").Status, 1);
    // Has to come before the last command, which does write x.png.
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(Kivtool("view sample.kiv --zoom 1000 --snapshot x.png").Status, 0);
}

TEST_F(KivToolPrint, ErrorsGoToStandardErrorAndWriteNothing) {
    {
        std::ofstream(Folder + "/text.kiv") << "this is not a page file, only text";
    }
    struct Case {
        std::string Args;
        std::string Message;
    };
    // Message is only a part of the expected output. The "too large" case asks for 2400 dpi at ten
    // times the size: an A4 page would be about 198425 by 280630 pixels.
    for (const Case& c : {
             Case{"render text.kiv --page 1 --out x.png", "ERROR: not an KIV file"},
             Case{"pdf text.kiv x.pdf", "ERROR: not an KIV file"},
             Case{"print text.kiv --printer PDF", "ERROR: not an KIV file"},
             Case{"render sample.kiv --page 4 --out x.png", "There is no page 4 in the file"},
             Case{"pdf sample.kiv x.pdf --from 2 --to 7", "There is no page 7 in the file"},
             Case{"pdf sample.kiv x.pdf --from 3 --to 2", "The page range is empty"},
             Case{"render sample.kiv --page 1 --dpi 0 --out x.png", "--dpi"},
             Case{"render sample.kiv --page 1 --dpi 2400 --zoom 1000 --out x.png", "too large"},
             Case{"print sample.kiv --printer 'No Such Printer'", "No Such Printer"},
             Case{"print sample.kiv --printer PDF --copies many", "--copies"},
             Case{"pdf missing.kiv x.pdf", "missing.kiv"},
             Case{"pdf sample.kiv /nonexistent/folder/x.pdf", "/nonexistent/folder"},
         }) {
        SCOPED_TRACE(c.Args);
        const ToolRun r = Kivtool(c.Args);
        // Only non-zero is asked for, as the cases mix bad option values with failures met while
        // working.
        EXPECT_NE(r.Status, 0);
        EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
        EXPECT_EQ(Others(), (std::vector<std::string>{"text.kiv"}));
    }
}

}  // namespace
