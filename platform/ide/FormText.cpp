/*
 * Finds where objects and identifier-valued properties stand in form text, in one left-to-right
 * pass that builds no component. THeaderScanner's main loop steps over one token at a time and
 * keeps three things between tokens: the kind of the token before, the bracket depth and the stack
 * of objects still open. Together they tell a word that starts a header or a property from the
 * same word inside a value. ScanFormText checks the length and runs one scanner; FormClassName
 * uses TFormParser instead and reads the first header alone. FormBytesToText turns a file's bytes
 * into the text the others take.
 */
#include "platform/ide/FormText.h"

#include "platform/classes/FormParser.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

// ASCII letters and the underscore only; Scan steps over any other letter as a single symbol.
bool IsIdentStart(WideChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsIdentChar(WideChar c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
bool IsSpace(WideChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }
bool IsDigit(WideChar c) { return c >= u'0' && c <= u'9'; }

bool IsHeaderKeyword(StringView word)
{
    return SameText(word, u"object") || SameText(word, u"inherited") || SameText(word, u"inline");
}

class THeaderScanner {
public:
    explicit THeaderScanner(StringView text) : FText(text) {}

    TFormOutline Scan()
    {
        TFormOutline outline;
        std::vector<TFormObjectHeader>& headers = outline.Headers;
        while (FPos < FText.size()) {
            WideChar c = FText[FPos];
            if (IsSpace(c)) {
                ++FPos;
            } else if (c == u'\'') {
                SkipString();
                FPrev = Value;
            } else if (c == u'#') {
                // A character code, as in #13 or #$D: the $ is stepped over, then IsIdentChar
                // takes the digits, hex letters included.
                ++FPos;
                if (FPos < FText.size() && FText[FPos] == u'$')
                    ++FPos;
                while (FPos < FText.size() && IsIdentChar(FText[FPos]))
                    ++FPos;
                FPrev = Value;
            } else if (c == u'{') {
                while (FPos < FText.size() && FText[FPos] != u'}')
                    ++FPos;
                ++FPos;
                FPrev = Value;
            } else if (IsIdentStart(c)) {
                size_t start = FPos;
                // A word counts as a keyword or a property name only outside brackets and not
                // right after "=" or ".". Inside "<item ... end>" the depth is 1, so the item's
                // end closes no object.
                bool atName = FDepth == 0 && FPrev != Equals && FPrev != Dot;
                String word = Ident();
                if (atName && IsHeaderKeyword(word)) {
                    TFormObjectHeader header;
                    // ReadHeaderRest moves FPos back when it fails, so inside an object a property
                    // called Inline, as in "Inline = True", goes on to ReadProperty below.
                    if (ReadHeaderRest(start, word, header)) {
                        // An index rather than a pointer, because headers may reallocate as it
                        // grows. It is the index the next line fills, so the two pushes must stay
                        // in this order.
                        FOpen.push_back(headers.size());
                        headers.push_back(std::move(header));
                        FPrev = Value;
                        continue;
                    }
                }
                if (atName && SameText(word, u"end")) {
                    // An end with no object open is ignored.
                    if (!FOpen.empty())
                        FOpen.pop_back();
                } else if (atName && !FOpen.empty()) {
                    ReadProperty(start, word, outline);
                    // ReadProperty has set FPrev itself, to Equals when it leaves the value to
                    // this loop, so the assignment below must be skipped.
                    continue;
                }
                FPrev = Value;
            } else if (IsDigit(c) || c == u'$' || ((c == u'-' || c == u'+') && FPos + 1 < FText.size())) {
                ++FPos;
                // A number is taken whole, with its letters and a sign after e: 1.5E-3 is one
                // token, and its E is not met as a word that could name a property.
                while (FPos < FText.size() &&
                       (IsIdentChar(FText[FPos]) || FText[FPos] == u'.' ||
                        ((FText[FPos] == u'-' || FText[FPos] == u'+') &&
                         (FText[FPos - 1] == u'e' || FText[FPos - 1] == u'E'))))
                    ++FPos;
                FPrev = Value;
            } else {
                ++FPos;
                // A closing bracket too many leaves the depth at 0, so names after it are still
                // recognized.
                if (c == u'(' || c == u'[' || c == u'<')
                    ++FDepth;
                else if ((c == u')' || c == u']' || c == u'>') && FDepth > 0)
                    --FDepth;
                FPrev = c == u'=' ? Equals : c == u'.' ? Dot : Value;
            }
        }
        return outline;
    }

private:
    enum TPrev { None, Equals, Dot, Value };

    String Ident()
    {
        size_t start = FPos;
        while (FPos < FText.size() && IsIdentChar(FText[FPos]))
            ++FPos;
        return String(FText.substr(start, FPos - start));
    }

    void SkipSpace()
    {
        while (FPos < FText.size() && IsSpace(FText[FPos]))
            ++FPos;
    }

    void SkipString()
    {
        ++FPos;
        while (FPos < FText.size()) {
            if (FText[FPos] == u'\'') {
                // A doubled quote is one quote inside the string, so 'It''s' is skipped as a
                // whole. An unclosed string runs to the end of the text.
                if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                    FPos += 2;
                    continue;
                }
                ++FPos;
                return;
            }
            ++FPos;
        }
    }

    // After the keyword: "Name: TClass" or "TClass"; anything else is not a header.
    bool ReadHeaderRest(size_t keywordStart, const String& keyword, TFormObjectHeader& header)
    {
        size_t afterKeyword = FPos;
        SkipSpace();
        if (FPos >= FText.size() || !IsIdentStart(FText[FPos])) {
            FPos = afterKeyword;
            return false;
        }
        header.KeywordStart = keywordStart;
        header.KeywordLength = keyword.size();
        header.Keyword = keyword;
        size_t firstStart = FPos;
        String first = Ident();
        size_t afterFirst = FPos;
        SkipSpace();
        if (FPos < FText.size() && FText[FPos] == u':') {
            ++FPos;
            SkipSpace();
            if (FPos < FText.size() && IsIdentStart(FText[FPos])) {
                header.NameStart = firstStart;
                header.NameLength = first.size();
                header.Name = first;
                header.ClassName = Ident();
                return true;
            }
        }
        // No class follows a ":", so the first word is the class: "object TPanel" gives ClassName
        // TPanel and NameLength 0, with NameStart at the class name. FPos returns to just after
        // that word and the main loop reads on from there.
        FPos = afterFirst;
        header.NameStart = firstStart;
        header.ClassName = first;
        return true;
    }

    // At a property's name: its dotted path, "=", and an identifier value
    // when it has one; other values are left to the main loop.
    void ReadProperty(size_t start, const String& first, TFormOutline& outline)
    {
        String path = first;
        FPrev = Value;
        for (;;) {
            size_t save = FPos;
            SkipSpace();
            // Spaces may stand before the dot, but an identifier must follow it directly.
            if (FPos + 1 < FText.size() && FText[FPos] == u'.' && IsIdentStart(FText[FPos + 1])) {
                ++FPos;
                path += u"." + Ident();
                continue;
            }
            FPos = save;
            break;
        }
        SkipSpace();
        if (FPos >= FText.size() || FText[FPos] != u'=')
            return;
        ++FPos;
        FPrev = Equals;
        SkipSpace();
        // A string, a number or a bracketed value is left to the main loop with FPrev at Equals,
        // and nothing is recorded for it.
        if (FPos >= FText.size() || !IsIdentStart(FText[FPos]))
            return;
        String value = Ident();
        while (FPos + 1 < FText.size() && FText[FPos] == u'.' && IsIdentStart(FText[FPos + 1])) {
            ++FPos;
            value += u"." + Ident();
        }
        // The range runs from the name through the value: "Next = Band2" at position 0 gives Start
        // 0 and End 12. FOpen cannot be empty here, since Scan tests it before the call.
        outline.IdentValues.push_back(TFormIdentValue{FOpen.back(), path, start, FPos, value});
        FPrev = Value;
    }

    StringView FText;
    std::vector<size_t> FOpen;  // headers of the objects not yet closed
    size_t FPos = 0;
    int FDepth = 0;
    TPrev FPrev = None;
};

}  // namespace

