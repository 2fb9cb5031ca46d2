// Total variables: one accumulator per level, nulls counted or ignored,
// header levels, lazy resets undone with a look-ahead, the currency kind
// whatever the order of initialization, and overflow.
#include "VarFixtures.h"

#include <optional>

#include "platform/rtl/Exceptions.h"

using namespace vartest;

namespace {

// Feeds known values through a watched variable into a total and checks the accumulator of each
// level after adding, resetting, looking ahead and failing. Feed supplies the values, TotalOf
// attaches an initialized total, and Record moves the watched variable and then the total, in that
// order, because the total adds the value the variable holds at that moment. At reads one figure
// of one level. Levels are numbered before a total is initialized, since accumulators and reset
// marks are found by level number.
class TotalsTest : public PageTest {
protected:
    // A report header level, a group level and the detail level, numbered.
    void SetUp() override
    {
        PageTest::SetUp();
        Head = AddLevel(u"HeadLevel", true);
        Group = AddLevel(u"GroupLevel");
        Detail = AddLevel(u"DetailLevel");
        NumberLevels();
    }

    // A watched expression variable handing out values in turn (nullopt: null).
    TVekExprVar* Feed(TVekDataTypes type, std::vector<std::optional<double>> values)
    {
        auto* var = AddExpr(u"Value", type, Detail);
        // Next is not set back here, so a test that calls Feed a second time must zero it first.
        Values = std::move(values);
        var->OnGetData = [this, type](TVekVar* v) {
            // One value is used up per update. at() throws once they run out, so an update too
            // many fails the test instead of repeating a value.
            std::optional<double> next = Values.at(Next++);
            if (!next) {
                v->SetIsNull(true);
                return;
            }
            // Each kind is set through its own setter. Integers take the default branch and arrive
            // as floats, and strings ignore the number, which then only stands for one more
            // record.
            switch (type) {
            case dtypeCurrency: v->SetAsCurrency(Currency::FromDouble(*next)); break;
            case dtypeBoolean: v->SetAsBoolean(*next != 0); break;
            case dtypeString: v->SetAsString(u"text"); break;
            default: v->SetAsFloat(*next); break;
            }
        };
        return var;
    }

    TVekTotalvar* TotalOf(TVekVar* watched, bool ignoreNulls = false)
    {
        auto* total = AddVar<TVekTotalvar>(u"Total", Detail);
        total->SetVariable(watched);
        total->SetIgnoreNulls(ignoreNulls);
        // Comes after the variable is set, since initializing builds the accumulators and their
        // kind depends on what is watched.
        total->Initialize();
        return total;
    }

    // One detail record: the watched variable and then the total move on.
    void Record(TVekVar* watched, TVekTotalvar* total)
    {
        // Reversed, the total would add the previous record's value.
        Step(*watched);
        Step(*total);
    }

    double At(TVekTotalvar* total, TVekLevel* level, TVekTotalType type)
    {
        return total->Getlevel(level, type)->AsFloat();
    }

    TVekLevel* Head = nullptr;
    TVekLevel* Group = nullptr;
    TVekLevel* Detail = nullptr;
    std::vector<std::optional<double>> Values;
    size_t Next = 0;
};

struct NullCase {
    const char* Name;
    bool IgnoreNulls;
    double Sum, Count, Average, Min, Max;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const NullCase& c, std::ostream* os) { *os << c.Name; }

class NullsInATotal : public TotalsTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullsInATotal, CountAsZeroUnlessIgnored)
{
    const NullCase& c = GetParam();
    TVekExprVar* watched = Feed(dtypeInteger, {10, std::nullopt, 20});
    TVekTotalvar* total = TotalOf(watched, c.IgnoreNulls);
    for (int i = 0; i < 3; ++i)
        Record(watched, total);
    // Both levels hold the same figures, because each accumulates on its own and neither was
    // reset. Head is left out since header levels stay empty.
    for (TVekLevel* level : {Group, Detail}) {
        EXPECT_DOUBLE_EQ(At(total, level, ttSum), c.Sum);
        EXPECT_DOUBLE_EQ(At(total, level, ttCount), c.Count);
        EXPECT_DOUBLE_EQ(At(total, level, ttAverage), c.Average);
        EXPECT_DOUBLE_EQ(At(total, level, ttMin), c.Min);
        EXPECT_DOUBLE_EQ(At(total, level, ttMax), c.Max);
    }
}

