/*
 * Opens the data sets a run needs, closes afterwards those the run opened, and keeps data-source
 * guides in step with their page. ActivateDataSource finds or adds the entry of a data source and
 * has it open the data set. The entry notes the state it first found, and CloseSource relies on
 * the flag derived from that. A helper component listens for freed data sources, so that no entry
 * keeps a dangling pointer. Guides enter themselves with their group page and report changes of
 * level and variables to it, while their data link redraws the page during design.
 */
#include "report/VekDSource.h"

#include <exception>

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

// --- TKivDataSource ---------------------------------------------------------------------

TKivDataSource::TKivDataSource(TDataSource* DS) : DataSource(DS) {}

// An exception let out of a destructor would end the program, so a failing close is swallowed
// here. After an earlier CloseSource this second call finds the flag cleared and closes nothing.
TKivDataSource::~TKivDataSource()
{
    try {
        CloseSource();
    } catch (...) {
        // A data set refusing to close cannot stop its entry from going.
    }
}

bool TKivDataSource::OpenSource()
{
    TDataSet* dataSet = DataSource ? DataSource->DataSet() : nullptr;
    // Returns before the first meeting is recorded, so a data set assigned later is still judged
    // by its own state.
    if (!dataSet)
        return false;
    // Recorded once only. A data set found closed gets FFoundActive false, and opening it sets
    // CloseDataSource. One found open, then closed by a band and reopened here, gets
    // CloseDataSource false and stays open after the run.
    if (!FMet) {
        FMet = true;
        FFoundActive = dataSet->Active();
    }
    // CloseDataSource is left alone here: an entry that opened the data set earlier still has to
    // close it.
    if (dataSet->Active())
        return true;
    OpenError.clear();
    // A failed open becomes a false answer. Only an Exception carries a text for OpenError; other
    // throws leave it empty with UnableToActivate set.
    try {
        dataSet->Open();
        bool active = dataSet->Active();
        // Reopened after the run closed it: still closed at the end only
        // when it was closed before the run first met it.
        CloseDataSource = active && !FFoundActive;
        UnableToActivate = !active;
        return active;
    } catch (const Exception& e) {
        UnableToActivate = true;
        OpenError = e.Message();
        return false;
    } catch (...) {
        UnableToActivate = true;
        return false;
    }
}

void TKivDataSource::CloseSource()
{
    TDataSet* dataSet = DataSource ? DataSource->DataSet() : nullptr;
    UnableToActivate = false;
    if (CloseDataSource && dataSet && dataSet->Active()) {
        // Cleared before the call, so that a Close that throws is not tried again by the
        // destructor.
        CloseDataSource = false;
        dataSet->Close();
    }
    CloseDataSource = false;
}

// --- TKivDataSourceManager ----------------------------------------------------------------

class TKivDataSourceWatch : public TComponent {
public:
    explicit TKivDataSourceWatch(TKivDataSourceManager& manager) : TComponent(nullptr), FManager(manager) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Other operations and other kinds of component are passed over.
        if (Operation == opRemove)
            if (auto* source = dynamic_cast<TDataSource*>(AComponent))
                FManager.DataSourceFreed(source);
    }

private:
    TKivDataSourceManager& FManager;
};

TKivDataSourceManager::TKivDataSourceManager() : FWatch(std::make_unique<TKivDataSourceWatch>(*this)) {}

// Closing has to happen in the body, while FWatch still exists, because CloseDataSources withdraws
// the notifications through it.
TKivDataSourceManager::~TKivDataSourceManager()
{
    try {
        CloseDataSources();
    } catch (...) {
        // The entries are gone even when a data set refused to close.
    }
}

bool TKivDataSourceManager::ActivateDataSource(TDataSource* DS)
{
    if (!DS)
        return false;
    for (auto& entry : DSList) {
        if (entry->DataSource == DS) {
            TDataSet* dataSet = DS->DataSet();
            // The entry stays in the list even when its source has lost its data set.
            if (!dataSet)
                return false;
            // Closed since it was met (a sub-data band finishing its data,
            // say): opened again rather than handed on closed.
            return dataSet->Active() || entry->OpenSource();
        }
    }
    // Listed before it is opened, so that OpenError can still find the reason when opening fails.
    DSList.push_back(std::make_unique<TKivDataSource>(DS));
    // Asked for once per entry, to match the single withdrawal in CloseDataSources.
    DS->FreeNotification(FWatch.get());
    return DSList.back()->OpenSource();
}

// A source without an entry gives an empty text, and so does every source after CloseDataSources,
// since the texts go with the entries.
String TKivDataSourceManager::OpenError(TDataSource* DS) const
{
    for (const auto& entry : DSList)
        if (entry->DataSource == DS)
            return entry->OpenError;
    return String();
}

