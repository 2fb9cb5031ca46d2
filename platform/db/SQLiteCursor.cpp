/*
 * Runs one SQLite statement and lets a data set move through its result in both directions,
 * although SQLite steps forward only. Step advances the statement, Fetch copies the row into FRow,
 * and FieldValue converts from that copy. FRowNo is the number of the row held in FRow, with 0 for
 * none, and FStepped counts the rows stepped since the last Reset. FDone and FBroken record how
 * stepping ended. Bind comes before running a statement with parameters, and moving back means
 * running it again from the start.
 */
#include "platform/db/SQLiteCursor.h"

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

#include "platform/db/DBConvert.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/StringList.h"

namespace {

constexpr int DefaultTextSize = 255;
constexpr int MaxTextSize = 32767;

bool Has(StringView text, StringView word)
{
    return text.find(word) != StringView::npos;
}

// The numbers in "(p)" or "(p, s)"; -1 where absent.
void TypeArguments(StringView decl, int& first, int& second)
{
    first = second = -1;
    size_t open = decl.find(u'(');
    if (open == StringView::npos)
        return;
    // The target moves from first to second at the comma. "DECIMAL(10, 2)" gives 10 and 2,
    // "VARCHAR(40)" gives 40 and -1, and numbers after the second are ignored.
    int* target = &first;
    int value = -1;
    for (size_t i = open + 1; i < decl.size() && decl[i] != u')'; ++i) {
        char16_t c = decl[i];
        if (c >= u'0' && c <= u'9') {
            // The cap keeps a long run of digits from overflowing the int.
            value = std::min((value < 0 ? 0 : value) * 10 + (c - u'0'), 1000000);
        } else if (c == u',') {
            *target = value;
            value = -1;
            if (target == &second)
                return;
            target = &second;
        }
    }
    *target = value;
}

// A missing or zero length becomes 255, and a length above 32767 is cut to that.
TSQLiteColumnType Text(TFieldType type, int size)
{
    return {type, size > 0 ? std::min(size, MaxTextSize) : DefaultTextSize, 0};
}

}  // namespace

// Picks a field type by searching the declaration for known words. The order of the tests matters
// because some words contain others: DATETIME has to come before DATE and TIME, NCLOB before CLOB,
// and the sized integers before plain INT. Any new word must go above the shorter ones it
// contains.
TSQLiteColumnType SQLiteDeclaredType(StringView declaration)
{
    String decl = UpperCase(Trim(declaration));
    if (decl.empty())
        return {};
    int first = -1, second = -1;
    TypeArguments(decl, first, second);
    if (Has(decl, u"BOOL"))
        return {ftBoolean, 0, 0};
    if (Has(decl, u"DATETIME") || Has(decl, u"TIMESTAMP"))
        return {ftDateTime, 0, 0};
    if (Has(decl, u"DATE"))
        return {ftDate, 0, 0};
    if (Has(decl, u"TIME"))
        return {ftTime, 0, 0};
    if (Has(decl, u"CURRENCY") || Has(decl, u"MONEY"))
        return {ftCurrency, 0, 0};
    // Size carries the scale and the third member the precision. NUMERIC(10,2) gives scale 2 and
    // precision 10, plain NUMERIC gives 4 and 18, and NUMERIC(40,25) is limited to 18 and 32.
    if (Has(decl, u"NUMERIC") || Has(decl, u"DECIMAL"))
        return {ftFMTBcd, second >= 0 ? std::min(second, 18) : 4, first > 0 ? std::min(first, 32) : 18};
    // The scale stops at 4 here: BCD(12,6) gives scale 4 and precision 12.
    if (Has(decl, u"BCD"))
        return {ftBCD, second >= 0 ? std::min(second, 4) : 4, first > 0 ? std::min(first, 32) : 18};
    if (Has(decl, u"IMAGE") || Has(decl, u"PICTURE") || Has(decl, u"GRAPHIC"))
        return {ftGraphic, 0, 0};
    if (Has(decl, u"WIDEMEMO") || Has(decl, u"NCLOB") || Has(decl, u"NTEXT"))
        return {ftWideMemo, 0, 0};
    if (Has(decl, u"MEMO") || Has(decl, u"CLOB"))
        return {ftMemo, 0, 0};
    if (Has(decl, u"BLOB") || Has(decl, u"BINARY") || Has(decl, u"BYTEA"))
        return {ftBlob, 0, 0};
    if (Has(decl, u"AUTOINC"))
        return {ftAutoInc, 0, 0};
    if (Has(decl, u"BIGINT") || Has(decl, u"INT8"))
        return {ftLargeint, 0, 0};
    if (Has(decl, u"SMALLINT") || Has(decl, u"INT2"))
        return {ftSmallint, 0, 0};
    if (Has(decl, u"TINYINT"))
        return {ftShortint, 0, 0};
    if (Has(decl, u"INT"))
        return {ftInteger, 0, 0};
    if (Has(decl, u"SINGLE"))
        return {ftSingle, 0, 0};
    if (Has(decl, u"EXTENDED"))
        return {ftExtended, 0, 0};
    if (Has(decl, u"REAL") || Has(decl, u"FLOA") || Has(decl, u"DOUB"))
        return {ftFloat, 0, 0};
    // Both spellings with N must be caught before the CHAR test, which would match them too. VAR
    // separates the variable length from the fixed one.
    if (Has(decl, u"NCHAR") || Has(decl, u"NVARCHAR"))
        return Text(Has(decl, u"VAR") ? ftWideString : ftFixedWideChar, first);
    if (Has(decl, u"CHAR"))
        return Text(Has(decl, u"VAR") ? ftString : ftFixedChar, first);
    if (Has(decl, u"GUID") || Has(decl, u"UUID"))
        return {ftGuid, 38, 0};
    // Any other declared name, TEXT included, becomes wide text.
    return Text(ftWideString, first);
}

