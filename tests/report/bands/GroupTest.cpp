// Groups: the break test over a table of values (text, numbers, dates, null),
// the check handler, groups refused before a run when their variable has no
// text, the header and footer bands with their names and levels, nested
// groups printing their bands, the parent rule, the delete guard, the form
// file's "Level", and the reserve space.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/db/DB.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/VekVar.h"

using namespace bands;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// The helpers create components that Owner owns, so tests hold plain pointers and delete nothing.
// They share Source: MakeData sets it and MakeVar reads it, so a test that binds a variable to
// data calls MakeData first.
class GroupTest : public BandTest {
protected:
    // Giving the group its parent is what enters it in Page->Groups(); the owner plays no part in
    // that list.
    TVekGroup* MakeGroup(const String& name)
    {
        auto* group = new TVekGroup(Owner.get());
        group->SetName(name);
        group->SetParent(Page);
        return group;
    }

    // An open in-memory data set and its source.
    TMemoryDataSet* MakeData(const std::vector<std::pair<String, TFieldType>>& defs,
                             const std::vector<std::vector<TVariant>>& rows)
    {
        // Fields are defined before the rows, whose values follow the order of the definitions.
        // Opening the set is left to the test, since one refusal case needs it closed.
        auto* data = new TMemoryDataSet(Owner.get());
        for (const auto& [name, type] : defs)
            data->FieldDefs().Add(name, type, type == ftString ? 40 : 0);
        for (const auto& row : rows)
            data->AppendRecord(row);
        // A second call replaces Source, so variables made afterwards bind to the newest data set
        // while earlier ones keep the source they were given.
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(data);
        return data;
    }

    // The source is read at the moment of the call. Without an earlier MakeData the variable would
    // be bound to null.
    TVekDBVar* MakeVar(const String& name, const String& field)
    {
        auto* var = new TVekDBVar(Owner.get());
        var->SetName(name);
        var->SetParent(Page);
        var->SetDataSource(Source);
        var->SetDataField(field);
        return var;
    }

    // The engine's step for a record: the last value kept, the current one due.
    static void Step(TVekVar* var)
    {
        // The order matters: the old value is kept before the current one is marked as due, so
        // that the group has two successive records to compare.
        var->UpdateLast();
        var->SetUpdateMode(umNeedUpdate);
    }

    // Null until MakeData runs; Owner owns the object.
    TDataSource* Source = nullptr;
};

// --- Break test ------------------------------------------------------------------------------

struct BreakCase {
    // Also used as the suffix of the generated test name, so it must be unique in its table and
    // made of letters and digits.
    const char* Name;
    const char16_t* Field;
    // One expected answer for each row of the test's table, in row order.
    std::vector<bool> Breaks;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.Name; }

class GroupBreakTest : public GroupTest, public ::testing::WithParamInterface<BreakCase> {};

// Each column goes through the same six rows. Amount reads 10, 12, 12, null, null, 7 and breaks on
// rows 1, 2, 4 and 6: the first record breaks with nothing before it, a change to or from null is
// a break, and null after null is none.
TEST_P(GroupBreakTest, BreaksWhenTheValueChangesAsText)
{
    const TDateTime d1 = EncodeDate(2024, 1, 1);
    const TDateTime d2 = EncodeDate(2024, 1, 2);
    // The columns change on different rows, so a group that watched the wrong field would give a
    // different pattern. Name changes on rows 3 and 5, Day on rows 4 and 6.
    TMemoryDataSet* data = MakeData({{u"Name", ftString}, {u"Amount", ftFloat}, {u"Day", ftDate}},
                                    {
                                        {TVariant(u"A"), TVariant(10.0), TVariant::FromDateTime(d1)},
                                        {TVariant(u"A"), TVariant(12.0), TVariant::FromDateTime(d1)},
                                        {TVariant(u"B"), TVariant(12.0), TVariant::FromDateTime(d1)},
                                        {TVariant(u"B"), TVariant(), TVariant::FromDateTime(d2)},
                                        {TVariant(), TVariant(), TVariant::FromDateTime(d2)},
                                        {TVariant(), TVariant(7.0), TVariant()},
                                    });
    // The data set is opened before the variable is initialized and the group checked, which is
    // also the order the open refusal cases use.
    data->Open();
    TVekDBVar* var = MakeVar(u"Var1", GetParam().Field);
    var->Initialize();
    TVekGroup* group = MakeGroup(u"Group1");
    group->SetVariable(var);
    group->CheckRunnable();

    std::vector<bool> breaks;
    for (data->First(); !data->Eof(); data->Next()) {
        // The step comes before the test on every record, the first included. Without it the group
        // would compare values left from the record before.
        Step(var);
        // IsBroken works out the answer and Broken reports the stored one, so the two must agree
        // straight after the call.
        breaks.push_back(group->IsBroken());
        EXPECT_EQ(group->Broken(), breaks.back());
    }
    // The matcher compares the length too, so a loop that stopped early or ran on would fail here.
    EXPECT_THAT(breaks, ElementsAreArray(GetParam().Breaks));
}

