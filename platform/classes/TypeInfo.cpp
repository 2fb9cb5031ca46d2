/*
 * Turns property names and text into calls on the accessor functions held in TPropInfo, and
 * property values back into text. Most by-name functions first find the property through Require
 * or RequireKind, which throw when the name or kind is wrong, and then call the matching getter or
 * setter. GetPropValue and SetPropValue choose the conversion by kind, relying on the enumeration,
 * set and float helpers here. Setters test that the accessor exists before calling it, because
 * calling an empty std::function throws bad_function_call.
 */
#include "platform/classes/TypeInfo.h"

#include <charconv>
#include <cmath>

#include "platform/classes/Component.h"
#include "platform/classes/Method.h"
#include "platform/rtl/StringList.h"

const TEnumInfo& BooleanEnumInfo()
{
    // The order matters: the index is the ordinal, so 0 is False and 1 is True. The object is
    // built on the first call and lives until the program ends, so callers may keep the reference.
    static const TEnumInfo info{u"Boolean", {u"False", u"True"}};
    return info;
}

String GetEnumName(const TEnumInfo& info, int64_t value)
{
    if (value < 0 || value >= static_cast<int64_t>(info.Names.size()))
        return {};
    return info.Names[static_cast<size_t>(value)];
}

int GetEnumValue(const TEnumInfo& info, StringView name)
{
    // The search runs from ordinal 0, so if a name occurs twice the lower ordinal is returned.
    for (size_t i = 0; i < info.Names.size(); ++i)
        if (SameText(info.Names[i], name))
            return static_cast<int>(i);
    return -1;
}

String SetToString(const TEnumInfo& info, uint64_t bits, bool brackets)
{
    String result;
    // The bound of 64 keeps the shift defined when the enumeration has more names. With names a,
    // b, c, the bits 5 (binary 101) give "[a,c]", and 0 gives "[]".
    for (size_t i = 0; i < info.Names.size() && i < 64; ++i) {
        if (bits & (uint64_t(1) << i)) {
            if (!result.empty())
                result += u",";
            result += info.Names[i];
        }
    }
    return brackets ? u"[" + result + u"]" : result;
}

