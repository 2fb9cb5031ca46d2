// Form files: writing, reading back, hand-written forms and malformed ones.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/rtl/Streams.h"

namespace {

// The tests drive the form text in both directions: trees built in code or read from literals pass
// through WriteComponentToText and ReadComponentFromText, and the outcome is compared with exact
// text, values, pointers or error messages. MakeTree and ExpectedTree are a matched pair, one the
// tree and the other its text, so a change to one needs the same change in the other. SetUp
// registers the test classes, because the reader finds a class by the name in the text, and
// empties the shared LoadLog. It also notes how many bands are alive, and TearDown expects that
// number again, so a test has to free its trees before it returns.
class FormFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        LoadLog().clear();
        // Counting from a baseline instead of zero keeps a leak in one test from failing the tests
        // that run after it.
        FBandsBefore = TTestBand::Live;
    }
    // This also runs after a fatal ASSERT, so a test that stops before root->Free() reports leaked
    // bands next to its real failure. Only bands are counted; a leaked root shows up here through
    // the bands it owns.
    void TearDown() override { EXPECT_EQ(TTestBand::Live, FBandsBefore) << "bands leaked"; }
    int FBandsBefore = 0;
};

// A root with every kind of property, a forward and a backward reference,
// a nested persistent object, a collection, a defined and a binary
// property, an event, and a control inside another.
TTestRoot* MakeTree()
{
    // The root has no owner, so the caller must free it. That one Free also ends the bands and
    // controls, which are all constructed with root as owner.
    auto* root = new TTestRoot(nullptr);
    root->SetName(u"Root1");
    root->SetTag(7);
    root->Blob = {0xDE, 0xAD, 0xBE, 0xEF};
    auto* band1 = new TTestBand(root);
    band1->SetName(u"Band1");
    auto* band2 = new TTestBand(root);
    band2->SetName(u"Band2");
    // The root's own properties are written before its children, so MainBand = Band2 names a
    // component that the reader has not met yet.
    root->SetMainBand(band2);

    band1->Kind = bkHeader;
    band1->Options = {boStretch, boRepeat};
    band1->Ratio = 1.5;
    // Covers the two escapes of a string: the quote is doubled and the line break stands outside
    // the quotes as character codes, which gives 'It''s'#13#10'here'.
    band1->Caption = u"It's\r\nhere";
    band1->Lines->Add(u"one");
    band1->Lines->Add(u"two");
    band1->Font->Name = u"Courier";
    // 0xFF has a colour name, so it is written as clRed and not as a number.
    band1->Font->Color = 0xFF;
    // Only Title is set here, so this item is written without a Width line; the second column sets
    // both and gets both.
    static_cast<TTestColumn*>(band1->Columns->Add())->Title = u"A";
    auto* column = static_cast<TTestColumn*>(band1->Columns->Add());
    column->Title = u"B";
    column->Width = 80;
    band1->SetNext(band2);
    // An event has two halves: BindCode attaches what is called, SetName what is streamed. With
    // the code alone the event would run but have no name to write; with the name alone there
    // would be nothing to call.
    GetMethodProp(band1, u"OnPrintWhen")->BindCode(*root->FindMethod(u"Band1PrintWhen"));
    GetMethodProp(band1, u"OnPrintWhen")->SetName(u"Band1PrintWhen", root);
    band1->Order = 3;

    band2->Height = 12;
    band2->Visible = false;
    // Together with band1's Next this makes a cycle, so whichever band is written first has to
    // refer forward.
    band2->SetNext(band1);

    auto* panel = new TTestControl(root);
    panel->SetName(u"Panel1");
    // Owner and parent differ on purpose: root owns the control, which is why root->FindComponent
    // finds it, while the parent set below decides that its text is nested inside Panel1.
    auto* control = new TTestControl(root);
    control->SetName(u"Ctl1");
    control->Left = 5;
    control->SetParent(panel);
    return root;
}

