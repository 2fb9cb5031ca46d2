// The centre's window: its size and layout with the zoom buttons, the rows of
// its six lists for a page with guides and variables (also as a picture),
// clicks, the check box of a guide, drag and drop between the lists, the
// menus, the refresh message and the help window.
#include "CentreFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "design/VekVHelp.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ScreenMetrics.h"

using namespace datacentre;

namespace {

// Copies the rows out as plain UTF-8 strings, so that a test can compare a whole list, order
// included, with one expected vector; an empty list gives an empty vector.
std::vector<std::string> Items(TCustomListBox* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i)
        items.push_back(U8(list->Items()->Strings(i)));
    return items;
}

// The tests rely on the contrast between two guides. Orders creates its variables, so all four of
// its fields are defined. Customers does not create, and only its Company variable is made by
// hand. CustNo, Price and TotalOfAmount are in use, while Note and DBCity are not. Changing any of
// this shifts row indexes and expected lists throughout the tests below.
class WindowTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        Data(u"Orders", {u"OrderNo", u"CustNo", u"Amount", u"ShipDate"});
        Data(u"Customers", {u"CustNo", u"Company", u"City"});
        Orders = Guide(u"Orders");
        OtherLevel = NewLevel(u"GroupLevel");
        // The false keeps this guide from creating variables, which is what lets single fields be
        // defined and undefined in the tests. Its own level also lets a test tell whether a new
        // variable took the level from the guide or from the detail band.
        Customers = Guide(u"Customers", false, OtherLevel);
        AutoVar(u"customersCompanyVar", u"Customers", u"Company")->SetUpdateLevel(OtherLevel);
        // Runs before the next line looks up the CustNo variable of Orders, because that variable
        // comes from the guide and is not made by hand here as Company is.
        Centre->UpdateVars();
        Use(Centre->GetDbVar(Orders, u"CustNo"));

        TVekLevel* detail = Page->Detail()->Updatelevel();
        auto* price = Var<TVekExprVar>(u"Price", detail);
        price->SetDataType(dtypeCurrency);
        price->OnGetData.SetName(u"PriceGetData", Form);
        Use(price);
        Var<TVekExprVar>(u"Note")->SetDataType(dtypeString);
        auto* total = Var<TVekTotalvar>(u"TotalOfAmount", OtherLevel);
        // The total refers to the Amount variable, so Amount counts as used although it is not
        // itself passed to Use. The optimize test depends on this indirect use.
        total->SetVariable(Centre->GetDbVar(Orders, u"Amount"));
        Use(total);
        auto* city = Var<TVekDBVar>(u"DBCity", detail);
        city->SetDataSource(SourceOf(u"Customers"));
        city->SetDataField(u"City");
        // Lets the notices raised by the set-up run before the window is shown; the second call
        // below handles what showing it has queued. Each test then starts with filled lists and no
        // rebuild pending.
        Application()->ProcessMessages();
        Centre->Show();
        Application()->ProcessMessages();
    }

    void SelectGuideRow(int row)
    {
        // Column 1 holds the data source's name. Clicking there selects the guide without touching
        // the check box in column 0, which would switch its creation of variables.
        const TRect cell = Centre->DataSourceList->CellRect(1, row);
        SendMouse(Centre->DataSourceList, WM_LBUTTONDOWN, cell.left + 20, cell.top + 5);
        SendMouse(Centre->DataSourceList, WM_LBUTTONUP, cell.left + 20, cell.top + 5);
        Application()->ProcessMessages();
    }

    // Presses on the entry of the source list and lets go over the target,
    // with the movements a drag takes.
    void DragOnto(TCustomListBox* source, int index, TControl* target)
    {
        const TRect item = source->ItemRect(index);
        const TPoint from{item.left + 5, item.top + 5};
        // The whole drag is sent to the source control, as happens while it holds the mouse. The
        // drop point, 20 by 10 pixels inside the target, is therefore converted through screen
        // coordinates into the source's client coordinates, where it may well be negative or
        // beyond the source's edges.
        const TPoint to = source->ScreenToClient(target->ClientToScreen(TPoint{20, 10}));
        SendMouse(source, WM_LBUTTONDOWN, from.x, from.y);
        // The first movement of 20 pixels, with the left button reported as held, is far enough to
        // count as a drag and not a click. The later ones carry it over the target before the
        // button is released there.
        SendMouse(source, WM_MOUSEMOVE, from.x + 20, from.y + 2, {ssLeft});
        SendMouse(source, WM_MOUSEMOVE, to.x, to.y, {ssLeft});
        SendMouse(source, WM_MOUSEMOVE, to.x + 1, to.y, {ssLeft});
        SendMouse(source, WM_LBUTTONUP, to.x + 1, to.y);
        Application()->ProcessMessages();
    }

    // The window painted into a picture, written beside the test program.
    void Snapshot(const std::string& name)
    {
        // Starts from the screen's device so that its other properties stay the same, and changes
        // only the size to that of the window.
        GdiRasterDevice device = GdiGetScreen();
        device.Width = Centre->Width();
        device.Height = Centre->Height();
        HDC dc = GdiCreateImageDC(device);
        // A failure here leaves only this helper, not the calling test, which goes on without a
        // picture. No device context exists at that point, so none is left to delete.
        ASSERT_NE(dc, nullptr);
        Centre->PaintTo(dc, 0, 0);
        const std::string path = (std::filesystem::path(KIV_BINARY_DIR) / name).string();
        EXPECT_TRUE(GdiWritePng(dc, S(path))) << path;
        DeleteDC(dc);
    }

    TVekDSGuide* Orders = nullptr;
    TVekDSGuide* Customers = nullptr;
    TVekLevel* OtherLevel = nullptr;
};

