// Form files of the graphic labels: every setting back after a round trip,
// defaults left out, the bottom margin of rich-text labels always written,
// the fixed picture kept, and the legacy AutoSize of total and rich-text
// labels read from older forms and dropped.
#include <gtest/gtest.h>

#include "GraphicFixture.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowTable.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekRichLabel.h"
#include "report/VekStartup.h"

using namespace graphic;

namespace {

// Builds a form with a page and a band in Root, writes it as text and reads that text into a
// second form, Loaded. Tests set up labels in the first form and check their counterparts in the
// second.
class StreamingTest : public ::testing::Test {
protected:
    // Startup runs once for the whole suite, before the first form is built.
    static void SetUpTestSuite() { VekReportStartup(); }

    StreamingTest()
    {
        // Messages still queued by an earlier test are dropped before this test's form exists.
        DiscardPostedMessages();
        Root.reset(new TForm(nullptr));
        // Components are written with their names, and references between them are restored by
        // name, so each one the tests look up needs a name of its own.
        Root->SetName(u"Form1");
        Page = reporttest::NewReportPage(Root.get());
        Band = new TVekBand(Root.get());
        Band->SetName(u"Band1");
        Band->SetParent(Page);
        Band->SetBounds(0, 0, 600, 60);
    }

    // The form owns the label, so it is written and freed with the form. The band is its parent,
    // which places it inside the band in the text.
    template <typename L>
    L* Add(const String& name)
    {
        auto* label = new L(Root.get());
        label->SetName(name);
        label->SetParent(Band);
        return label;
    }

    // The variable sits on the page and not on the band. It is handed back as its base type, which
    // is what the labels' setters are given.
    TVekVar* AddVar(const String& name)
    {
        auto* var = new TVekExprVar(Root.get());
        var->SetName(name);
        var->SetParent(Page);
        return var;
    }

    String Written() { return WriteComponentToText(Root.get()); }

    void Read(const String& text) { reporttest::ReadFormFromText(Loaded, text); }

    // Gives null both when the name is missing and when the component has another type, so a test
    // for null covers both.
    template <typename T>
    T* Find(const String& name)
    {
        return dynamic_cast<T*>(Loaded->FindComponent(name));
    }

    // A plain search through the whole text: it finds the part wherever it stands, in property
    // names, values or class names alike.
    static bool Has(const String& text, const char* part) { return U8(text).find(part) != std::string::npos; }

