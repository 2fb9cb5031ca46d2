/*
 * Lays out text from a stream by loading it into a hidden word-wrapping memo and reading back the
 * lines the memo made. UpdateMemo sets font, width and resolution on the form and memo, then
 * collects the lines and their paragraph ends; Print sends a range of them to PrintLine, which has
 * ParseString split a line at its tabs. GForm and GMemo serve all TKivMemo objects, so they hold
 * the font and text of the latest layout. PrintLine, ParseString and GetPrintHeight build on an
 * earlier UpdateMemo, while Print runs it itself.
 */
#include "output/KivMemoU.h"

#include <algorithm>
#include <cstdlib>

#include "output/KivOut.h"
#include "output/KivStartup.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numbers.h"
#include "platform/textctl/WordWrapMemo.h"

TForm* GForm = nullptr;
TWordWrapMemo* GMemo = nullptr;

namespace {

constexpr uint16_t kTextAlignLeft = 0;
constexpr uint16_t kTextAlignRight = 2;
constexpr uint16_t kTextAlignCenter = 6;

// Target takes Source with Source's point size applied at PixelsPerInch, so
// that its pixel height is the one for that resolution.
void AssignFontAt(TFont* Target, TFont* Source, int PixelsPerInch)
{
    // The size in points is read before Assign and set after the resolution, because the pixel
    // height depends on both: 12 points at 600 pixels per inch make 12 * 600 / 72 = 100 pixels.
    int size = Source->Size();
    Target->Assign(Source);
    Target->SetPixelsPerInch(PixelsPerInch);
    Target->SetSize(size);
}

}  // namespace

void KivMemoStartup()
{
    if (GForm)
        return;
    GForm = new TForm(nullptr);
    GForm->SetName(u"KIV_Invisible_Form");
    GForm->SetVisible(false);
    GForm->SetBounds(0, 0, 1000, 1000);
    GMemo = new TWordWrapMemo(GForm);
    GMemo->SetParent(GForm);
    GMemo->SetBorderStyle(bsNone);
    GMemo->SetVisible(false);
}

void KivMemoShutdown()
{
    // The memo goes before the form that is its owner and parent. Both globals are cleared before
    // Free, so code running during it cannot reach a dying object, and a later KivMemoStartup
    // builds a new pair.
    if (GMemo) {
        TWordWrapMemo* memo = GMemo;
        GMemo = nullptr;
        memo->Free();
    }
    if (GForm) {
        TForm* form = GForm;
        GForm = nullptr;
        form->Free();
    }
}

// --- TKivMemo ---------------------------------------------------------------------------------

TKivMemo::TKivMemo()
    : FPixelsPerInch(Screen()->PixelsPerInch()),
      FFont(std::make_unique<TFont>()),
      FWidth(FPixelsPerInch),
      FMemoStrings(std::make_unique<TStringList>()),
      FMemoStream(std::make_unique<TMemoryStream>())
{
    KivOutputStartup();
    KivMemoStartup();
}

TKivMemo::~TKivMemo() = default;

void TKivMemo::SetFont(TFont* Value)
{
    if (Value)
        FFont->Assign(Value);
}

void TKivMemo::SetMemoStream(TStream* Value)
{
    if (Value == FMemoStream.get())
        return;
    if (Value)
        FMemoStream->LoadFromStream(*Value);
    else
        FMemoStream->Clear();
}

// Measures in the font UpdateMemo last put on the shared canvas, so lay this object out before
// measuring with it.
int TKivMemo::TextWidth(const String& Text) const { return GForm->Canvas()->TextWidth(Text); }

