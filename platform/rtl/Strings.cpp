/*
 * Works on UTF-16 text: converts it to and from UTF-8 and Windows-1252, maps case, compares,
 * searches, cuts, quotes, and reads and writes integers. Conversions out of UTF-16 first join
 * surrogate pairs into code points, whereas case mapping and comparison look at single 16-bit
 * units, the wider case functions going through two constant tables. Character positions in the
 * Pos, Copy, Delete and Insert family count from 1. The integer readers share one parser that
 * reports failure by its result, which StrToInt and StrToInt64 turn into an EConvertError. Nothing
 * is remembered between calls.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// --- Windows-1252 ------------------------------------------------------------

// 0x80-0x9F is the only block that differs from Latin-1. The five bytes the
// code page leaves undefined map to the matching C1 control, which is what the
// platform's converter does and keeps those bytes round-tripping.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns the code page byte for a code point, or -1 when there is none. U+20AC sits at index 0 of
// the table and gives 0x80; U+0080 itself is neither in the direct ranges nor in the table, so it
// gives -1.
int UnicodeToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// --- Case mapping ------------------------------------------------------------

// Simple (one unit to one unit) case mapping of the Basic Multilingual Plane,
// taken from the Unicode character database.
// Each run maps every stride-th code point from first to last by adding delta.
// Kept as data so the result never depends on the process locale.
struct CaseRun {
    // Runs are found by this field, so each table must stay in ascending order of it and its runs
    // must not overlap.
    char16_t first;
    // Inclusive, and itself one of the mapped code points.
    char16_t last;
    // 2 suits blocks where capital and small letters alternate, so that the letters in between are
    // left alone. It is a divisor in MapCase and must not be 0.
    char16_t stride;
    // An int because some distances, such as 42319, do not fit a signed 16-bit value.
    int delta;
};

// Neighbouring letters need separate runs when their distances differ: 0x03C2 moves by -31 between
// two runs that move by -32, because it shares the capital 0x03A3 with 0x03C3. A letter without a
// one-unit capital, such as 0x00DF, has no run and stays as it is.
constexpr CaseRun kUpperRuns[] = {
    {0x0061, 0x007A, 1, -32},
    {0x00B5, 0x00B5, 1, 743},
    {0x00E0, 0x00F6, 1, -32},
    {0x00F8, 0x00FE, 1, -32},
    {0x00FF, 0x00FF, 1, 121},
    {0x0101, 0x012F, 2, -1},
    {0x0131, 0x0131, 1, -232},
    {0x0133, 0x0137, 2, -1},
    {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1},
    {0x017A, 0x017E, 2, -1},
    {0x017F, 0x017F, 1, -300},
    {0x0180, 0x0180, 1, 195},
    {0x0183, 0x0185, 2, -1},
    {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1},
    {0x0192, 0x0192, 1, -1},
    {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1},
    {0x019A, 0x019A, 1, 163},
    {0x019E, 0x019E, 1, 130},
    {0x01A1, 0x01A5, 2, -1},
    {0x01A8, 0x01A8, 1, -1},
    {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1},
    {0x01B4, 0x01B6, 2, -1},
    {0x01B9, 0x01B9, 1, -1},
    {0x01BD, 0x01BD, 1, -1},
    {0x01BF, 0x01BF, 1, 56},
    {0x01C5, 0x01C5, 1, -1},
    {0x01C6, 0x01C6, 1, -2},
    {0x01C8, 0x01C8, 1, -1},
    {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1},
    {0x01CC, 0x01CC, 1, -2},
    {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79},
    {0x01DF, 0x01EF, 2, -1},
    {0x01F2, 0x01F2, 1, -1},
    {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1},
    {0x01F9, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1},
    {0x023C, 0x023C, 1, -1},
    {0x023F, 0x0240, 1, 10815},
    {0x0242, 0x0242, 1, -1},
    {0x0247, 0x024F, 2, -1},
    {0x0250, 0x0250, 1, 10783},
    {0x0251, 0x0251, 1, 10780},
    {0x0252, 0x0252, 1, 10782},
    {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206},
    {0x0256, 0x0257, 1, -205},
    {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203},
    {0x025C, 0x025C, 1, 42319},
    {0x0260, 0x0260, 1, -205},
    {0x0261, 0x0261, 1, 42315},
    {0x0263, 0x0263, 1, -207},
    {0x0265, 0x0265, 1, 42280},
    {0x0266, 0x0266, 1, 42308},
    {0x0268, 0x0268, 1, -209},
    {0x0269, 0x0269, 1, -211},
    {0x026A, 0x026A, 1, 42308},
    {0x026B, 0x026B, 1, 10743},
    {0x026C, 0x026C, 1, 42305},
    {0x026F, 0x026F, 1, -211},
    {0x0271, 0x0271, 1, 10749},
    {0x0272, 0x0272, 1, -213},
    {0x0275, 0x0275, 1, -214},
    {0x027D, 0x027D, 1, 10727},
    {0x0280, 0x0280, 1, -218},
    {0x0282, 0x0282, 1, 42307},
    {0x0283, 0x0283, 1, -218},
    {0x0287, 0x0287, 1, 42282},
    {0x0288, 0x0288, 1, -218},
    {0x0289, 0x0289, 1, -69},
    {0x028A, 0x028B, 1, -217},
    {0x028C, 0x028C, 1, -71},
    {0x0292, 0x0292, 1, -219},
    {0x029D, 0x029D, 1, 42261},
    {0x029E, 0x029E, 1, 42258},
    {0x0345, 0x0345, 1, 84},
    {0x0371, 0x0373, 2, -1},
    {0x0377, 0x0377, 1, -1},
    {0x037B, 0x037D, 1, 130},
    {0x03AC, 0x03AC, 1, -38},
    {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03C1, 1, -32},
    {0x03C2, 0x03C2, 1, -31},
    {0x03C3, 0x03CB, 1, -32},
    {0x03CC, 0x03CC, 1, -64},
    {0x03CD, 0x03CE, 1, -63},
    {0x03D0, 0x03D0, 1, -62},
    {0x03D1, 0x03D1, 1, -57},
    {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54},
    {0x03D7, 0x03D7, 1, -8},
    {0x03D9, 0x03EF, 2, -1},
    {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80},
    {0x03F2, 0x03F2, 1, 7},
    {0x03F3, 0x03F3, 1, -116},
    {0x03F5, 0x03F5, 1, -96},
    {0x03F8, 0x03F8, 1, -1},
    {0x03FB, 0x03FB, 1, -1},
    {0x0430, 0x044F, 1, -32},
    {0x0450, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1},
    {0x048B, 0x04BF, 2, -1},
    {0x04C2, 0x04CE, 2, -1},
    {0x04CF, 0x04CF, 1, -15},
    {0x04D1, 0x052F, 2, -1},
    {0x0561, 0x0586, 1, -48},
    {0x10D0, 0x10FA, 1, 3008},
    {0x10FD, 0x10FF, 1, 3008},
    {0x13F8, 0x13FD, 1, -8},
    {0x1C80, 0x1C80, 1, -6254},
    {0x1C81, 0x1C81, 1, -6253},
    {0x1C82, 0x1C82, 1, -6244},
    {0x1C83, 0x1C84, 1, -6242},
    {0x1C85, 0x1C85, 1, -6243},
    {0x1C86, 0x1C86, 1, -6236},
    {0x1C87, 0x1C87, 1, -6181},
    {0x1C88, 0x1C88, 1, 35266},
    {0x1D79, 0x1D79, 1, 35332},
    {0x1D7D, 0x1D7D, 1, 3814},
    {0x1D8E, 0x1D8E, 1, 35384},
    {0x1E01, 0x1E95, 2, -1},
    {0x1E9B, 0x1E9B, 1, -59},
    {0x1EA1, 0x1EFF, 2, -1},
    {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8},
    {0x1F20, 0x1F27, 1, 8},
    {0x1F30, 0x1F37, 1, 8},
    {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F57, 2, 8},
    {0x1F60, 0x1F67, 1, 8},
    {0x1F70, 0x1F71, 1, 74},
    {0x1F72, 0x1F75, 1, 86},
    {0x1F76, 0x1F77, 1, 100},
    {0x1F78, 0x1F79, 1, 128},
    {0x1F7A, 0x1F7B, 1, 112},
    {0x1F7C, 0x1F7D, 1, 126},
    {0x1F80, 0x1F87, 1, 8},
    {0x1F90, 0x1F97, 1, 8},
    {0x1FA0, 0x1FA7, 1, 8},
    {0x1FB0, 0x1FB1, 1, 8},
    {0x1FB3, 0x1FB3, 1, 9},
    {0x1FBE, 0x1FBE, 1, -7205},
    {0x1FC3, 0x1FC3, 1, 9},
    {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8},
    {0x1FE5, 0x1FE5, 1, 7},
    {0x1FF3, 0x1FF3, 1, 9},
    {0x214E, 0x214E, 1, -28},
    {0x2170, 0x217F, 1, -16},
    {0x2184, 0x2184, 1, -1},
    {0x24D0, 0x24E9, 1, -26},
    {0x2C30, 0x2C5F, 1, -48},
    {0x2C61, 0x2C61, 1, -1},
    {0x2C65, 0x2C65, 1, -10795},
    {0x2C66, 0x2C66, 1, -10792},
    {0x2C68, 0x2C6C, 2, -1},
    {0x2C73, 0x2C73, 1, -1},
    {0x2C76, 0x2C76, 1, -1},
    {0x2C81, 0x2CE3, 2, -1},
    {0x2CEC, 0x2CEE, 2, -1},
    {0x2CF3, 0x2CF3, 1, -1},
    {0x2D00, 0x2D25, 1, -7264},
    {0x2D27, 0x2D27, 1, -7264},
    {0x2D2D, 0x2D2D, 1, -7264},
    {0xA641, 0xA66D, 2, -1},
    {0xA681, 0xA69B, 2, -1},
    {0xA723, 0xA72F, 2, -1},
    {0xA733, 0xA76F, 2, -1},
    {0xA77A, 0xA77C, 2, -1},
    {0xA77F, 0xA787, 2, -1},
    {0xA78C, 0xA78C, 1, -1},
    {0xA791, 0xA793, 2, -1},
    {0xA794, 0xA794, 1, 48},
    {0xA797, 0xA7A9, 2, -1},
    {0xA7B5, 0xA7C3, 2, -1},
    {0xA7C8, 0xA7CA, 2, -1},
    {0xA7D1, 0xA7D1, 1, -1},
    {0xA7D7, 0xA7D9, 2, -1},
    {0xA7F6, 0xA7F6, 1, -1},
    {0xAB53, 0xAB53, 1, -928},
    {0xAB70, 0xABBF, 1, -38864},
    {0xFF41, 0xFF5A, 1, -32},
};
// Not the exact inverse of kUpperRuns. 0x0130 goes down to 0x0069, for example, while 0x0069 goes
// up to 0x0049, so mapping up and then down need not give back the letter started with.
constexpr CaseRun kLowerRuns[] = {
    {0x0041, 0x005A, 1, 32},
    {0x00C0, 0x00D6, 1, 32},
    {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},
    {0x0130, 0x0130, 1, -199},
    {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1},
    {0x0178, 0x0178, 1, -121},
    {0x0179, 0x017D, 2, 1},
    {0x0181, 0x0181, 1, 210},
    {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206},
    {0x0187, 0x0187, 1, 1},
    {0x0189, 0x018A, 1, 205},
    {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 1, 79},
    {0x018F, 0x018F, 1, 202},
    {0x0190, 0x0190, 1, 203},
    {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 1, 205},
    {0x0194, 0x0194, 1, 207},
    {0x0196, 0x0196, 1, 211},
    {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1},
    {0x019C, 0x019C, 1, 211},
    {0x019D, 0x019D, 1, 213},
    {0x019F, 0x019F, 1, 214},
    {0x01A0, 0x01A4, 2, 1},
    {0x01A6, 0x01A6, 1, 218},
    {0x01A7, 0x01A7, 1, 1},
    {0x01A9, 0x01A9, 1, 218},
    {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 1, 218},
    {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 1, 217},
    {0x01B3, 0x01B5, 2, 1},
    {0x01B7, 0x01B7, 1, 219},
    {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 1, 2},
    {0x01C5, 0x01C5, 1, 1},
    {0x01C7, 0x01C7, 1, 2},
    {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 1, 2},
    {0x01CB, 0x01DB, 2, 1},
    {0x01DE, 0x01EE, 2, 1},
    {0x01F1, 0x01F1, 1, 2},
    {0x01F2, 0x01F4, 2, 1},
    {0x01F6, 0x01F6, 1, -97},
    {0x01F7, 0x01F7, 1, -56},
    {0x01F8, 0x021E, 2, 1},
    {0x0220, 0x0220, 1, -130},
    {0x0222, 0x0232, 2, 1},
    {0x023A, 0x023A, 1, 10795},
    {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, 1, -163},
    {0x023E, 0x023E, 1, 10792},
    {0x0241, 0x0241, 1, 1},
    {0x0243, 0x0243, 1, -195},
    {0x0244, 0x0244, 1, 69},
    {0x0245, 0x0245, 1, 71},
    {0x0246, 0x024E, 2, 1},
    {0x0370, 0x0372, 2, 1},
    {0x0376, 0x0376, 1, 1},
    {0x037F, 0x037F, 1, 116},
    {0x0386, 0x0386, 1, 38},
    {0x0388, 0x038A, 1, 37},
    {0x038C, 0x038C, 1, 64},
    {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03A1, 1, 32},
    {0x03A3, 0x03AB, 1, 32},
    {0x03CF, 0x03CF, 1, 8},
    {0x03D8, 0x03EE, 2, 1},
    {0x03F4, 0x03F4, 1, -60},
    {0x03F7, 0x03F7, 1, 1},
    {0x03F9, 0x03F9, 1, -7},
    {0x03FA, 0x03FA, 1, 1},
    {0x03FD, 0x03FF, 1, -130},
    {0x0400, 0x040F, 1, 80},
    {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},
    {0x048A, 0x04BE, 2, 1},
    {0x04C0, 0x04C0, 1, 15},
    {0x04C1, 0x04CD, 2, 1},
    {0x04D0, 0x052E, 2, 1},
    {0x0531, 0x0556, 1, 48},
    {0x10A0, 0x10C5, 1, 7264},
    {0x10C7, 0x10C7, 1, 7264},
    {0x10CD, 0x10CD, 1, 7264},
    {0x13A0, 0x13EF, 1, 38864},
    {0x13F0, 0x13F5, 1, 8},
    {0x1C90, 0x1CBA, 1, -3008},
    {0x1CBD, 0x1CBF, 1, -3008},
    {0x1E00, 0x1E94, 2, 1},
    {0x1E9E, 0x1E9E, 1, -7615},
    {0x1EA0, 0x1EFE, 2, 1},
    {0x1F08, 0x1F0F, 1, -8},
    {0x1F18, 0x1F1D, 1, -8},
    {0x1F28, 0x1F2F, 1, -8},
    {0x1F38, 0x1F3F, 1, -8},
    {0x1F48, 0x1F4D, 1, -8},
    {0x1F59, 0x1F5F, 2, -8},
    {0x1F68, 0x1F6F, 1, -8},
    {0x1F88, 0x1F8F, 1, -8},
    {0x1F98, 0x1F9F, 1, -8},
    {0x1FA8, 0x1FAF, 1, -8},
    {0x1FB8, 0x1FB9, 1, -8},
    {0x1FBA, 0x1FBB, 1, -74},
    {0x1FBC, 0x1FBC, 1, -9},
    {0x1FC8, 0x1FCB, 1, -86},
    {0x1FCC, 0x1FCC, 1, -9},
    {0x1FD8, 0x1FD9, 1, -8},
    {0x1FDA, 0x1FDB, 1, -100},
    {0x1FE8, 0x1FE9, 1, -8},
    {0x1FEA, 0x1FEB, 1, -112},
    {0x1FEC, 0x1FEC, 1, -7},
    {0x1FF8, 0x1FF9, 1, -128},
    {0x1FFA, 0x1FFB, 1, -126},
    {0x1FFC, 0x1FFC, 1, -9},
    {0x2126, 0x2126, 1, -7517},
    {0x212A, 0x212A, 1, -8383},
    {0x212B, 0x212B, 1, -8262},
    {0x2132, 0x2132, 1, 28},
    {0x2160, 0x216F, 1, 16},
    {0x2183, 0x2183, 1, 1},
    {0x24B6, 0x24CF, 1, 26},
    {0x2C00, 0x2C2F, 1, 48},
    {0x2C60, 0x2C60, 1, 1},
    {0x2C62, 0x2C62, 1, -10743},
    {0x2C63, 0x2C63, 1, -3814},
    {0x2C64, 0x2C64, 1, -10727},
    {0x2C67, 0x2C6B, 2, 1},
    {0x2C6D, 0x2C6D, 1, -10780},
    {0x2C6E, 0x2C6E, 1, -10749},
    {0x2C6F, 0x2C6F, 1, -10783},
    {0x2C70, 0x2C70, 1, -10782},
    {0x2C72, 0x2C72, 1, 1},
    {0x2C75, 0x2C75, 1, 1},
    {0x2C7E, 0x2C7F, 1, -10815},
    {0x2C80, 0x2CE2, 2, 1},
    {0x2CEB, 0x2CED, 2, 1},
    {0x2CF2, 0x2CF2, 1, 1},
    {0xA640, 0xA66C, 2, 1},
    {0xA680, 0xA69A, 2, 1},
    {0xA722, 0xA72E, 2, 1},
    {0xA732, 0xA76E, 2, 1},
    {0xA779, 0xA77B, 2, 1},
    {0xA77D, 0xA77D, 1, -35332},
    {0xA77E, 0xA786, 2, 1},
    {0xA78B, 0xA78B, 1, 1},
    {0xA78D, 0xA78D, 1, -42280},
    {0xA790, 0xA792, 2, 1},
    {0xA796, 0xA7A8, 2, 1},
    {0xA7AA, 0xA7AA, 1, -42308},
    {0xA7AB, 0xA7AB, 1, -42319},
    {0xA7AC, 0xA7AC, 1, -42315},
    {0xA7AD, 0xA7AD, 1, -42305},
    {0xA7AE, 0xA7AE, 1, -42308},
    {0xA7B0, 0xA7B0, 1, -42258},
    {0xA7B1, 0xA7B1, 1, -42282},
    {0xA7B2, 0xA7B2, 1, -42261},
    {0xA7B3, 0xA7B3, 1, 928},
    {0xA7B4, 0xA7C2, 2, 1},
    {0xA7C4, 0xA7C4, 1, -48},
    {0xA7C5, 0xA7C5, 1, -42307},
    {0xA7C6, 0xA7C6, 1, -35384},
    {0xA7C7, 0xA7C9, 2, 1},
    {0xA7D0, 0xA7D0, 1, 1},
    {0xA7D6, 0xA7D8, 2, 1},
    {0xA7F5, 0xA7F5, 1, 1},
    {0xFF21, 0xFF3A, 1, 32},
};

// Maps one unit through a table, or returns it unchanged when no run covers it. With kUpperRuns,
// 0x0103 falls in the run from 0x0101 to 0x012F, is an even distance from its start and becomes
// 0x0102; 0x0102 is at distance 1 and stays.
char16_t MapCase(const CaseRun* begin, const CaseRun* end, char16_t c)
{
    // Finds the first run that starts after c, so the run just before it is the single one that
    // can contain c.
    const CaseRun* it = std::upper_bound(begin, end, c, [](char16_t v, const CaseRun& r) { return v < r.first; });
    // c lies below the first run; stepping back from here would leave the table.
    if (it == begin)
        return c;
    --it;
    // The first test catches the gaps between runs, the second the code points a stride of 2 steps
    // over.
    if (c > it->last || (c - it->first) % it->stride != 0)
        return c;
    return static_cast<char16_t>(c + it->delta);
}

char16_t AnsiUpper(char16_t c) { return MapCase(std::begin(kUpperRuns), std::end(kUpperRuns), c); }
char16_t AnsiLower(char16_t c) { return MapCase(std::begin(kLowerRuns), std::end(kLowerRuns), c); }

// Counts every control character as blank, including tab, line breaks and U+0000, but not the
// no-break space U+00A0.
bool IsBlank(char16_t c) { return c <= u' '; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Expects a code point no higher than U+10FFFF. U+1F600 leaves 0xF600 after the subtraction; its
// upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
void AppendUtf16(String& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes the shortest form, each byte after the first carrying six bits. U+20AC takes the
// three-byte branch and gives E2 82 AC. Surrogates are not checked for here; StringToUtf8 passes
// in what NextCodePoint returns, which is never one.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads one code point starting at s[i], advancing i. Lone surrogates come
// back as U+FFFD.
char32_t NextCodePoint(StringView s, size_t& i)
{
    // The caller must make sure that i is below s.size(); there is no check here.
    char16_t c = s[i++];
    if (IsHighSurrogate(c)) {
        if (i < s.size() && IsLowSurrogate(s[i])) {
            char16_t low = s[i++];
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
        }
        // i already stands on the unit after the lone surrogate, so that unit is read on its own
        // by the next call and is not lost.
        return kReplacement;
    }
    if (IsLowSurrogate(c))
        return kReplacement;
    return c;
}

// Writes value only on success. With wide false the result fits 32 bits, sign-extended into the
// 64-bit value. Empty text, a bare sign or prefix, a trailing space and a number out of range all
// return false.
bool ParseInteger(StringView s, bool wide, int64_t& value)
{
    // The framework's integer reader: leading spaces, an optional sign, then
    // decimal digits or hexadecimal after '$', 'x' or '0x'. Nothing may follow.
    size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches text that ends before the first digit, which the loops below would otherwise accept
    // as 0.
    if (i >= s.size())
        return false;

    uint64_t magnitude = 0;
    if (hex) {
        // Hexadecimal covers the full unsigned range of the target width.
        const uint64_t limit = wide ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFull;
        for (; i < s.size(); ++i) {
            char16_t c = s[i];
            int digit;
            if (c >= u'0' && c <= u'9') digit = c - u'0';
            else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
            else return false;
            // Tests before multiplying, so magnitude itself can never wrap around.
            if (magnitude > (limit - digit) / 16)
                return false;
            magnitude = magnitude * 16 + digit;
        }
        // Unsigned negation wraps, giving the two's complement pattern: "-$1" becomes all one
        // bits, which reads as -1.
        if (negative)
            magnitude = 0 - magnitude;
        // The narrow case goes through int32_t so that the top bit acts as the sign: "$FFFFFFFF"
        // gives -1 there, but 4294967295 when wide.
        value = wide ? static_cast<int64_t>(magnitude)
                     : static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        return true;
    }

    // The negative side reaches one further than the positive one, so that the smallest integer
    // can be read.
    const uint64_t limit = wide ? (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull)
                                : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c < u'0' || c > u'9')
            return false;
        unsigned digit = c - u'0';
        // For "2147483648" in 32 bits, magnitude is 214748364 when the 8 arrives. Without a sign
        // (2147483647 - 8) / 10 is 214748363, so it is refused; with a minus the limit gives
        // 214748364 and it passes.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating while still unsigned lets a magnitude of 2 to the 63rd become the smallest int64_t,
    // which has no positive counterpart to negate.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Being [[noreturn]], it lets StrToInt and StrToInt64 go on to return a variable that is set only
// when parsing succeeded.
[[noreturn]] void RaiseInvalidInteger(StringView s)
{
    throw EConvertError(u"'" + String(s) + u"' is not a valid integer value");
}

}  // namespace

// --- Conversions -------------------------------------------------------------

String Utf8ToString(std::string_view utf8)
{
    // Each maximal ill-formed subsequence becomes one U+FFFD, the practice the
    // Unicode standard recommends, so a broken byte never swallows its neighbours.
    String out;
    // Enough for any input: four bytes give at most two units, and shorter sequences or broken
    // bytes at most one each.
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int need;
        char32_t cp;
        // The allowed range of the next continuation byte. Some lead bytes narrow it for the first
        // one, which is how overlong forms, surrogates and values above U+10FFFF are refused.
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the two-byte leads begin at
        // 0xC2.
        if (b >= 0xC2 && b <= 0xDF) { need = 1; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) {
            need = 2; cp = b & 0x0F;
            // Below 0xA0 the result would be under U+0800, which has a shorter form.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3; cp = b & 0x07;
            // Below 0x90 the result would be under U+10000, which fits three bytes.
            if (b == 0xF0) lo = 0x90;
            // Above 0x8F the result would pass U+10FFFF, the last code point.
            if (b == 0xF4) hi = 0x8F;
        } else {
            // A continuation byte without a lead, or a byte that cannot start a sequence, is
            // replaced by itself.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < need; ++k) {
            // Input that ends in the middle of a sequence gives one U+FFFD for the bytes read so
            // far.
            if (i >= n) { ok = false; break; }
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            // Stops without stepping over the unexpected byte, which the outer loop then reads as
            // a new start: E2 82 41 gives U+FFFD followed by "A".
            if (c < lo || c > hi) { ok = false; break; }
            // The narrowed range holds only for the first continuation byte; later ones take the
            // full range.
            lo = 0x80; hi = 0xBF;
            cp = (cp << 6) | (c & 0x3F);
            ++i;
        }
        if (ok)
            AppendUtf16(out, cp);
        else
            out.push_back(kReplacement);
    }
    return out;
}

// Lone surrogates are written as the three bytes of U+FFFD, so the result is well-formed UTF-8
// whatever the input. The reserve is only a lower bound, since characters outside ASCII need more
// bytes than units.
std::string StringToUtf8(StringView s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUtf8(out, NextCodePoint(s, i));
    return out;
}

String AnsiToString(std::string_view ansi)
{
    String out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
        // the table range.
        unsigned char b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

// Each code point gives one byte, so a surrogate pair outside the code page becomes a single "?"
// and the result can be shorter than the input.
AnsiString StringToAnsi(StringView s)
{
    AnsiString out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        int b = UnicodeToCp1252(NextCodePoint(s, i));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// --- Case --------------------------------------------------------------------

WideChar UpCase(WideChar c) { return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - 32) : c; }

// Changes only a to z; accented and other letters stay, unlike in AnsiUpperCase.
String UpperCase(StringView s)
{
    String r(s);
    for (auto& c : r)
        c = UpCase(c);
    return r;
}

// The counterpart of UpperCase, with the same limit to ASCII letters.
String LowerCase(StringView s)
{
    String r(s);
    for (auto& c : r)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return r;
}

// Maps unit by unit, so the length never changes, which StringReplace relies on. Neither table
// covers surrogates, so letters beyond U+FFFF keep their case.
String AnsiUpperCase(StringView s)
{
    String r(s);
    for (auto& c : r)
        c = AnsiUpper(c);
    return r;
}

// Takes no account of the surrounding letters: 0x03A3 becomes 0x03C3 even at the end of a word.
String AnsiLowerCase(StringView s)
{
    String r(s);
    for (auto& c : r)
        c = AnsiLower(c);
    return r;
}

// --- Comparison --------------------------------------------------------------

int CompareStr(StringView a, StringView b)
{
    // Orders by unit value, so case counts and every capital A to Z comes before the small
    // letters.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Returns a difference, not just -1, 0 or 1: "a" against "C" gives 65 - 67 = -2. Letters are
// folded to capitals, so "_" (0x5F) sorts after them; AnsiCompareText folds to small letters and
// puts it before them. A list sorted by one must not be binary searched with the other.
int CompareText(StringView a, StringView b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = static_cast<int>(UpCase(a[i])) - static_cast<int>(UpCase(b[i]));
        if (d != 0)
            return d;
    }
    // When one text is the beginning of the other, the shorter comes first.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Folding keeps lengths, so texts of different length cannot match and the scan is skipped.
bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Folds through both tables, up and then down, because neither alone joins all variants. 0x017F
// meets "s" only by going up to "S" first, while 0x212A has no capital mapping and meets "k" only
// on the way down.
int AnsiCompareText(StringView a, StringView b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = AnsiLower(AnsiUpper(a[i]));
        char16_t y = AnsiLower(AnsiUpper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool AnsiSameText(StringView a, StringView b) { return a.size() == b.size() && AnsiCompareText(a, b) == 0; }

// --- Pieces ------------------------------------------------------------------

String Trim(StringView s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // The lower bound is b, not 0, so a text of blanks alone ends with e equal to b and gives an
    // empty string.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return String(s.substr(b, e - b));
}

String TrimLeft(StringView s)
{
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return String(s.substr(b));
}

String TrimRight(StringView s)
{
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return String(s.substr(0, e));
}

// The result counts from the start of s, not from offset: looking for "b" in "abcb" from offset 3
// gives 4. It is 0 when nothing is found, when sub is empty or when offset lies outside s.
int Pos(StringView sub, StringView s, int offset)
{
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size())
        return 0;
    size_t p = s.find(sub, static_cast<size_t>(offset - 1));
    return p == StringView::npos ? 0 : static_cast<int>(p) + 1;
}

// An index below 1 is taken as 1 without shortening count, and a count past the end is cut to what
// is left. Copy("abc", 2, 100) takes min(100, 3 - 2 + 1) = 2 characters, "bc".
String Copy(StringView s, int index, int count)
{
    if (index < 1)
        index = 1;
    const int64_t len = static_cast<int64_t>(s.size());
    if (count <= 0 || index > len)
        return String();
    int64_t n = std::min<int64_t>(count, len - index + 1);
    return String(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(n)));
}

// Unlike Copy, an index below 1 leaves the string untouched instead of being moved to 1.
void Delete(String& s, int index, int count)
{
    const int64_t len = static_cast<int64_t>(s.size());
    if (index < 1 || index > len || count <= 0)
        return;
    int64_t n = std::min<int64_t>(count, len - index + 1);
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(n));
}

void Insert(StringView sub, String& s, int index)
{
    if (index < 1)
        index = 1;
    // An index beyond the end appends, where std::u16string would throw for a position past its
    // size.
    size_t at = std::min(static_cast<size_t>(index - 1), s.size());
    s.insert(at, sub);
}

// A negative count would become a huge size_t in the cast, so it gives an empty string instead.
String StringOfChar(WideChar c, int count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags)
{
    // An empty pattern would match without advancing from, and replacing all would never end.
    if (oldPattern.empty())
        return String(s);
    // Simple case mapping keeps lengths, so positions in the folded copies are
    // positions in the original.
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    String searchIn = ignoreCase ? AnsiUpperCase(s) : String(s);
    String pattern = ignoreCase ? AnsiUpperCase(oldPattern) : String(oldPattern);
    String out;
    size_t from = 0;
    for (;;) {
        size_t p = searchIn.find(pattern, from);
        if (p == String::npos)
            break;
        // The text comes from s, not from the folded copy, so parts that are not replaced keep
        // their case.
        out.append(s.substr(from, p - from));
        out.append(newPattern);
        // Continues behind the match in the source, so the new text is never searched again:
        // replacing all "aa" by "b" in "aaa" gives "ba".
        from = p + pattern.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    // Adds the rest after the last replacement, or the whole text when there was no match.
    out.append(s.substr(from));
    return out;
}

// Accepts ASCII letters, digits and underscores, with no digit first. With allowDots each part
// between dots must meet the same rule, so "Form1.Edit2" passes and "a..b" does not.
bool IsValidIdent(StringView ident, bool allowDots)
{
    auto isAlpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (ident.empty())
        return false;
    bool atStart = true;  // at the start of the identifier or just after a dot
    for (char16_t c : ident) {
        if (allowDots && c == u'.') {
            if (atStart)
                return false;
            atStart = true;
        } else if (atStart) {
            if (!isAlpha(c))
                return false;
            atStart = false;
        } else if (!isAlpha(c) && !isDigit(c)) {
            return false;
        }
    }
    // Still at a start here means that the last character was a dot, as in "a.".
    return !atStart;
}

// Doubles each quote inside the text so that AnsiDequotedStr can tell it from the closing one:
// it's in single quotes becomes 'it''s'.
String QuotedStr(StringView s, WideChar quote)
{
    String r;
    r.reserve(s.size() + 2);
    r.push_back(quote);
    for (char16_t c : s) {
        r.push_back(c);
        if (c == quote)
            r.push_back(quote);
    }
    r.push_back(quote);
    return r;
}

String AnsiDequotedStr(StringView s, WideChar quote)
{
    if (s.empty())
        return String();
    // A text that does not start and end with the quote stays as it is; a
    // closing quote before the end cuts the text there.
    String result;
    size_t i = 0;
    bool extracted = false;
    if (s[0] == quote) {
        i = 1;
        while (i < s.size()) {
            if (s[i] == quote) {
                // A doubled quote must be looked for first, or the first of the pair would be
                // taken as the closing one.
                if (i + 1 < s.size() && s[i + 1] == quote) {
                    result.push_back(quote);
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            result.push_back(s[i++]);
        }
        extracted = true;
    }
    const bool atEnd = i >= s.size();
    const bool wellFormed = s[0] == quote && s.back() == quote;
    // With a single quote as quote, 'ab' gives ab and 'ab'cd is cut to ab. 'abc has no closing
    // quote and ''cd has nothing between its quotes, so both come back unchanged.
    if ((!extracted || result.empty() || atEnd) && !wellFormed)
        return String(s);
    return result;
}

// --- Integers ----------------------------------------------------------------

String IntToStr(int64_t value)
{
    // Has room to spare: the largest magnitude, 2 to the 63rd, has 19 digits.
    char16_t buf[24];
    int n = 0;
    // Negates as unsigned because the smallest int64_t has no positive counterpart.
    uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Runs at least once, so 0 gives "0". The digits arrive last first and are read back in
    // reverse below.
    do {
        buf[n++] = static_cast<char16_t>(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    String r;
    if (value < 0)
        r.push_back(u'-');
    while (n > 0)
        r.push_back(buf[--n]);
    return r;
}

// digits is a minimum width and never cuts: 255 with 4 gives "00FF", while 0x12345 with 4 keeps
// its five digits. A negative int converts to uint64_t with its sign extended and so gives sixteen
// digits.
String IntToHex(uint64_t value, int digits)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    String r;
    do {
        r.push_back(kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    // The digits are still in reverse order, so zeros added at the end become leading zeros after
    // the reversal.
    while (static_cast<int>(r.size()) < digits)
        r.push_back(u'0');
    std::reverse(r.begin(), r.end());
    return r;
}

// Leaves value unchanged on failure. The parser has already held the number to 32 bits, so the
// cast loses nothing.
bool TryStrToInt(StringView s, int& value)
{
    int64_t v;
    if (!ParseInteger(s, false, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(StringView s, int64_t& value) { return ParseInteger(s, true, value); }

int StrToInt(StringView s)
{
    int v;
    if (!TryStrToInt(s, v))
        RaiseInvalidInteger(s);
    return v;
}

int64_t StrToInt64(StringView s)
{
    int64_t v;
    if (!TryStrToInt64(s, v))
        RaiseInvalidInteger(s);
    return v;
}

// Any failure gives def, including a number out of range or a trailing space, so the caller cannot
// tell bad text from text that holds def itself.
int StrToIntDef(StringView s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}
