/*
 * Keeps driver setting values together with their set flags, and chooses the printer side that
 * setups talk to. The side last given to KivSetSetupPrinter answers later KivSetupPrinter calls,
 * so it must outlive them or be replaced first.
 */
#include "output/KivSetupPrinter.h"

#include "output/KivPrinterInfo.h"

namespace {

class TNoPrinter final : public TKivSetupPrinter {
public:
    int PrinterCount() override { return 0; }
    bool HasDefaultPrinter() override { return false; }
    TKivPrinterPageMetrics PageMetrics() override { return {}; }
    std::unique_ptr<TKivPrinterSettingsBase> NewPrinterSettings() override {
        return std::make_unique<TKivPrinterSettingsBase>();
    }
};

TNoPrinter NoPrinter;
TKivSetupPrinter* Installed = nullptr;

}  // namespace

void TKivPrinterSettingsBase::Assign(const TKivPrinterSettingsBase& Source) {
    if (&Source == this) return;
    // Stops at index 12: slot 13 holds no value, and the form name is copied separately below.
    for (int i = 0; i <= kpsCollate; ++i) FPSProperties[i] = Source.FPSProperties[i];
    // Replaces the flags rather than merging them, so a flag set only in this object is lost.
    FPrintSet = Source.FPrintSet;
    FFormName = Source.FFormName;
    FCustomPaperSize = Source.FCustomPaperSize;
}

void TKivPrinterSettingsBase::SetPSProperty(TKivPrintSettings Index, int Value) {
    FPSProperties[Index] = Value;
    // Raised even when the value stays the same.
    FPrintSet[Index] = true;
}

void TKivPrinterSettingsBase::SetFormName(const String& Value) {
    FFormName = Value;
    FPrintSet[kpsFormName] = true;
}

void TKivPrinterSettingsBase::ClearFormName() {
    FFormName.clear();
    FPrintSet[kpsFormName] = false;
}

TKivSetupPrinter& KivSetupPrinter() { return Installed ? *Installed : KivDriverSetupPrinter(); }

TKivSetupPrinter& KivNoSetupPrinter() { return NoPrinter; }

void KivSetSetupPrinter(TKivSetupPrinter* Printer) { Installed = Printer; }
