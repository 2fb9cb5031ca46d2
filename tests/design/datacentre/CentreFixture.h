// What the data control centre tests share: a form being designed with a
// report, its group page and the five main bands, the page's band manager
// with its data control centre, and builders for data sets, guides and
// variables made the way a loaded form has them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/PAGEMAN.h"
#include "design/VekVOpt.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace datacentre {

inline std::string U8(StringView s) { return StringToUtf8(s); }

inline std::vector<std::string> U8(const std::vector<String>& list)
{
    std::vector<std::string> out;
    for (const String& s : list)
        out.push_back(U8(s));
    return out;
}

// An in-memory data set that can be made unable to describe its fields, as a
// table whose database is gone.
class TFieldsData : public TMemoryDataSet {
public:
    using TMemoryDataSet::TMemoryDataSet;
    // The next listing of the fields fails (or works again).
    void SetBroken(bool broken)
    {
        Broken = broken;
        FieldDefs().SetUpdated(false);
    }
    bool Broken = false;

protected:
    void InternalInitFieldDefs() override
    {
        if (Broken)
            throw EDatabaseError(u"The table cannot be opened.");
        TMemoryDataSet::InternalInitFieldDefs();
    }
};

// A page that counts the variable updates the centre asks of it.
class TTestPage : public TVekGrouppage {
public:
    explicit TTestPage(TComponent* AOwner) : TVekGrouppage(AOwner) {}
    int VarListUpdates = 0;
    void UpdateVarList() override
    {
        ++VarListUpdates;
        TVekGrouppage::UpdateVarList();
    }
};

// A form designer that counts how often it names an event handler: the
// centre names the handler of every expression variable once per rebuild.
class TCountingDesigner : public TFormDesigner {
public:
    using TFormDesigner::TFormDesigner;
    int MethodNames = 0;
    String GetMethodName(const TMethodBase& method) override
    {
        ++MethodNames;
        return TFormDesigner::GetMethodName(method);
    }
    // The objects whose properties were put back to the ancestor form's, in order.
    std::vector<TPersistent*> Reverted;
    void Revert(TPersistent* instance, const TPropInfo* prop) override
    {
        if (Reverted.empty() || Reverted.back() != instance)
            Reverted.push_back(instance);
        TFormDesigner::Revert(instance, prop);
    }
};

class CentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        VekDataControlStartup();
        Application()->SetAnswerProvider(&Answers);
        Application()->ClearShownExceptions();
        Form = new TForm(nullptr);
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TTestPage(Form);
        Page->SetName(u"ReportPage");
        Page->SetParent(Report);
        Page->SetHead(MainBand(u"ReportHeaderBand"));
        Page->SetPageHead(MainBand(u"PageHeaderBand"));
        Page->SetDetail(MainBand(u"DetailBand"));
        Page->SetPageFoot(MainBand(u"PageFooterBand"));
        Page->SetFoot(MainBand(u"ReportFooterBand"));
        Application()->ProcessMessages();
        Designer.Open(Form);
        Manager = new TVekPageManager(Application());
        Manager->SetPage(Page);
        Page->SetPageManager(Manager);
        Manager->SetPageDesigner(&Designer);
        // The manager makes its centre on the first variable update.
        SendMessage(Manager->Handle(), UM_DATAUPDATEVARS, 0, 0);
        Centre = dynamic_cast<TVekDSVariableOptions*>(Manager->DataControl());
        ASSERT_NE(Centre, nullptr);
    }

    void TearDown() override
    {
        Application()->ProcessMessages();
        Manager->Free();
        Designer.Close();
        Form->SetDesigning(false);
        Form->Free();
        Application()->ProcessMessages();
        Application()->SetAnswerProvider(nullptr);
    }

    TVekBand* MainBand(const String& name)
    {
        auto* band = new TVekBand(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(name);
        band->SetBounds(0, 0, 600, 20);
        band->SetUpdatelevel(NewLevel(name + u"Level"));
        return band;
    }

    TVekLevel* NewLevel(const String& name)
    {
        auto* level = new TVekLevel(Form);
        level->SetName(name);
        level->SetParent(Page);
        return level;
    }

    // A data set with string fields of these names and its data source,
    // listed among the data sources the form can reach.
    TFieldsData* Data(const String& name, const std::vector<String>& fields)
    {
        auto* data = new TFieldsData(Form);
        data->SetName(name);
        SetFields(data, fields);
        auto* source = new TDataSource(Form);
        source->SetName(u"ds" + name);
        source->SetDataSet(data);
        Page->FullDSList().push_back(source);
        Page->FullDSNames()->Add(source->Name());
        return data;
    }

    static void SetFields(TFieldsData* data, const std::vector<String>& fields)
    {
        data->FieldDefs().Clear();
        for (const String& field : fields)
            data->FieldDefs().Add(field, ftString, 20);
    }

    TDataSource* SourceOf(const String& dataName)
    {
        return dynamic_cast<TDataSource*>(Form->FindComponent(u"ds" + dataName));
    }

    TVekDSGuide* Guide(const String& dataName, bool createVariables = true, TVekLevel* level = nullptr)
    {
        auto* guide = new TVekDataSourceGuide(Form);
        guide->SetName(u"Guide" + dataName);
        guide->SetParent(Page);
        guide->SetDataSource(SourceOf(dataName));
        guide->SetCreateVariables(createVariables);
        guide->SetUpdateLevel(level ? level : Page->Detail()->Updatelevel());
        return guide;
    }

    // An automatic variable as the centre makes it, named by hand.
    TVekDBVar* AutoVar(const String& name, const String& dataName, const String& field, bool ancestor = false)
    {
        auto* var = new TVekDBVar(Form);
        var->SetName(name);
        var->SetParent(Page);
        var->SetId(vidAutoDataVar);
        var->SetAutoVar(true);
        var->SetDataSource(SourceOf(dataName));
        var->SetDataField(field);
        if (ancestor)
            var->SetAncestor(true);
        return var;
    }

    template <typename T>
    T* Var(const String& name, TVekLevel* level = nullptr)
    {
        auto* var = new T(Form);
        var->SetName(name);
        var->SetParent(Page);
        var->SetUpdateLevel(level);
        return var;
    }

    // A label on the detail band that prints the variable: it is then used.
    TVekvarlabel* Use(TVekVar* var)
    {
        auto* label = new TVekvarlabel(Form);
        label->SetParent(Page->Detail());
        label->SetVariable(var);
        return label;
    }

    // The data fields of the guide's automatic variables, in the page's order.
    std::vector<std::string> AutoFields(TVekDSGuide* guide)
    {
        std::vector<TVekDBVar*> vars;
        FillDsgVarList(guide, vars);
        std::vector<std::string> fields;
        for (TVekDBVar* var : vars)
            fields.push_back(U8(var->DataField()));
        return fields;
    }

    // The names of the page's variables but the clock and the page counter.
    std::vector<std::string> VarNames()
    {
        std::vector<std::string> names;
        if (const auto* vars = Page->VarList())
            for (TVekVar* var : *vars)
                if (var->Id() != vidDateTimeVar && var->Id() != vidPageVar)
                    names.push_back(U8(var->Name()));
        return names;
    }

    TComponent* Selected()
    {
        TDesignerSelections selection;
        Designer.GetSelections(selection);
        return selection.Count() == 1 ? dynamic_cast<TComponent*>(selection.Items(0)) : nullptr;
    }

    TScriptedAnswers Answers;
    TDesignEnvironment Environment;
    TCountingDesigner Designer{Environment};
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TTestPage* Page = nullptr;
    TVekPageManager* Manager = nullptr;
    TVekDSVariableOptions* Centre = nullptr;
};

}  // namespace datacentre
