// The group page's structure (lists, parent, removal, streaming, geometry)
// and the services a run needs around the engine: the output document, the
// screen preview, delivery to printer or file, status reporting and abort.
// The engine itself is in VekEngine.cpp.
#include "report/VekPage.h"

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "output/KivOut.h"
#include "output/KivView.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringTable.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekBandHead.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekReport.h"
#include "report/VekRichLabel.h"
#include "report/VekRtf.h"
#include "report/VekVar.h"

namespace {

constexpr int kStrCannotDeletePage = 56410;

const TEnumInfo& BorderTypeNames()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const TEnumInfo info{u"TVekBorderType", {u"btNone", u"btSingle", u"btUnderLine", u"btSmall"}};
    return info;
}

const TEnumInfo& OutputTypeNames()
{
    static const TEnumInfo info{u"TVekOutputType", {u"otNormal", u"otRichText"}};
    return info;
}

const TEnumInfo& DataRangeNames()
{
    static const TEnumInfo info{u"TVekDataRange", {u"drAllRecords", u"drSingleRecord"}};
    return info;
}

// Runs an event handler of the report's user. An exception from it is shown by the application and
// goes no further, so a failing status handler does not end the run.
template <typename F>
void Shown(TObject* sender, F&& step)
{
    try {
        step();
    } catch (...) {
        Application()->HandleException(sender);
    }
}

TFormStyle ViewerFormStyle(TVekFormStyle style, bool designing, TFormStyle current)
{
    switch (style) {
    case pfsNormal: return fsNormal;
    // An MDI child needs an MDI main form around it, so the designer gets a normal window instead.
    // pfsDefault leaves the switch and keeps the style the viewer already has.
    case pfsMDIChild: return designing ? fsNormal : fsMDIChild;
    case pfsStayOnTop: return fsStayOnTop;
    case pfsDefault: break;
    }
    return current;
}

}  // namespace

// --- Class ---------------------------------------------------------------------------------

TClass TVekPage::StaticClass()
{
    return DefineClass<TVekPage, TScrollBox>(u"TVekPage", [](TPropertyBuilder<TVekPage>& p) {
        using T = TVekPage;
        // Each Default must equal the value a new page starts with. A property equal to its
        // default is not streamed, so a mismatch would silently change pages when they are loaded.
        p.Boolean(u"TwoPass", &T::TwoPass, &T::SetTwoPass).Default(false);
        p.Boolean(u"ClipLabels", &T::ClipLabels, &T::SetClipLabels).Default(false);
        p.Object(u"PageSetup", &T::PageSetup, &T::SetPageSetup);
        p.Enum(u"BorderType", &T::BorderType, &T::SetBorderType, BorderTypeNames()).Default(btNone);
        p.Enum(u"OutputType", &T::OutputType, &T::SetOutputType, OutputTypeNames()).Default(otNormal);
        p.Event(u"OnPreview", &T::OnPreview);
        p.Event(u"OnUpdateStatus", &T::OnUpdateStatus);
        p.Str(u"KivFileName", &T::KivFileName, &T::SetKivFileName);
        p.Str(u"Description", &T::Description, &T::SetDescription);
        p.Boolean(u"CloseDataSet", &T::CloseDataSet, &T::SetCloseDataSet).Default(false);
        p.Enum(u"DataRange", &T::DataRange, &T::SetDataRange, DataRangeNames()).Default(drAllRecords);
        p.Event(u"OnDataStart", &T::OnDataStart);
        p.Event(u"OnDataSkip", &T::OnDataSkip);
        p.Event(u"OnDataFinish", &T::OnDataFinish);
        p.Event(u"OnDataFilter", &T::OnDataFilter);
        p.Boolean(u"OmitLastPgFt", &T::OmitLastPgFt, &T::SetOmitLastPgFt).Default(false);
        p.Component(u"Head", &T::Head, &T::SetHead);
        p.Component(u"Detail", &T::Detail, &T::SetDetail);
        p.Component(u"Foot", &T::Foot, &T::SetFoot);
        p.Component(u"PageHead", &T::PageHead, &T::SetPageHead);
        p.Component(u"PageFoot", &T::PageFoot, &T::SetPageFoot);
        p.Str(u"RtfFile", &T::RtfFile, &T::SetRtfFile);
        p.Component(u"DataSource", &T::DataSource, &T::SetDataSource);
        p.Boolean(u"CloseDataSources", &T::CloseDataSources, &T::SetCloseDataSources).Default(true);
        p.Boolean(u"NoDataQuit", &T::NoDataQuit, &T::SetNoDataQuit).Default(false);
        p.Event(u"OnNoData", &T::OnNoData);
        p.Boolean(u"NoRecordCount", &T::NoRecordCount, &T::SetNoRecordCount).Default(false);
        p.Event(u"OnNewPage", &T::OnNewPage);
        p.Event(u"OnBeforeNewPage", &T::OnBeforeNewPage);
        p.Event(u"OnAfterDataSkip", &T::OnAfterDataSkip);
        p.Boolean(u"GroupPageBreaks", &T::GroupPageBreaks, &T::SetGroupPageBreaks).Default(false);
    });
}

TClass TVekGrouppage::StaticClass() { return DefineClass<TVekGrouppage, TVekPage>(u"TVekGrouppage"); }

