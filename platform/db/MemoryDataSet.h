// TMemoryDataSet: records kept in memory, for data made in code or read from
// a CSV file. Its fields come from FieldDefs defined in code (or from
// persistent fields); a CSV file's header names the columns and, without
// definitions, the values decide each column's type. Records survive Close.
#pragma once

#include <vector>

#include "platform/db/DataSet.h"

class TMemoryDataSet : public TDataSet {
public:
    KIV_CLASS_INFO

    explicit TMemoryDataSet(TComponent* owner);
    ~TMemoryDataSet() override;

    // Values in field-definition order, each converted to its definition's
    // type; missing trailing values are null. On an open data set the new
    // record becomes the current one.
    void AppendRecord(const std::vector<TVariant>& values);
    void ClearRecords();

    // Replaces the records (and, without definitions, the definitions) by a
    // CSV file's and opens the data set. Text is UTF-8 (a byte-order mark
    // is skipped); numbers use '.', dates ISO 8601. An unquoted empty value
    // is null. With definitions, every column must name one of them.
    void LoadFromCsvFile(const String& fileName);
    void LoadFromCsvText(StringView text);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    int GetRecordCount() override { return static_cast<int>(FRows.size()); }
    TVariant GetFieldData(const TField* field) const override;

private:
    void EnsureFieldDefs();

    std::vector<std::vector<TVariant>> FRows;
    int64_t FCurrent = -1;
};
