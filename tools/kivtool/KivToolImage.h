// A window painted as it stands into an image off screen, for the commands
// that write a snapshot of what a viewer shows.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Strings.h"

class TKivToolWindowImage {
public:
    // Paints Window at its size; Exception "Could not make an image of the
    // <Subject>" when no image can be had.
    TKivToolWindowImage(TWinControl* Window, const String& Subject);
    ~TKivToolWindowImage();
    TKivToolWindowImage(const TKivToolWindowImage&) = delete;
    TKivToolWindowImage& operator=(const TKivToolWindowImage&) = delete;

    // Writes the image as a PNG file at Path; false when it could not.
    bool WritePng(const String& Path) const;

private:
    HDC FDC;
};