void RegisterVekPageClasses() { RegisterClasses({TVekPage::StaticClass(), TVekGrouppage::StaticClass()}); }

// --- Life ------------------------------------------------------------------------------------

TVekPage::TVekPage(TComponent* AOwner)
    : TScrollBox(AOwner),
      FPageSetup(std::make_unique<TVekPageSetup>(this)),
      FDataLink(std::make_unique<TDataLink>()),
      FDataSourceManager(std::make_unique<TKivDataSourceManager>()),
      FFullDSNames(std::make_unique<TStringList>()),
      FNoDsgList(std::make_unique<TStringList>()),
      FPen(std::make_unique<TPen>())
{
    // Band heads exist only in the designer. At run time this list stays null, which InsertBand
    // and RemoveBand test for.
    if (IsDesigning())
        FBandHeads = std::make_unique<std::vector<TControl*>>();
    FStartDateTime = Date();
    SetColor(clWhite);
    // The page's own SetBounds replaces the position with 35, 55. Without a parent the size is
    // kept: at 96 pixels per inch, 9 inches give 864 by 400.
    SetBounds(Left(), Top(), 9 * ScreenMetrics().PixelsPerInch(), 400);
    FFirstTime = true;
    SetPageName();
}

TVekPage::~TVekPage()
{
    // The bands and everything on them go while the page is still whole:
    // they leave the page's lists as they go.
    while (ControlCount() > 0) {
        // Taking the last child avoids shifting the others. RemoveControl must shorten the list
        // before the child is freed, otherwise the loop would meet the same child again.
        TControl* child = Controls(ControlCount() - 1);
        RemoveControl(child);
        ForceFreeComponent(child);
    }
    // The viewer is not freed here; it belongs to its owner and may stay open after the page. It
    // only stops reporting to this page.
    if (FKivViewer)
        FKivViewer->RemoveFreeNotification(this);
    if (FPageManager) {
        TCustomForm* manager = FPageManager;
        // The field is cleared before the form is freed, so notices arriving while it closes find
        // no manager to post to.
        FPageManager = nullptr;
        manager->Free();
    }
    FDataLink->SetDataSource(nullptr);
}

void TVekPage::BeforeDestruction()
{
    // The guard steps aside when the page goes together with its owner, as when a form is closed;
    // otherwise the closing of the form would be refused.
    const bool withOwner = IsDestroying() || (Owner() && Owner()->IsDestroying());
    if (IsDesigning() && Parent() && !FAllowDelete && !withOwner)
        throw Exception(LoadStr(kStrCannotDeletePage));
    // A deliberate deletion takes the groups along. Their SafeDelete sets their own FAllowDelete,
    // so each group also deletes its header and footer bands. This has to happen before the base
    // class starts to take the page apart.
    if (FAllowDelete)
        DeleteAllGroups();
    TScrollBox::BeforeDestruction();
}

// --- Main bands, page setup, data ------------------------------------------------------------

namespace {

void SetBandRef(TVekPage* page, TVekBand*& field, TVekBand* value)
{
    if (field == value)
        return;
    field = value;
    // When the band goes, Notification clears whichever of the five main band fields still hold
    // it.
    if (value)
        value->FreeNotification(page);
}

}  // namespace

void TVekPage::SetHead(TVekBand* Value) { SetBandRef(this, FHead, Value); }
void TVekPage::SetPageHead(TVekBand* Value) { SetBandRef(this, FPageHead, Value); }
void TVekPage::SetDetail(TVekBand* Value) { SetBandRef(this, FDetail, Value); }
void TVekPage::SetPageFoot(TVekBand* Value) { SetBandRef(this, FPageFoot, Value); }
void TVekPage::SetFoot(TVekBand* Value) { SetBandRef(this, FFoot, Value); }

void TVekPage::SetPageSetup(TVekPageSetup* Value)
{
    // The page copies the settings and keeps its own setup object; the caller keeps ownership of
    // Value. Null and the page's own setup are ignored.
    if (Value && Value != FPageSetup.get())
        FPageSetup->Assign(Value);
}

TDataSource* TVekPage::DataSource() const { return FDataLink->DataSource(); }

