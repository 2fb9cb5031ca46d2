// Ownership, names, state, notification and the free protocol.
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace {

// Compares the number of live bands after a test with the number before it, so a band that is
// never freed fails the test that made it. Classes are registered anew for each test, which the
// registry tolerates.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        FBandsBefore = TTestBand::Live;
    }
    void TearDown() override { EXPECT_EQ(TTestBand::Live, FBandsBefore) << "bands leaked"; }
    int FBandsBefore = 0;
};

TEST_F(ComponentTest, ClassReferencesAndRegistry)
{
    // Lookup ignores letter case. FindClass raises for an unknown name, while GetClass returns
    // null.
    EXPECT_EQ(FindClass(u"ttestband"), TTestBand::StaticClass());
    EXPECT_EQ(GetClass(u"TNoSuchClass"), nullptr);
    try {
        FindClass(u"TNoSuchClass");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), u"Class TNoSuchClass not found");
    }
    EXPECT_TRUE(TTestBand::StaticClass()->InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(TTestBand::StaticClass()->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_FALSE(TComponent::StaticClass()->InheritsFrom(TTestBand::StaticClass()));
    EXPECT_EQ(TTestBand::StaticClass()->ClassParent(), TComponent::StaticClass());

    TComponent* band = FindClass(u"TTestBand")->CreateComponent(nullptr);
    EXPECT_EQ(band->ClassName(), u"TTestBand");
    EXPECT_TRUE(band->Is<TTestBand>());
    EXPECT_FALSE(band->Is<TTestRoot>());
    band->Free();

    // TTestFont descends from TPersistent and not from TComponent, so it cannot be created as a
    // component.
    EXPECT_THROW(TTestFont::StaticClass()->CreateComponent(nullptr), EInvalidOperation);
    // Another class under a registered name is refused; the same class again is harmless.
    static const TMetaClass impostor(u"TTestBand", TComponent::StaticClass(), nullptr, nullptr);
    EXPECT_THROW(RegisterClass(&impostor), EFilerError);
    EXPECT_NO_THROW(RegisterClass(TTestBand::StaticClass()));
}

TEST_F(ComponentTest, OwnerKeepsAndFreesWhatItOwns)
{
    auto* root = new TTestRoot(nullptr);
    auto* a = new TTestBand(root);
    auto* b = new TTestBand(root);
    auto* grandchild = new TTestBand(a);
    // Only direct children count: grandchild belongs to a, so root has two components and index 2
    // is already out of range.
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(grandchild->Owner(), a);
    EXPECT_THROW(root->Components(2), EListError);

    // Moves b in front of a, so the order becomes b, a.
    b->SetComponentIndex(0);
    EXPECT_EQ(root->Components(0), b);

    // Moving to another owner leaves the first.
    auto* other = new TTestRoot(nullptr);
    other->InsertComponent(b);
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(b->Owner(), other);

    root->Free();  // a and grandchild with it
    // Of the three bands, a and grandchild went with root. Only b is left, saved by its move to
    // the other owner.
    EXPECT_EQ(TTestBand::Live, FBandsBefore + 1);
    other->Free();
}

TEST_F(ComponentTest, OwnedComponentsSeeDestroyingBeforeTheyGo)
{
    auto* root = new TTestRoot(nullptr);
    auto* band = new TTestBand(root);
    root->SetDesigning(true);
    band->AllowDelete = false;  // would refuse on its own ...
    // This refused attempt leaves SawDestroyingOnFree false, so a true value seen later must come
    // from the free started by the owner.
    EXPECT_THROW(band->Free(), EComponentError);
    // ... but not when its owner goes: csDestroying is set first.
    bool sawDestroying = false;
    // The probe has no owner, so it stands outside root's tree and hears of the band only through
    // the subscription. It subscribes from its own side, the reverse of SetNext, so this also
    // shows that FreeNotification links both components.
    struct TProbe : TComponent {
        bool* Out;
        TTestBand* Watched;
        TProbe(bool* out, TTestBand* watched) : TComponent(nullptr), Out(out), Watched(watched) { FreeNotification(watched); }
        void Notification(TComponent* c, TOperation op) override
        {
            // Reads a field of TTestBand, so the notice has to arrive while the derived band is
            // still intact.
            if (c == Watched && op == opRemove)
                *Out = Watched->SawDestroyingOnFree && Watched->IsDestroying();
            TComponent::Notification(c, op);
        }
    };
    auto* probe = new TProbe(&sawDestroying, band);
    root->Free();
    EXPECT_TRUE(sawDestroying);
    probe->Free();
}

TEST_F(ComponentTest, RefusedFreeLeavesComponentAndChildrenWhole)
{
    auto* root = new TTestRoot(nullptr);
    root->SetDesigning(true);
    auto* band = new TTestBand(root);
    band->SetName(u"Band1");
    auto* child = new TTestBand(band);
    child->SetName(u"Child");
    // Has no owner, so its reference to the band can be cleared only through the subscription that
    // SetNext makes.
    auto* watcher = new TTestBand(nullptr);
    watcher->SetNext(band);
    band->AllowDelete = false;

    // BeforeDestruction throws, and the checks below show that this happens before the owner, the
    // children or the subscribers are touched.
    EXPECT_THROW(band->Free(), EComponentError);
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(band->Owner(), root);
    EXPECT_EQ(band->ComponentCount(), 1);
    EXPECT_EQ(band->FindComponent(u"Child"), child);
    // A destroying flag left behind would defeat the guard in BeforeDestruction, and the next Free
    // would go through despite AllowDelete being false.
    EXPECT_FALSE(band->IsDestroying());
    EXPECT_FALSE(child->IsDestroying());
    EXPECT_EQ(watcher->Next(), band);  // nobody was told of a removal

    band->AllowDelete = true;
    // Takes child along, which the band count in TearDown confirms.
    band->Free();
    EXPECT_EQ(watcher->Next(), nullptr);
    EXPECT_EQ(root->ComponentCount(), 0);
    watcher->Free();
    root->Free();
}

TEST_F(ComponentTest, OwnerFreesEvenAComponentThatAlwaysRefuses)
{
    // TearDown counts bands only, so TStubborn needs its own before and after count.
    int before = TStubborn::Live;
    auto* root = new TTestRoot(nullptr);
    auto* stubborn = new TStubborn(root);
    EXPECT_THROW(stubborn->Free(), EComponentError);
    EXPECT_EQ(TStubborn::Live, before + 1);
    // TStubborn throws whether or not it is being destroyed, unlike a band, which gives way once
    // csDestroying is set. The owner therefore has to carry on past the exception, and its own
    // Free must not throw.
    root->Free();
    EXPECT_EQ(TStubborn::Live, before);
}

TEST_F(ComponentTest, FreeAndNilClearsOnlyWhenFreed)
{
    auto* root = new TTestRoot(nullptr);
    root->SetDesigning(true);
    auto* band = new TTestBand(root);
    band->AllowDelete = false;
    TTestBand* pointer = band;
    // The pointer may be cleared only after the free has succeeded. Clearing it first would lose
    // the caller's hold on a band that is still alive.
    EXPECT_THROW(FreeAndNil(pointer), EComponentError);
    EXPECT_EQ(pointer, band);
    band->AllowDelete = true;
    FreeAndNil(pointer);
    EXPECT_EQ(pointer, nullptr);
    FreeAndNil(pointer);  // null is fine
    FreeObject(nullptr);
    root->Free();
}

TEST_F(ComponentTest, NameRules)
{
    auto* root = new TTestRoot(nullptr);
    auto* a = new TTestBand(root);
    auto* b = new TTestBand(root);
    a->SetName(u"Band1");

    struct Case {
        const char16_t* Name;
        const char16_t* Message;
    };
    // A leading digit, a space, a dot and a letter outside ASCII are each refused, and so is a
    // sibling's name in other letter case. The dot matters because references use it to separate
    // root and component.
    const Case cases[] = {
        {u"1Band", u"Component name \"1Band\" is not valid"},
        {u"Band 2", u"Component name \"Band 2\" is not valid"},
        {u"Page.Band", u"Component name \"Page.Band\" is not valid"},
        {u"Bänd", u"Component name \"Bänd\" is not valid"},
        {u"BAND1", u"A component named BAND1 already exists"},
    };
    for (const Case& c : cases) {
        try {
            b->SetName(c.Name);
            ADD_FAILURE() << StringToUtf8(c.Name);
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // A refused name leaves the old one, here the empty name, in place.
        EXPECT_EQ(b->Name(), u"");
    }
    // The duplicate check has to leave out the component itself, or changing only the letter case
    // would clash.
    a->SetName(u"BAND1");  // its own name in other letter case
    EXPECT_EQ(root->FindComponent(u"band1"), a);
    b->SetName(u"_Band2");
    a->SetName(u"");  // unnamed components do not clash
    b->SetName(u"");
    auto* other = new TTestRoot(nullptr);
    auto* c = new TTestBand(other);
    c->SetName(u"Band1");
    b->SetName(u"Band1");  // the same name under another owner

    // Joining an owner that already has the name is refused, and nothing moves.
    EXPECT_THROW(root->InsertComponent(c), EComponentError);
    // Both b in root and c in other are called Band1 now. The check must come before c leaves its
    // owner, so root still holds just a and b.
    EXPECT_EQ(c->Owner(), other);
    EXPECT_EQ(root->ComponentCount(), 2);

    EXPECT_EQ(b->GetNamePath(), u"Band1");
    other->Free();
    root->Free();
}

TEST_F(ComponentTest, DesigningIsInheritedAndVisibleInConstructors)
{
    auto* root = new TTestRoot(nullptr);
    auto* before = new TTestBand(root);
    root->SetDesigning(true);
    EXPECT_TRUE(before->IsDesigning());  // set on what it owns already

    auto* band = new TTestBand(root);
    // The flag was captured inside the band's constructor, so the owner's state must be passed on
    // during base construction and not afterwards.
    EXPECT_TRUE(band->DesigningInConstructor);
    auto* nested = new TTestBand(band);
    EXPECT_TRUE(nested->DesigningInConstructor);

    auto* free = new TTestBand(nullptr);
    EXPECT_FALSE(free->DesigningInConstructor);
    // Joining a designing owner later sets the state as well, although the constructor saw none.
    root->InsertComponent(free);
    EXPECT_TRUE(free->IsDesigning());

    // The second argument false limits the change to root itself, so band stays in design state.
    root->SetDesigning(false, false);
    EXPECT_FALSE(root->IsDesigning());
    EXPECT_TRUE(band->IsDesigning());

    root->SetAncestor(true);
    // Nested is two levels below root, so SetAncestor without a second argument reaches the whole
    // tree.
    EXPECT_TRUE(nested->ComponentState().Contains(csAncestor));
    root->Free();
}

TEST_F(ComponentTest, InsertAndRemoveNotifyTheOwnerTree)
{
    auto* root = new TTestRoot(nullptr);
    auto* band = new TTestBand(root);
    // Constructing the band with an owner is enough to send opInsert, and it is sent exactly once.
    ASSERT_EQ(root->Notifications.size(), 1u);
    EXPECT_EQ(root->Notifications[0].first, band);
    EXPECT_EQ(root->Notifications[0].second, opInsert);

    // A sibling referring to a band within the same owner hears of its removal.
    auto* sibling = new TTestBand(root);
    sibling->SetNext(band);
    root->SetMainBand(band);
    // Drops the insert notices so that what follows comes from the removal alone.
    root->Notifications.clear();
    band->Free();
    EXPECT_EQ(sibling->Next(), nullptr);
    EXPECT_EQ(root->MainBand(), nullptr);
    ASSERT_FALSE(root->Notifications.empty());
    // Looks at the last notice only and does not fix how many arrive.
    EXPECT_EQ(root->Notifications.back().second, opRemove);
    root->Free();
}

TEST_F(ComponentTest, FreeNotificationClearsReferencesAcrossOwners)
{
    auto* formA = new TTestRoot(nullptr);
    auto* formB = new TTestRoot(nullptr);
    auto* target = new TTestBand(formA);
    auto* holder = new TTestBand(formB);
    holder->SetNext(target);
    formB->SetMainBand(target);

    // Holder and formB lie outside formA's tree, so only the subscriptions made by SetNext and
    // SetMainBand can reach them.
    formA->Free();  // target goes with its owner
    EXPECT_EQ(holder->Next(), nullptr);
    EXPECT_EQ(formB->MainBand(), nullptr);

    // The other way round: the holder goes first, and the target must not
    // call into it later (the sanitizers would catch that).
    auto* formC = new TTestRoot(nullptr);
    auto* target2 = new TTestBand(formC);
    auto* holder2 = new TTestBand(formB);
    holder2->SetNext(target2);
    holder2->Free();
    // Nothing is asserted here: the step succeeds if target2 no longer keeps a link to the freed
    // holder2.
    target2->Free();

    // Removing the subscription stops the notice.
    auto* target3 = new TTestBand(formC);
    holder->SetNext(target3);
    target3->RemoveFreeNotification(holder);
    // With the subscription gone nobody clears this reference, so it must be reset by hand before
    // target3 is freed.
    holder->SetNext(nullptr);
    target3->Free();

    formC->Free();
    formB->Free();
}

TEST_F(ComponentTest, BareDeleteStillLeavesNoDanglingReference)
{
    auto* root = new TTestRoot(nullptr);
    auto* band = new TTestBand(root);
    root->SetMainBand(band);
    // A plain delete skips the Free protocol, so the destructor itself has to detach the band from
    // its owner and notify those that refer to it.
    delete band;  // not the way to end a component, but it must not leave a dangling pointer
    EXPECT_EQ(root->ComponentCount(), 0);
    EXPECT_EQ(root->MainBand(), nullptr);
    root->Free();
}

TEST_F(ComponentTest, AssignRaisesWhenNeitherSideKnowsTheOther)
{
    TTestFont font;
    TTestFont other;
    other.Name = u"Courier";
    font.Assign(&other);
    EXPECT_EQ(font.Name, u"Courier");

    TCollection columns(TTestColumn::StaticClass());
    try {
        // TTestFont::Assign does not know a collection and passes it to the base, whose message
        // names both classes. A null source takes the same route and appears as nil.
        font.Assign(&columns);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TCollection to a TTestFont");
    }
    try {
        font.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TTestFont");
    }
}

TEST_F(ComponentTest, CollectionItemsAndNamePath)
{
    auto* root = new TTestRoot(nullptr);
    root->SetName(u"Form1");
    auto* band = new TTestBand(root);
    band->SetName(u"Band1");
    // Add returns the item base type. The cast holds because this collection was created with
    // TTestColumn as its item class.
    auto* first = static_cast<TTestColumn*>(band->Columns->Add());
    auto* second = static_cast<TTestColumn*>(band->Columns->Add());
    second->Title = u"Second";
    EXPECT_EQ(second->Index(), 1);
    // The path joins the band's name, the published property name and the item's index. The form's
    // name Form1 is not part of it.
    EXPECT_EQ(second->GetNamePath(), u"Band1.Columns[1]");
    second->SetIndex(0);
    EXPECT_EQ(band->Columns->Items(0), second);
    // An ID stays with its item when the order changes: first has moved from index 0 to 1 and is
    // still found.
    EXPECT_EQ(band->Columns->FindItemID(first->ID()), first);
    delete first;  // an item leaves its collection when it goes
    EXPECT_EQ(band->Columns->Count(), 1);

    TCollection copy(TTestColumn::StaticClass());
    copy.Assign(band->Columns);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(static_cast<TTestColumn*>(copy.Items(0))->Title, u"Second");  // items copy through their Assign
    // A collection accepts only item classes, and TTestFont does not descend from TCollectionItem.
    EXPECT_THROW(TCollection(TTestFont::StaticClass()), EInvalidArgument);
    root->Free();
}

}  // namespace
