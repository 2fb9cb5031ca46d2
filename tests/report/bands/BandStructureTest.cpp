// Bands as components: defaults, what a form stores, the parent rule with the
// page's lists, the label list, the delete guard, and attachments refused when
// they would come back on themselves (in code and from a form file).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

using namespace bands;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The page keeps a null pointer and not an empty vector when it has no bands, so null simply means
// not listed.
bool Lists(const std::vector<TVekBand*>* list, const TVekBand* band)
{
    return list && std::find(list->begin(), list->end(), band) != list->end();
}

// The same for labels, whose lists on a band and on a page are also null when empty.
bool ListsLabel(const std::vector<TVekLabel*>* list, const TVekLabel* label)
{
    return list && std::find(list->begin(), list->end(), label) != list->end();
}

class BandStructureTest : public BandTest {};

TEST_F(BandStructureTest, NewBandTakesThePagesColourAndFontAndStoresOnlyWhatDiffers)
{
    TVekBand* band = MakeBand(40, u"Detail1");
    EXPECT_TRUE(band->ParentColor());
    EXPECT_EQ(band->Color(), Page->Color());
    EXPECT_TRUE(band->ParentFont());
    // The caption of a new band is a single space, not an empty text.
    EXPECT_EQ(U8(band->Caption()), " ");
    EXPECT_TRUE(band->Visible());
    EXPECT_FALSE(band->Stretch());
    EXPECT_EQ(band->BorderType(), btNone);
    EXPECT_EQ(band->Shade(), spNone);
    EXPECT_EQ(band->ReserveSpace()->BandCount(), 1);
    EXPECT_EQ(band->ReserveSpace()->Space(), 0);
    EXPECT_EQ(band->ReserveSpace()->Owner(), band);
    // A plain band is its own main band. Sub bands get theirs by following Band.
    EXPECT_EQ(band->MainBand(), band);

    // The text form leaves out a property that equals its declared default, which is what the
    // checks on missing names rely on.
    const std::string text = U8(WriteComponentToText(band));
    // ParentColor differs from its declared default and is always written.
    EXPECT_THAT(text, HasSubstr("ParentColor = True"));
    EXPECT_THAT(text, Not(HasSubstr("Visible")));
    EXPECT_THAT(text, Not(HasSubstr("Stretch")));
    EXPECT_THAT(text, Not(HasSubstr("BandCount")));
}

// Above, DataRange and CloseDataSet have no declared default, so they are written even when nobody
// changed them. First has one, True, and is left out while it keeps it.
TEST_F(BandStructureTest, KindsStoreTheirSettingsWithoutDeclaredDefaults)
{
    auto* sub = MakeBand<TVekSubBand>(20, u"Sub1");
    auto* data = MakeBand<TVekSubDataBand>(20, u"Data1");
    EXPECT_THAT(U8(WriteComponentToText(sub)), HasSubstr("Above = False"));
    const std::string dataText = U8(WriteComponentToText(data));
    EXPECT_THAT(dataText, HasSubstr("DataRange = drAllRecords"));
    EXPECT_THAT(dataText, HasSubstr("CloseDataSet = False"));
    auto* overlay = MakeBand<TVekOverlayBand>(20, u"Over1");
    EXPECT_TRUE(overlay->First());
    EXPECT_TRUE(overlay->UseMargins());
    EXPECT_THAT(U8(WriteComponentToText(overlay)), Not(HasSubstr("First")));
}

TEST_F(BandStructureTest, ABandIsListedByItsPageAndLeavesWithItsParent)
{
    TVekBand* band = MakeBand(40);
    EXPECT_EQ(band->Page(), Page);
    EXPECT_TRUE(Lists(Page->Bands(), band));
    band->SetParent(Page);  // the same parent again changes nothing
    EXPECT_EQ(Page->Bands()->size(), 1u);
    band->SetParent(nullptr);
    EXPECT_EQ(band->Page(), nullptr);
    // When the last band leaves, the list itself goes and the page answers null.
    EXPECT_EQ(Page->Bands(), nullptr);
}

