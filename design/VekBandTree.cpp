/*
 * Answers every question about a row from the item list and the page, without caching, so results
 * follow the bands as they stand at the call. MainOf and GroupOf supply the links on which Depth,
 * the family tests and the connector walk are built, and Paint puts those together with the
 * data-source column for one row. The free functions below change the bands themselves:
 * VekValidMove tests a drop, VekAttachBand carries it out, and VekMoveBand alters order and side
 * among siblings. The item list is a snapshot, so a tree built before such a change keeps the old
 * row order.
 */
#include "design/VekBandTree.h"

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Numbers.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"

namespace {

// Chains of attachments are refused when they would close on themselves;
// the walks here stop after this many steps all the same.
constexpr int kMaxChain = 4096;

bool IsAttachedKind(const TVekBand* b)
{
    return dynamic_cast<const TVekSubBand*>(b) || dynamic_cast<const TVekSubDataBand*>(b) ||
           dynamic_cast<const TVekDataHeadBand*>(b);
}

// Compares the class itself, so bands of derived classes do not count; a dynamic_cast would accept
// them.
bool IsExactBand(const TVekBand* b) { return b && b->ClassType() == TVekBand::StaticClass(); }

// Sets mismatch but does not clear it, so the caller must pass it in as false. A source that has
// no guide on the page also counts as a mismatch, because VekIsSameLevel returns false for it.
String DataSourceText(TVekPage* page, TDataSource* source, TVekBand* band, const String& missing, bool& mismatch)
{
    if (!source)
        return missing;
    String text = source->Name();
    if (!VekIsSameLevel(page, source, band)) {
        text += u" (UpdateLevels do not match)";
        mismatch = true;
    }
    return text;
}

}  // namespace

TVekBandTree::TVekBandTree(TVekPage* Page, std::vector<TVekBand*> Items) : FPage(Page), FItems(std::move(Items)) {}

int TVekBandTree::IndexOf(const TVekBand* Band) const
{
    auto it = std::find(FItems.begin(), FItems.end(), Band);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// An overlay or plain band gives null here whatever its Band() holds, so walks that use MainOf
// stop at such a band.
TVekBand* TVekBandTree::MainOf(const TVekBand* b) { return b && IsAttachedKind(b) ? b->Band() : nullptr; }

TVekGroup* TVekBandTree::GroupOf(const TVekBand* b) const
{
    TVekGroup* found = nullptr;
    // The loop runs on after a match, which is why a later group wins over an earlier one sharing
    // the band.
    if (b && FPage && FPage->Groups())
        for (TVekGroup* g : *FPage->Groups())
            if (g->Header() == b || g->Footer() == b)
                found = g;
    return found;
}

bool TVekBandTree::IsGroupHeader(const TVekBand* b) const
{
    TVekGroup* g = GroupOf(b);
    return g && g->Header() == b;
}

bool TVekBandTree::IsGroupFooter(const TVekBand* b) const
{
    TVekGroup* g = GroupOf(b);
    return g && g->Footer() == b;
}

bool TVekBandTree::IsFirstInFamily(const TVekBand* b) const
{
    const TVekBand* main = MainOf(b);
    for (TVekBand* x : FItems) {
        // For an attached band the main band counts too, so a sub band listed below its main is
        // not first. Bands without a main are treated as one family, whose first member is the
        // topmost such row.
        const bool counts = main ? (MainOf(x) == main || x == main) : MainOf(x) == nullptr;
        if (counts)
            return x == b;
    }
    return false;
}

bool TVekBandTree::IsLastInFamily(const TVekBand* b) const
{
    const TVekBand* main = MainOf(b);
    // A band without a main is not last in any family; ContinuationDue and Connectors rely on this
    // to keep the lines of group headers running downwards.
    if (!main)
        return false;
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        TVekBand* xMain = MainOf(*it);
        // Rows without a main are skipped, so a main band takes part here only when it is itself
        // attached. With the rows sub A, main M, the last in A's family is A.
        if (xMain && (xMain == main || *it == main))
            return *it == b;
    }
    return false;
}

