// What the printer tests share: a scratch folder, a configuration without
// CUPS writing PDFs there, test printers that leave the registry again, and
// the PDF tools run on the files the jobs write.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/TestPrinter.h"

class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    const std::string& Path() const { return FPath; }
    String PathString() const { return S(FPath); }

private:
    std::string FPath;
};

// A registry of the PDF printer (writing into the scratch folder) and the
// test printers a test adds; CUPS is left out.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<TTestPrinter> AddTestPrinter(const String& name);
    TPrinterConfig BaseConfig() const;

    TScratchFolder Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
};

// Output of a command, empty when it could not run.
std::string RunCommand(const std::string& command);
// Page sizes in points from pdfinfo, one pair per page from first to last.
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& path, int first, int last);
std::string PdfText(const std::string& path, int page);
bool HavePdfTools();
