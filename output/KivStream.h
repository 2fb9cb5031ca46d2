// The two containers of a page file: the record stream that keeps its data in
// memory while small and spills to a temporary file beyond a limit, and the
// page list kept in chunks so that adding never copies what is there.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

// Largest memory part of a record stream before it moves to its temporary
// file; applies to streams made after a change.
extern int32_t KivMaximumMemoryUsage;

class TKivStream : public TStream {
public:
    TKivStream();
    ~TKivStream() override;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    // No bounds check: the position may be set anywhere. A read or write at a
    // negative position transfers nothing.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FStreamSize; }

    // Empties the stream and deletes its temporary file.
    void Clear();

    int32_t MaxMemUsage() const { return FMaxMemUsage; }
    void SetMaxMemUsage(int32_t Value) { FMaxMemUsage = Value; }

    // Name of the temporary file; empty while the data are all in memory.
    const String& TempFileName() const { return FTempFileName; }

private:
    void MoveToFile();
    void ForgetWindow();
    int64_t ReadFromFilePart(void* Buffer, int64_t Count);
    int64_t WriteToFilePart(const void* Buffer, int64_t Count);

    // The memory part, which appends without a call while it has room.
    class TMemoryPart : public TMemoryStream {
    public:
        bool AppendInPlace(const void* Buffer, int64_t Count) {
            if (static_cast<uint64_t>(Count) > FData.capacity() - FData.size()) return false;
            const uint8_t* bytes = static_cast<const uint8_t*>(Buffer);
            FData.insert(FData.end(), bytes, bytes + Count);
            FPosition = static_cast<int64_t>(FData.size());
            return true;
        }
        // Empties the part; its room stays for the next fill unless one large
        // write made it far bigger than the limit.
        void Empty(int64_t Limit) {
            if (static_cast<int64_t>(FData.capacity()) > 2 * Limit + 65536)
                Clear();
            else
                SetSize(0);
        }
    };

    TMemoryPart FMemoryStream;
    std::unique_ptr<TTempFile> FFileStream;
    String FTempFileName;
    int64_t FStreamPos = 0;
    int64_t FStreamSize = 0;
    int32_t FMaxMemUsage;
    int64_t FFileStreamSize = 0;
    TMemoryStream FBufferStream;
    int64_t FBufferStart = 0;
    int64_t FBufferEnd = 0;
};

// A list of pointers (not owned) kept in chunks of 1000.
class TKivList {
public:
    static constexpr int ChunkSize = 1000;

    TKivList() = default;
    virtual ~TKivList();
    TKivList(const TKivList&) = delete;
    TKivList& operator=(const TKivList&) = delete;

    int Add(void* Item);
    // EListError "List index out of bounds (<Spot>)" outside the items.
    void* Items(int Spot) const;
    // Frees the chunks, not the items: their owner frees those first.
    void Clear();
    int Count() const { return FCount; }

private:
    int32_t FCount = 0;
    TObjectList<TList> FLists;
};