// Counts the steps up to the unattached root and adds the root's own depth. With two groups the
// detail band is at 3, a sub band on it at 4, and a sub-data band's own sub band one deeper again.
int TVekBandTree::Depth(const TVekBand* b) const
{
    if (!b)
        return 0;
    int steps = 0;
    const TVekBand* reached = b;
    for (int guard = 0; guard < kMaxChain; ++guard) {
        TVekBand* main = MainOf(reached);
        if (!main)
            break;
        reached = main;
        ++steps;
    }
    if (dynamic_cast<const TVekOverlayBand*>(reached))
        return steps;
    if (FPage && reached == FPage->Detail())
        return steps + 1 + (FPage->Groups() ? static_cast<int>(FPage->Groups()->size()) : 0);
    if (TVekGroup* g = GroupOf(reached))
        return steps + g->Level() + 1;
    return steps;
}

TColor TVekBandTree::KindColor(const TVekBand* b) const
{
    // Must come before the exact-class test, since a group's header or footer may be a plain
    // TVekBand and would otherwise take the main band colour.
    if (GroupOf(b))
        return kVekGroupBandColor;
    if (IsExactBand(b))
        return kVekMainBandColor;
    if (dynamic_cast<const TVekSubDataBand*>(b))
        return kVekSubDataBandColor;
    if (dynamic_cast<const TVekDataHeadBand*>(b))
        return kVekDataHFBandColor;
    return kVekSubBandColor;
}

// Climbs from an attached band to its main, from the detail band to the footer of the last group,
// and from a group's header or footer to the same part of the group before it in the list. Null
// ends the chain at the first group or at an ungrouped band.
TVekBand* TVekBandTree::NextInChain(const TVekBand* c) const
{
    if (TVekBand* main = MainOf(c))
        return main;
    if (!FPage)
        return nullptr;
    const std::vector<TVekGroup*>* groups = FPage->Groups();
    if (c == FPage->Detail())
        return groups && !groups->empty() ? groups->back()->Footer() : nullptr;
    TVekGroup* g = GroupOf(c);
    if (!g || !groups)
        return nullptr;
    auto it = std::find(groups->begin(), groups->end(), g);
    if (it == groups->begin() || it == groups->end())
        return nullptr;
    TVekGroup* outer = *(it - 1);
    return g->Header() == c ? outer->Header() : outer->Footer();
}

// Decides whether the line at step i passes through b's row on behalf of c. If c is listed below
// b, the line is due when c's main stands above c or c has no main; otherwise it is due when c is
// not the last of its family or its main is further down.
bool TVekBandTree::ContinuationDue(const TVekBand* b, const TVekBand* c, int i) const
{
    const int bi = IndexOf(b);
    const int ci = IndexOf(c);
    TVekBand* main = MainOf(c);
    bool due;
    if (ci > bi) {
        due = main ? IndexOf(main) < ci : !IsLastInFamily(c);
        // Step i equal to Depth(c) + 1 is the column of c's own vertical line. That line begins at
        // a group header, so rows above the header must not show it; likewise it ends at a group
        // footer.
        if (IsGroupHeader(c) && i == Depth(c) + 1)
            due = false;
    } else {
        const bool last = IsLastInFamily(c);
        due = !last || (main && IndexOf(main) > ci);
        if (IsGroupFooter(c) && i == Depth(c) + 1)
            due = false;
    }
    if (FPage && c == FPage->Detail() && b != FPage->Detail())
        due = false;
    return due;
}

// Draws nothing itself; Paint strokes the result. An index out of range, or a row that is neither
// attached, the detail band nor a group band, gives an empty list.
std::vector<TVekBandLine> TVekBandTree::Connectors(int Index, const TRect& Rect) const
{
    std::vector<TVekBandLine> lines;
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        return lines;
    TVekBand* b = FItems[static_cast<size_t>(Index)];
    const bool isDetail = FPage && b == FPage->Detail();
    const bool isGroupBand = GroupOf(b) != nullptr;
    if (!MainOf(b) && !isDetail && !isGroupBand)
        return lines;

    const int depth = Depth(b);
    // With depth 2 in a rectangle from 0,0 down to 17, left is 20 and mid is 9, so the stub runs
    // from 15 to 19 at height 9.
    const int left = Rect.left + depth * kVekBandIndent;
    const int mid = Rect.bottom - (Rect.bottom - Rect.top) / 2;
    bool top = IsFirstInFamily(b) || isDetail;
    bool bottom = IsLastInFamily(b) || isDetail;
    if (IsGroupFooter(b))
        bottom = true;
    if (IsGroupHeader(b))
        top = true;
    // A sub band printed above its main must reach down to it even when it is the last attached
    // row, so this overrides the family test.
    if (auto* sub = dynamic_cast<TVekSubBand*>(b); sub && sub->Above())
        bottom = false;

    lines.push_back({left - 5, mid, left - 1, mid});
    const int x = left - 5;
    if (!top)
        lines.push_back({x, mid, x, Rect.top - 1});
    if (!bottom)
        lines.push_back({x, mid, x, Rect.bottom + 1});

    // An attached band's own vertical line is already in the list, so its walk starts at the main
    // band; the detail and group bands start with themselves.
    const TVekBand* c = (isDetail || isGroupBand) ? b : MainOf(b);
    for (int i = depth; i >= 0 && c; --i) {
        if (ContinuationDue(b, c, i)) {
            // Step i falls on the own-line column of a band at depth i - 1: for i = 2 that is 20 -
            // 15 = 5, the same as 10 - 5 for depth 1.
            const int cx = Rect.left + kVekBandIndent * i - 15;
            lines.push_back({cx, Rect.top - 1, cx, Rect.bottom + 1});
        }
        c = NextInChain(c);
    }
    return lines;
}

