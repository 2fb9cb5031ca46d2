/*
 * Runs the SQL text through cursors made by MakeCursor, each prepared on the database's connection
 * and bound before use. Opening keeps one as FCursor, which the navigation methods step and
 * GetFieldData reads; ExecSQL, counting and reading the fields of a closed query use short-lived
 * ones. FRunParams keeps the values FCursor is bound to, so that a count taken later sees the same
 * rows even if Params has changed since. A move of the master binds new values to the same cursor
 * and drops the known count.
 */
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

TSQLiteQuery::TSQLiteQuery(TComponent* owner)
    : TQuery(owner), FColumnTypes(std::make_unique<TStringList>()), FRunParams(std::make_unique<TParams>())
{
    SQLiteWatchColumnTypes(*this, *FColumnTypes);
}

// The list's handler refers to this data set, so it is taken off first. The cursor goes before the
// query detaches, while the database is still known to be there.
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
    // Only an open data set closes: while a form loads, closing would drop
    // the Active the form asked for.
    if (Active())
        Close();
    if (FDatabase)
        FDatabase->DetachDataSet(this);
    // Null is allowed and leaves the query without a database; making a cursor then raises.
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

std::unique_ptr<TSQLiteCursor> TSQLiteQuery::MakeCursor(const TParams& params, const String& sql)
{
    auto cursor = std::make_unique<TSQLiteCursor>(SQLiteRequireDatabase(FDatabase, this), sql.empty() ? SQL()->Text() : sql, this);
    cursor->Bind(params);
    return cursor;
}

void TSQLiteQuery::InternalOpen()
{
    FRecordCountKnown = false;
    auto params = std::make_unique<TParams>();
    RunParams(*params);
    FCursor = MakeCursor(*params);
    // Stored only once the cursor has been made and bound, so FRunParams never holds values that
    // failed to bind.
    FRunParams = std::move(params);
    // The statement is prepared but not yet stepped, so an INSERT without RETURNING is turned away
    // here before it changes anything.
    if (FCursor->ColumnCount() == 0) {
        FCursor.reset();
        DatabaseError(u"The statement returns no rows; run it with ExecSQL", this);
    }
    FCursor->FillFieldDefs(FieldDefs(), FColumnTypes.get());
}

void TSQLiteQuery::InternalClose()
{
    FCursor.reset();
    FRunParams->Clear();
    FRecordCountKnown = false;
}

void TSQLiteQuery::InternalInitFieldDefs()
{
    SQLiteInitFieldDefs(*this, FCursor.get(), FColumnTypes.get(), [this] {
        TParams params;
        RunParams(params);
        return MakeCursor(params);
    });
}

bool TSQLiteQuery::InternalFirst() { return FCursor && FCursor->First(); }
bool TSQLiteQuery::InternalNext() { return FCursor && FCursor->Next(); }
bool TSQLiteQuery::InternalPrior() { return FCursor && FCursor->Prior(); }

TVariant TSQLiteQuery::GetFieldData(const TField* field) const { return SQLiteFieldData(FCursor.get(), field); }

void TSQLiteQuery::MasterChanged()
{
    if (!FCursor)
        return;
    auto params = std::make_unique<TParams>();
    RunParams(*params);
    // Only the values differ, so the prepared statement is kept. Binding starts it again, and
    // First then fetches the new first row.
    FCursor->Bind(*params);
    FRunParams = std::move(params);
    FRecordCountKnown = false;
    First();
}

int TSQLiteQuery::GetRecordCount()
{
    if (!FCursor)
        return -1;
    // A flag of its own marks the count as taken, because -1 is also a valid answer, for a
    // statement that writes.
    if (!FRecordCountKnown) {
        FRecordCount = CountRows();
        FRecordCountKnown = true;
    }
    return FRecordCount;
}

int TSQLiteQuery::CountRows()
{
    if (!FCursor->ReadOnly())
        return -1;
    int64_t count = 0;
    // The text ends on a line of its own, so that a closing line comment
    // cannot swallow the parenthesis.
    std::unique_ptr<TSQLiteCursor> counter;
    try {
        // Preparing and binding are all the try covers: an error while the count itself runs goes
        // to the caller and does not start a second pass.
        counter = MakeCursor(*FRunParams, u"SELECT COUNT(*) FROM (\n" + FCursor->StatementText() + u"\n)");
    } catch (const EDatabaseError&) {
        // Not a statement SQLite takes as a subquery (a PRAGMA, say): count its rows.
        counter.reset();
    }
    if (counter)
        count = counter->First() ? counter->Value(0).Integer : 0;
    else
        count = MakeCursor(*FRunParams)->CountRows();
    // Record counts are int, so 3,000,000,000 rows are reported as 2,147,483,647.
    return count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
}

void TSQLiteQuery::ExecSQL()
{
    // The statement runs on a cursor of its own. FRowsAffected is set only after it has run to its
    // end, so a failure leaves the previous number.
    CheckInactive();
    TParams params;
    RunParams(params);
    auto cursor = MakeCursor(params);
    FRowsAffected = cursor->Execute();
}
