#include "platform/db/SQLiteQuery.h"

#include "platform/classes/ClassDef.h"
#include "platform/db/SQLiteCursor.h"
#include "platform/db/SQLiteDatabase.h"

TClass TSQLiteQuery::StaticClass()
{
    return DefineClass<TSQLiteQuery, TQuery>(u"TSQLiteQuery", [](TPropertyBuilder<TSQLiteQuery>& p) {
        p.Component(u"Database", &TSQLiteQuery::Database, &TSQLiteQuery::SetDatabase);
        p.Strings(u"ColumnTypes", &TSQLiteQuery::ColumnTypes);
    });
}

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TQuery(owner), FColumnTypes(std::make_unique<TStringList>())
{
    FColumnTypes->SetOnChange([this](TStrings&) {
        Close();
        FieldDefs().SetUpdated(false);
    });
}

TSQLiteQuery::~TSQLiteQuery()
{
    FColumnTypes->SetOnChange(nullptr);
    FCursor.reset();
    if (FDatabase)
        FDatabase->DetachDataSet(this);
}

void TSQLiteQuery::SetDatabase(TSQLiteDatabase* database)
{
    if (database == FDatabase)
        return;
    Close();
    if (FDatabase)
        FDatabase->DetachDataSet(this);
    FDatabase = database;
    if (FDatabase)
        FDatabase->AttachDataSet(this);
    FieldDefs().SetUpdated(false);
}

void TSQLiteQuery::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FDatabase) {
        FCursor.reset();
        FDatabase = nullptr;
    }
    TQuery::Notification(component, operation);
}

std::unique_ptr<TSQLiteCursor> TSQLiteQuery::MakeCursor()
{
    if (!FDatabase)
        DatabaseError(u"No database", this);
    auto cursor = std::make_unique<TSQLiteCursor>(*FDatabase, SQL()->Text(), this);
    cursor->Bind(Params());
    return cursor;
}

void TSQLiteQuery::InternalOpen()
{
    FCursor = MakeCursor();
    if (FCursor->ColumnCount() == 0) {
        FCursor.reset();
        DatabaseError(u"The statement returns no rows; run it with ExecSQL", this);
    }
    FCursor->FillFieldDefs(FieldDefs(), FColumnTypes.get());
}

void TSQLiteQuery::InternalClose()
{
    FCursor.reset();
}

void TSQLiteQuery::InternalInitFieldDefs()
{
    if (FCursor) {
        FCursor->FillFieldDefs(FieldDefs(), FColumnTypes.get());
        return;
    }
    auto cursor = MakeCursor();
    cursor->FillFieldDefs(FieldDefs(), FColumnTypes.get());
}

bool TSQLiteQuery::InternalFirst() { return FCursor && FCursor->First(); }
bool TSQLiteQuery::InternalNext() { return FCursor && FCursor->Next(); }
bool TSQLiteQuery::InternalPrior() { return FCursor && FCursor->Prior(); }

TVariant TSQLiteQuery::GetFieldData(const TField* field) const
{
    if (!FCursor || field->FieldNo() > FCursor->ColumnCount())
        return TVariant();
    return FCursor->FieldValue(field->FieldNo() - 1, field->DataType(), field->FieldName());
}

void TSQLiteQuery::ExecSQL()
{
    CheckInactive();
    auto cursor = MakeCursor();
    FRowsAffected = cursor->Execute();
}
