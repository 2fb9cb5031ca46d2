/*
 * Runs small pictures built in memory through the BMP, PNG, JPEG, GIF, icon and metafile readers.
 * Fixture builders turn a specification or a list of pixels into file bytes, and a decoder turns
 * those into a TDecodedImage, whose pixels are 0xAARRGGBB with the top row first. Several good
 * files get a stray byte appended, to check that the reported length stops where the picture ends.
 * Broken files are mostly good ones with bytes changed or cut off, and they have to raise
 * EInvalidGraphic; another exception type fails the test. The sniffer at the end is checked with
 * samples of these same formats.
 */
#include <gtest/gtest.h>

#include <climits>

#include "PictureFixtures.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GifCodec.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/IconCodec.h"
#include "platform/graphics/ImageSniffer.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/MetafileHeader.h"
#include "platform/graphics/PngCodec.h"

namespace {

constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t C0 = 0x112233, C1 = 0xAABBCC, C2 = 0x445566;

// Adds full alpha to plain RGB values, since a bitmap without an alpha mask has to decode as
// opaque.
std::vector<uint32_t> Colors(std::initializer_list<uint32_t> rgb) {
    std::vector<uint32_t> out;
    for (uint32_t c : rgb) out.push_back(Opaque | c);
    return out;
}

// Width and Height are what the decoder should report, not what the header holds: a top-down
// picture with Spec.Height = -2 still expects 2.
struct BmpCase {
    const char* Name;
    BmpSpec Spec;
    int Width;
    int Height;
    std::vector<uint32_t> Pixels;  // top row first
};

// A core header has no field for the number of colours, so an 8-bit picture needs all 256 entries;
// the ones not set here stay black.
std::vector<uint32_t> Palette256() {
    std::vector<uint32_t> p(256, 0);
    p[0] = C0;
    p[1] = C1;
    p[2] = C2;
    return p;
}

std::vector<BmpCase> GoodBitmaps() {
    std::vector<BmpCase> cases;
    {
        BmpSpec s;  // 1 bit, bottom-up rows padded to 4 bytes
        s.Width = 2, s.Height = 2, s.BitCount = 1, s.Palette = {C0, C1};
        // The first row stored is the bottom one: 0x80 has its top bit set and gives C1, C0. 0x40
        // gives C0, C1 for the top row.
        s.Bits = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
        cases.push_back({"1 bit", s, 2, 2, Colors({C0, C1, C1, C0})});
    }
    {
        BmpSpec s;  // short colour table
        s.Width = 3, s.BitCount = 4, s.ClrUsed = 3, s.Palette = {C0, C1, C2};
        // The high half of a byte is the left pixel, so 0x12, 0x00 reads as indexes 1, 2, 0 and
        // the last half is padding.
        s.Bits = {0x12, 0x00, 0, 0};
        cases.push_back({"4 bit", s, 3, 1, Colors({C1, C2, C0})});
    }
    {
        BmpSpec s;  // index 5 lies past the table: black
        s.Width = 3, s.BitCount = 8, s.ClrUsed = 2, s.Palette = {C0, C1};
        s.Bits = {1, 0, 5, 0};
        cases.push_back({"8 bit", s, 3, 1, Colors({C1, C0, 0})});
    }
    {
        BmpSpec s;
        // The words are little-endian: 0x7C00 is full red and 0x001F full blue. Five set bits must
        // widen to 0xFF, not to 0xF8.
        s.Width = 2, s.BitCount = 16, s.Bits = {0x00, 0x7C, 0x1F, 0x00};
        cases.push_back({"16 bit 555", s, 2, 1, Colors({0xFF0000, 0x0000FF})});
    }
    {
        BmpSpec s;
        s.Width = 2, s.BitCount = 16, s.Compression = 3, s.Masks = {0xF800, 0x07E0, 0x001F};
        // Read with the masks, 0x07E0 is pure green. The default 5-5-5 layout would put its top
        // bit into red, so a decoder that ignores the masks fails here.
        s.Bits = {0xE0, 0x07, 0x00, 0xF8};
        cases.push_back({"16 bit 565 masks", s, 2, 1, Colors({0x00FF00, 0xFF0000})});
    }
    {
        BmpSpec s;
        // With a 52-byte header the masks are part of the header itself, while after a 40-byte one
        // they follow it; reading them from the wrong place would shift the pixel data.
        s.HeaderSize = 52, s.Width = 2, s.BitCount = 16, s.Compression = 3, s.Masks = {0xF800, 0x07E0, 0x001F};
        s.Bits = {0x1F, 0x00, 0x00, 0xF8};
        cases.push_back({"16 bit masks in 52-byte header", s, 2, 1, Colors({0x0000FF, 0xFF0000})});
    }
    {
        BmpSpec s;
        // A pixel is stored as blue, green, red, so 01 02 03 becomes 0x030201; the fourth byte
        // fills the row up to 4.
        s.Height = 2, s.Bits = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
        cases.push_back({"24 bit bottom-up", s, 1, 2, Colors({0x060504, 0x030201})});
    }
    {
        BmpSpec s;
        // These are the same bytes as in the case before; the negative height alone swaps the two
        // rows.
        s.Height = -2, s.Bits = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
        cases.push_back({"24 bit top-down", s, 1, 2, Colors({0x030201, 0x060504})});
    }
    {
        BmpSpec s;
        s.HeaderSize = 108, s.Bits = {0x01, 0x02, 0x03, 0};
        cases.push_back({"24 bit 108-byte header", s, 1, 1, Colors({0x030201})});
    }
    {
        BmpSpec s;  // a plain 32-bit bitmap has no alpha
        // The fourth byte is 0 but must not be taken for alpha, or the whole picture would turn
        // transparent.
        s.BitCount = 32, s.Bits = {0x10, 0x20, 0x30, 0x00};
        cases.push_back({"32 bit", s, 1, 1, Colors({0x302010})});
    }
    {
        BmpSpec s;
        s.HeaderSize = 124, s.BitCount = 32, s.Compression = 3;
        s.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        // Here the header names an alpha mask, so the fourth byte, 0x80, does become the pixel's
        // alpha.
        s.Bits = {0x10, 0x20, 0x30, 0x80};
        cases.push_back({"32 bit alpha mask", s, 1, 1, {0x80302010}});
    }
    {
        BmpSpec s;  // core header: triples, always the full table
        s.HeaderSize = 12, s.Width = 2, s.BitCount = 8, s.Palette = Palette256();
        s.Bits = {1, 0, 0, 0};
        cases.push_back({"core 8 bit", s, 2, 1, Colors({C1, C0})});
    }
    {
        BmpSpec s;  // run of three, end of line, absolute run of three, end
        s.Width = 4, s.Height = 2, s.BitCount = 8, s.Compression = 1, s.ClrUsed = 3, s.Palette = {C0, C1, C2};
        // 3, 1 writes index 1 three times and 0, 0 ends the bottom row. 0, 3 then copies 2, 1, 2,
        // followed by a filler byte because absolute runs take an even number of bytes. The last
        // column of both rows is never written and stays at index 0.
        s.Bits = {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1};
        cases.push_back({"RLE8", s, 4, 2, Colors({C2, C1, C2, C0, C1, C1, C1, C0})});
    }
    {
        BmpSpec s;
        s.Width = 4, s.BitCount = 4, s.Compression = 2, s.ClrUsed = 3, s.Palette = {C0, C1, C2};
        // A 4-bit run alternates between the two halves of its byte, so four pixels of 0x12 are 1,
        // 2, 1, 2.
        s.Bits = {4, 0x12, 0, 1};
        cases.push_back({"RLE4", s, 4, 1, Colors({C1, C2, C1, C2})});
    }
    {
        BmpSpec s;  // delta to the middle, one pixel, end
        s.Width = 3, s.Height = 3, s.BitCount = 8, s.Compression = 1, s.ClrUsed = 3, s.Palette = {C0, C1, C2};
        // 0, 2, 1, 1 moves one column right and one row up from the bottom left corner, so the
        // single pixel of index 2 lands in the centre; skipped pixels keep index 0.
        s.Bits = {0, 2, 1, 1, 1, 2, 0, 1};
        cases.push_back({"RLE8 delta", s, 3, 3, Colors({C0, C0, C0, C0, C2, C0, C0, C0, C0})});
    }
    {
        BmpSpec s;  // runs and deltas leaving the picture are clipped; no end mark
        s.Width = 2, s.Height = 1, s.BitCount = 8, s.Compression = 1, s.ClrUsed = 2, s.Palette = {C0, C1};
        // The run of 255 fills both pixels and must stop at the edge. The jump by 200, 200 and the
        // absolute run of five then lie wholly outside, and must neither write nor raise an error.
        s.Bits = {255, 1, 0, 2, 200, 200, 0, 5, 1, 1, 1, 1, 1, 0};
        cases.push_back({"RLE8 clipped", s, 2, 1, Colors({C1, C1})});
    }
    return cases;
}

TEST(BmpDecoding, DecodesEveryLayout) {
    for (const BmpCase& c : GoodBitmaps()) {
        SCOPED_TRACE(c.Name);
        TDecodedImage image = DecodeBmp(MakeBmp(c.Spec));
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        EXPECT_EQ(image.Pixels, c.Pixels);
        // This is the depth of the file, not of the decoded pixels, which are 32 bits wide in each
        // case.
        EXPECT_EQ(image.BitsPerPixel, c.Spec.BitCount);
    }
}

TEST(BmpDecoding, KeepsResolutionAndPaletteAndReportsLength) {
    BmpSpec s;
    // The two resolutions differ so that mixing up the axes would be noticed.
    s.Width = 2, s.BitCount = 1, s.Palette = {C0, C1}, s.XPelsPerMeter = 3780, s.YPelsPerMeter = 11811;
    s.Bits = {0x40, 0, 0, 0};
    Bytes file = MakeBmp(s);
    file.push_back(0xEE);  // whatever follows the file is not part of it
    size_t consumed = 0;
    TDecodedImage image = DecodeBmp(file, &consumed);
    EXPECT_EQ(consumed, file.size() - 1);
    EXPECT_EQ(image.XPelsPerMeter, 3780);
    EXPECT_EQ(image.YPelsPerMeter, 11811);
    // Palette entries come back as plain RGB, without the alpha that is added to pixels.
    EXPECT_EQ(image.Palette, (std::vector<uint32_t>{C0, C1}));
}

TEST(BmpDecoding, AcceptsLastRowWithoutPadding) {
    BmpSpec s;
    // The second row has its three colour bytes but no filler, 7 bytes in place of 8. It must
    // still decode, since no pixel is missing.
    s.Height = 2, s.Bits = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06};
    EXPECT_EQ(DecodeBmp(MakeBmp(s)).Pixels, Colors({0x060504, 0x030201}));
}

