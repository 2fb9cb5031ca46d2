/*
 * Keeps a page's automatic database variables in line with the fields of its data source guides,
 * and turns guides and variables into rows of text for display. UpdateVars counts what would be
 * made, then hands each guide to UpdateDSG, which deletes, adds and restamps variables. Nothing is
 * cached between calls: FillDsgVarList walks the page's variable list afresh, so pointers gathered
 * before a deletion must not be used after it. Commands such as DefineFields change the page
 * first, then rebuild the rows and tell the designer. Two flags in FDSOptionsState stop UpdateVars
 * and RefreshLists from re-entering themselves.
 */
#include "design/VekVarModel.h"

#include <algorithm>

#include "design/PAGEMAN.h"
#include "output/KivDraw.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ide/FormDesigner.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

constexpr StringView SDefineInAncestor =
    u"Selection contains a component introduced in an ancestor form.  Define fields there.";
constexpr StringView SOptimizeQuestion =
    u"This will delete any unused auto dbvars.  If you use any variables in code, I cannot detect that.  Optimize?";
constexpr StringView SOptimizeCaption = u"Confirm Optimize?";
constexpr StringView SGuideVarsUsed = u"There are variables that are being used from this DataSource.";
constexpr StringView SDeleteCaption = u"Confirm Delete?";

String LevelText(TVekLevel* Level) { return Level ? Level->Name() : String(SFillInLevel); }

// Case is ignored, as in GetDbVar, so both agree on whether a field already has its variable.
bool HasField(const TStrings& Names, StringView Field)
{
    for (int i = 0; i < Names.Count(); ++i)
        if (AnsiSameText(Names.Strings(i), Field))
            return true;
    return false;
}

// An exception a refusal message stands for when the centre cannot go on.
[[noreturn]] void CannotName(TComponent* Component)
{
    // The component is freed before the throw because the caller never gets its pointer back and
    // could not free it.
    Component->Free();
    throw Exception(u"Could not name the new variable.");
}

}  // namespace

// --- Shared routines ----------------------------------------------------------------------

void FillDsgFieldList(TVekDSGuide* Guide, TStrings& Names)
{
    // Clearing first means that a guide without a source or data set gives an empty list, which
    // UpdateDSG reads as "fields unknown" and not as "all fields gone".
    Names.Clear();
    TDataSource* source = Guide ? Guide->DataSource() : nullptr;
    TDataSet* data = source ? source->DataSet() : nullptr;
    if (!data)
        return;
    try {
        data->GetFieldNames(Names);
    } catch (const std::exception&) {
        // A data set that cannot describe itself (its table gone, say) lists nothing more.
    }
}

// A variable belongs to a guide when it carries the automatic id and points at the same data
// source object; a variable with another id on that source is left out. The result is a separate
// vector, so callers can delete variables while they walk it.
void FillDsgVarList(TVekDSGuide* Guide, std::vector<TVekDBVar*>& Vars)
{
    Vars.clear();
    TDataSource* source = Guide ? Guide->DataSource() : nullptr;
    TVekPage* page = Guide ? Guide->Page() : nullptr;
    if (!source || !page || !page->VarList())
        return;
    for (TVekVar* var : *page->VarList())
        if (auto* db = dynamic_cast<TVekDBVar*>(var); db && db->Id() == vidAutoDataVar && db->DataSource() == source)
            Vars.push_back(db);
}

String VekDataTypeText(TVekDataTypes Type)
{
    // The order has to follow the values of TVekDataTypes, because the value itself is the index.
    static const char16_t* const names[] = {u"Unknown", u"String", u"Float",   u"Integer", u"Boolean",
                                            u"DateTime", u"Blob",  u"Memo",    u"Graphic", u"Currency"};
    const int index = static_cast<int>(Type);
    // A value outside the table reads as Unknown: with ten names, index 9 gives Currency and index
    // 10 falls back to the first entry.
    return index >= 0 && index < static_cast<int>(std::size(names)) ? String(names[index]) : String(names[0]);
}

// --- Automatic database variables ----------------------------------------------------------

