/*
 * Prints a report about another report: it walks the bands and labels of the page in GP and lays
 * out their settings as a document. The constructor builds the layout in code, first levels and
 * variables, then the bands and labels that show them, and last the event handlers. During a run
 * three cursors move separately: BandSpot over the bands, LabelSpot over the labels of the current
 * band, and Spot over the bands again for the drawn tree. DataStart and DataSkip handlers move a
 * cursor, and AfterDataSkip handlers copy the current object's settings into the variables that
 * the labels print. GP has to be set between construction and Run, because the handlers read
 * everything from it.
 */
#include "design/KivOverview.h"

#include <iterator>
#include <tuple>
#include <utility>

#include "design/KivReportParts.h"
#include "design/PAGEMAN.h"
#include "design/VekBandTree.h"
#include "output/KivFormParts.h"
#include "output/KivOut.h"
#include "output/KivView.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/TypeInfo.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Numbers.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace {

constexpr int kBandWidth = 720;  // the printable width of a letter page at 96 pixels per inch
constexpr int kRow = 16;
constexpr TColor kSilver = static_cast<TColor>(0xC0C0C0);

// A null component gives an empty string here, while NameOr prints a word of the caller's choice,
// so that an unset reference shows up on paper.
String NameOf(const TComponent* c) { return c ? c->Name() : String(); }
String NameOr(const TComponent* c, const String& Missing) { return c ? c->Name() : Missing; }

// The name of the value of an enumerated setting as the form files write
// it, read from the setting's published property.
String EnumText(TObject* Instance, StringView Property)
{
    // Nothing is raised for a missing object, an unknown property or one that is not an
    // enumeration: the result is an empty string. A misspelt property name therefore shows as a
    // blank field in the printed overview.
    const TPropInfo* prop = Instance ? GetPropInfo(Instance, Property) : nullptr;
    if (!prop || !prop->EnumType || !prop->GetOrd)
        return {};
    // A value that has no name in the type is printed as its number instead of being lost.
    const int64_t value = prop->GetOrd(Instance);
    String name = GetEnumName(*prop->EnumType, value);
    return name.empty() ? IntToStr(value) : name;
}

TVekTextLabel* CaptionLabel(TComponent* Owner, TVekBand* Band, const String& Name, const String& Text, int Left, int Top,
                       int Width, TFontStyles Style = {})
{
    // Without a style the label keeps the font that KivNewText gave it. With one, its own height
    // is read back and passed on, so the size stays and the style and colour are set.
    TVekTextLabel* label = KivNewText(Owner, Band, Name, Text, Left, Top, Width, kRow);
    if (!Style.Empty())
        KivLabelFont(label, label->Font()->Height(), Style, clBlack);
    return label;
}

TVekvarlabel* ValueLabel(TComponent* Owner, TVekBand* Band, TVekVar* Var, int Left, int Top, int Width)
{
    // The label's name is made from the variable's, so BandHeight gives BandHeightLabel. A
    // variable shown twice would get the same name twice, which is why the two labels of
    // vvarDateTime are named by hand in MakeHeader.
    return KivNewVarLabel(Owner, Band, Var->Name() + u"Label", Var, Left, Top, Width, kRow);
}

// A value in a small frame, as the paper's dimensions and the boxes show them.
TVekvarlabel* Framed(TComponent* Owner, TVekBand* Band, TVekVar* Var, int Left, int Top, int Width)
{
    TVekvarlabel* label = ValueLabel(Owner, Band, Var, Left, Top, Width);
    label->SetBorderType(btSmall);
    label->SetAlignHorizontal(laCenter);
    return label;
}

// A check box with its caption to the right.
void Check(TComponent* Owner, TVekBand* Band, TVekVar* Var, const String& Text, int Left, int Top)
{
    // The box sits one pixel lower than its caption, and the caption starts 16 pixels to the right
    // of the box. Both names come from the variable, as in ValueLabel.
    KivNewCheck(Owner, Band, Var->Name() + u"Check", Var, Left, Top + 1)->SetBorderType(btSmall);
    CaptionLabel(Owner, Band, Var->Name() + u"Caption", Text, Left + 16, Top, 140);
}

TVekShape* Frame(TComponent* Owner, TVekBand* Band, const String& Name, int Left, int Top, int Width, int Height)
{
    auto* shape = new TVekShape(Owner);
    shape->SetName(Name);
    shape->SetParent(Band);
    shape->SetBounds(Left, Top, Width, Height);
    shape->SetShapeType(vstRectangle);
    // With a clear brush just the outline is drawn, so the frame does not paint over the labels
    // placed inside it.
    shape->Brush()->SetStyle(bsClear);
    return shape;
}

TVekTotalvarLabel* CountOf(TComponent* Owner, TVekBand* Band, const String& Name, TVekTotalvar* Total,
                           TVekLevel* Level, int Left)
{
    auto* label = new TVekTotalvarLabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, 0, 80, kRow);
    label->SetTotalVariable(Total);
    label->SetTotalType(ttCount);
    // A count is a whole number, so no decimals are shown.
    label->DataFormat()->SetDigits(0);
    // A level passed in replaces the automatic choice. The label count names LabelsFooterLevel
    // this way, while the band count passes null and keeps the automatic level.
    if (Level) {
        label->SetAutoLevel(false);
        label->SetLevel(Level);
    }
    return label;
}

// Applies whichever style it is given, not bold in particular: lblContinued gets italic alone.
void Bold(TVekLabel* Label, int Height, TFontStyles Style)
{
    KivLabelFont(Label, Height, Style, clBlack);
}

// The columns of a label row, shared by the column heads and the rows.
struct TColumn {
    // Serves as the printed heading and, with "Head" appended, as the name of the heading's label,
    // so no two columns may share a text.
    const char16_t* Head;
    int Left, Width;
};
// Each column starts where the one before it ends: 2 + 38 = 40, 40 + 38 = 78, and so on to 602 +
// 118 = 720, the full kBandWidth. Widening one column means moving those after it. The order must
// match the array of variables in MakeLabelRows, which is paired with this one by index.
constexpr TColumn kColumns[] = {
    {u"Top", 2, 38},     {u"Left", 40, 38},    {u"Height", 78, 44},  {u"Width", 122, 44},
    {u"Name", 166, 120}, {u"Color", 286, 84},  {u"Font", 370, 84},   {u"Border", 454, 64},
    {u"Format", 518, 84}, {u"Type", 602, 118},
};

}  // namespace

TClass TKivOverview::StaticClass() { return DefineClass<TKivOverview, TForm>(u"TKivOverview"); }

