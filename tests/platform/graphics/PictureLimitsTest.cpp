// What a picture costs: a run-length bitmap, which can claim a large size in
// a few bytes, is decoded into the one buffer it is kept in, saved without a
// copy of its pixels, and refused with its size and the limits named when it
// claims more than a picture may have.
#include <gtest/gtest.h>

#include <string>

#include "HeapPeak.h"
#include "PictureFixtures.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/WicImage.h"
#include "platform/rtl/Streams.h"

namespace {

// A few runs on the bottom row (the rows are stored bottom-up), then the
// end-of-bitmap mark: the rest of the picture takes the first colour.
Bytes RunLengthBmp(int width, int height) {
    BmpSpec s;
    s.Width = width, s.Height = height, s.BitCount = 8, s.Compression = 1, s.ClrUsed = 2;
    s.Palette = {0x000000, 0xFFFFFF};
    for (int i = 0; i < 40; ++i) s.Bits.insert(s.Bits.end(), {255, 1});
    s.Bits.insert(s.Bits.end(), {0, 1});
    return MakeBmp(s);
}

constexpr int Width = 1500, Height = 1200;
constexpr int64_t PixelBytes = int64_t(4) * Width * Height;

}  // namespace

TEST(PictureLimits, ARunLengthBitmapIsDecodedIntoOneBuffer) {
    if (!THeapPeak::Counts()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    const Bytes file = RunLengthBmp(Width, Height);
    ASSERT_LT(file.size(), 200u);
    {
        THeapPeak heap;
        const TDecodedImage image = DecodeBmp(file);
        EXPECT_EQ(image.Width, Width);
        EXPECT_EQ(image.Pixel(0, Height - 1), 0xFFFFFFFFu);
        EXPECT_EQ(image.Pixel(Width - 1, 0), 0xFF000000u);
        EXPECT_LT(heap.Peak(), PixelBytes + PixelBytes / 10);
    }
    TBitmap bitmap;
    {
        THeapPeak heap;
        TBytesStream in(file);
        bitmap.LoadFromStream(in);
        EXPECT_LT(heap.Peak(), PixelBytes + PixelBytes / 10);
    }
    ASSERT_EQ(bitmap.Width(), Width);
    {
        // The file written holds 3 bytes a pixel; nothing else of that size.
        THeapPeak heap;
        TMemoryStream saved;
        bitmap.SaveToStream(saved);
        EXPECT_GT(saved.Size(), 3 * Width * Height);
        EXPECT_LT(heap.Peak(), 2 * saved.Size() + PixelBytes / 10);
    }
    {
        THeapPeak heap;
        TBytesStream in(file);
        TPicture picture;
        picture.LoadFromStream(in);
        EXPECT_EQ(picture.Graphic()->Width(), Width);
        EXPECT_LT(heap.Peak(), PixelBytes + PixelBytes / 10);
    }
}

TEST(PictureLimits, APictureLargerThanTheLimitIsRefusedWithItsSizeAndTheLimits) {
    struct Case {
        const char* Name;
        int Width, Height;
        const char* Size;
    } cases[] = {
        {"more pixels than allowed", 8193, 8192, "8193 x 8192 pixels"},
        {"too wide", 32769, 1, "32769 x 1 pixels"},
    };
    ASSERT_EQ(MaxImagePixels, int64_t(8192) * 8192);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes file = RunLengthBmp(c.Width, c.Height);
        const std::string limits = "at most 67108864 pixels and 32768 on a side";
        auto expectRefused = [&](auto load) {
            THeapPeak heap;
            try {
                load();
                ADD_FAILURE() << "accepted";
            } catch (const EInvalidGraphic& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(c.Size), std::string::npos) << message;
                EXPECT_NE(message.find(limits), std::string::npos) << message;
            }
            if (THeapPeak::Counts()) {
                EXPECT_LT(heap.Peak(), 1 << 20) << "refused before its pixels were taken";
            }
        };
        expectRefused([&] { DecodeBmp(file); });
        expectRefused([&] {
            TBytesStream in(file);
            TBitmap().LoadFromStream(in);
        });
        expectRefused([&] {
            TBytesStream in(file);
            TPicture().LoadFromStream(in);
        });
        expectRefused([&] {
            TBytesStream in(file);
            TWICImage().LoadFromStream(in);
        });
    }
    // The largest picture allowed is not refused for its size.
    EXPECT_NO_THROW(CheckImageSize(8192, 8192, "Bitmap"));
    EXPECT_NO_THROW(CheckImageSize(32768, 2048, "Bitmap"));
}