TEST(BmpDecoding, RefusesBrokenFiles) {
    // Two rows of two 24-bit pixels take 6 bytes each, padded to 8, hence the 16 bytes. Each case
    // changes a fresh copy, so no change carries over into the next.
    auto base = [] {
        BmpSpec s;
        s.Width = 2, s.Height = 2, s.Bits = Bytes(16, 0);
        return s;
    };
    struct Bad {
        const char* Name;
        Bytes File;
    };
    std::vector<Bad> cases;
    {
        Bytes f = MakeBmp(base());
        f[0] = 'X';
        cases.push_back({"no signature", f});
    }
    // The parameter is auto because each lambda has a type of its own.
    auto add = [&](const char* name, auto change) {
        BmpSpec s = base();
        change(s);
        cases.push_back({name, MakeBmp(s)});
    };
    add("header size 20", [](BmpSpec& s) { s.HeaderSize = 20; });
    add("two planes", [](BmpSpec& s) { s.Planes = 2; });
    add("7 bits", [](BmpSpec& s) { s.BitCount = 7; });
    add("JPEG compression", [](BmpSpec& s) { s.Compression = 4; });
    add("RLE8 at 4 bits", [](BmpSpec& s) { s.BitCount = 4, s.Compression = 1, s.Palette = {C0}; });
    add("masks at 24 bits", [](BmpSpec& s) { s.Compression = 3, s.Masks = {1, 2, 4}; });
    add("zero width", [](BmpSpec& s) { s.Width = 0; });
    add("zero height", [](BmpSpec& s) { s.Height = 0; });
    // INT_MIN has no positive counterpart in an int, so it has to be refused before the sign is
    // turned to get the number of rows.
    add("most negative height", [](BmpSpec& s) { s.Height = INT_MIN; });
    add("too wide", [](BmpSpec& s) { s.Width = 40000; });
    add("too many pixels", [](BmpSpec& s) { s.Width = 30000, s.Height = 30000; });
    // One bit can tell two colours apart, so a table of three contradicts the header.
    add("colour count above the bit count", [](BmpSpec& s) { s.BitCount = 1, s.ClrUsed = 3, s.Palette = {0, 0, 0}; });
    add("colour table cut short", [](BmpSpec& s) { s.BitCount = 8, s.ClrUsed = 256, s.Palette = {C0}, s.Bits = {}; });
    // Nine bytes hold the first padded row and one byte of the second, so real pixels are missing
    // here, not just padding.
    add("pixel rows missing", [](BmpSpec& s) { s.Bits.resize(9); });
    add("pixel offset past the end", [](BmpSpec& s) { s.OffBits = 1000; });
    add("pixel offset inside the header", [](BmpSpec& s) { s.OffBits = 20; });
    // Run-length data is defined for bottom-up bitmaps only.
    add("top-down RLE", [](BmpSpec& s) {
        s.Height = -2, s.BitCount = 8, s.Compression = 1, s.ClrUsed = 1, s.Palette = {C0}, s.Bits = {0, 1};
    });
    add("RLE absolute run cut short", [](BmpSpec& s) {
        // The run announces five indexes, but two bytes follow.
        s.BitCount = 8, s.Compression = 1, s.ClrUsed = 1, s.Palette = {C0}, s.Bits = {0, 5, 0, 0};
    });
    add("RLE delta cut short", [](BmpSpec& s) {
        // The horizontal step is there and the vertical one is missing.
        s.BitCount = 8, s.Compression = 1, s.ClrUsed = 1, s.Palette = {C0}, s.Bits = {0, 2, 1};
    });
    {
        BmpSpec s = base();
        s.HeaderSize = 124;
        Bytes f = MakeBmp(s);
        // The 14-byte file header is followed by 60 of the 124 bytes the header claims for itself.
        f.resize(14 + 60);
        cases.push_back({"file ends inside a 124-byte header", f});
    }
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(DecodeBmp(c.File), EInvalidGraphic);
    }
}