void TVekPage::SetDataSource(TDataSource* Value)
{
    if (Value == DataSource())
        return;
    // The data link is the one place where the data source is held; DataSource reads it back from
    // there.
    FDataLink->SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

TDataSet* TVekPage::GetDataSet() const
{
    // A data source takes precedence even when it has no data set: the result is then null, and
    // FDataSet is not consulted.
    if (TDataSource* source = DataSource())
        return source->DataSet();
    return FDataSet;
}

void TVekPage::SetDataSet(TDataSet* Value)
{
    FDataSet = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TVekPage::SetOrder(int Pos)
{
    FOrder = Pos;
    // The page name is derived from the order, so it is rebuilt with each change: order 2 gives
    // "Page: 2".
    SetPageName();
}

void TVekPage::SetPageName() { FPageName = u"Page: " + IntToStr(FOrder); }

// --- Component lists ---------------------------------------------------------------------------

namespace {

// The page hears of the component's end even when another component owns it.
template <typename T>
void Listed(TVekPage* page, TVekList<T>& list, T* item)
{
    if (!item)
        return;
    // Inserting the same item again does not list it twice.
    ListAddOnce(list, item);
    item->FreeNotification(page);
}

}  // namespace

void TVekPage::InsertLabel(TVekLabel* Label) { Listed(this, FLabels, Label); }
void TVekPage::RemoveLabel(TVekLabel* Label) { ListRemoveFree(FLabels, Label); }
void TVekPage::InsertLevel(TVekLevel* Level) { Listed(this, FLevels, Level); }
void TVekPage::RemoveLevel(TVekLevel* Level) { ListRemoveFree(FLevels, Level); }
void TVekPage::InsertDataSourceGuide(TVekDSGuide* Guide) { Listed(this, FDataSourceList, Guide); }
void TVekPage::RemoveDataSourceGuide(TVekDSGuide* Guide) { ListRemoveFree(FDataSourceList, Guide); }

void TVekPage::InsertVar(TVekVar* Var)
{
    Listed(this, FVars, Var);
    // A total variable stands in two lists, FVars and FTotalVars, and RemoveVar has to take it out
    // of both.
    if (auto* total = dynamic_cast<TVekTotalvar*>(Var))
        ListAddOnce(FTotalVars, total);
}

void TVekPage::RemoveVar(TVekVar* Var)
{
    ListRemoveFree(FVars, Var);
    // The list holds total variables; compare addresses of the same complete object.
    if (FTotalVars)
        for (TVekTotalvar* total : *FTotalVars)
            if (static_cast<TVekVar*>(total) == Var) {
                ListRemoveFree(FTotalVars, total);
                // The removal changes the list this loop is walking, so the loop must end here.
                break;
            }
}

void TVekPage::InsertSubBand(TVekBand* Band)
{
    Listed(this, FSubBands, Band);
    if (Band)
        Band->SetCaption(u" ");
}

void TVekPage::RemoveSubBand(TVekBand* Band) { ListRemoveFree(FSubBands, Band); }

void TVekPage::InsertOverLayBand(TVekBand* Band)
{
    Listed(this, FOverLayBands, Band);
    if (Band)
        Band->SetCaption(u" ");
}

void TVekPage::RemoveOverLayBand(TVekBand* Band) { ListRemoveFree(FOverLayBands, Band); }

void TVekPage::InsertSubDataBand(TVekBand* Band)
{
    Listed(this, FSubDataBands, Band);
    if (Band)
        Band->SetCaption(u" ");
}

void TVekPage::RemoveSubDataBand(TVekBand* Band) { ListRemoveFree(FSubDataBands, Band); }

void TVekPage::InsertDataHFBand(TVekBand* Band)
{
    Listed(this, FDataHFBands, Band);
    if (Band)
        Band->SetCaption(u" ");
}

void TVekPage::RemoveDataHFBand(TVekBand* Band) { ListRemoveFree(FDataHFBands, Band); }

void TVekPage::InsertGroup(TVekGroup* Group) { Listed(this, FGroups, Group); }
void TVekPage::RemoveGroup(TVekGroup* Group) { ListRemoveFree(FGroups, Group); }

void TVekPage::InsertBand(TVekBand* Band)
{
    // While a band head is being made, a nested InsertBand call returns at once; psInsertBand
    // marks that time.
    if (!Band || FPageState.Contains(psInsertBand))
        return;
    FPageState.Include(psInsertBand);
    // This has to be asked before Listed runs, since afterwards the band would be found in any
    // case and would get no head.
    const bool isNew = !ListContains(FBands, Band);
    Listed(this, FBands, Band);
    // The band heads stay index for index with the bands.
    if (isNew && IsDesigning() && FBandHeads) {
        // The slot is added empty first, so both lists have the same length while the head is
        // being made. If that fails, the band stays listed with a null head, which RemoveBand
        // accepts.
        FBandHeads->push_back(nullptr);
        try {
            FBandHeads->back() = VekMakeBandHead(this, Band);
        } catch (...) {
            // Without this reset the page would ignore all later bands after one failure.
            FPageState.Exclude(psInsertBand);
            throw;
        }
    }
    FPageState.Exclude(psInsertBand);
}

void TVekPage::RemoveBand(TVekBand* Band)
{
    if (!Band)
        return;
    if (IsDesigning() && !IsDestroying() && FBands && FBandHeads) {
        // The head is found by the band's index, so this must happen before the band leaves FBands
        // below.
        auto it = std::find(FBands->begin(), FBands->end(), Band);
        if (it != FBands->end()) {
            const size_t index = static_cast<size_t>(it - FBands->begin());
            if (index < FBandHeads->size()) {
                TControl* head = (*FBandHeads)[index];
                // The entry leaves the list before the head is freed, so the list does not hold a
                // pointer to a freed control.
                FBandHeads->erase(FBandHeads->begin() + static_cast<std::ptrdiff_t>(index));
                if (head)
                    head->Free();
            }
        }
    }
    ListRemoveFree(FBands, Band);
}

void TVekPage::DeleteAllGroups()
{
    if (!FGroups)
        return;
    // Each group leaves the list as it goes; work on a copy.
    const std::vector<TVekGroup*> groups = *FGroups;
    for (TVekGroup* group : groups) {
        // The group leaves the list first, so it is gone from the page even if its deletion fails.
        // SafeDelete keeps exceptions to itself, so one failure does not stop the remaining
        // groups.
        RemoveGroup(group);
        group->SafeDelete();
    }
}

// --- Parent, removal, delete guard -------------------------------------------------------------

void TVekPage::SetParent(TWinControl* AParent)
{
    // An unchanged parent is still passed to the base class, but the report's page list is left
    // alone and no message is posted.
    if (AParent == Parent()) {
        TScrollBox::SetParent(AParent);
        return;
    }
    if (AParent) {
        auto* report = dynamic_cast<TVekReport*>(AParent);
        // Only a report can hold a page. Abort leaves by exception before the old report has lost
        // the page.
        if (!report)
            Abort();
        if (auto* old = dynamic_cast<TVekReport*>(Parent()))
            old->RemovePage(this);
        report->InsertPage(this);
        TScrollBox::SetParent(AParent);
        // Posted rather than called: Dispatch runs VEKAddBands once the message loop gets to it,
        // after the code that is placing the page has finished.
        PostMessage(Handle(), UM_ADDBANDS, 0, 0);
        return;
    }
    if (auto* old = dynamic_cast<TVekReport*>(Parent()))
        old->RemovePage(this);
    // FReport is used on its own by getppi, UpdateStatus and others, so it must not outlast the
    // page's place in the report.
    FReport = nullptr;
    TScrollBox::SetParent(nullptr);
}

void TVekPage::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollBox::Notification(AComponent, Operation);
    if (Operation == opInsert) {
        // The inserted component is still only a TComponent here (its own
        // constructor has not run yet), so only the kinds can be told apart
        // that are already whole; the band manager rereads its lists anyway.
        if (IsDesigning() && dynamic_cast<TField*>(AComponent))
            PostUpdateVarlist();
        return;
    }
    if (Operation != opRemove)
        return;
    if (auto* source = dynamic_cast<TDataSource*>(AComponent)) {
        UpdatePageManager();
        // When the page's own source goes, the link and FDataSet are dropped together. The test
        // below covers a data set that goes by itself.
        if (source == DataSource()) {
            FDataLink->SetDataSource(nullptr);
            FDataSet = nullptr;
        }
    }
    if (AComponent == static_cast<TComponent*>(FDataSet))
        FDataSet = nullptr;
    if (IsDesigning() && dynamic_cast<TField*>(AComponent))
        PostUpdateVarlist();
    if (FKivViewer && AComponent == static_cast<TComponent*>(FKivViewer))
        FKivViewer = nullptr;
    if (FPageManager && AComponent == static_cast<TComponent*>(FPageManager))
        FPageManager = nullptr;
    // The casts need a component that still has its full type. Once its own destructors had run,
    // none of them would match and the page's lists would keep a dead pointer.
    if (auto* label = dynamic_cast<TVekLabel*>(AComponent)) {
        RemoveLabel(label);
        UpdatePageManager();
    } else if (auto* var = dynamic_cast<TVekVar*>(AComponent)) {
        RemoveVar(var);
        UpdatePageManager();
    } else if (auto* level = dynamic_cast<TVekLevel*>(AComponent)) {
        RemoveLevel(level);
        UpdatePageManager();
    } else if (auto* guide = dynamic_cast<TVekDSGuide*>(AComponent)) {
        RemoveDataSourceGuide(guide);
        UpdatePageManager();
    } else if (auto* group = dynamic_cast<TVekGroup*>(AComponent)) {
        RemoveGroup(group);
        UpdatePageManager();
    } else if (auto* band = dynamic_cast<TVekBand*>(AComponent)) {
        RemoveBand(band);
        if (dynamic_cast<TVekOverlayBand*>(band))
            RemoveOverLayBand(band);
        else if (dynamic_cast<TVekSubBand*>(band))
            RemoveSubBand(band);
        else if (dynamic_cast<TVekSubDataBand*>(band))
            RemoveSubDataBand(band);
        else if (dynamic_cast<TVekDataHeadBand*>(band))
            RemoveDataHFBand(band);
        // The loop does not stop at the first match, because one band may be set in more than one
        // of the five places.
        for (TVekBand** main : {&FHead, &FPageHead, &FDetail, &FPageFoot, &FFoot})
            if (*main == band)
                *main = nullptr;
        // A band that goes mid-run must not stay on the print path.
        std::erase(FPrintList, band);
        std::erase(FPrintDataList, band);
        std::erase(FOverLayList, band);
        if (FMainList)
            std::erase(*FMainList, band);
        if (FPageList)
            for (auto& list : *FPageList)
                std::erase(list, band);
    }
}

bool TVekPage::GetAllowDelete() const
{
    return !IsDesigning() || FAllowDelete || IsDestroying() || !Parent();
}

void TVekPage::SafeDelete()
{
    // The flag lets BeforeDestruction pass and also makes it delete the groups. If the deletion
    // fails, the page is still there and the guard is restored.
    FAllowDelete = true;
    try {
        Free();
    } catch (...) {
        FAllowDelete = false;
    }
}

// --- Streaming, loading, messages ----------------------------------------------------------------

void TVekPage::DefineProperties(TFiler* Filer)
{
    TScrollBox::DefineProperties(Filer);
    // Order is read through SetOrder, so the page name is rebuilt on loading.
    Filer->DefineProperty(
        u"Order", [this](TReader& r) { SetOrder(static_cast<int>(r.ReadInteger())); },
        [this](TWriter& w) { w.WriteInteger(FOrder); }, true);
    // Older forms name the master data set here; the data source says it now.
    Filer->DefineProperty(
        u"DataSet", [](TReader& r) { (void)r.ReadIdent(); }, {}, false);
    Filer->DefineProperty(
        u"NoDsgList",
        [this](TReader& r) {
            // Emptied before reading, so a second read, as with an inherited form, replaces the
            // entries rather than adding to them.
            FNoDsgList->Clear();
            r.ReadListBegin();
            while (!r.EndOfList())
                FNoDsgList->Add(r.ReadString());
            r.ReadListEnd();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (int i = 0; i < FNoDsgList->Count(); ++i)
                w.WriteString(FNoDsgList->Strings(i));
            w.WriteListEnd();
        },
        FNoDsgList->Count() > 0);
}

void TVekPage::Loaded()
{
    TScrollBox::Loaded();
    if (IsDesigning()) {
        // The bands are put in order before they are labelled and arranged.
        OrderBands();
        // The heads were made while the page's band fields were still unread.
        SetBandLabels();
        ArrangeBands();
        if (FReport && FReport->RepDesign())
            FReport->RepDesign()->RulerUpdate();
        return;
    }
    if (!ParentFont()) {
        // The height is saved and put back so that the text keeps its pixel height whatever the
        // change of resolution does to it. A page that takes its parent's font is left alone.
        const int height = Font()->Height();
        Font()->SetPixelsPerInch(PixelsPerInch());
        Font()->SetHeight(height);
        Perform(CM_FONTCHANGED, 0, 0);
    }
}

void TVekPage::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case UM_UPDATEVARLIST:
        // PostUpdateVarlist posts this message and SetParent posts the next one, so both jobs run
        // from the message loop and not inside the change that asked for them.
        GPUpdateVarList();
        return;
    case UM_ADDBANDS:
        VEKAddBands();
        return;
    case WM_SIZE:
        // The base class handles the message first, so the bands are arranged for the new size.
        TScrollBox::Dispatch(Message);
        ArrangeBands();
        return;
    case WM_HSCROLL:
        TScrollBox::Dispatch(Message);
        if (Parent() && FReport)
            FReport->PositionButtons();
        ArrangeBands();
        return;
    case WM_VSCROLL:
        TScrollBox::Dispatch(Message);
        // Vertical scrolling moves the report's buttons but, unlike horizontal scrolling, does not
        // arrange the bands again.
        if (Parent() && FReport)
            FReport->PositionButtons();
        return;
    default:
        TScrollBox::Dispatch(Message);
    }
}

