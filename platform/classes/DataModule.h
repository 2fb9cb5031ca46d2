// TDataModule: a root without a window that holds an application's data
// components (databases, data sets, data sources) and the components that
// stand on no form, such as reports. A form file names one as its root.
#pragma once

#include "platform/classes/Component.h"

class TDataModule : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TDataModule(TComponent* owner);

    // Where the designer shows the module, in pixels; kept for the form file.
    int HorizontalOffset() const { return FHorizontalOffset; }
    void SetHorizontalOffset(int value) { FHorizontalOffset = value; }
    int VerticalOffset() const { return FVerticalOffset; }
    void SetVerticalOffset(int value) { FVerticalOffset = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }

    // What the module owns and no parent writes: its data components, and
    // controls that have no parent (a control always says it may have one,
    // so the component's own rule would leave them out of the file).
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    void DefineProperties(TFiler* filer) override;

private:
    int FHorizontalOffset = 0;
    int FVerticalOffset = 0;
    int FWidth = 0;
    int FHeight = 0;
};
