/*
 * Paints a window at its own size into an image context based on the screen's, which the object
 * owns until its destructor deletes it.
 */
#include "tools/kivtool/KivToolImage.h"

#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Exceptions.h"

TKivToolWindowImage::TKivToolWindowImage(TWinControl* Window, const String& Subject)
{
    GdiRasterDevice device = GdiGetScreen();
    device.Width = Window->Width();
    device.Height = Window->Height();
    FDC = GdiCreateImageDC(device);
    if (!FDC)
        throw Exception(u"Could not make an image of the " + Subject);
    // A constructor that throws gets no destructor call, so the context is deleted here.
    try {
        Window->PaintTo(FDC, 0, 0);
    } catch (...) {
        DeleteDC(FDC);
        throw;
    }
}

TKivToolWindowImage::~TKivToolWindowImage() { DeleteDC(FDC); }

bool TKivToolWindowImage::WritePng(const String& Path) const { return GdiWritePng(FDC, Path); }
