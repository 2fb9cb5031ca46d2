/*
 * Exchanges text with other programs through the CLIPBOARD selection. Offered text is held as
 * UTF-8 and written on request into a property of the asking window; a text above the chunk size
 * goes out in pieces, each triggered by the deletion of the one before. For reading, the owner is
 * asked first for UTF-8 and then for Latin-1, and answers into a property of this object's own
 * window. Sending is driven by HandleEvent and so depends on the event loop, while reading blocks
 * in WaitFor and leaves unrelated events queued.
 */
#include "platform/controls/X11Clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

// How long a program that owns the clipboard has to answer, before reading gives up.
constexpr int AnswerTimeoutMs = 3000;

// Drops a carriage return only directly before a line feed: "a\r\nb" becomes "a\nb", while a lone
// one, or one at the very end, stays.
std::string WithoutCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// Each UTF-16 unit above 0xFF becomes one question mark, so a character stored as a surrogate pair
// becomes two.
std::string Utf8ToLatin1(const std::string& utf8)
{
    const String text = Utf8ToString(utf8);
    std::string out;
    for (char16_t c : text)
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

String Latin1ToString(const std::string& bytes)
{
    String out;
    // The unsigned type matters: where plain char is signed, byte 0xE9 would be negative and widen
    // to 0xFFE9 instead of 0x00E9.
    for (unsigned char c : bytes)
        out += static_cast<char16_t>(c);
    return out;
}

}  // namespace

TX11Clipboard::TX11Clipboard(Display* display, Window window) : FDisplay(display), FWindow(window)
{
    FClipboard = XInternAtom(display, "CLIPBOARD", False);
    FTargets = XInternAtom(display, "TARGETS", False);
    FUtf8 = XInternAtom(display, "UTF8_STRING", False);
    FString = XA_STRING;
    FText = XInternAtom(display, "TEXT", False);
    FIncr = XInternAtom(display, "INCR", False);
    FProperty = XInternAtom(display, "KIV_CLIPBOARD", False);
    FAtom = XA_ATOM;
}

size_t TX11Clipboard::ChunkSize() const
{
    // Zero means that the server has no extended requests, and the ordinary limit applies. Both
    // limits count units of four bytes: 65535 units give 262140 - 1024 = 261116 bytes, just under
    // the upper bound.
    long units = XExtendedMaxRequestSize(FDisplay);
    if (units <= 0)
        units = XMaxRequestSize(FDisplay);
    // Room for the request's own header; a quarter of a megabyte is plenty per step.
    return static_cast<size_t>(std::clamp<long>(units * 4 - 1024, 4096, 256 * 1024));
}

void TX11Clipboard::Offer(const String* text, Time time)
{
    // A null text still takes the selection, so the previous owner's text is no longer on offer;
    // requests for text are then refused and only the list of targets is answered.
    FHasText = text != nullptr;
    FUtf8Text = text ? WithoutCarriageReturns(StringToUtf8(*text)) : std::string();
    XSetSelectionOwner(FDisplay, FClipboard, FWindow, time);
    // The server may ignore the request, for instance when the time is older than the last change
    // of owner, so ownership is asked back rather than assumed.
    FOwned = XGetSelectionOwner(FDisplay, FClipboard) == FWindow;
}

