/*
 * Carries one selected printer through choosing, setting up, measuring and printing. Sync first
 * brings the name list and the selection in line with the registry; settings live in a global
 * memory block that the setters edit in place and CurrentMode reads back through SanitizeDevMode.
 * Outside a job, Handle supplies an information context for measuring. BeginDoc swaps that for a
 * job context, and EndDoc or Abort records what was printed, takes the context down and reports to
 * the device.
 */
#include "platform/printers/Printers.h"

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PrinterRegistry.h"

// The shared pointer keeps the device alive even if the registry drops it during printing. The
// context has no such guard: EndDoc and Abort delete it themselves before they reset the job.
struct TPrinter::Job {
    std::shared_ptr<TPrinterDevice> Device;
    HDC DC = nullptr;
    DEVMODEW StartMode;
    String Path;
    String Title;
};

namespace {

[[noreturn]] void NoDefaultPrinter()
{
    throw EPrinter(u"There is no default printer currently selected");
}

TPrintJob JobHead(const String& title, const String& path, const DEVMODEW& mode, bool aborted)
{
    TPrintJob record;
    record.Title = title;
    record.Path = path;
    record.DevMode = mode;
    record.Aborted = aborted;
    return record;
}

}  // namespace

void TPrinterCanvas::CreateHandle()
{
    // The canvas borrows this context; TPrinter deletes it, and detaches the canvas first.
    SetHandle(FPrinter.Handle());
}

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()), FCanvas(std::make_unique<TPrinterCanvas>(*this)) {}

TPrinter::~TPrinter()
{
    if (FJob) {
        try {
            Abort();
        } catch (...) {
            // A printer object going away has nobody left to tell.
        }
    }
    FCanvas->SetHandle(nullptr);
    FreeInformationDC();
    FreeDeviceMode();
}

// Refreshes the cached names and finds the selection again, doing nothing while the generation is
// unchanged. The printer is followed by object, not by position: if an entry before it goes, its
// index simply drops from 2 to 1.
void TPrinter::Sync()
{
    TPrinterRegistry& registry = PrinterRegistry();
    if (FGeneration == registry.Generation())
        return;
    FGeneration = registry.Generation();
    FPrinters->Clear();
    int found = -1;
    for (int i = 0; i < registry.Count(); ++i) {
        auto device = registry.Device(i);
        FPrinters->Add(device->Name());
        if (device == FDevice)
            found = i;
    }
    if (found >= 0) {
        FIndex = found;
    } else if (FDevice && !FJob) {
        // The selected printer has gone: the default stands in for it.
        FDevice = nullptr;
        FIndex = -1;
        FreeInformationDC();
        FreeDeviceMode();
    } else {
        // Reached with nothing selected, or with a job running on a printer that has left the
        // list; in the second case the device and its settings are kept until the job is over.
        FIndex = -1;
    }
}

// The argument is the state the caller needs, and the message tells the opposite state found:
// asking for true while idle raises "Printer is not currently printing".
void TPrinter::CheckPrinting(bool printing) const
{
    if (Printing() != printing)
        throw EPrinter(printing ? u"Printer is not currently printing" : u"Printing in progress");
}

TStrings& TPrinter::Printers()
{
    Sync();
    return *FPrinters;
}

void TPrinter::Refresh()
{
    CheckPrinting(false);
    PrinterRegistry().Refresh();
    Sync();
}

// During a job this is the job's device. Otherwise the default printer is selected on first need,
// so even a plain query can set FDevice or raise when there are no printers.
std::shared_ptr<TPrinterDevice> TPrinter::Device()
{
    Sync();
    if (FJob)
        return FJob->Device;
    if (!FDevice) {
        int index = FIndex >= 0 ? FIndex : PrinterRegistry().DefaultIndex();
        if (index < 0)
            NoDefaultPrinter();
        Select(index);
    }
    return FDevice;
}

// The context and settings belong to the old printer and go first. If the index turns out bad, no
// printer stays selected, so callers check the index beforehand.
void TPrinter::Select(int index)
{
    FreeInformationDC();
    FreeDeviceMode();
    FIndex = index;
    FDevice = PrinterRegistry().Device(index);
    if (!FDevice) {
        FIndex = -1;
        throw EPrinter(u"Printer selected is not valid");
    }
}

