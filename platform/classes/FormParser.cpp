/*
 * Cuts the whole form text into tokens during construction, then serves them through a cursor.
 * Tokenize skips blanks, picks a token kind from the first character and appends one token per
 * pass, closing the list with an Eof token. Token, Peek and Next rely on that closing token, which
 * keeps the cursor on a valid entry. Bad input throws EReadError out of the constructor, so a
 * parser with only part of its tokens never reaches the caller.
 */
#include "platform/classes/FormParser.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsIdentStart(WideChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsDigit(WideChar c) { return c >= u'0' && c <= u'9'; }
int HexValue(WideChar c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // Zero is a valid digit, so -1 marks a character that is not hexadecimal; callers test the
    // sign.
    return -1;
}

[[noreturn]] void Fail(const String& what, int line)
{
    throw EReadError(what + u" on line " + IntToStr(line));
}

}  // namespace

TFormParser::TFormParser(StringView text)
{
    if (text.size() > MaxTextLength)
        throw EReadError("Form text too large");
    Tokenize(text);
}

const TFormTokenValue& TFormParser::Peek(size_t ahead) const
{
    size_t index = FIndex + ahead;
    // Looking past the end yields the closing Eof token, so callers need no bounds check of their
    // own.
    return index < FTokens.size() ? FTokens[index] : FTokens.back();
}

void TFormParser::Next()
{
    // The cursor stops on the last token; calling this at Eof changes nothing.
    if (FIndex + 1 < FTokens.size())
        ++FIndex;
}

bool TFormParser::IsSymbol(StringView text) const
{
    return Token().Kind == TFormToken::Symbol && SameText(Token().Text, text);
}

bool TFormParser::IsChar(WideChar c) const
{
    return Token().Kind == TFormToken::Char && Token().Text.size() == 1 && Token().Text[0] == c;
}

