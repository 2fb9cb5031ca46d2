// The heap counter of the graphics tests, for the output tests' own binary.
#include "../platform/graphics/HeapPeak.cpp"
