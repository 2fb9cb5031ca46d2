#include "platform/db/SQLiteQuery.h"

#include "platform/classes/ClassDef.h"
#include "platform/db/SQLiteDataSetLink.h"

TClass TSQLiteQuery::StaticClass()
{
    return DefineClass<TSQLiteQuery, TQuery>(u"TSQLiteQuery", [](TPropertyBuilder<TSQLiteQuery>& p) {
        p.Component(u"Database", &TSQLiteQuery::Database, &TSQLiteQuery::SetDatabase);
        p.Strings(u"ColumnTypes", &TSQLiteQuery::ColumnTypes);
    });
}

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TQuery(owner), FColumnTypes(std::make_unique<TStringList>())
{
    SQLiteWatchColumnTypes(*this, *FColumnTypes);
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
    SQLiteDatabaseRemoved(component, operation, FDatabase, FCursor);
    TQuery::Notification(component, operation);
}

std::unique_ptr<TSQLiteCursor> TSQLiteQuery::MakeCursor()
{
    auto cursor = std::make_unique<TSQLiteCursor>(SQLiteRequireDatabase(FDatabase, this), SQL()->Text(), this);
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
    SQLiteInitFieldDefs(*this, FCursor.get(), FColumnTypes.get(), [this] { return MakeCursor(); });
}

bool TSQLiteQuery::InternalFirst() { return FCursor && FCursor->First(); }
bool TSQLiteQuery::InternalNext() { return FCursor && FCursor->Next(); }
bool TSQLiteQuery::InternalPrior() { return FCursor && FCursor->Prior(); }

TVariant TSQLiteQuery::GetFieldData(const TField* field) const { return SQLiteFieldData(FCursor.get(), field); }

void TSQLiteQuery::ExecSQL()
{
    CheckInactive();
    auto cursor = MakeCursor();
    FRowsAffected = cursor->Execute();
}
