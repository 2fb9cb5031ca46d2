// TCanvas: drawing on a device context through a font, a pen and a brush.
// The three are selected into the device only when a drawing call needs them,
// and the stock objects are put back whenever they change or the canvas lets
// go of its device context, so that the canvas never leaves its own objects
// selected in a device it no longer draws on.
#pragma once

#include <memory>
#include <span>

#include "platform/classes/Persistent.h"
#include "platform/classes/Sets.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Pen.h"

class TGraphic;

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;

// Raster operations of CopyRect (and of bitmaps drawn on the canvas).
using TCopyMode = int32_t;
inline constexpr TCopyMode cmBlackness = BLACKNESS;
inline constexpr TCopyMode cmDstInvert = DSTINVERT;
inline constexpr TCopyMode cmMergeCopy = MERGECOPY;
inline constexpr TCopyMode cmMergePaint = MERGEPAINT;
inline constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
inline constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
inline constexpr TCopyMode cmPatCopy = PATCOPY;
inline constexpr TCopyMode cmPatInvert = PATINVERT;
inline constexpr TCopyMode cmPatPaint = PATPAINT;
inline constexpr TCopyMode cmSrcAnd = SRCAND;
inline constexpr TCopyMode cmSrcCopy = SRCCOPY;
inline constexpr TCopyMode cmSrcErase = SRCERASE;
inline constexpr TCopyMode cmSrcInvert = SRCINVERT;
inline constexpr TCopyMode cmSrcPaint = SRCPAINT;
inline constexpr TCopyMode cmWhiteness = WHITENESS;

class TCanvas : public TPersistent {
public:
    KIV_CLASS_INFO

    TCanvas();
    ~TCanvas() override;

    // The device context; a canvas without one asks CreateHandle for it.
    HDC Handle();
    // Binds the canvas to another device context (or none); the objects
    // selected into the previous one are replaced by the stock objects.
    void SetHandle(HDC value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TCanvasState State() const { return FState; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(value); }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode value) { FCopyMode = value; }

    TPoint PenPos();
    void SetPenPos(TPoint value) { MoveTo(value.x, value.y); }
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor value);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);

    // Draws the text and moves the pen position to its end.
    void TextOut(int x, int y, StringView text);
    // Clipped to rect, which is filled with the brush colour unless the brush is clear.
    void TextRect(const TRect& rect, int x, int y, StringView text);
    TSize TextExtent(StringView text);
    int TextWidth(StringView text) { return TextExtent(text).cx; }
    int TextHeight(StringView text) { return TextExtent(text).cy; }

    // At the graphic's own size; monochrome pictures take the brush colour as
    // background and the font colour as foreground. Nothing for an absent or empty graphic.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    // Stretches source of another canvas into dest with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // Makes sure the parts named are in place: the device context, then the
    // font, pen and brush selected into it.
    void RequiredState(TCanvasState state);

protected:
    // Called when a drawing call finds no device context. This canvas has
    // no way to make one: EInvalidOperation "Canvas does not allow drawing".
    virtual void CreateHandle();
    // Puts the stock objects back into the device context.
    void DeselectHandles();

private:
    void FontChanged();
    void PenChanged();
    void BrushChanged();

    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    HDC FHandle = nullptr;
    TCanvasState FState;
    TCopyMode FCopyMode = cmSrcCopy;
};
