// Printer DCs: device modes, paper and printable area, and documents written
// as PDF files page by page.
#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numbers.h"

namespace gdi {

namespace {

// Gives printer and information DCs their page geometry, and writes a printer DC's document to a
// PDF file through a cairo stream. MakePrinter builds the DC and ApplyDevMode turns the device
// mode into sizes. StartDocW then opens the file, StartPage and EndPage bracket a page, and EndDoc
// or AbortDoc ends the job through CloseDocument. The InDoc and InPage flags refuse calls made out
// of that order. Cairo hands its output to the write callback, and a failed write stays in
// WriteFailed until EndPage or EndDoc reports it.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* dc = static_cast<DeviceContext*>(closure);
    if (!dc->File || std::fwrite(data, 1, length, dc->File) != length) {
        dc->WriteFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Works in tenths of a millimetre, 254 to the inch. With dpiX or dpiY at zero or less the
// resolution already in Device stays, which is how ResetDCW keeps it when the new mode names none.
void DeviceContext::ApplyDevMode(const DEVMODEW* mode, int dpiX, int dpiY) {
    if (mode) {
        DevMode = *mode;
        HasDevMode = true;
    }
    const DEVMODEW* m = HasDevMode ? &DevMode : nullptr;
    // A4 is the default, and it also stands when GdiPaperSize doesn't know the code, since that
    // leaves both values untouched. An explicit width or length then overrides its own side only.
    int width = 2100, length = 2970;
    if (m && (m->dmFields & DM_PAPERSIZE)) GdiPaperSize(m->dmPaperSize, width, length);
    if (m && (m->dmFields & DM_PAPERWIDTH) && m->dmPaperWidth > 0) width = m->dmPaperWidth;
    if (m && (m->dmFields & DM_PAPERLENGTH) && m->dmPaperLength > 0) length = m->dmPaperLength;
    // The swap comes after the size fields, so a custom size turns too: Letter, 2159 by 2794,
    // becomes 2794 by 2159.
    if (m && (m->dmFields & DM_ORIENTATION) && m->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
    // Negative qualities are the draft-to-high constants rather than dots per inch, so only
    // positive values count. A Y resolution given as well replaces just the vertical one.
    if (m && (m->dmFields & DM_PRINTQUALITY) && m->dmPrintQuality > 0) {
        dpiX = m->dmPrintQuality;
        dpiY = m->dmPrintQuality;
    }
    if (m && (m->dmFields & DM_YRESOLUTION) && m->dmYResolution > 0) dpiY = m->dmYResolution;
    Device.DpiX = std::clamp(dpiX > 0 ? dpiX : Device.DpiX, 1, 9600);
    Device.DpiY = std::clamp(dpiY > 0 ? dpiY : Device.DpiY, 1, 9600);
    Device.Technology = DT_RASPRINTER;
    Device.BitsPixel = 24;
    Device.SizePalette = 0;
    PaperWidthPt = width * 72.0 / 254.0;
    PaperHeightPt = length * 72.0 / 254.0;
    // A4 at 300 dpi gives 2100 * 300 / 254 = 2480 by 3508 pixels. The margins are thousandths of
    // an inch, so 250 takes 75 pixels off a side.
    Device.PhysicalWidth = static_cast<int>(std::lround(width * Device.DpiX / 254.0));
    Device.PhysicalHeight = static_cast<int>(std::lround(length * Device.DpiY / 254.0));
    Device.OffsetX = MulDiv(Margins.Left, Device.DpiX, 1000);
    Device.OffsetY = MulDiv(Margins.Top, Device.DpiY, 1000);
    Device.Width = std::max(1, Device.PhysicalWidth - Device.OffsetX - MulDiv(Margins.Right, Device.DpiX, 1000));
    Device.Height = std::max(1, Device.PhysicalHeight - Device.OffsetY - MulDiv(Margins.Bottom, Device.DpiY, 1000));
    UpdateMapping();
}

void DeviceContext::CloseDocument(bool abort) {
    DropText();
    if (Cr) {
        cairo_destroy(Cr);
        Cr = nullptr;
    }
    if (Surface) {
        // Finishing makes cairo write the rest of the PDF through WriteToFile, so File must still
        // be open here. The status has to be read before the surface is destroyed.
        cairo_surface_finish(Surface);
        if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS) WriteFailed = true;
        cairo_surface_destroy(Surface);
        Surface = nullptr;
    }
    if (File) {
        if (std::fclose(File) != 0) WriteFailed = true;
        File = nullptr;
    }
    if (abort && !FilePath.empty()) ::unlink(FilePath.c_str());
    InDoc = false;
    InPage = false;
}

}  // namespace gdi

using namespace gdi;

// Sizes are in tenths of a millimetre. An unknown code returns false and leaves width and length
// as they were.
bool GdiPaperSize(int paper, int& width, int& length) {
    static const struct {
        int Paper, Width, Length;
    } sizes[] = {
        {DMPAPER_LETTER, 2159, 2794}, {2, 2159, 2794},  // letter small
        {DMPAPER_TABLOID, 2794, 4318}, {DMPAPER_LEDGER, 4318, 2794}, {DMPAPER_LEGAL, 2159, 3556},
        {6, 1397, 2159},  // statement
        {DMPAPER_EXECUTIVE, 1842, 2667}, {DMPAPER_A3, 2970, 4200}, {DMPAPER_A4, 2100, 2970},
        {10, 2100, 2970},  // A4 small
        {DMPAPER_A5, 1480, 2100}, {12, 2570, 3640},  // B4 (JIS)
        {DMPAPER_B5, 1820, 2570}, {14, 2159, 3302},  // folio
        {20, 1048, 2413},  // envelope #10
        {27, 1100, 2200},  // envelope DL
        {28, 1620, 2290},  // envelope C5
    };
    for (const auto& s : sizes)
        if (s.Paper == paper) {
            width = s.Width;
            length = s.Length;
            return true;
        }
    return false;
}

namespace {

HDC MakePrinter(GdiDCKind kind, const String* path, const DEVMODEW* devMode, int dpiX, int dpiY,
                const GdiPrinterMargins& margins) {
    auto dc = std::make_unique<DeviceContext>(kind);
    if (path) dc->PdfPath = StringToUtf8(*path);
    // Margins go in before ApplyDevMode, which subtracts them from the printable area.
    dc->Margins = margins;
    dc->ApplyDevMode(devMode, dpiX > 0 ? dpiX : 300, dpiY > 0 ? dpiY : 300);
    DeviceContext* raw = dc.get();
    raw->Select(StockObject(SYSTEM_FONT));
    raw->Select(StockObject(BLACK_PEN));
    raw->Select(StockObject(WHITE_BRUSH));
    raw->Select(StockObject(DEFAULT_PALETTE));
    return static_cast<HDC>(ToHandle(Register(std::move(dc))));
}

// Information DCs fail this test, so the document calls and ResetDCW refuse them.
DeviceContext* Printer(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc && dc->DCKind == GdiDCKind::Printer ? dc : nullptr;
}

void LogDoc(DeviceContext* dc, const char* name) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, {});
    dc->Record(std::move(e));
}

// Maps device pixels to PDF points, 72 to the inch. The translation comes after the scale and so
// counts in device pixels: it puts pixel (0, 0) at the corner of the printable area rather than of
// the paper.
void SetPageTransform(DeviceContext* dc) {
    cairo_identity_matrix(dc->Cr);
    cairo_scale(dc->Cr, 72.0 / dc->Device.DpiX, 72.0 / dc->Device.DpiY);
    cairo_translate(dc->Cr, dc->Device.OffsetX, dc->Device.OffsetY);
    // Cairo takes a new page size only before anything is drawn on the page. Setting it here picks
    // up a mode that ResetDCW applied between pages.
    cairo_pdf_surface_set_size(dc->Surface, dc->PaperWidthPt, dc->PaperHeightPt);
    dc->ClipDirty = true;
    dc->SourceChanged();
}

}  // namespace

