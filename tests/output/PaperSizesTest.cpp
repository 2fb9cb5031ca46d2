// Paper sizes against a reference list of the standard sizes, both units and
// both orientations, and the form-name lookup.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "output/KivPaper.h"

namespace {

// The standard sizes as published, first value (portrait width) by second.
const char* const InchSizes =
    "1: 8.5 x 11; 2: 8.5 x 11; 3: 11 x 17; 4: 17 x 11; 5: 8.5 x 14; 6: 5.5 x 8.5; 7: 7.25 x 10.5; "
    "14: 8.5 x 13; 16: 10 x 14; 17: 11 x 17; 18: 8.5 x 11; 19: 3.875 x 8.875; 20: 4.125 x 9.5; "
    "21: 4.5 x 10.375; 22: 4.75 x 11; 23: 5 x 11.5; 24: 17 x 22; 25: 22 x 34; 26: 34 x 44; "
    "37: 3.875 x 7.5; 38: 3.625 x 6.5; 39: 14.875 x 11; 40: 8.5 x 12; 41: 8.5 x 13; 44: 9 x 11; "
    "45: 10 x 11; 46: 15 x 11; 50: 9.5 x 12; 51: 9.5 x 15; 52: 11.69 x 18; 53: 9.27 x 12.69; "
    "54: 8.5 x 11; 56: 9.5 x 12; 59: 8.5 x 12.69; 75: 11 x 8.5; 90: 12 x 11; 256: 0 x 0";
const char* const MMSizes =
    "8: 297 x 420; 9: 210 x 297; 10: 210 x 297; 11: 148 x 210; 12: 250 x 354; 13: 182 x 257; "
    "15: 215 x 275; 27: 110 x 220; 28: 162 x 229; 29: 324 x 458; 30: 229 x 324; 31: 114 x 162; "
    "32: 114 x 229; 33: 250 x 353; 34: 176 x 250; 35: 176 x 125; 36: 110 x 230; 42: 250 x 353; "
    "43: 100 x 148; 47: 220 x 220; 55: 210 x 297; 57: 227 x 356; 58: 305 x 487; 60: 210 x 330; "
    "61: 148 x 210; 62: 182 x 257; 63: 322 x 445; 64: 174 x 235; 65: 201 x 276; 66: 420 x 594; "
    "67: 297 x 420; 68: 322 x 445; 69: 200 x 148; 70: 105 x 148; 76: 420 x 297; 77: 297 x 210; "
    "78: 210 x 148; 79: 364 x 257; 80: 257 x 182; 81: 148 x 100; 82: 148 x 200; 83: 148 x 105; "
    "88: 128 x 182; 89: 182 x 128; 93: 146 x 215; 94: 97 x 151; 95: 97 x 151; 96: 102 x 165; "
    "97: 102 x 176; 98: 125 x 176; 99: 110 x 208; 100: 110 x 220; 101: 120 x 230; "
    "102: 160 x 230; 103: 120 x 309; 104: 229 x 324; 105: 324 x 458; 109: 165 x 102; "
    "110: 176 x 102; 111: 176 x 125; 112: 208 x 110; 113: 220 x 110; 114: 230 x 120; "
    "115: 230 x 160; 116: 309 x 120; 117: 324 x 229; 118: 458 x 324";

struct Size {
    double First;
    double Second;
};

// Splits the text at semicolons and reads one entry as number, colon, first value, x and second
// value. Stream extraction skips blanks, so "1: 8.5 x 11" gives sizes[1] = {8.5, 11}. A number
// repeated within one text overwrites the earlier entry, which the count check in the first test
// then shows.
std::map<int, Size> ParseSizes(const std::string& text) {
    std::map<int, Size> sizes;
    std::istringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        int number = 0;
        Size size{};
        char colon = 0, x = 0;
        std::istringstream e(entry);
        e >> number >> colon >> size.First >> x >> size.Second;
        // The check does not end the test: a malformed entry is reported with its text and still
        // stored.
        EXPECT_TRUE(e && colon == ':' && x == 'x') << "bad fixture entry: " << entry;
        sizes[number] = size;
    }
    return sizes;
}

// Asks for one paper and compares both results with the portrait pair, swapped only for
// orientation 2. Paper 9 in millimetres is 210 by 297, so orientation 2 must give w = 297 and h =
// 210.
void ExpectSize(int orientation, int number, uint16_t unit, double first, double second) {
    // No listed size is negative, so a result the call left unwritten fails the comparison.
    double w = -1, h = -1;
    KivPaperSizeUnit(orientation, number, w, h, unit);
    const double expectW = orientation == 2 ? second : first;
    const double expectH = orientation == 2 ? first : second;
    EXPECT_NEAR(w, expectW, 1e-9) << "paper " << number << " orientation " << orientation << " unit " << unit;
    EXPECT_NEAR(h, expectH, 1e-9) << "paper " << number << " orientation " << orientation << " unit " << unit;
}

}  // namespace