int TPrinter::PrinterIndex()
{
    // Called for its effect of selecting the default. The index can still be -1 while a job runs
    // on a printer no longer listed.
    Device();
    return FIndex;
}

void TPrinter::SetPrinterIndex(int value)
{
    CheckPrinting(false);
    Sync();
    int index = value;
    if (value == -1) {
        index = PrinterRegistry().DefaultIndex();
        if (index < 0)
            NoDefaultPrinter();
    } else if (value < -1 || value >= FPrinters->Count()) {
        throw EPrinter(u"Printer index out of range");
    }
    // Choosing the current printer again must not reach Select, which would throw away the
    // settings made so far.
    if (FDevice && FIndex == index)
        return;
    Select(index);
}

void TPrinter::FreeDeviceMode()
{
    if (FDeviceMode)
        GlobalFree(FDeviceMode);
    FDeviceMode = nullptr;
}

void TPrinter::FreeInformationDC()
{
    if (!FInfoDC)
        return;
    // A canvas still holding this context is detached before the deletion, or it would go on
    // drawing on a dead handle.
    if (FCanvas && FCanvas->HandleAllocated() && FCanvas->Handle() == FInfoDC)
        FCanvas->SetHandle(nullptr);
    DeleteDC(FInfoDC);
    FInfoDC = nullptr;
}

// Answers the block itself, not a copy, making it from the device's defaults when there is none.
// It stays owned by this object, so callers lock and unlock it but do not free it.
HGLOBAL TPrinter::DeviceModeBlock()
{
    auto device = Device();
    // A block taken through SetPrinter may be too short for a device mode, or
    // freed since by whoever made it; changes are written in place, so such a
    // block gives way to one of the defaults.
    if (FDeviceMode && GlobalSize(FDeviceMode) < sizeof(DEVMODEW)) {
        GlobalFree(FDeviceMode);
        FDeviceMode = nullptr;
    }
    if (!FDeviceMode) {
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODEW));
        if (!block)
            throw EPrinter(u"Not enough memory for the device mode");
        DEVMODEW mode = device->DefaultDevMode();
        std::memcpy(GlobalLock(block), &mode, sizeof mode);
        GlobalUnlock(block);
        FDeviceMode = block;
    }
    return FDeviceMode;
}

DEVMODEW TPrinter::CurrentMode()
{
    HGLOBAL block = DeviceModeBlock();
    const void* data = GlobalLock(block);
    // The result is a checked copy and the block keeps its raw values. Using FDevice is sound here
    // because DeviceModeBlock has already gone through Device.
    DEVMODEW mode = SanitizeDevMode(*FDevice, data, GlobalSize(block));
    GlobalUnlock(block);
    return mode;
}

void TPrinter::GetPrinter(String& device, String& driver, String& port, HGLOBAL& deviceMode)
{
    auto printer = Device();
    device = printer->Name();
    driver = printer->Driver();
    port = printer->Port();
    // During a job the handle is given as it stands, without making or replacing a block.
    deviceMode = FJob ? FDeviceMode : DeviceModeBlock();
}

// The name alone picks the printer. It is looked up before anything changes, so an unknown name
// leaves the old selection whole and the block with the caller; once accepted, the block is freed
// with the selection.
void TPrinter::SetPrinter(const String& device, const String& driver, const String& port, HGLOBAL deviceMode)
{
    CheckPrinting(false);
    Sync();
    int index = PrinterRegistry().IndexOf(device);
    if (index < 0)
        throw EPrinter(u"Printer selected is not valid");
    if (deviceMode == FDeviceMode)
        FDeviceMode = nullptr;  // the block handed in is kept, not freed with the old selection
    Select(index);
    // A handle that names no block is not taken: the printer's defaults stand in.
    if (deviceMode && GlobalSize(deviceMode) > 0)
        FDeviceMode = deviceMode;
}

