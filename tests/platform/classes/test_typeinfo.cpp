// Published-property information and by-name access; events.
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace {

// The tests use the property tables directly, without form text: they list a class's properties,
// turn enumerations and sets into text and back, and read or write a live object's property by its
// name. Classes are reached through StaticClass(), so nothing has to be registered first. Where
// live objects are needed they are built under a TTestRoot, which owns them, is the scope for
// looking up component and method names, and frees them at the end.
std::vector<String> Names(const std::vector<const TPropInfo*>& list)
{
    std::vector<String> names;
    for (const TPropInfo* info : list)
        names.push_back(info->Name);
    return names;
}

TEST(TypeInfoTest, PropertiesInDeclarationOrderInheritedFirst)
{
    // Name and Tag come from the base class and therefore lead. Order, which form files do
    // contain, is missing because it is a defined property and not a published one.
    std::vector<String> expected = {u"Name",  u"Tag",   u"Height", u"Kind",    u"Options", u"Visible", u"Ratio",
                                    u"Caption", u"Small", u"Lines",  u"Font", u"Columns", u"Next", u"OnPrintWhen"};
    EXPECT_EQ(Names(GetPropList(TTestBand::StaticClass())), expected);
    // The lookup ignores case: "height" finds Height.
    EXPECT_EQ(GetPropInfo(TTestBand::StaticClass(), u"height")->Kind, tkInteger);
    EXPECT_EQ(GetPropInfo(TTestBand::StaticClass(), u"Nope"), nullptr);
    EXPECT_EQ(GetPropInfo(TTestBand::StaticClass(), u"Next")->PropClass(), TTestBand::StaticClass());
}

TEST(TypeInfoTest, EnumerationNames)
{
    EXPECT_EQ(GetEnumName(BandKindNames(), bkFooter), u"bkFooter");
    // An ordinal without a name gives an empty string and an unknown name gives -1, so callers
    // must test the result; neither raises an exception.
    EXPECT_EQ(GetEnumName(BandKindNames(), 7), u"");
    EXPECT_EQ(GetEnumValue(BandKindNames(), u"BKHEADER"), bkHeader);
    EXPECT_EQ(GetEnumValue(BandKindNames(), u"bkNone"), -1);
    // No space follows the comma here, unlike in a form file. Parsing accepts both spellings, as
    // the next check shows.
    EXPECT_EQ(SetToString(BandOptionNames(), TBandOptions{boStretch, boRepeat}.Bits()), u"[boStretch,boRepeat]");
    EXPECT_EQ(StringToSet(BandOptionNames(), u"[boNewPage, boRepeat]"), (TBandOptions{boNewPage, boRepeat}.Bits()));
    EXPECT_EQ(StringToSet(BandOptionNames(), u"[]"), 0u);
    EXPECT_THROW(StringToSet(BandOptionNames(), u"[boFly]"), EPropertyError);
}

TEST(TypeInfoTest, ReadAndWriteByName)
{
    auto* root = new TTestRoot(nullptr);
    auto* band = new TTestBand(root);
    band->SetName(u"Band1");
    auto* other = new TTestBand(root);
    other->SetName(u"Band2");

    SetOrdProp(band, u"Height", 12);
    EXPECT_EQ(band->Height, 12);
    SetEnumProp(band, u"Kind", u"bkFooter");
    EXPECT_EQ(band->Kind, bkFooter);
    EXPECT_EQ(GetEnumProp(band, u"Kind"), u"bkFooter");
    SetFloatProp(band, u"Ratio", 2.25);
    EXPECT_EQ(GetFloatProp(band, u"Ratio"), 2.25);
    SetStrProp(band, u"Caption", u"Total");
    EXPECT_EQ(GetStrProp(band, u"Caption"), u"Total");
    // The property hands out the band's own font object and not a copy, so changes made through it
    // reach the band.
    EXPECT_EQ(GetObjectProp(band, u"Font"), band->Font);

    // As text, the way a property editor sees it.
    struct Case {
        const char16_t* Property;
        const char16_t* Text;
    };
    // Each text must be in the form GetPropValue produces, because it is compared unchanged after
    // the round trip: the set has no spaces, and the caption has neither outer quotes nor a
    // doubled one.
    const Case cases[] = {
        {u"Height", u"-3"},      {u"Kind", u"bkHeader"},  {u"Options", u"[boNewPage,boRepeat]"},
        {u"Visible", u"False"},  {u"Ratio", u"0.5"},      {u"Caption", u"It's"},
        {u"Next", u"Band2"},     {u"Tag", u"42"},
    };
    for (const Case& c : cases) {
        // The root is passed so that a reference such as "Band2" can be looked up among its
        // components.
        SetPropValue(band, c.Property, c.Text, root);
        EXPECT_EQ(GetPropValue(band, c.Property), c.Text) << StringToUtf8(c.Property);
    }
    EXPECT_EQ(band->Next(), other);

    // Each text fails for its own reason, for example a comma as decimal separator, a component
    // name that the root does not know, or a number too large for Small.
    const Case invalid[] = {
        {u"Height", u"tall"},     {u"Kind", u"bkMiddle"}, {u"Options", u"[boFly]"}, {u"Visible", u"Maybe"},
        {u"Ratio", u"1,5"},       {u"Next", u"Band9"},    {u"Next", u"Font"},       {u"Small", u"40000"},
    };
    for (const Case& c : invalid)
        EXPECT_THROW(SetPropValue(band, c.Property, c.Text, root), EPropertyError) << StringToUtf8(c.Text);
    // A refused value leaves the property as it was.
    EXPECT_EQ(band->Small, 0);

    try {
        // The typed getters do not convert: a string property asked for as an ordinal is an error,
        // with a message different from that for a missing property.
        GetOrdProp(band, u"Caption");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"Property Caption is not of the kind asked for");
    }
    try {
        GetOrdProp(band, u"Width");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"Property Width does not exist");
    }
    root->Free();
}

