// Form text of a group page with levels, every variable kind, a total and a
// guide: written, read back into a new form with its method table, and
// written again unchanged; the kind tag and the header flag as stored.
#include "VarFixtures.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/ControlClasses.h"
#include "platform/db/DBClasses.h"
#include "report/VekBand.h"

using namespace vartest;

namespace {

// Writes a form to text, reads that text into fresh forms and compares both the text and the
// rebuilt objects. Classes are registered first, because the reader creates objects by the class
// names in the text. StreamingTest::SetUp builds the original form and a separate data module;
// ReadBack makes each copy and supplies the event handler the text refers to by name. ObjectText
// narrows a check to one object's block, so that a property of another object cannot satisfy it.
// The data module outlives all forms, since the original and the copies share its data source.
void RegisterAll()
{
    RegisterControlClasses();
    RegisterDBClasses();
    RegisterVekPageClasses();
    RegisterVekBandClasses();
    RegisterVekVarClasses();
    RegisterClass(TVekReport::StaticClass());
}

// The block of text from "object <name>:" to its matching "end".
std::string ObjectText(const std::string& text, const std::string& name)
{
    // The colon ends the name, so looking for "Head" does not stop at "HeadLevel". A name that is
    // not found gives an empty string.
    size_t start = text.find("object " + name + ":");
    if (start == std::string::npos)
        return {};
    // Counts the characters between the last line break and the object: a break at 40 and a start
    // at 43 give 43 - 40 - 1 = 2. On the first line rfind returns npos, and the unsigned
    // arithmetic wraps around to start itself, which is also right.
    size_t indent = start - text.rfind('\n', start) - 1;
    // Nested objects end at a deeper indent, so an "end" at exactly this indent belongs to the
    // object itself.
    std::string close = "\n" + std::string(indent, ' ') + "end";
    size_t stop = text.find(close, start);
    // Leaves out the closing line; without one, the rest of the text is returned.
    return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

class StreamingTest : public PageTest {
protected:
    void SetUp() override
    {
        // Comes first, because Form and Page, used by everything below, are the base fixture's.
        PageTest::SetUp();
        RegisterAll();
        HeadLevel = AddLevel(u"HeadLevel", true);
        PageHeadLevel = AddLevel(u"PageHeadLevel", true);
        DetailLevel = AddLevel(u"DetailLevel");
        Page->SetHead(AddBand(u"Head", HeadLevel));
        Page->SetPageHead(AddBand(u"PageHead", PageHeadLevel));
        Page->SetDetail(AddBand(u"Detail", DetailLevel));
        // A form writes only its controls: the data live in a data module
        // of their own, named across roots as an application does.
        DataModule = new TComponent(nullptr);
        DataModule->SetName(u"DataModule1");
        // Makes the module's name known to the reader, so that "DataModule1.dsData" in a form's
        // text leads back to this very data source.
        RegisterRoot(DataModule);
        auto* data = new TMemoryDataSet(DataModule);
        data->SetName(u"Data");
        data->FieldDefs().Add(u"Amount", ftCurrency);
        Source = new TDataSource(DataModule);
        Source->SetName(u"dsData");
        Source->SetDataSet(data);

        auto* db = AddVar<TVekDBVar>(u"Amount", DetailLevel);
        db->SetDataSource(Source);
        db->SetDataField(u"Amount");
        db->SetAutoVar(true);
        db->SetId(vidAutoDataVar);
        auto* expr = AddVar<TVekExprVar>(u"Expr1", HeadLevel);
        expr->SetDataType(dtypeCurrency);
        // The event carries the name "Expr1GetData" beside the function, and the name is what gets
        // written. The empty function here is not the one a copy calls; that one comes from
        // ReadBack.
        expr->OnGetData = TGetDataEvent([](TVekVar*) {}, u"Expr1GetData", Form);
        // This variable and the next two get no level on purpose: they show which level loading
        // assigns to them.
        AddVar<TVekExprVar>(u"Expr2");
        AddVar<TVekDateTimeVar>(u"RunDate");
        AddVar<TVekPageVar>(u"PageNo");
        auto* total = AddVar<TVekTotalvar>(u"Total1", DetailLevel);
        total->SetVariable(db);
        total->SetIgnoreNulls(true);
        auto* guide = new TVekDataSourceGuide(Form);
        guide->SetName(u"Guide1");
        guide->SetParent(Page);
        guide->SetDataSource(Source);
        guide->SetCreateVariables(false);
    }

    TVekBand* AddBand(const String& name, TVekLevel* level)
    {
        auto* band = new TVekBand(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetUpdatelevel(level);
        return band;
    }

    // Reads text into a fresh form whose method table knows the handler.
    TForm* ReadBack(const String& text)
    {
        auto* form = new TForm(nullptr);
        // Recorded before reading, so a form whose reading throws is still freed in TearDown.
        Copies.push_back(form);
        // The method must be defined before the text is read, because reading looks up the handler
        // by its name.
        form->DefineMethod<void(TVekVar*)>(u"Expr1GetData", [this](TVekVar* v) {
            ++HandlerCalls;
            v->SetAsCurrency(Currency::FromInt(7));
        });
        ReadComponentFromText(text, form);
        return form;
    }

    void TearDown() override
    {
        // Forms go before the data module, since their variables and guides still point at its
        // data source.
        for (TForm* form : Copies)
            form->Free();
        PageTest::TearDown();
        DataModule->Free();
    }

    // Gives null both for a missing name and for a component of another class, so one null check
    // covers the two.
    template <typename T>
    static T* Find(TForm* form, const char16_t* name)
    {
        return dynamic_cast<T*>(form->FindComponent(name));
    }

    TComponent* DataModule = nullptr;
    TDataSource* Source = nullptr;
    TVekLevel* HeadLevel = nullptr;
    TVekLevel* PageHeadLevel = nullptr;
    TVekLevel* DetailLevel = nullptr;
    std::vector<TForm*> Copies;
    int HandlerCalls = 0;
};

TEST_F(StreamingTest, APageWithLevelsVariablesTotalsAndGuidesRoundTrips)
{
    const String text = WriteComponentToText(Form);
    const std::string t = U8(text);

    // What the form stores for each kind.
    EXPECT_NE(ObjectText(t, "HeadLevel").find("IsHeader = True"), std::string::npos) << t;
    // The header flag is stored only when true: a plain level has no IsHeader line at all, whereas
    // AutoVar below is written even when False.
    EXPECT_EQ(ObjectText(t, "DetailLevel").find("IsHeader"), std::string::npos) << t;
    const std::string amount = ObjectText(t, "Amount");
    EXPECT_NE(amount.find("AutoVar = True"), std::string::npos) << amount;
    EXPECT_NE(amount.find("ID = vidAutoDataVar"), std::string::npos) << amount;
    EXPECT_NE(amount.find("DataField = 'Amount'"), std::string::npos) << amount;
    EXPECT_NE(amount.find("DataSource = DataModule1.dsData"), std::string::npos) << amount;
    const std::string expr = ObjectText(t, "Expr1");
    EXPECT_NE(expr.find("DataType = dtypeCurrency"), std::string::npos) << expr;
    EXPECT_NE(expr.find("OnGetData = Expr1GetData"), std::string::npos) << expr;
    EXPECT_NE(ObjectText(t, "PageNo").find("ID = vidPageVar"), std::string::npos) << t;
    EXPECT_NE(ObjectText(t, "PageNo").find("AutoVar = False"), std::string::npos) << t;
    EXPECT_NE(ObjectText(t, "Total1").find("IgnoreNulls = True"), std::string::npos) << t;
    EXPECT_NE(ObjectText(t, "Total1").find("Variable = Amount"), std::string::npos) << t;
    EXPECT_NE(ObjectText(t, "Guide1").find("CreateVariables = False"), std::string::npos) << t;

    TForm* copy = ReadBack(text);
    auto* page = Find<TVekGrouppage>(copy, u"Page1");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Levels(), nullptr);
    EXPECT_EQ(page->Levels()->size(), 3u);
    ASSERT_NE(page->VarList(), nullptr);
    // Amount, Expr1, Expr2, RunDate, PageNo and Total1: totals are in this list too, and again in
    // TotalVars.
    EXPECT_EQ(page->VarList()->size(), 6u);
    ASSERT_NE(page->TotalVars(), nullptr);
    EXPECT_EQ(page->TotalVars()->size(), 1u);
    ASSERT_NE(page->DataSourceList(), nullptr);
    EXPECT_EQ(page->DataSourceList()->size(), 1u);

    auto* head = Find<TVekLevel>(copy, u"HeadLevel");
    auto* pageHead = Find<TVekLevel>(copy, u"PageHeadLevel");
    auto* detail = Find<TVekLevel>(copy, u"DetailLevel");
    ASSERT_TRUE(head && pageHead && detail);
    EXPECT_TRUE(head->IsHeader());
    EXPECT_FALSE(detail->IsHeader());
    EXPECT_EQ(head->Page(), page);

    auto* db = Find<TVekDBVar>(copy, u"Amount");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Id(), vidAutoDataVar);
    EXPECT_TRUE(db->AutoVar());
    // Compares pointers: the copy uses the module's data source itself and not a duplicate.
    EXPECT_EQ(db->DataSource(), Source);
    EXPECT_EQ(db->UpdateLevel(), detail);

    auto* expr1 = Find<TVekExprVar>(copy, u"Expr1");
    ASSERT_NE(expr1, nullptr);
    EXPECT_EQ(expr1->DataType(), dtypeCurrency);
    EXPECT_EQ(expr1->UpdateLevel(), head);
    expr1->Initialize();
    // Marking the variable makes the next read fetch its value, which calls the handler from
    // ReadBack once; its 7 is 70000 in raw ten-thousandths.
    expr1->SetUpdateMode(umNeedUpdate);
    EXPECT_EQ(expr1->AsCurrency().Raw(), 70000);
    EXPECT_EQ(HandlerCalls, 1);

    // Without a level of their own, variables take their band's level on loading.
    EXPECT_EQ(Find<TVekExprVar>(copy, u"Expr2")->UpdateLevel(), detail);
    EXPECT_EQ(Find<TVekDateTimeVar>(copy, u"RunDate")->UpdateLevel(), head);
    EXPECT_EQ(Find<TVekPageVar>(copy, u"PageNo")->UpdateLevel(), pageHead);
    EXPECT_EQ(Find<TVekPageVar>(copy, u"PageNo")->Id(), vidPageVar);

    auto* total = Find<TVekTotalvar>(copy, u"Total1");
    ASSERT_NE(total, nullptr);
    // The reference leads to the copy's own Amount, not to the one in the original form.
    EXPECT_EQ(total->Variable(), db);
    EXPECT_TRUE(total->IgnoreNulls());
    EXPECT_EQ(total->Id(), vidTotalVar);

    auto* guide = Find<TVekDataSourceGuide>(copy, u"Guide1");
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->CreateVariables());
    EXPECT_EQ(guide->DataSource(), db->DataSource());

