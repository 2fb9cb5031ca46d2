/*
 * Checks what the design registry records and which editor it picks when several registrations
 * apply. Each test fills a registry of its own, so registrations do not leak between tests, and
 * then asks for pages, classes or editors. The numbered property editor types are told apart by
 * class name, which lets a test table name the expected winner. For property editors the property
 * type weighs first, then the component class and the property name; between equal registrations
 * the later one wins.
 */
#include <gtest/gtest.h>

#include "IdeTestComponents.h"
#include "platform/ide/DesignRegistry.h"

namespace {

using P1 = TIdeNumberedProperty<1>;
using P2 = TIdeNumberedProperty<2>;
using P3 = TIdeNumberedProperty<3>;
using P4 = TIdeNumberedProperty<4>;
using P5 = TIdeNumberedProperty<5>;
using P6 = TIdeNumberedProperty<6>;
using P7 = TIdeNumberedProperty<7>;
using P8 = TIdeNumberedProperty<8>;
using P9 = TIdeNumberedProperty<9>;
using P10 = TIdeNumberedProperty<10>;
using P11 = TIdeNumberedProperty<11>;

// Makes at least one call of each registration kind. "Reports" is registered twice with "Data" in
// between, so a caller can see whether a page is extended or duplicated.
void RegisterLibrary(TDesignRegistry& r)
{
    r.RegisterComponents(u"Reports", {TIdeVar::StaticClass(), TIdeLabel::StaticClass()});
    r.RegisterComponents(u"Data", {TIdeQuery::StaticClass()});
    r.RegisterComponents(u"Reports", {TIdeBand::StaticClass()});
    r.RegisterNoIcon({TIdeLevel::StaticClass(), TIdeTotalVar::StaticClass()});
    r.RegisterClasses({TIdeLevel::StaticClass()});
    r.RegisterComponentEditor(TIdeLabel::StaticClass(), ComponentEditorClass<TIdeLabelEditor>());
    r.RegisterPropertyEditor(TIdeDataSet::StaticClass(), TIdeLabel::StaticClass(), u"", PropertyEditorClass<P1>());
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), TIdeTotalLabel::StaticClass(), u"level",
                             PropertyEditorClass<P2>());
    // A null component class leaves the registration open to any component. The enumeration is
    // identified by its table of names, as it has no class to pass.
    r.RegisterPropertyEditor(TPropertyType::OfEnum(IdeVarKindNames()), nullptr, u"", PropertyEditorClass<P3>());
}

TEST(DesignRegistry, LogsEveryRegistrationInOrderAndFillsThePalette)
{
    TDesignRegistry registry;
    RegisterLibrary(registry);

    // The log has one entry per call, not per class, written in Pascal form: a null class reads
    // nil and an empty property name reads ''.
    std::vector<String> expected = {
        u"RegisterComponents('Reports', [TIdeVar, TIdeLabel])",
        u"RegisterComponents('Data', [TIdeQuery])",
        u"RegisterComponents('Reports', [TIdeBand])",
        u"RegisterNoIcon([TIdeLevel, TIdeTotalVar])",
        u"RegisterClasses([TIdeLevel])",
        u"RegisterComponentEditor(TIdeLabel, TIdeLabelEditor)",
        u"RegisterPropertyEditor(TIdeDataSet, TIdeLabel, '', TIdeProperty1)",
        u"RegisterPropertyEditor(TIdeLevel, TIdeTotalLabel, 'level', TIdeProperty2)",
        u"RegisterPropertyEditor(TIdeVarKind, nil, '', TIdeProperty3)",
    };
    EXPECT_EQ(registry.Log(), expected);

    // Pages keep the order of their first registration, so the second "Reports" call adds no page.
    // It appends TIdeBand to the existing one, and the page lookup ignores case.
    EXPECT_EQ(registry.PalettePages(), (std::vector<String>{u"Reports", u"Data"}));
    EXPECT_EQ(registry.PaletteClasses(u"reports"),
              (std::vector<TClass>{TIdeVar::StaticClass(), TIdeLabel::StaticClass(), TIdeBand::StaticClass()}));
    EXPECT_TRUE(registry.PaletteClasses(u"Missing").empty());
    EXPECT_EQ(registry.NoIconClasses(), (std::vector<TClass>{TIdeLevel::StaticClass(), TIdeTotalVar::StaticClass()}));
    // Palette components and RegisterClasses reach the class registry form files use.
    EXPECT_EQ(GetClass(u"TIdeQuery"), TIdeQuery::StaticClass());
    // TIdeLevel is on no palette page; it gets here through RegisterClasses alone.
    EXPECT_EQ(GetClass(u"TIdeLevel"), TIdeLevel::StaticClass());
}