// GP is still unset while this runs, so nothing in here or in the Make methods may depend on the
// page to be documented.
TKivOverview::TKivOverview(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"KivOverview");
    VekReport1 = KivNewHiddenReport(this);

    ReportPage = KivNewLetterPage(this, VekReport1);
    TVekPageSetup* setup = ReportPage->PageSetup();
    setup->SetSource(psUpper);
    setup->SetDuplex(pdSimplex);
    // The bands are 720 pixels wide, which is 7.5 inches at 96 pixels per inch. On paper of 8.5
    // inches that leaves one inch for the left and right margins together.
    setup->SetWidth(8.5);
    setup->SetHeight(11);
    setup->SetPrintQuality(pqHigh);
    ReportPage->SetDescription(u"KIV Overview Report");
    // No data source is assigned to this page. Its records are the bands in GP, and the data
    // handlers announce the end of them through SetDataIsFinished.
    ReportPage->SetCloseDataSet(false);
    ReportPage->SetDataRange(drAllRecords);

    // Levels link bands with variables: a band is created on a level, and a variable names the
    // level at which it updates. They have to exist before both, because the variables below and
    // the bands in the Make methods take them as arguments.
    ReportHeaderBandlevel = KivNewLevel(this, ReportPage, u"ReportHeaderBandlevel", true);
    PageHeaderBandlevel = KivNewLevel(this, ReportPage, u"PageHeaderBandlevel", true);
    DetailBandlevel = KivNewLevel(this, ReportPage, u"DetailBandlevel");
    PageFooterBandlevel = KivNewLevel(this, ReportPage, u"PageFooterBandlevel");
    ReportFooterBandlevel = KivNewLevel(this, ReportPage, u"ReportFooterBandlevel");
    Labelslevel = KivNewLevel(this, ReportPage, u"Labelslevel");
    LabelsFooterLevel = KivNewLevel(this, ReportPage, u"LabelsFooterLevel");
    DataLevel = KivNewLevel(this, ReportPage, u"DataLevel");
    BandListHeaderLevel = KivNewLevel(this, ReportPage, u"BandListHeaderLevel", true);
    BandListFooterLevel = KivNewLevel(this, ReportPage, u"BandListFooterLevel");

    vvarDateTime = new TVekDateTimeVar(this);
    vvarDateTime->SetName(u"vvarDateTime");
    vvarDateTime->SetParent(ReportPage);
    // The date and time update with the report header, the page number below with each page
    // header. SetupPrintWhen depends on the page number being current.
    vvarDateTime->SetUpdateLevel(ReportHeaderBandlevel);
    vvarPage = new TVekPageVar(this);
    vvarPage->SetName(u"vvarPage");
    vvarPage->SetParent(ReportPage);
    vvarPage->SetUpdateLevel(PageHeaderBandlevel);
    // Variables that name no level update at the detail level. No expression is passed for them
    // here; their values are set by the data handlers.
    auto var = [this](const char16_t* name, TVekDataTypes type, TVekLevel* level = nullptr) {
        return KivNewExprVar(this, ReportPage, name, type, level ? level : DetailBandlevel);
    };
    ReportDesc = var(u"ReportDesc", dtypeString);
    ReportOwner = var(u"ReportOwner", dtypeString);
    KivVersion = var(u"KivVersion", dtypeString);
    DetailDataSource = var(u"DetailDataSource", dtypeString);
    MarginTop = var(u"MarginTop", dtypeFloat);
    MarginLeft = var(u"MarginLeft", dtypeFloat);
    MarginBottom = var(u"MarginBottom", dtypeFloat);
    MarginRight = var(u"MarginRight", dtypeFloat);
    PaperWidth = var(u"PaperWidth", dtypeFloat);
    PaperHeight = var(u"PaperHeight", dtypeFloat);
    PaperSource = var(u"PaperSource", dtypeString);
    PaperSize = var(u"PaperSize", dtypeString);
    PrintDest = var(u"PrintDest", dtypeString);
    PrintDuplex = var(u"PrintDuplex", dtypeString);
    PrintQuality = var(u"PrintQuality", dtypeString);
    PrintUnits = var(u"PrintUnits", dtypeString);
    PrintTTOption = var(u"PrintTTOption", dtypeString);
    PrintOrientation = var(u"PrintOrientation", dtypeString);
    PrintFormName = var(u"PrintFormName", dtypeString);
    PreviewFormStyle = var(u"PreviewFormStyle", dtypeString);
    PreviewModal = var(u"PreviewModal", dtypeString);
    PreviewOwner = var(u"PreviewOwner", dtypeString);
    PreviewState = var(u"PreviewState", dtypeString);
    PreviewZoom = var(u"PreviewZoom", dtypeString);
    PrintCopies = var(u"PrintCopies", dtypeInteger);
    PrintRangeStart = var(u"PrintRangeStart", dtypeInteger);
    PrintRangeEnd = var(u"PrintRangeEnd", dtypeInteger);
    PrintTextComp = var(u"PrintTextComp", dtypeBoolean);
    PrintAdjMargins = var(u"PrintAdjMargins", dtypeBoolean);
    PrintCollated = var(u"PrintCollated", dtypeBoolean);
    PrintColor = var(u"PrintColor", dtypeBoolean);
    PrintDirect = var(u"PrintDirect", dtypeBoolean);
    BandName = var(u"BandName", dtypeString);
    BandColor = var(u"BandColor", dtypeString);
    BandBorder = var(u"BandBorder", dtypeString);
    SubDataSource = var(u"SubDataSource", dtypeString);
    GroupName = var(u"GroupName", dtypeString);
    GroupVarName = var(u"GroupVarName", dtypeString);
    BandHeight = var(u"BandHeight", dtypeInteger);
    BandVisible = var(u"BandVisible", dtypeBoolean);
    BandRepeat = var(u"BandRepeat", dtypeBoolean);
    BandNewPage = var(u"BandNewPage", dtypeBoolean);
    BandStretch = var(u"BandStretch", dtypeBoolean);
    LabelTop = var(u"LabelTop", dtypeInteger);
    LabelLeft = var(u"LabelLeft", dtypeInteger);
    LabelHeight = var(u"LabelHeight", dtypeInteger);
    LabelWidth = var(u"LabelWidth", dtypeInteger);
    LabelFont = var(u"LabelFont", dtypeString);
    LabelBorder = var(u"LabelBorder", dtypeString);
    LabelFormat = var(u"LabelFormat", dtypeString);
    LabelName = var(u"LabelName", dtypeString, Labelslevel);
    LabelColor = var(u"LabelColor", dtypeString, Labelslevel);
    LabelType = var(u"LabelType", dtypeString, Labelslevel);
    PropertyList = var(u"PropertyList", dtypeString, Labelslevel);
    ValueList = var(u"ValueList", dtypeString, Labelslevel);
    // Each total watches a variable that receives a value for every record and updates at that
    // variable's level: BandName once per band, LabelName once per label. What is printed from
    // them is chosen by the labels that CountOf makes.
    TotalBands = new TVekTotalvar(this);
    TotalBands->SetName(u"TotalBands");
    TotalBands->SetParent(ReportPage);
    TotalBands->SetUpdateLevel(DetailBandlevel);
    TotalBands->SetVariable(BandName);
    TotalLabels = new TVekTotalvar(this);
    TotalLabels->SetName(u"TotalLabels");
    TotalLabels->SetParent(ReportPage);
    TotalLabels->SetUpdateLevel(Labelslevel);
    TotalLabels->SetVariable(LabelName);

    // The order is fixed, since later steps attach to bands made earlier: Setup to PageHeaderBand,
    // BandList to Setup, and Groups and Labels to DetailBand. WireEvents comes last because it
    // dereferences the bands and labels that the other steps store in members.
    MakeHeader();
    MakeSetup();
    MakeBandTree();
    MakeDetail();
    MakeLabelRows();
    WireEvents();
}

