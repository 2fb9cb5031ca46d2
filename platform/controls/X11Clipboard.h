// The clipboard's text on an X display: the process owns the CLIPBOARD
// selection while it offers text and answers other programs' requests
// (large texts in increments); otherwise it asks the owner and waits a
// bounded time for the answer.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/rtl/Strings.h"

class TX11Clipboard {
public:
    // window: an unmapped window of the process that owns the selection and receives answers.
    TX11Clipboard(Display* display, Window window);

    // Takes the selection with the text, or with nothing to offer (null).
    void Offer(const String* text, Time time);
    // True once another program has taken the selection from the process.
    bool Foreign() const { return !FOwned; }
    // The owner's text; false when there is no owner, it offers no text or does not answer in time.
    bool ReadForeign(String& text);
    // Selection events and the property changes of increments; true when the event was one.
    bool HandleEvent(const XEvent& event);

private:
    struct TOutgoing {
        Window Requestor;
        Atom Property;
        Atom Type;
        std::string Data;
        size_t Offset;
    };

    void AnswerRequest(const XSelectionRequestEvent& request);
    bool WriteTarget(Window requestor, Atom property, Atom target);
    void ContinueOutgoing(const XPropertyEvent& event);
    bool ReadTarget(Atom target, std::string& bytes, Atom& type);
    bool WaitFor(int type, Atom property, XEvent& event, int timeoutMs);
    size_t ChunkSize() const;

    Display* FDisplay;
    Window FWindow;
    Atom FClipboard, FTargets, FUtf8, FString, FText, FIncr, FProperty, FAtom;
    bool FOwned = false;
    bool FHasText = false;
    std::string FUtf8Text;
    std::vector<TOutgoing> FOutgoing;
};
