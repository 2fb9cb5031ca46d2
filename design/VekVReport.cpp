/*
 * Builds, in code, a form holding a report that lists a page's data source guides, totals,
 * expressions and database variables, then runs it. RunVReport hands the form the page and the
 * caller's lists and starts the report. Each data band walks one list by an index: its start
 * handler resets the index, its skip handler advances it and ends the band, and its after-skip
 * handler copies the current row into expression variables that the band's labels show. The bands
 * for a guide's variables, totals, expressions and database variables share one index, DataSpot;
 * the guide band has its own because the variable rows are nested inside it.
 */
#include "design/VekVReport.h"

#include <tuple>

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/graphics/Colors.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace {

// Labels in a row start at 1 and are two pixels shorter than this, so an 18 pixel row holds a 16
// pixel label with one pixel free above and below.
constexpr int kRowHeight = 18;
// Section titles are centred with this width: (720 - 150) / 2 puts their left edge at 285.
constexpr int kHeadingWidth = 150;
constexpr int kListWidth = 720;  // the printable width of a letter page at 96 pixels per inch

// Makes a band owned by Owner and placed on Page, with Name as both component name and band name.
// With Main given, the band hangs on that band; without it, the caller has to give the band its
// role on the page, as the constructor does with SetHead, SetDetail and the like.
template <typename T>
T* NewBand(TComponent* Owner, TVekPage* Page, const char16_t* Name, int Height, TVekBand* Main = nullptr)
{
    auto* band = new T(Owner);
    band->SetName(Name);
    band->SetParent(Page);
    band->SetBandName(Name);
    band->SetHeight(Height);
    band->SetWidth(kListWidth);
    if (Main)
        band->SetBand(Main);
    return band;
}

// Makes the band's update level and names it after the band, so Data3 gets Data3Level. The band
// must already have its name, and code that reads Updatelevel() has to come after this call.
TVekLevel* NewLevel(TComponent* Owner, TVekPage* Page, TVekBand* Band)
{
    auto* level = new TVekLevel(Owner);
    level->SetName(Band->Name() + u"Level");
    level->SetParent(Page);
    Band->SetUpdatelevel(level);
    return level;
}

// The top and height fit a normal row; callers with taller bands move the label or set new bounds
// afterwards. Without a Style the label's font is left alone and follows the band's.
TVekTextLabel* NewText(TComponent* Owner, TVekBand* Band, const String& Name, const String& Caption, int Left, int Width,
                    TFontStyles Style = {})
{
    auto* label = new TVekTextLabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, 1, Width, kRowHeight - 2);
    label->SetCaption(Caption);
    if (!Style.Empty()) {
        // A styled label gets a font of its own, copied from the band first so that only the style
        // differs. The copy is made now: later changes to the band's font, such as those of
        // SetBandBold, don't reach this label.
        label->SetParentFont(false);
        label->Font()->Assign(Band->Font());
        label->Font()->SetStyle(Style);
    }
    return label;
}

// Shows the value of Var. The font is left to the band, which is what lets SetBandBold turn a
// whole row bold by changing the band alone.
TVekvarlabel* NewValue(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left, int Width)
{
    auto* label = new TVekvarlabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, 1, Width, kRowHeight - 2);
    label->SetVariable(Var);
    return label;
}

// The used and levels-match marks: a check box with a small frame.
TVekCheckLabel* NewCheck(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left)
{
    auto* label = new TVekCheckLabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    // A 14 pixel square at top 2 leaves two pixels above and below in an 18 pixel row.
    label->SetBounds(Left, 2, 14, 14);
    label->SetBorderType(btSmall);
    label->SetVariable(Var);
    return label;
}

// Replaces the band's whole style instead of adding to it, so bold or italic set earlier would be
// lost.
void Underline(TVekBand* Band)
{
    Band->Font()->SetStyle(TFontStyles{fsUnderline});
}

// A section over rows: its heading band, the column titles above the rows,
// and the band that prints one row per record.
struct TSection {
    TVekBand* Heading;
    // Hangs on Rows, not on Heading.
    TVekBand* Titles;
    TVekSubDataBand* Rows;
};

