// kivdesign's commands for the data control centre: the page's automatic
// variables brought up to date from its guides, and expression and total
// variables made as the centre's own buttons make them.
#include <set>

#include "design/VekVarModel.h"
#include "report/VekData.h"
#include "report/VekPage.h"
#include "report/VekVar.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

// The centre's operations without its window: the page and the session's
// form designer are all they need.
class TKivHeadlessVarModel : public TVekVarModel {
public:
    TKivHeadlessVarModel(TVekPage* Page, IDesigner* Designer) : FPage(Page), FDesigner(Designer) { RefreshLists(); }
    TVekPage* GetGroupPage() const override { return FPage; }
    IDesigner* PageDesigner() const override { return FDesigner; }

private:
    TVekPage* FPage;
    IDesigner* FDesigner;
};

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
    if (!IsValidIdent(name))
        throw EKivDesignUsage(u"\"" + name + u"\" is not a valid component name");
    if (s.Root()->FindComponent(name))
        throw Exception(u"There is already a component \"" + name + u"\" in " + s.Root()->Name());
}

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
        TKivHeadlessVarModel model(of->Page() ? of->Page() : s.Page(), &s.Designer());
        std::set<TComponent*> before;
        for (int i = 0; i < s.Root()->ComponentCount(); ++i)
            before.insert(s.Root()->Components(i));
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
    s.Designer().Modified();
    s.Settle();
    s.Say(u"made variable " + name);
}

}  // namespace

void KivDataCentreCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"refresh-vars", u"refresh-vars [PAGE]", RefreshVars);
    Commands.Add(u"make-var", u"make-var expr NAME TYPE [PAGE] | make-var total NAME VARIABLE", MakeVar);
}
