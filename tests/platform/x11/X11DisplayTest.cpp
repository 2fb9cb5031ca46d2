// Forms as real windows under Xvfb: the window shows what the headless back
// end paints, the display's clicks and keys reach the right controls, modal
// loops wait for the person and end on the window manager's close, the
// clipboard travels through another X client, and X errors are survived.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/controls/Application.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PopupList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timers.h"
#include "platform/controls/WindowTable.h"
#include "platform/controls/X11Display.h"
#include "platform/controls/X11Keys.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/platform/x11/X11TestSupport.h"

using namespace x11test;

namespace {

// Turns the display's events into messages until the answer is there.
bool Settle(const std::function<bool()>& done)
{
    // The condition is asked before each step and once after the last, so one that already holds
    // costs no wait. A condition that stays false runs through the whole 400 steps.
    return WaitUntil(done, [] {
        X11Sync();
        if (!CurrentDisplay().WaitForEvents(20))
            X11Sync();
    });
}

// Hands a modal form's turn to the test once its window is up and focused;
// message boxes are the display's own.
class TPersonAnswers : public TAnswerProvider {
public:
    // Runs while ShowModal or MessageBox is still on the stack, so a test must set it before
    // making that call.
    std::function<void(TCustomForm*)> OnShown;
    int MessageBox(const String& text, const String& caption, UINT flags) override
    {
        // The display puts the box up as a window, and its turn then comes back through ModalForm,
        // which is how OnShown gets to press its keys.
        return CurrentDisplay().UserAnswers()->MessageBox(text, caption, flags);
    }
    void ModalForm(TCustomForm* form) override
    {
        // Keys sent before the window has the focus would go elsewhere, so OnShown is held back
        // until then and not called at all if the window never gets ready.
        if (!Settle([form] { return X11WindowReady(form); }))
            return;
        if (OnShown)
            OnShown(form);
    }
};

class X11DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a server the tests are skipped, with its reason, before anything touches the
        // display.
        if (SharedServer().Name().empty())
            GTEST_SKIP() << SharedServer().Reason();
        SelectDisplay(TDisplayChoice::X11, Utf8ToString(SharedServer().Name()));
        Person = std::make_unique<TPerson>(SharedServer().Name());
        ASSERT_TRUE(Person->Connected());
        Application()->SetAnswerProvider(&Answers);
        // The application object outlives each test, so exceptions shown in an earlier one are
        // cleared here.
        Application()->ClearShownExceptions();
    }
    void TearDown() override
    {
        // Forms go first, while their display is still selected. The provider is unhooked before
        // Answers dies with the fixture, and the display is switched back last. This also runs
        // after a skipped SetUp, when Person is still null.
        FreeApplicationComponents();
        Application()->SetAnswerProvider(nullptr);
        Person.reset();
        SelectDisplay(TDisplayChoice::Headless);
    }

    TForm* ShownForm(int width = 320, int height = 200)
    {
        // Owned by the application, so TearDown frees it and tests do not delete it.
        auto* form = new TForm(Application());
        form->SetBounds(60, 40, width, height);
        form->SetCaption(u"Kiv test");
        form->Show();
        // An EXPECT, as an ASSERT can't be used in a function that returns a value. The form comes
        // back even when the wait failed.
        EXPECT_TRUE(Settle([form] { return X11WindowReady(form); })) << "the window never came up";
        return form;
    }

    // The headless picture of the form, cut to what its window shows.
    static TPixels Headless(TForm* form)
    {
        // A copy of the screen's device, with only the size changed to the form's.
        GdiRasterDevice device = GdiGetScreen();
        device.Width = form->Width();
        device.Height = form->Height();
        HDC dc = GdiCreateImageDC(device);
        form->PaintTo(dc, 0, 0);
        const int b = form->FrameBorder();
        // PaintTo draws the frame and caption too, while the X window holds only what lies inside
        // them. So the cut starts one border in and one border plus the caption down, and loses a
        // border on each side.
        TPixels picture = FromSurface(GdiGetSurface(dc), b, b + form->CaptionHeight(), form->Width() - 2 * b,
                                       form->Height() - 2 * b - form->CaptionHeight());
        // FromSurface has copied the pixels, so the picture outlives the surface.
        DeleteDC(dc);
        return picture;
    }

    Window WindowOf(TForm* form) { return static_cast<Window>(X11WindowOf(form)); }

    std::unique_ptr<TPerson> Person;
    TPersonAnswers Answers;
};

