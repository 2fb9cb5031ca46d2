// Image labels: the picture of a blob field of the sample database, a
// graphic-field header stepped over, the fixed picture for a variable of
// another type, stretching with and without the aspect, natural size with
// its own border, pictures and labels without extent, and unreadable bytes.
#include <cstring>

#include "GraphicFixture.h"
#include "output/KivFileFormat.h"
#include "output/KivImg.h"
#include "platform/db/DataSource.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Picture.h"
#include "report/VekCtrlPicture.h"

using namespace graphic;

namespace {

// Saves an unpainted bitmap of the given size and returns its bytes; the tests look at its extent,
// its place and the length of its data. Some of them call this again with the same size to work
// out the byte count they expect in a record, so equal sizes have to give equal lengths.
std::string BmpBytes(int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    // Saving leaves the position at the end of the stream, so without this step there would be
    // nothing left to read.
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), stream.Size());
    return bytes;
}

// The header a database puts before a graphic field's data.
std::string WithFieldHeader(const std::string& data)
{
    std::string out(8, '\0');
    // With the zeros already in place the first four bytes become 01 00 00 01, the words 1 and
    // 0x0100 with the low byte first.
    out[0] = 1;
    out[3] = 1;  // 0x0100
    // The length counts the data alone, without the eight bytes of the header.
    const uint32_t length = static_cast<uint32_t>(data.size());
    std::memcpy(&out[4], &length, 4);
    return out + data;
}

