/*
 * Runs the installed hook on the current printer and passes its answer back, refusing while a job
 * is printing.
 */
#include "platform/printers/PrinterSetupDialog.h"

#include "platform/classes/ClassDef.h"
#include "platform/printers/Printers.h"

namespace {

TPrinterSetupHook& Hook()
{
    static TPrinterSetupHook hook;
    return hook;
}

}  // namespace

TPrinterSetupHook SetPrinterSetupHook(TPrinterSetupHook hook)
{
    TPrinterSetupHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

TClass TPrinterSetupDialog::StaticClass()
{
    return DefineClass<TPrinterSetupDialog, TComponent>(u"TPrinterSetupDialog");
}

// The hook is looked for before the printer, so without one the answer is false even during a job.
bool TPrinterSetupDialog::Execute()
{
    TPrinterSetupHook hook = Hook();  // a hook may replace itself while it runs
    if (!hook)
        return false;
    TPrinter* printer = Printer();
    if (printer->Printing())
        throw EPrinter(u"Printing in progress");
    return hook(*printer);
}
