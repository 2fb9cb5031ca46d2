// The generation engine of the group page: band order and print lists, the
// printing of one band and of a band with everything attached to it, and the
// passes with their group breaks and page breaks.
#include <algorithm>

#include "output/KivOut.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekRtf.h"
#include "report/VekVar.h"

namespace {

// One pass runs through InitReport, StartReport, one Process call per master record while
// FPrinting holds, EndReport and UnInitReport, and each relies on the state the one before it
// left. InitReport orders the bands and builds a print list per band; PrintBandList then walks
// these lists recursively down to PrintBand. FyPos is the shared vertical position: CheckHeight
// compares it with the page and may call NewPage in the middle of a list. NewPage prints footer,
// header and repeated bands through the same list code, so the flags in FGroupPageState and
// FInNewPage stop it from calling itself again.
constexpr int kStrNoDataSource = 56400;

// Runs on every way out of a scope; a failing clean-up must not replace the
// error that is already on its way.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : FAction(std::move(f)) {}
    ~ScopeExit()
    {
        try {
            FAction();
        } catch (...) {
        }
    }
    // A copy would run the action a second time, so copying is ruled out.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F FAction;
};

// Sets one generation state for the length of a scope and puts back what
// was there before.
class StateScope {
public:
    // The flag is tested in the initializer list, before the body includes it; tested afterwards
    // it would read as set in each case.
    StateScope(TVekGroupPageState& state, TVekGroupPageStates flag)
        : FState(state), FFlag(flag), FWasSet(state.Contains(flag))
    {
        FState.Include(flag);
    }
    ~StateScope()
    {
        // A scope nested in another one for the same flag leaves it set, so the outer scope does
        // not lose its state halfway.
        if (!FWasSet)
            FState.Exclude(FFlag);
    }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    TVekGroupPageState& FState;
    TVekGroupPageStates FFlag;
    bool FWasSet;
};

// Compares plain addresses. Pass item as a pointer of the list's own element type, since a pointer
// to a base or derived class can convert to a different address.
template <typename T>
bool Contains(const std::vector<T*>& list, const void* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes the last occurrence, which is the most recent push.
template <typename T>
void EraseLast(std::vector<T*>& list, const void* item)
{
    // The base of a reverse iterator lies one element behind it, hence the step before the
    // conversion. With A, B, A and item A, the search stops at index 2 and that element goes,
    // leaving A, B. An item that is not in the list changes nothing.
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

// The candidates by smallest Order. Of equal Order the earlier in list order
// comes first, or, with laterFirst, the later one.
std::vector<TVekBand*> ByOrder(std::vector<TVekBand*> bands, bool laterFirst)
{
    // Reversing before a stable sort is what puts the later of two equals first. X, Y, Z with the
    // orders 1, 0, 1 become Z, Y, X and then sort to Y, Z, X.
    if (laterFirst)
        std::reverse(bands.begin(), bands.end());
    std::stable_sort(bands.begin(), bands.end(), [](TVekBand* a, TVekBand* b) { return a->Order() < b->Order(); });
    // The places are written back as 0, 1, 2 and so on, so the next call finds no ties among these
    // bands and gives the same sequence.
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i]->SetOrderDirect(static_cast<int>(i));
    return bands;
}

bool IsSubBand(const TVekBand* band) { return dynamic_cast<const TVekSubBand*>(band) != nullptr; }
bool IsOverlay(const TVekBand* band) { return dynamic_cast<const TVekOverlayBand*>(band) != nullptr; }
bool IsFootBand(const TVekBand* band) { return dynamic_cast<const TVekDataFootBand*>(band) != nullptr; }
// A band that passes both casts counts as a foot band, so head and foot exclude each other.
bool IsHeadBand(const TVekBand* band)
{
    return dynamic_cast<const TVekDataHeadBand*>(band) != nullptr && !IsFootBand(band);
}
// Bands that hang on a main band through their Band reference.
bool IsAttachedKind(const TVekBand* band)
{
    // There is no separate test for foot bands: they count as attached through the cast to
    // TVekDataHeadBand.
    return IsSubBand(band) || dynamic_cast<const TVekSubDataBand*>(band) || dynamic_cast<const TVekDataHeadBand*>(band);
}

// Rethrowing is the way to get at the type behind an exception_ptr. The library's own Exception is
// caught first, so its wide message is used as it is.
String ErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        // Each char is widened on its own; plain ASCII text comes through unchanged and no
        // character set is decoded.
        return String(e.what(), e.what() + std::char_traits<char>::length(e.what()));
    } catch (...) {
        return u"Unknown error";
    }
}

// Hands Step every variable of Vars that Level updates; a missing level, or a
// page without variables, has none, so its steps do nothing.
template <typename Step>
void EachVarOfLevel(const std::vector<TVekVar*>* Vars, TVekLevel* Level, Step step)
{
    if (!Level || !Vars)
        return;
    // Walks the page's own list, not a copy, so a step must not add or remove variables.
    for (TVekVar* var : *Vars)
        if (var->UpdateLevel() == Level)
            step(var);
}

}  // namespace

// --- Band order -----------------------------------------------------------------------------------

void TVekPage::OrderBands()
{
    // While the form is being read, bands and their references may still be incomplete, and an
    // order made now could drop bands that are attached later.
    if (IsLoading() || ComponentState().Contains(csReading))
        return;
    // The five main bands are the roots of the walk below. With one of them missing, the bands
    // attached to it would fall out of FBands.
    if (!FBands || !FHead || !FPageHead || !FDetail || !FPageFoot || !FFoot)
        return;
    if (FPageState.Contains(psInsertBand))
        return;

    if (FGroups) {
        // Smallest Level first; of equal Level the earlier in the list.
        std::vector<TVekGroup*> groups = *FGroups;
        // Levels end up as 0, 1, 2 without gaps or repeats: 2, 2, 5 become 0, 1, 2. A group's
        // Level then equals its index in FGroups.
        std::stable_sort(groups.begin(), groups.end(), [](TVekGroup* a, TVekGroup* b) { return a->Level() < b->Level(); });
        for (size_t i = 0; i < groups.size(); ++i)
            groups[i]->SetLevel(static_cast<int>(i));
        *FGroups = std::move(groups);
    }

    // Collected in new lists, because AddBand looks up each band and the index of its head in the
    // old FBands, which must stay as it was until the walk is done.
    std::vector<TVekBand*> bands;
    std::vector<TControl*> heads;
    // Headers run from the outermost group inwards and footers back outwards. With two groups the
    // order is report header, page header, header 0, header 1, detail, footer 1, footer 0, page
    // footer, report footer, each with its attached bands around it.
    AddSubBand(FHead, bands, heads);
    AddSubBand(FPageHead, bands, heads);
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            if (group->Header())
                AddSubBand(group->Header(), bands, heads);
    AddSubBand(FDetail, bands, heads);
    if (FGroups)
        for (auto it = FGroups->rbegin(); it != FGroups->rend(); ++it)
            if ((*it)->Footer())
                AddSubBand((*it)->Footer(), bands, heads);
    AddSubBand(FPageFoot, bands, heads);
    AddSubBand(FFoot, bands, heads);

    // Overlays come behind the other bands, those with First set ahead of the rest. The two sets
    // are sorted and numbered apart, so each starts at Order 0.
    if (FOverLayBands) {
        std::vector<TVekBand*> first, last;
        for (TVekBand* band : *FOverLayBands)
            (static_cast<TVekOverlayBand*>(band)->First() ? first : last).push_back(band);
        for (TVekBand* band : ByOrder(first, true))
            AddBand(band, bands, heads);
        for (TVekBand* band : ByOrder(last, true))
            AddBand(band, bands, heads);
    }

    // The new list replaces the old one, so a band that no call above reached, such as a sub band
    // whose Band is none of the bands walked, is no longer in FBands.
    if (bands.empty())
        FBands.reset();
    else
        *FBands = std::move(bands);
    // Heads and bands are replaced together and stay parallel by index; ArrangeBands pairs them
    // that way.
    if (IsDesigning() && FBandHeads)
        *FBandHeads = std::move(heads);
}

