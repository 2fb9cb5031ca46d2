// What the group page does only in the form designer: a new page makes its
// five main bands, the page lays its bands and band heads out one under the
// other and follows scrolling and sizing, the heads' check boxes become band
// settings, and the automatic variables and data-source guides are kept in
// step with the data sources the designed form can reach.
#include <algorithm>

#include "output/KivDraw.h"
#include "platform/classes/Reader.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/db/DataSource.h"
#include "platform/ide/DesignIntf.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekBand.h"
#include "report/VekBandHead.h"
#include "report/VekDSource.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace {

// Sets a guard of the page's state for a scope.
class TPageStateScope {
public:
    TPageStateScope(TVekPage* page, TVekPageStates state) : FPage(page), FState(state)
    {
        TVekPageState s = page->PageState();
        s.Include(state);
        page->SetPageState(s);
    }
    ~TPageStateScope()
    {
        TVekPageState s = FPage->PageState();
        s.Exclude(FState);
        FPage->SetPageState(s);
    }
    TPageStateScope(const TPageStateScope&) = delete;
    TPageStateScope& operator=(const TPageStateScope&) = delete;

private:
    TVekPage* FPage;
    TVekPageStates FState;
};

// Names a component the design tools made, or says why it has none.
void NameOrFail(TComponent* component, StringView base, bool strip)
{
    if (!VekAutoSetComponentName(component, base, strip))
        throw Exception(u"No name could be found for a new " + component->ClassName() + u" from \"" + String(base) +
                        u"\".");
}

bool Reading(const TComponent* component)
{
    return component->IsLoading() || component->ComponentState().Contains(csReading);
}

constexpr int kHeadGap = 15;

struct TMainBand {
    void (TVekPage::*Store)(TVekBand*);
    int Height;
    const char16_t* BandName;
    const char16_t* NameBase;
    bool IsHeader;
};

constexpr TMainBand kMainBands[] = {
    {&TVekPage::SetHead, 5, u"Report Header", u"ReportHeaderBand", true},
    {&TVekPage::SetPageHead, 20, u"Page Header", u"PageHeaderBand", true},
    {&TVekPage::SetDetail, 20, u"Detail", u"DetailBand", false},
    {&TVekPage::SetPageFoot, 20, u"Page Footer", u"PageFooterBand", false},
    {&TVekPage::SetFoot, 20, u"Report Footer", u"ReportFooterBand", false},
};

}  // namespace

// --- The five main bands ------------------------------------------------------------------------

void TVekPage::VEKAddBands()
{
    if (!IsDesigning() || Reading(this) || FBands)
        return;
    // The designer finishes placing the page first; the page may be gone
    // afterwards, or have its bands from a message handled meanwhile.
    const LPARAM self = ComponentToParam(this);
    Application()->ProcessMessages();
    auto* page = ParamToComponentOf<TVekPage>(self);
    if (page != this || FBands || IsDestroying())
        return;
    AddMainBands();
}

void TVekPage::AddMainBands()
{
    int top = 20;
    for (const TMainBand& mainBand : kMainBands) {
        auto* band = new TVekBand(Owner());
        band->SetBounds(band->Left(), top, Width() - 3, mainBand.Height);
        // Known as a main band before it joins the page, so that its head
        // hides the right check boxes.
        (this->*mainBand.Store)(band);
        band->SetParent(this);
        band->SetBandName(mainBand.BandName);
        NameOrFail(band, mainBand.NameBase, false);
        band->SetCaption(u" ");
        auto* level = new TVekLevel(band->Owner());
        level->SetParent(band->Parent());
        NameOrFail(level, band->Name() + u"level", false);
        band->SetUpdatelevel(level);
        level->SetIsHeader(mainBand.IsHeader);
        top = band->Top() + band->Height() + kHeadGap;
    }
    FHead->SetVisible(false);
    SetBandLabels();
    ArrangeBands();
}

void TVekPage::SetBandLabels()
{
    if (!FBands || !FBandHeads)
        return;
    for (size_t i = 0; i < FBands->size() && i < FBandHeads->size(); ++i) {
        TVekBand* band = (*FBands)[i];
        auto* head = dynamic_cast<TVekBandHead*>((*FBandHeads)[i]);
        if (!head)
            continue;
        VekSetBandLabels(this, band, head);
        head->VisibleCheck()->SetChecked(band->Visible());
        head->NewPagecheck()->SetChecked(band->NewPage());
        head->NewPageRepeatcheck()->SetChecked(band->NewPageRepeat());
        head->StretchCheck()->SetChecked(band->Stretch());
    }
}

