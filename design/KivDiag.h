// The diagnostic report: checks the report definition being designed
// (update levels of the variables its labels show, data sources of its page
// and sub-data bands, labels with nothing or too much to show, and settings
// that spoil a label's look) and prints each finding as a row of a report
// of the system's own, built in code and run through the report's own run.
// Its data events walk the examined page's lists; a section without
// findings prints nothing, not even its heading.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/ide/DesignIntf.h"
#include "report/VekTypes.h"

class TDataSource;
class TVekBand;
class TVekDataSourceGuide;
class TVekDateTimeVar;
class TVekDSGuide;
class TVekExprVar;
class TVekLabel;
class TVekLevel;
class TVekPageVar;
class TVekSubBand;
class TVekSubDataBand;
class TVekDataHeadBand;
class TVekDataFootBand;
class TVekvarlabel;
class TVekTextLabel;
class TVekPageManager;

class TKivDiagForm : public TForm {
public:
    KIV_CLASS_INFO
    explicit TKivDiagForm(TComponent* AOwner);
    ~TKivDiagForm() override;

    // The report being examined and its page.
    TVekReport* Report = nullptr;
    TVekGrouppage* RPage = nullptr;
    // Position in the label list (update levels) or the sub-data band list
    // (data sources); -1 is the check made before the list.
    int Spot = -1;
    // Positions in the label list of the blank-label and miscellaneous sections.
    int bl = 0;
    int m = 0;
    bool MiscError = false;
    bool BlankLabError = false;
    // The examined page's guide for its own data source.
    TVekDSGuide* DSG = nullptr;
    // Names the examined form's event handlers; may be null (the names the
    // events carry are read then).
    IDesigner* PageDesigner = nullptr;

    // Examines Report and runs the findings report.
    void DiagProc(TVekReport* AReport);
    // The examined page's first guide of DataSource; null without guides.
    TVekDSGuide* GetDSG(TDataSource* DataSource) const;

    // --- The report ------------------------------------------------------------------------------
    TVekReport* VekReport1;
    TVekGrouppage* ReportPage;

    TVekBand* ReportHeaderBand;
    TVekBand* PageHeaderBand;
    TVekBand* DetailBand;
    TVekBand* PageFooterBand;
    TVekBand* ReportFooterBand;
    TVekSubBand* subsevere;
    TVekSubBand* ReportFooterBandSub1;
    TVekSubBand* ReportFooterBandSub2;
    TVekSubDataBand* Blank;
    TVekDataHeadBand* BlankHeader;
    TVekSubDataBand* Update;
    TVekDataHeadBand* UpdateHeader;
    TVekDataFootBand* UpdateFooter;
    TVekSubDataBand* BlankLabels;
    TVekDataHeadBand* BlankLabelsHeader;
    TVekDataFootBand* BlankLabelsFooter;
    TVekSubDataBand* Misc;
    TVekDataHeadBand* MiscHeader;
    TVekDataFootBand* MiscFooter;

    TVekDateTimeVar* vvarDateTime;
    TVekPageVar* vvarPage;
    TVekExprVar* KivVersion;
    TVekExprVar* ReportOwner;
    TVekExprVar* UpdateVar;
    TVekExprVar* BlankVar;
    TVekExprVar* BlanklabVar;
    TVekExprVar* blanklabsum;
    TVekExprVar* MiscVar;
    TVekExprVar* MiscSumVar;

    // The labels that print the findings.
    TVekvarlabel* UpdateLabel;
    TVekvarlabel* BlankLabel;
    TVekvarlabel* BlanklabLabel;
    TVekvarlabel* blanklabsumLabel;
    TVekvarlabel* MiscLabel;
    TVekvarlabel* MiscSumLabel;

    // --- Data events -------------------------------------------------------------------------------
    void ReportPageDataStart(TObject* Sender);
    void UpdateDataStart(TObject* Sender);
    void UpdateDataSkip(TObject* Sender);
    void UpdateDataFilter(TObject* Sender, bool& Result);
    void BlankDataStart(TObject* Sender);
    void BlankDataSkip(TObject* Sender);
    void BlankDataFilter(TObject* Sender, bool& Result);
    void BlankLabelsDataStart(TObject* Sender);
    void BlankLabelsDataSkip(TObject* Sender);
    void BlankLabelsDataFilter(TObject* Sender, bool& Result);
    void MiscDataStart(TObject* Sender);
    void MiscDataSkip(TObject* Sender);
    void MiscDataFilter(TObject* Sender, bool& Result);
    void blanklabsumGetData(TVekVar* oVar);

private:
    void MakeHeader();
    void MakeSections();
    int LabelCount() const;
    TVekLabel* LabelAt(int Index) const;
    // An event of the examined object counts as filled in when the designer names its handler.
    bool EventFilled(TObject* Instance, const char16_t* Event) const;
};

// Installs the diagnostic report in the band manager; the design unit's start-up calls it.
void KivDiagStartup();
// What the band manager runs on UM_RUNDIAGREPORT: a form owned by the
// application, given the manager's designer, run over the page's report and
// freed also when the run fails.
void KivRunDiagReport(TVekPageManager* Manager);
