#include "platform/controls/DisplayBackEnd.h"

#include <cstdlib>

#include "platform/controls/X11Display.h"

namespace {

std::unique_ptr<TDisplayBackEnd>& Current()
{
    // Kept for the whole process: windows freed during shut-down still ask it.
    static auto* backEnd = new std::unique_ptr<TDisplayBackEnd>(std::make_unique<TDisplayBackEnd>());
    return *backEnd;
}

}  // namespace

TDisplayBackEnd& CurrentDisplay() { return *Current(); }

void SetDisplayBackEnd(std::unique_ptr<TDisplayBackEnd> backEnd)
{
    Current() = backEnd ? std::move(backEnd) : std::make_unique<TDisplayBackEnd>();
}

TDisplayKind SelectDisplay(TDisplayChoice choice, const String& displayName)
{
    switch (choice) {
    case TDisplayChoice::Headless:
        SetDisplayBackEnd(nullptr);
        break;
    case TDisplayChoice::X11:
        SetDisplayBackEnd(OpenX11Display(displayName));
        break;
    case TDisplayChoice::Automatic: {
        const char* named = std::getenv("DISPLAY");
        if (!displayName.empty() || (named && *named)) {
            try {
                SetDisplayBackEnd(OpenX11Display(displayName));
                break;
            } catch (const EDisplayError&) {
                // A display that does not answer leaves the program headless, as without one.
            }
        }
        SetDisplayBackEnd(nullptr);
        break;
    }
    }
    return CurrentDisplay().Kind();
}
