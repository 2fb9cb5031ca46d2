/*
 * Keeps a data set's column definitions in order and turns each into a field component on request.
 * Names are matched without regard to case, by a linear search that both adding and finding go
 * through. The list owns its definitions, so pointers it hands out die when it is cleared.
 */
#include "platform/db/FieldDefs.h"

#include "platform/db/DataSet.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Lists.h"

TClass TFieldDef::FieldClass() const
{
    return DefaultFieldClass(FDataType);
}

TField* TFieldDef::CreateField(TComponent* owner) const
{
    TClass cls = FieldClass();
    if (!cls || !cls->CanCreateComponent())
        DatabaseError(u"Field '" + FName + u"' is of an unknown type", FOwner->DataSet());
    auto* field = static_cast<TField*>(cls->CreateComponent(owner));
    try {
        field->FFieldName = FName;
        field->FDataType = FDataType;
        // A string field takes even size 0; other classes keep their constructor's size when the
        // definition gives none.
        if (FSize > 0 || field->Is<TStringField>())
            field->FSize = FSize;
        if (auto* bcd = dynamic_cast<TBCDField*>(field))
            bcd->SetPrecision(FPrecision);
        // Joined last, with name, type and size already set; if this throws, the handler frees the
        // field.
        field->SetDataSet(FOwner->DataSet());
    } catch (...) {
        ForceFreeComponent(field);
        throw;
    }
    return field;
}

TFieldDef* TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[index].get();
}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType type, int size, bool required)
{
    if (IndexOf(name) >= 0)
        DatabaseError(u"Duplicate field name '" + name + u"'", FDataSet);
    auto def = std::make_unique<TFieldDef>();
    def->FOwner = this;
    def->FName = name;
    def->FDataType = type;
    def->FSize = size;
    def->FRequired = required;
    // Counted before the append: with two definitions present, the new one gets 3.
    def->FFieldNo = Count() + 1;
    FItems.push_back(std::move(def));
    FUpdated = true;
    return FItems.back().get();
}

void TFieldDefs::Clear()
{
    FItems.clear();
    // An emptied list no longer counts as known.
    FUpdated = false;
}

int TFieldDefs::IndexOf(StringView name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[i]->FName, name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(StringView name) const
{
    int index = IndexOf(name);
    if (index < 0)
        DatabaseError(u"Field '" + String(name) + u"' not found", FDataSet);
    return FItems[index].get();
}

void TFieldDefs::Update()
{
    if (FDataSet)
        FDataSet->UpdateFieldDefs();
}
