// TQuery and TTable: the framework's two shapes of data set, a statement
// with bound parameters and a table by name. Database back ends derive from
// them, so code that asks a data set's class name ("TQUERY" among its
// ancestors, a "TTable" with its TableType) meets real classes.
#pragma once

#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/StringList.h"

class TQuery : public TDataSet {
public:
    KIV_CLASS_INFO

    explicit TQuery(TComponent* owner);
    ~TQuery() override;

    // Changing the text closes the query and takes its parameters anew.
    TStrings* SQL() const { return FSQL.get(); }
    TParams& Params() { return FParams; }
    TParam* ParamByName(StringView name) const { return FParams.ParamByName(name); }
    // Runs a statement that returns no rows.
    virtual void ExecSQL() = 0;

protected:
    // The text changed: the statement is to be made again.
    virtual void SQLChanged() {}

private:
    void OnSQLChange();

    std::unique_ptr<TStringList> FSQL;
    TParams FParams;
};

// The ordinal order is the framework's; ttASCII is 4.
enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };
const TEnumInfo& TableTypeInfo();

class TTable : public TDataSet {
public:
    KIV_CLASS_INFO

    explicit TTable(TComponent* owner);

    const String& TableName() const { return FTableName; }
    // Only while closed.
    void SetTableName(const String& name);
    TTableType TableType() const { return FTableType; }
    void SetTableType(TTableType type) { FTableType = type; }

private:
    String FTableName;
    TTableType FTableType = ttDefault;
};