// Builds the chain from the foot band down: the heading hangs on Foot, the rows on the heading and
// the titles on the rows, so the rows have to exist before the titles. Order sets the section's
// place among the bands under the foot: guides take 0, and the calls pass 1, 2 and 3. The caller
// adds the column labels to the returned bands.
TSection NewSection(TComponent* Owner, TVekPage* Page, TVekBand* Foot, const char16_t* HeadingName, int Order,
                    const String& Caption, const char16_t* TitlesName, const char16_t* RowsName,
                    std::vector<TVekTextLabel*>& Headings)
{
    auto* heading = NewBand<TVekSubBand>(Owner, Page, HeadingName, 24, Foot);
    heading->SetOrder(Order);
    auto* label = NewText(Owner, heading, String(HeadingName) + u"Title", Caption, (kListWidth - kHeadingWidth) / 2,
                       kHeadingWidth, TFontStyles{fsBold, fsItalic});
    // Replaces the row-sized bounds from NewText: top 2 and height 20 sit centred in the 24 pixel
    // heading band.
    label->SetBounds(label->Left(), 2, kHeadingWidth, 20);
    label->SetBorderType(btSingle);
    label->SetAlignHorizontal(laCenter);
    // The label must be opaque for the heading colour set in RunVReport to show behind its text.
    label->SetTransparent(false);
    Headings.push_back(label);
    auto* rows = NewBand<TVekSubDataBand>(Owner, Page, RowsName, kRowHeight, heading);
    NewLevel(Owner, Page, rows);
    auto* titles = NewBand<TVekDataHeadBand>(Owner, Page, TitlesName, kRowHeight, rows);
    NewLevel(Owner, Page, titles)->SetIsHeader(true);
    // Prints the column titles again when the rows run on to a new page.
    titles->SetNewPageRepeat(true);
    // The column labels added later carry no style of their own, so they take the underline from
    // the band.
    Underline(titles);
    return {heading, titles, rows};
}

// A missing level gives an empty string, so callers need no null check.
String LevelName(TVekLevel* Level) { return Level ? Level->Name() : String(); }

// The rows a listing walks; a list the report was not given has none.
template <typename List>
int RowCount(const List* Rows)
{
    return Rows ? static_cast<int>(Rows->size()) : 0;
}

// Whether Spot is on a row of Rows.
template <typename List>
bool OnRow(const List* Rows, int Spot)
{
    return Spot >= 0 && Spot < RowCount(Rows);
}

}  // namespace

TClass TVEKVREPForm::StaticClass() { return DefineClass<TVEKVREPForm, TForm>(u"TVEKVREPForm"); }

