// Shared set-up of the variable tests: a form holding a report and its group
// page, with helpers that add levels, variables and an in-memory data set,
// and UTF-8 views of strings for readable failure messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/db/DB.h"
#include "platform/db/MemoryDataSet.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace vartest {

inline std::string U8(StringView s) { return StringToUtf8(s); }

inline String SampleDbPath() { return S(KIV_BINARY_DIR "/resources/sample.db"); }

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = new TForm(Application());
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TVekGrouppage(Form);
        Page->SetName(u"Page1");
        Page->SetParent(Report);
    }
    void TearDown() override { Form->Free(); }

    TVekLevel* AddLevel(const String& name, bool isHeader = false)
    {
        auto* level = new TVekLevel(Form);
        level->SetName(name);
        level->SetIsHeader(isHeader);
        level->SetParent(Page);
        return level;
    }

    // Levels numbered as a run numbers them.
    void NumberLevels()
    {
        if (const auto* levels = Page->Levels())
            for (size_t i = 0; i < levels->size(); ++i)
                (*levels)[i]->SetLevel(static_cast<int>(i));
    }

    template <typename T>
    T* AddVar(const String& name, TVekLevel* level = nullptr)
    {
        auto* var = new T(Form);
        var->SetName(name);
        var->SetParent(Page);
        var->SetUpdateLevel(level);
        return var;
    }

    // An in-memory data set with one field per definition, and its source.
    TMemoryDataSet* AddData(const String& name, const std::vector<std::pair<String, TFieldType>>& defs)
    {
        auto* data = new TMemoryDataSet(Form);
        data->SetName(name);
        for (const auto& [fieldName, type] : defs)
            data->FieldDefs().Add(fieldName, type, type == ftString ? 40 : 0);
        auto* source = new TDataSource(Form);
        source->SetName(u"ds" + name);
        source->SetDataSet(data);
        return data;
    }

    TDataSource* SourceOf(const String& dataName)
    {
        return dynamic_cast<TDataSource*>(Form->FindComponent(u"ds" + dataName));
    }

    // An expression variable whose handler writes the next of a list of values.
    TVekExprVar* AddExpr(const String& name, TVekDataTypes type, TVekLevel* level = nullptr)
    {
        auto* var = AddVar<TVekExprVar>(name, level);
        var->SetDataType(type);
        var->Initialize();
        return var;
    }

    // One record step of a level, as the engine takes it.
    static void Step(TVekVar& var)
    {
        var.UpdateLast();
        var.SetUpdateMode(umNeedUpdate);
        var.UpdateData();
    }

    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
};

}  // namespace vartest
