#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PictureFixtures.h"
#include "platform/classes/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GifImage.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/graphics/WicImage.h"
#include "platform/rtl/Streams.h"

namespace {

// One row of two pixels, blue then red. The two trailing zeros pad the row to the 4-byte multiple
// a BMP requires.
Bytes SmallBmp() {
    BmpSpec s;
    s.Width = 2, s.Height = 1, s.BitCount = 8, s.ClrUsed = 2, s.Palette = {0x0000FF, 0xFF0000};
    s.Bits = {0, 1, 0, 0};
    return MakeBmp(s);
}

Bytes SmallJpeg() {
    TDecodedImage image;
    image.Width = 3, image.Height = 2, image.Pixels.assign(6, 0xFF808080);
    return EncodeJpeg(image, 90);
}

// The DIB height is 2 for a 1x1 icon because an icon's DIB counts the colour rows and the mask
// rows together. The first four bytes are the pixel as blue, green, red, alpha; the last four are
// the one mask row, padded to 4 bytes.
Bytes SmallIcon() {
    BmpSpec s;
    s.Width = 1, s.Height = 2, s.BitCount = 32, s.Bits = {1, 2, 3, 0xFF, 0, 0, 0, 0};
    return MakeIcon({{1, 1, 32, MakeDib(s)}});
}

struct Kind {
    const char* Name;
    Bytes File;
    TClass Class;
    int Width;
    int Height;
};

// The EMF frame is in 0.01 mm: 2540 is one inch, so 96 pixels, and 1270 is half of that. The WMF
// has 1440 units to the inch, so 1440 x 720 gives the same 96 x 48.
std::vector<Kind> Kinds() {
    return {
        {"bitmap", SmallBmp(), TBitmap::StaticClass(), 2, 1},
        {"png", TinyPng, TPngImage::StaticClass(), 2, 1},
        {"jpeg", SmallJpeg(), TJPEGImage::StaticClass(), 3, 2},
        {"gif", MakeGif(2, 3, std::vector<uint8_t>(6, 1), -1, false), TGIFImage::StaticClass(), 2, 3},
        {"icon", SmallIcon(), TIcon::StaticClass(), 1, 1},
        {"emf", MakeEmf(2540, 1270), TMetafile::StaticClass(), 96, 48},
        {"wmf", MakePlaceableWmf(1440, 720, 1440), TMetafile::StaticClass(), 96, 48},
    };
}

TEST(PictureTest, LoadsEachFormatByItsBytes) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        TPicture picture;
        int changes = 0;
        picture.OnChange = [&](TObject*) { ++changes; };
        Bytes file = k.File;
        file.insert(file.end(), {1, 2, 3});  // whatever follows the picture stays in the stream
        TBytesStream stream(file);
        picture.LoadFromStream(stream);
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ClassType(), k.Class);
        EXPECT_EQ(picture.Width(), k.Width);
        EXPECT_EQ(picture.Height(), k.Height);
        EXPECT_EQ(changes, 1);
        // The three extra bytes are not consumed, so the position must equal the size of the
        // picture alone, even for formats where the loader has to find the end itself.
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(k.File.size()));

        // Saving gives the same picture back.
        TMemoryStream saved;
        // The reload picks the class from the saved bytes again, so this also shows that saving
        // keeps the format.
        picture.SaveToStream(saved);
        saved.SetPosition(0);
        TPicture again;
        again.LoadFromStream(saved);
        EXPECT_EQ(again.Width(), k.Width);
        EXPECT_EQ(again.Graphic()->ClassType(), k.Class);
    }
}

// A failed load must leave both sides untouched: the stream back where it started, and the picture
// with the very same graphic object, which is why the pointer is compared and not just the size.
TEST(PictureTest, RefusesUnknownAndBrokenPicturesAndKeepsItsGraphic) {
    TPicture picture;
    TBytesStream good(SmallBmp());
    picture.LoadFromStream(good);
    TGraphic* held = picture.Graphic();

    // No bytes at all, plain text, and a TIFF header whose directory offset, 8, is just where the
    // data ends.
    std::vector<Bytes> bad = {{}, {'n', 'o', 'p', 'e'}, {'I', 'I', '*', 0, 8, 0, 0, 0}};
    // The first half of each valid file: its signature is still recognisable, but the content is
    // cut short. The 66-byte bitmap, for example, ends after 33 bytes, inside its header.
    for (const Kind& k : Kinds()) bad.emplace_back(k.File.begin(), k.File.begin() + static_cast<std::ptrdiff_t>(k.File.size() / 2));
    for (const Bytes& b : bad) {
        TBytesStream stream(b);
        EXPECT_THROW(picture.LoadFromStream(stream), EInvalidGraphic);
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_EQ(picture.Graphic(), held);
        EXPECT_EQ(picture.Width(), 2);
    }
}

