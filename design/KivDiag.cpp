/*
 * Examines another report's page and prints what it finds as a report of its own. The form builds
 * that hidden report when constructed; DiagProc points it at the examined one and runs it. There
 * are no detail records: the findings print below the report footer in four sections. Each section
 * is a loop of three handlers: the start handler sets an index, the filter examines the item there
 * and accepts the row if it has stored a text, and the skip handler moves on and ends the loop.
 * Spot is shared by two sections, each resetting it at its start.
 */
#include "design/KivDiag.h"

#include "design/KivReportParts.h"
#include "design/PAGEMAN.h"
#include "output/KivFormParts.h"
#include "output/KivView.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace {

// The findings' texts, spacing and spelling included, are the report's own.
constexpr char16_t kDataSourceLevelDiffers[] =
    u"The DataSources updatelevel is different than the Detail bands updatelevel";
// Goes between the page's or band's name and the next text, as in "The TVekSubDataBand, Sub1, has
// a nil DataSource and one or both of ...". The trailing blank and the missing full stop belong to
// that joining.
constexpr char16_t kNilDataSource[] = u", has a nil ";
constexpr char16_t kEventsNotFilled[] =
    u"DataSource and one or both of the OnDataStart and OnDataSkip events are not filled in.";
constexpr char16_t kNoLabelsToCheck[] = u"There are no labels to check.";
constexpr char16_t kNoLabelsToCheckMisc[] = u"There are no Labels to check.";
// This text and the next two are joined into one memo by blanklabsumGetData, so the leading blanks
// of the later parts separate the sentences.
constexpr char16_t kBlankLabelSummary[] =
    u"The above errors were caused by varlabels having both nil variables and nil Lines properties. The new "
    u"VarLabels have both of these properties, and one of the two should not be nil.";
constexpr char16_t kBlankLabelSummary2[] =
    u"  The new VarLabels can be used to display their Lines property much like The old TextLabels used to, or "
    u"they can also be set to display variables, just like VarLabels used to. Make sure that either the";
constexpr char16_t kBlankLabelSummary3[] =
    u" varlabels get valid variables, or they get a non-nil value for their lines property before they print.";
constexpr char16_t kNoBlankLabels[] = u"All VarLabels Have valid variables. No errors to report.";
constexpr char16_t kMiscSummary[] =
    u"The above errors effect the appearance of your report, and should probably be fixed.";
constexpr char16_t kNoMiscErrors[] = u"No miscellaneous errors to report.";
constexpr char16_t kUpdateFooterText[] =
    u"The above errors were caused by variables not having the same updatelevel as the bands on which they were "
    u"used.  This may be intentional, but generally this indicates an error. ";

// A letter page is 8.5 inches wide; less half an inch on both sides that leaves 7.5, and 7.5 * 96
// = 720.
constexpr int kBandWidth = 720;  // the printable width of a letter page at 96 pixels per inch
// The widest finding label is 641 pixels, so it ends at 681, inside the band.
constexpr int kFindingLeft = 40;

// A label may have no band and a page no owner; the texts then carry an empty name.
String NameOf(const TComponent* c) { return c ? c->Name() : String(); }

// Null stands for both a missing band and a band without a level, and UpdateLevelFinding treats
// the two alike.
TVekLevel* LevelOf(TVekBand* b) { return b ? b->Updatelevel() : nullptr; }

// The variable a label of one of the variable-showing kinds shows.
TVekVar* ShownVariable(TVekLabel* L)
{
    if (auto* v = dynamic_cast<TVekvarlabel*>(L))
        return v->Variable();
    if (auto* c = dynamic_cast<TVekCheckLabel*>(L))
        return c->Variable();
    if (auto* b = dynamic_cast<TVekBarCodeLabel*>(L))
        return b->Variable();
    if (auto* i = dynamic_cast<TVekImageLabel*>(L))
        return i->Variable();
    return nullptr;
}

// ShownVariable answers null both for a label of another kind and for one whose variable is not
// set. This test tells the two apart and must list the same four kinds.
bool ShowsVariable(TVekLabel* L)
{
    return dynamic_cast<TVekvarlabel*>(L) || dynamic_cast<TVekCheckLabel*>(L) ||
           dynamic_cast<TVekBarCodeLabel*>(L) || dynamic_cast<TVekImageLabel*>(L);
}

// A missing list and an empty one count the same.
bool HasLines(TVekTVLabel* L) { return L->Lines() && L->Lines()->Count() > 0; }

// A picture object alone is not enough: it may hold no graphic, or a graphic that is empty, and
// both count as no picture.
bool HasPicture(TVekImageLabel* L)
{
    TPicture* picture = L->Picture();
    return picture && picture->Graphic() && !picture->Graphic()->Empty();
}