TEST_F(BandStructureTest, AnyParentButAPageIsRefusedSilentlyAndTheOldOneStays)
{
    TVekBand* band = MakeBand(40);
    auto* panel = new TPanel(Owner.get());
    // EAbort is the silent exception: it stops the operation without a message to the user.
    EXPECT_THROW(band->SetParent(panel), EAbort);
    // The refusal comes before the band leaves its old page, so the parent and the list are as
    // before.
    EXPECT_EQ(band->Parent(), Page);
    EXPECT_TRUE(Lists(Page->Bands(), band));
}

// Each kind: only a group page, and listed by kind besides the band list.
struct KindCase {
    const char* Name;
    // Makes a band with an owner but no parent, so the test can try the refused page first.
    std::function<TVekBand*(TComponent*)> Make;
    // Reads the page's list for this kind. Head and foot data bands share one list.
    std::function<const std::vector<TVekBand*>*(TVekPage*)> KindList;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.Name; }

class BandKindParentTest : public BandTest, public ::testing::WithParamInterface<KindCase> {};

// Tries a plain page first and then the group page of the fixture. A refusal must leave the band
// without a parent, and leaving the page must clear both lists.
TEST_P(BandKindParentTest, TakesOnlyAGroupPageAndIsListedByItsKind)
{
    const KindCase& c = GetParam();
    TVekBand* band = c.Make(Owner.get());
    auto* plainPage = new TVekPage(Owner.get());
    EXPECT_THROW(band->SetParent(plainPage), EAbort);
    EXPECT_EQ(band->Parent(), nullptr);

    band->SetParent(Page);
    EXPECT_TRUE(Lists(Page->Bands(), band));
    EXPECT_TRUE(Lists(c.KindList(Page), band));
    band->SetParent(nullptr);
    EXPECT_FALSE(Lists(c.KindList(Page), band));
    EXPECT_FALSE(Lists(Page->Bands(), band));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BandKindParentTest,
    ::testing::Values(
        KindCase{"Sub", [](TComponent* o) -> TVekBand* { return new TVekSubBand(o); },
                 [](TVekPage* p) { return p->SubBands(); }},
        KindCase{"Overlay", [](TComponent* o) -> TVekBand* { return new TVekOverlayBand(o); },
                 [](TVekPage* p) { return p->OverLayBands(); }},
        KindCase{"SubData", [](TComponent* o) -> TVekBand* { return new TVekSubDataBand(o); },
                 [](TVekPage* p) { return p->SubDataBands(); }},
        KindCase{"DataHead", [](TComponent* o) -> TVekBand* { return new TVekDataHeadBand(o); },
                 [](TVekPage* p) { return p->DataHFBands(); }},
        KindCase{"DataFoot", [](TComponent* o) -> TVekBand* { return new TVekDataFootBand(o); },
                 [](TVekPage* p) { return p->DataHFBands(); }}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.Name); });

TEST_F(BandStructureTest, LabelsFollowTheirBandAndTheBandsPage)
{
    TVekBand* first = MakeBand(40);
    TVekBand* second = MakeBand(40);
    TLineLabel* label = MakeLabel(first, 0, 0, 50, 10);
    EXPECT_TRUE(ListsLabel(first->Labels(), label));
    EXPECT_TRUE(ListsLabel(Page->Labels(), label));

    label->SetParent(second);
    // Moving the only label away leaves the first band without a list.
    EXPECT_EQ(first->Labels(), nullptr);
    EXPECT_TRUE(ListsLabel(second->Labels(), label));
    // Both bands are on the same page, so the move must neither drop the label from the page's
    // list nor enter it twice.
    EXPECT_EQ(Page->Labels()->size(), 1u);

    // A band taken off its page takes its labels off the page's list.
    second->SetParent(nullptr);
    EXPECT_EQ(Page->Labels(), nullptr);
    // The band kept its labels while it was off the page, and coming back lists them again.
    second->SetParent(Page);
    EXPECT_TRUE(ListsLabel(Page->Labels(), label));

    label->Free();
    EXPECT_EQ(second->Labels(), nullptr);
    EXPECT_EQ(Page->Labels(), nullptr);
}

