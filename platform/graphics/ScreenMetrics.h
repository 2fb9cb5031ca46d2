// The screen's resolution as fonts and pictures of this layer see it. The
// windowing layer's full screen object reads it from here; tests replace it.
#pragma once

class TScreenMetrics {
public:
    int PixelsPerInch() const { return FPixelsPerInch; }
    // Values below 1 are taken as 96.
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : DefaultPixelsPerInch; }

    static constexpr int DefaultPixelsPerInch = 96;

private:
    int FPixelsPerInch = DefaultPixelsPerInch;
};

TScreenMetrics& ScreenMetrics();
