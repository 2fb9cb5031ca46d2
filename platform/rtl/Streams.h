// Byte streams: the abstract TStream with 64-bit positions, the growable
// in-memory stream, and streams over POSIX file descriptors and named files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Strings.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    virtual ~TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Transfer up to count bytes at the position and move past them; the
    // answer is the number transferred (fewer at the end, 0 for count <= 0).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Answers the new position, or -1 when the stream cannot move there.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    // Both go through Seek, as descendants that override only Seek expect.
    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize);  // EStreamError where the stream cannot change size
    // Bytes between the position and the end, never negative: the bound for
    // any count read from outside data.
    int64_t Remaining();

    // All or nothing: a short transfer raises EReadError "Stream read error"
    // or EWriteError "Stream write error".
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position; count 0 copies the whole of
    // source from its beginning. Raises EReadError when source runs short.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian values, all or nothing (EReadError / EWriteError).
    uint8_t ReadUInt8();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    // count bytes; EReadError when count is negative or more than remain, so a
    // bad count from a file never turns into a huge allocation.
    std::vector<uint8_t> ReadBytes(int64_t count);

    void WriteUInt8(uint8_t value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBytes(const std::vector<uint8_t>& bytes);
};

// A stream over a growable byte buffer. Seeking past the end is allowed; a
// write there fills the gap with zeros, a read there answers 0. Positions
// before the beginning are kept but read and write nothing.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    // Growing zero-fills; the position stays unless it was beyond the new size.
    void SetSize(int64_t newSize) override;

    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }
    void Clear();

    // Replaces the contents with the whole of the source (from its beginning)
    // or of the file; the position goes to 0.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const String& fileName);
    // Writes the whole contents, whatever the position.
    void SaveToStream(TStream& dest) const;
    void SaveToFile(const String& fileName) const;

protected:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;

private:
    void Resize(int64_t newSize);
};

// A memory stream made over a copy of given bytes, positioned at 0.
class TBytesStream : public TMemoryStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(std::vector<uint8_t> bytes);
    TBytesStream(const void* data, int64_t count);
};

// A stream over a file descriptor it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : FHandle(handle) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;  // EStreamError when the file cannot be resized

    int Handle() const { return FHandle; }

protected:
    int FHandle;
};

// Open modes: one access mode, or fmCreate; a share flag may be or-ed in. Share
// flags are accepted and have no effect here (POSIX has no mandatory sharing).
constexpr uint16_t fmCreate = 0xFF00;  // create, or empty an existing file; read and write
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream over a named file (UTF-8 path on disk), closed by the destructor.
// Raises EFCreateError "Cannot create file "<name>". <reason>" or
// EFOpenError "Cannot open file "<name>". <reason>".
class TFileStream : public THandleStream {
public:
    TFileStream(const String& fileName, uint16_t mode);
    // rights: permission bits for a created file (the umask still applies).
    TFileStream(const String& fileName, uint16_t mode, unsigned rights);
    ~TFileStream() override;

    const String& FileName() const { return FFileName; }

private:
    String FFileName;
};