// --- Geometry --------------------------------------------------------------------------------------

int TVekPage::getppi() const
{
    // The parent report is asked first, then the report last noted in FReport, and the screen only
    // when there is neither.
    if (auto* report = dynamic_cast<TVekReport*>(Parent()))
        return report->PixelsPerInch();
    if (FReport)
        return FReport->PixelsPerInch();
    return ScreenMetrics().PixelsPerInch();
}

TVekUnits TVekPage::GetUnits() const { return FPageSetup->Units(); }

namespace {

double InInches(const TVekPageSetup& setup, double value)
{
    // The setup keeps its measures in the user's units, while the pixel sizes are worked out from
    // inches. PageStart switches the setup to inches, so during a run values pass through
    // unchanged.
    if (setup.Units() == unitInches)
        return value;
    return setup.UM().ToIn(value, setup.Units());
}

}  // namespace

int TVekPage::getpagewidth() const
{
    // A print width of 8.5 inches at 96 pixels per inch gives 816 pixels.
    return static_cast<int>(Round(InInches(*FPageSetup, FPageSetup->PrintWidth()) * PixelsPerInch()));
}

int TVekPage::getpageheight() const
{
    return static_cast<int>(Round(InInches(*FPageSetup, FPageSetup->PrintHeight()) * PixelsPerInch()));
}

