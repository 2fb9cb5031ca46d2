// Playback of the page file: every record of a page becomes a device call,
// scaled from the file's resolution to the device's times the zoom.
#include <algorithm>

#include "output/KivBarCode.h"
#include "output/KivDraw.h"
#include "output/KivExport.h"
#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "output/KivImg.h"
#include "output/KivRtfP.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Numbers.h"

namespace {

// Widest device pen a played shape gets, in device pixels: wider than any
// page, and far inside the range device coordinates are held to.
constexpr int KivMaxPenWidth = 1 << 20;

// Turns file pixels into device pixels by multiplying with DevX or DevY and dividing by FileX or
// FileY. The zoom is worked into the device resolution once: a device of 600 per inch at 50
// percent counts as 300, so on it x = 900 from a file of 300 per inch stays 900.
class TPlayScale {
public:
    // The file's resolution must not be 0; PlayPage checks that before any record is played.
    TPlayScale(HDC dc, const TKivKivFile& file) {
        DevX = GetDeviceCaps(dc, LOGPIXELSX);
        DevY = GetDeviceCaps(dc, LOGPIXELSY);
        if (file.HorzScale() != 100) DevX = MulDiv(DevX, file.HorzScale(), 100);
        if (file.VertScale() != 100) DevY = MulDiv(DevY, file.VertScale(), 100);
        FileX = file.PixelsPerInchX();
        FileY = file.PixelsPerInchY();
    }
    // Played int16 coordinates stay 16-bit values.
    int X(int v) const { return static_cast<int16_t>(MulDiv(v, DevX, FileX)); }
    int Y(int v) const { return static_cast<int16_t>(MulDiv(v, DevY, FileY)); }
    // For shape points and pen widths, whose result may pass 32767: 20000 played from 300 to 600
    // per inch gives 40000.
    int X32(int v) const { return MulDiv(v, DevX, FileX); }
    int Y32(int v) const { return MulDiv(v, DevY, FileY); }
    // Scales width and height on their own and adds them to the scaled corner, so rectangles of
    // equal size stay equal wherever they lie. At half scale left 1 and right 4 give left 1 and
    // width 2, so right becomes 3, where scaling the right edge itself would give 2.
    TRect Rect(const TRect& r) const {
        TRect s;
        s.left = X(r.left);
        s.top = Y(r.top);
        s.right = s.left + X(r.right - r.left);
        s.bottom = s.top + Y(r.bottom - r.top);
        return s;
    }

    int DevX, DevY, FileX, FileY;
};

String WideOf(const AnsiString& text) { return AnsiToString(text); }

// Enumerations as files store them: ordinals the platform may not know.
TKivShadePercent ShadeOf(int v) { return v >= spNone && v <= spLight ? static_cast<TKivShadePercent>(v) : spMedium; }
// Every value other than kcsCheck plays as a cross.
TKivCheckStyle CheckStyleOf(int v) { return v == kcsCheck ? kcsCheck : kcsCross; }

bool IsDrawType(int v) { return v >= dtArc && v <= dtPie; }
bool IsPolyType(int v) { return v == ptPolygon || v == ptPolyLine; }

// Bar widths stored in file pixels (or on a screen) follow the zoom, along
// the direction the symbol runs.
void ScaleBarWidths(const TKivRecord& r, const TPlayScale& s, bool screen, int& narrow, int& wide) {
    // The first four values are left, top, width and height; the bar widths follow them.
    narrow = r.Barcode[4];
    wide = r.Barcode[5];
    if (!r.Inches || screen) {
        // The bars of a vertical symbol follow one another down the page, so their widths scale
        // with the vertical resolution.
        narrow = r.Vertical ? s.Y(narrow) : s.X(narrow);
        wide = r.Vertical ? s.Y(wide) : s.X(wide);
    }
}

}  // namespace