// The bands, labels and variables are created with this form as their owner, so none is deleted by
// hand. GP and Report are borrowed from the page manager and must not be freed here.
TKivOverview::~TKivOverview() = default;

void TKivOverview::MakeHeader()
{
    ReportHeaderBand = KivNewBand<TVekBand>(this, ReportPage, u"ReportHeaderBand", 5, ReportHeaderBandlevel);
    // Not printed, but it is the band on ReportHeaderBandlevel, the level at which vvarDateTime
    // updates.
    ReportHeaderBand->SetVisible(false);
    PageHeaderBand = KivNewBand<TVekBand>(this, ReportPage, u"PageHeaderBand", 80, PageHeaderBandlevel);
    PageHeaderBand->SetBorderType(btUnderLine);
    PageFooterBand = KivNewBand<TVekBand>(this, ReportPage, u"PageFooterBand", 16, PageFooterBandlevel);
    PageFooterBand->SetVisible(false);
    ReportFooterBand = KivNewBand<TVekBand>(this, ReportPage, u"ReportFooterBand", 16, ReportFooterBandlevel);
    ReportFooterBand->SetColor(kSilver);
    DetailBand = KivNewBand<TVekBand>(this, ReportPage, u"DetailBand", 88, DetailBandlevel);
    DetailBand->SetBorderType(btSingle);
    // The labels of one band can run past the end of a page. The band's heading is then repeated
    // on the next page, where lblContinued marks it as a continuation.
    DetailBand->SetNewPageRepeat(true);
    for (TVekBand* band : {ReportHeaderBand, PageHeaderBand, DetailBand, PageFooterBand, ReportFooterBand})
        band->SetWidth(kBandWidth);
    // These five calls give the bands their roles on the page. The bands made in later steps get
    // no such role; they attach to another band instead.
    ReportPage->SetHead(ReportHeaderBand);
    ReportPage->SetPageHead(PageHeaderBand);
    ReportPage->SetDetail(DetailBand);
    ReportPage->SetPageFoot(PageFooterBand);
    ReportPage->SetFoot(ReportFooterBand);

    // The logo: a rounded frame around the library's name.
    auto* logo = new TVekShape(this);
    logo->SetName(u"LogoShape");
    logo->SetParent(PageHeaderBand);
    logo->SetBounds(2, 6, 96, 62);
    logo->SetShapeType(vstRoundRect);
    logo->Pen()->SetWidth(2);
    logo->Brush()->SetStyle(bsClear);
    TVekTextLabel* kiv = KivNewText(this, PageHeaderBand, u"LogoKiv", u"KIV", 10, 10, 80, 26);
    KivLabelFont(kiv, -22, TFontStyles{fsBold}, clNavy, u"Arial");
    kiv->SetAlignHorizontal(laCenter);
    TVekTextLabel* reporter = KivNewText(this, PageHeaderBand, u"LogoReporter", u"Reporter", 10, 38, 80, 22);
    KivLabelFont(reporter, -15, TFontStyles{fsBold}, clNavy, u"Arial");
    reporter->SetAlignHorizontal(laCenter);

    TVekTextLabel* title =
        KivNewText(this, PageHeaderBand, u"TitleLabel", u"Report Overview Documentation", 150, 2, 420, 22);
    KivLabelFont(title, -16, TFontStyles{fsBold, fsItalic}, clBlack);
    title->SetAlignHorizontal(laCenter);
    CaptionLabel(this, PageHeaderBand, u"VersionCaption", u"Kiv Version", 120, 28, 110, {fsBold});
    ValueLabel(this, PageHeaderBand, KivVersion, 232, 28, 120);
    CaptionLabel(this, PageHeaderBand, u"FormCaption", u"Form", 120, 44, 110, {fsBold});
    ValueLabel(this, PageHeaderBand, ReportOwner, 232, 44, 260);
    CaptionLabel(this, PageHeaderBand, u"DescriptionCaption", u"Report Description", 120, 60, 110, {fsBold});
    ValueLabel(this, PageHeaderBand, ReportDesc, 232, 60, 330);
    CaptionLabel(this, PageHeaderBand, u"PageCaption", u"Page", 600, 28, 40, {fsBold});
    ValueLabel(this, PageHeaderBand, vvarPage, 640, 28, 80)->SetAlignHorizontal(laRight);
    // One variable feeds two labels: this one keeps the default format, and the next gets a
    // display format that leaves just the time of day.
    TVekvarlabel* date = KivNewVarLabel(this, PageHeaderBand, u"DateLabel", vvarDateTime, 560, 44, 160, kRow);
    date->SetAlignHorizontal(laRight);
    TVekvarlabel* time = KivNewVarLabel(this, PageHeaderBand, u"TimeLabel", vvarDateTime, 560, 60, 160, kRow);
    time->SetAlignHorizontal(laRight);
    time->DataFormat()->SetDisplayFormat(u"hh:mm:ss");
}

