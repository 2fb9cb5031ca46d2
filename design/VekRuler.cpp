/*
 * Works out ruler marks as plain data, then paints them and the cross-hair. VekRulerMarks does the
 * arithmetic and TVekRuler::Paint only draws its result. The container owns a column of vertical
 * rulers, which UpdateRulers matches to the page's bands, and its UpdateHair hands the mouse
 * position to the ruler under it. The setters of a ruler only store values, so whoever changes
 * them must also invalidate it.
 */
#include "design/VekRuler.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassDef.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Numbers.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace {

int Nearest(double x) { return static_cast<int>(Round(x)); }

void RulerLook(TCustomPanel* panel)
{
    panel->SetBevelInner(bvLowered);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelWidth(1);
    panel->SetParentColor(false);
}

}  // namespace

TVekRulerMarks VekRulerMarks(TVekUnits Units, int PixelsPerInch, int Length, int StartPixels, bool Vertical)
{
    TVekRulerMarks marks;
    TVekUnitMaster um;
    const double unitsPerInch = um.InTo(1.0, Units);
    // Guards the divisions below; a unit or resolution without a positive size yields no marks.
    if (unitsPerInch <= 0 || PixelsPerInch <= 0)
        return marks;
    // A numbered step is one unit; for millimetres it is a centimetre.
    double step = PixelsPerInch / unitsPerInch;
    // At 96 pixels per inch a step in inches is 96 pixels with a tick every 12, the half tick at
    // 48. Millimetres give steps of about 37.8 pixels numbered 0, 10, 20.
    int subdivisions = Units == unitInches ? 8 : 6;
    int valueStep = 1;
    if (Units == unitMiliMeters) {
        step *= 10;
        valueStep = 10;
    }
    // A horizontal ruler scrolled left has a negative start and needs more steps to fill its far
    // end: length 480 with start -96 gives 576 / 96 = 6 steps, the last at 480.
    const int reach = Vertical ? Length + StartPixels : Length + std::abs(StartPixels);
    const int steps = Nearest(reach / step);
    for (int k = 0; k <= steps; ++k) {
        marks.Numbers.push_back({Nearest(k * step + 3 + StartPixels), k * valueStep});
        // The last tick of a step falls on the full tick of the next one; after the final step it
        // closes the scale.
        for (int t = 0; t <= subdivisions; ++t) {
            const TVekRulerTickKind kind = t == 0 ? rtkFull : t == subdivisions / 2 ? rtkHalf : rtkQuarter;
            marks.Ticks.push_back({Nearest(k * step + StartPixels + t * step / subdivisions), kind});
        }
    }
    return marks;
}

// --- TVekRuler ------------------------------------------------------------------------------------

TClass TVekRuler::StaticClass() { return DefineClass<TVekRuler, TCustomPanel>(u"TVekRuler"); }

// The resolution starts at the screen default and SetPixelsPerInch ignores values of zero or less,
// so it stays usable as a divisor.
TVekRuler::TVekRuler(TComponent* AOwner)
    : TCustomPanel(AOwner), FUM(std::make_unique<TVekUnitMaster>()), FPixelsPerInch(TScreenMetrics::DefaultPixelsPerInch)
{
    RulerLook(this);
    SetCaption(u"");
}

TVekRuler::~TVekRuler() = default;

// Only the horizontal ruler shifts by the start offset; a vertical position is already in ruler
// pixels.
TRect TVekRuler::HairRect(int Position) const
{
    if (FVertical)
        return Bounds(0, Position, Width(), 1);
    return Bounds(Position + FStartPixels, 0, 1, Height());
}

void TVekRuler::Paint()
{
    TCustomPanel::Paint();
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Font()->SetName(u"Arial");
    canvas->Font()->SetSize(7);
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);

    const int across = FVertical ? Width() : Height();
    const TVekRulerMarks marks = VekRulerMarks(FUnits, FPixelsPerInch, FVertical ? Height() : Width(), FStartPixels,
                                               FVertical);
    for (const TVekRulerNumber& number : marks.Numbers) {
        if (FVertical)
            canvas->TextOut(4, number.At, IntToStr(number.Value));
        else
            canvas->TextOut(number.At, 2, IntToStr(number.Value));
    }
    for (const TVekRulerTick& tick : marks.Ticks) {
        // Ticks grow from the right edge of a vertical ruler or the bottom of a horizontal one. On
        // a ruler 20 across they end at 0, 10 and 15, so a quarter tick is 5 long.
        const int end = tick.Kind == rtkFull ? 0 : tick.Kind == rtkHalf ? across / 2 : across - across / 4;
        if (FVertical) {
            canvas->MoveTo(Width(), tick.At);
            canvas->LineTo(end, tick.At);
        } else {
            canvas->MoveTo(tick.At, Height());
            canvas->LineTo(tick.At, end);
        }
    }
    // A repaint shows the cross-hair where it stands, so that the picture of
    // the ruler is the same whenever it is taken.
    if (FShowCrossHair) {
        canvas->Brush()->SetColor(clWhite);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(HairRect(FCrossHairPosition));
    }
}

void TVekRuler::UpdateHair(int Position)
{
    if (Position != FCrossHairPosition) {
        // The next painting takes the old bar away.
        Invalidate();
        FCrossHairPosition = Position;
    }
    // Draws the new bar at once instead of waiting for the repaint. With the cross-hair off, the
    // position is only recorded.
    if (FShowCrossHair) {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(clWhite);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(HairRect(Position));
    }
}