// Any prefix of a good file either decodes or raises EInvalidGraphic; the
// sanitizer build checks that no prefix reads beyond its bytes.
TEST(BmpDecoding, EveryTruncationFailsCleanly) {
    for (const BmpCase& c : GoodBitmaps()) {
        SCOPED_TRACE(c.Name);
        Bytes file = MakeBmp(c.Spec);
        for (size_t n = 0; n < file.size(); ++n) {
            Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            // A prefix may decode, for instance when nothing but row padding is lost, so no
            // exception is required here. An exception of another type leaves the loop and fails
            // the test.
            try {
                DecodeBmp(part);
            } catch (const EInvalidGraphic&) {
            }
        }
    }
    BmpSpec s;
    s.Width = 2, s.Height = 2, s.Bits = Bytes(16, 0);
    Bytes file = MakeBmp(s);
    // The last row ends in two filler bytes. Stopping before size - 2 means that each prefix lacks
    // at least one byte of a pixel, so each has to fail.
    for (size_t n = 0; n + 2 < file.size(); ++n)
        EXPECT_THROW(DecodeBmp(std::span(file.data(), n)), EInvalidGraphic) << n;
}

TEST(BmpEncoding, WritesWhatTheReaderReadsBack) {
    TDecodedImage image;
    image.Width = 3, image.Height = 2, image.XPelsPerMeter = 3780, image.YPelsPerMeter = 3780;
    image.Pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0x800A0B0C, 0xFF0D0E0F, 0x00101112};
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Bytes file = EncodeBmp(image, bits);
        // Both depths give rows of 12 bytes: 3 * 3 = 9 padded to 12, and 3 * 4 = 12. With 14 + 40
        // bytes of headers and two rows the file has 78.
        EXPECT_EQ(file.size(), 14u + 40 + (bits == 24 ? 12 : 12) * 2);
        TDecodedImage back = DecodeBmp(file);
        EXPECT_EQ(back.Width, 3);
        EXPECT_EQ(back.BitsPerPixel, bits);
        EXPECT_EQ(back.XPelsPerMeter, 3780);
        // Alpha is left out of the comparison: 24 bits have no room for it, and a plain 32-bit
        // bitmap is read back as opaque.
        for (size_t i = 0; i < image.Pixels.size(); ++i) EXPECT_EQ(back.Pixels[i] & 0xFFFFFF, image.Pixels[i] & 0xFFFFFF);
    }
}