// Builds the whole report with the form as owner of its components. The order matters: bands
// before the levels named after them, levels before the variables that use them, variables before
// the labels that show them. The two lists created here belong to the form and hold the data of
// the guide being printed.
TVEKVREPForm::TVEKVREPForm(TComponent* AOwner)
    : TForm(AOwner), dsgvarlist(std::make_unique<std::vector<TVekDBVar*>>()),
      UnusedFieldList(std::make_unique<TStringList>())
{
    SetName(u"VEKVREPForm");
    VEKVRpt = new TVekReport(this);
    VEKVRpt->SetName(u"VEKVRpt");
    VEKVRpt->SetParent(this);
    VEKVRpt->SetVisible(false);
    VEKVRpt->SetPrompt(true);
    VEKVRpt->SetAutoRun(false);
    ReportPage = new TVekGrouppage(this);
    ReportPage->SetName(u"ReportPage");
    ReportPage->SetParent(VEKVRpt);
    ReportPage->PageSetup()->SetSize(psLetter);
    ReportPage->SetCloseDataSet(false);
    // The page itself runs over a single record; the listings come from the data bands under the
    // report foot, which are driven by the handlers connected at the end.
    ReportPage->SetDataRange(drSingleRecord);

    // Main bands.
    ReportHeaderBand = NewBand<TVekBand>(this, ReportPage, u"ReportHeaderBand", 5);
    ReportHeaderBand->SetVisible(false);
    PageHeaderBand = NewBand<TVekBand>(this, ReportPage, u"PageHeaderBand", 20);
    DetailBand = NewBand<TVekBand>(this, ReportPage, u"DetailBand", 62);
    ReportFooterBand = NewBand<TVekBand>(this, ReportPage, u"ReportFooterBand", 0);
    PageFooterBand = NewBand<TVekBand>(this, ReportPage, u"PageFooterBand", 0);
    for (TVekBand* band : {ReportHeaderBand, PageHeaderBand, DetailBand, ReportFooterBand, PageFooterBand})
        NewLevel(this, ReportPage, band);
    ReportPage->SetHead(ReportHeaderBand);
    ReportPage->SetPageHead(PageHeaderBand);
    ReportPage->SetDetail(DetailBand);
    ReportPage->SetFoot(ReportFooterBand);
    ReportPage->SetPageFoot(PageFooterBand);
    // Read only after the loop above has given the detail band its level; the expression variables
    // below share it.
    TVekLevel* detailLevel = DetailBand->Updatelevel();

    // Variables.
    vvarDateTime = new TVekDateTimeVar(this);
    vvarDateTime->SetName(u"vvarDateTime");
    vvarDateTime->SetParent(ReportPage);
    vvarDateTime->SetAutoVar(true);
    vvarPage = new TVekPageVar(this);
    vvarPage->SetName(u"vvarPage");
    vvarPage->SetParent(ReportPage);
    vvarPage->SetAutoVar(true);
    // The page number updates with the page header, the band that prints it.
    vvarPage->SetUpdateLevel(PageHeaderBand->Updatelevel());
    // Creates one expression variable and stores it in the member passed by reference. Its value
    // comes from the after-skip handlers, which set it for each row.
    auto expr = [&](TVekExprVar*& var, const char16_t* name, TVekDataTypes type) {
        var = new TVekExprVar(this);
        var->SetName(name);
        var->SetParent(ReportPage);
        var->SetDataType(type);
        var->SetUpdateLevel(detailLevel);
    };
    expr(DSNameVar, u"DSNameVar", dtypeString);
    expr(UpdLevelVar, u"UpdLevelVar", dtypeString);
    // No label shows this one; it carries the guide's setting to the two print conditions,
    // Data3Sub1PrintWhen and Vekvarlabel11LabelPrintWhen.
    expr(CreateVarsVar, u"CreateVarsVar", dtypeBoolean);
    expr(dsFieldNameVar, u"dsFieldNameVar", dtypeString);
    expr(dsVarNameVar, u"dsVarNameVar", dtypeString);
    expr(dsVarUsedVar, u"dsVarUsedVar", dtypeBoolean);
    expr(TotalNameVar, u"TotalNameVar", dtypeString);
    expr(TotalLevelVar, u"TotalLevelVar", dtypeString);
    expr(TotalVarNameVar, u"TotalVarNameVar", dtypeString);
    expr(TotalUsedVar, u"TotalUsedVar", dtypeBoolean);
    expr(TotalLevelMatchVar, u"TotalLevelMatchVar", dtypeBoolean);
    expr(ExprNameVar, u"ExprNameVar", dtypeString);
    expr(ExprLevelVar, u"ExprLevelVar", dtypeString);
    expr(ExprEventVar, u"ExprEventVar", dtypeString);
    expr(ExprTypeVar, u"ExprTypeVar", dtypeString);
    expr(ExprUsedVar, u"ExprUsedVar", dtypeBoolean);
    expr(DBNameVar, u"DBNameVar", dtypeString);
    expr(DBDataSourceVar, u"DBDataSourceVar", dtypeString);
    expr(DBDataFieldVar, u"DBDataFieldVar", dtypeString);
    expr(DBLevelVar, u"DBLevelVar", dtypeString);
    expr(DBUsedVar, u"DBUsedVar", dtypeBoolean);
    expr(DBLevelMatchVar, u"DBLevelMatchVar", dtypeBoolean);

    // Page header and detail.
    NewValue(this, PageHeaderBand, u"PageLabel", vvarPage, 0, 100)->DataFormat()->SetDisplayFormat(u"Page ##0");
    // Left 235 plus half of 250 is 360, the middle of the 720 pixel list width.
    NewText(this, PageHeaderBand, u"TitleLabel", u"Data Control Center Report", 235, 250, TFontStyles{fsBold, fsItalic})
        ->SetAlignHorizontal(laCenter);
    // Left 520 plus width 200 ends at 720, so the right-aligned date meets the right edge of the
    // lists.
    TVekvarlabel* when = NewValue(this, PageHeaderBand, u"DateLabel", vvarDateTime, 520, 200);
    when->SetAlignHorizontal(laRight);
    when->DataFormat()->SetDisplayFormat(u"dd-mmm-yyyy  hh:mm AMPM");
    const char16_t* captions[] = {u"Form Name", u"ReportName", u"Report Page Name"};
    TVekTextLabel** values[] = {&lbForm, &lbRep, &lbPage};
    const char16_t* names[] = {u"lbForm", u"lbRep", u"lbPage"};
    // Three caption and value pairs at tops 2, 22 and 42; the last ends at 58, inside the 62 pixel
    // detail band. The values read "Unknown" until RunVReport finds a name to put there.
    for (int i = 0; i < 3; ++i) {
        TVekTextLabel* caption = NewText(this, DetailBand, String(names[i]) + u"Caption", captions[i], 0, 150,
                                      TFontStyles{fsBold});
        caption->SetAlignHorizontal(laRight);
        caption->SetTop(2 + 20 * i);
        *values[i] = NewText(this, DetailBand, names[i], u"Unknown", 160, 400);
        (*values[i])->SetTop(2 + 20 * i);
    }

    // Guides, their variables and their fields without variables.
    ReportFooterBandSub3 = NewBand<TVekSubBand>(this, ReportPage, u"ReportFooterBandSub3", 24, ReportFooterBand);
    // The guides come first among the sections under the foot. Their heading is built by hand
    // because NewSection would also add a band of column titles, while a guide row carries its
    // captions within itself.
    ReportFooterBandSub3->SetOrder(0);
    {
        auto* label = NewText(this, ReportFooterBandSub3, u"GuidesTitle", u"Data Source Guides",
                           (kListWidth - kHeadingWidth) / 2, kHeadingWidth, TFontStyles{fsBold, fsItalic});
        label->SetBounds(label->Left(), 2, kHeadingWidth, 20);
        label->SetBorderType(btSingle);
        label->SetAlignHorizontal(laCenter);
        label->SetTransparent(false);
        // Registered like the other section titles, so that RunVReport colours it too.
        Headings.push_back(label);
    }
    Data3 = NewBand<TVekSubDataBand>(this, ReportPage, u"Data3", 22, ReportFooterBandSub3);
    NewLevel(this, ReportPage, Data3);
    Data3->SetBorderType(btSmall);
    Vekvarlabel11 = NewText(this, Data3, u"Vekvarlabel11", u"AutoCreate", 4, 80, TFontStyles{fsBold, fsItalic});
    // The label was given a style and so has its own font; the colour doesn't spread to the rest
    // of the band.
    Vekvarlabel11->Font()->SetColor(clYellow);
    // Each entry gives the caption's component name and text, the value label's name, its variable
    // and the left edge of the pair. The value starts 110 pixels to the right of its caption, so
    // the first pair begins at 90 and 200.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*, TVekExprVar*, int> guideLabels[] = {
        {u"DSNameCaption", u"DataSource Name", u"DSNameLabel", DSNameVar, 90},
        {u"UpdLevelCaption", u"Update Level", u"UpdLevelLabel", UpdLevelVar, 440},
    };
    for (const auto& [captionName, caption, valueName, var, left] : guideLabels) {
        NewText(this, Data3, captionName, caption, left, 106);
        TVekvarlabel* value = NewValue(this, Data3, valueName, var, left + 110, 226);
        // Detaches the value's font before making it bold, so the caption beside it stays in the
        // band's plain style.
        value->SetParentFont(false);
        value->Font()->Assign(Data3->Font());
        value->Font()->SetStyle(TFontStyles{fsBold});
    }

    // A band of no height that only links the guide row to its variable rows: Data4 hangs on it,
    // so its rows are walked anew for each guide.
    Data3Sub = NewBand<TVekSubBand>(this, ReportPage, u"Data3Sub", 0, Data3);
    Data3Sub->SetOrder(0);
    Data4 = NewBand<TVekSubDataBand>(this, ReportPage, u"Data4", kRowHeight, Data3Sub);
    NewLevel(this, ReportPage, Data4);
    Data4Header = NewBand<TVekDataHeadBand>(this, ReportPage, u"Data4Header", kRowHeight, Data4);
    NewLevel(this, ReportPage, Data4Header)->SetIsHeader(true);
    Data4Header->SetNewPageRepeat(true);
    Underline(Data4Header);
    NewText(this, Data4Header, u"Data4UsedTitle", u"Used", 20, 50);
    NewText(this, Data4Header, u"Data4FieldTitle", u"Field Name", 80, 210);
    NewText(this, Data4Header, u"Data4VarTitle", u"Variable Name", 300, 300);
    NewCheck(this, Data4, u"dsVarUsedLabel", dsVarUsedVar, 28);
    NewValue(this, Data4, u"dsFieldNameLabel", dsFieldNameVar, 80, 210);
    NewValue(this, Data4, u"dsVarNameLabel", dsVarNameVar, 300, 300);

    Data3Sub1 = NewBand<TVekSubBand>(this, ReportPage, u"Data3Sub1", 22, Data3);
    // Has to follow Data3Sub. Printing the variable rows removes their fields from
    // UnusedFieldList, and this band prints what is left; placed first, it would also name fields
    // that do have variables.
    Data3Sub1->SetOrder(1);
    // The band stretches together with lbUnused, which wraps; a long field list would not fit the
    // 22 pixels otherwise.
    Data3Sub1->SetStretch(true);
    NewText(this, Data3Sub1, u"UnusedCaption", u"Fields Not defined as KIV Vars:", 4, 200);
    lbUnused = NewText(this, Data3Sub1, u"lbUnused", u"", 210, 506);
    lbUnused->SetBorderType(btSmall);
    lbUnused->SetWrapText(true);
    lbUnused->SetStretch(true);

    // Totals, expressions, database variables.
    TSection totals = NewSection(this, ReportPage, ReportFooterBand, u"ReportFooterBandSub", 1, u"Total Variables",
                                 u"DataHeader", u"Data", Headings);
    // The parts are kept in members because the handlers below address the data bands by them.
    ReportFooterBandSub = totals.Heading;
    DataHeader = totals.Titles;
    Data = totals.Rows;
    NewText(this, DataHeader, u"DataUsedTitle", u"Used", 4, 50);
    NewText(this, DataHeader, u"DataNameTitle", u"TotaLVar Name", 60, 190);
    NewText(this, DataHeader, u"DataTargetTitle", u"Target Var Name", 260, 180);
    NewText(this, DataHeader, u"DataLevelTitle", u"Update Level", 450, 170);
    NewText(this, DataHeader, u"DataMatchTitle", u"Levels Match?", 630, 90);
    NewCheck(this, Data, u"TotalUsedLabel", TotalUsedVar, 12);
    NewValue(this, Data, u"TotalNameLabel", TotalNameVar, 60, 190);
    NewValue(this, Data, u"TotalVarNameLabel", TotalVarNameVar, 260, 180);
    NewValue(this, Data, u"TotalLevelLabel", TotalLevelVar, 450, 170);
    NewCheck(this, Data, u"TotalLevelMatchLabel", TotalLevelMatchVar, 660);

    TSection exprs = NewSection(this, ReportPage, ReportFooterBand, u"ReportFooterBandSub1", 2,
                                u"Expression Variables", u"Data1Header", u"Data1", Headings);
    ReportFooterBandSub1 = exprs.Heading;
    Data1Header = exprs.Titles;
    Data1 = exprs.Rows;
    NewText(this, Data1Header, u"Data1UsedTitle", u"Used", 4, 50);
    NewText(this, Data1Header, u"Data1NameTitle", u"Variable Name", 60, 180);
    NewText(this, Data1Header, u"Data1TypeTitle", u"Type", 250, 90);
    NewText(this, Data1Header, u"Data1LevelTitle", u"Update Level", 350, 160);
    NewText(this, Data1Header, u"Data1EventTitle", u"Event", 520, 200);
    NewCheck(this, Data1, u"ExprUsedLabel", ExprUsedVar, 12);
    NewValue(this, Data1, u"ExprNameLabel", ExprNameVar, 60, 180);
    NewValue(this, Data1, u"ExprTypeLabel", ExprTypeVar, 250, 90);
    NewValue(this, Data1, u"ExprLevelLabel", ExprLevelVar, 350, 160);
    NewValue(this, Data1, u"ExprEventLabel", ExprEventVar, 520, 200);

    TSection dbs = NewSection(this, ReportPage, ReportFooterBand, u"ReportFooterBandSub2", 3, u"Database Variables",
                              u"Data2Header", u"Data2", Headings);
    ReportFooterBandSub2 = dbs.Heading;
    Data2Header = dbs.Titles;
    Data2 = dbs.Rows;
    NewText(this, Data2Header, u"Data2UsedTitle", u"Used", 4, 50);
    NewText(this, Data2Header, u"Data2NameTitle", u"Variable Name", 60, 150);
    NewText(this, Data2Header, u"Data2SourceTitle", u"DataSource", 220, 130);
    NewText(this, Data2Header, u"Data2FieldTitle", u"DataField", 360, 120);
    NewText(this, Data2Header, u"Data2LevelTitle", u"Update Level", 490, 130);
    NewText(this, Data2Header, u"Data2MatchTitle", u"Levels Match?", 630, 90);
    NewCheck(this, Data2, u"DBUsedLabel", DBUsedVar, 12);
    NewValue(this, Data2, u"DBNameLabel", DBNameVar, 60, 150);
    NewValue(this, Data2, u"DBDataSourceLabel", DBDataSourceVar, 220, 130);
    NewValue(this, Data2, u"DBDataFieldLabel", DBDataFieldVar, 360, 120);
    NewValue(this, Data2, u"DBLevelLabel", DBLevelVar, 490, 130);
    NewCheck(this, Data2, u"DBLevelMatchLabel", DBLevelMatchVar, 660);

    // Events.
    Data3->OnDataStart = [this](TObject* s) { Data3DataStart(s); };
    Data3->OnDataSkip = [this](TObject* s) { Data3DataSkip(s); };
    Data3->OnAfterDataSkip = [this](TVekSubDataBand* b) { Data3AfterDataSkip(b); };
    Data4->OnDataStart = [this](TObject* s) { Data4DataStart(s); };
    Data4->OnDataSkip = [this](TObject* s) { Data4DataSkip(s); };
    Data4->OnAfterDataSkip = [this](TVekSubDataBand* b) { Data4AfterDataSkip(b); };
    Data->OnDataStart = [this](TObject* s) { DataDataStart(s); };
    Data->OnDataSkip = [this](TObject* s) { DataDataSkip(s); };
    Data->OnAfterDataSkip = [this](TVekSubDataBand* b) { DataAfterDataSkip(b); };
    Data1->OnDataStart = [this](TObject* s) { Data1DataStart(s); };
    Data1->OnDataSkip = [this](TObject* s) { Data1DataSkip(s); };
    Data1->OnAfterDataSkip = [this](TVekSubDataBand* b) { Data1AfterDataSkip(b); };
    Data2->OnDataStart = [this](TObject* s) { Data2DataStart(s); };
    Data2->OnDataSkip = [this](TObject* s) { Data2DataSkip(s); };
    Data2->OnAfterDataSkip = [this](TVekSubDataBand* b) { Data2AfterDataSkip(b); };
    Data3Sub1->OnPrintWhen = [this](TVekBand* b, bool& r) { Data3Sub1PrintWhen(b, r); };
    Vekvarlabel11->LabelPrintWhen = [this](TVekLabel* l, bool& r) { Vekvarlabel11LabelPrintWhen(l, r); };
    // Fills the caption just before printing, when the variable rows have already taken their
    // fields out of the list.
    lbUnused->OnBeforePrint = [this](TVekLabel* l) { lbUnusedBeforePrint(l); };
}