// The values are 10, null, 20. Counted, the null is a zero: 30 over 3 records averages 10 and the
// minimum is 0. Ignored, it leaves 30 over 2, average 15, minimum 10.
INSTANTIATE_TEST_SUITE_P(IgnoreNulls, NullsInATotal,
                         ::testing::Values(NullCase{"Counted", false, 30, 3, 10, 0, 20},
                                           NullCase{"Ignored", true, 30, 2, 15, 10, 20}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TotalsTest, BooleansCountTheirTruthsAndTextAddsNothingButCounts)
{
    TVekExprVar* flags = Feed(dtypeBoolean, {1, 0, 1, 1});
    TVekTotalvar* total = TotalOf(flags);
    for (int i = 0; i < 4; ++i)
        Record(flags, total);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 3);

    // The first pair has to go before the second is built, because Feed and TotalOf use the same
    // component names again. The total is freed ahead of the variable it watches.
    flags->SetParent(nullptr);
    total->Free();
    flags->Free();
    // Four values were used, so without this the two new ones would be read from index 4 and at()
    // would throw.
    Next = 0;
    TVekExprVar* text = Feed(dtypeString, {1, 2});
    total = TotalOf(text);
    Record(text, total);
    Record(text, total);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 0);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttCount), 2);
}

TEST_F(TotalsTest, CurrencyTotalsAreExactAndFloatTotalsAreDoubles)
{
    TVekExprVar* money = Feed(dtypeCurrency, {0.1, 0.2, 0.7});
    TVekTotalvar* total = TotalOf(money);
    EXPECT_TRUE(total->IsCurrency());
    EXPECT_EQ(total->DataType(), dtypeCurrency);
    for (int i = 0; i < 3; ++i)
        Record(money, total);
    // 1000 + 2000 + 7000 ten-thousandths, compared as an integer so that no rounding can hide.
    EXPECT_EQ(total->Getlevel(Detail, ttSum)->AsCurrency().Raw(), 10000);

    auto* floats = AddExpr(u"Floats", dtypeFloat, Detail);
    floats->OnGetData = [](TVekVar* v) { v->SetAsFloat(0.1); };
    auto* floatTotal = AddVar<TVekTotalvar>(u"FloatTotal", Detail);
    floatTotal->SetVariable(floats);
    floatTotal->Initialize();
    EXPECT_FALSE(floatTotal->IsCurrency());
    EXPECT_EQ(floatTotal->DataType(), dtypeFloat);
    for (int i = 0; i < 3; ++i)
        Record(floats, floatTotal);
    // The expected value is added up in doubles too, in the same order, rather than written as
    // 0.3.
    EXPECT_DOUBLE_EQ(At(floatTotal, Detail, ttSum), 0.1 + 0.1 + 0.1);
}

TEST_F(TotalsTest, AHeaderLevelNeverAccumulates)
{
    TVekExprVar* watched = Feed(dtypeFloat, {5, 6});
    TVekTotalvar* total = TotalOf(watched);
    Record(watched, total);
    Record(watched, total);
    EXPECT_DOUBLE_EQ(At(total, Head, ttSum), 0);
    EXPECT_DOUBLE_EQ(At(total, Head, ttCount), 0);
    // 5 + 6 on the group level shows that the records did reach the total, so the zeros of the
    // header level are not due to a missing update.
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 11);
}

TEST_F(TotalsTest, AMarkedLevelKeepsItsTotalUntilTheNextAccumulation)
{
    TVekExprVar* watched = Feed(dtypeFloat, {1, 2, 4});
    TVekTotalvar* total = TotalOf(watched);
    Record(watched, total);
    Record(watched, total);
    // The group footer printed: its level is marked and its total kept as the last one.
    total->ResetLevel(Group);
    // Stores the current 3 as the level's last total. The mark alone changes no figure, so the
    // current and the last total agree until the next record.
    total->UpdateAtlevel(Group);
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 3);
    EXPECT_DOUBLE_EQ(total->GetLevelLast(Group, ttSum)->AsFloat(), 3);

    Record(watched, total);
    // The mark is applied before adding: Group drops its 3 and holds just 4, while the unmarked
    // Detail goes on to 1 + 2 + 4 = 7. Applying it clears the mark.
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 4);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 7);
    EXPECT_FALSE((*total->ResetNowList())[Group->Level()]);
}

