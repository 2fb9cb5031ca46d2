/*
 * Wraps a window around FEngine, which owns the document. Text comes in through Lines, SetText, a
 * stream or the EM_STREAMIN callback, and goes out as drawing in Paint or as answers in Dispatch.
 * The string list keeps no copy: it edits the engine's paragraphs in place. Changes of text end in
 * TextChanged, which asks for a repaint and sends the notification. The document must hold at
 * least one paragraph, because the line count looks at the last one.
 */
#include "platform/textctl/RichEdit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "platform/textctl/LentRecords.h"

namespace {

constexpr int kTwipsPerInch = 1440;

// Paragraphs of one plain run, for text put in through the string list.
TRtfParagraph PlainParagraph(StringView text)
{
    // Empty text gets no run at all, because GetCount recognises the empty last paragraph by its
    // missing runs.
    TRtfParagraph paragraph;
    if (!text.empty())
        paragraph.Runs.push_back(TRtfRun{TRtfCharFormat{}, String(text)});
    return paragraph;
}

}  // namespace

TRtfCharFormat CharFormatFromFont(TFont* font)
{
    TRtfCharFormat format;
    format.FaceName = font->Name();
    // The size may be negative or zero; its magnitude is taken, with 1 as the least, and doubled
    // into half points: 10 gives 20, and 0 gives 2.
    format.SizeHalfPoints = std::max(std::abs(font->Size()), 1) * 2;
    TFontStyles style = font->Style();
    format.Bold = style.Contains(fsBold);
    format.Italic = style.Contains(fsItalic);
    format.Underline = style.Contains(fsUnderline);
    format.StrikeOut = style.Contains(fsStrikeOut);
    format.Color = static_cast<COLORREF>(ColorToRGB(font->Color()));
    format.Charset = font->Charset();
    return format;
}

// --- TRichEditStrings -----------------------------------------------------------------------

void TRichEditStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

// An empty paragraph after the last mark is no line, as with any final line break.
int TRichEditStrings::GetCount() const
{
    const std::vector<TRtfParagraph>& paragraphs = FEdit.FEngine.Document().Paragraphs();
    int count = static_cast<int>(paragraphs.size());
    if (paragraphs.back().Runs.empty())
        --count;
    return count;
}

String TRichEditStrings::Get(int index) const
{
    CheckIndex(index);
    return FEdit.FEngine.Document().Paragraphs()[static_cast<size_t>(index)].Text();
}

void TRichEditStrings::Put(int index, const String& s)
{
    CheckIndex(index);
    TRtfParagraph& paragraph = FEdit.FEngine.MutableDocument().Paragraphs()[static_cast<size_t>(index)];
    // The new text is one run in the format of the old first run, or in the mark's format when the
    // paragraph was empty; formats of later runs are lost.
    TRtfCharFormat format = paragraph.Runs.empty() ? paragraph.MarkFormat : paragraph.Runs.front().Format;
    paragraph.Runs.clear();
    if (!s.empty())
        paragraph.Runs.push_back(TRtfRun{format, s});
    FEdit.TextChanged();
}

void TRichEditStrings::Insert(int index, const String& s)
{
    if (index < 0 || index > GetCount())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
    std::vector<TRtfParagraph>& paragraphs = FEdit.FEngine.MutableDocument().Paragraphs();
    // Appending must leave an empty paragraph behind the new line. With the single paragraph "a"
    // the count is 1; adding "b" at 1 first appends an empty paragraph, then inserts before it,
    // giving "a", "b", empty, and a count of 2. A document that already ends in an empty paragraph
    // needs no extra one.
    if (index == GetCount() && !paragraphs.back().Runs.empty())
        paragraphs.push_back(PlainParagraph(u""));  // the new line gets a mark in front
    paragraphs.insert(paragraphs.begin() + index, PlainParagraph(s));
    FEdit.TextChanged();
}