// The update-level finding for L, empty when there is none.
String UpdateLevelFinding(TVekLabel* L)
{
    TVekBand* B = L->Band();
    if (ShowsVariable(L)) {
        TVekVar* V = ShownVariable(L);
        // A label without a variable is left to the blank-label check. Date, time and page
        // variables may sit on a level other than their band's without being reported.
        if (!V || dynamic_cast<TVekDateTimeVar*>(V) || dynamic_cast<TVekPageVar*>(V))
            return {};
        // A band without a level of its own has no header level: its labels are checked.
        TVekLevel* bandLevel = LevelOf(B);
        // Labels on a header level pass whatever level their variable has. If the band has no
        // level, a variable passes just when it has none either; one with a level is reported.
        if (V->UpdateLevel() == bandLevel || (bandLevel && bandLevel->IsHeader()))
            return {};
        return L->Name() + u"'s variable, " + V->Name() + u", has a different UpdateLevel than " + L->Name() +
               u"'s parent, " + NameOf(B);
    }
    if (auto* total = dynamic_cast<TVekTotalvarLabel*>(L)) {
        // A total is held against the variable it adds up, not against the band it prints on. A
        // label without a total, or a total without a variable, gives no finding here.
        TVekTotalvar* T = total->TotalVariable();
        TVekVar* V = T ? T->Variable() : nullptr;
        if (!V || V->UpdateLevel() == T->UpdateLevel())
            return {};
        return L->Name() + u"'s TotalVariable, " + T->Name() + u", has a different UpdateLevel than " + L->Name() +
               u"'s TotalVariable 's variable's UpdateLevel. " + L->Name() + u"'s TotalVariable's variable is " +
               V->Name();
    }
    return {};
}

// Variable, caption and lines give eight combinations. The three with exactly one of them set are
// in order and give an empty text; the other five match one test each, so the order of the tests
// does not matter. The messages also tell the precedence: a variable hides caption and lines, and
// a caption hides lines.
String VarLabelFinding(TVekvarlabel* L)
{
    const bool var = L->Variable() != nullptr;
    const bool caption = !L->Caption().empty();
    const bool lines = HasLines(L);
    const String& n = L->Name();
    if (!var && !caption && !lines)
        return n + u" has no variable, its lines property is nil, and its" + u" caption is blank. ";
    if (!var && caption && lines)
        return n + u" has its caption and its Lines property set. The" + u" Lines property will not be displayed.";
    if (var && lines && !caption)
        return n + u" has its lines property and its variable set." + u" The Lines property will not be displayed.";
    if (var && caption && !lines)
        return n + u" has its variable and its caption set." + u" The caption property will not be displayed. ";
    if (var && caption && lines)
        return n + u" has its variable, its caption, and its Lines properties set." +
               u" The caption and Lines properties will not be displayed. ";
    return {};
}

// The blank-label finding for L, empty when there is none.
String BlankLabelFinding(TVekLabel* L)
{
    // A label gets at most one finding here. Kinds that match none of the casts, such as plain
    // text labels, are never called blank.
    if (auto* v = dynamic_cast<TVekvarlabel*>(L))
        return VarLabelFinding(v);
    if (auto* c = dynamic_cast<TVekCheckLabel*>(L))
        return c->Variable() ? String() : u"The TVekCheckLabel " + L->Name() + u" has no variable";
    if (auto* b = dynamic_cast<TVekBarCodeLabel*>(L))
        return b->Variable() ? String() : u"The TVekBarCodeLabel " + L->Name() + u" has no variable";
    // An image label can do without a variable as long as it holds a picture of its own.
    if (auto* i = dynamic_cast<TVekImageLabel*>(L))
        return i->Variable() || HasPicture(i) ? String()
                                              : u"The TVekImageLabel " + L->Name() +
                                                    u" has no variable or picture filled in.";
    if (auto* t = dynamic_cast<TVekTotalvarLabel*>(L))
        return t->TotalVariable() ? String() : L->Name() + u" has no variable";
    return {};
}

