/*
 * Keeps a brush as a plain data record and derives the device brush from it when Handle is first
 * called. Setters build a changed copy of the record and pass it to Update, which drops the cached
 * handle and notifies if something differs. SetHandle goes the other way and fills the record from
 * an existing device brush.
 */
#include "platform/graphics/Brush.h"

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/AttributeRecord.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ColorProperty.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

const TEnumInfo& BrushStyleNames() {
    // The names must stand in the enum's ordinal order.
    static const TEnumInfo info{u"TBrushStyle", {u"bsSolid", u"bsClear", u"bsHorizontal", u"bsVertical",
                                                 u"bsFDiagonal", u"bsBDiagonal", u"bsCross", u"bsDiagCross"}};
    return info;
}

}  // namespace

TClass TBrush::StaticClass() {
    return DefineClass<TBrush, TGraphicsObject>(u"TBrush", [](TPropertyBuilder<TBrush>& p) {
        p.Integer(u"Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdentMap());
        p.Enum(u"Style", &TBrush::Style, &TBrush::SetStyle, BrushStyleNames()).Default(bsSolid);
    });
}

TBrush::~TBrush() {
    if (FHandle) DeleteObject(FHandle);
}

void TBrush::Update(const TBrushData& next) {
    // Setting an equal value keeps the device brush and sends no notification.
    if (next == FData) return;
    FData = next;
    void* old = FHandle;
    // Cleared before Changed, so that a listener asking for Handle gets a brush made from the new
    // data.
    FHandle = nullptr;
    Changed(old);
}

void TBrush::Assign(TPersistent* source) {
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        Update(brush->FData);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor value) {
    TBrushData next = FData;
    next.Color = value;
    if (next.Style == bsClear) next.Style = bsSolid;
    Update(next);
}

void TBrush::SetStyle(TBrushStyle value) { Update(WithMember(FData, &TBrushData::Style, value)); }

void TBrush::SetBitmap(TBitmap* value) { Update(WithMember(FData, &TBrushData::Bitmap, value)); }

LOGBRUSH TBrush::LogBrush() const {
    LOGBRUSH lb;
    lb.lbColor = static_cast<COLORREF>(ColorToRGB(FData.Color));
    switch (FData.Style) {
        case bsSolid: lb.lbStyle = BS_SOLID; break;
        case bsClear: lb.lbStyle = BS_NULL; break;
        default:
            lb.lbStyle = BS_HATCHED;
            // Hatch numbers start at 0 for bsHorizontal: bsCross gives 6 - 2 = 4, which is
            // HS_CROSS.
            lb.lbHatch = static_cast<uintptr_t>(FData.Style - bsHorizontal);
    }
    return lb;
}

HBRUSH TBrush::Handle() {
    if (!FHandle) {
        // A pattern takes precedence over style and colour; an empty bitmap falls back to them.
        if (FData.Bitmap && !FData.Bitmap->Empty()) {
            FHandle = CreatePatternBrush(FData.Bitmap->Handle());
        } else {
            LOGBRUSH lb = LogBrush();
            FHandle = CreateBrushIndirect(&lb);
        }
    }
    return FHandle;
}

void TBrush::SetHandle(HBRUSH value) {
    if (value == FHandle) return;
    TBrushData next = FData;
    if (value) {
        LOGBRUSH lb;
        // Checked before any member changes, so a refused handle leaves the brush as it was.
        if (GetObjectW(value, sizeof lb, &lb) != static_cast<int>(sizeof lb))
            throw EInvalidGraphicOperation(u"Invalid brush handle");
        next.Color = static_cast<TColor>(lb.lbColor);
        next.Bitmap = nullptr;
        // Kinds without a matching style, pattern brushes among them, are recorded as bsSolid.
        if (lb.lbStyle == BS_NULL)
            next.Style = bsClear;
        else if (lb.lbStyle == BS_HATCHED && lb.lbHatch <= HS_DIAGCROSS)
            next.Style = static_cast<TBrushStyle>(bsHorizontal + lb.lbHatch);
        else
            next.Style = bsSolid;
    }
    void* old = FHandle;
    FHandle = value;
    FData = next;
    Changed(old);
}
