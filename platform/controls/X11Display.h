// The X11 display back end: each shown top-level form is an X window that
// shows the form inside its frame and caption (the window manager draws
// those), painted through the platform's raster device contexts into a back
// image and put on the window through a Cairo Xlib surface, so a window
// shows exactly the pixels the headless back end paints. The display's
// events become the platform's messages: exposure, size, the window
// manager's close, focus, mouse (with double clicks and the wheel), keys
// (virtual keys with typed text), the CLIPBOARD selection, and the waiting
// of modal loops and the application's loop. A lost connection ends the
// program with a message; X errors are caught and counted.
#pragma once

#include <memory>

#include "platform/controls/DisplayBackEnd.h"

class TCustomForm;

// Opens the display (an empty name: DISPLAY); EDisplayError when it cannot.
std::unique_ptr<TDisplayBackEnd> OpenX11Display(const String& name);

// --- Questions for tests and diagnostics (answers 0 or nothing while another back end runs) ---
// The X window that shows the form; 0 when it has none.
unsigned long X11WindowOf(TCustomForm* form);
// Whether the form's window is mapped and has the keyboard focus.
bool X11WindowReady(TCustomForm* form);
// A round trip: everything the server sent until now is turned into messages and run.
void X11Sync();
// X errors caught since the display was opened, and the text of the last.
int X11ErrorCount();
String X11LastError();
// The connection (an Xlib Display*), for tests that make requests of their own.
void* X11Connection();