// Every miscellaneous finding for L with band B, in the order of the checks.
String MiscFindings(TVekLabel* L, TVekBand* B)
{
    // The checks add to one text instead of stopping at the first hit, so a label may collect
    // several findings. A stretching label without wrapping in a fixed band, for example, gets the
    // first and the third.
    const String& n = L->Name();
    String text;
    // A label without a band skips this check, since there is no band height to compare with.
    if (L->Stretch() && B && !B->Stretch()) {
        text += u"The label " + n + u" has its Stretch property " +
                u" set to True, but the Stretch property of its band is false.  ";
        text += u" This may be intentional, but be sure that if " + n + u" needs to stretch, that " + B->Name() +
                u" is tall enough to allow" + u" it to grow as tall as it needs to be.";
    }
    // This check and the next exclude each other: they cover wrapping without stretching and
    // stretching without wrapping. With both on or both off neither has anything to say.
    if (L->WrapText() && !L->Stretch()) {
        text += u"The label " + n + u" has its Stretch property " +
                u" set to false, but its WrapText property is set to True. This means that ";
        text += n + u" will wrap text to a new line if necessary, " +
                u"but it will not grow in height in order to do so. You may have done this ";
        text += u"intentionally, but be careful to make sure that either" + n +
                u"'s height is big enough to accomodate any possible caption ";
        text += u"it may get, or its Stretch property gets set to True.";
    }
    if (L->Stretch() && !L->WrapText()) {
        text += u"The label " + n + u" has its Stretch property" +
                u" set to true, but its WrapText property is set to false. This means that ";
        text += n + u" will grow in height if necessary, but it will not wrap text" +
                u", so it probably won't have a chance to grow in height. This probably is not";
        text += u" the result you planned on. If you want the label to wrap text when necessary, set Stretch to true, "
                u"and WrapText to true.";
    }
    // The colour check below covers these kinds; image labels and shapes stay out of it.
    const bool textKind =
        dynamic_cast<TVekTVLabel*>(L) || dynamic_cast<TVekCheckLabel*>(L) || dynamic_cast<TVekBarCodeLabel*>(L);
    // White is taken as the default colour, so any other colour on a label that is still
    // transparent is reported.
    if (textKind && L->Color() != clWhite && L->Transparent()) {
        text += u"You have changed the color of " + n +
                u" from its default, but you have left its transparent property to True.  ";
        text += u"Transparent must be set to false in order to change the color of a label, otherwise the label will "
                u"be the same color as whatever is underneath it.";
    }
    if (auto* v = dynamic_cast<TVekvarlabel*>(L)) {
        TVekVar* V = v->Variable();
        // A memo needs wrapping and stretching together, so one of them missing is enough. Such a
        // label may already have a finding from the two checks above, and this one is added to it.
        if (V && V->ExpectedDataType() == dtypeMemo && !(L->WrapText() && L->Stretch())) {
            text += n + u"'s variable, " + V->Name();
            text += u" is of type dTypeMemo, but " + n + u" has its WrapText or Stretch property set to false.";
            text += u" Both of these properties should probably be set to true. Otherwise, the label will not wrap or "
                    u"move text down to the ";
            text += u" next line when text goes beyond the end of the label.";
        }
    }
    return text;
}

// Memo text as the memo variables keep it: the UTF-16 byte-order mark and the text.
void SetMemoText(TVekVar* Var, StringView Text)
{
    // The text goes through a stream because a memo variable takes its value as one. Two bytes of
    // mark come first and then two for each UTF-16 unit, so "Hi" makes 2 + 2 * 2 = 6 bytes, and an
    // empty text still leaves the mark.
    TMemoryStream stream;
    const uint8_t bom[2] = {0xFF, 0xFE};
    stream.WriteBuffer(bom, 2);
    for (char16_t unit : Text)
        stream.WriteUInt16(static_cast<uint16_t>(unit));
    // Writing leaves the position at the end, so it is set back for the variable to read from the
    // mark onwards.
    stream.SetPosition(0);
    Var->SetAsStream(stream);
}

// Finding texts differ greatly in length, so the label wraps within its width and grows in height,
// the same pair of settings MiscFindings asks for. The band it sits on has to stretch too, which
// the row and footer bands made in MakeSections do.
TVekvarlabel* FindingLabel(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Width)
{
    TVekvarlabel* label = KivNewVarLabel(Owner, Band, Name, Var, kFindingLeft, 2, Width, 16);
    KivLabelFont(label, -12, {}, clBlack, u"Arial");
    label->SetWrapText(true);
    label->SetStretch(true);
    label->SetWrapHeightPercent(95);
    return label;
}

// A section heading: navy text in a white framed box on a black shadow.
void Heading(TComponent* Owner, TVekBand* Band, const String& Name, const String& Caption)
{
    // The shadow has the label's size, set off by 3 pixels to the right and down. It is created
    // first so that the label lies on top of it.
    auto* shadow = new TVekShape(Owner);
    shadow->SetName(Name + u"Shadow");
    shadow->SetParent(Band);
    shadow->SetBounds(23, 6, 170, 19);
    shadow->SetShapeType(vstRectangle);
    shadow->Brush()->SetColor(clBlack);
    TVekTextLabel* label = KivNewText(Owner, Band, Name, Caption, 20, 3, 170, 19);
    KivLabelFont(label, -13, TFontStyles{fsBold, fsItalic}, clNavy, u"Arial");
    // An opaque background is needed for the white to show; a transparent label would let the
    // black shadow through behind the navy text.
    label->SetTransparent(false);
    label->SetColor(clWhite);
    label->SetBorderType(btSingle);
    label->SetAlignVertical(laCenterVert);
}

void FootLine(TComponent* Owner, TVekBand* Band, const String& Name)
{
    auto* line = new TVekLine(Owner);
    line->SetName(Name);
    line->SetParent(Band);
    line->SetBounds(kFindingLeft, 1, 641, 3);
    line->SetLineType(ltHorizontal);
}

