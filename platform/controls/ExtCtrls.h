// Panels with bevels and paint boxes (a surface an OnPaint handler draws).
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

// bvSpace takes the same room as a drawn bevel but leaves it blank, which keeps children in place
// when a bevel should not be seen.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container with up to two bevels, a gap between them and a caption. The space inside the frame
// is what aligned children get.
class TCustomPanel : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TCustomPanel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    // Only the caption moves, so a repaint is enough and the children need no realignment.
    void SetAlignment(TAlignment value) { FAlignment = value; Invalidate(); }
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Room the frame takes at each edge.
    int FrameSize() const;
    void AdjustClientRect(TRect& rect) const override;

protected:
    void Paint() override;

private:
    TAlignment FAlignment = taCenter;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TBorderStyle FBorderStyle = bsNone;
};

// Adds no behaviour of its own; it is the concrete class registered under the name TPanel.
class TPanel : public TCustomPanel {
public:
    KIV_CLASS_INFO
    using TCustomPanel::TCustomPanel;
};

class TPaintBox : public TGraphicControl {
public:
    KIV_CLASS_INFO
    explicit TPaintBox(TComponent* owner);
    // Called from Paint with the canvas font and brush colour already set from the control; when
    // empty, nothing is drawn at run time.
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};
