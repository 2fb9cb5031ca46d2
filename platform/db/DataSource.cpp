/*
 * Carries a data set's state and events to the links of data-aware objects. Events enter through
 * the source's DataEvent, go on to its links and end in virtual hooks such as RecordChanged.
 * Opening, closing, enabling and switching data sets take another path: UpdateLinks has the links
 * recompute their cached FActive and report a change. A link sits in FDataLinks and points back
 * through FDataSource, so both sides have to be changed together.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSet.h"

TClass TDataSource::StaticClass()
{
    return DefineClass<TDataSource, TComponent>(u"TDataSource", [](TPropertyBuilder<TDataSource>& p) {
        p.Component(u"DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
        p.Boolean(u"Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
    });
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Dropping the data set first lets links hear that they went inactive while the source is
    // still whole; then each is detached, so none keeps a pointer to a freed source.
    SetDataSet(nullptr);
    while (!FDataLinks.empty())
        RemoveDataLink(FDataLinks.back());
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    // A data set that follows this source, directly or through others,
    // would follow itself.
    if (IsLinkedTo(dataSet))
        DatabaseError(u"Circular datalinks are not allowed", this);
    // The refusal above comes before anything changes, so a rejected data set leaves the old
    // connection intact.
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet->RemoveFreeNotification(this);
    }
    FDataSet = dataSet;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        FDataSet->FreeNotification(this);
    }
    UpdateLinks();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const
{
    // Say dataSet follows source S and S's data set follows this one: the first turn moves from S
    // to its data set, the second returns true. A chain still going after 1000 steps counts as a
    // loop.
    for (int depth = 0; dataSet && depth < 1000; ++depth) {
        const TDataSource* source = dataSet->GetDataSource();
        if (!source)
            return false;
        if (source == this)
            return true;
        dataSet = source->DataSet();
    }
    return dataSet != nullptr;
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    UpdateLinks();
}

TDataSetState TDataSource::State() const
{
    return FEnabled && FDataSet ? FDataSet->State() : dsInactive;
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FDataSet)
        SetDataSet(nullptr);
    TComponent::Notification(component, operation);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info)
{
    // Handled before the inactive test below: on closing, State() may already be inactive, and the
    // links must still hear of it.
    if (event == deUpdateState) {
        UpdateLinks();
        return;
    }
    if (State() == dsInactive)
        return;
    // Handlers may add or remove links, so the loop walks a copy and looks each pointer up in the
    // live list before using it; a link removed by an earlier handler is skipped.
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links)
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->DataEvent(event, info);
}

void TDataSource::UpdateLinks()
{
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links)
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->UpdateState();
}

void TDataSource::AddDataLink(TDataLink* link)
{
    FDataLinks.push_back(link);
    link->FDataSource = this;
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    auto it = std::find(FDataLinks.begin(), FDataLinks.end(), link);
    if (it != FDataLinks.end())
        FDataLinks.erase(it);
    link->FDataSource = nullptr;
    link->UpdateState();
}

void TDataSource::FieldRemoved(TField* field)
{
    // Walks the live list, so a FieldRemoved override must not attach or detach links.
    for (TDataLink* link : FDataLinks)
        link->FieldRemoved(field);
}

// --- TDataLink ----------------------------------------------------------------

TClass TDataLink::StaticClass() { return DefineClass<TDataLink, TPersistent>(u"TDataLink"); }

TDataLink::~TDataLink()
{
    // Going quietly: a link being destroyed has no descendant left to tell.
    FActive = false;
    if (FDataSource) {
        // Erased by hand, as RemoveDataLink would call UpdateState.
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
        FDataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == FDataSource)
        return;
    // Leaving comes before joining, so a move between two open data sets reports inactive, then
    // active.
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
    if (source)
        source->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::UpdateState()
{
    bool active = FDataSource && FDataSource->State() != dsInactive;
    if (active != FActive) {
        // Stored before the call because ActiveChanged overrides read Active().
        FActive = active;
        ActiveChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(static_cast<int>(info));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    default:
        break;
    }
}

// --- TFieldDataLink -------------------------------------------------------------

TClass TFieldDataLink::StaticClass() { return DefineClass<TFieldDataLink, TDataLink>(u"TFieldDataLink"); }

void TFieldDataLink::SetFieldName(const String& name)
{
    if (name == FFieldName)
        return;
    FFieldName = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    // A name the data set lacks leaves the link without a field instead of
    // failing the data set's open for every control bound to it.
    FField = nullptr;
    if (Active() && !FFieldName.empty())
        FField = DataSet()->FindField(FFieldName);
}

void TFieldDataLink::ActiveChanged()
{
    // Rebinding first lets the handler see the right Field(), which is null after deactivation.
    UpdateField();
    OnActiveChange(this);
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
    // The base call leads through DataSetChanged and RecordChanged(nullptr) to OnDataChange.
    TDataLink::LayoutChanged();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    if (!field || field == FField)
        OnDataChange(this);
}

void TFieldDataLink::FieldRemoved(TField* field)
{
    if (field == FField)
        FField = nullptr;
}
