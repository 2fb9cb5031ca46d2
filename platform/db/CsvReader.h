// Reading comma-separated text as RFC 4180 has it: fields split by commas,
// records by CR LF or LF, fields in double quotes may hold commas, line
// breaks and doubled quotes. Malformed text fails with the record's line.
#pragma once

#include <vector>

#include "platform/rtl/Strings.h"

struct TCsvField {
    String Text;
    bool Quoted = false;
};
using TCsvRecord = std::vector<TCsvField>;

struct TCsvRecordAt {
    TCsvRecord Fields;
    int Line = 0;  // where the record begins, from 1
};

// Blank lines are skipped. EDatabaseError "CSV line N: ..." for a quote that
// is never closed, text after a closing quote, or more than maxFields fields.
std::vector<TCsvRecordAt> ParseCsv(StringView text, int maxFields = 4096);
