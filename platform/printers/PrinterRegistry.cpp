/*
 * Holds the printing configuration and the one list of printers made from it. The list is built on
 * first use through Ensure, and Rebuild remakes it from the PDF printer, the remembered CUPS
 * answer and the added test printers, in that order. Indexes refer to the current list only;
 * FGeneration rises with each rebuild so that holders of an index or a copy of the names can tell
 * they are stale.
 */
#include "platform/printers/PrinterRegistry.h"

#include <algorithm>

#include "platform/printers/CupsPrinters.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/rtl/Environment.h"

namespace {

TPrinterConfig& Config()
{
    static TPrinterConfig config;
    return config;
}

}  // namespace

const TPrinterConfig& PrinterConfig() { return Config(); }

void SetPrinterConfig(const TPrinterConfig& config)
{
    // The configuration must be stored first, because Rebuild reads it back through PrinterConfig.
    Config() = config;
    PrinterRegistry().Rebuild(true);
}

// The old settings are copied into FSaved before the new ones overwrite them. Nested overrides
// must end in reverse order, or an outer one's settings would come back too late.
TPrinterConfigOverride::TPrinterConfigOverride(const TPrinterConfig& config) : FSaved(PrinterConfig())
{
    SetPrinterConfig(config);
}

TPrinterConfigOverride::~TPrinterConfigOverride()
{
    SetPrinterConfig(FSaved);
}

TPrinterRegistry& PrinterRegistry()
{
    static TPrinterRegistry registry;
    return registry;
}

void TPrinterRegistry::Ensure()
{
    if (!FBuilt)
        Rebuild(true);
}

void TPrinterRegistry::Rebuild(bool askCups)
{
    // Set before the work starts, so that a lookup made while the list is being built does not
    // begin another rebuild through Ensure.
    FBuilt = true;
    const TPrinterConfig& config = PrinterConfig();
    // Made even when the PDF printer is switched off, because PdfPrinter dereferences it. The same
    // object serves all later rebuilds, so a selection held by pointer still matches.
    if (!FPdf)
        FPdf = std::make_shared<TPdfPrinter>();
    if (askCups) {
        // Cleared before the setting is tested, so that switching CUPS off also drops the queues
        // found earlier.
        FCups.clear();
        FCupsDefault.clear();
        if (config.CupsEnabled) {
            String reserved = config.PdfPrinterEnabled ? FPdf->Name() : String();
            TCupsDestinations found = CupsEnumeratePrinters(config.CupsServer, config.CupsTimeoutMs, reserved);
            FCups = std::move(found.Printers);
            FCupsDefault = found.DefaultName;
        }
    }
    FDevices.clear();
    if (config.PdfPrinterEnabled)
        FDevices.push_back(FPdf);
    // Earlier sources win a name. A test printer whose name a queue has since taken is left out of
    // the list but stays in FTests, and returns once a rebuild finds the name free.
    auto taken = [this](StringView name) {
        return std::any_of(FDevices.begin(), FDevices.end(), [&](const auto& d) { return d->Name() == name; });
    };
    for (const auto& cups : FCups)
        if (!taken(cups->Name()))
            FDevices.push_back(cups);
    for (const auto& test : FTests)
        if (!taken(test->Name()))
            FDevices.push_back(test);
    // The first build makes this 1, which lets TPrinter use 0 to mean that its copy must be read
    // again.
    ++FGeneration;
}

int TPrinterRegistry::Count()
{
    Ensure();
    return static_cast<int>(FDevices.size());
}

std::shared_ptr<TPrinterDevice> TPrinterRegistry::Device(int index)
{
    Ensure();
    if (index < 0 || index >= static_cast<int>(FDevices.size()))
        return nullptr;
    return FDevices[static_cast<size_t>(index)];
}

int TPrinterRegistry::IndexOf(StringView name)
{
    Ensure();
    if (name.empty())
        return -1;
    // The exact pass runs over the whole list first, so with "Office" and "OFFICE" both listed
    // each can be reached by its own spelling.
    for (size_t i = 0; i < FDevices.size(); ++i)
        if (FDevices[i]->Name() == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < FDevices.size(); ++i)
        if (SameText(FDevices[i]->Name(), name))
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<TPrinterDevice> TPrinterRegistry::Find(StringView name)
{
    return Device(IndexOf(name));
}

// Each step is passed over when its name is not listed, not only when it is unset; a configured
// printer that has gone gives way to the next candidate.
int TPrinterRegistry::DefaultIndex()
{
    Ensure();
    if (int i = IndexOf(PrinterConfig().DefaultPrinter); i >= 0)
        return i;
    if (int i = IndexOf(GetEnvironmentVariable(u"PRINTER")); i >= 0)
        return i;
    if (int i = IndexOf(FCupsDefault); i >= 0)
        return i;
    for (size_t i = 0; i < FDevices.size(); ++i)
        if (FDevices[i] == FPdf)
            return static_cast<int>(i);
    return FDevices.empty() ? -1 : 0;
}

void TPrinterRegistry::Refresh()
{
    Rebuild(true);
}

uint64_t TPrinterRegistry::Generation()
{
    Ensure();
    return FGeneration;
}

void TPrinterRegistry::AddTestPrinter(std::shared_ptr<TPrinterDevice> printer)
{
    Ensure();
    if (!printer)
        return;
    if (std::any_of(FDevices.begin(), FDevices.end(), [&](const auto& d) { return d->Name() == printer->Name(); }))
        throw EPrinter(u"A printer named " + printer->Name() + u" already exists");
    FTests.push_back(std::move(printer));
    // The last CUPS answer is reused, so adding or removing test printers does not wait for the
    // server.
    Rebuild(false);
}

void TPrinterRegistry::RemoveTestPrinter(const TPrinterDevice* printer)
{
    std::erase_if(FTests, [&](const auto& p) { return p.get() == printer; });
    Rebuild(false);
}

void TPrinterRegistry::RemoveTestPrinters()
{
    FTests.clear();
    Rebuild(false);
}

TPdfPrinter& TPrinterRegistry::PdfPrinter()
{
    Ensure();
    return *FPdf;
}

const String& TPrinterRegistry::CupsDefault()
{
    Ensure();
    return FCupsDefault;
}
