// The tool's window: its two boxes, the categories of the variable list,
// the order of selection, the designer's selection and modified notice,
// undo of the last drop, the column buttons, and pictures of the window and
// of the width question.
#include "DropFixture.h"
#include "output/KivFormParts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace droplabels {
namespace {

// Adds a page with something in each category of the variable list, and helpers to choose a
// category and read a box. Tests that pick and then call DropLabels themselves do so to avoid the
// refill in DropOn.
class WindowTest : public DropTest {
protected:
    // One variable of every category, and a guide for the customers table
    // whose automatic variables stand for two of its fields.
    void MakeEveryKind()
    {
        // Made first because the total below watches it. The order of creation is also the order
        // the All category is expected to show.
        TVekExprVar* price = Expr(u"Price", dtypeFloat);
        Total(u"PriceTotal", price);
        System<TVekDateTimeVar>(u"vvarDate");
        System<TVekPageVar>(u"vvarPage");
        Customers = Table(u"customers");
        // Not automatic, so it belongs to Manual DB even though it reads the same data source as
        // the two below.
        DBVar(u"ManualCompany", Customers, u"company");
        // An automatic variable is named by its data source followed by the field. Under the data
        // source's category only the field part, city, is listed.
        DBVar(u"customersSourcecity", Customers, u"city", true);
        DBVar(u"customersSourcecountry", Customers, u"country", true);
        auto* guide = new TVekDataSourceGuide(Form);
        guide->SetName(u"DataSourceGuide");
        guide->SetParent(Page);
        guide->SetDataSource(Customers);
        // The data source and its name go into two separate lists that have to stay in step; the
        // name is what appears in the category box.
        Page->FullDSList().push_back(Customers);
        Page->FullDSNames()->Add(u"customersSource");
    }

    // Tests read the variable list right after this call, so choosing the entry must itself refill
    // the list.
    void ChooseCategory(int index) { Tool->VariableSelection->SelectItem(index); }

    std::string Items(TComboBox* box) const
    {
        std::string out;
        for (int i = 0; i < box->Items()->Count(); ++i)
            out += (i ? "," : "") + U8(box->Items()->Strings(i));
        return out;
    }

