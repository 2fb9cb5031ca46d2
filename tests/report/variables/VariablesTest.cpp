// Levels and the plain variable kinds: parents, the lazy update protocol the
// engine drives, the circular and missing-value errors, page counting and
// the run's moment.
#include "VarFixtures.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

using namespace vartest;

namespace {

// Checks how levels and variables attach to a page, and how a variable is marked, computed, reset
// and stepped back. PageTest builds a fresh form, report and page for each test, and freeing the
// form in TearDown takes its components along. The update tests mark a variable with umNeedUpdate
// and then read it or call UpdateData, which runs OnGetData and returns the mode to umNoUpdate on
// success. Step calls UpdateLast before marking, so that DataLast keeps the value from before the
// new computation.
class VariablesTest : public PageTest {};

// Turns a raised Exception into its message so a test can compare texts. When the action raises
// nothing, the marker text makes the comparison fail readably. Exceptions of unrelated types pass
// through.
String MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

}  // namespace

// --- Levels ---------------------------------------------------------------------------

TEST_F(VariablesTest, ALevelJoinsOnlyAPageAndLeavesItsListWhenMovedOrFreed)
{
    TVekLevel* level = AddLevel(u"Level1");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(Page->Levels(), nullptr);
    EXPECT_EQ(*Page->Levels(), std::vector<TVekLevel*>{level});
    EXPECT_EQ(level->Page(), Page);

    // Any other parent is refused silently and the level stays where it was.
    EXPECT_THROW(level->SetParent(Form), EAbort);
    EXPECT_EQ(level->Parent(), Page);
    EXPECT_EQ(Page->Levels()->size(), 1u);

    auto* other = new TVekGrouppage(Form);
    other->SetParent(Report);
    level->SetParent(other);
    // A page without levels answers null, not an empty list, so callers test the pointer before
    // using it, as NumberLevels does.
    EXPECT_EQ(Page->Levels(), nullptr);
    ASSERT_NE(other->Levels(), nullptr);
    EXPECT_EQ(other->Levels()->front(), level);

    level->SetParent(nullptr);
    EXPECT_EQ(other->Levels(), nullptr);

    TVekLevel* second = AddLevel(u"Level2");
    second->Free();
    EXPECT_EQ(Page->Levels(), nullptr);
}

TEST_F(VariablesTest, AFreedLevelLeavesNoVariableOnIt)
{
    TVekLevel* level = AddLevel(u"Level1");
    auto* var = AddVar<TVekExprVar>(u"Expr1", level);
    // The variable outlives its level here, so its link has to be cleared or it would dangle.
    level->Free();
    EXPECT_EQ(var->UpdateLevel(), nullptr);
}

// --- Parent and lists -------------------------------------------------------------------

TEST_F(VariablesTest, AVariableTakesAnyParentButOnlyAPageListsIt)
{
    auto* var = AddVar<TVekPageVar>(u"PageNo");
    auto* total = AddVar<TVekTotalvar>(u"Total1");
    ASSERT_NE(Page->VarList(), nullptr);
    EXPECT_EQ(Page->VarList()->size(), 2u);
    ASSERT_NE(Page->TotalVars(), nullptr);
    // VarList holds both variables, while TotalVars holds only the total.
    EXPECT_EQ(Page->TotalVars()->front(), total);
    EXPECT_FALSE(var->Visible());

    // Moving to the form shortens the page's list from two to one; the total stays behind.
    var->SetParent(Form);
    EXPECT_EQ(var->Parent(), Form);
    EXPECT_EQ(Page->VarList()->size(), 1u);

    total->Free();
    EXPECT_EQ(Page->VarList(), nullptr);
    EXPECT_EQ(Page->TotalVars(), nullptr);
}

// --- Lazy update ------------------------------------------------------------------------

TEST_F(VariablesTest, AMarkedValueIsComputedOnceOnItsFirstRead)
{
    auto* var = AddExpr(u"Expr1", dtypeInteger);
    int calls = 0;
    // The result grows with each call: 10 on the first, 20 on a second, so a needless
    // recomputation would show in the value as well as in the count.
    var->OnGetData = [&](TVekVar* v) { v->SetAsInteger(++calls * 10); };

    var->SetUpdateMode(umNeedUpdate);
    EXPECT_EQ(var->AsInteger(), 10);
    EXPECT_EQ(var->AsString(), u"10");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);

    // Unmarked, nothing is computed again.
    var->UpdateData();
    EXPECT_EQ(calls, 1);
}

TEST_F(VariablesTest, AnExpressionWithoutHandlerKeepsItsValue)
{
    auto* var = AddExpr(u"Expr1", dtypeString);
    // With no handler to supply a new value, Step must not wipe the old one. With a handler, the
    // value is reset before the handler runs, as the next test shows.
    var->SetAsString(u"kept");
    Step(*var);
    EXPECT_EQ(var->AsString(), u"kept");
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);
}

