// TField, the component that stands for one column of a data set's current
// record, and TFields, the data set's ordered list of them. The typed
// readers convert the way the framework's fields do; a conversion a field
// class does not offer raises "Cannot access field 'X' as type Y".
#pragma once

#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Variant.h"

class TDataSet;
class TFieldDef;
class TStream;

class TField : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TField(TComponent* owner);
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Joins the data set's field list (leaving the previous one); refused
    // with "Cannot perform this operation on an open dataset" while the new
    // data set is open.
    void SetDataSet(TDataSet* dataSet);

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& name);
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int size);
    // The column number in the data set's field definitions, from 1; 0 while unbound.
    int FieldNo() const { return FFieldNo; }
    // Position in the data set's field list; -1 without a data set.
    int Index() const;
    void SetIndex(int index);

    String DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& label) { FDisplayLabel = label; }
    String DisplayName() const { return DisplayLabel(); }
    // 0 stands for the class's default width.
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment) { FAlignment = alignment; }
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& mask) { FEditMask = mask; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }

    // Null also while the data set is closed or has no current record.
    bool IsNull() const { return GetData().IsNull(); }
    virtual bool IsBlob() const { return false; }
    String DisplayText() const { return GetText(true); }

    String AsString() const { return GetAsString(); }
    int AsInteger() const { return GetAsInteger(); }
    int64_t AsLargeInt() const { return GetAsLargeInt(); }
    double AsFloat() const { return GetAsFloat(); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    bool AsBoolean() const { return GetAsBoolean(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    // Null when the field is null, else the value in the class's own kind.
    TVariant Value() const { return GetAsVariant(); }

    // The value as stored, in the kind NativeVarType names for DataType.
    TVariant GetData() const;

protected:
    virtual String GetAsString() const;
    virtual int GetAsInteger() const;
    virtual int64_t GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual Currency GetAsCurrency() const;
    virtual bool GetAsBoolean() const;
    virtual TDateTime GetAsDateTime() const;
    virtual TVariant GetAsVariant() const { return GetData(); }
    // The text shown (displayText) or edited; AsString by default.
    virtual String GetText(bool displayText) const { return GetAsString(); }
    virtual int DefaultWidth() const { return 10; }

    void SetDataType(TFieldType type) { FDataType = type; }
    [[noreturn]] void AccessError(StringView typeName) const;
    void CheckInactive() const;

private:
    friend class TDataSet;
    friend class TFieldDef;

    TDataSet* FDataSet = nullptr;
    String FFieldName;
    String FDisplayLabel;
    String FEditMask;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FFieldNo = 0;
    int FDisplayWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
};

// The data set's fields in order. It refers to the fields; who frees them is
// the data set (fields it made itself) or their owner.
class TFields {
public:
    explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int index) const;  // EListError for a bad index
    TField* operator[](int index) const { return Fields(index); }
    int IndexOf(const TField* field) const;
    // Case-insensitive, first match; null when absent.
    TField* FindField(StringView name) const;
    // EDatabaseError "<DataSet>: Field 'X' not found" when absent.
    TField* FieldByName(StringView name) const;

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TDataSet;
    friend class TField;
    void Add(TField* field) { FList.push_back(field); }
    void Remove(TField* field);
    void Move(int curIndex, int newIndex);

    TDataSet* FDataSet;
    std::vector<TField*> FList;
};