// Sets all three values of the band's reserved space in one call. Of may be null, as for the Misc
// rows.
void Reserve(TVekBand* Band, TVekBand* Of, int Count, int Space)
{
    Band->ReserveSpace()->SetBand(Of);
    Band->ReserveSpace()->SetBandCount(Count);
    Band->ReserveSpace()->SetSpace(Space);
}

}  // namespace

TClass TKivDiagForm::StaticClass() { return DefineClass<TKivDiagForm, TForm>(u"TKivDiagForm"); }

TKivDiagForm::TKivDiagForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"KivDiagForm");
    VekReport1 = KivNewHiddenReport(this);
    VekReport1->SetSuppressStatus(false);

    ReportPage = KivNewLetterPage(this, VekReport1);
    TVekPageSetup* setup = ReportPage->PageSetup();
    setup->SetWidth(8.5);
    setup->SetHeight(11);
    setup->SetPrintQuality(pqHigh);
    ReportPage->SetBorderType(btNone);
    ReportPage->SetClipLabels(false);
    ReportPage->SetCloseDataSet(false);
    ReportPage->SetDataRange(drAllRecords);
    ReportPage->OnDataStart = [this](TObject* s) { ReportPageDataStart(s); };

    // The order matters: MakeSections hangs its bands on ReportFooterBand and takes levels from it
    // and from DetailBand, which MakeHeader creates.
    MakeHeader();
    MakeSections();
}

TKivDiagForm::~TKivDiagForm() = default;

void TKivDiagForm::MakeHeader()
{
    // Makes a main band together with its level, named after it, as "DetailBandlevel" for
    // DetailBand. The flag marks the level as a header level.
    auto mainBand = [this](const char16_t* name, const char16_t* bandName, int height, bool header) {
        TVekLevel* level = KivNewLevel(this, ReportPage, String(name) + u"level", header);
        auto* band = KivNewBand<TVekBand>(this, ReportPage, name, height, level, nullptr, bandName);
        band->SetWidth(kBandWidth);
        return band;
    };
    ReportHeaderBand = mainBand(u"ReportHeaderBand", u"Report Header", 5, true);
    // This band and the hidden detail band never show, but their levels are in use: the date
    // variable follows this one and most of the expression variables follow the detail's.
    ReportHeaderBand->SetVisible(false);
    PageHeaderBand = mainBand(u"PageHeaderBand", u"Page Header", 80, true);
    PageHeaderBand->SetBorderType(btUnderLine);
    DetailBand = mainBand(u"DetailBand", u"Detail", 20, false);
    DetailBand->SetVisible(false);
    PageFooterBand = mainBand(u"PageFooterBand", u"Page Footer", 20, false);
    PageFooterBand->SetVisible(false);
    ReportFooterBand = mainBand(u"ReportFooterBand", u"Report Footer", 20, false);
    ReportPage->SetHead(ReportHeaderBand);
    ReportPage->SetPageHead(PageHeaderBand);
    ReportPage->SetDetail(DetailBand);
    ReportPage->SetPageFoot(PageFooterBand);
    ReportPage->SetFoot(ReportFooterBand);

    TVekLevel* detail = DetailBand->Updatelevel();
    vvarDateTime = new TVekDateTimeVar(this);
    vvarDateTime->SetName(u"vvarDateTime");
    vvarDateTime->SetParent(ReportPage);
    // The date and time follow the report header and the page number follows the page header, so
    // one goes with the run and the other with each page.
    vvarDateTime->SetUpdateLevel(ReportHeaderBand->Updatelevel());
    vvarPage = new TVekPageVar(this);
    vvarPage->SetName(u"vvarPage");
    vvarPage->SetParent(ReportPage);
    vvarPage->SetUpdateLevel(PageHeaderBand->Updatelevel());
    // These two have no handler; ReportPageDataStart stores their values when the run begins.
    KivVersion = KivNewExprVar(this, ReportPage, u"KivVersion", dtypeMemo, detail);
    ReportOwner = KivNewExprVar(this, ReportPage, u"ReportOwner", dtypeString, detail);

    // The logo: a red rounded frame with the library's name turned in it.
    auto* frame = new TVekShape(this);
    frame->SetName(u"LogoFrame");
    frame->SetParent(PageHeaderBand);
    frame->SetBounds(4, 6, 84, 64);
    frame->SetShapeType(vstRoundRect);
    frame->Pen()->SetColor(clRed);
    frame->Pen()->SetWidth(2);
    TVekTextLabel* kiv = KivNewText(this, PageHeaderBand, u"LogoKiv", u"KIV", 14, 8, 60, 30);
    KivLabelFont(kiv, -22, TFontStyles{fsBold}, clRed, u"Arial");
    kiv->SetRotateFont(10);
    TVekTextLabel* reporter = KivNewText(this, PageHeaderBand, u"LogoReporter", u"Reporter", 12, 40, 74, 24);
    KivLabelFont(reporter, -14, TFontStyles{fsBold, fsItalic}, clRed, u"Arial");
    reporter->SetRotateFont(10);

    TVekTextLabel* title = KivNewText(this, PageHeaderBand, u"TitleLabel", u"Diagnostic Report", 200, 4, 320, 24);
    KivLabelFont(title, -16, TFontStyles{fsBold, fsItalic}, clBlack, u"Arial");
    title->SetAlignHorizontal(laCenter);
    KivNewText(this, PageHeaderBand, u"VersionCaption", u"Kiv Version:    ", 110, 34, 90, 16);
    KivNewVarLabel(this, PageHeaderBand, u"VersionLabel", KivVersion, 200, 34, 100, 16);
    TVekTextLabel* form = KivNewText(this, PageHeaderBand, u"FormCaption", u"Form:", 110, 54, 40, 16);
    // Passes the label's present height back in, so that only style, colour and face are set anew.
    KivLabelFont(form, form->Font()->Height(), TFontStyles{fsBold}, clBlack);
    KivNewVarLabel(this, PageHeaderBand, u"FormLabel", ReportOwner, 150, 54, 300, 16);
    KivNewText(this, PageHeaderBand, u"PageCaption", u"Page", 560, 8, 40, 16);
    KivNewVarLabel(this, PageHeaderBand, u"PageLabel", vvarPage, 600, 8, 60, 16);
    TVekvarlabel* date = KivNewVarLabel(this, PageHeaderBand, u"DateLabel", vvarDateTime, 520, 34, 200, 16);
    date->SetAlignHorizontal(laRight);
    TVekvarlabel* time = KivNewVarLabel(this, PageHeaderBand, u"TimeLabel", vvarDateTime, 520, 54, 200, 16);
    time->SetAlignHorizontal(laRight);
    // Both labels show the same variable; this format alone makes the second one print the time.
    time->DataFormat()->SetDisplayFormat(u"hh:mm:ss");
}

