// What the label-dropping tests share: a form being designed with a report,
// its group page and two bands, the tool pointed at the page, builders for
// the variable kinds and for data sets over the sample database, and a
// one-line picture of the labels on a band to compare against a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/KivDropLabels.h"
#include "design/KivFAsk.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteTable.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "report/VekRep.h"
#include "report/VekStartup.h"

namespace droplabels {

inline std::string U8(StringView s) { return StringToUtf8(s); }

inline String SampleDbPath() { return S(KIV_BINARY_DIR "/resources/sample.db"); }

// The answer to the printable-width question.
enum class TAnswer { Cancel, Wrap, Shrink, Delete, Ignore };

class DropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        Application()->SetAnswerProvider(&Answers);
        Answers.OnModalForm = [this](TCustomForm* form) { AnswerQuestion(form); };
        Form = new TForm(nullptr);
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TVekGrouppage(Form);
        Page->SetName(u"ReportPage");
        Page->SetParent(Report);
        Detail = NewBand(u"DetailBand");
        Page->SetDetail(Detail);
        Header = NewBand(u"PageHeaderBand");
        Page->SetPageHead(Header);
        SetPrintableWidth(720);
        Application()->ProcessMessages();
        Designer.Open(Form);
        Tool = new TKivDropLabels(Application());
        // One inch of the tool's is 100 pixels: image labels are 100 square,
        // total labels 100 wide, memo labels 200.
        Tool->SetPixelsPerInch(100);
        Tool->SetPage(Page);
    }

    void TearDown() override
    {
        Tool->Free();
        Application()->ProcessMessages();
        Designer.Close();
        Form->SetDesigning(false);
        Form->Free();
        Application()->ProcessMessages();
        Application()->SetAnswerProvider(nullptr);
    }

    TVekBand* NewBand(const String& name)
    {
        auto* band = new TVekBand(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(name);
        band->SetBounds(0, 0, 800, 20);
        band->Font()->SetName(u"Arial");
        band->Font()->SetHeight(-13);
        return band;
    }

    // The page's printable width in pixels at the report's 96 pixels per inch.
    void SetPrintableWidth(int pixels)
    {
        TVekPageSetup* setup = Page->PageSetup();
        setup->SetLeftMargin(0);
        setup->SetRightMargin(0);
        setup->SetWidth(pixels / 96.0);
    }

    TVekExprVar* Expr(const String& name, TVekDataTypes type)
    {
        auto* variable = new TVekExprVar(Form);
        variable->SetName(name);
        variable->SetParent(Page);
        variable->SetDataType(type);
        return variable;
    }

    TVekTotalvar* Total(const String& name, TVekVar* watched)
    {
        auto* total = new TVekTotalvar(Form);
        total->SetName(name);
        total->SetParent(Page);
        total->SetVariable(watched);
        return total;
    }

    template <typename V>
    V* System(const String& name)
    {
        auto* variable = new V(Form);
        variable->SetName(name);
        variable->SetParent(Page);
        return variable;
    }

    TVekDBVar* DBVar(const String& name, TDataSource* source, const String& field, bool automatic = false)
    {
        auto* variable = new TVekDBVar(Form);
        variable->SetName(name);
        variable->SetParent(Page);
        variable->SetDataSource(source);
        variable->SetDataField(field);
        if (automatic) {
            variable->SetId(vidAutoDataVar);
            variable->SetAutoVar(true);
        }
        return variable;
    }

    TSQLiteDatabase* Database()
    {
        if (!FDatabase) {
            FDatabase = new TSQLiteDatabase(Form);
            FDatabase->SetName(u"SampleDb");
            FDatabase->SetFileName(SampleDbPath());
        }
        return FDatabase;
    }

    // A closed table of the sample database with its data source.
    TDataSource* Table(const String& tableName)
    {
        auto* table = new TSQLiteTable(Form);
        table->SetName(tableName + u"Table");
        table->SetDatabase(Database());
        table->SetTableName(tableName);
        auto* source = new TDataSource(Form);
        source->SetName(tableName + u"Source");
        source->SetDataSet(table);
        return source;
    }

    // The names of the variable list's entries, in list order.
    std::string Listed() const
    {
        std::string out;
        TStrings* items = Tool->KivVariableList->Items();
        for (int i = 0; i < items->Count(); ++i)
            out += (i ? "," : "") + U8(items->Strings(i));
        return out;
    }

    // Clicks the entries of those names one after the other, adding each to
    // the selection, as the developer would with the control key held.
    void Pick(std::initializer_list<const char16_t*> names)
    {
        TListBox* list = Tool->KivVariableList;
        for (const char16_t* name : names) {
            const int index = list->Items()->IndexOf(name);
            ASSERT_GE(index, 0) << U8(name);
            list->SetSelected(index, true);
            list->Click();
        }
    }

    // Refills the tool as the Fast button does, picks the variables and drops them.
    void DropOn(TVekBand* band, int x, int y, std::initializer_list<const char16_t*> names)
    {
        Tool->FillComboBoxes();
        Pick(names);
        Tool->DropLabels(band, x, y);
    }

    void ChooseTextBand(const String& bandName)
    {
        Tool->FillComboBoxes();
        TStrings* items = Tool->TextBand->Items();
        Tool->TextBand->SetItemIndex(bandName.empty() ? 0 : items->IndexOf(bandName));
    }

    void AnswerQuestion(TCustomForm* form)
    {
        auto* ask = dynamic_cast<TKivFastAskForm*>(form);
        if (!ask)
            return;
        switch (Answer) {
        case TAnswer::Cancel: ask->CancelBtn->Click(); return;
        case TAnswer::Wrap: ask->Wrap->SetChecked(true); break;
        case TAnswer::Shrink: ask->Shrink->SetChecked(true); break;
        case TAnswer::Delete: ask->Delete->SetChecked(true); break;
        case TAnswer::Ignore: ask->Ignore->SetChecked(true); break;
        }
        ask->OkBtn->Click();
    }

    int Asked() const
    {
        return static_cast<int>(std::count(Answers.ModalForms.begin(), Answers.ModalForms.end(), u"TKivFastAskForm"));
    }

    // "left,top,width,height" of each label in the list, separated by blanks.
    template <typename L>
    static std::string Places(const std::vector<L*>& labels)
    {
        std::string out;
        for (const L* label : labels)
            out += (out.empty() ? "" : " ") + std::to_string(label->Left()) + "," + std::to_string(label->Top()) + "," +
                   std::to_string(label->Width()) + "," + std::to_string(label->Height());
        return out;
    }

    template <typename L>
    static std::string Lefts(const std::vector<L*>& labels)
    {
        std::string out;
        for (const L* label : labels)
            out += (out.empty() ? "" : " ") + std::to_string(label->Left());
        return out;
    }

    // The label's class, size and everything the tool may have set on it.
    static std::string Describe(TVekLabel* label)
    {
        static const char* const aligns[] = {"left", "center", "right"};
        static const char* const floats[] = {"General", "Exponent", "Fixed", "Number", "Currency"};
        std::string out = U8(label->ClassName()) + " " + std::to_string(label->Width()) + "x" +
                          std::to_string(label->Height()) + " " + aligns[label->AlignHorizontal()];
        if (label->BorderType() == btSingle)
            out += " single";
        if (label->WrapText())
            out += " wrap";
        if (label->Stretch())
            out += " stretch";
        TVekRootFormat* format = nullptr;
        if (auto* text = dynamic_cast<TVekTVLabel*>(label))
            format = text->DataFormat();
        else if (auto* total = dynamic_cast<TVekTotalvarLabel*>(label))
            format = total->DataFormat();
        if (format) {
            out += " '" + U8(format->DisplayFormat()) + "' " + floats[format->FloatFormat()] + "/" +
                   std::to_string(format->Digits()) + " w" + std::to_string(format->Width());
            if (format->UseCurrencyDecimals())
                out += " ucd";
        }
        return out;
    }

    // The variable a made label shows.
    static TVekVar* Shown(TVekLabel* label)
    {
        if (auto* text = dynamic_cast<TVekTVLabel*>(label))
            return text->Variable();
        if (auto* check = dynamic_cast<TVekCheckLabel*>(label))
            return check->Variable();
        if (auto* image = dynamic_cast<TVekImageLabel*>(label))
            return image->Variable();
        if (auto* total = dynamic_cast<TVekTotalvarLabel*>(label))
            return total->TotalVariable();
        return nullptr;
    }

    // The names of the form's components, sorted, with the bands' heights.
    std::string FormState() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Form->ComponentCount(); ++i)
            names.push_back(U8(Form->Components(i)->Name()));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += name + ",";
        return out + " detail=" + std::to_string(Detail->Height()) + " header=" + std::to_string(Header->Height());
    }

    GdiFixedMetricsScope FixedMetrics;
    TScriptedAnswers Answers;
    TAnswer Answer = TAnswer::Ignore;
    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    TVekBand* Detail = nullptr;
    TVekBand* Header = nullptr;
    TKivDropLabels* Tool = nullptr;

private:
    TSQLiteDatabase* FDatabase = nullptr;
};

}  // namespace droplabels
