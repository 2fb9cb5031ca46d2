/*
 * Turns the font, pen and brush entries of a page file's object table into bytes and back, and
 * makes the device objects that playback selects. Read sets ObjectType from the kind code, and
 * Write, CreateObject and DeleteObject choose their branch by it. CreateObject builds two forms
 * from the stored record: a platform object and a raw handle for SelectObject. The entry owns the
 * raw handles, while the record itself outlives them, so DeleteObject followed by CreateObject can
 * remake both for another resolution.
 */
#include "output/KivFileObject.h"

#include "output/KivBytes.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/Numbers.h"

namespace {

// Raises on a short read, so a partly filled buffer is never unpacked.
void ReadEntryBytes(TStream& Str, uint8_t* buffer, size_t count) {
    if (Str.Read(buffer, static_cast<int64_t>(count)) != static_cast<int64_t>(count))
        KivFileDamaged(u"an object-table entry runs past the end of the file");
}

// Files store the ordinals of the platform's style enumerations; an ordinal
// this platform does not have falls back to the plain style.
TPenStyle PenStyleOf(uint8_t ordinal) { return ordinal <= psInsideFrame ? static_cast<TPenStyle>(ordinal) : psSolid; }
// The ordinal is unsigned, so only the upper end needs a test. An unknown mode becomes pmCopy,
// which simply draws in the pen's colour.
TPenMode PenModeOf(uint8_t ordinal) { return ordinal <= pmNotXor ? static_cast<TPenMode>(ordinal) : pmCopy; }
TBrushStyle BrushStyleOf(uint8_t ordinal) {
    return ordinal <= bsDiagCross ? static_cast<TBrushStyle>(ordinal) : bsSolid;
}

// Heavier than medium counts as bold for the platform font object; the
// device font keeps the exact weight.
constexpr uint16_t KivBoldWeight = 600;

}  // namespace

// Defined here and not in the header, where TFont, TPen and TBrush are only declared: the
// unique_ptr members need the complete types to delete them.
TKivKivFileObject::TKivKivFileObject() = default;

// Frees handles that no DeleteObject call has released. The leading :: picks the GDI function over
// the member of the same name.
TKivKivFileObject::~TKivKivFileObject() {
    if (SelectFont) ::DeleteObject(SelectFont);
    if (SelectBrush) ::DeleteObject(SelectBrush);
    if (SelectPen) ::DeleteObject(SelectPen);
}

// Always writes the current form, so with its kind code a font takes 84 bytes, a pen 10 and a
// brush 7.
void TKivKivFileObject::Write(TStream& Str) const {
    switch (ObjectType) {
    case kotFont: {
        Str.WriteUInt16(KivFileObjectFont);
        const auto b = KivPackLogFont(LogFont);
        Str.WriteBuffer(b.data(), b.size());
        break;
    }
    case kotPen: {
        Str.WriteUInt16(KivFileObjectPen);
        const auto b = KivPackLogPen(LogPen);
        Str.WriteBuffer(b.data(), b.size());
        break;
    }
    case kotBrush: {
        Str.WriteUInt16(KivFileObjectBrush);
        const auto b = KivPackLogBrush(LogBrush);
        Str.WriteBuffer(b.data(), b.size());
        break;
    }
    case kotNone: break;
    }
}

void TKivKivFileObject::Read(TStream& Str, float Version) {
    uint8_t kindBytes[2];
    ReadEntryBytes(Str, kindBytes, 2);
    const uint16_t kind = KivGetU16(kindBytes);
    // Sized for the largest record, the 82-byte font; the others need 50, 8 and 5 bytes.
    uint8_t buffer[KivLogFontSize];
    switch (kind) {
    case KivFileObjectFont:
        // Both forms share 18 fixed bytes. The face name adds 32 single bytes before version 5 and
        // 32 two-byte units from then on.
        if (Version < KivFileVersion) {
            ReadEntryBytes(Str, buffer, KivAnsiLogFontSize);
            LogFont = KivUnpackAnsiLogFont(buffer);
        } else {
            ReadEntryBytes(Str, buffer, KivLogFontSize);
            LogFont = KivUnpackLogFont(buffer);
        }
        ObjectType = kotFont;
        break;
    case KivFileObjectPen:
        ReadEntryBytes(Str, buffer, KivLogPenSize);
        LogPen = KivUnpackLogPen(buffer);
        ObjectType = kotPen;
        break;
    case KivFileObjectBrush:
        ReadEntryBytes(Str, buffer, KivLogBrushSize);
        LogBrush = KivUnpackLogBrush(buffer);
        ObjectType = kotBrush;
        break;
    default:
        // Nothing tells how long an unknown record is, so it cannot be skipped. CheckSavable later
        // refuses to save a table with such an entry.
        ObjectType = kotNone;
        break;
    }
}