int TVekPage::LeftMarginPixels() const
{
    return static_cast<int>(Round(InInches(*FPageSetup, FPageSetup->LeftMargin()) * PixelsPerInch()));
}

int TVekPage::TopMarginPixels() const
{
    return static_cast<int>(Round(InInches(*FPageSetup, FPageSetup->TopMargin()) * PixelsPerInch()));
}

void TVekPage::Position(int x, int y)
{
    // Sets the origin that MoveTo, LineTo and FillRect add to their arguments. With margins of 24
    // and 48 pixels, Position(0, 100) gives 24 and 148, and LineTo(10, 5) then draws to 34, 153.
    FxPos = x + LeftMarginPixels();
    FyPos = y + TopMarginPixels();
}

void TVekPage::MoveTo(int x, int y)
{
    // Without an output job, or when PrintOk refuses, drawing calls do nothing, so callers need no
    // test of their own.
    if (TKivCanvas* canvas = GetCanvas(); canvas && PrintOk())
        canvas->MoveTo(x + FxPos, y + FyPos);
}

void TVekPage::LineTo(int x, int y)
{
    if (TKivCanvas* canvas = GetCanvas(); canvas && PrintOk())
        canvas->LineTo(x + FxPos, y + FyPos);
}

void TVekPage::FillRect(const TRect& Rect)
{
    if (TKivCanvas* canvas = GetCanvas(); canvas && PrintOk())
        canvas->FillRect(TRect{Rect.left + FxPos, Rect.top + FyPos, Rect.right + FxPos, Rect.bottom + FyPos});
}

