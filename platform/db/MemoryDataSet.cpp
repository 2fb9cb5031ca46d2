/*
 * Holds the rows as vectors of variants and walks them with FCurrent, an index where -1 means no
 * current record. The Internal methods move that index and GetFieldData reads the row it points
 * at. Rows come in already converted to the types of the field definitions, one at a time through
 * AppendRecord or all together from CSV text. Closing resets the index but keeps the rows.
 */
#include "platform/db/MemoryDataSet.h"

#include <algorithm>
#include <limits>

#include "platform/classes/ClassDef.h"
#include "platform/db/CsvReader.h"
#include "platform/db/DBConvert.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Streams.h"

TClass TMemoryDataSet::StaticClass() { return DefineClass<TMemoryDataSet, TDataSet>(u"TMemoryDataSet"); }

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TDataSet(owner) {}

TMemoryDataSet::~TMemoryDataSet() = default;

// Builds the definitions from the persistent fields when there are none yet. Existing definitions
// win, so calling this again changes nothing.
void TMemoryDataSet::EnsureFieldDefs()
{
    TFieldDefs& defs = FieldDefs();
    if (defs.Count() > 0 || FieldCount() == 0)
        return;
    for (TField* field : Fields())
        defs.Add(field->FieldName(), field->DataType(), field->Size());
}

void TMemoryDataSet::InternalInitFieldDefs()
{
    EnsureFieldDefs();
}

void TMemoryDataSet::InternalOpen()
{
    EnsureFieldDefs();
    if (FieldDefs().Count() == 0)
        DatabaseError(u"No fields defined", this);
    // Stands before the first row, so an InternalNext from here lands on row 0.
    FCurrent = -1;
}

void TMemoryDataSet::InternalClose()
{
    FCurrent = -1;
}

bool TMemoryDataSet::InternalFirst()
{
    FCurrent = FRows.empty() ? -1 : 0;
    return !FRows.empty();
}

bool TMemoryDataSet::InternalNext()
{
    // On the last row the index stays where it is: with 3 rows and FCurrent 2, 2 + 1 >= 3 returns
    // false.
    if (FCurrent + 1 >= static_cast<int64_t>(FRows.size()))
        return false;
    ++FCurrent;
    return true;
}

bool TMemoryDataSet::InternalPrior()
{
    // Covers both the first row (0) and no current record (-1).
    if (FCurrent <= 0)
        return false;
    --FCurrent;
    return true;
}

TVariant TMemoryDataSet::GetFieldData(const TField* field) const
{
    if (FCurrent < 0 || FCurrent >= static_cast<int64_t>(FRows.size()))
        return TVariant();
    const std::vector<TVariant>& row = FRows[static_cast<size_t>(FCurrent)];
    size_t column = static_cast<size_t>(field->FieldNo() - 1);
    // AppendRecord stores just the values it was given, so a row can be shorter than the
    // definitions. With 2 values stored, field number 3 gives column 2, which is past the end and
    // reads as null.
    return column < row.size() ? row[column] : TVariant();
}

void TMemoryDataSet::AppendRecord(const std::vector<TVariant>& values)
{
    EnsureFieldDefs();
    TFieldDefs& defs = FieldDefs();
    if (static_cast<int>(values.size()) > defs.Count())
        DatabaseError(u"More values (" + IntToStr(values.size()) + u") than fields (" + IntToStr(defs.Count()) + u")", this);
    // The row is converted in full before it joins FRows, so a value that cannot be converted
    // raises with the records unchanged.
    std::vector<TVariant> row;
    row.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        row.push_back(CoerceToFieldType(values[i], defs[static_cast<int>(i)]->DataType(), defs[static_cast<int>(i)]->Name()));
    FRows.push_back(std::move(row));
    if (Active()) {
        FCurrent = static_cast<int64_t>(FRows.size()) - 1;
        RecordsChanged(true);
    }
}

void TMemoryDataSet::ClearRecords()
{
    FRows.clear();
    FCurrent = -1;
    if (Active())
        RecordsChanged(false);
}

void TMemoryDataSet::LoadFromCsvFile(const String& fileName)
{
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    const auto& bytes = stream.Bytes();
    // The view points into the stream's own buffer, so the stream has to outlive the conversion
    // below.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    LoadFromCsvText(Utf8ToString(text));
}