// Published properties come in declaration order, not in the order MakeTree assigns them: Order is
// set on band1 last and Height on band2 first, yet Kind leads in one and Height in the other. The
// name stands in the object line and not as a property. Order is a defined property; it follows
// the published ones and is written even when it is 0, as Band2 shows.
const char16_t* const ExpectedTree =
    u"object Root1: TTestRoot\n"
    u"  Tag = 7\n"
    u"  MainBand = Band2\n"
    u"  Blob = {\n"
    u"    DEADBEEF}\n"
    u"  object Band1: TTestBand\n"
    u"    Kind = bkHeader\n"
    u"    Options = [boStretch, boRepeat]\n"
    u"    Ratio = 1.5\n"
    u"    Caption = 'It''s'#13#10'here'\n"
    u"    Lines.Strings = (\n"
    u"      'one'\n"
    u"      'two')\n"
    u"    Font.Name = 'Courier'\n"
    u"    Font.Color = clRed\n"
    u"    Columns = <\n"
    u"      item\n"
    u"        Title = 'A'\n"
    u"      end\n"
    u"      item\n"
    u"        Title = 'B'\n"
    u"        Width = 80\n"
    u"      end>\n"
    u"    Next = Band2\n"
    u"    OnPrintWhen = Band1PrintWhen\n"
    u"    Order = 3\n"
    u"  end\n"
    u"  object Band2: TTestBand\n"
    u"    Height = 12\n"
    u"    Visible = False\n"
    u"    Next = Band1\n"
    u"    Order = 0\n"
    u"  end\n"
    u"  object Panel1: TTestControl\n"
    u"    object Ctl1: TTestControl\n"
    u"      Left = 5\n"
    u"    end\n"
    u"  end\n"
    u"end\n";

TEST_F(FormFileTest, WritesOnlyWhatDiffersFromDefaults)
{
    TTestRoot* root = MakeTree();
    EXPECT_EQ(StringToUtf8(WriteComponentToText(root)), StringToUtf8(ExpectedTree));
    // The writing state must not outlast the call, or the tree would go on behaving as if it were
    // being saved.
    EXPECT_FALSE(root->ComponentState().Contains(csWriting));
    root->Free();
}