TKivCanvas* TVekPage::GetCanvas() const { return FPrintTo ? FPrintTo->KivCanvas() : nullptr; }

void TVekPage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Bounds read from a form are ignored; the page's place is fixed and its size follows the
    // parent.
    if (IsLoading() || ComponentState().Contains(csReading))
        return;
    if (TWinControl* parent = Parent()) {
        // The requested size is replaced as soon as there is a parent: a parent of 800 by 600
        // gives a page of 745 by 525. The requested left and top are not used at all.
        AWidth = parent->Width() - 55;
        AHeight = parent->Height() - 75;
    }
    TScrollBox::SetBounds(35, 55, AWidth, AHeight);
}

void TVekPage::Run()
{
    if (!FLabels)
        return;
    // Works on a copy, so a label that changes the page's list while printing does not upset the
    // loop.
    const std::vector<TVekLabel*> labels = *FLabels;
    for (TVekLabel* label : labels)
        if (label->Parent() == this)
            label->Print(this, Height());
}

void TVekPage::PageSetupChanged()
{
    if (!IsDesigning())
        return;
    if (FReport)
        FReport->PositionButtons();
    ArrangeBands();
    Redraw();
}

// --- Run services ------------------------------------------------------------------------------------

void TVekPage::PageStart()
{
    // Each call needs a matching PageEnd before the next one. There is room for one saved unit, so
    // a nested call would save inches and lose the user's choice.
    SaveUnits = FPageSetup->Units();
    FPageSetup->SetUnits(unitInches);
}

void TVekPage::PageEnd()
{
    // The end is reported while the setup is still in inches; the user's units return after that.
    UpdateStatus(vsEnd);
    FPageSetup->SetUnits(SaveUnits);
}

void TVekPage::BeginDoc()
{
    FPercentDone = 0;
    FPgNum = 1;
    FPageNumber = 1;
    FPagesPrinted = 0;
    if (FPrintTo) {
        const bool toFile = FPageSetup->Destination() == destFile;
        // A file destination without a name would record the report and
        // write it nowhere, and the run would look like a success.
        if (toFile && FKivFileName.empty())
            throw Exception(u"The report cannot be written to a file: the page's KivFileName is empty.");
        FCanvas = FPrintTo->KivCanvas();
        // The job gets its file settings before BeginDoc opens it, and its destination is looked
        // at afterwards.
        FPrintTo->SetCreateFile(toFile);
        FPrintTo->SetFileName(FKivFileName);
        FPrintTo->SetDescription(FDescription);
        FPrintTo->BeginDoc();
        // A job that records pages may be meant for the printer as well as for the screen; Preview
        // itself returns unless the setup's destination is the screen.
        if (FPrintTo->Destination() == kdKivFile)
            Preview();
        else if (FPrintTo->Destination() == kdNoWhere)
            FPageCount = 0;
    }
    UpdateStatus(vsBegin);
}

void TVekPage::Preview()
{
    if (FPageSetup->Destination() != destScreen)
        return;
    // The page's own event comes first, then the CustomPreview hook, then the built-in viewer. In
    // the first two cases no viewer is created here and FKivViewer is not set.
    if (OnPreview) {
        OnPreview(this);
        return;
    }
    if (CustomPreview) {
        CustomPreview(this);
        return;
    }
    const TVekPreviewSettings& settings = *FPageSetup->PreviewSettings();
    const bool appOwned = IsDesigning() || settings.PreviewOwner() != TVekPreviewOwner::poFormOwned;
    // The application owns the viewer in the designer, when the settings do not ask for form
    // ownership, and when the page has no owner of its own.
    TComponent* owner = appOwned || !Owner() ? static_cast<TComponent*>(Application()) : Owner();
    auto* viewer = new TKivViewer(owner);
    // The page only borrows the viewer. If the user closes it during the run, Notification clears
    // FKivViewer.
    viewer->FreeNotification(this);
    FKivViewer = viewer;
    viewer->SetFormStyle(ViewerFormStyle(settings.FormStyle(), IsDesigning(), viewer->FormStyle()));
    viewer->SetWindowState(settings.WindowState());
    viewer->SetZoom(settings.Zoom());
    // The viewer shows the job's page file while the job is still filling it; ownership stays with
    // the job until EndDoc or AbortGeneration hands the file over.
    if (FPrintTo && FPrintTo->KivFile())
        viewer->SetKivFile(FPrintTo->KivFile());
    viewer->OnAbort = TNotifyEvent([this](TObject* sender) { AbortGeneration(sender); }, u"AbortGeneration", this);
    viewer->SetGenerating(true);
    // A modal viewer is shown at the end of EndDoc instead, since ShowModal would hold up the run
    // here.
    if (settings.ModalPreview() != mpModal)
        viewer->Show();
}

