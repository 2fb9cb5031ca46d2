// Putting decoded 32-bit pixels on a device context, stretched into a
// rectangle, opaque or with their transparent pixels left out.
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Geometry.h"

// pixels: width x height values, rows top first, 0xAARRGGBB. With
// `transparent`, pixels of alpha below one half leave the device alone (a mask
// pass and a paint pass, as the device has no alpha blending); the others are
// drawn opaque.
void DrawPixels(HDC dc, const TRect& rect, const uint32_t* pixels, int width, int height, bool transparent,
                DWORD rop = SRCCOPY);

// The header of a 32-bit top-down DIB of the given size.
BITMAPINFO TopDownDibInfo(int width, int height);