    // Null until MakeEveryKind or a test sets it; the form owns the data source.
    TDataSource* Customers = nullptr;
};

TEST_F(WindowTest, StartsWithItsSettings)
{
    EXPECT_EQ(U8(Tool->Caption()), "DIZU Diraz Ezedodo");
    EXPECT_EQ(Tool->ClientWidth(), 450);
    EXPECT_EQ(Tool->Top(), 0);
    EXPECT_TRUE(Tool->sbHoriz->Down());
    EXPECT_TRUE(Tool->sbTop->Down());
    EXPECT_EQ(Tool->KivVariableList->Columns(), 3);
    // The same object under a second name, not a copy.
    EXPECT_EQ(Tool->SList, Tool->KivVariableList);
    EXPECT_EQ(Tool->Owner(), Application());
}

TEST_F(WindowTest, FillsTheCategoryAndTextBandBoxes)
{
    MakeEveryKind();
    Tool->FillComboBoxes();
    // Five fixed entries, at 0 to 4, come before the page's data sources, so the first data source
    // is category 5.
    EXPECT_EQ(Items(Tool->VariableSelection), "All,Expression,Total,System,Manual DB,customersSource");
    EXPECT_EQ(Items(Tool->TextBand), "No Text Label,DetailBand,PageHeaderBand");
    EXPECT_EQ(Tool->VariableSelection->ItemIndex(), 0);
    EXPECT_EQ(Tool->TextBand->ItemIndex(), 0);
}

TEST_F(WindowTest, RefillingKeepsTheChoicesThatStillExist)
{
    MakeEveryKind();
    Tool->FillComboBoxes();
    ChooseCategory(5);
    // This helper refills the boxes before it chooses, so category 5 already has to survive one
    // refill here.
    ChooseTextBand(u"PageHeaderBand");
    Tool->FillComboBoxes();
    EXPECT_EQ(Tool->VariableSelection->ItemIndex(), 5);
    EXPECT_EQ(Tool->TextBand->ItemIndex(), 2);
    EXPECT_EQ(Listed(), "city,country");
    // The guide goes: its category with it, and the box falls back to All.
    Page->FullDSList().clear();
    // Cleared together with the list of data sources, to keep the two in step.
    Page->FullDSNames()->Clear();
    Tool->FillComboBoxes();
    // With the data source gone the box ends at index 4, so the old choice 5 has nothing to stand
    // for.
    EXPECT_EQ(Tool->VariableSelection->ItemIndex(), 0);
}

TEST_F(WindowTest, ListsTheVariablesOfACategory)
{
    MakeEveryKind();
    Tool->FillComboBoxes();
    // Indexed by category. All shows the full component names, while the last row shows bare field
    // names for the same automatic variables.
    const char* expected[] = {"Price,PriceTotal,vvarDate,vvarPage,ManualCompany,customersSourcecity,customersSourcecountry",
                              "Price",
                              "PriceTotal",
                              "vvarDate,vvarPage",
                              "ManualCompany",
                              "city,country"};
    for (int category = 0; category < 6; ++category) {
        ChooseCategory(category);
        EXPECT_EQ(Listed(), expected[category]) << "category " << category;
    }
}

TEST_F(WindowTest, FieldsOfADataSourceDropTheirAutomaticVariables)
{
    MakeEveryKind();
    Tool->FillComboBoxes();
    ChooseCategory(5);
    // Picked by the text shown in the list, which is not the name of any component here.
    Pick({u"country"});
    Tool->DropLabels(Detail, 0, 0);
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    // The shown text must lead back to the right variable, since the label is bound to the
    // component itself.
    EXPECT_EQ(U8(Shown(Tool->VarLabelList[0])->Name()), "customersSourcecountry");
}

TEST_F(WindowTest, LabelsComeInTheOrderTheirVariablesWereSelected)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeString);
    Expr(u"C", dtypeString);
    Tool->FillComboBoxes();
    Pick({u"C", u"A"});
    // The selection is kept as list indexes, one to a line, in the order of the clicks: C is 2 and
    // A is 0.
    EXPECT_EQ(U8(Tool->SelectedList()->Text()), "2\r\n0\r\n");
    // A range selected at once comes in list order after what was there.
    Tool->KivVariableList->SetSelected(1, true);
    Tool->KivVariableList->SetSelected(0, false);
    // One click reports both changes: A leaves the selection and B, index 1, is appended behind C.
    Tool->KivVariableList->Click();
    EXPECT_EQ(U8(Tool->SelectedList()->Text()), "2\r\n1\r\n");
    Tool->DropLabels(Detail, 0, 0);
    ASSERT_EQ(Tool->VarLabelList.size(), 2u);
    // In list order B would come before C, so this shows that the order of selection decides.
    EXPECT_EQ(U8(Shown(Tool->VarLabelList[0])->Name()), "C");
    EXPECT_EQ(U8(Shown(Tool->VarLabelList[1])->Name()), "B");
}

TEST_F(WindowTest, AfterACategoryChangeNothingStaleIsDropped)
{
    MakeEveryKind();
    Tool->FillComboBoxes();
    Pick({u"Price", u"vvarPage"});
    // The picks were indexes 0 and 3 of All. Manual DB has a single entry, so a leftover 0 would
    // drop ManualCompany, which nobody chose, and a leftover 3 would point past the end.
    ChooseCategory(4);
    const std::string before = FormState();
    Tool->DropLabels(Detail, 0, 0);
    EXPECT_TRUE(Tool->VarLabelList.empty());
    EXPECT_EQ(FormState(), before);
}