TEST(X11Keys, SymbolsBecomeVirtualKeysAndCharacters)
{
    // A zero means no virtual key or no character. XK_a gives the key 'A' but the character 'a'.
    // Symbols from 0x01000000 up carry a code point in their low 24 bits: 0x010020AC is U+20AC,
    // while 0x01FFFFFF would be 0xFFFFFF, beyond the last code point 0x10FFFF, and so gives
    // nothing.
    struct TCase {
        KeySym Symbol;
        WORD Key;
        char32_t Char;
    } cases[] = {
        {XK_a, 'A', U'a'},         {XK_Z, 'Z', U'Z'},          {XK_7, '7', U'7'},         {XK_Return, VK_RETURN, U'\r'},
        {XK_KP_Enter, VK_RETURN, U'\r'}, {XK_Tab, VK_TAB, U'\t'}, {XK_BackSpace, VK_BACK, U'\b'}, {XK_Escape, VK_ESCAPE, 0x1B},
        {XK_Next, VK_NEXT, 0},     {XK_Prior, VK_PRIOR, 0},    {XK_KP_Home, VK_HOME, 0},  {XK_F5, VK_F1 + 4, 0},
        {XK_Shift_R, VK_SHIFT, 0}, {XK_KP_3, VK_NUMPAD0 + 3, U'3'}, {XK_comma, VK_OEM_COMMA, U','}, {XK_udiaeresis, 0, U'ü'},
        {0x010020AC, 0, 0x20AC},   {0x0101F600, 0, 0x1F600},  {0x01FFFFFF, 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(X11KeySymToVirtualKey(c.Symbol), c.Key) << std::hex << c.Symbol;
        EXPECT_EQ(X11KeySymToChar(c.Symbol), c.Char) << std::hex << c.Symbol;
    }
}

TEST_F(X11DisplayTest, AWindowShowsTheHeadlessPixelsAndFollowsChanges)
{
    TForm* form = ShownForm();
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 120, 60);
    panel->SetCaption(u"Panel");
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(150, 20, 100, 20);
    label->SetCaption(u"First");
    // Both pictures are taken anew on every try, as painting reaches the window some time after
    // the change. An ASSERT, since the changes below mean little unless the two agreed first.
    ASSERT_TRUE(Settle([&] { return CountDifferences(Person->Pixels(WindowOf(form)), Headless(form)) == 0; }));

    // A changed label, a moved panel (its old place must not linger) and a new size.
    label->SetCaption(u"Second text");
    panel->SetLeft(40);
    form->SetBounds(form->Left(), form->Top(), 360, 230);
    // Pictures of different size never count as equal, so this also waits for the window to take
    // its new size.
    EXPECT_TRUE(Settle([&] { return CountDifferences(Person->Pixels(WindowOf(form)), Headless(form)) == 0; }));
}

TEST_F(X11DisplayTest, ClicksAndDoubleClicksReachTheControlUnderThePointer)
{
    TForm* form = ShownForm();
    auto* box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(20, 30, 100, 50);
    int clicks = 0, doubles = 0;
    TPoint down{-1, -1};
    box->OnClick = [&](TObject*) { ++clicks; };
    box->OnDblClick = [&](TObject*) { ++doubles; };
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = TPoint{x, y}; };
    Application()->ProcessMessages();
    const TPoint origin = box->ClientToScreen(TPoint{0, 0});
    // From screen to window coordinates: the X window begins inside the border and below the
    // caption, so both are taken off along with the form's position.
    const int wx = origin.x - form->Left() - form->FrameBorder(), wy = origin.y - form->Top() - form->FrameBorder() - form->CaptionHeight();

    Person->Click(WindowOf(form), wx + 7, wy + 9);
    // The single click must have arrived before the pair is sent, so that the count is seen at
    // exactly one.
    ASSERT_TRUE(Settle([&] { return clicks == 1; }));
    // The handler gets coordinates relative to the box, so the offsets added to its origin come
    // back unchanged.
    EXPECT_EQ(down.x, 7);
    EXPECT_EQ(down.y, 9);

    Person->Click(WindowOf(form), wx + 30, wy + 20, 1, 2);
    EXPECT_TRUE(Settle([&] { return doubles == 1; }));
    // A click outside the box goes to the form.
    Person->Click(WindowOf(form), 300, 190);
    // Never true, so it runs out all its steps and gives a stray double click the time to show up.
    Settle([] { return false; });
    EXPECT_EQ(doubles, 1);
}

