// Small fixtures for the device-context tests: a white memory DC of a given
// size, pixel reads, and counting pixels of a colour in a box.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

// A memory DC with a white 32-bit bitmap selected; frees both.
class MemoryDC {
public:
    MemoryDC(int width, int height) : FWidth(width), FHeight(height) {
        FDC = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        FBitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        FOld = static_cast<HBITMAP>(SelectObject(FDC, FBitmap));
        RECT all{0, 0, width, height};
        FillRect(FDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryDC() {
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    operator HDC() const { return FDC; }
    HBITMAP Bitmap() const { return FBitmap; }

    // Pixels of colour c inside [l, r) x [t, b).
    int Count(COLORREF c, int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (GetPixel(FDC, x, y) == c) ++n;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, 0, 0, FWidth, FHeight); }
    // The box of pixels that are not white; all zero when there are none.
    RECT Ink() const {
        RECT r{FWidth, FHeight, 0, 0};
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                if (GetPixel(FDC, x, y) != RGB(255, 255, 255)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right == 0) return RECT{};
        return r;
    }
    void Save(const std::string& name) const { GdiWritePng(FDC, S("/tmp/" + name)); }

private:
    int FWidth, FHeight;
    HDC FDC;
    HBITMAP FBitmap;
    HBITMAP FOld;
};

inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
