// What the designer tests share: the design library loaded as the host loads
// it (its start-up, then Register), a form open in the form designer, and
// reports dropped on it, each getting its designer object from the hook.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "design/PAGEMAN.h"
#include "design/VEKREG.h"
#include "design/Vekrepds.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace designer {

inline std::string U8(StringView s) { return StringToUtf8(s); }
inline String S(const std::string& s) { return Utf8ToString(s); }

// Where a test leaves the pictures it draws, to be looked at.
inline String PicturePath(const char* name) { return S(std::string(KIV_BINARY_DIR) + "/" + name); }

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekDesignStartup();
        RegisterControlClasses();
        Environment.LoadPackage(Register);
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
        if (Form) {
            Form->SetDesigning(false);
            Form->Free();
        }
        Application()->ProcessMessages();
        Application()->ExceptionHook = nullptr;
        Application()->SetAnswerProvider(nullptr);
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }

    // A report dropped on the form: made, named, placed, and given its page
    // and bands by the messages it posts.
    TVekReport* DropReport(const String& name, int width = 900, int height = 500)
    {
        auto* report = new TVekReport(Form);
        report->SetName(name);
        report->SetParent(Form);
        report->SetBounds(10, 10, width, height);
        Application()->ProcessMessages();
        return report;
    }

    static TVekReportDesign* DesignOf(TVekReport* report)
    {
        return dynamic_cast<TVekReportDesign*>(report->RepDesign());
    }

    // The report's button with that hint; null when there is none.
    static TSpeedButton* Button(TVekReport* report, StringView hint)
    {
        for (int i = 0; i < report->ControlCount(); ++i)
            if (auto* button = dynamic_cast<TSpeedButton*>(report->Controls(i)); button && button->Hint() == hint)
                return button;
        return nullptr;
    }

    // The button released with the mouse, as the report's window passes it on.
    static void Release(TSpeedButton* button, TMouseButton mouse = mbLeft)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(static_cast<bool>(button->OnMouseUp));
        button->OnMouseUp(button, mouse, TShiftState{}, 5, 5);
    }

    // The band managers and other windows the application owns of that class.
    template <typename T>
    static std::vector<T*> ApplicationWindows()
    {
        std::vector<T*> found;
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            if (auto* window = dynamic_cast<T*>(Application()->Components(i)))
                found.push_back(window);
        return found;
    }

    TScriptedAnswers Answers;
    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TForm* Form = nullptr;
    std::vector<std::string> Errors;
};

// A picture a control or bitmap is painted into, freed with the object.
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
    HDC DC = nullptr;
};

}  // namespace designer
