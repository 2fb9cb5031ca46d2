// Builds the sample database: runs the schema-and-data script, then gives
// every product but the last a small picture, a 24-bit BMP made byte by
// byte from the product number, and, where the script declares a logo
// column for the customers, most customers a small PNG logo made the same
// way from the customer number, so the file is the same on every build.
//
//   mksampledb <script.sql> <output.db>
#include <sqlite3.h>

#include <algorithm>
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

void PutBE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    PutBE(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE(png, Crc32(body.data(), body.size()));
}

// A width x height RGB PNG of the given rows (a filter byte of 0 and the
// pixels each), deflated as stored blocks: no compressor needed, and the
// pictures are tiny.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE(header, static_cast<uint32_t>(width));
    PutBE(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);

    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t size = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + size == raw.size();
        zlib.push_back(last ? 1 : 0);
        PutLE(zlib, static_cast<uint32_t>(size), 2);
        PutLE(zlib, static_cast<uint32_t>(~size & 0xFFFF), 2);
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + size));
        at += size;
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBE(zlib, (b << 16) | a);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

// A 24 x 16 logo: a coloured card with a darker frame and a disc whose
// place and colours follow the seed.
std::vector<uint8_t> MakeLogo(int seed)
{
    const int width = 24, height = 16;
    const uint8_t r = static_cast<uint8_t>(60 + (seed * 53) % 180);
    const uint8_t g = static_cast<uint8_t>(60 + (seed * 97) % 180);
    const uint8_t b = static_cast<uint8_t>(60 + (seed * 29) % 180);
    const int cx = 6 + seed % 12, cy = 8;
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16;
            uint8_t shade = frame ? 2 : 1;
            if (disc && !frame) {
                raw.insert(raw.end(), {255, 255, static_cast<uint8_t>(255 - b)});
            } else {
                raw.insert(raw.end(), {static_cast<uint8_t>(r / shade), static_cast<uint8_t>(g / shade), static_cast<uint8_t>(b / shade)});
            }
        }
    }
    return EncodePng(width, height, raw);
}

bool Check(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return true;
    std::cerr << "mksampledb: " << what << ": " << sqlite3_errmsg(db) << "\n";
    return false;
}

// Every customer whose number is not a multiple of 5 gets a logo, so that
// reports meet customers without one too. Only where the script has the column.
bool FillLogos(sqlite3* db)
{
    if (sqlite3_table_column_metadata(db, "main", "customers", "logo", nullptr, nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
        return true;
    sqlite3_stmt* update = nullptr;
    bool ok = Check(db, sqlite3_prepare_v2(db, "UPDATE customers SET logo = ?1 WHERE cust_no = ?2", -1, &update, nullptr), "prepare");
    std::vector<int> customers;
    sqlite3_stmt* select = nullptr;
    ok = ok && Check(db, sqlite3_prepare_v2(db, "SELECT cust_no FROM customers WHERE cust_no % 5 <> 0 ORDER BY cust_no", -1, &select, nullptr), "prepare");
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW)
        customers.push_back(sqlite3_column_int(select, 0));
    ok = ok && Check(db, rc, "select");
    sqlite3_finalize(select);
    for (size_t i = 0; ok && i < customers.size(); ++i) {
        std::vector<uint8_t> png = MakeLogo(customers[i]);
        ok = Check(db, sqlite3_bind_blob(update, 1, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT), "bind") &&
             Check(db, sqlite3_bind_int(update, 2, customers[i]), "bind") && Check(db, sqlite3_step(update), "update") &&
             Check(db, sqlite3_reset(update), "reset");
    }
    sqlite3_finalize(update);
    return ok;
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
    ok = ok && FillLogos(db);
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