namespace {

// Sets a state flag for the length of a scope, also when it is left by an exception.
class TStateGuard {
public:
    TStateGuard(TKivDSOptionsState& State, TKivDSOptionsStates Flag) : FState(State), FFlag(Flag)
    {
        FState.Include(FFlag);
    }
    // The flag is cleared whatever it was before, so guards for the same flag must not nest.
    // UpdateVars and RefreshLists therefore test the flag and leave before they make one.
    ~TStateGuard() { FState.Exclude(FFlag); }
    // A copy would clear the flag at its own end, while the first guard's scope is still running.
    TStateGuard(const TStateGuard&) = delete;
    TStateGuard& operator=(const TStateGuard&) = delete;

private:
    TKivDSOptionsState& FState;
    TKivDSOptionsStates FFlag;
};

}  // namespace

// Uses the same GetDbVar test as AddDbVar, so a field that already has its automatic variable adds
// nothing to the count.
int TVekVarModel::MissingVarCount(TVekDSGuide* Guide) const
{
    TStringList names;
    FillDsgFieldList(Guide, names);
    int missing = 0;
    for (int i = 0; i < names.Count(); ++i)
        if (!GetDbVar(Guide, names.Strings(i)))
            ++missing;
    return missing;
}

// Returns false only when the limit is exceeded. A nested call, or a page without guides, counts
// as success and changes nothing.
bool TVekVarModel::UpdateVars()
{
    if (FDSOptionsState.Contains(dsoUpdatingVars))
        return true;
    TStateGuard guard(FDSOptionsState, dsoUpdatingVars);
    TVekPage* page = GetGroupPage();
    if (!page || !page->DataSourceList())
        return true;
    // A copy, so that guides[i] and missing[i] stay paired and the loops do not depend on the
    // page's own list while variables come and go.
    const std::vector<TVekDSGuide*> guides = *page->DataSourceList();
    // What would be made is counted field by field, so that the limit holds
    // for exactly the variables UpdateDSG makes.
    std::vector<int> missing;
    int sum = 0;
    for (TVekDSGuide* guide : guides) {
        // A guide that does not create variables counts as 0 but still needs its entry, since the
        // refusal below looks the counts up by index.
        missing.push_back(guide->CreateVariables() ? MissingVarCount(guide) : 0);
        sum += missing.back();
    }
    // The limit applies to the sum over the guides, not to each one, and counts only variables
    // still to be made.
    if (sum <= VekAutoVarLimit) {
        for (TVekDSGuide* guide : guides)
            UpdateDSG(guide);
        return true;
    }
    ShowMessage(u"There is " + IntToStr(sum) + u" fields.  You must manually create the db Variables when > 99.");
    // Only guides that would have added something are switched off. If guides lack 60, 0 and 50
    // variables and the sum of 110 is refused, the first and third stop creating while the second
    // keeps its setting. UpdateDSG runs for none of them, so stale variables stay too.
    for (size_t i = 0; i < guides.size(); ++i)
        if (guides[i]->CreateVariables() && missing[i] > 0)
            guides[i]->SetCreateVariables(false);
    ShowRefusal();
    return false;
}

// Works in three steps: drop stale variables, add missing ones, restamp the rest. With fields A, B
// and C and variables for B and D, D is deleted unless it is inherited, A and C are added if the
// guide creates variables, and what remains takes the guide's settings.
void TVekVarModel::UpdateDSG(TVekDSGuide* Guide)
{
    if (!Guide)
        return;
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(Guide, vars);
    TStringList names;
    FillDsgFieldList(Guide, names);
    // Without a field list nothing is known to be stale.
    if (names.Count() > 0)
        for (TVekDBVar* var : vars)
            if (!HasField(names, var->DataField()) && !KivIsAncestor(var))
                DeleteVar(var);
    // Every field without a variable gets one; AddDbVar passes over the others.
    if (Guide->CreateVariables())
        for (int i = 0; i < names.Count(); ++i)
            AddDbVar(Guide, names.Strings(i));
    // The list has to be read again: it may still hold pointers to variables just deleted, and it
    // lacks the new ones.
    FillDsgVarList(Guide, vars);
    for (TVekDBVar* var : vars) {
        // With creation switched off the variables remain but lose their automatic flag; they keep
        // their id, so they still count as the guide's.
        var->SetAutoVar(Guide->CreateVariables());
        var->SetUpdateLevel(Guide->UpdateLevel());
    }
    Modified();
}

template <typename T>
T* TVekVarModel::NewPageVar(TVekPage* Page, const String& Base)
{
    // The page's owner owns the variable, and the page becomes its parent only after naming has
    // succeeded.
    T* var = new T(Page->Owner());
    if (!VekAutoSetComponentName(var, Base, false))
        CannotName(var);
    try {
        var->SetParent(Page);
    } catch (...) {
        // Without this a variable that could not be placed on the page would stay behind with the
        // owner.
        var->Free();
        throw;
    }
    return var;
}

