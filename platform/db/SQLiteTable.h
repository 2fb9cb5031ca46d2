// TSQLiteTable: the rows of one table of a TSQLiteDatabase, by name: all of
// them, or with a master those whose key fields equal the master's (see
// TTable), ordered by IndexFieldNames. The table name and the field names
// are quoted as identifiers and every field name must be one of the
// table's columns, so no setting can change the statement; the master's
// values are bound. Its record count is a COUNT(*) of the same rows, taken
// once per opening and once per move of the master.
#pragma once

#include <memory>

#include "platform/db/Query.h"

class TSQLiteCursor;
class TSQLiteDatabase;

class TSQLiteTable : public TTable {
public:
    KIV_CLASS_INFO

    explicit TSQLiteTable(TComponent* owner);
    ~TSQLiteTable() override;

    TSQLiteDatabase* Database() const { return FDatabase; }
    void SetDatabase(TSQLiteDatabase* database);
    TStrings* ColumnTypes() const { return FColumnTypes.get(); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    int GetRecordCount() override;
    TVariant GetFieldData(const TField* field) const override;
    void Notification(TComponent* component, TOperation operation) override;
    void MasterChanged() override;
    void LinkChanged() override;

private:
    std::unique_ptr<TSQLiteCursor> MakeCursor(const String& sql);
    String SelectText(StringView what) const;
    // The table's own spelling of a column, quoted; raises for a name that is no column.
    String QuotedColumn(const String& name);
    // " WHERE k1 = :m1 AND ..." for the master link; empty without one.
    String WhereText();
    // " ORDER BY ..." for IndexFieldNames; empty without them.
    String OrderText();
    // The master's current values as the parameters m1, m2 ...
    std::unique_ptr<TParams> MasterParams() const;
    // The row cursor for the current settings, bound to the master's values;
    // columns is the cursor the field definitions came from, taken when it
    // will do.
    void MakeRowCursor(std::unique_ptr<TSQLiteCursor> columns);

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TStringList> FColumnTypes;
    std::unique_ptr<TSQLiteCursor> FCursor;
    // The master's values the cursor is bound to, also for the count.
    std::unique_ptr<TParams> FMasterParams;
    String FWhereText;  // the condition the cursor was made with
    int FRecordCount = -1;
};
