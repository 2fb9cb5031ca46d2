// The record stream against a plain byte-vector model, its temporary file's
// life, and the chunked page list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "output/KivSetup.h"
#include "output/KivStream.h"
#include "platform/rtl/Exceptions.h"

namespace {

namespace fs = std::filesystem;

// Points the temporary folder at a fresh directory for one test.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and not a literal.
        std::string pattern = (fs::temp_directory_path() / "kivspillXXXXXX").string();
        FPath = mkdtemp(pattern.data());
        const char* old = std::getenv("TMPDIR");
        FHadOld = old != nullptr;
        // Copied before setenv, because the pointer from getenv may no longer be valid once the
        // variable changes.
        if (old) FOld = old;
        setenv("TMPDIR", FPath.c_str(), 1);
    }
    ~TempDirectory() {
        // A variable that did not exist before is removed and not set to an empty string, so later
        // tests see the environment as it was.
        if (FHadOld) setenv("TMPDIR", FOld.c_str(), 1); else unsetenv("TMPDIR");
        // The overload with an error code does not report failure by throwing, which matters
        // inside a destructor.
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    const std::string& Path() const { return FPath; }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(FPath)) files.push_back(e.path());
        return files;
    }

private:
    std::string FPath;
    std::string FOld;
    bool FHadOld = false;
};

std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    // The low byte of i * 7 repeats after 256 bytes. Adding i >> 8 shifts each following block by
    // one, so data taken from the wrong block is noticed: byte 0 is the seed and byte 256 is the
    // seed plus 1.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// Moves the position: afterwards the stream stands at its end.
std::vector<uint8_t> ReadAll(TKivStream& s) {
    std::vector<uint8_t> all(static_cast<size_t>(s.Size()));
    s.Seek(0, soBeginning);
    EXPECT_EQ(s.Read(all.data(), static_cast<int64_t>(all.size())), s.Size());
    return all;
}

// What a stream of bytes must do, without any spilling.
struct Model {
    std::vector<uint8_t> Data;
    int64_t Pos = 0;

    void Write(const std::vector<uint8_t>& bytes) {
        // Writing past the end fills the gap with zeros, so the stream must do the same after a
        // seek beyond its size.
        if (Data.size() < static_cast<size_t>(Pos) + bytes.size()) Data.resize(Pos + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), Data.begin() + Pos);
        Pos += static_cast<int64_t>(bytes.size());
    }
    std::vector<uint8_t> Read(int64_t count) {
        std::vector<uint8_t> out;
        // Stops at the end and returns fewer bytes than asked, or none if the position is already
        // past it.
        for (int64_t i = 0; i < count && Pos < static_cast<int64_t>(Data.size()); ++i) out.push_back(Data[Pos++]);
        return out;
    }
};

}  // namespace

TEST(SpillStream, AgreesWithPlainModelUnderRandomUse) {
    TempDirectory dir;
    // Fixed seeds make a failure repeatable; the messages name the seed and the step.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        TKivStream s;
        // A limit this small makes the stream spill after a few writes, so most steps work on a
        // file part and a memory part together.
        s.SetMaxMemUsage(64);
        Model m;
        for (int step = 0; step < 4000; ++step) {
            const int64_t size = static_cast<int64_t>(m.Data.size());
            switch (rng() % 6) {
            case 0:  // seek anywhere up to a little past the end
            {
                // Reaches up to 39 bytes past the end. The added 40 also keeps the divisor above
                // zero while the stream is empty.
                const int64_t to = static_cast<int64_t>(rng() % (size + 40));
                m.Pos = to;
                ASSERT_EQ(s.Seek(to, soBeginning), to);
                break;
            }
            case 1:  // seek relative to the end
            {
                const int64_t back = static_cast<int64_t>(rng() % (size + 1));
                m.Pos = size - back;
                ASSERT_EQ(s.Seek(-back, soEnd), m.Pos);
                break;
            }
            case 2:
            case 3:  // write, small or large, often across the file part's end
            {
                // About one write in four has up to 300 bytes, the others up to 24, so some writes
                // lie within one part and some span both.
                const size_t n = (rng() % 4 == 0) ? 1 + rng() % 300 : 1 + rng() % 24;
                const auto bytes = Pattern(n, static_cast<uint8_t>(rng()));
                m.Write(bytes);
                ASSERT_EQ(s.Write(bytes.data(), static_cast<int64_t>(n)), static_cast<int64_t>(n));
                break;
            }
            default:  // read
            {
                const int64_t n = 1 + static_cast<int64_t>(rng() % 120);
                const auto expect = m.Read(n);
                // The filler makes bytes that were counted as read but never stored show up in the
                // comparison.
                std::vector<uint8_t> got(n, 0xEE);
                const int64_t count = s.Read(got.data(), n);
                got.resize(std::max<int64_t>(count, 0));
                ASSERT_EQ(got, expect) << "seed " << seed << " step " << step;
                break;
            }
            }
            ASSERT_EQ(s.Size(), static_cast<int64_t>(m.Data.size())) << "seed " << seed << " step " << step;
            ASSERT_EQ(s.Position(), m.Pos) << "seed " << seed << " step " << step;
        }
        EXPECT_FALSE(s.TempFileName().empty());
        EXPECT_EQ(ReadAll(s), m.Data);
        s.Clear();
        EXPECT_TRUE(dir.Files().empty());
    }
}