bool TX11Clipboard::HandleEvent(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        AnswerRequest(event.xselectionrequest);
        return true;
    case SelectionClear:
        // Transfers in FOutgoing are left alone: each carries its own copy of the data and can
        // finish after the selection is lost.
        if (event.xselectionclear.window == FWindow && event.xselectionclear.selection == FClipboard) {
            FOwned = false;
            FHasText = false;
            FUtf8Text.clear();
        }
        return true;
    case PropertyNotify:
        // Deletions on other windows drive outgoing pieces. Changes on the own window belong to
        // reading, where WaitFor picks them up.
        if (event.xproperty.window != FWindow && event.xproperty.state == PropertyDelete) {
            ContinueOutgoing(event.xproperty);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TX11Clipboard::AnswerRequest(const XSelectionRequestEvent& request)
{
    // Clients from before the current conventions name no property: the target stands in.
    const Atom property = request.property != None ? request.property : request.target;
    const bool answered = request.selection == FClipboard && FOwned &&
                          WriteTarget(request.requestor, property, request.target);
    // Sent after WriteTarget, because the requestor reads the property as soon as it gets this
    // notice. A property of None tells it that the request was refused.
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = FDisplay;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(FDisplay, request.requestor, False, NoEventMask, &reply);
    XFlush(FDisplay);
}

bool TX11Clipboard::WriteTarget(Window requestor, Atom property, Atom target)
{
    if (target == FTargets) {
        std::vector<Atom> targets{FTargets};
        if (FHasText)
            targets.insert(targets.end(), {FUtf8, FString, FText});
        // Xlib takes items of format 32 as an array of longs, whatever their size on the wire.
        // Atom is an unsigned long, so the vector can be passed as it is.
        XChangeProperty(FDisplay, requestor, property, FAtom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        return true;
    }
    if (!FHasText || (target != FUtf8 && target != FString && target != FText))
        return false;
    // TEXT leaves the encoding to the owner, so it is answered as UTF-8 and labelled with that
    // type.
    const Atom type = target == FString ? FString : FUtf8;
    std::string data = target == FString ? Utf8ToLatin1(FUtf8Text) : FUtf8Text;
    if (data.size() <= ChunkSize()) {
        XChangeProperty(FDisplay, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        return true;
    }
    // Too big for one request: the requestor deletes the property after each piece.
    std::erase_if(FOutgoing, [&](const TOutgoing& o) { return o.Requestor == requestor && o.Property == property; });
    // Selected before the INCR marker is written; otherwise a quick requestor could delete the
    // marker unnoticed and the first piece would never be sent.
    XSelectInput(FDisplay, requestor, PropertyChangeMask);
    const long size = static_cast<long>(std::min<size_t>(data.size(), LONG_MAX));
    XChangeProperty(FDisplay, requestor, property, FIncr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    FOutgoing.push_back(TOutgoing{requestor, property, type, std::move(data), 0});
    return true;
}

void TX11Clipboard::ContinueOutgoing(const XPropertyEvent& event)
{
    auto it = std::find_if(FOutgoing.begin(), FOutgoing.end(),
                           [&](const TOutgoing& o) { return o.Requestor == event.window && o.Property == event.atom; });
    if (it == FOutgoing.end())
        return;
    // With chunks of 262144 bytes, a text of 600000 goes out as 262144, 262144, 75712 and finally
    // 0 bytes.
    const size_t n = std::min(ChunkSize(), it->Data.size() - it->Offset);
    XChangeProperty(FDisplay, it->Requestor, it->Property, it->Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->Data.data() + it->Offset), static_cast<int>(n));
    it->Offset += n;
    // The empty piece written last tells the requestor that the text is complete.
    if (n == 0) {
        XSelectInput(FDisplay, it->Requestor, NoEventMask);
        FOutgoing.erase(it);
    }
    XFlush(FDisplay);
}

// Takes the first matching event out of the queue and leaves the others in their order for the
// event loop. A timeout of 0 makes one check without waiting.
bool TX11Clipboard::WaitFor(int type, Atom property, XEvent& event, int timeoutMs)
{
    struct TWanted {
        int Type;
        Window Target;
        Atom Property;
    } wanted{type, FWindow, property};
    auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* w = reinterpret_cast<const TWanted*>(arg);
        if (e->type != w->Type)
            return False;
        if (e->type == SelectionNotify)
            return e->xselection.requestor == w->Target ? True : False;
        return e->xproperty.window == w->Target && e->xproperty.atom == w->Property && e->xproperty.state == PropertyNewValue
                   ? True
                   : False;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(FDisplay);
    for (;;) {
        if (XCheckIfEvent(FDisplay, &event, matches, reinterpret_cast<XPointer>(&wanted)))
            return true;
        // Worked out anew each round, since unrelated events also wake the poll and must not
        // extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
        // Reads whatever arrived into the queue without waiting.
        XEventsQueued(FDisplay, QueuedAfterReading);
    }
}

bool TX11Clipboard::ReadTarget(Atom target, std::string& bytes, Atom& type)
{
    // Removes what an earlier read may have left, so that it cannot be taken for the new answer.
    XDeleteProperty(FDisplay, FWindow, FProperty);
    XConvertSelection(FDisplay, FClipboard, target, FProperty, FWindow, CurrentTime);
    XEvent event;
    if (!WaitFor(SelectionNotify, None, event, AnswerTimeoutMs) || event.xselection.property == None)
        return false;
    // The owner wrote the answer before telling: the news of that write is old by now.
    while (WaitFor(PropertyNotify, FProperty, event, 0)) {
    }
    auto readProperty = [&](std::string& into, Atom& actualType) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // True deletes the property once it is read to the end, which in an increment transfer
        // asks the owner for the next piece. The length counts units of four bytes, hence the
        // division.
        if (XGetWindowProperty(FDisplay, FWindow, FProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &actualType, &format,
                               &count, &after, &data) != Success)
            return false;
        if (data) {
            if (format == 8)
                into.append(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return true;
    };
    if (!readProperty(bytes, type))
        return false;
    if (type != FIncr)
        return true;
    // An increment transfer: each new piece is read (and so deleted) until an empty one.
    bytes.clear();
    for (;;) {
        // The timeout starts afresh for each piece, so a long transfer may take longer in all as
        // long as the owner keeps answering.
        if (!WaitFor(PropertyNotify, FProperty, event, AnswerTimeoutMs))
            return false;
        std::string piece;
        Atom pieceType = None;
        if (!readProperty(piece, pieceType))
            return false;
        if (piece.empty())
            return true;
        // The first answer carried only the INCR marker; the pieces carry the real type, which
        // ReadForeign compares with what it asked for.
        type = pieceType;
        bytes += piece;
    }
}

bool TX11Clipboard::ReadForeign(String& text)
{
    // A request to this process itself could not be answered here, because the reply comes from
    // HandleEvent, which does not run while WaitFor blocks.
    if (FOwned)
        return false;
    if (XGetSelectionOwner(FDisplay, FClipboard) == None)
        return false;
    std::string bytes;
    Atom type = None;
    if (ReadTarget(FUtf8, bytes, type) && type == FUtf8) {
        text = Utf8ToString(bytes);
        return true;
    }
    bytes.clear();
    if (ReadTarget(FString, bytes, type) && type == FString) {
        text = Latin1ToString(bytes);
        return true;
    }
    return false;
}
