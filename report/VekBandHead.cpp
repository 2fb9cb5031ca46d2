/*
 * Builds the strip shown under a band in the designer and keeps its check boxes in step with the
 * band. VekMakeBandHead creates the parts, copies the band's settings into the boxes and only then
 * routes clicks to the page's Flip handlers. Changes on the band come back through
 * VekMirrorBandHead, which finds the strip by the band's index in the page's list, so the page's
 * bands and heads must stay in the same order. VekSetBandLabels chooses the boxes shown for each
 * kind of band.
 */
#include "report/VekBandHead.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "report/VekBand.h"
#include "report/VekPage.h"

namespace {

constexpr int kHeadHeight = 15;
// Parts start at the top of the head and are 15 - 1 = 14 pixels high, which leaves one row of the
// strip free below them.
constexpr int kPartHeight = kHeadHeight - 1;

void SmallArial(TControl* control)
{
    control->SetParentFont(false);
    control->Font()->SetName(u"Arial");
    control->Font()->SetSize(7);
}

TCheckBox* HeadCheck(TVekBandHead* head, int left, const char16_t* caption, bool checked)
{
    auto* check = new TCheckBox(nullptr);
    check->SetParent(head);
    check->SetBounds(left, 0, 75, kPartHeight);
    check->SetCaption(caption);
    SmallArial(check);
    check->SetChecked(checked);
    return check;
}

// A missing box is skipped, and a box that already shows the value is not written again.
void SetCheck(TCheckBox* check, bool value)
{
    if (check && check->Checked() != value)
        check->SetChecked(value);
}

}  // namespace

TClass TVekBandHead::StaticClass() { return DefineClass<TVekBandHead, TPanel>(u"TVekBandHead"); }

TVekBandHead::TVekBandHead(TComponent* AOwner) : TPanel(AOwner)
{
    SetParentColor(false);
    SetBevelOuter(bvNone);
    SetCaption(u" ");
}

TVekBandHead* VekMakeBandHead(TVekPage* Page, TVekBand* Band)
{
    auto* head = new TVekBandHead(nullptr);
    try {
        head->SetParent(Page);
        // The head starts where the band ends: a band at top 40 with height 60 puts it at 100.
        head->SetBounds(head->Left(), Band->Top() + Band->Height(), head->Width(), kHeadHeight);

        auto* arrow = new TPaintBox(nullptr);
        arrow->SetParent(head);
        arrow->SetBounds(25, 0, kPartHeight, kPartHeight);
        // The handlers hold Page as a plain pointer, so they must not fire once the page is gone.
        arrow->OnPaint = TNotifyEvent([Page](TObject* sender) { Page->PaintArrow(sender); });
        head->SetArrow(arrow);

        auto* name = new TLabel(nullptr);
        name->SetParent(head);
        name->SetAutoSize(false);
        name->SetBounds(50, 0, 100, kPartHeight);
        name->SetCaption(u"Band Label");
        SmallArial(name);
        name->SetTransparent(true);
        head->SetNameLabel(name);

        // The boxes take the band's settings before their handlers are wired.
        head->SetVisibleCheck(HeadCheck(head, 175, u"Visible", Band->Visible()));
        head->SetNewPagecheck(HeadCheck(head, 275, u"New Page", Band->NewPage()));
        head->SetNewPageRepeatcheck(HeadCheck(head, 375, u"Repeat", Band->NewPageRepeat()));
        head->SetStretchCheck(HeadCheck(head, 475, u"Stretch", Band->Stretch()));
        head->VisibleCheck()->OnClick = TNotifyEvent([Page](TObject* sender) { Page->FlipVisible(sender); });
        head->NewPagecheck()->OnClick = TNotifyEvent([Page](TObject* sender) { Page->FlipNewPage(sender); });
        head->NewPageRepeatcheck()->OnClick =
            TNotifyEvent([Page](TObject* sender) { Page->FlipNewPageRepeat(sender); });
        head->StretchCheck()->OnClick = TNotifyEvent([Page](TObject* sender) { Page->FlipStretch(sender); });

        VekSetBandLabels(Page, Band, head);
    } catch (...) {
        // A failure at any step frees the half-built head, so the caller gets a complete one or
        // the exception.
        head->Free();
        throw;
    }
    return head;
}

TVekBandHead* VekBandHeadOf(const TVekBand* Band)
{
    TVekPage* page = Band ? Band->Page() : nullptr;
    if (!page || !page->Bands() || !page->BandHeads())
        return nullptr;
    const std::vector<TVekBand*>& bands = *page->Bands();
    auto it = std::find(bands.begin(), bands.end(), Band);
    const size_t index = static_cast<size_t>(it - bands.begin());
    // While the heads list is the shorter one, a band may have no head yet: index 3 with three
    // heads gives null.
    if (it == bands.end() || index >= page->BandHeads()->size())
        return nullptr;
    return dynamic_cast<TVekBandHead*>((*page->BandHeads())[index]);
}

void VekSetBandLabels(TVekPage* Page, TVekBand* Band, TVekBandHead* Head)
{
    if (!Page || !Band || !Head)
        return;
    // Each box shows unless a branch turns it off; a band that matches no branch keeps all of
    // them.
    bool newPage = true, repeat = true, stretch = true;
    if (Band == Page->PageHead()) {
        newPage = repeat = false;
    } else if (Band == Page->Head()) {
        newPage = false;
    } else if (Band == Page->PageFoot() || dynamic_cast<TVekOverlayBand*>(Band)) {
        newPage = repeat = stretch = false;
    } else if (dynamic_cast<TVekSubDataBand*>(Band)) {
        repeat = false;
    }
    Head->VisibleCheck()->SetVisible(true);
    Head->NewPagecheck()->SetVisible(newPage);
    Head->NewPageRepeatcheck()->SetVisible(repeat);
    Head->StretchCheck()->SetVisible(stretch);
}

void VekMirrorBandHead(TVekBand* Band)
{
    // Settings that arrive while the form is being read are not mirrored one by one.
    if (!Band || !Band->IsDesigning() || Band->IsLoading() || Band->ComponentState().Contains(csReading))
        return;
    TVekBandHead* head = VekBandHeadOf(Band);
    if (!head)
        return;
    SetCheck(head->VisibleCheck(), Band->Visible());
    SetCheck(head->NewPagecheck(), Band->NewPage());
    SetCheck(head->NewPageRepeatcheck(), Band->NewPageRepeat());
    SetCheck(head->StretchCheck(), Band->Stretch());
}
