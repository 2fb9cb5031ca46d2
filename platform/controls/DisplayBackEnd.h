// The display the application's windows appear on. Two back ends stand
// behind one window model: headless (windows paint into pictures, nothing
// arrives from outside; the default) and X11 (each shown form is a real
// window, the display's events become the platform's messages). A program
// picks one with SelectDisplay; everything else reaches it only through
// CurrentDisplay(), so nothing above the controls layer knows which one runs.
#pragma once

#include <memory>

#include "platform/controls/Messages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

class TAnswerProvider;
class TControl;
class TWinControl;

enum class TDisplayKind { Headless, X11 };

// A display that was asked for cannot be opened.
KIV_DECLARE_EXCEPTION(EDisplayError, Exception);

// What every back end answers. The headless back end is this class as it stands.
class TDisplayBackEnd {
public:
    virtual ~TDisplayBackEnd() = default;

    virtual TDisplayKind Kind() const { return TDisplayKind::Headless; }
    // Whether a person can answer a window (modal loops then wait for them).
    virtual bool Interactive() const { return false; }
    // A name for messages: "headless" or the display's name.
    virtual String Name() const { return u"headless"; }

    // Reads what the display has sent, without waiting, and turns it into messages.
    virtual void PumpEvents() {}
    // Waits until the display sends something or timeoutMs pass (negative: no
    // limit); false when nothing can ever arrive.
    virtual bool WaitForEvents(int timeoutMs) { return false; }
    // After the queue ran: shown forms get their windows, moved and resized
    // ones follow, and what was invalidated is painted.
    virtual void Refresh() {}
    // A control's looks changed (Invalidate). The display keeps its own note,
    // since a picture taken with PaintTo in between clears the control's.
    virtual void ControlInvalidated(const TControl* control) {}
    // Paints a windowed control on the display now (Update, Repaint); false
    // when this back end has nowhere to show it.
    virtual bool PaintControl(TWinControl* control) { return false; }
    // GetDC on a window outside painting: a context on what the display
    // shows, or null for a scratch image. ReturnWindowDC answers true for its own.
    virtual HDC BorrowWindowDC(HWND window) { return nullptr; }
    virtual bool ReturnWindowDC(HWND window, HDC dc) { return false; }

    // The process set the clipboard: the display offers the text (null: none) to other programs.
    virtual void ClipboardChanged(const String* text) {}
    // Another program has taken the clipboard since the process last set it.
    virtual bool ClipboardIsForeign() { return false; }
    // The foreign clipboard's text; false when it offers none.
    virtual bool ForeignClipboardText(String& text) { return false; }

    // Who answers modal forms and message boxes when no provider is installed:
    // null for the application's scripted default.
    virtual TAnswerProvider* UserAnswers() { return nullptr; }
};

// The back end in use; headless until a program selects another.
TDisplayBackEnd& CurrentDisplay();

enum class TDisplayChoice {
    Automatic,  // the display named by DISPLAY when it is set and answers, headless otherwise
    Headless,
    X11,        // the display named by DISPLAY (or displayName); EDisplayError when it cannot be opened
};

// The one call a program makes to choose where its windows appear, before it
// shows any. Answers the kind chosen. Windows already shown on a previous
// display are not carried over.
TDisplayKind SelectDisplay(TDisplayChoice choice = TDisplayChoice::Automatic, const String& displayName = String());

// Puts a back end in place directly (tests); null goes back to headless.
void SetDisplayBackEnd(std::unique_ptr<TDisplayBackEnd> backEnd);
