// Text tests and trims for names typed by the user, and the routines that give
// new components valid names that are unique within their owner.
#pragma once

#include "platform/rtl/Strings.h"

class TComponent;

// True for the empty text and for text of spaces only (a tab is not a blank).
bool VekEmpty(StringView S);
// S without its trailing spaces; tabs and other characters stay.
String VekRightTrim(StringView S);
// Takes a class-name prefix off: "TVek" ignoring case, else a single "T" or "t".
String VekStripFirst(StringView S);
// Replaces every character that may not stand at its place in an identifier
// by "_"; the length stays. With Strip, the class prefix goes first.
String VekMakeValidIDent(StringView S, bool Strip);
// Sets the component's name; false, with the component untouched, when the
// name is blank, not an identifier, or refused (taken within the owner).
bool VekSetComponentName(TComponent* Component, StringView Name);
// Names the component after Base, then Base1, Base2, ...; false when Base
// gives no identifier or no name of the bounded search could be set.
bool VekAutoSetComponentName(TComponent* Component, StringView Base, bool Strip);
