#include "platform/rtl/FormatSettings.h"

TFormatSettings& FormatSettings()
{
    // A function-local record, so no unit depends on static initialisation order.
    static TFormatSettings current;
    return current;
}

TFormatSettingsOverride::TFormatSettingsOverride(const TFormatSettings& settings)
    : FSaved(FormatSettings())
{
    FormatSettings() = settings;
}

TFormatSettingsOverride::~TFormatSettingsOverride()
{
    FormatSettings() = FSaved;
}
