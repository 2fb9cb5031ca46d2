/*
 * Keeps running accumulators of one watched variable, with two per level of the page: a current
 * one and a saved one. Initialize builds these lists and has to run before the per-level calls,
 * which end in an index error without them. Reading a current value through GetLevelNow first runs
 * a pending UpdateData, which reads the watched variable and passes the amount on to Accumulate. A
 * level marked for reset is cleared later, by the next accumulation or by an explicit pass.
 * UpdateLast and ReverseUpdate copy values together with their marks, so that an accumulation can
 * be taken back.
 */
#include "platform/classes/ClassDef.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringTable.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

constexpr int kCircularReference = 56413;
constexpr int kInvalidTotalAccess = 56415;

void SetTotalType(TVekData& accumulator, TVekTotalType type)
{
    if (auto* f = dynamic_cast<TVekFloat*>(&accumulator))
        f->SetTotalType(type);
    else if (auto* c = dynamic_cast<TVekCurrency*>(&accumulator))
        c->SetTotalType(type);
}

// A new accumulation of accumulators of one kind, applied to all levels at
// once only when every level took the value.
template <typename TValue, typename TCalc, typename TAmount>
void AccumulateAll(std::vector<std::unique_ptr<TVekData>>& accumulators, std::vector<bool>& marks,
                   const std::vector<bool>& adds, TAmount amount)
{
    // The new states are built in copies, so an exception from NewVal leaves both the accumulators
    // and the marks untouched. With marks {true, false} and adds {true, false}, level 0 restarts
    // with just the amount and level 1 keeps its state.
    std::vector<TCalc> next;
    next.reserve(accumulators.size());
    for (size_t i = 0; i < accumulators.size(); ++i) {
        // The cast is unchecked. It holds because Accumulate picks TValue by FIsCurrency, the same
        // flag by which AddLevels created the entries.
        auto& value = static_cast<TValue&>(*accumulators[i]);
        next.push_back(value.Calc());
        if (marks[i])
            next.back().Reset();
        if (adds[i])
            next.back().NewVal(amount);
    }
    for (size_t i = 0; i < accumulators.size(); ++i) {
        if (marks[i]) {
            // The reset has to come before the assignment below, or it would wipe the new result.
            accumulators[i]->Reset();
            marks[i] = false;
        }
        static_cast<TValue&>(*accumulators[i]).Calc() = next[i];
    }
}

}  // namespace

TClass TVekTotalvar::StaticClass()
{
    return DefineClass<TVekTotalvar, TVekVar>(u"TVekTotalvar", [](TPropertyBuilder<TVekTotalvar>& p) {
        p.Component(u"UpdateLevel", &TVekTotalvar::UpdateLevel, &TVekTotalvar::SetUpdateLevel);
        p.Component(u"Variable", &TVekTotalvar::Variable, &TVekTotalvar::SetVariable);
        p.Boolean(u"IgnoreNulls", &TVekTotalvar::IgnoreNulls, &TVekTotalvar::SetIgnoreNulls).Default(false);
    });
}

TVekTotalvar::TVekTotalvar(TComponent* AOwner) : TVekVar(AOwner) { FId = vidTotalVar; }

TVekTotalvar::~TVekTotalvar() { DeleteLevels(); }

void TVekTotalvar::SetVariable(TVekVar* Value)
{
    if (Value == FVariable)
        return;
    // Registering with the variable is what brings the opRemove call to Notification, so FVariable
    // does not outlive the component it points to.
    if (FVariable)
        FVariable->RemoveFreeNotification(this);
    FVariable = Value;
    if (FVariable)
        FVariable->FreeNotification(this);
    NotifyVarChanged();
}

void TVekTotalvar::Notification(TComponent* AComponent, TOperation Operation)
{
    TVekVar::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FVariable)
        SetVariable(nullptr);
}

bool TVekTotalvar::GetActive() { return FVariable ? FVariable->Active() : false; }

// Decided from what the watched variable will hold, so that the kind does
// not depend on whether it was initialized before this total.
bool TVekTotalvar::WatchedIsCurrency() const
{
    return FVariable && FVariable->ExpectedDataType() == dtypeCurrency;
}