TVEKVREPForm::~TVEKVREPForm() = default;

// --- Sections over lists ---------------------------------------------------------------------------------

void TVEKVREPForm::StartRows(TVekSubDataBand* Band, int& Spot, int Count)
{
    // The first row has index 0. An empty list finishes the band at once, so no handler has to
    // cope with a first row that isn't there.
    Spot = 0;
    if (Count <= 0)
        Band->SetDataIsFinished(true);
}

void TVEKVREPForm::SkipRows(TVekSubDataBand* Band, int& Spot, int Count)
{
    // With Count 3 the index goes from 0 to 1 and 2; the third skip makes it 3 and finishes the
    // band. The index then stays past the end, which is why the after-skip handlers check it
    // before reading a row.
    ++Spot;
    if (Spot >= Count)
        Band->SetDataIsFinished(true);
}

// No page, or a page without a guide list, counts as no guides, so the guide band finishes at its
// start. A result above 0 therefore also means that pg and its list can be dereferenced.
int TVEKVREPForm::GuideCount() const
{
    const std::vector<TVekDSGuide*>* guides = pg ? pg->DataSourceList() : nullptr;
    return RowCount(guides);
}

void TVEKVREPForm::Data3DataStart(TObject*) { StartRows(Data3, dsgSpot, GuideCount()); }
void TVEKVREPForm::Data3DataSkip(TObject*) { SkipRows(Data3, dsgSpot, GuideCount()); }

