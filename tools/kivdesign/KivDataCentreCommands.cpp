// kivdesign's commands for the data control centre: the page's automatic
// variables brought up to date from its guides, and expression and total
// variables made as the centre's own buttons make them.
#include <filesystem>
#include <set>
#include <system_error>

#include "design/VekVReport.h"
#include "design/VekVarModel.h"
#include "output/KivFormParts.h"
#include "platform/graphics/Colors.h"
#include "report/VekCtrl.h"
#include "report/VekData.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"
#include "tools/kivtool/KivToolFiles.h"

namespace {

// The centre's operations without its window: the page and the session's
// form designer are all they need.
class TKivHeadlessVarModel : public TVekVarModel {
public:
    // The lists are filled in this constructor's body, not in the base class's, because only here
    // are both fields set and the two overrides below in force.
    TKivHeadlessVarModel(TVekPage* Page, IDesigner* Designer) : FPage(Page), FDesigner(Designer) { RefreshLists(); }
    TVekPage* GetGroupPage() const override { return FPage; }
    IDesigner* PageDesigner() const override { return FDesigner; }

private:
    // Both pointers are borrowed: the page and the designer must outlive the model, which the
    // commands keep as a local variable.
    TVekPage* FPage;
    IDesigner* FDesigner;
};

// An empty page name lets the session choose the page. A false answer from the model means the
// limit was exceeded and is turned into an error, so "variables refreshed" is printed only after a
// successful update that also settled without errors.
void RefreshVars(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 1, u"refresh-vars [PAGE]");
    TKivHeadlessVarModel model(s.Page(args.empty() ? String() : args[0]), &s.Designer());
    if (!model.UpdateVars())
        throw Exception(u"More than " + IntToStr(static_cast<int64_t>(VekAutoVarLimit)) +
                        u" variables would be made; nothing was made");
    s.Settle();
    s.Say(u"variables refreshed");
}

// Case does not matter, so "Float" and "float" give the same type. A name outside the table is a
// usage error rather than a default type.
TVekDataTypes DataTypeNamed(const String& name, const String& usage)
{
    static const struct {
        const char16_t* Name;
        TVekDataTypes Type;
    } types[] = {{u"string", dtypeString},    {u"float", dtypeFloat},       {u"integer", dtypeInteger},
                 {u"boolean", dtypeBoolean},  {u"datetime", dtypeDateTime}, {u"memo", dtypeMemo},
                 {u"currency", dtypeCurrency}};
    for (const auto& t : types)
        if (SameText(name, t.Name))
            return t.Type;
    throw EKivDesignUsage(u"Unknown data type \"" + name + u"\"; usage: " + usage);
}

// The new variable takes the name asked for; a name already in use is
// refused before anything is made.
void RefuseTaken(TKivDesignSession& s, const String& name)
{
    // The name is checked for form first and for a clash second; both happen before the model is
    // built, so a refusal leaves no half-made variable behind.
    if (!IsValidIdent(name))
        throw EKivDesignUsage(u"\"" + name + u"\" is not a valid component name");
    if (s.Root()->FindComponent(name))
        throw Exception(u"There is already a component \"" + name + u"\" in " + s.Root()->Name());
}