// --- Layout ---------------------------------------------------------------------------------------

void TVekPage::ArrangeBands()
{
    if (!IsDesigning() || !FBandHeads || FBandHeads->empty())
        return;
    if (FPageState.Contains(psArrangeBands) || FPageState.Contains(psInsertBand) || Reading(this))
        return;
    if (ListCount(FBands) < 5)
        return;
    TPageStateScope arranging(this, psArrangeBands);
    // A band that is sized re-places the report's buttons, which may size or
    // scroll the page itself; the walk then starts again with the new sizes.
    for (int pass = 0; pass < 3; ++pass) {
        const int pageWidth = Width();
        const int h = HorzScrollBar()->Position();
        const int v = VertScrollBar()->Position();
        const int width = std::max(getpagewidth() + 50, pageWidth + h + 50);
        int y = -v;
        int lastBottom = -1;
        // Copies: the handlers of a band being placed must not pull a list
        // from under the walk.
        const std::vector<TVekBand*> bands = FBands ? *FBands : std::vector<TVekBand*>();
        const std::vector<TControl*> heads = FBandHeads ? *FBandHeads : std::vector<TControl*>();
        for (size_t i = 0; i < bands.size(); ++i) {
            TVekBand* band = bands[i];
            TControl* head = i < heads.size() ? heads[i] : nullptr;
            band->SetBounds(-h, y, width, band->Height());
            y += band->Height();
            if (!head)
                continue;
            if (auto* bandHead = dynamic_cast<TVekBandHead*>(head))
                bandHead->NameLabel()->SetCaption(band->BandName());
            head->SetBounds(-h, y, width, head->Height());
            y += head->Height();
            lastBottom = head->Top() + head->Height();
        }
        if (lastBottom >= 0 && lastBottom > Height() - 10)
            SetHeight(lastBottom + 10);
        if (Width() == pageWidth && HorzScrollBar()->Position() == h && VertScrollBar()->Position() == v)
            break;
    }
}

// --- Band heads -------------------------------------------------------------------------------------

void TVekPage::PaintArrow(TObject* Sender)
{
    auto* box = dynamic_cast<TGraphicControl*>(Sender);
    if (!box)
        return;
    TCanvas* canvas = box->Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    const int w = box->Width(), hgt = box->Height();
    const TPoint points[] = {{1, hgt - 1}, {w / 2, 1}, {w - 1, hgt - 1}};
    canvas->Polygon(points);
}

namespace {

// The band whose head holds the check box that was clicked; null when the
// head is not one of the page's.
TVekBand* BandOfCheck(TVekPage* page, TObject* sender, bool& checked)
{
    auto* check = dynamic_cast<TCheckBox*>(sender);
    if (!check || !check->Parent() || !page->BandHeads() || !page->Bands())
        return nullptr;
    const std::vector<TControl*>& heads = *page->BandHeads();
    auto it = std::find(heads.begin(), heads.end(), static_cast<TControl*>(check->Parent()));
    const size_t index = static_cast<size_t>(it - heads.begin());
    if (it == heads.end() || index >= page->Bands()->size())
        return nullptr;
    checked = check->Checked();
    return (*page->Bands())[index];
}

// The setting takes the box's state when they differ; the box then shows
// what the band holds (a setting the band refuses is not left checked).
void Flip(TVekPage* page, TObject* sender, bool (TVekBand::*get)() const, void (TVekBand::*set)(bool))
{
    bool checked = false;
    TVekBand* band = BandOfCheck(page, sender, checked);
    if (!band || (band->*get)() == checked)
        return;
    (band->*set)(checked);
    VekMirrorBandHead(band);
    page->DesignerModified();
}

}  // namespace

void TVekPage::FlipVisible(TObject* Sender) { Flip(this, Sender, &TVekBand::Visible, &TVekBand::SetVisible); }
void TVekPage::FlipNewPage(TObject* Sender) { Flip(this, Sender, &TVekBand::NewPage, &TVekBand::SetNewPage); }

void TVekPage::FlipNewPageRepeat(TObject* Sender)
{
    Flip(this, Sender, &TVekBand::NewPageRepeat, &TVekBand::SetNewPageRepeat);
}

void TVekPage::FlipStretch(TObject* Sender) { Flip(this, Sender, &TVekBand::Stretch, &TVekBand::SetStretch); }

void TVekPage::DesignerModified()
{
    if (IDesigner* designer = FindRootDesigner(this))
        designer->Modified();
}