// Loads the guide at dsgSpot into the variables and prepares the two lists its nested bands use.
void TVEKVREPForm::Data3AfterDataSkip(TVekSubDataBand*)
{
    if (dsgSpot < 0 || dsgSpot >= GuideCount())
        return;
    // The range check above has also ruled out a null pg and a null list, since GuideCount is 0
    // for both.
    TVekDSGuide* guide = (*pg->DataSourceList())[static_cast<size_t>(dsgSpot)];
    TDataSource* source = guide->DataSource();
    DSNameVar->SetAsString(source ? source->Name() : String());
    CreateVarsVar->SetAsBoolean(guide->CreateVariables());
    // A guide without an update level lists an empty one.
    UpdLevelVar->SetAsString(LevelName(guide->UpdateLevel()));
    // Both lists must be filled before Data4 starts, as its start handler takes the row count from
    // dsgvarlist.
    FillDsgVarList(guide, *dsgvarlist);
    FillDsgFieldList(guide, *UnusedFieldList);
}

// DataSpot can be reused here because the guide's position is kept apart in dsgSpot; sharing one
// index would lose the guide's place after its first variable row.
void TVEKVREPForm::Data4DataStart(TObject*) { StartRows(Data4, DataSpot, static_cast<int>(dsgvarlist->size())); }
void TVEKVREPForm::Data4DataSkip(TObject*) { SkipRows(Data4, DataSpot, static_cast<int>(dsgvarlist->size())); }

