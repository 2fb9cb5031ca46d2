// Standard paper sizes by device-mode paper number, in inches or millimetres,
// and the position of a standard form name. Independent of any printer driver.
#pragma once

#include <cstdint>

#include "platform/rtl/Strings.h"

double KivInchToMM(double x);
double KivMMtoInch(double x);

// Width and height of paper number PaperSize; Unit 0 asks for inches, 1 for
// millimetres. Orientation 2 (landscape) swaps the two. A number without a
// standard size (and 256, the user-defined size) gives 0 by 0.
void KivPaperSizeUnit(int Orientation, int PaperSize, double& Width, double& Height, uint16_t Unit);
void KivPaperSizeInch(int Orientation, int PaperSize, double& Width, double& Height);
void KivPaperSizeMM(int Orientation, int PaperSize, double& Width, double& Height);

// Position (from 0) of Name among the standard form names, compared after
// upper-casing ASCII letters; -1 when absent. The position is the paper number - 1.
int KivGetForm(StringView Name);
