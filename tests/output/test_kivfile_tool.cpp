// kivtool from the outside: info and dump of a hand-made file, copy, and the
// errors it reports without writing anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "output/KivFile.h"
#include "platform/rtl/TempFile.h"
#include "test_kivfile_fixture.h"
#include "test_kivtool_support.h"

using namespace kivfixture;
using namespace kivtooltest;

namespace {

// The arguments are joined to the command without quoting, so paths passed here must not contain
// blanks or shell characters.
ToolRun Kivtool(const std::string& args) { return Shell(Tool + " " + args); }

class KivTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp before Folder is set. TearDown still runs then, and the empty
        // Folder tells it that there is nothing to remove.
        if (access(Tool.c_str(), X_OK) != 0) GTEST_SKIP() << "kivtool is not built";
        Folder = "/tmp/kivtool_test_" + std::to_string(getpid());
        std::system(("mkdir -p " + Folder).c_str());
    }
    void TearDown() override {
        if (!Folder.empty()) std::system(("rm -rf " + Folder).c_str());
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = Folder + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tool opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Folder;
};

// Page 1 selects pen entry 0 and draws a text, page 2 draws a rectangle. Records are a two-byte id
// followed by their fields, so an edit here changes the output that the info and dump tests
// compare word for word.
Bytes TwoPages() {
    Fixture f(5.0f);
    f.Description = "Monthly";
    f.UserData = {1, 2, 3};
    f.Pen(0xFF, 2);
    f.BeginPage();
    f.Records.u16(4).i16(0);
    f.Records.u16(21).i16(10).i16(20);
    // The quotes inside the text are there to check that dump escapes them.
    f.String("Total \"net\"");
    f.EndPage();
    f.BeginPage();
    f.Records.u16(29).i16(1).i16(2).i16(3).i16(4);
    f.EndPage();
    return f.Build();
}

}  // namespace

TEST_F(KivTool, InfoListsTheFileAndItsPages) {
    const std::string file = Write("two.kiv", TwoPages());
    const ToolRun r = Kivtool("info " + file);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out,
              "version: 5\npages: 2\nobjects: 1\nppi: 96 96\ndescription: Monthly\nuserdata: 3\n"
              "page 1: orientation=2 papersize=9 length=8.26772 width=11.6929 copies=2\n"
              "page 2: orientation=2 papersize=9 length=8.26772 width=11.6929 copies=2\n");
}

TEST_F(KivTool, DumpShowsEveryRecordOfAPage) {
    const std::string file = Write("two.kiv", TwoPages());
    ToolRun r = Kivtool("dump " + file + " --page 1");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out,
              "page 1: 101 PrinterSetup orientation=2 papersize=9 length=11 width=8.5 copies=2 duplex=1\n"
              "page 1: 5 BeginPage\n"
              "page 1: 4 Select index=0\n"
              "page 1: 21 Textout x=10 y=20 text=\"Total \\\"net\\\"\"\n"
              "page 1: 6 EndPage\n");
    r = Kivtool("dump " + file);
    // Without --page the dump goes on to the later pages.
    EXPECT_NE(r.Out.find("page 2: 29 Rectangle x1=1 y1=2 x2=3 y2=4\n"), std::string::npos);
    EXPECT_NE(Kivtool("dump " + file + " --page 3").Status, 0);
}

TEST_F(KivTool, DumpRefusesAPageThatIsNotAWholeNumberInTheFile) {
    const std::string file = Write("two.kiv", TwoPages());
    // The file has pages 1 and 2, so 0 and 3 lie just outside the range. "1x" begins like a valid
    // page number, and the last value is too large for a 32-bit integer.
    for (const char* page : {"0", "3", "-1", "1x", "abc", "99999999999"}) {
        SCOPED_TRACE(page);
        const ToolRun r = Kivtool("dump " + file + " --page " + page);
        EXPECT_NE(r.Status, 0);
        // Reading "1x" as 1 would print records of page 1, which this check would catch.
        EXPECT_EQ(r.Out.find("page 1:"), std::string::npos);
        EXPECT_NE(r.Out.find(page), std::string::npos);
    }
}

