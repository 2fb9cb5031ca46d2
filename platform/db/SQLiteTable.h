// TSQLiteTable: every row of one table of a TSQLiteDatabase, by name. The
// name is quoted as an identifier, so it can never change the statement.
// Its record count is a COUNT(*) of the table, taken once per opening.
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

private:
    std::unique_ptr<TSQLiteCursor> MakeCursor(const String& sql);
    String SelectText(StringView what) const;

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TStringList> FColumnTypes;
    std::unique_ptr<TSQLiteCursor> FCursor;
    int FRecordCount = -1;
};