TEST(PngDecoding, DecodesColoursAndAlpha) {
    Bytes file = TinyPng;
    file.push_back(0);
    size_t consumed = 0;
    TDecodedImage image = DecodePng(file, &consumed);
    EXPECT_EQ(consumed, TinyPng.size());
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 1);
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0xFFFF0000, 0x800000FF}));
}

TEST(PngDecoding, RefusesTruncatedCorruptAndHugeFiles) {
    // The 12 bytes are the empty end chunk: 4 for its length, 4 for its type and 4 for its
    // checksum.
    for (size_t n = 0; n < TinyPng.size() - 12; ++n) {  // the end chunk may go missing
        Bytes part(TinyPng.begin(), TinyPng.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodePng(part), EInvalidGraphic) << n;
    }
    Bytes corrupt = TinyPng;
    corrupt[45] ^= 0x55;  // inside the compressed data
    EXPECT_THROW(DecodePng(corrupt), EInvalidGraphic);
    // A header claiming 40000 x 40000 pixels (CRC fixed up) is refused before decoding.
    TDecodedImage big;
    big.Width = 1, big.Height = 1, big.Pixels = {0xFF000000};
    Bytes huge = EncodePng(big);
    // Width and height follow the 8-byte signature and the 8 bytes of chunk length and type, so
    // they start at offset 16. They are big-endian, and 0x9C40 is 40000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x9C, huge[19] = 0x40;
    huge[20] = 0, huge[21] = 0, huge[22] = 0x9C, huge[23] = 0x40;
    EXPECT_THROW(DecodePng(huge), EInvalidGraphic);
}

