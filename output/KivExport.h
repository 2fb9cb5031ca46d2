// The export-filter component: a filter receives a page file's drawing
// operations one by one, in place of a device context, and writes them out in
// a format of its own. Filters are kept in one list of registered filters,
// which the viewer's save dialog offers by their file extensions.
#pragma once

#include <cstdint>
#include <vector>

#include "output/KivDraw.h"
#include "output/KivFileFormat.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

class TFont;
class TPen;
class TBrush;
class TGraphic;

class TKivExportFilter : public TComponent {
public:
    KIV_CLASS_INFO

    // Registers the filter (Active is true from the start).
    explicit TKivExportFilter(TComponent* AOwner);
    // Unregisters the filter, so that the list never holds a freed one.
    ~TKivExportFilter() override;

    bool Active() const { return FActive; }
    // Registers or unregisters every time, also when the value is unchanged.
    void SetActive(bool Value);
    const String& DisplayName() const { return FDisplayName; }
    void SetDisplayName(const String& Value) { FDisplayName = Value; }
    // The save dialog's pattern of the filter's files, such as "*.txt".
    const String& FileExtension() const { return FFileExtension; }
    void SetFileExtension(const String& Value) { FFileExtension = Value; }
    // When true, the player draws pages as usual and calls none of the
    // drawing operations below.
    bool IsGraphicExport() const { return FIsGraphicExport; }
    void SetIsGraphicExport(bool Value) { FIsGraphicExport = Value; }

    // --- Entry points for the filter and its application (the player never calls these)
    virtual void GenerateToFile(TStream* KivFileStream, const String& FileName, int32_t CurrentPage) = 0;
    virtual void GenerateToStream(TStream* KivFileStream, TStream* UserStream, int32_t CurrentPage) = 0;
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual void SetFont(TFont* Font) = 0;

    // --- Operations the player calls in place of drawing
    virtual void SetLogFont(TFont* Font, const TKivLogFont& LogFont) = 0;
    virtual void SetPen(TPen* Pen) = 0;
    virtual void SetBrush(TBrush* Brush) = 0;
    virtual void SetTextAlign(uint16_t Flags) = 0;
    virtual void Textout(int32_t X, int32_t Y, const String& Text) = 0;
    virtual void MoveTo(int32_t X, int32_t Y) = 0;
    virtual void LineTo(int32_t X, int32_t Y) = 0;
    virtual void PTextout(int32_t X, int32_t Y, const char16_t* Text, int32_t Count) = 0;
    virtual void ExtTextout(int32_t X, int32_t Y, uint16_t Options, const TRect& Rect, const char16_t* Text,
                            uint16_t Count) = 0;
    virtual void TextRect(const TRect& Rect, int32_t X, int32_t Y, const String& Text) = 0;
    virtual void FillRect(const TRect& Rect) = 0;
    virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
    virtual void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) = 0;
    virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
    virtual void Draw(int32_t X, int32_t Y, TGraphic* Graphic) = 0;
    virtual void StretchDraw(const TRect& Rect, TGraphic* Graphic) = 0;
    virtual void DrawBitmap(int32_t X, int32_t Y, TStream* Stream) = 0;
    virtual void StretchDrawBitmap(const TRect& Rect, TStream* Stream) = 0;
    virtual void ShadeRect(const TRect& Rect, TKivShadePercent Shade) = 0;
    virtual void SetBkColor(int32_t bkColor) = 0;
    virtual void TextJustify(const TRect& Rect, int32_t X, int32_t Y, const String& Text, bool EndParagraph,
                             const TRect& FullRect) = 0;
    virtual void RtfDraw(const TRect& Rect, TStream* Stream, int32_t StartPos, int32_t EndPos, bool SetDefFont) = 0;
    virtual void DrawCheckBox(const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int32_t Thickness) = 0;
    virtual void DrawShapeType(TKivDrawType dt, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3,
                               int32_t Y3, int32_t X4, int32_t Y4) = 0;
    virtual void PolyDrawType(TKivPolyType pt, const TPoint* Points, int32_t Count) = 0;
    virtual void Print3of9Barcode(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t NarrowWidth,
                                  int32_t WideWidth, bool Inches, bool Vertical, const String& BarData) = 0;
    virtual void Print2of5Barcode(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t NarrowWidth,
                                  int32_t WideWidth, bool Inches, bool Vertical, const String& BarData) = 0;

protected:
    TStream* FMainStream = nullptr;  // not owned: the stream a descendant writes to
    String FFileName;

private:
    bool FActive = false;
    String FDisplayName;
    String FFileExtension;
    bool FIsGraphicExport = false;
};

// The registered filters, in registration order; the viewer's save dialog
// offers entry k - 2 for its filter index k.
std::vector<TKivExportFilter*>& ExportFiltersList();

// A filter already in the list stays there once.
void RegisterKivFilter(TKivExportFilter* Filter);
// Removes every entry of the filter; a filter not in the list is no error.
void UnRegisterKivFilter(TKivExportFilter* Filter);
