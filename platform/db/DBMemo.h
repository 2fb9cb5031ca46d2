// TDBMemo: a memo control that shows one field of the current record of its
// data source, following the record as the data set moves.
#pragma once

#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/db/DataSource.h"

class TDBMemo : public TMemo {
public:
    KIV_CLASS_INFO

    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* source);
    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& name) { FDataLink->SetFieldName(name); }
    TField* Field() const { return FDataLink->Field(); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange();

    std::unique_ptr<TFieldDataLink> FDataLink;
};