HDC GdiCreatePdfPrinterDC(const String& path, const DEVMODEW* devMode, int dpiX, int dpiY,
                          const GdiPrinterMargins& margins) {
    return MakePrinter(GdiDCKind::Printer, &path, devMode, dpiX, dpiY, margins);
}

HDC GdiCreatePrinterIC(const DEVMODEW* devMode, int dpiX, int dpiY, const GdiPrinterMargins& margins) {
    return MakePrinter(GdiDCKind::Information, nullptr, devMode, dpiX, dpiY, margins);
}

HDC ResetDCW(HDC h, const DEVMODEW* devMode) {
    DeviceContext* dc = Printer(h);
    if (!dc || !devMode) return nullptr;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "ResetDCW";
        LogArgs(e, {devMode->dmOrientation, devMode->dmPaperSize});
        dc->Record(std::move(e));
    }
    // A printer takes a new mode only between pages; inside a page the reset is refused.
    if (dc->InPage) return nullptr;
    dc->ApplyDevMode(devMode, 0, 0);
    return h;
}

int StartDocW(HDC h, const DOCINFOW* docInfo) {
    DeviceContext* dc = Printer(h);
    if (!dc) return SP_ERROR;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "StartDocW";
        e.Text = docInfo && docInfo->lpszDocName ? docInfo->lpszDocName : u"";
        e.Line = "StartDocW(" + LogText(e.Text.data(), e.Text.size()) + ")";
        dc->Record(std::move(e));
    }
    if (dc->InDoc) return SP_ERROR;
    std::string path = dc->PdfPath;
    // An output name in docInfo wins over the path given at creation; with neither, the call fails
    // before a file is opened.
    if (docInfo && docInfo->lpszOutput && docInfo->lpszOutput[0]) path = StringToUtf8(docInfo->lpszOutput);
    if (path.empty()) return SP_ERROR;
    dc->File = std::fopen(path.c_str(), "wb");
    if (!dc->File) return SP_ERROR;
    dc->FilePath = path;
    dc->WriteFailed = false;
    dc->Surface = cairo_pdf_surface_create_for_stream(WriteToFile, dc, dc->PaperWidthPt, dc->PaperHeightPt);
    if (cairo_surface_status(dc->Surface) != CAIRO_STATUS_SUCCESS) {
        // FilePath is already set, so aborting also deletes the file that was just created.
        dc->CloseDocument(true);
        return SP_ERROR;
    }
    if (docInfo && docInfo->lpszDocName)
        cairo_pdf_surface_set_metadata(dc->Surface, CAIRO_PDF_METADATA_TITLE,
                                       StringToUtf8(docInfo->lpszDocName).c_str());
    dc->Cr = cairo_create(dc->Surface);
    dc->InDoc = true;
    dc->InPage = false;
    dc->Pages = 0;
    static int jobs = 0;
    return ++jobs;
}

