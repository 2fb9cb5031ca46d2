// Length conversion between page units, and the routines that test, trim and
// make component names.
#include <gtest/gtest.h>

#include "platform/classes/Component.h"
#include "report/VekNaming.h"
#include "report/VekUnits.h"

namespace {

// One conversion with its expected result; both units are stored so a row can also pair a known
// unit with a value outside the enumeration.
struct UnitRow {
    double value;
    TVekUnits from, to;
    double expected;
};

TEST(Units, UnitToUnitTable)
{
    // The first nine rows cover every pairing of the three units, including each unit with itself.
    // The last two put an unknown unit on the source side and then on the target side; both must
    // give 0, not the input value.
    const UnitRow rows[] = {
        {1, unitInches, unitMiliMeters, 25.4},
        {1, unitInches, unitCentiMeters, 2.54},
        {1, unitInches, unitInches, 1},
        {10, unitMiliMeters, unitCentiMeters, 1},
        {25.4, unitMiliMeters, unitInches, 1},
        {7, unitMiliMeters, unitMiliMeters, 7},
        {2.54, unitCentiMeters, unitInches, 1},
        {3, unitCentiMeters, unitMiliMeters, 30},
        {3, unitCentiMeters, unitCentiMeters, 3},
        {5, static_cast<TVekUnits>(3), unitInches, 0},
        {5, unitInches, static_cast<TVekUnits>(-1), 0},
    };
    TVekUnitMaster um;
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(um.UnitToUnit(row.value, row.from, row.to), row.expected)
            << row.value << " from " << row.from << " to " << row.to;
}

TEST(Units, IntoAndOutOfEachFixedUnit)
{
    TVekUnitMaster um;
    EXPECT_DOUBLE_EQ(um.ToIn(50.8, unitMiliMeters), 2);
    EXPECT_DOUBLE_EQ(um.ToIn(5.08, unitCentiMeters), 2);
    EXPECT_DOUBLE_EQ(um.ToMM(2, unitInches), 50.8);
    EXPECT_DOUBLE_EQ(um.ToMM(2, unitCentiMeters), 20);
    EXPECT_DOUBLE_EQ(um.ToCM(2, unitInches), 5.08);
    EXPECT_DOUBLE_EQ(um.ToCM(20, unitMiliMeters), 2);
    // An unknown unit must give exactly 0, so these compare with EXPECT_EQ and need no rounding
    // tolerance.
    EXPECT_EQ(um.ToIn(1, static_cast<TVekUnits>(9)), 0);
    EXPECT_EQ(um.ToMM(1, static_cast<TVekUnits>(9)), 0);
    EXPECT_EQ(um.ToCM(1, static_cast<TVekUnits>(9)), 0);
    EXPECT_EQ(um.InTo(1, static_cast<TVekUnits>(9)), 0);
}

TEST(Naming, VekEmpty)
{
    // Only spaces count as empty: a lone tab makes the text non-empty, and so does one letter with
    // spaces around it.
    const std::pair<const char16_t*, bool> rows[] = {
        {u"", true}, {u"   ", true}, {u"\t", false}, {u" a", false}, {u"a ", false},
    };
    for (auto [text, expected] : rows)
        EXPECT_EQ(VekEmpty(text), expected) << StringToUtf8(text);
}

TEST(Naming, VekRightTrim)
{
    // 300 characters, of which only the last two may go; a result cut at 255 characters would fail
    // here.
    const String longText = String(298, u'x') + u"  ";
    EXPECT_EQ(VekRightTrim(longText), String(298, u'x'));
    // Trimming stops at the first character from the right that is not a space. So "a\t " loses
    // its space but keeps the tab, and leading spaces stay.
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"   ", u""}, {u"", u""}, {u"ab ", u"ab"}, {u" ab", u" ab"}, {u"ab\t", u"ab\t"}, {u"a\t ", u"a\t"},
    };
    for (auto [text, expected] : rows)
        EXPECT_EQ(VekRightTrim(text), expected) << StringToUtf8(text);
}

TEST(Naming, VekStripFirst)
{
    // The four-letter prefix goes in either case when something follows it, otherwise just a
    // leading T. "TVEK" therefore gives "VEK" and not an empty name, and a lone "T" is kept.
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"TVekLabel", u"Label"},
        {u"TKivDropLabels", u"KivDropLabels"},
        {u"Tabc", u"abc"},
        {u"TVEK", u"VEK"},
        {u"T", u"T"},
        {u"tvekx", u"x"},
        {u"tx", u"x"},
        {u"Label", u"Label"},
        {u"", u""},
    };
    for (auto [text, expected] : rows)
        EXPECT_EQ(VekStripFirst(text), expected) << StringToUtf8(text);
}