// --- Size and layout -----------------------------------------------------------------------------------

struct ScreenCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique within the suite.
    const char* Name;
    int ScreenWidth;
    int Width, Height;
};

// Googletest finds this overload through the argument's type and prints the case's name in its
// messages; without it, the raw bytes of the struct would be shown.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.Name; }

class ScreenSizeTest : public CentreTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenSizeTest, TheWindowTakesTheSizeTheScreenAllows)
{
    // The screen is state shared by the whole program. It is put back before the expectations are
    // checked, so a wrong size cannot leave the narrow screen behind for later tests.
    const GdiRasterDevice saved = GdiGetScreen();
    GdiRasterDevice screen = saved;
    screen.Width = GetParam().ScreenWidth;
    GdiSetScreen(screen);
    // A new window is made after the screen has been changed, as the fixture's own window was not
    // created under this width. Its size is read into locals because the window is freed before
    // the comparison.
    TCustomForm* centre = VekCreateDataControlCentre(Manager);
    const int width = centre->ClientWidth();
    const int height = centre->ClientHeight();
    centre->Free();
    GdiSetScreen(saved);
    EXPECT_EQ(width, GetParam().Width);
    EXPECT_EQ(height, GetParam().Height);
}

// The two cases sit on either side of the limit: 800 pixels still gives the large window, 799
// already the small one.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenSizeTest,
                         ::testing::Values(ScreenCase{"EightHundredPixelsWide", 800, 700, 500},
                                           ScreenCase{"OnePixelNarrower", 799, 600, 450}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.Name); });

struct ZoomCase {
    const char* Name;
    std::vector<const char*> Clicks;  // the zoom buttons pressed, in order
    int Guide, Expr, Total, DB;       // the left panels' heights
    // These are percentages of the height above the button panel, not pixels like the left panels'
    // values. In each case the two add up to 100.
    int Field, Var;                   // the right panels' heights
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.Name; }