void TVekVarModel::AddDbVar(TVekDSGuide* Guide, const String& FieldName)
{
    TVekPage* page = GetGroupPage();
    if (!Guide || !page || GetDbVar(Guide, FieldName))
        return;
    TDataSource* source = Guide->DataSource();
    TDataSet* data = source ? source->DataSet() : nullptr;
    // The data set's name is lowered and put in front: data set Orders and field Total give the
    // base name ordersTotalVar. Without a data set the base is just TotalVar.
    const String dataName = data ? AnsiLowerCase(data->Name()) : String();
    auto* var = NewPageVar<TVekDBVar>(page, dataName + FieldName + u"Var");
    var->SetAutoVar(Guide->CreateVariables());
    // The id, the data source and the data field are what GetDbVar searches by. If one were not
    // set, the next update would take the field as missing and make a second variable.
    var->SetId(vidAutoDataVar);
    var->SetDataSource(source);
    var->SetDataField(FieldName);
    var->SetUpdateLevel(Guide->UpdateLevel());
}

// Finds automatic variables only; a variable with another id on the same field does not count. The
// guide's list is rebuilt on each call.
TVekDBVar* TVekVarModel::GetDbVar(TVekDSGuide* Guide, const String& FieldName) const
{
    if (!Guide)
        return nullptr;
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(Guide, vars);
    for (TVekDBVar* var : vars)
        if (AnsiSameText(var->DataField(), FieldName))
            return var;
    return nullptr;
}

// --- Lookups -----------------------------------------------------------------------------------

TVekVar* TVekVarModel::GetVar(const String& Name) const
{
    TVekPage* page = GetGroupPage();
    if (!page || !page->VarList())
        return nullptr;
    for (TVekVar* var : *page->VarList())
        if (var->Name() == Name)
            return var;
    return nullptr;
}

// False means one thing, that the variable is inherited and was kept. Null counts as done, so a
// field or name that has no variable is not reported as a refusal. After true, the pointer is
// dead.
bool TVekVarModel::DeleteVar(TVekVar* Var)
{
    if (!Var)
        return true;
    if (KivIsAncestor(Var))
        return false;
    Var->SetParent(nullptr);
    Var->Free();
    return true;
}

bool TVekVarModel::VarUsed(TVekVar* Var) const
{
    TVekPage* page = GetGroupPage();
    return page && page->VarUsed(Var);
}

TVekDSGuide* TVekVarModel::GetDataSourceGuide(const String& FullName) const
{
    TVekPage* page = GetGroupPage();
    return page ? page->GetDataSourceGuide(FullName) : nullptr;
}

String TVekVarModel::FullNameOf(TVekDSGuide* Guide) const
{
    TVekPage* page = GetGroupPage();
    TDataSource* source = Guide ? Guide->DataSource() : nullptr;
    if (!page || !source)
        return String();
    // FullDSList and FullDSNames run in parallel: a source at position 2 has its name at position
    // 2. The result is empty for a source that is not listed or has no name at its position.
    const auto& list = page->FullDSList();
    const auto it = std::find(list.begin(), list.end(), source);
    const int index = static_cast<int>(it - list.begin());
    if (it == list.end() || index >= page->FullDSNames()->Count())
        return String();
    return page->FullDSNames()->Strings(index);
}

// --- Rows ----------------------------------------------------------------------------------------

void TVekVarModel::ClearRows()
{
    DsgList.clear();
    ExprList.clear();
    TotalList.clear();
    DBList.clear();
}

void TVekVarModel::BuildDsgRows()
{
    DsgList.clear();
    TVekPage* page = GetGroupPage();
    if (!page || !page->DataSourceList())
        return;
    for (TVekDSGuide* guide : *page->DataSourceList()) {
        const String fullName = FullNameOf(guide);
        // Guides without a full name get no row, so a row's index need not be the guide's index in
        // the page's list.
        if (fullName.empty())
            continue;
        auto row = std::make_unique<TDsgItem>();
        row->CreateVariables = guide->CreateVariables();
        row->DataSourceName = fullName;
        row->UpdateLevelName = guide->UpdateLevel() ? guide->UpdateLevel()->Name() : String();
        DsgList.push_back(std::move(row));
    }
}

