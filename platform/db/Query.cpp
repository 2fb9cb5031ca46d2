/*
 * Makes a detail data set follow its master. Each class owns a TMasterDataLink whose callback
 * lands in MasterMoved, which calls the virtual MasterChanged when the detail is able to follow.
 * FFollowing is the shared guard: it is up while a follow runs and while the link itself is being
 * changed, and notices that arrive then are dropped. RunParams, DetailFieldNames and MasterValues
 * work out what a derived class binds.
 */
#include "platform/db/Query.h"

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSource.h"
#include "platform/db/MasterDataLink.h"

std::vector<String> SplitFieldList(StringView list)
{
    std::vector<String> names;
    size_t start = 0;
    // The bound is inclusive so that an empty last entry ends the loop normally. For "a; b;" the
    // pieces are "a", " b" and "", which gives a and b.
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == StringView::npos)
            end = list.size();
        String name = Trim(list.substr(start, end - start));
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

namespace {

// A null source passes, so a link can be removed at any time.
void CheckNotCircular(const TDataSet* dataSet, TDataSource* source)
{
    if (source && dataSet->IsLinkedTo(source))
        DatabaseError(u"Circular datalinks are not allowed", dataSet);
}

// Runs a follow-up of the master once at a time: a detail that somehow
// leads back to itself stops instead of recursing.
template <typename Follow>
void FollowOnce(bool& following, Follow&& follow)
{
    if (following)
        return;
    following = true;
    try {
        follow();
    } catch (...) {
        // Were the flag left up after an exception, the detail would ignore its master from then
        // on.
        following = false;
        throw;
    }
    following = false;
}

// Changes the link while the master's notices are ignored.
template <typename Change>
void Quietly(bool& following, Change&& change)
{
    // The earlier state is restored rather than false, so a link change made inside a running
    // follow does not lower that follow's guard.
    bool was = following;
    following = true;
    try {
        change();
    } catch (...) {
        following = was;
        throw;
    }
    following = was;
}

// A closed detail reads the master when it opens; one that is loading or being destroyed must not
// run its statement.
bool CanFollow(const TDataSet& dataSet)
{
    return dataSet.Active() && !dataSet.IsLoading() && !dataSet.IsDestroying();
}

}  // namespace

// --- TQuery ---------------------------------------------------------------------

TClass TQuery::StaticClass()
{
    return DefineClass<TQuery, TDataSet>(u"TQuery", [](TPropertyBuilder<TQuery>& p) {
        p.Component(u"DataSource", &TQuery::DataSource, &TQuery::SetDataSource);
        p.Strings(u"SQL", &TQuery::SQL);
    });
}

TQuery::TQuery(TComponent* owner)
    : TDataSet(owner), FSQL(std::make_unique<TStringList>()),
      FMasterLink(std::make_unique<TMasterDataLink>([this] { MasterMoved(); }))
{
    FSQL->SetOnChange([this](TStrings&) { OnSQLChange(); });
}

TQuery::~TQuery()
{
    // FParams is destroyed before FSQL, so a change notice from the list during its teardown would
    // reach parameters that no longer exist.
    FSQL->SetOnChange(nullptr);
}

void TQuery::OnSQLChange()
{
    // Only an open query closes: while a form loads, closing would drop the
    // Active the form asked for.
    if (Active())
        Close();
    // Marks the definitions as out of date for the new text. The parameters are parsed before
    // SQLChanged, so an override already sees the new list.
    FieldDefs().SetUpdated(false);
    FParams.ParseSQL(FSQL->Text());
    SQLChanged();
}

TDataSource* TQuery::DataSource() const
{
    return FMasterLink->DataSource();
}

void TQuery::SetDataSource(TDataSource* source)
{
    TDataSource* old = DataSource();
    if (source == old)
        return;
    CheckNotCircular(this, source);
    Quietly(FFollowing, [&] { FMasterLink->SetDataSource(source); });  // the new master is taken below, once
    try {
        // One run with the new master. If it fails, the old source is put back without a second
        // run and the error goes on to the caller.
        MasterMoved();
    } catch (...) {
        Quietly(FFollowing, [&] { FMasterLink->SetDataSource(old); });
        throw;
    }
}

void TQuery::MasterMoved()
{
    if (CanFollow(*this))
        FollowOnce(FFollowing, [this] { MasterChanged(); });
}

// Fills params with one entry for each of FParams, in the same order. It must not be given FParams
// itself, which the Clear below would empty before it is read.
void TQuery::RunParams(TParams& params) const
{
    params.Clear();
    TDataSet* master = FMasterLink->DataSet();
    for (int i = 0; i < FParams.Count(); ++i) {
        TParam* given = FParams[i];
        TParam* param = params.CreateParam(given->Name());
        if (given->Bound()) {
            param->SetValue(given->Value());
            param->SetDataType(given->DataType());
        } else if (DataSource()) {
            // An inactive master binds null, while an active one without such a field raises in
            // FieldByName. With no data source at all the parameter stays unbound, which
            // TSQLiteCursor::Bind reports as a missing value.
            TField* field = FMasterLink->Active() ? master->FieldByName(given->Name()) : nullptr;
            param->SetValue(field ? field->Value() : TVariant());
            if (field)
                param->SetDataType(field->DataType());
        }
    }
}