uint64_t StringToSet(const TEnumInfo& info, StringView text)
{
    String body = Trim(text);
    if (!body.empty() && body.front() == u'[') {
        if (body.size() < 2 || body.back() != u']')
            throw EPropertyError(u"Invalid property value");
        body = body.substr(1, body.size() - 2);
    }
    uint64_t bits = 0;
    size_t start = 0;
    // The test is <= so that an empty body still makes one pass and ends with 0, as does the empty
    // piece after a last comma. For "a, c" with names a, b, c, the first pass sets bit 0, start
    // moves past the comma, and the second sets bit 2, giving 5. A repeated name sets the same bit
    // again.
    while (start <= body.size()) {
        size_t comma = body.find(u',', start);
        String name = Trim(StringView(body).substr(start, comma == String::npos ? String::npos : comma - start));
        if (!name.empty()) {
            int value = GetEnumValue(info, name);
            // An ordinal of 64 or more has no bit in the mask, so it is refused just like an
            // unknown name.
            if (value < 0 || value >= 64)
                throw EPropertyError(u"Invalid property value");
            bits |= uint64_t(1) << value;
        } else if (comma != String::npos) {
            throw EPropertyError(u"Invalid property value");
        }
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    return bits;
}

bool TPropInfo::IsWritable() const
{
    switch (Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
    case tkBoolean:
        return static_cast<bool>(SetOrd);
    case tkFloat:
        return static_cast<bool>(SetFloat);
    case tkString:
        return static_cast<bool>(SetStr);
    case tkComponent:
        return static_cast<bool>(SetObject);
    case tkStrings:
    case tkClass:
    case tkMethod:
        // These kinds count as writable without a setter, because a caller gets the existing
        // object and alters its contents.
        return true;  // changed in place
    }
    return false;
}

// --- By name ------------------------------------------------------------------

namespace {

const TPropInfo& Require(const TObject* instance, StringView name)
{
    // A null instance ends in the same exception as an unknown name, so callers that go through
    // here need no null test of their own.
    const TPropInfo* info = instance ? GetPropInfo(instance, name) : nullptr;
    if (!info)
        throw EPropertyError(u"Property " + String(name) + u" does not exist");
    return *info;
}

[[noreturn]] void KindError(const TPropInfo& info)
{
    throw EPropertyError(u"Property " + info.Name + u" is not of the kind asked for");
}

[[noreturn]] void ReadOnlyError(const TPropInfo& info)
{
    throw EPropertyError(u"Property " + info.Name + u" is read-only");
}

// Existence is tested before kind, so an unknown name is reported as missing and not as a kind
// mismatch. KindError doesn't return, which is why nothing follows it.
const TPropInfo& RequireKind(const TObject* instance, StringView name, std::initializer_list<TTypeKind> kinds)
{
    const TPropInfo& info = Require(instance, name);
    for (TTypeKind kind : kinds)
        if (info.Kind == kind)
            return info;
    KindError(info);
}

}  // namespace

std::vector<const TPropInfo*> GetPropList(TClass cls)
{
    return cls ? cls->Properties() : std::vector<const TPropInfo*>();
}

const TPropInfo* GetPropInfo(TClass cls, StringView name)
{
    return cls ? cls->FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, StringView name)
{
    return instance ? instance->ClassType()->FindProperty(name) : nullptr;
}

bool IsPublishedProp(const TObject* instance, StringView name)
{
    return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, StringView name)
{
    return Require(instance, name).Kind;
}

int64_t GetOrdProp(TObject* instance, StringView name)
{
    const TPropInfo& info = RequireKind(instance, name, {tkInteger, tkEnumeration, tkSet, tkBoolean});
    return info.GetOrd(instance);
}

void SetOrdProp(TObject* instance, StringView name, int64_t value)
{
    const TPropInfo& info = RequireKind(instance, name, {tkInteger, tkEnumeration, tkSet, tkBoolean});
    if (!info.SetOrd)
        ReadOnlyError(info);
    // The number is passed on as given. The MinValue to MaxValue test is made in SetPropValue, for
    // text.
    info.SetOrd(instance, value);
}

String GetEnumProp(TObject* instance, StringView name)
{
    const TPropInfo& info = RequireKind(instance, name, {tkEnumeration, tkBoolean});
    return GetEnumName(*info.EnumType, info.GetOrd(instance));
}

void SetEnumProp(TObject* instance, StringView name, StringView value)
{
    const TPropInfo& info = RequireKind(instance, name, {tkEnumeration, tkBoolean});
    int ordinal = GetEnumValue(*info.EnumType, value);
    // The name is tested before the setter, so a bad name on a read-only property raises the
    // invalid value error.
    if (ordinal < 0)
        throw EPropertyError(u"Invalid property value");
    if (!info.SetOrd)
        ReadOnlyError(info);
    info.SetOrd(instance, ordinal);
}

double GetFloatProp(TObject* instance, StringView name)
{
    return RequireKind(instance, name, {tkFloat}).GetFloat(instance);
}

void SetFloatProp(TObject* instance, StringView name, double value)
{
    const TPropInfo& info = RequireKind(instance, name, {tkFloat});
    if (!info.SetFloat)
        ReadOnlyError(info);
    info.SetFloat(instance, value);
}

String GetStrProp(TObject* instance, StringView name)
{
    return RequireKind(instance, name, {tkString}).GetStr(instance);
}

void SetStrProp(TObject* instance, StringView name, const String& value)
{
    const TPropInfo& info = RequireKind(instance, name, {tkString});
    if (!info.SetStr)
        ReadOnlyError(info);
    info.SetStr(instance, value);
}

TObject* GetObjectProp(TObject* instance, StringView name)
{
    return RequireKind(instance, name, {tkClass, tkComponent}).GetObject(instance);
}

void SetObjectProp(TObject* instance, StringView name, TObject* value)
{
    const TPropInfo& info = RequireKind(instance, name, {tkClass, tkComponent});
    if (!info.SetObject)
        ReadOnlyError(info);
    info.SetObject(instance, value);
}

TMethodBase* GetMethodProp(TObject* instance, StringView name)
{
    const TPropInfo* info = GetPropInfo(instance, name);
    // Unlike the other getters this answers null instead of throwing, and GetMethodName turns that
    // null into an empty name.
    if (!info || info->Kind != tkMethod)
        return nullptr;
    return info->GetMethod(instance);
}

String GetMethodName(TObject* instance, StringView name)
{
    TMethodBase* method = GetMethodProp(instance, name);
    return method ? method->MethodName() : String();
}

String GetPropValue(TObject* instance, StringView name)
{
    const TPropInfo& info = Require(instance, name);
    switch (info.Kind) {
    case tkInteger: {
        int64_t value = info.GetOrd(instance);
        // Both the map and its function are optional, so each is tested; a value without a name
        // falls through to its digits.
        if (info.Idents && info.Idents->IntToIdent)
            if (auto ident = info.Idents->IntToIdent(value))
                return *ident;
        return IntToStr(value);
    }
    case tkEnumeration:
    case tkBoolean:
        return GetEnumName(*info.EnumType, info.GetOrd(instance));
    case tkSet:
        return SetToString(*info.EnumType, static_cast<uint64_t>(info.GetOrd(instance)));
    case tkFloat:
        return FloatToFormText(info.GetFloat(instance));
    case tkString:
        return info.GetStr(instance);
    case tkStrings: {
        TStrings* strings = info.GetStrings(instance);
        return strings ? strings->Text() : String();
    }
    case tkClass: {
        TObject* object = info.GetObject(instance);
        return object ? u"(" + object->ClassName() + u")" : String();
    }
    case tkComponent: {
        // The cast gives null both for an unset reference and for an object that isn't a
        // component, and either shows as empty text.
        auto* component = dynamic_cast<TComponent*>(info.GetObject(instance));
        return component ? component->Name() : String();
    }
    case tkMethod:
        return info.GetMethod(instance)->MethodName();
    }
    return {};
}

void SetPropValue(TObject* instance, StringView name, StringView text, TComponent* lookupRoot)
{
    const TPropInfo& info = Require(instance, name);
    auto invalid = [] { throw EPropertyError(u"Invalid property value"); };
    switch (info.Kind) {
    case tkInteger: {
        int64_t value = 0;
        std::optional<int64_t> named;
        // A name is tried first, and its number is taken without the range test. Otherwise the
        // text must be a whole number within MinValue to MaxValue: with a range of 0 to 255, "256"
        // throws.
        if (info.Idents && info.Idents->IdentToInt)
            named = info.Idents->IdentToInt(text);
        if (named)
            value = *named;
        else if (!TryStrToInt64(Trim(text), value) || value < info.MinValue || value > info.MaxValue)
            invalid();
        if (!info.SetOrd)
            ReadOnlyError(info);
        info.SetOrd(instance, value);
        return;
    }
    case tkEnumeration:
    case tkBoolean:
        SetEnumProp(instance, name, Trim(text));
        return;
    case tkSet: {
        uint64_t bits = StringToSet(*info.EnumType, text);
        if (!info.SetOrd)
            ReadOnlyError(info);
        info.SetOrd(instance, static_cast<int64_t>(bits));
        return;
    }
    case tkFloat: {
        std::string utf8 = StringToUtf8(Trim(text));
        double value = 0;
        auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
        // from_chars ignores the locale and stops at the first character it can't use, so the end
        // must be compared with the end of the text. "1.5x" parses as 1.5 but stops at the x, and
        // throws.
        if (utf8.empty() || error != std::errc() || end != utf8.data() + utf8.size())
            invalid();
        SetFloatProp(instance, name, value);
        return;
    }
    case tkString:
        SetStrProp(instance, name, String(text));
        return;
    case tkComponent: {
        String target = Trim(text);
        TComponent* found = nullptr;
        // Empty text leaves found null, which clears the reference. Any other name needs a
        // lookupRoot and must lead to a component of the property's declared class, or nothing is
        // set.
        if (!target.empty()) {
            if (lookupRoot && SameText(lookupRoot->Name(), target))
                found = lookupRoot;
            else if (lookupRoot)
                found = lookupRoot->FindComponent(target);
            if (!found || !found->InheritsFrom(info.PropClass()))
                invalid();
        }
        SetObjectProp(instance, name, found);
        return;
    }
    case tkStrings:
    case tkClass:
    case tkMethod:
        KindError(info);
    }
}

String FloatToFormText(double value)
{
    // Infinities and NaN are refused before any text is made.
    if (!std::isfinite(value))
        throw EConvertError(u"Invalid floating point value");
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // A whole number comes out as bare digits, so ".0" is added to keep it distinct from an
    // integer: 3 becomes "3.0". Text with a point or an exponent, such as "0.1" or "1e+20", stays
    // as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return Utf8ToString(text);
}
