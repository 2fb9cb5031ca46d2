/*
 * Draws on a GDI device context with a font, pen and brush that are selected only when a call
 * needs them. FState records what is currently in the context; each drawing method names its needs
 * to RequiredState, which obtains the handle and selects what is missing. A change to one of the
 * three objects clears its flag and puts a stock object in its place, so the next drawing call
 * selects the new one. Changing or dropping the context first takes the canvas's own objects out
 * of it.
 */
#include "platform/graphics/Canvas.h"

#include <vector>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Graphic.h"

namespace {

LPCWSTR Chars(StringView text) { return reinterpret_cast<LPCWSTR>(text.data()); }

}  // namespace

TClass TCanvas::StaticClass() { return DefineClass<TCanvas, TPersistent>(u"TCanvas"); }

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    // The handlers capture this canvas, so they have to be cleared before it is gone.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
    FPen->OnChange = [this](TObject*) { PenChanged(); };
    FBrush->OnChange = [this](TObject*) { BrushChanged(); };
}

TCanvas::~TCanvas() {
    // Runs while the font, pen and brush still exist: GDI does not delete a pen or brush that is
    // selected into a context.
    SetHandle(nullptr);
    // The objects must not call back into a canvas that is going away.
    FFont->OnChange.Clear();
    FPen->OnChange.Clear();
    FBrush->OnChange.Clear();
}

HDC TCanvas::Handle() {
    RequiredState({csHandleValid});
    return FHandle;
}

void TCanvas::SetHandle(HDC value) {
    if (value == FHandle) return;
    // The old context gets stock objects back and the object flags are cleared, so the next
    // drawing call selects everything afresh into the new one.
    if (FHandle) DeselectHandles();
    FHandle = value;
    if (value)
        FState.Include(csHandleValid);
    else
        FState.Exclude(csHandleValid);
}

// Reached through RequiredState when something is drawn while no context has been set.
void TCanvas::CreateHandle() { throw EInvalidOperation(u"Canvas does not allow drawing"); }

void TCanvas::DeselectHandles() {
    if (!FHandle) return;
    const TCanvasState objects{csFontValid, csPenValid, csBrushValid};
    // If none of the three is selected, the context is left untouched.
    if ((FState * objects).Empty()) return;
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
    SelectObject(FHandle, GetStockObject(NULL_BRUSH));
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    FState -= objects;
}

// Brings the context up to the requested state and leaves alone what is already valid. Callers
// name csHandleValid along with the objects, since those are selected into FHandle.
void TCanvas::RequiredState(TCanvasState state) {
    TCanvasState needed = state - FState;
    if (needed.Empty()) return;
    if (needed.Contains(csHandleValid)) {
        CreateHandle();
        // CreateHandle may return without having set a context, so the result is tested before it
        // is used.
        if (!FHandle) throw EInvalidOperation(u"Canvas does not allow drawing");
        FState.Include(csHandleValid);
    }
    if (needed.Contains(csFontValid)) {
        SelectObject(FHandle, FFont->Handle());
        // Text colour belongs to the context, not to the font handle, so it is set together with
        // the font under one flag.
        SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
        FState.Include(csFontValid);
    }
    if (needed.Contains(csPenValid)) {
        SelectObject(FHandle, FPen->Handle());
        // The drawing mode is likewise a context setting and shares the pen's flag.
        SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
        FState.Include(csPenValid);
    }
    if (needed.Contains(csBrushValid)) {
        SelectObject(FHandle, FBrush->Handle());
        COLORREF color = static_cast<COLORREF>(ColorToRGB(FBrush->Color()));
        // The background settings share the brush's flag. A solid brush paints text backgrounds in
        // its colour; other styles get the inverse, limited to 24 bits, so white 0x00FFFFFF gives
        // 0.
        if (FBrush->Style() == bsSolid) {
            SetBkColor(FHandle, color);
            SetBkMode(FHandle, OPAQUE);
        } else {
            // Hatches leave their gaps alone; a pattern still needs a background colour.
            SetBkColor(FHandle, ~color & 0x00FFFFFF);
            SetBkMode(FHandle, TRANSPARENT);
        }
        FState.Include(csBrushValid);
    }
}

