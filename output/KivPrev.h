// The preview control: a scroll box that shows one page of a recorded page
// file at a zoom, moves between its pages and prints page ranges of it.
#pragma once

#include <memory>

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "output/KivFiler.h"
#include "output/KivSetup.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

enum TKivZoom { kz200, kz150, kz100, kz75, kz50, kz25, kz10, kzWidth, kzHeight, kzPage };

// The percentage a fixed zoom choice stands for; 0 for the fitting ones.
int KivZoomPercent(TKivZoom Zoom);

class TKivPreview : public TScrollBox {
public:
    KIV_CLASS_INFO

    explicit TKivPreview(TComponent* AOwner);
    ~TKivPreview() override;

    // --- The shown file -----------------------------------------------------
    TKivFiler* Filer() const { return FFiler.get(); }
    TPaintBox* PaintBox() const { return FPaintBox; }
    TPaintBox* PaintBox2() const { return FPaintBox2; }
    TKivDeviceContext* KivDC() const { return FKivDC.get(); }
    TKivPrinterSetup* KivPrinterSetup() const { return FKivPrinterSetup.get(); }
    // Copies Value.
    void SetKivPrinterSetup(const TKivPrinterSetup* Value);
    TKivPrinterSetup* GetKivPrinterSetup() const { return FKivPrinterSetup.get(); }

    int PageCount() const { return GetPageCount(); }
    int GetPageCount() const;
    float LoadPercent() const { return GetLoadPercent(); }
    float GetLoadPercent() const;
    String Description() const { return GetDescription(); }
    String GetDescription() const;
    void SetDescription(const String& Value);

    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const String& FileName);
    // Shows the file that Loaded holds, which this preview takes over; the
    // file shown before is freed. Nothing when Loaded holds none.
    void ShowLoaded(TKivFiler& Loaded);
    // The holder takes AF over; nothing for null.
    void LoadFromKivFile(TKivFile* AF);
    void SaveToFile(const String& FileName);
    void SaveToStream(TStream& Stream);

    // --- Pages and zoom ----------------------------------------------------------
    int Page() const { return FPage; }
    virtual void SetPage(int Value);
    void NextPage() { SetPage(FPage + 1); }
    void PriorPage() { SetPage(FPage - 1); }
    void FirstPage() { SetPage(1); }
    void LastPage() { SetPage(PageCount()); }

    int Zoom() const { return FZoom; }
    // Held at 1 percent at least.
    void SetZoom(int Value);
    TKivZoom KivZoom() const { return FKivZoom; }
    void SetKivZoom(TKivZoom Value);
    // The fitting zooms leave the zoom alone when the control or the page has
    // no extent to fit.
    void ZoomWidth();
    void ZoomHeight();
    void ZoomPage();

    // --- Printing ---------------------------------------------------------------------
    bool IgnorePrinterSettings() const { return FIgnorePrinterSettings; }
    void SetIgnorePrinterSettings(bool Value) { FIgnorePrinterSettings = Value; }
    bool Printing() const { return FPrinting; }
    TKivPrinter* KivPrinter() const { return FKivPrinter; }
    // Given to the printer target for one print and cleared afterwards.
    TNotifyEvent PrintStatus;
    void SendPageToPrinter();
    // "Printing in progress." while a print runs. A start of 0 or less is the
    // first page, an end of 0 or less the last.
    void SendPagesToPrinter(int StartPage, int EndPage);

    TNotifyEvent OnVertScroll;
    TNotifyEvent OnHorzScroll;

    void Dispatch(TMessage& message) override;

    void SizePage();
    void LoadCurrentKPS();

protected:
    virtual void ClickedMe(TObject* Sender);
    virtual void DblClickedMe(TObject* Sender);
    virtual void PrevMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void PrevMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    virtual void PrevMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void PaintPage(TObject* Sender);

private:
    TKivKivFile* PageFile() const;
    void RoutePaintBox(TPaintBox* Box);
    void PaintThroughPaintPage();
    void EraseBackground(TMessage& message);
    // The screen's pixels per inch.
    static int ScreenPixels();

    std::unique_ptr<TKivPrinterSetup> FKivPrinterSetup;
    std::unique_ptr<TKivFiler> FFiler;
    TPaintBox* FPaintBox = nullptr;
    TPaintBox* FPaintBox2 = nullptr;
    std::unique_ptr<TKivDeviceContext> FKivDC;
    int FPage = 1;
    int FZoom = 100;
    TKivZoom FKivZoom = kz100;
    bool FIgnorePrinterSettings = false;
    bool FPrinting = false;
    TKivPrinter* FKivPrinter = nullptr;
    bool FPainting = false;
};
