// kivdesign's commands for the design reports: the diagnosis of the form's
// report and its overview, each printed to a page file without a prompt.
// The page file is made beside its target and moved in when the report ran
// whole.
#include <filesystem>
#include <system_error>

#include "design/KivDiag.h"
#include "design/KivOverview.h"
#include "output/KivFormParts.h"
#include "platform/controls/Application.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"
#include "tools/kivtool/KivToolFiles.h"

namespace {

String PathText(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

// The target of a report command: a page file, never one of the session's
// own files.
std::filesystem::path PageFileTarget(TKivDesignSession& s, const String& arg, const String& usage)
{
    const std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(StringToUtf8(arg)));
    if (!SameText(Utf8ToString(target.extension().string()), u".kiv"))
        throw EKivDesignUsage(u"The report goes to a page file (.kiv); usage: " + usage);
    KivToolRefuseInputAsOutput(s.Input(), target);
    return target;
}

// Runs Print with the report's page sent to a temporary page file beside
// Target, then moves that file onto Target.
template <typename Print>
void ToPageFile(TKivDesignSession& s, TVekGrouppage* page, const std::filesystem::path& target, Print print)
{
    page->SetOutputType(otNormal);
    page->PageSetup()->SetDestination(destFile);
    KivToolWriteBeside(target, [&](const String& temp) {
        page->SetKivFileName(temp);
        print();
        s.Settle();
        std::error_code error;
        if (std::filesystem::file_size(StringToUtf8(temp), error) == 0 || error)
            throw Exception(u"The report printed no pages");
    });
}

TVekReport* SessionReport(TKivDesignSession& s, const TKivDesignArgs& args)
{
    TVekPage* page = s.Page(args.size() > 1 ? args[1] : String());
    if (!page->Report())
        throw Exception(u"The page " + page->Name() + u" belongs to no report");
    return page->Report();
}

void Diag(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"diag OUT.kiv [REPORT]";
    KivDesignArgCount(args, 1, 2, usage);
    const std::filesystem::path target = PageFileTarget(s, args[0], usage);
    TVekReport* report = SessionReport(s, args);
    TKivFreeOnExit<TKivDiagForm> f(new TKivDiagForm(Application()));
    f->PageDesigner = &s.Designer();
    ToPageFile(s, f->ReportPage, target, [&] { f->DiagProc(report); });
    s.Say(u"diagnosis " + PathText(args[0]));
}

void Overview(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"overview OUT.kiv [REPORT]";
    KivDesignArgCount(args, 1, 2, usage);
    const std::filesystem::path target = PageFileTarget(s, args[0], usage);
    TVekReport* report = SessionReport(s, args);
    auto* examined = dynamic_cast<TVekGrouppage*>(report->Page());
    if (!examined)
        throw Exception(u"The report " + report->Name() + u" has no group page to give an overview of");
    TKivFreeOnExit<TKivOverview> f(new TKivOverview(Application()));
    f->Report = report;
    f->GP = examined;
    ToPageFile(s, f->ReportPage, target, [&] { f->VekReport1->Run(); });
    s.Say(u"overview " + PathText(args[0]));
}

}  // namespace

void KivReportCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"diag", u"diag OUT.kiv [REPORT]", Diag);
    Commands.Add(u"overview", u"overview OUT.kiv [REPORT]", Overview);
}