void TKivDiagForm::MakeSections()
{
    TVekLevel* detail = DetailBand->Updatelevel();
    TVekLevel* footLevel = ReportFooterBand->Updatelevel();

    // A titled part of the report footer. All three share the footer's own level and are told
    // apart by their order, 0 to 2, which puts the severe problems first. The sections are then
    // hung below one of these parts.
    auto part = [&](const char16_t* name, const char16_t* bandName, int order, const char16_t* caption) {
        auto* band = KivNewBand<TVekSubBand>(this, ReportPage, name, 27, footLevel, ReportFooterBand, bandName);
        band->SetWidth(kBandWidth);
        band->SetOrder(order);
        band->SetBorderType(btSingle);
        band->SetShade(spMedDark);
        TVekTextLabel* label = KivNewText(this, band, String(name) + u"Caption", caption, 0, 3, kBandWidth, 22);
        KivLabelFont(label, -19, TFontStyles{fsBold}, clBlack, u"Arial");
        label->SetAlignHorizontal(laCenter);
        return band;
    };
    subsevere = part(u"subsevere", u"subsevere", 0, u"Severe Problems");
    ReportFooterBandSub1 = part(u"ReportFooterBandSub1", u"subpossible", 1, u"Possible Errors");
    ReportFooterBandSub2 = part(u"ReportFooterBandSub2", u"subwarnings", 2, u"Suggestions and Hints");

    // A section: its rows, one per finding, stretching to the finding's text,
    // and the heading printed above the first.
    auto rows = [&](const char16_t* name, TVekBand* main, int order) {
        TVekLevel* level = KivNewLevel(this, ReportPage, String(name) + u"level");
        auto* band = KivNewBand<TVekSubDataBand>(this, ReportPage, name, 20, level, main);
        band->SetWidth(kBandWidth);
        // The order counts within one part: below subsevere the data source rows have 0 and the
        // update-level rows 1.
        band->SetOrder(order);
        band->SetStretch(true);
        return band;
    };
    auto head = [&](const char16_t* name, TVekSubDataBand* of, const String& caption) {
        TVekLevel* level = KivNewLevel(this, ReportPage, String(name) + u"level", true);
        auto* band = KivNewBand<TVekDataHeadBand>(this, ReportPage, name, 28, level, of);
        band->SetWidth(kBandWidth);
        Heading(this, band, String(name) + u"Caption", caption);
        return band;
    };
    auto foot = [&](const char16_t* name, TVekSubDataBand* of) {
        TVekLevel* level = KivNewLevel(this, ReportPage, String(name) + u"level");
        auto* band = KivNewBand<TVekDataFootBand>(this, ReportPage, name, 24, level, of);
        // Stretches because the explanations under the line wrap over several lines, far more than
        // the 24 pixels given here.
        band->SetWidth(kBandWidth);
        band->SetStretch(true);
        FootLine(this, band, String(name) + u"Line");
        return band;
    };

    // None of these five asks for its value through an event. The handlers further down store a
    // text in them, a filter always before it accepts the row that shows it.
    UpdateVar = KivNewExprVar(this, ReportPage, u"UpdateVar", dtypeString, detail);
    BlankVar = KivNewExprVar(this, ReportPage, u"BlankVar", dtypeString, detail);
    BlanklabVar = KivNewExprVar(this, ReportPage, u"BlanklabVar", dtypeString, detail);
    MiscSumVar = KivNewExprVar(this, ReportPage, u"MiscSumVar", dtypeString, detail);
    MiscVar = KivNewExprVar(this, ReportPage, u"MiscVar", dtypeMemo, detail);

    // Despite its name this section lists data source findings; labels with nothing to show are in
    // BlankLabels.
    Blank = rows(u"Blank", subsevere, 0);
    BlankLabel = FindingLabel(this, Blank, u"BlankLabel", BlankVar, 625);
    BlankHeader = head(u"BlankHeader", Blank, u" DataSource Errors");

    Update = rows(u"Update", subsevere, 1);
    UpdateLabel = FindingLabel(this, Update, u"UpdateLabel", UpdateVar, 641);
    UpdateHeader = head(u"UpdateHeader", Update, u" UpdateLevel Errors");
    UpdateFooter = foot(u"UpdateFooter", Update);
    TVekTextLabel* explain = KivNewText(this, UpdateFooter, u"UpdateFooterText", String(kUpdateFooterText),
                                        kFindingLeft, 6, 641, 16);
    KivLabelFont(explain, -12, {}, clBlack, u"Arial");
    explain->SetWrapText(true);
    explain->SetStretch(true);

    BlankLabels = rows(u"BlankLabels", ReportFooterBandSub1, 0);
    BlanklabLabel = FindingLabel(this, BlankLabels, u"BlanklabLabel", BlanklabVar, 641);
    BlankLabelsHeader = head(u"BlankLabelsHeader", BlankLabels, u" Blank Label Errors");
    Reserve(BlankLabelsHeader, BlankLabels, 2, 0);
    BlankLabelsFooter = foot(u"BlankLabelsFooter", BlankLabels);
    Reserve(BlankLabelsFooter, BlankLabelsFooter, 2, 0);
    // Gets its text through an event and not in advance, since which summary applies depends on
    // what the rows above have turned up.
    blanklabsum = KivNewExprVar(this, ReportPage, u"blanklabsum", dtypeMemo, BlankLabels->Updatelevel());
    blanklabsum->OnGetData = [this](TVekVar* v) { blanklabsumGetData(v); };
    blanklabsumLabel = FindingLabel(this, BlankLabelsFooter, u"blanklabsumLabel", blanklabsum, 641);
    // FindingLabel puts a label at 2, which would run into the line across the footer from 1 to 4;
    // at 6 it is clear of it.
    blanklabsumLabel->SetTop(6);

    Misc = rows(u"Misc", ReportFooterBandSub2, 0);
    Reserve(Misc, nullptr, 1, 3);
    MiscLabel = FindingLabel(this, Misc, u"MiscLabel", MiscVar, 641);
    MiscHeader = head(u"MiscHeader", Misc, u"  Misc Errors");
    Reserve(MiscHeader, Misc, 2, 5);
    MiscFooter = foot(u"MiscFooter", Misc);
    Reserve(MiscFooter, MiscFooter, 2, 0);
    MiscSumLabel = FindingLabel(this, MiscFooter, u"MiscSumLabel", MiscSumVar, 641);
    MiscSumLabel->SetTop(6);
    Reserve(ReportFooterBandSub2, Misc, 4, 0);

    // Each section needs its three handlers together: without the skip handler the index would
    // never move and the rows would never end. The handlers hold the form's pointer, which is
    // sound because the form owns the bands.
    Update->OnDataStart = [this](TObject* s) { UpdateDataStart(s); };
    Update->OnDataSkip = [this](TObject* s) { UpdateDataSkip(s); };
    Update->OnDataFilter = [this](TObject* s, bool& r) { UpdateDataFilter(s, r); };
    Blank->OnDataStart = [this](TObject* s) { BlankDataStart(s); };
    Blank->OnDataSkip = [this](TObject* s) { BlankDataSkip(s); };
    Blank->OnDataFilter = [this](TObject* s, bool& r) { BlankDataFilter(s, r); };
    BlankLabels->OnDataStart = [this](TObject* s) { BlankLabelsDataStart(s); };
    BlankLabels->OnDataSkip = [this](TObject* s) { BlankLabelsDataSkip(s); };
    BlankLabels->OnDataFilter = [this](TObject* s, bool& r) { BlankLabelsDataFilter(s, r); };
    Misc->OnDataStart = [this](TObject* s) { MiscDataStart(s); };
    Misc->OnDataSkip = [this](TObject* s) { MiscDataSkip(s); };
    Misc->OnDataFilter = [this](TObject* s, bool& r) { MiscDataFilter(s, r); };
}

