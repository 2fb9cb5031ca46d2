/*
 * Turns a block of bytes into a TRtfDocument, as rich text or as plain text. ReadRichText finds
 * the encoding and hands the text to TRtfParser or ReadPlainText; IsRichText makes the same choice
 * without building a document. The parser makes one pass: braces save and restore a group state on
 * a stack, control words change that state or add characters, and Character sends them to the
 * document, the font table or the colour table as the group's destination says. Fonts, colours,
 * the code page and the default font belong to the parser, so they outlast the group that set
 * them.
 */
#include "platform/textctl/RtfReader.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace {

// 1440 * 22 = 31680. Indents and line spacing are clamped to this on either side of zero,
// paragraph spacing and tab stops to 0 and up.
constexpr int kMaxLength = 1440 * 22;  // twips: 22 inches, beyond any page
constexpr int kMaxFaceName = 64;
constexpr size_t kMaxControlWord = 32;  // letters, as rich text defines it

// The destinations whose text is not document text. Field results, the
// shown text of a field, stay in; field instructions are ignorable ones.
constexpr std::string_view kSkippedDestinations[] = {
    "stylesheet",   "info",
    "pict",         "object",
    "header",       "headerl",
    "headerr",      "headerf",
    "footer",       "footerl",
    "footerr",      "footerf",
    "footnote",     "filetbl",
    "listtable",    "listoverridetable",
    "revtbl",       "xe",
    "tc",           "txe",
    "rxe",          "shp",
    "shpinst",      "nonshppict",
    "themedata",    "colorschememapping",
    "latentstyles", "datastore",
    "fldinst",      "datafield",
    "objdata",      "result",
    "bkmkstart",    "bkmkend",
    "template",     "private",
    "userprops",    "pgdsctbl",
    "rsidtbl",      "generator",
    "mmathPr",      "background",
    "annotation",   "atnid",
    "atnauthor",    "atrfstart",
    "atrfend",      "comment",
    "do",           "fchars",
    "lchars",
};

// The match is on the whole word and its case: mmathPr is found, mmathpr is not.
bool IsSkippedDestination(std::string_view word)
{
    return std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
           std::end(kSkippedDestinations);
}

// Where Character sends what it is given. A group that has become Skip stays so until it closes,
// because ControlWordNow returns at once for it.
enum class TDestination { Text, Skip, FontTable, ColorTable };

// What an opening brace saves and the closing one brings back. A new group starts as a copy of the
// one around it, so a format set inside it ends with it, and the inner groups of a font table are
// still FontTable.
struct TGroupState {
    TDestination Destination = TDestination::Text;
    TRtfCharFormat Char;
    TRtfParaFormat Para;
    int UnicodeSkip = 1;  // \ucN: fallback characters after each \uN
};

struct TFontEntry {
    String Name;
    BYTE Charset = 0;
};

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Answers -1 for a character that is not a hex digit, which is how the \'hh escape finds where its
// digits stop.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The characters of a single-byte code page. Windows-1252 is the one table
// the platform holds; Latin-1 maps straight through; other code pages fall
// back to Windows-1252.
std::array<WideChar, 256> CodePageTable(int codePage)
{
    std::array<WideChar, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (codePage == 28591) {
            table[static_cast<size_t>(b)] = static_cast<WideChar>(b);
        } else {
            // Converting one byte at a time puts the character for byte b at index b; a byte that
            // converts to nothing reads as a question mark.
            char byte = static_cast<char>(b);
            String s = AnsiToString(std::string_view(&byte, 1));
            table[static_cast<size_t>(b)] = s.empty() ? u'?' : s[0];
        }
    }
    return table;
}

// Reads one source once: FPos starts at 0 and Parse does not rewind it. The source, the document
// and the limits are held by view or reference and must live until Parse returns.
class TRtfParser {
public:
    TRtfParser(StringView source, bool bytes, TRtfDocument& document, const TRtfLimits& limits)
        : FSource(source), FBytes(bytes), FDocument(document), FLimits(limits), FCodePage(CodePageTable(1252))
    {
    }

