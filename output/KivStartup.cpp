#include "output/KivStartup.h"

#include "output/KivPrinterInfo.h"
#include "output/KivSetupPrinter.h"

void KivOutputStartup() {
    static const bool started = [] {
        // Printer setups reach the driver through the printer object.
        KivSetSetupPrinter(nullptr);
        return true;
    }();
    (void)started;
}
