// Form files of the two placed label classes: every setting back after a
// round trip, defaults left out, the legacy AutoSize of variable labels read
// and dropped; and the message a written text label posts to its band, which
// names the label by number so that a label freed meanwhile is not reached.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/WindowTable.h"
#include "platform/controls/Forms.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

using namespace labels;

namespace {

// Writes a form with a report page, bands and labels as text, reads it into a second form and
// compares the settings there. Tests build under Root, RoundTrip writes Root and fills Loaded, and
// Find looks only in Loaded, so an object of the first form is not mistaken for one that was read
// back. The last test reads nothing back: it follows the messages that writing posts to a band.
// Classes are registered once for the suite, before a form is read.
class LabelStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterVekPageClasses();
        RegisterVekBandClasses();
        RegisterVekVarClasses();
        RegisterVekLabelClasses();
        RegisterClasses({TVekReport::StaticClass()});
    }

    // A form that owns a report, its page, the bands and the labels.
    LabelStreamTest()
    {
        // Writing a text label posts a message, so what an earlier test left behind is dropped
        // before this form is built.
        DiscardPostedMessages();
        Root.reset(new TForm(nullptr));
        Root->SetName(u"Form1");
        Page = reporttest::NewReportPage(Root.get());
    }

    // The form as its file holds it, read back into a new form.
    TComponent* RoundTrip(String* text = nullptr)
    {
        // A caller that passes text also gets the written form, to check what was left out of it.
        const String written = WriteComponentToText(Root.get());
        if (text)
            *text = written;
        Read(written);
        return Loaded.get();
    }

    void Read(const String& text) { reporttest::ReadFormFromText(Loaded, text); }

    // Gives null both when the name is absent and when the component is of another class. Loaded
    // must have been read first.
    template <typename T>
    T* Find(const String& name)
    {
        return dynamic_cast<T*>(Loaded->FindComponent(name));
    }

    // The band belongs to Root and is freed with it. It needs a name to be found again after a
    // round trip; the type parameter lets a test put in a band class of its own.
    template <typename B = TVekBand>
    B* MakeBand(const String& name = u"Band1")
    {
        auto* band = new B(Root.get());
        band->SetName(name);
        band->SetParent(Page);
        return band;
    }

    TOwned<TForm> Root;
    // A plain pointer into the form that Root holds, not into the one read back.
    TVekGrouppage* Page = nullptr;
    TOwned<TForm> Loaded;
};

TEST_F(LabelStreamTest, ATextLabelComesBackWithEverySetting)
{
    TVekBand* band = MakeBand();
    auto* label = new TVekTextLabel(Root.get());
    label->SetName(u"Title");
    label->SetParent(band);
    label->SetBounds(12, 4, 150, 30);
    label->SetCaption(u"Quarterly {report}");
    label->SetAlignHorizontal(laCenter);
    label->SetAlignVertical(laMiddle);
    label->SetClipType(ctClip);
    label->SetBorderType(btSmall);
    label->SetBorderMargin(5);
    label->SetRotateFont(90);
    label->SetShade(spLight);
    label->SetWrapText(true);
    label->SetWrapHeightPercent(150);
    label->SetJustifyMemo(true);
    label->SetSuppressBlankLines(true);
    label->SetSuppressWhiteSpace(true);
    label->Lines()->Add(u"first");
    label->Lines()->Add(u"second");
    label->SetRow(2);
    label->SetRtfPrint(false);
    label->SetAutoSize(true);

    RoundTrip();
    auto* back = Find<TVekTextLabel>(u"Title");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Parent(), Find<TVekBand>(u"Band1"));
    ASSERT_NE(Find<TVekBand>(u"Band1")->Labels(), nullptr);
    // Comparing the whole list shows that the loaded label joined its band, and joined it once.
    EXPECT_EQ(*Find<TVekBand>(u"Band1")->Labels(), (std::vector<TVekLabel*>{back}));
    EXPECT_EQ(back->BoundsRect(), Bounds(12, 4, 150, 30));
    EXPECT_EQ(back->Caption(), u"Quarterly {report}");
    EXPECT_EQ(back->AlignHorizontal(), laCenter);
    EXPECT_EQ(back->AlignVertical(), laMiddle);
    EXPECT_EQ(back->ClipType(), ctClip);
    EXPECT_EQ(back->BorderType(), btSmall);
    EXPECT_EQ(back->BorderMargin(), 5);
    EXPECT_EQ(back->RotateFont(), 90);
    EXPECT_EQ(back->Shade(), spLight);
    // Transparent and Stretch are not set above: the shaded label comes back opaque, and wrapping
    // brings stretching with it.
    EXPECT_FALSE(back->Transparent());
    EXPECT_TRUE(back->WrapText());
    EXPECT_TRUE(back->Stretch());
    EXPECT_EQ(back->WrapHeightPercent(), 150);
    EXPECT_TRUE(back->JustifyMemo());
    EXPECT_TRUE(back->SuppressBlankLines());
    EXPECT_TRUE(back->SuppressWhiteSpace());
    // The lines come back beside the caption and are not mixed with it.
    EXPECT_EQ(back->Lines()->Count(), 2);
    EXPECT_EQ(back->Lines()->Strings(1), u"second");
    EXPECT_EQ(back->Row(), 2);
    EXPECT_FALSE(back->RtfPrint());
    EXPECT_TRUE(back->AutoSize());
}