    // Nesting is kept in FStates, not in recursion, so depth costs no call stack. A throw for too
    // much depth leaves in the document what was read up to then; emptying it is left to the
    // caller.
    void Parse()
    {
        FDocument.Clear();
        FStates.clear();
        FState = TGroupState{};
        size_t n = FSource.size();
        while (FPos < n) {
            char16_t c = FSource[FPos];
            if (c == u'{') {
                ++FPos;
                FSkipFallback = 0;
                if (static_cast<int>(FStates.size()) >= FLimits.MaxDepth)
                    throw ERtfError(u"Rich text is nested too deeply");
                FStates.push_back(FState);
            } else if (c == u'}') {
                ++FPos;
                FSkipFallback = 0;
                // Runs before the state is restored, since it must see the destination of the
                // group that is closing.
                EndGroup();
                if (FStates.empty())
                    continue;  // a stray brace
                // FState is not restored here, so FinishLast below still sees the formats in force
                // at the closing brace. Whatever follows that brace is not read.
                if (FStates.size() == 1)
                    break;  // the document's own group has closed
                FState = FStates.back();
                FStates.pop_back();
            } else if (c == u'\\') {
                ++FPos;
                ControlSequence();
            } else if (c == u'\r' || c == u'\n') {
                // Raw line ends only wrap the source: they add no text and use up no fallback
                // character.
                ++FPos;
            } else {
                ++FPos;
                if (FSkipFallback > 0) {
                    --FSkipFallback;
                    continue;
                }
                WideChar ch = c;
                // In byte input a unit is a raw byte and needs the code page; in decoded input a
                // unit of 0x80 or more is already the character.
                if (FBytes && c >= 0x80)
                    ch = FCodePage[c & 0xFF];
                Character(ch);
            }
        }
        // The last paragraph has no \par to give it formats, so it takes those in force at the
        // end.
        FDocument.FinishLast(FState.Para, Effective(FState.Char));
    }

private:
    void EndGroup()
    {
        // A font entry without its closing semicolon still counts.
        if (FState.Destination == TDestination::FontTable && !FFontName.empty())
            FinishFont();
    }

    // Reads what follows a backslash. For "\li-720 x" the word is li, the parameter is -720, the
    // one space is eaten as a delimiter and x stays as text.
    void ControlSequence()
    {
        size_t n = FSource.size();
        if (FPos >= n)
            return;
        char16_t c = FSource[FPos];
        if (!IsLetter(c)) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        std::string word;
        while (FPos < n && IsLetter(FSource[FPos])) {
            // Letters past the cap are dropped from the word but still consumed, or the rest of an
            // overlong word would show up as text. IsLetter passes ASCII only, so the cast to char
            // loses nothing.
            if (word.size() < kMaxControlWord)
                word.push_back(static_cast<char>(FSource[FPos]));
            ++FPos;
        }
        bool hasParameter = false;
        bool negative = false;
        int64_t parameter = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // source as text.
        if (FPos < n && FSource[FPos] == u'-' && FPos + 1 < n && IsDigit(FSource[FPos + 1])) {
            negative = true;
            ++FPos;
        }
        while (FPos < n && IsDigit(FSource[FPos])) {
            hasParameter = true;
            // Stops growing the value long before int64_t could overflow, while the remaining
            // digits are still consumed. The clamp below then brings it into int: twenty nines end
            // up as INT32_MAX.
            if (parameter < 100000000000LL)
                parameter = parameter * 10 + (FSource[FPos] - u'0');
            ++FPos;
        }
        if (negative)
            parameter = -parameter;
        parameter = std::clamp<int64_t>(parameter, INT32_MIN, INT32_MAX);
        // Just one space is the delimiter; a second one is text.
        if (FPos < n && FSource[FPos] == u' ')
            ++FPos;
        if (word.size() >= kMaxControlWord)
            return;  // no such word
        ControlWord(word, hasParameter, static_cast<int>(parameter));
    }

