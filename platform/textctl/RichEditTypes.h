// The rich-edit control's message numbers and the records its messages
// carry: character ranges, format ranges and text-length requests. Values
// are the framework's, since callers compare and store them.
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"

constexpr UINT EM_GETTEXTLENGTHEX = 0x0400 + 95;  // WM_USER + 95
constexpr UINT EM_FORMATRANGE = 0x0400 + 57;      // WM_USER + 57
constexpr UINT EM_STREAMIN = 0x0400 + 73;         // WM_USER + 73
constexpr UINT EM_EXLIMITTEXT = 0x0400 + 53;      // WM_USER + 53

// EM_GETTEXTLENGTHEX flags.
constexpr DWORD GTL_DEFAULT = 0;
constexpr DWORD GTL_USECRLF = 1;  // a paragraph mark counts as CR LF
constexpr DWORD GTL_PRECISE = 2;
constexpr DWORD GTL_CLOSE = 4;
constexpr DWORD GTL_NUMCHARS = 8;
constexpr DWORD GTL_NUMBYTES = 16;

// EM_STREAMIN formats.
constexpr UINT SF_TEXT = 0x0001;
constexpr UINT SF_RTF = 0x0002;
constexpr UINT SF_UNICODE = 0x0010;

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;  // -1: to the end of the text
};

// A request to lay out (and draw) a range of the text. Rectangles are in
// twips; hdc is drawn on, hdcTarget measured with.
struct FORMATRANGE {
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    RECT rc;
    RECT rcPage;
    CHARRANGE chrg;
};

struct GETTEXTLENGTHEX {
    DWORD flags = GTL_DEFAULT;
    UINT codepage = 0;
};

// EM_STREAMIN's record: the control asks the callback for bytes until it
// answers 0 bytes or a non-zero error.
using EDITSTREAMCALLBACK = DWORD (*)(uintptr_t cookie, BYTE* buffer, LONG count, LONG* transferred);
struct EDITSTREAM {
    uintptr_t dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};