TEST_F(X11DisplayTest, KeysTypeIntoTheFocusedEditAndTabMovesOn)
{
    TForm* form = ShownForm();
    auto* first = new TEdit(form);
    first->SetParent(form);
    first->SetBounds(10, 10, 150, 24);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetBounds(10, 50, 150, 24);
    first->SetFocus();
    Person->Type("Hi");
    Person->Key(XK_exclam);
    // The 'H' and the '!' both need Shift, which Key() holds by itself. The text must be complete
    // before Tab takes the focus away.
    ASSERT_TRUE(Settle([&] { return first->Text() == u"Hi!"; })) << StringToUtf8(first->Text());
    Person->Key(XK_Tab);
    Person->Type("ok");
    ASSERT_TRUE(Settle([&] { return second->Text() == u"ok"; })) << StringToUtf8(second->Text());
    Person->Key(XK_BackSpace);
    EXPECT_TRUE(Settle([&] { return second->Text() == u"o"; }));
    // Neither the typing nor the backspace after Tab may have touched the first edit.
    EXPECT_EQ(first->Text(), u"Hi!");
}

struct TMessageBoxCase {
    const char* Name;
    std::vector<KeySym> Keys;
    int Answer;
};

// GoogleTest finds this by argument lookup and prints the name in place of the record's raw bytes.
void PrintTo(const TMessageBoxCase& c, std::ostream* os) { *os << c.Name; }

class X11MessageBoxTest : public X11DisplayTest, public ::testing::WithParamInterface<TMessageBoxCase> {};

