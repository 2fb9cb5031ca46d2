// The rich-text label: formatted text held by a report variable, drawn in
// the label's rectangle and, when it stretches, continued over as many
// pages as it needs, character range by character range. It writes nothing
// into rich-text report output.
#pragma once

#include <memory>

#include "report/VekCtrl.h"

class TKivRtfDraw;

// Makes the rich-text label known to form files.
void RegisterVekRichLabelClasses();

class TVekRichTextLabel : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekRichTextLabel(TComponent* AOwner);
    ~TVekRichTextLabel() override;

    TVekVar* Variable() const { return FVariable; }
    // Also sets the caption to the label's DisplayText.
    void SetVariable(TVekVar* Value);
    TKivRtfDraw* RtfDraw() const { return FRtfDraw.get(); }
    // Pixels kept free below the text inside the label.
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int Value);
    bool SetDefaultFont() const { return FSetDefaultFont; }
    void SetSetDefaultFont(bool Value);

    // Draws the next range of the text into Rect, at most Space pixels high
    // when stretching; answers the height used.
    int PrintMemo(TKivCanvas* KivCanvas, const TRect& Rect, int Space);

    String GetDataNow() override;
    String GetDisplayText() override;
    void Print(TVekPage* oPage, int space) override;
    void StartPrint() override;
    int PrintHeight(TVekPage* oPage, int Space, int Taking) override;
    int SpendHeight(TVekPage* oPage, int Space) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;

    // A new measurer with the label's font, resolution and default-font switch.
    void FreshMeasurer();
    // The measurer forgets what it measured and takes the label's font again.
    void PrepareMeasure();
    // Loads the variable's text into the measurer when the variable is active.
    void LoadText();
    // Characters from the measurer's position that it lays out into Rect.
    int MeasureInto(const TRect& Rect);
    // Those characters when they fit into Rect whole, with their Height; 0
    // when not even the first line does.
    int FitInto(const TRect& Rect, int& Height);
    // On a page that holds nothing else: the characters of the first piece
    // that fits at any height, and the height it needs; 0 when none ever fits.
    int ForcedPiece(const TRect& Rect, int& PieceHeight);

    TVekVar* FVariable = nullptr;
    std::unique_ptr<TKivRtfDraw> FRtfDraw;
    int FBottomMargin = 20;
    bool FSetDefaultFont = false;
    // Set for a chunk printed on a page that holds nothing else yet.
    bool FForcePiece = false;
};