// Returns early when the platform object exists, so the resolution of the first call holds until
// DeleteObject. PlayPage frees all entries after a page, which lets the next page use another zoom
// or device.
void TKivKivFileObject::CreateObject(int PixelsPerInchY) {
    switch (ObjectType) {
    case kotFont: {
        if (Font) return;
        LOGFONTW lf{};
        // Points to pixels at 72 points per inch: size 12 at 600 per inch gives -100. The minus
        // sign asks GDI for the height of the characters, not of the whole line cell.
        const int height = -MulDiv(LogFont.Size, PixelsPerInchY, 72);
        lf.lfHeight = height;
        lf.lfWidth = 0;
        // The file keeps the angle in an unsigned 16-bit field; negative angles
        // come back through the signed reading.
        lf.lfEscapement = static_cast<int16_t>(LogFont.Escapement);
        lf.lfOrientation = 0;
        lf.lfWeight = LogFont.Weight;
        lf.lfItalic = LogFont.Italic;
        lf.lfUnderline = LogFont.Underline;
        lf.lfStrikeOut = LogFont.StrikeOut;
        lf.lfCharSet = LogFont.CharSet;
        lf.lfOutPrecision = LogFont.OutPrecision;
        lf.lfClipPrecision = LogFont.ClipPrecision;
        lf.lfQuality = LogFont.Quality;
        lf.lfPitchAndFamily = LogFont.PitchAndFamily;
        for (int i = 0; i < KivFaceNameUnits && i < LF_FACESIZE; ++i) lf.lfFaceName[i] = LogFont.Name[i];
        // A name from a file may fill all 32 units without a closing zero, which GDI needs.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        if (!SelectFont) SelectFont = CreateFontIndirectW(&lf);
        auto font = std::make_unique<TFont>();
        // A second font from the same description, so that the TFont and SelectFont do not share
        // one handle and can be freed separately.
        font->SetHandle(CreateFontIndirectW(&lf));
        font->SetName(LogFont.GetName());
        font->SetPixelsPerInch(PixelsPerInchY);
        font->SetColor(LogFont.Color);
        font->SetSize(LogFont.Size);
        // Set after the size, so that the height computed above is the one that stands.
        font->SetHeight(height);
        font->SetPitch(fpDefault);
        TFontStyles styles;
        if (LogFont.Italic) styles.Include(fsItalic);
        if (LogFont.Underline) styles.Include(fsUnderline);
        if (LogFont.StrikeOut) styles.Include(fsStrikeOut);
        if (LogFont.Weight >= KivBoldWeight) styles.Include(fsBold);
        font->SetStyle(styles);
        Font = std::move(font);
        break;
    }
    case kotBrush: {
        if (Brush) return;
        auto brush = std::make_unique<TBrush>();
        brush->SetColor(LogBrush.Color);
        brush->SetStyle(BrushStyleOf(LogBrush.Style));
        if (!SelectBrush) {
            // Taken from the platform brush, not from the record, so that the fallback for unknown
            // styles reaches the device brush too.
            const LOGBRUSH lb = brush->LogBrush();
            SelectBrush = CreateBrushIndirect(&lb);
        }
        // Stored last: if a step before it raises, Brush stays empty and the next call tries
        // again.
        Brush = std::move(brush);
        break;
    }
    case kotPen: {
        if (Pen) return;
        auto pen = std::make_unique<TPen>();
        pen->SetColor(LogPen.Color);
        pen->SetWidth(LogPen.Width);
        pen->SetMode(PenModeOf(LogPen.Mode));
        pen->SetStyle(PenStyleOf(LogPen.Style));
        if (!SelectPen) {
            const LOGPEN lp = pen->LogPen();
            SelectPen = CreatePenIndirect(&lp);
        }
        Pen = std::move(pen);
        break;
    }
    case kotNone: break;
    }
}

// The handles are set to null so that neither the destructor nor a second call frees them twice.
// GDI does not delete an object still selected in a device, so select another one first, as
// PlayPage does.
void TKivKivFileObject::DeleteObject() {
    switch (ObjectType) {
    case kotFont:
        Font.reset();
        if (SelectFont) ::DeleteObject(SelectFont);
        SelectFont = nullptr;
        break;
    case kotBrush:
        Brush.reset();
        if (SelectBrush) ::DeleteObject(SelectBrush);
        SelectBrush = nullptr;
        break;
    case kotPen:
        Pen.reset();
        if (SelectPen) ::DeleteObject(SelectPen);
        SelectPen = nullptr;
        break;
    case kotNone: break;
    }
}
