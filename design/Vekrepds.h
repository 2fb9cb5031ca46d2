// The designer object of a report being designed: twelve speed buttons and
// two rulers on the report's surface, kept beside the group page, and the
// ways from them to the design tools (band manager, data control centre,
// label-dropping tool, overview and diagnostic reports, label alignment).
// Through it the report, its page, bands and labels reach the design tools.
#pragma once

#include "platform/controls/Buttons.h"
#include "report/VekReport.h"

class TVekRuler;
class TVekRulerContainer;
class TKivDropLabels;

class TVekReportDesign : public TVekRptDsgn {
public:
    // Makes the buttons and then both rulers at once, before the report has
    // a parent or a page.
    explicit TVekReportDesign(TVekReport* R);
    // Takes the buttons and rulers off the report and frees them, then the
    // label-dropping tool when one was made.
    ~TVekReportDesign() override;
    TVekReportDesign(const TVekReportDesign&) = delete;
    TVekReportDesign& operator=(const TVekReportDesign&) = delete;

    TSpeedButton* MinMaxButton() const { return FMinMaxButton; }
    void SetMinMaxButton(TSpeedButton* Value) { FMinMaxButton = Value; }
    TSpeedButton* PageManButton() const { return FPageManButton; }
    void SetPageManButton(TSpeedButton* Value) { FPageManButton = Value; }
    TSpeedButton* AutoLabelButton() const { return FAutoLabelButton; }
    void SetAutoLabelButton(TSpeedButton* Value) { FAutoLabelButton = Value; }
    TSpeedButton* RunButton() const { return FRunButton; }
    void SetRunButton(TSpeedButton* Value) { FRunButton = Value; }
    TSpeedButton* SelectButton() const { return FSelectButton; }
    void SetSelectButton(TSpeedButton* Value) { FSelectButton = Value; }
    TSpeedButton* DataButton() const { return FDataButton; }
    void SetDataButton(TSpeedButton* Value) { FDataButton = Value; }
    TVekRuler* TopRuler() const { return FTopRuler; }
    void SetTopRuler(TVekRuler* Value) { FTopRuler = Value; }
    TVekRulerContainer* LeftRuler() const { return FLeftRuler; }
    void SetLeftRuler(TVekRulerContainer* Value) { FLeftRuler = Value; }
    // Null until the Fast button is first released.
    TKivDropLabels* DropForm() const { return FDropForm; }

    // --- What the report, page, bands and labels call ------------------------------------
    void RepositionButtons() override;
    void SetMinMax() override;
    // Makes sure the page has its band manager, hidden: the group page's
    // component editor makes it, with the designer of the page's form.
    // Nothing when the form is not being designed by a form designer.
    void CreatePageManager() override;
    void RedrawRuler() override;
    void RulerXY(int X, int Y) override;
    void RulerUpdate() override;
    void RulerInvalid() override;
    bool VekDropOK(TObject* Source) override;
    void VekDroplabels(TObject* Source, TObject* Sender, int X, int Y) override;

    // --- The buttons' mouse-up handlers -----------------------------------------------------
    void AlignMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MinMaxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PageManMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AutoLabelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DataMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ReportMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SelectButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RunButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

private:
    using THandler = void (TVekReportDesign::*)(TObject*, TMouseButton, TShiftState, int, int);
    TSpeedButton* MakeButton(const char16_t* Caption, const char16_t* Glyph, int Top, int Left, int Height, int Width,
                             const char16_t* Hint, int Tag, THandler Handler);
    // The page's band manager after CreatePageManager; null when there is none.
    TCustomForm* PageManager();
    void PostToPageManager(UINT Msg, WPARAM wParam = 0);

    TSpeedButton* FLeftAlignButton = nullptr;
    TSpeedButton* FCenterAlignButton = nullptr;
    TSpeedButton* FRightAlignButton = nullptr;
    TSpeedButton* FPageCenterButton = nullptr;
    TSpeedButton* FMinMaxButton = nullptr;
    TSpeedButton* FPageManButton = nullptr;
    TSpeedButton* FAutoLabelButton = nullptr;
    TSpeedButton* FRunButton = nullptr;
    TSpeedButton* FSelectButton = nullptr;
    TSpeedButton* FDataButton = nullptr;
    TSpeedButton* FRep1Button = nullptr;
    TSpeedButton* FRep2Button = nullptr;
    TVekRuler* FTopRuler = nullptr;
    TVekRulerContainer* FLeftRuler = nullptr;
    TKivDropLabels* FDropForm = nullptr;
    TVekReport* FRep;
};

// The designer-create hook: gives R its designer object.
void VekRepDesign(TVekReport* R);

// The design library's start-up, run once when the library is loaded and
// before the IDE calls Register: the report library's start-up first, then
// the design tools plug themselves into the band manager, and last the
// designer-create hook is filled, so that every report constructed while
// designing gets its designer object. Calling it again changes nothing.
void VekDesignStartup();