    // The copy writes what the original writes once it has the same defaults.
    dynamic_cast<TVekVar*>(Form->FindComponent(u"Expr2"))->SetUpdateLevel(DetailLevel);
    dynamic_cast<TVekVar*>(Form->FindComponent(u"RunDate"))->SetUpdateLevel(HeadLevel);
    dynamic_cast<TVekVar*>(Form->FindComponent(u"PageNo"))->SetUpdateLevel(PageHeadLevel);
    EXPECT_EQ(U8(WriteComponentToText(copy)), U8(WriteComponentToText(Form)));
}

TEST_F(StreamingTest, TheKindTagIsReadInAnyLetterCaseAndAnUnknownOneIsRefused)
{
    String text = WriteComponentToText(Form);
    const String stored = u"ID = vidPageVar";
    // The position is taken once and serves both edits, because each starts from its own unchanged
    // copy of the text.
    size_t at = text.find(stored);
    ASSERT_NE(at, String::npos);

    String upper = text;
    upper.replace(at, stored.size(), u"ID = VIDPAGEVAR");
    TForm* copy = ReadBack(upper);
    EXPECT_EQ(Find<TVekPageVar>(copy, u"PageNo")->Id(), vidPageVar);

    String unknown = text;
    unknown.replace(at, stored.size(), u"ID = vidNoSuchVar");
    try {
        // FAIL is reached only when reading succeeds. Just EReadError is caught, so another kind
        // of exception fails the test as well.
        ReadBack(unknown);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        // The message has to name both the refused value and the enumeration, so that a damaged
        // form text can be traced to its line.
        EXPECT_NE(U8(e.Message()).find("Cannot find vidNoSuchVar in TVekVarId"), std::string::npos) << U8(e.Message());
    }
}

}  // namespace