TEST_F(KivTool, CopyWritesTheSameFile) {
    const std::string in = Write("two.kiv", TwoPages());
    const std::string out = Folder + "/copy.kiv";
    EXPECT_EQ(Kivtool("copy " + in + " " + out).Status, 0);
    TKivKivFile a, b;
    a.LoadFromFile(Utf8ToString(in));
    b.LoadFromFile(Utf8ToString(out));
    // Both files are loaded and saved again before they are compared, so this checks equal content
    // rather than equal raw bytes.
    EXPECT_EQ(Saved(a), Saved(b));
}

TEST_F(KivTool, CopyRefusesAFileWhosePagesDoNotPlay) {
    struct Case {
        const char* Name;
        void (*Damage)(Fixture&);
        const char* Message;
    } cases[] = {
        {"select beyond the table", [](Fixture& f) { f.Records.u16(4).i16(5); }, "a select record names object 5 of 1"},
        {"text beyond the records", [](Fixture& f) { f.Records.u16(21).i16(0).i16(0).i32(5000); },
         "a text runs past the end of the file"},
        {"record cut short", [](Fixture& f) { f.Records.u16(29).i16(1); }, "a record runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(5.0f);
        // This is the only table entry, so a select of index 5 is refused as "object 5 of 1".
        f.Pen(0xFF, 1);
        // The first page is intact, so the damage is found only if copy plays the pages after it
        // too.
        f.BeginPage();
        f.EndPage();
        f.BeginPage();
        // No EndPage follows, which leaves the damaged record last in the page. The cut-short
        // rectangle then has no later record whose bytes could fill its missing fields.
        c.Damage(f);
        const std::string in = Write("damaged.kiv", f.Build());
        const std::string out = Folder + "/copy.kiv";
        const ToolRun r = Kivtool("copy " + in + " " + out);
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
        EXPECT_NE(Kivtool("dump " + in).Status, 0) << "dump refuses it too";
        // The pages must be checked before the target is created, or a refused copy would leave a
        // file behind.
        EXPECT_FALSE(FileExists(Utf8ToString(out)));
    }
}

TEST_F(KivTool, FailuresReportTheReasonAndWriteNothing) {
    Bytes bad = TwoPages();
    // Changing this one byte near the start is enough for the file not to be recognised at all.
    bad[3] = 0;
    // A version 4 file is well formed, so copy refuses it for its version and not for damage.
    Fixture old(4.0f);
    old.BeginPage();
    old.EndPage();
    const std::string badKey = Write("bad.kiv", bad);
    const std::string older = Write("old.kiv", old.Build());
    const std::string target = Folder + "/out.kiv";
    struct Case {
        std::string Args;
        std::string Message;
    } cases[] = {
        {"info " + badKey, "ERROR: not an KIV file\n"},
        {"copy " + badKey + " " + target, "ERROR: not an KIV file\n"},
        {"copy " + older + " " + target, "A KIV file of version 4 cannot be saved: its records are in an older form\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const ToolRun r = Kivtool(c.Args);
        EXPECT_NE(r.Status, 0);
        EXPECT_EQ(r.Out, c.Message);
        EXPECT_FALSE(FileExists(Utf8ToString(target)));
    }
    const ToolRun listing = Kivtool("info " + Folder + "/missing.kiv");
    EXPECT_NE(listing.Status, 0);
    EXPECT_NE(listing.Out.find("Cannot open file"), std::string::npos);
    // Listing the whole folder also catches files left under names other than the target's, such
    // as a temporary one. Only the two inputs may remain.
    std::string leftovers;
    FILE* ls = popen(("ls -A " + Folder).c_str(), "r");
    char buffer[1024];
    while (fgets(buffer, sizeof buffer, ls)) leftovers += buffer;
    pclose(ls);
    EXPECT_EQ(leftovers, "bad.kiv\nold.kiv\n");
}
