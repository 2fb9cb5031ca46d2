// The centre's variable model: which automatic variables a guide's fields
// give, which are marked and removed, the limit on making them, the rows
// the lists show, and what every command does to the page's variables and
// guides and to the saved form.
#include "CentreFixture.h"

#include <algorithm>

#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteTable.h"
#include "platform/rtl/StringList.h"

using namespace datacentre;

namespace {

// --- Automatic variables, guide by guide ---------------------------------------------------------

struct ExistingVar {
    const char16_t* Field;
    bool Ancestor = false;
};

// One starting state of a guide and its data set, with the variables that one UpdateDSG call has
// to leave.
struct UpdateCase {
    const char* Name;
    std::vector<String> Fields;
    std::vector<ExistingVar> Existing;
    bool CreateVariables;
    // Makes the data set fail when asked for its fields, although Fields names some.
    bool Broken;
    std::vector<std::string> Expected;  // the data fields of the guide's variables afterwards
};

// Found by the test framework through overload lookup. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.Name; }

class UpdateDSGTest : public CentreTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateDSGTest, TheGuidesVariablesFollowItsFields)
{
    const UpdateCase& c = GetParam();
    TFieldsData* data = Data(u"Orders", c.Fields);
    // A level of its own, different from the default detail level, shows that the variables take
    // the guide's level and not simply the page's.
    TVekLevel* level = NewLevel(u"OrdersLevel");
    TVekDSGuide* guide = Guide(u"Orders", c.CreateVariables, level);
    int n = 0;
    // The existing variables are named v1, v2 and so on, unlike the names the centre gives. They
    // start marked as automatic and without a level, so the checks below fail if the update leaves
    // them alone.
    for (const ExistingVar& existing : c.Existing)
        AutoVar(u"v" + IntToStr(++n), u"Orders", existing.Field, existing.Ancestor);
    // Done after the variables exist. SetBroken also marks the field list as out of date, so the
    // update has to ask for it again and meets the failure.
    data->SetBroken(c.Broken);
    const int modified = Designer.ModifiedCount();

    Centre->UpdateDSG(guide);

    EXPECT_EQ(AutoFields(guide), c.Expected);
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(guide, vars);
    // Old and new variables are held to the same rules: the automatic mark equals the guide's
    // CreateVariables, and the level is the guide's.
    for (TVekDBVar* var : vars) {
        EXPECT_EQ(var->AutoVar(), c.CreateVariables) << U8(var->Name());
        EXPECT_EQ(var->UpdateLevel(), level) << U8(var->Name());
        EXPECT_EQ(var->Id(), vidAutoDataVar);
        EXPECT_EQ(var->DataSource(), SourceOf(u"Orders"));
    }
    // Expected of every case, also of those where no variable is added or removed, since the marks
    // and levels are written anyway.
    EXPECT_GT(Designer.ModifiedCount(), modified);
}

// New variables go behind the existing ones, so the expected order is the page's and not the data
// set's. Fields are matched without regard to case, and the variable keeps its own spelling:
// custno finds CustNo. In the case with CustNo and custno there are two fields and two variables,
// so comparing the counts would miss that Amount has none. A failed field listing must not be
// taken for an empty one, which would remove every variable as stale. The lambda turns the case
// names into test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateDSGTest,
    ::testing::Values(
        UpdateCase{"ANewGuideGetsAVariablePerFieldInTheDataSetsOrder", {u"OrderNo", u"CustNo", u"Amount"}, {}, true,
                   false, {"OrderNo", "CustNo", "Amount"}},
        UpdateCase{"AVariableWhoseFieldIsGoneIsRemoved", {u"CustNo"}, {{u"CustNo"}, {u"Gone"}}, true, false,
                   {"CustNo"}},
        UpdateCase{"AFieldRenamedInCaseKeepsItsOneVariable", {u"custno", u"Amount"}, {{u"CustNo"}}, true, false,
                   {"CustNo", "Amount"}},
        UpdateCase{"AnInheritedStaleVariableStaysAndTheFieldWithoutAVariableStillGetsOne",
                   {u"CustNo", u"Amount"}, {{u"CustNo"}, {u"Gone", true}}, true, false, {"CustNo", "Gone", "Amount"}},
        UpdateCase{"TwoVariablesOfOneFieldDoNotHideTheFieldWithout", {u"CustNo", u"Amount"}, {{u"CustNo"}, {u"custno"}},
                   true, false, {"CustNo", "custno", "Amount"}},
        UpdateCase{"CreationSwitchedOffKeepsTheVariablesAndMakesNone", {u"CustNo", u"Amount"}, {{u"CustNo"}}, false,
                   false, {"CustNo"}},
        UpdateCase{"CreationSwitchedOffStillRemovesStaleVariables", {u"CustNo"}, {{u"CustNo"}, {u"Gone"}}, false, false,
                   {"CustNo"}},
        UpdateCase{"ADataSetThatCannotListItsFieldsKeepsEveryVariable", {u"CustNo"}, {{u"CustNo"}, {u"Gone"}}, true,
                   true, {"CustNo", "Gone"}}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.Name); });

