// The spooler's capability query of a printer named by device (and port).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/printers/PrinterConsts.h"

// With output null, the number of entries the query has (or its value, for
// DC_COPIES, DC_DUPLEX, DC_COLLATE, DC_COLORDEVICE, DC_ORIENTATION, DC_SIZE,
// DC_EXTRA, DC_FIELDS); otherwise that many entries are written to output:
//   DC_PAPERS          WORD per paper
//   DC_PAPERSIZE       POINT per paper, tenths of a millimetre, portrait
//   DC_PAPERNAMES      CCHPAPERNAME (64) WCHARs per paper, zero-padded; a full
//                      64-character name has no zero
//   DC_BINS            WORD per bin
//   DC_BINNAMES        CCHBINNAME (24) WCHARs per bin, as the paper names
//   DC_ENUMRESOLUTIONS two LONGs (x, y dots per inch) per resolution
// The caller sizes output from the count. -1 for an unknown printer or query.
// A printer that cannot answer raises EPrinter. The device mode is not needed.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, void* output, const DEVMODEW* devMode);