// Plays the records from the page's start to its krEndPage or the end of the stream. Page counts
// from 1. Reading goes through the same stream a recording writes to, which is why the position is
// put back at the end.
void TKivKivFile::PlayPage(HDC DC, int Page) {
    const int count = FPages.Count();
    if (count == 0) return;
    // Of a recording only the finished pages play; a finished file plays all.
    if (FRunning && (count < 2 || Page < 1 || Page >= count)) return;
    const int32_t start = this->Page(Page - 1)->Pos;
    if (!FStream || !FObjects) return;
    if (PixelsPerInchX() == 0 || PixelsPerInchY() == 0) KivFileDamaged(u"its resolution is 0");

    // Also when a record fails: the recording position of a file that is
    // still being recorded must survive, and no device object may outlive
    // the page.
    struct TPageEnd {
        TKivKivFile& File;
        HDC DC;
        int64_t Kept;
        // The order matters: stock objects are selected first, because GDI does not delete a font,
        // brush or pen that is still selected in the device.
        ~TPageEnd() {
            SelectObject(DC, GetStockObject(SYSTEM_FONT));
            SelectObject(DC, GetStockObject(NULL_BRUSH));
            SelectObject(DC, GetStockObject(BLACK_PEN));
            for (TKivKivFileObject* entry : *File.Objects()) entry->DeleteObject();
            File.Stream()->SetPosition(Kept);
        }
    } pageEnd{*this, DC, FStream->Position()};

    FStream->SetPosition(start);
    for (;;) {
        // Too little for a record id, so the page ends here without an error. A page that starts
        // at the very end of the stream plays as blank.
        if (FStream->Remaining() < 2) break;
        uint16_t id;
        ReadType(id);
        // Tested before the check for remaining bytes, since an end mark may be the last two bytes
        // of the stream.
        if (id == krEndPage) break;
        if (FStream->Remaining() == 0) break;
        PlayRecord(id, DC);
    }
}