void TKivOverview::MakeSetup()
{
    // Attached to the page header, which would bring it back on every page; SetupPrintWhen limits
    // it to page 1. The height of 200 covers the margins at 30, six lines from 52 to 148 and the
    // frames from 154 to 198.
    Setup = KivNewBand<TVekSubBand>(this, ReportPage, u"Setup", 200, PageHeaderBandlevel, PageHeaderBand);
    Setup->SetWidth(kBandWidth);
    TVekTextLabel* title = KivNewText(this, Setup, u"SetupTitle", u"Page Setup Information", 0, 4, 300, 22);
    Bold(title, -16, TFontStyles{fsBold, fsItalic});

    // Margins across the top.
    CaptionLabel(this, Setup, u"MarginsCaption", u"Margins", 0, 30, 70, {fsBold});
    // Each margin takes 110 pixels: 46 for the caption, 50 for the box and 14 of space. The first
    // box starts at 74 + 46 = 120 and the last one ends at 404 + 46 + 50 = 500.
    int left = 74;
    for (auto [name, text, value] : {std::tuple{u"TopCaption", u"Top", MarginTop},
                                     std::tuple{u"LeftCaption", u"Left", MarginLeft},
                                     std::tuple{u"BottomCaption", u"Bottom", MarginBottom},
                                     std::tuple{u"RightCaption", u"Right", MarginRight}}) {
        CaptionLabel(this, Setup, name, text, left, 30, 46);
        Framed(this, Setup, value, left + 46, 30, 50);
        left += 110;
    }

    // The paper and the printer's settings, two columns of captions and values.
    struct TLine {
        const char16_t* Name;
        const char16_t* Text;
        TVekExprVar* Var;
    };
    const TLine first[] = {{u"SourceCaption", u"Source", PaperSource},
                           {u"SizeCaption", u"Size", PaperSize},
                           {u"OrientationCaption", u"Orientation", PrintOrientation},
                           {u"FormNameCaption", u"FormName", PrintFormName},
                           {u"DestinationCaption", u"Destination", PrintDest},
                           {u"TrueTypeCaption", u"TrueTypeOptions", PrintTTOption}};
    // The three columns of this section start at the same height and advance by kRow, so their
    // lines stay level with each other.
    int top = 52;
    for (const TLine& line : first) {
        CaptionLabel(this, Setup, line.Name, line.Text, 0, top, 100, {fsBold});
        ValueLabel(this, Setup, line.Var, 100, top, 150);
        top += kRow;
    }
    // The paper's dimensions beside its size.
    Framed(this, Setup, PaperWidth, 254, 68, 44);
    // The two boxes and this sign use a fixed top of 68 because Size is the second entry of the
    // first column: 52 + 16 = 68. If an entry is inserted above Size, these three have to move
    // down with it.
    CaptionLabel(this, Setup, u"ByCaption", u"X", 300, 68, 14)->SetAlignHorizontal(laCenter);
    Framed(this, Setup, PaperHeight, 316, 68, 44);

    const TLine second[] = {{u"UnitsCaption", u"Units", PrintUnits},
                            {u"DuplexCaption", u"Duplex", PrintDuplex},
                            {u"CopiesCaption", u"Copies", PrintCopies}};
    top = 52;
    for (const TLine& line : second) {
        CaptionLabel(this, Setup, line.Name, line.Text, 380, top, 60, {fsBold});
        ValueLabel(this, Setup, line.Var, 440, top, 110);
        top += kRow;
    }
    // After three lines top stands at 52 + 3 * 16 = 100. The range goes on from there by hand,
    // since it shows two values and a TLine holds one.
    CaptionLabel(this, Setup, u"RangeCaption", u"Range", 380, top, 60, {fsBold});
    ValueLabel(this, Setup, PrintRangeStart, 440, top, 40);
    CaptionLabel(this, Setup, u"ToCaption", u"To", 482, top, 24);
    ValueLabel(this, Setup, PrintRangeEnd, 508, top, 40);

    top = 52;
    for (auto [var, text] : {std::pair{PrintAdjMargins, u"AdjustMargins"}, std::pair{PrintColor, u"Color"},
                             std::pair{PrintCollated, u"CollatedCopies"}, std::pair{PrintDirect, u"DirectPrint"},
                             std::pair{PrintTextComp, u"TextDriverCompatibility"}}) {
        // From 560 the caption begins at 576 and ends at 716, just inside the band's 720 pixels.
        Check(this, Setup, var, text, 560, top);
        top += kRow;
    }

    // The page's data source, and the preview window's settings under a shaded heading.
    Frame(this, Setup, u"DataSourceFrame", 0, 154, 250, 44);
    CaptionLabel(this, Setup, u"DataSourceCaption", u"DataSource", 4, 156, 120, {fsBold});
    ValueLabel(this, Setup, DetailDataSource, 4, 178, 240);

    Frame(this, Setup, u"PreviewFrame", 270, 154, 450, 44);
    // One pixel smaller than the frame on the left, top and right, so that the shading leaves the
    // outline visible.
    TVekTextLabel* preview = CaptionLabel(this, Setup, u"PreviewCaption", u"PreviewSettings", 271, 155, 448, {fsBold});
    preview->SetHeight(14);
    preview->SetAlignHorizontal(laCenter);
    preview->SetTransparent(false);
    preview->SetShade(spLight);
    // Five columns, 89 pixels apart, start at 274, 363, 452, 541 and 630. The last one is 88 wide
    // and ends at 718, within the frame's right edge at 720.
    left = 274;
    for (auto [name, text, value] : {std::tuple{u"FormStyleCaption", u"FormStyle", PreviewFormStyle},
                                     std::tuple{u"ModalCaption", u"ModalPreview", PreviewModal},
                                     std::tuple{u"OwnerCaption", u"PreviewOwner", PreviewOwner},
                                     std::tuple{u"StateCaption", u"WindowState", PreviewState},
                                     std::tuple{u"ZoomCaption", u"Zoom", PreviewZoom}}) {
        TVekTextLabel* caption = CaptionLabel(this, Setup, name, text, left, 169, 88, {fsUnderline});
        // The default height of 16 would be too much here. With 14 each, the heading from 155, the
        // captions from 169 and the values from 183 end at 197, inside the frame that closes at
        // 198.
        caption->SetHeight(14);
        ValueLabel(this, Setup, value, left, 183, 88)->SetHeight(14);
        left += 89;
    }
}

void TKivOverview::MakeBandTree()
{
    // A data band of its own, with one record per band of GP, so the whole tree prints below the
    // page setup before the bands are described one by one. It moves the cursor Spot and leaves
    // BandSpot alone.
    BandList = KivNewBand<TVekSubDataBand>(this, ReportPage, u"BandList", 20, DataLevel, Setup);
    BandList->SetWidth(kBandWidth);
    BandListHeader =
        KivNewBand<TVekDataHeadBand>(this, ReportPage, u"BandListHeader", 20, BandListHeaderLevel, BandList);
    BandListHeader->SetWidth(kBandWidth);
    BandListHeader->SetBorderType(btSingle);
    TVekTextLabel* title = KivNewText(this, BandListHeader, u"BandTreeTitle", u"Band Tree", 4, 0, 300, 20);
    Bold(title, -16, TFontStyles{fsBold, fsItalic});
    BandListFooter =
        KivNewBand<TVekDataFootBand>(this, ReportPage, u"BandListFooter", 16, BandListFooterLevel, BandList);
    BandListFooter->SetWidth(kBandWidth);

    // The tree is drawn by VekCustomLabel1Draw and not taken from a variable. The label is as high
    // as the band, 20 pixels, so that the connector lines of neighbouring rows can meet.
    VekCustomLabel1 = new TVekCustomLabel(this);
    VekCustomLabel1->SetName(u"VekCustomLabel1");
    VekCustomLabel1->SetParent(BandList);
    VekCustomLabel1->SetBounds(16, 0, 700, 20);
}

