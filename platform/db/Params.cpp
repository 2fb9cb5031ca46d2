/*
 * Keeps a statement's parameters and finds their names in its SQL text. ParseSQL scans the text
 * once, collects the distinct names, then rebuilds the list around the TParam objects that are
 * still named.
 */
#include "platform/db/Params.h"

#include "platform/rtl/Lists.h"

// Leaves the data type as it was. Clear comes through here too, so a cleared parameter counts as
// bound, with a null value.
void TParam::SetValue(const TVariant& value)
{
    FValue = value;
    FBound = true;
}

void TParam::Assign(TVariant value, TFieldType type)
{
    FValue = std::move(value);
    FDataType = type;
    FBound = true;
}

TParam* TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[index].get();
}

TParam* TParams::FindParam(StringView name) const
{
    for (const auto& param : FItems)
        if (SameText(param->Name(), name))
            return param.get();
    return nullptr;
}

TParam* TParams::ParamByName(StringView name) const
{
    TParam* param = FindParam(name);
    if (!param)
        throw EDatabaseError(u"Parameter '" + String(name) + u"' not found");
    return param;
}

TParam* TParams::CreateParam(const String& name)
{
    // Each parameter has its own allocation, so pointers handed out earlier stay valid while the
    // list grows.
    FItems.push_back(std::make_unique<TParam>(name));
    return FItems.back().get();
}

namespace {

bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

}  // namespace

void TParams::ParseSQL(StringView sql)
{
    std::vector<String> names;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        char16_t c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            char16_t close = c == u'[' ? u']' : c;
            // A doubled quote needs no special case: 'it''s' reads as two quoted pieces side by
            // side. Unclosed text runs to the end of the SQL.
            for (++i; i < n && sql[i] != close; ++i) {
            }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            size_t end = sql.find(u"*/", i + 2);
            i = end == StringView::npos ? n : end + 2;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // Both colons are passed at once; otherwise x::int would yield a parameter named int.
            i += 2;
        } else if (c == u':' && i + 1 < n && IsNameChar(sql[i + 1])) {
            size_t start = ++i;
            while (i < n && IsNameChar(sql[i]))
                ++i;
            String name(sql.substr(start, i - start));
            bool known = false;
            for (const String& other : names)
                known = known || SameText(other, name);
            if (!known)
                names.push_back(name);
        } else {
            ++i;
        }
    }
    std::vector<std::unique_ptr<TParam>> items;
    for (const String& name : names) {
        std::unique_ptr<TParam> param;
        // Moving the old object keeps its value, type, bound flag and address. Moved entries are
        // null from then on, hence the test of old before its name is read.
        for (auto& old : FItems)
            if (old && SameText(old->Name(), name))
                param = std::move(old);
        items.push_back(param ? std::move(param) : std::make_unique<TParam>(name));
    }
    FItems = std::move(items);
}
