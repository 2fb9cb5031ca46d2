/*
 * Keeps one form open in a designer and shows it in a window, so that script commands can find its
 * components, take pictures of it and save it. A form is its own window; any other module has its
 * parentless controls hosted in a window made here, and they are taken out again while it is
 * saved. Errors the application catches during message handling are collected and rethrown by
 * Settle, which is why steps that change or show something end with it.
 */
#include "tools/kivdesign/KivDesignSession.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "design/VEKREG.h"
#include "platform/controls/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "tools/kivtool/KivToolFiles.h"

namespace {

constexpr int kWindowMargin = 16;

String PathText(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

// The page a selected component belongs to, or null.
TVekPage* PageOfComponent(TComponent* component)
{
    if (auto* report = dynamic_cast<TVekReport*>(component))
        return report->Page();
    if (auto* page = dynamic_cast<TVekPage*>(component))
        return page;
    if (auto* band = dynamic_cast<TVekBand*>(component))
        return band->Page();
    if (auto* label = dynamic_cast<TVekLabel*>(component))
        return label->Page();
    return nullptr;
}

}  // namespace

TKivDesignSession::TKivDesignSession()
{
    // The package is registered before any file is opened, so the design-time classes are known
    // when the form is read.
    FEnvironment.LoadPackage(Register);
    // The hook captures this session, so the destructor has to clear it before the error list goes
    // away.
    Application()->ExceptionHook = [this](const Exception& e) { FErrors.push_back(e.Message()); };
}

TKivDesignSession::~TKivDesignSession()
{
    Application()->ExceptionHook = nullptr;
    // Only a window made by Open is freed here; when the form is its own window it is left to the
    // designer. Unhosting reads the root's components and so has to precede closing the designer.
    if (FOwnWindow && FWindow) {
        // The module's controls go with the module, not with the window.
        Unhost();
        FWindow->Free();
    }
    FDesigner.Close();
}

// The input is remembered and protected before loading, and a load error is rethrown with the
// file's name in front.
void TKivDesignSession::Open(const std::filesystem::path& Form)
{
    FInput = Form;
    Protect(Form);
    try {
        FDesigner.OpenFromFile(PathText(Form));
    } catch (const std::exception& e) {
        throw Exception(PathText(Form) + u": " + Utf8ToString(e.what()));
    }
    if (auto* form = dynamic_cast<TCustomForm*>(Root())) {
        FWindow = form;
        return;
    }
    auto* window = new TForm(nullptr);
    FWindow = window;
    FOwnWindow = true;
    window->SetCaption(Root()->Name() + u" (" + PathText(Form.filename()) + u")");
    window->SetColor(clWhite);
    // Only controls without a parent are hosted; those already inside another control move along
    // with it.
    std::vector<TControl*> controls;
    for (int i = 0; i < Root()->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Root()->Components(i)); control && !control->Parent())
            controls.push_back(control);
    Host(controls);
    FitWindow();
    Settle();
}

// Takes the module's controls out of the made window and returns them in component order, ready to
// be handed back to Host. The result is empty when the form is its own window.
std::vector<TControl*> TKivDesignSession::Unhost()
{
    std::vector<TControl*> controls;
    if (!FOwnWindow || !FWindow || !Root())
        return controls;
    for (int i = 0; i < Root()->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Root()->Components(i)); control && control->Parent() == FWindow)
            controls.push_back(control);
    for (TControl* control : controls)
        control->SetParent(nullptr);
    return controls;
}

void TKivDesignSession::Host(const std::vector<TControl*>& Controls)
{
    for (TControl* control : Controls)
        control->SetParent(static_cast<TWinControl*>(FWindow));
}

// Sizes the made window so that its controls fit with a margin; a real form keeps its designed
// size. The client area is at least 320 by 200: a control at left 8 and 600 wide asks for 8 + 600
// + 16 = 624.
void TKivDesignSession::FitWindow()
{
    if (!FOwnWindow)
        return;
    int right = 320, bottom = 200;
    for (int i = 0; i < FWindow->ControlCount(); ++i) {
        TControl* c = FWindow->Controls(i);
        right = std::max(right, c->Left() + c->Width() + kWindowMargin);
        bottom = std::max(bottom, c->Top() + c->Height() + kWindowMargin);
    }
    // The extents are client sizes while SetBounds takes outer ones, so the difference between the
    // two is added.
    const TPoint frame{FWindow->Width() - FWindow->ClientWidth(), FWindow->Height() - FWindow->ClientHeight()};
    FWindow->SetBounds(FWindow->Left(), FWindow->Top(), right + frame.x, bottom + frame.y);
}