// Pairs each of the six classes with each of the seven files. TMetafile is the class of two of
// them, so seven pairs load and the other 35 must throw, leaving a new graphic empty and the
// stream at 0.
TEST(GraphicTest, EveryKindRefusesOtherFormatsAndStaysAsItWas) {
    const std::vector<std::function<std::unique_ptr<TGraphic>()>> makers = {
        [] { return std::make_unique<TBitmap>(); },    [] { return std::make_unique<TPngImage>(); },
        [] { return std::make_unique<TJPEGImage>(); }, [] { return std::make_unique<TGIFImage>(); },
        [] { return std::make_unique<TIcon>(); },      [] { return std::make_unique<TMetafile>(); },
    };
    const std::vector<Kind> kinds = Kinds();
    for (const auto& make : makers) {
        for (const Kind& k : kinds) {
            // A fresh object for each pair, so that Empty() after a refusal is not affected by an
            // earlier successful load.
            std::unique_ptr<TGraphic> graphic = make();
            TBytesStream stream(k.File);
            if (graphic->ClassType() == k.Class) {
                EXPECT_NO_THROW(graphic->LoadFromStream(stream)) << k.Name;
                continue;
            }
            EXPECT_THROW(graphic->LoadFromStream(stream), EInvalidGraphic) << graphic->ClassName().size() << k.Name;
            EXPECT_TRUE(graphic->Empty());
            EXPECT_EQ(stream.Position(), 0);
        }
    }
}

TEST(GraphicTest, WicImageDecodesEveryRasterFormat) {
    const struct {
        Bytes File;
        TWICImageFormat Format;
        int Width;
    } cases[] = {
        {SmallBmp(), wifBmp, 2}, {TinyPng, wifPng, 2}, {SmallJpeg(), wifJpeg, 3},
        {MakeGif(2, 3, std::vector<uint8_t>(6, 1), -1, false), wifGif, 2}, {SmallIcon(), wifOther, 1},
    };
    for (const auto& c : cases) {
        TWICImage wic;
        TBytesStream stream(c.File);
        wic.LoadFromStream(stream);
        EXPECT_EQ(wic.ImageFormat(), c.Format);
        EXPECT_EQ(wic.Width(), c.Width);
        TMemoryStream saved;
        wic.SaveToStream(saved);
        // Comparing with the original file shows that saving does not encode the picture again;
        // for the JPEG that would risk changing the bytes.
        EXPECT_EQ(saved.Bytes(), c.File);  // the bytes as read
    }
    TWICImage wic;
    TBytesStream emf(MakeEmf(10, 10));
    EXPECT_THROW(wic.LoadFromStream(emf), EInvalidGraphic);
}

TEST(GraphicTest, BitmapKeepsFormatAndConvertsFromOtherKinds) {
    TBitmap bitmap;
    TBytesStream stream(SmallBmp());
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    // The mask drops the alpha byte, so only the colour is checked here.
    EXPECT_EQ(bitmap.ToImage().Pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(bitmap.ToImage().Pixel(1, 0) & 0xFFFFFF, 0xFF0000u);

    TPngImage png;
    TBytesStream pngStream(TinyPng);
    png.LoadFromStream(pngStream);
    bitmap.Assign(&png);
    EXPECT_EQ(bitmap.Width(), 2);
    // Assigning replaces the 8-bit format too: the PNG has alpha, and the bitmap becomes 32-bit.
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.ToImage().Pixel(0, 0), 0xFFFF0000u);

    TWICImage wic;  // as the device helpers hand any graphic on
    wic.Assign(&bitmap);
    EXPECT_EQ(wic.ImageFormat(), wifBmp);
    EXPECT_EQ(wic.Image().Pixel(0, 0), 0xFFFF0000u);

    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    EXPECT_EQ(jpeg.Width(), 2);
    EXPECT_FALSE(jpeg.Data().empty());

    TMetafile metafile;
    // A metafile cannot be converted to a bitmap by assignment, whereas assigning null is allowed
    // and empties the target.
    EXPECT_THROW(bitmap.Assign(&metafile), EConvertError);
    bitmap.Assign(nullptr);
    EXPECT_TRUE(bitmap.Empty());
    TIcon icon;
    EXPECT_THROW(icon.SetWidth(5), EInvalidGraphicOperation);
}

TEST(GraphicTest, MetafileSizeFollowsTheScreen) {
    TMetafile metafile;
    TBytesStream stream(MakePlaceableWmf(1440, 720, 1440));
    metafile.LoadFromStream(stream);
    EXPECT_FALSE(metafile.Enhanced());
    EXPECT_EQ(metafile.Inch(), 1440);
    // 1440 units at 1440 to the inch is one inch, 2540 in units of 0.01 mm.
    EXPECT_EQ(metafile.MMWidth(), 2540);
    // The metafile is already loaded, so its pixel size must be worked out from the current
    // setting on each call: one inch is now 120 pixels and half an inch is 60.
    ScreenMetrics().SetPixelsPerInch(120);
    EXPECT_EQ(metafile.Width(), 120);
    EXPECT_EQ(metafile.Height(), 60);
    // Restores the value that Kinds() relies on. It also sets the scale for the next step, where
    // 48 pixels at 96 per inch are half an inch, 1270.
    ScreenMetrics().SetPixelsPerInch(96);
    metafile.SetWidth(48);
    EXPECT_EQ(metafile.MMWidth(), 1270);
}

