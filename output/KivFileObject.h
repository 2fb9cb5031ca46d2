// One entry of a page file's object table: a font, pen or brush kept once and
// selected by index, with the device objects it makes while a page plays.
#pragma once

#include <memory>

#include "output/KivFileFormat.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Streams.h"

class TFont;
class TPen;
class TBrush;

class TKivKivFileObject {
public:
    TKivKivFileObject();
    virtual ~TKivKivFileObject();
    TKivKivFileObject(const TKivKivFileObject&) = delete;
    TKivKivFileObject& operator=(const TKivKivFileObject&) = delete;

    TKivKivFileObjectTypes ObjectType = kotNone;
    std::unique_ptr<TPen> Pen;
    std::unique_ptr<TBrush> Brush;
    std::unique_ptr<TFont> Font;
    HFONT SelectFont = nullptr;
    HBRUSH SelectBrush = nullptr;
    HPEN SelectPen = nullptr;
    TKivLogPen LogPen;
    TKivLogBrush LogBrush;
    TKivLogFont LogFont;

    // Everything but the face name byte for byte, and the names compared
    // case-sensitively up to their first zero unit.
    bool FontSame(const TKivLogFont& lf) const;
    bool PenSame(const TKivLogPen& lp) const;
    bool BrushSame(const TKivLogBrush& lb) const;

    // The file form: kind code and record; an entry of kind kotNone writes nothing.
    void Write(TStream& Str) const;
    // Reads a kind code and its record (fonts of files before version 5 are
    // single-byte). An unknown code reads nothing more and leaves kotNone.
    // EKivFileError when the record does not fit in what remains.
    void Read(TStream& Str, float Version);

    // Makes the platform object and device object of the entry's kind for a
    // device of vertical resolution PixelsPerInchY, each only when missing.
    void CreateObject(int PixelsPerInchY);
    // Frees them, so that the next CreateObject makes them again.
    void DeleteObject();
};
