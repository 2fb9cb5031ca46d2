// The progress meter of the viewer's tool bar: a bar filled to the share of
// Progress between Min and Max, with that share written on it in percent.
#pragma once

#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Colors.h"

enum TKivMeterStyle { msHorizontal };

class TKivMeter : public TPaintBox {
public:
    KIV_CLASS_INFO

    explicit TKivMeter(TComponent* AOwner);

    TColor MeterColor() const { return FMeterColor; }
    void SetMeterColor(TColor Value);
    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TKivMeterStyle Style() const { return FStyle; }
    void SetStyle(TKivMeterStyle Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Progress() const { return FProgress; }
    void SetProgress(int Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);

    // The filled share, 0 to 1.
    double Fraction() const;
    // The share as the meter writes it ("45.0%").
    String PercentText() const;

protected:
    void Paint() override;

private:
    TColor FMeterColor = clRed;
    TColor FBackGroundColor = clWhite;
    TBorderStyle FBorderStyle = bsSingle;
    TKivMeterStyle FStyle = msHorizontal;
    int FMax = 100;
    int FMin = 0;
    int FProgress = 0;
    bool FShowText = true;
};