void TKivMemo::UpdateMemo()
{
    KivMemoStartup();
    FMemoStrings->Clear();
    FMemoLines = 0;

    GForm->SetPixelsPerInch(FPixelsPerInch);
    AssignFontAt(GForm->Font(), FFont.get(), FPixelsPerInch);
    TCanvas* canvas = GForm->Canvas();
    AssignFontAt(canvas->Font(), FFont.get(), FPixelsPerInch);

    TEXTMETRICW metrics{};
    // GetTextMetricsW goes past the canvas to the raw context, so the context must exist and have
    // the new font selected first.
    canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    GetTextMetricsW(canvas->Handle(), &metrics);
    FLineHeight = MulDiv(std::abs(metrics.tmHeight), FWrapHeightPercent, 100);

    AssignFontAt(GMemo->Font(), FFont.get(), FPixelsPerInch);
    // Wrapping stays on even when FWrapText is false; that flag only cuts FMemoLines to 1 below.
    GMemo->SetWordWrap(true);
    GMemo->SetBounds(GMemo->Left(), GMemo->Top(), std::max(FWidth, 0), std::abs(FLineHeight * 20));

    // This puts single paragraphs into the memo to count their lines, so it must follow the font
    // and width settings and come before the whole text is loaded.
    FindCarriageReturns();

    FMemoStream->SetPosition(0);
    GMemo->Lines()->LoadFromStream(*FMemoStream);
    std::vector<String> lines;
    lines.reserve(static_cast<size_t>(GMemo->Lines()->Count()));
    for (int i = 0; i < GMemo->Lines()->Count(); ++i)
        lines.push_back(GMemo->Lines()->Strings(i));

    if (FSuppressBlankLines) {
        for (size_t i = 0; i < lines.size();) {
            if (lines[i].empty()) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                AdjustCarriageReturns(static_cast<int32_t>(i));
            } else {
                ++i;
            }
        }
    }
    if (FSuppressWhiteSpace) {
        while (!lines.empty() && lines.front().empty()) {
            lines.erase(lines.begin());
            AdjustCarriageReturns(0);
        }
        while (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
            // The mark of the line that is last now, not the deleted one's own.
            AdjustCarriageReturns(static_cast<int32_t>(lines.size()) - 1);
        }
    }

    FMemoLines = static_cast<int32_t>(lines.size());
    if (FMemoLines > 0 && !FWrapText)
        FMemoLines = 1;
    FMemoStrings->BeginUpdate();
    for (const String& line : lines)
        FMemoStrings->Add(line);
    FMemoStrings->EndUpdate();
}

void TKivMemo::AdjustCarriageReturns(int32_t a)
{
    auto first = std::lower_bound(FCarriageReturnList.begin(), FCarriageReturnList.end(), a);
    if (first != FCarriageReturnList.end() && *first == a)
        first = FCarriageReturnList.erase(first);
    for (auto it = first; it != FCarriageReturnList.end(); ++it)
        --*it;
}

String TKivMemo::DecodedText() const
{
    FMemoStream->SetPosition(0);
    GMemo->Lines()->LoadFromStream(*FMemoStream);
    return GMemo->GetText();
}

// Paragraphs are the text between line feeds of the decoded text, so a
// byte-order mark and two-byte characters keep every paragraph whole; each
// is wrapped on its own, as the whole text wraps it.
void TKivMemo::FindCarriageReturns()
{
    FCarriageReturnList.clear();
    if (FMemoAlignment != maJustify)
        return;
    KivMemoStartup();
    const String text = DecodedText();
    // Lines taken by the paragraphs so far. Paragraphs that wrap to 3, 1 and 2 lines give the
    // marks 2, 3 and 5.
    int32_t total = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t feed = text.find(u'\n', start);
        size_t end = feed == String::npos ? text.size() : feed + 1;
        GMemo->SetText(text.substr(start, end - start));
        int32_t n = GMemo->Lines()->Count();
        if (n > 0) {
            FCarriageReturnList.push_back(total + n - 1);
            total += n;
        }
        start = end;
    }
}

void TKivMemo::ClearParts() { FParts.clear(); }

