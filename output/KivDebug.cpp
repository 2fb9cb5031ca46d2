/*
 * Shows debug lines in a list window that is created with the first line while the switch is on.
 * DebugTime passes its lines to DebugStatus, which creates the one TStatList under the application
 * object and lets it add them to its list box. The form may be freed before the TStatList, so
 * Notification clears the pointers and ShowStatus builds a new window when needed.
 */
#include "output/KivDebug.h"

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Environment.h"

namespace {
bool GDebugOn = false;
// Zero means that no timed line has set a reference yet.
TDateTime GReferenceTime = 0;
TStatList* GStatList = nullptr;
}  // namespace

TClass TStatList::StaticClass() { return DefineClass<TStatList, TComponent>(u"TStatList"); }

TStatList::TStatList(TComponent* Owner) : TComponent(Owner) { CreateForm(); }

TStatList::~TStatList()
{
    if (MyForm) {
        TForm* form = MyForm;
        // The notification is withdrawn and the members are cleared before the form is freed, so
        // its destruction cannot call back into this half-destroyed object.
        form->RemoveFreeNotification(this);
        MyForm = nullptr;
        MyList = nullptr;
        ForceFreeComponent(form);
    }
    // Lets the next DebugStatus create a new list instead of using a dangling pointer.
    if (GStatList == this)
        GStatList = nullptr;
}

void TStatList::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == MyForm) {
        MyForm = nullptr;
        // The list box is owned by the form and goes with it.
        MyList = nullptr;
    }
}

void TStatList::CreateForm()
{
    MyForm = new TForm(nullptr);
    MyForm->SetName(u"KivDebugForm");
    MyForm->FreeNotification(this);
    MyList = new TListBox(MyForm);
    MyList->SetName(u"KivDebugList");
    MyList->SetParent(MyForm);
    MyList->SetAlign(alClient);
    MyList->OnDblClick = [this](TObject* s) { SaveToLog(s); };
    MyForm->Show();
}

void TStatList::ShowStatus(const String& Text)
{
    if (!MyForm)
        CreateForm();
    MyForm->SetVisible(true);
    MyList->Items()->Add(Text);
    // Paints at once, so the line shows even while the caller is busy and handles no messages.
    MyForm->Repaint();
}

void TStatList::SaveToLog(TObject* Sender)
{
    const TKivFreeOnExit<TSaveDialog> dialog(new TSaveDialog(nullptr));
    if (!dialog->Execute())
        return;
    if (auto* list = dynamic_cast<TCustomListBox*>(Sender))
        list->Items()->SaveToFile(dialog->FileName());
}

void DebugStatus(const String& Text)
{
    if (!GDebugOn)
        return;
    if (!GStatList)
        GStatList = new TStatList(Application());
    GStatList->ShowStatus(Text);
}

void DebugTime(const String& Text)
{
    const TDateTime now = Now();
    if (GReferenceTime == 0)
        GReferenceTime = now;
    DebugStatus(u"   Elapsed: " + FormatDateTime(u"hh:nn:ss:zzz", now - GReferenceTime));
    DebugStatus(FormatDateTime(u"hh:nn:ss:zzz", now) + u"   " + Text);
    // The reference moves on even while the switch is off, since only DebugStatus tests it.
    GReferenceTime = now;
}

void ResetTime() { GReferenceTime = 0; }

void EnableKivDebug() { GDebugOn = true; }

void DisableKivDebug() { GDebugOn = false; }

bool ToggleKivDebug()
{
    GDebugOn = !GDebugOn;
    return GDebugOn;
}

bool IsDebugEnabled() { return GDebugOn; }

TStatList* KivDebugStatusList() { return GStatList; }

void KivDebugStartup()
{
    GStatList = nullptr;
    GDebugOn = UpperCase(GetEnvironmentVariable(u"KIVDEBUG")) == u"YES";
    ResetTime();
}
