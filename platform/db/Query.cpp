#include "platform/db/Query.h"

#include "platform/classes/ClassDef.h"

TClass TQuery::StaticClass()
{
    return DefineClass<TQuery, TDataSet>(u"TQuery", [](TPropertyBuilder<TQuery>& p) {
        p.Strings(u"SQL", &TQuery::SQL);
    });
}

TQuery::TQuery(TComponent* owner) : TDataSet(owner), FSQL(std::make_unique<TStringList>())
{
    FSQL->SetOnChange([this](TStrings&) { OnSQLChange(); });
}

TQuery::~TQuery()
{
    FSQL->SetOnChange(nullptr);
}

void TQuery::OnSQLChange()
{
    Close();
    FieldDefs().SetUpdated(false);
    FParams.ParseSQL(FSQL->Text());
    SQLChanged();
}

const TEnumInfo& TableTypeInfo()
{
    static const TEnumInfo info{u"TTableType", {u"ttDefault", u"ttParadox", u"ttDBase", u"ttFoxPro", u"ttASCII"}};
    return info;
}

TClass TTable::StaticClass()
{
    return DefineClass<TTable, TDataSet>(u"TTable", [](TPropertyBuilder<TTable>& p) {
        p.Str(u"TableName", &TTable::TableName, &TTable::SetTableName);
        p.Enum(u"TableType", &TTable::TableType, &TTable::SetTableType, TableTypeInfo()).Default(ttDefault);
    });
}

TTable::TTable(TComponent* owner) : TDataSet(owner) {}

void TTable::SetTableName(const String& name)
{
    if (name == FTableName)
        return;
    CheckInactive();
    FTableName = name;
    FieldDefs().SetUpdated(false);
}
