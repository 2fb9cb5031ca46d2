// The engine under the report's own run: two passes that know the page count
// in the second, and a step that fails leaving its error readable.
#include "EngineFixture.h"

#include "report/VekStartup.h"

namespace engine {
namespace {

// Runs a small report into a page file and checks the texts read back from it. SetUp puts a
// page-number line in the foot and an amount line in the detail, both as callbacks that ask the
// page for its current state, and aims the run at FileName. Each test adds rows with AddNames and
// calls Run; where a file is expected, Load turns it into one list of texts per page.
class ReportRunTest : public EngineTest {
public:
    void SetUp() override
    {
        VekReportStartup();
        EngineTest::SetUp();
        Page->OnPreview.Clear();
        Report->SetPrompt(false);
        Report->SetSuppressStatus(true);
        PageHead->SetBounds(0, 0, 600, 100);
        PageFoot->SetBounds(0, 0, 600, 60);
        Detail->SetBounds(0, 0, 600, 100);
        Text(PageFoot,
             [this] { return u"Page " + IntToStr(Page->PageNumber()) + u" of " + IntToStr(Page->PageCount()); });
        Text(Detail, [this] { return u"D" + Page->DataSet()->FieldByName(u"Amount")->AsString(); });
        FileName = S(Folder + "/run.kiv");
        Page->SetKivFileName(FileName);
        Setup()->SetDestination(destFile);
    }

    Pages Load()
    {
        TKivKivFile file;
        file.LoadFromFile(FileName);
        Pages pages;
        TKivStream& s = *file.Stream();
        const int count = file.Pages().Count();
        for (int i = 0; i < count; ++i) {
            s.SetPosition(file.Page(i)->Pos);
            // A page's records end where the next page starts; the last page has no successor, so
            // the stream's size bounds it.
            const int64_t to = i + 1 < count ? file.Page(i + 1)->Pos : s.Size();
            std::vector<PageText> page;
            TKivRecord r;
            while (s.Position() < to && KivReadRecord(file, r))
                if (r.Id == krTextout)
                    page.push_back({r.X, r.Y, U8(r.Text)});
            pages.push_back(page);
        }
        return pages;
    }

    String FileName;
};

TEST_F(ReportRunTest, TheSecondOfTwoPassesKnowsThePageCount)
{
    Page->SetTwoPass(true);
    AddNames(15);
    Report->Run();
    EXPECT_FALSE(Report->Printing());
    Pages pages = Load();
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Texts(pages[static_cast<size_t>(i)]).back(), "Page " + std::to_string(i + 1) + " of 3");
}

TEST_F(ReportRunTest, AStepThatFailsEndsTheDataAndTheReportStillDelivers)
{
    AddNames(5);
    // SetUp's amount label goes first; left in place it would print the amounts a second time
    // beside the failing label.
    Detail->Labels()->front()->Free();
    Text(Detail, [this]() -> String {
        const int amount = Page->DataSet()->FieldByName(u"Amount")->AsInteger();
        // Rows 1 to 3 print before this throws, so neither D4 nor D5 may appear in the file.
        if (amount == 4)
            throw Exception(u"bad amount");
        return u"D" + IntToStr(amount);
    });
    Report->Run();
    EXPECT_EQ(U8(Page->LastError()), "bad amount");
    Pages pages = Load();
    ASSERT_EQ(pages.size(), 1u);
    // One pass: the page count is not known while the pages are made.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"D1", "D2", "D3", "Page 1 of 0"}));
}

TEST_F(ReportRunTest, AFileDestinationWithoutAFileNameFailsTheRun)
{
    // The destination stays destFile from SetUp, so the run is asked for a file it cannot name.
    Page->SetKivFileName(u"");
    AddNames(2);
    EXPECT_THROW(Report->Run(), Exception);
    EXPECT_FALSE(Report->Printing());
    EXPECT_FALSE(std::filesystem::exists(Folder + "/run.kiv"));
}

}  // namespace
}  // namespace engine
