/*
 * Converts the page file's fixed-size structures to and from packed byte arrays, field by field at
 * explicit offsets, so compiler padding never reaches the file. Each pack function has an unpack
 * function that must use the same offsets and widths; changing one side alone breaks loading. The
 * header and the font have a second unpack function for the form that holds its text as single
 * bytes, and both forms end up in the same in-memory structure. Unpacking takes a bare pointer and
 * checks neither length nor content, so the caller must supply the full block and judge its
 * values.
 */
#include "output/KivFileFormat.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "output/KivBytes.h"

namespace {

// Stops at the first zero unit or at the end of the array, so a field filled to its last unit
// needs no terminator.
template <size_t N>
String UpToZero(const std::array<char16_t, N>& units) {
    String s;
    for (char16_t c : units) {
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

// Cuts value to maxChars units without reporting it. maxChars must not exceed N, because the copy
// loop checks only against maxChars and the value's length.
template <size_t N>
void StoreCut(std::array<char16_t, N>& units, StringView value, size_t maxChars) {
    // Clearing first removes the tail of a longer earlier value, which would otherwise be read
    // back and saved with the new one.
    units.fill(0);
    const size_t n = std::min(value.size(), maxChars);
    for (size_t i = 0; i < n; ++i) units[i] = value[i];
}

// Single-byte text in the ANSI code page, up to the first zero byte.
String AnsiUpToZero(const uint8_t* bytes, size_t count) {
    // The search is bounded by count, so a field without a zero byte is taken whole. The bytes
    // 'A', 'r', 0, 'x' give "Ar".
    size_t n = 0;
    while (n < count && bytes[n] != 0) ++n;
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

// Fills bytes 0 to 17, the part shared by both font forms. The 16-bit fields at 9 and 11 sit on
// odd offsets, so they are written through the helpers rather than by overlaying a structure.
void PackFixedFont(uint8_t* b, const TKivLogFont& lf) {
    KivPutU32(b + 0, static_cast<uint32_t>(lf.Color));
    KivPutU16(b + 4, lf.Size);
    b[6] = lf.Italic;
    b[7] = lf.Underline;
    b[8] = lf.StrikeOut;
    KivPutU16(b + 9, lf.Escapement);
    KivPutU16(b + 11, lf.Weight);
    b[13] = lf.CharSet;
    b[14] = lf.OutPrecision;
    b[15] = lf.ClipPrecision;
    b[16] = lf.Quality;
    b[17] = lf.PitchAndFamily;
}

TKivLogFont UnpackFixedFont(const uint8_t* b) {
    TKivLogFont lf;
    // The cast through uint32_t keeps the bit pattern, so a negative colour survives the round
    // trip: -1 is stored as FFFFFFFF and read back as -1.
    lf.Color = static_cast<int32_t>(KivGetU32(b + 0));
    lf.Size = KivGetU16(b + 4);
    lf.Italic = b[6];
    lf.Underline = b[7];
    lf.StrikeOut = b[8];
    lf.Escapement = KivGetU16(b + 9);
    lf.Weight = KivGetU16(b + 11);
    lf.CharSet = b[13];
    lf.OutPrecision = b[14];
    lf.ClipPrecision = b[15];
    lf.Quality = b[16];
    lf.PitchAndFamily = b[17];
    return lf;
}

}  // namespace

// Never returns normally, so a caller needs no fallback path after it.
void KivFileDamaged(const String& detail) { throw EKivFileError(u"The KIV file is damaged: " + detail); }

const char* KivRecordName(uint16_t id) {
    switch (id) {
    case krSelect: return "Select";
    case krBeginPage: return "BeginPage";
    case krEndPage: return "EndPage";
    case krSetTextAlign: return "SetTextAlign";
    case krTextout: return "Textout";
    case krMoveTo: return "MoveTo";
    case krLineTo: return "LineTo";
    case krPTextout: return "PTextout";
    case krExtTextout: return "ExtTextout";
    case krTextRect: return "TextRect";
    case krFillRect: return "FillRect";
    case krRectangle: return "Rectangle";
    case krRoundRect: return "RoundRect";
    case krEllipse: return "Ellipse";
    case krDraw: return "Draw";
    case krStretchDraw: return "StretchDraw";
    case krShadeRect: return "ShadeRect";
    case krSetBkColor: return "SetBkColor";
    case krTextJustify: return "TextJustify";
    case krDrawBitmap: return "DrawBitmap";
    case krStretchDrawBitmap: return "StretchDrawBitmap";
    case krRtfDraw: return "RtfDraw";
    case krDrawCheckBox: return "DrawCheckBox";
    case krDrawShapeType: return "DrawShapeType";
    case krPolyDrawType: return "PolyDrawType";
    case krPrint3of9Barcode: return "Print3of9Barcode";
    case krPrint2of5Barcode: return "Print2of5Barcode";
    case krPrinterInfo: return "PrinterInfo";
    case krPrinterSetup: return "PrinterSetup";
    // An unknown id, such as one an application registered, gives an empty string and never null,
    // so the result can be used without a check.
    default: return "";
    }
}

void TKivFileHeader::SetDescription(StringView Value) { StoreCut(Description, Value, KivMaxDescription); }

String TKivFileHeader::GetDescription() const { return UpToZero(Description); }

void TKivLogFont::SetName(StringView Value) { StoreCut(Name, Value, KivMaxFaceName); }

String TKivLogFont::GetName() const { return UpToZero(Name); }

std::array<uint8_t, KivFileHeaderSize> KivPackFileHeader(const TKivFileHeader& h) {
    std::array<uint8_t, KivFileHeaderSize> b{};
    std::memcpy(&b[0], h.Name.data(), 3);
    KivPutU32(&b[3], static_cast<uint32_t>(h.Key));
    KivPutFloat(&b[7], h.Version);
    KivPutU32(&b[11], static_cast<uint32_t>(h.HeaderLen));
    // Each unit takes two bytes after the 15 fixed ones: unit 2 lands at 15 + 4, bytes 19 and 20.
    for (int i = 0; i < KivDescriptionUnits; ++i) KivPutU16(&b[15 + 2 * i], h.Description[i]);
    return b;
}

TKivFileHeader KivUnpackFileHeader(const uint8_t* b) {
    TKivFileHeader h;
    std::memcpy(h.Name.data(), b, 3);
    h.Key = static_cast<int32_t>(KivGetU32(b + 3));
    h.Version = KivGetFloat(b + 7);
    h.HeaderLen = static_cast<int32_t>(KivGetU32(b + 11));
    for (int i = 0; i < KivDescriptionUnits; ++i) h.Description[i] = KivGetU16(b + 15 + 2 * i);
    return h;
}

// The fixed fields match the wide form, but the description takes one byte per character, so this
// block is KivDescriptionUnits bytes shorter. HeaderLen is kept as stored and is not adjusted to
// the wide size.
TKivFileHeader KivUnpackAnsiFileHeader(const uint8_t* b) {
    TKivFileHeader h;
    std::memcpy(h.Name.data(), b, 3);
    h.Key = static_cast<int32_t>(KivGetU32(b + 3));
    h.Version = KivGetFloat(b + 7);
    h.HeaderLen = static_cast<int32_t>(KivGetU32(b + 11));
    // Going through SetDescription applies the length cut and zero fill, so the result packs like
    // any other header.
    h.SetDescription(AnsiUpToZero(b + 15, KivDescriptionUnits));
    return h;
}

// The page count takes four bytes, but the object count is stored in 16 bits.
std::array<uint8_t, KivFileInfoSize> KivPackFileInfo(const TKivFileInfo& info) {
    std::array<uint8_t, KivFileInfoSize> b{};
    KivPutU32(&b[0], static_cast<uint32_t>(info.Pages));
    KivPutU16(&b[4], info.Objects);
    KivPutU16(&b[6], info.PixelsPerInchX);
    KivPutU16(&b[8], info.PixelsPerInchY);
    return b;
}

TKivFileInfo KivUnpackFileInfo(const uint8_t* b) {
    TKivFileInfo info;
    info.Pages = static_cast<int32_t>(KivGetU32(b));
    info.Objects = KivGetU16(b + 4);
    info.PixelsPerInchX = KivGetU16(b + 6);
    info.PixelsPerInchY = KivGetU16(b + 8);
    return info;
}

std::array<uint8_t, KivLogFontSize> KivPackLogFont(const TKivLogFont& lf) {
    std::array<uint8_t, KivLogFontSize> b{};
    PackFixedFont(b.data(), lf);
    // The name starts right after the fixed part, so KivLogFontFixedSize must stay in step with
    // the bytes PackFixedFont fills.
    for (int i = 0; i < KivFaceNameUnits; ++i) KivPutU16(&b[KivLogFontFixedSize + 2 * i], lf.Name[i]);
    return b;
}

TKivLogFont KivUnpackLogFont(const uint8_t* b) {
    TKivLogFont lf = UnpackFixedFont(b);
    for (int i = 0; i < KivFaceNameUnits; ++i) lf.Name[i] = KivGetU16(b + KivLogFontFixedSize + 2 * i);
    return lf;
}

// Only the name differs from the wide form: it is KivFaceNameUnits single bytes, converted from
// the ANSI code page and cut by SetName.
TKivLogFont KivUnpackAnsiLogFont(const uint8_t* b) {
    TKivLogFont lf = UnpackFixedFont(b);
    lf.SetName(AnsiUpToZero(b + KivLogFontFixedSize, KivFaceNameUnits));
    return lf;
}

std::array<uint8_t, KivLogPenSize> KivPackLogPen(const TKivLogPen& lp) {
    std::array<uint8_t, KivLogPenSize> b{};
    KivPutU32(&b[0], static_cast<uint32_t>(lp.Color));
    b[4] = lp.Style;
    // Width follows the one-byte style directly and occupies bytes 5 and 6, which puts the mode at
    // 7.
    KivPutU16(&b[5], lp.Width);
    b[7] = lp.Mode;
    return b;
}

TKivLogPen KivUnpackLogPen(const uint8_t* b) {
    TKivLogPen lp;
    lp.Color = static_cast<int32_t>(KivGetU32(b));
    lp.Style = b[4];
    lp.Width = KivGetU16(b + 5);
    lp.Mode = b[7];
    return lp;
}

std::array<uint8_t, KivLogBrushSize> KivPackLogBrush(const TKivLogBrush& lb) {
    std::array<uint8_t, KivLogBrushSize> b{};
    KivPutU32(&b[0], static_cast<uint32_t>(lb.Color));
    b[4] = lb.Style;
    return b;
}

TKivLogBrush KivUnpackLogBrush(const uint8_t* b) {
    TKivLogBrush lb;
    lb.Color = static_cast<int32_t>(KivGetU32(b));
    lb.Style = b[4];
    return lb;
}