TComponent* TKivDesignSession::Find(const String& Name) const
{
    if (!Root())
        throw Exception(u"No form is open");
    if (SameText(Name, Root()->Name()))
        return Root();
    TComponent* found = Root()->FindComponent(Name);
    if (!found)
        throw Exception(u"There is no component \"" + Name + u"\" in " + Root()->Name());
    return found;
}

// A given name settles the page or fails. Otherwise the first selected component that has a page
// decides, and after that the form's only report. With several reports nothing is guessed and the
// script must name one.
TVekPage* TKivDesignSession::Page(const String& Name) const
{
    if (!Name.empty()) {
        TVekPage* page = PageOfComponent(Find(Name));
        if (!page)
            throw Exception(u"\"" + Name + u"\" is no report and lies on no report page");
        return page;
    }
    TDesignerSelections selection;
    // GetSelections is not const, though here it is only used to read the selection.
    const_cast<TFormDesigner&>(FDesigner).GetSelections(selection);
    for (int i = 0; i < selection.Count(); ++i)
        if (TVekPage* page = PageOfComponent(dynamic_cast<TComponent*>(selection.Items(i))))
            return page;
    std::vector<TVekReport*> reports;
    for (int i = 0; Root() && i < Root()->ComponentCount(); ++i)
        if (auto* report = dynamic_cast<TVekReport*>(Root()->Components(i)))
            reports.push_back(report);
    if (reports.empty())
        throw Exception(Root()->Name() + u" holds no report");
    if (reports.size() > 1)
        throw Exception(Root()->Name() + u" holds several reports; name the one meant");
    if (!reports.front()->Page())
        throw Exception(u"The report " + reports.front()->Name() + u" has no page");
    return reports.front()->Page();
}

void TKivDesignSession::RefuseProtected(const std::filesystem::path& Target, bool MayBeInput) const
{
    for (const std::filesystem::path& file : FProtected) {
        // Saving may go to the opened form, so the input is skipped on request; the other
        // protected files are still checked.
        if (MayBeInput && file == FInput)
            continue;
        KivToolRefuseInputAsOutput(file, Target);
    }
}

void TKivDesignSession::Snapshot(const std::filesystem::path& Png)
{
    const std::filesystem::path target = std::filesystem::absolute(Png);
    RefuseProtected(target, false);
    // Commands may have moved or resized controls, so the window is fitted and its pending
    // messages handled before its size is read for the image.
    FitWindow();
    Settle();
    GdiRasterDevice device = GdiGetScreen();
    device.Width = FWindow->Width();
    device.Height = FWindow->Height();
    // The destructor releases the image context on each way out, including the exceptions thrown
    // below.
    struct TImageDC {
        HDC DC;
        ~TImageDC()
        {
            if (DC)
                DeleteDC(DC);
        }
    } image{GdiCreateImageDC(device)};
    if (!image.DC)
        throw Exception(u"Could not make an image of the window");
    FWindow->PaintTo(image.DC, 0, 0);
    KivToolWriteBeside(target, [&](const String& temp) {
        if (!GdiWritePng(image.DC, temp))
            throw Exception(u"Could not write " + PathText(Png));
    });
    Say(u"snapshot " + PathText(Png));
}

void TKivDesignSession::Save(const std::filesystem::path& Target)
{
    const std::filesystem::path target = std::filesystem::absolute(Target);
    // Naming the form itself is asking to write over it; the script never.
    RefuseProtected(target, true);
    // Pending errors surface here, before the controls are taken out, so a failed earlier step
    // stops the save with the window intact.
    Settle();
    // The hosting window is no part of the module, so its controls are written without it as
    // parent, as they were when opened.
    const std::vector<TControl*> hosted = Unhost();
    try {
        KivToolWriteBeside(target, [&](const String& temp) { FDesigner.SaveToFile(temp); });
    } catch (...) {
        // The controls go back into the window when writing fails too, so the session remains
        // usable after the error.
        Host(hosted);
        throw;
    }
    Host(hosted);
    FLastSaved = Target;
    Settle();
    Say(u"saved " + PathText(Target));
}

// Handles pending messages, then throws the first collected error; later ones are dropped. The
// list is emptied before the throw, so the next command does not fail for an old error, and the
// message is copied first because clearing would destroy it.
void TKivDesignSession::Settle()
{
    Application()->ProcessMessages();
    if (FErrors.empty())
        return;
    const String first = FErrors.front();
    FErrors.clear();
    throw Exception(first);
}

void TKivDesignSession::Say(const String& Text)
{
    std::printf("kivdesign: %s\n", StringToUtf8(Text).c_str());
    // Flushing each line keeps progress visible at once and in order with error output, even when
    // standard output is a pipe or a file.
    std::fflush(stdout);
}