TEST_F(VariablesTest, AHandlerReadingItsOwnVariableSeesTheResetValue)
{
    auto* var = AddExpr(u"Expr1", dtypeInteger);
    var->SetAsInteger(7);
    // Starts at -1 so that a handler that never ran can be told from one that read the reset value
    // 0. Had the old 7 survived, seen would be 7 and the result 8.
    int seen = -1;
    var->OnGetData = [&](TVekVar* v) {
        seen = v->AsInteger();
        v->SetAsInteger(seen + 1);
    };
    Step(*var);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(var->AsInteger(), 1);
}

TEST_F(VariablesTest, UpdatingAVariableThatIsBeingComputedRaisesTheCircularError)
{
    auto* a = AddExpr(u"ExprA", dtypeInteger);
    auto* b = AddExpr(u"ExprB", dtypeInteger);
    a->OnGetData = [&](TVekVar*) {
        b->SetUpdateMode(umNeedUpdate);
        b->UpdateData();
    };
    // No mark is needed here: a is still being computed when b's handler asks for it again. The
    // error therefore names ExprA and passes out through b's handler and then a's.
    b->OnGetData = [&](TVekVar*) { a->UpdateData(); };

    a->SetUpdateMode(umNeedUpdate);
    EXPECT_EQ(U8(MessageOf([&] { a->UpdateData(); })), "Circular variable reference for variable: ExprA");
    // Neither is left half-computed: the next read tries again.
    EXPECT_EQ(a->UpdateMode(), umNeedUpdate);
    EXPECT_EQ(b->UpdateMode(), umNeedUpdate);
}

TEST_F(VariablesTest, AFailingHandlerLetsItsOwnErrorThroughAndLeavesNoStuckState)
{
    auto* var = AddExpr(u"Expr1", dtypeInteger);
    bool fail = true;
    // The flag is captured by reference, so the same handler fails twice and then succeeds once
    // the test clears it.
    var->OnGetData = [&](TVekVar* v) {
        if (fail)
            throw Exception(u"no such customer");
        v->SetAsInteger(42);
    };

    var->SetUpdateMode(umNeedUpdate);
    EXPECT_EQ(U8(MessageOf([&] { var->AsInteger(); })), "no such customer");
    EXPECT_EQ(var->UpdateMode(), umNeedUpdate);
    // Read again: the real error again, never a circular reference.
    EXPECT_EQ(U8(MessageOf([&] { var->AsInteger(); })), "no such customer");

    fail = false;
    EXPECT_EQ(var->AsInteger(), 42);
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);
}

TEST_F(VariablesTest, AnExpressionNeverInitializedReportsItsBadDatatype)
{
    // Made with AddVar, not AddExpr, so it has neither a data type set nor an Initialize behind
    // it.
    auto* var = AddVar<TVekExprVar>(u"Expr1");
    var->OnGetData = [](TVekVar* v) { v->SetAsInteger(1); };
    var->SetUpdateMode(umNeedUpdate);
    EXPECT_EQ(U8(MessageOf([&] { var->UpdateData(); })), "Datatype is bad for variable: Expr1");
    EXPECT_EQ(U8(MessageOf([&] { var->UpdateData(); })), "Datatype is bad for variable: Expr1");
    // Reading a variable without a value is the same clear error, not a crash.
    var->SetUpdateMode(umNoUpdate);
    EXPECT_EQ(U8(MessageOf([&] { var->AsString(); })), "Datatype is bad for variable: Expr1");
}

TEST_F(VariablesTest, UpdateLastThenReverseUpdateGivesBackTheValueBeforeTheUpdate)
{
    auto* var = AddExpr(u"Expr1", dtypeString);
    String next = u"first";
    var->OnGetData = [&](TVekVar* v) { v->SetAsString(next); };
    Step(*var);
    next = u"second";
    // UpdateLast moves "first" into DataLast before the handler writes "second"; ReverseUpdate
    // then brings "first" back.
    Step(*var);
    EXPECT_EQ(var->AsString(), u"second");
    EXPECT_EQ(var->DataLast()->AsString(), u"first");
    var->ReverseUpdate();
    EXPECT_EQ(var->AsString(), u"first");
}

