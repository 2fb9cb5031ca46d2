// Codes of the spooler that the device-context layer does not define itself:
// the capability queries, paper bins and the paper numbers beyond the common
// ones. Values are the framework's, because device modes and page files store
// them.
#pragma once

#include "platform/gdi/GdiTypes.h"

// --- Capability queries -------------------------------------------------------
constexpr WORD DC_FIELDS = 1;
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_BINS = 6;
constexpr WORD DC_DUPLEX = 7;
constexpr WORD DC_SIZE = 8;
constexpr WORD DC_EXTRA = 9;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_ENUMRESOLUTIONS = 13;
constexpr WORD DC_PAPERNAMES = 16;
constexpr WORD DC_ORIENTATION = 17;
constexpr WORD DC_COPIES = 18;
constexpr WORD DC_COLLATE = 22;
constexpr WORD DC_COLORDEVICE = 32;

// Fixed widths of the name arrays the name queries fill, in UTF-16 units.
constexpr int CCHPAPERNAME = 64;
constexpr int CCHBINNAME = 24;

// --- Paper bins -----------------------------------------------------------------
constexpr int16_t DMBIN_UPPER = 1;
constexpr int16_t DMBIN_ONLYONE = 1;
constexpr int16_t DMBIN_LOWER = 2;
constexpr int16_t DMBIN_MIDDLE = 3;
constexpr int16_t DMBIN_MANUAL = 4;
constexpr int16_t DMBIN_ENVELOPE = 5;
constexpr int16_t DMBIN_ENVMANUAL = 6;
constexpr int16_t DMBIN_AUTO = 7;
constexpr int16_t DMBIN_TRACTOR = 8;
constexpr int16_t DMBIN_SMALLFMT = 9;
constexpr int16_t DMBIN_LARGEFMT = 10;
constexpr int16_t DMBIN_LARGECAPACITY = 11;
constexpr int16_t DMBIN_CASSETTE = 14;
constexpr int16_t DMBIN_FORMSOURCE = 15;
constexpr int16_t DMBIN_USER = 256;

// --- Papers not named by the device-context layer -------------------------------
constexpr int16_t DMPAPER_LETTERSMALL = 2;
constexpr int16_t DMPAPER_STATEMENT = 6;
constexpr int16_t DMPAPER_A4SMALL = 10;
constexpr int16_t DMPAPER_B4 = 12;
constexpr int16_t DMPAPER_FOLIO = 14;
constexpr int16_t DMPAPER_QUARTO = 15;
constexpr int16_t DMPAPER_10X14 = 16;
constexpr int16_t DMPAPER_11X17 = 17;
constexpr int16_t DMPAPER_NOTE = 18;
constexpr int16_t DMPAPER_ENV_10 = 20;
constexpr int16_t DMPAPER_ENV_DL = 27;
constexpr int16_t DMPAPER_ENV_C5 = 28;
constexpr int16_t DMPAPER_A2 = 66;
constexpr int16_t DMPAPER_A6 = 70;