class ZoomTest : public CentreTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, ThePanelsShareTheHeightByTheZoomButtons)
{
    const ZoomCase& c = GetParam();
    // Fixes the client area that all expected numbers are based on: 500 high for the panel
    // heights, 700 wide for the split into 490 and 209.
    Centre->SetClientHeight(500);
    Centre->SetClientWidth(700);
    // The clicks act one after another on the same window, so a case can show how a second click
    // undoes or moves the first zoom. The cast is unchecked: each name in a case must be that of a
    // speed button on the form.
    for (const char* name : c.Clicks)
        static_cast<TSpeedButton*>(Centre->FindComponent(S(name)))->Click();
    EXPECT_EQ(Centre->DataSourcePanel->Height(), c.Guide);
    EXPECT_EQ(Centre->ExprPanel->Height(), c.Expr);
    EXPECT_EQ(Centre->totalpanel->Height(), c.Total);
    EXPECT_EQ(Centre->DBVarPanel->Height(), c.DB);
    // The height that the right column divides. Each right panel is one pixel lower than its
    // rounded share: if D were 460, a share of 90 percent would be 414 and the panel 413 high.
    const int D = 500 - Centre->ButtonPanel->Height();
    EXPECT_EQ(Centre->FieldsPanel->Height() + 1, static_cast<int>(std::nearbyint(c.Field / 100.0 * D)));
    EXPECT_EQ(Centre->VarPanel->Height() + 1, static_cast<int>(std::nearbyint(c.Var / 100.0 * D)));
    // The panels stack without gaps, the right column beside the left one.
    EXPECT_EQ(Centre->ExprPanel->Top(), c.Guide);
    // The last panel's height stands on both sides, so this checks its top against the three
    // panels above it: 200 + 99 + 99 = 398 without a zoom.
    EXPECT_EQ(Centre->DBVarPanel->Top() + c.DB, c.Guide + c.Expr + c.Total + c.DB);
    EXPECT_EQ(Centre->DataSourcePanel->Width(), 490);
    EXPECT_EQ(Centre->FieldsPanel->Left(), 490);
    EXPECT_EQ(Centre->FieldsPanel->Width(), 209);
    EXPECT_EQ(Centre->ButtonPanel->Top() + Centre->ButtonPanel->Height(), 500);
    EXPECT_EQ(Centre->VarPanel->Top(), Centre->FieldsPanel->Height());
    // A zoomed panel's button shows the zoom-out picture, every other the zoom-in one.
    const std::pair<TSpeedButton*, bool> buttons[] = {
        {Centre->DataSourceZoom, Centre->DataSourceZoomed}, {Centre->ExprZoom, Centre->ExprZoomed},
        {Centre->TotalZoom, Centre->TotalZoomed},           {Centre->DbVarZoom, Centre->DBVarZoomed},
        {Centre->FieldZoom, Centre->FieldZoomed},           {Centre->VarZoom, Centre->VarZoomed}};
    for (const auto& [button, zoomed] : buttons) {
        // ZOOMIN and ZOOMOUT serve as the reference pictures. The pixels are compared, so it does
        // not matter whether a button shares the glyph object or has a copy.
        TSpeedButton* holder = zoomed ? Centre->ZOOMOUT : Centre->ZOOMIN;
        EXPECT_EQ(button->Glyph()->ToImage().Pixels, holder->Glyph()->ToImage().Pixels) << U8(button->Name());
    }
    EXPECT_EQ(Centre->DataSourceZoom->Left(), 470);
}

// The left heights add up to 497 in every case; a zoom only shifts them. Zooming the totals takes
// 150 from the guides and 50 from each of the other two, so 99 + 250 = 349. The left and right
// columns zoom independently: a field zoom leaves the left heights at 200, 99, 99, 99.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTest,
    ::testing::Values(ZoomCase{"NoZoom", {}, 200, 99, 99, 99, 50, 50},
                      ZoomCase{"TheTotalsZoomed", {"TotalZoom"}, 50, 49, 349, 49, 50, 50},
                      ZoomCase{"TheGuidesZoomed", {"DataSourceZoom"}, 350, 49, 49, 49, 50, 50},
                      ZoomCase{"TheZoomedPanelsButtonAgainRestores", {"TotalZoom", "TotalZoom"}, 200, 99, 99, 99, 50, 50},
                      ZoomCase{"AnotherPanelsButtonMovesTheZoom", {"TotalZoom", "ExprZoom"}, 50, 349, 49, 49, 50, 50},
                      ZoomCase{"TheFieldsZoomed", {"FieldZoom"}, 200, 99, 99, 99, 90, 10},
                      ZoomCase{"TheVariablesZoomedAfterTheFields", {"FieldZoom", "VarZoom"}, 200, 99, 99, 99, 10, 90}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.Name); });

// Uses the base fixture directly, so the page has no guides. The grid still keeps one row, which
// is why a row count of 1 does not prove that a guide exists; DsgOk tells the difference.
TEST_F(CentreTest, AnEmptyGuideGridShowsOneBlankRowAndItsHeaderAtThePixelDensity)
{
    Centre->Show();
    Application()->ProcessMessages();
    EXPECT_EQ(Centre->DataSourceList->RowCount(), 1);
    EXPECT_TRUE(Centre->DataSourceList->Cells(1, 0).empty());
    EXPECT_EQ(Centre->DataSourceLabel->Left(), Centre->PixelsPerInch());
    EXPECT_FALSE(Centre->DsgOk());
    EXPECT_TRUE(Centre->GetFullDSName().empty());
}