void TKivDataSourceManager::CloseDataSources()
{
    // The entries are moved out first, so code that runs while a data set closes sees an empty
    // list and cannot disturb this loop.
    std::vector<std::unique_ptr<TKivDataSource>> entries = std::move(DSList);
    DSList.clear();
    // The first failure is kept and raised again only at the end, so one refusing data set does
    // not keep the others open.
    std::exception_ptr failure;
    for (auto& entry : entries) {
        if (entry->DataSource)
            entry->DataSource->RemoveFreeNotification(FWatch.get());
        try {
            entry->CloseSource();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        entry.reset();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TKivDataSourceManager::DataSourceFreed(TDataSource* DS)
{
    for (auto it = DSList.begin(); it != DSList.end(); ++it) {
        if ((*it)->DataSource != DS)
            continue;
        // Taken out of the list before closing, for the same reason as in CloseDataSources. The
        // erase invalidates the iterator, so the loop must end with this entry.
        std::unique_ptr<TKivDataSource> entry = std::move(*it);
        DSList.erase(it);
        // The source is still whole while it tells of its freeing, and so is
        // a data set it still names: what the run opened is closed now.
        try {
            entry->CloseSource();
        } catch (...) {
        }
        // The entry's destructor runs on return and must not reach the source again.
        entry->DataSource = nullptr;
        return;
    }
}

// --- TKivDataLink -------------------------------------------------------------------------

void TKivDataLink::ActiveChanged()
{
    TDataLink::ActiveChanged();
    // DSG is null before the guide has set it and once the guide is being destroyed.
    if (!DSG || !DSG->IsDesigning())
        return;
    if (TVekPage* page = DSG->Page(); page && !page->IsDestroying())
        page->Redraw();
}

// --- TVekDSGuide --------------------------------------------------------------------------

TClass TVekDSGuide::StaticClass()
{
    return DefineClass<TVekDSGuide, TControl>(u"TVekDSGuide", [](TPropertyBuilder<TVekDSGuide>& p) {
        p.Boolean(u"CreateVariables", &TVekDSGuide::CreateVariables, &TVekDSGuide::SetCreateVariables).Default(true);
        p.Component(u"UpdateLevel", &TVekDSGuide::UpdateLevel, &TVekDSGuide::SetUpdateLevel);
        p.Component(u"DataSource", &TVekDSGuide::DataSource, &TVekDSGuide::SetDataSource);
    });
}

TClass TVekDataSourceGuide::StaticClass()
{
    return DefineClass<TVekDataSourceGuide, TVekDSGuide>(u"TVekDataSourceGuide");
}

TVekDSGuide::TVekDSGuide(TComponent* AOwner) : TControl(AOwner), FDataLink(std::make_unique<TKivDataLink>())
{
    FDataLink->DSG = this;
}

TVekDSGuide::~TVekDSGuide()
{
    // Cleared first, so that a change raised while the link is taken apart cannot reach a
    // half-destroyed guide.
    FDataLink->DSG = nullptr;
    FDataLink.reset();
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->RemoveDataSourceGuide(this);
}

TVekPage* TVekDSGuide::Page() const { return dynamic_cast<TVekPage*>(Parent()); }

void TVekDSGuide::SetUpdateLevel(TVekLevel* Value)
{
    if (Value == FUpdateLevel)
        return;
    TVekPage* page = Page();
    bool pageGoing = page && page->IsDestroying();
    // Null is replaced by the detail level only when a living page has one; otherwise the guide is
    // left without a level.
    if (!Value && page && !pageGoing && page->Detail())
        Value = page->Detail()->Updatelevel();
    if (FUpdateLevel)
        FUpdateLevel->RemoveFreeNotification(this);
    FUpdateLevel = Value;
    if (FUpdateLevel)
        FUpdateLevel->FreeNotification(this);
    // The page is told last, when the guide already answers with its new level.
    if (page && !pageGoing) {
        page->PostUpdateVarlist();
        page->VarChanged();
    }
}

void TVekDSGuide::SetCreateVariables(bool Value)
{
    if (Value == FCreateVariables)
        return;
    FCreateVariables = Value;
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->VarChanged();
}

TDataSource* TVekDSGuide::GetDataSource() const { return FDataLink->DataSource(); }

void TVekDSGuide::SetDataSource(TDataSource* Value)
{
    TDataSource* old = FDataLink->DataSource();
    if (Value == old)
        return;
    if (old)
        old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TVekDSGuide::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    TVekPage* newPage = nullptr;
    if (AParent) {
        // A wrong parent is refused before anything has changed.
        if (!dynamic_cast<TVekGrouppage*>(AParent))
            Abort();
        newPage = static_cast<TVekPage*>(static_cast<TVekGrouppage*>(AParent));
    }
    // Fetched before the base call, because Page is derived from the current parent.
    TVekPage* oldPage = Page();
    // The new page gets the guide first and loses it again if the base call throws. The old page
    // lets go only after success, so a failure leaves the guide where it was.
    if (newPage)
        newPage->InsertDataSourceGuide(this);
    try {
        TControl::SetParent(AParent);
    } catch (...) {
        if (newPage)
            newPage->RemoveDataSourceGuide(this);
        throw;
    }
    if (oldPage)
        oldPage->RemoveDataSourceGuide(this);
}

void TVekDSGuide::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FUpdateLevel) {
        SetUpdateLevel(nullptr);
        // The detail level itself going away leaves no level to fall back on.
        if (FUpdateLevel == AComponent)
            FUpdateLevel = nullptr;
    }
    // The link may already be gone when this arrives. The source is on its way out, so its
    // notification need not be withdrawn.
    if (FDataLink && AComponent == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
}
