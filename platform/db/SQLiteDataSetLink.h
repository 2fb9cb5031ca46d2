// What a SQLite query and a SQLite table have in common: the ColumnTypes
// list, losing their database, and reading a field from the current row.
// Only the two data sets' sources include it (attaching to the database is
// theirs alone, as its friends).
#pragma once

#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SQLiteCursor.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/rtl/StringList.h"

// New column types make new fields, so the data set closes and reads its
// definitions again.
inline void SQLiteWatchColumnTypes(TDataSet& dataSet, TStringList& columnTypes)
{
    columnTypes.SetOnChange([&dataSet](TStrings&) {
        if (dataSet.Active())
            dataSet.Close();
        dataSet.FieldDefs().SetUpdated(false);
    });
}

// The cursor belongs to the database's connection, so it goes with it.
inline void SQLiteDatabaseRemoved(TComponent* component, TOperation operation, TSQLiteDatabase*& database,
                                  std::unique_ptr<TSQLiteCursor>& cursor)
{
    if (operation == opRemove && component == database) {
        cursor.reset();
        database = nullptr;
    }
}

inline TSQLiteDatabase& SQLiteRequireDatabase(TSQLiteDatabase* database, const TDataSet* dataSet)
{
    if (!database)
        DatabaseError(u"No database", dataSet);
    return *database;
}

// A closed data set learns its fields from a cursor made for the purpose.
template <typename MakeCursor>
void SQLiteInitFieldDefs(TDataSet& dataSet, TSQLiteCursor* open, const TStrings* columnTypes, MakeCursor&& makeCursor)
{
    if (open) {
        open->FillFieldDefs(dataSet.FieldDefs(), columnTypes);
        return;
    }
    makeCursor()->FillFieldDefs(dataSet.FieldDefs(), columnTypes);
}

inline TVariant SQLiteFieldData(const TSQLiteCursor* cursor, const TField* field)
{
    if (!cursor || field->FieldNo() > cursor->ColumnCount())
        return TVariant();
    return cursor->FieldValue(field->FieldNo() - 1, field->DataType(), field->FieldName());
}
