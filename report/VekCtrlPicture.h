// Labels that draw graphics: a picture, fixed or taken from a graphic or blob
// variable, at natural size or stretched with or without its aspect; a bar
// code of a variable's text in Code 39 or Interleaved 2 of 5; and a label the
// application draws itself in an event. None of them writes rich text.
#pragma once

#include <memory>

#include "platform/classes/Method.h"
#include "report/VekCtrl.h"

class TGraphic;
class TKivBitmap;
class TMemoryStream;
class TPicture;

enum TVekDirection : int { bdVertical, bdHorizontal };
enum TVekBarCodeType : int { bct3of9, bct2of5 };

// The label, the canvas to draw on in device pixels, and the label's rectangle.
using TVekOnDrawEvent = TMethod<void(TVekLabel* lb, TKivCanvas* KivCanvas, const TRect& Rect)>;

// Makes the image, bar-code and custom label classes known to form files.
void RegisterVekPictureClasses();

const TEnumInfo& VekDirectionNames();
const TEnumInfo& VekBarCodeTypeNames();

class TVekImageLabel : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekImageLabel(TComponent* AOwner);
    ~TVekImageLabel() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    TPicture* Picture() const { return FPicture.get(); }
    // Takes a copy.
    void SetPicture(TPicture* Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool KeepAspect() const { return FKeepAspect; }
    void SetKeepAspect(bool Value);
    bool KeepBorderAspect() const { return FKeepBorderAspect; }
    void SetKeepBorderAspect(bool Value);

    // Loads the current image: the variable's picture, else the fixed one.
    void UpdateImage();
    // What UpdateImage found: a bitmap file image, another picture, or none.
    TKivBitmap* KivBitmap() const { return FKivBitmap.get(); }
    TGraphic* Data() const { return FData.get(); }
    TMemoryStream* ImageStream() const { return FImageStream.get(); }
    bool HasImage() const { return FKivBitmap || FData; }
    // The current image's size in pixels; 0 without one.
    int ImageWidth() const;
    int ImageHeight() const;

    String GetDisplayText() override;
    void StartPrint() override;
    int PrintHeight(TVekPage* oPage, int Space, int Taking) override;
    int SpendHeight(TVekPage* oPage, int Space) override;
    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Where a stretched image goes in Rect, by KeepAspect and Center.
    TRect StretchTarget(const TRect& Rect) const;
    // The bottom the label reaches in its band: an unstretched image's own height.
    int ImageBottom() const;

    TVekVar* FVariable = nullptr;
    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TGraphic> FData;
    bool FCenter = false;
    bool FKeepAspect = false;
    bool FKeepBorderAspect = false;
    std::unique_ptr<TMemoryStream> FImageStream;
    std::unique_ptr<TKivBitmap> FKivBitmap;
};

class TVekBarCodeLabel : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekBarCodeLabel(TComponent* AOwner);
    ~TVekBarCodeLabel() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    TVekDirection Direction() const { return FDirection; }
    void SetDirection(TVekDirection Value);
    int NarrowWidth() const { return FNarrowWidth; }
    void SetNarrowWidth(int Value);
    int WideWidth() const { return FWideWidth; }
    void SetWideWidth(int Value);
    TBrush* BarCodeBrush() const { return FBarCodeBrush.get(); }
    void SetBarCodeBrush(TBrush* Value);
    TVekBarCodeType BarCodeType() const { return FBarCodeType; }
    void SetBarCodeType(TVekBarCodeType Value);
    bool WidthInInches_1000() const { return FWidthInInches_1000; }
    void SetWidthInInches_1000(bool Value);

    // The symbol's length along its direction, in pixels at the label's
    // pixels per inch: where the code is drawn, not the screen.
    int BarCodeLength(const String& Text) const;

    String GetDisplayText() override;
    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TVekVar* FVariable = nullptr;
    TVekDirection FDirection = bdHorizontal;
    int FNarrowWidth = 1;
    int FWideWidth = 3;
    std::unique_ptr<TBrush> FBarCodeBrush;
    TVekBarCodeType FBarCodeType = bct3of9;
    bool FWidthInInches_1000 = false;
};

class TVekCustomLabel : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekCustomLabel(TComponent* AOwner);

    // Not caught here: an exception takes the path of any error of the run.
    TVekOnDrawEvent OnDraw;

    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    // Calls OnDraw.
    virtual void DrawLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space);
};
