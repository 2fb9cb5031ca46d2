// The rulers of a report being designed: a horizontal ruler above the group
// page and a column of vertical rulers left of it, one beside each band.
// They count in the page's unit at the report's pixels per inch, follow
// horizontal scrolling and show a one-pixel cross-hair at the mouse.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "report/VekUnits.h"

class TVekPage;
class TVekReport;

// What a ruler draws, positions along the ruler in its own pixels.
enum TVekRulerTickKind { rtkFull, rtkHalf, rtkQuarter };
struct TVekRulerTick {
    int At;
    TVekRulerTickKind Kind;
    bool operator==(const TVekRulerTick&) const = default;
};
struct TVekRulerNumber {
    int At;
    int Value;
    bool operator==(const TVekRulerNumber&) const = default;
};
struct TVekRulerMarks {
    std::vector<TVekRulerNumber> Numbers;
    std::vector<TVekRulerTick> Ticks;
};

// The numbers and ticks of a ruler Length pixels long (its height when
// Vertical, else its width) whose position 0 lies at StartPixels.
TVekRulerMarks VekRulerMarks(TVekUnits Units, int PixelsPerInch, int Length, int StartPixels, bool Vertical);

class TVekRuler : public TCustomPanel {
public:
    KIV_CLASS_INFO
    explicit TVekRuler(TComponent* AOwner);
    ~TVekRuler() override;

    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value) { FVertical = Value; }
    TVekUnits Units() const { return FUnits; }
    void SetUnits(TVekUnits Value) { FUnits = Value; }
    TVekUnitMaster* Um() const { return FUM.get(); }
    int StartPixels() const { return FStartPixels; }
    void SetStartPixels(int Value) { FStartPixels = Value; }
    bool ShowCrossHair() const { return FShowCrossHair; }
    void SetShowCrossHair(bool Value) { FShowCrossHair = Value; }
    int CrossHairPosition() const { return FCrossHairPosition; }
    void SetCrossHairPosition(int Value) { FCrossHairPosition = Value; }
    // The resolution the ruler counts at.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value > 0 ? Value : FPixelsPerInch; }

    // Moves the cross-hair to Position (ruler pixels before StartPixels).
    void UpdateHair(int Position);
    // The bar the cross-hair fills at Position.
    TRect HairRect(int Position) const;

    // Rulers keep their pixels when the form is scaled.
    void ChangeScale(int M, int D) override {}

protected:
    void Paint() override;

private:
    bool FVertical = false;
    TVekUnits FUnits = unitInches;
    std::unique_ptr<TVekUnitMaster> FUM;
    int FStartPixels = 0;
    bool FShowCrossHair = true;
    int FCrossHairPosition = 0;
    int FPixelsPerInch;
};

class TVekRulerContainer : public TCustomPanel {
public:
    KIV_CLASS_INFO
    explicit TVekRulerContainer(TComponent* AOwner);
    ~TVekRulerContainer() override;

    const std::vector<TVekRuler*>& Rulers() const { return FRulers; }
    bool ShowCrossHair() const { return FShowCrossHair; }
    void SetShowCrossHair(bool Value) { FShowCrossHair = Value; }
    // The last vertical position given to UpdateHair, in the page's client coordinates.
    int CrossHairPosition() const { return FCrossHairPosition; }
    void SetCrossHairPosition(int Value) { FCrossHairPosition = Value; }
    // Passed on to every ruler present; the container keeps neither.
    void SetPixelsPerInchR(int Value);
    void SetUnits(TVekUnits Value);

    // One ruler beside each band of the page again, matched by position in the list.
    void UpdateRulers();
    // The cross-hair at Position (the page's client coordinates) on the ruler of that band.
    void UpdateHair(int Position);
    // The first page of the report the container stands on; null without one.
    TVekPage* GetPage() const;

    void ChangeScale(int M, int D) override {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::vector<TVekRuler*> FRulers;
    bool FShowCrossHair = true;
    int FCrossHairPosition = 0;
};

// What the designer object does when it makes its rulers and whenever the
// report's resolution changes: both rulers take the report's pixels per inch
// and its page's unit and are repainted.
void VekRulersFollowReport(TVekRuler* Top, TVekRulerContainer* Left, TVekReport* Report);
