// A design environment with one report form open and a second module
// beside it, for the designer and editor tests.
#pragma once

#include <gtest/gtest.h>

#include "IdeTestComponents.h"
#include "platform/ide/FormDesigner.h"

// Var1 to Var2 and Label1 to Label2 are all taken here, so a pasted Var1 has to become Var3 and a
// pasted Label1 becomes Label3.
inline const char16_t* const ReportFormText =
    u"object Report1: TIdeForm\n"
    u"  Caption = 'Sales'\n"
    u"  object Var1: TIdeVar\n"
    u"    Caption = 'Amount'\n"
    u"    Width = 5\n"
    u"    OnGetData = VarGetData\n"
    u"  end\n"
    u"  object Var2: TIdeVar\n"
    u"  end\n"
    u"  object Total1: TIdeTotalVar\n"
    u"    Kind = vkSum\n"
    u"  end\n"
    u"  object Level1: TIdeLevel\n"
    u"  end\n"
    u"  object Label1: TIdeLabel\n"
    u"    Variable = Var1\n"
    u"    Level = Level1\n"
    u"  end\n"
    u"  object Label2: TIdeTotalLabel\n"
    u"  end\n"
    u"end\n";

// Shares no component name with ReportFormText and has no Level1, so pasted names stay as they are
// while a reference to Level1 finds nothing.
inline const char16_t* const OtherFormText =
    u"object Other1: TIdeForm\n"
    u"  object OtherVar: TIdeVar\n"
    u"  end\n"
    u"  object OtherLevel: TIdeLevel\n"
    u"  end\n"
    u"end\n";

class IdeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the form is opened: the reader looks classes up by the names in the
        // text.
        RegisterIdeTestClasses();
        Root = Designer.OpenFromText(ReportFormText);
    }

    template <typename T>
    T* Find(StringView name) const
    {
        // A missing or wrongly typed component only records a failure; the caller still gets null
        // and runs on.
        auto* component = dynamic_cast<T*>(Root->FindComponent(name));
        EXPECT_NE(component, nullptr) << StringToUtf8(name);
        return component;
    }

    std::vector<String> Names(const TDesignerSelections& selection) const
    {
        std::vector<String> names;
        for (int i = 0; i < selection.Count(); ++i)
            names.push_back(dynamic_cast<TComponent*>(selection.Items(i))->Name());
        return names;
    }

    std::vector<String> Selected()
    {
        TDesignerSelections selection;
        Designer.GetSelections(selection);
        return Names(selection);
    }

    // Declared before Designer, which is built on it, so it is constructed first and destroyed
    // last.
    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TComponent* Root = nullptr;
};
