// The name map that lets colour properties stream as clWindow, clRed, ...
// instead of numbers.
#pragma once

#include "platform/classes/TypeInfo.h"

TIdentMap ColorIdentMap();