void TVekPage::EndDoc()
{
    // Set before printing starts, because PrintingStatus divides by it while FPageNumber counts
    // again from 1.
    FPageCount = FPageNumber;
    FPercentDone = 100;
    if (FOutputType == otRichText || !FPrintTo) {
        FCanvas = nullptr;
        return;
    }
    std::unique_ptr<TKivKivFile> file;
    // Kept for comparison further down: if the viewer is closed or the run aborted in the
    // meantime, FKivViewer no longer equals this copy and the viewer is not touched.
    TKivViewer* viewer = FKivViewer;
    // Whatever fails below, the job lets go of the page file and the viewer
    // of the job: neither outlives the run it borrows from.
    struct Finally {
        // The guard object is declared after file and is therefore destroyed before it. On an
        // early exit it moves the page file out of the job into file, whose own destructor then
        // frees it.
        TVekPage* page;
        std::unique_ptr<TKivKivFile>& file;
        ~Finally()
        {
            if (page->FPrintTo && page->FPrintTo->KivFile() && !file)
                file = page->FPrintTo->ReleaseKivFile();
            page->FCanvas = nullptr;
        }
    } finally{this, file};

    // Noted before EndDoc, so that the later decisions rest on how the job ran.
    const bool recorded = FPrintTo->Destination() == kdKivFile;
    FPrintTo->EndPage();
    FPrintTo->EndDoc();
    // From here on this function owns the page file, until a viewer adopts it or it is freed.
    file = FPrintTo->ReleaseKivFile();

    const TVekDestination destination = FPageSetup->Destination();
    if (destination == destPrinter && recorded && file) {
        FAbortPrinting = false;
        FPageNumber = 1;
        FPercentDone = 0;
        auto printer = std::make_unique<TKivPrinter>();
        // A borrowed pointer for PrintingStatus, valid only while the pages are being sent. It is
        // cleared on both ways out because the printer is destroyed with this block.
        FKivPrinter = printer.get();
        printer->OnStatus = TNotifyEvent([this](TObject* sender) { PrintingStatus(sender); }, u"PrintingStatus", this);
        try {
            file->SendPages(printer.get(), 1, file->Pages().Count());
        } catch (...) {
            FKivPrinter = nullptr;
            throw;
        }
        FKivPrinter = nullptr;
        // A printing error that did not arrive as an exception is passed to the report as text.
        if (!printer->ExceptionText().empty() && FReport)
            FReport->SetExceptionText(printer->ExceptionText());
        printer.reset();
        file.reset();
    } else if (destination == destFile && recorded) {
        // The job has written it under KivFileName already.
        file.reset();
    }

    if (viewer && viewer == FKivViewer) {
        // The handler captures this page, and the viewer may stay open longer than the page
        // exists.
        viewer->OnAbort.Clear();
        viewer->SetGenerating(false);
        // Ownership passes only if the viewer accepts the file. If it refuses, file still holds it
        // and frees it at the end of the function.
        if (file && viewer->AdoptKivFile(file.get()))
            (void)file.release();
        viewer->UpdatePage();
        // The page lets go of the viewer before showing it, so nothing that happens while the
        // modal window is open reaches it through the page.
        FKivViewer = nullptr;
        viewer->RemoveFreeNotification(this);
        // A modal viewer is shown and freed here, also when showing it throws. A viewer of another
        // kind stays open and is left to its owner.
        if (FPageSetup->PreviewSettings()->ModalPreview() == mpModal) {
            try {
                viewer->ShowModal();
            } catch (...) {
                viewer->Free();
                throw;
            }
            viewer->Free();
        }
    }
}

void TVekPage::PrintingStatus(TObject* Sender)
{
    TKivPrinter* printer = FKivPrinter ? FKivPrinter : dynamic_cast<TKivPrinter*>(Sender);
    if (!printer)
        return;
    // The two requests are separate: an abort on the page stops the printing, while a cancelled
    // job on the report aborts it.
    if (FAbortPrinting)
        printer->SetStopPrinting(true);
    if (FReport && FReport->CancelPrintJob())
        printer->SetAbortPrinting(true);
    FPageNumber = printer->PageNumber();
    // Page 3 of 12 gives 25 percent. The conversion to float matters, as whole-number division
    // would give 0 until the last page; a page count of 0 gives 0 percent.
    FPercentDone = FPageCount == 0 ? 0.0f : static_cast<float>(FPageNumber) / static_cast<float>(FPageCount) * 100.0f;
    UpdateStatus(vsPrinting);
}

void TVekPage::AbortGeneration(TObject* Sender)
{
    FAbortPrinting = true;
    // Cleared first, so the status handlers hear nothing more of the run, including from the steps
    // below.
    OnUpdateStatus.Clear();
    OnUpdate.Clear();
    TKivViewer* viewer = FKivViewer;
    if (FPageSetup->Destination() == destScreen && FPrintTo) {
        // A job that already goes nowhere has been closed, so a second abort does not end the
        // document again.
        if (FPrintTo->Destination() != kdNoWhere) {
            FPrintTo->EndDoc();
            std::unique_ptr<TKivKivFile> file = FPrintTo->ReleaseKivFile();
            // The viewer keeps the pages recorded so far.
            if (viewer && file && viewer->AdoptKivFile(file.get()))
                (void)file.release();
            // The rest of the run records nothing, and UpdateStatus reports it as vsNoWhere from
            // now on.
            FPrintTo->SetDestination(kdNoWhere);
        }
    }
    if (viewer) {
        viewer->OnAbort.Clear();
        viewer->SetGenerating(false);
        viewer->RemoveFreeNotification(this);
    }
    // EndDoc finds no viewer after this, so it neither updates nor shows the one that was let go.
    FKivViewer = nullptr;
}

