/*
 * Splits the text in one forward pass over a single index, field after field until a record ends.
 * The first malformed spot raises EDatabaseError through CsvError, so a caller gets the complete
 * list or nothing.
 */
#include "platform/db/CsvReader.h"

#include "platform/db/DBTypes.h"

namespace {

[[noreturn]] void CsvError(int line, StringView what)
{
    throw EDatabaseError(u"CSV line " + IntToStr(line) + u": " + String(what));
}

}  // namespace

std::vector<TCsvRecordAt> ParseCsv(StringView text, int maxFields)
{
    std::vector<TCsvRecordAt> records;
    size_t i = 0;
    const size_t n = text.size();
    int line = 1;
    // A byte order mark left in place would join the first field and make an opening quote after
    // it an error.
    if (n > 0 && text[0] == u'\uFEFF')
        i = 1;
    while (i < n) {
        TCsvRecordAt record;
        record.Line = line;
        bool endOfRecord = false;
        while (!endOfRecord) {
            TCsvField field;
            if (i < n && text[i] == u'"') {
                field.Quoted = true;
                ++i;
                for (;;) {
                    if (i >= n)
                        CsvError(record.Line, u"a quoted field is not closed");
                    char16_t c = text[i++];
                    if (c == u'"') {
                        // Two quotes in a row stand for one, so "a""b" gives a"b.
                        if (i < n && text[i] == u'"') {
                            field.Text += u'"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // Line breaks inside quotes count too, so that later records still report
                    // their true line.
                    if (c == u'\n')
                        ++line;
                    field.Text += c;
                }
                if (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                    CsvError(line, u"text follows a closing quote");
            } else {
                while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                    if (text[i] == u'"')
                        CsvError(line, u"a quote inside an unquoted field");
                    field.Text += text[i++];
                }
            }
            record.Fields.push_back(std::move(field));
            if (static_cast<int>(record.Fields.size()) > maxFields)
                CsvError(record.Line, u"too many fields");
            // The loop goes round again even at the end of the text: "a," gives two fields, the
            // second empty.
            if (i < n && text[i] == u',') {
                ++i;
                continue;
            }
            if (i < n && text[i] == u'\r')
                ++i;
            if (i < n && text[i] == u'\n')
                ++i;
            ++line;
            endOfRecord = true;
        }
        // Quoted tells an empty line from a line holding just "", which is kept as one empty
        // field.
        bool blank = record.Fields.size() == 1 && !record.Fields[0].Quoted && record.Fields[0].Text.empty();
        if (!blank)
            records.push_back(std::move(record));
    }
    return records;
}