// Until Initialize has run, the kind is worked out again at each call. Afterwards it stays fixed,
// because it has to match the accumulators already created.
TVekDataTypes TVekTotalvar::GetDataType()
{
    if (!FInitialized && FVariable)
        FIsCurrency = WatchedIsCurrency();
    return FIsCurrency ? dtypeCurrency : dtypeFloat;
}

// A total has one value per level, so a read that names no level raises an exception.
TVekData* TVekTotalvar::GetDataNow() { throw Exception(Format(LoadStr(kInvalidTotalAccess), {Name()})); }

// Does nothing, since the inherited version would go through GetDataNow and raise.
void TVekTotalvar::Reset() {}

void TVekTotalvar::AddLevels()
{
    DeleteLevels();
    FDataNowList = std::make_unique<std::vector<std::unique_ptr<TVekData>>>();
    FDataLastList = std::make_unique<std::vector<std::unique_ptr<TVekData>>>();
    FResetNowList = std::make_unique<std::vector<bool>>();
    FResetLastList = std::make_unique<std::vector<bool>>();
    // Has to follow DeleteLevels, which sets the flag back to false.
    FIsCurrency = WatchedIsCurrency();
    TVekPage* page = Page();
    const std::vector<TVekLevel*>* levels = page ? page->Levels() : nullptr;
    // Without a page or its levels the lists exist but stay empty: Accumulate then does nothing
    // and LevelIndex rejects each level.
    if (!levels)
        return;
    for (size_t i = 0; i < levels->size(); ++i) {
        if (FIsCurrency) {
            FDataNowList->push_back(std::make_unique<TVekCurrency>());
            FDataLastList->push_back(std::make_unique<TVekCurrency>());
        } else {
            FDataNowList->push_back(std::make_unique<TVekFloat>());
            FDataLastList->push_back(std::make_unique<TVekFloat>());
        }
        FResetNowList->push_back(false);
        FResetLastList->push_back(false);
    }
}

void TVekTotalvar::DeleteLevels()
{
    FDataNowList.reset();
    FDataLastList.reset();
    FResetNowList.reset();
    FResetLastList.reset();
    FIsCurrency = false;
}

// Turns a level into its position in the parallel lists. With three levels 0 to 2 are accepted; 3,
// or a null level, which counts as -1, ends in the index error. The lists are sized when
// Initialize runs, so a change of the page's levels needs a new Initialize.
int TVekTotalvar::LevelIndex(TVekLevel* Level) const
{
    int index = Level ? Level->Level() : -1;
    if (!FDataNowList || index < 0 || index >= static_cast<int>(FDataNowList->size()))
        ListIndexError(index);
    return index;
}

// Only marks the level: its value can still be read until an accumulation, ResetMarkedLevel or
// ResetData clears it.
void TVekTotalvar::ResetLevel(TVekLevel* Level) { (*FResetNowList)[LevelIndex(Level)] = true; }

void TVekTotalvar::ResetMarkedLevel(TVekLevel* Level)
{
    int i = LevelIndex(Level);
    if ((*FResetNowList)[i]) {
        (*FDataNowList)[i]->Reset();
        (*FResetNowList)[i] = false;
    }
}

void TVekTotalvar::ResetAtlevel(TVekLevel* Level) { (*FDataNowList)[LevelIndex(Level)]->Reset(); }

// Saves the value alone, whereas UpdateLast saves the reset mark too.
void TVekTotalvar::UpdateAtlevel(TVekLevel* Level)
{
    int i = LevelIndex(Level);
    (*FDataLastList)[i]->SetData(*(*FDataNowList)[i]);
}

// The result stays owned by the total and is shared: a later call for the same level with another
// TotalType changes what an earlier pointer gives.
TVekData* TVekTotalvar::GetLevelNow(TVekLevel* Level, TVekTotalType TotalType)
{
    if (FUpdateMode == umNeedUpdate)
        UpdateData();
    TVekData& accumulator = *(*FDataNowList)[LevelIndex(Level)];
    SetTotalType(accumulator, TotalType);
    return &accumulator;
}

// Does not run a pending update, so it gives what was last saved.
TVekData* TVekTotalvar::GetLevelLast(TVekLevel* Level, TVekTotalType TotalType)
{
    TVekData& accumulator = *(*FDataLastList)[LevelIndex(Level)];
    SetTotalType(accumulator, TotalType);
    return &accumulator;
}

