/*
 * Turns a paper number and an orientation into a width and height in inches or millimetres, and a
 * form name into its position in a list. The inch and millimetre entry points both go through
 * KivPaperSizeUnit, which finds the row, converts its two sizes and then swaps them for landscape.
 * The tables are constant, so no call depends on an earlier one.
 */
#include "output/KivPaper.h"

#include <array>

namespace {

enum class TSizeUnit { Inch, MM };

// Each row keeps its sizes in its own unit, so First and Second mean nothing without Unit.
struct TPaperRow {
    int Number;
    TSizeUnit Unit;
    double First;   // width in portrait
    double Second;  // height in portrait
};

constexpr TSizeUnit In = TSizeUnit::Inch;
constexpr TSizeUnit MM = TSizeUnit::MM;

// The numbers have gaps, for instance 47 is followed by 50, so a row's position is not its number
// and rows must be found by Number. Row 256 holds zeros and gives the same 0 by 0 result as a
// number that is not listed.
constexpr TPaperRow PaperRows[] = {
    {1, In, 8.5, 11},      {2, In, 8.5, 11},      {3, In, 11, 17},        {4, In, 17, 11},
    {5, In, 8.5, 14},      {6, In, 5.5, 8.5},     {7, In, 7.25, 10.5},    {8, MM, 297, 420},
    {9, MM, 210, 297},     {10, MM, 210, 297},    {11, MM, 148, 210},     {12, MM, 250, 354},
    {13, MM, 182, 257},    {14, In, 8.5, 13},     {15, MM, 215, 275},     {16, In, 10, 14},
    {17, In, 11, 17},      {18, In, 8.5, 11},     {19, In, 3.875, 8.875}, {20, In, 4.125, 9.5},
    {21, In, 4.5, 10.375}, {22, In, 4.75, 11},    {23, In, 5, 11.5},      {24, In, 17, 22},
    {25, In, 22, 34},      {26, In, 34, 44},      {27, MM, 110, 220},     {28, MM, 162, 229},
    {29, MM, 324, 458},    {30, MM, 229, 324},    {31, MM, 114, 162},     {32, MM, 114, 229},
    {33, MM, 250, 353},    {34, MM, 176, 250},    {35, MM, 176, 125},     {36, MM, 110, 230},
    {37, In, 3.875, 7.5},  {38, In, 3.625, 6.5},  {39, In, 14.875, 11},   {40, In, 8.5, 12},
    {41, In, 8.5, 13},     {42, MM, 250, 353},    {43, MM, 100, 148},     {44, In, 9, 11},
    {45, In, 10, 11},      {46, In, 15, 11},      {47, MM, 220, 220},     {50, In, 9.5, 12},
    {51, In, 9.5, 15},     {52, In, 11.69, 18},   {53, In, 9.27, 12.69},  {54, In, 8.5, 11},
    {55, MM, 210, 297},    {56, In, 9.5, 12},     {57, MM, 227, 356},     {58, MM, 305, 487},
    {59, In, 8.5, 12.69},  {60, MM, 210, 330},    {61, MM, 148, 210},     {62, MM, 182, 257},
    {63, MM, 322, 445},    {64, MM, 174, 235},    {65, MM, 201, 276},     {66, MM, 420, 594},
    {67, MM, 297, 420},    {68, MM, 322, 445},    {69, MM, 200, 148},     {70, MM, 105, 148},
    {75, In, 11, 8.5},     {76, MM, 420, 297},    {77, MM, 297, 210},     {78, MM, 210, 148},
    {79, MM, 364, 257},    {80, MM, 257, 182},    {81, MM, 148, 100},     {82, MM, 148, 200},
    {83, MM, 148, 105},    {88, MM, 128, 182},    {89, MM, 182, 128},     {90, In, 12, 11},
    {93, MM, 146, 215},    {94, MM, 97, 151},     {95, MM, 97, 151},      {96, MM, 102, 165},
    {97, MM, 102, 176},    {98, MM, 125, 176},    {99, MM, 110, 208},     {100, MM, 110, 220},
    {101, MM, 120, 230},   {102, MM, 160, 230},   {103, MM, 120, 309},    {104, MM, 229, 324},
    {105, MM, 324, 458},   {109, MM, 165, 102},   {110, MM, 176, 102},    {111, MM, 176, 125},
    {112, MM, 208, 110},   {113, MM, 220, 110},   {114, MM, 230, 120},    {115, MM, 230, 160},
    {116, MM, 309, 120},   {117, MM, 324, 229},   {118, MM, 458, 324},    {256, In, 0, 0},
};

// The order matters: KivGetForm returns the position in this list, and each entry stands one place
// below its number in PaperRows.
constexpr std::array<StringView, 26> FormNames = {
    u"LETTER", u"LETTERSMALL", u"TABLOID", u"LEDGER", u"LEGAL",  u"STATEMENT", u"EXECUTIVE",
    u"A3",     u"A4",          u"A4SMALL", u"A5",     u"B4",     u"B5",        u"FOLIO",
    u"QUARTO", u"10X14",       u"11X17",   u"NOTE",   u"ENV_9",  u"ENV_10",    u"ENV_11",
    u"ENV_12", u"ENV_14",      u"CSHEET",  u"DSHEET", u"ESHEET",
};

// Returns the first match, so a second row with the same number would never be reached. Null means
// the number is not listed.
const TPaperRow* FindRow(int number) {
    for (const TPaperRow& row : PaperRows)
        if (row.Number == number) return &row;
    return nullptr;
}

// Here unit 0 asks for inches and 1 for millimetres. Any other value returns the size unconverted,
// in whatever unit the row uses.
double Convert(double value, TSizeUnit from, uint16_t unit) {
    if (from == TSizeUnit::Inch && unit == 1) return KivInchToMM(value);
    if (from == TSizeUnit::MM && unit == 0) return KivMMtoInch(value);
    return value;
}

}  // namespace

