// Routines shared by the viewer and the report's status window: the
// three-way abort question and printing a page file without a window.
#pragma once

#include "platform/rtl/Strings.h"

// Asks whether to discard the report (IDYES, 6), keep what was printed
// (IDNO, 7) or go on (IDCANCEL, 2), and answers the button pressed.
int KivAskAbort();

// Prints every page of the named page file on the current printer.
void KivFilePrint(const String& FileName);