TSQLiteColumnType SQLiteStorageType(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER: return {ftLargeint, 0, 0};
    case SQLITE_FLOAT: return {ftFloat, 0, 0};
    case SQLITE_BLOB: return {ftBlob, 0, 0};
    // Null lands here as well as text, so a column known by nothing but a null value becomes wide
    // text of 255.
    default: return Text(ftWideString, 0);
    }
}

// --- The cursor --------------------------------------------------------------------

TSQLiteCursor::TSQLiteCursor(TSQLiteDatabase& database, StringView sql, const TComponent* origin)
    : FDatabase(database), FOrigin(origin), FHandle(database.Handle())
{
    std::string text = StringToUtf8(sql);
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(FHandle, text.c_str(), static_cast<int>(text.size()), &FStatement, &tail);
    if (rc != SQLITE_OK)
        Fail(rc);
    // SQLite reports success with a null statement when the text is empty or holds only comments.
    if (!FStatement)
        throw EDatabaseError(u"The SQL text holds no statement");
    // A second statement would be dropped without a word; refuse it instead.
    sqlite3_stmt* next = nullptr;
    if (tail && *tail) {
        // Compiling the rest tells a real second statement from blanks or a comment: after "SELECT
        // 1; -- note" next stays null and the text is accepted.
        rc = sqlite3_prepare_v2(FHandle, tail, -1, &next, nullptr);
        if (rc != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the statement is finalized
            // by hand before each throw from here on.
            sqlite3_finalize(FStatement);
            FStatement = nullptr;
            Fail(rc);
        }
        if (next) {
            sqlite3_finalize(next);
            sqlite3_finalize(FStatement);
            FStatement = nullptr;
            throw EDatabaseError(u"The SQL text holds more than one statement");
        }
    }
    // One slot for each result column; a statement that returns no rows has none, and ColumnCount
    // is then 0.
    FRow.resize(static_cast<size_t>(sqlite3_column_count(FStatement)));
}

TSQLiteCursor::~TSQLiteCursor()
{
    sqlite3_finalize(FStatement);
}

void TSQLiteCursor::Fail(int rc) const
{
    FDatabase.RaiseError(rc, FOrigin);
}

int TSQLiteCursor::ColumnCount() const
{
    return static_cast<int>(FRow.size());
}

bool TSQLiteCursor::ReadOnly() const
{
    return sqlite3_stmt_readonly(FStatement) != 0;
}

String TSQLiteCursor::StatementText() const
{
    String text = TrimRight(Utf8ToString(sqlite3_sql(FStatement)));
    // Drops one closing semicolon and the blanks around it, so "SELECT 1 ;" becomes "SELECT 1".
    if (!text.empty() && text.back() == u';')
        text = TrimRight(StringView(text).substr(0, text.size() - 1));
    return text;
}

