// What the output-canvas and output-job tests share: a printer setup without
// CUPS writing PDFs into a scratch folder (and no viewer window outliving a
// test), a canvas bound to a logging raster DC, and a recording job whose
// newest records can be read back.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "output/KivOut.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"

namespace kivout {

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "kivout.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        Folder = templ;
        TPrinterConfig config;
        config.CupsEnabled = false;
        config.DefaultPrinter = u"PDF";
        config.PdfFolder = S(Folder);
        Config = std::make_unique<TPrinterConfigOverride>(config);
        Select(u"PDF");
    }

    void TearDown() override {
        FreeViewers();
        PrintOffsetX = 0;
        PrintOffsetY = 0;
        OnPrintOffset = nullptr;
        if (Printer()->Printing()) Printer()->Abort();
        Select(u"PDF");
        PrinterRegistry().RemoveTestPrinters();
        Config.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // Screen viewers belong to the application; a test leaves none behind.
    static void FreeViewers() {
        Application()->ProcessMessages();
        for (int i = Application()->ComponentCount() - 1; i >= 0; --i)
            if (auto* viewer = dynamic_cast<TKivViewer*>(Application()->Components(i))) viewer->Free();
    }

    static int OpenViewers() {
        int n = 0;
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            n += dynamic_cast<TKivViewer*>(Application()->Components(i)) != nullptr;
        return n;
    }

    static void Select(const String& name) { Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(name)); }

    std::shared_ptr<TTestPrinter> AddPrinter(const String& name) {
        auto printer = std::make_shared<TTestPrinter>(name);
        PrinterRegistry().AddTestPrinter(printer);
        return printer;
    }

    String InFolder(const std::string& name) const { return S((std::filesystem::path(Folder) / name).string()); }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
};

// A canvas drawing on a white raster image whose calls are logged.
class DeviceCanvas {
public:
    explicit DeviceCanvas(int dpi = 96, int width = 240, int height = 240) {
        GdiRasterDevice device;
        device.Width = width;
        device.Height = height;
        device.DpiX = dpi;
        device.DpiY = dpi;
        DC = GdiCreateImageDC(device);
        Canvas.SetHandle(DC);
        Canvas.SetPixelsPerInchX(dpi);
        Canvas.SetPixelsPerInchY(dpi);
        GdiSetCallLog(DC, true);
    }
    ~DeviceCanvas() {
        Canvas.SetHandle(nullptr);
        DeleteDC(DC);
    }
    std::vector<std::string> Lines() const { return GdiGetCallLogLines(DC); }
    void Clear() { GdiClearCallLog(DC); }

    HDC DC;
    TKivCanvas Canvas;
};

// A page-file document opened by a job; Since reads what was recorded after a mark.
class Recording {
public:
    explicit Recording(int dpi = 96) {
        Job.SetDestination(kdKivFile);
        Job.SetPixelsPerInchX(dpi);
        Job.SetPixelsPerInchY(dpi);
        Job.BeginDoc();
    }
    TKivKivFile& File() { return *Job.KivFile(); }
    TKivCanvas& Canvas() { return *Job.KivCanvas(); }
    int64_t Mark() { return File().Stream()->Position(); }
    std::vector<TKivRecord> Since(int64_t mark) {
        TKivStream& s = *File().Stream();
        const int64_t end = s.Position();
        s.SetPosition(mark);
        std::vector<TKivRecord> records;
        TKivRecord r;
        while (s.Position() < end && KivReadRecord(File(), r)) records.push_back(r);
        s.SetPosition(end);
        return records;
    }

    TKivOutput Job;
};

inline int CountId(const std::vector<TKivRecord>& records, int id) {
    int n = 0;
    for (const TKivRecord& r : records) n += r.Id == id;
    return n;
}

}  // namespace kivout
