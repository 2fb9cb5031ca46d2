// Rich text measured and drawn through a hidden rich-edit control: how many
// characters from a position fit into a rectangle and how tall they are
// (measured against the printer), and drawing a character range on a device
// context. The control lays out in twips; rectangles here are device pixels
// at PixelsPerInchX by PixelsPerInchY.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/classes/Object.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Streams.h"
#include "platform/textctl/RichEditTypes.h"

class TRichEdit;

class TKivRtfDraw : public TObject {
public:
    TKivRtfDraw();
    ~TKivRtfDraw() override;

    // The hidden control; null once something else (its parent form) freed it.
    TRichEdit* RichEdit() const;
    // Frees the control held now and takes Value over.
    void SetRichEdit(TRichEdit* Value);
    // Where the next measuring or printing starts (character index from 0).
    int32_t Position() const { return FPosition; }
    // Also forgets what was measured.
    void SetPosition(int32_t Value);
    // Right and bottom edges count as inside.
    const TRect& OutRect() const { return FOutRect; }
    void SetOutRect(const TRect& Value) { FOutRect = Value; }
    // What Print draws on; null for none.
    HDC Handle() const { return FHandle; }
    void SetHandle(HDC Value) { FHandle = Value; }
    int32_t TextLength() { return GetTextLength(); }
    int32_t PixelsPerInchX() const { return FPixelsPerInchX; }
    void SetPixelsPerInchX(int32_t Value) { FPixelsPerInchX = Value; }
    int32_t PixelsPerInchY() const { return FPixelsPerInchY; }
    void SetPixelsPerInchY(int32_t Value) { FPixelsPerInchY = Value; }
    // Lower limit of the first character and the last character to lay out; -1 = no limit.
    int32_t RangeStart() const { return FRangeStart; }
    void SetRangeStart(int32_t Value) { FRangeStart = Value; }
    int32_t RangeEnd() const { return FRangeEnd; }
    void SetRangeEnd(int32_t Value) { FRangeEnd = Value; }
    // Characters from the start character that fit into OutRect, measured on first read.
    int32_t PrintCount() { return GetPrintCount(); }
    // Pixel height of those characters, measured on first read.
    int32_t Height() { return GetHeight(); }
    TFont* Font() const { return FFont.get(); }
    // Copies Value's attributes.
    void SetFont(TFont* Value);

    // Font becomes the control's default text attributes before each measuring and printing.
    bool SetDefaultFont = false;

    // Position, Handle, the cached values, the text, the resolution and the
    // ranges back to their start values; OutRect and Font stay.
    void Reset();
    // The whole stream, from its first byte, as the control's text; answers TextLength.
    int32_t LoadFromStream(TStream* Stream);
    int32_t GetTextLength();
    int32_t GetPrintCount();
    int32_t GetHeight();
    // Draws on Handle from the start character; Position then stands on the
    // first character not drawn. The application's messages are processed
    // before it returns.
    void Print();

    // Pixels (both edges inside) at X by Y pixels per inch to twips.
    static TRect ScaleRect(const TRect& Rect, int X, int Y);

private:
    void SetCountHeight();
    TRect ScaleRect(const TRect& Rect, HDC DC) const;
    // The rectangle for drawing on DC, with the display's scaling applied to DC.
    TRect PScaleRect(const TRect& Rect, HDC DC) const;
    // The format-range request's character range.
    CHARRANGE CharRange() const;
    void ApplyDefaultFont(TRichEdit* Edit);

    // The control is held by its number: a parent form freed while messages
    // are processed frees it too, and then the number finds nothing.
    intptr_t FRichEdit = 0;
    int32_t FPosition = 0;
    TRect FOutRect{};
    HDC FHandle = nullptr;
    int32_t FTextLength = 0;
    int32_t FPixelsPerInchX = 0;
    int32_t FPixelsPerInchY = 0;
    int32_t FRangeStart = -1;
    int32_t FRangeEnd = -1;
    int32_t FPrintCount = 0;
    int32_t FHeight = 0;
    std::unique_ptr<TFont> FFont;
};

// Draws the characters StartPos..EndPos of the rich text in Stream into Rect
// on DC at PixelsPerInchX by PixelsPerInchY, with Font as the default text
// attributes when SetDefFont asks for them: the output canvas and the
// page-file player both draw rich text so. BeforePrint runs once the text is
// loaded, just before the drawing (they set the colours pictures take there).
void KivDrawRichText(HDC DC, TFont* Font, bool SetDefFont, const TRect& Rect, TStream* Stream, int32_t StartPos,
                     int32_t EndPos, int32_t PixelsPerInchX, int32_t PixelsPerInchY,
                     const std::function<void()>& BeforePrint);