TEST(JpegDecoding, DecodesWhatLibjpegWrote) {
    TDecodedImage image;
    image.Width = 16, image.Height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) image.Pixels.push_back(x < 8 ? 0xFFFF0000 : 0xFF0000FF);
    Bytes file = EncodeJpeg(image, 95);
    file.push_back(0);  // trailing byte after the end marker
    size_t consumed = 0;
    TDecodedImage back = DecodeJpeg(file, &consumed);
    EXPECT_EQ(consumed, file.size() - 1);
    ASSERT_EQ(back.Width, 16);
    ASSERT_EQ(back.Height, 8);
    // JPEG loses detail, so each channel may be off by up to 24, but alpha must be exactly 0xFF.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 24 || d < -24) return false;
        }
        return (a >> 24) == 0xFF;
    };
    // Both samples lie well away from the border at x = 8, where the compression may blend the two
    // colours.
    EXPECT_TRUE(near(back.Pixel(1, 1), 0xFFFF0000)) << std::hex << back.Pixel(1, 1);
    EXPECT_TRUE(near(back.Pixel(14, 6), 0xFF0000FF)) << std::hex << back.Pixel(14, 6);
}

TEST(JpegDecoding, ConvertsGreyAndCmykToRgb) {
    auto channelsNear = [](uint32_t pixel, uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
            if (d > 6 || d < -6) return false;
        }
        return (pixel >> 24) == 0xFF;
    };
    // A grey sample of 200 is 0xC8 and must appear in all three channels.
    TDecodedImage grey = DecodeJpeg(MakeJpeg(8, 8, 1, std::vector<uint8_t>(64, 200)));
    EXPECT_TRUE(channelsNear(grey.Pixel(3, 3), 0xC8C8C8)) << std::hex << grey.Pixel(3, 3);
    std::vector<uint8_t> red;  // no cyan, full magenta and yellow, no black
    // The samples are inverted: 255 means no ink and 0 full ink. A decoder that reads them the
    // other way round would not get red.
    for (int i = 0; i < 64; ++i) red.insert(red.end(), {255, 0, 0, 255});
    TDecodedImage cmyk = DecodeJpeg(MakeJpeg(8, 8, 4, red));
    EXPECT_TRUE(channelsNear(cmyk.Pixel(4, 4), 0xFF0000)) << std::hex << cmyk.Pixel(4, 4);
}