// Both branches leave the new variable in one pointer, and the naming and reporting after them are
// shared. The model chooses a name of its own when it makes the variable; the requested name
// replaces it at the end.
void MakeVar(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"make-var expr NAME TYPE [PAGE] | make-var total NAME VARIABLE";
    KivDesignArgCount(args, 3, 4, usage);
    const String& kind = args[0];
    const String& name = args[1];
    TVekVar* made = nullptr;
    if (SameText(kind, u"expr")) {
        const TVekDataTypes type = DataTypeNamed(args[2], usage);
        RefuseTaken(s, name);
        TKivHeadlessVarModel model(s.Page(args.size() > 3 ? args[3] : String()), &s.Designer());
        made = model.AddExprVar(type);
    } else if (SameText(kind, u"total")) {
        KivDesignArgCount(args, 3, 3, usage);
        auto* of = s.FindOf<TVekVar>(args[2], u"a report variable");
        RefuseTaken(s, name);
        // A total belongs on the page of the variable it sums. Only when that variable has no page
        // does the session's default choice apply.
        TKivHeadlessVarModel model(of->Page() ? of->Page() : s.Page(), &s.Designer());
        // AddTotals answers a count and not the variable, so the form's components are noted
        // beforehand and the new one is recognised by its absence from this set.
        std::set<TComponent*> before;
        for (int i = 0; i < s.Root()->ComponentCount(); ++i)
            before.insert(s.Root()->Components(i));
        // Anything but a count of one leaves the pointer null and ends in the error below. A new
        // component of another type is passed over too, since the cast gives null and the loop
        // goes on.
        if (model.AddTotals({of}) == 1)
            for (int i = 0; i < s.Root()->ComponentCount() && !made; ++i)
                if (!before.count(s.Root()->Components(i)))
                    made = dynamic_cast<TVekTotalvar*>(s.Root()->Components(i));
    } else {
        throw EKivDesignUsage(u"usage: " + usage);
    }
    if (!made)
        throw Exception(u"The variable " + name + u" could not be made");
    made->SetName(name);
    // Setting the name directly bypasses the designer, so it is told of the change here.
    s.Designer().Modified();
    s.Settle();
    s.Say(u"made variable " + name);
}

// The centre's listing of the page's variables, as its print button makes
// it, sent to a page file (made beside the target, moved in when whole)
// rather than to the prompt.
void Listing(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"listing OUT.kiv [PAGE]";
    KivDesignArgCount(args, 1, 2, usage);
    // The path is made absolute before it is compared with the input and handed to the writer, so
    // both see the same target.
    const std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(StringToUtf8(args[0])));
    if (!SameText(Utf8ToString(target.extension().string()), u".kiv"))
        throw EKivDesignUsage(u"The listing goes to a page file (.kiv); usage: " + usage);
    KivToolRefuseInputAsOutput(s.Input(), target);
    TVekPage* page = s.Page(args.size() > 1 ? args[1] : String());
    TKivHeadlessVarModel model(page, &s.Designer());
    // The form is declared after the model because it holds pointers to the model's lists. Locals
    // are destroyed in reverse order, so the form goes first and is not left with dangling lists.
    TKivFreeOnExit<TVEKVREPForm> form(new TVEKVREPForm(nullptr));
    form->pg = page;
    form->dsglist = &model.DsgList;
    form->exprList = &model.ExprList;
    form->totallist = &model.TotalList;
    form->dblist = &model.DBList;
    for (TVekTextLabel* heading : form->Headings)
        heading->SetColor(clMoneyGreen);
    form->lbPage->SetCaption(page->Name());
    // A page may have no report, and a report's owner need not be a form; the captions concerned
    // then stay as they were designed.
    if (TVekReport* report = page->Report()) {
        form->lbRep->SetCaption(report->Name());
        if (auto* owner = dynamic_cast<TCustomForm*>(report->Owner()))
            form->lbForm->SetCaption(owner->Name());
    }
    // A script has nobody to answer a print prompt, so the destination is fixed in the lines below
    // instead.
    form->VEKVRpt->SetPrompt(false);
    TVekGrouppage* out = form->ReportPage;
    out->SetOutputType(otNormal);
    out->PageSetup()->SetDestination(destFile);
    KivToolWriteBeside(target, [&](const String& temp) {
        out->SetKivFileName(temp);
        form->VEKVRpt->Run();
        // Settling inside the callback makes a printing error leave it as an exception, before the
        // temporary file can be taken for a whole listing.
        s.Settle();
        std::error_code error;
        // A missing file sets the error code and an empty one has size 0. Either way no page was
        // written, and throwing keeps the target from being replaced.
        if (std::filesystem::file_size(StringToUtf8(temp), error) == 0 || error)
            throw Exception(u"The listing printed no pages");
    });
    s.Say(u"listing " + args[0]);
}

}  // namespace

// Each usage text here repeats the one its handler shows when the arguments are wrong, so the two
// have to be changed together.
void KivDataCentreCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"refresh-vars", u"refresh-vars [PAGE]", RefreshVars);
    Commands.Add(u"make-var", u"make-var expr NAME TYPE [PAGE] | make-var total NAME VARIABLE", MakeVar);
    Commands.Add(u"listing", u"listing OUT.kiv [PAGE]", Listing);
}