// Reads one record's payload, scales it and sends it either to the export filter or to the device.
// Select records note their index in FLastBrush, FLastFont or FLastPen, and later records look up
// their colours, pen and font there, so records must be played in their stored order.
void TKivKivFile::PlayRecord(uint16_t RecType, HDC DC) {
    TKivRecord r;
    // The branches below work from r alone and never read the stream, so any of them may break out
    // early and the next record still lines up.
    KivReadRecordPayload(*this, RecType, r);
    if (!r.Known) {
        // Ids the format does not define may belong to a registered record type. The first match
        // gets the device and this file; an id nobody registered draws nothing.
        for (const TKivRecType& rt : KivRecordTypes()) {
            if (rt.RecordType == static_cast<int>(RecType)) {
                if (rt.RecordPrintEvent) rt.RecordPrintEvent(DC, this);
                return;
            }
        }
        return;
    }

    const TPlayScale s(DC, *this);
    // Set only while exporting through a filter that wants the calls themselves. A graphic export
    // leaves it null and is drawn through DC like any device.
    TKivExportFilter* filter = FExporting && FExportFilter && !FExportFilter->IsGraphicExport() ? FExportFilter : nullptr;
    auto entry = [&](int32_t index) -> TKivKivFileObject* {
        // An index outside the table gives none, and the callers below then skip their drawing or
        // keep the current pen.
        if (index < 0 || index >= FObjects->Count()) return nullptr;
        return FObjects->Items(index);
    };
    // The selected entry of a kind with its objects made, or none.
    auto selected = [&](int32_t index, TKivKivFileObjectTypes kind) -> TKivKivFileObject* {
        TKivKivFileObject* e = entry(index);
        if (!e || e->ObjectType != kind) return nullptr;
        // DevY already holds the zoom, so font heights grow with it.
        e->CreateObject(s.DevY);
        return e;
    };
    // Shapes draw with the selected pen widened to the device's resolution.
    auto withScaledPen = [&](auto draw) {
        TKivKivFileObject* e = entry(FLastPen);
        HPEN temp = nullptr;
        // Without a usable pen entry the shape is still drawn, with whatever pen the device has
        // selected.
        if (e && e->ObjectType == kotPen && e->SelectPen) {
            LOGPEN lp{};
            // Asks GDI for the description of the existing pen, so the temporary one differs from
            // it only in width. A width of 3 from a file of 300 per inch becomes 6 at 600.
            if (GetObjectW(e->SelectPen, sizeof lp, &lp) != 0) {
                // Widened in 32 bits and held to what a device pen can be,
                // so that a wide pen at a high zoom never wraps round.
                lp.lopnWidth.x = std::clamp(s.X32(lp.lopnWidth.x), 0, KivMaxPenWidth);
                temp = CreatePenIndirect(&lp);
                SelectObject(DC, temp);
            }
        }
        draw();
        if (temp) {
            // The original pen goes back first, because the temporary one cannot be deleted while
            // it is selected.
            SelectObject(DC, e->SelectPen);
            DeleteObject(temp);
        }
    };
    // The record is not looked at again: its block moves into the stream.
    auto blockStream = [&]() { return TBytesStream(std::move(r.Block)); };
    // A picture that cannot be decoded draws nothing, as an empty one does,
    // and the rest of the page still plays; its error stays readable.
    auto DrawPicture = [&](auto draw) {
        // Only EInvalidGraphic is held back; other errors, such as those of a damaged file, still
        // end the page.
        try {
            draw();
        } catch (const EInvalidGraphic& e) {
            FExceptionText = e.Message();
        }
    };
    // Monochrome pictures take the colours of the selected brush and font,
    // as they do when the canvas draws on a device.
    auto pictureColours = [&]() {
        // GDI paints the 0 bits of a monochrome bitmap in the text colour and the 1 bits in the
        // background colour. Where no brush or font entry is selected, the device's present colour
        // stays.
        if (TKivKivFileObject* b = selected(FLastBrush, kotBrush))
            ::SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(b->LogBrush.Color)));
        if (TKivKivFileObject* f = selected(FLastFont, kotFont))
            ::SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(f->Font->Color())));
    };

    switch (r.Id) {
    case krSelect: {
        TKivKivFileObject* e = FObjects->Items(r.Index);
        // The first select on a page makes the objects; later selects of the same entry find them
        // ready.
        e->CreateObject(s.DevY);
        switch (e->ObjectType) {
        case kotBrush:
            if (filter) {
                filter->SetBrush(e->Brush.get());
            } else {
                if (e->SelectBrush) SelectObject(DC, e->SelectBrush);
                ::SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(e->LogBrush.Color)));
                // With style 0 the ground behind text is filled with the brush colour; with other
                // styles the page shows through.
                SetBkMode(DC, e->LogBrush.Style == 0 ? OPAQUE : TRANSPARENT);
            }
            // Noted on the export path too, because text rectangles, fills, pictures and barcodes
            // ask for the brush later.
            FLastBrush = r.Index;
            break;
        case kotFont:
            if (filter) {
                filter->SetLogFont(e->Font.get(), e->LogFont);
            } else {
                if (e->SelectFont) SelectObject(DC, e->SelectFont);
                ::SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(e->Font->Color())));
            }
            FLastFont = r.Index;
            break;
        case kotPen:
            if (filter)
                filter->SetPen(e->Pen.get());
            else if (e->SelectPen)
                SelectObject(DC, e->SelectPen);
            // withScaledPen takes its pen from here, so lines and outlines follow the latest pen
            // select.
            FLastPen = r.Index;
            break;
        // An entry of unknown kind changes nothing, and the earlier selections stay in force.
        case kotNone: break;
        }
        break;
    }
    case krBeginPage:
    // Neither mark draws anything; PlayPage itself stops at the end mark.
    case krEndPage: break;
    case krSetTextAlign:
        if (filter)
            filter->SetTextAlign(r.Flags);
        else
            ::SetTextAlign(DC, r.Flags);
        break;
    case krTextout:
        if (filter)
            filter->Textout(s.X(r.X), s.Y(r.Y), r.Text);
        else
            TextOutW(DC, s.X(r.X), s.Y(r.Y), reinterpret_cast<LPCWSTR>(r.Text.data()), static_cast<int>(r.Text.size()));
        break;
    case krMoveTo:
        if (filter)
            filter->MoveTo(s.X(r.X), s.Y(r.Y));
        else
            MoveToEx(DC, s.X(r.X), s.Y(r.Y), nullptr);
        break;
    case krLineTo:
        if (filter)
            filter->LineTo(s.X(r.X), s.Y(r.Y));
        else
            // A line is as wide on the device as a shape's outline drawn with
            // the same pen.
            withScaledPen([&] { ::LineTo(DC, s.X(r.X), s.Y(r.Y)); });
        break;
    case krPTextout: {
        // This record stores single-byte text, which is widened here so that filter and device
        // receive the same string.
        const String text = WideOf(r.AnsiText);
        if (filter)
            filter->PTextout(s.X(r.X), s.Y(r.Y), text.data(), static_cast<int32_t>(text.size()));
        else
            TextOutW(DC, s.X(r.X), s.Y(r.Y), reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()));
        break;
    }
    case krExtTextout: {
        const String text = WideOf(r.AnsiText);
        const TRect rect = s.Rect(r.Rect);
        if (filter)
            filter->ExtTextout(s.X(r.X), s.Y(r.Y), r.Flags, rect, text.data(), static_cast<uint16_t>(text.size()));
        else
            ExtTextOutW(DC, s.X(r.X), s.Y(r.Y), r.Flags, &rect, reinterpret_cast<LPCWSTR>(text.data()),
                        static_cast<UINT>(text.size()), nullptr);
        break;
    }
    case krTextRect: {
        const TRect rect = s.Rect(r.Rect);
        if (filter) {
            filter->TextRect(rect, s.X(r.X), s.Y(r.Y), r.Text);
            break;
        }
        UINT options = ETO_CLIPPED;
        // Text is always clipped to the rectangle. Its ground is filled as well unless the brush
        // has style 1 or no brush entry is selected.
        if (TKivKivFileObject* b = selected(FLastBrush, kotBrush); b && b->LogBrush.Style != 1) options |= ETO_OPAQUE;
        ExtTextOutW(DC, s.X(r.X), s.Y(r.Y), options, &rect, reinterpret_cast<LPCWSTR>(r.Text.data()),
                    static_cast<UINT>(r.Text.size()), nullptr);
        break;
    }
    case krFillRect: {
        TRect rect = s.Rect(r.Rect);
        if (KivIsScreen(DC)) {
            // On a screen a thin fill can scale down to nothing, so it keeps at least one pixel. A
            // bar 2 high in a file of 300 per inch, shown at 24 per inch, scales to 0 and is drawn
            // 1 high.
            if (rect.right <= rect.left) rect.right = rect.left + 1;
            if (rect.bottom <= rect.top) rect.bottom = rect.top + 1;
        }
        TKivKivFileObject* b = selected(FLastBrush, kotBrush);
        // A fill needs a selected brush entry for the export filter as well, not only for the
        // device.
        if (!b) break;
        if (filter)
            filter->FillRect(rect);
        else if (b->SelectBrush)
            ::FillRect(DC, &rect, b->SelectBrush);
        break;
    }
    case krRectangle:
    case krEllipse:
    case krRoundRect: {
        // The corners are scaled one by one here, not through Rect, so the right and bottom edges
        // come from their own coordinates.
        const int x1 = s.X(r.Coords[0]), y1 = s.Y(r.Coords[1]), x2 = s.X(r.Coords[2]), y2 = s.Y(r.Coords[3]);
        // Only the rounded rectangle uses this third pair, the width and height of the ellipse
        // that rounds its corners.
        const int x3 = s.X(r.Coords[4]), y3 = s.Y(r.Coords[5]);
        if (filter) {
            if (r.Id == krRectangle) filter->Rectangle(x1, y1, x2, y2);
            else if (r.Id == krEllipse) filter->Ellipse(x1, y1, x2, y2);
            else filter->RoundRect(x1, y1, x2, y2, x3, y3);
            break;
        }
        withScaledPen([&] {
            if (r.Id == krRectangle) ::Rectangle(DC, x1, y1, x2, y2);
            else if (r.Id == krEllipse) ::Ellipse(DC, x1, y1, x2, y2);
            else ::RoundRect(DC, x1, y1, x2, y2, x3, y3);
        });
        break;
    }
    case krShadeRect:
        if (filter)
            filter->ShadeRect(s.Rect(r.Rect), ShadeOf(r.Kind));
        else
            KivShadeRect(DC, s.Rect(r.Rect), ShadeOf(r.Kind));
        break;
    case krSetBkColor:
        // The colour holds until a brush select or a picture sets the background colour again.
        if (filter)
            filter->SetBkColor(r.Color);
        else
            ::SetBkColor(DC, static_cast<COLORREF>(r.Color));
        break;
    case krTextJustify:
        // Justified text needs a font entry on either path; without one the record draws nothing.
        if (!selected(FLastFont, kotFont)) break;
        if (filter)
            filter->TextJustify(s.Rect(r.Rect), s.X(r.X), s.Y(r.Y), r.Text, r.EndParagraph, s.Rect(r.FullRect));
        else
            KivTextJustify(DC, s.Rect(r.Rect), s.X(r.X), s.Y(r.Y), r.Text, r.EndParagraph, s.Rect(r.FullRect));
        break;
    case krDrawCheckBox:
        // The line thickness follows the horizontal scale for all sides of the box.
        if (filter)
            filter->DrawCheckBox(s.Rect(r.Rect), CheckStyleOf(r.Kind), r.Color, s.X(r.Thickness));
        else
            KivDrawCheckBox(DC, s.Rect(r.Rect), CheckStyleOf(r.Kind), r.Color, s.X(r.Thickness));
        break;
    case krDrawShapeType: {
        // Skipping is harmless to the records that follow, as the payload has already been read.
        if (!IsDrawType(r.Kind)) break;
        const auto dt = static_cast<TKivDrawType>(r.Kind);
        const int x1 = s.X32(r.ShapeX[0]), y1 = s.Y32(r.ShapeY[0]), x2 = s.X32(r.ShapeX[1]), y2 = s.Y32(r.ShapeY[1]);
        const int x3 = s.X32(r.ShapeX[2]), y3 = s.Y32(r.ShapeY[2]), x4 = s.X32(r.ShapeX[3]), y4 = s.Y32(r.ShapeY[3]);
        if (filter)
            filter->DrawShapeType(dt, x1, y1, x2, y2, x3, y3, x4, y4);
        else
            withScaledPen([&] { KivDrawShapeType(DC, dt, x1, y1, x2, y2, x3, y3, x4, y4); });
        break;
    }
    case krPolyDrawType: {
        if (!IsPolyType(r.Kind)) break;
        const auto pt = static_cast<TKivPolyType>(r.Kind);
        std::vector<TPoint> points(r.Points.size());
        for (size_t i = 0; i < points.size(); ++i) points[i] = TPoint{s.X32(r.Points[i].x), s.Y32(r.Points[i].y)};
        if (filter)
            filter->PolyDrawType(pt, points.data(), static_cast<int32_t>(points.size()));
        else
            withScaledPen([&] { KivPolyDrawType(DC, pt, points.data(), static_cast<int>(points.size())); });
        break;
    }
    case krDraw:
    case krStretchDraw: {
        TBytesStream block = blockStream();
        std::unique_ptr<TGraphic> graphic = KivGetGraphic(&block);
        // A block that yields no picture leaves its place on the page empty.
        if (!graphic) break;
        TRect rect;
        if (r.Id == krDraw) {
            rect.left = s.X(r.X);
            rect.top = s.Y(r.Y);
            // The record has only a position, so the picture's own size is taken as file pixels:
            // 600 wide in a file of 300 per inch becomes 1200 on a device of 600.
            rect.right = rect.left + s.X(graphic->Width());
            rect.bottom = rect.top + s.Y(graphic->Height());
        } else {
            rect = s.Rect(r.Rect);
        }
        if (filter) {
            filter->StretchDraw(rect, graphic.get());
            break;
        }
        pictureColours();
        // Drawing happens inside DrawPicture, so a picture that proves invalid only then does not
        // stop the page.
        DrawPicture([&] { KivStretchDrawBitMap(DC, rect, graphic.get()); });
        break;
    }
    case krDrawBitmap:
    case krStretchDrawBitmap: {
        TBytesStream block = blockStream();
        // The filter receives the block still undecoded and reads the bitmap itself.
        if (filter) {
            if (r.Id == krDrawBitmap)
                filter->DrawBitmap(s.X(r.X), s.Y(r.Y), &block);
            else
                filter->StretchDrawBitmap(s.Rect(r.Rect), &block);
            break;
        }
        pictureColours();
        DrawPicture([&] {
            TKivBitmap bitmap;
            // Decoding takes place inside DrawPicture, so a bitmap that cannot be read is left out
            // and its error text kept.
            bitmap.LoadFromStream(&block);
            if (r.Id == krDrawBitmap) {
                // The zoom shows in the bitmap's natural size on the device.
                bitmap.SetPixelsPerInch(MulDiv(PixelsPerInchX(), 100, FVertScale));
                // In a file of 300 per inch at a vertical zoom of 200 percent the bitmap counts as
                // 150 per inch, so 300 pixels cover two inches instead of one.
                bitmap.Draw(DC, s.X(r.X), s.Y(r.Y));
            } else {
                // Here the target rectangle already carries the zoom, so the bitmap keeps the
                // file's resolution.
                bitmap.SetPixelsPerInch(PixelsPerInchX());
                bitmap.StretchDraw(DC, s.Rect(r.Rect));
            }
        });
        break;
    }
    case krRtfDraw: {
        TBytesStream block = blockStream();
        if (filter) {
            filter->RtfDraw(s.Rect(r.Rect), &block, r.StartPos, r.EndPos, r.SetDefFont);
            break;
        }
        TKivKivFileObject* f = selected(FLastFont, kotFont);
        // On a device the rich text starts from the selected font, so without one nothing is
        // drawn. The filter path above does not ask for it.
        if (!f) break;
        // DevX and DevY include the zoom, so the text is laid out at the zoomed resolution.
        // pictureColours is handed over as a callback.
        KivDrawRichText(DC, f->Font.get(), r.SetDefFont, s.Rect(r.Rect), &block, r.StartPos, r.EndPos, s.DevX, s.DevY,
                        pictureColours);
        break;
    }
    case krPrint3of9Barcode:
    case krPrint2of5Barcode: {
        TKivKivFileObject* b = selected(FLastBrush, kotBrush);
        // Bars are painted with the selected brush. Without a brush entry the symbol is left out
        // on the export path too.
        if (!b) break;
        const bool screen = KivIsScreen(DC);
        int narrow, wide;
        // The Inches flag still travels with the widths, because widths in inches are left
        // unscaled unless the device is a screen.
        ScaleBarWidths(r, s, screen, narrow, wide);
        const int left = s.X(r.Barcode[0]), top = s.Y(r.Barcode[1]);
        const int width = s.X(r.Barcode[2]), height = s.Y(r.Barcode[3]);
        if (filter) {
            if (r.Id == krPrint3of9Barcode)
                filter->Print3of9Barcode(left, top, width, height, narrow, wide, r.Inches, r.Vertical, r.Text);
            else
                filter->Print2of5Barcode(left, top, width, height, narrow, wide, r.Inches, r.Vertical, r.Text);
            break;
        }
        if (b->SelectBrush)
            KivPrintBarcode(DC, b->SelectBrush, r.Id == krPrint3of9Barcode, left, top, width, height, narrow, wide,
                            r.Inches, r.Vertical, r.Text);
        break;
    }
    // The two printer records draw nothing; they only replace the settings this object holds.
    case krPrinterInfo: KivFilePrinterInfo = r.PrinterInfo; break;
    case krPrinterSetup: KivReadPrinterSetupRecord(*FKivPrinterSetup, r); break;
    default: break;
    }
}