INSTANTIATE_TEST_SUITE_P(Columns, GroupBreakTest,
                         ::testing::Values(BreakCase{"Text", u"Name", {true, false, true, false, true, false}},
                                           BreakCase{"Number", u"Amount", {true, true, false, true, false, true}},
                                           BreakCase{"Date", u"Day", {true, false, false, true, false, true}}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.Name); });

// The flag is set by hand first, to show that IsBroken overwrites a leftover true when there is
// nothing to decide by, and that Broken then reports false as well.
TEST_F(GroupTest, WithoutVariableOrHandlerAGroupIsNeverBroken)
{
    TVekGroup* group = MakeGroup(u"Group1");
    group->SetBroken(true);
    EXPECT_FALSE(group->IsBroken());
    EXPECT_FALSE(group->Broken());
}

TEST_F(GroupTest, TheCheckHandlerDecidesAndItsExceptionIsShownKeepingWhatItSet)
{
    TVekGroup* group = MakeGroup(u"Group1");
    // The handler returns nothing; it answers by calling SetBroken on the group it receives as
    // sender.
    group->OnCheckBroken = [](TObject* sender) { static_cast<TVekGroup*>(sender)->SetBroken(true); };
    EXPECT_TRUE(group->IsBroken());
    // Asked a second time, the group must still answer true, so the first call may not use the
    // answer up.
    EXPECT_TRUE(group->IsBroken());

    // The flag is set before the throw. IsBroken must catch the exception, pass it to the
    // application to be shown, and still return the true that was set.
    group->OnCheckBroken = [](TObject* sender) {
        static_cast<TVekGroup*>(sender)->SetBroken(true);
        throw Exception(u"Check failed");
    };
    EXPECT_TRUE(group->IsBroken());
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The shown text ends in a full stop that the thrown message does not have.
    EXPECT_EQ(U8(Application()->ShownExceptions()[0]), "Check failed.");
}

// --- Refused before the run -------------------------------------------------------------------

struct RunnableCase {
    const char* Name;
    TFieldType Type;
    // When false, the data set stays closed and the variable uninitialized, so the check has only
    // the field definition to go by.
    bool Open;
    const char* Refusal;  // "" when the group can run
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const RunnableCase& c, std::ostream* os) { *os << c.Name; }

class GroupRunnableTest : public GroupTest, public ::testing::WithParamInterface<RunnableCase> {};

TEST_P(GroupRunnableTest, AGroupOnAValueWithoutTextIsRefusedNamingGroupAndVariable)
{
    const RunnableCase& c = GetParam();
    // No rows are needed, because the refusal depends on the field's type and not on a value.
    TMemoryDataSet* data = MakeData({{u"F", c.Type}}, {});
    if (c.Open)
        data->Open();
    TVekDBVar* var = MakeVar(u"Picture1", u"F");
    if (c.Open)
        var->Initialize();
    TVekGroup* group = MakeGroup(u"ByPicture");
    group->SetVariable(var);
    if (!*c.Refusal) {
        EXPECT_NO_THROW(group->CheckRunnable());
        return;
    }
    // The exception is caught by hand because its text is checked: it must name the group, the
    // variable and the kind of value. FAIL returns from the test, so an accepted group cannot slip
    // through to a pass.
    try {
        group->CheckRunnable();
        FAIL() << "the group was accepted";
    } catch (const Exception& e) {
        EXPECT_THAT(U8(e.Message()), HasSubstr("ByPicture"));
        EXPECT_THAT(U8(e.Message()), HasSubstr("Picture1"));
        EXPECT_THAT(U8(e.Message()), HasSubstr(c.Refusal));
    }
}