    // Both forms are held by owning pointers, while Page and Band are plain pointers into the
    // first form and are valid only as long as it is.
    TOwned<TForm> Root;
    TVekGrouppage* Page = nullptr;
    TVekBand* Band = nullptr;
    TOwned<TForm> Loaded;
};

TEST_F(StreamingTest, EverySettingComesBack)
{
    // One variable is shared by several labels, so the round trip must lead them all back to the
    // same object.
    TVekVar* flag = AddVar(u"Flag");
    auto* total = new TVekTotalvar(Root.get());
    total->SetName(u"Sum");
    total->SetParent(Page);
    auto* level = new TVekLevel(Root.get());
    level->SetName(u"Level1");
    level->SetParent(Page);

    auto* check = Add<TVekCheckLabel>(u"Check1");
    check->SetVariable(flag);
    check->SetCheckStyle(csCheck);
    check->Pen()->SetWidth(3);
    auto* sum = Add<TVekTotalvarLabel>(u"Total1");
    sum->SetTotalVariable(total);
    sum->SetLevel(level);
    // AutoLevel is on by default and would override the level set above, so both settings have to
    // come back together.
    sum->SetAutoLevel(false);
    sum->SetTotalType(ttAverage);
    sum->DataFormat()->SetDisplayFormat(u"#,##0.0");
    auto* line = Add<TVekLine>(u"Line1");
    line->SetLineType(ltDiagonalRight);
    auto* shape = Add<TVekShape>(u"Shape1");
    shape->SetShapeType(vstRoundSquare);
    shape->Brush()->SetColor(clRed);
    auto* divider = Add<TVekVerticalDivider>(u"Divider1");
    divider->SetDividerWidth(3);
    divider->SetDividerColor(clBlue);
    // Only the left edge is set. Top and height follow from the band and the width follows from
    // the divider width.
    divider->SetLeft(120);
    auto* image = Add<TVekImageLabel>(u"Image1");
    TBitmap bitmap;
    bitmap.SetSize(7, 5);
    image->Picture()->SetGraphic(&bitmap);
    image->SetCenter(true);
    image->SetKeepAspect(true);
    image->SetKeepBorderAspect(true);
    image->SetStretch(true);
    image->SetVariable(flag);
    auto* code = Add<TVekBarCodeLabel>(u"Code1");
    code->SetVariable(flag);
    code->SetDirection(bdVertical);
    code->SetNarrowWidth(2);
    code->SetWideWidth(5);
    code->SetBarCodeType(bct2of5);
    code->SetWidthInInches_1000(true);
    code->BarCodeBrush()->SetColor(clBlue);
    Add<TVekCustomLabel>(u"Custom1")->SetShade(spLight);
    auto* rich = Add<TVekRichTextLabel>(u"Rich1");
    rich->SetVariable(flag);
    rich->SetBottomMargin(7);
    // The property itself is called SetDefaultFont, which is why its setter carries the word
    // twice.
    rich->SetSetDefaultFont(true);
    rich->SetStretch(true);

    // From here on the components are looked up in the form that was read, not in the one that was
    // built.
    Read(Written());
    auto* check2 = Find<TVekCheckLabel>(u"Check1");
    // The lines below use the pointer, so a missing label has to end the test here.
    ASSERT_NE(check2, nullptr);
    // The reference must lead to the variable of the new form. One still pointing into the first
    // form would not be equal.
    EXPECT_EQ(check2->Variable(), Find<TVekVar>(u"Flag"));
    EXPECT_EQ(check2->CheckStyle(), csCheck);
    EXPECT_EQ(check2->Pen()->Width(), 3);
    auto* sum2 = Find<TVekTotalvarLabel>(u"Total1");
    ASSERT_NE(sum2, nullptr);
    EXPECT_EQ(sum2->TotalVariable(), Find<TVekTotalvar>(u"Sum"));
    EXPECT_EQ(sum2->Level(), Find<TVekLevel>(u"Level1"));
    EXPECT_FALSE(sum2->AutoLevel());
    EXPECT_EQ(sum2->TotalType(), ttAverage);
    EXPECT_EQ(U8(sum2->DataFormat()->DisplayFormat()), "#,##0.0");
    // The alignment was not set above. Right is what a total label starts with, and it has to
    // survive although defaults are not written.
    EXPECT_EQ(sum2->AlignHorizontal(), laRight);
    EXPECT_EQ(Find<TVekLine>(u"Line1")->LineType(), ltDiagonalRight);
    EXPECT_EQ(Find<TVekShape>(u"Shape1")->ShapeType(), vstRoundSquare);
    EXPECT_EQ(Find<TVekShape>(u"Shape1")->Brush()->Color(), clRed);
    auto* divider2 = Find<TVekVerticalDivider>(u"Divider1");
    EXPECT_EQ(divider2->DividerWidth(), 3);
    EXPECT_EQ(divider2->DividerColor(), clBlue);
    // The width is the divider width 3 plus 1. The top is 1, and the height is the band's 60 less
    // that 1.
    EXPECT_EQ(divider2->BoundsRect(), Bounds(120, 1, 4, 59)) << "standing on its band";
    auto* image2 = Find<TVekImageLabel>(u"Image1");
    EXPECT_EQ(image2->Picture()->Width(), 7);
    EXPECT_TRUE(image2->Center());
    EXPECT_TRUE(image2->KeepAspect());
    EXPECT_TRUE(image2->KeepBorderAspect());
    EXPECT_TRUE(image2->Stretch());
    EXPECT_EQ(image2->Variable(), Find<TVekVar>(u"Flag"));
    auto* code2 = Find<TVekBarCodeLabel>(u"Code1");
    EXPECT_EQ(code2->Direction(), bdVertical);
    EXPECT_EQ(code2->NarrowWidth(), 2);
    EXPECT_EQ(code2->WideWidth(), 5);
    EXPECT_EQ(code2->BarCodeType(), bct2of5);
    EXPECT_TRUE(code2->WidthInInches_1000());
    EXPECT_EQ(code2->BarCodeBrush()->Color(), clBlue);
    EXPECT_EQ(Find<TVekCustomLabel>(u"Custom1")->Shade(), spLight);
    auto* rich2 = Find<TVekRichTextLabel>(u"Rich1");
    EXPECT_EQ(rich2->Variable(), Find<TVekVar>(u"Flag"));
    EXPECT_EQ(rich2->BottomMargin(), 7);
    EXPECT_TRUE(rich2->SetDefaultFont());
    EXPECT_TRUE(rich2->Stretch());
}

TEST_F(StreamingTest, DefaultsStayOutButTheBottomMarginIsAlwaysWritten)
{
    Add<TVekCheckLabel>(u"Check1");
    Add<TVekTotalvarLabel>(u"Total1");
    Add<TVekLine>(u"Line1");
    Add<TVekShape>(u"Shape1");
    Add<TVekVerticalDivider>(u"Divider1");
    Add<TVekImageLabel>(u"Image1");
    Add<TVekBarCodeLabel>(u"Code1");
    Add<TVekRichTextLabel>(u"Rich1");
    // The labels have nothing set but name, owner and parent, so any of the properties below in
    // the text would be a default written out.
    const String text = Written();
    // The search covers the whole form, so the names must not turn up in the entries of the page
    // or the band either.
    for (const char* name : {"CheckStyle", "AutoLevel", "TotalType", "AlignHorizontal", "LineType", "ShapeType",
                             "DividerWidth", "DividerColor", "KeepAspect", "Direction", "NarrowWidth", "WideWidth",
                             "BarCodeType", "WidthInInches_1000", "SetDefaultFont", "AutoSize"})
        EXPECT_FALSE(Has(text, name)) << name << " is at its default";
    // This value is written although nobody has set it, so the form itself states the margin.
    EXPECT_TRUE(Has(text, "BottomMargin = 20"));
}

TEST_F(StreamingTest, AnOlderFormsAutoSizeIsReadAndDropped)
{
    Add<TVekTotalvarLabel>(u"Total1");
    Add<TVekRichTextLabel>(u"Rich1");
    String text = Written();
    for (const char16_t* cls : {u"TVekTotalvarLabel", u"TVekRichTextLabel"}) {
        // In form text an object opens with its name, a colon and its class. Including the line
        // end keeps a longer class name with the same beginning from matching.
        const String head = String(u": ") + cls + u"\r\n";
        size_t at = text.find(head);
        if (at == String::npos) {
            // The text may end its lines with or without a carriage return, so the second form is
            // tried before giving up.
            at = text.find(String(u": ") + cls + u"\n");
            ASSERT_NE(at, String::npos) << U8(cls);
        }
        // The match includes a line feed, so this search cannot come back empty. It finds the end
        // of the object's opening line.
        const size_t lineEnd = text.find(u'\n', at);
        // The property goes in as the object's first line, where a property of the label itself
        // belongs.
        text.insert(lineEnd + 1, u"    AutoSize = True\n");
    }
    Read(text);
    // A property the reader does not know would stop the reading, so finding both labels shows
    // that AutoSize was taken.
    ASSERT_NE(Find<TVekTotalvarLabel>(u"Total1"), nullptr);
    ASSERT_NE(Find<TVekRichTextLabel>(u"Rich1"), nullptr);
    // Writing the form that was read shows that the old setting is not carried along into the new
    // text.
    EXPECT_FALSE(Has(WriteComponentToText(Loaded.get()), "AutoSize"));
}

}  // namespace
