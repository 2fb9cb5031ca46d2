/*
 * Builds a SELECT over one table from its name, the master link and the index fields, and reads
 * the rows through FCursor. MakeRowCursor joins the text from WhereText and OrderText with the
 * values from MasterParams, and keeps the where text and values for GetRecordCount. A move of the
 * master only binds new values, while a changed link needs a new statement. The field definitions
 * must be filled before a where or order text is built, since column names are looked up in them.
 */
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

TSQLiteTable::TSQLiteTable(TComponent* owner)
    : TTable(owner), FColumnTypes(std::make_unique<TStringList>()), FMasterParams(std::make_unique<TParams>())
{
    SQLiteWatchColumnTypes(*this, *FColumnTypes);
}

TSQLiteTable::~TSQLiteTable()
{
    // The handler refers to this table, so it must not outlast it.
    FColumnTypes->SetOnChange(nullptr);
    FCursor.reset();
    if (FDatabase)
        FDatabase->DetachDataSet(this);
}

void TSQLiteTable::SetDatabase(TSQLiteDatabase* database)
{
    if (database == FDatabase)
        return;
    // Only an open data set closes: while a form loads, closing would drop
    // the Active the form asked for.
    if (Active())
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

// The table name is quoted, but what goes in as it stands; the callers here pass only * and
// COUNT(*).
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

// The lookup is needed because SQLite may take an unknown name in double quotes as a string: a
// misspelt column would then compare or sort by constant text instead of failing. The result
// carries the spelling of the definition, not the caller's.
String TSQLiteTable::QuotedColumn(const String& name)
{
    int index = FieldDefs().IndexOf(name);
    if (index < 0)
        DatabaseError(u"Field '" + name + u"' not found", this);
    return QuotedStr(FieldDefs()[index]->Name(), u'"');
}

String TSQLiteTable::WhereText()
{
    if (!MasterLinked())
        return String();
    std::vector<String> keys = DetailFieldNames();
    String text;
    // Keys CustNo and Year give: WHERE "CustNo" = :m1 AND "Year" = :m2. The numbers must match
    // those MasterParams gives out.
    for (size_t i = 0; i < keys.size(); ++i)
        text += (i == 0 ? u" WHERE " : u" AND ") + QuotedColumn(keys[i]) + u" = :m" + IntToStr(static_cast<int64_t>(i + 1));
    return text;
}

String TSQLiteTable::OrderText()
{
    String text;
    // The order of the names is the sort order, the first one weighing most. An empty list gives
    // no ORDER BY, and the rows come as SQLite finds them.
    for (const String& name : SplitFieldList(IndexFieldNames()))
        text += (text.empty() ? u" ORDER BY " : u", ") + QuotedColumn(name);
    return text;
}

// Names the master's values m1, m2 and so on, in the order of the detail fields in WhereText.
// Without a link the set is empty, which fits a statement without parameters.
std::unique_ptr<TParams> TSQLiteTable::MasterParams() const
{
    auto params = std::make_unique<TParams>();
    if (MasterLinked()) {
        std::vector<TVariant> values = MasterValues();
        for (size_t i = 0; i < values.size(); ++i)
            params->CreateParam(u"m" + IntToStr(static_cast<int64_t>(i + 1)))->SetValue(values[i]);
    }
    return params;
}

void TSQLiteTable::MakeRowCursor(std::unique_ptr<TSQLiteCursor> columns)
{
    // Everything is made before anything is replaced, so a failure leaves
    // the table as it was.
    String where = WhereText();
    String rows = where + OrderText();
    std::unique_ptr<TParams> params = MasterParams();
    // With neither a link nor an order, the cursor that supplied the columns already has the right
    // text and is used again, which saves preparing it twice.
    std::unique_ptr<TSQLiteCursor> cursor = rows.empty() && columns ? std::move(columns) : MakeCursor(SelectText(u"*") + rows);
    cursor->Bind(*params);
    FCursor = std::move(cursor);
    FWhereText = std::move(where);
    FMasterParams = std::move(params);
    FRecordCount = -1;
}

void TSQLiteTable::InternalOpen()
{
    // A count taken while the table was closed had no where text and covered the whole table, so
    // it cannot stand for the linked rows.
    FRecordCount = -1;
    // The columns come first: the link's field names are checked against them.
    auto columns = MakeCursor(SelectText(u"*"));
    columns->FillFieldDefs(FieldDefs(), FColumnTypes.get());
    MakeRowCursor(std::move(columns));
}

void TSQLiteTable::InternalClose()
{
    FCursor.reset();
    FMasterParams->Clear();
    FWhereText.clear();
    FRecordCount = -1;
}

void TSQLiteTable::MasterChanged()
{
    if (!FCursor)
        return;
    std::unique_ptr<TParams> params = MasterParams();
    // The where text names parameters and not values, so it still holds for the new master row.
    FCursor->Bind(*params);
    FMasterParams = std::move(params);
    FRecordCount = -1;
    First();
}

// A new link or order changes the text itself, so binding again is not enough. Passing null makes
// MakeRowCursor prepare a statement even when no clause is left.
void TSQLiteTable::LinkChanged()
{
    // The columns stay as they are, and so do the fields.
    MakeRowCursor(nullptr);
    First();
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
    // Counted on first demand and kept until it is set back to -1. The order text is left out, as
    // it cannot change the number. The count runs on its own cursor, so the current row stays
    // where it is.
    if (FRecordCount < 0) {
        auto counter = MakeCursor(SelectText(u"COUNT(*)") + FWhereText);
        counter->Bind(*FMasterParams);
        int64_t count = counter->First() ? counter->Value(0).Integer : 0;
        FRecordCount = count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
    }
    return FRecordCount;
}

TVariant TSQLiteTable::GetFieldData(const TField* field) const { return SQLiteFieldData(FCursor.get(), field); }
