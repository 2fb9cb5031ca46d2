// Reading side of the page file: the read primitives, whole-file saving and
// loading, and the printer setup recorded at the start of a page. Everything
// read here comes from outside: every count is checked against what remains.
#include <cstdio>

#include "output/KivBytes.h"
#include "output/KivFile.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/TempFile.h"

namespace {

// Puts a stream back where it was, also when an error passes.
class TPositionKeeper {
public:
    // A null stream is accepted: position 0 is noted and the destructor then leaves everything
    // alone.
    explicit TPositionKeeper(TStream* stream) : FStream(stream), FPos(stream ? stream->Position() : 0) {}
    ~TPositionKeeper() {
        if (FStream) FStream->SetPosition(FPos);
    }
    TPositionKeeper(const TPositionKeeper&) = delete;
    TPositionKeeper& operator=(const TPositionKeeper&) = delete;

private:
    TStream* FStream;
    int64_t FPos;
};

// A short read counts as damage. The text in what opens the message, so a cut file info gives "the
// file info runs past the end of the file".
void ReadFromInput(TStream& in, void* buffer, int64_t count, const char16_t* what) {
    if (in.Read(buffer, count) != count) KivFileDamaged(String(what) + u" runs past the end of the file");
}

int32_t ReadInputInt32(TStream& in, const char16_t* what) {
    uint8_t b[4];
    ReadFromInput(in, b, 4, what);
    return KivGetI32(b);
}

// %g drops trailing zeros, so 3.0 reads "3" and 4.5 reads "4.5".
String VersionText(float version) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(version));
    return Utf8ToString(text);
}

}  // namespace

// --- Read primitives ---------------------------------------------------------

void TKivKivFile::ReadExact(void* Buffer, int64_t Count) {
    // A missing stream is treated like one that ended, so the primitives built on this need no
    // null test before calling it.
    if (!FStream || FStream->Read(Buffer, Count) != Count) KivFileDamaged(u"a record runs past the end of the file");
}