TEST_F(LabelStreamTest, AVariableLabelComesBackWithItsVariableAndFormatAndStoresNoDefaults)
{
    TVekBand* band = MakeBand();
    auto* var = new TVekExprVar(Root.get());
    var->SetName(u"Amount");
    var->SetParent(Page);
    auto* label = new TVekvarlabel(Root.get());
    label->SetName(u"AmountLabel");
    label->SetParent(band);
    label->SetVariable(var);
    label->DataFormat()->SetDisplayFormat(u"#,##0.00");
    label->DataFormat()->SetDigits(3);
    label->SetSuppressRepeats(true);
    label->SetUseDisplayText(true);
    // Stretching is set without wrapping. Turning wrapping on turns stretching on, but not the
    // other way round, so the two must come back different.
    label->SetStretch(true);

    String text;
    RoundTrip(&text);
    // The search covers the text of the whole form, so a report, page or band that wrote one of
    // these names would fail the check too.
    for (const char16_t* absent : {u"AlignVertical", u"BorderMargin", u"RtfPrint", u"WrapText", u"AutoSize"})
        EXPECT_EQ(text.find(absent), String::npos) << U8(absent) << " is at its default\n" << U8(text);

    auto* back = Find<TVekvarlabel>(u"AmountLabel");
    ASSERT_NE(back, nullptr);
    // The reference has to point at the variable of the new form; the one in Root has the same
    // name but is another object.
    EXPECT_EQ(back->Variable(), Find<TVekExprVar>(u"Amount"));
    EXPECT_EQ(back->DataFormat()->DisplayFormat(), u"#,##0.00");
    EXPECT_EQ(back->DataFormat()->Digits(), 3);
    EXPECT_TRUE(back->SuppressRepeats());
    EXPECT_TRUE(back->UseDisplayText());
    EXPECT_TRUE(back->Stretch());
    EXPECT_FALSE(back->WrapText());
    EXPECT_TRUE(back->Transparent());
}

TEST_F(LabelStreamTest, AVariableLabelFromAnOlderFormReadsItsAutoSizeAndDropsIt)
{
    TVekBand* band = MakeBand();
    auto* label = new TVekvarlabel(Root.get());
    label->SetName(u"Old");
    label->SetParent(band);
    String text = WriteComponentToText(Root.get());
    // Messages posted by this write are not left waiting while the changed text is read.
    DiscardPostedMessages();
    const size_t at = text.find(u"object Old: TVekvarlabel");
    ASSERT_NE(at, String::npos) << U8(text);
    const size_t eol = text.find(u'\n', at);
    // The line goes directly under the object's header, so the reader takes it as a property of
    // this label and not of its band or a neighbour.
    text.insert(eol + 1, u"        AutoSize = True\n");

    ASSERT_NO_THROW(Read(text)) << U8(text);
    auto* back = Find<TVekvarlabel>(u"Old");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->AutoSize());
    // The value is gone from the label and also from what the label writes, so loading and saving
    // an old form once removes it.
    EXPECT_EQ(WriteComponentToText(Loaded.get()).find(u"AutoSize"), String::npos);
    DiscardPostedMessages();
}

