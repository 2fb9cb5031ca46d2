// Window timers: WM_TIMER posted to a window at an interval, as long as the
// message loop runs. The display back end wakes the loop when one is due.
#pragma once

#include "platform/controls/Messages.h"

// Starts (or restarts) the window's timer with this id; WM_TIMER carries the
// id in its WParam. Answers the id, or 0 for a window that does not exist.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND window, UINT_PTR id);
// Posts WM_TIMER for every timer that is due; the message loop calls it.
// Timers of windows that have gone are forgotten.
void PostDueTimers();
// Milliseconds until the next timer is due (0 when one is), -1 when none runs.
int MillisecondsToNextTimer();
