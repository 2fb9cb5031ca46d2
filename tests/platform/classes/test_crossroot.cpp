// References to components of another root ("DataModule1.Table1"): the list of
// loaded roots, references waiting for a root that loads later, and what
// happens when either side is freed first.
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace {

// Table1 is the valid target of the references. Ctl1 exists so that a reference can find a
// component of the wrong class.
const char16_t* const DataModuleForm =
    u"object DataModule1: TTestRoot\n"
    u"  object Table1: TTestBand\n"
    u"  end\n"
    u"  object Ctl1: TTestControl\n"
    u"  end\n"
    u"end\n";

// Two references lead to the other root, MainBand and Band1.Next, the second in different letter
// case. Band2.Next stays inside the form, so reading this text alone leaves two references waiting
// and not three.
const char16_t* const ReportForm =
    u"object Form1: TTestRoot\n"
    u"  MainBand = DataModule1.Table1\n"
    u"  object Band1: TTestBand\n"
    u"    Next = datamodule1.TABLE1\n"
    u"  end\n"
    u"  object Band2: TTestBand\n"
    u"    Next = Band1\n"
    u"  end\n"
    u"end\n";

// The list of waiting references is shared by all tests. It must be empty at the start, so that
// leftovers are not blamed on the wrong test, and empty again at the end.
class CrossRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        FBandsBefore = TTestBand::Live;
        ASSERT_EQ(PendingReferenceCount(), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(TTestBand::Live, FBandsBefore) << "bands leaked";
        EXPECT_EQ(PendingReferenceCount(), 0) << "references left waiting";
    }
    // The cast is unchecked, so the text must describe a TTestRoot.
    static TTestRoot* Read(const char16_t* text) { return static_cast<TTestRoot*>(ReadComponentFromText(text, nullptr)); }
    static TTestBand* Band(TComponent* root, const char16_t* name)
    {
        // Also unchecked: the name must belong to a band, so Ctl1 may not be looked up this way.
        return static_cast<TTestBand*>(root->FindComponent(name));
    }
    int FBandsBefore = 0;
};

TEST_F(CrossRootTest, ResolvesAgainstARootAlreadyLoaded)
{
    // Read from a form, or made in code and registered: both are loaded roots.
    for (bool registeredInCode : {false, true}) {
        SCOPED_TRACE(registeredInCode ? "registered in code" : "read from a form");
        TTestRoot* module = nullptr;
        if (registeredInCode) {
            module = new TTestRoot(nullptr);
            module->SetName(u"DataModule1");
            (new TTestBand(module))->SetName(u"Table1");
            RegisterRoot(module);
        } else {
            module = Read(DataModuleForm);
        }
        // Reading a form registers its root by itself, while a root made in code needs the
        // RegisterRoot call above.
        EXPECT_TRUE(IsRootRegistered(module));
        EXPECT_EQ(FindGlobalRoot(u"DATAMODULE1"), module);

        TTestRoot* form = Read(ReportForm);
        TTestBand* table = Band(module, u"Table1");
        EXPECT_EQ(form->MainBand(), table);
        EXPECT_EQ(Band(form, u"Band1")->Next(), table);
        EXPECT_EQ(Band(form, u"Band2")->Next(), Band(form, u"Band1"));  // unqualified stays local
        EXPECT_EQ(PendingReferenceCount(), 0);
        form->Free();
        // Freeing the module takes it off the list, which leaves the name DataModule1 free for the
        // second pass.
        module->Free();
        EXPECT_EQ(FindGlobalRoot(u"DataModule1"), nullptr);
    }
}

// A value to put into Band1.Next and the complete error message it must produce.
struct TBadReference {
    const char16_t* Value;
    const char16_t* Message;
};

