// The band kinds: sub bands, overlays, sub-data bands with their record loop,
// data head and foot bands. Each accepts only a group page and is listed
// there by its kind as well as among the bands.
#include "report/VekBand.h"

#include "platform/classes/ClassDef.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"

namespace {

// The static is built on the first call, so the returned reference stays valid for the property
// tables that keep it.
const TEnumInfo& DataRangeNames()
{
    static const TEnumInfo info{u"TVekDataRange", {u"drAllRecords", u"drSingleRecord"}};
    return info;
}

// The kind's parent rule before the band's own: only a group page, listed by
// kind; leaving a page takes the band off its kind's list first.
template <typename Remove>
bool KindSetParent(TVekBand* band, TWinControl* parent, Remove remove)
{
    // False tells the caller to stop: the parent is unchanged, and going on would list the band a
    // second time.
    if (parent == band->Parent())
        return false;
    auto* page = dynamic_cast<TVekGrouppage*>(parent);
    // Abort raises the silent exception before any list is touched, so a refused band stays where
    // it was. A null parent passes, since that is how a band leaves its page.
    if (parent && !page)
        Abort();
    // Page() still answers the old page here, because the base SetParent runs only after this
    // returns.
    if (TVekPage* old = band->Page())
        (old->*remove)(band);
    return true;
}

// Call this after the base SetParent, when Page() answers the new page. A band that has just lost
// its parent has no page and is listed nowhere.
template <typename Insert>
void KindJoined(TVekBand* band, Insert insert)
{
    if (TVekPage* page = band->Page())
        (page->*insert)(band);
}

}  // namespace

// --- Sub band ------------------------------------------------------------------------------

TClass TVekSubBand::StaticClass()
{
    return DefineClass<TVekSubBand, TVekBand>(u"TVekSubBand", [](TPropertyBuilder<TVekSubBand>& p) {
        p.Component(u"Band", &TVekBand::Band, &TVekBand::SetBand);
        p.Integer(u"Order", &TVekBand::Order, &TVekBand::SetOrder).Default(0);
        p.Boolean(u"Above", &TVekSubBand::Above, &TVekSubBand::SetAbove);
    });
}

TVekSubBand::TVekSubBand(TComponent* AOwner) : TVekBand(AOwner) {}

// Above decides on which side of its band this one is placed, so a real change makes the page
// order its bands again.
void TVekSubBand::SetAbove(bool Value)
{
    if (FAbove == Value)
        return;
    FAbove = Value;
    ReorderPage();
}

TVekBand* TVekSubBand::GetMainBand() { return FollowMainBand(); }

// The order matters: off the old page's sub-band list, then the base moves the band, then onto the
// new page's list. The other kinds follow the same three steps with their own lists.
void TVekSubBand::SetParent(TWinControl* AParent)
{
    if (!KindSetParent(this, AParent, &TVekPage::RemoveSubBand))
        return;
    TVekBand::SetParent(AParent);
    KindJoined(this, &TVekPage::InsertSubBand);
}

// --- Overlay band --------------------------------------------------------------------------

TClass TVekOverlayBand::StaticClass()
{
    // The defaults here must agree with the field initialisers in the class. A property equal to
    // its default is left out of the stream, and loading then keeps what the constructor set.
    return DefineClass<TVekOverlayBand, TVekBand>(u"TVekOverlayBand", [](TPropertyBuilder<TVekOverlayBand>& p) {
        p.Component(u"Band", &TVekBand::Band, &TVekBand::SetBand);
        p.Integer(u"Order", &TVekBand::Order, &TVekBand::SetOrder).Default(0);
        p.Boolean(u"First", &TVekOverlayBand::First, &TVekOverlayBand::SetFirst).Default(true);
        p.Integer(u"TopOffset", &TVekOverlayBand::TopOffset, &TVekOverlayBand::SetTopOffset).Default(0);
        p.Integer(u"LeftOffset", &TVekOverlayBand::LeftOffset, &TVekOverlayBand::SetLeftOffset).Default(0);
        p.Boolean(u"UseMargins", &TVekOverlayBand::UseMargins, &TVekOverlayBand::SetUseMargins).Default(true);
    });
}

// Overlays leave FollowsBand at false, unlike the other kinds in this unit, although they too
// stream a Band reference.
TVekOverlayBand::TVekOverlayBand(TComponent* AOwner) : TVekBand(AOwner) {}

void TVekOverlayBand::SetFirst(bool Value)
{
    if (FFirst == Value)
        return;
    FFirst = Value;
    ReorderPage();
}

void TVekOverlayBand::SetParent(TWinControl* AParent)
{
    if (!KindSetParent(this, AParent, &TVekPage::RemoveOverLayBand))
        return;
    TVekBand::SetParent(AParent);
    KindJoined(this, &TVekPage::InsertOverLayBand);
}

