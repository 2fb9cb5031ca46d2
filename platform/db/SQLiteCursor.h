// The SQLite statement behind the SQLite data sets. Rows are stepped, never
// loaded as a whole: the cursor keeps only the current row, copied out of
// the statement so that it survives the step that finds the end (the
// framework keeps the last record current at Eof). First runs the statement
// again unless it stands on its first row; Prior runs it again and steps to
// the row before, which costs a pass over the rows up to there; reports only
// go forward, and keeping no cache keeps memory flat for any result size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/Variant.h"

struct sqlite3;
struct sqlite3_stmt;
class TComponent;
class TFieldDefs;
class TParams;
class TSQLiteDatabase;
class TStrings;

// One column's value as SQLite stored it.
struct TSQLiteValue {
    int StorageClass = 5;  // SQLITE_NULL
    int64_t Integer = 0;
    double Real = 0;
    std::string Bytes;     // text (UTF-8) or blob
};

// What a declared column type stands for.
struct TSQLiteColumnType {
    TFieldType Type = ftUnknown;
    int Size = 0;
    int Precision = 0;
};

// The field type for a declared column type ("VARCHAR(30)", "DATE",
// "IMAGE", "NUMERIC(10,2)" ...); ftUnknown for an empty declaration.
TSQLiteColumnType SQLiteDeclaredType(StringView declaration);
// For a column without a declaration (an expression), from the storage
// class of its first value.
TSQLiteColumnType SQLiteStorageType(int storageClass);

class TSQLiteCursor {
public:
    // Prepares one statement; more than one raises.
    TSQLiteCursor(TSQLiteDatabase& database, StringView sql, const TComponent* origin);
    ~TSQLiteCursor();
    TSQLiteCursor(const TSQLiteCursor&) = delete;
    TSQLiteCursor& operator=(const TSQLiteCursor&) = delete;

    // Binds every parameter of the statement by name; never pastes values
    // into SQL. The statement starts again: the next First runs it anew.
    void Bind(const TParams& params);
    int ColumnCount() const;
    // The statement changes nothing in the database (it can run again safely).
    bool ReadOnly() const;
    // The statement's own text, without a closing semicolon.
    String StatementText() const;

    // Field definitions for the columns; overrides holds "column=declared type" lines.
    void FillFieldDefs(TFieldDefs& defs, const TStrings* overrides);

    bool First();
    bool Next();
    bool Prior();
    // Steps to the end; the number of rows changed.
    int Execute();
    // Runs the statement to its end without reading a row; the rows it gave.
    int64_t CountRows();

    const TSQLiteValue& Value(int column) const { return FRow[column]; }
    // The value turned into the kind the field type holds.
    TVariant FieldValue(int column, TFieldType type, StringView fieldName) const;

private:
    bool Step();
    void Reset();
    void Reposition(int64_t row);
    void Fetch();
    [[noreturn]] void Fail(int rc) const;

    TSQLiteDatabase& FDatabase;
    const TComponent* FOrigin;
    sqlite3* FHandle;
    sqlite3_stmt* FStatement = nullptr;
    std::vector<TSQLiteValue> FRow;
    int64_t FRowNo = 0;    // the row in FRow, from 1; 0 for none
    int64_t FStepped = 0;  // rows the statement has delivered since it last ran
    bool FDone = false;
    bool FBroken = false;  // a step failed: the statement must be positioned again
};
