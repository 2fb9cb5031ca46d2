/*
 * Checks the stream classes over memory and over real files. Both share the same calls: Read and
 * Write may transfer fewer bytes than asked and report how many, while ReadBuffer and WriteBuffer
 * raise when the full count is not met. The typed reads, ReadBytes and CopyFrom also raise when
 * bytes run out. Memory and file streams differ in places, for example in how they treat a
 * negative position. The file tests work in a temporary folder that exists for one test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// A fresh folder per test, removed with everything in it.
class StreamsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards. If it fails, the assertion leaves before FFolder
        // is set and googletest skips the test body.
        std::string pattern = (fs::temp_directory_path() / "kivstreamsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override { fs::remove_all(FFolder); }
    String Name(const char* leaf) const { return Utf8ToString((FFolder / leaf).string()); }
    std::string Native(const char* leaf) const { return (FFolder / leaf).string(); }

    fs::path FFolder;
};

// Returns a copy, so the result does not change when the stream is written to later.
Bytes Contents(const TMemoryStream& stream) { return stream.Bytes(); }

TEST(StreamsMemory, ReadsStopAtTheEnd)
{
    TBytesStream stream(Bytes{1, 2, 3, 4, 5});
    uint8_t buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(stream.Read(buffer, 8), 2);  // short read at the end
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.Position(), 5);

    // A position beyond the end is accepted. Reading there gives 0 bytes and does not pull the
    // position back.
    stream.SetPosition(100);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.Position(), 100);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    // Read treats a negative count as nothing to do, whereas ReadBuffer raises for it.
    EXPECT_EQ(stream.Read(buffer, -1), 0);
}

TEST(StreamsMemory, ReadBufferRaisesOnAShortRead)
{
    TBytesStream stream(Bytes{1, 2, 3});
    uint8_t buffer[4];
    try {
        stream.ReadBuffer(buffer, 4);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
    }
    // The test rewinds first and so makes no assumption about where the failed read left the
    // position.
    stream.SetPosition(0);
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 3));
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
    EXPECT_THROW(stream.ReadBuffer(buffer, -1), EReadError);
}

TEST(StreamsMemory, WritePastTheEndFillsTheGapWithZeros)
{
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    // The end is at 2, so the new position is 5. The write then puts c at offset 5 and zeros in
    // offsets 2 to 4, for a size of 6.
    EXPECT_EQ(stream.Seek(3, soEnd), 5);
    EXPECT_EQ(stream.Size(), 2);  // seeking alone does not grow the stream
    stream.WriteBuffer("c", 1);
    EXPECT_EQ(Contents(stream), (Bytes{'a', 'b', 0, 0, 0, 'c'}));
    EXPECT_EQ(stream.Position(), 6);
}

// A write that starts inside the stream and runs past its end overwrites the
// inside part and appends the rest, also when the stream must grow for it.
TEST(StreamsMemory, AWriteAcrossTheEndOverwritesThenAppends)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcd", 4);
    stream.SetPosition(2);
    // Writing 5000 bytes from position 2 of a 4-byte stream overwrites 2 bytes and appends 4998,
    // which ends at 5002.
    const std::string tail(5000, 'x');
    stream.WriteBuffer(tail.data(), static_cast<int64_t>(tail.size()));
    Bytes expected(2 + tail.size(), 'x');
    expected[0] = 'a';
    expected[1] = 'b';
    EXPECT_EQ(Contents(stream), expected);
    EXPECT_EQ(stream.Position(), 5002);
    EXPECT_EQ(stream.Size(), 5002);
}

TEST(StreamsMemory, SeekOriginsAndOverflow)
{
    struct Case {
        int64_t start;
        int64_t offset;
        TSeekOrigin origin;
        int64_t expected;
    };
    // The stream is 10 bytes long, so soEnd with 0 gives 10, and 5 gives 15, which is past the end
    // but allowed. The last row would exceed the 64-bit range when added to position 7.
    const Case cases[] = {
        {7, 3, soBeginning, 3},  {7, 2, soCurrent, 9},    {7, -2, soCurrent, 5},
        {7, 0, soEnd, 10},       {7, -4, soEnd, 6},       {7, 5, soEnd, 15},
        {7, INT64_MAX, soCurrent, -1},  // overflow: refused, position kept
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        stream.SetSize(10);
        stream.SetPosition(c.start);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        // In this table a negative result means the seek was refused, and then the starting
        // position must still hold.
        EXPECT_EQ(stream.Position(), c.expected < 0 ? c.start : c.expected);
    }
}

TEST(StreamsMemory, NegativePositionTransfersNothing)
{
    TBytesStream stream(Bytes{1, 2});
    // A memory stream accepts a negative position, unlike a file stream, whose Seek answers -1.
    // Transfers must then do nothing, since an offset before the buffer would touch foreign
    // memory.
    EXPECT_EQ(stream.Seek(-5, soBeginning), -5);
    uint8_t b = 9;
    EXPECT_EQ(stream.Read(&b, 1), 0);
    EXPECT_EQ(stream.Write(&b, 1), 0);
    EXPECT_THROW(stream.WriteBuffer(&b, 1), EWriteError);
    EXPECT_EQ(stream.Size(), 2);
    // Remaining is bounded by the size: 2, not the 7 that size minus position would give.
    EXPECT_EQ(stream.Remaining(), 2);
}

TEST(StreamsMemory, SetSizeKeepsOrClampsThePosition)
{
    TBytesStream stream(Bytes{1, 2, 3, 4});
    stream.SetPosition(3);
    // Shrinking to 2 pulls the position back from 3 to 2. Growing again leaves it there, and the
    // regained bytes are zeros, not the old 3 and 4.
    stream.SetSize(2);
    EXPECT_EQ(stream.Position(), 2);
    stream.SetSize(4);
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_EQ(Contents(stream), (Bytes{1, 2, 0, 0}));
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(StreamsMemory, AWriteThatCannotFitRaisesInsteadOfWrapping)
{
    TMemoryStream stream;
    // The end of a 4-byte write from here exceeds INT64_MAX. The sum must be checked before it is
    // used as a size, because a wrapped value would be negative.
    stream.SetPosition(INT64_MAX - 1);
    uint8_t b[4] = {};
    EXPECT_THROW(stream.Write(b, 4), EStreamError);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(StreamsMemory, CopyFrom)
{
    TBytesStream source(Bytes{1, 2, 3, 4, 5});
    source.SetPosition(3);

    TMemoryStream whole;
    // The source stands at 3, so a copy from the current position would give only 2 bytes. A count
    // of 0 rewinds it first.
    EXPECT_EQ(whole.CopyFrom(source, 0), 5);  // 0: all of it from the beginning
    EXPECT_EQ(Contents(whole), (Bytes{1, 2, 3, 4, 5}));

    source.SetPosition(1);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 3), 3);
    EXPECT_EQ(Contents(part), (Bytes{2, 3, 4}));
    EXPECT_EQ(source.Position(), 4);

    // The source is at 4 of 5, so one byte is left where two are asked for.
    EXPECT_THROW(part.CopyFrom(source, 2), EReadError);
}

TEST(StreamsMemory, CopyFromLargerThanOneBuffer)
{
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats. Data shifted by a
    // few bytes between two chunks would therefore show in the comparison.
    Bytes data(200000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    TBytesStream source(data);
    TMemoryStream dest;
    dest.CopyFrom(source, 0);
    EXPECT_EQ(Contents(dest), data);
}

TEST(StreamsMemory, LittleEndianValues)
{
    TMemoryStream stream;
    stream.WriteUInt8(0xAB);
    stream.WriteInt16(-2);
    stream.WriteUInt16(0x1234);
    stream.WriteInt32(0x01020304);
    stream.WriteUInt32(0xFFFFFFFEu);
    stream.WriteInt64(-3);
    stream.WriteFloat(1.5f);
    stream.WriteDouble(-0.25);
    const Bytes& b = stream.Bytes();
    // The sizes follow the order of the writes and add up to 33. This is an ASSERT because the
    // iterator ranges below must not run past the end.
    ASSERT_EQ(b.size(), 1u + 2 + 2 + 4 + 4 + 8 + 4 + 8);
    EXPECT_EQ((Bytes(b.begin(), b.begin() + 9)), (Bytes{0xAB, 0xFE, 0xFF, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01}));
    // The float starts at 21, after 1 + 2 + 2 + 4 + 4 + 8 bytes. 1.5f has the bit pattern
    // 0x3FC00000, stored here with its lowest byte first.
    EXPECT_EQ((Bytes(b.begin() + 21, b.begin() + 25)), (Bytes{0x00, 0x00, 0xC0, 0x3F}));  // 1.5f

    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadUInt8(), 0xAB);
    EXPECT_EQ(stream.ReadInt16(), -2);
    EXPECT_EQ(stream.ReadUInt16(), 0x1234);
    EXPECT_EQ(stream.ReadInt32(), 0x01020304);
    EXPECT_EQ(stream.ReadUInt32(), 0xFFFFFFFEu);
    EXPECT_EQ(stream.ReadInt64(), -3);
    EXPECT_EQ(stream.ReadFloat(), 1.5f);
    EXPECT_EQ(stream.ReadDouble(), -0.25);
    EXPECT_THROW(stream.ReadUInt8(), EReadError);
}

TEST(StreamsMemory, ReadBytesChecksTheCountAgainstWhatRemains)
{
    TBytesStream stream(Bytes{1, 2, 3});
    stream.SetPosition(1);
    // Two bytes remain at position 1, so even 3 is refused. A refused call consumes nothing, which
    // is why the position is still 1 and the valid read below gets both bytes.
    EXPECT_THROW(stream.ReadBytes(int64_t(1) << 40), EReadError);  // no huge allocation
    EXPECT_THROW(stream.ReadBytes(3), EReadError);
    EXPECT_THROW(stream.ReadBytes(-1), EReadError);
    EXPECT_EQ(stream.Position(), 1);
    EXPECT_EQ(stream.ReadBytes(2), (Bytes{2, 3}));
    EXPECT_EQ(stream.ReadBytes(0), Bytes{});
}

TEST(StreamsMemory, LoadFromStreamTakesTheWholeSource)
{
    TBytesStream source(Bytes{5, 6, 7});
    source.SetPosition(2);
    TMemoryStream stream;
    // The old contents are longer than the source, so leftovers would show if the load only
    // overwrote the beginning.
    stream.WriteBuffer("old data", 8);
    // The source is rewound before the copy, so its position of 2 does not matter, and the loaded
    // stream ends up at 0, ready for reading.
    stream.LoadFromStream(source);
    EXPECT_EQ(Contents(stream), (Bytes{5, 6, 7}));
    EXPECT_EQ(stream.Position(), 0);

    stream.SetPosition(2);
    TMemoryStream copy;
    stream.SaveToStream(copy);  // whole contents, whatever the position
    EXPECT_EQ(Contents(copy), (Bytes{5, 6, 7}));
}

TEST(StreamsMemory, WritingItsOwnBytesWhileGrowing)
{
    // The source bytes live in the buffer that the write reallocates.
    TBytesStream stream(Bytes{1, 2, 3});
    // Writing at the end forces the buffer to grow. If it moves, the pointer passed in would
    // dangle unless the write allows for the overlap.
    stream.SetPosition(3);
    stream.WriteBuffer(stream.Memory(), 3);
    EXPECT_EQ(Contents(stream), (Bytes{1, 2, 3, 1, 2, 3}));
    // The position is 6 after the write, so saving the stream into itself appends its 6 bytes. The
    // length must be fixed before the copy starts to add to it.
    stream.SaveToStream(stream);
    EXPECT_EQ(Contents(stream), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST_F(StreamsFileTest, MemoryStreamFileRoundTrip)
{
    TBytesStream stream(Bytes{0, 1, 0xFF, 0x80});
    stream.SaveToFile(Name("data.bin"));
    TMemoryStream loaded;
    loaded.LoadFromFile(Name("data.bin"));
    EXPECT_EQ(Contents(loaded), Contents(stream));
    EXPECT_THROW(loaded.LoadFromFile(Name("missing.bin")), EFOpenError);
    EXPECT_EQ(Contents(loaded), Contents(stream));  // a failed load keeps the contents
}

TEST_F(StreamsFileTest, CreateReplacesAndOpenKeeps)
{
    {
        // Each block closes its stream before the next one opens the same file, so the steps see
        // what was left on disk.
        TFileStream file(Name("f"), fmCreate);
        file.WriteBuffer("hello world", 11);
        EXPECT_EQ(file.Size(), 11);
    }
    {
        // Opening for reading and writing keeps the contents. The write at 6 replaces world with
        // the equally long there.
        TFileStream file(Name("f"), fmOpenReadWrite | fmShareExclusive);
        EXPECT_EQ(file.Size(), 11);
        file.SetPosition(6);
        file.WriteBuffer("there", 5);
    }
    {
        TFileStream file(Name("f"), fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(file.FileName(), Name("f"));
        // One byte more than is read, so the zero initialisation leaves a terminator for the
        // string comparison.
        char text[12] = {};
        file.ReadBuffer(text, 11);
        EXPECT_STREQ(text, "hello there");
        // Write reports a failure as 0 bytes, and WriteBuffer turns the same failure into an
        // exception.
        EXPECT_EQ(file.Write("x", 1), 0);  // opened for reading only
        EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
    }
    {
        TFileStream file(Name("f"), fmCreate);  // create-or-replace empties it
        EXPECT_EQ(file.Size(), 0);
    }
}

TEST_F(StreamsFileTest, WriteOnlyFile)
{
    { TFileStream create(Name("w"), fmCreate); }
    TFileStream file(Name("w"), fmOpenWrite);
    file.WriteBuffer("abc", 3);
    uint8_t b;
    // Reading from a file opened for writing transfers nothing and does not raise.
    EXPECT_EQ(file.Read(&b, 1), 0);
    EXPECT_EQ(file.Size(), 3);
}

TEST_F(StreamsFileTest, FileThatCannotBeCreated)
{
    // The parent folder does not exist. fmCreate makes the file but no folders, and the message
    // ends with the system's text for the error.
    String name = Name("no such folder/out.bin");
    try {
        TFileStream file(name, fmCreate);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"Cannot create file \"" + name + u"\". No such file or directory");
    }
}

TEST_F(StreamsFileTest, FilesThatCannotBeOpened)
{
    String missing = Name("missing.bin");
    try {
        TFileStream file(missing, fmOpenRead);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing + u"\". No such file or directory");
    }
    // A folder is not a file, although POSIX would open it for reading.
    EXPECT_THROW({ TFileStream f(Utf8ToString(FFolder.string()), fmOpenRead); }, EFOpenError);
    // A NUL would cut the path short and open some other file.
    { TFileStream create(Name("a"), fmCreate); }
    // The length is given because a String built from a plain pointer would stop at the NUL. File
    // a exists, so a path cut at the NUL would open successfully, and with fmCreate it would be
    // emptied.
    String cut = Name("a") + String(u"\0.bin", 5);
    EXPECT_THROW({ TFileStream f(cut, fmOpenRead); }, EFOpenError);
    EXPECT_THROW({ TFileStream f(cut, fmCreate); }, EFCreateError);
    EXPECT_THROW({ TFileStream f(Name("a"), 0x0003); }, EFOpenError);  // no such access mode
}

TEST_F(StreamsFileTest, SixtyFourBitPositionsAndGaps)
{
    // This is 4294967306. An offset cut to 32 bits would become 10, and the size check below would
    // fail.
    const int64_t far = (int64_t(1) << 32) + 10;  // beyond any 32-bit offset
    TFileStream file(Name("sparse"), fmCreate);
    EXPECT_EQ(file.Seek(far, soBeginning), far);
    file.WriteBuffer("z", 1);
    EXPECT_EQ(file.Size(), far + 1);
    EXPECT_EQ(file.Seek(-1, soEnd), far);
    EXPECT_EQ(file.ReadUInt8(), 'z');
    file.SetPosition(far - 1);
    EXPECT_EQ(file.ReadUInt8(), 0);  // the gap reads as zeros
    // Shrinking the file also pulls the position back to the new end, as in a memory stream.
    file.SetSize(4);
    EXPECT_EQ(file.Size(), 4);
    EXPECT_EQ(file.Position(), 4);
    // Unlike a memory stream, a file stream refuses a position before the start and answers -1.
    EXPECT_EQ(file.Seek(-10, soBeginning), -1);
}

TEST_F(StreamsFileTest, HandleStreamDoesNotOwnItsDescriptor)
{
    TFileStream file(Name("h"), fmCreate);
    {
        // This stream borrows the descriptor of the open file. Its destructor must leave it open,
        // or the calls on file after the block would fail.
        THandleStream handle(file.Handle());
        handle.WriteBuffer("abc", 3);
    }
    file.SetPosition(0);
    EXPECT_EQ(file.ReadBytes(3), (Bytes{'a', 'b', 'c'}));
}

}  // namespace
