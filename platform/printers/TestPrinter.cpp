/*
 * A printer whose answers come from its settable fields and whose jobs are temporary files.
 * BeginJob hands out the path; EndJob or AbortJob then records the job and deletes the file.
 */
#include "platform/printers/TestPrinter.h"

#include "platform/printers/PrinterConsts.h"
#include "platform/rtl/TempFile.h"

TTestPrinter::TTestPrinter(String name, String driver, String port)
    : TPrinterDevice(std::move(name), std::move(driver), std::move(port))
{
    Caps.Papers = StandardPapers();
    Caps.Bins = {{DMBIN_AUTO, u"Automatic"}};
    Caps.Resolutions = {{300, 300}};
    Caps.MaxCopies = 99;
}

void TTestPrinter::CheckQuery(WORD capability) const
{
    if (FailingQueries.count(capability))
        throw EPrinter(u"The printer " + Name() + u" cannot answer capability query " + IntToStr(capability));
}

DEVMODEW TTestPrinter::DefaultDevMode() const
{
    // Bin 0 stands in when a test empties Bins, where front() would be undefined.
    return MakeDevMode(DefaultPaper, Caps.Bins.empty() ? 0 : Caps.Bins.front().Number);
}

String TTestPrinter::BeginJob(const String& title)
{
    return CreateTempFile(u"KivTestJob");
}

void TTestPrinter::EndJob(const TPrintJob& job)
{
    // Recorded before FailEndDoc can throw, so a failed job still appears in Jobs().
    FJobs.push_back(job);
    if (!KeepFiles)
        DeleteFile(job.Path);
    if (!FailEndDoc.empty())
        throw EPrinter(FailEndDoc);
}

void TTestPrinter::AbortJob(const TPrintJob& job)
{
    FJobs.push_back(job);
    DeleteFile(job.Path);
}