// A memo is accepted beside a string because it has text to compare, while blob and graphic fields
// are refused. The closed graphic case must be refused with the same wording as the open one.
INSTANTIATE_TEST_SUITE_P(Types, GroupRunnableTest,
                         ::testing::Values(RunnableCase{"Blob", ftBlob, true, "blob"},
                                           RunnableCase{"Graphic", ftGraphic, true, "graphic"},
                                           RunnableCase{"GraphicNotOpenYet", ftGraphic, false, "graphic"},
                                           RunnableCase{"Memo", ftMemo, true, ""},
                                           RunnableCase{"Text", ftString, true, ""}),
                         [](const ::testing::TestParamInfo<RunnableCase>& info) { return std::string(info.param.Name); });

// With no variable there is no value to compare, so the check has nothing to refuse.
TEST_F(GroupTest, AGroupWithoutVariableCanRun)
{
    EXPECT_NO_THROW(MakeGroup(u"Group1")->CheckRunnable());
}

// --- The group's bands ----------------------------------------------------------------------------

TEST_F(GroupTest, AddBandsMakesAHeaderAndAFooterWithTheirLevelsNamedAfterTheGroup)
{
    TVekGroup* group = MakeGroup(u"Group1");
    // One call makes four components: the two bands and an update level for each, all placed on
    // the given page.
    group->AddBands(Page);
    TVekBand* header = group->Header();
    TVekBand* footer = group->Footer();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    // The component name joins the group's name and the role without a space, while the band name,
    // which is the text for display, has one.
    EXPECT_EQ(U8(header->Name()), "Group1Header");
    EXPECT_EQ(U8(footer->Name()), "Group1Footer");
    EXPECT_EQ(U8(header->BandName()), "Group1 Header");
    EXPECT_EQ(U8(footer->BandName()), "Group1 Footer");
    EXPECT_EQ(header->Page(), Page);
    EXPECT_EQ(header->Height(), 20);
    EXPECT_EQ(header->Owner(), Owner.get());
    // Header and footer have separate levels, told apart by IsHeader. A level takes its name from
    // its band, so Group1Header gives Group1HeaderLevel.
    ASSERT_NE(header->Updatelevel(), nullptr);
    ASSERT_NE(footer->Updatelevel(), nullptr);
    EXPECT_EQ(U8(header->Updatelevel()->Name()), "Group1HeaderLevel");
    EXPECT_TRUE(header->Updatelevel()->IsHeader());
    EXPECT_EQ(U8(footer->Updatelevel()->Name()), "Group1FooterLevel");
    EXPECT_FALSE(footer->Updatelevel()->IsHeader());
    EXPECT_EQ(header->Updatelevel()->Page(), Page);

    // Renaming the group renames the band names, not the components.
    group->SetName(u"ByCity");
    EXPECT_EQ(U8(header->BandName()), "ByCity Header");
    EXPECT_EQ(U8(footer->BandName()), "ByCity Footer");
    EXPECT_EQ(U8(header->Name()), "Group1Header");
}

TEST_F(GroupTest, NestedGroupsGetTheNextFreeNamesAndPrintTheirBandsInOrder)
{
    // A component already holds the name the outer group's header would take.
    auto* taken = new TVekBand(Owner.get());
    // The band has the same owner as the new header will have, which is what makes the names
    // collide. The header then becomes OuterHeader1 and its level OuterHeader1Level, but the band
    // name stays free of the number.
    taken->SetName(u"OuterHeader");
    TVekGroup* outer = MakeGroup(u"Outer");
    TVekGroup* inner = MakeGroup(u"Inner");
    outer->AddBands(Page);
    inner->AddBands(Page);
    EXPECT_EQ(U8(outer->Header()->Name()), "OuterHeader1");
    EXPECT_EQ(U8(outer->Header()->Updatelevel()->Name()), "OuterHeader1Level");
    EXPECT_EQ(U8(outer->Header()->BandName()), "Outer Header");
    EXPECT_EQ(U8(inner->Footer()->Name()), "InnerFooter");
    EXPECT_EQ(U8(inner->Footer()->BandName()), "Inner Footer");
    ASSERT_NE(Page->Groups(), nullptr);
    // Groups stand in the order in which they were given their parent, here the outer one first.
    EXPECT_THAT(*Page->Groups(), ElementsAre(outer, inner));

    std::vector<std::string> printed;
    // The handlers only record the call. They hold a reference to the local list, so the bands may
    // print only while this test is running.
    for (TVekGroup* g : {outer, inner})
        for (TVekBand* b : {g->Header(), g->Footer()})
            b->OnBeforePrint = [&printed](TVekBand* band) { printed.push_back(U8(band->BandName())); };
    // Leaves three of the four bands to print: the inner footer must be missing from the record.
    inner->SetShowFoot(false);
    // No data drive this test, so the breaks are set by hand. After the heads and feet have been
    // printed both flags must be down again, or the next record would count as a break.
    outer->SetBroken(true);
    inner->SetBroken(true);
    // Headers from the outer group in, footers from the inner group out.
    outer->PrintHead(Page);
    inner->PrintHead(Page);
    inner->PrintFoot(Page);
    outer->PrintFoot(Page);
    EXPECT_THAT(printed, ElementsAre("Outer Header", "Inner Header", "Outer Footer"));
    EXPECT_FALSE(outer->Broken());
    EXPECT_FALSE(inner->Broken());
}

