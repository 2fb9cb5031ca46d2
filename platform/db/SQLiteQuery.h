// TSQLiteQuery: a query over a TSQLiteDatabase. The statement's ":name"
// parameters are bound from Params; field types come from the columns'
// declared types, or from ColumnTypes lines "Column=declared type" where the
// developer states them (an expression column has no declaration of its own).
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
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TSQLiteCursor> MakeCursor();

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TStringList> FColumnTypes;
    std::unique_ptr<TSQLiteCursor> FCursor;
    int FRowsAffected = 0;
};
