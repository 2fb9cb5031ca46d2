// Graphic data stored behind a 32-bit length, as bitmaps and JPEG pictures
// keep theirs in form files.
#pragma once

#include "platform/rtl/Streams.h"

class TGraphic;

// Reads the length (EInvalidGraphic when it exceeds what is left), loads
// the graphic from exactly that many bytes and moves the stream past them.
void ReadLengthPrefixed(TStream& stream, TGraphic& graphic);
// Writes the length of the graphic's saved bytes, then the bytes.
void WriteLengthPrefixed(TStream& stream, TGraphic& graphic);