void TVekPage::UpdateStatus(TVekStatus Stat)
{
    // The report hears the status first and as it was given, then the viewer is refreshed, then
    // the page's events run.
    if (FReport)
        FReport->UpdateStatus(static_cast<int>(Stat));
    if (FKivViewer)
        FKivViewer->UpdatePage();
    if (OnUpdateStatus) {
        TVekStatus shown = Stat;
        // A run that produces no output is reported as such: vsPrinting becomes vsNoWhere when the
        // job's destination is kdNoWhere. Begin and end are passed on unchanged.
        if ((Stat == vsPrinting || Stat == vsNoWhere) && FPrintTo && FPrintTo->Destination() == kdNoWhere)
            shown = vsNoWhere;
        Shown(this, [&] { OnUpdateStatus(this, shown); });
    }
    if (OnUpdate)
        Shown(this, [&] { OnUpdate(this); });
}

// --- Design-time notifications -----------------------------------------------------------------------

void TVekPage::UpdatePageManager()
{
    if (!IsDesigning() || IsLoading() || IsDestroying() || !FPageManager)
        return;
    // Posted, so the manager rereads the page after the current insertion or removal is complete.
    PostMessage(FPageManager->Handle(), UM_UPDATEFORM, 0, 0);
}

void TVekPage::PostUpdateVarlist()
{
    if (!IsDesigning() || IsLoading())
        return;
    // The page posts to itself; Dispatch answers with GPUpdateVarList once the fields have
    // settled.
    PostMessage(Handle(), UM_UPDATEVARLIST, 0, 0);
}

void TVekPage::VarChanged()
{
    if (IsDestroying() || !FPageManager)
        return;
    // Sent rather than posted: the manager has dealt with the change by the time this returns.
    SendMessage(FPageManager->Handle(), UM_VARCHANGED, 0, 0);
}

void TVekPage::Redraw()
{
    if (!IsDesigning())
        return;
    Invalidate();
    // The bands are controls of their own and are asked to repaint one by one.
    if (FBands)
        for (TVekBand* band : *FBands)
            band->Invalidate();
}

TVekDSGuide* TVekPage::GetDataSourceGuide(const String& FullDSName) const
{
    if (FullDSName.empty() || !FDataSourceList)
        return nullptr;
    const String wanted = AnsiUpperCase(FullDSName);
    // FFullDSNames and FFullDSList are parallel: entry i of one names the source at entry i of the
    // other. The loop stays within the shorter of the two.
    for (int i = 0; i < FFullDSNames->Count() && i < static_cast<int>(FFullDSList.size()); ++i) {
        if (AnsiUpperCase(FFullDSNames->Strings(i)) != wanted)
            continue;
        TDataSource* source = FFullDSList[static_cast<size_t>(i)];
        // The first matching name decides, ignoring case. If no guide belongs to its source the
        // answer is null, and later entries with the same name are not tried.
        for (TVekDSGuide* guide : *FDataSourceList)
            if (guide->DataSource() == source)
                return guide;
        return nullptr;
    }
    return nullptr;
}

namespace {

// The variable a label prints, of every kind of label that prints one.
const TVekVar* LabelVariable(const TVekLabel* Label)
{
    // A new kind of label that prints a variable has to be added here, or VarUsed will report that
    // variable as unused while the label still needs it.
    if (auto* tv = dynamic_cast<const TVekTVLabel*>(Label))
        return tv->Variable();
    if (auto* check = dynamic_cast<const TVekCheckLabel*>(Label))
        return check->Variable();
    if (auto* total = dynamic_cast<const TVekTotalvarLabel*>(Label))
        return total->TotalVariable();
    if (auto* image = dynamic_cast<const TVekImageLabel*>(Label))
        return image->Variable();
    if (auto* barCode = dynamic_cast<const TVekBarCodeLabel*>(Label))
        return barCode->Variable();
    if (auto* rich = dynamic_cast<const TVekRichTextLabel*>(Label))
        return rich->Variable();
    return nullptr;
}

}  // namespace

bool TVekPage::VarUsed(TVekVar* MyVar) const
{
    // This test also protects the comparisons below: a label that prints no variable yields null
    // and would otherwise match a null MyVar.
    if (!MyVar)
        return false;
    if (FLabels)
        for (TVekLabel* label : *FLabels)
            if (LabelVariable(label) == MyVar)
                return true;
    // A total variable uses the variable it sums, so that one counts as used even if no label
    // prints it. A group's break variable counts in the same way.
    if (FTotalVars)
        for (TVekTotalvar* total : *FTotalVars)
            if (total->Variable() == MyVar)
                return true;
    if (FGroups)
        for (TVekGroup* group : *FGroups)
            if (group->Variable() == MyVar)
                return true;
    return false;
}
