/*
 * Describes a font by a set of attributes and makes the matching device font when Handle is first
 * asked for it. The setters and Assign build a changed copy of the attributes and pass it to
 * Update, which ignores equal data and drops the device font only if something besides the colour
 * differs. SetHandle works the other way round and reads the attributes out of a device font it
 * takes over. Both paths end in Changed, which receives the handle that was replaced.
 */
#include "platform/graphics/Font.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/AttributeRecord.h"
#include "platform/graphics/ColorProperty.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Numbers.h"

namespace {

struct TCharsetIdent {
    int Value;
    const char16_t* Name;
};
constexpr TCharsetIdent CharsetIdents[] = {
    {0, u"ANSI_CHARSET"},         {1, u"DEFAULT_CHARSET"},     {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},         {128, u"SHIFTJIS_CHARSET"},  {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},      {134, u"GB2312_CHARSET"},    {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},      {162, u"TURKISH_CHARSET"},   {163, u"VIETNAMESE_CHARSET"},
    {177, u"HEBREW_CHARSET"},     {178, u"ARABIC_CHARSET"},    {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"},    {222, u"THAI_CHARSET"},      {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
};

const TEnumInfo& FontPitchNames() {
    static const TEnumInfo info{u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"}};
    return info;
}

const TEnumInfo& FontStyleNames() {
    static const TEnumInfo info{u"TFontStyle", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"}};
    return info;
}

// The face the framework's controls start with.
constexpr const char16_t* DefaultFontName = u"MS Sans Serif";
constexpr int DefaultFontSize = 8;

}  // namespace

std::optional<String> CharsetToIdent(int64_t charset) {
    for (const TCharsetIdent& entry : CharsetIdents)
        if (entry.Value == charset) return String(entry.Name);
    return std::nullopt;
}

std::optional<int64_t> IdentToCharset(StringView ident) {
    for (const TCharsetIdent& entry : CharsetIdents)
        if (SameText(ident, entry.Name)) return entry.Value;
    return std::nullopt;
}

TClass TFont::StaticClass() {
    return DefineClass<TFont, TGraphicsObject>(u"TFont", [](TPropertyBuilder<TFont>& p) {
        p.Integer(u"Charset", &TFont::Charset, &TFont::SetCharset).Idents({CharsetToIdent, IdentToCharset});
        p.Integer(u"Color", &TFont::Color, &TFont::SetColor).Idents(ColorIdentMap());
        p.Integer(u"Height", &TFont::Height, &TFont::SetHeight);
        p.Str(u"Name", &TFont::Name, &TFont::SetName);
        p.Integer(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
        p.Enum(u"Pitch", &TFont::Pitch, &TFont::SetPitch, FontPitchNames()).Default(fpDefault);
        // Size is computed from Height, so only Height is stored; streaming both would set the
        // same attribute twice.
        p.Integer(u"Size", &TFont::Size, &TFont::SetSize).Stored(false);
        p.Set(u"Style", &TFont::Style, &TFont::SetStyle, FontStyleNames());
    });
}

TFont::TFont() : FPixelsPerInch(ScreenMetrics().PixelsPerInch()) {
    FData.Name = DefaultFontName;
    // At 96 pixels per inch, 8 points are 10.67 pixels, rounded to 11, and Height becomes -11.
    FData.Height = -MulDiv(DefaultFontSize, FPixelsPerInch, 72);
}

TFont::~TFont() {
    if (FHandle) DeleteObject(FHandle);
}

void TFont::Update(const TFontData& next) {
    if (next == FData) return;
    // This copy of the old data with the new colour equals next exactly when nothing but the
    // colour differs. The device font can then stay, because a LOGFONTW holds no colour.
    TFontData colorOnly = FData;
    colorOnly.Color = next.Color;
    const bool deviceFontChanges = !(colorOnly == next);
    FData = next;
    void* old = nullptr;
    if (deviceFontChanges) {
        old = FHandle;
        FHandle = nullptr;
    }
    // FHandle is already null here if the device font has to change, so a Handle call made during
    // the notification creates the new font. After a mere colour change old is null.
    Changed(old);
}

void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        // Going from 96 to 144 pixels per inch, a Height of -16 is 12 points and becomes -24. This
        // font keeps its own resolution.
        TFontData next = font->FData;
        // The point size carries over when the two resolutions differ.
        if (font->FPixelsPerInch != FPixelsPerInch) next.Height = -MulDiv(font->Size(), FPixelsPerInch, 72);
        Update(next);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::SetName(const String& value) { Update(WithMember(FData, &TFontData::Name, value)); }

void TFont::SetHeight(int value) { Update(WithMember(FData, &TFontData::Height, value)); }

// A Height of -11 at 96 pixels per inch is 8.25 points and reads as 8. A positive Height, meaning
// cell height, gives a negative size.
int TFont::Size() const { return -MulDiv(FData.Height, 72, FPixelsPerInch); }

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles value) { Update(WithMember(FData, &TFontData::Style, value)); }

void TFont::SetColor(TColor value) { Update(WithMember(FData, &TFontData::Color, value)); }

void TFont::SetPitch(TFontPitch value) { Update(WithMember(FData, &TFontData::Pitch, value)); }

void TFont::SetCharset(TFontCharset value) { Update(WithMember(FData, &TFontData::Charset, value)); }

void TFont::SetOrientation(int value) { Update(WithMember(FData, &TFontData::Orientation, value)); }

LOGFONTW TFont::LogFont() const {
    LOGFONTW lf;
    lf.lfHeight = FData.Height;
    lf.lfEscapement = FData.Orientation;
    lf.lfOrientation = FData.Orientation;
    lf.lfWeight = FData.Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FData.Style.Contains(fsItalic);
    lf.lfUnderline = FData.Style.Contains(fsUnderline);
    lf.lfStrikeOut = FData.Style.Contains(fsStrikeOut);
    lf.lfCharSet = FData.Charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = FData.Pitch == fpFixed ? FIXED_PITCH : FData.Pitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // A name longer than 31 characters is cut, which leaves the last place for the terminating
    // zero.
    size_t n = std::min<size_t>(FData.Name.size(), LF_FACESIZE - 1);
    std::copy_n(FData.Name.data(), n, lf.lfFaceName);
    return lf;
}

HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONTW lf = LogFont();
        FHandle = CreateFontIndirectW(&lf);
    }
    return FHandle;
}

void TFont::SetHandle(HFONT value) {
    // Without this test, setting the handle already held would pass that same handle to Changed as
    // the replaced one.
    if (value == FHandle) return;
    TFontData next = FData;
    // A null value leaves the attributes alone, and the next Handle call makes a device font from
    // them.
    if (value) {
        LOGFONTW lf;
        // Checked before any member changes, so a refused handle leaves the font as it was.
        if (GetObjectW(value, sizeof lf, &lf) != static_cast<int>(sizeof lf))
            throw EInvalidGraphicOperation(u"Invalid font handle");
        size_t n = 0;
        while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
        // An empty face name keeps the present one.
        if (n > 0) next.Name.assign(lf.lfFaceName, n);
        next.Height = lf.lfHeight;
        next.Orientation = lf.lfEscapement;
        next.Style = {};
        // Weight is reduced to a single flag: 700 and above count as bold, 600 reads as normal.
        // The adopted handle keeps its real weight until an attribute change replaces it.
        if (lf.lfWeight >= FW_BOLD) next.Style.Include(fsBold);
        if (lf.lfItalic) next.Style.Include(fsItalic);
        if (lf.lfUnderline) next.Style.Include(fsUnderline);
        if (lf.lfStrikeOut) next.Style.Include(fsStrikeOut);
        // The low two bits hold the pitch; the family bits above them are not kept.
        BYTE pitch = lf.lfPitchAndFamily & 0x03;
        next.Pitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
        next.Charset = lf.lfCharSet;
    }
    void* old = FHandle;
    FHandle = value;
    FData = next;
    Changed(old);
}