TEST_F(CentreTest, AGuideWithoutADataSetKeepsItsVariables)
{
    Data(u"Orders", {u"CustNo"});
    TVekDSGuide* guide = Guide(u"Orders");
    AutoVar(u"v1", u"Orders", u"CustNo");
    // The data source stays but has nothing to list fields from. That must count as unknown
    // fields, not as no fields, or CustNo would be deleted as stale.
    SourceOf(u"Orders")->SetDataSet(nullptr);
    Centre->UpdateDSG(guide);
    EXPECT_EQ(AutoFields(guide), (std::vector<std::string>{"CustNo"}));
}

TEST_F(CentreTest, AFieldListedAgainAfterAFailureRemovesOnlyTheStaleOwnVariables)
{
    TFieldsData* data = Data(u"Orders", {u"CustNo"});
    TVekDSGuide* guide = Guide(u"Orders");
    AutoVar(u"v1", u"Orders", u"CustNo");
    AutoVar(u"v2", u"Orders", u"Gone");
    AutoVar(u"v3", u"Orders", u"Lost", true);
    data->SetBroken(true);
    Centre->UpdateDSG(guide);
    // While the fields cannot be listed, nothing can be called stale, so even Gone stays.
    EXPECT_EQ(AutoFields(guide), (std::vector<std::string>{"CustNo", "Gone", "Lost"}));
    data->SetBroken(false);
    Centre->UpdateDSG(guide);
    // With the list back, Gone and Lost both lack a field. Gone is removed, while Lost is
    // inherited and stays.
    EXPECT_EQ(AutoFields(guide), (std::vector<std::string>{"CustNo", "Lost"}));
}

TEST_F(CentreTest, NewVariablesAreNamedAfterTheDataSetAndFieldAndStayUnique)
{
    Data(u"Orders", {u"CustNo", u"Amount Due"});
    TVekDSGuide* guide = Guide(u"Orders");
    // Takes the name the centre would choose for CustNo. The clash is with another kind of
    // variable, so names have to be unique over the whole form and not just among the database
    // variables.
    Var<TVekExprVar>(u"ordersCustNoVar");
    Centre->UpdateDSG(guide);
    // The data set name starts in lower case, the space in Amount Due becomes an underscore, and
    // the taken name gets the suffix 1.
    EXPECT_EQ(VarNames(), (std::vector<std::string>{"ordersCustNoVar", "ordersCustNoVar1", "ordersAmount_DueVar"}));
    // The form has to own the variable for it to be saved with the form.
    EXPECT_EQ(Centre->GetDbVar(guide, u"Amount Due")->Owner(), Form);
    EXPECT_EQ(Centre->GetDbVar(guide, u"amount due")->Name(), u"ordersAmount_DueVar");
}

TEST_F(CentreTest, SwitchingCreationOffAndOnAgainMarksAndCompletesTheVariables)
{
    Data(u"Orders", {u"CustNo", u"Amount"});
    TVekDSGuide* guide = Guide(u"Orders");
    Centre->UpdateDSG(guide);
    Centre->ToggleCreateVariables(guide);
    EXPECT_FALSE(guide->CreateVariables());
    // Deleted while creation is off, so the update on the next line must not bring it back.
    Centre->DeleteVar(Centre->GetDbVar(guide, u"Amount"));
    Centre->UpdateDSG(guide);
    EXPECT_EQ(AutoFields(guide), (std::vector<std::string>{"CustNo"}));
    // The variable that remains loses its automatic mark but is not removed.
    EXPECT_FALSE(Centre->GetDbVar(guide, u"CustNo")->AutoVar());

    // Switching on updates the guide by itself: Amount is made and CustNo is marked again without
    // a further UpdateDSG call.
    Centre->ToggleCreateVariables(guide);
    EXPECT_EQ(AutoFields(guide), (std::vector<std::string>{"CustNo", "Amount"}));
    EXPECT_TRUE(Centre->GetDbVar(guide, u"CustNo")->AutoVar());
    EXPECT_TRUE(Centre->GetDbVar(guide, u"Amount")->AutoVar());
}

TEST_F(CentreTest, AnInheritedGuidesCreationIsNotSwitched)
{
    Data(u"Orders", {u"CustNo"});
    TVekDSGuide* guide = Guide(u"Orders");
    guide->SetAncestor(true);
    Centre->ToggleCreateVariables(guide);
    EXPECT_TRUE(guide->CreateVariables());
    // The refused switch returns before any update. The guide still creates variables but has none
    // yet.
    EXPECT_TRUE(AutoFields(guide).empty());
}

// --- The limit of UpdateVars ---------------------------------------------------------------------------

std::vector<String> FieldNames(int count, const String& prefix)
{
    // Gives prefix1 up to the prefix and count, starting at 1. The test relies on this numbering
    // when it builds variables for the first few fields of the second guide.
    std::vector<String> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + IntToStr(i));
    return names;
}

// Two guides that create variables and perhaps a third that does not, with the outcome one
// UpdateVars call must have.
struct LimitCase {
    const char* Name;
    int FirstFields;
    int SecondFields;
    int SecondHasVars;  // variables the second guide already has
    bool ThirdOff;      // a third guide with 50 fields that does not create variables
    bool Made;
    // The number of missing variables the message names; 0 where they are made and no message
    // appears.
    int Reported;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.Name; }

