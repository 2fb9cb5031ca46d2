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

    // Whether the entry's record would be written as the same bytes: every
    // field of it, and for fonts the face names compared case-sensitively up
    // to their first zero unit (what follows it is never looked at). Recording
    // asks this of the table on every select, so these stay inline and make
    // neither byte images nor strings.
    bool FontSame(const TKivLogFont& lf) const {
        const TKivLogFont& a = LogFont;
        if (a.Color != lf.Color || a.Size != lf.Size || a.Italic != lf.Italic || a.Underline != lf.Underline ||
            a.StrikeOut != lf.StrikeOut || a.Escapement != lf.Escapement || a.Weight != lf.Weight ||
            a.CharSet != lf.CharSet || a.OutPrecision != lf.OutPrecision || a.ClipPrecision != lf.ClipPrecision ||
            a.Quality != lf.Quality || a.PitchAndFamily != lf.PitchAndFamily)
            return false;
        for (int i = 0; i < KivFaceNameUnits; ++i) {
            if (a.Name[i] != lf.Name[i]) return false;
            if (a.Name[i] == 0) break;
        }
        return true;
    }
    bool PenSame(const TKivLogPen& lp) const {
        return LogPen.Color == lp.Color && LogPen.Style == lp.Style && LogPen.Width == lp.Width &&
               LogPen.Mode == lp.Mode;
    }
    bool BrushSame(const TKivLogBrush& lb) const { return LogBrush.Color == lb.Color && LogBrush.Style == lb.Style; }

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