TEST(PaperSizes, EveryStandardPaperInBothUnitsAndOrientations) {
    const auto inch = ParseSizes(InchSizes);
    const auto mm = ParseSizes(MMSizes);
    // 37 inch entries and 67 millimetre entries; a lost or doubled entry would otherwise shrink
    // the coverage without a failure.
    ASSERT_EQ(inch.size() + mm.size(), 104u);
    for (int orientation : {1, 2}) {
        for (const auto& [number, s] : inch) {
            ExpectSize(orientation, number, 0, s.First, s.Second);
            // Unit 0 is inches and unit 1 millimetres. An inch row is checked as listed and then
            // multiplied by 25.4, so 8.5 becomes 215.9; the millimetre rows below are divided
            // instead.
            ExpectSize(orientation, number, 1, s.First * 25.4, s.Second * 25.4);
        }
        for (const auto& [number, s] : mm) {
            ExpectSize(orientation, number, 1, s.First, s.Second);
            ExpectSize(orientation, number, 0, s.First / 25.4, s.Second / 25.4);
        }
    }
}

TEST(PaperSizes, RealSizesOfTheEnvelopeAndOversizeNumbers) {
    // These five were once listed with misread widths; the papers are 9.5 in,
    // 4.75 in and 176 mm wide.
    struct Case { int number; uint16_t unit; double width; double height; };
    const Case cases[] = {
        {50, 0, 9.5, 12}, {51, 0, 9.5, 15}, {56, 0, 9.5, 12}, {22, 0, 4.75, 11}, {35, 1, 176, 125},
    };
    // These go through orientation 1, so the first number is the width as it stands.
    for (const Case& c : cases) ExpectSize(1, c.number, c.unit, c.width, c.height);
}

TEST(PaperSizes, NamedEdgeCases) {
    double w = 0, h = 0;
    // The orientation comes before the paper number: this is A4 turned to landscape, so the long
    // side of 297 mm becomes the width.
    KivPaperSizeInch(2, 9, w, h);
    EXPECT_DOUBLE_EQ(w, 297 / 25.4);
    EXPECT_DOUBLE_EQ(h, 210 / 25.4);
    KivPaperSizeMM(1, 1, w, h);
    EXPECT_DOUBLE_EQ(w, 215.9);
    EXPECT_DOUBLE_EQ(h, 279.4);
    for (uint16_t unit : {0, 1}) {
        // Starting from 7 proves that the call writes the zeros itself. Paper 256 is in the
        // reference list with the size 0 x 0.
        w = h = 7;
        KivPaperSizeUnit(1, 256, w, h, unit);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(PaperSizes, OtherOrientationCodesKeepPortrait) {
    for (int orientation : {0, 1, 3, -2}) ExpectSize(orientation, 5, 0, 8.5, 14);
}

TEST(PaperSizes, UnknownUnitLeavesEachRowInItsOwnUnit) {
    // Unit 7 is neither inches nor millimetres, so no conversion takes place: paper 1 comes back
    // in inches and paper 9 in millimetres.
    ExpectSize(1, 1, 7, 8.5, 11);
    ExpectSize(1, 9, 7, 210, 297);
}

TEST(PaperSizes, NumbersWithoutAStandardSizeGiveZero) {
    // None of these numbers is in either reference list. They cover gaps inside the range, the
    // number just below 256, zero and a negative value.
    for (int number : {0, 48, 71, 119, 255, -1}) {
        double w = 5, h = 5;
        KivPaperSizeInch(2, number, w, h);
        EXPECT_EQ(w, 0) << number;
        EXPECT_EQ(h, 0) << number;
    }
}

TEST(PaperSizes, InchMillimetreConversions) {
    EXPECT_DOUBLE_EQ(KivInchToMM(2), 50.8);
    EXPECT_DOUBLE_EQ(KivMMtoInch(50.8), 2);
}

TEST(FormNames, PositionOfEachNameCaseInsensitive) {
    struct Case { const char16_t* name; int position; };
    // Positions count from 0 and -1 means no match. The whole name must match apart from case: a
    // leading or trailing blank is not trimmed away.
    const Case cases[] = {
        {u"LETTER", 0}, {u"letter", 0}, {u"a4", 8}, {u"A4Small", 9}, {u"10x14", 15},
        {u"Env_9", 18}, {u"ENV_14", 22}, {u"eSheet", 25},
        {u"A4 ", -1}, {u" A4", -1}, {u"", -1}, {u"A6", -1}, {u"ENV_10X", -1},
        {u"LETTERSMALLLETTERSMALLLETTERSMALLLETTERSMALL", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(KivGetForm(c.name), c.position) << StringToUtf8(c.name);
}
