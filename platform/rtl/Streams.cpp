// Byte streams over memory, descriptors and named files.
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr int64_t CopyBufferSize = 64 * 1024;
// One read or write system call at most moves this much, well inside ssize_t.
constexpr int64_t MaxTransfer = int64_t(1) << 30;

String ErrnoText(int error)
{
    return Utf8ToString(std::generic_category().message(error));
}

// A path with a NUL in it would silently name a different, shorter path.
bool NativePath(const String& fileName, std::string& path)
{
    if (fileName.find(u'\0') != String::npos)
        return false;
    path = StringToUtf8(fileName);
    return true;
}

// The error code comes in as an argument so that errno is read at the call, before building the
// message can change it.
[[noreturn]] void RaiseCreateError(const String& fileName, int error)
{
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + ErrnoText(error));
}

[[noreturn]] void RaiseOpenError(const String& fileName, int error)
{
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + ErrnoText(error));
}

// Moves count bytes through a read or write call in pieces, past interrupted
// calls; stops short at the end of the file or at an error.
template <typename Byte, typename Call>
int64_t TransferAll(Byte* bytes, int64_t count, Call call)
{
    int64_t total = 0;
    // A count of 0 or less makes no call at all. After an error the bytes already moved are still
    // counted, so the caller sees a short total rather than a failure code.
    while (total < count) {
        ssize_t n = call(bytes + total, static_cast<size_t>(std::min(count - total, MaxTransfer)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

// Assembles the value by shifts, so the result does not depend on the host's byte order: bytes 34
// 12 give 0x1234. A short read raises in ReadBuffer before any value is formed.
template <typename T>
T ReadLittleEndian(TStream& stream)
{
    uint8_t bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

// Takes the value apart lowest byte first, the inverse of ReadLittleEndian. The signed writers
// pass the unsigned type of the same width, which keeps the bit pattern.
template <typename T>
void WriteLittleEndian(TStream& stream, T value)
{
    uint8_t bytes[sizeof(T)];
    uint64_t bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream.WriteBuffer(bytes, sizeof(T));
}

}  // namespace

// --- TStream ---------------------------------------------------------------

int64_t TStream::Size()
{
    // The position is read before the seek to the end and restored after it, so asking for the
    // size leaves the stream where it was. A stream whose Seek cannot reach the end answers -1.
    int64_t position = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(int64_t newSize)
{
    throw EStreamError(u"Stream size cannot be changed");
}

int64_t TStream::Remaining()
{
    int64_t position = Position();
    int64_t size = Size();
    if (position < 0)
        position = 0;
    return size > position ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A count of 0 succeeds without calling Read, so the buffer may then be null. On a short read
    // the bytes that did arrive are already consumed, and the position stays after them.
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EWriteError(u"Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, CopyBufferSize)));
    int64_t left = count;
    // 150000 bytes go as 65536, 65536 and 18928. If source runs short, the full pieces before that
    // are already written here.
    while (left > 0) {
        int64_t n = std::min(left, CopyBufferSize);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

uint8_t TStream::ReadUInt8() { return ReadLittleEndian<uint8_t>(*this); }
// Reading as unsigned and converting afterwards restores the sign: bytes FE FF make 0xFFFE, which
// becomes -2.
int16_t TStream::ReadInt16() { return static_cast<int16_t>(ReadLittleEndian<uint16_t>(*this)); }
uint16_t TStream::ReadUInt16() { return ReadLittleEndian<uint16_t>(*this); }
int32_t TStream::ReadInt32() { return static_cast<int32_t>(ReadLittleEndian<uint32_t>(*this)); }
uint32_t TStream::ReadUInt32() { return ReadLittleEndian<uint32_t>(*this); }
int64_t TStream::ReadInt64() { return static_cast<int64_t>(ReadLittleEndian<uint64_t>(*this)); }

float TStream::ReadFloat()
{
    // The bits are read as an integer to get the byte order right, then copied into the float; a
    // pointer cast would break the aliasing rules.
    uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TStream::ReadDouble()
{
    uint64_t bits = ReadLittleEndian<uint64_t>(*this);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<uint8_t> TStream::ReadBytes(int64_t count)
{
    if (count < 0 || count > Remaining())
        throw EReadError(u"Stream read error");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadBuffer(bytes.data(), count);
    return bytes;
}

void TStream::WriteUInt8(uint8_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteInt16(int16_t value) { WriteLittleEndian(*this, static_cast<uint16_t>(value)); }
void TStream::WriteUInt16(uint16_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteInt32(int32_t value) { WriteLittleEndian(*this, static_cast<uint32_t>(value)); }
void TStream::WriteUInt32(uint32_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteInt64(int64_t value) { WriteLittleEndian(*this, static_cast<uint64_t>(value)); }

void TStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt32(bits);
}

void TStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(*this, bits);
}

void TStream::WriteBytes(const std::vector<uint8_t>& bytes)
{
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- TMemoryStream ---------------------------------------------------------

void TMemoryStream::Resize(int64_t newSize)
{
    // Both ways a vector can refuse to grow come out as EStreamError, and a refused resize leaves
    // the old contents in place.
    try {
        if (newSize < 0 || static_cast<uint64_t>(newSize) > FData.max_size())
            throw std::length_error("memory stream size");
        FData.resize(static_cast<size_t>(newSize));
    } catch (const std::bad_alloc&) {
        throw EStreamError(u"Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EStreamError(u"Out of memory while expanding memory stream");
    }
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    int64_t size = Size();
    // The position may lie outside the data, as Seek does not limit it, so both sides are tested
    // before it is used as an index.
    if (count <= 0 || FPosition < 0 || FPosition >= size)
        return 0;
    int64_t n = std::min(count, size - FPosition);
    std::memmove(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    // Tested by subtraction, because FPosition + count itself would overflow.
    if (count > std::numeric_limits<int64_t>::max() - FPosition)
        throw EStreamError(u"Out of memory while expanding memory stream");
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    const int64_t size = Size();
    const int64_t end = FPosition + count;
    // The write lies wholly within the data, so nothing is reallocated and memmove copes with an
    // overlapping source.
    if (end <= size) {
        std::memmove(FData.data() + FPosition, bytes, static_cast<size_t>(count));
        FPosition = end;
        return count;
    }
    // Growing: bytes taken from this stream's own buffer would move with it.
    std::less_equal<const uint8_t*> notAfter;
    // std::less_equal orders pointers into unrelated buffers, for which a plain <= has no
    // specified result. Such a source is copied out before Resize can free the memory it points
    // into.
    if (!FData.empty() && notAfter(FData.data(), bytes) && notAfter(bytes, FData.data() + FData.size())) {
        std::vector<uint8_t> copy(bytes, bytes + count);
        Resize(end);
        std::memcpy(FData.data() + FPosition, copy.data(), copy.size());
        FPosition = end;
        return count;
    }
    // Room first, growing geometrically, so that nothing changes when there
    // is none; then the part that overwrites and the part appended, which
    // copies the bytes once instead of zero-filling the growth first.
    if (static_cast<uint64_t>(end) > FData.capacity()) {
        try {
            if (static_cast<uint64_t>(end) > FData.max_size())
                throw std::length_error("memory stream size");
            // With capacity 100, an end of 101 reserves 200 and an end of 500 reserves 500.
            // Doubling keeps a run of small writes from reallocating each time.
            const uint64_t doubled = std::min<uint64_t>(static_cast<uint64_t>(FData.capacity()) * 2, FData.max_size());
            try {
                FData.reserve(static_cast<size_t>(std::max<uint64_t>(static_cast<uint64_t>(end), doubled)));
            } catch (const std::bad_alloc&) {
                FData.reserve(static_cast<size_t>(end));  // the room needed may still be there
            }
        } catch (const std::bad_alloc&) {
            throw EStreamError(u"Out of memory while expanding memory stream");
        } catch (const std::length_error&) {
            throw EStreamError(u"Out of memory while expanding memory stream");
        }
    }
    if (FPosition > size)
        FData.resize(static_cast<size_t>(FPosition));  // the gap reads as zeros
    // With 10 bytes held, 5 bytes written at position 8 overwrite 2 and append 3. Written at 12,
    // the gap has already been filled to 12, so inside is 0 and all 5 are appended. The room was
    // reserved above, so neither step reallocates.
    const int64_t inside = Size() - FPosition;
    if (inside > 0)
        std::memmove(FData.data() + FPosition, bytes, static_cast<size_t>(inside));
    FData.insert(FData.end(), bytes + inside, bytes + count);
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = FPosition; break;
    case soEnd: base = Size(); break;
    default: return -1;
    }
    int64_t position;
    // An overflowing sum answers -1 and leaves the position alone.
    if (__builtin_add_overflow(base, offset, &position))
        return -1;
    FPosition = position;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0)
        throw EStreamError(u"Invalid stream size");
    // Resized first, so a failure to grow leaves the position as it was.
    Resize(newSize);
    if (FPosition > newSize)
        FPosition = newSize;
}

void TMemoryStream::Clear()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(FData);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    if (&source == this) {
        FPosition = 0;
        return;
    }
    source.SetPosition(0);
    int64_t count = source.Size();
    // Read into a fresh buffer so a failure leaves the old contents whole.
    TMemoryStream loaded;
    loaded.Resize(count);
    source.ReadBuffer(loaded.FData.data(), count);
    FData.swap(loaded.FData);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) const
{
    dest.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const String& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// --- TBytesStream ----------------------------------------------------------

TBytesStream::TBytesStream(std::vector<uint8_t> bytes)
{
    FData = std::move(bytes);
}

TBytesStream::TBytesStream(const void* data, int64_t count)
{
    if (count > 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        FData.assign(bytes, bytes + count);
    }
}

// --- THandleStream ---------------------------------------------------------

int64_t THandleStream::Read(void* buffer, int64_t count)
{
    // Repeats until count bytes are in or the descriptor reports its end, so on a pipe or terminal
    // this waits for the full count and not just for what is ready.
    return TransferAll(static_cast<uint8_t*>(buffer), count,
                       [this](uint8_t* at, size_t size) { return ::read(FHandle, at, size); });
}

int64_t THandleStream::Write(const void* buffer, int64_t count)
{
    return TransferAll(static_cast<const uint8_t*>(buffer), count,
                       [this](const uint8_t* at, size_t size) { return ::write(FHandle, at, size); });
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence;
    switch (origin) {
    case soBeginning: whence = SEEK_SET; break;
    case soCurrent: whence = SEEK_CUR; break;
    case soEnd: whence = SEEK_END; break;
    default: return -1;
    }
    off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t THandleStream::Size()
{
    // A regular file tells its size without moving the offset, which duplicated descriptors share.
    // Anything else, such as a block device, is measured by the seeks of TStream::Size.
    struct stat info;
    if (::fstat(FHandle, &info) == 0 && S_ISREG(info.st_mode))
        return static_cast<int64_t>(info.st_size);
    return TStream::Size();
}

void THandleStream::SetSize(int64_t newSize)
{
    if (newSize < 0)
        throw EStreamError(u"Invalid stream size");
    if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
        throw EStreamError(u"Cannot change the size of the stream. " + ErrnoText(errno));
    // ftruncate leaves the offset alone, so after shrinking, the position is pulled back to the
    // new end; otherwise the next write would leave a gap of zeros.
    if (Position() > newSize)
        Seek(newSize, soBeginning);
}

// --- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const String& fileName, uint16_t mode) : TFileStream(fileName, mode, 0666) {}

TFileStream::TFileStream(const String& fileName, uint16_t mode, unsigned rights)
    : THandleStream(-1), FFileName(fileName)
{
    std::string path;
    // All eight high bits must be set, so stray ones do not create a file, and a share flag in the
    // low byte does not get in the way: 0xFF20 still creates.
    bool create = (mode & fmCreate) == fmCreate;
    if (!NativePath(fileName, path)) {
        if (create)
            RaiseCreateError(fileName, EINVAL);
        RaiseOpenError(fileName, EINVAL);
    }
    if (create) {
        // Opening for writing makes the system refuse a folder by itself, so this branch needs no
        // folder test. O_CLOEXEC keeps the descriptor from programs started later.
        FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(rights));
        if (FHandle < 0)
            RaiseCreateError(fileName, errno);
        return;
    }
    int flags;
    // Only the two low bits choose the access: fmOpenRead | fmShareDenyWrite is 0x0020 and masks
    // to 0, which is fmOpenRead. The value 3 names no access mode and is refused.
    switch (mode & 0x0003) {
    case fmOpenRead: flags = O_RDONLY; break;
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: RaiseOpenError(fileName, EINVAL);
    }
    FHandle = ::open(path.c_str(), flags | O_CLOEXEC);
    if (FHandle < 0)
        RaiseOpenError(fileName, errno);
    // A folder opens for reading on POSIX, but it is not a file to stream.
    struct stat info;
    // The destructor does not run when this constructor throws, so the descriptor has to be closed
    // here by hand.
    if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        RaiseOpenError(fileName, EISDIR);
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}