// Loads one variable of the current guide and strikes its field from the list of fields without
// variables.
void TVEKVREPForm::Data4AfterDataSkip(TVekSubDataBand*)
{
    if (DataSpot < 0 || DataSpot >= static_cast<int>(dsgvarlist->size()))
        return;
    TVekDBVar* var = (*dsgvarlist)[static_cast<size_t>(DataSpot)];
    // Without a page the variable counts as not used.
    const bool used = pg && pg->VarUsed(var);
    dsFieldNameVar->SetAsString(var->DataField());
    dsVarNameVar->SetAsString(var->Name());
    dsVarUsedVar->SetAsBoolean(used);
    SetBandBold(Data4, used);
    // If the list holds Id, Name and City and the variables read Id and City, Name is left for
    // lbUnused. A second variable on a field already removed finds no index and changes nothing.
    const int index = UnusedFieldList->IndexOf(var->DataField());
    if (index >= 0)
        UnusedFieldList->Delete(index);
}

// A null list counts as zero rows, so the section finishes without printing any.
void TVEKVREPForm::DataDataStart(TObject*) { StartRows(Data, DataSpot, RowCount(totallist)); }
void TVEKVREPForm::DataDataSkip(TObject*) { SkipRows(Data, DataSpot, RowCount(totallist)); }