TEST(DesignRegistry, RefusesNilClasses)
{
    TDesignRegistry registry;
    EXPECT_THROW(registry.RegisterComponents(u"Reports", {nullptr}), EDesignError);
    EXPECT_THROW(registry.RegisterComponentEditor(nullptr, ComponentEditorClass<TIdeLabelEditor>()), EDesignError);
    // The refusal comes before anything is logged, so a failed call leaves no entry behind.
    EXPECT_TRUE(registry.Log().empty());
}

TEST(DesignRegistry, PropertyEditorLookupTakesTheMostSpecificRegistration)
{
    TDesignRegistry r;
    // These registrations overlap on purpose and their order counts: P9 repeats P8 for the same
    // type, and P11 stands on both sides of P10.
    r.RegisterPropertyEditor(TIdeVar::StaticClass(), nullptr, u"", PropertyEditorClass<P1>());
    r.RegisterPropertyEditor(TIdeTotalVar::StaticClass(), nullptr, u"", PropertyEditorClass<P2>());
    r.RegisterPropertyEditor(TIdeVar::StaticClass(), TIdeLabel::StaticClass(), u"", PropertyEditorClass<P3>());
    r.RegisterPropertyEditor(TIdeVar::StaticClass(), TIdeLabel::StaticClass(), u"Variable", PropertyEditorClass<P4>());
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), nullptr, u"", PropertyEditorClass<P5>());
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), TIdeTotalLabel::StaticClass(), u"level",
                             PropertyEditorClass<P6>());
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), TIdeLabel::StaticClass(), u"", PropertyEditorClass<P7>());
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), TIdeBand::StaticClass(), u"",
                             PropertyEditorClass<TIdeReadOnlySubProperty>());
    r.RegisterPropertyEditor(TIdeDataSet::StaticClass(), nullptr, u"", PropertyEditorClass<P8>());
    r.RegisterPropertyEditor(TIdeDataSet::StaticClass(), nullptr, u"", PropertyEditorClass<P9>());
    r.RegisterPropertyEditor(TPropertyType::OfKind(tkEnumeration), nullptr, u"", PropertyEditorClass<P11>());
    r.RegisterPropertyEditor(TPropertyType::OfEnum(IdeVarKindNames()), nullptr, u"", PropertyEditorClass<P10>());
    // Registering the bare kind again after the named enumeration makes it the latest entry, yet
    // P10 must still be found for Kind.
    r.RegisterPropertyEditor(TPropertyType::OfKind(tkEnumeration), nullptr, u"", PropertyEditorClass<P11>());

    // One lookup: the component class, the property published by it, and the class name of the
    // editor that should be found.
    struct TCase {
        TClass Component;
        const char16_t* Property;
        const char16_t* Editor;  // empty: nothing registered applies
    };
    const TCase cases[] = {
        // The exact property type outranks a component class given for an ancestor type.
        {TIdeLabel::StaticClass(), u"Total", u"TIdeProperty2"},
        // Same type: a component class outranks none, a property name outranks none.
        {TIdeLabel::StaticClass(), u"Variable2", u"TIdeProperty3"},
        {TIdeLabel::StaticClass(), u"Variable", u"TIdeProperty4"},
        {TIdeTotalLabel::StaticClass(), u"Variable", u"TIdeProperty4"},
        {TIdeBand::StaticClass(), u"Variable", u"TIdeProperty1"},
        // The nearer component class wins; the name matches without regard to case.
        {TIdeTotalLabel::StaticClass(), u"Level", u"TIdeProperty6"},
        {TIdeLabel::StaticClass(), u"Level", u"TIdeProperty7"},
        {TIdeBand::StaticClass(), u"Level", u"TIdeReadOnlySubProperty"},
        // A descendant type matches; of two equal registrations the later wins.
        {TIdeLabel::StaticClass(), u"Query", u"TIdeProperty9"},
        // A named enumeration outranks the bare kind, even registered earlier.
        {TIdeVar::StaticClass(), u"Kind", u"TIdeProperty10"},
        {TIdeVar::StaticClass(), u"Visible", u""},
        {TIdeVar::StaticClass(), u"Caption", u""},
        {TIdeLabel::StaticClass(), u"Font", u""},
    };
    for (const TCase& c : cases) {
        // The property is resolved through the component's class, which also gives its type. The
        // assertion guards the dereference below and ends the whole test if a table entry names an
        // unpublished property.
        const TPropInfo* prop = GetPropInfo(c.Component, c.Property);
        ASSERT_NE(prop, nullptr) << StringToUtf8(c.Property);
        // For Level on TIdeTotalLabel, P5 applies without a component class, P7 through the
        // ancestor TIdeLabel and P6 through the class itself, so P6 wins. For Total on TIdeLabel,
        // P3 names the component class but only an ancestor of the property type, so P2 wins.
        const TPropertyEditorClass* found = r.FindPropertyEditor(*prop, c.Component);
        // A null result becomes an empty string, which is what the last three table entries
        // expect.
        String name = found ? found->Class->ClassName() : String();
        EXPECT_EQ(name, String(c.Editor)) << StringToUtf8(c.Component->ClassName() + u"." + c.Property);
    }
}

