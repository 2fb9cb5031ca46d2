// Telling picture formats apart in a stream, and loading the first format that
// takes the bytes, in the fixed order, from behind a graphic-field header.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <vector>

#include "output/KivImg.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "test_kivbitmap_fixture.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GifImage.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/WicImage.h"

namespace {

using namespace kivpic;

// Puts an 8-byte header in front of data: a 16-bit count of 1, the 16-bit type 0x0100 (256) and
// the 32-bit length, low byte first. The length is a parameter of its own so that a test can state
// one that differs from the bytes that really follow.
Bytes Blob(const Bytes& data, int32_t length)
{
    Bytes b(8, 0);
    Put16(b, 0, 1);
    Put16(b, 2, 0x0100);
    Put32(b, 4, static_cast<uint32_t>(length));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
// The consistent case: the length in the header is the size of the data, which is what KivIsBlob
// must accept.
Bytes Blob(const Bytes& data) { return Blob(data, static_cast<int32_t>(data.size())); }

// Encodes a picture with the project's own encoder instead of listing bytes. Pixels gets one value
// per pixel, so the list has to match the allocated size: 2 * 1 = 2 entries.
Bytes Png()
{
    TDecodedImage image;
    AllocateImage(image, 2, 1, "PNG");
    image.Pixels = {0xFFFF0000u, 0xFF0000FFu};
    return EncodePng(image);
}

Bytes Jpeg()
{
    TDecodedImage image;
    AllocateImage(image, 8, 8, "JPEG");
    // fill only writes into elements that exist, so AllocateImage has to size Pixels first.
    std::fill(image.Pixels.begin(), image.Pixels.end(), 0xFF336699u);
    return EncodeJpeg(image, 90);
}

// Moves the data away from the start of the stream, so a format test that looks at offset 0
// instead of the current position meets the junk and gives the wrong answer.
Bytes Prefixed(const Bytes& junk, const Bytes& data)
{
    Bytes b = junk;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

TEST(KivImgSniff, FormatTestsLookAtThePositionAndLeaveIt)
{
    using Test = bool (*)(TStream*);
    struct Case {
        const char* Name;
        Test Fn;
        Bytes Data;
        bool Expected;
    };
    // A full header record with nothing behind it. Together with Emf(109) in the table it pins the
    // limit: 108 bytes are refused and 109 are accepted.
    Bytes emf108 = Emf(108);
    Bytes wmf22 = PlaceableWmf();
    // The checksum covers bytes 0 to 19 and sits at 20, so the cut leaves the header valid. Only
    // the missing data behind it can be the cause of the refusal.
    wmf22.resize(22);
    // The near misses change one thing at a time. Two letters are enough for a bitmap, while an
    // icon needs four bytes: two zeros and a type of 0 or 1, so type 2 and a three-byte stream are
    // both refused.
    const Case cases[] = {
        {"bitmap", KivIsBitmap, {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
        {"bitmap, two bytes", KivIsBitmap, {'B', 'M'}, true},
        {"bitmap, one byte", KivIsBitmap, {'B'}, false},
        {"bitmap, wrong letters", KivIsBitmap, {'M', 'B', 0, 0}, false},
        {"bitmap, nothing left", KivIsBitmap, {}, false},
        {"emf", KivIsEMF, Emf(109), true},
        {"emf, exactly 108 bytes", KivIsEMF, emf108, false},
        {"emf, wrong signature", KivIsEMF, Emf(112, 0x464D4521), false},
        {"placeable", KivIsPlaceWMF, PlaceableWmf(), true},
        {"placeable, exactly 22 bytes", KivIsPlaceWMF, wmf22, false},
        {"placeable, checksum off by a bit", KivIsPlaceWMF, PlaceableWmf(false), false},
        {"icon, type 1", KivIsIcon, {0, 0, 1, 0, 1, 0}, true},
        {"icon, type 0", KivIsIcon, {0, 0, 0, 0}, true},
        {"icon, type 2", KivIsIcon, {0, 0, 2, 0, 1, 0}, false},
        {"icon, three bytes", KivIsIcon, {0, 0, 1}, false},
        {"icon, nothing left", KivIsIcon, {}, false},
    };
    const Bytes junk = {0xEE, 0xEE, 0xEE};
    for (const Case& c : cases) {
        TBytesStream s(Prefixed(junk, c.Data));
        // Has to equal the length of junk, so that the data starts exactly at the current
        // position.
        s.SetPosition(3);
        EXPECT_EQ(c.Fn(&s), c.Expected) << c.Name;
        // The position must be back at 3 after a refusal as well as a match, because the next
        // format test reads the same bytes again.
        EXPECT_EQ(s.Position(), 3) << c.Name;
        EXPECT_FALSE(c.Fn(nullptr)) << c.Name;
    }
}

TEST(KivImgSniff, BlobIsTheWholeStreamBehindAGraphicFieldHeader)
{
    struct Case {
        const char* Name;
        Bytes Data;
        bool Expected;
    };
    const Bytes data = {1, 2, 3, 4, 5};
    // Both bad headers start as valid blobs and then have one field overwritten, so the refusal
    // can only come from that field.
    Bytes badCount = Blob(data);
    Put16(badCount, 0, 2);
    Bytes badType = Blob(data);
    Put16(badType, 2, 0x0101);
    // The seven-byte case holds a correct count and type and is just one byte short of a header. A
    // header alone is accepted, since a length of 0 matches the 0 bytes behind it.
    const Case cases[] = {
        {"header and data", Blob(data), true},
        {"header alone", Blob({}), true},
        {"length one short", Blob(data, 4), false},
        {"length one long", Blob(data, 6), false},
        {"count not 1", badCount, false},
        {"type not 256", badType, false},
        {"seven bytes", {1, 0, 0, 1, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.Data);
        s.SetPosition(static_cast<int64_t>(c.Data.size()));  // the test starts from the beginning
        EXPECT_EQ(KivIsBlob(&s), c.Expected) << c.Name;
        // A match leaves the stream at 8, where the picture data begins. A refusal leaves it at 0,
        // even though the test started at the end.
        EXPECT_EQ(s.Position(), c.Expected ? 8 : 0) << c.Name;
    }
    EXPECT_FALSE(KivIsBlob(nullptr));
}

TEST(KivImgGetGraphic, EachFormatLoadsIntoItsOwnClassInTheFixedOrder)
{
    struct Case {
        const char* Name;
        Bytes Data;
        // type_info cannot be copied, so the table keeps references. The objects that typeid
        // yields live until the program ends.
        const std::type_info& Expected;
    };
    // Bitmaps, icons and PNGs would also load as the any-format image; the
    // earlier loaders must take them first.
    const Case cases[] = {
        {"bmp", MakeBmp({}), typeid(TBitmap)},
        {"core bmp", MakeBmp({.HeaderSize = 12, .Bits = 1}), typeid(TBitmap)},
        {"bmp behind a graphic-field header", Blob(MakeBmp({})), typeid(TBitmap)},
        {"emf", Emf(), typeid(TMetafile)},
        {"placeable wmf", PlaceableWmf(), typeid(TMetafile)},
        {"icon", TinyIcon(), typeid(TIcon)},
        {"png", Png(), typeid(TPngImage)},
        {"png behind a graphic-field header", Blob(Png()), typeid(TPngImage)},
        {"gif", TinyGif(), typeid(TGIFImage)},
        {"jpeg", Jpeg(), typeid(TJPEGImage)},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.Data);
        std::unique_ptr<TGraphic> g = KivGetGraphic(&s);
        ASSERT_NE(g, nullptr) << c.Name;
        // typeid gives the class of the object itself only for an expression of a polymorphic
        // type, so it is applied to a reference and not to the pointer.
        const TGraphic& graphic = *g;
        EXPECT_EQ(typeid(graphic), c.Expected) << c.Name;
        EXPECT_FALSE(g->Empty()) << c.Name;
    }
}

TEST(KivImgGetGraphic, RefusedBytesYieldNullAndTheStreamReturnsBehindTheBlobTest)
{
    struct Case {
        const char* Name;
        Bytes Data;
        // Where the stream must stand after the refusal: 0 for plain bytes, 8 when a valid
        // graphic-field header was skipped first.
        int64_t Position;
    };
    Bytes brokenBmp = MakeBmp({});
    // The default picture has 14 + 40 + 3 * 16 = 102 bytes. Cutting it to 30 keeps the letters BM
    // but only 16 of the 40 header bytes, so the format is recognised and the loading fails.
    brokenBmp.resize(30);
    Bytes emfTooLong = Emf(120);
    // Offset 48 is where Emf() stores the total size. The signature stays right, so the claimed
    // 4000 bytes against the 120 present must cause the refusal.
    Put32(emfTooLong, 48, 4000);  // claims more bytes than there are
    const Case cases[] = {
        {"garbage", {0x13, 0x37, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42}, 0},
        {"broken bmp", brokenBmp, 0},
        {"broken bmp behind a graphic-field header", Blob(brokenBmp), 8},
        {"icon directory with nothing behind it", {0, 0, 1, 0, 9, 0}, 0},
        {"emf header that claims more than there is", emfTooLong, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.Data);
        EXPECT_EQ(KivGetGraphic(&s), nullptr) << c.Name;
        EXPECT_EQ(s.Position(), c.Position) << c.Name;
    }
    EXPECT_EQ(KivGetGraphic(nullptr), nullptr);
}
