/*
 * Runs a data set as an open or closed cursor, leaving the actual reading to Internal methods such
 * as InternalOpen and InternalNext. Opening and moving keep FHasRecord, FBof and FEof in step with
 * what those methods return. Changes reach the attached data sources through DataEvent, unless
 * DisableControls holds them back. Fields are either created from the definitions at opening and
 * destroyed at closing, or already present and merely bound by name.
 */
#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

TClass TDataSet::StaticClass()
{
    return DefineClass<TDataSet, TComponent>(u"TDataSet", [](TPropertyBuilder<TDataSet>& p) {
        p.Boolean(u"Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
        p.Event(u"BeforeOpen", &TDataSet::BeforeOpen);
        p.Event(u"AfterOpen", &TDataSet::AfterOpen);
        p.Event(u"BeforeClose", &TDataSet::BeforeClose);
        p.Event(u"AfterClose", &TDataSet::AfterClose);
        p.Event(u"BeforeScroll", &TDataSet::BeforeScroll);
        p.Event(u"AfterScroll", &TDataSet::AfterScroll);
    });
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFields(this), FFieldDefs(this) {}

TDataSet::~TDataSet()
{
    // Normally Dispose has done this; a bare delete still leaves no link,
    // source or field pointing here. The cursor itself belongs to the
    // descendant, which is already gone.
    FState = dsInactive;
    Teardown();
}

void TDataSet::Dispose()
{
    try {
        // Closing belongs here, while the descendant is whole; from the base destructor a virtual
        // call no longer reaches its InternalClose.
        Close();
    } catch (...) {
        // A data set on its way out cannot stay open because closing failed.
        FState = dsInactive;
    }
    Teardown();
    TComponent::Dispose();
}

void TDataSet::Teardown()
{
    // The loop relies on SetDataSet(nullptr) taking the source out of FDataSources.
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    // Works on a copy, since FieldRemoved takes fields out of FFields and would upset a walk over
    // it.
    std::vector<TField*> fields(FFields.begin(), FFields.end());
    for (TField* field : fields)
        ForceFreeComponent(field);
}

void TDataSet::CheckActive() const
{
    if (FState == dsInactive)
        DatabaseError(u"Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const
{
    if (FState != dsInactive)
        DatabaseError(u"Cannot perform this operation on an open dataset", this);
}

// --- Opening and closing -----------------------------------------------------

void TDataSet::SetActive(bool value)
{
    // While a form is being read the wish is only noted, as other properties may still follow;
    // Loaded acts on it.
    if (FComponentState.Contains(csLoading) || FComponentState.Contains(csReading)) {
        FStreamedActive = value;
        return;
    }
    if (value == Active())
        return;
    if (value) {
        BeforeOpen(this);
        OpenCursor();
        // Set only after OpenCursor succeeds, so a failed opening leaves the data set closed.
        FState = dsBrowse;
        DataEvent(deUpdateState, 0);
        AfterOpen(this);
        if (FHasRecord)
            AfterScroll(this);
    } else {
        BeforeClose(this);
        // The state changes and is announced before the cursor closes: listeners still find the
        // fields, but FieldValue already returns null.
        FState = dsInactive;
        DataEvent(deUpdateState, 0);
        CloseCursor();
        AfterClose(this);
    }
}

void TDataSet::OpenCursor()
{
    try {
        InternalOpen();
        FFieldDefs.SetUpdated(true);
        if (FFields.Count() == 0) {
            CreateFields();
            FDefaultFields = true;
        } else {
            BindFields();
            FDefaultFields = false;
        }
        FHasRecord = InternalFirst();
    } catch (...) {
        CloseCursor();
        throw;
    }
    FBof = true;
    // An empty result is at both ends at once.
    FEof = !FHasRecord;
}

void TDataSet::CloseCursor()
{
    FHasRecord = false;
    FBof = FEof = true;
    // Fields created at opening are destroyed whether or not InternalClose throws; fields that
    // were there before stay.
    try {
        InternalClose();
    } catch (...) {
        if (FDefaultFields)
            DestroyFields();
        FDefaultFields = false;
        throw;
    }
    if (FDefaultFields)
        DestroyFields();
    FDefaultFields = false;
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < FFieldDefs.Count(); ++i)
        FFieldDefs[i]->CreateField(this)->FFieldNo = FFieldDefs[i]->FieldNo();
}

void TDataSet::BindFields()
{
    for (TField* field : FFields) {
        // Each existing field must match a definition by name, or opening fails; definitions
        // without a field are ignored.
        int index = FFieldDefs.IndexOf(field->FieldName());
        if (index < 0)
            DatabaseError(u"Field '" + field->FieldName() + u"' not found", this);
        field->FFieldNo = FFieldDefs[index]->FieldNo();
    }
}

void TDataSet::DestroyFields()
{
    std::vector<TField*> fields(FFields.begin(), FFields.end());
    for (TField* field : fields)
        ForceFreeComponent(field);
}

void TDataSet::UpdateFieldDefs()
{
    if (!FFieldDefs.Updated()) {
        InternalInitFieldDefs();
        FFieldDefs.SetUpdated(true);
    }
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (FStreamedActive) {
        // Cleared first, so that a failed opening is not tried again by a later Loaded.
        FStreamedActive = false;
        SetActive(true);
    }
}

// --- Navigation ----------------------------------------------------------------

void TDataSet::First()
{
    CheckActive();
    BeforeScroll(this);
    FHasRecord = InternalFirst();
    FBof = true;
    FEof = !FHasRecord;
    DataEvent(deDataSetChange, 0);
    AfterScroll(this);
}

void TDataSet::Next()
{
    CheckActive();
    if (FEof)
        return;
    BeforeScroll(this);
    bool moved = InternalNext();
    // Running past the last row only sets FEof, and the last row stays current. With two rows, the
    // first call moves to row 2 and the second sets FEof, so a loop that tests FEof sees both.
    FBof = false;
    if (moved)
        DataEvent(deDataSetScroll, 1);
    else
        FEof = true;
    AfterScroll(this);
}

void TDataSet::Prior()
{
    CheckActive();
    if (FBof)
        return;
    BeforeScroll(this);
    bool moved = InternalPrior();
    FEof = false;
    if (moved)
        DataEvent(deDataSetScroll, -1);
    else
        FBof = true;
    AfterScroll(this);
}

int TDataSet::RecordCount()
{
    CheckActive();
    return GetRecordCount();
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const
{
    // Every link was checked when it was made, so the chain has no cycle
    // that leaves out this data set; the bound only guards against one.
    for (int depth = 0; source && depth < 1000; ++depth) {
        const TDataSet* dataSet = source->DataSet();
        if (!dataSet)
            return false;
        if (dataSet == this)
            return true;
        source = dataSet->GetDataSource();
    }
    // A null source means the chain ended without meeting this data set. Using up all 1000 steps
    // counts as linked.
    return source != nullptr;
}

void TDataSet::RecordsChanged(bool hasRecord)
{
    FHasRecord = hasRecord;
    // With a record both flags are false, so Next and Prior will each try to move.
    FBof = !hasRecord;
    FEof = !hasRecord;
    if (Active())
        DataEvent(deDataSetChange, 0);
}

TVariant TDataSet::FieldValue(const TField* field) const
{
    // A field without a positive FFieldNo is not bound to a column and reads as null.
    if (FState == dsInactive || !FHasRecord || field->FFieldNo <= 0)
        return TVariant();
    return GetFieldData(field);
}

void TDataSet::GetFieldNames(TStrings& list)
{
    list.Clear();
    if (FFields.Count() > 0) {
        for (TField* field : FFields)
            list.Add(field->FieldName());
        return;
    }
    FFieldDefs.Update();
    for (int i = 0; i < FFieldDefs.Count(); ++i)
        list.Add(FFieldDefs[i]->Name());
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    auto* blob = dynamic_cast<TBlobField*>(field);
    if (!blob || blob->DataSet() != this)
        DatabaseError(u"Field '" + (field ? field->DisplayName() : String()) + u"' is not a blob field of this dataset", this);
    if (mode != bmRead)
        DatabaseError(u"Cannot modify a read-only dataset", this);
    return std::make_unique<TBytesStream>(blob->BlobBytes());
}

// --- Data sources and controls -------------------------------------------------

void TDataSet::DisableControls()
{
    // Calls nest, and only the outermost one records the state that EnableControls compares with.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // Closing and reopening while disabled leaves both states equal, so no deUpdateState is sent;
    // FEnableEvent has become deLayoutChange by then and tells the sources of it.
    if (FDisableState != FState)
        DataEvent(deUpdateState, 0);
    if (FDisableState != dsInactive && FState != dsInactive)
        DataEvent(FEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    if (!ControlsDisabled()) {
        // A handler may connect or disconnect sources while they are told.
        std::vector<TDataSource*> sources = FDataSources;
        // Walks the copy but looks each source up in the live list first, so one that an earlier
        // handler disconnected is not called.
        for (TDataSource* source : sources)
            if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
                source->DataEvent(event, info);
    } else if ((event == deUpdateState && FState == dsInactive) || event == deLayoutChange) {
        // Events held back are not queued; they merge into the single one sent at the end, and a
        // closing or layout change raises it to deLayoutChange.
        FEnableEvent = deLayoutChange;
    }
}

void TDataSet::AddDataSource(TDataSource* source)
{
    FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    auto it = std::find(FDataSources.begin(), FDataSources.end(), source);
    if (it != FDataSources.end())
        FDataSources.erase(it);
}

void TDataSet::FieldRemoved(TField* field)
{
    FFields.Remove(field);
    field->FDataSet = nullptr;
    // Links drop the field even while controls are disabled: no pointer to
    // a freed field may survive until EnableControls.
    for (TDataSource* source : FDataSources)
        source->FieldRemoved(field);
}
