// Registration of export filters: a filter is in the list exactly while it is
// active and alive, once however often it is registered.
#include <gtest/gtest.h>

#include <algorithm>

#include "output/KivExport.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"

namespace {

// Checks when an export filter sits in the list that ExportFiltersList() returns, using a concrete
// filter whose output and drawing overrides do nothing, so that registration is what remains to
// observe. The list outlives a single test, so the tests compare it with a snapshot taken
// beforehand, or count one pointer in it, instead of expecting it to be empty. Filters enter
// through construction, RegisterKivFilter or SetActive(true), and leave through SetActive(false),
// UnRegisterKivFilter or being freed. The last test creates its filter from form text, which needs
// the class registered by name first.
class TKivTestExportFilter : public TKivExportFilter {
public:
    // The macro has to declare StaticClass, since its definition stands outside the class, after
    // the unnamed namespace closes.
    KIV_CLASS_INFO
    explicit TKivTestExportFilter(TComponent* AOwner) : TKivExportFilter(AOwner) {}

    void GenerateToFile(TStream*, const String&, int32_t) override {}
    void GenerateToStream(TStream*, TStream*, int32_t) override {}
    void BeginDoc() override {}
    void EndDoc() override {}
    void BeginPage() override {}
    void EndPage() override {}
    void SetFont(TFont*) override {}
    void SetLogFont(TFont*, const TKivLogFont&) override {}
    void SetPen(TPen*) override {}
    void SetBrush(TBrush*) override {}
    void SetTextAlign(uint16_t) override {}
    void Textout(int32_t, int32_t, const String&) override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void PTextout(int32_t, int32_t, const char16_t*, int32_t) override {}
    void ExtTextout(int32_t, int32_t, uint16_t, const TRect&, const char16_t*, uint16_t) override {}
    void TextRect(const TRect&, int32_t, int32_t, const String&) override {}
    void FillRect(const TRect&) override {}
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
    void RoundRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Draw(int32_t, int32_t, TGraphic*) override {}
    void StretchDraw(const TRect&, TGraphic*) override {}
    void DrawBitmap(int32_t, int32_t, TStream*) override {}
    void StretchDrawBitmap(const TRect&, TStream*) override {}
    void ShadeRect(const TRect&, TKivShadePercent) override {}
    void SetBkColor(int32_t) override {}
    void TextJustify(const TRect&, int32_t, int32_t, const String&, bool, const TRect&) override {}
    void RtfDraw(const TRect&, TStream*, int32_t, int32_t, bool) override {}
    void DrawCheckBox(const TRect&, TKivCheckStyle, TColor, int32_t) override {}
    void DrawShapeType(TKivDrawType, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void PolyDrawType(TKivPolyType, const TPoint*, int32_t) override {}
    void Print3of9Barcode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool, const String&) override {}
    void Print2of5Barcode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool, const String&) override {}
};

// Compares pointers, not contents: 0 means unregistered, 1 registered, and 2 would mean that a
// repeated registration had added a duplicate.
int Occurrences(TKivExportFilter* filter)
{
    const auto& list = ExportFiltersList();
    return static_cast<int>(std::count(list.begin(), list.end(), filter));
}

}  // namespace

TClass TKivTestExportFilter::StaticClass()
{
    // The form text in the last test names the class by this same string, so the two must change
    // together.
    return DefineClass<TKivTestExportFilter, TKivExportFilter>(u"TKivTestExportFilter");
}

TEST(KivExportFilter, CreatedFilterIsRegisteredAndFreeingLeavesListAsItWas)
{
    // Plain auto copies the list; a reference would follow the changes and make the final
    // comparison meaningless.
    const auto before = ExportFiltersList();
    auto* filter = new TKivTestExportFilter(nullptr);
    EXPECT_TRUE(filter->Active());
    EXPECT_EQ(Occurrences(filter), 1);
    // A new filter goes to the end, behind those already registered.
    EXPECT_EQ(ExportFiltersList().back(), filter);
    filter->Free();
    // Comparing whole lists also shows that the other entries kept their order. The freed pointer
    // is not used again.
    EXPECT_EQ(ExportFiltersList(), before);
}

TEST(KivExportFilter, RegisteringTwiceKeepsOneEntryAndUnregisteringRemovesIt)
{
    auto* filter = new TKivTestExportFilter(nullptr);
    // The constructor has already registered the filter, so this is the second registration and
    // the next line the third; the count must still be 1.
    RegisterKivFilter(filter);
    filter->SetActive(true);  // registers again; still one entry
    EXPECT_EQ(Occurrences(filter), 1);

    filter->SetActive(false);
    EXPECT_FALSE(filter->Active());
    EXPECT_EQ(Occurrences(filter), 0);
    UnRegisterKivFilter(filter);  // not in the list: no harm
    EXPECT_EQ(Occurrences(filter), 0);

    // One deactivation was enough to undo three registrations, and one activation brings the entry
    // back: the list keeps no count of registrations.
    filter->SetActive(true);
    EXPECT_EQ(Occurrences(filter), 1);
    filter->Free();
}

TEST(KivExportFilter, FreedFilterNeverStaysInList)
{
    const auto before = ExportFiltersList();
    auto* owner = new TComponent(nullptr);
    auto* first = new TKivTestExportFilter(owner);
    auto* second = new TKivTestExportFilter(owner);
    RegisterKivFilter(first);
    // Two constructions and one repeated registration add 2 entries, not 3.
    EXPECT_EQ(ExportFiltersList().size(), before.size() + 2);

    // Inactive filters are freed just the same, and an owner frees its filters.
    second->SetActive(false);
    // Frees one active and one inactive filter together with their owner, so neither pointer may
    // be used or freed afterwards.
    owner->Free();
    EXPECT_EQ(ExportFiltersList(), before);
}

TEST(KivExportFilter, FormWithActiveFalseUnregistersRightAfterConstruction)
{
    // The reader finds the class by the name in the text, so registration has to come before the
    // read.
    RegisterClass(TKivTestExportFilter::StaticClass());
    const auto before = ExportFiltersList();
    TComponent* read = ReadComponentFromText(u"object Filter1: TKivTestExportFilter\n"
                                             u"  Active = False\n"
                                             u"  DisplayName = 'Plain text'\n"
                                             u"  FileExtension = '*.txt'\n"
                                             u"end\n",
                                             nullptr, nullptr);
    auto* filter = dynamic_cast<TKivTestExportFilter*>(read);
    // The cast gives null for a missing object or one of another class; ASSERT then leaves the
    // test before the pointer is used.
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->Active());
    EXPECT_EQ(filter->DisplayName(), u"Plain text");
    EXPECT_EQ(filter->FileExtension(), u"*.txt");
    // The filter is still alive here, so its absence comes from Active = False being applied after
    // the constructor had registered it.
    EXPECT_EQ(ExportFiltersList(), before);
    filter->Free();
    EXPECT_EQ(ExportFiltersList(), before);
}
