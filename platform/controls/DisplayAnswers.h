// The person at a display answers: message boxes, the file-name dialogs and
// the printer choice are real modal forms, and a modal form is left to them.
#pragma once

#include "platform/controls/Application.h"

class TDisplayAnswers : public TAnswerProvider {
public:
    int MessageBox(const String& text, const String& caption, UINT flags) override;
    bool ExecuteDialog(TCommonDialog* dialog) override;
    bool PrinterSetup(TPrinter& printer) override;
};