namespace {

// The narrowest type every non-empty value of the column can be read as.
TFieldDef* AddInferredDef(TFieldDefs& defs, const String& name, const std::vector<TCsvRecordAt>& records, size_t column)
{
    // Each flag starts true and is cleared by the first non-empty cell that does not fit. Cells 1
    // and 3000000000 keep allInt but clear allInt32, which gives ftLargeint.
    bool allInt = true, allInt32 = true, allFloat = true, allDate = true, allDateTime = true, allBool = true;
    size_t longest = 1;
    bool any = false;
    // Record 0 is the header. Indexing Fields by column relies on the equal field counts
    // LoadFromCsvText has checked before.
    for (size_t r = 1; r < records.size(); ++r) {
        const TCsvField& cell = records[r].Fields[column];
        if (cell.Text.empty())
            continue;
        any = true;
        longest = std::max(longest, cell.Text.size());
        std::string text = StringToUtf8(cell.Text);
        int64_t i = 0;
        double d = 0;
        TDateTime dt = 0;
        bool b = false;
        bool isInt = ParsePlainInt64(text, i);
        allInt = allInt && isInt;
        allInt32 = allInt32 && isInt && i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
        allFloat = allFloat && ParsePlainDouble(text, d);
        allDate = allDate && IsIsoDate(text);
        // Ten characters is the length of yyyy-mm-dd; shorter text does not make a date and time
        // column.
        allDateTime = allDateTime && ParseIsoDateTime(text, dt) && text.size() >= 10;
        // Integers are kept out of the Boolean test, so a column with the cells true and 1 becomes
        // text.
        allBool = allBool && !isInt && ParseBooleanText(text, b);
    }
    TFieldType type = ftWideString;
    // A column with nothing but empty cells stays text of size 1, since its flags were never
    // tested. Otherwise the narrower type is tried before the wider one.
    if (any) {
        if (allInt)
            type = allInt32 ? ftInteger : ftLargeint;
        else if (allFloat)
            type = ftFloat;
        else if (allDate)
            type = ftDate;
        else if (allDateTime)
            type = ftDateTime;
        else if (allBool)
            type = ftBoolean;
    }
    int size = type == ftWideString ? static_cast<int>(std::min<size_t>(longest, 32767)) : 0;
    return defs.Add(name, type, size);
}

}  // namespace

void TMemoryDataSet::LoadFromCsvText(StringView text)
{
    // Parsing comes before Close, so text without a header raises while the data set is still
    // open.
    std::vector<TCsvRecordAt> records = ParseCsv(text);
    if (records.empty())
        DatabaseError(u"The CSV text has no header row", this);
    // From here on an error leaves the data set closed with its previous rows, because FRows is
    // replaced only at the end.
    Close();
    const TCsvRecord& header = records[0].Fields;
    for (size_t r = 1; r < records.size(); ++r)
        if (records[r].Fields.size() != header.size())
            DatabaseError(u"CSV line " + IntToStr(records[r].Line) + u" has " + IntToStr(records[r].Fields.size()) +
                              u" fields, the header " + IntToStr(header.size()),
                          this);

    EnsureFieldDefs();
    TFieldDefs& defs = FieldDefs();
    std::vector<TFieldDef*> columns;
    // Columns are matched to existing definitions by name, so the header may list them in another
    // order or leave some out.
    if (defs.Count() > 0) {
        for (const TCsvField& name : header) {
            int index = defs.IndexOf(Trim(name.Text));
            if (index < 0)
                DatabaseError(u"CSV column '" + Trim(name.Text) + u"' has no field definition", this);
            columns.push_back(defs[index]);
        }
    } else {
        for (size_t c = 0; c < header.size(); ++c) {
            String name = Trim(header[c].Text);
            if (name.empty())
                DatabaseError(u"CSV column " + IntToStr(c + 1) + u" has no name", this);
            columns.push_back(AddInferredDef(defs, name, records, c));
        }
    }

    std::vector<std::vector<TVariant>> rows;
    rows.reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        // The row is as wide as the definitions, not the CSV, so a definition without a column
        // stays null.
        std::vector<TVariant> row(static_cast<size_t>(defs.Count()));
        for (size_t c = 0; c < columns.size(); ++c) {
            const TCsvField& cell = records[r].Fields[c];
            TFieldDef* def = columns[c];
            bool text = NativeVarType(def->DataType()) == varString;
            // A quoted empty cell is an empty string in a text column; in a column of another type
            // it is null, like an unquoted one.
            if (cell.Text.empty() && !(text && cell.Quoted))
                continue;
            try {
                row[static_cast<size_t>(def->FieldNo() - 1)] = CoerceToFieldType(TVariant(cell.Text), def->DataType(), def->Name());
            } catch (const EDatabaseError& e) {
                // Raises the conversion error again with the CSV line number in front, which the
                // converter does not know.
                DatabaseError(u"CSV line " + IntToStr(records[r].Line) + u": " + e.Message(), this);
            }
        }
        rows.push_back(std::move(row));
    }
    FRows = std::move(rows);
    Open();
}
