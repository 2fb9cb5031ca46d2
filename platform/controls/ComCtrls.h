// Bars docked to a form's edge: the tool bar that holds speed buttons and
// the status bar with a simple text or panels.
#pragma once

#include <vector>

#include "platform/controls/Controls.h"

class TToolBar : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TToolBar(TComponent* owner);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) { FFlat = value; Invalidate(); }

protected:
    void Paint() override;

private:
    bool FFlat = false;
};

struct TStatusPanel {
    String Text;
    int Width = 50;
};

class TStatusBar : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TStatusBar(TComponent* owner);
    // Shown over the whole bar while SimplePanel is set.
    const String& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& value);
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value) { FSimplePanel = value; Invalidate(); }
    std::vector<TStatusPanel>& Panels() { return FPanels; }

protected:
    void Paint() override;

private:
    String FSimpleText;
    bool FSimplePanel = false;
    std::vector<TStatusPanel> FPanels;
};