void TKivOverview::MakeDetail()
{
    // Attached to the detail band but printed above it, and just for bands that are the header of
    // a group, as GroupsPrintWhen decides.
    Groups = KivNewBand<TVekSubBand>(this, ReportPage, u"Groups", 16, DetailBandlevel, DetailBand);
    Groups->SetWidth(kBandWidth);
    Groups->SetAbove(true);
    Groups->SetColor(clAqua);
    // The group's line stays on the page of the record it heads.
    Groups->ReserveSpace()->SetBand(DetailBand);
    CaptionLabel(this, Groups, u"GroupNameCaption", u"Group Name", 4, 0, 90, {fsBold});
    ValueLabel(this, Groups, GroupName, 96, 0, 250);
    CaptionLabel(this, Groups, u"GroupedOnCaption", u"Grouped On", 360, 0, 90, {fsBold});
    ValueLabel(this, Groups, GroupVarName, 452, 0, 260);

    TVekTextLabel* nameCaption = KivNewText(this, DetailBand, u"BandNameCaption", u"Band Name", 4, 2, 100, 18);
    Bold(nameCaption, -12, TFontStyles{fsBold, fsItalic});
    TVekvarlabel* name = KivNewVarLabel(this, DetailBand, u"BandNameLabel", BandName, 106, 2, 300, 18);
    Bold(name, -12, TFontStyles{fsBold, fsItalic});
    // Kept in a member because WireEvents gives it a print condition; on the first printing of a
    // band's heading it stays hidden.
    lblContinued = KivNewText(this, DetailBand, u"lblContinued", u"(Continued)", 410, 2, 100, 18);
    Bold(lblContinued, lblContinued->Font()->Height(), TFontStyles{fsItalic});

    int left = 4;
    for (auto [var, text] : {std::pair{BandVisible, u"Visible"}, std::pair{BandNewPage, u"New Page"},
                             std::pair{BandRepeat, u"Repeat"}, std::pair{BandStretch, u"Stretch"}}) {
        Check(this, DetailBand, var, text, left, 22);
        left += 90;
    }
    // This caption and the value beside it share one print condition, so they appear and vanish
    // together. They are shown just for bands that can have a data source of their own.
    DataSouceCaption = CaptionLabel(this, DetailBand, u"DataSouceCaption", u"DataSouce", 370, 22, 80, {fsBold});
    varlabel11 = KivNewVarLabel(this, DetailBand, u"varlabel11", SubDataSource, 452, 22, 260, kRow);

    CaptionLabel(this, DetailBand, u"HeightCaption", u"Height", 4, 38, 50, {fsBold});
    ValueLabel(this, DetailBand, BandHeight, 56, 38, 60);
    CaptionLabel(this, DetailBand, u"ColorCaption", u"Color", 130, 38, 50, {fsBold});
    ValueLabel(this, DetailBand, BandColor, 182, 38, 120);
    CaptionLabel(this, DetailBand, u"BorderTypeCaption", u"BorderType", 320, 38, 80, {fsBold});
    ValueLabel(this, DetailBand, BandBorder, 402, 38, 120);

    TVekTextLabel* labels = KivNewText(this, DetailBand, u"LabelsCaption", u"Labels", 4, 54, 100, 16);
    Bold(labels, labels->Font()->Height(), TFontStyles{fsBold, fsItalic});
    // The headings take their left edge and width from the table that also places the values in
    // MakeLabelRows, which keeps both aligned. At 70 with a height of 16 they end at 86, inside
    // the band's 88 pixels.
    for (const TColumn& column : kColumns)
        CaptionLabel(this, DetailBand, String(column.Head) + u"Head", column.Head, column.Left, 70, column.Width,
                {fsUnderline});

    DetailBandSub1 = KivNewBand<TVekSubBand>(this, ReportPage, u"DetailBandSub1", 16, DetailBandlevel, DetailBand);
    DetailBandSub1->SetWidth(kBandWidth);
    // The order numbers settle the sequence of the two bands below the detail band: the label
    // count first, then DetailBandSub.
    DetailBandSub1->SetOrder(0);
    DetailBandSub1->SetColor(clYellow);
    CaptionLabel(this, DetailBandSub1, u"LabelCountCaption", u"Label Count", 4, 0, 90, {fsBold});
    CountOf(this, DetailBandSub1, u"LabelCountLabel", TotalLabels, LabelsFooterLevel, 96);
    // Nothing is placed in this band, so it adds 16 pixels of empty space.
    DetailBandSub = KivNewBand<TVekSubBand>(this, ReportPage, u"DetailBandSub", 16, DetailBandlevel, DetailBand);
    DetailBandSub->SetWidth(kBandWidth);
    DetailBandSub->SetOrder(1);

    CaptionLabel(this, ReportFooterBand, u"BandCountCaption", u"Band Count", 4, 0, 90, {fsBold});
    CountOf(this, ReportFooterBand, u"BandCountLabel", TotalBands, nullptr, 96);
}

void TKivOverview::MakeLabelRows()
{
    // Repeats once for every label of the band in Band. The first line holds the ten columns, the
    // second the two lists with the settings that depend on the kind of label.
    Labels = KivNewBand<TVekSubDataBand>(this, ReportPage, u"Labels", 32, Labelslevel, DetailBand);
    Labels->SetWidth(kBandWidth);
    // The band has to grow with its lists, whose number of lines differs from label to label.
    // Keeping it together stops a label's lines from being split between two pages.
    Labels->SetStretch(true);
    Labels->SetBorderType(btSingle);
    Labels->SetKeepTogether(true);
    Labels->SetColor(clWhite);
    // Paired with kColumns by index, so both need ten entries in the same order. The loop below
    // takes its length from kColumns alone.
    TVekExprVar* row[] = {LabelTop, LabelLeft, LabelHeight, LabelWidth, LabelName,
                          LabelColor, LabelFont, LabelBorder, LabelFormat, LabelType};
    for (size_t i = 0; i < std::size(kColumns); ++i)
        ValueLabel(this, Labels, row[i], kColumns[i].Left, 1, kColumns[i].Width);
    PropertyListLabel = KivNewVarLabel(this, Labels, u"PropertyListLabel", PropertyList, 4, 16, 136, kRow);
    Bold(PropertyListLabel, PropertyListLabel->Font()->Height(), TFontStyles{fsBold});
    ValueListLabel = KivNewVarLabel(this, Labels, u"ValueListLabel", ValueList, 142, 16, 576, kRow);
    // Both lists start at the same height and grow downwards. Top alignment keeps the first name
    // level with the first value even if the two labels differ in height.
    for (TVekvarlabel* list : {PropertyListLabel, ValueListLabel}) {
        list->SetWrapText(true);
        list->SetStretch(true);
        list->SetAlignVertical(laTop);
    }
    LabelsFooter = KivNewBand<TVekDataFootBand>(this, ReportPage, u"LabelsFooter", 16, LabelsFooterLevel, Labels);
    LabelsFooter->SetWidth(kBandWidth);
    // Hidden, but it is the band on LabelsFooterLevel, the level that the label count in
    // DetailBandSub1 refers to.
    LabelsFooter->SetVisible(false);
}