class LimitTest : public CentreTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, NinetyNineMissingVariablesAreMadeAndAHundredAreRefused)
{
    const LimitCase& c = GetParam();
    Data(u"First", FieldNames(c.FirstFields, u"A"));
    Data(u"Second", FieldNames(c.SecondFields, u"B"));
    TVekDSGuide* first = Guide(u"First");
    TVekDSGuide* second = Guide(u"Second");
    // Gives the second guide variables for B1, B2 and so on. They match real fields, so they are
    // neither stale nor missing.
    for (int i = 1; i <= c.SecondHasVars; ++i)
        AutoVar(u"have" + IntToStr(i), u"Second", u"B" + IntToStr(i));
    TVekDSGuide* third = nullptr;
    if (c.ThirdOff) {
        Data(u"Third", FieldNames(50, u"C"));
        third = Guide(u"Third", false);
    }
    // A refusal opens the centre as a modal form, and this closes it with OK.
    Answers.OnModalForm = [](TCustomForm* form) { form->SetModalResult(mrOk); };

    const bool answer = Centre->UpdateVars();

    EXPECT_EQ(answer, c.Made);
    const size_t firstVars = AutoFields(first).size();
    const size_t secondVars = AutoFields(second).size();
    if (c.Made) {
        EXPECT_EQ(firstVars, static_cast<size_t>(c.FirstFields));
        EXPECT_EQ(secondVars, static_cast<size_t>(c.SecondFields));
        EXPECT_TRUE(Answers.MessageTexts.empty());
        EXPECT_TRUE(Answers.ModalForms.empty());
    } else {
        // A refusal makes nothing at all, not the first 99: the first guide stays empty and the
        // second keeps just what it had.
        EXPECT_EQ(firstVars, 0u);
        EXPECT_EQ(secondVars, static_cast<size_t>(c.SecondHasVars));
        ASSERT_EQ(Answers.MessageTexts.size(), 1u);
        EXPECT_EQ(U8(Answers.MessageTexts[0]), "There is " + std::to_string(c.Reported) +
                                                   " fields.  You must manually create the db Variables when > 99.");
        // The guides that lack variables stop creating them, so the next update does not run into
        // the limit again. A guide that is already complete keeps its setting.
        EXPECT_FALSE(first->CreateVariables());
        EXPECT_EQ(second->CreateVariables(), c.SecondFields == c.SecondHasVars);
        EXPECT_EQ(Answers.ModalForms, (std::vector<String>{u"TVekDSVariableOptions"}));
    }
    if (third) {
        EXPECT_TRUE(AutoFields(third).empty());
        EXPECT_FALSE(third->CreateVariables());
    }
    // The flag has to be cleared on both ways out. Left set, it would make each later UpdateVars
    // call return at once.
    EXPECT_FALSE(Centre->FDSOptionsState.Contains(dsoUpdatingVars));
}

// The limit applies to the sum of missing variables over the guides that create them. 60 + 39 = 99
// is still made and 60 + 40 = 100 is refused. With 45 fields of which 6 have variables, 60 + 39 =
// 99 passes. With 100 + (5 - 5) = 100 the update is refused, but the second guide, lacking
// nothing, keeps creating. The 50 fields of a guide that is switched off add nothing to 99.
INSTANTIATE_TEST_SUITE_P(Cases, LimitTest,
                         ::testing::Values(LimitCase{"NinetyNineInTwoGuides", 60, 39, 0, false, true, 0},
                                           LimitCase{"AHundredInTwoGuides", 60, 40, 0, false, false, 100},
                                           LimitCase{"VariablesThatExistAreNotCounted", 60, 45, 6, false, true, 0},
                                           LimitCase{"AGuideThatIsCompleteKeepsCreating", 100, 5, 5, false, false, 100},
                                           LimitCase{"AGuideThatCreatesNothingIsNotCounted", 60, 39, 0, true, true, 0}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.Name); });

TEST_F(CentreTest, UpdateVarsReachedFromInsideItselfAnswersAtOnce)
{
    Data(u"Orders", {u"CustNo"});
    Guide(u"Orders");
    // Set by hand to put the centre in the state it has during an update, as if a change made
    // there had called UpdateVars again.
    Centre->FDSOptionsState.Include(dsoUpdatingVars);
    EXPECT_TRUE(Centre->UpdateVars());
    // A page without variables has no list at all, so a null pointer here means nothing was made.
    EXPECT_EQ(Page->VarList(), nullptr);
    Centre->FDSOptionsState.Exclude(dsoUpdatingVars);
    EXPECT_TRUE(Centre->UpdateVars());
    EXPECT_EQ(VarNames(), (std::vector<std::string>{"ordersCustNoVar"}));
}

TEST_F(CentreTest, WithoutABandManagerNothingHappens)
{
    Data(u"Orders", {u"CustNo"});
    TVekDSGuide* guide = Guide(u"Orders");
    // Only the centre's link is cut. The fixture keeps its own pointer to the manager and frees it
    // in TearDown.
    Centre->PageManager = nullptr;
    EXPECT_TRUE(Centre->UpdateVars());
    // Returns nothing to check, so the missing variable list below shows that it did nothing.
    Centre->AddDbVar(guide, u"CustNo");
    EXPECT_EQ(Centre->AddBlankDBVar(), nullptr);
    EXPECT_EQ(Centre->AddExprVar(dtypeString), nullptr);
    EXPECT_EQ(Page->VarList(), nullptr);
    EXPECT_FALSE(Centre->VarUsed(nullptr));
}