// Takes the font out of the context at once, so that its former handle does not stay selected. A
// set flag implies a valid FHandle, so no further test is needed; the pen and brush handlers work
// the same way.
void TCanvas::FontChanged() {
    if (FState.Contains(csFontValid)) {
        FState.Exclude(csFontValid);
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
}

void TCanvas::PenChanged() {
    if (FState.Contains(csPenValid)) {
        FState.Exclude(csPenValid);
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
    }
}

void TCanvas::BrushChanged() {
    if (FState.Contains(csBrushValid)) {
        FState.Exclude(csBrushValid);
        SelectObject(FHandle, GetStockObject(NULL_BRUSH));
    }
}

TPoint TCanvas::PenPos() {
    RequiredState({csHandleValid});
    TPoint position;
    GetCurrentPositionEx(FHandle, &position);
    return position;
}

TColor TCanvas::Pixels(int x, int y) {
    RequiredState({csHandleValid});
    // GetPixel answers CLR_INVALID for a point outside the clipping region, and that value is
    // passed on.
    return static_cast<TColor>(GetPixel(FHandle, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor value) {
    RequiredState({csHandleValid, csPenValid});
    SetPixel(FHandle, x, y, static_cast<COLORREF>(ColorToRGB(value)));
}

void TCanvas::MoveTo(int x, int y) {
    RequiredState({csHandleValid});
    MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    // The brush is included because it sets the background colour and mode, which fill the gaps of
    // a dashed pen.
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(FHandle, x, y);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(FHandle, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(FHandle, x1, y1, x2, y2);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // An arc encloses no area, so the brush is not asked for.
    RequiredState({csHandleValid, csPenValid});
    ::Arc(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(FHandle, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(FHandle, points.data(), static_cast<int>(points.size()));
}

void TCanvas::FillRect(const TRect& rect) {
    // The brush is passed as an argument, and no outline is drawn, so the pen is not needed.
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(FHandle, &rect, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(FHandle, &rect, FBrush->Handle());
}

void TCanvas::TextOut(int x, int y, StringView text) {
    // The brush state decides whether the text gets a filled background and in which colour.
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOutW(FHandle, x, y, 0, nullptr, Chars(text), static_cast<UINT>(text.size()), nullptr);
    // Leaves the pen position at the right end of the text: a width of 35 starting at x = 10 ends
    // at 45.
    MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, StringView text) {
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT options = ETO_CLIPPED;
    // Fills the rectangle with the background colour, which for a solid brush is its own colour. A
    // clear brush leaves what lies beneath visible.
    if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutW(FHandle, x, y, options, &rect, Chars(text), static_cast<UINT>(text.size()), nullptr);
}

TSize TCanvas::TextExtent(StringView text) {
    // Measuring depends on the selected font, so pen and brush are left alone.
    RequiredState({csHandleValid, csFontValid});
    TSize size;
    GetTextExtentPoint32W(FHandle, Chars(text), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    RequiredState({csHandleValid});
    // GDI paints monochrome bitmaps in the context's text and background colours, so these are set
    // directly, without selecting the font or brush.
    SetBkColor(FHandle, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
    graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    RequiredState({csHandleValid});
    // The graphic receives the rectangle as given and does any scaling itself.
    graphic->Draw(this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    // A monochrome source is expanded in the target's text and background colours, which come with
    // the font and brush state.
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // The source needs its brush state because its background colour decides which pixels turn
    // white when a colour image is copied to a monochrome target.
    canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(FHandle, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, canvas->FHandle,
               source.left, source.top, source.right - source.left, source.bottom - source.top,
               static_cast<DWORD>(FCopyMode));
}