void TKivMemo::ParseString(const String& S)
{
    // Half an inch between tab stops; a resolution below 2 still gets stops.
    const int stop = std::max(FPixelsPerInch / 2, 1);
    KivMemoStartup();
    ClearParts();
    String current;
    int x = 0;
    auto closePart = [&] {
        auto part = std::make_unique<TKivTabStringPos>();
        part->Text = current;
        part->Pos = x;
        part->Width = TextWidth(current);
        FParts.push_back(std::move(part));
        current.clear();
    };
    for (WideChar c : S) {
        if (c == u'\t') {
            closePart();
            const TKivTabStringPos& part = *FParts.back();
            // Moves to the first stop beyond the part's end. With stops 300 pixels apart, a part
            // ending at 350 sends the next one to 600, and so does a part ending exactly at 300.
            x = stop * ((x + part.Width) / stop + 1);
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        closePart();
    // A line that ends in a tab has no part after it, so its length stops at the last text and not
    // at the next tab stop.
    FTextLen = FParts.empty() ? 0 : FParts.back()->Pos + FParts.back()->Width;
}

void TKivMemo::Print(TKivCanvas* KivCanvas, int x, int y)
{
    UpdateMemo();
    KivCanvas->SetFont(FFont.get());
    if (FMemoLines <= 0)
        return;
    const int32_t b = std::max(FRangeBegin, 0);
    const int32_t e = (FRangeEnd < 0 || FRangeEnd >= FMemoLines) ? FMemoLines - 1 : FRangeEnd;
    for (int32_t i = b; i <= e; ++i) {
        TRect rect = Bounds(x, y + (i - b) * FLineHeight, FWidth, FLineHeight);
        PrintLine(KivCanvas, FMemoStrings->Strings(i), rect, i);
    }
}

void TKivMemo::PrintLine(TKivCanvas* KivCanvas, const String& Text, const TRect& Rect, int Spot)
{
    bool justified = FMemoAlignment == maJustify;
    if (justified && !FCarriageReturnList.empty()) {
        // The last line is tested before the marks, so FJustifyLastLine decides for it even when
        // it also ends a paragraph.
        if (Spot == FMemoLines - 1)
            justified = FJustifyLastLine;
        else if (std::find(FCarriageReturnList.begin(), FCarriageReturnList.end(), Spot) != FCarriageReturnList.end())
            justified = false;
    }

    KivCanvas->SetFont(FFont.get());
    const uint16_t align = FMemoAlignment == maCenter  ? kTextAlignCenter
                           : FMemoAlignment == maRight ? kTextAlignRight
                                                       : kTextAlignLeft;
    KivCanvas->SetTextAlign(align);

    ParseString(Text);
    const int free = FWidth - FTextLen;
    for (size_t i = 0; i < FParts.size(); ++i) {
        const TKivTabStringPos& part = *FParts[i];
        const int w = part.Width;
        TRect r = Rect;
        int X = 0;
        switch (FMemoAlignment) {
        case maCenter:
            // X is the middle of the part here, to match centred alignment. One part 200 wide in a
            // width of 600 leaves 400 free, so X is 100 + 200 = 300 from the left edge.
            X = Rect.left + part.Pos + w / 2 + free / 2;
            r.right = X + w / 2;
            break;
        case maRight:
            X = Rect.left + part.Pos + w + free;
            r.right = X;
            break;
        default:
            X = Rect.left + part.Pos;
            r.right = X + w;
            break;
        }
        // Centred text is drawn from its left end and leaves the context
        // left-aligned, which would put every later part of the line off
        // its centre.
        if (FMemoAlignment == maCenter && i > 0)
            KivCanvas->SetTextAlign(align);
        if (FTextDriverCompatibility) {
            KivCanvas->Textout(X, Rect.top, part.Text);
        } else if (justified && i + 1 == FParts.size()) {
            // Only the last part of a justified line gets the full Rect and a false EndParagraph;
            // parts before a tab keep their own extent, so the stops after them still hold.
            KivCanvas->TextJustify(Rect, X, Rect.top, part.Text, false, Rect);
        } else {
            KivCanvas->TextJustify(r, X, Rect.top, part.Text, true, Rect);
        }
    }
}

int32_t TKivMemo::GetPrintHeight() const
{
    const int32_t b = std::max(FRangeBegin, 0);
    // Uses the counts of the last layout. With 5 lines of 20 pixels and a begin of 1, an open end
    // gives 20 * 4 = 80, and an end of 2 gives 20 * 2 = 40.
    if (FRangeEnd < 0 || FRangeEnd >= FMemoLines)
        return FLineHeight * (FMemoLines - b);
    return FLineHeight * (FRangeEnd - b + 1);
}
