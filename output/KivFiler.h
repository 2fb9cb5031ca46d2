// The holder of one page file: it owns the file, loads it from a stream or a
// disk file (refusing what is not a page file) and forwards saving and
// sending to it. The preview control keeps the file it shows in one.
#pragma once

#include "output/KivFile.h"

class TKivFiler {
public:
    TKivFiler() = default;
    virtual ~TKivFiler();
    TKivFiler(const TKivFiler&) = delete;
    TKivFiler& operator=(const TKivFiler&) = delete;

    TKivFile* KivFile() const { return FKivFile; }
    // Takes Value over, freeing the file held before. Value null lets go of
    // the held file without freeing it: the caller has taken it over.
    virtual void SetKivFile(TKivFile* Value);

    // Refuses a stream whose heading is not a page file's ("ERROR: not an KIV
    // file") and keeps its file then. A load that fails leaves no file held.
    virtual void LoadFromStream(TStream& Stream);
    virtual void LoadFromFile(const String& FileName);
    // Forwarded to the held file; nothing without one.
    virtual void SaveToFile(const String& FileName);
    virtual void SaveToStream(TStream& Stream);
    virtual void Send(TKivFile* KivFile);
    virtual void SendPage(TKivFile* KivFile, int Page);
    virtual void SendPages(TKivFile* KivFile, int StartPage, int EndPage);

private:
    TKivFile* FKivFile = nullptr;
};