TEST_F(FormFileTest, RoundTripRebuildsTheTree)
{
    TTestRoot* original = MakeTree();
    String text = WriteComponentToText(original);
    // The original goes before the read, so a pointer in the new tree cannot be satisfied by a
    // component of the old one.
    original->Free();
    // The log is later compared as a whole, so it may hold only what the read below adds.
    LoadLog().clear();

    TComponent* read = ReadComponentFromText(text, nullptr, nullptr);
    auto* root = dynamic_cast<TTestRoot*>(read);
    ASSERT_NE(root, nullptr);
    // Equal text covers each value that is streamed, but a reference is streamed only as a name.
    // The pointer checks below prove that the names were resolved to the components of this new
    // tree.
    EXPECT_EQ(WriteComponentToText(root), text);

    auto* band1 = dynamic_cast<TTestBand*>(root->FindComponent(u"Band1"));
    auto* band2 = dynamic_cast<TTestBand*>(root->FindComponent(u"Band2"));
    auto* panel = dynamic_cast<TTestControl*>(root->FindComponent(u"Panel1"));
    auto* control = dynamic_cast<TTestControl*>(root->FindComponent(u"Ctl1"));
    ASSERT_TRUE(band1 && band2 && panel && control);
    EXPECT_EQ(root->MainBand(), band2);
    EXPECT_EQ(band1->Next(), band2);  // a forward reference
    EXPECT_EQ(band2->Next(), band1);
    EXPECT_EQ(band1->Caption, u"It's\r\nhere");
    // Text() ends each line with CR LF, the last one included, so two lines give two breaks.
    EXPECT_EQ(band1->Lines->Text(), u"one\r\ntwo\r\n");
    EXPECT_EQ(band1->Font->Name, u"Courier");
    // Band2's text has no Font line, so this is the default from the constructor and shows that
    // Band1's font did not spill over.
    EXPECT_EQ(band2->Font->Name, u"Arial");
    EXPECT_EQ(band1->Columns->Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(band1->Columns->Items(1))->Width, 80);
    EXPECT_EQ(band1->Order, 3);
    EXPECT_EQ(root->Blob, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(control->Parent(), panel);
    EXPECT_EQ(control->Owner(), root);

    // Calling the event proves that the name in the text was bound to code, and the counter proves
    // that the code ran on the root just read.
    bool printIt = false;
    band1->OnPrintWhen(band1, printIt);
    EXPECT_TRUE(printIt);
    EXPECT_EQ(root->PrintWhenCalls, 1);

    // Loaded ran after the references were fixed, root first; csLoading is gone afterwards.
    std::vector<String> expected = {u"Root1:Band2", u"Band1:Band2+loading", u"Band2:Band1+loading"};
    // Each entry holds a component's name and the name of the component it refers to. Had Loaded
    // run before the references were resolved, Band1 could not have reported Band2, which comes
    // after it in the text. The controls add no entry.
    EXPECT_EQ(LoadLog(), expected);
    for (TComponent* c : {static_cast<TComponent*>(root), static_cast<TComponent*>(band1)}) {
        EXPECT_FALSE(c->ComponentState().Contains(csLoading));
        EXPECT_FALSE(c->ComponentState().Contains(csReading));
        EXPECT_FALSE(c->ComponentState().Contains(csFixups));
    }
    root->Free();
}

TEST_F(FormFileTest, StreamVariantsUseUtf8)
{
    TTestRoot* original = MakeTree();
    auto* band1 = static_cast<TTestBand*>(original->FindComponent(u"Band1"));
    // In UTF-8 the ö and the ß take two bytes each and the € three, so a stream that stored one
    // byte per character could not bring this caption back.
    band1->Caption = u"Größe €";
    TMemoryStream stream;
    WriteComponentToStream(stream, original);
    original->Free();

    // Writing leaves the position behind the last byte, and without the rewind the reader would
    // start at the end of the data.
    stream.SetPosition(0);
    TComponent* root = ReadComponentFromStream(stream, nullptr, nullptr);
    EXPECT_EQ(static_cast<TTestBand*>(root->FindComponent(u"Band1"))->Caption, u"Größe €");
    root->Free();
}

TEST_F(FormFileTest, ReadsAHandWrittenForm)
{
    // Gathers spellings that ExpectedTree does not contain: CR LF line ends, a hexadecimal number,
    // an enumeration value in capitals, an exponent, a string continued with +, and empty sets,
    // lists and collections.
    const char16_t* form =
        u"object Report: TTestRoot\r\n"
        u"  Tag = $10\r\n"
        u"  object Header: TTestBand\r\n"
        u"    Height = -20\r\n"
        u"    Kind = BKHEADER\r\n"
        u"    Options = []\r\n"
        u"    Ratio = 2.5E-1\r\n"
        u"    Caption = 'Sales'#9'by region, ' +\r\n"
        u"      'all #years'#$263A\r\n"
        u"    Lines.Strings = ()\r\n"
        u"    Font.Color = 255\r\n"
        u"    Font.Size = 12\r\n"
        u"    Columns = <>\r\n"
        u"    AutoSize = True\r\n"
        u"    Next = Detail\r\n"
        u"    object Inner: TTestBand\r\n"
        u"    end\r\n"
        u"  end\r\n"
        u"  object Detail: TTestBand\r\n"
        u"    Next = nil\r\n"
        u"    OnPrintWhen = Band1PrintWhen\r\n"
        u"  end\r\n"
        u"end\r\n";
    TComponent* read = ReadComponentFromText(form, nullptr, nullptr);
    auto* root = static_cast<TTestRoot*>(read);
    auto* header = static_cast<TTestBand*>(root->FindComponent(u"Header"));
    auto* detail = static_cast<TTestBand*>(root->FindComponent(u"Detail"));
    ASSERT_TRUE(header && detail);
    EXPECT_EQ(root->Name(), u"Report");
    // $10 is hexadecimal, hence 16.
    EXPECT_EQ(root->Tag(), 16);
    EXPECT_EQ(header->Height, -20);
    EXPECT_EQ(header->Kind, bkHeader);
    EXPECT_TRUE(header->Options.Empty());
    // 2.5E-1 is 0.25, which a binary floating-point number holds exactly, so comparing with == is
    // sound.
    EXPECT_EQ(header->Ratio, 0.25);
    // #9 is a tab, the + joins the part on the next line, the # inside the quotes is an ordinary
    // character, and #$263A gives the code in hexadecimal.
    EXPECT_EQ(header->Caption, u"Sales\tby region, all #years\u263A");
    EXPECT_EQ(header->Font->Color, 255);
    EXPECT_EQ(header->Font->Size, 12);
    // Header names Detail before Detail's object line has been read, so the reference can be set
    // only later.
    EXPECT_EQ(header->Next(), detail);
    // The root is not designing, so the method name in the text had to be found on the root and
    // bound.
    EXPECT_TRUE(detail->OnPrintWhen);
    // A component inside another is owned by the root unless its container says otherwise.
    EXPECT_EQ(root->FindComponent(u"Inner")->Owner(), root);
    root->Free();
}

TEST_F(FormFileTest, ReadsIntoAnExistingRootAndItsInheritedComponents)
{
    auto* root = new TTestRoot(nullptr);
    root->SetName(u"Form1");
    auto* inherited = new TTestBand(root);
    inherited->SetName(u"Band1");
    // The ancestor mark is what makes the writer put "inherited" instead of "object" in front of
    // this band further down.
    inherited->SetAncestor(true);

    // Given an existing root, the reader fills it instead of creating one. An "inherited" line
    // looks for a component that is already there, and fails if there is none, as the "ancestor
    // missing" case shows; an "object" line creates one.
    ReadComponentFromText(u"inherited Form1: TTestRoot\n"
                          u"  inherited Band1: TTestBand\n"
                          u"    Height = 99\n"
                          u"  end\n"
                          u"  object Band2: TTestBand\n"
                          u"    Next = Band1\n"
                          u"  end\n"
                          u"end\n",
                          root, nullptr);
    // Two and not three: Band1 was reused and only Band2 is new.
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(inherited->Height, 99);
    EXPECT_EQ(static_cast<TTestBand*>(root->FindComponent(u"Band2"))->Next(), inherited);
    EXPECT_NE(WriteComponentToText(root).find(u"  inherited Band1: TTestBand\n"), String::npos);

    // A later fault frees what this read made, and only that.
    EXPECT_THROW(ReadComponentFromText(u"object Form1: TTestRoot\n"
                                       u"  object Band3: TTestBand\n"
                                       u"  end\n"
                                       u"  object Band4: TTestBand\n"
                                       u"    Height = x\n"
                                       u"  end\n"
                                       u"end\n",
                                       root, nullptr),
                 EReadError);
    // Band3 was complete and Band4 half read when the fault came. Both are gone, the two earlier
    // bands remain, and the loading state is cleared although the read ended in an exception.
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_FALSE(root->IsLoading());
    root->Free();
}

TEST_F(FormFileTest, DesigningRootKeepsMethodNamesWithoutCode)
{
    auto* root = new TTestRoot(nullptr);
    // Must come before the read: on a root that is not designing, the unknown method name below
    // would raise "Method ... not found", as it does in MalformedForms.
    root->SetDesigning(true);
    auto* band = new TTestBand(root);
    band->AllowDelete = false;  // refuses deletion while designing, but not as part of a failed read
    band->SetName(u"Old");
    const char16_t* form =
        u"object Form1: TTestRoot\n"
        u"  object Band1: TTestBand\n"
        u"    OnPrintWhen = NotWrittenYet\n"
        u"  end\n"
        u"end\n";
    ReadComponentFromText(form, root, nullptr);
    auto* read = static_cast<TTestBand*>(root->FindComponent(u"Band1"));
    // The event tests false because it has no code, yet it keeps the name, so saving the form
    // again does not lose a handler that has still to be written.
    EXPECT_FALSE(read->OnPrintWhen);
    EXPECT_EQ(read->OnPrintWhen.MethodName(), u"NotWrittenYet");
    EXPECT_NE(WriteComponentToText(root).find(u"OnPrintWhen = NotWrittenYet"), String::npos);

    // A designing band that refuses deletion is still thrown away with a failed read.
    EXPECT_THROW(ReadComponentFromText(u"object Form1: TTestRoot\n  object Band9: TTestBand\n    AllowDelete = 1\n"
                                       u"  end\nend\n",
                                       root, nullptr),
                 EReadError);
    EXPECT_EQ(root->FindComponent(u"Band9"), nullptr);
    // The bands are still designing, and one with AllowDelete false would refuse to go, so both
    // are released before the root is freed.
    band->AllowDelete = true;
    read->AllowDelete = true;
    root->Free();
}

struct MalformedCase {
    // Becomes part of the test's name, so it must stay unique after characters other than letters
    // and digits have turned into underscores.
    const char* Title;
    const char16_t* Form;
    // The whole message, compared exactly, with the line at its end.
    const char16_t* Message;
};

// gtest finds this through the argument's namespace. Without it a failing case would be printed as
// the raw bytes of its three pointers.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.Title;
}

