// What the display's input relies on, checked without a display: the mouse
// on a scroll bar's track and thumb, the wheel, Tab through the tab stops,
// Space on a focused button, activation, timers and the application's loop.
#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timers.h"

class ScrollBarMouseTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Form = NewForm(500, 400);
        Box = new TScrollBox(Form);
        // Without a border the client area keeps the full 100 pixels of height, and the numbers in
        // the tests rest on that.
        Box->SetBorderStyle(bsNone);
        Box->SetParent(Form);
        Box->SetBounds(0, 0, 200, 100);
        auto* tall = new TPanel(Form);
        tall->SetParent(Box);
        // Ten times the height of the box, so the thumb is a tenth of the track. At 150 wide it
        // fits beside the vertical bar, and no horizontal bar appears.
        tall->SetBounds(0, 0, 150, 1000);
        // Presses on the bar must not get here; the tests tell bar from client by this count.
        Box->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ClientDowns; };
    }
    // A point on the vertical bar's track, from its top.
    LRESULT OnBar(UINT msg, int along) { return SendMouse(Box, msg, Box->ClientWidth() + 8, along); }

    TForm* Form = nullptr;
    TScrollBox* Box = nullptr;
    int ClientDowns = 0;
};

TEST_F(ScrollBarMouseTest, ATrackClickPagesAndTheThumbDragsWithoutReachingTheClient)
{
    TControlScrollBar* bar = Box->VertScrollBar();
    ASSERT_TRUE(bar->IsScrollBarVisible());
    // The thumb covers the first 10 pixels, so 90 lies below it and pages down by one client
    // height. The thumb then starts at 10, which puts the next press, at 1, above it and pages
    // back.
    OnBar(WM_LBUTTONDOWN, 90);
    OnBar(WM_LBUTTONUP, 90);
    EXPECT_EQ(bar->Position(), Box->ClientHeight());
    OnBar(WM_LBUTTONDOWN, 1);
    EXPECT_EQ(bar->Position(), 0);

    // The thumb is 10 pixels of a 100-pixel track here: grabbed at its middle and carried to the end.
    OnBar(WM_LBUTTONDOWN, 5);
    OnBar(WM_MOUSEMOVE, 50);
    EXPECT_EQ(bar->Position(), 0) << "the box does not track the thumb";
    // Well past the end of the 100-pixel track, so the position has to stop at the maximum; it is
    // taken over when the button is released.
    OnBar(WM_MOUSEMOVE, 200);
    OnBar(WM_LBUTTONUP, 200);
    EXPECT_EQ(bar->Position(), bar->MaxPosition());
    EXPECT_EQ(ClientDowns, 0);

    // A press in the client area does count, which shows that the zero above was not due to a dead
    // handler.
    SendMouse(Box, WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(ClientDowns, 1);
}

TEST_F(ScrollBarMouseTest, TheWheelScrollsThreeLinesANotchAndPassesOnWhenThereIsNothingToScroll)
{
    TControlScrollBar* bar = Box->VertScrollBar();
    bar->SetIncrement(10);
    // One notch towards the user is three lines of 10, so 0 becomes 30. The result 1 says that the
    // message was used.
    EXPECT_EQ(Box->Perform(WM_MOUSEWHEEL, MakeWParam(0, -WHEEL_DELTA)), 1);
    EXPECT_EQ(bar->Position(), 30);
    // Two notches back would be 60 from a position of 30, so the bar stops at 0.
    Box->Perform(WM_MOUSEWHEEL, MakeWParam(0, 2 * WHEEL_DELTA));
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(Box->Perform(WM_MOUSEHWHEEL, MakeWParam(0, WHEEL_DELTA)), 0) << "no horizontal bar";
}

TEST_F(ControlsTest, TabWalksTheTabStopsInOrderAndSpacePressesTheFocusedButton)
{
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetTabOrder(0);
    auto* hidden = new TEdit(form);
    hidden->SetParent(form);
    // Must be skipped by Tab; it never turns up among the visited controls.
    hidden->SetVisible(false);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* yes = new TButton(form);
    yes->SetParent(panel);
    yes->SetModalResult(mrYes);
    auto* no = new TButton(form);
    no->SetParent(panel);
    no->SetModalResult(mrNo);
    form->Show();
    edit->SetFocus();

    std::vector<TWinControl*> visited;
    for (int i = 0; i < 4; ++i) {
        // The focus is asked for anew each time, since every Tab moves it. From the edit the walk
        // enters the panel, then wraps: yes, no, edit, yes.
        SendKey(FocusedControl(), VK_TAB);
        visited.push_back(FocusedControl());
    }
    EXPECT_EQ(visited, (std::vector<TWinControl*>{yes, no, edit, yes}));
    SendKey(FocusedControl(), VK_TAB, TShiftState{ssShift});
    EXPECT_EQ(FocusedControl(), edit);

    no->SetFocus();
    SendKey(no, VK_SPACE, {}, u' ');
    // The form is not modal, but the button still leaves its result on it, and that shows which
    // button was pressed.
    EXPECT_EQ(form->ModalResult(), mrNo);
}

TEST_F(ControlsTest, ActivationFocusesTheActiveControl)
{
    TForm* form = NewForm();
    auto* first = new TEdit(form);
    first->SetParent(form);
    auto* second = new TEdit(form);
    second->SetParent(form);
    int activated = 0;
    form->OnActivate = [&](TObject*) { ++activated; };
    // The second edit is chosen because the first might get the focus by default.
    form->SetActiveControl(second);
    form->Show();
    form->Perform(CM_ACTIVATE);
    EXPECT_EQ(FocusedControl(), second);
    // Show and the message together must run OnActivate once, not once each.
    EXPECT_EQ(activated, 1);
}

TEST_F(ControlsTest, TimersPostTheirIdUntilKilledAndRunEndsWhenNothingCanArrive)
{
    std::vector<WPARAM> ticks;
    struct TTicking : TForm {
        using TForm::TForm;
        // A local class cannot reach the test's variables, so the list comes in by pointer and
        // must be set before the first tick.
        std::vector<WPARAM>* Ticks = nullptr;
        void Dispatch(TMessage& message) override
        {
            if (message.Msg == WM_TIMER) {
                Ticks->push_back(message.WParam);
                // Without this the timer would repeat for ever and Run would not return.
                if (Ticks->size() == 3)
                    KillTimer(Handle(), message.WParam);
                return;
            }
            TForm::Dispatch(message);
        }
    };
    auto* ticking = new TTicking(Application());
    ticking->Ticks = &ticks;
    // The return value is the timer's own id, and the same id comes back in WParam at each tick.
    EXPECT_EQ(SetTimer(ticking->Handle(), 7, 10), 7u);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x1), 1, 10), 0u) << "no such window";
    EXPECT_GE(MillisecondsToNextTimer(), 0);
    // Headless, the loop only waits while a timer runs; the third tick kills it and the loop ends.
    Application()->Run();
    EXPECT_EQ(ticks, (std::vector<WPARAM>{7, 7, 7}));
    // -1 means that no timer is left, as against 0 or more while one is running.
    EXPECT_EQ(MillisecondsToNextTimer(), -1);
    EXPECT_FALSE(CurrentDisplay().Interactive());
}