// --- The examined page ------------------------------------------------------------------------------

int TKivDiagForm::LabelCount() const
{
    // With no page or no label list the count is 0, so the sections that go by labels have nothing
    // to examine.
    const std::vector<TVekLabel*>* labels = RPage ? RPage->Labels() : nullptr;
    return labels ? static_cast<int>(labels->size()) : 0;
}

TVekLabel* TKivDiagForm::LabelAt(int Index) const
{
    // An index out of range answers null instead of failing, and callers test for it. Past this
    // line the page and its list are known to exist, since LabelCount answers 0 without them.
    if (Index < 0 || Index >= LabelCount())
        return nullptr;
    return (*RPage->Labels())[static_cast<size_t>(Index)];
}

bool TKivDiagForm::EventFilled(TObject* Instance, const char16_t* Event) const
{
    // An event counts as filled when a non-empty handler text comes back for it. PageDesigner
    // takes part in the lookup, so it has to be set before the run starts.
    return !KivGetMethodValue(Instance, Event, PageDesigner).empty();
}

// Finds the page's guide for a data source, or null if the page lists none; the caller then has no
// level to compare and reports nothing.
TVekDSGuide* TKivDiagForm::GetDSG(TDataSource* DataSource) const
{
    const std::vector<TVekDSGuide*>* guides = RPage ? RPage->DataSourceList() : nullptr;
    if (!guides)
        return nullptr;
    for (TVekDSGuide* guide : *guides)
        if (guide->DataSource() == DataSource)
            return guide;
    return nullptr;
}