const MalformedCase MalformedForms[] = {
    {"unknown root class", u"object Root1: TNope\nend\n", u"Class TNope not found on line 1"},
    {"unknown child class", u"object Root1: TTestRoot\n  object B: TNope\n  end\nend\n", u"Class TNope not found on line 2"},
    {"not a component class", u"object Root1: TTestFont\nend\n", u"Class TTestFont is not a component class on line 1"},
    {"unknown property", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Hieght = 3\n  end\nend\n",
     u"Error reading Band1.Hieght: Property Hieght does not exist on line 3"},
    {"unknown nested property", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Font.Style = 3\n  end\nend\n",
     u"Error reading Band1.Font.Style: Property Style does not exist on line 3"},
    {"string for an integer", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Height = 'x'\n  end\nend\n",
     u"Error reading Band1.Height: Integer expected on line 3"},
    {"integer out of range", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Small = 70000\n  end\nend\n",
     u"Error reading Band1.Small: Integer value out of range on line 3"},
    {"number too big", u"object Root1: TTestRoot\n  Tag = 99999999999999999999\nend\n", u"Number out of range on line 2"},
    {"unknown enumeration value", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Kind = bkMiddle\n  end\nend\n",
     u"Error reading Band1.Kind: Invalid property value bkMiddle on line 3"},
    {"unknown set element",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Options = [boStretch, boFly]\n  end\nend\n",
     u"Error reading Band1.Options: Invalid set element boFly on line 3"},
    {"unclosed set", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Options = [boStretch\n  end\nend\n",
     u"Error reading Band1.Options: ',' expected on line 4"},
    {"bad boolean", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Visible = Yes\n  end\nend\n",
     u"Error reading Band1.Visible: True or False expected on line 3"},
    {"missing equals", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Height 5\n  end\nend\n",
     u"'=' expected on line 3"},
    {"missing end", u"object Root1: TTestRoot\n  object Band1: TTestBand\n  end\n",
     u"Unexpected end of file: 'end' expected on line 4"},
    {"unbalanced end", u"object Root1: TTestRoot\nend\nend\n", u"Unbalanced 'end' on line 3"},
    {"text after the form", u"object Root1: TTestRoot\nend\nHeight = 3\n", u"Text after the end of the form on line 3"},
    {"no object", u"Height = 3\n", u"'object' expected on line 1"},
    {"empty text", u"", u"'object' expected on line 1"},
    {"unresolved reference", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Next = Band9\n  end\nend\n",
     u"Error reading Band1.Next: Unresolved reference to 'Band9' on line 3"},
    {"reference of the wrong class", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Next = Root1\n  end\nend\n",
     u"Error reading Band1.Next: Invalid property value Root1 (a TTestRoot is not a TTestBand) on line 3"},
    {"duplicate name",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n  end\n  object band1: TTestBand\n  end\nend\n",
     u"A component named band1 already exists on line 4"},
    {"unterminated string", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Caption = 'abc\n  end\nend\n",
     u"Unterminated string on line 3"},
    {"bad character value", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Caption = #70000\n  end\nend\n",
     u"Invalid character value on line 3"},
    {"bad binary", u"object Root1: TTestRoot\n  Blob = {12G4}\nend\n", u"Invalid binary value on line 2"},
    {"odd binary", u"object Root1: TTestRoot\n  Blob = {123}\nend\n", u"Invalid binary value on line 2"},
    {"unterminated binary", u"object Root1: TTestRoot\n  Blob = {1234\n", u"Unterminated binary value on line 3"},
    {"invalid character", u"object Root1: TTestRoot\n  Tag = @\nend\n", u"Invalid character $0040 on line 2"},
    {"method not found", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    OnPrintWhen = Nope\n  end\nend\n",
     u"Error reading Band1.OnPrintWhen: Method Nope not found on line 3"},
    {"method of another signature",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    OnPrintWhen = WrongSignature\n  end\nend\n",
     u"Error reading Band1.OnPrintWhen: Method WrongSignature does not match the event's parameters on line 3"},
    {"bad collection item",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Columns = <\n      item\n        Wide = 1\n      end>\n"
     u"  end\nend\n",
     u"Error reading Band1.Columns: Property Wide does not exist on line 5"},
    {"unclosed collection",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Columns = <\n      item\n      end\n  end\nend\n",
     u"Error reading Band1.Columns: 'item' or '>' expected on line 6"},
    {"number in a string list",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Lines.Strings = (\n      'a'\n      5)\n  end\nend\n",
     u"Error reading Band1.Lines.Strings: String expected on line 5"},
    {"unclosed list", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Lines.Strings = (\n      'a'\n",
     u"Error reading Band1.Lines.Strings: Unexpected end of file: ')' expected on line 5"},
    {"value for a nested object", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Font = 3\n  end\nend\n",
     u"Error reading Band1.Font: Invalid property value on line 3"},
    {"defined property of the wrong type",
     u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Order = 'x'\n  end\nend\n",
     u"Error reading Band1.Order: Integer expected on line 3"},
    {"ancestor missing", u"object Root1: TTestRoot\n  inherited Band7: TTestBand\n  end\nend\n",
     u"Ancestor for 'Band7' not found on line 2"},
    {"control in a band", u"object Root1: TTestRoot\n  object Band1: TTestBand\n    object C: TTestControl\n    end\n  end\nend\n",
     u"Error reading C: Operation aborted on line 3"},
};

// Deriving from FormFileTest gives each row the class registration and the check for leaked bands,
// which covers bands built before the fault.
class MalformedFormTest : public FormFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFormTest, FailsClearlyAndLeavesNothingBehind)
{
    const MalformedCase& c = GetParam();
    // Handed to the read so that a component left behind in it would show in its count after the
    // failure.
    auto* holder = new TTestRoot(nullptr);
    try {
        ReadComponentFromText(c.Form, nullptr, holder);
        // ADD_FAILURE does not return, unlike FAIL, so the count is still checked and holder still
        // freed when a form is wrongly accepted.
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(c.Message));
    }
    EXPECT_EQ(holder->ComponentCount(), 0);
    holder->Free();
}