void TRichEditStrings::Delete(int index)
{
    CheckIndex(index);
    std::vector<TRtfParagraph>& paragraphs = FEdit.FEngine.MutableDocument().Paragraphs();
    paragraphs.erase(paragraphs.begin() + index);
    // Deleting the last remaining paragraph puts an empty one in its place, so that back() stays
    // valid and the count becomes 0.
    if (paragraphs.empty())
        paragraphs.emplace_back();
    FEdit.TextChanged();
}

void TRichEditStrings::Clear()
{
    FEdit.FEngine.Clear();
    FEdit.TextChanged();
}

// Every line gets a break after it, the last one too, even when the document has no final mark
// there.
String TRichEditStrings::GetTextStr() const
{
    String text;
    for (int i = 0; i < GetCount(); ++i) {
        text += Get(i);
        text += sLineBreak;
    }
    return text;
}

void TRichEditStrings::SetTextStr(StringView text)
{
    FEdit.FEngine.LoadPlainText(text);
    FEdit.TextChanged();
}

void TRichEditStrings::LoadFromStream(TStream& stream)
{
    if (FEdit.FPlainText) {
        TStrings::LoadFromStream(stream);
        return;
    }
    FEdit.LoadFromStream(stream);
}

void TRichEditStrings::LoadFromStream(TStream& stream, TTextEncoding encoding)
{
    if (FEdit.FPlainText) {
        TStrings::LoadFromStream(stream, encoding);
        return;
    }
    // The encoding matters just for plain text; here the engine gets the raw bytes.
    FEdit.LoadFromStream(stream);
}

// --- TRichEdit --------------------------------------------------------------------------------

