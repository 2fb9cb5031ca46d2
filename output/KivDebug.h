// Debug status lines for an application that debugs its report: lines go
// into a plain window while the debug switch is on, timed lines carry the
// elapsed and the current time, and double-clicking the list saves it.
#pragma once

#include "platform/classes/Component.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TStatList : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TStatList(TComponent* Owner);
    ~TStatList() override;

    TListBox* MyList = nullptr;
    TForm* MyForm = nullptr;

    void CreateForm();
    void ShowStatus(const String& Text);
    // The list box's double-click: writes its lines to a file the user picks.
    void SaveToLog(TObject* Sender);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

// Shows Text in the status window while the switch is on.
void DebugStatus(const String& Text);
// Two lines: the time since the previous timed line, then the time and Text.
void DebugTime(const String& Text);
// The next DebugTime shows an elapsed time of zero.
void ResetTime();
void EnableKivDebug();
void DisableKivDebug();
// Flips the switch and answers its new state.
bool ToggleKivDebug();
bool IsDebugEnabled();
// The status list, none until the first line is shown.
TStatList* KivDebugStatusList();

// What the library's start-up does for the debug lines: no status list yet,
// the switch on exactly when the environment's KIVDEBUG is "YES" in any case.
void KivDebugStartup();
