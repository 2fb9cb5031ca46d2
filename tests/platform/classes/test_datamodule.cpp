// The data module as a form's root: what it writes (its data components and
// the controls that stand on no parent, once each) and that the text reads
// back into the same tree.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/classes/DataModule.h"

namespace {

// A control as the controls layer has them: it always says it may have a
// parent, also while it has none.
class TFramedControl : public TTestControl {
public:
    KIV_CLASS_INFO
    explicit TFramedControl(TComponent* owner) : TTestControl(owner) {}
    bool HasParent() const override { return true; }
};

TClass TFramedControl::StaticClass() { return DefineClass<TFramedControl, TTestControl>(u"TFramedControl"); }

const char16_t* const ModuleText =
    u"object Module1: TDataModule\n"
    u"  Height = 240\n"
    u"  HorizontalOffset = 16\n"
    u"  VerticalOffset = 24\n"
    u"  Width = 320\n"
    u"  object Table1: TTestBand\n"
    u"    Order = 0\n"
    u"  end\n"
    u"  object Report1: TFramedControl\n"
    u"    Left = 5\n"
    u"    object Page1: TFramedControl\n"
    u"      object Band1: TFramedControl\n"
    u"      end\n"
    u"    end\n"
    u"  end\n"
    u"end\n";

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        RegisterClasses({TDataModule::StaticClass(), TFramedControl::StaticClass()});
    }
};

TEST_F(DataModuleTest, ReadsItsComponentsAndWritesTheSameTextBack)
{
    TComponent* read = ReadComponentFromText(ModuleText, nullptr);
    auto* module = dynamic_cast<TDataModule*>(read);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Width(), 320);
    EXPECT_EQ(module->Height(), 240);
    EXPECT_EQ(module->HorizontalOffset(), 16);
    EXPECT_EQ(module->VerticalOffset(), 24);
    auto* report = dynamic_cast<TFramedControl*>(module->FindComponent(u"Report1"));
    auto* page = dynamic_cast<TFramedControl*>(module->FindComponent(u"Page1"));
    auto* band = dynamic_cast<TFramedControl*>(module->FindComponent(u"Band1"));
    ASSERT_TRUE(report && page && band);
    // Everything is the module's; the controls hang on each other.
    EXPECT_EQ(band->Owner(), module);
    EXPECT_EQ(report->Parent(), nullptr);
    EXPECT_EQ(page->Parent(), report);
    EXPECT_EQ(band->Parent(), page);

    EXPECT_EQ(StringToUtf8(WriteComponentToText(module)), StringToUtf8(ModuleText));
    module->Free();
}

TEST_F(DataModuleTest, AModuleMadeInCodeWritesNoDesignPlaceItWasNotGiven)
{
    auto* module = new TDataModule(nullptr);
    module->SetName(u"Module2");
    (new TFramedControl(module))->SetName(u"Report1");
    EXPECT_EQ(StringToUtf8(WriteComponentToText(module)),
              "object Module2: TDataModule\n  object Report1: TFramedControl\n  end\nend\n");
    module->Free();
}

}  // namespace