TEST(JpegDecoding, RefusesTruncatedAndGarbledFiles) {
    TDecodedImage image;
    image.Width = 8, image.Height = 8, image.Pixels.assign(64, 0xFF336699);
    Bytes file = EncodeJpeg(image, 90);
    // The last length drops the two-byte end marker and one byte before it. Unlike the PNG and GIF
    // readers with their closing parts, this one has to refuse such a file.
    for (size_t n : {size_t(0), size_t(3), size_t(20), file.size() / 2, file.size() - 3}) {
        Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodeJpeg(part), EInvalidGraphic) << n;
    }
    // A start marker is followed by a frame header of length 2, which covers just the length field
    // and leaves no room for the picture's size.
    Bytes garbled = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37};
    EXPECT_THROW(DecodeJpeg(garbled), EInvalidGraphic);
}

TEST(GifDecoding, DecodesFrameWithTransparencyAndInterlace) {
    // 3 x 9 so that every interlace pass has rows.
    std::vector<uint8_t> indexes;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x) indexes.push_back(static_cast<uint8_t>((x + y) % 4));
    // Both passes expect the same picture, although an interlaced file stores rows 0, 8, then 4,
    // then 2, 6, then the odd ones. Neighbouring rows differ, so a decoder that leaves them in
    // stored order fails.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        Bytes file = MakeGif(3, 9, indexes, 3, interlaced);
        file.push_back(0x42);
        size_t consumed = 0;
        TDecodedImage image = DecodeGif(file, &consumed);
        EXPECT_EQ(consumed, file.size() - 1);
        ASSERT_EQ(image.Width, 3);
        ASSERT_EQ(image.Height, 9);
        EXPECT_TRUE(image.HasAlpha);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 3; ++x) {
                int index = (x + y) % 4;
                // A transparent pixel has to be 0 as a whole; keeping its palette colour under
                // zero alpha would not pass.
                uint32_t expected = index == 3 ? 0u : (Opaque | GifColors[index]);
                EXPECT_EQ(image.Pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(GifDecoding, RefusesTruncatedFiles) {
    Bytes file = MakeGif(4, 4, std::vector<uint8_t>(16, 1), -1, false);
    // With no transparent index the same reader must report no alpha. This also shows that the
    // uncut file is good, so the failures below come from the cuts.
    EXPECT_FALSE(DecodeGif(file).HasAlpha);
    for (size_t n = 0; n + 1 < file.size(); ++n) {  // the trailer byte may go missing
        Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodeGif(part), EInvalidGraphic) << n;
    }
}

// Builds the picture part of an icon: the colour rows, then one mask row for each of them, all
// with the same mask byte. Since just that first byte can be set, the mask reaches the leftmost
// eight pixels, and the 4-byte mask rows are long enough for widths up to 32.
Bytes IconDib24(int width, int height, uint32_t color, uint8_t maskRow) {
    BmpSpec s;
    // An icon's header counts colour and mask rows together, so a picture of height 2 is written
    // as 4.
    s.Width = width, s.Height = height * 2;
    // Rounds the row up to a multiple of 4 bytes: one pixel takes 3 and gets 4, two take 6 and get
    // 8.
    int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            s.Bits.push_back(static_cast<uint8_t>(color));
            s.Bits.push_back(static_cast<uint8_t>(color >> 8));
            s.Bits.push_back(static_cast<uint8_t>(color >> 16));
        }
        // Growing the data to the end of the current row adds the filler bytes after its pixels.
        s.Bits.resize(static_cast<size_t>(stride * (y + 1)), 0);
    }
    for (int y = 0; y < height; ++y) {
        s.Bits.push_back(maskRow);
        s.Bits.insert(s.Bits.end(), {0, 0, 0});
    }
    return MakeDib(s);
}

