// A report dropped on a form being designed: the page, the five main bands,
// their heads and levels it gets, their names when a second report joins,
// and the form text the designer saves.
#include "DesignFixture.h"

namespace designtime {
namespace {

using NewReportTest = DesignTest;

// Follows one dropped report through all it creates: the page first, then each main band with its
// level and its head. The loop holds the five bands against their expected order, so the index
// alone tells the report header (0) and the two header bands (0 and 1) from the rest.
TEST_F(NewReportTest, GetsItsPageMainBandsHeadsAndLevels)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(U8(page->Name()), "ReportPage");
    // Owner and parent differ on purpose: the form owns the page, while the page stands inside the
    // report.
    EXPECT_EQ(page->Owner(), Form);
    EXPECT_EQ(page->Parent(), report);
    EXPECT_EQ(page->Order(), 1);
    EXPECT_EQ(U8(page->PageName()), "Page: 1");
    ASSERT_NE(report->Pages(), nullptr);
    EXPECT_EQ(report->Pages()->size(), 1u);

    EXPECT_EQ(BandNames(page), (std::vector<std::string>{"ReportHeaderBand", "PageHeaderBand", "DetailBand",
                                                         "PageFooterBand", "ReportFooterBand"}));
    // Each band is fetched through the page's own property for it and listed in the order of
    // Bands(), because the loop compares both by index. A band set under the wrong property fails
    // there even if all five names are right.
    const std::vector<std::pair<TVekBand*, const char*>> mains = {{page->Head(), "Report Header"},
                                                                  {page->PageHead(), "Page Header"},
                                                                  {page->Detail(), "Detail"},
                                                                  {page->PageFoot(), "Page Footer"},
                                                                  {page->Foot(), "Report Footer"}};
    for (size_t i = 0; i < mains.size(); ++i) {
        TVekBand* band = mains[i].first;
        ASSERT_NE(band, nullptr) << mains[i].second;
        EXPECT_EQ(band, (*page->Bands())[i]) << mains[i].second;
        EXPECT_EQ(U8(band->BandName()), mains[i].second);
        EXPECT_EQ(band->Owner(), Form);
        EXPECT_EQ(U8(band->Caption()), " ");
        EXPECT_EQ(band->Visible(), i != 0) << "only the report header starts hidden";
        // The hidden report header starts 5 pixels high and the others 20; the positions expected
        // in the saving test build on these heights.
        EXPECT_EQ(band->Height(), i == 0 ? 5 : 20) << mains[i].second;
        TVekLevel* level = band->Updatelevel();
        ASSERT_NE(level, nullptr) << mains[i].second;
        // The level takes the band's full name with a small "level" behind it, so DetailBand gives
        // DetailBandlevel.
        EXPECT_EQ(U8(level->Name()), U8(band->Name()) + "level");
        EXPECT_EQ(level->Owner(), Form);
        // The level's parent is the page and not its band, so in the saved text levels and bands
        // stand side by side.
        EXPECT_EQ(level->Parent(), page);
        // Holds for the report header and the page header, the first two bands.
        EXPECT_EQ(level->IsHeader(), i < 2) << mains[i].second;

        TVekBandHead* head = HeadOf(band);
        ASSERT_NE(head, nullptr) << mains[i].second;
        // Unlike the bands and levels, a head has no owner. It belongs to the designer's view of
        // the page, and the saved form has no trace of it.
        EXPECT_EQ(head->Owner(), nullptr);
        EXPECT_EQ(head->Parent(), page);
        EXPECT_EQ(U8(head->NameLabel()->Caption()), mains[i].second);
        // The check box starts out as its band does, so the report header's head comes up
        // unchecked.
        EXPECT_EQ(head->VisibleCheck()->Checked(), band->Visible());
        EXPECT_EQ(head->Top(), band->Top() + band->Height()) << "the head lies under its band";
        EXPECT_EQ(head->Height(), 15);
    }
    ASSERT_NE(page->BandHeads(), nullptr);
    EXPECT_EQ(page->BandHeads()->size(), 5u);
    // Levels() may be null; counting that as 0 makes the test fail instead of crash.
    EXPECT_EQ(page->Levels() ? page->Levels()->size() : 0u, 5u);
}

TEST_F(NewReportTest, ASecondReportNumbersItsPageBandsAndLevels)
{
    // The first report takes the plain names, so the second has to find others on the same form.
    DropReport(u"VekReport1");
    TVekReport* second = DropReport(u"VekReport2");
    TVekPage* page = second->Page();
    ASSERT_NE(page, nullptr);
    // Numbering starts at 1 with the first name that is already taken, so the second report's page
    // is ReportPage1 and not ReportPage2.
    EXPECT_EQ(U8(page->Name()), "ReportPage1");
    EXPECT_EQ(BandNames(page), (std::vector<std::string>{"ReportHeaderBand1", "PageHeaderBand1", "DetailBand1",
                                                         "PageFooterBand1", "ReportFooterBand1"}));
    // The number sits inside the name because the level is named after the band has received its
    // own: DetailBand1 plus "level".
    EXPECT_EQ(U8(page->Detail()->Updatelevel()->Name()), "DetailBand1level");
}

TEST_F(NewReportTest, APageReadFromAFormKeepsItsOwnBands)
{
    // The designer lets go of the fixture's form before the form is freed, and the pointer is
    // cleared so that nothing uses the old form while the one read from text is open.
    Designer.Close();
    Form->SetDesigning(false);
    Form->Free();
    Form = nullptr;
    // The page names a detail band and nothing else. The other four are left out on purpose, to
    // show that a page being read is not filled up with the default bands.
    const char16_t* text =
        u"object Form2: TForm\n"
        u"  object VekReport1: TVekReport\n"
        u"    object Page: TVekGrouppage\n"
        u"      Detail = Body\n"
        u"      object Body: TVekBand\n"
        u"        Height = 30\n"
        u"        BandName = 'Body'\n"
        u"      end\n"
        u"    end\n"
        u"  end\n"
        u"end\n";
    auto* root = dynamic_cast<TForm*>(Designer.OpenFromText(text));
    ASSERT_NE(root, nullptr);
    // Lets waiting messages run first, so bands added with a delay would be there to be seen.
    Application()->ProcessMessages();
    auto* page = dynamic_cast<TVekPage*>(root->FindComponent(u"Page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(BandNames(page), std::vector<std::string>{"Body"});
    ASSERT_NE(page->BandHeads(), nullptr);
    // A band that was read gets a head like one that was dropped, one head for the one band.
    ASSERT_EQ(page->BandHeads()->size(), 1u);
    EXPECT_NE(HeadOf(page->Detail()), nullptr);
    Designer.Close();
    // The fixture's teardown closes and frees a form of its own.
    Form = new TForm(nullptr);
    Designer.Open(Form);
}

TEST_F(NewReportTest, SavingWritesThePageBandsAndLevelsButNoHeads)
{
    // Saves right after the drop, with no edits between, so the text shows the defaults alone.
    DropReport(u"VekReport1");
    const std::string text = U8(Designer.SaveToText());
    // The comparison starts at the page's line and runs to the end of the text, so it takes in the
    // closing lines of the report and the form but none of their own properties.
    const size_t page = text.find("    object ReportPage:");
    ASSERT_NE(page, std::string::npos) << text;
    // The numbers depend on each other. Each band starts where the head above it ends, with 15
    // pixels for a head: 0 + 5 + 15 = 20, then 20 + 20 + 15 = 55, then 90 and 125. The last head
    // ends at 125 + 20 + 15 = 160, the vertical scroll range. The bands are 845 + 50 = 895 wide,
    // which is the horizontal range. Levels come before bands, and IsHeader or Visible is written
    // just where it differs from its usual value.
    const std::string expected =
        "    object ReportPage: TVekGrouppage\n"
        "      Left = 35\n"
        "      Top = 55\n"
        "      Width = 845\n"
        "      Height = 525\n"
        "      Caption = ' '\n"
        "      Color = 16777215\n"
        "      ParentColor = False\n"
        "      HorzScrollBar.Range = 895\n"
        "      VertScrollBar.Range = 160\n"
        "      PageSetup.Height = 11.0\n"
        "      PageSetup.Width = 8.5\n"
        "      Head = ReportHeaderBand\n"
        "      Detail = DetailBand\n"
        "      Foot = ReportFooterBand\n"
        "      PageHead = PageHeaderBand\n"
        "      PageFoot = PageFooterBand\n"
        "      Order = 1\n"
        "      object ReportHeaderBandlevel: TVekLevel\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 0\n"
        "        Height = 0\n"
        "        Caption = 'ReportHeaderBandlevel'\n"
        "        IsHeader = True\n"
        "      end\n"
        "      object PageHeaderBandlevel: TVekLevel\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 0\n"
        "        Height = 0\n"
        "        Caption = 'PageHeaderBandlevel'\n"
        "        IsHeader = True\n"
        "      end\n"
        "      object DetailBandlevel: TVekLevel\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 0\n"
        "        Height = 0\n"
        "        Caption = 'DetailBandlevel'\n"
        "      end\n"
        "      object PageFooterBandlevel: TVekLevel\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 0\n"
        "        Height = 0\n"
        "        Caption = 'PageFooterBandlevel'\n"
        "      end\n"
        "      object ReportFooterBandlevel: TVekLevel\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 0\n"
        "        Height = 0\n"
        "        Caption = 'ReportFooterBandlevel'\n"
        "      end\n"
        "      object ReportHeaderBand: TVekBand\n"
        "        Left = 0\n"
        "        Top = 0\n"
        "        Width = 895\n"
        "        Height = 5\n"
        "        Caption = ' '\n"
        "        ParentColor = True\n"
        "        Visible = False\n"
        "        DragMode = dmAutomatic\n"
        "        BandName = 'Report Header'\n"
        "        Updatelevel = ReportHeaderBandlevel\n"
        "      end\n"
        "      object PageHeaderBand: TVekBand\n"
        "        Left = 0\n"
        "        Top = 20\n"
        "        Width = 895\n"
        "        Height = 20\n"
        "        Caption = ' '\n"
        "        ParentColor = True\n"
        "        DragMode = dmAutomatic\n"
        "        BandName = 'Page Header'\n"
        "        Updatelevel = PageHeaderBandlevel\n"
        "      end\n"
        "      object DetailBand: TVekBand\n"
        "        Left = 0\n"
        "        Top = 55\n"
        "        Width = 895\n"
        "        Height = 20\n"
        "        Caption = ' '\n"
        "        ParentColor = True\n"
        "        DragMode = dmAutomatic\n"
        "        BandName = 'Detail'\n"
        "        Updatelevel = DetailBandlevel\n"
        "      end\n"
        "      object PageFooterBand: TVekBand\n"
        "        Left = 0\n"
        "        Top = 90\n"
        "        Width = 895\n"
        "        Height = 20\n"
        "        Caption = ' '\n"
        "        ParentColor = True\n"
        "        DragMode = dmAutomatic\n"
        "        BandName = 'Page Footer'\n"
        "        Updatelevel = PageFooterBandlevel\n"
        "      end\n"
        "      object ReportFooterBand: TVekBand\n"
        "        Left = 0\n"
        "        Top = 125\n"
        "        Width = 895\n"
        "        Height = 20\n"
        "        Caption = ' '\n"
        "        ParentColor = True\n"
        "        DragMode = dmAutomatic\n"
        "        BandName = 'Report Footer'\n"
        "        Updatelevel = ReportFooterBandlevel\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "end\n";
    // Compares the whole stretch, so a property that is newly saved, left out or moved to another
    // place fails here.
    EXPECT_EQ(text.substr(page), expected);
}

}  // namespace
}  // namespace designtime
