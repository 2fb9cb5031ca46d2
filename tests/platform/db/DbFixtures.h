// Shared helpers of the data-access tests: a root component that owns what
// a test makes, a scratch SQLite file set up through the C API directly (so
// fixtures do not depend on the code under test), and UTF-8 views of
// strings for readable failure messages.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/db/CsvReader.h"
#include "platform/db/DB.h"
#include "platform/db/SQLiteCursor.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TempFile.h"

namespace dbtest {

inline std::string U8(StringView s)
{
    return StringToUtf8(s);
}

inline String SampleDbPath()
{
    return S(KIV_BINARY_DIR "/resources/sample.db");
}

// A database file that lives as long as the object; Exec runs setup SQL.
class TScratchDb {
public:
    TScratchDb() : FFileName(CreateTempFile(u"kivdb")) {}
    ~TScratchDb()
    {
        DeleteFile(FFileName);
        DeleteFile(FFileName + u"-journal");
    }
    TScratchDb(const TScratchDb&) = delete;
    TScratchDb& operator=(const TScratchDb&) = delete;

    const String& FileName() const { return FFileName; }

    void Exec(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(StringToUtf8(FFileName).c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // A count read back through the C API.
    int64_t Count(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open(StringToUtf8(FFileName).c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        int64_t result = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    }

private:
    String FFileName;
};

// Every test's components hang off one root, freed at the end.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override { Root = new TComponent(nullptr); }
    void TearDown() override { Root->Free(); }

    TSQLiteDatabase* Database(const String& fileName, bool readOnly = true)
    {
        auto* db = new TSQLiteDatabase(Root);
        db->SetFileName(fileName);
        db->SetReadOnly(readOnly);
        return db;
    }

    TSQLiteQuery* Query(TSQLiteDatabase* db, const String& sql)
    {
        auto* query = new TSQLiteQuery(Root);
        query->SetDatabase(db);
        query->SQL()->SetText(sql);
        return query;
    }

    TComponent* Root = nullptr;
};

}  // namespace dbtest
