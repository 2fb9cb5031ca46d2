// Messages: dispatch by number with inherited handling, sent against posted
// order, messages for destroyed windows, components named by number.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/ExtCtrls.h"

namespace {

constexpr UINT UM_FIRST = WM_USER + 3;
constexpr UINT UM_POSTED = WM_USER + 4;
// Also serves the other tests as a plain numbered entry in the log, posted as well as sent.
constexpr UINT UM_SENT = WM_USER + 5;

// Set by the fixture for the length of one test. A recorder that gets one of the UM_ messages
// while this is null would crash.
std::vector<std::string>* GLog = nullptr;

// Writes down the order in which messages reach it, and leaves everything it does not know to
// TPanel.
class TRecorder : public TPanel {
public:
    using TPanel::TPanel;
    int Resizes = 0;
    int Unhandled = 0;

    void Dispatch(TMessage& message) override
    {
        switch (message.Msg) {
        case UM_FIRST:
            GLog->push_back("first begins");
            PostMessage(Handle(), UM_POSTED, 0, 0);
            // Sending calls Dispatch again from inside this handler, so "sent 7" lands before
            // "first ends", while the message posted a line earlier waits for the queue.
            SendMessage(Handle(), UM_SENT, 7, 0);
            GLog->push_back("first ends");
            return;
        case UM_POSTED:
            GLog->push_back("posted");
            return;
        case UM_SENT:
            GLog->push_back("sent " + std::to_string(message.WParam));
            message.Result = 42;
            return;
        case WM_SIZE:
            ++Resizes;
            TPanel::Dispatch(message);  // the inherited handling lays the children out
            return;
        default:
            TPanel::Dispatch(message);
        }
    }
    // Where a message ends up when no Dispatch on the way handled it. It sets no result, so the
    // sender gets 0.
    void DefaultHandler(TMessage& message) override
    {
        if (message.Msg == WM_USER + 99)
            ++Unhandled;
    }
};

}  // namespace

class MessagesTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        GLog = &Log;
    }
    void TearDown() override
    {
        // The base class frees the forms first, so that a recorder handling messages as it goes
        // still has its log. Only then is the pointer cleared.
        ControlsTest::TearDown();
        GLog = nullptr;
    }
    std::vector<std::string> Log;
};

TEST_F(MessagesTest, APostedMessageRunsAfterTheCurrentHandlerAndASentOneAtOnce)
{
    TForm* form = NewForm();
    TRecorder* recorder = new TRecorder(form);
    recorder->SetParent(form);
    PostMessage(recorder->Handle(), UM_FIRST, 0, 0);
    EXPECT_TRUE(Log.empty());
    Application()->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"first begins", "sent 7", "first ends", "posted"}));
    // SendMessage hands back the Result that the handler set, with no queue involved.
    EXPECT_EQ(SendMessage(recorder->Handle(), UM_SENT, 1, 0), 42);
}

TEST_F(MessagesTest, PostedMessagesRunInTheOrderPosted)
{
    TForm* form = NewForm();
    TRecorder* a = new TRecorder(form);
    a->SetParent(form);
    TRecorder* b = new TRecorder(form);
    b->SetParent(form);
    // The posts alternate between two windows to show that they share one queue instead of each
    // having its own.
    PostMessage(a->Handle(), UM_SENT, 1, 0);
    PostMessage(b->Handle(), UM_SENT, 2, 0);
    PostMessage(a->Handle(), UM_SENT, 3, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"sent 1", "sent 2", "sent 3"}));
}

TEST_F(MessagesTest, MessagesForADestroyedWindowAreDropped)
{
    TForm* form = NewForm();
    TRecorder* gone = new TRecorder(form);
    gone->SetParent(form);
    // Kept aside, because the control cannot be asked for it after Free.
    HWND handle = gone->Handle();
    PostMessage(handle, UM_SENT, 1, 0);
    gone->Free();
    Application()->ProcessMessages();
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(IsWindow(handle));
    // Posting to a dead window reports failure, while sending to one just returns 0; neither
    // throws.
    EXPECT_EQ(PostMessage(handle, UM_SENT, 2, 0), FALSE);
    EXPECT_EQ(SendMessage(handle, UM_SENT, 3, 0), 0);

    // Numbers are not handed out again, so a newcomer never gets an old message.
    TRecorder* next = new TRecorder(form);
    next->SetParent(form);
    EXPECT_NE(next->Handle(), handle);
}