INSTANTIATE_TEST_SUITE_P(Forms, MalformedFormTest, ::testing::ValuesIn(MalformedForms),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             // gtest allows only letters, digits and underscores in the name, so
                             // "unknown root class" becomes unknown_root_class.
                             std::string name;
                             // Each char is cast before std::isalnum, whose behaviour is undefined
                             // for negative values.
                             for (char ch : std::string(info.param.Title))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(FormFileTest, NestingIsBounded)
{
    String form = u"object Root1: TTestRoot\n";
    // Each band opens inside the one before it. The 200 matching ends and the root's own keep the
    // text well formed, which leaves the depth as its only fault.
    for (int i = 0; i < 200; ++i)
        form += u"object B" + IntToStr(i) + u": TTestBand\n";
    for (int i = 0; i < 200; ++i)
        form += u"end\n";
    form += u"end\n";
    try {
        ReadComponentFromText(form, nullptr, nullptr);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(u"Objects nested too deeply"), String::npos);
    }

    // Here the depth lies in a value instead of in objects. Order takes an integer, so 200 opening
    // parentheses must end in the ordinary type error.
    String lists = u"object Root1: TTestRoot\n  object Band1: TTestBand\n    Order = ";
    for (int i = 0; i < 200; ++i)
        lists += u"(";
    lists += u"\n  end\nend\n";
    try {
        ReadComponentFromText(lists, nullptr, nullptr);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(u"Integer expected"), String::npos);
    }
}

TEST_F(FormFileTest, LongStringsAreSplitAndReadBack)
{
    auto* root = new TTestRoot(nullptr);
    root->SetName(u"Root1");
    auto* band = new TTestBand(root);
    band->SetName(u"Band1");
    // Every seventh character, starting with the first, is a line feed and the rest are letters,
    // so the 300 characters mix quoted runs with character codes and have to be split across
    // lines.
    for (int i = 0; i < 300; ++i)
        band->Caption += static_cast<WideChar>(i % 7 == 0 ? u'\n' : u'a' + i % 26);
    String text = WriteComponentToText(root);
    // Steps from line feed to line feed, and relies on the written text ending with one so that
    // find succeeds for the last line too.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find(u'\n', start);
        // The line feed is not counted, so a line may have at most 99 characters.
        EXPECT_LT(end - start, 100u);
    }
    root->Free();
    TComponent* read = ReadComponentFromText(text, nullptr, nullptr);
    EXPECT_EQ(WriteComponentToText(read), text);
    read->Free();
}

}  // namespace
