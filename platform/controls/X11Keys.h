// The display's keys as the platform's: an X key symbol turned into a
// virtual key, and the character a typed symbol stands for.
#pragma once

#include <cstdint>

#include "platform/controls/Messages.h"

// The virtual key of the symbol on the key's first level (unshifted); 0 for none.
WORD X11KeySymToVirtualKey(unsigned long keysym);
// The Unicode character the symbol types (Latin-1 and Unicode symbols, and
// the control characters of Return, Tab, BackSpace and Escape); 0 for none.
char32_t X11KeySymToChar(unsigned long keysym);