void TFormParser::Tokenize(StringView text)
{
    size_t i = 0;
    const size_t n = text.size();
    int line = 1;
    auto push = [&](TFormTokenValue token) { FTokens.push_back(std::move(token)); };

    while (true) {
        // Blanks, control characters and line ends separate tokens.
        while (i < n && text[i] <= u' ') {
            if (text[i] == u'\n')
                ++line;
            ++i;
        }
        // Made after the blanks are skipped, so Line is where the token starts, even for binary
        // data that runs over several lines.
        TFormTokenValue token;
        token.Line = line;
        if (i >= n) {
            push(std::move(token));
            return;
        }
        WideChar c = text[i];
        if (IsIdentStart(c)) {
            size_t start = i;
            while (i < n && (IsIdentStart(text[i]) || IsDigit(text[i])))
                ++i;
            token.Kind = TFormToken::Symbol;
            token.Text = String(text.substr(start, i - start));
        } else if (c == u'\'' || c == u'#') {
            // Quoted runs and #nnn characters with nothing between them make one string.
            token.Kind = TFormToken::String;
            while (i < n && (text[i] == u'\'' || text[i] == u'#')) {
                if (text[i] == u'\'') {
                    ++i;
                    while (true) {
                        // A string must close on its own line, which is why this loop never has to
                        // advance the line count.
                        if (i >= n || text[i] == u'\n' || text[i] == u'\r')
                            Fail(u"Unterminated string", line);
                        if (text[i] == u'\'') {
                            // A doubled quote stands for one quote inside the string: 'It''s'
                            // gives It's. A single quote ends the run.
                            if (i + 1 < n && text[i + 1] == u'\'') {
                                token.Text += u'\'';
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        token.Text += text[i++];
                    }
                } else {
                    ++i;
                    uint32_t value = 0;
                    size_t digits = 0;
                    if (i < n && text[i] == u'$') {
                        ++i;
                        while (i < n && HexValue(text[i]) >= 0) {
                            value = value * 16 + static_cast<uint32_t>(HexValue(text[i++]));
                            // Stopping at the fifth hex digit, or the sixth decimal one below,
                            // also keeps value from overflowing its 32 bits.
                            if (++digits > 4)
                                Fail(u"Invalid character value", line);
                        }
                    } else {
                        while (i < n && IsDigit(text[i])) {
                            value = value * 10 + static_cast<uint32_t>(text[i++] - u'0');
                            if (++digits > 5)
                                Fail(u"Invalid character value", line);
                        }
                    }
                    // Five decimal digits can still exceed one UTF-16 unit: #65535 passes and
                    // #65536 fails. A # with no digits fails too.
                    if (digits == 0 || value > 0xFFFF)
                        Fail(u"Invalid character value", line);
                    token.Text += static_cast<WideChar>(value);
                }
                if (token.Text.size() > MaxStringLength)
                    Fail(u"String too long", line);
            }
        } else if (IsDigit(c) || c == u'$') {
            size_t start = i;
            if (c == u'$') {
                ++i;
                uint64_t value = 0;
                size_t digits = 0;
                while (i < n && HexValue(text[i]) >= 0) {
                    // Sixteen hex digits fill 64 bits exactly, so a seventeenth is refused before
                    // it could push the first one out.
                    if (++digits > 16)
                        Fail(u"Number out of range", line);
                    value = value * 16 + static_cast<uint64_t>(HexValue(text[i++]));
                }
                if (digits == 0)
                    Fail(u"Number expected", line);
                token.Kind = TFormToken::Integer;
                // The bit pattern is kept, so $FFFFFFFFFFFFFFFF becomes -1, while a decimal number
                // above the int64_t maximum is refused.
                token.Integer = static_cast<int64_t>(value);
            } else {
                while (i < n && IsDigit(text[i]))
                    ++i;
                bool isFloat = false;
                // A point belongs to the number only when a digit follows; otherwise it is left to
                // become a Char token.
                if (i + 1 < n && text[i] == u'.' && IsDigit(text[i + 1])) {
                    isFloat = true;
                    ++i;
                    while (i < n && IsDigit(text[i]))
                        ++i;
                }
                if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                    size_t e = i + 1;
                    if (e < n && (text[e] == u'+' || text[e] == u'-'))
                        ++e;
                    // The index moves past the e only once a digit is found after it. For 1e+ it
                    // stays on the e, and the check after the number rejects the text.
                    if (e < n && IsDigit(text[e])) {
                        isFloat = true;
                        i = e;
                        while (i < n && IsDigit(text[i]))
                            ++i;
                    }
                }
                std::string digits = StringToUtf8(text.substr(start, i - start));
                if (digits.size() > 400)
                    Fail(u"Number out of range", line);
                if (isFloat) {
                    token.Kind = TFormToken::Float;
                    token.Float = std::strtod(digits.c_str(), nullptr);
                    // An exponent too large for a double, as in 1e999, comes back as infinity and
                    // is refused here.
                    if (!std::isfinite(token.Float))
                        Fail(u"Number out of range", line);
                } else {
                    token.Kind = TFormToken::Integer;
                    uint64_t value = 0;
                    for (char d : digits) {
                        uint64_t digit = static_cast<uint64_t>(d - '0');
                        // Tests before multiplying, so value never overflows. With value
                        // 922337203685477580, a next digit of 7 gives a limit of
                        // 922337203685477580 and passes; a digit of 8 gives 922337203685477579 and
                        // fails.
                        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10)
                            Fail(u"Number out of range", line);
                        value = value * 10 + digit;
                    }
                    token.Integer = static_cast<int64_t>(value);
                }
            }
            // Without this, 12ab would split silently into the number 12 and the symbol ab.
            if (i < n && (IsIdentStart(text[i]) || IsDigit(text[i])))
                Fail(u"Invalid number", line);
        } else if (c == u'{') {
            ++i;
            token.Kind = TFormToken::Binary;
            // Holds the first digit of a byte until its partner arrives; -1 means none is waiting.
            // Blanks may fall between the two, so "4 A" still makes the byte 0x4A.
            int high = -1;
            while (true) {
                if (i >= n)
                    Fail(u"Unterminated binary value", line);
                WideChar h = text[i++];
                if (h == u'}')
                    break;
                if (h <= u' ') {
                    if (h == u'\n')
                        ++line;
                    continue;
                }
                int v = HexValue(h);
                if (v < 0)
                    Fail(u"Invalid binary value", line);
                if (high < 0) {
                    high = v;
                } else {
                    token.Bytes.push_back(static_cast<uint8_t>(high * 16 + v));
                    high = -1;
                }
            }
            // A digit left waiting at the closing brace means an odd count, which cannot form
            // whole bytes. Empty braces are accepted and give no bytes.
            if (high >= 0)
                Fail(u"Invalid binary value", line);
        } else if (String(u"=:[](),<>+-.").find(c) != String::npos) {
            ++i;
            token.Kind = TFormToken::Char;
            token.Text = String(1, c);
        } else {
            Fail(u"Invalid character $" + IntToHex(c, 4), line);
        }
        push(std::move(token));
    }
}