TEST_F(WindowTest, AVariableFreedAfterListingIsSkipped)
{
    TVekExprVar* gone = Expr(u"Gone", dtypeString);
    Expr(u"Kept", dtypeString);
    Tool->FillComboBoxes();
    Pick({u"Gone", u"Kept"});
    // Freed between picking and dropping, with no refill, so the list still holds an entry for a
    // variable that no longer exists.
    gone->Free();
    Tool->DropLabels(Detail, 0, 0);
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_EQ(U8(Shown(Tool->VarLabelList[0])->Name()), "Kept");
}

TEST_F(WindowTest, ADropSelectsWhatItMadeOnTheBandAndMarksTheForm)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeString);
    // Dividers stand between labels, so two variables give one.
    Tool->sbHorizdiv->SetDown(true);
    ChooseTextBand(u"DetailBand");
    const int modified = Designer.ModifiedCount();
    DropOn(Detail, 0, 30, {u"A", u"B"});
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    // Two variable labels, two text labels on the same band and one divider.
    EXPECT_EQ(selection.Count(), 5);
    for (TVekLabel* label : Tool->VarLabelList)
        EXPECT_TRUE(selection.Contains(label));
    for (TVekLabel* label : Tool->TextLabelList)
        EXPECT_TRUE(selection.Contains(label));
    EXPECT_TRUE(selection.Contains(Tool->VarDivList[0]));
    // The whole drop counts as a single modification, however many labels it makes.
    EXPECT_EQ(Designer.ModifiedCount(), modified + 1);
    EXPECT_EQ(Tool->PageDesigner, &Designer);
}

TEST_F(WindowTest, TextLabelsOnAnotherBandAreMadeButNotSelected)
{
    Expr(u"A", dtypeString);
    ChooseTextBand(u"PageHeaderBand");
    DropOn(Detail, 0, 0, {u"A"});
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    ASSERT_EQ(Tool->TextLabelList.size(), 1u);
    // Only the label on the band that was dropped on is selected, although the text label on the
    // header was made as well.
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_TRUE(selection.Contains(Tool->VarLabelList[0]));
}

TEST_F(WindowTest, ADropWithNothingSelectedDoesNothing)
{
    Expr(u"A", dtypeString);
    Tool->FillComboBoxes();
    const int modified = Designer.ModifiedCount();
    const std::string before = FormState();
    Tool->DropLabels(Detail, 0, 0);
    EXPECT_EQ(FormState(), before);
    EXPECT_EQ(Designer.ModifiedCount(), modified);
}

TEST_F(WindowTest, ATextBandThatIsGoneGivesNoTextLabels)
{
    Expr(u"A", dtypeString);
    Tool->FillComboBoxes();
    ChooseTextBand(u"PageHeaderBand");
    // The box still offers the old name, which no band answers to now. A refill would have removed
    // that choice, so the test picks and drops directly.
    Header->SetName(u"Renamed");
    Pick({u"A"});
    Tool->DropLabels(Detail, 0, 0);
    EXPECT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_TRUE(Tool->TextLabelList.empty());
}

// --- Undo -------------------------------------------------------------------------------------------------

TEST_F(WindowTest, UndoLeavesTheFormAsItWas)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeBoolean);
    Expr(u"C", dtypeMemo);
    // Taken after the variables are made, because their names are part of the state.
    const std::string before = FormState();
    Tool->sbVert->SetDown(true);
    ChooseTextBand(u"PageHeaderBand");
    DropOn(Detail, 0, 0, {u"A", u"B", u"C"});
    // Makes sure the drop changed something, or the comparison after the undo would prove nothing.
    ASSERT_NE(FormState(), before);
    const int modified = Designer.ModifiedCount();
    Tool->SpeedButton1->Click();
    EXPECT_EQ(FormState(), before);
    EXPECT_TRUE(Tool->VarLabelList.empty());
    EXPECT_TRUE(Tool->TextLabelList.empty());
    // Undoing changes the form too and gives one notice of its own.
    EXPECT_EQ(Designer.ModifiedCount(), modified + 1);
    // Only the last drop can be undone.
    Tool->SpeedButton1->Click();
    EXPECT_EQ(FormState(), before);
}

