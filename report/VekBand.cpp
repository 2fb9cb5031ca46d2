// The band: settings, parent rule, delete guard, label list and the print
// protocol (fixed print, stretching chunks, rich-text rows).
#include "report/VekBand.h"

#include <algorithm>

#include "output/KivMemoU.h"
#include "output/KivOut.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/VekBandHead.h"
#include "report/VekCtrl.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekRtf.h"
#include "report/VekVar.h"

namespace {

// Resource number of the message that BeforeDestruction raises when a band may not be deleted.
constexpr int kStrBandDelete = 56402;

// The static is built on the first call and lives until the program ends, so the property table
// may keep the reference.
const TEnumInfo& BorderTypeNames()
{
    static const TEnumInfo info{u"TVekBorderType", {u"btNone", u"btSingle", u"btUnderLine", u"btSmall"}};
    return info;
}

const TEnumInfo& ShadeNames()
{
    static const TEnumInfo info{u"TKivShadePercent",
                                {u"spNone", u"spVeryDark", u"spDark", u"spMedDark", u"spMedium", u"spMedLight", u"spLight"}};
    return info;
}

// An application handler's exception goes to the application's handler and
// printing goes on.
template <typename F>
void Guarded(TObject* sender, F&& handler)
{
    // Catching everything here lets the caller go on as if the handler had returned: after a
    // failed OnBeforePrint, Print still draws the band and still runs OnAfterPrint.
    try {
        handler();
    } catch (...) {
        Application()->HandleException(sender);
    }
}

// The canvas bands and labels draw on: the page's, else its output job's.
TKivCanvas* PageCanvas(TVekPage* page)
{
    // The result is null when the page has neither a canvas nor an output job, so callers test it.
    // Print and PrintHeight then leave out shade, fill and border but still call their labels.
    if (TKivCanvas* canvas = page->Canvas())
        return canvas;
    return page->PrintTo() ? page->PrintTo()->KivCanvas() : nullptr;
}

// Where a label stands in a rich-text row: its left edge, centre or right edge.
int RtfAnchor(const TVekLabel* label)
{
    // With Left 100 and Width 51 a centred label stands at 125 (51 / 2 is cut to 25), a
    // right-aligned one at 151, and any other at 100.
    switch (label->AlignHorizontal()) {
    case laCenter:
        return label->Left() + label->Width() / 2;
    case laRight:
        return label->Left() + label->Width();
    default:
        return label->Left();
    }
}

}  // namespace