TEST(IconDecoding, PicksTheLargestImageAndAppliesItsMask) {
    // The larger image comes second, so a reader that just takes the first entry returns a green 1
    // x 1 picture. The mask byte 0x40 marks the second pixel of each row as transparent.
    Bytes file = MakeIcon({{1, 1, 24, IconDib24(1, 1, 0x00FF00, 0)}, {2, 2, 24, IconDib24(2, 2, 0xFF0000, 0x40)}});
    size_t consumed = 0;
    TDecodedImage image = DecodeIcon(file, &consumed);
    EXPECT_EQ(consumed, file.size());
    ASSERT_EQ(image.Width, 2);
    ASSERT_EQ(image.Height, 2);
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0xFFFF0000, 0, 0xFFFF0000, 0}));
}

TEST(IconDecoding, ReadsPngEntriesAndThirtyTwoBitAlpha) {
    EXPECT_EQ(DecodeIcon(MakeIcon({{2, 1, 32, TinyPng}})).Pixels, (std::vector<uint32_t>{0xFFFF0000, 0x800000FF}));
    BmpSpec s;
    // The height of 2 is one colour row and one mask row. In an icon the fourth byte counts as
    // alpha, so 0x40 is kept, whereas the same layout in a plain BMP file reads as opaque.
    s.Width = 1, s.Height = 2, s.BitCount = 32, s.Bits = {0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0};
    EXPECT_EQ(DecodeIcon(MakeIcon({{1, 1, 32, MakeDib(s)}})).Pixels, (std::vector<uint32_t>{0x40302010}));
}

TEST(IconDecoding, RefusesBrokenDirectories) {
    Bytes good = MakeIcon({{1, 1, 24, IconDib24(1, 1, 0, 0)}});
    Bytes beyond = good;
    // The directory header takes 6 bytes and the offset field lies 12 bytes into the first entry,
    // hence byte 18.
    beyond[18] = 0xFF;  // image offset far past the end
    Bytes cursor = MakeIcon({{1, 1, 24, IconDib24(1, 1, 0, 0)}}, 2);
    Bytes empty = MakeIcon({});
    // Ten bytes hold the directory header and 4 of the first entry's 16 bytes.
    Bytes cut(good.begin(), good.begin() + 10);
    for (const Bytes* f : {&beyond, &cursor, &empty, &cut}) EXPECT_THROW(DecodeIcon(*f), EInvalidGraphic);
}