TEST_F(CrossRootTest, AWrongReferenceIntoALoadedRootIsAnError)
{
    TTestRoot* module = Read(DataModuleForm);
    const TBadReference cases[] = {
        {u"DataModule1.Table9", u"Error reading Band1.Next: Unresolved reference to 'DataModule1.Table9' on line 3"},
        // Unqualified names are only looked up in the root being read.
        {u"Table1", u"Error reading Band1.Next: Unresolved reference to 'Table1' on line 3"},
        // A first step naming this root or one of its components never looks elsewhere.
        {u"Band1.Table1", u"Error reading Band1.Next: Unresolved reference to 'Band1.Table1' on line 3"},
        {u"Form1.Table1", u"Error reading Band1.Next: Unresolved reference to 'Form1.Table1' on line 3"},
        {u"DataModule1.Ctl1",
         u"Error reading Band1.Next: Invalid property value DataModule1.Ctl1 (a TTestControl is not a TTestBand) on line 3"},
    };
    for (const TBadReference& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        String text = String(u"object Form1: TTestRoot\n  object Band1: TTestBand\n    Next = ") + c.Value +
                      u"\n  end\nend\n";
        try {
            // The exception leaves the caller no root to free, so the reader has to free the
            // half-built form. The band count in TearDown checks that.
            ReadComponentFromText(text, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(FindGlobalRoot(u"Form1"), nullptr);  // a failed read registers nothing
    }
    module->Free();
}

TEST_F(CrossRootTest, AReferenceWaitsForItsRootToLoad)
{
    TTestRoot* form = Read(ReportForm);
    EXPECT_EQ(form->MainBand(), nullptr);
    EXPECT_EQ(Band(form, u"Band1")->Next(), nullptr);
    EXPECT_EQ(Band(form, u"Band2")->Next(), Band(form, u"Band1"));
    // MainBand and Band1.Next wait, and both read as null until their root arrives.
    EXPECT_EQ(PendingReferenceCount(), 2);

    TTestRoot* module = Read(DataModuleForm);
    TTestBand* table = Band(module, u"Table1");
    // Reading the module settles the waiting references as part of the load, with no further call
    // needed.
    EXPECT_EQ(PendingReferenceCount(), 0);
    EXPECT_EQ(form->MainBand(), table);
    EXPECT_EQ(Band(form, u"Band1")->Next(), table);

    // The resolved references follow the free notification like any other.
    table->Free();
    EXPECT_EQ(form->MainBand(), nullptr);
    EXPECT_EQ(Band(form, u"Band1")->Next(), nullptr);
    module->Free();
    form->Free();
}

TEST_F(CrossRootTest, FreeingTheReferencedRootClearsTheReferences)
{
    TTestRoot* module = Read(DataModuleForm);
    TTestRoot* form = Read(ReportForm);
    module->Free();
    EXPECT_FALSE(IsRootRegistered(module));
    EXPECT_EQ(form->MainBand(), nullptr);
    EXPECT_EQ(Band(form, u"Band1")->Next(), nullptr);

    // A root of that name loaded again is found again by forms read later.
    module = Read(DataModuleForm);
    // The first form is still loaded under the name Form1, so this one takes another name.
    TTestRoot* second = static_cast<TTestRoot*>(
        ReadComponentFromText(u"object Form2: TTestRoot\n  MainBand = DataModule1.Table1\nend\n", nullptr));
    EXPECT_EQ(second->MainBand(), Band(module, u"Table1"));
    second->Free();
    form->Free();
    module->Free();
}

TEST_F(CrossRootTest, AFreedHolderLeavesNothingWaiting)
{
    TTestRoot* form = Read(ReportForm);
    ASSERT_EQ(PendingReferenceCount(), 2);
    // Freeing the holder drops its own waiting reference, so the count goes from two to one.
    // Freeing the form then drops the last.
    Band(form, u"Band1")->Free();
    EXPECT_EQ(PendingReferenceCount(), 1);  // the root's own MainBand still waits
    form->Free();
    EXPECT_EQ(PendingReferenceCount(), 0);

    // The root loading now finds no fixup pointing at what is gone.
    TTestRoot* module = Read(DataModuleForm);
    // The load itself is the real check here: a stale entry for Band1 or the form would make it
    // write into freed memory.
    EXPECT_EQ(Band(module, u"Table1")->Next(), nullptr);
    module->Free();
}

TEST_F(CrossRootTest, AFailedReadLeavesNothingWaiting)
{
    // The order of the lines matters: Next is read first and is already waiting when Height fails
    // on text where an integer is expected.
    const char16_t* text =
        u"object Form1: TTestRoot\n"
        u"  object Band1: TTestBand\n"
        u"    Next = DataModule1.Table1\n"
        u"    Height = 'tall'\n"
        u"  end\n"
        u"end\n";
    EXPECT_THROW(ReadComponentFromText(text, nullptr), EReadError);
    EXPECT_EQ(PendingReferenceCount(), 0);
}

TEST_F(CrossRootTest, BothRootsRoundTripInEitherOrder)
{
    // The data module is owned by an unnamed host, as forms made by an application are.
    auto* host = new TComponent(nullptr);
    auto* module = new TTestRoot(host);
    module->SetName(u"DataModule1");
    (new TTestBand(module))->SetName(u"Table1");
    RegisterRoot(module);
    auto* form = new TTestRoot(nullptr);
    form->SetName(u"Form1");
    auto* band = new TTestBand(form);
    band->SetName(u"Band1");
    band->SetNext(Band(module, u"Table1"));
    form->SetMainBand(band);

    // Both roots must still be alive here, since the reference is written from the names of the
    // module and its band.
    String formText = WriteComponentToText(form);
    String moduleText = WriteComponentToText(module);
    EXPECT_NE(formText.find(u"Next = DataModule1.Table1\n"), String::npos) << StringToUtf8(formText);
    // A target in the same root is written without the root's name.
    EXPECT_NE(formText.find(u"MainBand = Band1\n"), String::npos) << StringToUtf8(formText);
    form->Free();
    host->Free();  // frees the module too, which leaves the list
    EXPECT_EQ(FindGlobalRoot(u"DataModule1"), nullptr);

    // With the form first, Next waits until the module loads. With the module first it resolves
    // during the read. Both orders must end in the same links.
    for (bool formFirst : {true, false}) {
        SCOPED_TRACE(formFirst ? "form first" : "data module first");
        TComponent* readForm = nullptr;
        TComponent* readModule = nullptr;
        if (formFirst) {
            readForm = ReadComponentFromText(formText, nullptr);
            readModule = ReadComponentFromText(moduleText, nullptr);
        } else {
            readModule = ReadComponentFromText(moduleText, nullptr);
            readForm = ReadComponentFromText(formText, nullptr);
        }
        EXPECT_EQ(Band(readForm, u"Band1")->Next(), Band(readModule, u"Table1"));
        EXPECT_EQ(static_cast<TTestRoot*>(readForm)->MainBand(), Band(readForm, u"Band1"));
        // Writing the form again has to give identical text, which needs the module alive so that
        // Next can still be named.
        EXPECT_EQ(WriteComponentToText(readForm), formText);
        // The module goes first, so the form's reference to Table1 is cleared before the form
        // itself is freed.
        readModule->Free();
        readForm->Free();
    }
}

}  // namespace
