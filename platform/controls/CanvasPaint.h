// One paint of a control through its own canvas: the canvas borrows the
// paint's device context and lets go of it however the paint ends, so it
// never keeps a DC that its owner is about to release.
#pragma once

#include "platform/controls/Controls.h"

template <typename Paint>
void PaintThroughCanvas(TControlCanvas& canvas, HDC dc, Paint&& paint)
{
    canvas.FreeHandle();
    canvas.SetHandle(dc);
    try {
        paint();
    } catch (...) {
        canvas.SetHandle(nullptr);
        throw;
    }
    canvas.SetHandle(nullptr);
}