TEST(SpillStream, ReadsThatCrossTheReadWindowsEndAgreeWithTheModel) {
    // The file part is several read windows long (a window holds at least
    // 10000 bytes), so reads start, end and cross at the windows' ends.
    TempDirectory dir;
    TKivStream s;
    s.SetMaxMemUsage(64);
    Model m;
    const auto bytes = Pattern(45000, 3);
    // Written in pieces because spilling happens at the start of a later write: a single write of
    // 45000 bytes would stay in memory, whatever the limit.
    for (size_t at = 0; at < bytes.size(); at += 1000) {
        const std::vector<uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1000, bytes.size())));
        m.Write(part);
        s.Write(part.data(), static_cast<int64_t>(part.size()));
    }
    ASSERT_FALSE(s.TempFileName().empty());
    // Sequential reads of every length from 1 to 40 bytes, then runs of
    // lengths just around a window's size, and reads ending exactly at the end.
    for (int64_t step : {1, 2, 3, 7, 40, 9999, 10000, 10001, 19999}) {
        SCOPED_TRACE(step);
        s.Seek(0, soBeginning);
        m.Pos = 0;
        // Varies the length while moving on. With step 1 the reads run from 1 to 40 bytes and
        // start again at 1; with step 9999 they begin with 9999, 10038 and 10037, so they drift
        // across the window's ends.
        for (int64_t n = step; m.Pos < static_cast<int64_t>(m.Data.size()); n = n % 40 + step) {
            const auto expect = m.Read(n);
            std::vector<uint8_t> got(static_cast<size_t>(n), 0xEE);
            const int64_t count = s.Read(got.data(), n);
            got.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
            ASSERT_EQ(got, expect) << "at " << m.Pos;
            ASSERT_EQ(s.Position(), m.Pos);
        }
    }
    // A window loaded at 0 ends at 10000: reads that end just before, at
    // and just past its end, from a few places inside it.
    for (int64_t before : {1, 2, 3, 100}) {
        for (int64_t past : {-1, 0, 1, 2}) {
            SCOPED_TRACE(std::to_string(before) + " before the end, " + std::to_string(past) + " past it");
            uint8_t first;
            s.Seek(0, soBeginning);
            // Reading one byte at 0 loads the window there, so the next read starts inside a known
            // window.
            ASSERT_EQ(s.Read(&first, 1), 1);
            // One byte before the end with -1 past it gives a length of 0, so an empty read is
            // covered too.
            const int64_t n = before + past;
            s.Seek(10000 - before, soBeginning);
            std::vector<uint8_t> got(static_cast<size_t>(n), 0xEE);
            ASSERT_EQ(s.Read(got.data(), n), n);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + (10000 - before)));
        }
    }
    for (int64_t back : {1, 2, 3, 10000, 10001}) {
        SCOPED_TRACE(back);
        s.Seek(-back, soEnd);
        std::vector<uint8_t> got(static_cast<size_t>(back) + 5, 0xEE);
        // Five bytes more than remain are requested, and the count must stop at the end. The
        // longer distances start in the file part and finish in the memory part.
        ASSERT_EQ(s.Read(got.data(), back + 5), back);
        got.resize(static_cast<size_t>(back));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.end() - back));
    }
}