TEST(PictureTest, OnChangeFollowsTheGraphicAndAssignCopies) {
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    // Asking an empty picture for its bitmap creates one, which counts as a change. Asking again
    // returns the same object and reports nothing.
    TBitmap* bitmap = picture.Bitmap();
    EXPECT_EQ(changes, 1);
    bitmap->SetSize(5, 4);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(picture.Bitmap(), bitmap);  // already a bitmap
    EXPECT_EQ(changes, 2);

    TPicture copy;
    copy.Assign(&picture);
    ASSERT_NE(copy.Graphic(), picture.Graphic());
    EXPECT_EQ(copy.Width(), 5);
    // Resizing the source must not reach the copy, which shows that Assign duplicated the graphic
    // and does not share it.
    bitmap->SetSize(1, 1);
    EXPECT_EQ(copy.Width(), 5);

    TPngImage png;
    TBytesStream stream(TinyPng);
    png.LoadFromStream(stream);
    picture.SetGraphic(&png);
    EXPECT_EQ(picture.Graphic()->ClassType(), TPngImage::StaticClass());
    // SetGraphic stores a copy, so the caller keeps its own object; here that is a local variable.
    // The old bitmap pointer is not used after this point, as the picture now holds another
    // graphic.
    EXPECT_NE(picture.Graphic(), &png);
    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
}

// Hands the Data property's reader and writer to the test.
class CapturingFiler : public TFiler {
public:
    void DefineProperty(StringView, const TReaderProc&, const TWriterProc&, bool) override {}
    void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override {
        // Makes an owned string, as the view need not outlive the call. A second DefineProperties
        // on the same filer overwrites all four fields.
        Name = String(name);
        Read = readData;
        Write = writeData;
        HasData = hasData;
    }
    String Name;
    TStreamProc Read;
    TStreamProc Write;
    bool HasData = false;
};

// Makes DefineProperties callable from the test.
class StreamablePicture : public TPicture {
public:
    using TPicture::DefineProperties;
};

TEST(PictureTest, DataPropertyCarriesClassNameAndGraphic) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        StreamablePicture picture;
        CapturingFiler filer;
        picture.DefineProperties(&filer);
        EXPECT_FALSE(filer.HasData);
        TBytesStream file(k.File);
        picture.LoadFromStream(file);
        // Called again because HasData is only a snapshot: it was false for the empty picture and
        // must be true once a graphic is loaded.
        picture.DefineProperties(&filer);
        EXPECT_EQ(filer.Name, u"Data");
        EXPECT_TRUE(filer.HasData);
        TMemoryStream data;
        filer.Write(data);
        const String className = picture.Graphic()->ClassName();
        ASSERT_GT(data.Size(), static_cast<int64_t>(className.size()) + 1);
        // The data opens with the class name, one length byte and then one byte per character, so
        // the whole must be longer than the name plus 1.
        EXPECT_EQ(data.Bytes()[0], className.size());

        data.SetPosition(0);
        StreamablePicture copy;
        CapturingFiler reader;
        copy.DefineProperties(&reader);
        reader.Read(data);
        // The reader must consume exactly what the writer produced, with nothing left over.
        EXPECT_EQ(data.Position(), data.Size());
        ASSERT_NE(copy.Graphic(), nullptr);
        EXPECT_EQ(copy.Graphic()->ClassType(), k.Class);
        EXPECT_EQ(copy.Width(), k.Width);
    }
    // A stored length beyond the data, and an unknown class, are refused.
    TMemoryStream bad;
    // Laid out by hand like the real data: name length, name, then a 32-bit size. The size claims
    // 1000 bytes, but only one follows.
    bad.WriteUInt8(7);
    bad.WriteBuffer("TBitmap", 7);
    bad.WriteInt32(1000);
    bad.WriteUInt8(0);
    bad.SetPosition(0);
    StreamablePicture picture;
    CapturingFiler reader;
    picture.DefineProperties(&reader);
    EXPECT_THROW(reader.Read(bad), EInvalidGraphic);
    TMemoryStream unknown;
    // Ends right after the name, so the refusal has to come from the class lookup or the absent
    // size, before any graphic is read.
    unknown.WriteUInt8(4);
    unknown.WriteBuffer("TFoo", 4);
    unknown.SetPosition(0);
    EXPECT_THROW(reader.Read(unknown), EInvalidGraphic);
}

}  // namespace