int StartPage(HDC h) {
    DeviceContext* dc = Printer(h);
    if (!dc) return SP_ERROR;
    LogDoc(dc, "StartPage");
    if (!dc->InDoc || dc->InPage) return SP_ERROR;
    SetPageTransform(dc);
    dc->InPage = true;
    return 1;
}

int EndPage(HDC h) {
    DeviceContext* dc = Printer(h);
    if (!dc) return SP_ERROR;
    LogDoc(dc, "EndPage");
    if (!dc->InPage) return SP_ERROR;
    // Text still held back must reach cairo before the page is emitted, or it would miss its page.
    dc->FlushText();
    cairo_show_page(dc->Cr);
    dc->InPage = false;
    dc->Pages++;
    return dc->WriteFailed ? SP_ERROR : 1;
}

int EndDoc(HDC h) {
    DeviceContext* dc = Printer(h);
    if (!dc) return SP_ERROR;
    LogDoc(dc, "EndDoc");
    if (!dc->InDoc) return SP_ERROR;
    if (dc->InPage) {
        dc->FlushText();
        cairo_show_page(dc->Cr);
        dc->Pages++;
    }
    dc->CloseDocument(false);
    // WriteFailed is read after closing because the last bytes are written, and can fail, in
    // CloseDocument.
    return dc->WriteFailed ? SP_ERROR : 1;
}

int AbortDoc(HDC h) {
    DeviceContext* dc = Printer(h);
    if (!dc) return SP_ERROR;
    LogDoc(dc, "AbortDoc");
    if (!dc->InDoc) return SP_ERROR;
    dc->CloseDocument(true);
    return 1;
}