// --- TVekRulerContainer -------------------------------------------------------------------------------

TClass TVekRulerContainer::StaticClass() { return DefineClass<TVekRulerContainer, TCustomPanel>(u"TVekRulerContainer"); }

TVekRulerContainer::TVekRulerContainer(TComponent* AOwner) : TCustomPanel(AOwner)
{
    RulerLook(this);
    SetCaption(u"");
}

TVekRulerContainer::~TVekRulerContainer()
{
    // The rulers are the container's components and go with it.
    FRulers.clear();
}

// Keeps FRulers free of dangling pointers when a ruler is destroyed other than through
// UpdateRulers.
void TVekRulerContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    // By address: a ruler that is going may no longer be a ruler to C++.
    if (Operation == opRemove)
        std::erase_if(FRulers, [AComponent](TVekRuler* r) { return static_cast<TComponent*>(r) == AComponent; });
    TCustomPanel::Notification(AComponent, Operation);
}

void TVekRulerContainer::SetPixelsPerInchR(int Value)
{
    for (TVekRuler* ruler : FRulers)
        ruler->SetPixelsPerInch(Value);
}

void TVekRulerContainer::SetUnits(TVekUnits Value)
{
    for (TVekRuler* ruler : FRulers)
        ruler->SetUnits(Value);
}

// Works only while the container's direct parent is the report.
TVekPage* TVekRulerContainer::GetPage() const
{
    auto* report = dynamic_cast<TVekReport*>(Parent());
    if (!report || !report->Pages() || report->Pages()->empty())
        return nullptr;
    return report->Pages()->front();
}

void TVekRulerContainer::UpdateRulers()
{
    TVekPage* page = GetPage();
    if (!page || !page->Bands())
        return;
    // Must come before the rulers are placed, because the clipping below uses the container's new
    // height.
    SetBounds(page->Left() - Width(), page->Top(), Width(), page->Height());
    const std::vector<TVekBand*> bands = *page->Bands();
    while (FRulers.size() < bands.size()) {
        auto* ruler = new TVekRuler(this);
        ruler->SetParent(this);
        FRulers.push_back(ruler);
    }
    while (FRulers.size() > bands.size()) {
        TVekRuler* ruler = FRulers.back();
        // Taken off the list before it is freed, so the list does not hold a dying ruler while the
        // removal is notified.
        FRulers.pop_back();
        ruler->SetParent(nullptr);
        ruler->Free();
    }
    // Band positions are shifted by two pixels when the page has a border.
    const int offset = page->BorderStyle() != bsNone ? 2 : 0;
    for (size_t j = 0; j < bands.size(); ++j) {
        TVekRuler* ruler = FRulers[j];
        TVekBand* band = bands[j];
        ruler->SetVertical(true);
        // Every ruler, a new one included, counts as the page does.
        ruler->SetPixelsPerInch(page->PixelsPerInch());
        ruler->SetUnits(page->Units());
        const int top = band->Top() + offset;
        int height = band->Height();
        if (top < Height()) {
            // Cuts a band that runs past the bottom: with height 400, a band at 380 that is 50
            // high gets a ruler of 19. A band starting at or below 400 has its ruler hidden.
            if (top + height > Height() - 1)
                height = std::max(0, Height() - 1 - top);
            ruler->SetBounds(0, top, Width(), height);
            ruler->SetVisible(true);
        } else {
            ruler->SetBounds(0, top, Width(), height);
            ruler->SetVisible(false);
        }
        ruler->Invalidate();
    }
}

void TVekRulerContainer::UpdateHair(int Position)
{
    TVekRuler* before = nullptr;
    TVekRuler* now = nullptr;
    for (TVekRuler* ruler : FRulers) {
        // Both ends count as inside and the loop does not stop at a match, so on an edge shared by
        // two rulers the later one wins.
        const int top = ruler->Top(), bottom = ruler->Top() + ruler->Height();
        if (FCrossHairPosition >= top && FCrossHairPosition <= bottom)
            before = ruler;
        if (Position >= top && Position <= bottom)
            now = ruler;
    }
    if (before && before != now) {
        // Switched off first, so that UpdateHair(-1) draws no new bar and only asks for the
        // repaint that removes the old one.
        before->SetShowCrossHair(false);
        before->UpdateHair(-1);
    }
    if (now) {
        now->SetShowCrossHair(true);
        now->UpdateHair(Position - now->Top());
    }
    // Stored last, since the search above needs the previous position to find the ruler that
    // showed the hair.
    FCrossHairPosition = Position;
}

// Either ruler may be null. Without a page the resolution is still passed on and the units stay as
// they were. Sizes and the number of rulers are left alone; UpdateRulers sees to those.
void VekRulersFollowReport(TVekRuler* Top, TVekRulerContainer* Left, TVekReport* Report)
{
    if (!Report)
        return;
    TVekPage* page = Report->Page();
    if (Top) {
        Top->SetPixelsPerInch(Report->PixelsPerInch());
        if (page)
            Top->SetUnits(page->Units());
        Top->Invalidate();
    }
    if (Left) {
        Left->SetPixelsPerInchR(Report->PixelsPerInch());
        if (page)
            Left->SetUnits(page->Units());
        Left->Invalidate();
        for (TVekRuler* ruler : Left->Rulers())
            ruler->Invalidate();
    }
}