void TVekVarModel::BuildExprRows()
{
    ExprList.clear();
    TVekPage* page = GetGroupPage();
    if (!page || !page->VarList())
        return;
    for (TVekVar* var : *page->VarList()) {
        // Chosen by id and not by class, which is why AddExprVar has to set that id.
        if (var->Id() != vidExprVar)
            continue;
        auto row = std::make_unique<TExprItem>();
        row->ExprName = var->Name();
        row->ExprLevelName = LevelText(var->UpdateLevel());
        row->ExprEventName = KivGetMethodValue(var, u"OnGetData", PageDesigner());
        if (row->ExprEventName.empty())
            row->ExprEventName = SFillInEvent;
        row->ExprTypeName = VekDataTypeText(var->DataType());
        row->Used = VarUsed(var);
        ExprList.push_back(std::move(row));
    }
}

void TVekVarModel::BuildTotalRows()
{
    TotalList.clear();
    TVekPage* page = GetGroupPage();
    if (!page || !page->TotalVars())
        return;
    for (TVekTotalvar* total : *page->TotalVars()) {
        auto row = std::make_unique<TTotalItem>();
        TVekVar* watched = total->Variable();
        row->TotalName = total->Name();
        row->TotalLevelName = LevelText(total->UpdateLevel());
        row->TotalVarName = watched ? watched->Name() : String(SFillInVariable);
        row->Used = VarUsed(total);
        // A mismatch needs both levels set and different. A total on level A over a variable on
        // level B gives false; if either has no level, or nothing is watched, the row counts as
        // matching.
        row->LevelMatch = !(total->UpdateLevel() && watched && watched->UpdateLevel() &&
                            total->UpdateLevel() != watched->UpdateLevel());
        TotalList.push_back(std::move(row));
    }
}

void TVekVarModel::BuildDBRows()
{
    DBList.clear();
    TVekPage* page = GetGroupPage();
    if (!page || !page->VarList())
        return;
    for (TVekVar* var : *page->VarList()) {
        auto* db = dynamic_cast<TVekDBVar*>(var);
        // Both tests are needed: UpdateDSG clears the automatic flag when a guide stops creating
        // variables, yet the id stays, and such variables still belong to their guide.
        if (!db || db->Id() == vidAutoDataVar || db->AutoVar())
            continue;
        TDataSource* source = db->DataSource();
        TVekLevel* level = db->UpdateLevel();
        auto row = std::make_unique<TDBItem>();
        row->DBName = db->Name();
        row->DataSourceName = source ? source->Name() : String(SFillInDataSource);
        row->DataField = db->DataField().empty() ? String(SFillInField) : db->DataField();
        row->LevelName = LevelText(level);
        row->Used = VarUsed(db);
        TVekDSGuide* guide = level && source ? page->GetDataSourceGuide(source->Name()) : nullptr;
        // Without a guide, a level or a source there is nothing to compare, and the row counts as
        // matching. A guide that has no level itself does differ from a variable that has one.
        row->LevelMatch = !(guide && guide->UpdateLevel() != level);
        DBList.push_back(std::move(row));
    }
}

// Defined comes from the variables and Available from the data set. With fields Id, Name and City
// and variables for Id and Old, Defined holds Id and Old, and Available holds Name and City.
void TVekVarModel::GuideFields(TVekDSGuide* Guide, TStrings& Defined, TStrings& Available) const
{
    Defined.Clear();
    Available.Clear();
    if (!Guide || !Guide->DataSource())
        return;
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(Guide, vars);
    for (TVekDBVar* var : vars)
        Defined.Add(var->DataField());
    TStringList names;
    FillDsgFieldList(Guide, names);
    for (int i = 0; i < names.Count(); ++i)
        if (!HasField(Defined, names.Strings(i)))
            Available.Add(names.Strings(i));
}

// Replaces the rows as a whole, so pointers to earlier rows are dead afterwards. Without a page it
// returns before touching them, and the old rows stay until ClearRows.
void TVekVarModel::RefreshLists()
{
    if (FDSOptionsState.Contains(dsoRefreshLists))
        return;
    TStateGuard guard(FDSOptionsState, dsoRefreshLists);
    if (!GetGroupPage())
        return;
    BuildDsgRows();
    BuildDBRows();
    BuildExprRows();
    BuildTotalRows();
}

// --- Commands --------------------------------------------------------------------------------------