TClass TVekBand::StaticClass()
{
    return DefineClass<TVekBand, TCustomPanel>(u"TVekBand", [](TPropertyBuilder<TVekBand>& p) {
        p.Integer(u"Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace).Stored(&TVekBand::ColorStored);
        p.Boolean(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
        p.Boolean(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
        p.Str(u"BandName", &TVekBand::BandName, &TVekBand::SetBandName);
        p.Boolean(u"Visible", &TVekBand::Visible, &TVekBand::SetVisible).Default(true);
        p.Boolean(u"Stretch", &TVekBand::Stretch, &TVekBand::SetStretch).Default(false);
        p.Boolean(u"NewPage", &TVekBand::NewPage, &TVekBand::SetNewPage).Default(false);
        p.Boolean(u"NewPageRepeat", &TVekBand::NewPageRepeat, &TVekBand::SetNewPageRepeat).Default(false);
        p.Enum(u"BorderType", &TVekBand::BorderType, &TVekBand::SetBorderType, BorderTypeNames()).Default(btNone);
        p.Boolean(u"KeepTogether", &TVekBand::KeepTogether, &TVekBand::SetKeepTogether).Default(false);
        p.Enum(u"Shade", &TVekBand::Shade, &TVekBand::SetShade, ShadeNames()).Default(spNone);
        p.Object(u"ReserveSpace", &TVekBand::ReserveSpace, &TVekBand::SetReserveSpace);
        p.Component(u"Updatelevel", &TVekBand::Updatelevel, &TVekBand::SetUpdatelevel);
        p.Event(u"OnPrintWhen", &TVekBand::OnPrintWhen);
        p.Event(u"OnBeforePrint", &TVekBand::OnBeforePrint);
        p.Event(u"OnAfterPrint", &TVekBand::OnAfterPrint);
    });
}

TVekBand::TVekBand(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()),
      FReserveSpace(std::make_unique<TVekReserveSpace>(this))
{
    SetParentColor(true);
    SetParentFont(true);
    SetCaption(u" ");
    // Variables are dragged onto bands from the label tool while designing.
    if (IsDesigning()) {
        SetDragMode(dmAutomatic);
        OnDragOver = TDragOverEvent([this](TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                           bool& Accept) { BandDragOver(Sender, Source, X, Y, State, Accept); });
        OnDragDrop = TDragDropEvent(
            [this](TObject* Sender, TObject* Source, int X, int Y) { BandDragDrop(Sender, Source, X, Y); });
    }
}

TVekBand::~TVekBand()
{
    // Takes the band and its labels out of the page's lists, which would otherwise keep pointers
    // to a destroyed band.
    LeavePage();
}

void TVekBand::BeforeDestruction()
{
    // Tested before the base call, so a refused band has not begun its teardown and stays usable.
    if (!GetAllowDelete())
        throw Exception(LoadStr(kStrBandDelete));
    TCustomPanel::BeforeDestruction();
}

bool TVekBand::GetAllowDelete() const
{
    // The guard holds back only a band that is being designed, sits on a parent, is not inherited
    // from an ancestor form, is not already being destroyed and was not released by SafeDelete. At
    // run time every deletion passes.
    return !IsDesigning() || FAllowDelete || IsDestroying() || !Parent() || ComponentState().Contains(csAncestor);
}

void TVekBand::SafeDelete()
{
    // Set before Free because BeforeDestruction asks GetAllowDelete. The flag is reset only in the
    // catch branch: after a successful Free the object is gone and must not be touched. An
    // exception from Free ends here, and the band lives on with its guard restored.
    FAllowDelete = true;
    try {
        Free();
    } catch (...) {
        FAllowDelete = false;
    }
}

// --- Settings -------------------------------------------------------------------------

// While designing, the band head's check boxes show these four settings.
void TVekBand::SetVisible(bool Value)
{
    // There is no test for an unchanged value in these four setters, so each assignment also
    // brings the head's check boxes up to date.
    FVisible = Value;
    VekMirrorBandHead(this);
}

void TVekBand::SetStretch(bool Value)
{
    FStretch = Value;
    VekMirrorBandHead(this);
}

void TVekBand::SetNewPage(bool Value)
{
    FNewPage = Value;
    VekMirrorBandHead(this);
}

void TVekBand::SetNewPageRepeat(bool Value)
{
    FNewPageRepeat = Value;
    VekMirrorBandHead(this);
}

void TVekBand::SetBandName(const String& Value)
{
    if (FBandName == Value)
        return;
    FBandName = Value;
    if (FPage)
        FPage->UpdatePageManager();
    if (IsDesigning())
        if (TVekBandHead* head = VekBandHeadOf(this))
            head->NameLabel()->SetCaption(Value);
}

void TVekBand::SetUpdatelevel(TVekLevel* Value)
{
    if (FUpdateLevel == Value)
        return;
    FUpdateLevel = Value;
    // Asks to be told when the level is destroyed; Notification then clears the pointer. SetBand
    // does the same for FBand.
    if (Value)
        Value->FreeNotification(this);
}

void TVekBand::SetBorderType(TVekBorderType Value)
{
    if (FBorderType == Value)
        return;
    FBorderType = Value;
    Invalidate();
}

void TVekBand::SetShade(TKivShadePercent Value)
{
    if (FShade == Value)
        return;
    FShade = Value;
    Invalidate();
}

// The band keeps its own object for its whole life and only passes the value to Assign; the
// pointer handed in does not replace it.
void TVekBand::SetReserveSpace(TVekReserveSpace* Value) { FReserveSpace->Assign(Value); }

void TVekBand::ReorderPage()
{
    // While the form is being read, orders arrive band by band, so sorting waits until reading is
    // over. Sorting comes before arranging because the positions depend on the sequence.
    if (FPage && IsDesigning() && !ComponentState().Contains(csReading)) {
        FPage->OrderBands();
        FPage->ArrangeBands();
    }
}

void TVekBand::SetOrder(int Value)
{
    if (FOrder == Value)
        return;
    FOrder = Value;
    ReorderPage();
}

void TVekBand::SetBand(TVekBand* Value)
{
    if (FBand == Value)
        return;
    // The check applies only to a band that follows another. It walks from Value along FBand and
    // ends at a band that follows none or is not attached.
    if (Value && FollowsBand()) {
        // Refused before anything changes: a chain that came back here would
        // leave the band without a main band and the walk without an end.
        String chain = Name() + u" -> " + Value->Name();
        // If A is attached to B and B to C, attaching C to A visits A, B and then C itself, and
        // the message shows C -> A -> B -> C. Attaching a band to itself is caught in the first
        // round.
        for (TVekBand* b = Value; b; b = b->FBand) {
            if (b == this)
                throw Exception(u"The band " + Name() + u" cannot be attached to " + Value->Name() +
                                u": the attachments would form a cycle (" + chain + u").");
            if (!b->FollowsBand() || !b->FBand)
                break;
            chain += u" -> " + b->FBand->Name();
        }
    }
    FBand = Value;
    if (Value)
        Value->FreeNotification(this);
}

// A plain band is its own main band; the walk along the attachments is in FollowMainBand.
TVekBand* TVekBand::GetMainBand() { return this; }

// Returns the band itself if it follows none, the first band on the way that follows none
// otherwise, and null when a following band on the way is not attached to anything.
TVekBand* TVekBand::FollowMainBand()
{
    std::vector<TVekBand*> seen;
    TVekBand* band = this;
    while (band->FollowsBand()) {
        seen.push_back(band);
        band = band->FBand;
        if (!band)
            return nullptr;
        // Comparing with all bands passed, not just the first, also ends a walk that enters a
        // cycle further on: with A -> B -> C -> B the second B is found although A is not part of
        // the cycle.
        if (std::find(seen.begin(), seen.end(), band) != seen.end())
            throw Exception(u"The band " + Name() + u" has no main band: its attachments form a cycle through " +
                            band->Name() + u".");
    }
    return band;
}

int TVekBand::PixelsPerInch() const
{
    return FPage ? FPage->PixelsPerInch() : TScreenMetrics::DefaultPixelsPerInch;
}

// Null without a page, and also when the page's parent is not a report.
TVekReport* TVekBand::Report() const { return FPage ? dynamic_cast<TVekReport*>(FPage->Parent()) : nullptr; }

// --- Parent, names, bounds, notifications ----------------------------------------------------

void TVekBand::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    auto* page = dynamic_cast<TVekPage*>(AParent);
    // Only a page, or null to detach the band, is accepted. The refusal comes before any page list
    // is changed.
    if (AParent && !page)
        Abort();
    TVekPage* old = FPage;
    // The lists are switched before the base call, so whatever runs in this band during that call
    // already sees the new FPage.
    LeavePage();
    if (page)
        JoinPage(page);
    try {
        TCustomPanel::SetParent(AParent);
    } catch (...) {
        // The base did not take the new parent: the band leaves the new page and rejoins the old
        // one before the exception goes on, so FPage and the parent do not drift apart.
        LeavePage();
        if (old)
            JoinPage(old);
        throw;
    }
}

void TVekBand::JoinPage(TVekPage* NewPage)
{
    FPage = NewPage;
    NewPage->InsertBand(this);
    // A band can arrive with labels already on it, for instance when it moves between pages, and
    // the page lists labels itself as well.
    if (FLabels)
        for (TVekLabel* label : *FLabels)
            NewPage->InsertLabel(label);
}

void TVekBand::LeavePage()
{
    TVekPage* page = FPage;
    // Cleared first, so that a call coming back into the band during the removal finds no page to
    // work on.
    FPage = nullptr;
    // A page being destroyed is no longer a page to call.
    if (!page || page->IsDestroying())
        return;
    if (FLabels)
        for (TVekLabel* label : *FLabels)
            page->RemoveLabel(label);
    // The band has itself dropped from each of these lists, whatever its own kind.
    page->RemoveBand(this);
    page->RemoveSubBand(this);
    page->RemoveOverLayBand(this);
    page->RemoveSubDataBand(this);
    page->RemoveDataHFBand(this);
}

void TVekBand::SetName(const String& NewName)
{
    TCustomPanel::SetName(NewName);
    if (FPage)
        FPage->UpdatePageManager();
}

void TVekBand::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Arranging sets the bounds of bands itself; the state flag keeps such a change from starting
    // another arrangement inside the running one.
    if (FPage && !FPage->PageState().Contains(psArrangeBands))
        FPage->ArrangeBands();
}

void TVekBand::Notification(TComponent* AComponent, TOperation Operation)
{
    // Drops the stored pointers to a component that is going away, before the base handles the
    // message. For FBand and FUpdateLevel this relies on the FreeNotification calls in their
    // setters.
    if (Operation == opRemove) {
        if (auto* label = dynamic_cast<TVekLabel*>(AComponent))
            RemoveLabel(label);
        if (FReserveSpace && AComponent == FReserveSpace->Band())
            FReserveSpace->SetBand(nullptr);
        if (AComponent == FBand)
            FBand = nullptr;
        if (AComponent == FUpdateLevel)
            FUpdateLevel = nullptr;
    }
    TCustomPanel::Notification(AComponent, Operation);
}

void TVekBand::Loaded()
{
    TCustomPanel::Loaded();
    // With ParentFont the font comes from the parent, so only a font of the band's own is adapted
    // here, and only at run time.
    if (IsDesigning() || ParentFont())
        return;
    const int ppi = PixelsPerInch();
    if (Font()->PixelsPerInch() == ppi)
        return;
    // The height in pixels is kept across the change of resolution, so the point size shifts
    // instead: 16 pixels are 12 points at 96 per inch but 9.6 points at 120.
    const int height = Font()->Height();
    Font()->SetPixelsPerInch(ppi);
    Font()->SetHeight(height);
    Perform(CM_FONTCHANGED);
}

// Paint, the band's design-time painting, is in VekDesignBand.cpp.

// --- Labels ------------------------------------------------------------------------------------

void TVekBand::InsertLabel(TVekLabel* oLabel)
{
    // FLabels can be null, which stands for no labels; code that walks the list tests for this
    // first.
    ListAddOnce(FLabels, oLabel);
    if (FPage)
        FPage->InsertLabel(oLabel);
}

void TVekBand::RemoveLabel(TVekLabel* oLabel)
{
    ListRemoveFree(FLabels, oLabel);
    if (FPage)
        FPage->RemoveLabel(oLabel);
}

// --- Print protocol ------------------------------------------------------------------------------

bool TVekBand::GetPrintOk()
{
    // FContinued marks a repeat of the band, which prints only with NewPageRepeat set.
    if (!FVisible || (FContinued && !FNewPageRepeat))
        return false;
    if (!OnPrintWhen)
        return true;
    // The handler has to set the result to true, or the band is not printed; an exception counts
    // as a refusal too. It runs at each call of GetPrintOk, so several times for one band, and
    // should give the same answer each time.
    bool result = false;
    try {
        OnPrintWhen(this, result);
    } catch (...) {
        return false;
    }
    return result;
}

int TVekBand::GetPrintHeight() { return GetPrintOk() ? Height() : 0; }

void TVekBand::BeforePrintEvent()
{
    if (OnBeforePrint)
        Guarded(this, [this] { OnBeforePrint(this); });
}

void TVekBand::AfterPrintEvent()
{
    if (OnAfterPrint)
        Guarded(this, [this] { OnAfterPrint(this); });
}

void TVekBand::DrawShade(TKivCanvas* Canvas, const TRect& Rect)
{
    // The brush is left clear afterwards; both callers go on with SelectPenAndBrush, which sets
    // the band's own brush for the fill and the border.
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->ShadeRect(Rect, FShade);
    Canvas->Brush()->SetStyle(bsClear);
}

void TVekBand::SelectPenAndBrush(TKivCanvas* Canvas)
{
    FPen->SetWidth(1);
    FPen->SetColor(clBlack);
    Canvas->SetPen(FPen.get());
    FBrush->SetColor(Color());
    Canvas->SetBrush(FBrush.get());
}

void TVekBand::Print(TVekPage* oPage)
{
    if (!GetPrintOk())
        return;
    BeforePrintEvent();
    FBandState.Include(bsPrinting);
    // On a page that is not to be printed the events still run, but neither the decoration nor the
    // labels are drawn.
    if (oPage->PrintOk()) {
        const int x = oPage->XPos();
        const int y = oPage->YPos();
        // Reaches from XPos to the right end of the print area, less one pixel: with PageWidth
        // 2400, a left margin of 75 and XPos 375 the width is 2400 + 75 - 375 - 1 = 2099.
        const int width = oPage->PageWidth() + oPage->LeftMarginPixels() - x - 1;
        const TRect r = Bounds(x, y, width, Height());
        if (TKivCanvas* canvas = PageCanvas(oPage)) {
            if (FShade != spNone) {
                canvas->SetFont(Font());
                // Drawn one pixel inside the band's rectangle, which leaves the outline free for
                // the border.
                DrawShade(canvas, TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            }
            SelectPenAndBrush(canvas);
            // The fill comes after the shade and covers it.
            if (Color() != clWhite)
                oPage->FillRect(Bounds(0, 1, width, Height()));
            // Drawn last, so that the fill does not cover it.
            VekDrawBorder(canvas, r, FBorderType, false);
        }
        if (FLabels) {
            // The loop runs over a copy, so a label added to or taken off the band while the
            // labels print does not upset the iteration.
            const std::vector<TVekLabel*> labels = *FLabels;
            for (TVekLabel* label : labels)
                label->Print(oPage, Height());
        }
    }
    FBandState.Exclude(bsPrinting);
    AfterPrintEvent();
}

void TVekBand::StartPrint()
{
    if (!GetPrintOk()) {
        // Counts as finished at once, so that a caller waiting for the end of the band does not
        // wait for one that does not print.
        FEndPrint = true;
        return;
    }
    BeforePrintEvent();
    // Stays set over all chunks of a stretching band until FinishedPrint removes it, whereas Print
    // sets and removes it within one call.
    FBandState.Include(bsPrinting);
    if (FLabels) {
        const std::vector<TVekLabel*> labels = *FLabels;
        for (TVekLabel* label : labels)
            label->StartPrint();
    }
    FEndPrint = false;
    // PrintHeight uses this to give the first chunk at least the designed height.
    FFirstPass = true;
}

// The tallest label decides, and labels that have already ended no longer count. The result is 0
// when no label has anything left.
int TVekBand::LabelsSpendHeight(TVekPage* oPage, int Space)
{
    int height = 0;
    if (FLabels) {
        const std::vector<TVekLabel*> labels = *FLabels;
        for (TVekLabel* label : labels)
            if (!label->EndPrint())
                height = std::max(height, label->SpendHeight(oPage, Space));
    }
    return height;
}

bool TVekBand::AllLabelsEnded() const
{
    return !FLabels || std::all_of(FLabels->begin(), FLabels->end(), [](TVekLabel* l) { return l->EndPrint(); });
}

int TVekBand::SpendHeight(TVekPage* oPage, int Space)
{
    if (!GetPrintOk())
        return 0;
    // A fixed band is not split: with Height 40 and Space 25 it announces 0, with Space 40 or more
    // it announces 40.
    if (!FStretch)
        return Space >= Height() ? Height() : 0;
    // A stretching band starts only where its designed height fits, or at the top of an empty
    // page, where waiting would gain no room. A Space of -1 also lets the labels be asked.
    if (Space >= Height() || Space == -1 || oPage->LastPagePos() == oPage->YPos())
        return LabelsSpendHeight(oPage, Space);
    return 0;
}

// Prints one chunk and returns the height it takes. StartPrint has to come first, and the call is
// repeated on further pages until FEndPrint is set.
int TVekBand::PrintHeight(TVekPage* oPage, int Space)
{
    if (!GetPrintOk()) {
        FEndPrint = true;
        return 0;
    }
    int h;
    if (Space >= Height() || oPage->LastPagePos() == oPage->YPos()) {
        h = LabelsSpendHeight(oPage, Space);
        if (h > 0 && oPage->PrintOk()) {
            // With Height 40 and labels announcing 25, the first chunk is decorated 40 high; a
            // later chunk of 25 keeps its 25.
            if (FFirstPass && h < Height())
                h = Height();
            // The decoration is sized from what the labels announce.
            if (TKivCanvas* canvas = PageCanvas(oPage)) {
                const int x = oPage->XPos();
                const int y = oPage->YPos();
                if (FShade != spNone)
                    DrawShade(canvas, Bounds(x + 1, y + 1, oPage->PageWidth() - 2, h - 2));
                SelectPenAndBrush(canvas);
                if (Color() != clWhite)
                    oPage->FillRect(Bounds(0, 1, oPage->PageWidth() + oPage->LeftMarginPixels() - x - 1, h));
                VekDrawBorder(canvas, Bounds(x, y, oPage->PageWidth() - 1, h), FBorderType, false);
            }
        }
        // The labels are run even when the page is not to be printed, with the output sent
        // nowhere, so that they use up their text and the heights come out as in a printed run.
        PushDest();
        if (FLabels) {
            const std::vector<TVekLabel*> labels = *FLabels;
            // Each label receives the height reached so far and can only raise it.
            for (TVekLabel* label : labels)
                h = std::max(h, label->PrintHeight(oPage, Space, h));
        }
        PopDest();
        if (AllLabelsEnded())
            FEndPrint = true;
        // Repeated here because the adjustment above is skipped when the page is not printed or
        // the labels announce 0, and because the returned height must not depend on that.
        if (FFirstPass && h < Height())
            h = Height();
    } else {
        // Too little room on a page that already holds something: the band
        // takes the rest of the page and prints on the next.
        h = Space;
    }
    FFirstPass = false;
    // Runs with the chunk that ends the last label; the matching OnBeforePrint ran in StartPrint.
    if (FEndPrint)
        AfterPrintEvent();
    return h;
}

void TVekBand::FinishedPrint() { FBandState.Exclude(bsPrinting); }

void TVekBand::PushDest()
{
    TKivOutput* output = FPage ? FPage->PrintTo() : nullptr;
    if (!output)
        return;
    // There is room for one saved destination only, so PushDest and PopDest must come in pairs and
    // must not be nested.
    FSaveOutputDest = output->Destination();
    if (!FPage->PrintOk())
        output->SetDestination(kdNoWhere);
}

void TVekBand::PopDest()
{
    if (TKivOutput* output = FPage ? FPage->PrintTo() : nullptr)
        output->SetDestination(FSaveOutputDest);
}

int TVekBand::RtfRowLimit()
{
    int limit = 1;
    if (!FLabels)
        return limit;
    for (TVekLabel* label : *FLabels) {
        if (label->Row() < 0)
            continue;
        int rows = 1;
        // A memo takes one row per line, and at least one when it is empty. A memo at row 2 with 5
        // lines gives a limit of 7, a plain label at row 3 gives 4.
        if (auto* text = dynamic_cast<TVekTVLabel*>(label); text && text->IsMemo() && text->KivMemo())
            rows = std::max(1, static_cast<int>(text->KivMemo()->MemoLines()));
        limit = std::max(limit, label->Row() + rows);
    }
    return limit;
}

void TVekBand::PrintRtf(TVekPage* oPage, TVekRtfFile* rtf)
{
    if (GetPrintOk()) {
        // The event comes before the labels start, so that a label it hides
        // is seen as ended and the rows do not wait for it.
        BeforePrintEvent();
        FBandState.Include(bsPrinting);
        std::vector<TVekLabel*> labels = FLabels ? *FLabels : std::vector<TVekLabel*>();
        for (TVekLabel* label : labels)
            label->StartPrint();
        // Text in a row can only be written from left to right, so the labels are ordered by their
        // anchors; those with equal anchors keep their order on the band. Only the local copy is
        // sorted.
        std::stable_sort(labels.begin(), labels.end(),
                         [](const TVekLabel* a, const TVekLabel* b) { return RtfAnchor(a) < RtfAnchor(b); });
        rtf->SetBorderType(FBorderType == btUnderLine ? rbtBottom : rbtBox);
        if (FBorderType != btNone)
            rtf->StartBorder();
        // A label whose permission changes after its start, or whose row is
        // negative, never ends; the rows stop where no label can write any more.
        const int rowLimit = RtfRowLimit();
        int row = 0;
        do {
            // The break goes with the first row only, and not when the page reports FirstNewPage.
            rtf->SetPageBreak(row == 0 && FNewPage && !oPage->FirstNewPage());
            rtf->ParagraphDefault();
            // Once written, the break must not come again with a later paragraph.
            rtf->SetPageBreak(false);
            // All tab stops of the row are set before any text, because in RTF they belong to the
            // paragraph's formatting. Both loops use the same order, so tabs and texts correspond.
            for (TVekLabel* label : labels)
                label->PrintTab(oPage, rtf, row);
            for (TVekLabel* label : labels)
                label->PrintRtf(oPage, rtf, row);
            // A band of height 0 writes its labels without ending the paragraph.
            if (Height() > 0)
                rtf->NewParagraph();
            ++row;
        } while (row < rowLimit && !std::all_of(labels.begin(), labels.end(), [](TVekLabel* l) { return l->EndPrint(); }));
        if (FBorderType != btNone)
            rtf->EndBorder();
        FBandState.Exclude(bsPrinting);
        AfterPrintEvent();
    }
    // Set for a refused band as well, so that a caller waiting for the end can go on.
    FEndPrint = true;
}

// --- Registration -------------------------------------------------------------------------------

void RegisterVekBandClasses()
{
    // Makes the classes known by name, so that a form being read can create its bands.
    RegisterClasses({TVekBand::StaticClass(), TVekSubBand::StaticClass(), TVekOverlayBand::StaticClass(),
                     TVekSubDataBand::StaticClass(), TVekDataHeadBand::StaticClass(), TVekDataFootBand::StaticClass(),
                     TVekGroup::StaticClass(), TVekReserveSpace::StaticClass()});
}