// Appends bd once, with its head, and then the sub data bands attached to it. These go back
// through AddSubBand, so attached bands can nest to any depth.
void TVekPage::AddBand(TVekBand* bd, std::vector<TVekBand*>& myBands, std::vector<TControl*>& myHeads)
{
    if (!bd)
        return;
    if (FBands) {
        auto it = std::find(FBands->begin(), FBands->end(), bd);
        // A band must be known in FBands and not yet collected, so a band reached twice keeps its
        // first place.
        if (it != FBands->end() && !Contains(myBands, bd)) {
            myBands.push_back(bd);
            if (IsDesigning() && FBandHeads) {
                const size_t index = static_cast<size_t>(it - FBands->begin());
                // A missing head is entered as null, which keeps the indexes of both lists in
                // step.
                myHeads.push_back(index < FBandHeads->size() ? (*FBandHeads)[index] : nullptr);
            }
        }
    }
    if (!FSubDataBands)
        return;
    std::vector<TVekBand*> attached;
    for (TVekBand* band : *FSubDataBands)
        if (band->Band() == bd)
            attached.push_back(band);
    for (TVekBand* band : ByOrder(attached, false))
        AddSubBand(band, myBands, myHeads);
}

// Lays out a band with what surrounds it: data heads (for a sub data band), sub bands above, the
// band and its sub data bands, sub bands below, data feet. For a detail band with A above, B below
// and sub data band S the order is A, detail, S, B.
void TVekPage::AddSubBand(TVekBand* bd, std::vector<TVekBand*>& myBands, std::vector<TControl*>& myHeads)
{
    if (!bd)
        return;
    const bool subData = dynamic_cast<TVekSubDataBand*>(bd) != nullptr;
    if (subData && FDataHFBands)
        for (TVekBand* band : std::vector<TVekBand*>(*FDataHFBands))
            if (band->Band() == bd && IsHeadBand(band))
                AddSubBand(band, myBands, myHeads);

    std::vector<TVekBand*> above, below;
    if (FSubBands)
        for (TVekBand* band : *FSubBands)
            if (band->Band() == bd)
                (static_cast<TVekSubBand*>(band)->Above() ? above : below).push_back(band);
    for (TVekBand* band : ByOrder(above, true))
        AddBand(band, myBands, myHeads);
    AddBand(bd, myBands, myHeads);
    for (TVekBand* band : ByOrder(below, true))
        AddBand(band, myBands, myHeads);

    if (subData && FDataHFBands)
        for (TVekBand* band : std::vector<TVekBand*>(*FDataHFBands))
            if (band->Band() == bd && IsFootBand(band))
                AddSubBand(band, myBands, myHeads);
}

// --- Print lists ----------------------------------------------------------------------------------

void TVekPage::MakeList()
{
    // The lists are taken from FBands in its present order, so OrderBands has to run first.
    // InitReport builds them only when there are none, and UnInitReport drops them so that the
    // next pass sees changed bands.
    FPageList = std::make_unique<std::vector<std::vector<TVekBand*>>>();
    FPageListBands.clear();
    MakeBandList(FHead);
    MakeBandList(FPageHead);
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            MakeBandList(group->Header());
    MakeBandList(FDetail);
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            MakeBandList(group->Footer());
    MakeBandList(FPageFoot);
    MakeBandList(FFoot);

    // No main band refers to an overlay, so overlays are collected here and get lists of their
    // own.
    FOverLayList.clear();
    if (FBands)
        for (TVekBand* band : *FBands)
            if (IsOverlay(band))
                FOverLayList.push_back(band);
    for (TVekBand* band : std::vector<TVekBand*>(FOverLayList))
        MakeBandList(band);

    // Holds the main bands and the group headers and footers alone, without the bands attached to
    // them; missing ones are skipped.
    FMainList = std::make_unique<std::vector<TVekBand*>>();
    auto main = [this](TVekBand* band) {
        if (band)
            FMainList->push_back(band);
    };
    main(FHead);
    main(FPageHead);
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            main(group->Header());
    main(FDetail);
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            main(group->Footer());
    main(FPageFoot);
    main(FFoot);
}

// Gives Band a list of itself and the bands directly attached to it, then does the same for each
// attached band. The list follows FBands, so entries ahead of Band print before it: with A above
// and B below, the detail band's list is A, detail, B, while A's own list holds just A.
void TVekPage::MakeBandList(TVekBand* Band)
{
    if (!Band || !FPageList)
        return;
    std::vector<TVekBand*> list;
    if (FBands)
        for (TVekBand* band : *FBands)
            if (band == Band || (IsAttachedKind(band) && band->Band() == Band))
                list.push_back(band);
    // FPageList gets a copy and the local list is walked on, because the recursion below appends
    // to FPageList and may move its elements.
    FPageList->push_back(list);
    FPageListBands.push_back(Band);
    // ListPos, FPageList and FPageListBands share one index, and ListOf depends on all three
    // agreeing.
    Band->SetListPos(static_cast<int>(FPageList->size()) - 1);
    for (TVekBand* band : list)
        if (band != Band)
            MakeBandList(band);
}

// Returns null for a band without a list. A ListPos left over from an earlier pass may still be in
// range, so the owner recorded at that place is compared too. The pointer holds only until the
// lists are rebuilt or dropped, which is why callers that run longer take a copy.
const std::vector<TVekBand*>* TVekPage::ListOf(const TVekBand* Band) const
{
    if (!Band || !FPageList)
        return nullptr;
    const int pos = Band->ListPos();
    if (pos < 0 || pos >= static_cast<int>(FPageList->size()) || FPageListBands[static_cast<size_t>(pos)] != Band)
        return nullptr;
    return &(*FPageList)[static_cast<size_t>(pos)];
}

// Adds up the whole tree below bd. Its own entry is measured directly and the others by recursion;
// calling itself for its own entry would not end.
int TVekPage::GetBandListHeight(TVekBand* bd)
{
    const std::vector<TVekBand*>* list = ListOf(bd);
    if (!list)
        return 0;
    int height = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        TVekBand* entry = (*list)[i];
        height += entry == bd ? entry->GetPrintHeight() : GetBandListHeight(entry);
    }
    return height;
}

