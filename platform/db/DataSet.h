// TDataSet: the abstract cursor over records that reports walk. It owns the
// field definitions and the fields it makes itself, keeps Bof and Eof the
// framework's way, fires the before/after events, and tells its data
// sources (and through them their data links) of opening, closing, scrolling
// and layout changes, unless controls are disabled.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Variant.h"

class TDataSource;
class TStream;
class TStrings;

class TDataSet;
using TDataSetNotifyEvent = TMethod<void(TDataSet* DataSet)>;

class TDataSet : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    bool Active() const { return FState != dsInactive; }
    // While a form is loading, the wish is kept and carried out in Loaded.
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // Navigation needs an open data set ("Cannot perform this operation on a
    // closed dataset"). Next on the last record sets Eof and stays there;
    // Prior on the first sets Bof.
    void First();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return !FHasRecord; }
    // -1 when the data set cannot tell.
    int RecordCount();

    // The data source this data set follows as a detail; null for none.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // Whether following source would lead back to this data set, through
    // the data sets that source's data set follows in turn.
    bool IsLinkedTo(const TDataSource* source) const;

    TFields& Fields() { return FFields; }
    const TFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    TField* FindField(StringView name) const { return FFields.FindField(name); }
    TField* FieldByName(StringView name) const { return FFields.FieldByName(name); }
    // The names of the fields, or of the field definitions while there are no fields.
    void GetFieldNames(TStrings& list);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // A stream over the field's blob bytes (a graphic field's with its header).
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll;

    void CheckActive() const;
    void CheckInactive() const;

    // The stored value of a field of this data set at the current record;
    // null while closed or without a record.
    TVariant FieldValue(const TField* field) const;

protected:
    // Opens the cursor and fills FieldDefs; positions nowhere yet.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Fills FieldDefs, also while closed (FieldDefs.Update).
    virtual void InternalInitFieldDefs() = 0;
    // Each answers whether it now stands on a record; when a move fails the
    // current record stays as it was.
    virtual bool InternalFirst() = 0;
    virtual bool InternalNext() = 0;
    virtual bool InternalPrior() = 0;
    virtual int GetRecordCount() { return -1; }
    // The value of the field at the current record, in NativeVarType's kind.
    virtual TVariant GetFieldData(const TField* field) const = 0;

    // A record appeared or changed under the cursor: the data set stands on
    // it and its links are told.
    void RecordsChanged(bool hasRecord);
    void DataEvent(TDataEvent event, intptr_t info);
    void Loaded() override;
    // Closes (handlers still run) while the whole object is there to do it.
    void Dispose() override;

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TDataSource;

    void OpenCursor();
    void CloseCursor();
    void Teardown();
    void CreateFields();
    void BindFields();
    void DestroyFields();
    void UpdateFieldDefs();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void FieldRemoved(TField* field);

    TFields FFields;
    TFieldDefs FFieldDefs;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    int FDisableCount = 0;
    bool FBof = true;
    bool FEof = true;
    bool FHasRecord = false;
    bool FDefaultFields = false;
    bool FStreamedActive = false;
};