// --- Rows ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, TheListsShowThePagesGuidesAndVariables)
{
    ASSERT_EQ(Centre->DataSourceList->RowCount(), 2);
    EXPECT_EQ(U8(Centre->DataSourceList->Cells(1, 0)), "dsOrders");
    EXPECT_EQ(U8(Centre->DataSourceList->Cells(2, 0)), "DetailBandLevel");
    EXPECT_EQ(U8(Centre->DataSourceList->Cells(1, 1)), "dsCustomers");
    EXPECT_EQ(U8(Centre->DataSourceList->Cells(2, 1)), "GroupLevel");
    EXPECT_EQ(Centre->DataSourceLabel->Left(), 35);
    // The first guide is selected when the window is shown.
    EXPECT_EQ(Selected(), Orders);
    // Orders creates its variables, so every field is in the list of defined ones and none remains
    // in flist. For Customers below, the fields are divided: Company is defined, CustNo and City
    // are left in the order of the data set.
    EXPECT_EQ(Items(Centre->clist), (std::vector<std::string>{"OrderNo", "CustNo", "Amount", "ShipDate"}));
    EXPECT_TRUE(Items(Centre->flist).empty());
    EXPECT_EQ(Items(Centre->ExprVarList), (std::vector<std::string>{"Price", "Note"}));
    EXPECT_EQ(Items(Centre->TotalVarList), (std::vector<std::string>{"TotalOfAmount"}));
    EXPECT_EQ(Items(Centre->DBVarList), (std::vector<std::string>{"DBCity"}));

    SelectGuideRow(1);
    EXPECT_EQ(Selected(), Customers);
    EXPECT_EQ(Items(Centre->clist), (std::vector<std::string>{"Company"}));
    EXPECT_EQ(Items(Centre->flist), (std::vector<std::string>{"CustNo", "City"}));
}

TEST_F(WindowTest, ThePictureOfTheWindowShowsItsRows)
{
    // Rows in two lists are selected first, so that the picture shows selected as well as plain
    // rows.
    Centre->clist->SetSelected(1, true);
    Centre->TotalVarList->SetSelected(0, true);
    Application()->ProcessMessages();
    Snapshot("datacentre-window.png");
    // The header labels follow the columns the rows were drawn in.
    EXPECT_EQ(Centre->totalLevelLabel->Left(), Centre->TotalLabel->Left() + 221);
    EXPECT_GT(Centre->ExprTypeLabel->Left(), Centre->ExprEventLabel->Left());
    EXPECT_GT(Centre->DBLevelLabel->Left(), Centre->DBFieldLabel->Left());
    // Every button lies inside the button panel.
    for (TButton* button : {Centre->Button1, Centre->Button2, Centre->Button3, Centre->Button4})
        EXPECT_LE(button->Left() + button->Width(), Centre->ButtonPanel->ClientWidth()) << U8(button->Name());
}

// --- Clicks -------------------------------------------------------------------------------------------------

TEST_F(WindowTest, AClickOnAnEntrySelectsItsComponent)
{
    TCustomListBox* lists[] = {Centre->clist, Centre->TotalVarList, Centre->ExprVarList, Centre->DBVarList};
    // Paired by index with the lists above: each entry is the component behind row 0 of its list,
    // such as OrderNo for clist.
    TComponent* expected[] = {Centre->GetDbVar(Orders, u"OrderNo"), Centre->GetVar(u"TotalOfAmount"),
                              Centre->GetVar(u"Price"), Centre->GetVar(u"DBCity")};
    for (int i = 0; i < 4; ++i) {
        const TRect item = lists[i]->ItemRect(0);
        SendMouse(lists[i], WM_LBUTTONDOWN, item.left + 5, item.top + 5);
        SendMouse(lists[i], WM_LBUTTONUP, item.left + 5, item.top + 5);
        EXPECT_EQ(Selected(), expected[i]) << U8(lists[i]->Name());
        // The other lists lose their selection.
        for (TCustomListBox* other : lists) {
            // From the second round on, the list clicked in the round before still has a
            // selection, so this shows that the new click clears it.
            if (other != lists[i]) {
                EXPECT_EQ(other->SelCount(), 0) << U8(other->Name());
            }
        }
    }
}

