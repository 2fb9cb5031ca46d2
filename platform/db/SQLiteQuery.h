// TSQLiteQuery: a query over a TSQLiteDatabase. The statement's ":name"
// parameters are bound from Params, or from the master (see TQuery); field
// types come from the columns' declared types, or from ColumnTypes lines
// "Column=declared type" where the developer states them (an expression
// column has no declaration of its own).
//
// RecordCount is the real number of rows for a statement that changes
// nothing: a COUNT(*) over the statement as a subquery with the same bound
// values, or where SQLite cannot take it as a subquery a second pass of the
// statement; taken once per opening and once per move of the master. A
// statement that changes the database (INSERT ... RETURNING) is never run
// a second time to count it: its count is unknown, -1.
#pragma once

#include <memory>

#include "platform/db/Query.h"

class TSQLiteCursor;
class TSQLiteDatabase;

class TSQLiteQuery : public TQuery {
public:
    KIV_CLASS_INFO

    explicit TSQLiteQuery(TComponent* owner);
    ~TSQLiteQuery() override;

    TSQLiteDatabase* Database() const { return FDatabase; }
    void SetDatabase(TSQLiteDatabase* database);
    TStrings* ColumnTypes() const { return FColumnTypes.get(); }

    void ExecSQL() override;
    // Rows changed by the last ExecSQL.
    int RowsAffected() const { return FRowsAffected; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    TVariant GetFieldData(const TField* field) const override;
    int GetRecordCount() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MasterChanged() override;

private:
    // A cursor over sql (the SQL text when empty) bound to params.
    std::unique_ptr<TSQLiteCursor> MakeCursor(const TParams& params, const String& sql = String());
    int CountRows();

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TStringList> FColumnTypes;
    std::unique_ptr<TSQLiteCursor> FCursor;
    // The values the cursor is bound to, also for the count.
    std::unique_ptr<TParams> FRunParams;
    int FRowsAffected = 0;
    int FRecordCount = -1;
    bool FRecordCountKnown = false;
};
