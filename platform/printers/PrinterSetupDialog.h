// The printer-setup dialog. Until the forms layer shows a real one, Execute
// asks a hook installed by the application (or a test) to act as the user:
// the hook may change the current printer and its device mode and answers
// whether the user confirmed.
#pragma once

#include <functional>

#include "platform/classes/Component.h"

class TPrinter;

using TPrinterSetupHook = std::function<bool(TPrinter& printer)>;

// Answers the hook it replaced; an empty hook makes Execute answer false.
TPrinterSetupHook SetPrinterSetupHook(TPrinterSetupHook hook);

class TPrinterSetupDialog : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}

    // True when the user confirmed; the printer object then holds the choice.
    virtual bool Execute();
};
