// Labels that print something other than wrapped text: a check box for a
// Boolean variable, the running total of a total variable at an update
// level, a line, a geometric shape and the vertical divider that runs the
// printed height of its band, again in every chunk of a stretching band.
// Only the check and total labels write into rich-text output.
#pragma once

#include <memory>

#include "report/VekCtrl.h"
#include "report/VekData.h"

class TVekTotalvar;

enum TVekCheckStyle : int { csCross, csCheck };
enum TVekLineType : int { ltHorizontal, ltVertical, ltDiagonalLeft, ltDiagonalRight };
enum TVekShapeType : int { vstCircle, vstEllipse, vstRectangle, vstRoundRect, vstRoundSquare, vstSquare };

// Makes the check, total, line, shape and divider classes known to form files.
void RegisterVekShapeClasses();

// The names of the settings in form files.
const TEnumInfo& VekCheckStyleNames();
const TEnumInfo& VekLineTypeNames();
const TEnumInfo& VekShapeTypeNames();
const TEnumInfo& VekTotalTypeNames();

// A check box, marked when its Boolean variable is true (always without one).
class TVekCheckLabel : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekCheckLabel(TComponent* AOwner);
    ~TVekCheckLabel() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    TVekCheckStyle CheckStyle() const { return FCheckStyle; }
    void SetCheckStyle(TVekCheckStyle Value);

    // Whether the box is marked now.
    bool Checked();

    String GetDisplayText() override;
    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TVekVar* FVariable = nullptr;
    TVekCheckStyle FCheckStyle = csCross;
};

// The accumulator of a total variable at one update level, as one line.
class TVekTotalvarLabel : public TVekLabel, public IVekFormatOwner {
public:
    KIV_CLASS_INFO
    explicit TVekTotalvarLabel(TComponent* AOwner);
    ~TVekTotalvarLabel() override;

    TVekTotalvar* TotalVariable() const { return FTotalVariable; }
    void SetTotalVariable(TVekTotalvar* Value);
    bool AutoLevel() const { return FAutoLevel; }
    void SetAutoLevel(bool Value);
    TVekLevel* Level() const { return FLevel; }
    void SetLevel(TVekLevel* Value);
    TVekTotalType TotalType() const { return FTotalType; }
    void SetTotalType(TVekTotalType Value);
    TVekFloatFormat* DataFormat() const { return FDataFormat.get(); }
    void SetDataFormat(TVekFloatFormat* Value);

    // The level whose accumulator the label shows: its band's update level
    // with AutoLevel or without a Level of its own, else Level.
    TVekLevel* TotalLevel() const;

    void FormatChanged() override { Invalidate(); }

    String GetDataNow() override;
    String GetDisplayText() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;

    TVekTotalvar* FTotalVariable = nullptr;
    bool FAutoLevel = true;
    TVekLevel* FLevel = nullptr;
    TVekTotalType FTotalType = ttSum;
    std::unique_ptr<TVekFloatFormat> FDataFormat;
};

// A horizontal, vertical or diagonal line drawn in the label's pen.
class TVekLine : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekLine(TComponent* AOwner);

    TVekLineType LineType() const { return FLineType; }
    void SetLineType(TVekLineType Value);

    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    TVekLineType FLineType = ltHorizontal;
};

// A circle, ellipse, square or rectangle, plain or with rounded corners.
class TVekShape : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekShape(TComponent* AOwner);

    TVekShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TVekShapeType Value);

    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    TVekShapeType FShapeType = vstRectangle;
};

// A vertical rule from the top of its band (or band chunk) down as far as
// the band prints; it never makes a band taller.
class TVekVerticalDivider : public TVekLabel {
public:
    KIV_CLASS_INFO
    explicit TVekVerticalDivider(TComponent* AOwner);

    int DividerWidth() const { return FDividerWidth; }
    void SetDividerWidth(int Value);
    TColor DividerColor() const { return FDividerColor; }
    void SetDividerColor(TColor Value);

    // Keeps the requested left only: the divider stands at top 1 and spans its band.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;
    int PrintHeight(TVekPage* oPage, int Space, int Taking) override;
    int SpendHeight(TVekPage* oPage, int Space) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;

protected:
    int FDividerWidth = 1;
    TColor FDividerColor = clBlack;
};