TEST(MetafileHeaders, ReadSizeAndLength) {
    Bytes emf = MakeEmf(2540, 1270);
    emf.push_back(7);
    TMetafileHeader e = ReadEmfHeader(emf);
    EXPECT_TRUE(e.Enhanced);
    // The length comes from the header, so the appended byte must not be counted.
    EXPECT_EQ(e.Size, emf.size() - 1);
    EXPECT_EQ(e.MMWidth, 2540);
    EXPECT_EQ(e.MMHeight, 1270);

    Bytes wmf = MakePlaceableWmf(1440, 720, 1440);
    TMetafileHeader w = ReadPlaceableWmfHeader(wmf);
    EXPECT_FALSE(w.Enhanced);
    EXPECT_EQ(w.Size, wmf.size());
    // Sizes are in hundredths of a millimetre: 1440 units at 1440 per inch are one inch, 2540, and
    // 720 units are half of that.
    EXPECT_EQ(w.MMWidth, 2540);
    EXPECT_EQ(w.MMHeight, 1270);
}

TEST(MetafileHeaders, RefuseBadChecksumsAndShortFiles) {
    Bytes wmf = MakePlaceableWmf(1440, 720, 1440);
    Bytes badSum = wmf;
    // The checksum is the last field of the 22-byte placeable header, so flipping a bit at offset
    // 20 makes it disagree with the fields before it.
    badSum[20] ^= 1;
    // With 0 units per inch no size can be worked out, and the conversion would divide by zero.
    Bytes noInch = MakePlaceableWmf(1440, 720, 0);
    Bytes shortWmf(wmf.begin(), wmf.end() - 1);
    for (const Bytes* f : {&badSum, &noInch, &shortWmf}) EXPECT_THROW(ReadPlaceableWmfHeader(*f), EInvalidGraphic);

    Bytes emf = MakeEmf(100, 100);
    Bytes shortEmf(emf.begin(), emf.end() - 1);
    Bytes badSig = emf;
    // The signature of an enhanced metafile starts at offset 40, after the record type, its size
    // and two rectangles of 16 bytes each.
    badSig[40] = 0;
    for (const Bytes* f : {&shortEmf, &badSig}) EXPECT_THROW(ReadEmfHeader(*f), EInvalidGraphic);
}

TEST(ImageSniffing, TellsFormatsByTheirFirstBytes) {
    BmpSpec s;
    s.Bits = {0, 0, 0, 0};
    struct Case {
        Bytes File;
        TImageKind Kind;
    };
    TDecodedImage one;
    one.Width = 1, one.Height = 1, one.Pixels = {0xFF000000};
    // The six zero bytes start like an icon file but lack its type number, so they must stay
    // Unknown, as must an empty file.
    const Case cases[] = {
        {MakeBmp(s), TImageKind::Bitmap},
        {TinyPng, TImageKind::Png},
        {EncodeJpeg(one, 80), TImageKind::Jpeg},
        {MakeGif(1, 1, {0}, -1, false), TImageKind::Gif},
        {MakeIcon({{1, 1, 24, IconDib24(1, 1, 0, 0)}}), TImageKind::Icon},
        {MakeEmf(1, 1), TImageKind::Emf},
        {MakePlaceableWmf(1, 1, 1), TImageKind::Wmf},
        {{'I', 'I', '*', 0, 8, 0, 0, 0}, TImageKind::Tiff},
        {{0, 0, 0, 0, 0, 0}, TImageKind::Unknown},
        {{}, TImageKind::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SniffImage(c.File), c.Kind);
        // This relies on the order of TImageKind: the kinds up to Icon can be decoded, while
        // metafiles and TIFF are recognised but refused. A decodable kind added after Icon would
        // need this condition changed.
        if (c.Kind <= TImageKind::Icon && c.Kind != TImageKind::Unknown)
            EXPECT_NO_THROW(DecodeAnyImage(c.File));
        else
            EXPECT_THROW(DecodeAnyImage(c.File), EInvalidGraphic);
    }
}

}  // namespace