// --- Running ------------------------------------------------------------------------------------------

void TKivDiagForm::DiagProc(TVekReport* AReport)
{
    // The handlers read these members during Run, so they are set first.
    Report = AReport;
    // A page of another class gives null, just as a missing report does. The diagnostic report is
    // still printed, with an empty form name and no findings.
    RPage = AReport ? dynamic_cast<TVekGrouppage*>(AReport->Page()) : nullptr;
    MiscError = false;
    VekReport1->Run();
}

void TKivDiagForm::ReportPageDataStart(TObject*)
{
    // The member variable has the same name as the function and hides it here, hence the leading
    // colons.
    KivVersion->SetAsString(::KivVersion());
    TComponent* owner = RPage ? RPage->Owner() : nullptr;
    ReportOwner->SetAsString(NameOf(owner));
    // No detail record: the run goes straight to the report footer and its sections.
    ReportPage->SetDataIsFinished(true);
}

// --- Update levels ------------------------------------------------------------------------------------------

void TKivDiagForm::UpdateDataStart(TObject*)
{
    // The step at -1 stands for the page's own data source and the steps from 0 for its labels.
    // With three labels the filter sees -1, 0, 1 and 2, and the skip to 3 ends the section.
    Spot = -1;
    if (LabelCount() == 0)
        Update->SetDataIsFinished(true);
}

void TKivDiagForm::UpdateDataSkip(TObject*)
{
    ++Spot;
    if (Spot >= LabelCount())
        Update->SetDataIsFinished(true);
}

void TKivDiagForm::UpdateDataFilter(TObject*, bool& Result)
{
    String finding;
    if (Spot == -1) {
        // A page without a data source, or with one missing from its list, has no guide and passes
        // this step.
        DSG = RPage ? GetDSG(RPage->DataSource()) : nullptr;
        if (DSG) {
            TVekLevel* detailLevel = LevelOf(RPage->Detail());
            // A guide without a level of its own updates on the detail level.
            TVekLevel* guideLevel = DSG->UpdateLevel() ? DSG->UpdateLevel() : detailLevel;
            // Falling back on the detail level makes a guide without a level equal to it, so just
            // a guide that names another level is reported.
            if (guideLevel != detailLevel)
                finding = String(kDataSourceLevelDiffers);
        }
    } else if (TVekLabel* L = LabelAt(Spot)) {
        finding = UpdateLevelFinding(L);
    }
    // Leaving Result as it came keeps the item from printing, so items without a finding take up
    // no line.
    if (finding.empty())
        return;
    UpdateVar->SetAsString(finding);
    Result = true;
}

// --- Data sources ---------------------------------------------------------------------------------------------

void TKivDiagForm::BlankDataStart(TObject*)
{
    // As with the update levels, -1 stands for the page itself; from 0 on Spot counts the page's
    // sub-data bands and not its labels.
    Spot = -1;
    // Cleared even for a page with no sub-data bands, since the page itself is still to be
    // examined at step -1.
    Blank->SetDataIsFinished(false);
}

void TKivDiagForm::BlankDataSkip(TObject*)
{
    ++Spot;
    const std::vector<TVekBand*>* bands = RPage ? RPage->SubDataBands() : nullptr;
    // A page with two bands is examined at -1, 0 and 1, and the skip to 2 ends the section.
    // Without a band list the first skip already does.
    if (!bands || Spot >= static_cast<int>(bands->size()))
        Blank->SetDataIsFinished(true);
}

