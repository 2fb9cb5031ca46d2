// Run-time type information of published properties: what a property is
// (kind, default, enumeration names, accessors) and the by-name access that
// form files, designers and property editors use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/classes/Object.h"

class TStrings;
class TMethodBase;

KIV_DECLARE_EXCEPTION(EPropertyError, Exception);

enum TTypeKind {
    tkInteger,
    tkEnumeration,
    tkSet,
    tkBoolean,
    tkFloat,
    tkString,
    tkStrings,    // a TStrings object, streamed as <Name>.Strings = ( ... )
    tkClass,      // a nested persistent object, streamed as its own properties
    tkComponent,  // a reference to a component, streamed by name
    tkMethod      // an event, streamed by the name of its method
};

// The names of an enumeration's values, in ordinal order from 0.
struct TEnumInfo {
    String TypeName;
    std::vector<String> Names;
};

// The boolean pseudo-enumeration: False, True.
const TEnumInfo& BooleanEnumInfo();

// Empty when out of range.
String GetEnumName(const TEnumInfo& info, int64_t value);
// Case-insensitive; -1 when absent.
int GetEnumValue(const TEnumInfo& info, StringView name);
// "[a,b]" as the framework's SetToString with brackets; unknown bits are dropped.
String SetToString(const TEnumInfo& info, uint64_t bits, bool brackets = true);
// Takes "a, b" with or without brackets; EPropertyError for an unknown name.
uint64_t StringToSet(const TEnumInfo& info, StringView text);

// Integer properties that have names for some of their values (colours, for
// instance): the name is streamed instead of the number where one exists.
struct TIdentMap {
    std::function<std::optional<String>(int64_t)> IntToIdent;
    std::function<std::optional<int64_t>(StringView)> IdentToInt;
};

struct TPropInfo {
    String Name;
    TTypeKind Kind = tkInteger;
    std::shared_ptr<const TEnumInfo> EnumType;  // enumerations, sets (element names), booleans
    std::shared_ptr<const TIdentMap> Idents;    // optional, integers only
    TClass (*PropClassRef)() = nullptr;          // declared class of class and component properties
    bool HasDefault = false;                    // ordinals only: without one the value is always stored
    int64_t Default = 0;
    int64_t MinValue = INT64_MIN;               // integers: the range of the C++ type behind them
    int64_t MaxValue = INT64_MAX;

    std::function<int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<double(TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<String(TObject*)> GetStr;
    std::function<void(TObject*, const String&)> SetStr;
    std::function<TObject*(TObject*)> GetObject;         // class and component properties
    std::function<void(TObject*, TObject*)> SetObject;
    std::function<TStrings*(TObject*)> GetStrings;
    std::function<TMethodBase*(TObject*)> GetMethod;
    std::function<bool(TObject*)> IsStored;              // absent: stored

    TClass PropClass() const { return PropClassRef ? PropClassRef() : nullptr; }
    bool IsOrdinal() const { return Kind == tkInteger || Kind == tkEnumeration || Kind == tkSet || Kind == tkBoolean; }
    bool IsWritable() const;

    // Chained settings for the registration of a class.
    TPropInfo& SetDefault(int64_t value) { HasDefault = true; Default = value; return *this; }
    TPropInfo& NoDefault() { HasDefault = false; return *this; }
    TPropInfo& SetIdents(TIdentMap map) { Idents = std::make_shared<TIdentMap>(std::move(map)); return *this; }
};

// --- Property access by name ---------------------------------------------
// All raise EPropertyError "Property <name> does not exist" for an unknown
// name and "Property <name> is not of the kind asked for" for a kind mismatch.
std::vector<const TPropInfo*> GetPropList(TClass cls);
const TPropInfo* GetPropInfo(TClass cls, StringView name);
const TPropInfo* GetPropInfo(const TObject* instance, StringView name);
bool IsPublishedProp(const TObject* instance, StringView name);
TTypeKind PropType(const TObject* instance, StringView name);

int64_t GetOrdProp(TObject* instance, StringView name);
void SetOrdProp(TObject* instance, StringView name, int64_t value);
String GetEnumProp(TObject* instance, StringView name);
void SetEnumProp(TObject* instance, StringView name, StringView value);
double GetFloatProp(TObject* instance, StringView name);
void SetFloatProp(TObject* instance, StringView name, double value);
String GetStrProp(TObject* instance, StringView name);
void SetStrProp(TObject* instance, StringView name, const String& value);
TObject* GetObjectProp(TObject* instance, StringView name);
void SetObjectProp(TObject* instance, StringView name, TObject* value);
// The method an event property holds (null when the name is not an event).
TMethodBase* GetMethodProp(TObject* instance, StringView name);
// The name of the method an event property holds; empty when unassigned.
String GetMethodName(TObject* instance, StringView name);

// The value as the text a property editor shows: numbers, enumeration
// names, "[a,b]" for sets, True/False, strings as they are, the name of a
// referenced component, the name of an event's method, the class name of a
// nested object, the lines of a TStrings.
String GetPropValue(TObject* instance, StringView name);
// The reverse for the writable scalar kinds and component references
// (a name found in lookupRoot). EPropertyError "Invalid property value" for
// a text the property cannot take.
void SetPropValue(TObject* instance, StringView name, StringView text, TComponent* lookupRoot = nullptr);

// Floating-point text independent of the locale, as form files store it:
// the shortest text that reads back to the same value.
String FloatToFormText(double value);