TEST_F(WindowTest, UndoRemovesDividersToo)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeString);
    const std::string before = FormState();
    Tool->sbHorizdiv->SetDown(true);
    ChooseTextBand(u"PageHeaderBand");
    DropOn(Detail, 0, 0, {u"A", u"B"});
    ASSERT_EQ(Tool->VarDivList.size(), 1u);
    ASSERT_EQ(Tool->TextDivList.size(), 1u);
    Tool->UndoLastDrop();
    EXPECT_EQ(FormState(), before);
}

TEST_F(WindowTest, UndoAfterALabelWasDeletedByHandTakesOnlyTheOthers)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeString);
    DropOn(Detail, 0, 0, {u"A", u"B"});
    ASSERT_EQ(Tool->VarLabelList.size(), 2u);
    Designer.SelectComponent(Tool->VarLabelList[0]);
    Designer.DeleteSelection();
    // Deleting in the designer has to take the freed label out of the tool's list as well, so that
    // undo never touches it.
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    // A label the developer makes meanwhile may take the freed one's place
    // in memory; it is not the drop's and stays.
    auto* own = new TVekvarlabel(Form);
    own->SetName(u"OwnLabel");
    own->SetParent(Detail);
    Tool->UndoLastDrop();
    ASSERT_NE(Page->Labels(), nullptr);
    ASSERT_EQ(Page->Labels()->size(), 1u);
    // Compared by address: what remains must be the developer's own label.
    EXPECT_EQ(Page->Labels()->front(), own);
}

TEST_F(WindowTest, UndoKeepsABandTheDeveloperResizedSince)
{
    Expr(u"A", dtypeString);
    Expr(u"B", dtypeString);
    Tool->sbVert->SetDown(true);
    DropOn(Detail, 0, 10, {u"A", u"B"});
    // Two labels of 19 pixels from y 10 need at least 48, so the band of 20 had to grow.
    ASSERT_EQ(Detail->Height(), 53);
    // Differs from both the original 20 and the grown 53, so the final height shows whether undo
    // left the band alone.
    Detail->SetHeight(80);
    Tool->UndoLastDrop();
    EXPECT_EQ(Detail->Height(), 80);
}

// --- The window's own buttons and its opening ----------------------------------------------------------------

TEST_F(WindowTest, ColumnButtonsStayBetweenTwoAndTen)
{
    // The window starts with 3 columns and 10 is only seven steps away, so the later clicks run
    // against the limit.
    for (int i = 0; i < 12; ++i)
        Tool->SpeedButton2->Click();
    EXPECT_EQ(Tool->KivVariableList->Columns(), 10);
    for (int i = 0; i < 12; ++i)
        Tool->SpeedButton3->Click();
    EXPECT_EQ(Tool->KivVariableList->Columns(), 2);
}

TEST_F(WindowTest, OpeningMakesTheWindowOnceAndRefillsIt)
{
    Expr(u"A", dtypeString);
    // Null asks for a new window. It is separate from the fixture's Tool, so the test frees it
    // itself at the end.
    TKivDropLabels* shown = KivShowDropLabels(nullptr, Page);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Owner(), Application());
    EXPECT_EQ(shown->Page(), Page);
    EXPECT_TRUE(shown->Visible());
    EXPECT_EQ(shown->KivVariableList->Count(), 1);
    Expr(u"B", dtypeString);
    EXPECT_EQ(KivShowDropLabels(shown, Page), shown);
    // The second call passes the existing window and gets it back, with the list refilled to
    // include B.
    EXPECT_EQ(shown->KivVariableList->Count(), 2);
    shown->Free();
}

