/*
 * Keeps the memo's text in step with one field through a TFieldDataLink. Both of the link's events
 * lead to DataChange, which reads the field afresh and replaces the text, or clears it when there
 * is no field.
 */
#include "platform/db/DBMemo.h"

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSet.h"

TClass TDBMemo::StaticClass()
{
    return DefineClass<TDBMemo, TMemo>(u"TDBMemo", [](TPropertyBuilder<TDBMemo>& p) {
        p.Str(u"DataField", &TDBMemo::DataField, &TDBMemo::SetDataField);
        p.Component(u"DataSource", &TDBMemo::DataSource, &TDBMemo::SetDataSource);
    });
}

TDBMemo::TDBMemo(TComponent* owner) : TMemo(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    FDataLink->OnActiveChange = [this](TObject*) { DataChange(); };
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
}

TDBMemo::~TDBMemo()
{
    // The handlers capture this, so they are cleared before the link goes; its teardown then
    // cannot call into a half-destroyed memo.
    FDataLink->OnActiveChange.Clear();
    FDataLink->OnDataChange.Clear();
    FDataLink.reset();
}

void TDBMemo::SetDataSource(TDataSource* source)
{
    TDataSource* old = FDataLink->DataSource();
    if (source == old)
        return;
    // The old source's notification is withdrawn before the new one is asked for, so only the
    // current source reports its removal.
    if (old)
        old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    DataChange();
}

void TDBMemo::Notification(TComponent* component, TOperation operation)
{
    // FDataLink is null once the destructor has reset it.
    if (operation == opRemove && FDataLink && component == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
    TMemo::Notification(component, operation);
}

void TDBMemo::DataChange()
{
    TField* field = FDataLink->Field();
    if (!field) {
        Lines()->Clear();
        return;
    }
    // A memo shows a blob's whole text, any other field its display text.
    Lines()->SetText(field->IsBlob() ? field->AsString() : field->DisplayText());
}