// Copies the total at DataSpot into the variables of its row. The names and the two marks come
// ready in the item; nothing is looked up on the page here.
void TVEKVREPForm::DataAfterDataSkip(TVekSubDataBand*)
{
    if (!OnRow(totallist, DataSpot))
        return;
    const TTotalItem& row = *(*totallist)[static_cast<size_t>(DataSpot)];
    TotalNameVar->SetAsString(row.TotalName);
    TotalLevelVar->SetAsString(row.TotalLevelName);
    TotalVarNameVar->SetAsString(row.TotalVarName);
    TotalUsedVar->SetAsBoolean(row.Used);
    TotalLevelMatchVar->SetAsBoolean(row.LevelMatch);
    // Used totals stand out in bold. The call is made for unused ones as well, to clear the bold a
    // previous row may have left.
    SetBandBold(Data, row.Used);
}

void TVEKVREPForm::Data1DataStart(TObject*) { StartRows(Data1, DataSpot, RowCount(exprList)); }
void TVEKVREPForm::Data1DataSkip(TObject*) { SkipRows(Data1, DataSpot, RowCount(exprList)); }

// Copies the expression at DataSpot into its row's variables. Expression rows have no levels-match
// mark, unlike totals and database variables.
void TVEKVREPForm::Data1AfterDataSkip(TVekSubDataBand*)
{
    if (!OnRow(exprList, DataSpot))
        return;
    const TExprItem& row = *(*exprList)[static_cast<size_t>(DataSpot)];
    ExprNameVar->SetAsString(row.ExprName);
    ExprLevelVar->SetAsString(row.ExprLevelName);
    ExprEventVar->SetAsString(row.ExprEventName);
    ExprTypeVar->SetAsString(row.ExprTypeName);
    ExprUsedVar->SetAsBoolean(row.Used);
    SetBandBold(Data1, row.Used);
}

