// The whole data-access layer in one include.
#pragma once

#include "platform/db/DBClasses.h"
#include "platform/db/DBMemo.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/db/SQLiteTable.h"
#include "platform/db/Variant.h"
