// Speed buttons: flat tool-bar buttons with a glyph, grouped so that one of
// a group stays down.
#pragma once

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/graphics/Bitmap.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
public:
    KIV_CLASS_INFO
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    // Buttons of one non-zero group on one parent exclude each other.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    // Putting one down lets the others of its group up; a group button can
    // come up only when AllowAllUp is set.
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) { FFlat = value; Invalidate(); }
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value) { FNumGlyphs = value >= 1 && value <= 4 ? value : 1; Invalidate(); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value) { FLayout = value; Invalidate(); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value) { FSpacing = value; Invalidate(); }
    int Margin() const { return FMargin; }
    void SetMargin(int value) { FMargin = value; Invalidate(); }

    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void UpdateExclusive();
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FPressed = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    int FMargin = -1;
};
