#include "platform/db/SQLiteTable.h"

#include "platform/classes/ClassDef.h"
#include "platform/db/Params.h"
#include "platform/db/SQLiteDataSetLink.h"

TClass TSQLiteTable::StaticClass()
{
    return DefineClass<TSQLiteTable, TTable>(u"TSQLiteTable", [](TPropertyBuilder<TSQLiteTable>& p) {
        p.Component(u"Database", &TSQLiteTable::Database, &TSQLiteTable::SetDatabase);
        p.Strings(u"ColumnTypes", &TSQLiteTable::ColumnTypes);
    });
}

TSQLiteTable::TSQLiteTable(TComponent* owner) : TTable(owner), FColumnTypes(std::make_unique<TStringList>())
{
    SQLiteWatchColumnTypes(*this, *FColumnTypes);
}

TSQLiteTable::~TSQLiteTable()
{
    FColumnTypes->SetOnChange(nullptr);
    FCursor.reset();
    if (FDatabase)
        FDatabase->DetachDataSet(this);
}

void TSQLiteTable::SetDatabase(TSQLiteDatabase* database)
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

void TSQLiteTable::Notification(TComponent* component, TOperation operation)
{
    SQLiteDatabaseRemoved(component, operation, FDatabase, FCursor);
    TTable::Notification(component, operation);
}

String TSQLiteTable::SelectText(StringView what) const
{
    if (TableName().empty())
        DatabaseError(u"No table name", this);
    return u"SELECT " + String(what) + u" FROM " + QuotedStr(TableName(), u'"');
}

std::unique_ptr<TSQLiteCursor> TSQLiteTable::MakeCursor(const String& sql)
{
    return std::make_unique<TSQLiteCursor>(SQLiteRequireDatabase(FDatabase, this), sql, this);
}

void TSQLiteTable::InternalOpen()
{
    FRecordCount = -1;
    FCursor = MakeCursor(SelectText(u"*"));
    FCursor->FillFieldDefs(FieldDefs(), FColumnTypes.get());
}

void TSQLiteTable::InternalClose()
{
    FCursor.reset();
    FRecordCount = -1;
}

void TSQLiteTable::InternalInitFieldDefs()
{
    SQLiteInitFieldDefs(*this, FCursor.get(), FColumnTypes.get(), [this] { return MakeCursor(SelectText(u"*")); });
}

bool TSQLiteTable::InternalFirst() { return FCursor && FCursor->First(); }
bool TSQLiteTable::InternalNext() { return FCursor && FCursor->Next(); }
bool TSQLiteTable::InternalPrior() { return FCursor && FCursor->Prior(); }

int TSQLiteTable::GetRecordCount()
{
    if (FRecordCount < 0) {
        auto counter = MakeCursor(SelectText(u"COUNT(*)"));
        int64_t count = counter->First() ? counter->Value(0).Integer : 0;
        FRecordCount = count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
    }
    return FRecordCount;
}

TVariant TSQLiteTable::GetFieldData(const TField* field) const { return SQLiteFieldData(FCursor.get(), field); }
