// The fixed pieces of the page-stream file (".kiv"): heading, file info and
// the three object-table records, with their exact little-endian layouts, the
// record ids of the record stream, and the error a damaged file raises.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

// Every refusal of a page file's contents: a wrong key, a version too new, or
// counts, sizes and offsets that do not fit in the bytes that remain.
KIV_DECLARE_EXCEPTION(EKivFileError, EReadError);

constexpr int32_t KivFileKey = 101071;  // 00018ACF
constexpr float KivFileVersion = 5.0f;

// Texts the system raises with.
inline constexpr char16_t KivNotAKivFileText[] = u"ERROR: not an KIV file";
inline constexpr char16_t KivVersionNotSupportedText[] = u"This KIV File Version is not supported";

// Raises EKivFileError "The KIV file is damaged: <detail>".
[[noreturn]] void KivFileDamaged(const String& detail);

// Record ids of the record stream.
enum TKivRecordId : uint16_t {
    krSelect = 4,
    krBeginPage = 5,
    krEndPage = 6,
    krSetTextAlign = 20,
    krTextout = 21,
    krMoveTo = 23,
    krLineTo = 24,
    krPTextout = 25,
    krExtTextout = 26,
    krTextRect = 27,
    krFillRect = 28,
    krRectangle = 29,
    krRoundRect = 30,
    krEllipse = 31,
    krDraw = 32,
    krStretchDraw = 33,
    krShadeRect = 34,
    krSetBkColor = 35,
    krTextJustify = 37,
    krDrawBitmap = 38,
    krStretchDrawBitmap = 39,
    krRtfDraw = 40,
    krDrawCheckBox = 41,
    krDrawShapeType = 42,
    krPolyDrawType = 43,
    krPrint3of9Barcode = 44,
    krPrint2of5Barcode = 45,
    krPrinterInfo = 100,
    krPrinterSetup = 101,
};

// The name a record id is known by ("Textout"), empty for ids the file
// format does not define.
const char* KivRecordName(uint16_t id);

// In-memory kinds of object-table entries; not the codes the file stores.
enum TKivKivFileObjectTypes { kotNone, kotBrush, kotFont, kotPen };
// The codes before each object-table entry in the file.
constexpr uint16_t KivFileObjectFont = 1;
constexpr uint16_t KivFileObjectPen = 2;
constexpr uint16_t KivFileObjectBrush = 3;

constexpr size_t KivFileHeaderSize = 217;
constexpr size_t KivAnsiFileHeaderSize = 116;
constexpr size_t KivFileInfoSize = 10;
constexpr size_t KivLogFontSize = 82;
constexpr size_t KivAnsiLogFontSize = 50;
constexpr size_t KivLogFontFixedSize = 18;  // everything before the face name
constexpr size_t KivLogPenSize = 8;
constexpr size_t KivLogBrushSize = 5;
constexpr int KivDescriptionUnits = 101;
constexpr int KivMaxDescription = 100;
constexpr int KivFaceNameUnits = 32;
constexpr int KivMaxFaceName = 31;

struct TKivFileHeader {
    std::array<char, 3> Name{'K', 'I', 'V'};
    int32_t Key = KivFileKey;
    float Version = KivFileVersion;
    int32_t HeaderLen = 0;
    std::array<char16_t, KivDescriptionUnits> Description{};

    // Zero-fills the field and stores Value cut to 100 characters.
    void SetDescription(StringView Value);
    // The stored text up to its first zero unit.
    String GetDescription() const;
};

struct TKivFileInfo {
    int32_t Pages = 0;
    uint16_t Objects = 0;
    uint16_t PixelsPerInchX = 0;
    uint16_t PixelsPerInchY = 0;
};

struct TKivLogFont {
    int32_t Color = 0;
    uint16_t Size = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint16_t Escapement = 0;
    uint16_t Weight = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::array<char16_t, KivFaceNameUnits> Name{};

    void SetName(StringView Value);  // cut to 31 characters, the rest zero
    String GetName() const;          // up to the first zero unit
};

struct TKivLogPen {
    int32_t Color = 0;
    uint8_t Style = 0;
    uint16_t Width = 0;
    uint8_t Mode = 0;
};

struct TKivLogBrush {
    int32_t Color = 0;
    uint8_t Style = 0;
};

// Byte images, exactly as the file holds them.
std::array<uint8_t, KivFileHeaderSize> KivPackFileHeader(const TKivFileHeader& h);
TKivFileHeader KivUnpackFileHeader(const uint8_t* bytes);  // 217 bytes
// The single-byte heading of files before version 5: 116 bytes.
TKivFileHeader KivUnpackAnsiFileHeader(const uint8_t* bytes);
std::array<uint8_t, KivFileInfoSize> KivPackFileInfo(const TKivFileInfo& info);
TKivFileInfo KivUnpackFileInfo(const uint8_t* bytes);
std::array<uint8_t, KivLogFontSize> KivPackLogFont(const TKivLogFont& lf);
TKivLogFont KivUnpackLogFont(const uint8_t* bytes);      // 82 bytes
TKivLogFont KivUnpackAnsiLogFont(const uint8_t* bytes);  // 50 bytes
std::array<uint8_t, KivLogPenSize> KivPackLogPen(const TKivLogPen& lp);
TKivLogPen KivUnpackLogPen(const uint8_t* bytes);
std::array<uint8_t, KivLogBrushSize> KivPackLogBrush(const TKivLogBrush& lb);
TKivLogBrush KivUnpackLogBrush(const uint8_t* bytes);
