// The overview report: documents one group page while it is designed (its
// page setup, a drawn tree of its bands, then band by band the band's
// settings and every label on it with its bounds, colour, font, border,
// format, kind and the settings of its kind). It is an ordinary report of
// the system, built in code; its data events feed it from the documented
// page's lists instead of a data set.
#pragma once

#include "platform/controls/Forms.h"
#include "report/VekTypes.h"

class TKivCanvas;
class TVekCustomLabel;
class TVekDataFootBand;
class TVekDataHeadBand;
class TVekDateTimeVar;
class TVekExprVar;
class TVekPageManager;
class TVekPageVar;
class TVekRootFormat;
class TVekSubBand;
class TVekSubDataBand;
class TVekTextLabel;
class TVekvarlabel;

class TKivOverview : public TForm {
public:
    KIV_CLASS_INFO
    explicit TKivOverview(TComponent* AOwner);
    ~TKivOverview() override;

    // The documented report and its page.
    TVekReport* Report = nullptr;
    TVekGrouppage* GP = nullptr;

    // --- The report ------------------------------------------------------------------------------
    TVekReport* VekReport1;
    TVekGrouppage* ReportPage;

    TVekLevel* ReportHeaderBandlevel;
    TVekLevel* PageHeaderBandlevel;
    TVekLevel* DetailBandlevel;
    TVekLevel* PageFooterBandlevel;
    TVekLevel* ReportFooterBandlevel;
    TVekLevel* Labelslevel;
    TVekLevel* LabelsFooterLevel;
    TVekLevel* DataLevel;
    TVekLevel* BandListHeaderLevel;
    TVekLevel* BandListFooterLevel;

    TVekDateTimeVar* vvarDateTime;
    TVekPageVar* vvarPage;
    TVekExprVar* ReportDesc;
    TVekExprVar* ReportOwner;
    TVekExprVar* KivVersion;
    TVekExprVar* DetailDataSource;
    TVekExprVar* MarginTop;
    TVekExprVar* MarginLeft;
    TVekExprVar* MarginBottom;
    TVekExprVar* MarginRight;
    TVekExprVar* PaperWidth;
    TVekExprVar* PaperHeight;
    TVekExprVar* PaperSource;
    TVekExprVar* PaperSize;
    TVekExprVar* PrintDest;
    TVekExprVar* PrintDuplex;
    TVekExprVar* PrintQuality;
    TVekExprVar* PrintUnits;
    TVekExprVar* PrintTTOption;
    TVekExprVar* PrintOrientation;
    TVekExprVar* PrintFormName;
    TVekExprVar* PreviewFormStyle;
    TVekExprVar* PreviewModal;
    TVekExprVar* PreviewOwner;
    TVekExprVar* PreviewState;
    TVekExprVar* PreviewZoom;
    TVekExprVar* PrintCopies;
    TVekExprVar* PrintRangeStart;
    TVekExprVar* PrintRangeEnd;
    TVekExprVar* PrintTextComp;
    TVekExprVar* PrintAdjMargins;
    TVekExprVar* PrintCollated;
    TVekExprVar* PrintColor;
    TVekExprVar* PrintDirect;
    TVekExprVar* BandName;
    TVekExprVar* BandColor;
    TVekExprVar* BandBorder;
    TVekExprVar* SubDataSource;
    TVekExprVar* GroupName;
    TVekExprVar* GroupVarName;
    TVekExprVar* BandHeight;
    TVekExprVar* BandVisible;
    TVekExprVar* BandRepeat;
    TVekExprVar* BandNewPage;
    TVekExprVar* BandStretch;
    TVekExprVar* LabelTop;
    TVekExprVar* LabelLeft;
    TVekExprVar* LabelHeight;
    TVekExprVar* LabelWidth;
    TVekExprVar* LabelFont;
    TVekExprVar* LabelBorder;
    TVekExprVar* LabelFormat;
    TVekExprVar* LabelName;
    TVekExprVar* LabelColor;
    TVekExprVar* LabelType;
    TVekExprVar* PropertyList;
    TVekExprVar* ValueList;
    TVekTotalvar* TotalBands;
    TVekTotalvar* TotalLabels;

    TVekBand* ReportHeaderBand;
    TVekBand* PageHeaderBand;
    TVekSubBand* Setup;
    TVekDataHeadBand* BandListHeader;
    TVekSubDataBand* BandList;
    TVekDataFootBand* BandListFooter;
    TVekSubBand* Groups;
    TVekBand* DetailBand;
    TVekSubDataBand* Labels;
    TVekDataFootBand* LabelsFooter;
    TVekSubBand* DetailBandSub1;
    TVekSubBand* DetailBandSub;
    TVekBand* PageFooterBand;
    TVekBand* ReportFooterBand;

    TVekCustomLabel* VekCustomLabel1;
    TVekTextLabel* lblContinued;
    TVekTextLabel* DataSouceCaption;
    TVekvarlabel* varlabel11;
    TVekvarlabel* PropertyListLabel;
    TVekvarlabel* ValueListLabel;

    // --- Event handlers ------------------------------------------------------------------------------
    void ReportPageDataStart(TObject* Sender);
    void ReportPageDataSkip(TObject* Sender);
    void ReportPageAfterDataSkip(TVekPage* Page);
    void LabelsDataStart(TObject* Sender);
    void LabelsDataSkip(TObject* Sender);
    void LabelsAfterDataSkip(TVekSubDataBand* Sender);
    void BandListDataStart(TObject* Sender);
    void BandListDataSkip(TObject* Sender);
    void GroupsPrintWhen(TVekBand* Sender, bool& Result);
    void SetupPrintWhen(TVekBand* Sender, bool& Result);
    void varlabel11LabelPrintWhen(TVekLabel* Sender, bool& Result);
    void lblContinuedLabelPrintWhen(TVekLabel* Sender, bool& Result);
    void LabelsAfterPrint(TVekBand* Sender);
    void DetailBandAfterPrint(TVekBand* Sender);
    void VekCustomLabel1Draw(TVekLabel* Sender, TKivCanvas* Canvas, const TRect& Rect);
    void VekReport1BeforePrint(TVekReport* Sender);

    // The page-setup variables from PS.
    void GetPageSetupVars(TVekPageSetup* PS);
    // A format as text: its display format, else its float format's name, width and digits.
    String filld(TVekRootFormat* df) const;
    // One row of the band tree: the band at Spot with its connector lines.
    void DrawBand(TKivCanvas* Canvas, const TRect& Rect);

private:
    void MakeHeader();
    void MakeSetup();
    void MakeBandTree();
    void MakeDetail();
    void MakeLabelRows();
    void WireEvents();
    // The band at Index of the documented page's band list, or null.
    TVekBand* BandAt(int Index) const;
    // The first group of the page whose header is B; null without one.
    TVekGroup* HeaderGroup(TVekBand* B) const;

    int BandCount = 0;
    int BandSpot = 0;
    TVekBand* Band = nullptr;
    TVekLabel* BandLabel = nullptr;
    int LabelCount = 0;
    int LabelSpot = 0;
    TVekGroup* ReportGroup = nullptr;
    int Spot = 0;
};

// Installs the overview report in the band manager; the design unit's start-up calls it.
void KivOverviewStartup();
// What the band manager runs on UM_RUNOVERREPORT: a form owned by the
// application, set to the page's report and page, run and freed also when
// the run fails.
void KivRunOverReport(TVekPageManager* Manager);
