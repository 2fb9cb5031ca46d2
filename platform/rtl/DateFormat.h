// Dates and times to text through the framework's format language, and text
// back to dates and times in the order the short date format gives.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

// Tokens, letters in either case: c d dd ddd dddd ddddd dddddd m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm aaa aaaa, '/' and ':' for
// the separators, text in '...' or "..." as it stands. An m or mm after an
// hour token means minutes; am/pm and a/p keep the letter case written.
// An empty format means "c".
String FormatDateTime(StringView format, TDateTime dt);
String FormatDateTime(StringView format, TDateTime dt, const TFormatSettings& settings);

String DateToStr(TDateTime dt);  // the short date format
String DateToStr(TDateTime dt, const TFormatSettings& settings);
String TimeToStr(TDateTime dt);  // the long time format
String TimeToStr(TDateTime dt, const TFormatSettings& settings);
String DateTimeToStr(TDateTime dt);  // the date, then the time unless it is midnight
String DateTimeToStr(TDateTime dt, const TFormatSettings& settings);

// Dates are two or three numbers split by the date separator, in the order of
// the short date format; without a year the current one is taken, a two-digit
// year falls within the century window. Times are hour[:min[:sec[.msec]]]
// with an optional AM/PM marker before or after.
// EConvertError "'x' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(StringView s);
TDateTime StrToDate(StringView s, const TFormatSettings& settings);
bool TryStrToDate(StringView s, TDateTime& value);
bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToTime(StringView s);
TDateTime StrToTime(StringView s, const TFormatSettings& settings);
bool TryStrToTime(StringView s, TDateTime& value);
bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateTime(StringView s);
TDateTime StrToDateTime(StringView s, const TFormatSettings& settings);
bool TryStrToDateTime(StringView s, TDateTime& value);
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& settings);