// --- Sub-data band ----------------------------------------------------------------------------

TClass TVekSubDataBand::StaticClass()
{
    return DefineClass<TVekSubDataBand, TVekBand>(u"TVekSubDataBand", [](TPropertyBuilder<TVekSubDataBand>& p) {
        p.Component(u"Band", &TVekBand::Band, &TVekBand::SetBand);
        p.Integer(u"Order", &TVekBand::Order, &TVekBand::SetOrder).Default(0);
        p.Component(u"DataSource", &TVekSubDataBand::DataSource, &TVekSubDataBand::SetDataSource);
        p.Event(u"OnDataStart", &TVekSubDataBand::OnDataStart);
        p.Event(u"OnDataSkip", &TVekSubDataBand::OnDataSkip);
        p.Event(u"OnDataFinish", &TVekSubDataBand::OnDataFinish);
        p.Enum(u"DataRange", &TVekSubDataBand::DataRange, &TVekSubDataBand::SetDataRange, DataRangeNames());
        p.Boolean(u"CloseDataSet", &TVekSubDataBand::CloseDataSet, &TVekSubDataBand::SetCloseDataSet);
        p.Event(u"OnAfterDataSkip", &TVekSubDataBand::OnAfterDataSkip);
        p.Event(u"OnDataFilter", &TVekSubDataBand::OnDataFilter);
    });
}

// The link exists from construction on, so the data source accessors use it without a null test.
TVekSubDataBand::TVekSubDataBand(TComponent* AOwner) : TVekBand(AOwner), FDataLink(std::make_unique<TDataLink>()) {}

TVekSubDataBand::~TVekSubDataBand() { FDataLink.reset(); }

TDataSource* TVekSubDataBand::DataSource() const { return FDataLink->DataSource(); }

void TVekSubDataBand::SetDataSource(TDataSource* Value)
{
    TDataSource* old = FDataLink->DataSource();
    if (old == Value)
        return;
    FDataLink->SetDataSource(Value);
    // Asks for word when the source is destroyed, even if another form owns it; Notification then
    // clears the link.
    if (Value)
        Value->FreeNotification(this);
}

TDataSet* TVekSubDataBand::DataSet() const
{
    TDataSource* source = FDataLink->DataSource();
    return source ? source->DataSet() : nullptr;
}

void TVekSubDataBand::SetNewPageRepeat(bool Value)
{
    // Repeating a band with its own record loop takes more than this flag;
    // at run time the engine repeats it like any other band.
    if (Value && IsDesigning()) {
        ShowMessage(u"Look in the help on how to set repeat on a subdata band.");
        return;
    }
    // Only switching on is refused while designing; false still gets here and clears the flag.
    TVekBand::SetNewPageRepeat(Value);
}

TVekBand* TVekSubDataBand::GetMainBand() { return FollowMainBand(); }

void TVekSubDataBand::SetParent(TWinControl* AParent)
{
    if (!KindSetParent(this, AParent, &TVekPage::RemoveSubDataBand))
        return;
    TVekBand::SetParent(AParent);
    KindJoined(this, &TVekPage::InsertSubDataBand);
}

void TVekSubDataBand::Notification(TComponent* AComponent, TOperation Operation)
{
    // Drops references to a component that is being destroyed before the base class handles the
    // same notice.
    if (Operation == opRemove) {
        if (AComponent == FDataLink->DataSource())
            FDataLink->SetDataSource(nullptr);
        if (AComponent == FDataSet)
            FDataSet = nullptr;
    }
    TVekBand::Notification(AComponent, Operation);
}