TEST_P(X11MessageBoxTest, IsAnsweredBySyntheticKeys)
{
    // MessageBox returns only once it is answered, so the keys are pressed from inside its modal
    // loop.
    Answers.OnShown = [this](TCustomForm*) {
        for (KeySym key : GetParam().Keys)
            Person->Key(key);
    };
    EXPECT_EQ(Application()->MessageBox(u"Keep the pages?", u"Question", MB_YESNOCANCEL), GetParam().Answer);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. Of Yes, No and Cancel, Return takes the first, one Tab moves to the second, and
// Escape answers Cancel without any move.
INSTANTIATE_TEST_SUITE_P(Keys, X11MessageBoxTest,
                         ::testing::Values(TMessageBoxCase{"ReturnPressesTheFirstButton", {XK_Return}, IDYES},
                                           TMessageBoxCase{"TabAndSpacePressTheNext", {XK_Tab, XK_space}, IDNO},
                                           TMessageBoxCase{"EscapeCancels", {XK_Escape}, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(X11DisplayTest, TheWindowManagersCloseEndsAModalLoop)
{
    auto* form = new TForm(Application());
    form->SetBounds(80, 80, 300, 160);
    // This only asks the form to close, by a WM_DELETE_WINDOW message; the window itself is still
    // there when it arrives. ShowModal shows the form, so it is not shown beforehand.
    Answers.OnShown = [this, form](TCustomForm*) { Person->CloseFromWindowManager(WindowOf(form)); };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // The form is hidden, not freed, so it can still be asked.
    EXPECT_FALSE(form->Visible());
}

TEST_F(X11DisplayTest, AWindowDestroyedByAnotherClientEndsItsModalLoop)
{
    auto* form = new TForm(Application());
    form->SetBounds(80, 80, 300, 160);
    Answers.OnShown = [this, form](TCustomForm*) {
        // Here the window is gone without the form having been asked. XSync makes the server carry
        // this out before the callback returns to the modal loop.
        XDestroyWindow(Person->Connection(), WindowOf(form));
        XSync(Person->Connection(), False);
    };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // The program goes on with the display.
    TForm* next = ShownForm();
    EXPECT_NE(WindowOf(next), 0u);
}

TEST_F(X11DisplayTest, XErrorsAreCaughtAndTheProgramGoesOn)
{
    TForm* form = ShownForm();
    // The count runs on over the whole process, so only the difference is checked.
    const int before = X11ErrorCount();
    XMapWindow(static_cast<::Display*>(X11Connection()), 0x3FFFFF);
    // Requests are buffered and errors come back later, so the bad request has to make its round
    // trip before the count is read. Xlib's default handler would end the process at this error.
    X11Sync();
    EXPECT_EQ(X11ErrorCount(), before + 1);
    EXPECT_NE(X11LastError().find(u"BadWindow"), String::npos) << StringToUtf8(X11LastError());
    form->SetCaption(u"Still here");
    EXPECT_TRUE(Settle([&] { return X11WindowReady(form); }));
}

struct TClipboardCase {
    // Doubles as the suffix of the test's name.
    const char* Name;
    // UTF-8 bytes, as the other program reads and writes them.
    std::string Text;
};

void PrintTo(const TClipboardCase& c, std::ostream* os) { *os << c.Name; }

class X11ClipboardTest : public X11DisplayTest, public ::testing::WithParamInterface<TClipboardCase> {};

TEST_P(X11ClipboardTest, TextTravelsBothWaysThroughAnotherClient)
{
    if (!ProgramExists("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    const std::string text = GetParam().Text;
    // The owner of an X selection has to answer each request for it. This process is the owner
    // while xclip reads, so its events must be served during the run or the reader would get no
    // data.
    auto pump = [] {
        X11Sync();
        CurrentDisplay().WaitForEvents(10);
    };
    Clipboard()->SetAsText(Utf8ToString(text));
    const TProgramRun read = RunProgram({"xclip", "-selection", "clipboard", "-o"}, "", SharedServer().Name(), pump);
    ASSERT_EQ(read.ExitCode, 0);
    // The size is compared on its own so that a cut-off transfer shows by how much. The texts are
    // compared inside EXPECT_TRUE, which keeps megabytes out of the failure message.
    EXPECT_EQ(read.Out.size(), text.size());
    EXPECT_TRUE(read.Out == text);

    // The prefix makes this differ from the text set above, so a stale copy of our own can't pass
    // for the new one.
    const std::string outside = "from outside: " + text;
    const TProgramRun write = RunProgram({"xclip", "-selection", "clipboard", "-i"}, outside, SharedServer().Name(), pump);
    ASSERT_EQ(write.ExitCode, 0);
    // xclip keeps serving in the background once its own process has returned.
    ASSERT_TRUE(Settle([] { return CurrentDisplay().ClipboardIsForeign(); }));
    EXPECT_TRUE(StringToUtf8(Clipboard()->AsText()) == outside);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    // Setting it again takes it back.
    Clipboard()->SetAsText(u"ours");
    // Asked without waiting: the display must know at once that it owns the clipboard again.
    EXPECT_FALSE(CurrentDisplay().ClipboardIsForeign());
    EXPECT_EQ(Clipboard()->AsText(), u"ours");
}

// The literal is split before the 'e' because a hex escape takes in all hex digits that follow,
// and \x9Fe would be one escape. The second text is 3,145,728 bytes long.
INSTANTIATE_TEST_SUITE_P(Texts, X11ClipboardTest,
                         ::testing::Values(TClipboardCase{"Short", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 kiv"},
                                           TClipboardCase{"LargerThanOneRequest", std::string(3 * 1024 * 1024, 'k')}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(X11DisplayTest, TheWheelScrollsTheScrollBoxUnderThePointer)
{
    TForm* form = ShownForm(320, 240);
    auto* box = new TScrollBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 200, 150);
    auto* tall = new TPanel(form);
    tall->SetParent(box);
    // At 1000 pixels in a box 150 high there is enough to scroll for a whole notch.
    tall->SetBounds(0, 0, 150, 1000);
    Application()->ProcessMessages();
    const TPoint origin = box->ClientToScreen(TPoint{20, 20});
    // A wheel turn goes to whatever lies under the pointer, so the pointer is moved first, to
    // 20,20 inside the box.
    Person->MoveTo(WindowOf(form), origin.x - form->Left() - form->FrameBorder(),
                   origin.y - form->Top() - form->FrameBorder() - form->CaptionHeight());
    // X reports the wheel as buttons; button 5 is one notch down, and a notch is a press with its
    // release.
    Person->Press(5, true);
    Person->Press(5, false);
    ASSERT_TRUE(Settle([&] { return box->VertScrollBar()->Position() > 0; }));
    // One notch moves three increments, and the release must not scroll a second time.
    EXPECT_EQ(box->VertScrollBar()->Position(), 3 * box->VertScrollBar()->Increment());
}

// A main form that goes on its timer's third tick.
class TTickingForm : public TForm {
public:
    using TForm::TForm;
    int Ticks = 0;
    // Timer messages stop here and are not passed to the base; all others are.
    void Dispatch(TMessage& message) override
    {
        if (message.Msg == WM_TIMER) {
            // Compared with ==, so a further tick that still arrives does not release the form
            // twice.
            if (++Ticks == 3)
                Release();
            return;
        }
        TForm::Dispatch(message);
    }
};

TEST_F(X11DisplayTest, TheApplicationLoopWaitsOnTheDisplayAndItsTimersUntilTheMainFormIsGone)
{
    TTickingForm* form = nullptr;
    // Fills in the pointer and makes this the main form, whose end is what ends Run below.
    Application()->CreateForm(form);
    form->SetBounds(50, 50, 200, 120);
    int ticks = 0;
    // The count is copied out while the form still exists; after Run the pointer must not be used.
    form->OnDestroy = [&](TObject*) { ticks = form->Ticks; };
    // A tick every 20 milliseconds under the id 1, which SetTimer gives back on success.
    ASSERT_EQ(SetTimer(form->Handle(), 1, 20), 1u);
    Application()->Run();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    // The loop ended because its main form went, not because the application was told to
    // terminate.
    EXPECT_FALSE(Application()->Terminated());
}

// A list counts only when it is visible and its X window is ready for clicks. Null therefore also
// means "not up yet", so callers ask again through Settle.
TPopupList* ShownPopup()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* list = dynamic_cast<TPopupList*>(Screen()->Forms(i)); list && list->Visible() && X11WindowReady(list))
            return list;
    return nullptr;
}

TEST_F(X11DisplayTest, AComboBoxDropsDownItsListForAClickAndFoldsItAwayForAClickElsewhere)
{
    TForm* form = ShownForm();
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(20, 20, 120, 23);
    combo->SetStyle(csDropDownList);
    for (const char16_t* item : {u"One", u"Two", u"Three"})
        combo->Items()->Add(item);
    // Set before OnChange is attached, so this choice is not among the counted changes.
    combo->SetItemIndex(0);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    Application()->ProcessMessages();
    const TPoint at = combo->ClientToScreen(TPoint{10, 10});
    const int wx = at.x - form->Left() - form->FrameBorder(), wy = at.y - form->Top() - form->FrameBorder() - form->CaptionHeight();

    Person->Click(WindowOf(form), wx, wy);
    TPopupList* list = nullptr;
    // The condition also keeps the pointer it finds, for the checks that follow.
    ASSERT_TRUE(Settle([&] { return (list = ShownPopup()) != nullptr; }));
    // Both are screen coordinates: the list opens right at the combo's lower edge.
    EXPECT_EQ(list->Top(), combo->ClientToScreen(TPoint{0, combo->Height()}).y);
    EXPECT_EQ(list->HotIndex(), 0);
    // The third row of the list.
    int y = 0;
    // Goes down pixel by pixel to the first one that belongs to index 2, so the test needs no row
    // height. The click then lands two pixels inside that row.
    while (list->ItemAt(y) != 2)
        ++y;
    Person->Click(static_cast<Window>(X11WindowOf(list)), 10, y + 2);
    ASSERT_TRUE(Settle([&] { return combo->ItemIndex() == 2; }));
    // The click on the list counts as one change, although it both selects and closes.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Settle([] { return ShownPopup() == nullptr; }));
    EXPECT_FALSE(combo->DroppedDown());

    Person->Click(WindowOf(form), wx, wy);
    ASSERT_TRUE(Settle([] { return ShownPopup() != nullptr; }));
    // The combo covers 20 to 140 across and 20 to 43 down, so this point is in the form but well
    // away from it.
    Person->Click(WindowOf(form), 250, 150);
    EXPECT_TRUE(Settle([&] { return ShownPopup() == nullptr && !combo->DroppedDown(); }));
    // Folding the list away by a click elsewhere keeps the earlier choice.
    EXPECT_EQ(combo->ItemIndex(), 2);
}

TEST_F(X11DisplayTest, TheMenuBarOpensItsItemsAndKeysChooseOne)
{
    TForm* form = ShownForm();
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption(u"&File");
    menu->Items()->Add(file);
    int opened = 0, exited = 0;
    for (const char16_t* caption : {u"&Open", u"-", u"E&xit"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        file->Add(item);
    }
    file->Items(0)->OnClick = [&](TObject*) { ++opened; };
    file->Items(2)->OnClick = [&](TObject*) { ++exited; };
    form->SetMenu(menu);
    // The menu bar has to be on the window before it can be clicked.
    ASSERT_TRUE(Settle([&] { return CountDifferences(Person->Pixels(WindowOf(form)), Headless(form)) == 0; }))
        << CountDifferences(Person->Pixels(WindowOf(form)), Headless(form)) << " pixels differ";

    // The caption "File" sits at the left of the bar, at the top of the window.
    Person->Click(WindowOf(form), 12, 10);
    ASSERT_TRUE(Settle([] { return ShownPopup() != nullptr; }));
    // The first Down lands on Open and the second passes over the line to Exit. If the line took a
    // step, Return would fall on it and neither counter would move.
    Person->Key(XK_Down);
    Person->Key(XK_Down);
    Person->Key(XK_Return);
    ASSERT_TRUE(Settle([&] { return exited == 1; })) << "the line between the items is skipped";
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Settle([] { return ShownPopup() == nullptr; }));
}

}  // namespace