TEST_F(LabelStreamTest, ALoadedLabelWithItsOwnFontKeepsItsPixelHeightAtTheReportsDensity)
{
    // The report is denser than the label's font, 144 against 96, so loading has a difference to
    // settle.
    dynamic_cast<TVekReport*>(Root->FindComponent(u"Report1"))->SetPixelsPerInch(144);
    TVekBand* band = MakeBand();
    auto* label = new TVekTextLabel(Root.get());
    label->SetName(u"Dense");
    label->SetParent(band);
    label->Font()->SetPixelsPerInch(96);
    label->Font()->SetHeight(-16);
    // The follower's font is not touched, so it stays on the font of its band.
    auto* follower = new TVekTextLabel(Root.get());
    follower->SetName(u"Follower");
    follower->SetParent(band);

    RoundTrip();
    auto* back = Find<TVekTextLabel>(u"Dense");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PixelsPerInch(), 144);
    EXPECT_EQ(back->Font()->PixelsPerInch(), 144);
    // Scaling with the density would give -16 * 144 / 96 = -24. The pixel height stays and only
    // the density moves to 144.
    EXPECT_EQ(back->Font()->Height(), -16);
    EXPECT_TRUE(Find<TVekTextLabel>(u"Follower")->ParentFont()) << "a label on its band's font is left alone";
}

// A band that keeps the label messages it is sent.
class WatchedBand : public TVekBand {
public:
    using TVekBand::TVekBand;
    // Copies the message before the base class handles it, so the band still behaves as usual and
    // the test keeps the message as it arrived.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == UM_MODIFYLABEL)
            Received.push_back(Message);
        TVekBand::Dispatch(Message);
    }
    std::vector<TMessage> Received;
};

TEST_F(LabelStreamTest, AWrittenTextLabelTellsItsBandWhichResolvesItOnlyWhileItLives)
{
    auto* band = MakeBand<WatchedBand>();
    auto* kept = new TVekTextLabel(Root.get());
    kept->SetName(u"Kept");
    kept->SetParent(band);
    auto* cut = new TVekTextLabel(Root.get());
    cut->SetName(u"Cut");
    cut->SetParent(band);

    // Writing posts one message for each of the two text labels, in the order they were made; none
    // is delivered until ProcessMessages runs.
    WriteComponentToText(Root.get());
    cut->Free();  // gone before the messages are handled, as a label cut to the clipboard
    Application()->ProcessMessages();

    ASSERT_EQ(band->Received.size(), 2u);
    std::vector<TVekTextLabel*> resolved;
    for (const TMessage& m : band->Received) {
        // Both messages carry zero here yet resolve differently, so WParam is not what names the
        // label.
        EXPECT_EQ(m.WParam, 0u);
        resolved.push_back(VekModifyLabelTarget(band, m));
    }
    // The freed label gives null and not a dangling pointer; the living one is still found.
    EXPECT_EQ(resolved, (std::vector<TVekTextLabel*>{kept, nullptr}));

    // A living label that has moved to another band is not this band's.
    auto* other = MakeBand(u"Band2");
    kept->SetParent(other);
    // The same message is put to two bands: the answer depends on where the label stands now, not
    // on the band the message was sent to.
    EXPECT_EQ(VekModifyLabelTarget(band, band->Received[0]), nullptr);
    EXPECT_EQ(VekModifyLabelTarget(other, band->Received[0]), kept);
}

}  // namespace