// --- The sample database ---------------------------------------------------------------------------------

class SampleDbTest : public CentreTest {
protected:
    // Does for a real table what Data does for one in memory, so that Guide and SourceOf find it
    // by the same ds name.
    TSQLiteTable* Table(const String& name, const String& table)
    {
        // The database is made at the first call and shared by later tables. The form owns it, as
        // it owns the tables, and frees them together.
        if (!Db) {
            Db = new TSQLiteDatabase(Form);
            Db->SetName(u"SampleDb");
            Db->SetFileName(S(KIV_BINARY_DIR "/resources/sample.db"));
        }
        auto* data = new TSQLiteTable(Form);
        data->SetName(name);
        data->SetDatabase(Db);
        data->SetTableName(table);
        auto* source = new TDataSource(Form);
        source->SetName(u"ds" + name);
        source->SetDataSet(data);
        Page->FullDSList().push_back(source);
        // The two lists run in parallel: a source and its name have to be added together to keep
        // the same index.
        Page->FullDSNames()->Add(source->Name());
        return data;
    }

    TSQLiteDatabase* Db = nullptr;
};

TEST_F(SampleDbTest, TheTablesFieldsBecomeVariablesAndTheFormStoresThem)
{
    Table(u"Customers", u"customers");
    Table(u"Orders", u"orders");
    TVekDSGuide* customers = Guide(u"Customers");
    TVekDSGuide* orders = Guide(u"Orders", false);
    EXPECT_TRUE(Centre->UpdateVars());
    // One variable per column, in the table's own order.
    EXPECT_EQ(AutoFields(customers), (std::vector<std::string>{"cust_no", "company", "contact", "city", "country",
                                                               "credit_limit", "since", "active", "notes", "logo"}));
    // UpdateVars passes over a guide that creates nothing, even though its table could be read.
    EXPECT_TRUE(AutoFields(orders).empty());

    // Switching the guide on makes all its variables at once; no second UpdateVars is needed.
    Centre->ToggleCreateVariables(orders);
    EXPECT_EQ(AutoFields(orders).size(), 8u);

    const std::string text = U8(Designer.SaveToText());
    EXPECT_NE(text.find("object customerscust_noVar: TVekDBVar"), std::string::npos) << text;
    EXPECT_NE(text.find("object orderssale_dateVar: TVekDBVar"), std::string::npos);
    const size_t at = text.find("object customerslogoVar: TVekDBVar");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the text from the object's header to the first "end" behind it, so the properties
    // below are looked for in this one variable and not in another that has the same line.
    const std::string object = text.substr(at, text.find("end", at) - at);
    EXPECT_NE(object.find("AutoVar = True"), std::string::npos) << object;
    EXPECT_NE(object.find("ID = vidAutoDataVar"), std::string::npos) << object;
    EXPECT_NE(object.find("DataField = 'logo'"), std::string::npos) << object;
    EXPECT_NE(object.find("DataSource = dsCustomers"), std::string::npos) << object;
    EXPECT_NE(object.find("UpdateLevel = DetailBandLevel"), std::string::npos) << object;
}

TEST_F(SampleDbTest, ATableThatIsGoneKeepsItsVariables)
{
    TSQLiteTable* table = Table(u"Customers", u"customers");
    TVekDSGuide* guide = Guide(u"Customers");
    Centre->UpdateVars();
    ASSERT_EQ(AutoFields(guide).size(), 10u);
    // The next field listing fails because the database has no such table. The ten variables have
    // to outlast that, as they would a database that is away for a while.
    table->SetTableName(u"no_such_table");
    Centre->UpdateVars();
    EXPECT_EQ(AutoFields(guide).size(), 10u);
}

// --- Rows -----------------------------------------------------------------------------------------------------

