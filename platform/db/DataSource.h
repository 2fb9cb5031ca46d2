// TDataSource connects data-aware objects to a data set; TDataLink is the
// object on the aware side that hears of the data set's state and records;
// TFieldDataLink binds one field of it by name.
#pragma once

#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    // A data set that follows this source, directly or through others, is
    // refused ("Circular datalinks are not allowed").
    void SetDataSet(TDataSet* dataSet);
    // A disabled source shows its links an inactive data set.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // The data set's state, or inactive while disabled or without a data set.
    TDataSetState State() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;

    // Whether the data set follows this source, directly or through others.
    bool IsLinkedTo(const TDataSet* dataSet) const;
    void DataEvent(TDataEvent event, intptr_t info);
    void UpdateLinks();
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void FieldRemoved(TField* field);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    bool FEnabled = true;
};

class TDataLink : public TPersistent {
public:
    KIV_CLASS_INFO

    TDataLink() = default;
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // A data source that is enabled and has an open data set.
    bool Active() const { return FActive; }

protected:
    // Called whenever Active changes.
    virtual void ActiveChanged() {}
    // The data set moved or changed as a whole; by default a record change of every field.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    // field null: the whole record.
    virtual void RecordChanged(TField* field) {}
    // The field is being freed: drop every reference to it.
    virtual void FieldRemoved(TField* field) {}

private:
    friend class TDataSource;

    void DataEvent(TDataEvent event, intptr_t info);
    void UpdateState();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
};

class TFieldDataLink : public TDataLink {
public:
    KIV_CLASS_INFO

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& name);
    // The data set's field of that name while the link is active, else null.
    TField* Field() const { return FField; }

    TNotifyEvent OnActiveChange;
    TNotifyEvent OnDataChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void FieldRemoved(TField* field) override;

private:
    void UpdateField();

    String FFieldName;
    TField* FField = nullptr;
};
