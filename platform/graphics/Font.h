// TFont: a persistent description of a typeface (name, height, style,
// colour...) that makes its device font on demand and announces changes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/classes/Sets.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObject.h"

// Ordinal orders are the framework's: page and form files store them.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;

// Character-set names as form files write them (ANSI_CHARSET, DEFAULT_CHARSET, ...).
std::optional<String> CharsetToIdent(int64_t charset);
std::optional<int64_t> IdentToCharset(StringView ident);

class TFont : public TGraphicsObject {
public:
    KIV_CLASS_INFO

    TFont();
    ~TFont() override;

    void Assign(TPersistent* source) override;

    const String& Name() const { return FData.Name; }
    void SetName(const String& value);
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return FData.Height; }
    void SetHeight(int value);
    // Points at PixelsPerInch, derived from Height.
    int Size() const;
    void SetSize(int value);
    // Resolution that Size is converted at; changing it changes neither Height nor the device font.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
    TFontStyles Style() const { return FData.Style; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return FData.Color; }
    void SetColor(TColor value);
    TFontPitch Pitch() const { return FData.Pitch; }
    void SetPitch(TFontPitch value);
    TFontCharset Charset() const { return FData.Charset; }
    void SetCharset(TFontCharset value);
    // Tenths of a degree, counter-clockwise (the device font's escapement).
    int Orientation() const { return FData.Orientation; }
    void SetOrientation(int value);

    // The device font, made from the attributes on first use; owned by the font.
    HFONT Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Adopts a device font: the attributes are read from it and the font owns
    // it from now on. EInvalidGraphicOperation for a handle that is no font.
    void SetHandle(HFONT value);
    // The logical font the device font is (or would be) made from.
    LOGFONTW LogFont() const;

private:
    struct TFontData {
        String Name;
        int Height = 0;
        int Orientation = 0;
        TFontStyles Style;
        TFontPitch Pitch = fpDefault;
        TFontCharset Charset = DEFAULT_CHARSET;
        TColor Color = clWindowText;
        bool operator==(const TFontData&) const = default;
    };
    void Update(const TFontData& next);

    TFontData FData;
    int FPixelsPerInch;
    HFONT FHandle = nullptr;
};
