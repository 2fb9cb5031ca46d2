// Where the labels of a drop go: the eight arrangements (row or column;
// without text labels, with them on another band, above or left of their
// variable labels), the question asked when a row passes the printable
// width with its four answers, and the band heights that follow.
#include <algorithm>

#include "design/KivDropLabels.h"
#include "design/KivFAsk.h"
#include "output/KivFormParts.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"

namespace {

int Right(const TVekLabel* Label) { return Label->Left() + Label->Width(); }
int Bottom(const TVekLabel* Label) { return Label->Top() + Label->Height(); }

void MoveTo(TVekLabel* Label, int X, int Y) { Label->SetBounds(X, Y, Label->Width(), Label->Height()); }

// The running place of a row: x and y, and the lowest bottom B reached.
struct TRowPlace {
    // X and Y are where the next label goes. B is 0 until the first label is placed, and Break
    // reads it only once X has moved past StartX, so a label has always set it by then.
    int X, Y, B;
    int StartX;
    // With Wrap, a label that is not the first of its row and would pass
    // the width starts the next row below everything placed so far.
    void Break(bool Wrap, int NeededRight, int Width)
    {
        // With StartX 10, Width 700 and X at 650, a label 80 wide needs 730, so it goes back to X
        // 10, 5 pixels below B. A label already at StartX stays put however wide it is, since a
        // new row would give it no more room.
        if (Wrap && X > StartX && NeededRight > Width) {
            X = StartX;
            Y = B + 5;
        }
    }
};

}  // namespace

int TKivDropLabels::PrintableWidth() const { return FPage ? FPage->getpagewidth() : 0; }

// --- Rows ---------------------------------------------------------------------------------------------

void TKivDropLabels::ArrangeHorzNoText(bool Wrap)
{
    const int W = PrintableWidth();
    TRowPlace row{xDrop, yDrop, 0, xDrop};
    for (TVekLabel* V : VarLabelList) {
        row.Break(Wrap, row.X + V->Width(), W);
        MoveTo(V, row.X, row.Y);
        row.B = std::max(row.B, row.Y + V->Height());
        row.X += V->Width() + 10;
    }
}

// Both labels of a pair get the same coordinates, each on its own band, so every text stands over
// or under its variable label, in wrapped rows too.
void TKivDropLabels::ArrangeHorzTextBand(bool Wrap)
{
    const int W = PrintableWidth();
    TRowPlace row{xDrop, yDrop, 0, xDrop};
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        TVekLabel* T = i < TextLabelList.size() ? TextLabelList[i] : nullptr;
        row.Break(Wrap, row.X + V->Width(), W);
        MoveTo(V, row.X, row.Y);
        if (T)
            MoveTo(T, row.X, row.Y);
        row.B = std::max(row.B, row.Y + V->Height());
        // Stepping by the wider of the pair keeps the next pair clear of both labels. The two
        // lists are matched by index, and a variable label without a text counts as width 0 here.
        row.X += std::max(V->Width(), T ? T->Width() : 0) + 10;
    }
}

void TKivDropLabels::ArrangeHorzTextAbove(bool Wrap)
{
    const int W = PrintableWidth();
    TRowPlace row{xDrop, yDrop, 0, xDrop};
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        TVekLabel* T = i < TextLabelList.size() ? TextLabelList[i] : nullptr;
        const int textHeight = T ? T->Height() : 0;
        row.Break(Wrap, row.X + V->Width(), W);
        if (T)
            MoveTo(T, row.X, row.Y);
        // With row.Y 10 and a text 17 high, the variable label starts at 29. If it is 17 high too,
        // B becomes 46 and a wrapped row starts at 51.
        MoveTo(V, row.X, row.Y + textHeight + 2);
        row.B = std::max(row.B, row.Y + textHeight + V->Height() + 2);
        row.X += std::max(T ? T->Width() : 0, V->Width()) + 10;
    }
}

