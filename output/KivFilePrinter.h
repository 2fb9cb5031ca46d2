// The two targets recorded pages are sent to: TKivPrinter prints a page
// range of a page file on the printer with copies, collation and each page's
// own printer setup; TKivDeviceContext plays one page onto a device context
// its owner supplies (the preview control's).
#pragma once

#include "output/KivFile.h"
#include "platform/classes/Method.h"

// When set, the printer target begins a new print job wherever the duplex
// setting recorded for a page differs from that of the page before it.
extern bool DuplexNewJob;

class TKivPrinter : public TKivFile {
public:
    KIV_CLASS_INFO

    TKivPrinter();

    void LoadKivFile(TKivFile* KivFile) override {}
    // Prints the one page (clamped to the source's finished pages).
    void LoadPage(TKivFile* KivFile, int Page) override;
    // Prints StartPage..EndPage of the source. OnStatus comes before the job,
    // before every page of every copy and after the job; the handler may set
    // AbortPrinting (the job is abandoned) or StopPrinting (the job ends
    // normally after what has printed). A failing end of document does not
    // raise: its message is left in ExceptionText.
    void LoadPages(TKivFile* KivFile, int StartPage, int EndPage) override;
    void LoadFromFile(const String& FileName) override;
    void LoadFromStream(TStream& LoadStream) override {}
    void Send(TKivFile* KivFile) override {}
    void SendPage(TKivFile* KivFile, int Page) override {}
    void SendPages(TKivFile* KivFile, int StartPage, int EndPage) override {}
    void SaveToFile(const String& FileName) override {}
    void SaveToStream(TStream& SaveStream) override {}
    void PlayPage(HDC DC, int Page) override {}

    bool AbortPrinting() const { return FAbortPrinting; }
    void SetAbortPrinting(bool Value) { FAbortPrinting = Value; }
    bool StopPrinting() const { return FStopPrinting; }
    void SetStopPrinting(bool Value) { FStopPrinting = Value; }
    int32_t PageNumber() const { return FPageNumber; }
    void SetPageNumber(int32_t Value) { FPageNumber = Value; }

    TNotifyEvent OnStatus;

private:
    void Status();

    bool FAbortPrinting = false;
    bool FStopPrinting = false;
    int32_t FPageNumber = 0;
};

class TKivDeviceContext : public TKivFile {
public:
    KIV_CLASS_INFO

    TKivDeviceContext() = default;

    void LoadKivFile(TKivFile* KivFile) override {}
    // Plays the page (clamped to the source's finished pages) onto DC.
    void LoadPage(TKivFile* KivFile, int Page) override;
    void LoadPages(TKivFile* KivFile, int StartPage, int EndPage) override {}
    void LoadFromFile(const String& FileName) override;
    void LoadFromStream(TStream& LoadStream) override {}
    void Send(TKivFile* KivFile) override {}
    void SendPage(TKivFile* KivFile, int Page) override {}
    void SendPages(TKivFile* KivFile, int StartPage, int EndPage) override {}
    void SaveToFile(const String& FileName) override {}
    void SaveToStream(TStream& SaveStream) override {}
    void PlayPage(HDC DC, int Page) override {}

    HDC DC() const { return FDC; }
    void SetDC(HDC Value) { FDC = Value; }

private:
    HDC FDC = nullptr;
};

// The page a single-page target uses for Page: of a file still recording its
// last finished page at most, else its last page at most, and 1 at least.
int KivClampTargetPage(TKivFile* KivFile, int Page);
