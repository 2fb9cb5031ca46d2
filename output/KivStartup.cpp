#include "output/KivStartup.h"

#include "output/KivDebug.h"
#include "output/KivFile.h"
#include "output/KivMeter.h"
#include "output/KivMemoU.h"
#include "output/KivPrev.h"
#include "output/KivPrinterInfo.h"
#include "output/KivSetupPrinter.h"
#include "output/KivView.h"

namespace {

bool ShutDown = false;

}  // namespace

void KivOutputStartup() {
    static const bool started = [] {
        // Printer setups reach the driver through the printer object.
        KivSetSetupPrinter(nullptr);
        // The debug switch from KIVDEBUG, then the hidden form and memo that
        // measure text.
        KivDebugStartup();
        KivMemoStartup();
        // The output's own components can sit on an application's forms,
        // which then load without the design host.
        RegisterClasses({TKivMeter::StaticClass(), TKivPreview::StaticClass()});
        return true;
    }();
    (void)started;
}

void KivOutputShutdown() {
    if (ShutDown) return;
    ShutDown = true;
    KivViewerShutdown();
    KivMemoShutdown();
    KivClearRecordTypes();
    KivClearPrinterInfoCache();
}
