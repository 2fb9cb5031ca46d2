#include "output/KivFiler.h"

#include <cstring>
#include <memory>

#include "output/KivFileFormat.h"

TKivFiler::~TKivFiler() { delete FKivFile; }

void TKivFiler::SetKivFile(TKivFile* Value) {
    // Given the file it holds, the filer goes on holding it: freeing it here
    // would leave the filer with a freed file.
    if (Value == FKivFile) return;
    if (FKivFile && Value) delete FKivFile;
    FKivFile = Value;
}

void TKivFiler::LoadFromStream(TStream& Stream) {
    // Only the name and key are looked at: the headings of every version
    // agree on them, and a short old file may hold fewer bytes than a whole
    // heading.
    uint8_t heading[KivFileHeaderSize] = {};
    const int64_t got = Stream.Read(heading, static_cast<int64_t>(sizeof heading));
    int32_t key = 0;
    if (got >= 7) std::memcpy(&key, heading + 3, sizeof key);
    if (key != KivFileKey) throw EKivFileError(KivNotAKivFileText);

    auto file = std::make_unique<TKivKivFile>();
    SetKivFile(file.release());
    Stream.SetPosition(0);
    try {
        FKivFile->LoadFromStream(Stream);
    } catch (...) {
        delete FKivFile;
        FKivFile = nullptr;
        throw;
    }
}

void TKivFiler::LoadFromFile(const String& FileName) {
    TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(in);
}

void TKivFiler::SaveToFile(const String& FileName) {
    if (FKivFile) FKivFile->SaveToFile(FileName);
}

void TKivFiler::SaveToStream(TStream& Stream) {
    if (FKivFile) FKivFile->SaveToStream(Stream);
}

void TKivFiler::Send(TKivFile* KivFile) {
    if (FKivFile) FKivFile->Send(KivFile);
}

void TKivFiler::SendPage(TKivFile* KivFile, int Page) {
    if (FKivFile) FKivFile->SendPage(KivFile, Page);
}

void TKivFiler::SendPages(TKivFile* KivFile, int StartPage, int EndPage) {
    if (FKivFile) FKivFile->SendPages(KivFile, StartPage, EndPage);
}
