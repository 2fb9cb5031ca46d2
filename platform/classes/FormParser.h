// The tokens of the text form syntax, made from the whole text at once so the
// reader can look ahead freely; every error names its line.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

enum class TFormToken { Eof, Symbol, String, Integer, Float, Char, Binary };

struct TFormTokenValue {
    TFormToken Kind = TFormToken::Eof;
    int Line = 1;
    String Text;                 // symbol, string value, or the punctuation character
    int64_t Integer = 0;
    double Float = 0;
    std::vector<uint8_t> Bytes;  // binary data
};

class TFormParser {
public:
    // Limits that keep a hostile file from exhausting memory.
    static constexpr size_t MaxTextLength = 64u * 1024 * 1024;
    static constexpr size_t MaxStringLength = 16u * 1024 * 1024;

    explicit TFormParser(StringView text);  // EReadError "<what> on line <n>"

    const TFormTokenValue& Token() const { return FTokens[FIndex]; }
    const TFormTokenValue& Peek(size_t ahead = 1) const;
    void Next();
    int Line() const { return Token().Line; }

    bool IsSymbol(StringView text) const;  // case-insensitive
    bool IsChar(WideChar c) const;
    bool AtEof() const { return Token().Kind == TFormToken::Eof; }

private:
    void Tokenize(StringView text);
    std::vector<TFormTokenValue> FTokens;
    size_t FIndex = 0;
};