// The lambdas capture the form itself, so the form has to outlive any run of its report.
void TKivOverview::WireEvents()
{
    VekReport1->OnBeforePrint = [this](TVekReport* r) { VekReport1BeforePrint(r); };
    ReportPage->OnDataStart = [this](TObject* s) { ReportPageDataStart(s); };
    ReportPage->OnDataSkip = [this](TObject* s) { ReportPageDataSkip(s); };
    ReportPage->OnAfterDataSkip = [this](TVekPage* p) { ReportPageAfterDataSkip(p); };
    Labels->OnDataStart = [this](TObject* s) { LabelsDataStart(s); };
    Labels->OnDataSkip = [this](TObject* s) { LabelsDataSkip(s); };
    Labels->OnAfterDataSkip = [this](TVekSubDataBand* b) { LabelsAfterDataSkip(b); };
    Labels->OnAfterPrint = [this](TVekBand* b) { LabelsAfterPrint(b); };
    BandList->OnDataStart = [this](TObject* s) { BandListDataStart(s); };
    BandList->OnDataSkip = [this](TObject* s) { BandListDataSkip(s); };
    Groups->OnPrintWhen = [this](TVekBand* b, bool& r) { GroupsPrintWhen(b, r); };
    // The page setup and the three bands of the tree share one condition and so stay together on
    // page 1. The casts give the list a single element type, without which it would not compile.
    for (TVekBand* band : {static_cast<TVekBand*>(Setup), static_cast<TVekBand*>(BandList),
                           static_cast<TVekBand*>(BandListHeader), static_cast<TVekBand*>(BandListFooter)})
        band->OnPrintWhen = [this](TVekBand* b, bool& r) { SetupPrintWhen(b, r); };
    DataSouceCaption->LabelPrintWhen = [this](TVekLabel* l, bool& r) { varlabel11LabelPrintWhen(l, r); };
    varlabel11->LabelPrintWhen = [this](TVekLabel* l, bool& r) { varlabel11LabelPrintWhen(l, r); };
    lblContinued->LabelPrintWhen = [this](TVekLabel* l, bool& r) { lblContinuedLabelPrintWhen(l, r); };
    DetailBand->OnAfterPrint = [this](TVekBand* b) { DetailBandAfterPrint(b); };
    VekCustomLabel1->OnDraw = [this](TVekLabel* l, TKivCanvas* c, const TRect& r) { VekCustomLabel1Draw(l, c, r); };
}

// --- The documented page -------------------------------------------------------------------------------

TVekBand* TKivOverview::BandAt(int Index) const
{
    // Returns null for anything outside the list, which callers use as their test for the end:
    // with three bands, 0 to 2 give a band and 3 gives null. The negative check has to come before
    // the cast, which would turn -1 into a huge index.
    const std::vector<TVekBand*>* bands = GP ? GP->Bands() : nullptr;
    if (!bands || Index < 0 || Index >= static_cast<int>(bands->size()))
        return nullptr;
    return (*bands)[static_cast<size_t>(Index)];
}

TVekGroup* TKivOverview::HeaderGroup(TVekBand* B) const
{
    // Searches the groups from the start and returns the first whose header is the given band. The
    // data handlers keep the result in ReportGroup, so the search runs once per band and not for
    // each use.
    if (const std::vector<TVekGroup*>* groups = GP ? GP->Groups() : nullptr)
        for (TVekGroup* group : *groups)
            if (group->Header() == B)
                return group;
    return nullptr;
}

// --- Page data: one record per band ------------------------------------------------------------------------

void TKivOverview::ReportPageDataStart(TObject*)
{
    BandSpot = 0;
    BandCount = GP && GP->Bands() ? static_cast<int>(GP->Bands()->size()) : 0;
    // Set in both directions: a page without bands ends the data at once, and one with bands
    // clears a finished state.
    ReportPage->SetDataIsFinished(BandCount == 0);
    Band = BandAt(0);
    ReportGroup = HeaderGroup(Band);
    // From here on the values belong to the report as a whole, so they are read once at the start
    // and not again for each band. Without GP the texts are empty and the page setup variables are
    // left as they are.
    ReportDesc->SetAsString(GP ? GP->Description() : String());
    ReportOwner->SetAsString(GP ? NameOf(GP->Owner()) : String());
    if (GP)
        GetPageSetupVars(GP->PageSetup());
    // The leading colons are needed: inside the class, KivVersion is the variable, which hides the
    // global function of that name.
    KivVersion->SetAsString(::KivVersion());
    DetailDataSource->SetAsString(NameOr(GP ? GP->DataSource() : nullptr, u"Empty"));
}

void TKivOverview::ReportPageDataSkip(TObject*)
{
    // With three bands the cursor goes to 1, 2 and then 3, where the data ends. Band is not
    // changed at that point and still refers to the last band.
    ++BandSpot;
    if (BandSpot >= BandCount) {
        ReportPage->SetDataIsFinished(true);
        return;
    }
    Band = BandAt(BandSpot);
    ReportGroup = HeaderGroup(Band);
}

void TKivOverview::ReportPageAfterDataSkip(TVekPage*)
{
    if (!Band)
        return;
    // Other kinds of band leave the old text in SubDataSource. That does not show, because
    // varlabel11LabelPrintWhen tests for the same class and hides the label.
    if (auto* subData = dynamic_cast<TVekSubDataBand*>(Band))
        SubDataSource->SetAsString(NameOr(subData->DataSource(), u"Empty"));
    BandName->SetAsString(Band->Name());
    BandStretch->SetAsBoolean(Band->Stretch());
    BandNewPage->SetAsBoolean(Band->NewPage());
    BandRepeat->SetAsBoolean(Band->NewPageRepeat());
    BandVisible->SetAsBoolean(Band->Visible());
    BandHeight->SetAsInteger(Band->Height());
    BandBorder->SetAsString(EnumText(Band, u"BorderType"));
    BandColor->SetAsString(ColorToString(Band->Color()));
    // Without a group GroupVarName keeps its former value, which stays unseen because
    // GroupsPrintWhen suppresses the whole line.
    if (ReportGroup) {
        GroupName->SetAsString(ReportGroup->Name());
        GroupVarName->SetAsString(NameOr(ReportGroup->Variable(), u"Not assigned"));
    } else {
        GroupName->SetAsString(String());
    }
}

