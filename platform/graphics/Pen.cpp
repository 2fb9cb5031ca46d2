/*
 * Keeps a pen's description and its device pen in step. The property setters build a changed copy
 * of the description and hand it to Update, which drops the cached handle when colour, width or
 * style differ; Handle then builds a new one on the next request. The drawing mode is not part of
 * the device pen, so PenModeToRop2 translates it separately. The name and value tables are indexed
 * by enum ordinal and must keep the order of the enums.
 */
#include "platform/graphics/Pen.h"

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/AttributeRecord.h"
#include "platform/graphics/ColorProperty.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

const TEnumInfo& PenStyleNames() {
    static const TEnumInfo info{u"TPenStyle", {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot",
                                               u"psClear", u"psInsideFrame"}};
    return info;
}

const TEnumInfo& PenModeNames() {
    static const TEnumInfo info{
        u"TPenMode",
        {u"pmBlack", u"pmWhite", u"pmNop", u"pmNot", u"pmCopy", u"pmNotCopy", u"pmMergePenNot", u"pmMaskPenNot",
         u"pmMergeNotPen", u"pmMaskNotPen", u"pmMerge", u"pmNotMerge", u"pmMask", u"pmNotMask", u"pmXor", u"pmNotXor"}};
    return info;
}

// Indexed by TPenStyle. SetHandle also relies on the reverse, casting a PS_ value straight to the
// enum, which works because PS_SOLID to PS_INSIDEFRAME are 0 to 6.
constexpr UINT PenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};

}  // namespace

int PenModeToRop2(TPenMode mode) {
    static constexpr int Rop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,       R2_NOT,         R2_COPYPEN, R2_NOTCOPYPEN,
                                   R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                                   R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,    R2_NOTXORPEN};
    // As unsigned, a negative ordinal becomes a huge index, so one comparison catches values
    // outside either end.
    unsigned index = static_cast<unsigned>(mode);
    return index < std::size(Rop2) ? Rop2[index] : R2_COPYPEN;
}

TClass TPen::StaticClass() {
    return DefineClass<TPen, TGraphicsObject>(u"TPen", [](TPropertyBuilder<TPen>& p) {
        p.Integer(u"Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdentMap());
        p.Enum(u"Mode", &TPen::Mode, &TPen::SetMode, PenModeNames()).Default(pmCopy);
        p.Enum(u"Style", &TPen::Style, &TPen::SetStyle, PenStyleNames()).Default(psSolid);
        p.Integer(u"Width", &TPen::Width, &TPen::SetWidth).Default(1);
    });
}

TPen::~TPen() {
    if (FHandle) DeleteObject(FHandle);
}

void TPen::Update(const TPenData& next) {
    if (next == FData) return;
    const bool devicePenChanges = next.Color != FData.Color || next.Width != FData.Width || next.Style != FData.Style;
    FData = next;
    // FHandle is cleared before Changed runs, so Handle called from a change handler builds a pen
    // from the new data. A change of mode alone keeps the device pen and passes null.
    void* old = nullptr;
    if (devicePenChanges) {
        old = FHandle;
        FHandle = nullptr;
    }
    Changed(old);
}

// Copies the description only; each pen makes and owns its own handle.
void TPen::Assign(TPersistent* source) {
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        Update(pen->FData);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value) { Update(WithMember(FData, &TPenData::Color, value)); }

void TPen::SetWidth(int value) { Update(WithMember(FData, &TPenData::Width, value)); }

void TPen::SetStyle(TPenStyle value) { Update(WithMember(FData, &TPenData::Style, value)); }

void TPen::SetMode(TPenMode value) { Update(WithMember(FData, &TPenData::Mode, value)); }

LOGPEN TPen::LogPen() const {
    LOGPEN lp;
    unsigned style = static_cast<unsigned>(FData.Style);
    lp.lopnStyle = style < std::size(PenStyles) ? PenStyles[style] : PS_SOLID;
    lp.lopnWidth.x = FData.Width;
    lp.lopnColor = static_cast<COLORREF>(ColorToRGB(FData.Color));
    return lp;
}

HPEN TPen::Handle() {
    if (!FHandle) {
        LOGPEN lp = LogPen();
        FHandle = CreatePenIndirect(&lp);
    }
    return FHandle;
}

void TPen::SetHandle(HPEN value) {
    if (value == FHandle) return;
    // All is read into a copy before a member changes, so the exception leaves the pen as it was.
    // Mode is carried over, since LOGPEN has none; a null value keeps the whole description, and
    // Handle rebuilds from it.
    TPenData next = FData;
    if (value) {
        LOGPEN lp;
        if (GetObjectW(value, sizeof lp, &lp) != static_cast<int>(sizeof lp))
            throw EInvalidGraphicOperation(u"Invalid pen handle");
        UINT style = lp.lopnStyle & PS_STYLE_MASK;
        next.Style = style < std::size(PenStyles) ? static_cast<TPenStyle>(style) : psSolid;
        next.Width = lp.lopnWidth.x;
        next.Color = static_cast<TColor>(lp.lopnColor);
    }
    void* old = FHandle;
    FHandle = value;
    FData = next;
    Changed(old);
}