TEST_F(GroupTest, SetLevelNamesTheGroupByNumber)
{
    TVekGroup* group = MakeGroup(u"Group1");
    // Setting the level also rewrites the group name, so a name of one's own has to be set after
    // the level.
    group->SetLevel(3);
    EXPECT_EQ(group->Level(), 3);
    EXPECT_EQ(U8(group->GroupName()), "Group: 3");
}

TEST_F(GroupTest, AGroupTakesOnlyAGroupPageAndKeepsItsBoundsAtZero)
{
    TVekGroup* group = MakeGroup(u"Group1");
    ASSERT_NE(Page->Groups(), nullptr);
    EXPECT_EQ(group->Page(), Page);
    auto* panel = new TPanel(Owner.get());
    // A refused parent must leave the old one in place. A panel is no page at all, and the plain
    // page below shows that being a page is not enough.
    EXPECT_THROW(group->SetParent(panel), EAbort);
    auto* plain = new TVekPage(Owner.get());
    EXPECT_THROW(group->SetParent(plain), EAbort);
    EXPECT_EQ(group->Parent(), Page);
    // A group has no area on the page, so bounds given to it are dropped.
    group->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(group->BoundsRect(), (TRect{0, 0, 0, 0}));
    // When the last group leaves, Groups() answers null and not an empty list, so callers must
    // test the pointer before walking it.
    group->SetParent(nullptr);
    EXPECT_EQ(Page->Groups(), nullptr);
}

TEST_F(GroupTest, AFreedGroupLeavesItsPagesListEvenWhenOwnedElsewhere)
{
    // The page is parent but not owner here, so the group has to leave the page's list by itself
    // when freed. Otherwise the page would keep a pointer to a deleted object.
    TComponent elsewhere(nullptr);
    auto* group = new TVekGroup(&elsewhere);
    group->SetParent(Page);
    ASSERT_NE(Page->Groups(), nullptr);
    group->Free();
    EXPECT_EQ(Page->Groups(), nullptr);
}

TEST_F(GroupTest, RemovedVariableAndBandsAreCleared)
{
    // The call is made for its effect on Source, which MakeVar reads below.
    TMemoryDataSet* data = MakeData({{u"F", ftString}}, {});
    (void)data;
    TVekGroup* group = MakeGroup(u"Group1");
    TVekDBVar* var = MakeVar(u"Var1", u"F");
    group->SetVariable(var);
    group->AddBands(Page);
    // The group does not own its variable. It has to hear of the removal and clear its pointer,
    // and the same holds for the header freed below.
    var->Free();
    EXPECT_EQ(group->Variable(), nullptr);
    group->Header()->Free();
    EXPECT_EQ(group->Header(), nullptr);
}

TEST_F(GroupTest, TheDeleteGuardKeepsTheGroupAndItsBandsWhileDesigning)
{
    TVekGroup* group = MakeGroup(u"Group1");
    group->AddBands(Page);
    TVekBand* header = group->Header();
    // Switched on after the bands are made, so the guard is met only by the deletion under test.
    Owner->SetDesigning(true);
    try {
        group->Free();
        FAIL() << "the group was deleted";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "You are not allowed to delete a group outside of the page manager");
        // The text is compared with the string table entry as well, so the literal and the
        // resource cannot drift apart.
        EXPECT_EQ(e.Message(), LoadStr(56401));
    }
    // The guard must act before anything is taken apart: the same header, one group, two bands and
    // two levels are all still there after the failed Free.
    EXPECT_EQ(group->Header(), header);
    EXPECT_EQ(Page->Groups()->size(), 1u);
    EXPECT_EQ(Page->Bands()->size(), 2u);
    EXPECT_EQ(Page->Levels()->size(), 2u);

    // This is the way past the guard while designing is still on. It takes the bands and their
    // levels along with the group, and the three lists, now without entries, answer null.
    group->SafeDelete();
    EXPECT_EQ(Page->Groups(), nullptr);
    EXPECT_EQ(Page->Bands(), nullptr);
    EXPECT_EQ(Page->Levels(), nullptr);
}

