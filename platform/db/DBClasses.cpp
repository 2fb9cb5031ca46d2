/*
 * Puts the field, data-source, database, data-set and memo classes into the class registry with
 * one call, handing over the descriptor that each class returns from StaticClass().
 */
#include "platform/db/DBClasses.h"

#include "platform/db/DBMemo.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/db/SQLiteTable.h"

void RegisterDBClasses()
{
    // The list is spelled out by hand. A class left off it is not registered by this call, so a
    // new field or data-set class needs an entry here and its header above. TDataSet itself is not
    // in the list.
    RegisterClasses({TStringField::StaticClass(), TWideStringField::StaticClass(), TIntegerField::StaticClass(),
                     TSmallintField::StaticClass(), TWordField::StaticClass(), TAutoIncField::StaticClass(),
                     TShortintField::StaticClass(), TByteField::StaticClass(), TLongWordField::StaticClass(),
                     TLargeintField::StaticClass(), TFloatField::StaticClass(), TCurrencyField::StaticClass(),
                     TSingleField::StaticClass(), TExtendedField::StaticClass(), TBCDField::StaticClass(),
                     TFMTBCDField::StaticClass(), TBooleanField::StaticClass(), TDateTimeField::StaticClass(),
                     TDateField::StaticClass(), TTimeField::StaticClass(), TBlobField::StaticClass(),
                     TMemoField::StaticClass(), TWideMemoField::StaticClass(), TGraphicField::StaticClass(),
                     TDataSource::StaticClass(), TSQLiteDatabase::StaticClass(), TSQLiteQuery::StaticClass(),
                     TSQLiteTable::StaticClass(), TMemoryDataSet::StaticClass(), TDBMemo::StaticClass()});
}