TEST_F(TotalsTest, ReversingALookAheadRestoresTheTotalAndItsPendingReset)
{
    TVekExprVar* watched = Feed(dtypeFloat, {1, 2, 100, 100});
    TVekTotalvar* total = TotalOf(watched);
    Record(watched, total);
    Record(watched, total);
    total->ResetLevel(Group);

    // Looking ahead at the next record, then stepping back.
    Record(watched, total);
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 100);
    // One step back undoes both halves of the look-ahead, the reset and the addition. Group
    // returns from 100 to 3 with its mark set again, and Detail from 103 to 3. Were the mark lost,
    // the next real record would be added to the old group's total.
    total->ReverseUpdate();
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 3);
    EXPECT_TRUE((*total->ResetNowList())[Group->Level()]);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 3);

    // A page footer on which nothing was accumulated since shows an empty total.
    total->ResetMarkedLevel(Group);
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 0);
    EXPECT_FALSE((*total->ResetNowList())[Group->Level()]);
}

TEST_F(TotalsTest, ResetAtLevelEmptiesAtOnceAndResetDataAppliesOnlyMarks)
{
    TVekExprVar* watched = Feed(dtypeFloat, {3, 4});
    TVekTotalvar* total = TotalOf(watched);
    Record(watched, total);
    // Unlike ResetLevel this empties the accumulator at once, and just for the level given.
    total->ResetAtlevel(Detail);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 0);
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 3);

    total->ResetLevel(Group);
    total->ResetData();  // not marked for update: nothing happens
    EXPECT_DOUBLE_EQ(At(total, Group, ttSum), 3);
    total->SetUpdateMode(umNeedUpdate);
    // With an update pending, the marked level is emptied and nothing is added, so Group reads 0.
    // The pending update counts as done afterwards.
    total->ResetData();
    EXPECT_DOUBLE_EQ(total->GetLevelNow(Group, ttSum)->AsFloat(), 0);
    EXPECT_EQ(total->UpdateMode(), umNoUpdate);
}

TEST_F(TotalsTest, CountAndSumOfOneLevelAnswerFromTheSameAccumulator)
{
    TVekExprVar* watched = Feed(dtypeFloat, {2, 3});
    TVekTotalvar* total = TotalOf(watched);
    Record(watched, total);
    Record(watched, total);
    TVekData* count = total->GetLevelNow(Detail, ttCount);
    // Must be read before the sum is asked for. Both calls return the same object, and the later
    // call decides which figure it answers with, so count would then give 5.
    EXPECT_DOUBLE_EQ(count->AsFloat(), 2);
    TVekData* sum = total->GetLevelNow(Detail, ttSum);
    EXPECT_EQ(count, sum);
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 5);
}

TEST_F(TotalsTest, ItsOwnValueCannotBeRead)
{
    // An empty feed is enough, as no record is ever stepped; an unexpected update would throw from
    // at().
    TVekTotalvar* total = TotalOf(Feed(dtypeFloat, {}));
    try {
        total->AsString();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "Invalid access to totalvar: Total");
    }
    EXPECT_THROW(total->IsNull(), Exception);
    EXPECT_THROW(total->DataNow(), Exception);
}

TEST_F(TotalsTest, ALevelOutsideTheAccumulatorsIsAListIndexError)
{
    TVekTotalvar* total = TotalOf(Feed(dtypeFloat, {}));
    TVekLevel* late = AddLevel(u"LateLevel");
    // The total was initialized with three levels, numbered from 0, so 3 is the first number past
    // its accumulators. A null level is refused with the same error.
    late->SetLevel(3);
    EXPECT_THROW(total->Getlevel(late, ttSum), EListError);
    EXPECT_THROW(total->ResetLevel(late), EListError);
    EXPECT_THROW(total->GetLevelLast(nullptr, ttSum), EListError);
}

TEST_F(TotalsTest, OnAPageWithoutLevelsThereIsNothingToAccumulate)
{
    // This page gets no levels, so the total on it has an empty list of accumulators rather than
    // none. The watched variable may sit on another page.
    auto* other = new TVekGrouppage(Form);
    other->SetParent(Report);
    TVekExprVar* watched = Feed(dtypeFloat, {1});
    auto* total = new TVekTotalvar(Form);
    total->SetParent(other);
    total->SetVariable(watched);
    total->Initialize();
    ASSERT_NE(total->DataNowList(), nullptr);
    EXPECT_TRUE(total->DataNowList()->empty());
    Record(watched, total);
    // The update still completes, so the total is not left pending forever.
    EXPECT_EQ(total->UpdateMode(), umNoUpdate);
}