// Appends the low 16 bits of v, low byte first: 0xCDD7 goes in as D7 CD. Higher bits are dropped.
void Put16(std::string& s, int v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// A placeable metafile whose frame has no height: a picture that is there
// but has no extent.
std::string FlatMetafile()
{
    std::string s;
    // These two words make the bytes D7 CD C6 9A, the key a placeable metafile starts with.
    Put16(s, 0xCDD7);
    Put16(s, 0x9AC6);
    // No handle; a frame from 0, 0 to 100, 0; 1440 units per inch; reserved.
    for (int v : {0, 0, 0, 100, 0, 1440, 0, 0})
        Put16(s, v);
    int sum = 0;
    // The checksum is the exclusive or of the ten words written so far: 0xCDD7 ^ 0x9AC6 = 0x5711,
    // with 100 it becomes 0x5775, with 1440 it becomes 0x52D5. The casts keep bytes above 0x7F
    // from being sign-extended and spoiling the high byte. A changed frame needs no change here.
    for (size_t i = 0; i < s.size(); i += 2)
        sum ^= static_cast<uint8_t>(s[i]) | (static_cast<uint8_t>(s[i + 1]) << 8);
    Put16(s, sum);
    // Header of 9 words, then the end record (3 words).
    for (int v : {1, 9, 0x300, 12, 0, 0, 3, 0, 0})
        Put16(s, v);
    // The record's size, 3 words, takes a double word, and function 0 ends the metafile. The
    // header's 12 is the whole length in words, 9 + 3, and its 3 is the longest record, so a
    // further record would change both.
    for (int v : {3, 0, 0})
        Put16(s, v);
    return s;
}

// Gives the tests a label on the fixture's band, a way to fill it with a fixed picture, and the
// records of a single print. A test sets up the label, prints it through PrintOf and compares the
// image records picked out by kImages.
class ImageLabelTest : public GraphicTest {
protected:
    TVekImageLabel* Image(int left, int top, int width, int height)
    {
        // The position is relative to the band, which stands at 50, 100: a label at 10, 2 draws at
        // 60, 102.
        auto* label = Make<TVekImageLabel>(left, top, width, height);
        return label;
    }

    // The fixed picture from bytes.
    void SetPicture(TVekImageLabel* label, const std::string& bytes)
    {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(0);
        // This picture ends with the helper, while the tests print the label afterwards, so they
        // rely on the label no longer needing the object passed in.
        TPicture picture;
        picture.LoadFromStream(stream);
        label->SetPicture(&picture);
    }

    std::vector<TKivRecord> PrintOf(TVekLabel* label)
    {
        // The mark is taken right before printing, so records of earlier prints stay out and a
        // test may print the same label twice. The band's own height is passed, as for a band that
        // does not stretch.
        const int64_t mark = Mark();
        label->Print(Page, Band->Height());
        return Since(mark);
    }

    static const std::vector<int> kImages;
};

// All four ways an image is recorded in these tests, scaled or not, as a bitmap or as another
// graphic. Filtering by all of them lets a test that expects one record notice a second one, or
// one of the wrong kind.
const std::vector<int> ImageLabelTest::kImages{krDraw, krStretchDraw, krDrawBitmap, krStretchDrawBitmap};

TEST_F(ImageLabelTest, ShowsTheLogoOfACustomerFromTheSampleDatabase)
{
    auto* db = new TSQLiteDatabase(Owner.get());
    db->SetFileName(S(KIV_BINARY_DIR "/resources/sample.db"));
    auto* query = new TSQLiteQuery(Owner.get());
    query->SetDatabase(db);
    query->SQL()->SetText(u"SELECT cust_no, logo FROM customers WHERE cust_no = 1004");
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(query);
    auto* logo = new TVekDBVar(Owner.get());
    logo->SetName(u"Logo");
    logo->SetParent(Page);
    logo->SetDataSource(source);
    logo->SetDataField(u"logo");
    query->Open();
    logo->Initialize();
    logo->SetUpdateMode(umNeedUpdate);
    logo->UpdateData();
    // No line here gives the variable a type, so it has to come from the field. With another type
    // the label would have no picture to show, hence the stop at this point.
    ASSERT_EQ(logo->DataType(), dtypeGraphic);

    auto* label = Image(10, 2, 100, 30);
    label->SetVariable(logo);
    const auto drawn = Drawing(PrintOf(label), kImages);
    ASSERT_EQ(drawn.size(), 1u);
    // Searching backwards from position 0 tests for a prefix, which leaves the rest of the record,
    // such as its byte count, open.
    EXPECT_EQ(drawn[0].rfind("Draw x=60 y=102", 0), 0u) << drawn[0];

    // What was recorded is the logo itself, 24 by 16.
    const auto records = Only(PrintOf(label), krDraw);
    ASSERT_EQ(records.size(), 1u);
    TMemoryStream bytes;
    bytes.WriteBuffer(records[0].Block.data(), static_cast<int64_t>(records[0].Block.size()));
    // The stream still stands at its end after the write, so the test relies on KivGetGraphic
    // going to the start by itself.
    std::unique_ptr<TGraphic> picture = KivGetGraphic(&bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 24);
    EXPECT_EQ(picture->Height(), 16);
}

TEST_F(ImageLabelTest, StepsOverAGraphicFieldHeader)
{
    auto* label = Image(10, 2, 100, 30);
    // The expected byte count below is that of the bare bitmap. Had the header been kept with the
    // data, the record would be eight bytes longer.
    label->SetVariable(StreamVar(u"Blob", dtypeBlob, WithFieldHeader(BmpBytes(20, 10))));
    label->UpdateImage();
    ASSERT_NE(label->KivBitmap(), nullptr);
    EXPECT_EQ(label->ImageWidth(), 20);
    EXPECT_EQ(label->ImageHeight(), 10);
    EXPECT_EQ(Drawing(PrintOf(label), kImages), (std::vector<std::string>{"DrawBitmap x=60 y=102 bytes=" +
                                                                          std::to_string(BmpBytes(20, 10).size())}));
}

TEST_F(ImageLabelTest, AVariableOfAnotherTypeLeavesTheFixedPicture)
{
    auto* label = Image(10, 2, 100, 30);
    SetPicture(label, BmpBytes(30, 12));
    TVekExprVar* text = Var(u"Text", dtypeString);
    text->SetAsString(u"not a picture");
    label->SetVariable(text);
    // The text must neither replace nor clear the picture: the width stays at the fixed picture's
    // 30 and one image is still printed.
    label->UpdateImage();
    EXPECT_EQ(label->ImageWidth(), 30);
    EXPECT_EQ(Drawing(PrintOf(label), kImages).size(), 1u);
}

// One placement in page coordinates. With the aspect kept, 200 by 100 in a label of 100 by 100
// becomes 100 by 50, and centring puts its top at 100 + (100 - 50) / 2 = 125. Unstretched, 50 by
// 20 centred in 100 by 40 starts at 75, 110. Its border ends at 126, one more than 75 + 50, while
// the border of a stretched image ends at the rectangle's own edge.
struct PlaceCase {
    const char* Name;
    int ImageW, ImageH, LabelW, LabelH;
    bool Stretch, KeepAspect, Center, KeepBorderAspect;
    std::string Drawn;   // the image record
    TRect Border;        // what the single border frames
};

// GoogleTest finds this by the type's namespace and shows the case's name in a failure instead of
// its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.Name; }

class ImagePlaceTest : public ImageLabelTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImagePlaceTest, PlacesTheImage)
{
    const PlaceCase& c = GetParam();
    auto* label = Image(0, 0, c.LabelW, c.LabelH);
    SetPicture(label, BmpBytes(c.ImageW, c.ImageH));
    label->SetStretch(c.Stretch);
    label->SetKeepAspect(c.KeepAspect);
    label->SetCenter(c.Center);
    label->SetKeepBorderAspect(c.KeepBorderAspect);
    label->SetBorderType(btSingle);
    const auto records = PrintOf(label);
    const auto drawn = Drawing(records, kImages);
    ASSERT_EQ(drawn.size(), 1u);
    // The byte count is cut off, as the table holds placements only. If a record has none, find
    // gives npos and the whole text is compared.
    EXPECT_EQ(drawn[0].substr(0, drawn[0].find(" bytes=")), c.Drawn);
    // The top of a single border is the first fill: the frame's whole width.
    const auto fills = Only(records, krFillRect);
    ASSERT_FALSE(fills.empty());
    const TRect& b = c.Border;
    // Right and bottom count as part of the border, hence the + 1: from 50 to 150 the top side is
    // 101 pixels wide and 1 high.
    EXPECT_EQ(fills[0].Rect, Bounds(b.left, b.top, b.right - b.left + 1, 1));
}

