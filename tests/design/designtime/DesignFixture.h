// What the design-time tests share: a form open in the form designer, a
// designer object for every report made while designing (rulers, a list
// that stands for the label tool's variable list, and a record of what the
// report asked of it), and a report dropped on the form as the IDE does it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "design/VekRuler.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "report/VekBand.h"
#include "report/VekBandHead.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace designtime {

inline std::string U8(StringView s) { return StringToUtf8(s); }

// The designer object of the tests: both rulers, made at once as the real
// one makes them, and the drop tool's variable list standing alone.
class TTestDesign : public TVekRptDsgn {
public:
    explicit TTestDesign(TVekReport* report) : Report(report)
    {
        TopRuler = new TVekRuler(nullptr);
        TopRuler->SetParent(report);
        TopRuler->SetBounds(35, 50, 400, 20);
        LeftRuler = new TVekRulerContainer(nullptr);
        LeftRuler->SetParent(report);
        LeftRuler->SetBounds(15, 70, 20, 100);
        VekRulersFollowReport(TopRuler, LeftRuler, report);
    }
    ~TTestDesign() override
    {
        for (TControl* c : {static_cast<TControl*>(TopRuler), static_cast<TControl*>(LeftRuler)}) {
            c->SetParent(nullptr);
            c->Free();
        }
    }

    void RepositionButtons() override
    {
        TVekPage* page = Report->Page();
        if (!page)
            return;
        TopRuler->SetBounds(page->Left() + 2, page->Top() - TopRuler->Height(), page->Width(), TopRuler->Height());
        TopRuler->SetStartPixels(-page->HorzScrollBar()->Position());
        TopRuler->SetUnits(page->Units());
        LeftRuler->SetUnits(page->Units());
        LeftRuler->UpdateRulers();
    }
    void SetMinMax() override { ++MinMaxCalls; }
    void RedrawRuler() override
    {
        ++RedrawCalls;
        VekRulersFollowReport(TopRuler, LeftRuler, Report);
    }
    void RulerXY(int x, int y) override
    {
        Hairs.push_back({x, y});
        TopRuler->UpdateHair(x);
        LeftRuler->UpdateHair(y);
    }
    void RulerUpdate() override { LeftRuler->UpdateRulers(); }
    bool VekDropOK(TObject* src) override { return VariableList && src == VariableList; }
    void VekDroplabels(TObject* src, TObject* Sender, int x, int y) override
    {
        if (!VekDropOK(src))
            return;
        auto* band = dynamic_cast<TVekBand*>(Sender);
        auto* label = new TVekvarlabel(band->Owner());
        label->SetParent(band);
        label->SetName(u"Dropped" + IntToStr(++Drops));
        label->SetBounds(x, y, 80, 17);
    }

    TVekReport* Report;
    TVekRuler* TopRuler;
    TVekRulerContainer* LeftRuler;
    // The label tool's variable list; the test's own window owns it.
    TListBox* VariableList = nullptr;
    std::vector<TPoint> Hairs;
    int MinMaxCalls = 0;
    int RedrawCalls = 0;
    int Drops = 0;
};

inline void TestDesignCreate(TVekReport* report) { report->SetRepDesign(std::make_unique<TTestDesign>(report)); }

class DesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        RegisterControlClasses();
        VekDesignCreate = &TestDesignCreate;
        Application()->SetAnswerProvider(&Answers);
        Application()->ExceptionHook = [this](const Exception& e) { Errors.push_back(U8(e.Message())); };
        Form = new TForm(nullptr);
        Form->SetName(u"Form1");
        Form->SetBounds(0, 0, 1000, 700);
        Designer.Open(Form);
    }

    void TearDown() override
    {
        Application()->ProcessMessages();
        Designer.Close();
        Form->SetDesigning(false);
        Form->Free();
        Application()->ProcessMessages();
        Application()->ExceptionHook = nullptr;
        Application()->SetAnswerProvider(nullptr);
        VekDesignCreate = nullptr;
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }

    // A report dropped on the form: made, named, placed and given its page
    // and bands by the messages it posts.
    TVekReport* DropReport(const String& name, int width = 900, int height = 600)
    {
        auto* report = new TVekReport(Form);
        report->SetName(name);
        report->SetParent(Form);
        report->SetBounds(10, 10, width, height);
        Application()->ProcessMessages();
        return report;
    }

    static TTestDesign* DesignOf(TVekReport* report) { return static_cast<TTestDesign*>(report->RepDesign()); }

    static TVekBandHead* HeadOf(TVekBand* band) { return VekBandHeadOf(band); }

    // Names of the page's bands in list order.
    static std::vector<std::string> BandNames(TVekPage* page)
    {
        std::vector<std::string> names;
        if (page->Bands())
            for (TVekBand* band : *page->Bands())
                names.push_back(U8(band->Name()));
        return names;
    }

    TScriptedAnswers Answers;
    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TForm* Form = nullptr;
    std::vector<std::string> Errors;
};

// A picture of a control as the screen shows it, freed with the object.
class TPicture {
public:
    TPicture(int width, int height)
    {
        GdiRasterDevice device;
        device.Width = width;
        device.Height = height;
        DC = GdiCreateImageDC(device);
    }
    ~TPicture()
    {
        if (DC)
            DeleteDC(DC);
    }
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(DC, x, y) & 0xFFFFFF; }
    bool Black(int x, int y) const { return At(x, y) == 0; }
    HDC DC = nullptr;
};

}  // namespace designtime
