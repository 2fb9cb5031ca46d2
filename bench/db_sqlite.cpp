// Stepping a million-row SQLite query through the data-set layer against
// stepping it with the SQLite C API directly. BM_OverheadRatio reports the
// layer's time over the direct time as its "ratio" counter. Both open the
// file the same way (read-only, no per-call locking).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/db/DB.h"
#include "platform/rtl/TempFile.h"

namespace {

// One temporary file with a million rows, built before any timing starts, feeds two readers that
// do the same work: one steps the SQLite statement itself, the other goes through the database,
// query and field objects. Each reader opens the file, prepares the query, walks the rows and
// closes again, so a timed call includes setup as well as stepping. Both fold id, amount and name
// length into a checksum, which gives DoNotOptimize a result that depends on every row.
constexpr int RowCount = 1000000;
// The id column is a plain INTEGER with no index, so SQLite has to sort all the rows before the
// first one comes out. Both readers pay for that sort.
const char* const SelectSql = "SELECT id, name, amount FROM rows ORDER BY id";

// One database file for the whole run, made on first use.
class BenchDb {
public:
    // The static is built on the first call, so the first benchmark to run fills the file and the
    // later ones reuse it. Its destructor deletes the file at normal program exit.
    static BenchDb& Instance()
    {
        static BenchDb db;
        return db;
    }
    const String& FileName() const { return FFileName; }
    ~BenchDb() { DeleteFile(FFileName); }

private:
    BenchDb() : FFileName(CreateTempFile(u"kivbench"))
    {
        sqlite3* db = nullptr;
        sqlite3_open(StringToUtf8(FFileName).c_str(), &db);
        // BEGIN puts all the inserts into one transaction; otherwise each row would be committed
        // by itself.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; CREATE TABLE rows (id INTEGER, name VARCHAR(20), amount REAL); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
        for (int i = 0; i < RowCount; ++i) {
            char name[32];
            // Names repeat every 5000 rows: row 5001 is "customer 1" again. The longest, "customer
            // 4999", fits the buffer easily.
            std::snprintf(name, sizeof name, "customer %d", i % 5000);
            sqlite3_bind_int(insert, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because the buffer is
            // gone after this pass of the loop.
            sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, i * 0.25);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // The statement must be finalized before the close, since sqlite3_close refuses a
        // connection that still has one.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    String FFileName;
};

// Reads what a report reads: a number, a float and the text of each row.
int64_t StepDirect()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(StringToUtf8(BenchDb::Instance().FileName()).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, SelectSql, -1, &stmt, nullptr);
    int64_t checksum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(stmt, 0);
        checksum += static_cast<int64_t>(sqlite3_column_double(stmt, 2));
        const unsigned char* text = sqlite3_column_text(stmt, 1);
        // The text pointer is good only until the next step, so the name is converted at once, as
        // the layer's string read is matched by a full conversion here.
        String name = Utf8ToString(std::string_view(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, 1)));
        checksum += static_cast<int64_t>(name.size());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return checksum;
}

int64_t StepLayer()
{
    auto* db = new TSQLiteDatabase(nullptr);
    db->SetFileName(BenchDb::Instance().FileName());
    auto* query = new TSQLiteQuery(db);
    query->SetDatabase(db);
    query->SQL()->SetText(Utf8ToString(SelectSql));
    query->Open();
    // The fields are looked up by name once, after Open, and the same pointers are read for each
    // row, which keeps name lookup out of the loop.
    TField* id = query->FieldByName(u"id");
    TField* name = query->FieldByName(u"name");
    TField* amount = query->FieldByName(u"amount");
    int64_t checksum = 0;
    for (; !query->Eof(); query->Next()) {
        checksum += id->AsInteger();
        checksum += static_cast<int64_t>(amount->AsFloat());
        checksum += static_cast<int64_t>(name->AsString().size());
    }
    db->Free();
    return checksum;
}

void BM_SQLiteDirect(benchmark::State& state)
{
    // Called before the loop so that filling the table is not timed.
    BenchDb::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(StepDirect());
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_DataSetLayer(benchmark::State& state)
{
    BenchDb::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(StepLayer());
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_OverheadRatio(benchmark::State& state)
{
    BenchDb::Instance();
    double direct = 0, layer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(StepDirect());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(StepLayer());
        auto t2 = std::chrono::steady_clock::now();
        direct += std::chrono::duration<double, std::milli>(t1 - t0).count();
        layer += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["direct_ms"] = direct / static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layer / static_cast<double>(state.iterations());
    // Both sums cover the same iterations, so dividing the totals gives the same ratio as dividing
    // the averages.
    state.counters["ratio"] = direct > 0 ? layer / direct : 0;
}

}  // namespace

BENCHMARK(BM_SQLiteDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverheadRatio)->Unit(benchmark::kMillisecond)->Iterations(3);