void TVekTotalvar::Initialize()
{
    AddLevels();
    for (auto& accumulator : *FDataNowList)
        accumulator->Reset();
    for (auto& accumulator : *FDataLastList)
        accumulator->Reset();
    if (IsDesigning() && !FRunning)
        FUpdateMode = umNeedUpdate;
    FInitialized = true;
}

void TVekTotalvar::UpdateData()
{
    // Entering again while the watched variable is being read means that the total depends on
    // itself.
    if (FUpdateMode == umUpdating)
        throw Exception(Format(LoadStr(kCircularReference), {Name()}));
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umUpdating;
    try {
        double x = 0;
        Currency c;
        bool n = false;
        // With no variable, or an inactive one in the designer, x stays 0 and n stays false, and
        // Accumulate still runs.
        if (FVariable) {
            bool read = true;
            if (IsDesigning()) {
                if (!FVariable->Initialized())
                    FVariable->Initialize();
                read = FVariable->Active();
            }
            if (read) {
                n = FVariable->IsNull();
                switch (FVariable->DataType()) {
                case dtypeFloat: case dtypeInteger: case dtypeCurrency:
                    // Both forms are read because Accumulate uses only one: c for currency
                    // accumulators, which spares them the way through a double, and x for the
                    // others.
                    x = FVariable->AsFloat();
                    c = FVariable->AsCurrency();
                    break;
                case dtypeBoolean:
                    // The values True, False, True are passed on as 1, 0 and 1.
                    x = FVariable->AsBoolean() ? 1.0 : 0.0;
                    break;
                default:
                    break;
                }
            }
        }
        Accumulate(x, c, n);
    } catch (...) {
        // Nothing was added: the next read tries again and meets the same
        // error rather than a circular one.
        FUpdateMode = umNeedUpdate;
        throw;
    }
    FUpdateMode = umNoUpdate;
}

void TVekTotalvar::Accumulate(double x, Currency c, bool n)
{
    if (!FDataNowList || FDataNowList->empty())
        return;
    TVekPage* page = Page();
    const std::vector<TVekLevel*>* levels = page ? page->Levels() : nullptr;
    std::vector<bool> adds(FDataNowList->size());
    for (size_t i = 0; i < adds.size(); ++i) {
        bool header = levels && i < levels->size() && (*levels)[i]->IsHeader();
        // With three levels of which the first is a header, a normal value gives {false, true,
        // true}. A null one under FIgnoreNulls gives false throughout, yet pending resets are
        // still carried out.
        adds[i] = !header && !(n && FIgnoreNulls);
    }
    if (FIsCurrency)
        AccumulateAll<TVekCurrency, TVekCurrCalc>(*FDataNowList, *FResetNowList, adds, c);
    else
        AccumulateAll<TVekFloat, TVekCalc>(*FDataNowList, *FResetNowList, adds, x);
}

// Settles a pending update without adding anything: marked levels are cleared, and the next read
// finds nothing left to do.
void TVekTotalvar::ResetData()
{
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umUpdating;
    if (FDataNowList) {
        for (size_t i = 0; i < FDataNowList->size(); ++i) {
            if ((*FResetNowList)[i]) {
                (*FDataNowList)[i]->Reset();
                (*FResetNowList)[i] = false;
            }
        }
    }
    FUpdateMode = umNoUpdate;
}

void TVekTotalvar::UpdateLast()
{
    if (!FDataNowList)
        return;
    for (size_t i = 0; i < FDataNowList->size(); ++i) {
        (*FDataLastList)[i]->SetData(*(*FDataNowList)[i]);
        (*FResetLastList)[i] = (*FResetNowList)[i];
    }
}

// Bringing the marks back matters when an accumulation has used one up: repeating it then restarts
// that level again instead of adding to the old state.
void TVekTotalvar::ReverseUpdate()
{
    if (!FDataNowList)
        return;
    for (size_t i = 0; i < FDataNowList->size(); ++i) {
        (*FDataNowList)[i]->SetData(*(*FDataLastList)[i]);
        (*FResetNowList)[i] = (*FResetLastList)[i];
    }
}