TEST(Naming, VekMakeValidIDent)
{
    struct Row {
        const char16_t* text;
        bool strip;
        const char16_t* expected;
    };
    // Stripping comes before the replacement of invalid characters: "T2x" becomes "2x" and then
    // "_x". In the other order the result would start with a digit. Each invalid character turns
    // into one underscore, accented letters included.
    const Row rows[] = {
        {u"2nd Total", false, u"_nd_Total"},
        {u"", false, u""},
        {u"TVekLabel", true, u"Label"},
        {u"TVekLabel", false, u"TVekLabel"},
        {u"a1_b", false, u"a1_b"},
        {u"_9", false, u"_9"},
        {u"Gr\u00fc\u00dfe", false, u"Gr__e"},
        {u"a.b-c", false, u"a_b_c"},
        {u"T2x", true, u"_x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VekMakeValidIDent(row.text, row.strip), row.expected) << StringToUtf8(row.text);
}

class NamingTest : public ::testing::Test {
protected:
    // Components made in a test belong to this owner and are freed with it, so the tests never
    // delete them.
    void SetUp() override { owner = new TComponent(nullptr); }
    void TearDown() override { owner->Free(); }

    TComponent* Named(const char16_t* name)
    {
        auto* c = new TComponent(owner);
        c->SetName(name);
        return c;
    }

    TComponent* owner = nullptr;
};

TEST_F(NamingTest, SetComponentNameRefusesWithoutRaising)
{
    // The row "taken" below differs from this name only in case and must still be refused.
    Named(u"Taken");
    auto* c = Named(u"Mine");
    const std::pair<const char16_t*, bool> rows[] = {
        {u"   ", false}, {u"", false}, {u"1abc", false}, {u"a.b", false}, {u"taken", false},
        {u"Fresh", true},
    };
    for (auto [name, expected] : rows) {
        SCOPED_TRACE(StringToUtf8(name));
        // Read afresh on each pass, because an accepted row changes the name that a later refused
        // row would have to leave in place.
        String before = c->Name();
        EXPECT_EQ(VekSetComponentName(c, name), expected);
        EXPECT_EQ(c->Name(), expected ? String(name) : before);
    }
    EXPECT_FALSE(VekSetComponentName(nullptr, u"Any"));
}

TEST_F(NamingTest, AutoNameCountsPastTakenNames)
{
    Named(u"Group");
    Named(u"Group1");
    auto* c = new TComponent(owner);
    // The bare base is tried first, then numbers from 1: "Group" and "Group1" are in use, so
    // "Group2" is the result.
    EXPECT_TRUE(VekAutoSetComponentName(c, u"Group", false));
    EXPECT_EQ(c->Name(), u"Group2");

    auto* label = new TComponent(owner);
    EXPECT_TRUE(VekAutoSetComponentName(label, u"TVekLabel", true));
    EXPECT_EQ(label->Name(), u"Label");

    // Invalid characters are replaced even when the strip flag is false.
    auto* total = new TComponent(owner);
    EXPECT_TRUE(VekAutoSetComponentName(total, u"2nd Total", false));
    EXPECT_EQ(total->Name(), u"_nd_Total");
}

TEST_F(NamingTest, AutoNameRefusesAnEmptyBase)
{
    auto* c = Named(u"Keep");
    EXPECT_FALSE(VekAutoSetComponentName(c, u"", false));
    EXPECT_FALSE(VekAutoSetComponentName(c, u"", true));
    EXPECT_EQ(c->Name(), u"Keep");
}

// A component whose name can never be set, whatever the name.
class TStubbornComponent : public TComponent {
public:
    using TComponent::TComponent;
    // Counts before throwing, so refused attempts are included, and never calls the base method,
    // so the name stays empty.
    void SetName(const String& newName) override
    {
        ++tries;
        throw EComponentError(u"refused");
    }
    int tries = 0;
};

TEST_F(NamingTest, AutoNameGivesUpAfterABoundedSearch)
{
    auto* c = new TStubbornComponent(owner);
    EXPECT_FALSE(VekAutoSetComponentName(c, u"Band", false));
    // The owner holds just this one component, so at least two attempts are needed to pass; the
    // upper limit proves that the search ends although no name is ever accepted.
    EXPECT_GT(c->tries, owner->ComponentCount());
    EXPECT_LT(c->tries, 1000);
    EXPECT_EQ(c->Name(), u"");
}

TEST_F(NamingTest, AutoNameFindsAFreeNumberAmongManyTaken)
{
    Named(u"Var");
    // With the bare name this makes 301 taken names, so a search that stopped at 300 or fewer
    // numbers would fail. The first free one is "Var301".
    for (int i = 1; i <= 300; ++i)
        Named((u"Var" + IntToStr(i)).c_str());
    auto* c = new TComponent(owner);
    EXPECT_TRUE(VekAutoSetComponentName(c, u"Var", false));
    EXPECT_EQ(c->Name(), u"Var301");
}

}  // namespace
