// TQuery and TTable: the framework's two shapes of data set, a statement
// with bound parameters and a table by name. Database back ends derive from
// them, so code that asks a data set's class name ("TQUERY" among its
// ancestors, a "TTable" with its TableType) meets real classes.
//
// Both can follow a master data set through a data source (master-detail):
// a table shows only its rows whose key fields equal the master's current
// fields, a query takes its missing parameters from the master's current
// record. Either way the values are bound, never written into SQL, and the
// detail follows the master's every move in place: its fields stay, it
// stands on its first row again, and BeforeScroll/AfterScroll fire (not the
// open and close events). A closed detail follows nothing; it takes the
// master's current record when it opens. While the master's controls are
// disabled the detail does not follow until they are enabled again.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/StringList.h"

class TMasterDataLink;

// The names of a field list "a;b;c", trimmed, empty entries left out.
std::vector<String> SplitFieldList(StringView list);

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

    // The master. Each parameter the developer gave no value (Bound false)
    // takes the value of the master's field of the same name at its current
    // record, and the query runs again whenever the master moves, opens or
    // closes. While the master is closed, disabled or gone those parameters
    // are null. An open master without a field of a parameter's name fails
    // the run ("Field 'X' not found"). Params itself is never changed: it
    // keeps only what the developer gave. A source that leads back to this
    // query is refused ("Circular datalinks are not allowed"). A freed
    // source leaves the query without a master: it keeps the rows of the
    // null parameters until it runs again, when a parameter without a value
    // fails as it would without a master ("No value for parameter 'X'").
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSource* GetDataSource() const override { return DataSource(); }

protected:
    // The text changed: the statement is to be made again.
    virtual void SQLChanged() {}
    // The master's current record may differ while the query is open: bind
    // RunParams again and stand on the first row.
    virtual void MasterChanged() {}
    // What a run binds, as DataSource describes: the developer's values,
    // else the master's; a parameter left unbound has neither.
    void RunParams(TParams& params) const;

private:
    void OnSQLChange();
    void MasterMoved();

    std::unique_ptr<TStringList> FSQL;
    TParams FParams;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    bool FFollowing = false;
};

// The ordinal order is the framework's; ttASCII is 4.
enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };
const TEnumInfo& TableTypeInfo();

class TTable : public TDataSet {
public:
    KIV_CLASS_INFO

    explicit TTable(TComponent* owner);
    ~TTable() override;

    const String& TableName() const { return FTableName; }
    // Only while closed.
    void SetTableName(const String& name);
    TTableType TableType() const { return FTableType; }
    void SetTableType(TTableType type) { FTableType = type; }

    // The fields the rows are ordered by, "a;b". With a master they are also
    // the detail's key fields: the first of them pair, in order, with the
    // names in MasterFields; without them the detail's key fields have the
    // master fields' own names. Each must be a column of the table.
    const String& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const String& names);
    // The master's fields, "a;b", whose current values the key fields must
    // equal. A null master value equals nothing. With an empty list or
    // without MasterSource the table shows all its rows.
    const String& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const String& fields);
    // The master's data source. While its data set is closed, disabled, gone
    // or without a record there are no current fields and the detail shows
    // no rows. A source that leads back to this table is refused ("Circular
    // datalinks are not allowed"). A freed source leaves the table without
    // a master: it shows no rows until it is opened again, or a link setting
    // changes, and then all of them. Changing any of the three settings while open applies them
    // at once (the table stands on its first row); a setting that fails
    // there is refused and the previous one kept.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    TDataSource* GetDataSource() const override { return MasterSource(); }

    // MasterSource and MasterFields are both set.
    bool MasterLinked() const;
    // The detail's key fields, one per master field; raises when
    // IndexFieldNames has fewer entries than MasterFields.
    std::vector<String> DetailFieldNames() const;
    // The master's current values of MasterFields, in order: nulls while the
    // master has no current record.
    std::vector<TVariant> MasterValues() const;

protected:
    // The master's current record may differ while the table is open: bind
    // MasterValues again and stand on the first row.
    virtual void MasterChanged() {}
    // IndexFieldNames, MasterFields or MasterSource changed while open.
    virtual void LinkChanged() { MasterChanged(); }

private:
    void MasterMoved();
    template <typename Change>
    void ChangeLink(Change&& change);

    String FTableName;
    String FIndexFieldNames;
    String FMasterFields;
    TTableType FTableType = ttDefault;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    bool FFollowing = false;
};
