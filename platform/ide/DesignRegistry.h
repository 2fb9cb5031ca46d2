// What design-time libraries register with the form designer: palette pages
// of component classes, classes without a palette icon, classes for form
// streaming, component editors by component class and property editors by
// property type, component class and property name. Every call is logged.
#pragma once

#include <memory>
#include <vector>

#include "platform/ide/ComponentEditor.h"
#include "platform/ide/PropertyEditor.h"

// The type a property editor is registered for. A class type matches
// properties of that class or a descendant (references and nested objects
// alike); an enumeration matches by its type name; a bare kind matches every
// property of that kind.
struct TPropertyType {
    TTypeKind Kind = tkClass;
    TClass Class = nullptr;
    String Name;

    TPropertyType() = default;
    TPropertyType(TClass cls) : Kind(tkClass), Class(cls) {}
    static TPropertyType OfEnum(const TEnumInfo& info);
    static TPropertyType OfKind(TTypeKind kind);

    bool Matches(const TPropInfo& prop) const;
    String TypeName() const;
};

class TDesignRegistry {
public:
    // Palette components are also registered for form streaming.
    void RegisterComponents(StringView page, const std::vector<TClass>& classes);
    // Components the designer knows without offering them on the palette.
    void RegisterNoIcon(const std::vector<TClass>& classes);
    // For form streaming: into the class registry that form files use.
    void RegisterClasses(const std::vector<TClass>& classes);
    void RegisterComponentEditor(TClass componentClass, const TComponentEditorClass& editor);
    // componentClass null: any component; propertyName empty: any name.
    void RegisterPropertyEditor(const TPropertyType& propertyType, TClass componentClass, StringView propertyName,
                                const TPropertyEditorClass& editor);

    // Every registration in order, one line each, written like the call:
    // RegisterComponents('Page', [TA, TB]), RegisterNoIcon([TA]),
    // RegisterClasses([TA]), RegisterComponentEditor(TA, TAEditor),
    // RegisterPropertyEditor(TType, TA, 'Name', TEditor) with nil for no class.
    const std::vector<String>& Log() const { return FLog; }

    // Pages in the order they first appeared, classes in registration order.
    std::vector<String> PalettePages() const;
    std::vector<TClass> PaletteClasses(StringView page) const;
    const std::vector<TClass>& NoIconClasses() const { return FNoIcon; }

    // The editor registered for the nearest ancestor of the class; the later
    // of two registrations for one class. Null when none applies.
    const TComponentEditorClass* FindComponentEditor(TClass componentClass) const;
    std::unique_ptr<TComponentEditor> CreateComponentEditor(TComponent* component, IDesigner* designer) const;

    // The most specific registration for the property of a component of that
    // class: the property type first (exact, then the nearest ancestor class),
    // then the component class (given before none, nearer ancestor first),
    // then the property name (given before none); the later registration
    // wins a tie. Null when none matches.
    const TPropertyEditorClass* FindPropertyEditor(const TPropInfo& prop, TClass componentClass) const;
    // The registered editor, or the plain one for the property's kind, set up
    // for the property of every instance; EPropertyError for a name the
    // instances do not all publish.
    std::unique_ptr<TPropertyEditor> CreatePropertyEditor(IDesigner* designer,
                                                          const std::vector<TPersistent*>& instances,
                                                          StringView propertyName) const;

private:
    struct TPalettePage {
        String Name;
        std::vector<TClass> Classes;
    };
    struct TComponentEditorEntry {
        TClass ComponentClass;
        TComponentEditorClass Editor;
    };
    struct TPropertyEditorEntry {
        TPropertyType PropertyType;
        TClass ComponentClass;
        String PropertyName;
        TPropertyEditorClass Editor;
    };
    // Above zero when a applies more specifically than b to prop.
    static int CompareSpecificity(const TPropertyEditorEntry& a, const TPropertyEditorEntry& b, const TPropInfo& prop);

    std::vector<String> FLog;
    std::vector<TPalettePage> FPages;
    std::vector<TClass> FNoIcon;
    std::vector<TComponentEditorEntry> FComponentEditors;
    std::vector<TPropertyEditorEntry> FPropertyEditors;
};