TEST_F(CentreTest, TheRowsDescribeEveryKindOfVariable)
{
    Data(u"Orders", {u"CustNo"});
    Data(u"Hidden", {u"X"});
    TVekLevel* other = NewLevel(u"OtherLevel");
    TVekDSGuide* orders = Guide(u"Orders");
    TVekDSGuide* hidden = Guide(u"Hidden");
    // A guide whose data source the form cannot reach has no row.
    Page->SetLetUpdateDataList(false);
    Page->FullDSList().pop_back();
    // Hidden was added second, so its name is at index 1. It goes together with its source so that
    // the two lists stay in step.
    Page->FullDSNames()->Delete(1);
    // Moves the guide off the detail level, where DBCust will sit, to give that variable a level
    // mismatch.
    orders->SetUpdateLevel(other);
    TVekLevel* detail = Page->Detail()->Updatelevel();

    auto* expr = Var<TVekExprVar>(u"Price", detail);
    expr->SetDataType(dtypeCurrency);
    expr->OnGetData.SetName(u"PriceGetData", Form);
    Use(expr);
    auto* bare = Var<TVekExprVar>(u"Bare");
    auto* sum = Var<TVekTotalvar>(u"SumOfPrice", other);
    sum->SetVariable(expr);
    auto* empty = Var<TVekTotalvar>(u"Empty");
    auto* manual = Var<TVekDBVar>(u"DBCust", detail);
    manual->SetDataSource(SourceOf(u"Orders"));
    manual->SetDataField(u"CustNo");
    auto* blank = Var<TVekDBVar>(u"DB");
    // An automatic variable belongs to its guide. It is here to show that it gets no row among the
    // manual database variables, which number two below.
    AutoVar(u"ordersCustNoVar", u"Orders", u"CustNo");
    (void)hidden;
    (void)bare;
    (void)empty;
    (void)blank;

    Centre->RefreshLists();

    // Both guides are on the page, but just the one whose data source can be reached is listed.
    ASSERT_EQ(Centre->DsgList.size(), 1u);
    EXPECT_EQ(Centre->DsgList[0]->DataSourceName, u"dsOrders");
    EXPECT_EQ(Centre->DsgList[0]->UpdateLevelName, u"OtherLevel");
    EXPECT_TRUE(Centre->DsgList[0]->CreateVariables);

    ASSERT_EQ(Centre->ExprList.size(), 2u);
    EXPECT_EQ(U8(Centre->ExprList[0]->ExprName), "Price");
    EXPECT_EQ(U8(Centre->ExprList[0]->ExprLevelName), "DetailBandLevel");
    EXPECT_EQ(U8(Centre->ExprList[0]->ExprEventName), "PriceGetData");
    EXPECT_EQ(U8(Centre->ExprList[0]->ExprTypeName), "Currency");
    EXPECT_TRUE(Centre->ExprList[0]->Used);
    // What is not filled in yet is shown as a hint in the cell itself, in place of an empty text.
    EXPECT_EQ(U8(Centre->ExprList[1]->ExprLevelName), "Fill in UpdateLevel.");
    EXPECT_EQ(U8(Centre->ExprList[1]->ExprEventName), "Fill in OnGetData event.");
    EXPECT_EQ(U8(Centre->ExprList[1]->ExprTypeName), "Unknown");
    EXPECT_FALSE(Centre->ExprList[1]->Used);

    ASSERT_EQ(Centre->TotalList.size(), 2u);
    EXPECT_EQ(U8(Centre->TotalList[0]->TotalVarName), "Price");
    EXPECT_EQ(U8(Centre->TotalList[0]->TotalLevelName), "OtherLevel");
    // The total sits at OtherLevel and its target Price at the detail level.
    EXPECT_FALSE(Centre->TotalList[0]->LevelMatch);
    EXPECT_EQ(U8(Centre->TotalList[1]->TotalVarName), "Fill in Variable.");
    EXPECT_EQ(U8(Centre->TotalList[1]->TotalLevelName), "Fill in UpdateLevel.");
    // Without a variable there is no second level to compare with, so an unfinished row does not
    // report a mismatch.
    EXPECT_TRUE(Centre->TotalList[1]->LevelMatch);

    ASSERT_EQ(Centre->DBList.size(), 2u);
    EXPECT_EQ(U8(Centre->DBList[0]->DBName), "DBCust");
    EXPECT_EQ(U8(Centre->DBList[0]->DataSourceName), "dsOrders");
    EXPECT_EQ(U8(Centre->DBList[0]->DataField), "CustNo");
    EXPECT_FALSE(Centre->DBList[0]->LevelMatch);  // its guide sits at OtherLevel
    EXPECT_EQ(U8(Centre->DBList[1]->DataSourceName), "Fill in DataSource.");
    EXPECT_EQ(U8(Centre->DBList[1]->DataField), "Fill in Field.");
    EXPECT_EQ(U8(Centre->DBList[1]->LevelName), "Fill in UpdateLevel.");
    // The same holds for a database variable without a data source, which has no guide to differ
    // from.
    EXPECT_TRUE(Centre->DBList[1]->LevelMatch);

    // Brings both pairs to the detail level: the guide joins DBCust and the total joins Price.
    // Rows hold what was true when they were built, so the lists are refreshed before they are
    // read again.
    orders->SetUpdateLevel(detail);
    sum->SetUpdateLevel(detail);
    Centre->RefreshLists();
    EXPECT_TRUE(Centre->DBList[0]->LevelMatch);
    EXPECT_TRUE(Centre->TotalList[0]->LevelMatch);
}

TEST_F(CentreTest, AGuideWithoutALevelHasAnEmptyLevelName)
{
    Data(u"Orders", {u"CustNo"});
    TVekDSGuide* guide = Guide(u"Orders");
    // The detail band goes first, as in the listing's test, so the page has no detail level when
    // the guide's own is cleared.
    Page->SetDetail(nullptr);
    guide->SetUpdateLevel(nullptr);
    Centre->BuildDsgRows();
    ASSERT_EQ(Centre->DsgList.size(), 1u);
    EXPECT_TRUE(Centre->DsgList[0]->UpdateLevelName.empty());
}