void TKivDiagForm::BlankDataFilter(TObject*, bool& Result)
{
    if (!RPage)
        return;
    String finding;
    if (Spot == -1) {
        // A page can be fed by a data source or by its own events, and the events count only as a
        // pair: with OnDataStart filled and OnDataSkip empty the page is still reported.
        if (!RPage->DataSource() && !(EventFilled(RPage, u"OnDataSkip") && EventFilled(RPage, u"OnDataStart")))
            finding = u"The TVekGroupPage, " + RPage->Name() + kNilDataSource + kEventsNotFilled;
    } else if (const std::vector<TVekBand*>* bands = RPage->SubDataBands();
               bands && Spot < static_cast<int>(bands->size())) {
        // An entry that is not a TVekSubDataBand turns into null here and is passed over. The rest
        // follow the same rule as the page.
        auto* S = dynamic_cast<TVekSubDataBand*>((*bands)[static_cast<size_t>(Spot)]);
        if (S && !S->DataSource() && !(EventFilled(S, u"OnDataSkip") && EventFilled(S, u"OnDataStart")))
            finding = u"The TVekSubDataBand, " + S->Name() + kNilDataSource + kEventsNotFilled;
    }
    if (finding.empty())
        return;
    BlankVar->SetAsString(finding);
    Result = true;
}

// --- Blank labels ------------------------------------------------------------------------------------------------

void TKivDiagForm::BlankLabelsDataStart(TObject*)
{
    // Starts at 0, not -1: this section has labels to examine and no step for the page.
    bl = 0;
    if (LabelCount() == 0) {
        BlankLabels->SetDataIsFinished(true);
        blanklabsum->SetAsString(String(kNoLabelsToCheck));
    }
}

void TKivDiagForm::BlankLabelsDataSkip(TObject*)
{
    ++bl;
    if (bl >= LabelCount())
        BlankLabels->SetDataIsFinished(true);
}

void TKivDiagForm::BlankLabelsDataFilter(TObject*, bool& Result)
{
    TVekLabel* L = LabelAt(bl);
    const String finding = L ? BlankLabelFinding(L) : String();
    if (finding.empty())
        return;
    // Stays set for the rest of the run, so one blank label among many is enough to choose the
    // summary that blanklabsumGetData puts in the footer.
    BlankLabError = true;
    BlanklabVar->SetAsString(finding);
    Result = true;
}

void TKivDiagForm::blanklabsumGetData(TVekVar* oVar)
{
    if (BlankLabError)
        SetMemoText(oVar, String(kBlankLabelSummary) + kBlankLabelSummary2 + kBlankLabelSummary3);
    else
        SetMemoText(oVar, kNoBlankLabels);
}

// --- Miscellaneous ----------------------------------------------------------------------------------------------

void TKivDiagForm::MiscDataStart(TObject*)
{
    // The miscellaneous checks keep an index of their own, which also starts at the first label.
    m = 0;
    if (LabelCount() == 0) {
        Misc->SetDataIsFinished(true);
        MiscSumVar->SetAsString(String(kNoLabelsToCheckMisc));
    }
}

void TKivDiagForm::MiscDataSkip(TObject*)
{
    ++m;
    if (m >= LabelCount())
        Misc->SetDataIsFinished(true);
}

void TKivDiagForm::MiscDataFilter(TObject*, bool& Result)
{
    if (TVekLabel* L = LabelAt(m)) {
        // All findings of one label come back as one text and fill one row, so a label with three
        // findings still prints once.
        const String findings = MiscFindings(L, L->Band());
        if (!findings.empty()) {
            SetMemoText(MiscVar, findings);
            MiscError = true;
            Result = true;
        }
    }
    // Written at each step, with or without a finding, so the footer has its text once the last
    // label is done. MiscError is never cleared during the rows: if the second of three labels has
    // a finding, the summary still says so after the third.
    MiscSumVar->SetAsString(String(MiscError ? kMiscSummary : kNoMiscErrors));
}

// --- The band manager's way in --------------------------------------------------------------------------------------

void KivRunDiagReport(TVekPageManager* Manager)
{
    // Without a manager or a page there is nothing to examine, and no form is created.
    if (!Manager || !Manager->Page())
        return;
    // The holder frees the form when this function is left, also by an exception, and with it the
    // hidden report and its bands.
    TKivFreeOnExit<TKivDiagForm> form(new TKivDiagForm(Application()));
    // Has to come before DiagProc, whose run already asks for events through the designer.
    form->PageDesigner = Manager->PageDesigner();
    form->DiagProc(Manager->Page()->Report());
}

// Puts KivRunDiagReport into the hook the report library keeps for this. Until this has been
// called, the hook does not lead here.
void KivDiagStartup() { VekRunDiagnosticReport = &KivRunDiagReport; }
