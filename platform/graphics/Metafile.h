// TMetafile: an enhanced metafile or a placeable Windows metafile, kept as
// its bytes with the size its header gives. Its records are not played:
// drawing it draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Graphic.h"

class TMetafile : public TGraphic {
public:
    KIV_CLASS_INFO

    void Assign(TPersistent* source) override;

    bool Empty() const override { return FData.empty(); }
    // Pixels at the screen's resolution.
    int Width() const override;
    int Height() const override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // Size in 0.01 mm.
    int MMWidth() const { return FMMWidth; }
    int MMHeight() const { return FMMHeight; }
    void SetMMWidth(int value);
    void SetMMHeight(int value);
    bool Enhanced() const { return FEnhanced; }
    // Logical units per inch of a placeable metafile; 0 for an enhanced one.
    int Inch() const { return FInch; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    const std::vector<uint8_t>& Data() const { return FData; }

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override {}

private:
    std::vector<uint8_t> FData;
    bool FEnhanced = true;
    int FMMWidth = 0;
    int FMMHeight = 0;
    int FInch = 0;
};
