// Builds the sample database: runs the schema-and-data script, then gives
// every product but the last a small picture, a 24-bit BMP made byte by
// byte from the product number, so the file is the same on every build.
//
//   mksampledb <script.sql> <output.db>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A width x height picture: a diagonal band whose colours follow the seed.
std::vector<uint8_t> MakeBitmap(int seed, int width, int height)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    PutLE(bmp, 14 + 40 + pixelBytes, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 14 + 40, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, static_cast<uint32_t>(width), 4);
    PutLE(bmp, static_cast<uint32_t>(height), 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 24, 2);
    PutLE(bmp, 0, 4);
    PutLE(bmp, pixelBytes, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool band = ((x + y + seed) % 8) < 3;
            bmp.push_back(static_cast<uint8_t>(band ? 40 * seed : 255));        // blue
            bmp.push_back(static_cast<uint8_t>(band ? 255 - 30 * seed : 255));  // green
            bmp.push_back(static_cast<uint8_t>(band ? 20 * x : 255));           // red
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            bmp.push_back(0);
    }
    return bmp;
}

bool Check(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return true;
    std::cerr << "mksampledb: " << what << ": " << sqlite3_errmsg(db) << "\n";
    return false;
}

// Builds the database at partial; answers whether it is whole.
bool Build(const std::filesystem::path& partial, const std::string& script)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(partial.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::cerr << "mksampledb: cannot create " << partial << "\n";
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    std::string text = "BEGIN;\n" + script + "\nCOMMIT;";
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::cerr << "mksampledb: " << (error ? error : "script failed") << "\n";
        sqlite3_free(error);
        sqlite3_close(db);
        return false;
    }

    sqlite3_stmt* update = nullptr;
    bool ok = Check(db, sqlite3_prepare_v2(db, "UPDATE products SET picture = ?1 WHERE product_no = ?2", -1, &update, nullptr), "prepare");
    for (int product = 1; ok && product <= 5; ++product) {
        std::vector<uint8_t> bmp = MakeBitmap(product, 8 + product, 8);
        ok = Check(db, sqlite3_bind_blob(update, 1, bmp.data(), static_cast<int>(bmp.size()), SQLITE_TRANSIENT), "bind") &&
             Check(db, sqlite3_bind_int(update, 2, product), "bind") && Check(db, sqlite3_step(update), "update") &&
             Check(db, sqlite3_reset(update), "reset");
    }
    sqlite3_finalize(update);
    ok = ok && Check(db, sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), "vacuum");
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: mksampledb <script.sql> <output.db>\n";
        return 2;
    }
    std::ifstream scriptFile(argv[1], std::ios::binary);
    if (!scriptFile) {
        std::cerr << "mksampledb: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream script;
    script << scriptFile.rdbuf();

    // Built under a temporary name and moved into place, so an interrupted
    // or failed build never leaves a half-made database behind.
    const std::filesystem::path output(argv[2]);
    const std::filesystem::path partial = output.string() + ".partial";
    std::error_code ignored;
    try {
        if (!output.parent_path().empty())
            std::filesystem::create_directories(output.parent_path());
        std::filesystem::remove(partial);
        if (!Build(partial, script.str())) {
            std::filesystem::remove(partial, ignored);
            return 1;
        }
        std::filesystem::rename(partial, output);
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "mksampledb: " << e.what() << "\n";
        std::filesystem::remove(partial, ignored);
        return 1;
    }
    return 0;
}