TEST_F(BandStructureTest, AFreedBandLeavesEveryListOfItsPage)
{
    // Owned elsewhere, so the page hears of it only from the band itself.
    TComponent elsewhere(nullptr);
    auto* sub = new TVekSubBand(&elsewhere);
    sub->SetParent(Page);
    // Also owned elsewhere, so its entry in the page's list can only go by way of the band.
    auto* label = new TLineLabel(&elsewhere);
    label->SetParent(sub);
    sub->Free();
    EXPECT_EQ(Page->Bands(), nullptr);
    EXPECT_EQ(Page->SubBands(), nullptr);
    EXPECT_EQ(Page->Labels(), nullptr);
}

TEST_F(BandStructureTest, TheDeleteGuardRefusesWhileDesigningBeforeAnythingChanges)
{
    TVekBand* band = MakeBand(40);
    TLineLabel* label = MakeLabel(band, 0, 0, 50, 10);
    // The guard works only while designing, so this is switched on after the band and its label
    // are in place.
    Owner->SetDesigning(true);
    try {
        // The exception must come before the destruction starts. The checks below then find
        // parent, lists and labels untouched and the band still usable.
        band->Free();
        FAIL() << "the band was deleted";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), U8(LoadStr(56402)));
        // Checked against the literal as well, so that a changed entry in the string table is
        // noticed.
        EXPECT_EQ(U8(e.Message()), "You are not allowed to delete a band outside of the page manager.");
    }
    EXPECT_EQ(band->Parent(), Page);
    EXPECT_TRUE(Lists(Page->Bands(), band));
    EXPECT_TRUE(ListsLabel(band->Labels(), label));
    EXPECT_FALSE(band->IsDestroying());
    EXPECT_FALSE(band->AllowDelete());

    // Deletes the band although designing is still on, which Free has just refused.
    band->SafeDelete();
    EXPECT_EQ(Page->Bands(), nullptr);
    EXPECT_EQ(Page->Labels(), nullptr);
}

TEST_F(BandStructureTest, TheGuardLetsGoWhatIsNotOnAPageOrComesFromAnAncestor)
{
    Owner->SetDesigning(true);
    // Never given a parent, so it is on no page and the guard has nothing to protect.
    auto* loose = new TVekBand(Owner.get());
    EXPECT_TRUE(loose->OkDelete());
    loose->Free();
    TVekBand* inherited = MakeBand(40);
    // A band that comes from an ancestor may go even while it is on a page.
    inherited->SetAncestor(true);
    EXPECT_TRUE(inherited->OkDelete());
    // An owner going takes its bands with it, guard or not.
    MakeBand(40);
    Owner.reset();
    // The old page went with its owner, so the fixture gets a new pair and does not keep a pointer
    // to a freed page.
    Owner = std::make_unique<TComponent>(nullptr);
    Page = new TVekGrouppage(Owner.get());
}

TEST_F(BandStructureTest, AnAttachmentThatComesBackOnItselfIsRefused)
{
    TVekBand* detail = MakeBand(40, u"Detail");
    auto* a = MakeBand<TVekSubBand>(20, u"SubA");
    auto* b = MakeBand<TVekSubBand>(20, u"SubB");
    auto* c = MakeBand<TVekSubDataBand>(20, u"DataC");
    // Builds the chain SubA to SubB to DataC. Attaching DataC to SubA would close it, and
    // following Band to find a main band would then never end.
    a->SetBand(b);
    b->SetBand(c);
    try {
        c->SetBand(a);
        FAIL() << "the cycle was accepted";
    } catch (const Exception& e) {
        EXPECT_THAT(U8(e.Message()), HasSubstr("DataC"));
        EXPECT_THAT(U8(e.Message()), HasSubstr("cycle"));
    }
    // A refused attachment leaves the old value, here none, and the chain stays as it was.
    EXPECT_EQ(c->Band(), nullptr);
    EXPECT_EQ(a->MainBand(), nullptr);  // the chain ends without a main band
    // The shortest cycle, a band attached to itself, is refused in the same way.
    EXPECT_THROW(a->SetBand(a), Exception);
    // Once the last link has a plain band, every band in the chain finds it: SubA goes through
    // SubB and DataC to Detail.
    c->SetBand(detail);
    EXPECT_EQ(a->MainBand(), detail);
    EXPECT_EQ(b->MainBand(), detail);
    // A plain band does not follow its Band, so it closes no cycle.
    detail->SetBand(a);
    // The search stops at Detail, a plain band, and does not go on to the Band it was given.
    EXPECT_EQ(a->MainBand(), detail);
}