HDC TPrinter::Handle()
{
    Sync();
    if (FJob)
        return FJob->DC;
    DEVMODEW mode = CurrentMode();
    // The context is reused while the checked settings are the same byte for byte. A change such
    // as a new orientation makes a new one, so callers should not keep the handle across changes
    // of settings.
    if (FInfoDC && std::memcmp(&mode, &FInfoMode, sizeof mode) == 0)
        return FInfoDC;
    FreeInformationDC();
    DEVMODEW deviceMode = DeviceDevMode(*FDevice, mode);
    FInfoDC = GdiCreatePrinterIC(&deviceMode, FDevice->DpiX(), FDevice->DpiY(), FDevice->Margins());
    if (!FInfoDC)
        throw EPrinter(u"Printer selected is not valid");
    FInfoMode = mode;
    return FInfoDC;
}

// Settings are read once here and stay fixed as the job's starting mode. FJob is filled only after
// the first page has begun, so a failure on the way leaves the printer idle and ready for another
// try.
void TPrinter::BeginDoc()
{
    CheckPrinting(false);
    auto device = Device();
    DEVMODEW mode = CurrentMode();
    FAborted = false;
    FreeInformationDC();
    FCanvas->SetHandle(nullptr);

    auto job = std::make_unique<Job>();
    job->Device = device;
    job->StartMode = mode;
    job->Title = FTitle;
    // Asked before a context exists because the context needs the path; if the device raises here
    // there is nothing to undo.
    job->Path = device->BeginJob(FTitle);
    // Does not return: it deletes the context if there is one, lets the device clean up after the
    // path it gave out, and raises.
    auto fail = [&](HDC dc) {
        if (dc)
            DeleteDC(dc);
        device->AbortJob(JobHead(job->Title, job->Path, mode, true));
        throw EPrinter(u"The printer " + device->Name() + u" could not start the job");
    };
    DEVMODEW deviceMode = DeviceDevMode(*device, mode);
    HDC dc = GdiCreatePdfPrinterDC(job->Path, &deviceMode, device->DpiX(), device->DpiY(), device->Margins());
    if (!dc)
        fail(dc);
    // Must come before the first StartPage, or that page would be missing from the log
    // FinishRecord reads.
    if (device->KeepsCallLog())
        GdiSetCallLog(dc, true);
    DOCINFOW info;
    info.lpszDocName = job->Title.c_str();
    if (StartDocW(dc, &info) <= 0)
        fail(dc);
    if (::StartPage(dc) <= 0) {
        AbortDoc(dc);
        fail(dc);
    }
    job->DC = dc;
    FJob = std::move(job);
    FPageNumber = 1;
    FCanvas->SetHandle(dc);
}

void TPrinter::NewPage()
{
    CheckPrinting(true);
    HDC dc = FJob->DC;
    // A failed EndPage keeps StartPage from being tried, and the page number moves on only when
    // both succeed.
    if (::EndPage(dc) <= 0 || ::StartPage(dc) <= 0)
        throw EPrinter(u"The printer could not start a new page");
    ++FPageNumber;
}

// Must run before the context is deleted, since both the log and the page state are read from it.
TPrintJob TPrinter::FinishRecord(bool aborted)
{
    TPrintJob record = JobHead(FJob->Title, FJob->Path, FJob->StartMode, aborted);
    HDC dc = FJob->DC;
    if (!GdiCallLogEnabled(dc)) {
        GdiDCState state;
        // Without a log all pages are given the starting mode. An open page counts as well:
        // PageCount 2 with a page open gives three entries.
        if (GdiGetDCState(dc, state))
            record.Pages.assign(static_cast<size_t>(state.PageCount + (state.InPage ? 1 : 0)), {FJob->StartMode});
        return record;
    }
    // The log holds the page frames and resets in the order they were made: a
    // reset between pages shapes every page after it, one inside a page is
    // refused by the platform and shapes none.
    const TPrinterCapabilities& caps = FJob->Device->Capabilities();
    // The mode the next page will get. For a portrait job with the sequence StartPage, EndPage,
    // reset to landscape, StartPage, the first entry is portrait and the second landscape.
    DEVMODEW pending = FJob->StartMode;
    bool inPage = false;
    for (const GdiLogEntry& entry : GdiGetCallLog(dc)) {
        if (entry.Name == "StartPage") {
            record.Pages.push_back({pending});
            inPage = true;
        } else if (entry.Name == "EndPage") {
            inPage = false;
        } else if (entry.Name == "ResetDCW" && entry.Args.size() >= 2) {
            TResetDCCall call;
            call.PagesBegun = static_cast<int>(record.Pages.size());
            call.InsidePage = inPage;
            call.Orientation = static_cast<int>(entry.Args[0]);
            call.PaperSize = static_cast<int>(entry.Args[1]);
            record.ResetDCCalls.push_back(call);
            if (!inPage) {
                pending.dmOrientation = static_cast<int16_t>(call.Orientation);
                pending.dmPaperSize = static_cast<int16_t>(call.PaperSize);
                if (const TPrinterPaper* paper = caps.FindPaper(call.PaperSize))
                    CopyBounded(pending.dmFormName, CCHFORMNAME, paper->Name);
            }
        }
    }
    return record;
}