// Saves and clears the NewPage setting of a band and all bands in its tree, or puts it back. Each
// save needs its restore before the next save, since a second save would store the cleared value
// over the real one.
void TVekPage::BandListSaveNewPage(TVekBand* Band, bool Restore)
{
    const std::vector<TVekBand*>* list = ListOf(Band);
    if (!list)
        return;
    for (size_t i = 0; i < list->size(); ++i) {
        TVekBand* entry = (*list)[i];
        if (entry != Band) {
            BandListSaveNewPage(entry, Restore);
        } else if (Restore) {
            entry->SetNewPage(entry->SaveNewPage());
        } else {
            entry->SetSaveNewPage(entry->NewPage());
            entry->SetNewPage(false);
        }
    }
}

// --- The level protocol ------------------------------------------------------------------------------
// A missing level has no variables; its steps do nothing.

void TVekPage::UpdateVars(TVekLevel* Level)
{
    EachVarOfLevel(VarList(), Level, [](TVekVar* var) { var->UpdateLast(); });
}

void TVekPage::VarMarkUpdate(TVekLevel* Level, TVekUpdateMode Update)
{
    EachVarOfLevel(VarList(), Level, [&](TVekVar* var) { var->SetUpdateMode(Update); });
}

// Runs over all variables of the page, whatever their level, and without the UpdateLast and
// marking steps that UpdateDataLevel takes first.
void TVekPage::UpdateData()
{
    if (FVars)
        for (TVekVar* var : *FVars)
            var->UpdateData();
}

// Takes three full walks in this order: when the first UpdateData runs, the whole level has
// already had UpdateLast and its mark, so a variable that reads another of its level does not meet
// an unmarked one.
void TVekPage::UpdateDataLevel(TVekLevel* Level)
{
    if (!Level || !FVars)
        return;
    UpdateVars(Level);
    VarMarkUpdate(Level, umNeedUpdate);
    EachVarOfLevel(VarList(), Level, [](TVekVar* var) { var->UpdateData(); });
}

void TVekPage::ResetDataLevel(TVekLevel* Level)
{
    if (!Level || !FVars)
        return;
    UpdateVars(Level);
    VarMarkUpdate(Level, umNeedUpdate);
    EachVarOfLevel(VarList(), Level, [](TVekVar* var) { var->ResetData(); });
}

// Takes back the last UpdateDataLevel. It lets a head, a group test or a page footer see one
// record's values without that record being counted twice.
void TVekPage::ReverseUpdateDataLevel(TVekLevel* Level)
{
    EachVarOfLevel(VarList(), Level, [](TVekVar* var) { var->ReverseUpdate(); });
}

// Steps the band's level for a new printing and notes it as pending. NewPage reverses the pending
// levels before the page footer and updates them again afterwards; TakeOffLevel ends the pending
// state.
void TVekPage::AddUpdateBand(TVekBand* Band)
{
    TVekLevel* level = Band ? Band->Updatelevel() : nullptr;
    if (!level)
        return;
    FUpdateBandLevelList.push_back(level);
    UpdateDataLevel(level);
}

void TVekPage::TakeOffLevel(TVekLevel* Level)
{
    if (Level)
        EraseLast(FUpdateBandLevelList, Level);
}

void TVekPage::ResetTotalLevel(TVekLevel* Level)
{
    if (!Level || !FTotalVars)
        return;
    for (TVekTotalvar* total : *FTotalVars)
        total->ResetLevel(Level);
}

// Each total is reset for the level before the first one is updated at it, so the updates build on
// a finished reset.
void TVekPage::TotalLevelStep(TVekLevel* Level)
{
    if (!Level || !FTotalVars)
        return;
    ResetTotalLevel(Level);
    for (TVekTotalvar* total : *FTotalVars)
        total->UpdateAtlevel(Level);
}

// --- Height test and printing one band ------------------------------------------------------------------

int TVekPage::GetPageFootHeight() const { return FGroupPageState.Contains(gpsPrintHead) ? 0 : FPFHeight; }

void TVekPage::CheckHeight(int nH)
{
    if (FContinuous)
        return;
    // A band that would exactly reach the limit already breaks. With a page height of 1000, a top
    // margin of 50 and a footer of 100, a band of 50 at FyPos 900 gives 1050 and goes to the next
    // page, while one of 49 stays. NewPage may still decline the break.
    if (FyPos + nH + GetPageFootHeight() >= PageHeight() + TopMarginPixels())
        NewPage();
}

void TVekPage::CheckBandHeight(TVekBand* Band)
{
    // Overlays lie on top of the page and have no place in its flow, so they cause no break.
    if (!Band || IsOverlay(Band))
        return;
    const int height = Band->GetPrintHeight();
    if (height > 0)
        CheckHeight(height);
}

// Prints a stretching band in pieces until it reports its end. The caller must have called
// StartPrint. FootHeight is the room kept free at the bottom of each page.
void TVekPage::PrintChunks(TVekBand* Band, int FootHeight)
{
    const bool overlay = IsOverlay(Band);
    while (!Band->EndPrint()) {
        // Comparing page numbers is how the loop learns whether CheckHeight really opened a page;
        // NewPage can return without doing so.
        const int pageBefore = FPgNum;
        CheckHeight(0);
        if (FContinuous) {
            Band->PrintRtf(this, FRtf.get());
            if (Band != FPageHead)
                FFirstNewPage = false;
            continue;
        }
        // When FootHeight equals GetPageFootHeight, this reaches 0 just where CheckHeight(0) asks
        // for a break: with a limit of 1050, FyPos 950 and a footer of 100, nothing is left.
        const int available = PageHeight() + TopMarginPixels() - FyPos - FootHeight;
        // No room and no new page to go to (overlays print, or the page is
        // still empty): the band ends here, clipped, so that the run ends.
        if (available <= 0 && FPgNum == pageBefore) {
            Band->SetEndPrint(true);
            break;
        }
        const int h = Band->PrintHeight(this, available);
        FyPos += h;
        // An overlay has no next page to continue on: it keeps what fitted.
        if (!Band->EndPrint() && (overlay || (h <= 0 && FPgNum == pageBefore)))
            Band->SetEndPrint(true);
    }
    Band->FinishedPrint();
}