TEST_F(CentreTest, TheFieldListsSplitTheFieldsByVariable)
{
    Data(u"Orders", {u"OrderNo", u"custno", u"Amount"});
    TVekDSGuide* guide = Guide(u"Orders", false);
    AutoVar(u"v1", u"Orders", u"Amount");
    AutoVar(u"v2", u"Orders", u"CustNo");
    TStringList defined, available;
    Centre->GuideFields(guide, defined, available);
    // The defined fields follow the page's variables in order and spelling, hence Amount before
    // CustNo, although the data set lists custno first.
    EXPECT_EQ(U8(defined.CommaText()), "Amount,CustNo");
    // Only OrderNo is left, because custno is recognised as the field of the CustNo variable
    // despite its case.
    EXPECT_EQ(U8(available.CommaText()), "OrderNo");
    // The lists still hold the entries of the call above, so this also shows that they are emptied
    // when there is no guide.
    Centre->GuideFields(nullptr, defined, available);
    EXPECT_EQ(defined.Count() + available.Count(), 0);
}

// --- Commands ---------------------------------------------------------------------------------------------------

class CommandTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        Data(u"Orders", {u"OrderNo", u"CustNo", u"Amount"});
        // Creation is off, so the variables in these tests come from the commands and not from an
        // update.
        Orders = Guide(u"Orders", false);
    }
    TVekDSGuide* Orders = nullptr;
};

TEST_F(CommandTest, DefiningAndUndefiningFieldsMakesAndDeletesTheirVariables)
{
    Centre->DefineFields(Orders, {u"CustNo", u"Amount"});
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo", "Amount"}));
    // The guide does not create variables, so one defined by hand is not marked as automatic.
    EXPECT_FALSE(Centre->GetDbVar(Orders, u"CustNo")->AutoVar());
    // Selects the variable that is about to be deleted. The designer must not keep it selected, so
    // the selection has to move to the page.
    Designer.SelectComponent(Centre->GetDbVar(Orders, u"Amount"));
    Centre->UndefineFields(Orders, {u"Amount"});
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo"}));
    EXPECT_EQ(Selected(), Page);
    EXPECT_TRUE(Answers.MessageTexts.empty());
}

TEST_F(CommandTest, AnInheritedGuideRefusesToDefineOrUndefine)
{
    // Done before the guide becomes inherited, so that there is a variable the refused
    // UndefineFields could have deleted.
    Centre->DefineFields(Orders, {u"CustNo"});
    Orders->SetAncestor(true);
    Centre->DefineFields(Orders, {u"Amount"});
    Centre->UndefineFields(Orders, {u"CustNo"});
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo"}));
    // Each refused command shows one message, in the order of the calls, and the two texts differ.
    EXPECT_EQ(U8(Answers.MessageTexts),
              (std::vector<std::string>{
                  "Selection contains a component introduced in an ancestor form.  Define fields there.",
                  "Selection contains a component introduced in an ancestor form which cannot be deleted"}));
}

TEST_F(CommandTest, AnInheritedVariableIsNotUndefined)
{
    AutoVar(u"v1", u"Orders", u"CustNo", true);
    AutoVar(u"v2", u"Orders", u"Amount");
    // The refusal concerns single variables and not the whole selection: Amount goes although
    // CustNo has to stay.
    Centre->UndefineFields(Orders, {u"CustNo", u"Amount"});
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo"}));
    EXPECT_EQ(U8(Answers.MessageTexts),
              (std::vector<std::string>{
                  "Selection contains a component introduced in an ancestor form which cannot be deleted"}));
}

TEST_F(CommandTest, UndefinedFieldsOfAGuideThatCreatesComeBackAtTheNextUpdate)
{
    Orders->SetCreateVariables(true);
    Centre->UpdateVars();
    Centre->UndefineFields(Orders, {u"CustNo"});
    Centre->UpdateVars();
    // CustNo is made anew and so lands behind the others, where it had been second before.
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"OrderNo", "Amount", "CustNo"}));
}

TEST_F(CommandTest, TotalsAreNamedAfterAFieldOrAVariableAndTakeItsLevel)
{
    TVekLevel* level = NewLevel(u"GroupLevel");
    Centre->DefineFields(Orders, {u"Amount"});
    TVekDBVar* amount = Centre->GetDbVar(Orders, u"Amount");
    // Puts the field's variable on another level than Tax, so each total can be seen to take the
    // level of its own target.
    amount->SetUpdateLevel(level);
    auto* expr = Var<TVekExprVar>(u"Tax", Page->Detail()->Updatelevel());
    const int modified = Designer.ModifiedCount();

    // The null entry is passed over and not counted, which makes two totals out of three entries.
    EXPECT_EQ(Centre->AddTotals({amount, nullptr, expr}), 2);

    // A database variable gives its total the name of its field, so this is TotalOfAmount and not
    // TotalOfordersAmountVar. Other variables give their own name.
    auto* byField = dynamic_cast<TVekTotalvar*>(Centre->GetVar(u"TotalOfAmount"));
    auto* byName = dynamic_cast<TVekTotalvar*>(Centre->GetVar(u"TotalOfTax"));
    ASSERT_TRUE(byField && byName);
    EXPECT_EQ(byField->Variable(), amount);
    EXPECT_EQ(byField->UpdateLevel(), level);
    EXPECT_EQ(byName->Variable(), expr);
    EXPECT_EQ(byName->UpdateLevel(), Page->Detail()->Updatelevel());
    EXPECT_EQ(byField->Owner(), Form);
    EXPECT_GT(Designer.ModifiedCount(), modified);
    ASSERT_EQ(Centre->TotalList.size(), 2u);
    // No label prints amount, but the new total refers to it, and that counts as use.
    EXPECT_TRUE(Centre->VarUsed(amount));
}