void TPrinter::EndDoc()
{
    CheckPrinting(true);
    HDC dc = FJob->DC;
    FCanvas->SetHandle(nullptr);
    GdiDCState state;
    // The page still open is closed first so that it is finished before the document ends.
    if (GdiGetDCState(dc, state) && state.InPage)
        ::EndPage(dc);
    // The result is only kept here and judged after the context and job are gone, so the printer
    // is idle again whether the device is told of success or failure, and even if its EndJob
    // raises.
    int result = ::EndDoc(dc);
    TPrintJob record = FinishRecord(false);
    auto device = FJob->Device;
    DeleteDC(dc);
    FJob.reset();
    FPageNumber = 0;
    FGeneration = 0;  // the list may have changed while the job ran
    if (result <= 0) {
        record.Aborted = true;
        device->AbortJob(record);
        throw EPrinter(u"The print job " + record.Title + u" could not be written");
    }
    device->EndJob(record);
}

// Follows the same order as EndDoc, but leaves an open page unclosed because the document is
// discarded. FAborted then stays set until the next BeginDoc.
void TPrinter::Abort()
{
    CheckPrinting(true);
    HDC dc = FJob->DC;
    FCanvas->SetHandle(nullptr);
    AbortDoc(dc);
    TPrintJob record = FinishRecord(true);
    auto device = FJob->Device;
    DeleteDC(dc);
    FJob.reset();
    FPageNumber = 0;
    FGeneration = 0;  // the list may have changed while the job ran
    FAborted = true;
    device->AbortJob(record);
}

int TPrinter::Copies()
{
    return CurrentMode().dmCopies;
}

void TPrinter::SetCopies(int value)
{
    CheckPrinting(false);
    HGLOBAL block = DeviceModeBlock();
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
    // Held to 1 through 9999, which fits the 16-bit field: 0 becomes 1 and 20000 becomes 9999. The
    // printer's own limit is applied only on reading, so Copies may answer the default instead of
    // the number set.
    mode->dmCopies = static_cast<int16_t>(std::clamp(value, 1, MaxPrinterCopies));
    mode->dmFields |= DM_COPIES;
    GlobalUnlock(block);
}

TPrinterOrientation TPrinter::Orientation()
{
    return CurrentMode().dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value)
{
    CheckPrinting(false);
    HGLOBAL block = DeviceModeBlock();
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
    mode->dmOrientation = value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Without the flag SanitizeDevMode would ignore the new value and keep the default
    // orientation.
    mode->dmFields |= DM_ORIENTATION;
    GlobalUnlock(block);
}

int TPrinter::PageWidth()
{
    // Measured on the job's context while printing, else on an information context, which may
    // first select the default printer.
    return GetDeviceCaps(Handle(), HORZRES);
}

int TPrinter::PageHeight()
{
    return GetDeviceCaps(Handle(), VERTRES);
}

namespace {

// Never destroyed: the device-context layer it draws through may already be
// gone when static objects end.
TPrinter*& PrinterSlot()
{
    static TPrinter* printer = nullptr;
    return printer;
}

}  // namespace

// Made on first use, and again after SetPrinter has put null in the slot.
TPrinter* Printer()
{
    TPrinter*& slot = PrinterSlot();
    if (!slot)
        slot = new TPrinter();
    return slot;
}

// The replaced object is handed back undeleted, so the caller decides whether to restore or
// destroy it.
TPrinter* SetPrinter(TPrinter* printer)
{
    TPrinter*& slot = PrinterSlot();
    TPrinter* previous = slot;
    slot = printer;
    return previous;
}