// Prints the band alone, without its attached bands. A fixed band is tested for room and printed
// in one go; a stretching one is measured first and then handed to PrintChunks.
void TVekPage::PrintBand(TVekBand* Band, bool PageFootBand)
{
    if (!Band)
        return;
    TVekLevel* level = Band->Updatelevel();
    // Runs on each way out, so a band that does not print leaves no pending level behind. Where
    // the band has printed, its own entry is already gone and this removes one more of the same
    // level if there is one, such as the entry RepeatPrintBandList leaves.
    ScopeExit finalTakeOff([this, level] { TakeOffLevel(level); });
    if (!Band->GetPrintOk())
        return;
    // Tells StartReport that the report header put something on paper and therefore takes up a
    // page.
    if (FGroupPageState.Contains(gpsPrintHead))
        FPrintedHead = true;
    if (FFirstBorder)
        PrintBorder();
    // The page header does not count as content: a first band that asks for a new page would
    // otherwise leave a page with nothing but its header.
    if (Band != FPageHead && FPrintTo)
        FFirstNewPage = false;
    const bool overlay = IsOverlay(Band);
    const int reserve = Band->ReserveSpace() ? Band->ReserveSpace()->GetReserve() : 0;

    if (!Band->Stretch() || PageFootBand) {
        // Page footer bands print in the room already kept for them, so they are not tested for
        // height.
        if (!overlay && !PageFootBand)
            CheckHeight(reserve + Band->Height());
        // Until here the level is pending, so a break in CheckHeight gives the old page's footer
        // the values without this band. Now the band belongs to this page and its values must
        // stay.
        TakeOffLevel(level);
        if (FContinuous) {
            Band->PrintRtf(this, FRtf.get());
            if (Band != FPageHead)
                FFirstNewPage = false;
        } else {
            Band->Print(this);
            FyPos += Band->Height();
        }
        return;
    }

    Band->StartPrint();
    if (!overlay && !FContinuous) {
        // A band kept together is measured against a whole page, another one against what is left
        // of this page. The 1 taken off lets a band that fills this space exactly pass the test in
        // CheckHeight, which breaks on equality.
        const int space = Band->KeepTogether() ? PageHeight()
                                               : PageHeight() + TopMarginPixels() - FyPos - GetPageFootHeight() - 1;
        const int h = Band->SpendHeight(this, space);
        // Asks for the larger of the measured height and the fixed height plus reserve. With a
        // height of 20 and a reserve of 30, a measured 40 asks for 50 and a measured 120 asks for
        // 120.
        CheckHeight(h > reserve + Band->Height() ? h : reserve + Band->Height());
    }
    // Later breaks fall inside the band, when part of it has printed, so the footer of the page
    // keeps the band's values.
    TakeOffLevel(level);
    PrintChunks(Band, GetPageFootHeight());
}

// --- Printing a band list ------------------------------------------------------------------------------

void TVekPage::PrintBandEntry(TVekBand* Band, bool PageFootBand)
{
    if (!PageFootBand) {
        // The band's own page break is passed over while FFirstNewPage holds, as there is nothing
        // yet to break away from. A requested break takes the place of the height test; PrintBand
        // still checks the room itself.
        if (Band->NewPage() && !FFirstNewPage)
            NewPage();
        else
            CheckBandHeight(Band);
    }
    PrintBand(Band, PageFootBand);
}

// Prints a band with all that is attached to it. An ordinary band goes through its list once; a
// sub data band runs its own data and goes through the list once per record, with head and foot
// around the loop.
void TVekPage::PrintBandList(TVekBand* Band, bool PageFootBand)
{
    if (!Band)
        return;
    // FPrintList is the path from the outermost band in progress to the innermost. PrintRepeats
    // reads it to tell which bands the page break interrupted.
    FPrintList.push_back(Band);
    ScopeExit pop([this, Band] { EraseLast(FPrintList, Band); });
    auto* subData = dynamic_cast<TVekSubDataBand*>(Band);
    if (!subData) {
        const bool sub = IsSubBand(Band);
        // A sub band neither updates its level nor steps its totals here.
        if (!sub)
            AddUpdateBand(Band);
        // The list is read afresh at each entry: a band freed by a handler leaves it.
        for (size_t i = 0;; ++i) {
            const std::vector<TVekBand*>* list = ListOf(Band);
            if (!list || i >= list->size())
                break;
            TVekBand* entry = (*list)[i];
            if (entry == Band)
                PrintBandEntry(Band, PageFootBand);
            else
                PrintBandList(entry, PageFootBand);
        }
        // Totals step after the whole list, so attached bands still print with the values from
        // before the step.
        if (!sub)
            TotalLevelStep(Band->Updatelevel());
        return;
    }

    // A copy, since it is used across all records, and their data events and handlers run in
    // between.
    const std::vector<TVekBand*> list = ListOf(Band) ? *ListOf(Band) : std::vector<TVekBand*>{};
    TVekBand* head = nullptr;
    TVekBand* foot = nullptr;
    for (TVekBand* entry : list) {
        if (IsHeadBand(entry))
            head = entry;
        else if (IsFootBand(entry))
            foot = entry;
    }
    TVekLevel* level = Band->Updatelevel();
    subData->DataStart();
    // Marks the band's data as open. PrintRepeats passes over sub data bands that are not on this
    // list.
    FPrintDataList.push_back(Band);
    bool finished = false;
    ScopeExit leave([this, Band, subData, &finished] {
        EraseLast(FPrintDataList, Band);
        if (!finished)
            subData->DataFinish();
    });
    // Without a record neither head, band nor foot prints; the variables are reset and the totals
    // stepped, so values of an earlier run do not show up.
    if (subData->DataIsFinished()) {
        ResetDataLevel(level);
        TotalLevelStep(level);
    } else {
        // The head shows the first record's values, which are then taken back because the loop
        // updates for that same record again. Two records print as head, record 1, record 2, foot.
        if (head) {
            UpdateDataLevel(level);
            PrintBandList(head, PageFootBand);
            ReverseUpdateDataLevel(level);
        }
        do {
            AddUpdateBand(Band);
            for (TVekBand* entry : list) {
                if (entry == Band)
                    PrintBandEntry(Band, false);
                else if (entry != head && entry != foot)
                    PrintBandList(entry, false);
            }
            TotalLevelStep(level);
            // After an abort the data stay where they are, and the loop ends through its second
            // condition.
            if (!FAbortPrinting)
                subData->DataSkip();
        } while (!subData->DataIsFinished() && !FAbortPrinting);
        if (foot)
            PrintBandList(foot, PageFootBand);
    }
    // Set before the call, so that an error raised by DataFinish does not make the scope guard
    // call it a second time.
    finished = true;
    subData->DataFinish();
}

// --- Preparing, opening, stepping and closing a pass ---------------------------------------------------