TVekBandColumn TVekBandTree::Column(const TVekBand* b) const
{
    TVekBandColumn column;
    // The cast only satisfies the non-const parameters of the level check; the band is not changed
    // here.
    auto* band = const_cast<TVekBand*>(b);
    if (auto* data = dynamic_cast<TVekSubDataBand*>(band))
        column.Text = DataSourceText(FPage, data->DataSource(), band, u"Fill in DataSource.", column.Mismatch);
    else if (FPage && b == FPage->Detail())
        column.Text = DataSourceText(FPage, FPage->DataSource(), band, u"Fill in DataSource", column.Mismatch);
    else if (auto* overlay = dynamic_cast<const TVekOverlayBand*>(b))
        column.Text = String(overlay->First() ? u"PrintFirst at Offset: " : u"PrintLast at Offset: ") +
                      IntToStr(overlay->TopOffset());
    return column;
}

TVekBandPainted TVekBandTree::Paint(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) const
{
    TVekBandPainted painted;
    if (!Canvas || Index < 0 || Index >= static_cast<int>(FItems.size()))
        return painted;
    TVekBand* b = FItems[static_cast<size_t>(Index)];

    // Selected rows show their kind in the background, the others in the text.
    auto setKindColour = [&](TColor colour) {
        if (Selected)
            Canvas->Brush()->SetColor(colour);
        else
            Canvas->Font()->SetColor(colour);
    };
    // Has to precede FillRect, which paints with the brush colour a selected row has just been
    // given.
    setKindColour(KindColor(b));
    Canvas->FillRect(Rect);

    TRect text = Rect;
    text.left += Depth(b) * kVekBandIndent;
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(clBlack);
    for (const TVekBandLine& line : Connectors(Index, Rect)) {
        Canvas->MoveTo(line.X1, line.Y1);
        Canvas->LineTo(line.X2, line.Y2);
    }
    Canvas->TextRect(text, text.left + 2, text.top + 1, b->BandName());

    const TVekBandColumn column = Column(b);
    if (column.Text.empty())
        return painted;
    TRect r = Rect;
    // The second column takes the right-hand 40 percent: a row from 0 to 200 gets it at 120.
    r.left = r.right - static_cast<int>(Round(0.4 * (r.right - r.left)));
    // Saved after the kind colour was set, so the restore below undoes only the mismatch colour
    // and leaves the row's kind colour on the canvas.
    const TColor font = Canvas->Font()->Color();
    const TColor brush = Canvas->Brush()->Color();
    if (column.Mismatch)
        setKindColour(kVekMismatchColor);
    Canvas->TextRect(r, r.left, r.top + 1, column.Text);
    Canvas->Font()->SetColor(font);
    Canvas->Brush()->SetColor(brush);
    painted.ColumnLeft = r.left;
    painted.Mismatch = column.Mismatch;
    return painted;
}

// --- Ordering from the list ------------------------------------------------------------------------

bool VekIsSameLevel(TVekPage* Page, TDataSource* DataSource, TVekBand* Band)
{
    if (!Page || !DataSource || !Band || !Page->DataSourceList() || Page->DataSourceList()->empty())
        return false;
    for (TVekDSGuide* guide : *Page->DataSourceList())
        if (guide->DataSource() == DataSource)
            return guide->UpdateLevel() == Band->Updatelevel();
    return false;
}

