// The demo: runs the library's main job on its embedded defaults and says
// where each output went.
#include <cstdio>
#include <filesystem>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Strings.h"

namespace {

void DrawSample(HDC dc, int dpi)
{
    auto px = [dpi](double inches) { return static_cast<int>(inches * dpi); };
    HFONT title = CreateFontW(-MulDiv(18, dpi, 72), 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT body = CreateFontW(-MulDiv(10, dpi, 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman");
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 128));
    HBRUSH brush = CreateSolidBrush(RGB(220, 230, 255));
    HGDIOBJ oldFont = SelectObject(dc, title);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    SetBkMode(dc, TRANSPARENT);

    String heading = u"Kiv report writer";
    TextOutW(dc, px(0.5), px(0.5), heading.c_str(), static_cast<int>(heading.size()));
    RoundRect(dc, px(0.5), px(1.0), px(4.0), px(2.0), px(0.2), px(0.2));
    Ellipse(dc, px(4.5), px(1.0), px(5.5), px(2.0));
    MoveToEx(dc, px(0.5), px(2.3), nullptr);
    LineTo(dc, px(5.5), px(2.3));

    SelectObject(dc, body);
    String lines[] = {
        u"Amount: " + FormatFloat(u"#,##0.00", 1234567.891),
        u"Printed: " + FormatDateTime(u"dddd, mmmm d, yyyy hh:nn", EncodeDate(2026, 12, 18) + EncodeTime(9, 30, 0, 0)),
    };
    int y = px(2.5);
    for (const String& line : lines) {
        TextOutW(dc, px(0.5), y, line.c_str(), static_cast<int>(line.size()));
        y += px(0.25);
    }

    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(title);
    DeleteObject(body);
    DeleteObject(pen);
    DeleteObject(brush);
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out = argc > 1 ? argv[1] : "out";
    std::filesystem::create_directories(out);
    out = std::filesystem::absolute(out);

    GdiRasterDevice page;
    page.Width = 600;
    page.Height = 360;
    HDC raster = GdiCreateImageDC(page);
    DrawSample(raster, 96);
    String png = S((out / "demo-page.png").string());
    bool pngWritten = GdiWritePng(raster, png);
    DeleteDC(raster);

    String pdf = S((out / "demo-page.pdf").string());
    HDC printer = GdiCreatePdfPrinterDC(pdf, nullptr, 300, 300);
    DOCINFOW doc;
    doc.lpszDocName = u"Kiv demo";
    bool pdfWritten = StartDocW(printer, &doc) > 0 && StartPage(printer) > 0;
    if (pdfWritten) {
        DrawSample(printer, 300);
        pdfWritten = EndPage(printer) > 0 && EndDoc(printer) > 0;
    }
    DeleteDC(printer);

    std::printf("kivdemo: page drawn on screen: %s%s\n", StringToUtf8(png).c_str(), pngWritten ? "" : " (FAILED)");
    std::printf("kivdemo: page printed to PDF: %s%s\n", StringToUtf8(pdf).c_str(), pdfWritten ? "" : " (FAILED)");
    return pngWritten && pdfWritten ? 0 : 1;
}