bool TVekPage::InitReport()
{
    // Whatever an earlier pass left behind (an error dropped mid-step) is gone.
    FGroupPageState = TVekGroupPageState();
    FPrintList.clear();
    FUpdateBandLevelList.clear();
    FInProcess = false;
    FInNewPage = false;
    FSkipFailures = 0;
    FLastError.clear();

    // A group that cannot break is refused before anything is opened.
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            group->CheckRunnable();

    // Rich text output has no pages of fixed height: FContinuous turns off the height tests and
    // sends bands to PrintRtf instead of Print.
    if (FOutputType == otRichText) {
        FRtf = std::make_unique<TVekRtfFile>(FRtfFile.empty() ? String(u"KivRtf.rtf") : FRtfFile);
        FRtf->SetPageSetup(FPageSetup.get());
        FContinuous = true;
    } else {
        FContinuous = false;
    }

    FPrintDataList.clear();
    if (FBands)
        for (TVekBand* band : *FBands)
            band->SetContinued(false);
    FAtGroupLevel = -1;
    FLastPagePos = 0;
    FFirstNewPage = true;
    FAbortPrinting = false;

    // Must come before MakeList, which copies the order of FBands into the print lists.
    OrderBands();
    FPageSetup->SetUnits(unitInches);
    if (!FPageList)
        MakeList();

    // Adds up the visible bands in the page footer's list, the same ones PrintPageFoot places.
    // Visible bands of 20 and 30 keep 50 free at the bottom of each page.
    FPFHeight = 0;
    if (const std::vector<TVekBand*>* list = ListOf(FPageFoot))
        for (TVekBand* band : *list)
            if (band->Visible())
                FPFHeight += band->Height();

    Position(0, 0);
    if (FLevels)
        for (size_t i = 0; i < FLevels->size(); ++i)
            (*FLevels)[i]->SetLevel(static_cast<int>(i));

    // Database variables and totals wait until the data are open; the others are initialized
    // before DataStart, so its events can already use them.
    auto isDataVar = [](TVekVar* var) {
        return dynamic_cast<TVekDBVar*>(var) != nullptr || dynamic_cast<TVekTotalvar*>(var) != nullptr;
    };
    if (FVars)
        for (TVekVar* var : std::vector<TVekVar*>(*FVars))
            if (!isDataVar(var)) {
                var->SetRunning(true);
                var->Initialize();
            }

    DataStart();

    // The database variables first: a total takes its kind from the
    // variable it totals, which must know its field's type by then.
    if (FVars) {
        const std::vector<TVekVar*> vars = *FVars;
        for (bool totals : {false, true})
            for (TVekVar* var : vars) {
                const bool isTotal = dynamic_cast<TVekTotalvar*>(var) != nullptr;
                if (!isDataVar(var) || isTotal != totals)
                    continue;
                // Without data these variables are initialized but not set running.
                if (!FDataIsFinished)
                    var->SetRunning(true);
                var->Initialize();
            }
    }

    bool result = true;
    // An empty report is not an error in itself: unless FNoDataQuit is set or OnNoData fails, the
    // result stays true and the pass goes on.
    if (FDataIsFinished) {
        if (FNoDataQuit) {
            result = false;
            FPrinting = false;
        }
        if (OnNoData) {
            try {
                OnNoData(this);
            } catch (...) {
                Application()->HandleException(this);
                result = false;
                FPrinting = false;
            }
        }
    }
    return result;
}

// Prints what comes before the first detail record: the report header on pages of its own, then
// overlays, border, page header and the group headers. It leaves the flags set that the first
// Process call expects.
void TVekPage::StartReport()
{
    FFirstBorder = true;
    FPrintedHead = false;
    UpdateStatus(vsGenerating);
    TVekLevel* detailLevel = FDetail ? FDetail->Updatelevel() : nullptr;
    // Lets the headers show the first record. The ReverseUpdateDataLevel after the group headers
    // takes it back, because PrintBandList updates the level again when that record prints.
    if (!FDataIsFinished)
        UpdateDataLevel(detailLevel);

    {
        // While this flag is set, no page footer room is kept and no page header, page footer or
        // overlay prints.
        StateScope head(FGroupPageState, gpsPrintHead);
        PrintBandList(FHead, false);
    }

    if (FPrintedHead) {
        if (PageInRange(FPgNum))
            ++FPagesPrinted;
        ++FPgNum;
        // Also sets FAbortPrinting when the new page lies behind the end of the range, so it has
        // to run before the abort is tested.
        const bool inRange = GetPrintOk();
        if (!FAbortPrinting)
            ++FPageNumber;
        Position(0, 0);
        // The header's page is delivered only when it lay in the range;
        // otherwise the first page in range goes onto the job's first page.
        if (FPrintTo && inRange && !FAbortPrinting && FPagesPrinted > 0)
            FPrintTo->NewPage();
        UpdateStatus(vsGenerating);
    }
    if (FAbortPrinting)
        return;

    // Set again after the report header, so that a first group or detail band with NewPage does
    // not leave an empty page.
    FFirstNewPage = true;
    PrintOverLays(true);
    PrintBorder();
    {
        StateScope pageHead(FGroupPageState, gpsPrintPageHead);
        PrintBandList(FPageHead, false);
    }
    // Marks where the page's header ends. NewPage declines until FyPos has passed this point, so a
    // band too tall for a page cannot open one page after another.
    FLastPagePos = FyPos;

    PrintGroupHeads(0);
    ReverseUpdateDataLevel(detailLevel);

    FGroupPageState.Include(gpsPrintDetail);
    FFirstTime = true;
    FPrinting = true;
    FInProcess = false;
}

// Prints one master record and moves on to the next, so the caller can stop between records.
// DataSkip handles window messages, through which this method could be called again; FInProcess
// turns such a call away.
void TVekPage::Process()
{
    if (FInProcess)
        return;
    FInProcess = true;
    const TVekGroupPageState savedState = FGroupPageState;
    const std::vector<TVekBand*> savedPrintList = FPrintList;
    const std::vector<TVekLevel*> savedLevels = FUpdateBandLevelList;
    try {
        // For the first record StartReport has already printed the group headers, so there is no
        // group test.
        if (FFirstTime) {
            FFirstTime = false;
        } else {
            TVekLevel* level = FDetail ? FDetail->Updatelevel() : nullptr;
            // The data already stand on the new record. Its values are needed for the group test
            // and are then taken back, so that the footers close the old group with the old
            // values.
            UpdateDataLevel(level);
            int broken = -1;
            if (FGroups)
                for (size_t g = 0; g < FGroups->size(); ++g)
                    if ((*FGroups)[g]->CheckBroken()) {
                        broken = static_cast<int>(g);
                        break;
                    }
            ReverseUpdateDataLevel(level);
            if (broken >= 0) {
                // With three groups and a break at 1, footers 2 and 1 print and then headers 1 and
                // 2. In between the detail level is updated and pending, so the headers show the
                // new record and a page break among them handles it rightly; afterwards it is
                // taken back for PrintBandList.
                PrintGroupFeet(broken);
                AddUpdateBand(FDetail);
                PrintGroupHeads(broken);
                TakeOffLevel(level);
                ReverseUpdateDataLevel(level);
            }
        }
        if (!FDataIsFinished) {
            if (!FPrintTo)
                UpdateStatus(vsGenerating);
            PrintBandList(FDetail, false);
            if (!FAbortPrinting)
                DataSkip();
        }
        FPrinting = !(FDataIsFinished || FAbortPrinting);
        FInProcess = false;
    } catch (...) {
        // The step is dropped and the data end; the pass closes with its
        // footers. What the step left half done is put back, and its error
        // stays readable for the caller.
        FLastError = ErrorText(std::current_exception());
        // The snapshots remove flags, bands and levels that the failed step had entered, so the
        // closing footers do not take them for bands still in progress.
        FGroupPageState = savedState;
        FPrintList = savedPrintList;
        FUpdateBandLevelList = savedLevels;
        if (FBands)
            for (TVekBand* band : *FBands)
                band->SetContinued(false);
        FDataIsFinished = true;
        FPrinting = false;
        FInProcess = false;
    }
}

// Closes all groups from the innermost out, then prints the report footer, the page footer and the
// last overlays. An aborted pass prints none of these.
void TVekPage::EndReport()
{
    FGroupPageState.Exclude(gpsPrintDetail);
    if (FAbortPrinting)
        return;
    PrintGroupFeet(0);
    {
        StateScope foot(FGroupPageState, gpsPrintFoot);
        PrintBandList(FFoot, false);
    }
    if (!FOmitLastPgFt)
        PrintPageFoot();
    PrintOverLays(false);
}

