#include "report/VekNaming.h"

#include <exception>

#include "platform/classes/Component.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Numbered names tried beyond the owner's component count. Each component of
// the owner holds at most one of the candidate names, so when names are only
// refused for being taken, one of count + 1 numbers is always free; the margin
// covers names held elsewhere.
constexpr int kExtraNameTries = 100;

}  // namespace

bool VekEmpty(StringView S)
{
    for (char16_t c : S)
        if (c != u' ')
            return false;
    return true;
}

String VekRightTrim(StringView S)
{
    size_t end = S.size();
    while (end > 0 && S[end - 1] == u' ')
        --end;
    return String(S.substr(0, end));
}

String VekStripFirst(StringView S)
{
    if (S.size() > 4 && SameText(S.substr(0, 4), u"TVEK"))
        return String(S.substr(4));
    if (S.size() > 1 && (S[0] == u'T' || S[0] == u't'))
        return String(S.substr(1));
    return String(S);
}

String VekMakeValidIDent(StringView S, bool Strip)
{
    String name = Strip ? VekStripFirst(S) : String(S);
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        bool allowed = IsAsciiLetter(c) || c == u'_' || (i > 0 && IsAsciiDigit(c));
        if (!allowed)
            name[i] = u'_';
    }
    return name;
}

bool VekSetComponentName(TComponent* Component, StringView Name)
{
    if (!Component || VekEmpty(Name) || !IsValidIdent(Name, false))
        return false;
    try {
        Component->SetName(String(Name));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool VekAutoSetComponentName(TComponent* Component, StringView Base, bool Strip)
{
    String name = VekMakeValidIDent(Base, Strip);
    if (!Component || VekEmpty(name) || !IsValidIdent(name, false))
        return false;
    if (VekSetComponentName(Component, name))
        return true;
    int owned = Component->Owner() ? Component->Owner()->ComponentCount() : 0;
    int last = owned + kExtraNameTries;
    for (int i = 1; i <= last; ++i)
        if (VekSetComponentName(Component, name + IntToStr(i)))
            return true;
    return false;
}
