// What the page-setup and rich-text writer tests share: a test printer of
// their own (no CUPS, a private PDF folder), a component that holds a page
// setup as a page does, and a private folder for written files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "output/KivPrinterInfo.h"
#include "platform/classes/ClassDef.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"
#include "report/PSetup.h"

namespace vektest {

// A component that owns a page setup and stands for its page.
class TSetupHolder : public TComponent, public IVekSetupPage {
public:
    KIV_CLASS_INFO

    explicit TSetupHolder(TComponent* owner) : TComponent(owner), FSetup(std::make_unique<TVekPageSetup>(this)) {}

    TVekPageSetup* PageSetup() const { return FSetup.get(); }

    TComponent* SetupPageComponent() override { return this; }
    void PageSetupChanged() override { ++Refreshes; }

    int Refreshes = 0;

private:
    std::unique_ptr<TVekPageSetup> FSetup;
};

inline TClass TSetupHolder::StaticClass()
{
    return DefineClass<TSetupHolder, TComponent>(u"TSetupHolder", [](TPropertyBuilder<TSetupHolder>& p) {
        p.Object(u"PageSetup", &TSetupHolder::PageSetup);
    });
}

// A private folder, removed with everything in it.
class TTempFolder {
public:
    TTempFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kivreport.XXXXXX").string();
        if (!mkdtemp(templ.data()))
            throw std::runtime_error("cannot make a temporary folder");
        FPath = templ;
    }
    ~TTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Selects a test printer with A4, Letter and user-defined papers, two bins,
// 600 dpi and unprintable margins of 0.25, 0.1, 0.5 and 0.2 inches.
class PrinterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrinterConfig config;
        config.CupsEnabled = false;
        config.PdfFolder = Utf8ToString(FFolder.Path().string());
        FConfig = std::make_unique<TPrinterConfigOverride>(config);

        Office = std::make_shared<TTestPrinter>(u"Kiv Setup");
        Office->Caps.Papers = {{DMPAPER_A4, u"A4", {2100, 2970}},
                               {DMPAPER_LETTER, u"Letter", {2159, 2794}},
                               {DMPAPER_USER, u"User defined", {0, 0}}};
        Office->Caps.Bins = {{DMBIN_UPPER, u"Upper"}, {DMBIN_LOWER, u"Lower"}};
        Office->Caps.Resolutions = {{600, 600}};
        Office->Caps.Duplex = true;
        Office->ResolutionX = Office->ResolutionY = 600;
        Office->PrinterMargins = {250, 100, 500, 200};
        ConfigurePrinter(*Office);
        PrinterRegistry().AddTestPrinter(Office);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"Kiv Setup"));
        KivClearPrinterInfoCache();
        KivResetPrinter();
    }

    void TearDown() override
    {
        KivClearPrinterInfoCache();
        PrinterRegistry().RemoveTestPrinters();
        FConfig.reset();
    }

    virtual void ConfigurePrinter(TTestPrinter&) {}

    // The printer object's own device mode, changed in place as a driver dialog would.
    template <typename Change>
    static void EditMode(Change change)
    {
        String device, driver, port;
        HGLOBAL block = nullptr;
        Printer()->GetPrinter(device, driver, port, block);
        auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
        ASSERT_NE(mode, nullptr);
        change(*mode);
        GlobalUnlock(block);
    }

    static DEVMODEW Mode()
    {
        DEVMODEW copy{};
        EditMode([&](DEVMODEW& m) { copy = m; });
        return copy;
    }

    std::shared_ptr<TTestPrinter> Office;
    TTempFolder FFolder;

private:
    std::unique_ptr<TPrinterConfigOverride> FConfig;
};

// No printer at all.
class NoPrinterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrinterConfig none;
        none.CupsEnabled = false;
        none.PdfPrinterEnabled = false;
        PrinterRegistry().RemoveTestPrinters();
        FConfig = std::make_unique<TPrinterConfigOverride>(none);
        KivClearPrinterInfoCache();
    }
    void TearDown() override
    {
        FConfig.reset();
        KivClearPrinterInfoCache();
    }

private:
    std::unique_ptr<TPrinterConfigOverride> FConfig;
};

}  // namespace vektest