void TKivDropLabels::ArrangeHorzTextLeft(bool Wrap)
{
    const int W = PrintableWidth();
    TRowPlace row{xDrop, yDrop, 0, xDrop};
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        TVekLabel* T = i < TextLabelList.size() ? TextLabelList[i] : nullptr;
        const int textWidth = T ? T->Width() : 0;
        // The pair wraps as a unit: text, 2-pixel gap and variable label must fit together, so a
        // text is never parted from its variable label.
        row.Break(Wrap, row.X + V->Width() + textWidth + 2, W);
        int left = row.X;
        if (T) {
            // The text is aligned right and the variable label left, so their contents meet at the
            // gap between them.
            T->SetAlignHorizontal(laRight);
            MoveTo(T, row.X, row.Y);
            left = T->Left() + T->Width() + 2;
        }
        V->SetAlignHorizontal(laLeft);
        MoveTo(V, left, row.Y);
        row.B = std::max(row.B, row.Y + V->Height());
        row.X = Right(V) + 10;
    }
}

// --- Columns ----------------------------------------------------------------------------------------------

void TKivDropLabels::ArrangeVertNoText()
{
    int y = yDrop;
    for (TVekLabel* V : VarLabelList) {
        MoveTo(V, xDrop, y);
        y = Bottom(V) + 5;
    }
}

void TKivDropLabels::ArrangeVertTextBand()
{
    int y = yDrop;
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        MoveTo(V, xDrop, y);
        if (i < TextLabelList.size())
            MoveTo(TextLabelList[i], xDrop, y);
        y = Bottom(V) + 5;
    }
}

void TKivDropLabels::ArrangeVertTextAbove()
{
    int y = yDrop;
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        int top = y;
        if (i < TextLabelList.size()) {
            TVekLabel* T = TextLabelList[i];
            MoveTo(T, xDrop, y);
            top = Bottom(T) + 2;
        }
        MoveTo(V, xDrop, top);
        y = Bottom(V) + 5;
    }
}

void TKivDropLabels::ArrangeVertTextLeft()
{
    int y = yDrop;
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        V->SetAlignHorizontal(laLeft);
        MoveTo(V, xDrop, y);
        if (i < TextLabelList.size()) {
            TVekLabel* T = TextLabelList[i];
            T->SetAlignHorizontal(laRight);
            // Unlike the row form, the variable labels keep the drop position and the texts go to
            // the left of it: with xDrop 100 and a text 60 wide, the text starts at 37 and ends 3
            // pixels short of the column.
            MoveTo(T, xDrop - T->Width() - 3, y);
        }
        y = Bottom(V) + 5;
    }
}

// --- Choosing and checking ---------------------------------------------------------------------------------

void TKivDropLabels::Arrange(bool Wrap)
{
    // The text band selects the form: null means no texts, another band means texts at matching
    // positions there, and only on a shared band does TextAbove count. Wrap has no effect on
    // columns.
    const bool sameBand = TextLabelBand && TextLabelBand == VarLabelBand;
    if (DropHorz) {
        if (!TextLabelBand)
            ArrangeHorzNoText(Wrap);
        else if (!sameBand)
            ArrangeHorzTextBand(Wrap);
        else if (TextAbove)
            ArrangeHorzTextAbove(Wrap);
        else
            ArrangeHorzTextLeft(Wrap);
        return;
    }
    if (!TextLabelBand)
        ArrangeVertNoText();
    else if (!sameBand)
        ArrangeVertTextBand();
    else if (TextAbove)
        ArrangeVertTextAbove();
    else
        ArrangeVertTextLeft();
}

// The row is first laid out unwrapped, because CheckWidth measures that layout. Band heights come
// last, since the answer may move labels down or delete them. The result is true only when the row
// was wrapped.
bool TKivDropLabels::ArrangeLabels()
{
    Arrange(false);
    const bool wrapped = DropHorz && CheckWidth();
    AdjustBandHeight();
    return wrapped;
}

