// The library's entry for the design host: Register puts the components on
// the palette page "KivReporter", registers the classes forms contain for
// streaming, and installs the group page's component editor (which makes the
// band manager) and the property editors whose drop-down lists know the
// report's structure: the variables, total variables and update levels of
// the same page, and the bands of the page a reserve space belongs to.
#pragma once

#include <vector>

#include "platform/ide/ClassProperty.h"
#include "platform/ide/ComponentEditor.h"
#include "platform/ide/ComponentProperty.h"
#include "platform/ide/DesignRegistry.h"

class TVekPage;

// The palette page of every component of the library.
inline constexpr StringView VekPalettePage = u"KivReporter";

// What the design host calls when it loads the library.
void Register(TDesignRegistry& Registry);

// The group page's editor. It makes the page's band manager, hidden, the
// first time it is made for a page; the first Edit after that shows nothing,
// later ones (and the "Page Manager" verb) show the band manager.
class TVekGrouppageEditor : public TComponentEditor {
public:
    KIV_CLASS_INFO
    TVekGrouppageEditor(TComponent* AComponent, IDesigner* ADesigner);

    void Edit() override;
    void ExecuteVerb(int Index) override;
    String GetVerb(int Index) override;
    int GetVerbCount() override;

private:
    TVekPage* Page() const;
    // Set between the making of a band manager and the first Edit.
    bool FFirst = false;
};

// A variable reference: the page's variables that are not totals.
class TVekVarProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;

    // The page of the first component being edited (a group, a label or a
    // variable); raises "variable property editor can not find page".
    TVekPage* GetPage() const;
    // The page's reachable data sources again, as this editor's designer names them.
    void SetDataLists();
    void AddDataLists(const String& S);
};

// A total-variable reference: the page's total variables.
class TVekTotalVarProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;
};

// An update-level reference: the levels of the page.
class TVekLevelProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;
};

// The level of a total label: the page's levels that are not headers.
class TVekTotalLevelProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;
};

// A reference the band manager keeps: unfolded, never typed in.
class TVekReadOnlySubProperty : public TClassProperty {
public:
    KIV_CLASS_INFO
    using TClassProperty::TClassProperty;

    TPropertyAttributes GetAttributes() override;
};

// The obsolete data-set reference: it can only be cleared.
class TVekDataSetProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;
};

// The data source of a data-source guide, which the page keeps in step itself.
class TVekDataSourceDSGProperty : public TClassProperty {
public:
    KIV_CLASS_INFO
    using TClassProperty::TClassProperty;

    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
};

// The band of a reserve space: the bands of the page its band is on.
class TVekReserveBandProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;

    String GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void SetValue(const String& Value) override;
};

// The drop-down list the registered editor offers for a property of
// Instance, as the object inspector would show it. PropertyPath names a
// property of Instance or, with dots, one of an object it holds
// ("ReserveSpace.Band"). EPropertyError for a name Instance does not publish.
std::vector<String> VekPropertyValues(const TDesignRegistry& Registry, IDesigner* Designer, TPersistent* Instance,
                                      StringView PropertyPath);
