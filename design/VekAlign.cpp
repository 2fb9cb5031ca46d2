/*
 * Lines up the selected labels of a page by moving their left edges: the first selected label sets
 * the position, except in mode 3, which centres the whole group on the page width.
 */
#include "design/VekAlign.h"

#include <algorithm>
#include <vector>

#include "platform/ide/DesignIntf.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"

namespace {

// The selected labels that stand on a band of the page, in selection order.
std::vector<TVekLabel*> SelectedLabels(IDesigner& designer, TVekPage* page)
{
    TDesignerSelections selection;
    designer.GetSelections(selection);
    std::vector<TVekLabel*> labels;
    for (int i = 0; i < selection.Count(); ++i) {
        auto* label = dynamic_cast<TVekLabel*>(selection.Items(i));
        TVekBand* band = label ? label->Band() : nullptr;
        if (band && band->Parent() == page)
            labels.push_back(label);
    }
    return labels;
}

// The part of the label that is lined up, measured from its left edge.
int Reference(const TVekLabel* label, int mode)
{
    // Mode 3 returns minus Left so that anchor - Reference becomes anchor + Left, one common shift
    // that keeps the spacing.
    switch (mode) {
    case 1: return label->Width() / 2;
    case 2: return label->Width();
    case 3: return -label->Left();
    default: return 0;
    }
}

}  // namespace

void KivAlignLabel(TVekPage* Page, int Mode)
{
    IDesigner* designer = Page ? FindRootDesigner(Page) : nullptr;
    if (!designer)
        return;
    const std::vector<TVekLabel*> labels = SelectedLabels(*designer, Page);
    if (!labels.empty()) {
        int anchor = 0;
        if (Mode == 3) {
            int left = labels.front()->Left();
            int right = left + labels.front()->Width();
            for (TVekLabel* label : labels) {
                left = std::min(left, label->Left());
                right = std::max(right, label->Left() + label->Width());
            }
            // With a page width of 800 and labels spanning 100 to 300, the shift is 400 - 100 -
            // 100 = 200, giving 300 to 500.
            anchor = Page->PageWidth() / 2 - (right - left) / 2 - left;
        } else {
            // In mode 1 a first label at 40, width 100, gives 90; a label 60 wide then moves to
            // 60.
            anchor = labels.front()->Left() + Reference(labels.front(), Mode);
        }
        for (TVekLabel* label : labels)
            label->SetLeft(anchor - Reference(label, Mode));
    }
    designer->Modified();
}
