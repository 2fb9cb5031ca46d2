// Records lent to a window for the length of one sent message. Rich-edit
// messages carry a record's address (a format range, a text-length request,
// an input stream); the control reads an address only while its sender has
// lent it, with the record's own type, so a stale or made-up number in a
// message is never followed.
#pragma once

#include "platform/controls/Messages.h"
#include "platform/textctl/RichEditTypes.h"

enum class TLentKind { FormatRange, TextLengthRequest, EditStream };

// Lends the record from construction to destruction.
class TLentRecord {
public:
    TLentRecord(void* record, TLentKind kind);
    ~TLentRecord();
    TLentRecord(const TLentRecord&) = delete;
    TLentRecord& operator=(const TLentRecord&) = delete;
    LPARAM Param() const { return reinterpret_cast<LPARAM>(FRecord); }

private:
    void* FRecord;
    TLentKind FKind;
};

// The record behind a message parameter, or null when it is not lent as that kind.
void* FindLentRecord(uintptr_t param, TLentKind kind);

// Sending the rich-edit messages with their records lent for the call.
// A null range asks EM_FORMATRANGE to clear the format cache.
LRESULT SendFormatRange(HWND window, bool render, FORMATRANGE* range);
LRESULT SendGetTextLengthEx(HWND window, DWORD flags, UINT codePage = 0);
LRESULT SendStreamIn(HWND window, UINT format, EDITSTREAM& stream);