TEST_F(WindowTest, TheCheckBoxOfAScrolledGridSwitchesTheGuideShownUnderTheMouse)
{
    std::vector<TVekDSGuide*> guides;
    for (int i = 0; i < 12; ++i) {
        const String name = u"Set" + IntToStr(i);
        Data(name, {u"F"});
        guides.push_back(Guide(name, false));
    }
    // Brings the twelve added guides into the grid. The snapshot then draws the rows, which gives
    // the entries in view their check box rectangles.
    Centre->RefreshLists();
    Snapshot("datacentre-grid-top.png");
    TStringGrid* grid = Centre->DataSourceList;
    grid->SetTopRow(7);
    // The grid may stop short of the requested row when too few rows follow it, so the real top
    // row is read back and used from here on. It must have moved far enough for the first rows to
    // be out of view.
    const int top = grid->TopRow();
    ASSERT_GE(top, 3);
    Snapshot("datacentre-grid-scrolled.png");
    ASSERT_EQ(Centre->DsgList.size(), 14u);
    // Row 0 was drawn before the scroll where the top row is drawn now.
    ASSERT_EQ(Centre->DsgList[0]->CheckRect.top, Centre->DsgList[top]->CheckRect.top);
    // The fixture's two guides take rows 0 and 1, so row r shows guides[r - 2]. With a top row of
    // 7 that is guides[5], named Set5.
    TVekDSGuide* shown = guides[static_cast<size_t>(top - 2)];
    const TRect cell = grid->CellRect(0, top);
    SendMouse(grid, WM_LBUTTONDOWN, cell.left + 10, cell.top + 8);
    SendMouse(grid, WM_LBUTTONUP, cell.left + 10, cell.top + 8);
    // Orders in row 0 has a rectangle from before the scroll at the same height as the clicked
    // one. Had the click been matched against that, Orders would have been switched off instead of
    // the shown guide being switched on.
    EXPECT_TRUE(Orders->CreateVariables());
    EXPECT_TRUE(shown->CreateVariables());
    EXPECT_EQ(AutoFields(shown), (std::vector<std::string>{"F"}));

    // Beside the box, and on the box of an inherited guide, nothing changes.
    SendMouse(grid, WM_LBUTTONUP, cell.left + 25, cell.top + 8);
    TVekDSGuide* inherited = guides[static_cast<size_t>(top - 1)];
    // This guide, one row below the clicked one, was made without creating variables. That it
    // stays so after a click right on its box shows that an inherited guide ignores the click.
    inherited->SetAncestor(true);
    const TRect next = grid->CellRect(0, top + 1);
    SendMouse(grid, WM_LBUTTONUP, next.left + 10, next.top + 8);
    EXPECT_TRUE(shown->CreateVariables());
    EXPECT_FALSE(inherited->CreateVariables());
}

// --- Drag and drop --------------------------------------------------------------------------------------------

TEST_F(WindowTest, AFieldDraggedOntoTheVariablesIsDefined)
{
    SelectGuideRow(1);
    // Row 1 of flist is City, since Company is already defined and missing there: CustNo is row 0.
    DragOnto(Centre->flist, 1, Centre->clist);
    EXPECT_EQ(AutoFields(Customers), (std::vector<std::string>{"Company", "City"}));
    EXPECT_EQ(Items(Centre->clist), (std::vector<std::string>{"Company", "City"}));
    EXPECT_EQ(Items(Centre->flist), (std::vector<std::string>{"CustNo"}));
}

TEST_F(WindowTest, AVariableDraggedBackIsUndefinedOnlyWhileItsGuideDoesNotCreate)
{
    // Orders is selected and creates its variables, so the drag of OrderNo changes nothing and all
    // four remain. The same drag for Customers removes Company, which returns to its place between
    // CustNo and City.
    DragOnto(Centre->clist, 0, Centre->flist);
    EXPECT_EQ(AutoFields(Orders).size(), 4u);
    SelectGuideRow(1);
    DragOnto(Centre->clist, 0, Centre->flist);
    EXPECT_TRUE(AutoFields(Customers).empty());
    EXPECT_EQ(Items(Centre->flist), (std::vector<std::string>{"CustNo", "Company", "City"}));
}

TEST_F(WindowTest, ADropOnTheTotalsMakesATotalAndSelectsIt)
{
    // Row 2 is Amount. TotalOfAmount is already taken by the fixture, so the new total gets the
    // number 1 appended; TotalOfNote below is free and gets none.
    DragOnto(Centre->clist, 2, Centre->TotalVarList);
    ASSERT_EQ(Items(Centre->TotalVarList), (std::vector<std::string>{"TotalOfAmount", "TotalOfAmount1"}));
    EXPECT_TRUE(Centre->TotalVarList->Selected(1));
    EXPECT_FALSE(Centre->TotalVarList->Selected(0));
    EXPECT_EQ(Selected(), Centre->GetVar(u"TotalOfAmount1"));

    DragOnto(Centre->ExprVarList, 1, Centre->TotalVarList);
    EXPECT_EQ(Items(Centre->TotalVarList).back(), "TotalOfNote");
}