void TVekSubDataBand::DefineProperties(TFiler* Filer)
{
    // The old entry's value is read and thrown away so that the reader can go on to the next
    // property. With no writer and a false flag it is not saved again.
    TVekBand::DefineProperties(Filer);
    // Older forms named the data set itself; the data source replaced it.
    Filer->DefineProperty(u"DataSet", [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
}

// The answer starts as false, so a filter that leaves it alone refuses the record. Callers must
// first check that OnDataFilter is assigned.
bool TVekSubDataBand::Accepted()
{
    bool result = false;
    OnDataFilter(this, result);
    return result;
}

// Tests the first record only. If it is refused, DataSkip searches on and fires OnAfterDataSkip
// itself. With four records and a filter that takes only the third, the start stands on 1,
// DataSkip passes 2 and stops on 3, and the event fires once.
void TVekSubDataBand::TestRecord()
{
    if (!OnDataFilter || Accepted())
        AfterDataSkip();
    else
        DataSkip();
}

// Puts the data on the first record to print. Afterwards FDataIsFinished is false if such a record
// is ready and true if there is nothing to print.
void TVekSubDataBand::DataStart()
{
    FDataIsFinished = false;
    FFailedSkips = 0;
    try {
        // A start handler replaces the whole standard start: no source is activated and First is
        // not called. It reports empty data by setting DataIsFinished.
        if (OnDataStart) {
            OnDataStart(this);
            if (!FDataIsFinished)
                TestRecord();
            return;
        }
        TDataSet* dataSet = DataSet();
        TKivDataSourceManager* manager = Page() ? Page()->DataSourceManager() : nullptr;
        if (!dataSet || !manager || !manager->ActivateDataSource(DataSource())) {
            FDataIsFinished = true;
            return;
        }
        // The single record is the one the data already stand on, so there is no First and no
        // search: a refusal by the filter ends the data at once.
        if (FDataRange == drSingleRecord) {
            if (dataSet->Eof()) {
                FDataIsFinished = true;
            } else {
                if (OnDataFilter)
                    FDataIsFinished = !Accepted();
                if (!FDataIsFinished)
                    AfterDataSkip();
            }
            return;
        }
        dataSet->First();
        if (dataSet->Eof())
            FDataIsFinished = true;
        else
            TestRecord();
    } catch (...) {
        // A failed start is reported and treated as no data, so the caller has no half-opened
        // record to print.
        Application()->HandleException(this);
        FDataIsFinished = true;
    }
}

void TVekSubDataBand::DataSkip()
{
    try {
        if (OnDataSkip) {
            OnDataSkip(this);
            // The skip handler is called until the filter accepts a record or the handler sets
            // DataIsFinished. A handler that never sets it would keep this loop running when no
            // record is accepted.
            while (OnDataFilter && !FDataIsFinished && !Accepted())
                OnDataSkip(this);
            if (!FDataIsFinished)
                AfterDataSkip();
        } else if (TDataSet* dataSet = DataSet()) {
            // The one record has been printed, so any move ends the data.
            if (FDataRange == drSingleRecord) {
                FDataIsFinished = true;
            } else {
                dataSet->Next();
                // Eof is tested before the filter, so the filter is not asked about a position
                // past the last record.
                while (!dataSet->Eof() && OnDataFilter && !Accepted())
                    dataSet->Next();
                if (dataSet->Eof())
                    FDataIsFinished = true;
                else
                    AfterDataSkip();
            }
        }
        // Only failures in a row count: fail, succeed, fail leaves the counter at 1 and the data
        // go on.
        FFailedSkips = 0;
    } catch (...) {
        Application()->HandleException(this);
        // The record stays current and prints again; a move that fails
        // twice in a row would print it for ever, so the data end there.
        if (++FFailedSkips >= 2)
            FDataIsFinished = true;
    }
    // Runs after failed moves too and keeps the application responsive during long prints. Other
    // handlers can therefore run between two records.
    Application()->ProcessMessages();
}

// A finish handler replaces the standard close, so CloseDataSet has no effect when OnDataFinish is
// assigned.
void TVekSubDataBand::DataFinish()
{
    try {
        if (OnDataFinish)
            OnDataFinish(this);
        else if (TDataSet* dataSet = DataSet(); dataSet && FCloseDataSet)
            dataSet->Close();
    } catch (...) {
        Application()->HandleException(this);
    }
}

// Errors from the handler are dealt with here and do not reach DataStart or DataSkip, so they
// neither end the data nor count as a failed move.
void TVekSubDataBand::AfterDataSkip()
{
    if (!OnAfterDataSkip)
        return;
    try {
        OnAfterDataSkip(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

// --- Data head and foot bands --------------------------------------------------------------------

TClass TVekDataHeadBand::StaticClass()
{
    return DefineClass<TVekDataHeadBand, TVekBand>(u"TVekDataHeadBand", [](TPropertyBuilder<TVekDataHeadBand>& p) {
        p.Component(u"Band", &TVekBand::Band, &TVekBand::SetBand);
    });
}

TVekDataHeadBand::TVekDataHeadBand(TComponent* AOwner) : TVekBand(AOwner) {}

TVekBand* TVekDataHeadBand::GetMainBand() { return FollowMainBand(); }

// Foot bands inherit this method, so heads and feet share one list on the page and must be told
// apart there by their class.
void TVekDataHeadBand::SetParent(TWinControl* AParent)
{
    if (!KindSetParent(this, AParent, &TVekPage::RemoveDataHFBand))
        return;
    TVekBand::SetParent(AParent);
    KindJoined(this, &TVekPage::InsertDataHFBand);
}

// Adds no properties of its own; Band comes from the head band's table.
TClass TVekDataFootBand::StaticClass() { return DefineClass<TVekDataFootBand, TVekDataHeadBand>(u"TVekDataFootBand"); }
