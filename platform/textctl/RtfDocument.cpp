/*
 * Builds and measures a document of paragraphs made of formatted runs. A reader calls AddText for
 * the text of the open paragraph, EndParagraph at a mark and FinishLast at the end, and these work
 * on the last paragraph in the list. Positions count one per character and one per mark between
 * paragraphs.
 */
#include "platform/textctl/RtfDocument.h"

// A bit set in Mask wins even when its value is false: a run with cfBold set and Bold false turns
// off a bold base.
TRtfCharFormat TRtfCharFormat::Over(const TRtfCharFormat& base) const
{
    TRtfCharFormat result = base;
    if (Has(cfFace)) {
        result.FaceName = FaceName;
        result.Charset = Charset;
    }
    if (Has(cfSize))
        result.SizeHalfPoints = SizeHalfPoints;
    if (Has(cfBold))
        result.Bold = Bold;
    if (Has(cfItalic))
        result.Italic = Italic;
    if (Has(cfUnderline))
        result.Underline = Underline;
    if (Has(cfStrikeOut))
        result.StrikeOut = StrikeOut;
    if (Has(cfColor))
        result.Color = Color;
    if (Has(cfHighlight))
        result.Highlight = Highlight;
    result.Mask = base.Mask | Mask;
    return result;
}

int TRtfParagraph::Length() const
{
    size_t length = 0;
    for (const TRtfRun& run : Runs)
        length += run.Text.size();
    return static_cast<int>(length);
}

String TRtfParagraph::Text() const
{
    String text;
    for (const TRtfRun& run : Runs)
        text += run.Text;
    return text;
}

TRtfDocument::TRtfDocument() { Clear(); }

void TRtfDocument::Clear()
{
    FParagraphs.clear();
    // AddText and FinishLast call back(), so the list must not be left empty.
    FParagraphs.emplace_back();
}

int TRtfDocument::TextLength() const
{
    // Two paragraphs of 2 and 1 characters have one mark between them: 1 + 2 + 1 = 4.
    int64_t length = static_cast<int64_t>(FParagraphs.size()) - 1;
    for (const TRtfParagraph& paragraph : FParagraphs)
        length += paragraph.Length();
    return static_cast<int>(length);
}

String TRtfDocument::Text() const
{
    String text;
    for (size_t i = 0; i < FParagraphs.size(); ++i) {
        if (i > 0)
            text += kParagraphMark;
        text += FParagraphs[i].Text();
    }
    return text;
}

std::vector<int> TRtfDocument::ParagraphStarts() const
{
    std::vector<int> starts;
    starts.reserve(FParagraphs.size());
    int position = 0;
    for (const TRtfParagraph& paragraph : FParagraphs) {
        // Lengths 2, 0 and 3 give starts 0, 3 and 4.
        starts.push_back(position);
        position += paragraph.Length() + 1;
    }
    return starts;
}

void TRtfDocument::AddText(const TRtfCharFormat& format, StringView text)
{
    if (text.empty())
        return;
    std::vector<TRtfRun>& runs = FParagraphs.back().Runs;
    // Text can arrive one character at a time; joining equal formats keeps it in one run.
    if (!runs.empty() && runs.back().Format == format)
        runs.back().Text += text;
    else
        runs.push_back(TRtfRun{format, String(text)});
}

void TRtfDocument::EndParagraph(const TRtfParaFormat& format, const TRtfCharFormat& markFormat, bool pageBreak)
{
    // The formats belong to the paragraph being closed, so this precedes adding the new one.
    FinishLast(format, markFormat);
    FParagraphs.emplace_back();
    FParagraphs.back().PageBreakBefore = pageBreak;
}

void TRtfDocument::FinishLast(const TRtfParaFormat& format, const TRtfCharFormat& markFormat)
{
    FParagraphs.back().Format = format;
    FParagraphs.back().MarkFormat = markFormat;
}