TEST_F(WindowTest, APageThatGoesLeavesTheToolWithoutOne)
{
    Expr(u"A", dtypeString);
    Tool->FillComboBoxes();
    Pick({u"A"});
    // Designing ends before the report goes, the same order TearDown uses. The page and its bands
    // go with the report, so the fixture's pointers to them must not be used after the Free below.
    Designer.Close();
    Form->SetDesigning(false);
    Report->Free();
    EXPECT_EQ(Tool->Page(), nullptr);
    // There is no band left to pass. Without a page both this call and the refill must simply do
    // nothing.
    Tool->DropLabels(nullptr, 0, 0);
    Tool->FillComboBoxes();
    EXPECT_EQ(Listed(), "");
}

// --- Pictures ---------------------------------------------------------------------------------------------------

// Paints a form into a picture the size of the form and writes it as a PNG.
void Snapshot(TCustomForm* form, const char* file)
{
    GdiRasterDevice device;
    device.Width = form->Width();
    device.Height = form->Height();
    HDC dc = GdiCreateImageDC(device);
    form->PaintTo(dc, 0, 0);
    // An EXPECT and not an ASSERT, so that a failed write still reaches DeleteDC.
    EXPECT_TRUE(GdiWritePng(dc, S(std::string(KIV_BINARY_DIR) + "/" + file)));
    DeleteDC(dc);
}

TEST_F(WindowTest, SnapshotOfTheWindow)
{
    // Suspends the fixture's fixed text metrics until the end of the test, so the picture shows
    // real fonts. For that reason no text widths are compared here.
    GdiFixedMetricsScope realFonts(false);
    MakeEveryKind();
    for (const char16_t* name : {u"Quantity", u"Discount", u"Weight", u"Shipped", u"Comment", u"Logo"})
        Expr(name, dtypeString);
    Tool->FillComboBoxes();
    // Selected without a click: the picture needs only the highlighted entries, not the order of
    // selection.
    Tool->KivVariableList->SetSelected(1, true);
    Tool->KivVariableList->SetSelected(4, true);
    Snapshot(Tool, "droplabels_window.png");
    EXPECT_EQ(Tool->KivVariableList->Align(), alClient);
}

TEST_F(WindowTest, SnapshotOfADrop)
{
    GdiFixedMetricsScope realFonts(false);
    Form->SetBounds(0, 0, 700, 260);
    Report->SetAlign(alClient);
    Page->SetBounds(35, 55, 640, 160);
    Header->SetBounds(0, 0, 640, 20);
    Detail->SetBounds(0, 40, 640, 20);
    Customers = Table(u"customers");
    for (const char16_t* field : {u"cust_no", u"company", u"credit_limit", u"active"})
        DBVar(String(u"Cust") + field, Customers, field);
    Tool->sbHorizdiv->SetDown(true);
    Tool->sbLeft->SetDown(true);
    ChooseTextBand(u"DetailBand");
    // Four fields of different types, so the picture shows right-aligned, left-aligned and check
    // labels in one row with dividers.
    DropOn(Detail, 10, 4, {u"Custcust_no", u"Custcompany", u"Custcredit_limit", u"Custactive"});
    ASSERT_EQ(Tool->VarLabelList.size(), 4u);
    Snapshot(Form, "droplabels_drop.png");
}

TEST_F(WindowTest, SnapshotOfTheWidthQuestion)
{
    GdiFixedMetricsScope realFonts(false);
    // The form has no owner, so this holder frees it however the test ends.
    TKivFreeOnExit<TKivFastAskForm> ask(new TKivFastAskForm(nullptr));
    // The window is fitted around its Cancel button, with a margin of 15 pixels to the right and
    // below.
    EXPECT_EQ(ask->ClientWidth(), ask->CancelBtn->Left() + ask->CancelBtn->Width() + 15);
    EXPECT_EQ(ask->ClientHeight(), ask->CancelBtn->Top() + ask->CancelBtn->Height() + 15);
    EXPECT_TRUE(ask->Wrap->Checked());
    // A new question counts as canceled before any button has been clicked.
    EXPECT_TRUE(ask->Canceled);
    Snapshot(ask.Get(), "droplabels_question.png");
}

}  // namespace
}  // namespace droplabels