    void ControlSymbol(char16_t c)
    {
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            Literal(c);
            break;
        case u'~':
            Literal(0x00A0);
            break;
        case u'-':
            Literal(0x00AD);
            break;
        case u'_':
            Literal(0x2011);
            break;
        // Two hex digits name a byte of the current code page, in decoded input too: \'e9 gives 14
        // * 16 + 9 = 233. The digits are consumed before Literal is called, so an escape skipped
        // as fallback disappears whole and counts as one character.
        case u'\'': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && FPos < FSource.size() && HexValue(FSource[FPos]) >= 0) {
                value = value * 16 + HexValue(FSource[FPos]);
                ++FPos;
                ++digits;
            }
            if (digits < 2)
                break;  // a broken escape is dropped with its digits
            Literal(FCodePage[static_cast<size_t>(value)]);
            break;
        }
        // Marks the group as ignorable. The word after it is not looked up, so even a destination
        // known here is skipped when it is written this way.
        case u'*':
            FState.Destination = TDestination::Skip;
            break;
        // A backslash before a line end means \par. With CR LF the CR ends the paragraph and the
        // main loop passes over the LF.
        case u'\r':
        case u'\n':
            Word("par", false, 0);
            break;
        case u'\t':
            Literal(u'\t');
            break;
        default:
            break;
        }
    }

    // A character from an escape: fallback counting applies to it too.
    void Literal(WideChar c)
    {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        Character(c);
    }

    void Word(std::string_view word, bool hasParameter, int parameter)
    {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        ControlWordNow(word, hasParameter, parameter);
    }

    void ControlWord(std::string_view word, bool hasParameter, int parameter)
    {
        if (word == "u") {
            // The fallback after \uN counts control words as one character each.
            if (FSkipFallback > 0) {
                --FSkipFallback;
                return;
            }
            // The parameter is written as a signed 16-bit number, so -10179 stands for 65536 -
            // 10179 = 55357, or 0xD83D. A character outside the first 65536 comes as two such
            // words, one for each surrogate.
            int code = parameter < 0 ? parameter + 65536 : parameter;
            Character(static_cast<WideChar>(code & 0xFFFF));
            FSkipFallback = FState.UnicodeSkip;
            return;
        }
        // Handled ahead of the test for skipped groups: a brace inside the data of a skipped
        // picture would otherwise open or close a group.
        if (word == "bin") {
            // Binary data is skipped whole, and never more than remains.
            size_t count = hasParameter && parameter > 0 ? static_cast<size_t>(parameter) : 0;
            FPos += std::min(count, FSource.size() - FPos);
            return;
        }
        Word(word, hasParameter, parameter);
    }

    // The order of the tests matters: a skipped group ignores everything, words that open a
    // destination come next, and the two tables take their own words before any formatting is
    // looked at. So \f inside the font table numbers an entry, while in text it selects one.
    void ControlWordNow(std::string_view word, bool hasParameter, int parameter)
    {
        TGroupState& s = FState;
        TRtfCharFormat& cf = s.Char;
        TRtfParaFormat& pf = s.Para;
        // A toggle without a parameter turns on, with 0 it turns off: \b is bold, \b0 is not.
        bool on = !hasParameter || parameter != 0;

        if (s.Destination == TDestination::Skip)
            return;
        if (IsSkippedDestination(word)) {
            s.Destination = TDestination::Skip;
            return;
        }
        if (word == "fonttbl") {
            s.Destination = TDestination::FontTable;
            return;
        }
        if (word == "colortbl") {
            s.Destination = TDestination::ColorTable;
            FRed = FGreen = FBlue = 0;
            return;
        }
        // In {\fonttbl{\f0\fcharset0 Arial;}} these words set the number and character set,
        // Character collects the name, and the semicolon stores the entry.
        if (s.Destination == TDestination::FontTable) {
            if (word == "f" && hasParameter)
                FFontNumber = parameter;
            else if (word == "fcharset" && hasParameter)
                FFontCharset = static_cast<BYTE>(Clamp(parameter, 0, 255));
            return;
        }
        if (s.Destination == TDestination::ColorTable) {
            if (word == "red")
                FRed = Clamp(parameter, 0, 255);
            else if (word == "green")
                FGreen = Clamp(parameter, 0, 255);
            else if (word == "blue")
                FBlue = Clamp(parameter, 0, 255);
            return;
        }

        // Document-level settings.
        if (word == "ansicpg") {
            // Affects only bytes decoded from here on; text already added keeps its characters.
            FCodePage = CodePageTable(parameter);
        } else if (word == "deff") {
            // Only the number is kept, because \deff usually comes before the font table;
            // Effective looks it up when text is added.
            FDefaultFont = parameter;
        } else if (word == "uc") {
            s.UnicodeSkip = Clamp(parameter, 0, 16);
        }
        // Character formatting.
        else if (word == "plain") {
            // An empty mask leaves all attributes open again, to be filled by the default font and
            // the control's default format.
            cf = TRtfCharFormat{};
        } else if (word == "f") {
            auto found = FFonts.find(parameter);
            // An unknown font number leaves the current font as it is.
            if (found != FFonts.end()) {
                cf.FaceName = found->second.Name;
                cf.Charset = found->second.Charset;
                cf.Mask |= TRtfCharFormat::cfFace;
            }
        } else if (word == "fs") {
            // \fs0, or \fs without a number, gives the size back to the default format instead of
            // setting it.
            if (hasParameter && parameter > 0) {
                cf.SizeHalfPoints = Clamp(parameter, 1, 3276);
                cf.Mask |= TRtfCharFormat::cfSize;
            } else {
                cf.Mask &= ~TRtfCharFormat::cfSize;
            }
        } else if (word == "b") {
            // The mask bit is set for \b0 as well: "not bold" is then stated by the text and
            // overrides a bold default.
            cf.Bold = on;
            cf.Mask |= TRtfCharFormat::cfBold;
        } else if (word == "i") {
            cf.Italic = on;
            cf.Mask |= TRtfCharFormat::cfItalic;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
                   word == "ulth" || word == "ulwave") {
            cf.Underline = on;
            cf.Mask |= TRtfCharFormat::cfUnderline;
        } else if (word == "ulnone") {
            cf.Underline = false;
            cf.Mask |= TRtfCharFormat::cfUnderline;
        } else if (word == "strike") {
            cf.StrikeOut = on;
            cf.Mask |= TRtfCharFormat::cfStrikeOut;
        } else if (word == "cf") {
            // Index 0 is the automatic colour. With {\colortbl;\red255\green0\blue0;} the first
            // semicolon stores entry 0 and the second stores red as entry 1, so \cf1 is red and
            // \cf0 leaves the colour open.
            if (parameter > 0 && static_cast<size_t>(parameter) < FColors.size()) {
                cf.Color = FColors[static_cast<size_t>(parameter)];
                cf.Mask |= TRtfCharFormat::cfColor;
            } else {
                cf.Mask &= ~TRtfCharFormat::cfColor;  // the automatic colour
            }
        } else if (word == "highlight") {
            if (parameter > 0 && static_cast<size_t>(parameter) < FColors.size()) {
                cf.Highlight = FColors[static_cast<size_t>(parameter)];
                cf.Mask |= TRtfCharFormat::cfHighlight;
            } else {
                cf.Mask &= ~TRtfCharFormat::cfHighlight;
            }
        }
        // Paragraph formatting.
        else if (word == "pard") {
            // Paragraph formats carry over from one \par to the next until this word resets them,
            // tab stops included.
            pf = TRtfParaFormat{};
        } else if (word == "ql") {
            pf.Alignment = raLeft;
        } else if (word == "qc") {
            pf.Alignment = raCenter;
        } else if (word == "qr") {
            pf.Alignment = raRight;
        } else if (word == "qj") {
            pf.Alignment = raJustify;
        } else if (word == "li") {
            pf.LeftIndent = Clamp(parameter, -kMaxLength, kMaxLength);
        } else if (word == "ri") {
            pf.RightIndent = Clamp(parameter, -kMaxLength, kMaxLength);
        } else if (word == "fi") {
            pf.FirstIndent = Clamp(parameter, -kMaxLength, kMaxLength);
        } else if (word == "sb") {
            pf.SpaceBefore = Clamp(parameter, 0, kMaxLength);
        } else if (word == "sa") {
            pf.SpaceAfter = Clamp(parameter, 0, kMaxLength);
        } else if (word == "sl") {
            pf.LineSpacing = Clamp(parameter, -kMaxLength, kMaxLength);
        } else if (word == "tx") {
            int stop = Clamp(parameter, 0, kMaxLength);
            // Duplicates are dropped and the insertion keeps the list ascending, as TRtfParaFormat
            // requires: \tx2880\tx720\tx2880 gives 720, 2880. The limit also bounds what each
            // opening brace has to copy.
            if (static_cast<int>(pf.TabStops.size()) < FLimits.MaxTabStops &&
                std::find(pf.TabStops.begin(), pf.TabStops.end(), stop) == pf.TabStops.end()) {
                pf.TabStops.insert(std::upper_bound(pf.TabStops.begin(), pf.TabStops.end(), stop), stop);
            }
        }
        // Special characters and breaks.
        else if (word == "par" || word == "sect" || word == "row") {
            // The formats in force at the mark apply to the whole paragraph, so a \qc after its
            // text still centres it. A section end adds no page break.
            FDocument.EndParagraph(pf, Effective(cf));
        } else if (word == "page") {
            // The flag goes to the paragraph that starts here, not to the one being ended.
            FDocument.EndParagraph(pf, Effective(cf), true);
        } else if (word == "line") {
            Character(kLineBreakChar);
        } else if (word == "tab" || word == "cell") {
            // A table row becomes one paragraph with a tab after each cell: "a\cell b\cell\row"
            // gives a, tab, b, tab.
            Character(u'\t');
        } else if (word == "emdash") {
            Character(0x2014);
        } else if (word == "endash") {
            Character(0x2013);
        } else if (word == "bullet") {
            Character(0x2022);
        } else if (word == "lquote") {
            Character(0x2018);
        } else if (word == "rquote") {
            Character(0x2019);
        } else if (word == "ldblquote") {
            Character(0x201C);
        } else if (word == "rdblquote") {
            Character(0x201D);
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            Character(u' ');
        }
    }

    // Fills in the document's default font when the text names none. Only the face and character
    // set are added; size, colour and the rest stay open for the control's default format. If the
    // default font is not in the table, the face stays open too.
    TRtfCharFormat Effective(const TRtfCharFormat& format) const
    {
        if (format.Has(TRtfCharFormat::cfFace))
            return format;
        auto found = FFonts.find(FDefaultFont);
        if (found == FFonts.end())
            return format;
        TRtfCharFormat result = format;
        result.FaceName = found->second.Name;
        result.Charset = found->second.Charset;
        result.Mask |= TRtfCharFormat::cfFace;
        return result;
    }

    void Character(WideChar c)
    {
        switch (FState.Destination) {
        case TDestination::Text: {
            if (c == 0)
                return;
            FDocument.AddText(Effective(FState.Char), StringView(&c, 1));
            break;
        }
        // The name grows until its semicolon; characters past kMaxFaceName are dropped.
        case TDestination::FontTable:
            if (c == u';')
                FinishFont();
            else if (FFontName.size() < kMaxFaceName)
                FFontName += c;
            break;
        case TDestination::ColorTable:
            if (c == u';') {
                // Past the limit further colours are dropped, and \cf or \highlight with such an
                // index leaves the colour open.
                if (static_cast<int>(FColors.size()) < FLimits.MaxColors)
                    FColors.push_back(
                        RGB(static_cast<BYTE>(FRed), static_cast<BYTE>(FGreen), static_cast<BYTE>(FBlue)));
                // Each entry starts from black, so a component it does not state is 0 and not the
                // previous entry's.
                FRed = FGreen = FBlue = 0;
            }
            break;
        case TDestination::Skip:
            break;
        }
    }

    void FinishFont()
    {
        String name = Trim(FFontName);
        // Cleared before the limit is tested, or a refused font's name would run into the next
        // one.
        FFontName.clear();
        // A full table still lets a number it already holds be defined again, since that does not
        // make it grow.
        if (static_cast<int>(FFonts.size()) >= FLimits.MaxFonts && FFonts.find(FFontNumber) == FFonts.end())
            return;
        FFonts[FFontNumber] = TFontEntry{name, FFontCharset};
        FFontCharset = 0;
    }

    StringView FSource;
    bool FBytes;
    TRtfDocument& FDocument;
    const TRtfLimits& FLimits;
    std::array<WideChar, 256> FCodePage;
    size_t FPos = 0;
    TGroupState FState;
    std::vector<TGroupState> FStates;
    int FSkipFallback = 0;
    std::map<int, TFontEntry> FFonts;
    int FDefaultFont = -1;
    int FFontNumber = 0;
    BYTE FFontCharset = 0;
    String FFontName;
    std::vector<COLORREF> FColors;
    int FRed = 0;
    int FGreen = 0;
    int FBlue = 0;
};