bool VekValidMove(TVekPage* Page, TVekBand* Band, TVekBand* Target)
{
    if (!Band || !Target || Band == Target)
        return false;
    if (IsExactBand(Band))
        return false;
    // Overlays take no part on either side. A data head or foot band cannot be dropped, yet it may
    // still be a target.
    if (dynamic_cast<TVekOverlayBand*>(Target) || dynamic_cast<TVekOverlayBand*>(Band) ||
        dynamic_cast<TVekDataHeadBand*>(Band))
        return false;
    if (dynamic_cast<TVekSubBand*>(Band) && dynamic_cast<TVekSubBand*>(Target))
        return false;
    if (Page && Target == Page->PageFoot() && Band->ClassType() != TVekSubBand::StaticClass())
        return false;
    // No band goes under one of its own descendants.
    const TVekBand* c = Target;
    // Climbs from Target through Band(): if C hangs on B and B on A, dropping A onto C meets A on
    // the second step and is refused, which keeps the chain from closing into a ring.
    for (int guard = 0; c && guard < kMaxChain; ++guard) {
        c = c->Band();
        if (c == Band)
            return false;
    }
    return true;
}

namespace {

enum class TMoveKind { None, Sub, SubData, Overlay };

TMoveKind MoveKindOf(const TVekBand* b)
{
    if (dynamic_cast<const TVekSubBand*>(b))
        return TMoveKind::Sub;
    if (dynamic_cast<const TVekSubDataBand*>(b))
        return TMoveKind::SubData;
    if (dynamic_cast<const TVekOverlayBand*>(b))
        return TMoveKind::Overlay;
    return TMoveKind::None;
}

// The side of its main band (sub bands) or the set of overlays a band is in.
bool SideOf(const TVekBand* b)
{
    if (auto* sub = dynamic_cast<const TVekSubBand*>(b))
        return sub->Above();
    if (auto* overlay = dynamic_cast<const TVekOverlayBand*>(b))
        return overlay->First();
    return false;
}

void SetSide(TVekBand* b, bool Value)
{
    if (auto* sub = dynamic_cast<TVekSubBand*>(b))
        sub->SetAbove(Value);
    else if (auto* overlay = dynamic_cast<TVekOverlayBand*>(b))
        overlay->SetFirst(Value);
}

}  // namespace

bool VekMoveBand(TVekBand* Band, bool Down, const std::vector<TVekBand*>& Items)
{
    const TMoveKind kind = MoveKindOf(Band);
    if (kind == TMoveKind::None)
        return false;
    // Kept for the swap at the end: the sibling whose place the band takes receives this order.
    const int old = Band->Order();
    const bool side = SideOf(Band);
    std::vector<TVekBand*> siblings;
    for (TVekBand* x : Items)
        if (x != Band && MoveKindOf(x) == kind && x->Band() == Band->Band() &&
            (kind == TMoveKind::SubData || SideOf(x) == side))
            siblings.push_back(x);
    // Leaves out the band itself, so with orders 0 to count it equals the last place on this side.
    // Of three bands above, the one at 2 moves to 3, which exceeds 2, and crosses over; the one at
    // 1 merely swaps.
    const int count = static_cast<int>(siblings.size());

    Band->SetOrderDirect(Down ? old + 1 : old - 1);
    if (kind != TMoveKind::SubData) {
        // Past the last place on one side the band goes over to the other:
        // up from the first place below its main band to the last above it,
        // down from the last place above to the first below (overlays pass
        // between printing first and printing last the same way).
        if (!Down && !side && Band->Order() < 0) {
            SetSide(Band, true);
            // 999 and -1 only mark the far end and the near end of the other side; the caller's
            // re-ordering turns them into proper places.
            Band->SetOrderDirect(999);
        } else if (Down && side && Band->Order() > count) {
            SetSide(Band, false);
            Band->SetOrderDirect(-1);
        }
    }
    for (TVekBand* s : siblings)
        if (s->Order() == Band->Order())
            s->SetOrderDirect(old);
    return true;
}

// Neither pointer is tested for null and the move is not checked, so call VekValidMove first. The
// main band is set before the order, so that -1 places the band in the new family, not the old
// one.
void VekAttachBand(TVekBand* Band, TVekBand* Target)
{
    Band->SetBand(Target);
    Band->SetOrder(-1);
    // Sub bands print with their main band's values.
    if (dynamic_cast<TVekSubBand*>(Band))
        Band->SetUpdatelevel(Target->Updatelevel());
}