void TVEKVREPForm::Data2DataStart(TObject*) { StartRows(Data2, DataSpot, RowCount(dblist)); }
void TVEKVREPForm::Data2DataSkip(TObject*) { SkipRows(Data2, DataSpot, RowCount(dblist)); }

// Copies the database variable at DataSpot into its row's variables, with its source, field and
// level taken as ready-made text from the item.
void TVEKVREPForm::Data2AfterDataSkip(TVekSubDataBand*)
{
    if (!OnRow(dblist, DataSpot))
        return;
    const TDBItem& row = *(*dblist)[static_cast<size_t>(DataSpot)];
    DBNameVar->SetAsString(row.DBName);
    DBDataSourceVar->SetAsString(row.DataSourceName);
    DBDataFieldVar->SetAsString(row.DataField);
    DBLevelVar->SetAsString(row.LevelName);
    DBUsedVar->SetAsBoolean(row.Used);
    SetBandBold(Data2, row.Used);
    DBLevelMatchVar->SetAsBoolean(row.LevelMatch);
}

// --- Print conditions ---------------------------------------------------------------------------------------

void TVEKVREPForm::Data3Sub1PrintWhen(TVekBand*, bool& Result) { Result = !CreateVarsVar->AsBoolean(); }

// The opposite of the condition for Data3Sub1: a guide that creates its variables shows the
// AutoCreate mark, another shows its fields without variables. Both read CreateVarsVar, so
// Data3AfterDataSkip must have set it for the current guide.
void TVEKVREPForm::Vekvarlabel11LabelPrintWhen(TVekLabel*, bool& Result) { Result = CreateVarsVar->AsBoolean(); }

void TVEKVREPForm::lbUnusedBeforePrint(TVekLabel*)
{
    // CommaText joins the names with commas, which become three spaces: Id,Name prints as Id and
    // Name with a gap between them. Names that contain a space appear in the double quotes
    // CommaText puts round them.
    lbUnused->SetCaption(StringReplace(UnusedFieldList->CommaText(), u",", u"   ", rfReplaceAll));
}

void TVEKVREPForm::SetBandBold(TVekBand* Band, bool setBold)
{
    // Works on a copy of the style and writes it back, so other styles such as underline are kept.
    // The band's font lasts from row to row, hence the explicit removal of bold.
    TFontStyles style = Band->Font()->Style();
    if (setBold)
        style.Include(fsBold);
    else
        style.Exclude(fsBold);
    Band->Font()->SetStyle(style);
}

// --- Running -----------------------------------------------------------------------------------------------------

void RunVReport(TVekPage* Page, const TDsgList& DsgList, const TExprList& ExprList, const TTotalList& TotalList,
                const TDBList& DBList)
{
    // The form has no owner; the holder frees it when this function ends, by return or by
    // exception, and the report and its parts go with it.
    TKivFreeOnExit<TVEKVREPForm> form(new TVEKVREPForm(nullptr));
    form->pg = Page;
    // The form keeps the addresses of the caller's lists, not copies. They have to stay alive and
    // unchanged until Run returns.
    form->dsglist = &DsgList;
    form->exprList = &ExprList;
    form->totallist = &TotalList;
    form->dblist = &DBList;
    // Colours the section titles collected in the constructor, one for each of the four sections.
    for (TVekTextLabel* heading : form->Headings)
        heading->SetColor(clMoneyGreen);
    // Without a page the three names stay "Unknown" and the guide section has no rows, but the
    // lists passed in can still be printed.
    if (Page) {
        form->lbPage->SetCaption(Page->Name());
        if (TVekReport* report = Page->Report()) {
            form->lbRep->SetCaption(report->Name());
            // The form's name is known only if the report's owner is a form; with another owner,
            // or none, the cast gives null and "Unknown" stays.
            if (auto* owner = dynamic_cast<TCustomForm*>(report->Owner()))
                form->lbForm->SetCaption(owner->Name());
        }
    }
    // Comes last: the row handlers called during the run read the page and list pointers set
    // above.
    form->VEKVRpt->Run();
}