TEST_F(GroupTest, TheFormFileAlwaysCarriesTheLevelAndReadingItRenamesNothing)
{
    TVekGroup* group = MakeGroup(u"Group1");
    group->SetLevel(2);
    // Set after the level, because SetLevel would replace the text with "Group: 2".
    group->SetGroupName(u"Custom");
    const String text = WriteComponentToText(group);
    EXPECT_THAT(U8(text), HasSubstr("Level = 2"));

    // The reader finds classes by the name in the text, so they have to be registered before the
    // copy is read. Writing did not need it.
    RegisterVekBandClasses();
    TVekGroup* group0 = MakeGroup(u"Group0");
    // Zero is written too, although it is the level of a group that was never given one.
    EXPECT_THAT(U8(WriteComponentToText(group0)), HasSubstr("Level = 0"));
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
    auto* copy = dynamic_cast<TVekGroup*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Level(), 2);
    // Reading restores the number without the renaming that SetLevel does; otherwise the copy
    // would be called "Group: 2".
    EXPECT_EQ(U8(copy->GroupName()), "");
}

// --- Reserve space ----------------------------------------------------------------------------------

TEST_F(GroupTest, AReserveCountsTheBandItNamesTimesItsCountPlusItsSpace)
{
    TVekBand* band = MakeBand(50);
    TVekBand* reserved = MakeBand(40);
    TVekReserveSpace* reserve = band->ReserveSpace();
    reserve->SetSpace(10);
    // With no band named, the reserve is the extra space alone.
    EXPECT_EQ(reserve->Reserve(), 10);
    reserve->SetBand(reserved);
    reserve->SetBandCount(2);
    // Two times the named band's height of 40 plus 10 gives 90. The 50 pixels of the band that
    // holds the reserve are not part of it.
    EXPECT_EQ(reserve->Reserve(), 90);

    TVekBand* other = MakeBand(10);
    // The settings are copied into the reserve that the other band already has. Each band goes on
    // owning its own object, as the owner check shows.
    other->SetReserveSpace(reserve);
    EXPECT_EQ(other->ReserveSpace()->Band(), reserved);
    EXPECT_EQ(other->ReserveSpace()->Reserve(), 90);
    EXPECT_EQ(other->ReserveSpace()->Owner(), other);
}

TEST_F(GroupTest, AReserveIsStoredWithItsBandAndReadBack)
{
    RegisterVekBandClasses();
    // The page is the root of the text, so its class has to be registered along with the bands.
    RegisterClasses({TVekGrouppage::StaticClass()});
    std::unique_ptr<TVekGrouppage> root(new TVekGrouppage(nullptr));
    root->SetName(u"Page9");
    auto* band = new TVekBand(root.get());
    band->SetName(u"Detail");
    // Root is both owner and parent of the bands, so they are written inside it and can be found
    // by name after reading.
    band->SetParent(root.get());
    auto* foot = new TVekBand(root.get());
    foot->SetName(u"Foot");
    foot->SetParent(root.get());
    foot->SetHeight(40);
    // The reserve points to a band added after its own, so on reading the name has to be resolved
    // once both bands exist.
    band->ReserveSpace()->SetBand(foot);
    band->ReserveSpace()->SetBandCount(3);
    band->ReserveSpace()->SetSpace(5);
    const String text = WriteComponentToText(root.get());
    EXPECT_THAT(U8(text), HasSubstr("ReserveSpace.Band = Foot"));
    EXPECT_THAT(U8(text), HasSubstr("ReserveSpace.BandCount = 3"));
    EXPECT_THAT(U8(text), HasSubstr("ReserveSpace.Space = 5"));

    std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
    auto* readBand = dynamic_cast<TVekBand*>(read->FindComponent(u"Detail"));
    ASSERT_NE(readBand, nullptr);
    // The pointer must lead to the foot band in the newly read page and not to the original, which
    // is still alive here.
    EXPECT_EQ(readBand->ReserveSpace()->Band(), read->FindComponent(u"Foot"));
    // The product also shows that the foot's height of 40 came back, since the reserve is worked
    // out from the band and not stored.
    EXPECT_EQ(readBand->ReserveSpace()->Reserve(), 3 * 40 + 5);
}

}  // namespace
