// What the report does only in the form designer: it makes its first page,
// minimizes to a small box and back, and refuses to be copied as text.
#include "platform/controls/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace {

constexpr int kMinimizedWidth = 82;
constexpr int kMinimizedHeight = 44;

// The clipboard's text as lines; nothing when it holds none. (Opening the
// clipboard is for writing to it: it empties it.)
void ClipboardLines(TStringList& lines)
{
    TClipboard* clipboard = Clipboard();
    if (clipboard->HasFormat(CF_UNICODETEXT))
        lines.SetText(clipboard->AsText());
}

}  // namespace

void TVekReport::VekCreatePage()
{
    if (!FPages || FPages->empty())
        ToolAddPage(this);
}

void TVekReport::ToolAddPage(TObject* Sender)
{
    auto* page = new TVekGrouppage(Owner());
    try {
        page->SetParent(this);
        if (!VekAutoSetComponentName(page, u"ReportPage", false))
            throw Exception(u"The new group page of " + Name() + u" could not be given a name.");
        page->SetCaption(u" ");
        page->SetOrder(FPages ? static_cast<int>(FPages->size()) : 0);
    } catch (...) {
        // A page that could not be made whole does not stay behind half made.
        page->SetAllowDelete(true);
        page->Free();
        throw;
    }
}

void TVekReport::SetMinimized(bool Value)
{
    // A second minimize would keep the small box as the size to restore.
    if (FMinimized == Value)
        return;
    FMinimized = Value;
    if (IsLoading() || ComponentState().Contains(csReading))
        return;
    if (FRepDesign)
        FRepDesign->SetMinMax();
    if (Value) {
        FSLeft = Left();
        FSTop = Top();
        FSWidth = Width();
        FSHeight = Height();
        FSAlign = Align();
        // Any re-placing while minimized moves the box's own place.
        const int left = FMLeft, top = FMTop;
        SetAlign(alNone);
        SetBounds(left, top, kMinimizedWidth, kMinimizedHeight);
        HorzScrollBar()->SetVisible(false);
        VertScrollBar()->SetVisible(false);
        PositionButtons();
    } else {
        const TAlign align = FSAlign;
        SetBounds(FSLeft, FSTop, FSWidth, FSHeight);
        SetAlign(align);
        HorzScrollBar()->SetVisible(false);
        VertScrollBar()->SetVisible(false);
    }
    if (FPage)
        FPage->DesignerModified();
    PositionButtons();
}

void TVekReport::NoCopyReport()
{
    TStringList lines;
    ClipboardLines(lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const String& line = lines.Strings(i);
        const bool reportLine = line.find(u": TVekReport") != String::npos && line.find(u"object") != String::npos;
        if (reportLine && line.find(u": TVekReportButton") == String::npos) {
            Clipboard()->Clear();
            throw Exception(u"You cannot copy a report.");
        }
    }
}