bool TKivDropLabels::CheckWidth()
{
    const int W = PrintableWidth();
    // In an unwrapped row the last variable label reaches furthest of its list, so its right edge
    // alone decides. A single label is never asked about.
    if (VarLabelList.size() < 2 || Right(VarLabelList.back()) <= W)
        return false;
    TKivFreeOnExit<TKivFastAskForm> ask(new TKivFastAskForm(nullptr));
    ask->ShowModal();
    if (ask->Canceled) {
        DeleteRest(VarLabelList, 0);
        DeleteRest(TextLabelList, 0);
        return false;
    }
    if (ask->Wrap->Checked()) {
        Arrange(true);
        return true;
    }
    if (ask->Shrink->Checked()) {
        ShrinkLabels();
        return false;
    }
    if (ask->Delete->Checked()) {
        // Walks back to the last label that fits. With right edges 200, 450, 720 and 900 and a
        // width of 700, last ends at 1 and deletion starts at index 2. If none fits, last is -1
        // and both lists are emptied.
        int last = static_cast<int>(VarLabelList.size()) - 1;
        while (last >= 0 && Right(VarLabelList[last]) > W)
            --last;
        DeleteRest(VarLabelList, last + 1);
        DeleteRest(TextLabelList, last + 1);
    }
    return false;
}

void TKivDropLabels::ShrinkLabels()
{
    if (VarLabelList.empty())
        return;
    // Check labels keep their size: a check box does not shrink, and a
    // 12-pixel box must not grow to the half-inch minimum of the others.
    auto isCheck = [](const TVekLabel* label) { return dynamic_cast<const TVekCheckLabel*>(label) != nullptr; };
    int S = 0;
    for (TVekLabel* V : VarLabelList)
        if (!isCheck(V))
            S += V->Width();
    if (S <= 0)
        return;
    const int O = Right(VarLabelList.back()) - PrintableWidth();
    // Only the variable labels that are not check labels give up width. With S 800 and an excess O
    // of 200, f is 0.75 and a label 200 wide aims for 150.
    float f = static_cast<float>(1.0 - static_cast<double>(O) / static_cast<double>(S));
    // Below a quarter, scaling is given up: with f at 0 every target is 0, so each of these labels
    // gets the half-inch minimum.
    if (f < 0.25f)
        f = 0;
    if (f > 1)
        f = 1;
    const int halfInch = PixelsPerInch() / 2;
    const bool textLeft = TextLabelBand && TextLabelBand == VarLabelBand && !TextAbove;
    int x = xDrop;
    int c = 0;
    for (size_t i = 0; i < VarLabelList.size(); ++i) {
        TVekLabel* V = VarLabelList[i];
        if (!TextLabelList.empty() && i < TextLabelList.size()) {
            TVekLabel* T = TextLabelList[i];
            T->SetLeft(x);
            if (textLeft)
                x += T->Width() + 2;
        }
        V->SetLeft(x);
        if (!isCheck(V)) {
            const int w = V->Width();
            const int t = static_cast<int>(static_cast<double>(w) * static_cast<double>(f));
            // c is the width handed out beyond the targets so far, which later labels pay back.
            // With a minimum of 48 and f 0.5, a label of 60 aims for 30 but gets 48, leaving c at
            // 18; the next, of 200, aims for 100, gets 82 and brings c back to 0.
            int width = t - c;
            if (width < halfInch)
                width = halfInch;
            V->SetWidth(width);
            c += width - t;
        }
        x += V->Width() + 10;
    }
}

void TKivDropLabels::DeleteRest(std::vector<TVekLabel*>& List, int From)
{
    if (From < 0)
        From = 0;
    if (From >= static_cast<int>(List.size()))
        return;
    // The loop runs over a copy because List itself changes while the labels are freed.
    const std::vector<TVekLabel*> going(List.begin() + From, List.end());
    // Each one leaves the list as it is freed (free notification).
    for (TVekLabel* label : going) {
        label->SetParent(nullptr);
        label->Free();
    }
    // Cuts off any entry still in the list after the loop, so no pointer to a freed label remains.
    if (static_cast<int>(List.size()) > From)
        List.resize(From);
}

// Bands only grow, to the lowest label bottom, and are never made smaller. A null band is skipped,
// and an empty list leaves the height alone. When both lists share one band, the second call can
// only raise it further.
void TKivDropLabels::AdjustBandHeight()
{
    auto grow = [](TVekBand* band, const std::vector<TVekLabel*>& labels) {
        if (!band)
            return;
        int bottom = 0;
        for (TVekLabel* label : labels)
            bottom = std::max(bottom, Bottom(label));
        if (bottom > band->Height())
            band->SetHeight(bottom);
    };
    grow(TextLabelBand, TextLabelList);
    grow(VarLabelBand, VarLabelList);
}