TEST(DesignRegistry, PlainEditorsStandInWhereNothingIsRegistered)
{
    TDesignRegistry r;
    r.RegisterPropertyEditor(TIdeLevel::StaticClass(), nullptr, u"", PropertyEditorClass<P5>());
    TIdeLabel label(nullptr);
    struct TCase {
        const char16_t* Property;
        const char16_t* Editor;
    };
    const TCase cases[] = {
        {u"Level", u"TIdeProperty5"},
        {u"Variable", u"TComponentProperty"},
        {u"Font", u"TClassProperty"},
        {u"Caption", u"TPropertyEditor"},
    };
    for (const TCase& c : cases) {
        // No designer is needed to create an editor and ask for its name and component.
        auto editor = r.CreatePropertyEditor(nullptr, {&label}, c.Property);
        EXPECT_EQ(editor->ClassName(), String(c.Editor)) << StringToUtf8(c.Property);
        EXPECT_EQ(editor->GetComponent(0), &label);
        EXPECT_EQ(editor->GetName(), String(c.Property));
    }
    // An unknown property throws instead of giving a null editor.
    EXPECT_THROW(r.CreatePropertyEditor(nullptr, {&label}, u"Missing"), EPropertyError);
    // The label publishes Font but the variable does not, so the pair is refused although the
    // first component alone would do.
    TIdeVar variable(nullptr);
    // Every component must publish the property.
    EXPECT_THROW(r.CreatePropertyEditor(nullptr, {&label, &variable}, u"Font"), EPropertyError);
}

TEST(DesignRegistry, ComponentEditorOfTheNearestRegisteredAncestor)
{
    TDesignRegistry r;
    // Replaced by the next line: for the same component class the later registration wins.
    r.RegisterComponentEditor(TIdeLabel::StaticClass(), ComponentEditorClass<TIdeTotalLabelEditor>());
    r.RegisterComponentEditor(TIdeLabel::StaticClass(), ComponentEditorClass<TIdeLabelEditor>());
    // TIdeTotalLabel has no registration of its own yet, so the search climbs to TIdeLabel.
    EXPECT_EQ(r.FindComponentEditor(TIdeTotalLabel::StaticClass())->Class, TIdeLabelEditor::StaticClass());
    r.RegisterComponentEditor(TIdeTotalLabel::StaticClass(), ComponentEditorClass<TIdeTotalLabelEditor>());
    // Registered later for the ancestor: the nearer class still wins.
    r.RegisterComponentEditor(TIdeLabel::StaticClass(), ComponentEditorClass<TIdeLabelEditor>());
    EXPECT_EQ(r.FindComponentEditor(TIdeTotalLabel::StaticClass())->Class, TIdeTotalLabelEditor::StaticClass());
    EXPECT_EQ(r.FindComponentEditor(TIdeLabel::StaticClass())->Class, TIdeLabelEditor::StaticClass());
    EXPECT_EQ(r.FindComponentEditor(TIdeVar::StaticClass()), nullptr);
}

}  // namespace