// A text shorter than five characters gives a shorter piece, which simply does not match.
bool StartsWithRtf(StringView text) { return text.substr(0, 5) == u"{\\rtf"; }

String DecodeUtf16(const uint8_t* bytes, size_t size, bool bigEndian)
{
    String text;
    text.reserve(size / 2);
    // Takes whole pairs of bytes only; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(bigEndian ? static_cast<WideChar>((bytes[i] << 8) | bytes[i + 1])
                                 : static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

// The text of a stream that carries its encoding: UTF-8 or UTF-16 after a
// byte-order mark, or UTF-16 LE rich text without one. False for bytes that
// are in the ANSI code page.
bool DecodeMarked(const uint8_t* bytes, size_t size, String& text)
{
    // The mark itself is left out of the text, so the test for rich text can look at the very
    // first character.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes + 3), size - 3));
        return true;
    }
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text = DecodeUtf16(bytes + 2, size - 2, false);
        return true;
    }
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text = DecodeUtf16(bytes + 2, size - 2, true);
        return true;
    }
    // Ten bytes, the five characters of the signature in UTF-16 LE. Plain UTF-16 text without a
    // mark is not recognised and goes the way of ANSI bytes.
    static constexpr uint8_t kUtf16Rtf[] = {'{', 0, '\\', 0, 'r', 0, 't', 0, 'f', 0};
    if (size >= sizeof kUtf16Rtf && std::equal(std::begin(kUtf16Rtf), std::end(kUtf16Rtf), bytes)) {
        text = DecodeUtf16(bytes, size, false);
        return true;
    }
    return false;
}

}  // namespace