TEST(SpillStream, WriteFromInsideTheFilePartPastItsEndKeepsLaterPositionsInStep) {
    TempDirectory dir;
    TKivStream s;
    s.SetMaxMemUsage(10);
    const auto first = Pattern(20, 1);
    // The limit of 10 is already passed, but it is tested before a write, so these 20 bytes stay
    // in memory until the next one.
    s.Write(first.data(), 20);   // memory holds 20
    const auto second = Pattern(5, 50);
    s.Write(second.data(), 5);   // the 20 move to the file first; these 5 go to memory
    ASSERT_FALSE(s.TempFileName().empty());

    // From inside the file part to beyond the whole stream.
    s.Seek(15, soBeginning);
    const auto across = Pattern(30, 100);
    // Starts 5 bytes before the end of the file part and runs to 15 + 30 = 45, over the 5 bytes in
    // memory and beyond the old size of 25.
    ASSERT_EQ(s.Write(across.data(), 30), 30);
    EXPECT_EQ(s.Size(), 45);
    EXPECT_EQ(s.Position(), 45);

    // Positions the long write created must be served from where it put them.
    const auto tail = Pattern(3, 200);
    s.Seek(40, soBeginning);
    s.Write(tail.data(), 3);
    s.Write(tail.data(), 3);  // and continues past the end
    std::vector<uint8_t> expect(first);
    // The first 15 old bytes plus the 30 written across give 45. The tail then covers 40 to 42,
    // the rest is cut at 43, and the second tail ends at 46.
    expect.resize(15);
    expect.insert(expect.end(), across.begin(), across.end());
    std::copy(tail.begin(), tail.end(), expect.begin() + 40);
    expect.resize(43);
    expect.insert(expect.end(), tail.begin(), tail.end());
    EXPECT_EQ(s.Size(), 46);
    EXPECT_EQ(ReadAll(s), expect);
}

TEST(SpillStream, StaysInMemoryUpToTheLimit) {
    TempDirectory dir;
    TKivStream s;
    EXPECT_EQ(s.MaxMemUsage(), 512000);
    const auto record = Pattern(1000, 3);
    // 512 records of 1000 bytes are exactly 512000. Only content above the limit spills, so the
    // next write must not create a file either.
    for (int i = 0; i < 512; ++i) s.Write(record.data(), 1000);
    s.Write(record.data(), 1000);  // the memory part holds exactly the limit before this write
    EXPECT_TRUE(s.TempFileName().empty());
    EXPECT_TRUE(dir.Files().empty());
}

TEST(SpillStream, SpillsAtTheWriteAfterPassingTheLimitAndReadsBackWhole) {
    TempDirectory dir;
    TKivStream s;
    std::vector<uint8_t> all;
    int spilledAt = -1;
    for (int i = 0; i < 6000; ++i) {
        const auto record = Pattern(100, static_cast<uint8_t>(i));
        s.Write(record.data(), 100);
        all.insert(all.end(), record.begin(), record.end());
        // Remembers the index of the first write after which a file exists. Indexes start at 0, so
        // write 5121 is the one that finds 5121 records in memory.
        if (spilledAt < 0 && !s.TempFileName().empty()) spilledAt = i;
    }
    // 5121 records are 512100 bytes, the first content above the limit.
    EXPECT_EQ(spilledAt, 5121);
    EXPECT_EQ(ReadAll(s), all);
}