TEST(TypeInfoTest, EventsAreCalledOnlyWhenAssignedAndKnowTheirMethodName)
{
    auto* root = new TTestRoot(nullptr);
    auto* band = new TTestBand(root);
    bool printIt = false;
    EXPECT_FALSE(band->OnPrintWhen);
    band->OnPrintWhen(band, printIt);  // unassigned: nothing happens
    EXPECT_FALSE(printIt);
    EXPECT_EQ(GetMethodName(band, u"OnPrintWhen"), u"");

    TMethodBase* method = GetMethodProp(band, u"OnPrintWhen");
    ASSERT_NE(method, nullptr);
    ASSERT_NE(root->FindMethod(u"band1printwhen"), nullptr);
    EXPECT_TRUE(method->BindCode(*root->FindMethod(u"Band1PrintWhen")));
    method->SetName(u"Band1PrintWhen", root);
    // BindCode returns false when the parameters differ, and keeps the code and name bound before:
    // the call below still reaches Band1PrintWhen.
    EXPECT_FALSE(method->BindCode(*root->FindMethod(u"WrongSignature")));

    if (band->OnPrintWhen)
        band->OnPrintWhen(band, printIt);
    EXPECT_TRUE(printIt);
    EXPECT_EQ(root->PrintWhenCalls, 1);
    EXPECT_EQ(GetMethodName(band, u"OnPrintWhen"), u"Band1PrintWhen");
    EXPECT_EQ(GetPropValue(band, u"OnPrintWhen"), u"Band1PrintWhen");
    // A property that is not an event gives null here, where GetOrdProp would raise an exception.
    EXPECT_EQ(GetMethodProp(band, u"Height"), nullptr);

    // Code without a name (assigned in code) is called but has no name to stream.
    int calls = 0;
    // Assigning code directly also drops the old method name; otherwise a saved form would name a
    // method that is no longer the one called.
    band->OnPrintWhen = [&](TObject*, bool&) { ++calls; };
    band->OnPrintWhen(band, printIt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(band->OnPrintWhen.MethodName(), u"");
    root->Free();
}

}  // namespace
