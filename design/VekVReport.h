// The printed listing of a page's variables as the data control centre sees
// them: the guides with their automatic variables and the fields that have
// none, then the total, expression and database variables, each marked used
// or not. It is an ordinary report of the system, built in code and run
// through the report's own run, whose data events walk the centre's rows and
// the page's guides.
#pragma once

#include <memory>
#include <vector>

#include "design/VekVarModel.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/StringList.h"
#include "report/VekTypes.h"

class TVekDBVar;
class TVekExprVar;
class TVekDateTimeVar;
class TVekPageVar;
class TVekTextLabel;
class TVekvarlabel;

class TVEKVREPForm : public TForm {
public:
    KIV_CLASS_INFO
    explicit TVEKVREPForm(TComponent* AOwner);
    ~TVEKVREPForm() override;

    // What is listed; the lists are the centre's rows, only read.
    TVekPage* pg = nullptr;
    int dsgSpot = 0;
    int DataSpot = 0;
    const TDsgList* dsglist = nullptr;
    const TExprList* exprList = nullptr;
    const TTotalList* totallist = nullptr;
    const TDBList* dblist = nullptr;
    // Working lists of the current guide, kept for one run.
    std::unique_ptr<std::vector<TVekDBVar*>> dsgvarlist;
    std::unique_ptr<TStringList> UnusedFieldList;

    // --- The report ------------------------------------------------------------------------
    TVekReport* VEKVRpt;
    TVekGrouppage* ReportPage;

    TVekDateTimeVar* vvarDateTime;
    TVekPageVar* vvarPage;
    TVekExprVar* DSNameVar;
    TVekExprVar* UpdLevelVar;
    TVekExprVar* CreateVarsVar;
    TVekExprVar* dsFieldNameVar;
    TVekExprVar* dsVarNameVar;
    TVekExprVar* dsVarUsedVar;
    TVekExprVar* TotalNameVar;
    TVekExprVar* TotalLevelVar;
    TVekExprVar* TotalVarNameVar;
    TVekExprVar* TotalUsedVar;
    TVekExprVar* TotalLevelMatchVar;
    TVekExprVar* ExprNameVar;
    TVekExprVar* ExprLevelVar;
    TVekExprVar* ExprEventVar;
    TVekExprVar* ExprTypeVar;
    TVekExprVar* ExprUsedVar;
    TVekExprVar* DBNameVar;
    TVekExprVar* DBDataSourceVar;
    TVekExprVar* DBDataFieldVar;
    TVekExprVar* DBLevelVar;
    TVekExprVar* DBUsedVar;
    TVekExprVar* DBLevelMatchVar;

    TVekBand* ReportHeaderBand;
    TVekBand* PageHeaderBand;
    TVekBand* DetailBand;
    TVekBand* ReportFooterBand;
    TVekBand* PageFooterBand;
    TVekBand* ReportFooterBandSub3;
    TVekSubDataBand* Data3;
    TVekBand* Data3Sub;
    TVekBand* Data4Header;
    TVekSubDataBand* Data4;
    TVekBand* Data3Sub1;
    TVekBand* ReportFooterBandSub;
    TVekBand* DataHeader;
    TVekSubDataBand* Data;
    TVekBand* ReportFooterBandSub1;
    TVekBand* Data1Header;
    TVekSubDataBand* Data1;
    TVekBand* ReportFooterBandSub2;
    TVekBand* Data2Header;
    TVekSubDataBand* Data2;

    TVekTextLabel* lbForm;
    TVekTextLabel* lbRep;
    TVekTextLabel* lbPage;
    TVekTextLabel* lbUnused;
    TVekTextLabel* Vekvarlabel11;
    // The four section headings.
    std::vector<TVekTextLabel*> Headings;

    // --- Data events ---------------------------------------------------------------------------
    void Data3DataStart(TObject* Sender);
    void Data3DataSkip(TObject* Sender);
    void Data3AfterDataSkip(TVekSubDataBand* Band);
    void Data4DataStart(TObject* Sender);
    void Data4DataSkip(TObject* Sender);
    void Data4AfterDataSkip(TVekSubDataBand* Band);
    void DataDataStart(TObject* Sender);
    void DataDataSkip(TObject* Sender);
    void DataAfterDataSkip(TVekSubDataBand* Band);
    void Data1DataStart(TObject* Sender);
    void Data1DataSkip(TObject* Sender);
    void Data1AfterDataSkip(TVekSubDataBand* Band);
    void Data2DataStart(TObject* Sender);
    void Data2DataSkip(TObject* Sender);
    void Data2AfterDataSkip(TVekSubDataBand* Band);
    void Data3Sub1PrintWhen(TVekBand* Band, bool& Result);
    void Vekvarlabel11LabelPrintWhen(TVekLabel* lb, bool& Result);
    void lbUnusedBeforePrint(TVekLabel* lb);
    void SetBandBold(TVekBand* Band, bool setBold);

private:
    // The start and skip of a section over Count rows.
    void StartRows(TVekSubDataBand* Band, int& Spot, int Count);
    void SkipRows(TVekSubDataBand* Band, int& Spot, int Count);
    int GuideCount() const;
};

// Prints (or previews) the listing of Page's variables from the centre's rows.
void RunVReport(TVekPage* Page, const TDsgList& DsgList, const TExprList& ExprList, const TTotalList& TotalList,
                const TDBList& DBList);
