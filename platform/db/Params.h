// Query parameters: named values a statement refers to as ":name". They are
// handed to the database as bound values and never become part of the SQL.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/Variant.h"

class TParam {
public:
    explicit TParam(const String& name) : FName(name) {}

    const String& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    // Whether a value (null included) was ever given.
    bool Bound() const { return FBound; }
    bool IsNull() const { return FValue.IsNull(); }

    const TVariant& Value() const { return FValue; }
    void SetValue(const TVariant& value);
    void Clear() { SetValue(TVariant()); }

    void SetAsString(const String& value) { Assign(value, ftWideString); }
    void SetAsInteger(int value) { Assign(int64_t(value), ftInteger); }
    void SetAsLargeInt(int64_t value) { Assign(value, ftLargeint); }
    void SetAsFloat(double value) { Assign(value, ftFloat); }
    void SetAsCurrency(Currency value) { Assign(value, ftCurrency); }
    void SetAsBoolean(bool value) { Assign(value, ftBoolean); }
    void SetAsDateTime(TDateTime value) { Assign(TVariant::FromDateTime(value), ftDateTime); }
    void SetAsBlob(const TBytes& value) { Assign(value, ftBlob); }
    String AsString() const { return VarToStr(FValue); }

private:
    void Assign(TVariant value, TFieldType type);

    String FName;
    TVariant FValue;
    TFieldType FDataType = ftUnknown;
    bool FBound = false;
};

class TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TParam* Items(int index) const;  // EListError for a bad index
    TParam* operator[](int index) const { return Items(index); }
    // Case-insensitive; null when absent.
    TParam* FindParam(StringView name) const;
    // EDatabaseError "Parameter 'X' not found" when absent.
    TParam* ParamByName(StringView name) const;
    TParam* CreateParam(const String& name);
    void Clear() { FItems.clear(); }

    // Replaces the list by the ":name" parameters of the SQL text in order of
    // first appearance, skipping quoted text, comments and "::". Values of
    // parameters that stay are kept.
    void ParseSQL(StringView sql);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};