TEST_F(BandStructureTest, AFormWithABandCycleIsRefusedWithTheBandsNamed)
{
    // SubA names SubB before that object has been read, so the cycle can only show once both
    // references are filled in.
    const String form = uR"(object Page1: TVekGrouppage
  object SubA: TVekSubBand
    Band = SubB
  end
  object SubB: TVekSubBand
    Band = SubA
  end
end
)";
    // The reader finds classes by the names in the text, so they must be registered before the
    // form is read.
    RegisterVekBandClasses();
    RegisterClasses({TVekGrouppage::StaticClass()});
    try {
        std::unique_ptr<TComponent> root(ReadComponentFromText(form, nullptr));
        FAIL() << "the form was read";
    } catch (const Exception& e) {
        // The message must name both bands, since the user has to find them in the form file.
        EXPECT_THAT(U8(e.Message()), HasSubstr("cycle"));
        EXPECT_THAT(U8(e.Message()), HasSubstr("SubA"));
        EXPECT_THAT(U8(e.Message()), HasSubstr("SubB"));
    }
}

// Loaded is the framework's last step after reading a form.
class TLoadedBand : public TVekBand {
public:
    using TVekBand::TVekBand;
    using TVekBand::Loaded;
    int FontChanges = 0;
    void Dispatch(TMessage& Message) override
    {
        // The comparison adds 1 for a font change and 0 for any other message. Each message is
        // then passed on, so the band behaves as usual.
        FontChanges += Message.Msg == CM_FONTCHANGED;
        TVekBand::Dispatch(Message);
    }
};

TEST_F(BandStructureTest, AfterLoadingAnOwnFontMovesToTheReportsPixelsPerInchKeepingItsPixelHeight)
{
    auto* report = new TVekReport(Owner.get());
    report->SetPixelsPerInch(120);
    // The band reaches the report through its page, so the page must be on the report before
    // Loaded runs.
    Page->SetParent(report);
    auto* band = new TLoadedBand(Owner.get());
    band->SetParent(Page);
    // Setting the height makes the font the band's own, which the next line checks, as only such a
    // font is converted.
    band->Font()->SetHeight(-16);
    ASSERT_FALSE(band->ParentFont());
    ASSERT_NE(band->Font()->PixelsPerInch(), 120);
    // Forgets the changes caused by the setup, so that the count below comes from Loaded alone.
    band->FontChanges = 0;
    band->Loaded();
    EXPECT_EQ(band->Font()->PixelsPerInch(), 120);
    // Only the resolution changes. The height is not scaled with it, so the text keeps its size in
    // pixels.
    EXPECT_EQ(band->Font()->Height(), -16);
    EXPECT_GT(band->FontChanges, 0);
    // A band that takes the page's font is left alone.
    auto* follower = new TLoadedBand(Owner.get());
    follower->SetParent(Page);
    const int ppi = follower->Font()->PixelsPerInch();
    follower->Loaded();
    EXPECT_EQ(follower->Font()->PixelsPerInch(), ppi);
}

TEST_F(BandStructureTest, RemovedReferencesAreCleared)
{
    TVekBand* main = MakeBand(40);
    auto* sub = MakeBand<TVekSubBand>(20);
    TVekBand* reserved = MakeBand(30);
    auto* level = new TVekLevel(Owner.get());
    sub->SetBand(main);
    sub->SetUpdatelevel(level);
    // This reference is held by the band's ReserveSpace object and not by the band itself, so it
    // has to be cleared there.
    sub->ReserveSpace()->SetBand(reserved);
    // The three targets are freed one at a time, and the sub band outlives each of them. Every
    // reference must then be null and not point to a freed object.
    reserved->Free();
    EXPECT_EQ(sub->ReserveSpace()->Band(), nullptr);
    main->Free();
    EXPECT_EQ(sub->Band(), nullptr);
    level->Free();
    EXPECT_EQ(sub->Updatelevel(), nullptr);
}

}  // namespace
