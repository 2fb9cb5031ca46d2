/*
 * Tests two text controls, a word-wrapping memo and a rich edit, on a hidden form. The memo tests
 * load text and compare the wrapped lines as width, font and wrapping change. The rich edit tests
 * drive the control through its lines, its direct methods and its window messages for text length,
 * range formatting and streaming in. Controls owned by the form go when the application's
 * components are freed, while the rich edit fixture owns its control and frees it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Streams.h"
#include "platform/textctl/LentRecords.h"
#include "platform/textctl/RichEdit.h"
#include "platform/textctl/WordWrapMemo.h"

namespace {

std::vector<String> Strings(const TStrings& lines)
{
    std::vector<String> result;
    for (int i = 0; i < lines.Count(); ++i)
        result.push_back(lines[i]);
    return result;
}

TBytesStream StreamOf(const std::string& bytes)
{
    return TBytesStream(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The hidden form that parents the measuring controls, freed with the test.
class TextControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages left behind by an earlier test would otherwise reach this test's windows.
        DiscardPostedMessages();
        FForm = new TForm(Application());
        FForm->SetBounds(0, 0, 1000, 1000);
    }
    void TearDown() override
    {
        // The form belongs to the application object, so this frees it together with the controls
        // it owns. Messages posted meanwhile are discarded afterwards.
        FreeApplicationComponents();
        DiscardPostedMessages();
    }

    // A member is constructed before SetUp runs and destroyed after TearDown, so the controls are
    // measured with fixed metrics throughout.
    GdiFixedMetricsScope FFixed;
    TForm* FForm = nullptr;
};

TEST_F(TextControlsTest, TheHiddenMemoWrapsWhatItLoads)
{
    TWordWrapMemo* memo = new TWordWrapMemo(FForm);
    memo->SetParent(FForm);
    memo->SetVisible(false);
    memo->SetBorderStyle(bsNone);
    memo->Font()->SetHeight(-20);  // ten pixels a character
    memo->SetWordWrap(true);
    // Fifty pixels hold five characters. With no border, the whole width is available to the text.
    memo->SetBounds(0, 0, 50, 500);

    TBytesStream text = StreamOf("hello world\r\n\r\nabcdefghijkl\r\n");
    memo->Lines()->LoadFromStream(text);
    // "hello " keeps its blank, which may hang over the edge. The empty paragraph remains as an
    // empty line, the twelve-letter word is cut at 5, 5 and 2, and the final line end adds no
    // further line.
    EXPECT_EQ(Strings(*memo->Lines()), (std::vector<String>{u"hello ", u"world", u"", u"abcde", u"fghij", u"kl"}));

    // Index 2 is the empty line. Removing it moves the pieces of the long word up by one.
    memo->Lines()->Delete(2);
    EXPECT_EQ(memo->Lines()->Count(), 5);
    EXPECT_EQ((*memo->Lines())[2], u"abcde");

    // A wider control and a smaller font wrap the same text again.
    memo->SetWidth(120);
    // Twelve characters fit now: "hello world" needs eleven and the long word exactly twelve.
    EXPECT_EQ(Strings(*memo->Lines()), (std::vector<String>{u"hello world", u"abcdefghijkl"}));
    memo->Font()->SetHeight(-40);
    // Doubling the height gives 20 pixels a character, so six fit into 120. Changing the font is
    // enough to wrap again; the text is not reloaded.
    EXPECT_EQ(Strings(*memo->Lines()), (std::vector<String>{u"hello ", u"world", u"abcdef", u"ghijkl"}));
    memo->SetWordWrap(false);
    // Without wrapping, one line remains for each of the two paragraphs.
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->LineHeight(), 50);
}

TEST_F(TextControlsTest, TheMemosTextIsItsOwnWithoutSoftBreaks)
{
    // This memo gets no parent, so wrapping and reading its text have to work without one.
    TWordWrapMemo* memo = new TWordWrapMemo(FForm);
    memo->SetBorderStyle(bsNone);
    memo->Font()->SetHeight(-20);
    memo->SetWidth(50);
    memo->SetText(u"aaaa bbbb");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    // The break after "aaaa " exists in Lines alone; Text returns the string as it was set.
    EXPECT_EQ(memo->Text(), u"aaaa bbbb");
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

// Whether any pixel of the rectangle differs from white.
bool HasInk(HDC dc, int left, int top, int right, int bottom)
{
    // The right and bottom edges are exclusive. The mask compares the three colour bytes and
    // ignores the top one.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF)
                return true;
    return false;
}

TEST_F(TextControlsTest, BothControlsPaintTheirText)
{
    TWordWrapMemo* memo = new TWordWrapMemo(FForm);
    memo->SetParent(FForm);
    memo->SetColor(clWhite);
    memo->SetBorderStyle(bsNone);
    memo->SetBounds(0, 0, 100, 100);
    memo->SetText(u"wrapped\tmemo text");
    TRichEdit* rich = new TRichEdit(FForm);
    rich->SetParent(FForm);
    rich->SetColor(clWhite);
    rich->SetBounds(0, 100, 100, 100);
    std::string rtf = "{\\rtf1 {\\b rich} text}";
    TBytesStream stream = StreamOf(rtf);
    rich->Lines()->LoadFromStream(stream);

    GdiRasterDevice device;
    device.Width = 200;
    device.Height = 200;
    HDC dc = GdiCreateImageDC(device);
    // PaintTo's arguments decide where a control lands in the image, so the two share one context
    // without overlapping.
    memo->PaintTo(dc, 0, 0);
    rich->PaintTo(dc, 0, 100);
    EXPECT_TRUE(HasInk(dc, 0, 0, 100, 40));
    EXPECT_TRUE(HasInk(dc, 0, 100, 100, 140));
    // The memo's lower rows must stay white, which shows that the ink found above comes from text
    // and not from a painted background.
    EXPECT_FALSE(HasInk(dc, 0, 60, 100, 100));
    DeleteDC(dc);
}

class RichEditTest : public TextControlsTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it creates the form that FEdit is put on.
        TextControlsTest::SetUp();
        FEdit = new TRichEdit(nullptr);
        FEdit->SetVisible(false);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(0, 0, 500, 500);
        TFont font;
        font.SetName(u"Arial");
        font.SetSize(10);
        FEdit->SetDefAttributes(&font);
        GdiRasterDevice device;
        device.DpiX = 144;
        device.DpiY = 144;
        device.Width = 400;
        device.Height = 400;
        FDC = GdiCreateImageDC(device);
    }
    void TearDown() override
    {
        // FEdit was created without an owner, so the fixture has to free it. It is taken off the
        // form first, and this happens before the base class frees the form.
        FEdit->SetParent(nullptr);
        FEdit->Free();
        DeleteDC(FDC);
        TextControlsTest::TearDown();
    }
    void Load(const std::string& bytes)
    {
        TBytesStream stream = StreamOf(bytes);
        FEdit->Lines()->LoadFromStream(stream);
    }
    // Asks through the window message, so the tests see the length a message-based caller would
    // get.
    int Length() { return static_cast<int>(SendGetTextLengthEx(FEdit->Handle(), GTL_PRECISE)); }

    TRichEdit* FEdit = nullptr;
    HDC FDC = nullptr;
};

TEST_F(RichEditTest, AnswersTheFormatRangeMessages)
{
    Load("{\\rtf1 aaaa bbbb cccc\\par dddd}");
    // Fourteen characters, one mark and four more characters.
    EXPECT_EQ(Length(), 19);

    FORMATRANGE range;
    range.hdc = FDC;
    range.hdcTarget = FDC;
    range.rc = RECT{0, 0, 1000, 300};
    range.rcPage = range.rc;
    range.chrg = CHARRANGE{0, -1};
    // Ten characters fit across 1000 twips, and a height of 300 has room for one line of 250. The
    // result is therefore 10, the start of the next line.
    EXPECT_EQ(SendFormatRange(FEdit->Handle(), false, &range), 10);
    EXPECT_EQ(range.rc.bottom, 250);
    EXPECT_GT(FEdit->Engine().CachedFontCount(), 0);
    // A null record lays nothing out; it asks the control to drop its cached fonts.
    EXPECT_EQ(SendFormatRange(FEdit->Handle(), false, nullptr), 0);
    EXPECT_EQ(FEdit->Engine().CachedFontCount(), 0);

    range.rc = RECT{0, 0, 1000, 600};
    range.chrg = CHARRANGE{10, -1};
    // Continues at the position returned before: "cccc" with its mark and "dddd" are two lines, so
    // the end is 19 and the bottom 500.
    EXPECT_EQ(SendFormatRange(FEdit->Handle(), true, &range), 19);
    EXPECT_EQ(range.rc.bottom, 500);
    // Empties the cache, so the font count at the end of the test shows whether the raw messages
    // formatted anything.
    SendFormatRange(FEdit->Handle(), false, nullptr);

    // A record that is not lent for the message is never read.
    range.rc = RECT{0, 0, 1000, 600};
    range.chrg = CHARRANGE{0, -1};
    EXPECT_EQ(SendMessage(FEdit->Handle(), EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&range)), 0);
    // Still the value set above. Laying out two lines would have changed it to 500.
    EXPECT_EQ(range.rc.bottom, 600);
    EXPECT_EQ(SendMessage(FEdit->Handle(), EM_FORMATRANGE, 0, 0x1234), 0);
    EXPECT_EQ(FEdit->Engine().CachedFontCount(), 0);
}

TEST_F(RichEditTest, DefaultAttributesComeFromAFont)
{
    Load("{\\rtf1 own\\par{\\fs40 big}}");
    TFont font;
    font.SetName(u"Courier New");
    font.SetSize(20);
    font.SetStyle(TFontStyles{fsBold});
    FEdit->SetDefAttributes(&font);
    const TRtfCharFormat& format = FEdit->Engine().DefaultFormat();
    EXPECT_EQ(format.FaceName, u"Courier New");
    // The font gives its size in points and the format stores half-points: 20 becomes 40.
    EXPECT_EQ(format.SizeHalfPoints, 40);
    EXPECT_TRUE(format.Bold);

    FORMATRANGE range;
    range.hdc = FDC;
    range.hdcTarget = FDC;
    range.rc = RECT{0, 0, 10000, 10000};
    range.chrg = CHARRANGE{0, -1};
    FEdit->FormatRange(range, false);
    EXPECT_EQ(range.rc.bottom, 500 + 500);  // both 20 points: one by default, one by its own size
    FEdit->ClearFormatCache();
}

TEST_F(RichEditTest, LinesLoadRichOrPlainTextAndClear)
{
    Load("{\\rtf1 first\\par second\\par}");
    // The closing \par ends "second" without producing an empty third line.
    EXPECT_EQ(Strings(*FEdit->Lines()), (std::vector<String>{u"first", u"second"}));
    FEdit->Lines()->Delete(0);
    // Deleting a line removes its mark as well, while the mark of "second" stays. Because of that
    // mark, the line added next starts on its own.
    EXPECT_EQ(FEdit->Text(), u"second\r");
    FEdit->Lines()->Add(u"third");
    EXPECT_EQ(Strings(*FEdit->Lines()), (std::vector<String>{u"second", u"third"}));

    // Affects how later loads are read: the RTF source itself becomes the text.
    FEdit->SetPlainText(true);
    Load("{\\rtf1 shown as it is}");
    EXPECT_EQ(FEdit->Text(), u"{\\rtf1 shown as it is}");
    FEdit->SetPlainText(false);

    Load("not rich\r\ntext");
    // The CR LF counts as a single mark: 8 + 1 + 4.
    EXPECT_EQ(Length(), 13);
    FEdit->Clear();
    EXPECT_EQ(Length(), 0);
    EXPECT_EQ(FEdit->Lines()->Count(), 0);

    std::string deep = "{\\rtf1 " + std::string(10000, '{');
    TBytesStream stream = StreamOf(deep);
    EXPECT_THROW(FEdit->Lines()->LoadFromStream(stream), ERtfError);
    // The control was empty before the failed load, and nothing of the rejected text may remain in
    // it.
    EXPECT_EQ(Length(), 0);
}

// Feeds a string to the control in small pieces and remembers its position between calls. The
// cookie is the raw address of this object, so the object has to live until streaming has
// finished.
struct TChunkedSource {
    std::string Bytes;
    size_t Position = 0;
    static DWORD Read(uintptr_t cookie, BYTE* buffer, LONG count, LONG* transferred)
    {
        TChunkedSource& source = *reinterpret_cast<TChunkedSource*>(cookie);
        // At most seven bytes a call, so pieces end inside control words: the first one here is
        // "{\rtf1\", which cuts \ansi off after its backslash. Once the bytes are used up n is 0,
        // which marks the end of the data, while the return value of 0 reports no error.
        size_t n = std::min<size_t>({static_cast<size_t>(count), source.Bytes.size() - source.Position, 7});
        std::memcpy(buffer, source.Bytes.data() + source.Position, n);
        source.Position += n;
        *transferred = static_cast<LONG>(n);
        return 0;
    }
};

TEST_F(RichEditTest, StreamsInThroughACallback)
{
    TChunkedSource source{"{\\rtf1\\ansi caf\\'e9 {\\b bold}\\par end}"};
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<uintptr_t>(&source);
    stream.pfnCallback = &TChunkedSource::Read;
    // "café bold" is nine characters, then one mark and "end". The result counts characters of the
    // loaded text, not bytes of the source.
    EXPECT_EQ(SendStreamIn(FEdit->Handle(), SF_RTF, stream), 13);
    EXPECT_EQ(stream.dwError, 0u);
    EXPECT_EQ(FEdit->Text(), u"caf\u00E9 bold\rend");

    // A fresh source, since the first one has been read to its end. SF_TEXT keeps the markup as
    // text, so all nine characters of it count.
    TChunkedSource plain{"{\\rtf1 x}"};
    stream.dwCookie = reinterpret_cast<uintptr_t>(&plain);
    EXPECT_EQ(SendStreamIn(FEdit->Handle(), SF_TEXT, stream), 9);
    EXPECT_EQ(FEdit->Text(), u"{\\rtf1 x}");
}

}  // namespace