TClass TRichEdit::StaticClass()
{
    return DefineClass<TRichEdit, TCustomEdit>(u"TRichEdit", [](TPropertyBuilder<TRichEdit>& p) {
        p.Strings(u"Lines", &TRichEdit::Lines);
        p.Boolean(u"PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(false);
    });
}

TRichEdit::TRichEdit(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<TRichEditStrings>(*this))
{
    SetBounds(0, 0, 185, 89);
    // The default format is set here so that text has a usable font before any font change message
    // arrives.
    FEngine.SetDefaultFormat(CharFormatFromFont(Font()));
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetLines(TStrings* value)
{
    if (value)
        FLines->Assign(*value);
}

void TRichEdit::SetDefAttributes(TFont* font)
{
    // A null font leaves the format as it was. A later CM_FONTCHANGED replaces what is set here
    // with the control's own font.
    if (font)
        FEngine.SetDefaultFormat(CharFormatFromFont(font));
    Invalidate();
}

void TRichEdit::LoadFromStream(TStream& stream)
{
    std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
    try {
        FEngine.Load(bytes.data(), bytes.size());
    } catch (...) {
        // A failed load has already emptied the document, so the change is announced before the
        // exception goes on to the caller.
        TextChanged();
        throw;
    }
    TextChanged();
}

String TRichEdit::GetText() const { return FEngine.Document().Text(); }

void TRichEdit::SetText(const String& value)
{
    // Setting the text it already has keeps the character formats, which loading as plain text
    // would drop, and sends no notification.
    if (value == GetText())
        return;
    FEngine.LoadPlainText(value);
    TextChanged();
}

void TRichEdit::TextChanged()
{
    Invalidate();
    Perform(CM_TEXTCHANGED);
}

LRESULT TRichEdit::StreamIn(UINT format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    const TRtfLimits limits;
    std::vector<uint8_t> bytes;
    BYTE buffer[4096];
    for (;;) {
        LONG transferred = 0;
        DWORD error = stream->pfnCallback(stream->dwCookie, buffer, static_cast<LONG>(sizeof buffer), &transferred);
        // An error ends the reading but not the load: bytes received before it are still put into
        // the document, and the caller learns of the error from dwError.
        if (error != 0) {
            stream->dwError = error;
            break;
        }
        if (transferred <= 0)
            break;
        // The callback's count is capped at the buffer's size, so the copy below cannot read past
        // the buffer.
        transferred = std::min<LONG>(transferred, static_cast<LONG>(sizeof buffer));
        // Checked before appending, so bytes never grows beyond the limit. A stream that is too
        // long is turned down whole: the old document stays and no change is announced.
        if (bytes.size() + static_cast<size_t>(transferred) > limits.MaxBytes) {
            stream->dwError = static_cast<DWORD>(-1);
            return 0;
        }
        bytes.insert(bytes.end(), buffer, buffer + transferred);
    }
    try {
        // SF_RTF is tested first and wins when SF_UNICODE is set as well.
        if (format & SF_RTF) {
            FEngine.Load(bytes.data(), bytes.size());
        } else if (format & SF_UNICODE) {
            String text;
            // Pairs of bytes are joined low byte first, so 41 00 becomes U+0041; an odd byte at
            // the end is dropped.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                text.push_back(static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8)));
            FEngine.LoadPlainText(text);
        } else {
            FEngine.LoadPlainText(
                AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        }
    } catch (const Exception&) {
        // A failure while loading becomes an error code in the record, and the document is left
        // empty; the change is still announced below.
        stream->dwError = static_cast<DWORD>(-1);
        FEngine.Clear();
    }
    TextChanged();
    return FEngine.TextLength();
}

void TRichEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case EM_FORMATRANGE:
        // Without a record the message clears the format cache; a record is
        // read only while its sender lends it.
        if (message.LParam == 0) {
            FEngine.ClearFormatCache();
            message.Result = 0;
        } else if (auto* range = static_cast<FORMATRANGE*>(
                       FindLentRecord(static_cast<uintptr_t>(message.LParam), TLentKind::FormatRange))) {
            message.Result = FEngine.FormatRange(*range, message.WParam != 0);
        } else {
            message.Result = 0;
        }
        return;
    case EM_GETTEXTLENGTHEX: {
        auto* request = static_cast<GETTEXTLENGTHEX*>(FindLentRecord(message.WParam, TLentKind::TextLengthRequest));
        message.Result = FEngine.TextLength(request ? request->flags : GTL_DEFAULT);
        return;
    }
    case EM_STREAMIN:
        message.Result = StreamIn(
            static_cast<UINT>(message.WParam),
            static_cast<EDITSTREAM*>(FindLentRecord(static_cast<uintptr_t>(message.LParam), TLentKind::EditStream)));
        return;
    case EM_EXLIMITTEXT:
        message.Result = 0;
        return;
    default:
        break;
    }
    // The inherited handling runs first, so Font() is read after the base class has dealt with the
    // message.
    TCustomEdit::Dispatch(message);
    if (message.Msg == CM_FONTCHANGED)
        FEngine.SetDefaultFormat(CharFormatFromFont(Font()));
}

void TRichEdit::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    HDC dc = canvas->Handle();
    int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    int dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    // One device context serves for measuring and drawing, so lines break by the widths they are
    // drawn with. The client rectangle is converted to twips: 185 pixels at 96 dpi become 185 *
    // 1440 / 96 = 2775.
    FORMATRANGE range;
    range.hdc = dc;
    range.hdcTarget = dc;
    range.rc = RECT{MulDiv(r.left, kTwipsPerInch, dpiX), MulDiv(r.top, kTwipsPerInch, dpiY),
                    MulDiv(r.right, kTwipsPerInch, dpiX), MulDiv(r.bottom, kTwipsPerInch, dpiY)};
    range.rcPage = range.rc;
    range.chrg = CHARRANGE{0, -1};
    FEngine.FormatRange(range, true);
    // Without this the fonts made for the paint would stay allocated until the next clearing or
    // the engine's destruction.
    FEngine.ClearFormatCache();
}
