/*
 * Splits script lines into words and passes them to the handler registered under the longest
 * matching name. Names go through the same splitter as lines, so both are compared word by word,
 * without regard to case. The handler receives only the words after the name and checks them with
 * the two argument helpers at the end, which raise the same usage error as an unknown command.
 */
#include "tools/kivdesign/KivDesignCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The carriage return counts as a blank, so lines ending in CR LF leave no stray character on the
// last word.
bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

}  // namespace

// A quote is special only at the start of a word: it's stays as typed, while 'it''s' also gives
// it's. The closing quote ends the word even with no blank after it, and '' alone gives an empty
// word, which still counts as an argument.
std::vector<String> KivDesignWords(StringView Line)
{
    std::vector<String> words;
    size_t at = 0;
    while (at < Line.size()) {
        while (at < Line.size() && Blank(Line[at]))
            ++at;
        if (at >= Line.size())
            break;
        String word;
        if (Line[at] == u'\'') {
            ++at;
            bool closed = false;
            while (at < Line.size()) {
                if (Line[at] == u'\'') {
                    if (at + 1 < Line.size() && Line[at + 1] == u'\'') {
                        word += u'\'';
                        at += 2;
                        continue;
                    }
                    ++at;
                    closed = true;
                    break;
                }
                word += Line[at++];
            }
            if (!closed)
                throw EKivDesignUsage(u"A quote is left open: " + String(Line));
        } else {
            while (at < Line.size() && !Blank(Line[at]))
                word += Line[at++];
        }
        words.push_back(word);
    }
    return words;
}

void TKivDesignCommands::Add(const String& Name, const String& Usage, TKivDesignHandler Handler)
{
    FEntries.push_back({KivDesignWords(Name), Usage, std::move(Handler)});
}

void TKivDesignCommands::Run(TKivDesignSession& Session, StringView Line) const
{
    const std::vector<String> words = KivDesignWords(Line);
    if (words.empty())
        return;
    const TEntry* best = nullptr;
    for (const TEntry& entry : FEntries) {
        // The length test keeps the comparison below within the line's words. Since a later entry
        // must be strictly longer to win, the first added wins among equal names.
        if (entry.Name.size() > words.size() || (best && entry.Name.size() <= best->Name.size()))
            continue;
        if (std::equal(entry.Name.begin(), entry.Name.end(), words.begin(),
                       [](const String& a, const String& b) { return SameText(a, b); }))
            best = &entry;
    }
    if (!best) {
        String known;
        for (const String& usage : Usages())
            known += u"\n  " + usage;
        throw EKivDesignUsage(u"Unknown command \"" + words.front() + u"\"; the commands are:" + known);
    }
    best->Handler(Session, TKivDesignArgs(words.begin() + static_cast<std::ptrdiff_t>(best->Name.size()), words.end()));
}

std::vector<String> TKivDesignCommands::Usages() const
{
    std::vector<String> usages;
    for (const TEntry& entry : FEntries)
        usages.push_back(entry.Usage);
    return usages;
}

void KivDesignArgCount(const TKivDesignArgs& Args, size_t Min, size_t Max, const String& Usage)
{
    if (Args.size() < Min || Args.size() > Max)
        throw EKivDesignUsage(u"usage: " + Usage);
}

int KivDesignInt(const String& Arg, const String& Usage)
{
    const std::string text = StringToUtf8(Arg);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty text would otherwise pass as 0, and "12x" is caught because parsing stops at the x.
    // Halving the limits leaves room to add or subtract two accepted numbers without overflowing
    // an int.
    if (text.empty() || errno != 0 || *end != '\0' || value < INT_MIN / 2 || value > INT_MAX / 2)
        throw EKivDesignUsage(u"\"" + Arg + u"\" is not a whole number; usage: " + Usage);
    return static_cast<int>(value);
}