TEST_F(WindowTest, FieldsDroppedOnTheDatabaseListBecomeManualVariables)
{
    SelectGuideRow(1);
    DragOnto(Centre->flist, 0, Centre->DBVarList);
    EXPECT_EQ(Items(Centre->DBVarList), (std::vector<std::string>{"DBCity", "DBCustNo"}));
    auto* manual = dynamic_cast<TVekDBVar*>(Centre->GetVar(u"DBCustNo"));
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->DataSource(), SourceOf(u"Customers"));
    // The new variable takes data source and level from the selected guide. OtherLevel shows this,
    // as DBCity in the same list is on the detail's level.
    EXPECT_EQ(manual->UpdateLevel(), OtherLevel);
    EXPECT_EQ(Selected(), manual);
}

TEST_F(WindowTest, OnlyTheListedSourcesAreAccepted)
{
    struct Drop {
        TObject* Target;
        TObject* Source;
        bool Accepted;
    };
    // The table holds while Orders is selected, as it is after the set-up. That matters for clist
    // onto flist: it is refused because Orders creates its variables, whereas with Customers
    // selected such a drag undefines the variable.
    const Drop drops[] = {
        {Centre->clist, Centre->flist, true},          {Centre->clist, Centre->DBVarList, false},
        {Centre->flist, Centre->clist, false},         {Centre->TotalVarList, Centre->clist, true},
        {Centre->TotalVarList, Centre->flist, false},  {Centre->TotalVarList, Centre->ExprVarList, true},
        {Centre->TotalVarList, Centre->DBVarList, true}, {Centre->DBVarList, Centre->flist, true},
        {Centre->DBVarList, Centre->clist, true},      {Centre->DBVarList, Centre->ExprVarList, false},
        {Centre->ExprVarList, Centre->clist, false},
    };
    for (const Drop& d : drops) {
        // Starts as the opposite of the expected answer, so a handler that leaves the parameter
        // untouched fails in every row.
        bool accept = !d.Accepted;
        Centre->ListDragOver(d.Target, d.Source, 0, 0, dsDragMove, accept);
        EXPECT_EQ(accept, d.Accepted) << U8(static_cast<TComponent*>(d.Source)->Name()) << " onto "
                                      << U8(static_cast<TComponent*>(d.Target)->Name());
    }
}

// --- Menus ---------------------------------------------------------------------------------------------------

TEST_F(WindowTest, UndefineIsOfferedOnlyForAGuideThatDoesNotCreate)
{
    Centre->clist->SetSelected(0, true);
    // The items' states are worked out when the menu opens, so it is opened again after each
    // change of guide or selection before they are read.
    Centre->clistPopup->Popup(0, 0);
    EXPECT_FALSE(Centre->Delete1->Enabled());
    EXPECT_TRUE(Centre->SelectAll1->Enabled());

    SelectGuideRow(1);
    Centre->clistPopup->Popup(0, 0);
    EXPECT_FALSE(Centre->Delete1->Enabled());  // nothing selected yet
    Centre->clist->SetSelected(0, true);
    Centre->clistPopup->Popup(0, 0);
    EXPECT_TRUE(Centre->Delete1->Enabled());
    Centre->Delete1->Click();
    EXPECT_TRUE(AutoFields(Customers).empty());
    // The undefined variable can no longer be the selected component, so the selection moves to
    // the page.
    EXPECT_EQ(Selected(), Page);
}

TEST_F(WindowTest, SelectAllUnusedSelectsTheEntriesNothingUses)
{
    Centre->SelectAllUnused1->Click();
    EXPECT_FALSE(Centre->clist->Selected(1));  // CustNo is printed
    EXPECT_TRUE(Centre->clist->Selected(0));
    EXPECT_TRUE(Centre->clist->Selected(3));
    Centre->ExprUnused->Click();
    // Price is in use and Note is not, so only row 1 is selected.
    EXPECT_FALSE(Centre->ExprVarList->Selected(0));
    EXPECT_TRUE(Centre->ExprVarList->Selected(1));
    Centre->TotalSelectAll->Click();
    EXPECT_EQ(Centre->TotalVarList->SelCount(), 1);
}