TEST_F(MessagesTest, AHandleIsMadeOnDemandAndGoesWhenTheControlLeavesItsParent)
{
    TForm* form = NewForm();
    TRecorder* r = new TRecorder(form);
    r->SetParent(form);
    // Having a parent is not enough to make a window; the first call of Handle does that.
    EXPECT_FALSE(r->HandleAllocated());
    HWND first = r->Handle();
    PostMessage(first, UM_SENT, 1, 0);
    // Leaving the parent destroys the window though the control lives on, and the message waiting
    // for it is dropped as if the control had been freed.
    r->SetParent(nullptr);
    EXPECT_FALSE(r->HandleAllocated());
    Application()->ProcessMessages();
    EXPECT_TRUE(Log.empty());
    r->Free();
}

TEST_F(MessagesTest, AHandlerCanPassAMessageToItsInheritedHandling)
{
    TForm* form = NewForm();
    TRecorder* r = new TRecorder(form);
    r->SetParent(form);
    // Without a bevel the child can fill the whole client area, so its bounds can be compared with
    // the plain size.
    r->SetBevelOuter(bvNone);
    TPanel* child = new TPanel(form);
    child->SetAlign(alClient);
    child->SetParent(r);
    // The window has to exist before the resize, so that WM_SIZE has somewhere to go.
    r->HandleNeeded();
    r->SetBounds(0, 0, 150, 60);
    EXPECT_GE(r->Resizes, 1);
    EXPECT_EQ(child->BoundsRect(), Rect(0, 0, 150, 60));
    // Passes through both Dispatch methods to DefaultHandler, since neither knows the number.
    EXPECT_EQ(r->Perform(WM_USER + 99), 0);
    EXPECT_EQ(r->Unhandled, 1);
}

TEST_F(MessagesTest, AnExceptionInAPostedMessageIsReportedAndTheQueueGoesOn)
{
    // Fails in two ways: UM_FIRST raises an ordinary error and UM_POSTED a silent abort. Both must
    // leave the queue running for the message behind them.
    class TThrower : public TPanel {
    public:
        using TPanel::TPanel;
        void Dispatch(TMessage& message) override
        {
            if (message.Msg == UM_FIRST)
                throw EConvertError(u"'x' is not a valid integer value");
            if (message.Msg == UM_POSTED)
                Abort();
            TPanel::Dispatch(message);
        }
    };
    TForm* form = NewForm();
    TThrower* thrower = new TThrower(form);
    thrower->SetParent(form);
    TRecorder* after = new TRecorder(form);
    after->SetParent(form);
    std::vector<String> hooked;
    Application()->ExceptionHook = [&](const Exception& e) { hooked.push_back(e.Message()); };
    PostMessage(thrower->Handle(), UM_FIRST, 0, 0);
    PostMessage(thrower->Handle(), UM_POSTED, 0, 0);
    PostMessage(after->Handle(), UM_SENT, 5, 0);
    Application()->ProcessMessages();
    // The hook refers to a local list and the application outlives the test, so it must not stay
    // set.
    Application()->ExceptionHook = nullptr;
    EXPECT_EQ(Log, (std::vector<std::string>{"sent 5"}));
    // The silent abort is not reported.
    ASSERT_EQ(hooked.size(), 1u);
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The text was raised without a full stop; one is added for display, while the hook gets the
    // exception itself.
    EXPECT_EQ(Application()->ShownExceptions()[0], u"'x' is not a valid integer value.");
    // The report goes through a message box, and so through the provider, once for the error and
    // not for the abort.
    ASSERT_EQ(Answers.MessageTexts.size(), 1u);
}

TEST_F(MessagesTest, AComponentNamedInAParameterIsFoundOnlyWhileItLives)
{
    TForm* form = NewForm();
    TPanel* panel = new TPanel(form);
    LPARAM number = ComponentToParam(panel);
    // Asking again gives the same number, so numbers can be compared like pointers.
    EXPECT_EQ(ComponentToParam(panel), number);
    EXPECT_EQ(ParamToComponentOf<TPanel>(number), panel);
    // A live component of the wrong class gives null, like one that is gone, so callers need only
    // one check.
    EXPECT_EQ(ParamToComponentOf<TForm>(number), nullptr);
    panel->Free();
    EXPECT_EQ(ParamToComponent(number), nullptr);
    EXPECT_EQ(ParamToComponent(123456789), nullptr);
}