TFormOutline ScanFormText(StringView text)
{
    if (text.size() > TFormParser::MaxTextLength)
        throw EReadError("Form text too large");
    return THeaderScanner(text).Scan();
}

std::vector<TFormObjectHeader> FindObjectHeaders(StringView text) { return ScanFormText(text).Headers; }

String FormClassName(StringView text)
{
    TFormParser parser(text);
    bool header = parser.IsSymbol(u"object") || parser.IsSymbol(u"inherited") || parser.IsSymbol(u"inline");
    if (!header || parser.Peek().Kind != TFormToken::Symbol)
        throw EReadError(u"'object' expected on line " + IntToStr(parser.Line()));
    parser.Next();
    // Kept in its own String because Next moves on from this token. Both "object Form1: TForm1"
    // and "object TForm1" answer TForm1.
    String first = parser.Token().Text;
    parser.Next();
    if (!parser.IsChar(u':'))
        return first;
    parser.Next();
    if (parser.Token().Kind != TFormToken::Symbol)
        throw EReadError(u"Class name expected on line " + IntToStr(parser.Line()));
    return parser.Token().Text;
}

String FormBytesToText(const std::vector<uint8_t>& bytes)
{
    // Counted in bytes, two for each UTF-16 unit. ASCII text of up to twice the limit passes here
    // and is refused only by ScanFormText.
    if (bytes.size() > TFormParser::MaxTextLength * 2)
        throw EReadError("Form text too large");
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bool little = bytes[0] == 0xFF;
        String text;
        text.reserve(bytes.size() / 2);
        // Starts past the mark and joins byte pairs: FF FE 41 00 gives 0x41, and so does FE FF 00
        // 41. An odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += little ? static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8))
                           : static_cast<WideChar>((bytes[i] << 8) | bytes[i + 1]);
        return text;
    }
    // Without a UTF-16 mark the bytes are taken as UTF-8. The size is tested first, so short or
    // empty input is not read past its end.
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
}