double KivInchToMM(double x) { return x * 25.4; }
double KivMMtoInch(double x) { return x / 25.4; }

// Letter, number 1, in millimetres gives 8.5 * 25.4 = 215.9 by 279.4, and orientation 2 returns
// 279.4 by 215.9. Every orientation other than 2 counts as portrait. An unlisted number is no
// error: both results are set to 0, so callers must check before dividing by them.
void KivPaperSizeUnit(int Orientation, int PaperSize, double& Width, double& Height, uint16_t Unit) {
    double first = 0;
    double second = 0;
    if (const TPaperRow* row = FindRow(PaperSize)) {
        first = Convert(row->First, row->Unit, Unit);
        second = Convert(row->Second, row->Unit, Unit);
    }
    // The swap is relative to the row, not to the longer side: row 4 is stored as 17 by 11, so
    // orientation 2 makes it 11 by 17.
    if (Orientation == 2) {
        Width = second;
        Height = first;
    } else {
        Width = first;
        Height = second;
    }
}

void KivPaperSizeInch(int Orientation, int PaperSize, double& Width, double& Height) {
    KivPaperSizeUnit(Orientation, PaperSize, Width, Height, 0);
}

void KivPaperSizeMM(int Orientation, int PaperSize, double& Width, double& Height) {
    KivPaperSizeUnit(Orientation, PaperSize, Width, Height, 1);
}

// Case is ignored, but the whole name must match, so "a4" is found and "A4 " with a trailing space
// is not. The result counts from zero and is not a paper number: "A4" gives 8, while its row in
// PaperRows is number 9. Since 0 is a valid answer (LETTER), test for failure against -1.
int KivGetForm(StringView Name) {
    const String upper = UpperCase(Name);
    for (size_t i = 0; i < FormNames.size(); ++i)
        if (upper == FormNames[i]) return static_cast<int>(i);
    return -1;
}