// --- TTable ---------------------------------------------------------------------

const TEnumInfo& TableTypeInfo()
{
    // The names stand in the order of the TTableType ordinals and have to be kept in step with
    // them.
    static const TEnumInfo info{u"TTableType", {u"ttDefault", u"ttParadox", u"ttDBase", u"ttFoxPro", u"ttASCII"}};
    return info;
}

TClass TTable::StaticClass()
{
    return DefineClass<TTable, TDataSet>(u"TTable", [](TPropertyBuilder<TTable>& p) {
        p.Str(u"IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
        p.Str(u"MasterFields", &TTable::MasterFields, &TTable::SetMasterFields);
        p.Component(u"MasterSource", &TTable::MasterSource, &TTable::SetMasterSource);
        p.Str(u"TableName", &TTable::TableName, &TTable::SetTableName);
        p.Enum(u"TableType", &TTable::TableType, &TTable::SetTableType, TableTypeInfo()).Default(ttDefault);
    });
}

TTable::TTable(TComponent* owner)
    : TDataSet(owner), FMasterLink(std::make_unique<TMasterDataLink>([this] { MasterMoved(); }))
{
}

TTable::~TTable() = default;

void TTable::SetTableName(const String& name)
{
    // Setting the same name again returns before the check, so it is accepted on an open table.
    if (name == FTableName)
        return;
    CheckInactive();
    FTableName = name;
    FieldDefs().SetUpdated(false);
}

TDataSource* TTable::MasterSource() const
{
    return FMasterLink->DataSource();
}

template <typename Change>
void TTable::ChangeLink(Change&& change)
{
    // The link settings change together with the rows they select: when the
    // open table cannot apply them, they are put back as they were.
    String index = FIndexFieldNames;
    String fields = FMasterFields;
    TDataSource* source = MasterSource();
    // Attaching a source can call back into MasterMoved at once; with the guard up, the table
    // follows a single time below.
    Quietly(FFollowing, change);
    // A table that cannot follow now just stores the setting; nothing has tested it against the
    // table's columns yet.
    if (!CanFollow(*this))
        return;
    try {
        FollowOnce(FFollowing, [this] { LinkChanged(); });
    } catch (...) {
        Quietly(FFollowing, [&] {
            FIndexFieldNames = index;
            FMasterFields = fields;
            FMasterLink->SetDataSource(source);
        });
        throw;
    }
}

void TTable::SetIndexFieldNames(const String& names)
{
    if (names != FIndexFieldNames)
        ChangeLink([&] { FIndexFieldNames = names; });
}

void TTable::SetMasterFields(const String& fields)
{
    if (fields != FMasterFields)
        ChangeLink([&] { FMasterFields = fields; });
}

void TTable::SetMasterSource(TDataSource* source)
{
    if (source == MasterSource())
        return;
    CheckNotCircular(this, source);
    ChangeLink([&] { FMasterLink->SetDataSource(source); });
}

void TTable::MasterMoved()
{
    // Without master fields the table shows all its rows, so the master's moves do not concern it.
    if (CanFollow(*this) && MasterLinked())
        FollowOnce(FFollowing, [this] { MasterChanged(); });
}

bool TTable::MasterLinked() const
{
    // The list is split rather than compared with an empty string, so a text such as " ; " counts
    // as no master fields.
    return MasterSource() && !SplitFieldList(FMasterFields).empty();
}

std::vector<String> TTable::DetailFieldNames() const
{
    std::vector<String> master = SplitFieldList(FMasterFields);
    std::vector<String> index = SplitFieldList(FIndexFieldNames);
    if (index.empty())
        return master;
    if (index.size() < master.size())
        DatabaseError(u"MasterFields names more fields than IndexFieldNames", this);
    // Only the leading index fields pair with the master's; the rest just order the rows.
    // IndexFieldNames "a;b;c" with MasterFields "x;y" gives a and b.
    index.resize(master.size());
    return index;
}

std::vector<TVariant> TTable::MasterValues() const
{
    std::vector<String> names = SplitFieldList(FMasterFields);
    // Sized before the master is looked at, so there is one value per master field, null while the
    // master is inactive.
    std::vector<TVariant> values(names.size());
    if (!FMasterLink->Active())
        return values;
    TDataSet* master = FMasterLink->DataSet();
    for (size_t i = 0; i < names.size(); ++i)
        values[i] = master->FieldByName(names[i])->Value();
    return values;
}
