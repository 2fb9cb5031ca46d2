/*
 * Draws eight 16 by 16 pictures as rows of letters and gives them out by kind, together with the
 * palette that turns a letter into a colour. A reader takes a picture from the table, walks its
 * rows and looks each letter up in the palette, leaving clear pixels alone. All of it is constant
 * data with static storage, so the references and spans handed out stay valid for the whole run.
 * Row lengths and the order of the table have to be kept right by hand when a picture is changed
 * or added.
 */
#include "resources/ViewerGlyphs.h"

#include <iterator>

namespace {

// '#' black, 'w' white, 'l' light grey, 'g' dark grey, 'b' navy,
// 'y' yellow, 'Y' dark yellow, 'r' red, 'G' green.
constexpr TViewerGlyphInk Palette[] = {
    {'#', 0x000000}, {'w', 0xFFFFFF}, {'l', 0xC0C0C0}, {'g', 0x808080}, {'b', 0x000080},
    {'y', 0xFFFF00}, {'Y', 0x808000}, {'r', 0xFF0000}, {'G', 0x00C000},
};

// Case matters in the letters: here 'Y' fills the back of the folder and 'y' its front. The fifth
// row, "..####..........", blackens columns 2 to 5, counted from 0.
constexpr const char* OpenRows[] = {
    "................",
    "................",
    "................",
    "................",
    "..####..........",
    ".#YYYY#######...",
    ".#YYYYYYYYYYY#..",
    ".#YYYY##########",
    ".#YYY#yyyyyyyyy#",
    ".#YY#yyyyyyyyy#.",
    ".#Y#yyyyyyyyy#..",
    ".##yyyyyyyyy#...",
    ".###########....",
    "................",
    "................",
    "................",
};

constexpr const char* SaveRows[] = {
    "................",
    ".#############..",
    ".#bbllllllllb##.",
    ".#bbll##llllbb#.",
    ".#bbll##llllbb#.",
    ".#bbllllllllbb#.",
    ".#bbbbbbbbbbbb#.",
    ".#bbbbbbbbbbbb#.",
    ".#bwwwwwwwwwwb#.",
    ".#bwwwwwwwwwwb#.",
    ".#bwggggggggwb#.",
    ".#bwwwwwwwwwwb#.",
    ".#bwggggggggwb#.",
    ".#bwwwwwwwwwwb#.",
    ".##############.",
    "................",
};

// The sheets of paper are 'w' and not '.', which would let the button's own colour show through.
// The 'G' pair in the ninth row lies at columns 11 and 12.
constexpr const char* PrintRows[] = {
    "................",
    "....########....",
    "....#wwwwww#....",
    "....#wggggw#....",
    "....#wwwwww#....",
    "..############..",
    ".#llllllllllll#.",
    ".#llllllllllll#.",
    ".#lllllllllGGl#.",
    ".#llllllllllll#.",
    ".#gggggggggggg#.",
    ".##############.",
    "...#wwwwwwww#...",
    "...#wggggggw#...",
    "...##########...",
    "................",
};

constexpr const char* FirstPageRows[] = {
    "................",
    "................",
    "................",
    "...##.......#...",
    "...##......##...",
    "...##.....###...",
    "...##....####...",
    "...##...#####...",
    "...##..######...",
    "...##...#####...",
    "...##....####...",
    "...##.....###...",
    "...##......##...",
    "...##.......#...",
    "................",
    "................",
};

constexpr const char* PreviousPageRows[] = {
    "................",
    "................",
    "................",
    "..........#.....",
    ".........##.....",
    "........###.....",
    ".......####.....",
    "......#####.....",
    ".....######.....",
    "......#####.....",
    ".......####.....",
    "........###.....",
    ".........##.....",
    "..........#.....",
    "................",
    "................",
};

constexpr const char* NextPageRows[] = {
    "................",
    "................",
    "................",
    ".....#..........",
    ".....##.........",
    ".....###........",
    ".....####.......",
    ".....#####......",
    ".....######.....",
    ".....#####......",
    ".....####.......",
    ".....###........",
    ".....##.........",
    ".....#..........",
    "................",
    "................",
};

// The first-page picture mirrored left to right: column x there is column 15 - x here, so the bar
// at columns 3 and 4 moves to 12 and 11. A change to one needs the same change in the other.
constexpr const char* LastPageRows[] = {
    "................",
    "................",
    "................",
    "...#.......##...",
    "...##......##...",
    "...###.....##...",
    "...####....##...",
    "...#####...##...",
    "...######..##...",
    "...#####...##...",
    "...####....##...",
    "...###.....##...",
    "...##......##...",
    "...#.......##...",
    "................",
    "................",
};

constexpr const char* StopRows[] = {
    "................",
    ".....######.....",
    "....#rrrrrr#....",
    "...#rrrrrrrr#...",
    "..#rrrrrrrrrr#..",
    ".#rrrrrrrrrrrr#.",
    ".#rrrrrrrrrrrr#.",
    ".#rwwwwwwwwwwr#.",
    ".#rwwwwwwwwwwr#.",
    ".#rrrrrrrrrrrr#.",
    ".#rrrrrrrrrrrr#.",
    "..#rrrrrrrrrr#..",
    "...#rrrrrrrr#...",
    "....#rrrrrr#....",
    ".....######.....",
    "................",
};
// In the order of TViewerGlyphKind.
constexpr TViewerGlyph Glyphs[] = {
    {16, 16, OpenRows},         {16, 16, SaveRows},     {16, 16, PrintRows},    {16, 16, FirstPageRows},
    {16, 16, PreviousPageRows}, {16, 16, NextPageRows}, {16, 16, LastPageRows}, {16, 16, StopRows},
};
// Stop must stay the last kind for this to count right: its value 7 plus 1 gives the 8 entries. A
// kind added before it without a picture stops the build, but two entries swapped do not.
static_assert(std::size(Glyphs) == static_cast<size_t>(TViewerGlyphKind::Stop) + 1);

}  // namespace

// The kind is used as the index without a range check, so it must be one of the named enumerators.
const TViewerGlyph& ViewerGlyph(TViewerGlyphKind Kind) { return Glyphs[static_cast<int>(Kind)]; }

// The clear letter has no entry here, so a lookup has to test for it first.
std::span<const TViewerGlyphInk> ViewerGlyphPalette() { return Palette; }