TEST_F(TotalsTest, UpdatingWhileAccumulatingIsCircular)
{
    auto* watched = AddExpr(u"Value", dtypeFloat, Detail);
    TVekTotalvar* total = TotalOf(watched);
    watched->OnGetData = [&](TVekVar* v) {
        v->SetAsFloat(1);
        // Re-enters the total while its own update is fetching the watched value, which closes the
        // circle.
        total->UpdateData();
    };
    // Both must be pending: the total has to start an update, and the variable has to call its
    // handler when the total asks for its value.
    watched->SetUpdateMode(umNeedUpdate);
    total->SetUpdateMode(umNeedUpdate);
    try {
        total->UpdateData();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "Circular variable reference for variable: Total");
    }
    // A failed update stays pending and is not taken for done.
    EXPECT_EQ(total->UpdateMode(), umNeedUpdate);
}

TEST_F(TotalsTest, ACurrencySumThatOverflowsRaisesAndChangesNoLevel)
{
    // Each amount fits the currency range; two of them do not.
    TVekExprVar* money = Feed(dtypeCurrency, {6e14, 6e14});
    TVekTotalvar* total = TotalOf(money);
    Record(money, total);
    total->ResetLevel(Group);
    // Stepped apart from the total, so that the exception can be pinned on the total alone.
    Step(*money);
    EXPECT_THROW(Step(*total), EConvertError);
    // The group level would have fitted after its reset; it did not change
    // either, nor did its mark.
    EXPECT_EQ(total->UpdateMode(), umNeedUpdate);
    // Reading retries the pending update and fails again. Clearing the mode by hand on the next
    // line makes the old figures readable.
    EXPECT_THROW(total->Getlevel(Detail, ttSum), EConvertError);
    total->SetUpdateMode(umNoUpdate);
    EXPECT_EQ(total->Getlevel(Group, ttSum)->AsCurrency().Raw(), 6000000000000000000);
    // The count is still 1: the failed record was not even counted, although counting it could not
    // overflow.
    EXPECT_DOUBLE_EQ(At(total, Detail, ttCount), 1);
    EXPECT_TRUE((*total->ResetNowList())[Group->Level()]);
}

// --- The currency kind follows the watched variable, whatever the order -----------------

class TotalOfADatabaseField : public TotalsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TotalOfADatabaseField, IsCurrencyWhenTheFieldIsEvenIfTheTotalComesFirst)
{
    TMemoryDataSet* data = AddData(u"Data", {{u"Amount", ftCurrency}});
    data->AppendRecord({TVariant(2.5)});
    data->AppendRecord({TVariant(0.25)});
    auto* field = AddVar<TVekDBVar>(u"AmountVar", Detail);
    field->SetDataSource(SourceOf(u"Data"));
    field->SetDataField(u"Amount");
    auto* total = AddVar<TVekTotalvar>(u"Total", Detail);
    total->SetVariable(field);

    const bool totalFirst = GetParam();
    if (totalFirst) {
        // The kind is already right before either variable is initialized, so it must come from
        // the field's definition and not from a value.
        EXPECT_EQ(total->DataType(), dtypeCurrency);
        total->SetRunning(true);
        total->Initialize();
    }
    field->SetRunning(true);
    field->Initialize();
    if (!totalFirst) {
        total->SetRunning(true);
        total->Initialize();
    }
    EXPECT_TRUE(total->IsCurrency());
    EXPECT_EQ(total->DataType(), dtypeCurrency);
    Record(field, total);
    data->Next();
    Record(field, total);
    // 2.5 and 0.25 are 25000 + 2500 = 27500 raw, in either order of initialization.
    EXPECT_EQ(total->Getlevel(Detail, ttSum)->AsCurrency().Raw(), 27500);
    EXPECT_NE(dynamic_cast<TVekCurrency*>(total->Getlevel(Detail, ttSum)), nullptr);
}

// Runs the test with false and true, thus once for each order.
INSTANTIATE_TEST_SUITE_P(Order, TotalOfADatabaseField, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TotalFirst" : "FieldFirst"); });

TEST_F(TotalsTest, FreeingTheWatchedVariableLeavesTheTotalWithout)
{
    TVekExprVar* watched = Feed(dtypeFloat, {});
    TVekTotalvar* total = TotalOf(watched);
    EXPECT_TRUE(total->Active());
    watched->Free();
    // Freeing the variable clears the total's pointer to it, so the total never follows a dangling
    // one.
    EXPECT_EQ(total->Variable(), nullptr);
    EXPECT_FALSE(total->Active());
    Step(*total);
    // A total without a variable still counts the record but adds nothing to the sum.
    EXPECT_DOUBLE_EQ(At(total, Detail, ttCount), 1);
    EXPECT_DOUBLE_EQ(At(total, Detail, ttSum), 0);
}

}  // namespace
