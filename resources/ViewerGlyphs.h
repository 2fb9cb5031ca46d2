// Our own pictures for the viewer's tool-bar buttons, kept as plain data:
// each picture is rows of letters, one letter to a pixel, the letters looked
// up in a small palette; '.' is a clear pixel.
#pragma once

#include <cstdint>
#include <span>

enum class TViewerGlyphKind { Open, Save, Print, FirstPage, PreviousPage, NextPage, LastPage, Stop };

struct TViewerGlyph {
    int Width;
    int Height;
    // Height rows, each Width letters long.
    std::span<const char* const> Rows;
};

struct TViewerGlyphInk {
    char Letter;
    uint32_t Rgb;  // 0xRRGGBB
};

// The clear letter: such pixels show what lies under the picture.
inline constexpr char ViewerGlyphClear = '.';

const TViewerGlyph& ViewerGlyph(TViewerGlyphKind Kind);
// Every letter a picture may use apart from the clear one.
std::span<const TViewerGlyphInk> ViewerGlyphPalette();