// Each step runs even if one before it failed. The first error is kept and raised again at the
// end, when all is closed.
void TVekPage::UnInitReport()
{
    std::exception_ptr error;
    auto step = [&error](auto&& f) {
        try {
            f();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    };
    step([this] { DataFinish(); });
    if (FVars)
        for (TVekVar* var : std::vector<TVekVar*>(*FVars))
            step([var] { var->SetRunning(false); });
    // With the lists gone, the next InitReport builds new ones from the bands as they are then.
    FPageList.reset();
    FPageListBands.clear();
    FMainList.reset();
    FOverLayList.clear();
    FPrintList.clear();
    FPrintDataList.clear();
    FUpdateBandLevelList.clear();
    FGroupPageState = TVekGroupPageState();
    if (FRtf) {
        // Closing writes the document; a failure reaches the caller, and the
        // data sources are closed all the same.
        step([this] { FRtf->Close(); });
        FRtf.reset();
    }
    if (FCloseDataSources)
        step([this] { FDataSourceManager->CloseDataSources(); });
    if (error)
        std::rethrow_exception(error);
}

// --- Master data -----------------------------------------------------------------------------------------

int TVekPage::RecordCountOf(TDataSet* DataSet) const
{
    if (!DataSet)
        return 0;
    // A data set that is not open and has a class of this name in its ancestry counts as 0 and is
    // not asked for its record count. The name is compared as text, without regard to case.
    if (!DataSet->Active())
        for (TClass cls = DataSet->ClassType(); cls; cls = cls->ClassParent())
            if (UpperCase(cls->ClassName()) == u"TQUERY")
                return 0;
    // An unknown count counts as none.
    return std::max(DataSet->RecordCount(), 0);
}

// Without a handler each record is taken. With one, the answer starts as false, so the handler has
// to set it to true for a record to print.
bool TVekPage::DoOnDataFilter()
{
    if (!OnDataFilter)
        return true;
    bool result = false;
    OnDataFilter(this, result);
    return result;
}

// Opens the master data and goes to the first record that passes the filter. Errors do not leave
// this method: they are shown and the data count as finished, which InitReport treats like an
// empty data set.
void TVekPage::DataStart()
{
    FSkipped = 0;
    FRecords = 0;
    FDataIsFinished = false;
    FSkipFailures = 0;
    try {
        TDataSet* dataSet = GetDataSet();
        if (FDataRange == drAllRecords && !dataSet && !OnDataStart) {
            FDataIsFinished = true;
            throw Exception(LoadStr(kStrNoDataSource));
        }
        // The handler takes the place of opening, counting and going to the first record; none of
        // these is done for it here.
        if (OnDataStart) {
            OnDataStart(this);
        } else if (dataSet) {
            if (TDataSource* source = DataSource()) {
                // The manager keeps quiet about a data set it cannot open;
                // its reason says more than the closed data set would.
                if (!FDataSourceManager->ActivateDataSource(source) && !FDataSourceManager->OpenError(source).empty())
                    throw Exception(FDataSourceManager->OpenError(source));
            } else if (!dataSet->Active())
                dataSet->Open();
            if (FDataRange == drAllRecords) {
                // If the records are not counted, FRecords stays 0 and DataSkip leaves the
                // percentage alone.
                if (!FNoRecordCount)
                    FRecords = RecordCountOf(dataSet);
                dataSet->First();
                if (dataSet->Eof())
                    FDataIsFinished = true;
            }
        }
        if (FDataRange == drSingleRecord && !FDataIsFinished) {
            FSkipped = 1;
            FRecords = 1;
            if (DoOnDataFilter())
                AfterDataSkip();
            else
                FDataIsFinished = true;
        } else if (FDataRange == drAllRecords && !FDataIsFinished) {
            // If the first record is filtered out, DataSkip looks for the next one that passes, or
            // ends the data.
            if (DoOnDataFilter())
                AfterDataSkip();
            else
                DataSkip();
        }
    } catch (...) {
        Application()->HandleException(this);
        FDataIsFinished = true;
    }
}

void TVekPage::DoSkip()
{
    // With a handler set, the end of the data is not tested here but left to the handler.
    if (OnDataSkip) {
        OnDataSkip(this);
    } else if (TDataSet* dataSet = GetDataSet()) {
        dataSet->Next();
        if (dataSet->Eof())
            FDataIsFinished = true;
    } else {
        // Nothing moves the data: they end here rather than repeat a record.
        FDataIsFinished = true;
    }
    // Records that the filter rejects count too, which keeps FSkipped comparable with the record
    // count.
    ++FSkipped;
}

// Moves to the next record that passes the filter, or marks the data as finished. In single record
// mode the first move is already the end.
void TVekPage::DataSkip()
{
    if (FDataRange == drSingleRecord) {
        FDataIsFinished = true;
    } else {
        try {
            DoSkip();
            while (!FDataIsFinished && !DoOnDataFilter())
                DoSkip();
            if (!FDataIsFinished)
                AfterDataSkip();
            FSkipFailures = 0;
        } catch (...) {
            Application()->HandleException(this);
            // A move that fails again on the record it left off at would
            // print that record without end: the data finish instead.
            if (++FSkipFailures >= 2)
                FDataIsFinished = true;
        }
    }
    Application()->ProcessMessages();
    if (FRecords > 0) {
        // Record 50 of 200 gives 25 percent; 200 of 200 would give 100 and is held at 99.
        float percent = static_cast<float>(FSkipped) / static_cast<float>(FRecords) * 100.0f;
        // 100 belongs to the end of the pass.
        if (percent >= 100.0f)
            percent = 99.0f;
        FPercentDone = percent;
    }
}

void TVekPage::AfterDataSkip()
{
    if (!OnAfterDataSkip)
        return;
    // An error in the handler is shown, but the record stays valid and the data go on.
    try {
        OnAfterDataSkip(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

// The handler takes the place of closing the data set, and without one it is closed only if
// FCloseDataSet asks for it. Errors are shown, not passed on.
void TVekPage::DataFinish()
{
    FSkipped = FRecords;
    try {
        if (OnDataFinish) {
            OnDataFinish(this);
        } else if (TDataSet* dataSet = GetDataSet(); dataSet && FCloseDataSet) {
            dataSet->Close();
        }
    } catch (...) {
        Application()->HandleException(this);
    }
}

// --- Group headers and footers -----------------------------------------------------------------------------

void TVekPage::PrintGroupHeads(int GroupLevel)
{
    if (!FGroups)
        return;
    StateScope state(FGroupPageState, gpsPrintGroupHead);
    for (int i = std::max(GroupLevel, 0); FGroups && i < static_cast<int>(FGroups->size()); ++i) {
        // Set before the header prints, so that a page break within it repeats the headers of the
        // groups around it.
        FAtGroupLevel = i;
        TVekBand* header = (*FGroups)[static_cast<size_t>(i)]->Header();
        if (!header)
            continue;
        // Only the outermost broken group's header may start a new page.
        if (i > GroupLevel && !FGroupPageBreaks) {
            BandListSaveNewPage(header, false);
            // Puts the page break settings back on an error as well; otherwise the bands would go
            // on without their NewPage.
            ScopeExit restore([this, header] { BandListSaveNewPage(header, true); });
            PrintBandList(header, false);
        } else {
            PrintBandList(header, false);
        }
    }
}

void TVekPage::PrintGroupFeet(int GroupLevel)
{
    if (!FGroups)
        return;
    StateScope state(FGroupPageState, gpsPrintGroupFoot);
    // Runs from the innermost group outwards and tests the size again at each turn, as printing
    // runs handlers that may change the groups.
    for (int g = static_cast<int>(FGroups->size()) - 1; g >= GroupLevel && FGroups && g < static_cast<int>(FGroups->size());
         --g) {
        PrintBandList((*FGroups)[static_cast<size_t>(g)]->Footer(), false);
        // This group is closed now, so a later page break repeats only the headers outside it.
        // With three groups and GroupLevel 1, footers 2 and 1 print and FAtGroupLevel ends at 0.
        FAtGroupLevel = g - 1;
    }
}

// --- Page break ---------------------------------------------------------------------------------------------

bool TVekPage::PageInRange(int Page) const
{
    // A bound of 0 leaves that side open: 3 and 0 take page 3 and all after it.
    const int start = FPageSetup->RangeStart();
    const int end = FPageSetup->RangeEnd();
    return !(start != 0 && Page < start) && !(end != 0 && Page > end);
}

// Unlike PageInRange this also ends the pass once the page lies behind the range. With a range of
// 2 to 3, page 1 is generated without being delivered, and page 4 sets FAbortPrinting.
bool TVekPage::GetPrintOk()
{
    if (FPageSetup->RangeStart() != 0 && FPgNum < FPageSetup->RangeStart())
        return false;
    if (FPageSetup->RangeEnd() != 0 && FPgNum > FPageSetup->RangeEnd()) {
        FAbortPrinting = true;
        return false;
    }
    return true;
}

// Closes the current page with footer and late overlays, advances the counters, and opens the next
// one with early overlays, border, page header and repeated bands. It may return without a break,
// so callers must not take a fresh page for granted.
void TVekPage::NewPage()
{
    // While a page opens (its header and repeated bands print) a further
    // break would open pages without end.
    if (FLastPagePos >= FyPos || FGroupPageState.Contains(gpsPrintOverLays) || FInNewPage)
        return;
    if (OnBeforeNewPage) {
        bool doNewPage = true;
        const int before = FyPos;
        OnBeforeNewPage(this, doNewPage);
        // The handler can stop the break only if it has also moved FyPos up and so made room on
        // the page.
        if (FyPos < before && !doNewPage)
            return;
    }
    FInNewPage = true;
    ScopeExit opened([this] { FInNewPage = false; });

    // The footer sees the values of the page that ends.
    for (size_t i = FUpdateBandLevelList.size(); i-- > 0;)
        ReverseUpdateDataLevel(FUpdateBandLevelList[i]);
    PrintPageFoot();
    PrintOverLays(false);

    // The page that ends is counted under its old number, before FPgNum moves on.
    if (PageInRange(FPgNum))
        ++FPagesPrinted;
    ++FPgNum;
    const bool inRange = GetPrintOk();
    if (!FAbortPrinting)
        ++FPageNumber;
    Position(0, 0);

    // The pending levels get the values of the band that is still to print, in the order in which
    // they were entered.
    for (size_t i = 0; i < FUpdateBandLevelList.size(); ++i)
        UpdateDataLevel(FUpdateBandLevelList[i]);

    if (inRange) {
        // Before the first page in range nothing has been delivered, so there is no page to end.
        // With a range starting at 3, the step from 2 to 3 finds FPagesPrinted at 0 and page 3
        // goes onto the sheet already open.
        if (FPrintTo && FPagesPrinted > 0) {
            FPrintTo->EndPage();
            FPrintTo->KivPrinterSetup()->ClearSettings();
            // The handler may change the page setup, so the settings are read again and passed to
            // the printer before StartPage. An error here does not stop the report.
            if (OnNewPage) {
                try {
                    OnNewPage(this, FPrintTo, FPageNumber);
                    FPageSetup->LoadSettings();
                    FPageSetup->GetKivPrinterSetup(FPrintTo->KivPrinterSetup());
                    FPrintTo->KivPrinterSetup()->SetData();
                } catch (...) {
                }
            }
            FPrintTo->StartPage();
            FPrintTo->SetLoadPercent(FPercentDone);
        }
        PrintOverLays(true);
        PrintBorder();
    }

    UpdateStatus(vsGenerating);
    if (!FGroupPageState.Contains(gpsPrintPageHead)) {
        // A report header that runs over several pages gets no page header, but its repeated bands
        // still print.
        if (!FGroupPageState.Contains(gpsPrintHead)) {
            StateScope pageHead(FGroupPageState, gpsPrintPageHead);
            PrintBandList(FPageHead, false);
        }
        PrintNewPageRepeats();
    }
    FLastPagePos = FyPos;
}

void TVekPage::PrintPageFoot()
{
    // The second test keeps a footer from starting again from within itself.
    if (FGroupPageState.Contains(gpsPrintHead) || FGroupPageState.Contains(gpsPrintPageFoot))
        return;
    StateScope state(FGroupPageState, gpsPrintPageFoot);
    TVekLevel* level = FPageFoot ? FPageFoot->Updatelevel() : nullptr;
    if (level && FTotalVars)
        for (TVekTotalvar* total : *FTotalVars)
            total->ResetMarkedLevel(level);
    UpdateDataLevel(level);
    int above = 0;
    for (size_t i = 0;; ++i) {
        const std::vector<TVekBand*>* list = ListOf(FPageFoot);
        if (!list || i >= list->size())
            break;
        TVekBand* band = (*list)[i];
        // The footer bands stack up from the top of the room kept for them. With a page height of
        // 1000 and bands of 20 and 30, they start at 950 and 970. A hidden band adds nothing to
        // the offset.
        Position(0, PageHeight() + above - FPFHeight);
        if (FContinuous)
            band->PrintRtf(this, FRtf.get());
        else
            band->Print(this);
        if (band->Visible())
            above += band->Height();
    }
    TotalLevelStep(level);
}

void TVekPage::PrintOverLays(bool First)
{
    if (FGroupPageState.Contains(gpsPrintHead) || FGroupPageState.Contains(gpsPrintOverLays))
        return;
    // With this flag set NewPage returns at once, so an overlay that runs past the page does not
    // break it.
    StateScope state(FGroupPageState, gpsPrintOverLays);
    for (TVekBand* band : std::vector<TVekBand*>(FOverLayList)) {
        auto* overlay = static_cast<TVekOverlayBand*>(band);
        if (overlay->UseMargins())
            Position(overlay->LeftOffset(), overlay->TopOffset());
        else {
            // Sets the position directly, without going through Position, so the offsets are used
            // as they stand.
            FxPos = overlay->LeftOffset();
            FyPos = overlay->TopOffset();
        }
        if (overlay->First() == First)
            PrintBandList(overlay, false);
        Position(0, 0);
    }
}

void TVekPage::PrintBorder()
{
    // Cleared even if no border is drawn, so PrintBand asks for the first border only once.
    FFirstBorder = false;
    if (FBorderType != btSingle || !FPrintTo || FContinuous)
        return;
    TKivCanvas* canvas = GetCanvas();
    // Pages before the print range are generated, never drawn.
    if (!canvas || !PageInRange(FPgNum))
        return;
    const int left = LeftMarginPixels();
    const int top = TopMarginPixels();
    VekDrawBorder(canvas, TRect{left, top, left + PageWidth() - 1, top + PageHeight()}, btSingle, false);
}

// --- Bands repeated on a new page ------------------------------------------------------------------------------

void TVekPage::PrintNewPageRepeats()
{
    if (FGroupPageState.Contains(gpsPrintRepeats))
        return;
    StateScope state(FGroupPageState, gpsPrintRepeats);
    auto setContinued = [this](bool value) {
        if (FBands)
            for (TVekBand* band : *FBands)
                band->SetContinued(value);
    };
    // Bands can tell from this mark that they print as a continuation. It is cleared again on an
    // error as well.
    setContinued(true);
    ScopeExit clear([setContinued] { setContinued(false); });

    const int groups = ListCount(FGroups);
    const bool validGroup = FAtGroupLevel >= 0 && FAtGroupLevel < groups;
    if (FGroupPageState.Contains(gpsPrintHead))
        PrintRepeats(FHead);
    // Repeats run from the outermost group header down to the current one, then the detail band
    // and the footers in progress, which is the order the bands have on a normal page.
    if (validGroup)
        for (int i = 0; i <= FAtGroupLevel && i < ListCount(FGroups); ++i)
            PrintRepeats((*FGroups)[static_cast<size_t>(i)]->Header());
    if (FGroupPageState.Contains(gpsPrintDetail))
        PrintRepeats(FDetail);
    if (validGroup && FGroupPageState.Contains(gpsPrintGroupFoot))
        for (int i = FAtGroupLevel; i >= 0; --i)
            if (i < ListCount(FGroups))
                PrintRepeats((*FGroups)[static_cast<size_t>(i)]->Footer());
    if (FGroupPageState.Contains(gpsPrintFoot))
        PrintRepeats(FFoot);
}

// Repeats the bands with NewPageRepeat within Band's tree that had their turn before the break. If
// Band itself is to be repeated, RepeatPrintBandList takes over its whole tree; otherwise the
// search goes down through its entries.
void TVekPage::PrintRepeats(TVekBand* Band)
{
    if (!Band)
        return;
    if (dynamic_cast<TVekSubDataBand*>(Band) && !Contains(FPrintDataList, Band))
        return;
    const std::vector<TVekBand*>* found = ListOf(Band);
    if (!found)
        return;
    const std::vector<TVekBand*> list = *found;
    TVekBand* innermost = FPrintList.empty() ? nullptr : FPrintList.back();

    // An entry ahead of Band that is still printing means Band's own turn has not come. In the
    // list A, detail with A interrupted, the detail band follows by itself and must not appear
    // early as a repeat.
    bool earlierInProgress = false;
    for (TVekBand* entry : list) {
        if (entry == Band)
            break;
        if (Contains(FPrintList, entry))
            earlierInProgress = true;
    }
    if (Band->NewPageRepeat() && Band != innermost && !earlierInProgress) {
        RepeatPrintBandList(Band);
        return;
    }
    for (TVekBand* entry : list) {
        if (entry == Band)
            continue;
        if (entry->NewPageRepeat())
            RepeatPrintBandList(entry);
        else
            PrintRepeats(entry);
        // The entries behind the interrupted band have not printed yet and come in their normal
        // turn.
        if (entry == innermost)
            break;
    }
}

void TVekPage::RepeatPrintBandList(TVekBand* Band)
{
    if (!Band)
        return;
    const std::vector<TVekBand*>* found = ListOf(Band);
    const std::vector<TVekBand*> list = found ? *found : std::vector<TVekBand*>{};
    TVekLevel* level = Band->Updatelevel();
    auto* subData = dynamic_cast<TVekSubDataBand*>(Band);

    if (!subData) {
        // The interrupted band goes on by itself on the new page and is not repeated on top of
        // that.
        if (!FPrintList.empty() && FPrintList.back() == Band)
            return;
        const bool ownLevel = Band->NewPageRepeat() && !IsSubBand(Band) && Band != FDetail;
        // The level stays on the list until the band next prints through PrintBand.
        if (ownLevel)
            AddUpdateBand(Band);
        for (TVekBand* entry : list) {
            if (entry == Band) {
                if (Band->NewPageRepeat())
                    RepeatPrintBand(Band);
            } else {
                RepeatPrintBandList(entry);
            }
        }
        if (ownLevel)
            TotalLevelStep(level);
        return;
    }

    // The band itself is not to be repeated, so its data are not run again; only the attached
    // bands are looked at.
    if (!Band->NewPageRepeat()) {
        for (TVekBand* entry : list)
            if (entry != Band)
                RepeatPrintBandList(entry);
        return;
    }
    TVekBand* head = nullptr;
    TVekBand* foot = nullptr;
    for (TVekBand* entry : list) {
        if (IsHeadBand(entry))
            head = entry;
        else if (IsFootBand(entry))
            foot = entry;
    }
    // Starts the band's data from the beginning: a repeated sub data band prints all its records
    // again, with head and foot.
    subData->DataStart();
    if (subData->DataIsFinished()) {
        ResetDataLevel(level);
        TotalLevelStep(level);
        return;
    }
    // The head shows the first record's values, which are taken back before the loop updates for
    // that record.
    if (head) {
        AddUpdateBand(Band);
        RepeatPrintBandList(head);
        TakeOffLevel(level);
        ReverseUpdateDataLevel(level);
    }
    while (!subData->DataIsFinished() && !FAbortPrinting) {
        AddUpdateBand(Band);
        // Each record's level entry goes again once the record has printed.
        ScopeExit takeOff([this, level] { TakeOffLevel(level); });
        for (TVekBand* entry : list) {
            if (entry == Band)
                RepeatPrintBand(Band);
            else if (entry != head && entry != foot)
                RepeatPrintBandList(entry);
        }
        TotalLevelStep(level);
        subData->DataSkip();
    }
    if (foot)
        RepeatPrintBandList(foot);
}

// Prints one band as a repeat, without the level handling of PrintBand. NewPage declines further
// breaks while it is opening a page, so a stretching band that finds no room is clipped by
// PrintChunks instead of moving on to another page.
void TVekPage::RepeatPrintBand(TVekBand* Band)
{
    if (!Band || !Band->GetPrintOk())
        return;
    if (Band->Stretch()) {
        Band->StartPrint();
        PrintChunks(Band, FPFHeight);
        return;
    }
    CheckBandHeight(Band);
    if (FContinuous) {
        Band->PrintRtf(this, FRtf.get());
    } else {
        Band->Print(this);
        FyPos += Band->Height();
    }
}
