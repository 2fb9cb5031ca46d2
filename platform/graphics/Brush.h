// TBrush: a persistent fill description (colour, style, optional pattern
// bitmap) that makes its device brush on demand and announces changes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObject.h"

class TBitmap;

// Ordinal order is the framework's: page and form files store it.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    KIV_CLASS_INFO

    TBrush() = default;
    ~TBrush() override;

    void Assign(TPersistent* source) override;

    TColor Color() const { return FData.Color; }
    // A clear brush becomes solid when given a colour.
    void SetColor(TColor value);
    TBrushStyle Style() const { return FData.Style; }
    void SetStyle(TBrushStyle value);
    // A pattern bitmap the brush paints with instead of its style; not owned,
    // and read when the device brush is made.
    TBitmap* Bitmap() const { return FData.Bitmap; }
    void SetBitmap(TBitmap* value);

    HBRUSH Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Adopts a device brush: style and colour are read from it and the brush
    // owns it from now on. EInvalidGraphicOperation for a handle that is no brush.
    void SetHandle(HBRUSH value);
    LOGBRUSH LogBrush() const;

private:
    struct TBrushData {
        TColor Color = clWhite;
        TBrushStyle Style = bsSolid;
        TBitmap* Bitmap = nullptr;
        bool operator==(const TBrushData&) const = default;
    };
    void Update(const TBrushData& next);

    TBrushData FData;
    HBRUSH FHandle = nullptr;
};