TEST_F(VariablesTest, ResetDataResetsOnlyAMarkedValueAndMarksItNull)
{
    auto* var = AddExpr(u"Expr1", dtypeInteger);
    var->SetAsInteger(5);
    // The variable is not marked, so this call leaves the 5 alone.
    var->ResetData();
    EXPECT_EQ(var->AsInteger(), 5);
    EXPECT_FALSE(var->IsNull());

    var->SetUpdateMode(umNeedUpdate);
    var->ResetData();
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);
    EXPECT_EQ(var->AsInteger(), 0);
    EXPECT_TRUE(var->IsNull());

    // Reset clears the null mark that ResetData has set.
    var->Reset();
    EXPECT_FALSE(var->IsNull());
}

// --- Initialize and running ---------------------------------------------------------------

struct InitCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* Name;
    TVekDataTypes Type;
    // What Initialized() should answer; false only for dtypeUnknown, although a value pair is made
    // for that type too.
    bool Initialized;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.Name; }

class InitializeKinds : public PageTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitializeKinds, MakesTheValuePairTheDataTypeNames)
{
    auto* var = AddExpr(u"Expr1", GetParam().Type);
    EXPECT_EQ(var->Initialized(), GetParam().Initialized);
    ASSERT_NE(var->DataLast(), nullptr);
    EXPECT_EQ(var->DataNow()->DataType(), GetParam().Type);
    EXPECT_EQ(var->DataLast()->DataType(), GetParam().Type);
}

INSTANTIATE_TEST_SUITE_P(Types, InitializeKinds,
                         ::testing::Values(InitCase{"Unknown", dtypeUnknown, false}, InitCase{"String", dtypeString, true},
                                           InitCase{"Float", dtypeFloat, true}, InitCase{"Integer", dtypeInteger, true},
                                           InitCase{"Boolean", dtypeBoolean, true},
                                           InitCase{"DateTime", dtypeDateTime, true}, InitCase{"Blob", dtypeBlob, true},
                                           InitCase{"Memo", dtypeMemo, true}, InitCase{"Graphic", dtypeGraphic, true},
                                           InitCase{"Currency", dtypeCurrency, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VariablesTest, SwitchingOffARunInitializesAgainAndOnlyDesignTimeMarksForUpdate)
{
    auto* var = AddExpr(u"Expr1", dtypeInteger);
    var->SetAsInteger(9);
    // Switching a run on keeps the 9; switching it off initializes again and gives 0.
    var->SetRunning(true);
    EXPECT_EQ(var->AsInteger(), 9);
    var->SetRunning(false);
    EXPECT_EQ(var->AsInteger(), 0);
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);

    Form->SetDesigning(true);
    var->Initialize();
    EXPECT_EQ(var->UpdateMode(), umNeedUpdate);
    var->SetUpdateMode(umNoUpdate);
    // While running, Initialize leaves the variable unmarked even though the form is still being
    // designed.
    var->SetRunning(true);
    var->Initialize();
    EXPECT_EQ(var->UpdateMode(), umNoUpdate);
    Form->SetDesigning(false);
}

TEST_F(VariablesTest, AnExpressionIsInactiveOnlyWhileDesigned)
{
    EXPECT_TRUE(AddVar<TVekExprVar>(u"Expr1")->Active());
    Form->SetDesigning(true);
    EXPECT_FALSE(AddVar<TVekExprVar>(u"Expr2")->Active());
    Form->SetDesigning(false);
}

// --- Page and date-time variables ---------------------------------------------------------

TEST_F(VariablesTest, APageVariableCountsItsUpdatesAndStepsBack)
{
    auto* var = AddVar<TVekPageVar>(u"PageNo");
    EXPECT_EQ(var->DataType(), dtypeInteger);
    var->Initialize();
    // Three steps count 1, 2, 3 and leave 2 in DataLast, which is what ReverseUpdate returns to.
    for (int i = 0; i < 3; ++i)
        Step(*var);
    EXPECT_EQ(var->AsInteger(), 3);
    var->ReverseUpdate();
    EXPECT_EQ(var->AsInteger(), 2);
}

TEST_F(VariablesTest, ADateTimeVariableHoldsTheMomentOfItsInitialize)
{
    auto* var = AddVar<TVekDateTimeVar>(u"Now1");
    const TDateTime start = EncodeDate(2024, 5, 17) + 0.5;
    {
        // The override ends with this block. A TDateTime counts days, so the 0.5 in start means
        // noon.
        TClockOverride clock(start);
        var->Initialize();
    }
    // One day later, so a step that read the clock again would show a different value. Only the
    // second Initialize may pick up this time.
    TClockOverride later(start + 1);
    EXPECT_DOUBLE_EQ(var->AsDateTime(), start);
    Step(*var);
    EXPECT_DOUBLE_EQ(var->AsDateTime(), start);
    EXPECT_DOUBLE_EQ(var->DataLast()->AsDateTime(), start);
    var->Initialize();
    EXPECT_DOUBLE_EQ(var->AsDateTime(), start + 1);
}