// Low byte first whatever the host's byte order: the bytes 15 00 (hex) give 21, which is
// krTextout.
void TKivKivFile::ReadType(uint16_t& RecType) {
    uint8_t b[2];
    ReadExact(b, 2);
    RecType = static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void TKivKivFile::ReadWord(uint16_t& W) { ReadType(W); }

void TKivKivFile::ReadSmallInt(int16_t& I) {
    uint16_t w;
    ReadType(w);
    // The same 16 bits read as signed: FF FF gives -1.
    I = static_cast<int16_t>(w);
}

void TKivKivFile::ReadLongInt(int32_t& LI) {
    uint8_t b[4];
    ReadExact(b, 4);
    LI = KivGetI32(b);
}

void TKivKivFile::ReadBoolean(bool& Value) {
    uint8_t b;
    ReadExact(&b, 1);
    Value = b != 0;
}

void TKivKivFile::ReadRect(TRect& Rect) {
    int16_t v[4];
    for (int16_t& x : v) ReadSmallInt(x);
    // The file holds a rectangle as four signed 16-bit values in the order left, top, right,
    // bottom.
    Rect = TRect{v[0], v[1], v[2], v[3]};
}

// The length before the text counts bytes, not characters. It is 16 bits wide before version 4 and
// 32 bits from then on, and the text is single-byte before version 5 and UTF-16 from then on. In
// version 5 a count of 10 therefore gives 5 characters.
void TKivKivFile::ReadString(String& S) {
    int32_t count = 0;
    if (Version() < 4.0f) {
        uint16_t w;
        ReadWord(w);
        count = w;
    } else {
        ReadLongInt(count);
    }
    S.clear();
    if (count <= 0) return;
    // Tested before the buffer is sized, so that a damaged count cannot ask for up to 2 GB of
    // memory.
    if (count > FStream->Remaining()) KivFileDamaged(u"a text runs past the end of the file");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadExact(bytes.data(), count);
    if (Version() < KivFileVersion) {
        S = AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
        // An odd last byte is consumed but dropped: a count of 7 gives 3 characters, and the
        // stream still stands after all 7 bytes.
        S.resize(bytes.size() / 2);
        for (size_t i = 0; i < S.size(); ++i) S[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}

// The caller has already read the length. The bytes stay as stored, without conversion to wide
// text, and a length of zero or less gives an empty string.
void TKivKivFile::ReadPChar(AnsiString& S, int32_t Len) {
    S.clear();
    if (Len <= 0) return;
    if (Len > FStream->Remaining()) KivFileDamaged(u"a text runs past the end of the file");
    S.resize(static_cast<size_t>(Len));
    ReadExact(S.data(), Len);
}

void TKivKivFile::ReadStream(TStream& S) {
    int32_t count;
    ReadLongInt(count);
    // A negative count is refused here, whereas ReadString takes one as an empty text.
    if (count < 0 || count > FStream->Remaining()) KivFileDamaged(u"a block runs past the end of the file");
    if (count > 0) S.CopyFrom(*FStream, count);
}

// Takes the full-size block whatever the file's version. The shorter block of files before version
// 3 occurs only in the part LoadFromStream reads itself.
void TKivKivFile::ReadPrinterInfo(TKivFilePrinterInfo& pi) {
    uint8_t b[KivFilePrinterInfoSize];
    ReadExact(b, KivFilePrinterInfoSize);
    pi = KivUnpackFilePrinterInfo(b, KivFilePrinterInfoSize);
}

// --- Saving ------------------------------------------------------------------

void TKivKivFile::CheckSavable() {
    // Records of older versions keep their older string forms; under a new
    // heading they would not read back.
    if (Version() < KivFileVersion)
        throw EWriteError(u"A KIV file of version " + VersionText(Version()) +
                          u" cannot be saved: its records are in an older form");
    // Write puts out nothing for a kotNone entry, yet the entry would still be counted in the file
    // info. A reader would then take the first bytes of the record stream for the entry it misses.
    if (FObjects)
        for (const TKivKivFileObject* entry : *FObjects)
            if (entry->ObjectType == kotNone)
                throw EWriteError(u"A KIV file with object-table entries of unknown kind cannot be saved");
}

// Writes heading, file info, printer setup, user data, page table, object table and record stream,
// in the order LoadFromStream reads them. The heading goes out twice, because its length field is
// known only once the tables are written, so Out must be able to seek back.
void TKivKivFile::WriteWholeFile(TStream& Out, const TKivPrinterSetup& Setup) {
    const int64_t start = Out.Position();
    KivFileHeader.SetDescription(FDescription);
    const auto heading = KivPackFileHeader(KivFileHeader);
    Out.WriteBuffer(heading.data(), static_cast<int64_t>(heading.size()));
    // The counts always describe the tables that follow, also after a Clear.
    KivFileInfo.Pages = FPages.Count();
    KivFileInfo.Objects = static_cast<uint16_t>(FObjects ? FObjects->Count() : 0);
    const auto info = KivPackFileInfo(KivFileInfo);
    Out.WriteBuffer(info.data(), static_cast<int64_t>(info.size()));
    Setup.WriteToStream(Out);
    // The size is written even when it is 0, because the loader always reads it.
    Out.WriteInt32(static_cast<int32_t>(FUserStream.Size()));
    FUserStream.SaveToStream(Out);
    // Page positions count from the start of the record stream, not of the file, so they hold
    // whatever the size of the tables before it.
    for (int i = 0; i < FPages.Count(); ++i) Out.WriteInt32(Page(i)->Pos);
    if (FObjects)
        for (const TKivKivFileObject* entry : *FObjects) entry->Write(Out);

    // Everything before the record stream, measured from start because Out need not have been at
    // 0. With one page, no objects and no user data that is 217 + 10 + 4 + 4 = 235 bytes plus the
    // printer setup.
    KivFileHeader.HeaderLen = static_cast<int32_t>(Out.Position() - start);
    const int64_t end = Out.Position();
    Out.SetPosition(start);
    const auto final = KivPackFileHeader(KivFileHeader);
    Out.WriteBuffer(final.data(), static_cast<int64_t>(final.size()));
    // Without this step the record stream would overwrite the file info just behind the heading.
    Out.SetPosition(end);

    if (FStream && FStream->Size() > 0) {
        // Copying moves the stream's own position, which is put back afterwards.
        TPositionKeeper keep(FStream.get());
        FStream->SetPosition(0);
        Out.CopyFrom(*FStream, FStream->Size());
    }
}

void TKivKivFile::SaveToStream(TStream& SaveStream) {
    // While a recording runs nothing is saved and no error is raised.
    if (FRunning) return;
    CheckSavable();
    WriteWholeFile(SaveStream, *FKivPrinterSetup);
}

void TKivKivFile::SaveToFile(const String& FileName) {
    if (FRunning) return;
    // Checked before the file is created, so a refusal leaves an existing file of that name as it
    // was.
    CheckSavable();
    TFileStream out(FileName, fmCreate);
    try {
        WriteWholeFile(out, *FKivPrinterSetup);
    } catch (...) {
        DeleteFile(FileName);
        throw;
    }
}

// --- Loading -----------------------------------------------------------------

void TKivKivFile::LoadFromFile(const String& FileName) {
    // Opened before anything is cleared: when the file cannot be opened, the contents held so far
    // stay. Others may read the file during the load but not write to it.
    TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(in);
}

// Replaces the contents with the file that starts at LoadStream's current position and runs to its
// end. The version decides the form of the heading, printer settings and fonts. Heading, info and
// description are taken over only after every check has passed, and any error leaves an empty file
// behind.
void TKivKivFile::LoadFromStream(TStream& LoadStream) {
    if (FStream || FObjects) Clear();
    FStream = std::make_unique<TKivStream>();
    FObjects = std::make_unique<TObjectList<TKivKivFileObject>>();
    try {
        const int64_t start = LoadStream.Position();
        // Zero-filled because a short file of an older version may deliver fewer than 217 bytes,
        // while the unpacking below works on the whole array.
        uint8_t headBytes[KivFileHeaderSize] = {};
        const int64_t got = LoadStream.Read(headBytes, KivFileHeaderSize);
        // Seven bytes are the three letters and the 4-byte key. Only the key is compared, not the
        // letters.
        if (got < 7 || KivGetI32(headBytes + 3) != KivFileKey) throw EKivFileError(KivNotAKivFileText);
        // Eleven bytes also cover the 4-byte version, which must be known before the right heading
        // size can be chosen.
        if (got < 11) KivFileDamaged(u"the heading runs past the end of the file");
        TKivFileHeader header = KivUnpackFileHeader(headBytes);
        // NaN counts as too new: only versions up to 5.0 are known.
        if (!(header.Version <= KivFileVersion)) throw EKivFileError(KivVersionNotSupportedText);
        if (header.Version < KivFileVersion) {
            if (got < static_cast<int64_t>(KivAnsiFileHeaderSize))
                KivFileDamaged(u"the heading runs past the end of the file");
            header = KivUnpackAnsiFileHeader(headBytes);
            // The first read took up to 217 bytes but the old heading has only 116, so the file
            // info begins up to 101 bytes back.
            LoadStream.SetPosition(start + static_cast<int64_t>(KivAnsiFileHeaderSize));
        } else if (got < static_cast<int64_t>(KivFileHeaderSize)) {
            KivFileDamaged(u"the heading runs past the end of the file");
        }
        const float version = header.Version;

        uint8_t infoBytes[KivFileInfoSize];
        ReadFromInput(LoadStream, infoBytes, KivFileInfoSize, u"the file info");
        const TKivFileInfo info = KivUnpackFileInfo(infoBytes);
        // Playback divides every coordinate by this resolution.
        if (info.PixelsPerInchX == 0 || info.PixelsPerInchY == 0) KivFileDamaged(u"its resolution is 0");

        if (version < 4.0f) {
            // Three forms exist: a short block before version 3, a longer one up to version 4, and
            // from 4 on a record with id and length.
            const size_t size = version < 3.0f ? KivOldFilePrinterInfoSize : KivFilePrinterInfoSize;
            uint8_t b[KivFilePrinterInfoSize];
            ReadFromInput(LoadStream, b, static_cast<int64_t>(size), u"the printer settings");
            FKivPrinterSetup->SetPrintInfo(KivUnpackFilePrinterInfo(b, size));
        } else {
            uint8_t id[2];
            ReadFromInput(LoadStream, id, 2, u"the printer settings");
            const int32_t length = ReadInputInt32(LoadStream, u"the printer settings");
            if (length > LoadStream.Remaining()) KivFileDamaged(u"the printer settings run past the end of the file");
            // The length was only looked at for the check. ReadFromStream reads it again itself,
            // so the stream goes back to it; the two id bytes before it stay consumed.
            LoadStream.Seek(-4, soCurrent);
            FKivPrinterSetup->ReadFromStream(LoadStream);
        }

        // Cleared also when the new file has no user data, so that none of the former file's
        // remain.
        FUserStream.Clear();
        const int32_t userSize = ReadInputInt32(LoadStream, u"the user data");
        if (userSize > 0) {
            if (userSize > LoadStream.Remaining()) KivFileDamaged(u"the user data run past the end of the file");
            FUserStream.CopyFrom(LoadStream, userSize);
            FUserStream.SetPosition(0);
        }

        // Multiplied in 64 bits, since 1073741824 pages times 4 no longer fits in 32. The test
        // also comes before the table is read into memory.
        if (info.Pages < 0 || static_cast<int64_t>(info.Pages) * 4 > LoadStream.Remaining())
            KivFileDamaged(u"the page table runs past the end of the file");
        if (info.Pages > 0) {
            const std::vector<uint8_t> table = LoadStream.ReadBytes(static_cast<int64_t>(info.Pages) * 4);
            for (int32_t i = 0; i < info.Pages; ++i) AddPage(KivGetI32(table.data() + 4 * i));
        }

        // Two bytes, the kind code, are the least an entry can take. Each entry checks its own
        // record when it is read.
        if (static_cast<int64_t>(info.Objects) * 2 > LoadStream.Remaining())
            KivFileDamaged(u"the object table runs past the end of the file");
        for (int i = 0; i < info.Objects; ++i) {
            auto entry = std::make_unique<TKivKivFileObject>();
            entry->Read(LoadStream, version);
            FObjects->Add(std::move(entry));
        }

        const int64_t rest = LoadStream.Remaining();
        // All that is left after the tables is the record stream.
        if (rest > 0) FStream->CopyFrom(LoadStream, rest);
        FStream->SetPosition(0);
        const int64_t size = FStream->Size();
        // A position equal to the size is allowed: such a page has no records, and PlayPage ends
        // it at once.
        for (int i = 0; i < FPages.Count(); ++i)
            if (Page(i)->Pos < 0 || Page(i)->Pos > size)
                KivFileDamaged(u"page " + IntToStr(i + 1) + u" starts outside the record stream");

        KivFileHeader = header;
        KivFileInfo = info;
        FDescription = header.GetDescription();
        FPercentDone = 100;
    } catch (...) {
        // Nothing of the file that was there before, nor of the one that
        // failed, may be taken for the file's contents afterwards.
        Clear();
        FStream = std::make_unique<TKivStream>();
        FObjects = std::make_unique<TObjectList<TKivKivFileObject>>();
        KivFileHeader = TKivFileHeader();
        KivFileInfo = TKivFileInfo();
        // The reset info has a resolution of 0, which PlayPage refuses, so the screen's resolution
        // takes its place. This has to follow the reset.
        const int ppi = ScreenMetrics().PixelsPerInch();
        SetPixelsPerInchX(ppi);
        SetPixelsPerInchY(ppi);
        KivFilePrinterInfo = TKivFilePrinterInfo();
        const TKivPrinterSetup fresh;
        FKivPrinterSetup->Assign(&fresh);
        FDescription.clear();
        FPercentDone = 0;
        throw;
    }
}

// Looks at the first record of a page, counted from 1, and returns true when printer settings were
// read from it. With no page to look at, Setup receives the file's own settings and the result is
// false. When the page starts with another record, Setup is left untouched.
bool TKivKivFile::GetPagePrinterInfo(TKivPrinterSetup& Setup, int Page) {
    const int count = FPages.Count();
    if (count == 0 || (FRunning && count < 2) || !FStream) {
        Setup.Assign(FKivPrinterSetup.get());
        return false;
    }
    TPositionKeeper keep(FStream.get());
    if (Page < 1) Page = 1;
    // The last page of a running recording is still being written, so the one before it is the
    // last that can be asked for.
    if (FRunning && Page > count - 1) Page = count - 1;
    if (Page > count) Page = count - 1;
    if (Page < 1) Page = 1;
    // The parameter hides the method of the same name, hence this->. The table counts from 0.
    FStream->SetPosition(this->Page(Page - 1)->Pos);
    uint16_t id = 0;
    if (FStream->Remaining() < 2) return false;
    ReadType(id);
    if (id == krPrinterInfo) {
        TKivFilePrinterInfo pi;
        ReadPrinterInfo(pi);
        Setup.SetPrintInfo(pi);
        return true;
    }
    if (id == krPrinterSetup) return Setup.ReadFromKivFile(*FStream);
    return false;
}
