// TPen: a persistent line description (colour, width, style, drawing mode)
// that makes its device pen on demand and announces changes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObject.h"

// Ordinal orders are the framework's: page and form files store them.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// The device's binary raster operation (R2_...) for a pen mode.
int PenModeToRop2(TPenMode mode);

class TPen : public TGraphicsObject {
public:
    KIV_CLASS_INFO

    TPen() = default;
    ~TPen() override;

    void Assign(TPersistent* source) override;

    TColor Color() const { return FData.Color; }
    void SetColor(TColor value);
    int Width() const { return FData.Width; }
    void SetWidth(int value);
    TPenStyle Style() const { return FData.Style; }
    void SetStyle(TPenStyle value);
    // Applied by the canvas as the device's drawing mode; not part of the device pen.
    TPenMode Mode() const { return FData.Mode; }
    void SetMode(TPenMode value);

    HPEN Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Adopts a device pen: style, width and colour are read from it and the
    // pen owns it from now on. EInvalidGraphicOperation for a handle that is no pen.
    void SetHandle(HPEN value);
    LOGPEN LogPen() const;

private:
    struct TPenData {
        TColor Color = clBlack;
        int Width = 1;
        TPenStyle Style = psSolid;
        TPenMode Mode = pmCopy;
        bool operator==(const TPenData&) const = default;
    };
    void Update(const TPenData& next);

    TPenData FData;
    HPEN FHandle = nullptr;
};
