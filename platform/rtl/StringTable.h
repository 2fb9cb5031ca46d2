// Access to the numbered string table of user texts (captions, hints and
// messages the library shows).
#pragma once

#include "platform/rtl/Strings.h"

// The text of one entry; an id the table does not hold answers an empty string.
String LoadStr(int id);
