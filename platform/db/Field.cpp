/*
 * Implements the base column object and the ordered list that holds a data set's columns. A typed
 * read goes to a virtual reader, which in the base class raises, so a field class replaces the
 * ones it can offer; values come through GetData from the data set's current record. Field and
 * list refer to each other, and joining, leaving, renaming or resizing needs a closed data set.
 */
#include "platform/db/Field.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Lists.h"

TClass TField::StaticClass()
{
    return DefineClass<TField, TComponent>(u"TField", [](TPropertyBuilder<TField>& p) {
        p.Enum(u"Alignment", &TField::Alignment, &TField::SetAlignment, AlignmentInfo()).Default(taLeftJustify);
        // Read from the raw member, not DisplayLabel(), which would give FieldName for an unset
        // label; DisplayWidth likewise.
        p.Str(u"DisplayLabel", &TField::FDisplayLabel, &TField::SetDisplayLabel);
        p.Integer(u"DisplayWidth", &TField::FDisplayWidth, &TField::SetDisplayWidth).Default(0);
        p.Str(u"EditMask", &TField::FEditMask, &TField::SetEditMask);
        p.Str(u"FieldName", &TField::FFieldName, &TField::SetFieldName);
        p.Integer(u"Size", &TField::FSize, &TField::SetSize).Default(0);
        p.Boolean(u"Visible", &TField::FVisible, &TField::SetVisible).Default(true);
    });
}

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField()
{
    if (FDataSet)
        FDataSet->FieldRemoved(this);
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    // Both data sets are checked before either is touched, so a refusal leaves the field where it
    // was.
    if (dataSet)
        dataSet->CheckInactive();
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->FieldRemoved(this);
    }
    FDataSet = dataSet;
    if (dataSet)
        dataSet->FFields.Add(this);
}

void TField::SetFieldName(const String& name)
{
    CheckInactive();
    FFieldName = name;
}

void TField::SetSize(int size)
{
    CheckInactive();
    FSize = size;
}

int TField::Index() const
{
    return FDataSet ? FDataSet->FFields.IndexOf(this) : -1;
}

void TField::SetIndex(int index)
{
    if (!FDataSet)
        return;
    int count = FDataSet->FFields.Count();
    // With three fields, 7 becomes 2 and -5 becomes 0. The field itself is in the list, so count -
    // 1 is not below zero, as clamp requires.
    index = std::clamp(index, 0, count - 1);
    FDataSet->FFields.Move(Index(), index);
}

void TField::CheckInactive() const
{
    if (FDataSet)
        FDataSet->CheckInactive();
}

TVariant TField::GetData() const
{
    return FDataSet ? FDataSet->FieldValue(this) : TVariant();
}

void TField::AccessError(StringView typeName) const
{
    throw EDatabaseError(u"Cannot access field '" + DisplayName() + u"' as type " + String(typeName));
}

// AccessError does not return, which is why these bodies need no return value.
String TField::GetAsString() const { AccessError(u"String"); }
int TField::GetAsInteger() const { AccessError(u"Integer"); }
int64_t TField::GetAsLargeInt() const { AccessError(u"Largeint"); }
double TField::GetAsFloat() const { AccessError(u"Float"); }
Currency TField::GetAsCurrency() const { AccessError(u"Currency"); }
bool TField::GetAsBoolean() const { AccessError(u"Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError(u"DateTime"); }

// --- TFields -------------------------------------------------------------------

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FList[index];
}

int TFields::IndexOf(const TField* field) const
{
    auto it = std::find(FList.begin(), FList.end(), field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

TField* TFields::FindField(StringView name) const
{
    for (TField* field : FList)
        if (SameText(field->FieldName(), name))
            return field;
    return nullptr;
}

TField* TFields::FieldByName(StringView name) const
{
    TField* field = FindField(name);
    if (!field)
        DatabaseError(u"Field '" + String(name) + u"' not found", FDataSet);
    return field;
}

void TFields::Remove(TField* field)
{
    auto it = std::find(FList.begin(), FList.end(), field);
    if (it != FList.end())
        FList.erase(it);
}

void TFields::Move(int curIndex, int newIndex)
{
    if (curIndex < 0 || curIndex == newIndex)
        return;
    TField* field = FList[curIndex];
    FList.erase(FList.begin() + curIndex);
    // newIndex counts in the shortened list: moving A from 0 to 2 in A B C leaves B C, and
    // inserting at 2 gives B C A.
    FList.insert(FList.begin() + newIndex, field);
}
