#include "output/KivStream.h"

#include <algorithm>
#include <cstring>

int32_t KivMaximumMemoryUsage = 512000;

namespace {

// Reads from the file part come through a window at least this large, so the
// player's many small reads are served from memory.
constexpr int64_t MinWindowSize = 10000;

}  // namespace

TKivStream::TKivStream() : FMaxMemUsage(KivMaximumMemoryUsage) {}

TKivStream::~TKivStream() { Clear(); }

void TKivStream::Clear() {
    FStreamPos = 0;
    FStreamSize = 0;
    FFileStreamSize = 0;
    FMemoryStream.Clear();
    ForgetWindow();
    FFileStream.reset();  // closes the descriptor and deletes the file
    FTempFileName.clear();
}

void TKivStream::ForgetWindow() {
    FBufferStream.Clear();
    FBufferStart = 0;
    FBufferEnd = 0;
}

void TKivStream::MoveToFile() {
    if (FMemoryStream.Size() == 0) return;
    if (!FFileStream) {
        FFileStream = std::make_unique<TTempFile>(u"Kiv");
        FTempFileName = FFileStream->FileName();
    }
    // The memory part always continues the file part; writing it at the file
    // part's end (not the file's) keeps a failed earlier move from shifting it.
    TStream& file = FFileStream->Stream();
    file.Seek(FFileStreamSize, soBeginning);
    file.WriteBuffer(FMemoryStream.Memory(), FMemoryStream.Size());
    FMemoryStream.Empty(FMaxMemUsage);
    FFileStreamSize = FStreamSize;
}

int64_t TKivStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning: FStreamPos = Offset; break;
    case soCurrent: FStreamPos += Offset; break;
    case soEnd: FStreamPos = FStreamSize + Offset; break;
    }
    return FStreamPos;
}

int64_t TKivStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0 || FStreamPos < 0) return 0;
    // A recording appends small records at the end of the memory part.
    if (FStreamPos == FStreamSize && FMemoryStream.Size() <= FMaxMemUsage &&
        FMemoryStream.AppendInPlace(Buffer, Count)) {
        FStreamPos += Count;
        FStreamSize = FStreamPos;
        return Count;
    }
    if (FMemoryStream.Size() > FMaxMemUsage) MoveToFile();
    if (FFileStream && FStreamPos < FFileStreamSize) return WriteToFilePart(Buffer, Count);
    FMemoryStream.Seek(FStreamPos - FFileStreamSize, soBeginning);
    const int64_t n = FMemoryStream.Write(Buffer, Count);
    FStreamSize = FMemoryStream.Size() + FFileStreamSize;
    FStreamPos = FMemoryStream.Position() + FFileStreamSize;
    return n;
}

int64_t TKivStream::WriteToFilePart(const void* Buffer, int64_t Count) {
    MoveToFile();
    TStream& file = FFileStream->Stream();
    file.Seek(FStreamPos, soBeginning);
    file.WriteBuffer(Buffer, Count);
    const int64_t start = FStreamPos;
    FStreamPos = file.Position();
    // A write that runs past the end grows the file part with it, so that
    // later reads and writes of those positions go to the file, not to memory.
    FStreamSize = std::max(FStreamSize, FStreamPos);
    FFileStreamSize = FStreamSize;
    if (FBufferEnd > FBufferStart && start < FBufferEnd && FStreamPos > FBufferStart) ForgetWindow();
    return Count;
}

int64_t TKivStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0 || FStreamPos < 0) return 0;
    if (!FFileStream || FStreamPos >= FFileStreamSize) {
        FMemoryStream.Seek(FStreamPos - FFileStreamSize, soBeginning);
        const int64_t n = FMemoryStream.Read(Buffer, Count);
        FStreamPos += n;
        return n;
    }
    return ReadFromFilePart(Buffer, Count);
}

int64_t TKivStream::ReadFromFilePart(void* Buffer, int64_t Count) {
    // With everything in the file, a read that runs past the file part's old
    // end is served whole from the window.
    MoveToFile();
    // A read larger than a window (a picture's block) goes straight from the
    // file into the caller's memory: the window would only be a second copy.
    if (Count > MinWindowSize && (FBufferEnd <= FBufferStart || FStreamPos < FBufferStart ||
                                  Count > FBufferEnd - FStreamPos)) {
        TStream& file = FFileStream->Stream();
        file.Seek(FStreamPos, soBeginning);
        const int64_t got = file.Read(Buffer, std::min(Count, FFileStreamSize - FStreamPos));
        if (got > 0) FStreamPos += got;
        return std::max<int64_t>(got, 0);
    }
    if (FBufferEnd <= FBufferStart || FStreamPos < FBufferStart || Count > FBufferEnd - FStreamPos) {
        ForgetWindow();
        const int64_t n = std::min(std::max(Count, MinWindowSize), FFileStreamSize - FStreamPos);
        FBufferStream.SetSize(n);
        TStream& file = FFileStream->Stream();
        file.Seek(FStreamPos, soBeginning);
        const int64_t got = file.Read(FBufferStream.Memory(), n);
        FBufferStream.SetSize(std::max<int64_t>(got, 0));
        FBufferStart = FStreamPos;
        FBufferEnd = FStreamPos + FBufferStream.Size();
    }
    const int64_t n = std::clamp<int64_t>(FBufferEnd - FStreamPos, 0, Count);
    std::memcpy(Buffer, static_cast<const uint8_t*>(FBufferStream.Memory()) + (FStreamPos - FBufferStart), n);
    FStreamPos += n;
    return n;
}

TKivList::~TKivList() { Clear(); }

int TKivList::Add(void* Item) {
    ++FCount;
    if (static_cast<int64_t>(FLists.Count()) * ChunkSize < FCount) FLists.Add(new TList);
    FLists.Last()->Add(Item);
    return FCount - 1;
}

void* TKivList::Items(int Spot) const {
    if (Spot < 0 || Spot >= FCount) ListIndexError(Spot);
    return FLists.Items(Spot / ChunkSize)->Items(Spot % ChunkSize);
}

void TKivList::Clear() {
    FLists.Clear();
    FCount = 0;
}
