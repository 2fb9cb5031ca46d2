// Field definitions: what a data set says its columns are (name, type,
// size, precision), kept apart from the field components that read them.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/db/DBTypes.h"

class TComponent;
class TDataSet;
class TField;
class TFieldDefs;

class TFieldDef {
public:
    const String& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int precision) { FPrecision = precision; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    // From 1, in definition order.
    int FieldNo() const { return FFieldNo; }
    TClass FieldClass() const;

    // A field of the definition's class, joined to the data set; refused on an
    // open data set (the field is freed again) and for a type with no class.
    TField* CreateField(TComponent* owner) const;

private:
    friend class TFieldDefs;
    TFieldDefs* FOwner = nullptr;
    String FName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FFieldNo = 0;
    bool FRequired = false;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet) : FDataSet(dataSet) {}
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldDef* Items(int index) const;  // EListError for a bad index
    TFieldDef* operator[](int index) const { return Items(index); }

    // EDatabaseError "Duplicate field name 'X'" for a name already defined.
    TFieldDef* Add(const String& name, TFieldType type, int size = 0, bool required = false);
    void Clear();
    // Case-insensitive; -1 when absent.
    int IndexOf(StringView name) const;
    // EDatabaseError "<DataSet>: Field 'X' not found" when absent.
    TFieldDef* Find(StringView name) const;
    // Asks the data set for its definitions unless they are already known.
    void Update();
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool updated) { FUpdated = updated; }

private:
    TDataSet* FDataSet;
    std::vector<std::unique_ptr<TFieldDef>> FItems;
    bool FUpdated = false;
};