TEST_F(CommandTest, ManualVariablesKeepTheirFieldWhateverTheGuideDoes)
{
    TVekLevel* level = NewLevel(u"OrdersLevel");
    Orders->SetUpdateLevel(level);
    // The empty field name is skipped, so two variables come from three entries.
    EXPECT_EQ(Centre->AddManualDBVars(Orders, {u"CustNo", u"", u"Amount"}), 2);
    auto* manual = dynamic_cast<TVekDBVar*>(Centre->GetVar(u"DBCustNo"));
    ASSERT_NE(manual, nullptr);
    // This id separates a manual variable from the guide's automatic ones, which is why AutoFields
    // finds none below.
    EXPECT_EQ(manual->Id(), vidDBVar);
    EXPECT_FALSE(manual->AutoVar());
    EXPECT_EQ(manual->DataSource(), SourceOf(u"Orders"));
    EXPECT_EQ(manual->UpdateLevel(), level);
    EXPECT_EQ(U8(manual->DataField()), "CustNo");
    EXPECT_TRUE(AutoFields(Orders).empty());
    // The command rebuilds the rows itself; the test calls no RefreshLists.
    ASSERT_EQ(Centre->DBList.size(), 2u);

    // The guide's update neither removes nor counts them.
    SetFields(static_cast<TFieldsData*>(SourceOf(u"Orders")->DataSet()), {u"OrderNo"});
    Orders->SetCreateVariables(true);
    Centre->UpdateVars();
    // CustNo and Amount are no longer fields of the data set, which would cost automatic variables
    // their place. The manual ones stay, and OrderNo gets the one new variable.
    EXPECT_EQ(VarNames(), (std::vector<std::string>{"DBCustNo", "DBAmount", "ordersOrderNoVar"}));
}

TEST_F(CommandTest, NewBlankAndExpressionVariablesSitAtTheDetailLevel)
{
    TVekDBVar* blank = Centre->AddBlankDBVar();
    TVekExprVar* expr = Centre->AddExprVar(dtypeCurrency);
    ASSERT_TRUE(blank && expr);
    // Manual variables are named DB plus their field, and with no field yet the name is just the
    // prefix.
    EXPECT_EQ(U8(blank->Name()), "DB");
    EXPECT_EQ(blank->UpdateLevel(), Page->Detail()->Updatelevel());
    EXPECT_EQ(U8(expr->Name()), "ExprVar");
    EXPECT_EQ(expr->Id(), vidExprVar);
    EXPECT_EQ(expr->DataType(), dtypeCurrency);
    EXPECT_EQ(expr->UpdateLevel(), Page->Detail()->Updatelevel());
    ASSERT_EQ(Centre->DBList.size(), 1u);
    EXPECT_EQ(U8(Centre->DBList[0]->DataField), "Fill in Field.");
    ASSERT_EQ(Centre->ExprList.size(), 1u);
    EXPECT_EQ(U8(Centre->ExprList[0]->ExprTypeName), "Currency");
}

TEST_F(CommandTest, DeletingVariablesLeavesInheritedOnesAndSaysSo)
{
    Var<TVekExprVar>(u"Mine");
    Var<TVekExprVar>(u"Theirs")->SetAncestor(true);
    Var<TVekTotalvar>(u"Sum");
    // Mixes the kinds of variables, an inherited one and a name that does not exist. The unknown
    // name is ignored without a message, so the single message is about Theirs.
    Centre->DeleteVars({u"Mine", u"Theirs", u"Sum", u"Nobody"});
    EXPECT_EQ(VarNames(), (std::vector<std::string>{"Theirs"}));
    EXPECT_EQ(U8(Answers.MessageTexts),
              (std::vector<std::string>{
                  "Selection contains a component introduced in an ancestor form which cannot be deleted"}));
    // The page gives no list, rather than an empty one, once its last total is gone.
    EXPECT_EQ(Page->TotalVars(), nullptr);
}

TEST_F(CommandTest, OptimizeRemovesUnusedAutomaticVariablesAndEmptyGuides)
{
    Data(u"Lines", {u"Qty", u"Price"});
    TVekDSGuide* lines = Guide(u"Lines");
    Orders->SetCreateVariables(true);
    Centre->UpdateVars();
    // The one variable with a use. The other two of Orders and both of Lines can go.
    Use(Centre->GetDbVar(Orders, u"CustNo"));
    const int updates = Page->VarListUpdates;
    Answers.MessageBoxAnswers = {IDYES};

    Centre->Optimize();

    ASSERT_EQ(Answers.MessageCaptions.size(), 1u);
    EXPECT_EQ(U8(Answers.MessageCaptions[0]), "Confirm Optimize?");
    EXPECT_EQ(U8(Answers.MessageTexts[0]),
              "This will delete any unused auto dbvars.  If you use any variables in code, I cannot detect that.  "
              "Optimize?");
    EXPECT_EQ(AutoFields(Orders), (std::vector<std::string>{"CustNo"}));
    // Creation is switched off as well; otherwise the next update would make the removed variables
    // again.
    EXPECT_FALSE(Orders->CreateVariables());
    ASSERT_EQ(Page->DataSourceList()->size(), 1u);
    EXPECT_EQ(Page->DataSourceList()->front(), Orders);
    // The removed guide's data source is remembered by name, which keeps it on record as one
    // without a guide.
    EXPECT_EQ(U8(Page->NoDsgList()->CommaText()), "dsLines");
    EXPECT_GT(Page->VarListUpdates, updates);
    (void)lines;
}