TEST_F(WindowTest, TheDeleteItemsDeleteTheSelectedVariables)
{
    Centre->ExprListPopup->Popup(0, 0);
    EXPECT_FALSE(Centre->ExprDelete->Enabled());
    // Row 1 is Note. The selection alone does not enable the item; the menu has to be opened again
    // below.
    Centre->ExprVarList->SetSelected(1, true);
    Centre->ExprListPopup->Popup(0, 0);
    EXPECT_TRUE(Centre->ExprDelete->Enabled());
    Centre->ExprDelete->Click();
    EXPECT_EQ(Items(Centre->ExprVarList), (std::vector<std::string>{"Price"}));
    EXPECT_EQ(Centre->GetVar(u"Note"), nullptr);
}

TEST_F(WindowTest, AnExpressionTypeItemMakesAVariableOfThatType)
{
    ASSERT_EQ(Centre->ExprAdd->Count(), 9);
    EXPECT_EQ(U8(Centre->ExprAdd->Items(0)->Caption()), "String");
    // Index 8 is the last of the nine types, so this and the check of item 0 pin down both ends of
    // the submenu.
    TMenuItem* currency = Centre->ExprAdd->Items(8);
    EXPECT_EQ(U8(currency->Caption()), "Currency");
    currency->Click();
    auto* made = dynamic_cast<TVekExprVar*>(Centre->GetVar(u"ExprVar"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DataType(), dtypeCurrency);
    EXPECT_EQ(Items(Centre->ExprVarList).back(), "ExprVar");
    // The new variable is appended after Price and Note, which makes it row 2.
    EXPECT_TRUE(Centre->ExprVarList->Selected(2));
    EXPECT_EQ(Selected(), made);
}

TEST_F(WindowTest, TheGuideMenuOffersTheExcludedDataSources)
{
    Centre->DSListPopup->Popup(0, 0);
    EXPECT_FALSE(Centre->AddDsgItem->Visible());
    EXPECT_TRUE(Centre->DeleteDsgItem->Visible());
    EXPECT_TRUE(Centre->RevertDsgItem->Visible());

    SelectGuideRow(1);
    // Deleting the guide also deletes its automatic variable and puts the data source on the
    // page's list of excluded ones, from which the submenu is filled.
    Centre->DeleteDsgItem->Click();
    EXPECT_EQ(Page->GetDataSourceGuide(u"dsCustomers"), nullptr);
    EXPECT_EQ(Centre->GetVar(u"customersCompanyVar"), nullptr);
    EXPECT_EQ(Centre->DataSourceList->RowCount(), 1);

    // Opened twice on purpose: the submenu must be rebuilt each time, not added to, so one
    // excluded source still gives one item.
    Centre->DSListPopup->Popup(0, 0);
    Centre->DSListPopup->Popup(0, 0);
    ASSERT_TRUE(Centre->AddDsgItem->Visible());
    ASSERT_EQ(Centre->AddDsgItem->Count(), 1);
    EXPECT_EQ(U8(Centre->AddDsgItem->Items(0)->Caption()), "dsCustomers");
    Centre->AddDsgItem->Items(0)->Click();
    EXPECT_NE(Page->GetDataSourceGuide(u"dsCustomers"), nullptr);
    EXPECT_EQ(Page->NoDsgList()->Count(), 0);
    EXPECT_EQ(Centre->DataSourceList->RowCount(), 2);
}

TEST_F(WindowTest, RevertToAncestorRevertsTheGuideAndThenItsVariables)
{
    // The order is part of the check: the guide first, then its variables in the order
    // FillDsgVarList returns them. Orders is the selected guide after the set-up.
    std::vector<TPersistent*> expected{Orders};
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(Orders, vars);
    expected.insert(expected.end(), vars.begin(), vars.end());
    Centre->RevertDsgItem->Click();
    EXPECT_EQ(Designer.Reverted, expected);
}

// --- Refreshing -------------------------------------------------------------------------------------------------

TEST_F(WindowTest, ChangeNoticesRebuildTheListsOnceWhenTheLoopRuns)
{
    // The designer's counter goes up by one with each rebuild of the lists, so it serves here to
    // count rebuilds. Several notices before the message loop runs must add just one.
    const int rebuilds = Designer.MethodNames;
    Var<TVekExprVar>(u"Later");
    Centre->ObjectChanged();
    Centre->ObjectChanged();
    EXPECT_EQ(Items(Centre->ExprVarList), (std::vector<std::string>{"Price", "Note"}));
    EXPECT_EQ(Designer.MethodNames, rebuilds);
    Application()->ProcessMessages();
    EXPECT_EQ(Items(Centre->ExprVarList), (std::vector<std::string>{"Price", "Note", "Later"}));
    EXPECT_EQ(Designer.MethodNames, rebuilds + 1);
    // The flag for a pending refresh has to be cleared by the rebuild.
    EXPECT_FALSE(Centre->FDSOptionsState.Contains(dsoRefreshLists));
}

TEST_F(WindowTest, AGuideSwitchedInTheObjectInspectorReachesTheGrid)
{
    Customers->SetCreateVariables(true);
    Application()->ProcessMessages();
    ASSERT_EQ(Centre->DsgList.size(), 2u);
    // DsgList keeps its own copy of the guide's setting, so a change made directly on the guide
    // shows here only after the queued refresh has run. Row 1 is Customers.
    EXPECT_TRUE(Centre->DsgList[1]->CreateVariables);
}

TEST_F(WindowTest, TheBandManagerShowsTheCentreWhenItsUpdateSucceeds)
{
    Centre->Hide();
    // SendMessage returns only after the message has been handled, so the window's state can be
    // checked without running the message loop.
    SendMessage(Manager->Handle(), UM_DATACONTROL, 0, 0);
    EXPECT_TRUE(Centre->Visible());
    EXPECT_EQ(Manager->DataControl(), Centre);
}

// --- Buttons ----------------------------------------------------------------------------------------------------

TEST_F(WindowTest, HelpShowsTheHelpWindowModally)
{
    String caption;
    std::vector<String> lines;
    // Runs while the click on Button2 is still waiting for the modal form. The texts are copied
    // out because the form no longer exists after the click returns. A failed assertion in here
    // leaves only the lambda; the check for empty lines below then stops the test.
    Answers.OnModalForm = [&](TCustomForm* form) {
        auto* help = dynamic_cast<TVekVarHelp*>(form);
        ASSERT_NE(help, nullptr);
        caption = help->Caption();
        for (int i = 0; i < help->Memo1->Lines()->Count(); ++i)
            lines.push_back(help->Memo1->Lines()->Strings(i));
        help->ExitButton->Click();
    };
    Centre->Button2->Click();
    EXPECT_EQ(U8(caption), "Help for Data Control");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(U8(lines[0]), "Data Cotrol Center Help");
    for (const char* section : {"General Tips:", "Overview", "Automatic Database Variables", "DataSourceGuides",
                                "Expression Variables", "Total Variables", "Manual (Persistent) DB Variables",
                                "Optimize Button", "Zoom Buttons", "Special Notations"}) {
        const auto at = std::find(lines.begin(), lines.end(), S(section));
        ASSERT_NE(at, lines.end()) << section;
        ASSERT_NE(at + 1, lines.end());
        // The line after a heading must be dashes of exactly its length, eight for "Overview". The
        // check before it makes sure such a line exists before it is read.
        EXPECT_EQ(U8(*(at + 1)), std::string(std::strlen(section), '-')) << section;
    }
    // The help window is gone again.
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TVekVarHelp*>(Application()->Components(i)), nullptr);
}

TEST_F(WindowTest, CloseHidesTheWindow)
{
    Centre->Button1->Click();
    // The window is hidden and not freed, so it can still be asked for its state.
    EXPECT_FALSE(Centre->Visible());
}

TEST_F(WindowTest, OptimizeAsksAndRemovesUnusedVariables)
{
    // Supplies the answer to the question the button asks before anything is removed.
    Answers.MessageBoxAnswers = {IDYES};
    Centre->Button3->Click();
    // CustNo stays because it is printed, Amount because TotalOfAmount adds it up; OrderNo and
    // ShipDate have no use and go.
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo", "Amount"}));
    EXPECT_EQ(Items(Centre->clist), (std::vector<std::string>{"CustNo", "Amount"}));
    // The customers' guide lost its only automatic variable and went.
    EXPECT_EQ(Page->GetDataSourceGuide(u"dsCustomers"), nullptr);
    EXPECT_EQ(U8(Page->NoDsgList()->CommaText()), "dsCustomers");
}

}  // namespace