// CR, LF and CR LF each end a paragraph. "a\r\nb" gives two paragraphs, "a\n" gives a and an empty
// one, and empty text gives a single empty paragraph. The formats have an empty mask, so the text
// is shown in the control's default format.
void ReadPlainText(StringView text, TRtfDocument& document)
{
    document.Clear();
    TRtfCharFormat format;
    TRtfParaFormat paragraph;
    size_t i = 0;
    size_t n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        document.AddText(format, text.substr(start, i - start));
        if (i >= n)
            break;
        // Steps over the CR of a CR LF pair, so the two make one mark and no empty paragraph comes
        // between.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++i;
        document.EndParagraph(paragraph, format);
    }
    document.FinishLast(paragraph, format);
}

// Uses the same tests as ReadRichText, so both agree on what counts as rich text; a change to one
// must be made in the other.
bool IsRichText(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    String text;
    if (DecodeMarked(bytes, size, text))
        return StartsWithRtf(text);
    return size >= 5 && std::string_view(reinterpret_cast<const char*>(bytes), 5) == "{\\rtf";
}

void ReadRichText(const void* data, size_t size, TRtfDocument& document, const TRtfLimits& limits)
{
    // Checked before anything is decoded or cleared, so on this error the document still holds its
    // former content.
    if (size > limits.MaxBytes)
        throw ERtfError(u"Rich text is too large (" + IntToStr(static_cast<int64_t>(size)) + u" bytes)");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    String text;
    if (DecodeMarked(bytes, size, text)) {
        // A marked stream has been decoded already, so the parser is told not to treat its units
        // as bytes.
        if (StartsWithRtf(text))
            TRtfParser(text, false, document, limits).Parse();
        else
            ReadPlainText(text, document);
        return;
    }
    // The units are copied from uint8_t, so byte 0xE9 becomes 0x00E9 and is not sign-extended; the
    // parser relies on values from 0 to 255 here.
    if (size >= 5 && std::string_view(reinterpret_cast<const char*>(bytes), 5) == "{\\rtf") {
        // Each byte stands for itself; the parser decodes text bytes through the code page.
        String units(bytes, bytes + size);
        TRtfParser(units, true, document, limits).Parse();
        return;
    }
    ReadPlainText(AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes), size)), document);
}