TEST(SpillStream, TemporaryFileIsPrivateAndGoesWithClearAndDestruction) {
    TempDirectory dir;
    String name;
    {
        TKivStream s;
        s.SetMaxMemUsage(4);
        const auto bytes = Pattern(10, 9);
        s.Write(bytes.data(), 10);
        s.Write(bytes.data(), 10);
        const auto files = dir.Files();
        ASSERT_EQ(files.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix.
        EXPECT_EQ(files[0].filename().string().rfind("Kiv", 0), 0u);
        EXPECT_EQ(StringToUtf8(s.TempFileName()), files[0].string());
        struct stat st{};
        ASSERT_EQ(stat(files[0].c_str(), &st), 0);
        // Only the owner may read and write the file; the mask drops the file type bits.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        s.Clear();
        EXPECT_TRUE(dir.Files().empty());
        EXPECT_TRUE(s.TempFileName().empty());
        EXPECT_EQ(s.Size(), 0);
        EXPECT_EQ(s.Position(), 0);
        uint8_t b;
        EXPECT_EQ(s.Read(&b, 1), 0);

        // Usable again after Clear, with a new file once it spills.
        s.Write(bytes.data(), 10);
        s.Write(bytes.data(), 10);
        EXPECT_EQ(dir.Files().size(), 1u);
        EXPECT_EQ(ReadAll(s).size(), 20u);
    }
    // The stream spilled again after Clear and was then destroyed at the end of the block, which
    // must remove the second file as well.
    EXPECT_TRUE(dir.Files().empty());
}

TEST(SpillStream, RewritingInsideTheFilePartKeepsTheSize) {
    TempDirectory dir;
    TKivStream s;
    s.SetMaxMemUsage(100);
    const auto bytes = Pattern(300, 5);
    // After the second write memory holds 200 bytes, so the third moves them to the file. The
    // patch at 10 therefore falls in the file part, and the last 100 bytes are in memory.
    for (int i = 0; i < 3; ++i) s.Write(bytes.data() + i * 100, 100);
    ASSERT_FALSE(s.TempFileName().empty());
    uint8_t warm[16];
    s.Seek(8, soBeginning);
    s.Read(warm, 16);  // loads the read window over the bytes about to change

    const uint8_t patch[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    s.Seek(10, soBeginning);
    s.Write(patch, 4);
    EXPECT_EQ(s.Size(), 300);
    s.Seek(0, soEnd);

    auto expect = bytes;
    std::copy(patch, patch + 4, expect.begin() + 10);
    uint8_t again[16];
    s.Seek(8, soBeginning);
    // The same range as the warm-up read: the new bytes must come back, not the ones loaded before
    // the patch.
    ASSERT_EQ(s.Read(again, 16), 16);
    EXPECT_TRUE(std::equal(again, again + 16, expect.begin() + 8));
    EXPECT_EQ(ReadAll(s), expect);
}

TEST(SpillStream, PrinterSetupRecordIsPatchedAfterItsStartSpilled) {
    TempDirectory dir;
    TKivPrinterSetup ps;
    ps.SetLength(11.69);
    ps.SetFormName(u"A long form name that spills");
    // The same record written without spilling serves as the expected result.
    TMemoryStream plain;
    ps.WriteToStream(plain);

    TKivStream s;
    // With 8 bytes allowed, the id and the length field are in the file by the time the length is
    // known, so the writer has to patch it there and then return to the end.
    s.SetMaxMemUsage(8);
    ps.WriteToStream(s);
    ASSERT_FALSE(s.TempFileName().empty());
    EXPECT_EQ(ReadAll(s), plain.Bytes());

    TKivPrinterSetup back;
    s.Seek(2, soBeginning);
    EXPECT_TRUE(back.ReadFromStream(s));
    EXPECT_EQ(back.FormName(), ps.FormName());
    EXPECT_EQ(back.Length(), 2969 / 254.0);
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(SpillStream, ReadsPastTheEndAndAtNegativePositionsGiveNothing) {
    TempDirectory dir;
    TKivStream s;
    s.SetMaxMemUsage(8);
    const auto bytes = Pattern(40, 1);
    s.Write(bytes.data(), 20);
    s.Write(bytes.data() + 20, 20);
    uint8_t buf[64];
    s.Seek(35, soBeginning);
    EXPECT_EQ(s.Read(buf, 64), 5);
    EXPECT_EQ(s.Read(buf, 64), 0);
    // The position is not held at zero: 40 - 50 gives -10. Reading and writing there transfer
    // nothing, and the size stays 40.
    EXPECT_EQ(s.Seek(-50, soEnd), -10);
    EXPECT_EQ(s.Read(buf, 4), 0);
    EXPECT_EQ(s.Write(buf, 4), 0);
    EXPECT_EQ(s.Size(), 40);
}

TEST(KivList, KeepsItemsAcrossChunks) {
    TKivList list;
    // Sized once before any address is taken, so the pointers stay valid; the list holds the
    // addresses and the vector owns the values.
    std::vector<int> values(2500);
    for (int i = 0; i < 2500; ++i) EXPECT_EQ(list.Add(&values[i]), i);
    EXPECT_EQ(list.Count(), 2500);
    // Chosen on both sides of 1000 and 2000, together with the first and last items.
    for (int spot : {0, 999, 1000, 1001, 1999, 2000, 2499}) EXPECT_EQ(list.Items(spot), &values[spot]) << spot;
    // An index outside 0 to Count() - 1 throws, also when it is only just past the last item, as
    // 2500 is.
    for (int spot : {-1, -1000, 2500, 3000, 100000}) EXPECT_THROW(list.Items(spot), EListError) << spot;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Items(0), EListError);
    // Numbering starts again at 0 after Clear.
    EXPECT_EQ(list.Add(&values[7]), 0);
    EXPECT_EQ(list.Items(0), &values[7]);
}