TEST_F(CommandTest, OptimizeAnsweredNoChangesNothingAndSkipsInheritedGuides)
{
    Orders->SetCreateVariables(true);
    Centre->UpdateVars();
    Answers.MessageBoxAnswers = {IDNO};
    Centre->Optimize();
    EXPECT_EQ(AutoFields(Orders).size(), 3u);
    EXPECT_TRUE(Orders->CreateVariables());

    // Repeats the command with the answer yes, so that what protects the variables now is the
    // inheritance and not the answer.
    Orders->SetAncestor(true);
    Answers.MessageBoxAnswers = {IDYES};
    Centre->Optimize();
    EXPECT_EQ(AutoFields(Orders).size(), 3u);
    EXPECT_TRUE(Orders->CreateVariables());
    EXPECT_EQ(Page->NoDsgList()->Count(), 0);
}

TEST_F(CommandTest, DeletingAGuideWhoseVariablesAreUsedAsksFirst)
{
    Centre->DefineFields(Orders, {u"CustNo", u"Amount"});
    Use(Centre->GetDbVar(Orders, u"CustNo"));
    // Taken in order: the first DeleteGuide is answered no and the second yes.
    Answers.MessageBoxAnswers = {IDNO, IDYES};

    Centre->DeleteGuide(Orders);
    EXPECT_EQ(Page->DataSourceList()->size(), 1u);
    // Answering no keeps the guide and both variables, also Amount, which nothing uses.
    EXPECT_EQ(AutoFields(Orders).size(), 2u);
    EXPECT_EQ(U8(Answers.MessageCaptions[0]), "Confirm Delete?");
    EXPECT_EQ(U8(Answers.MessageTexts[0]), "There are variables that are being used from this DataSource.");

    Centre->DeleteGuide(Orders);
    EXPECT_EQ(Page->DataSourceList(), nullptr);
    // The guide takes its variables with it, including CustNo, which a label still prints.
    EXPECT_TRUE(VarNames().empty());
    EXPECT_EQ(U8(Page->NoDsgList()->CommaText()), "dsOrders");
    EXPECT_EQ(Selected(), Page);
}

TEST_F(CommandTest, AnInheritedGuideIsNotDeleted)
{
    Orders->SetAncestor(true);
    // Refused with a message box that only informs. No answer is prepared here because no
    // confirmation is expected.
    Centre->DeleteGuide(Orders);
    EXPECT_EQ(Page->DataSourceList()->size(), 1u);
    EXPECT_EQ(U8(Answers.MessageTexts),
              (std::vector<std::string>{
                  "Selection contains a component introduced in an ancestor form which cannot be deleted"}));
}

TEST_F(CommandTest, AGuideAddedBackCreatesItsVariablesAgain)
{
    Data(u"Lines", {u"Qty", u"Price"});
    Page->NoDsgList()->Add(u"dsLines");
    Page->NoDsgList()->Add(u"dsOrders");
    // The ampersand is the shortcut mark of a menu caption. It has to be taken out before the name
    // can match dsLines in the list.
    Centre->AddGuide(u"ds&Lines");
    EXPECT_EQ(U8(Page->NoDsgList()->CommaText()), "dsOrders");
    TVekDSGuide* lines = Page->GetDataSourceGuide(u"dsLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->CreateVariables());
    // Adding the guide also updates it, so the variables are there without a call to UpdateVars.
    EXPECT_EQ(AutoFields(lines), (std::vector<std::string>{"Qty", "Price"}));
}

TEST_F(CommandTest, EveryCommandEndsInTheSavedForm)
{
    Centre->DefineFields(Orders, {u"Amount"});
    Centre->AddTotals({Centre->GetDbVar(Orders, u"Amount")});
    Centre->AddManualDBVars(Orders, {u"CustNo"});
    Centre->AddExprVar(dtypeBoolean)->OnGetData.SetName(u"ExprVarGetData", Form);
    // A name that is not on the page must leave the form as it is.
    Centre->DeleteVars({u"NoSuchVar"});
    const std::string text = U8(Designer.SaveToText());
    // Each text is expected in the saved form except NoDsgList. No guide was deleted, so that list
    // is empty and must not be stored; the comparison turns the expectation round for this one
    // entry.
    for (const char* expected :
         {"object ordersAmountVar: TVekDBVar", "object TotalOfAmount: TVekTotalvar", "Variable = ordersAmountVar",
          "object DBCustNo: TVekDBVar", "DataField = 'CustNo'", "object ExprVar: TVekExprVar", "DataType = dtypeBoolean",
          "ID = vidExprVar", "OnGetData = ExprVarGetData", "NoDsgList"})
        EXPECT_EQ(text.find(expected) != std::string::npos, std::string(expected) != "NoDsgList") << expected;
}

}  // namespace