void TSQLiteCursor::Bind(const TParams& params)
{
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    Reset();
    FRowNo = 0;
    sqlite3_clear_bindings(FStatement);
    int count = sqlite3_bind_parameter_count(FStatement);
    // SQLite numbers parameters from 1. A name used twice with the same spelling has one number;
    // :id and :ID have two, and both find the same TParam because the lookup ignores case.
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(FStatement, i);
        if (!rawName)
            throw EDatabaseError(u"Parameter " + IntToStr(i) + u" of the statement has no name; use :name");
        // SQLite includes the prefix character in the name, so it is skipped.
        String name = Utf8ToString(rawName + 1);
        TParam* param = params.ParamByName(name);
        if (!param->Bound())
            throw EDatabaseError(u"No value for parameter '" + name + u"'");
        const TVariant& value = param->Value();
        int rc = SQLITE_OK;
        switch (value.VarType()) {
        case varNull: rc = sqlite3_bind_null(FStatement, i); break;
        case varBoolean: rc = sqlite3_bind_int(FStatement, i, value.AsBoolean() ? 1 : 0); break;
        case varInt64: rc = sqlite3_bind_int64(FStatement, i, value.AsInt64()); break;
        case varDouble: rc = sqlite3_bind_double(FStatement, i, value.AsDouble()); break;
        case varCurrency: rc = sqlite3_bind_double(FStatement, i, value.AsCurrency().ToDouble()); break;
        case varDate: {
            // The ISO text dates are kept in; a day without a time is the date alone.
            TDateTime dt = value.AsDateTime();
            int hour = 0, minute = 0, second = 0, msec = 0;
            DecodeTime(dt, hour, minute, second, msec);
            StringView format = hour == 0 && minute == 0 && second == 0 && msec == 0 ? StringView(u"yyyy-mm-dd")
                                : msec == 0                                           ? StringView(u"yyyy-mm-dd hh:nn:ss")
                                                                                      : StringView(u"yyyy-mm-dd hh:nn:ss.zzz");
            std::string text = StringToUtf8(FormatDateTime(format, dt));
            // SQLITE_TRANSIENT makes SQLite take its own copy; the local text is gone before the
            // statement runs.
            rc = sqlite3_bind_text(FStatement, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case varString: {
            std::string text = StringToUtf8(value.AsString());
            rc = sqlite3_bind_text(FStatement, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case varBytes: {
            const TBytes& bytes = value.AsBytes();
            rc = sqlite3_bind_blob(FStatement, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            Fail(rc);
    }
}

// Rebuilds the definitions from the result columns. The type comes from an override by column
// name, else from the declared type, else from the value in the first row. That last case runs the
// statement, so its parameters have to be bound by then.
void TSQLiteCursor::FillFieldDefs(TFieldDefs& defs, const TStrings* overrides)
{
    defs.Clear();
    bool firstRowRead = false;
    for (int i = 0; i < ColumnCount(); ++i) {
        String name = Utf8ToString(sqlite3_column_name(FStatement, i) ? sqlite3_column_name(FStatement, i) : "");
        if (name.empty())
            name = u"COLUMN" + IntToStr(i + 1);
        // SQLite gives no declared type for an expression such as COUNT(*), so the pointer can be
        // null.
        const char* declared = sqlite3_column_decltype(FStatement, i);
        String declaration = overrides && overrides->IndexOfName(name) >= 0 ? overrides->Values(name)
                                                                            : Utf8ToString(declared ? declared : "");
        TSQLiteColumnType type = SQLiteDeclaredType(declaration);
        if (type.Type == ftUnknown) {
            // The first row is read at most once, however many columns lack a type. With no row at
            // all the column is treated as null and becomes text.
            if (!firstRowRead) {
                First();
                firstRowRead = true;
            }
            type = SQLiteStorageType(FRowNo > 0 ? FRow[i].StorageClass : SQLITE_NULL);
        }
        // A join may name two columns alike; the second becomes NAME_1.
        String unique = name;
        // The number rises until the name is free: three columns called ID become ID, ID_1 and
        // ID_2.
        for (int n = 1; defs.IndexOf(unique) >= 0; ++n)
            unique = name + u"_" + IntToStr(n);
        TFieldDef* def = defs.Add(unique, type.Type, type.Size);
        def->SetPrecision(type.Precision);
    }
}

// Rewinds the statement and clears the stepping state. Bindings survive, and FRowNo and FRow are
// left for the caller to settle.
void TSQLiteCursor::Reset()
{
    sqlite3_reset(FStatement);
    FStepped = 0;
    FDone = false;
    FBroken = false;
}

// Advances one row without touching FRow or FRowNo. It returns true on a row, false at the end,
// and raises on any other result.
bool TSQLiteCursor::Step()
{
    int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW) {
        ++FStepped;
        return true;
    }
    if (rc == SQLITE_DONE) {
        // Ending the statement's read transaction now lets writers in while
        // the data set stays open at its last record.
        sqlite3_reset(FStatement);
        // Stepping a statement after its reset would start it over from row 1; Next tests this
        // flag to stop at the end instead.
        FDone = true;
        return false;
    }
    // Set before Fail raises, so a later Next knows that the position is lost and has to be found
    // again.
    FBroken = true;
    sqlite3_reset(FStatement);
    Fail(rc);
}

// Copies the current row out of SQLite, whose text and blob pointers are valid only until the next
// step or reset. Thanks to the copy, the last record stays readable after Step has reset the
// statement.
void TSQLiteCursor::Fetch()
{
    for (size_t i = 0; i < FRow.size(); ++i) {
        TSQLiteValue& value = FRow[i];
        int column = static_cast<int>(i);
        // The storage class is read first because a text or blob read may convert the value in
        // place.
        value.StorageClass = sqlite3_column_type(FStatement, column);
        switch (value.StorageClass) {
        case SQLITE_INTEGER: value.Integer = sqlite3_column_int64(FStatement, column); break;
        case SQLITE_FLOAT: value.Real = sqlite3_column_double(FStatement, column); break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(FStatement, column);
            // The length is asked for after the text, so it counts the bytes of the UTF-8 form.
            value.Bytes.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(FStatement, column));
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(FStatement, column);
            int size = sqlite3_column_bytes(FStatement, column);
            // SQLite returns a null pointer for a blob of length zero.
            value.Bytes.assign(blob ? static_cast<const char*>(blob) : "", blob ? size : 0);
            break;
        }
        // A null leaves the earlier Integer, Real and Bytes in the slot, so readers must go by
        // StorageClass.
        default: break;
        }
    }
}

bool TSQLiteCursor::First()
{
    // The first row is already held, for example after FillFieldDefs has read it, so the statement
    // is not run a second time. Its values are those of the earlier run.
    if (FRowNo == 1 && FStepped == 1 && !FBroken)
        return true;
    Reset();
    FRowNo = 0;
    if (!Step())
        return false;
    Fetch();
    FRowNo = 1;
    return true;
}

bool TSQLiteCursor::Next()
{
    if (FBroken)
        Reposition(FRowNo);
    if (FDone || FRowNo == 0)
        return false;
    // At the end FRowNo and FRow keep the last record.
    if (!Step())
        return false;
    Fetch();
    ++FRowNo;
    return true;
}

bool TSQLiteCursor::Prior()
{
    if (FRowNo <= 1)
        return false;
    // Moving back costs a new run: from row 500 the statement is reset and stepped 499 times.
    Reposition(FRowNo - 1);
    return true;
}

// Runs the statement again with the same bindings and stops on the given row, or on the last one
// when there are now fewer. FRowNo then says where it really stands, 0 when no row came.
void TSQLiteCursor::Reposition(int64_t row)
{
    Reset();
    FRowNo = 0;
    while (FStepped < row && Step()) {
        Fetch();
        FRowNo = FStepped;
    }
}

int TSQLiteCursor::Execute()
{
    Reset();
    // Stepping to the end completes the statement even if it returns rows, which are dropped.
    while (Step()) {
    }
    // SQLite counts the rows of the connection's latest INSERT, UPDATE or DELETE, so the number
    // has a meaning after such a statement only.
    return sqlite3_changes(FHandle);
}

// Counts by running the whole statement without copying rows. It gives up the current position, so
// First has to come before the next read.
int64_t TSQLiteCursor::CountRows()
{
    Reset();
    FRowNo = 0;
    int64_t rows = 0;
    while (Step())
        ++rows;
    return rows;
}

// Converts the held value by its storage class first and the field's type second, since SQLite
// lets a column hold values of different classes. When the two already agree, the value is
// returned without conversion.
TVariant TSQLiteCursor::FieldValue(int column, TFieldType type, StringView fieldName) const
{
    const TSQLiteValue& value = FRow[static_cast<size_t>(column)];
    switch (value.StorageClass) {
    case SQLITE_INTEGER:
        // A number in a date column is taken as a Julian day, not as a TDateTime value.
        if (NativeVarType(type) == varDate)
            return CoerceToFieldType(TVariant::FromDateTime(JulianDayToDateTime(static_cast<double>(value.Integer))), type, fieldName);
        if (NativeVarType(type) == varInt64)
            return value.Integer;
        return CoerceToFieldType(TVariant(value.Integer), type, fieldName);
    case SQLITE_FLOAT:
        if (NativeVarType(type) == varDate)
            return CoerceToFieldType(TVariant::FromDateTime(JulianDayToDateTime(value.Real)), type, fieldName);
        if (NativeVarType(type) == varDouble)
            return value.Real;
        return CoerceToFieldType(TVariant(value.Real), type, fieldName);
    case SQLITE_TEXT:
        // Text in a binary field is handed over as its UTF-8 bytes; in the opposite case below, a
        // blob in a text field is decoded as UTF-8.
        if (NativeVarType(type) == varBytes)
            return TBytes(value.Bytes.begin(), value.Bytes.end());
        return CoerceToFieldType(TVariant(Utf8ToString(value.Bytes)), type, fieldName);
    case SQLITE_BLOB:
        if (NativeVarType(type) == varString)
            return Utf8ToString(value.Bytes);
        return CoerceToFieldType(TVariant(TBytes(value.Bytes.begin(), value.Bytes.end())), type, fieldName);
    default:
        return TVariant();
    }
}