void TKivOverview::GetPageSetupVars(TVekPageSetup* PS)
{
    if (!PS)
        return;
    MarginTop->SetAsFloat(PS->TopMargin());
    MarginLeft->SetAsFloat(PS->LeftMargin());
    MarginBottom->SetAsFloat(PS->BottomMargin());
    MarginRight->SetAsFloat(PS->RightMargin());
    PaperHeight->SetAsFloat(PS->Height());
    PaperWidth->SetAsFloat(PS->Width());
    // The texts passed to EnumText are names of published properties and have to match them
    // exactly; a name that is not found leaves the field blank.
    PaperSource->SetAsString(EnumText(PS, u"Source"));
    PaperSize->SetAsString(EnumText(PS, u"Size"));
    PrintDest->SetAsString(EnumText(PS, u"Destination"));
    PrintDuplex->SetAsString(EnumText(PS, u"Duplex"));
    PrintQuality->SetAsString(EnumText(PS, u"PrintQuality"));
    PrintUnits->SetAsString(EnumText(PS, u"Units"));
    PrintTTOption->SetAsString(EnumText(PS, u"TrueTypeOption"));
    PrintOrientation->SetAsString(EnumText(PS, u"Orientation"));
    PrintCopies->SetAsInteger(PS->Copies());
    PrintRangeStart->SetAsInteger(PS->RangeStart());
    PrintRangeEnd->SetAsInteger(PS->RangeEnd());
    PrintTextComp->SetAsBoolean(PS->TextDriverCompatibility());
    PrintAdjMargins->SetAsBoolean(PS->AdjustMargin());
    PrintCollated->SetAsBoolean(PS->CollatedCopies());
    PrintColor->SetAsBoolean(PS->Color());
    PrintDirect->SetAsBoolean(PS->DirectPrinter());
    PrintFormName->SetAsString(PS->FormName());
    // Used without a null check, because EnumText accepts a null object and gives an empty string
    // for it.
    TVekPreviewSettings* preview = PS->PreviewSettings();
    PreviewFormStyle->SetAsString(EnumText(preview, u"FormStyle"));
    PreviewModal->SetAsString(EnumText(preview, u"ModalPreview"));
    PreviewOwner->SetAsString(EnumText(preview, u"PreviewOwner"));
    PreviewState->SetAsString(EnumText(preview, u"WindowState"));
    PreviewZoom->SetAsString(EnumText(preview, u"Zoom"));
}

// --- Labels of the current band: one record per label ----------------------------------------------------------

void TKivOverview::LabelsDataStart(TObject*)
{
    // Runs again for each band, so the cursor starts at that band's first label.
    // ReportPageDataSkip must have moved Band on before this is called.
    LabelSpot = 0;
    const std::vector<TVekLabel*>* labels = Band ? Band->Labels() : nullptr;
    LabelCount = labels ? static_cast<int>(labels->size()) : 0;
    if (LabelCount == 0) {
        // Clearing the pointer makes LabelsAfterDataSkip return early. Otherwise a band without
        // labels would show the last label of the band before it.
        BandLabel = nullptr;
        Labels->SetDataIsFinished(true);
        return;
    }
    BandLabel = (*labels)[0];
}

void TKivOverview::LabelsDataSkip(TObject*)
{
    ++LabelSpot;
    const std::vector<TVekLabel*>* labels = Band ? Band->Labels() : nullptr;
    // The list is fetched again for each record and its present size is checked along with the
    // count taken at the start, so the index below stays in range even if the list has become
    // shorter.
    if (!labels || LabelSpot >= LabelCount || LabelSpot >= static_cast<int>(labels->size())) {
        Labels->SetDataIsFinished(true);
        return;
    }
    BandLabel = (*labels)[static_cast<size_t>(LabelSpot)];
}

String TKivOverview::filld(TVekRootFormat* df) const
{
    if (!df)
        return {};
    // A display format, where there is one, is shown as it stands. Otherwise the text is put
    // together from the float format's name, the width and the digits: a width of 15 and 2 digits
    // make it end in "15 2".
    if (!df->DisplayFormat().empty())
        return df->DisplayFormat();
    return EnumText(df, u"FloatFormat") + u" " + IntToStr(df->Width()) + u" " + IntToStr(df->Digits());
}

void TKivOverview::LabelsAfterDataSkip(TVekSubDataBand*)
{
    TVekLabel* L = BandLabel;
    if (!L)
        return;
    LabelTop->SetAsInteger(L->Top());
    LabelLeft->SetAsInteger(L->Left());
    LabelHeight->SetAsInteger(L->Height());
    LabelWidth->SetAsInteger(L->Width());
    LabelName->SetAsString(L->Name());
    LabelColor->SetAsString(ColorToString(L->Color()));
    // These three are filled in further down for text-like labels alone. Without clearing them
    // first, a shape would show the font, border and format of the label printed before it.
    LabelFont->SetAsString(String());
    LabelBorder->SetAsString(String());
    LabelFormat->SetAsString(String());
    LabelType->SetAsString(L->ClassName());

    // Each pair is a line of both lists, so the names and values print side by side.
    String names, values;
    // Both texts get exactly one line end per call, even when the name is empty. This keeps the
    // lists in step, so new settings should be added through here and not to one list directly.
    auto add = [&](const String& name, const String& value) {
        names += name + u'\r';
        values += value + u'\r';
    };
    auto variable = [&](TVekVar* var) { add(u"Variable", NameOr(var, u"Not assigned")); };
    // Shared by text labels and variable labels; empty settings are left out to keep the lists
    // short. A label with three Lines adds the name "Lines" once and then two empty names, so the
    // second and third text stand below the first.
    auto textSettings = [&](TVekTVLabel* label) {
        if (!label->Caption().empty())
            add(u"Caption", label->Caption());
        if (!label->DataFormat()->DisplayFormat().empty())
            add(u"DisplayFormat", label->DataFormat()->DisplayFormat());
        if (TStrings* lines = label->Lines(); lines && lines->Count() > 0) {
            add(u"Lines", lines->Strings(0));
            for (int i = 1; i < lines->Count(); ++i)
                add(String(), lines->Strings(i));
        }
    };
    // Separate tests and not an else chain: a label gets the pairs of every class it matches, in
    // the order of the tests.
    if (dynamic_cast<TVekShape*>(L))
        add(u"ShapeType", EnumText(L, u"ShapeType"));
    if (dynamic_cast<TVekLine*>(L))
        add(u"LineType", EnumText(L, u"LineType"));
    if (auto* code = dynamic_cast<TVekBarCodeLabel*>(L)) {
        add(u"BarCodeType", EnumText(L, u"BarCodeType"));
        variable(code->Variable());
    }
    if (auto* image = dynamic_cast<TVekImageLabel*>(L))
        variable(image->Variable());
    if (auto* check = dynamic_cast<TVekCheckLabel*>(L)) {
        add(u"CheckStyle", EnumText(L, u"CheckStyle"));
        variable(check->Variable());
    }
    if (auto* var = dynamic_cast<TVekvarlabel*>(L)) {
        textSettings(var);
        // Left out when no variable is set, unlike the kinds above, which print "Not assigned".
        if (var->Variable())
            add(u"Variable", var->Variable()->Name());
    }
    if (auto* text = dynamic_cast<TVekTextLabel*>(L))
        textSettings(text);
    // Kept outside the test because the format, font and border further down need it too.
    auto* total = dynamic_cast<TVekTotalvarLabel*>(L);
    if (total) {
        // When the level is chosen automatically, that word is printed in place of a level name. A
        // level that should be named but is not set leaves the value blank.
        add(u"Level", total->AutoLevel() ? String(u"AutoLevel") : NameOf(total->Level()));
        add(u"Total Variable", NameOr(total->TotalVariable(), u"Undefined"));
        add(u"TotalType", EnumText(L, u"TotalType"));
    }

    // Just these two kinds fill the Format column. A text label leaves it blank, but its display
    // format can still appear in the list through textSettings.
    if (auto* var = dynamic_cast<TVekvarlabel*>(L))
        LabelFormat->SetAsString(filld(var->DataFormat()));
    else if (total)
        LabelFormat->SetAsString(filld(total->DataFormat()));
    if (dynamic_cast<TVekvarlabel*>(L) || dynamic_cast<TVekTextLabel*>(L) || total) {
        LabelFont->SetAsString(L->Font()->Name());
        LabelBorder->SetAsString(EnumText(L, u"BorderType"));
    }
    // Assigned once at the end, when both texts are complete. A label that matches none of the
    // tests gets two empty lists, which also removes those of the label before it.
    PropertyList->SetAsString(names);
    ValueList->SetAsString(values);
}