void TVekVarModel::SelectPage() const
{
    ComponentSelect(PageDesigner(), GetGroupPage());
}

void TVekVarModel::Modified() const
{
    if (IDesigner* designer = PageDesigner())
        designer->Modified();
}

void TVekVarModel::DefineFields(TVekDSGuide* Guide, const std::vector<String>& Fields)
{
    if (!Guide)
        return;
    if (KivIsAncestor(Guide)) {
        ShowMessage(String(SDefineInAncestor));
        return;
    }
    for (const String& field : Fields)
        AddDbVar(Guide, field);
    RefreshLists();
    Modified();
}

void TVekVarModel::UndefineFields(TVekDSGuide* Guide, const std::vector<String>& Fields)
{
    if (!Guide)
        return;
    if (KivIsAncestor(Guide)) {
        ShowMessage(String(SCantDeleteAncestor));
        return;
    }
    SelectPage();
    bool kept = false;
    // DeleteVar stands first in the expression so that it runs for each field; with kept in front,
    // the first refusal would skip the remaining deletions.
    for (const String& field : Fields)
        kept = !DeleteVar(GetDbVar(Guide, field)) || kept;
    RefreshLists();
    Modified();
    if (kept)
        ShowMessage(String(SCantDeleteAncestor));
}

int TVekVarModel::AddTotals(const std::vector<TVekVar*>& Vars)
{
    TVekPage* page = GetGroupPage();
    if (!page)
        return 0;
    int made = 0;
    for (TVekVar* var : Vars) {
        if (!var)
            continue;
        auto* db = dynamic_cast<TVekDBVar*>(var);
        // A database variable lends its field name and others their own name: a variable on field
        // Price gives the base TotalOfPrice.
        auto* total = NewPageVar<TVekTotalvar>(page, u"TotalOf" + (db ? db->DataField() : var->Name()));
        // Taking over the level of the watched variable makes the new total start with matching
        // levels.
        total->SetUpdateLevel(var->UpdateLevel());
        total->SetVariable(var);
        ++made;
    }
    Modified();
    RefreshLists();
    return made;
}

// Unlike AddDbVar, no check is made for an existing variable, so one field can get several.
// Neither the automatic id nor the flag is set here.
int TVekVarModel::AddManualDBVars(TVekDSGuide* Guide, const std::vector<String>& Fields)
{
    TVekPage* page = GetGroupPage();
    if (!page || !Guide || Fields.empty())
        return 0;
    int made = 0;
    for (const String& field : Fields) {
        if (field.empty())
            continue;
        auto* var = NewPageVar<TVekDBVar>(page, u"DB" + field);
        var->SetDataSource(Guide->DataSource());
        var->SetUpdateLevel(Guide->UpdateLevel());
        var->SetDataField(field);
        ++made;
    }
    Modified();
    RefreshLists();
    return made;
}

TVekDBVar* TVekVarModel::AddBlankDBVar()
{
    TVekPage* page = GetGroupPage();
    if (!page)
        return nullptr;
    auto* var = NewPageVar<TVekDBVar>(page, u"DB");
    // The level of the detail band is the starting value, or none if the page has no detail.
    // Source and field are left for the user to fill in.
    var->SetUpdateLevel(page->Detail() ? page->Detail()->Updatelevel() : nullptr);
    Modified();
    RefreshLists();
    return var;
}

TVekExprVar* TVekVarModel::AddExprVar(TVekDataTypes Type)
{
    TVekPage* page = GetGroupPage();
    if (!page)
        return nullptr;
    auto* var = NewPageVar<TVekExprVar>(page, u"ExprVar");
    var->SetId(vidExprVar);
    var->SetUpdateLevel(page->Detail() ? page->Detail()->Updatelevel() : nullptr);
    var->SetDataType(Type);
    Modified();
    RefreshLists();
    return var;
}

void TVekVarModel::DeleteVars(const std::vector<String>& Names)
{
    SelectPage();
    bool kept = false;
    // Each name is looked up just before its deletion, so a name given twice finds nothing the
    // second time and does no harm.
    for (const String& name : Names)
        kept = !DeleteVar(GetVar(name)) || kept;
    RefreshLists();
    Modified();
    if (kept)
        ShowMessage(String(SCantDeleteAncestor));
}

