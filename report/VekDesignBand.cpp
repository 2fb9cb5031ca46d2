// What a band does only in the form designer: it paints its shade, the edge
// of the printable width and its border, keeps the page layout, the rulers
// and its vertical dividers in step when it is sized or moved, moves the
// rulers' cross-hairs with the mouse, accepts variables dragged from the
// label tool, and turns a text label copied to the clipboard into a
// variable label.
#include "output/KivDraw.h"
#include "output/KivOut.h"
#include "platform/controls/Clipboard.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/StringList.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace {

TVekRptDsgn* DesignerOf(const TVekBand* band)
{
    TVekReport* report = band->Report();
    return report ? report->RepDesign() : nullptr;
}

// Leading blanks and tabs off.
StringView TrimLeft(StringView s)
{
    size_t at = 0;
    while (at < s.size() && (s[at] == u' ' || s[at] == u'\t'))
        ++at;
    return s.substr(at);
}

StringView TrimRight(StringView s)
{
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == u' ' || s[end - 1] == u'\t' || s[end - 1] == u'\r'))
        --end;
    return s.substr(0, end);
}

// The line that opens the copied text label called Name: "object Name:
// TVekTextLabel" as a whole, so that a label whose name merely ends in Name
// is never taken for it.
bool IsTextLabelLine(StringView line, StringView name)
{
    constexpr StringView kObject = u"object ";
    constexpr StringView kClass = u"TVekTextLabel";
    StringView s = TrimRight(TrimLeft(line));
    if (s.substr(0, kObject.size()) != kObject)
        return false;
    s = s.substr(kObject.size());
    const size_t colon = s.find(u':');
    if (colon == StringView::npos || !SameText(TrimRight(TrimLeft(s.substr(0, colon))), name))
        return false;
    return TrimLeft(s.substr(colon + 1)) == kClass;
}

}  // namespace

// --- Painting ---------------------------------------------------------------------------------------

void TVekBand::Paint()
{
    TCustomPanel::Paint();
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    const TRect whole{0, 0, Width(), Height()};
    if (FShade != spNone) {
        SetBkColor(dc, ColorToRGB(clWhite));
        SetTextColor(dc, ColorToRGB(clBlack));
        KivShadeRect(dc, whole, FShade);
    }
    if (FPage) {
        // Where the printable width of the page ends.
        const int x = FPage->PageWidth();
        canvas->Pen()->SetColor(clBlack);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psDot);
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, ClientHeight());
        canvas->Pen()->SetStyle(psSolid);
    }
    TKivCanvas border;
    border.SetDestination(kdPrinter);
    border.SetPixelsPerInchX(ScreenMetrics().PixelsPerInch());
    border.SetPixelsPerInchY(ScreenMetrics().PixelsPerInch());
    border.SetHandle(dc);
    try {
        VekDrawBorder(&border, whole, FBorderType, true);
    } catch (...) {
        border.SetHandle(nullptr);
        throw;
    }
    border.SetHandle(nullptr);
}

// --- Messages ---------------------------------------------------------------------------------------

void TVekBand::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
        WMSize(Message);
        return;
    case WM_MOVE:
        WMMove(Message);
        return;
    case CM_DESIGNHITTEST:
        // The framework's answer stands; the rulers follow the mouse.
        TCustomPanel::Dispatch(Message);
        MouseMovement(Message);
        return;
    case UM_MODIFYLABEL:
        ModifyLabel(Message);
        return;
    default:
        TCustomPanel::Dispatch(Message);
    }
}

void TVekBand::WMSize(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    if (!Parent() || !FPage)
        return;
    FPage->ArrangeBands();
    if (FLabels) {
        const std::vector<TVekLabel*> labels = *FLabels;
        for (TVekLabel* label : labels)
            if (dynamic_cast<TVekVerticalDivider*>(label))
                label->SetHeight(Height());
    }
    if (TVekReport* report = Report())
        report->PositionButtons();
}

void TVekBand::WMMove(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    if (Parent() && IsDesigning())
        if (TVekReport* report = Report())
            report->PositionButtons();
}

void TVekBand::MouseMovement(TMessage& Message)
{
    // X stays in the band's coordinates, Y goes into the page's.
    if (TVekRptDsgn* designer = DesignerOf(this))
        designer->RulerXY(Message.LParamLo(), Top() + Message.LParamHi());
}

void TVekBand::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_DRAG && IsDesigning()) {
        const TDragRec* drag = DragRecordOf(Message);
        if (drag && drag->Source) {
            TObject* source = drag->Source->SourceObject();
            const TPoint at = ScreenToClient(drag->Pos);
            switch (Message.WParam) {
            case dmDragEnter:
            case dmDragLeave:
            case dmDragMove: {
                const TDragState state = Message.WParam == dmDragEnter   ? dsDragEnter
                                         : Message.WParam == dmDragLeave ? dsDragLeave
                                                                         : dsDragMove;
                bool accept = false;
                BandDragOver(this, source, at.x, at.y, state, accept);
                Message.Result = accept ? 1 : 0;
                return;
            }
            case dmDragDrop:
                BandDragDrop(this, source, at.x, at.y);
                return;
            default:
                break;
            }
        }
    }
    TCustomPanel::WndProc(Message);
}

// --- Dragging and dropping ------------------------------------------------------------------------------

void TVekBand::BandDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = false;
    if (!IsDesigning())
        return;
    TVekRptDsgn* designer = DesignerOf(this);
    if (!designer || !designer->VekDropOK(Source))
        return;
    Accept = true;
    TMessage move{WM_MOUSEMOVE, 0, MakeLParam(X, Y), 0};
    MouseMovement(move);
}

void TVekBand::BandDragDrop(TObject* Sender, TObject* Source, int X, int Y)
{
    if (!IsDesigning())
        return;
    if (TVekRptDsgn* designer = DesignerOf(this))
        designer->VekDroplabels(Source, Sender, X, Y);
}

// --- A copied text label -------------------------------------------------------------------------------

void TVekBand::ModifyLabel(TMessage& Message)
{
    // The label travels by number: one freed or moved meanwhile is not reached.
    TVekTextLabel* label = VekModifyLabelTarget(this, Message);
    if (!label)
        return;
    const String name = label->Name();
    if (name.empty())
        return;
    TClipboard* clipboard = Clipboard();
    if (!clipboard->HasFormat(CF_UNICODETEXT))
        return;
    TStringList lines;
    lines.SetText(clipboard->AsText());
    bool changed = false;
    for (int i = 0; i < lines.Count(); ++i)
        if (IsTextLabelLine(lines.Strings(i), name)) {
            lines.SetStrings(i, u"object " + name + u": TVekvarlabel");
            changed = true;
        }
    if (changed)
        clipboard->SetAsText(lines.Text());
}