// --- Data lists, automatic variables and guides ---------------------------------------------------

void TVekPage::UpdateDataLists()
{
    if (FInUpdateDataLists)
        return;
    FInUpdateDataLists = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FInUpdateDataLists};
    if (!FLetUpdateDataList)
        return;
    FFullDSList.clear();
    FFullDSNames->Clear();
    if (FReport && FReport->RepDesign())
        FReport->RepDesign()->CreatePageManager();
    if (FPageManager)
        SendMessage(FPageManager->Handle(), UM_SETDATALISTS, 0, 0);
}

namespace {

bool HasVarOfKind(const std::vector<TVekVar*>* vars, TVekVarId id)
{
    return vars && std::any_of(vars->begin(), vars->end(), [id](TVekVar* v) { return v->Id() == id; });
}

// Takes a component the page no longer wants off the page and frees it.
void TakeOff(TControl* control)
{
    control->SetParent(nullptr);
    control->Free();
}

}  // namespace

// One of the page's automatic variables, named and placed, or none at all.
void TVekPage::AutoVar(TVekVar* Var, StringView Base, TVekLevel* Level)
{
    try {
        NameOrFail(Var, Base, false);
        Var->SetParent(this);
        Var->SetAutoVar(true);
        if (Level)
            Var->SetUpdateLevel(Level);
    } catch (...) {
        TakeOff(Var);
        throw;
    }
}

void TVekPage::UpdateVarList()
{
    if (!IsDesigning() || FPageState.Contains(psUpdateVarList) || FInUpdateDataLists)
        return;
    TPageStateScope updating(this, psUpdateVarList);

    if (!HasVarOfKind(VarList(), vidDateTimeVar))
        AutoVar(new TVekDateTimeVar(Owner()), u"vvarDateTime", nullptr);
    // A page without a page header band counts its pages at no level.
    if (!HasVarOfKind(VarList(), vidPageVar))
        AutoVar(new TVekPageVar(Owner()), u"vvarPage", FPageHead ? FPageHead->Updatelevel() : nullptr);

    UpdateDataLists();

    // A guide or variable whose data source lives in a form that is still to
    // be loaded shows no data source yet; it is judged only once every form
    // it may name has been read.
    const bool allLoaded = PendingReferenceCount() == 0;

    if (allLoaded && FDataSourceList) {
        const std::vector<TVekDSGuide*> guides = *FDataSourceList;
        for (TVekDSGuide* guide : guides)
            if (!guide->DataSource() && !KivIsAncestor(guide))
                TakeOff(guide);
    }

    for (size_t i = 0; i < FFullDSList.size(); ++i) {
        TDataSource* source = FFullDSList[i];
        if (!source)
            continue;
        const bool guided = FDataSourceList && std::any_of(FDataSourceList->begin(), FDataSourceList->end(),
                                                           [source](TVekDSGuide* g) { return g->DataSource() == source; });
        if (guided)
            continue;
        const String name = static_cast<int>(i) < FFullDSNames->Count() ? FFullDSNames->Strings(static_cast<int>(i)) : String();
        if (FNoDsgList->IndexOf(name) < 0)
            AddDataSource(source);
    }

    if (allLoaded && FVars) {
        std::vector<TVekVar*> stale;
        for (TVekVar* var : *FVars) {
            auto* field = dynamic_cast<TVekDBVar*>(var);
            if (!field || field->Id() != vidAutoDataVar || KivIsAncestor(field))
                continue;
            if (!field->DataSource() || !field->DataSource()->DataSet())
                stale.push_back(field);
        }
        for (TVekVar* var : stale)
            TakeOff(var);
    }

    if (FPageManager)
        SendMessage(FPageManager->Handle(), UM_DATAUPDATEVARS, 0, 0);
}

void TVekPage::GPUpdateVarList()
{
    if (IsDesigning() && !Reading(this) && !IsDestroying())
        UpdateVarList();
}

void TVekPage::AddDataSource(TDataSource* DS)
{
    if (!IsDesigning() || Reading(this))
        return;
    auto* guide = new TVekDataSourceGuide(Owner());
    try {
        guide->SetParent(this);
        NameOrFail(guide, guide->ClassName(), true);
        guide->SetDataSource(DS);
        // A page without a detail band guides at no level.
        guide->SetUpdateLevel(FDetail ? FDetail->Updatelevel() : nullptr);
    } catch (...) {
        TakeOff(guide);
        throw;
    }
    UpdatePageManager();
}