// Records the source by full name, and only once, because AddGuide removes a single entry. A
// source without a full name is not recorded.
void TVekVarModel::ExcludeDataSource(TVekPage* Page, TVekDSGuide* Guide)
{
    const String fullName = FullNameOf(Guide);
    if (!fullName.empty() && Page->NoDsgList()->IndexOf(fullName) < 0)
        Page->NoDsgList()->Add(fullName);
}

void TVekVarModel::Optimize()
{
    if (Application()->MessageBox(String(SOptimizeQuestion), String(SOptimizeCaption), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    TVekPage* page = GetGroupPage();
    if (!page)
        return;
    SelectPage();
    // Starts out with every guide that is not inherited; the second loop passes over those that
    // still have variables.
    std::vector<TVekDSGuide*> emptied;
    if (page->DataSourceList()) {
        const std::vector<TVekDSGuide*> guides = *page->DataSourceList();
        for (TVekDSGuide* guide : guides) {
            if (!guide || KivIsAncestor(guide))
                continue;
            emptied.push_back(guide);
            // Creation goes off before the deletions, otherwise UpdateVars at the end would make
            // the unused variables again.
            guide->SetCreateVariables(false);
            std::vector<TVekDBVar*> vars;
            FillDsgVarList(guide, vars);
            for (TVekDBVar* var : vars)
                if (!VarUsed(var))
                    DeleteVar(var);
        }
    }
    for (TVekDSGuide* guide : emptied) {
        std::vector<TVekDBVar*> vars;
        FillDsgVarList(guide, vars);
        // A guide with five variables of which two are used loses three and stays, with creation
        // off. If none is used and none inherited, the guide goes as well.
        if (!vars.empty())
            continue;
        SelectPage();
        // The full name is found through the guide's data source, so this must come before the
        // guide is freed.
        ExcludeDataSource(page, guide);
        guide->SetParent(nullptr);
        guide->Free();
    }
    page->UpdateVarList();
    UpdateVars();
    RefreshLists();
    Modified();
}

void TVekVarModel::DeleteGuide(TVekDSGuide* Guide)
{
    TVekPage* page = GetGroupPage();
    if (!Guide || !page)
        return;
    if (KivIsAncestor(Guide)) {
        ShowMessage(String(SCantDeleteAncestor));
        return;
    }
    SelectPage();
    std::vector<TVekDBVar*> vars;
    FillDsgVarList(Guide, vars);
    // The question is put only if at least one variable is in use; answering no leaves the guide
    // and its variables in place.
    const bool used = std::any_of(vars.begin(), vars.end(), [this](TVekDBVar* var) { return VarUsed(var); });
    if (used && Application()->MessageBox(String(SGuideVarsUsed), String(SDeleteCaption), MB_YESNO | MB_ICONQUESTION) !=
                    IDYES)
        return;
    ExcludeDataSource(page, Guide);
    for (TVekDBVar* var : vars)
        DeleteVar(var);
    Guide->SetParent(nullptr);
    Guide->Free();
    page->UpdateVarList();
    UpdateVars();
    RefreshLists();
    Modified();
}

void TVekVarModel::AddGuide(const String& Caption)
{
    TVekPage* page = GetGroupPage();
    if (!page)
        return;
    // The caption may carry a hotkey mark, which the stored name lacks: &Orders has to be looked
    // up as Orders.
    const int index = page->NoDsgList()->IndexOf(StripHotkey(Caption));
    if (index >= 0)
        page->NoDsgList()->Delete(index);
    Modified();
    // Only the exclusion is lifted above; no guide is made here. The page refreshes its own lists
    // first, so that UpdateVars works on the guides it then has.
    page->UpdateVarList();
    UpdateVars();
    RefreshLists();
}

void TVekVarModel::RevertGuide(TVekDSGuide* Guide)
{
    if (!Guide)
        return;
    IDesigner* designer = PageDesigner();
    std::vector<TVekDBVar*> vars;
    // The variables are gathered before the guide is reverted, since they are found through its
    // data source, which reverting could change.
    FillDsgVarList(Guide, vars);
    KivRevertToAncestor(Guide, designer);
    for (TVekDBVar* var : vars)
        KivRevertToAncestor(var, designer);
}

void TVekVarModel::ToggleCreateVariables(TVekDSGuide* Guide)
{
    if (!Guide || KivIsAncestor(Guide))
        return;
    Guide->SetCreateVariables(!Guide->CreateVariables());
    // Switching on makes the missing variables of this guide alone; switching off keeps the
    // existing ones and clears their automatic flag.
    UpdateDSG(Guide);
}
