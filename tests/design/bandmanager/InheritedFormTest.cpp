// The band manager over a form that inherits from another: the data sources
// it lists for the page (a data source of an open ancestor form's module is
// left to the form's own inherited copy) and reverting to the ancestor.
#include <gtest/gtest.h>

#include <vector>

#include "design/PAGEMAN.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "platform/controls/WindowTable.h"
#include "report/VekPage.h"
#include "report/VekStartup.h"

namespace {

// Stands for the ancestor form's module. The tests turn on how the three classes are related:
// TDerivedModule descends from this one, while TOtherModule shares only TComponent with it.
class TBaseModule : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
};

class TDerivedModule : public TBaseModule {
public:
    KIV_CLASS_INFO
    using TBaseModule::TBaseModule;
};

class TOtherModule : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
};

}  // namespace

// The string is the name used in the form texts below, as in "object Base1: TBaseModule". The
// second template argument repeats the C++ base class, and the two have to agree for the ancestry
// to be right.
TClass TBaseModule::StaticClass() { return DefineClass<TBaseModule, TComponent>(u"TBaseModule"); }
TClass TDerivedModule::StaticClass() { return DefineClass<TDerivedModule, TBaseModule>(u"TDerivedModule"); }
TClass TOtherModule::StaticClass() { return DefineClass<TOtherModule, TComponent>(u"TOtherModule"); }

namespace {

class InheritedFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        // Must come before the forms are opened, since their texts refer to these classes by name.
        RegisterClasses({TBaseModule::StaticClass(), TDerivedModule::StaticClass(), TOtherModule::StaticClass(),
                         TDataSource::StaticClass()});
        // The text is the ancestor's content, so Shared reaches the derived form by inheritance
        // with Enabled set to False.
        Derived = Designer.OpenInherited(TDerivedModule::StaticClass(),
                                         u"object Base1: TBaseModule\n"
                                         u"  object Shared: TDataSource\n"
                                         u"    Enabled = False\n"
                                         u"  end\n"
                                         u"end\n");
        // Added to the derived form only, so the ancestor has no counterpart for it.
        Own = new TDataSource(Derived);
        Own->SetName(u"Own");
        // An open form of the ancestor class itself. Its InBase is the data source that must not
        // be listed.
        Ancestor.OpenFromText(u"object Base2: TBaseModule\n"
                              u"  object InBase: TDataSource\n"
                              u"  end\n"
                              u"end\n");
        // An open form of an unrelated class, there to show that other modules' data sources are
        // still listed.
        Other.OpenFromText(u"object Other1: TOtherModule\n"
                           u"  object Elsewhere: TDataSource\n"
                           u"  end\n"
                           u"end\n");
        // Has no owner, so TearDown must free it.
        Page = new TVekGrouppage(nullptr);
        Manager = new TVekPageManager(Application());
        Manager->SetPage(Page);
        Page->SetPageManager(Manager);
        Manager->SetPageDesigner(&Designer);
    }

    void TearDown() override
    {
        // The page goes before the designers close, because its list points to data sources that
        // belong to their forms.
        Page->Free();
        Other.Close();
        Ancestor.Close();
        Designer.Close();
    }

    // Declared before the three designers because each is built with a reference to it. Sharing
    // one environment is what lets the manager of one form find the forms open in the others.
    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TFormDesigner Ancestor{Environment};
    TFormDesigner Other{Environment};
    TComponent* Derived = nullptr;
    TDataSource* Own = nullptr;
    TVekGrouppage* Page = nullptr;
    TVekPageManager* Manager = nullptr;
};

TEST_F(InheritedFormTest, DataSourceOfAnAncestorModuleIsLeftOut)
{
    // SendMessage returns only after the message has been handled, so the lists can be read
    // straight away.
    SendMessage(Manager->Handle(), UM_SETDATALISTS, 0, 0);
    std::vector<String> names;
    for (int i = 0; i < Page->FullDSNames()->Count(); ++i)
        names.push_back(Page->FullDSNames()->Strings(i));
    // Data sources of the form itself appear under their plain names and one from another module
    // with its root's name in front. InBase is missing because TBaseModule is an ancestor of the
    // form's class.
    EXPECT_EQ(names, (std::vector<String>{u"Shared", u"Own", u"Other1.Elsewhere"}));
    // Stops the test before the list is indexed. Names and data sources run in step: entry 0 is
    // Shared in both.
    ASSERT_EQ(Page->FullDSList().size(), 3u);
    EXPECT_EQ(Page->FullDSList()[0], Derived->FindComponent(u"Shared"));
    EXPECT_EQ(Page->FullDSList()[1], Own);
}

TEST_F(InheritedFormTest, RevertingPutsBackTheAncestorsValues)
{
    auto* shared = dynamic_cast<TDataSource*>(Derived->FindComponent(u"Shared"));
    ASSERT_NE(shared, nullptr);
    // Moves the value away from the ancestor's False, so that the False expected after reverting
    // can only come from the revert.
    shared->SetEnabled(true);
    KivRevertToAncestor(shared, &Designer);
    EXPECT_FALSE(shared->Enabled());
    // Without a designer the call has only to return; nothing is checked after it.
    KivRevertToAncestor(shared, nullptr);
}

}  // namespace