// --- Print conditions and colours ----------------------------------------------------------------------------

void TKivOverview::SetupPrintWhen(TVekBand*, bool& Result) { Result = vvarPage->AsInteger() == 1; }

// Relies on ReportGroup having been set for the current record by the page's DataStart or DataSkip
// handler.
void TKivOverview::GroupsPrintWhen(TVekBand*, bool& Result) { Result = ReportGroup != nullptr; }

void TKivOverview::varlabel11LabelPrintWhen(TVekLabel*, bool& Result)
{
    // A null Band also gives false here, since a dynamic_cast of a null pointer yields null.
    Result = dynamic_cast<TVekSubDataBand*>(Band) != nullptr;
}

void TKivOverview::lblContinuedLabelPrintWhen(TVekLabel* Sender, bool& Result)
{
    // The question goes to the band that holds the label, so the condition still works if the
    // label is moved to another band.
    TVekBand* band = Sender ? Sender->Band() : nullptr;
    Result = band && band->Continued();
}

// Changes the colour for the next row after one has printed, which gives white, silver, white and
// so on. Any colour other than white turns back to white.
void TKivOverview::LabelsAfterPrint(TVekBand*) { Labels->SetColor(Labels->Color() == clWhite ? kSilver : clWhite); }

// Starts each band's rows with white again. After an odd number of labels, such as one, the colour
// would otherwise be left at silver for the next band.
void TKivOverview::DetailBandAfterPrint(TVekBand*) { Labels->SetColor(clWhite); }

void TKivOverview::VekReport1BeforePrint(TVekReport*) {}

// --- The band tree ---------------------------------------------------------------------------------------------------

void TKivOverview::BandListDataStart(TObject*)
{
    // The tree has a cursor of its own because it runs through all bands while the page's cursor
    // stays on one. BandAt(0) is null for an empty page, which then ends the tree at once.
    Spot = 0;
    BandList->SetDataIsFinished(!BandAt(0));
}

void TKivOverview::BandListDataSkip(TObject*)
{
    // No count is kept here; the first index for which BandAt gives null marks the end.
    ++Spot;
    if (!BandAt(Spot))
        BandList->SetDataIsFinished(true);
}

void TKivOverview::VekCustomLabel1Draw(TVekLabel*, TKivCanvas* Canvas, const TRect& Rect) { DrawBand(Canvas, Rect); }

void TKivOverview::DrawBand(TKivCanvas* Canvas, const TRect& Rect)
{
    // Finding a band at Spot also proves that GP and its list of bands exist, so both can be
    // dereferenced below without a further check. The tree is then built anew for each row drawn.
    TVekBand* B = BandAt(Spot);
    if (!Canvas || !B)
        return;
    // The band manager's tree, drawn the same way: kind colours, depth and connectors.
    const TVekBandTree tree(GP, *GP->Bands());
    Canvas->Font()->SetColor(tree.KindColor(B));
    Canvas->Font()->SetSize(12);
    Canvas->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
    // R is the part of the row meant for the text, moved right by one indent per level of depth.
    // Rect stays whole, because the connectors are measured from the row's own edge.
    TRect R = Rect;
    R.left = Rect.left + kVekBandIndent * tree.Depth(B);
    // The background has to be filled before the connectors are drawn, or it would wipe them out.
    // It covers the whole row, including the indented part on the left.
    Canvas->FillRect(Rect);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(clBlack);
    for (const TVekBandLine& line : tree.Connectors(Spot, Rect)) {
        // The outermost two columns of continuation lines fall left of the row.
        const bool continuation = line.X1 == line.X2 && line.Y1 == Rect.top - 1 && line.Y2 == Rect.bottom + 1;
        // Applies just to vertical lines that run through the full height of the row, from one
        // pixel above to one below. The other connectors, such as those leading to the band's own
        // name, are drawn wherever they lie.
        if (continuation && line.X1 < Rect.left + 2 * kVekBandIndent - 15)
            continue;
        Canvas->MoveTo(line.X1, line.Y1);
        Canvas->LineTo(line.X2, line.Y2);
    }
    // The position passed to TextRect then means the upper left corner of the text, whatever
    // alignment the canvas had before.
    Canvas->SetTextAlign(TA_LEFT | TA_TOP);
    Canvas->TextRect(R, R.left + 2, R.top + 1, B->BandName());
}

// --- The band manager's way in --------------------------------------------------------------------------------------

void KivRunOverReport(TVekPageManager* Manager)
{
    if (!Manager || !Manager->Page())
        return;
    // The holder frees the form when the function is left, also by an exception, so every call
    // builds a new form and no cursor or variable carries over from an earlier overview.
    TKivFreeOnExit<TKivOverview> form(new TKivOverview(Application()));
    // A page of another class gives null here. The handlers allow for that: the band count becomes
    // 0 and the data ends at the start.
    form->GP = dynamic_cast<TVekGrouppage*>(Manager->Page());
    form->Report = Manager->Page()->Report();
    // Comes last, since the handlers use GP as soon as the data starts.
    form->VekReport1->Run();
}

// Stores the function in a pointer through which the overview can be started without knowing this
// form. It has to be called before the pointer is used for that.
void KivOverviewStartup() { VekRunOverviewReport = &KivRunOverReport; }