// The label stands at 50, 100.
INSTANTIATE_TEST_SUITE_P(
    Images, ImagePlaceTest,
    ::testing::Values(
        PlaceCase{"StretchedToTheLabel", 200, 100, 100, 100, true, false, false, false,
                  "StretchDrawBitmap rect=50,100,150,200", {50, 100, 150, 200}},
        PlaceCase{"WiderImageKeepsItsAspect", 200, 100, 100, 100, true, true, false, false,
                  "StretchDrawBitmap rect=50,100,150,150", {50, 100, 150, 200}},
        PlaceCase{"WiderImageCentredDown", 200, 100, 100, 100, true, true, true, false,
                  "StretchDrawBitmap rect=50,125,150,175", {50, 100, 150, 200}},
        PlaceCase{"TallerImageCentredAcross", 50, 100, 100, 100, true, true, true, false,
                  "StretchDrawBitmap rect=75,100,125,200", {50, 100, 150, 200}},
        PlaceCase{"BorderAroundTheKeptAspect", 200, 100, 100, 100, true, true, true, true,
                  "StretchDrawBitmap rect=50,125,150,175", {50, 125, 150, 175}},
        PlaceCase{"NaturalSizeAtTheCorner", 50, 20, 100, 40, false, false, false, false, "DrawBitmap x=50 y=100",
                  {50, 100, 101, 121}},
        PlaceCase{"NaturalSizeCentredWithItsOwnBorder", 50, 20, 100, 40, false, false, true, false,
                  "DrawBitmap x=75 y=110", {75, 110, 126, 131}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.Name); });

TEST_F(ImageLabelTest, APictureOrLabelWithoutExtentIsDrawnUnscaled)
{
    // A label of no height: keeping the aspect would divide by zero.
    auto* flatLabel = Image(0, 0, 100, 0);
    SetPicture(flatLabel, BmpBytes(40, 20));
    flatLabel->SetStretch(true);
    flatLabel->SetKeepAspect(true);
    EXPECT_EQ(Drawing(PrintOf(flatLabel), kImages), (std::vector<std::string>{"DrawBitmap x=50 y=100 bytes=" +
                                                                              std::to_string(BmpBytes(40, 20).size())}));

    // A picture with no height.
    auto* label = Image(0, 0, 100, 100);
    label->SetVariable(StreamVar(u"Flat", dtypeGraphic, FlatMetafile()));
    label->SetStretch(true);
    label->SetKeepAspect(true);
    // Centring is asked for as well, yet the image is expected at 50, 100, the label's own corner.
    label->SetCenter(true);
    label->UpdateImage();
    // Tells a metafile that was read but is flat from bytes that were not taken at all; a height
    // of 0 alone would not show the difference.
    ASSERT_NE(label->Data(), nullptr) << "the metafile is read";
    EXPECT_EQ(label->ImageHeight(), 0);
    const auto drawn = Drawing(PrintOf(label), kImages);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rfind("Draw x=50 y=100", 0), 0u) << drawn[0];
}

TEST_F(ImageLabelTest, BytesNoPictureKindTakesPrintOnlyTheFrame)
{
    // The second text starts with the two letters of a bitmap file, so it can pass a check of the
    // signature and has to fail later, on its contents.
    for (const std::string& bytes : {std::string("certainly not a picture"), std::string("BM broken")}) {
        SCOPED_TRACE(bytes);
        auto* label = Image(0, 0, 100, 40);
        TVekExprVar* junk = StreamVar(u"Junk", dtypeBlob, bytes);
        label->SetVariable(junk);
        label->SetBorderType(btSingle);
        const auto records = PrintOf(label);
        EXPECT_TRUE(Drawing(records, kImages).empty());
        EXPECT_FALSE(label->HasImage());
        EXPECT_EQ(Only(records, krFillRect).size(), 4u) << "the four sides of the frame";
        // The label refers to the variable, so it goes first. Both go before the next round, which
        // makes a variable of the same name on the same band.
        label->Free();
        junk->Free();
    }
}

TEST_F(ImageLabelTest, AnUnstretchedImageMakesAStretchingBandAsTallAsItNeeds)
{
    Band->SetStretch(true);
    auto* label = Image(10, 5, 100, 30);
    SetPicture(label, BmpBytes(40, 90));
    Band->StartPrint();
    // The label's top counts too: 5 above it and the image's 90 make 95, well within the 500
    // offered, so the band finishes in one piece.
    EXPECT_EQ(label->SpendHeight(Page, 500), 5 + 90);
    EXPECT_EQ(Band->PrintHeight(Page, 500), 95);
    EXPECT_TRUE(Band->EndPrint());

    // Now the image is fitted to the label, which needs 5 + 30 = 35, less than the band's own 40.
    // StartPrint begins a fresh run for the second measurement.
    label->SetStretch(true);
    Band->StartPrint();
    EXPECT_EQ(Band->PrintHeight(Page, 500), 40) << "a stretched image keeps to the label (the band's 40)";
}

}  // namespace
