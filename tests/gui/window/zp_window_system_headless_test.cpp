/*
 * Drives the window system through its headless implementation, with injected input and a clock
 * that moves only when a test advances it. The fixture builds a ZpWindows around a
 * ZpWindowSystemHeadless, sends state files to a private folder and takes both down after each
 * test. Most tests make windows of recording boxes, inject events or post messages, pump the queue
 * on the test's own thread, and compare recorded events, rectangles, pixels or counters. Several
 * start worker threads to check what is deferred, posted or waited for between threads. The last
 * two tests build their own ZpWindows, since they need a style of their own.
 */
#include "gui/window/zp_window_system_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/zp_exception.h"
#include "core/zp_string_list.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/values/zp_value_enum.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_control_invalidator.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "support/zp_window_script.h"
#include "zp_window_test_controls.h"

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// A filled box that records its own handling.
class Box : public ZpFilledBox
{
public:
    using ZpFilledBox::ZpFilledBox;
    // The type is recorded before the event is handled, so seen also lists events that the control
    // ends up not taking. Tests clear seen just before the input they want to look at.
    int32_t OnEvent(const ZpSystemEvent& event) override
    {
        seen.push_back(event.type);
        return ZpControl::OnEvent(event);
    }
    void OnTimer() override { ++timerCalls; }
    bool OnDropFiles(const ZpStringList& paths) override
    {
        // Counted before the flag is looked at, so a box that was asked and refused still shows
        // the count. A dropped of 0 therefore means that the box was not asked at all.
        dropped += paths.GetCount();
        return HasFlag(kAcceptDropFiles);
    }
    std::vector<int32_t> seen;
    int32_t timerCalls = 0;
    int32_t dropped = 0;
};

using Recorder = ZpEventRecorder;

// Another thread inside a counted call of the window system for the holder's lifetime.
class CounterHolder
{
public:
    // The constructor returns only after the thread has entered the counter, so whatever the test
    // injects next surely meets a held counter. The stages run 0 (starting), 1 (inside), 2 (told
    // to leave).
    explicit CounterHolder(ZpWindowSystem* ws)
        : mThread([this, ws] {
            ZpMessageLoopGuard guard(ws->GetMessageLoopCounter());
            mStage = 1;
            while (mStage.load() != 2)
                std::this_thread::yield();
        })
    {
        while (mStage.load() != 1)
            std::this_thread::yield();
    }
    // Stage 2 ends the spinning and the guard leaves the counter as the thread function returns.
    // After the join the counter is no longer held by this thread, so a test can pump at once and
    // expect the deferred messages.
    ~CounterHolder()
    {
        mStage = 2;
        mThread.join();
    }

private:
    // Must stay declared before mThread: members are initialised in order of declaration, and the
    // thread starts to write mStage as soon as it is constructed.
    std::atomic<int> mStage{0};
    std::thread mThread;
};

class ZpWindowSystemHeadlessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The address of the fixture and a random number go into the name, so test processes
        // running side by side don't read or remove one another's state files.
        mFolder = std::filesystem::path(::testing::TempDir()) /
                  ("zp_winstate_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                   std::to_string(std::random_device{}()));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        ZpSetWindowStateFolder(ZpString::FromUTF8(mFolder.string()));
        // ws is handed to ZpWindows and not deleted anywhere in the fixture; it is usable only as
        // long as windows lives.
        ws = new ZpWindowSystemHeadless;
        ZpSetWindows(nullptr);
        windows = new ZpWindows(nullptr, ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(300);
    }
    void TearDown() override
    {
        // The windows go first, while the global ZpWindows and its window system are still there
        // for their destructors. Only then is the global pointer cleared and the object deleted.
        owned.clear();
        ZpSetWindows(nullptr);
        delete windows;
        ZpSetWindowStateFolder(ZpString());
        std::filesystem::remove_all(mFolder);
    }

    // Makes a top-level box that the fixture owns; the pointer stays good until TearDown clears
    // owned. Children that tests create with new are handed to their parent and are not put into
    // owned, which would give them two owners.
    Box* MakeWindow(const char* name, int32_t width, int32_t height, bool show = true)
    {
        auto window = std::make_unique<Box>(nullptr, S(name), ZpColor(10, 20, 30, 255));
        window->SetSize(width, height);
        // Switched off before CreateWindow, so that windows neither read nor write state files.
        // The tests about saved state switch it on again for their own windows.
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->CreateWindow(nullptr, true);
        if (show)
            window->ShowWindowTree();
        owned.push_back(std::move(window));
        return static_cast<Box*>(owned.back().get());
    }

    // Runs scripted steps whenever a waiting loop finds the queue empty.
    void Script(std::vector<std::function<void()>> steps)
    {
        mSteps.assign(steps.begin(), steps.end());
        ws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            auto step = mSteps.front();
            // The step leaves the queue before it runs, because it may itself open a modal loop.
            // That inner loop calls this same handler and has to find the following step, not the
            // one still running.
            mSteps.pop_front();
            step();
            return true;
        });
    }

    // A shown, active window with a 50 x 30 button at (10, 10) whose clicks go to recorder.
    Box* MakeButtonWindow(Box*& button, Recorder& recorder)
    {
        Box* window = MakeWindow("main", 200, 100);
        button = new Box(window, S("button"), ZpColor());
        button->SetPosition(10, 10);
        button->SetSize(50, 30);
        window->RelayoutWindow();
        button->GetClickEvent().Connect(&recorder, &Recorder::OnClick);
        ws->Activate(window);
        // Takes out what showing and activating the window has posted, so the callers' exact
        // counts of deferred messages cover their own input alone.
        Pump();
        return window;
    }

    // Handling a message can post others, and one PumpMessages call stops at its own limits, so
    // this repeats until a call takes nothing. Twenty rounds at most keep a window that goes on
    // posting from hanging the test. The result is the sum over the rounds.
    int32_t Pump()
    {
        int32_t total = 0;
        for (int i = 0; i < 20; ++i)
        {
            int32_t n = ws->PumpMessages();
            total += n;
            if (n == 0)
                break;
        }
        return total;
    }

    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    std::vector<std::unique_ptr<ZpControl>> owned;
    std::deque<std::function<void()>> mSteps;
    std::filesystem::path mFolder;
};

} // namespace

TEST_F(ZpWindowSystemHeadlessTest, PressDragReleaseFollowCaptureAndPostClicksInOrder)
{
    Box* window = MakeWindow("main", 200, 100);
    auto* button = new Box(window, S("button"), ZpColor(0, 0, 255, 255));
    button->SetPosition(10, 10);
    button->SetSize(50, 30);
    window->RelayoutWindow();
    Recorder recorder;
    button->GetClickEvent().Connect(&recorder, &Recorder::OnClick);
    button->GetDoubleClickEvent().Connect(&recorder, &Recorder::OnDoubleClick);

    // Press on the button, drag out of it and release outside: the release follows the
    // capture, but no click is posted.
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 20);
    ws->InjectMouse(window, ZpSystemEvent::kMouseMove, 150, 80);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 150, 80);
    Pump();
    EXPECT_TRUE(recorder.log.empty());
    // The move and the release lie at (150, 80), outside the button, yet both are in its list
    // because the press captured the mouse. There is also no kMouseLeave in between while the
    // capture lasts.
    EXPECT_EQ(button->seen,
              (std::vector<int32_t>{ZpSystemEvent::kMouseEnter, ZpSystemEvent::kFocusGained, ZpSystemEvent::kLeftDown,
                                    ZpSystemEvent::kMouseMove, ZpSystemEvent::kLeftUp}));
    EXPECT_EQ(ws->GetCaptureWindow(), nullptr);

    // A double click: press, release, double click, a second press (nobody took the double
    // click), release.
    ws->AdvanceClock(1000);
    button->seen.clear();
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 20);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 20, 20);
    ws->AdvanceClock(100);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 21, 20);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 21, 20);
    Pump();
    std::vector<int32_t> presses;
    // Enter and leave events depend on where the pointer was before, which is not the matter here,
    // so only the button and focus events are compared.
    for (int32_t type : button->seen)
    {
        if (type != ZpSystemEvent::kMouseEnter && type != ZpSystemEvent::kMouseLeave)
            presses.push_back(type);
    }
    EXPECT_EQ(presses,
              (std::vector<int32_t>{ZpSystemEvent::kLeftDown, ZpSystemEvent::kLeftUp, ZpSystemEvent::kLeftDoubleClick,
                                    ZpSystemEvent::kLeftDown, ZpSystemEvent::kLeftUp}));
    // The first release gives a click, the second press gives the double click and then an
    // ordinary press, and its release gives another click. The log therefore holds three entries
    // for two pairs of press and release.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"click button", "double button", "click button"}));
}

TEST_F(ZpWindowSystemHeadlessTest, MouseOverInactiveWindowOnlyRefreshesHoverUntilAClick)
{
    Box* first = MakeWindow("first", 100, 100);
    Box* second = MakeWindow("second", 100, 100);
    // Moved away from the first window, so that the two don't cover each other.
    ws->SetRect(second, ZpRect(300, 300, 399, 399));
    ws->Activate(first);
    Pump();
    second->seen.clear();
    ws->InjectMouse(second, ZpSystemEvent::kMouseMove, 50, 50);
    Pump();
    EXPECT_EQ(std::count(second->seen.begin(), second->seen.end(), ZpSystemEvent::kMouseMove), 0);
    // The press does two things: it makes the second window the active one and it still arrives
    // there as a press. The activation must not swallow it.
    ws->InjectMouse(second, ZpSystemEvent::kLeftDown, 50, 50);
    Pump();
    EXPECT_EQ(ws->GetActiveWindow(), second);
    EXPECT_TRUE(second->HasFlag(ZpControl::kWindowActive));
    EXPECT_FALSE(first->HasFlag(ZpControl::kWindowActive));
    EXPECT_NE(std::find(second->seen.begin(), second->seen.end(), ZpSystemEvent::kLeftDown), second->seen.end());
}

TEST_F(ZpWindowSystemHeadlessTest, FrameEdgesResizeAndMoveAFramelessWindowWithinItsLimits)
{
    Box* window = MakeWindow("frameless", 200, 100, false);
    window->SetFlag(ZpControl::kFixedMinimalSize, true);
    window->SetMinimalSizeStored(120, 60);
    window->SetMaximalSize(300, 150);
    window->ShowWindowTree();
    // Rectangles include their right and bottom edges: 100 to 299 is a width of 200. The pointer
    // positions below lie one pixel inside those edges, for example x 298 for the right one.
    ws->SetRect(window, ZpRect(100, 100, 299, 199));
    ws->Activate(window);
    Pump();

    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, 298, 150);
    Pump();
    EXPECT_EQ(ws->GetLastCursor(), 12);
    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, 298, 198);
    Pump();
    EXPECT_EQ(ws->GetLastCursor(), 10);

    // Screen points: the window moves under the pointer while it is dragged.
    struct Drag
    {
        int32_t fromX, fromY, toX, toY;
        ZpRect expected;
    };
    // The rows build on one another, since each drag starts from the rectangle the one before it
    // left. Reordering or dropping a row changes the expected values of those after it. The limits
    // are 120 x 60 and 300 x 150: dragging the right edge to 500 stops at 100 + 300 - 1 = 399, and
    // the left edge stops at 399 - 120 + 1 = 280. A sized edge lands on the pointer (x 250), while
    // a move adds the pointer's way, 30 and 20.
    const Drag drags[] = {
        {298, 150, 500, 150, ZpRect(100, 100, 399, 199)}, // right edge, stopped at the maximal width
        {102, 150, 250, 150, ZpRect(250, 100, 399, 199)}, // left edge inwards
        {252, 150, 300, 150, ZpRect(280, 100, 399, 199)}, // left edge stops at the minimal width
        {340, 150, 370, 170, ZpRect(310, 120, 429, 219)}, // move
        {370, 218, 370, 600, ZpRect(310, 120, 429, 269)}, // bottom edge, maximal height
    };
    for (const Drag& d : drags)
    {
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, d.fromX, d.fromY);
        // The press has to be handled before the move is injected, so that the drag is under way
        // when the pointer leaves the edge.
        Pump();
        // Keeps the presses of successive drags a second apart, so that none pairs with the one
        // before it into a double click.
        ws->AdvanceClock(1000);
        ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, d.toX, d.toY);
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, d.toX, d.toY);
        Pump();
        // Both sides are compared: the rectangle the window system holds and the size and position
        // the control itself reports. They must agree after the drag, with the moving flag and the
        // capture gone.
        EXPECT_EQ(ws->GetWindowState(window).rect, d.expected) << d.fromX << "," << d.fromY;
        EXPECT_EQ(window->GetWidth(), d.expected.GetWidth());
        EXPECT_EQ(window->GetPosX(), d.expected.left);
        EXPECT_FALSE(window->HasFlag(ZpControl::kMovingOrResizing));
        EXPECT_EQ(ws->GetCaptureWindow(), nullptr);
    }
    // Maximized windows have no edges.
    window->Maximize();
    // The point lies in the left border that started a sizing drag while the window was in its
    // normal state; maximized, the hit test finds no edge there. Restoring brings back the
    // rectangle of the last drag.
    EXPECT_EQ(window->HitTestFrame(2, 50), 0);
    window->Restore();
    EXPECT_EQ(ws->GetWindowState(window).rect, ZpRect(310, 120, 429, 269));
}

// A style with its own picture for the left-right sizing cursor only.
class CursorStyle : public ZpStyle
{
public:
    CursorStyle()
    {
        auto* image = new ZpBitmap;
        image->Create(ZpSize{3, 2}, true);
        image->Fill(ZpColor(1, 2, 3, 255));
        // The bitmap is passed on to the cursor and not deleted here. The hot spot is (1, 0),
        // which the test reads back from the system cursor.
        sizing.SetImage(image, 1, 0);
    }
    // Covers the three answers a style can give: a cursor with a picture, a cursor without one,
    // and null. Only the first may become a system cursor; for the other two the standard cursor
    // is used.
    ZpCursor* GetStdCursor(int32_t id) override
    {
        return id == int32_t(ZpStdCursor::kArrowlr) ? &sizing : id == 0 ? &noImage : nullptr;
    }
    ZpCursor sizing;
    ZpCursor noImage;
};

TEST_F(ZpWindowSystemHeadlessTest, StyleCursorsBecomeSystemCursorsOthersStayStandard)
{
    CursorStyle style;
    Box* window = MakeWindow("frameless", 200, 100, false);
    window->SetStyle(&style);
    window->ShowWindowTree();
    ws->SetRect(window, ZpRect(100, 100, 299, 199));
    ws->Activate(window);
    Pump();

    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, 298, 150); // right edge
    Pump();
    ASSERT_NE(ws->GetLastSystemCursor(), nullptr);
    // The system cursor must be the one that belongs to the style's cursor object, not just a
    // similar one, so the handles are compared.
    EXPECT_EQ(ws->GetLastSystemCursor(), ZpWin32Cursor::Of(style.sizing).GetHandle());
    EXPECT_EQ(ZpGetHeadlessCursorHotSpot(ws->GetLastSystemCursor()), (ZpPoint{1, 0}));
    EXPECT_EQ(ZpGetHeadlessCursorPicture(ws->GetLastSystemCursor())->GetSize(), (ZpSize{3, 2}));
    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, 298, 198); // corner: the style has none
    Pump();
    EXPECT_EQ(ws->GetLastCursor(), int32_t(ZpStdCursor::kSize));
    // Falling back to a standard cursor also clears the system cursor of the move before.
    // Otherwise the picture for the edge would stay on in the corner.
    EXPECT_EQ(ws->GetLastSystemCursor(), nullptr);
    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, 200, 150); // inside: a cursor without a picture
    Pump();
    EXPECT_EQ(ws->GetLastCursor(), int32_t(ZpStdCursor::kArrow));
    EXPECT_EQ(ws->GetLastSystemCursor(), nullptr);
    // The style is a local object, while the window lives on in owned until TearDown. Without this
    // the window would keep a pointer to a destroyed style.
    window->SetStyle(nullptr);
}

// The first rectangle is larger than the minimum and passes unchanged. The second is too small, so
// its right and bottom are set from the left and top plus the minimum: 10 + 120 = 130 and 10 + 60
// = 70.
TEST_F(ZpWindowSystemHeadlessTest, SizingLimitsDoNotWrapAtTheLargestSize)
{
    Box* window = MakeWindow("sizing", 200, 100, false);
    window->SetFlag(ZpControl::kFixedMinimalSize, true);
    window->SetMinimalSizeStored(120, 60);
    window->ShowWindowTree();
    struct Case
    {
        ZpRect dragged; // inclusive
        ZpRect expected;
    };
    const Case cases[] = {
        {ZpRect(10, 10, 509, 409), ZpRect(10, 10, 509, 409)},
        {ZpRect(10, 10, 20, 20), ZpRect(10, 10, 130, 70)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ws->InjectSizing(window, c.dragged), c.expected);
    // Without vertical stretching the height no longer follows the drag: 999 becomes 0 + 60, while
    // the width is left as dragged.
    window->SetFlag(ZpControl::kStretchY, false);
    EXPECT_EQ(ws->InjectSizing(window, ZpRect(0, 0, 999, 999)), ZpRect(0, 0, 999, 60));
}

TEST_F(ZpWindowSystemHeadlessTest, ModalLoopsReturnTheirResultsAndNest)
{
    Box* main = MakeWindow("main", 300, 200);
    Box* dialog = MakeWindow("dialog", 100, 80, false);
    Box* inner = MakeWindow("inner", 50, 40, false);
    int32_t innerResult = -1;
    // The first step runs in the dialog's loop and opens the inner loop, which takes the second
    // step from the same script. When that loop has ended, the dialog's loop takes the third.
    // There the first result stands: the later EndModal(2) does not replace the 1.
    Script({[&] { innerResult = inner->ShowModal(dialog); }, [&] { inner->EndModal(3); },
            [&] {
                dialog->EndModal(1);
                dialog->EndModal(2);
            }});
    EXPECT_EQ(dialog->ShowModal(main), 1);
    EXPECT_EQ(innerResult, 3);
    EXPECT_FALSE(dialog->HasFlag(ZpControl::kModal));
    EXPECT_FALSE(ws->IsVisible(dialog));
    // The end of the modal loop also has to hide the dialog, clear its modal flag and make the
    // owner active again. The dialog can then be shown once more, which the two cases below rely
    // on.
    EXPECT_EQ(ws->GetActiveWindow(), main);
    // Escape closes the dialog: its loop ends with "cancel".
    Script({[&] { ws->InjectKey(dialog, ZpSystemEvent::kKeyDown, kZpKeyEscape); }});
    EXPECT_EQ(dialog->ShowModal(main), 2);
    // A close request ends the loop through its end-modal message, with the result still 0.
    Script({[&] { ws->InjectClose(dialog); }});
    EXPECT_EQ(dialog->ShowModal(main), 0);
}

TEST_F(ZpWindowSystemHeadlessTest, QuitDuringAModalLoopEndsItAndTheOuterLoop)
{
    Box* main = MakeWindow("main", 300, 200);
    Box* dialog = MakeWindow("dialog", 100, 80, false);
    int32_t modal = -1;
    // The first step starts the modal loop from within the outer one, and Quit comes from inside
    // the modal loop. One Quit has to end both: the modal loop returns 0 and the code 7 reaches
    // the outer loop.
    Script({[&] { modal = dialog->ShowModal(main); }, [&] { ws->Quit(7); }});
    EXPECT_EQ(ws->RunMessageLoop(), 7);
    EXPECT_EQ(modal, 0);
}

TEST_F(ZpWindowSystemHeadlessTest, MenuLosingTheFocusEndsItsModalLoop)
{
    Box* main = MakeWindow("main", 300, 200);
    Box* menu = MakeWindow("menu", 80, 120, false);
    Box* other = MakeWindow("other", 80, 80);
    menu->SetFlag(ZpControl::kEndModalOnDeactivation, true);
    Script({[&] { ws->Activate(other); }});
    // Losing the activation gives the same result, 2, as Escape does for a dialog.
    EXPECT_EQ(menu->ShowModal(main), 2);
}

TEST_F(ZpWindowSystemHeadlessTest, PostedEventsArriveInOrderAndAreDroppedWhenEitherSideGoes)
{
    Box* window = MakeWindow("main", 100, 100);
    auto* a = new Box(window, S("a"), ZpColor());
    auto* b = new Box(window, S("b"), ZpColor());
    auto* gone = new Box(window, S("gone"), ZpColor());
    Recorder recorder;
    auto lost = std::make_unique<Recorder>();
    for (Box* c : {a, b, gone})
        c->GetNotifyEvent().Connect(&recorder, &Recorder::OnNotify);
    // Control b has two listeners, and one of them is destroyed while two of its events wait. The
    // events must still reach the other listener, so a lost receiver takes out only its own share.
    b->GetNotifyEvent().Connect(lost.get(), &Recorder::OnNotify);
    b->PostNotify();
    gone->PostNotify();
    a->PostNotify();
    b->PostNotify();
    // Deleted with its event still in the queue. The log below has no entry for it, and the order
    // of the remaining three, b, a, b, is that of posting.
    delete gone;
    lost.reset();
    EXPECT_TRUE(recorder.log.empty());
    windows->ProcessEvents();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"notify b", "notify a", "notify b"}));

    // From a worker thread: the wake-up reaches the GUI thread within 10 ms of the clock.
    recorder.log.clear();
    std::thread worker([a] { a->PostNotify(); });
    worker.join();
    windows->WakeUp();
    // One millisecond short of the 10 ms step nothing may be in the queue; the next millisecond
    // brings exactly one message, which delivers the worker's event.
    ws->AdvanceClock(9);
    EXPECT_EQ(ws->GetPendingMessageCount(), 0);
    ws->AdvanceClock(1);
    EXPECT_EQ(ws->GetPendingMessageCount(), 1);
    Pump();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"notify a"}));
}

TEST_F(ZpWindowSystemHeadlessTest, MessagesWhileAnotherThreadHoldsTheCounterAreDeferredNotDropped)
{
    Box* button = nullptr;
    Recorder recorder;
    Box* window = MakeButtonWindow(button, recorder);

    auto holder = std::make_unique<CounterHolder>(ws);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 20);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 20, 20);
    Pump();
    // Press and release are both kept back, which makes two. They must come back in that order, or
    // the release would find no press and there would be no click.
    EXPECT_EQ(ws->GetDeferredCount(), 2);
    EXPECT_TRUE(recorder.log.empty());
    holder.reset();
    Pump();
    EXPECT_EQ(ws->GetDeferredCount(), 0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"click button"}));
    EXPECT_EQ(ws->GetCaptureWindow(), nullptr);
}

// A holder that leaves between the look at the counter and the deferral finds nothing to repost:
// the message must not wait for some later counted call. Another thread enters and leaves the
// counter without pause while clicks come in; once it has stopped, every click is delivered.
TEST_F(ZpWindowSystemHeadlessTest, NoMessageIsLeftDeferredWhenItsHolderLeavesMeanwhile)
{
    Box* button = nullptr;
    Recorder recorder;
    Box* window = MakeButtonWindow(button, recorder);
    std::atomic<bool> stop{false};
    std::thread holder([&] {
        // The guard is the whole body of the loop, so it is made and destroyed on each pass. This
        // gives a great many short holds, with the moment between looking and deferring hit again
        // and again.
        while (!stop.load())
            ZpMessageLoopGuard guard(ws->GetMessageLoopCounter());
    });
    constexpr int kClicks = 20000;
    for (int i = 0; i < kClicks; ++i)
    {
        // Clicks apart, so that none is taken for a double click.
        const int32_t x = i % 2 == 0 ? 20 : 40;
        ws->InjectMouse(window, ZpSystemEvent::kLeftDown, x, 20);
        ws->InjectMouse(window, ZpSystemEvent::kLeftUp, x, 20);
        // A single call and no check here: a message may be deferred at this point and come back
        // in a later round. What counts is that nothing is left over after the thread has stopped.
        ws->PumpMessages();
    }
    stop = true;
    // The thread has to be gone before the last Pump; while it still ran, messages could be
    // deferred again and the count of 0 would prove nothing.
    holder.join();
    Pump();
    EXPECT_EQ(ws->GetDeferredCount(), 0);
    // Each press and release pair gives one click, so a lost message shows as a count below 20000
    // and one delivered twice as a count above it.
    EXPECT_EQ(recorder.log.size(), size_t(kClicks));
    EXPECT_EQ(std::count(button->seen.begin(), button->seen.end(), ZpSystemEvent::kLeftDown), kClicks);
    EXPECT_EQ(std::count(button->seen.begin(), button->seen.end(), ZpSystemEvent::kLeftUp), kClicks);
    EXPECT_EQ(std::count(button->seen.begin(), button->seen.end(), ZpSystemEvent::kLeftDoubleClick), 0);
    EXPECT_EQ(ws->GetCaptureWindow(), nullptr);
}

// The GUI thread inside a counted loop of its own (a modal loop) still gets what was deferred
// while another thread held the counter, as soon as that thread leaves.
TEST_F(ZpWindowSystemHeadlessTest, DeferredMessagesComeBackWhileTheGuiThreadHoldsTheCounter)
{
    Box* button = nullptr;
    Recorder recorder;
    Box* window = MakeButtonWindow(button, recorder);
    // The test's own thread stays inside the counter to the end, so the counter does not fall to
    // zero when the other thread leaves. The messages must come back all the same, so their return
    // can't hang on the counter being empty.
    ZpMessageLoopGuard modal(ws->GetMessageLoopCounter());
    auto holder = std::make_unique<CounterHolder>(ws);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 20);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 20, 20);
    Pump();
    EXPECT_EQ(ws->GetDeferredCount(), 2);
    holder.reset();
    Pump();
    EXPECT_EQ(ws->GetDeferredCount(), 0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"click button"}));
}

// An invalidation asked for on another thread marks the window dirty there and leaves the system's
// update region to the GUI thread: the window is painted once the request arrives.
TEST_F(ZpWindowSystemHeadlessTest, AWindowInvalidatedOnAnotherThreadIsPainted)
{
    Box* window = MakeWindow("main", 200, 100);
    auto* inner = new Box(window, S("inner"), ZpColor());
    inner->SetPosition(10, 10);
    inner->SetSize(50, 30);
    window->RelayoutWindow();
    ws->Activate(window);
    Pump();
    // Run once for the window itself and once for a child that has to pass the request up to its
    // window.
    for (ZpControl* control : {static_cast<ZpControl*>(window), static_cast<ZpControl*>(inner)})
    {
        const int32_t before = ws->GetPaintCount();
        // Joined at once, so the request has been made in full before the queue is pumped, and the
        // paint can be counted exactly.
        std::thread([control] { control->Invalidate(); }).join();
        Pump();
        // One more paint, not two: marking the window dirty on the worker and the request arriving
        // on the GUI thread must not add up to separate paints.
        EXPECT_EQ(ws->GetPaintCount(), before + 1) << control->GetName().ToUTF8String();
        EXPECT_TRUE(ws->GetUpdateRect(window).IsEmpty());
    }
}

TEST_F(ZpWindowSystemHeadlessTest, PumpStopsAtItsLimits)
{
    MakeWindow("main", 50, 50);
    // Empties the queue first, so the counts below cover only the messages posted here.
    Pump();
    ZpWindowMessage wake;
    wake.kind = ZpWindowMessage::kWakeUp;
    for (int i = 0; i < 15; ++i)
        ws->PostMessage(wake);
    // Messages that only wake the loop are cut off after a short run, well before the general
    // limit. The check needs kMaxIdleRun to be 15 or less.
    EXPECT_EQ(ws->PumpMessages(), ZpWindowSystem::kMaxIdleRun);
    Pump();
    ZpWindowMessage stale;
    stale.kind = ZpWindowMessage::kInvalidate;
    // Names no window of this test, so the messages are taken and counted without any painting.
    // The two calls together must take all 1100, which works for a kMaxPumpedMessages from 550 to
    // 1100.
    stale.window = 0xFFFFFFF0u;
    for (int i = 0; i < 1100; ++i)
        ws->PostMessage(stale);
    EXPECT_EQ(ws->PumpMessages(), ZpWindowSystem::kMaxPumpedMessages);
    EXPECT_EQ(ws->PumpMessages(), 1100 - ZpWindowSystem::kMaxPumpedMessages);
}

TEST_F(ZpWindowSystemHeadlessTest, TimersFireOnTheClockAndGoWithTheirControl)
{
    Box* window = MakeWindow("main", 100, 100);
    auto* ticking = new Box(window, S("ticking"), ZpColor());
    ticking->SetTimer(100);
    ws->AdvanceClock(99);
    Pump();
    EXPECT_EQ(ticking->timerCalls, 0);
    ws->AdvanceClock(1);
    Pump();
    EXPECT_EQ(ticking->timerCalls, 1);
    // The clock goes from 100 to 350, past the firings due at 200 and 300. No pump runs in
    // between, so the two become one message and the count rises from 1 to 2 only.
    ws->AdvanceClock(250);
    Pump();
    EXPECT_EQ(ticking->timerCalls, 2); // firings not taken yet are merged, as the system does
    // Read before the control is deleted, since the late message below needs the number
    // afterwards.
    uint32_t id = ticking->GetControlId();
    EXPECT_EQ(ws->GetTimerCount(), 1);
    delete ticking;
    EXPECT_EQ(ws->GetTimerCount(), 0);
    // A timer message that names a control that is gone does nothing.
    ZpWindowMessage late;
    late.kind = ZpWindowMessage::kTimer;
    late.window = window->GetControlId();
    late.control = id;
    ws->PostMessage(late);
    // The message is still taken from the queue and counted; it just finds no control to call.
    EXPECT_EQ(Pump(), 1);
}

TEST_F(ZpWindowSystemHeadlessTest, RepaintOfADirtyRectangleChangesOnlyThatRectangle)
{
    Box* window = MakeWindow("main", 120, 80);
    auto* left = new Box(window, S("left"), ZpColor(0, 0, 200, 255));
    left->SetPosition(10, 10);
    left->SetSize(40, 40);
    auto* right = new Box(window, S("right"), ZpColor(0, 200, 0, 255));
    right->SetPosition(60, 10);
    right->SetSize(40, 40);
    window->RelayoutWindow();
    Pump();
    ZpBitmap before;
    ASSERT_TRUE(ws->GetScreenCopy(window, before));
    // The first argument of ZpColor is the blue channel and the third the red one. So ZpColor(0,
    // 0, 200, 255) reads back as r 200, and the window's ZpColor(10, 20, 30, 255) as b 10.
    EXPECT_EQ(before.GetPixel(20, 20).r, 200);
    EXPECT_EQ(before.GetPixel(70, 20).g, 200);
    EXPECT_EQ(before.GetPixel(5, 5).b, 10);

    right->color = ZpColor(255, 0, 0, 255);
    // The rectangle is in the control's own coordinates. With the control at (60, 10), (5, 5, 14,
    // 9) becomes (65, 15, 74, 19) in the window, the area compared below. The rest of the control
    // keeps its old green on the screen although its colour has changed.
    right->InvalidateRect(ZpRect(5, 5, 14, 9));
    int32_t paints = ws->GetPaintCount();
    Pump();
    EXPECT_EQ(ws->GetPaintCount(), paints + 1);
    ZpBitmap after;
    ASSERT_TRUE(ws->GetScreenCopy(window, after));
    ZpRect changed(65, 15, 74, 19);
    for (int32_t y = 0; y < after.GetHeight(); ++y)
    {
        for (int32_t x = 0; x < after.GetWidth(); ++x)
        {
            ZpColor a = before.GetPixel(x, y);
            ZpColor b = after.GetPixel(x, y);
            bool same = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
            // Works in both directions: a pixel inside the rectangle must differ and a pixel
            // outside must not. ASSERT stops at the first wrong pixel instead of reporting up to
            // 9600 of them.
            ASSERT_EQ(same, !changed.Contains(x, y)) << x << "," << y;
        }
    }
    // The window's own copy after a full repaint shows the whole new colour.
    ZpBitmap copy;
    ASSERT_TRUE(ws->CopyWindowBitmap(window, copy));
    // The two points are the last and the first pixel of the right box: 60 + 40 - 1 = 99 and 10 +
    // 40 - 1 = 49.
    EXPECT_EQ(copy.GetPixel(99, 49).b, 255);
    EXPECT_EQ(copy.GetPixel(60, 10).b, 255);
}

TEST_F(ZpWindowSystemHeadlessTest, HiddenControlsGiveUpTheirBackBuffers)
{
    Box* window = MakeWindow("main", 100, 60);
    auto* panel = new Box(window, S("panel"), ZpColor(0, 0, 200, 255));
    panel->SetPosition(10, 10);
    panel->SetSize(50, 40);
    auto* inner = new Box(panel, S("inner"), ZpColor(0, 200, 0, 255));
    inner->SetPosition(5, 5);
    inner->SetSize(10, 10);
    window->RelayoutWindow();
    Pump();
    // The back buffer is kept among the control's own properties, so a null result means that the
    // control has given it up.
    auto buffer = [](ZpControl* c) { return c->GetProperties().FindObject(ZpWindowSystem::kControlBufferKey); };
    ASSERT_NE(buffer(panel), nullptr);
    ASSERT_NE(buffer(inner), nullptr);

    panel->SetVisible(false);
    Pump();
    EXPECT_EQ(buffer(panel), nullptr);
    EXPECT_EQ(buffer(inner), nullptr); // visible children go with it
    EXPECT_NE(buffer(window), nullptr);

    panel->SetVisible(true);
    window->RelayoutWindow();
    Pump();
    EXPECT_NE(buffer(panel), nullptr);
    ZpBitmap screen;
    ASSERT_TRUE(ws->GetScreenCopy(window, screen));
    // Both levels must be drawn again after showing the panel: (12, 12) lies in the panel but
    // before the inner box, which starts at (15, 15) in the window, and (17, 17) lies inside that
    // box.
    EXPECT_EQ(screen.GetPixel(12, 12).r, 200);
    EXPECT_EQ(screen.GetPixel(17, 17).g, 200);
}

TEST_F(ZpWindowSystemHeadlessTest, CollapsedControlsDrawNoContent)
{
    Box* window = MakeWindow("main", 100, 60);
    auto* panel = new Box(window, S("panel"), ZpColor(0, 0, 200, 255));
    panel->SetPosition(10, 10);
    panel->SetSize(50, 40);
    window->RelayoutWindow();
    Pump();
    // Reads a point in the middle of the panel. It gives 200 while the panel is drawn and 30, the
    // red of the window, when it is not.
    auto red = [&] {
        ZpBitmap screen;
        EXPECT_TRUE(ws->GetScreenCopy(window, screen));
        return screen.GetPixel(30, 30).r;
    };
    EXPECT_EQ(red(), 200);
    panel->SetCollapsed(true);
    window->RelayoutWindow();
    panel->Invalidate();
    Pump();
    EXPECT_EQ(red(), 30); // the window's colour shows through
    panel->SetCollapsed(false);
    window->RelayoutWindow();
    panel->Invalidate();
    Pump();
    EXPECT_EQ(red(), 200);
}

// Counts the invalidations that reach the system window.
class CountingSystem : public ZpWindowSystemHeadless
{
public:
    void InvalidateRect(ZpControl* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        bool now) override
    {
        // Counted before the call is passed on, so the system still behaves as usual and the later
        // pumps paint.
        ++invalidations;
        ZpWindowSystemHeadless::InvalidateRect(window, left, top, right, bottom, now);
    }
    int32_t invalidations = 0;
};

TEST_F(ZpWindowSystemHeadlessTest, PendingRepaintRectanglesMerge)
{
    // A fixture of its own: the counting window system.
    TearDown();
    ws = new CountingSystem;
    windows = new ZpWindows(nullptr, ws);
    ZpSetWindows(windows);
    auto* counting = static_cast<CountingSystem*>(ws);
    Box* window = MakeWindow("main", 100, 60);
    auto* panel = new Box(window, S("panel"), ZpColor(0, 0, 200, 255));
    panel->SetPosition(10, 10);
    panel->SetSize(50, 40);
    auto* empty = new Box(panel, S("empty"), ZpColor(0, 200, 0, 255));
    // A control of type 0 has no buffer of its own and draws into that of its parent, here the
    // panel.
    empty->SetControlType(0);
    empty->SetPosition(5, 6);
    empty->SetSize(10, 10);
    window->RelayoutWindow();
    Pump();
    ASSERT_FALSE(panel->HasPendingRepaint());

    struct Step
    {
        ZpRect rect;
        bool passedOn;
        ZpRect pending;
    };
    // A request goes on to the system only when it widens the pending rectangle, and the rows run
    // in sequence on the same control. For example (0, 5, 20, 7) joined with (2, 3, 8, 9) gives
    // (0, 3, 20, 9), which is larger and passed on. In the last row right is less than left, so
    // the rectangle is empty.
    const Step steps[] = {
        {ZpRect(2, 3, 8, 9), true, ZpRect(2, 3, 8, 9)},     // an empty pending rectangle becomes it
        {ZpRect(2, 3, 8, 9), false, ZpRect(2, 3, 8, 9)},    // the same again: nothing to do
        {ZpRect(4, 4, 6, 6), false, ZpRect(2, 3, 8, 9)},    // inside it
        {ZpRect(0, 5, 20, 7), true, ZpRect(0, 3, 20, 9)},   // the bounding rectangle
        {ZpRect(30, 30, 20, 20), false, ZpRect(0, 3, 20, 9)}, // empty: widens nothing
    };
    for (const Step& step : steps)
    {
        int32_t before = counting->invalidations;
        panel->InvalidateRect(step.rect);
        EXPECT_EQ(counting->invalidations - before, step.passedOn ? 1 : 0) << step.rect.left;
        const ZpRect& p = panel->GetPendingRect();
        EXPECT_TRUE(panel->HasPendingRepaint());
        EXPECT_EQ(std::vector<int32_t>({p.left, p.top, p.right, p.bottom}),
                  std::vector<int32_t>({step.pending.left, step.pending.top, step.pending.right, step.pending.bottom}));
    }
    Pump();
    EXPECT_FALSE(panel->HasPendingRepaint());

    // An "empty" control's request also goes to the control whose buffer it draws into.
    empty->InvalidateRect(ZpRect(1, 1, 3, 2));
    const ZpRect& p = panel->GetPendingRect();
    EXPECT_TRUE(panel->HasPendingRepaint());
    // The request is moved by the control's position (5, 6): (1, 1, 3, 2) becomes (6, 7, 8, 8) in
    // the panel.
    EXPECT_EQ(std::vector<int32_t>({p.left, p.top, p.right, p.bottom}), std::vector<int32_t>({6, 7, 8, 8}));
    int32_t before = counting->invalidations;
    empty->InvalidateRect(ZpRect(1, 1, 3, 2));
    // The same request again widens neither pending rectangle, so the system hears nothing of it.
    EXPECT_EQ(counting->invalidations, before);
    Pump();
}

// Reports the system drawing flag of the drawer it is drawn with.
class FlagBox : public Box
{
public:
    using Box::Box;
    void DrawContent(ZpDrawer& drawer) override
    {
        // The flag exists only on bitmap drawers. With a drawer of another type the cast gives
        // null and false is recorded.
        auto* bitmapDrawer = dynamic_cast<ZpDrawerToZpBitmap*>(&drawer);
        systemDrawing.push_back(bitmapDrawer != nullptr && bitmapDrawer->GetSystemDrawing());
        Box::DrawContent(drawer);
    }
    std::vector<bool> systemDrawing;
};

TEST_F(ZpWindowSystemHeadlessTest, ControlsDrawWithTheRenderersSystemDrawingFlag)
{
    auto window = std::make_unique<FlagBox>(nullptr, S("main"), ZpColor(10, 20, 30, 255));
    window->SetSize(40, 30);
    window->SetFlag(ZpControl::kAutoSaveState, false);
    window->CreateWindow(nullptr, true);
    window->ShowWindowTree();
    auto* child = new FlagBox(window.get(), S("child"), ZpColor(0, 0, 200, 255));
    child->SetSize(10, 10);
    window->RelayoutWindow();
    EXPECT_FALSE(ws->GetRenderSystemDrawing());
    Pump();
    // Has to stop the test when nothing was drawn, since back() on an empty vector is undefined.
    ASSERT_FALSE(child->systemDrawing.empty());
    EXPECT_FALSE(child->systemDrawing.back());
    ws->SetRenderSystemDrawing(true);
    // Changing the flag is followed by a full repaint, so that both controls record an entry made
    // with the new value.
    window->Invalidate();
    Pump();
    EXPECT_TRUE(window->systemDrawing.back());
    EXPECT_TRUE(child->systemDrawing.back());
    // Handed to the fixture only at the end. If an ASSERT leaves the test earlier, the local
    // pointer still destroys the window before TearDown deletes the window system.
    owned.push_back(std::move(window));
}

TEST_F(ZpWindowSystemHeadlessTest, AParentlessControlThatIsNotAWindowStartsFromBlack)
{
    // The window draws only a frame of one pixel; what lies inside shows how its buffer started.
    class Framed : public Box
    {
    public:
        using Box::Box;
        void DrawContent(ZpDrawer& drawer) override
        {
            ZpSize size = GetShownSize();
            drawer.FillRectangle(ZpRect(0, 0, size.width - 1, 0), color, ZpColorOp::Copy);
        }
    };
    struct Case
    {
        int32_t type;
        bool black;
        uint8_t expected; // first channel inside after the second paint
    };
    // The mark of 77 disappears in just one case: type 3 with the black background switched on.
    // Type 2 keeps what its buffer held even with the switch on, and type 3 keeps it with the
    // switch off.
    for (Case c : {Case{2, true, 77}, Case{3, true, 0}, Case{3, false, 77}})
    {
        auto window = std::make_unique<Framed>(nullptr, S("main"), ZpColor(10, 20, 30, 255));
        window->SetSize(40, 30);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->CreateWindow(nullptr, true);
        window->SetControlType(c.type);
        window->ShowWindowTree();
        window->RelayoutWindow();
        ws->SetRenderBlackBackground(c.black);
        Pump();
        // Put a mark into the buffer, then repaint: only the black fill removes it.
        auto* buffer =
            static_cast<ZpBitmap*>(window->GetProperties().FindObject(ZpWindowSystem::kControlBufferKey));
        ASSERT_NE(buffer, nullptr);
        // Written straight into the buffer at (20, 20), a point that DrawContent does not touch as
        // it fills row 0 only. Whatever is there after the repaint comes from how the buffer was
        // prepared.
        buffer->GetRow(20)[20] = ZpColor(77, 0, 0, 255);
        window->Invalidate();
        Pump();
        ZpBitmap screen;
        ASSERT_TRUE(ws->GetScreenCopy(window.get(), screen));
        EXPECT_EQ(screen.GetPixel(20, 20).b, c.expected) << c.type << c.black;
        // Row 0 shows the window's own colour in every case, which proves that the second paint
        // did take place and that 77 is not just an old picture.
        EXPECT_EQ(screen.GetPixel(20, 0).b, 10);
        owned.push_back(std::move(window));
    }
}

TEST_F(ZpWindowSystemHeadlessTest, InvalidationsFromWorkerThreadsReachTheScreenThroughTheInvalidator)
{
    Box* window = MakeWindow("main", 64, 32);
    auto* meter = new Box(window, S("meter"), ZpColor(0, 0, 0, 255));
    meter->SetPosition(0, 0);
    meter->SetSize(16, 16);
    window->RelayoutWindow();
    Pump();
    ZpControlInvalidator invalidator(meter);
    meter->color = ZpColor(0, 0, 99, 255);
    std::vector<std::thread> workers;
    // Four threads make 800 requests in total. They are gathered into the invalidator's pending
    // rectangle, so a single paint is expected.
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&invalidator] {
            for (int k = 0; k < 200; ++k)
                invalidator.Invalidate();
        });
    for (std::thread& t : workers)
        t.join();
    int32_t paints = ws->GetPaintCount();
    ws->AdvanceClock(49);
    EXPECT_EQ(ws->GetPendingMessageCount(), 0);
    ws->AdvanceClock(11); // the invalidator step at 50 ms, the wake-up at 60 ms
    Pump();
    EXPECT_EQ(ws->GetPaintCount(), paints + 1);
    EXPECT_TRUE(invalidator.GetPendingRect().IsEmpty());
    ZpBitmap screen;
    ASSERT_TRUE(ws->GetScreenCopy(window, screen));
    // The meter covers 0 to 15 both ways, so (15, 15) is its last pixel and has the new red of 99.
    // One step further, (16, 16) shows the window's 30.
    EXPECT_EQ(screen.GetPixel(15, 15).r, 99);
    EXPECT_EQ(screen.GetPixel(16, 16).r, 30);
    // A request for a control that is gone posts an occurrence that finds nothing.
    invalidator.Invalidate();
    // The invalidator outlives its control here, with a request still open. Its step must notice
    // that the control is gone; the unchanged paint count shows that nothing was drawn for it.
    delete meter;
    ws->AdvanceClock(60);
    Pump();
    EXPECT_EQ(ws->GetPaintCount(), paints + 1);
}

TEST_F(ZpWindowSystemHeadlessTest, ShowFromAWorkerThreadWaitsForTheGuiThread)
{
    Box* window = MakeWindow("main", 40, 40, false);
    window->RelayoutWindow();
    // The worker's call only asks for the window to be shown and returns. The window is still
    // hidden after the join and appears once the GUI thread pumps.
    std::thread worker([this, window] { ws->Show(window); });
    worker.join();
    EXPECT_FALSE(ws->IsVisible(window));
    Pump();
    EXPECT_TRUE(ws->IsVisible(window));
}

// A host may close a plug-in on another thread than the one that shows its editor. A window that
// another thread deletes while the GUI thread delivers a message to it outlives that delivery, and
// the messages after it find nothing; a deletion while the GUI thread waits for that other thread
// does not wait for the GUI thread.
TEST_F(ZpWindowSystemHeadlessTest, AWindowDeletedOnAnotherThreadOutlivesTheMessageBeingDelivered)
{
    class Slow : public Box
    {
    public:
        using Box::Box;
        int32_t OnEvent(const ZpSystemEvent& event) override
        {
            // The handler is called only when one was set. By the time it returns, another thread
            // is already trying to delete this object, and the next line still uses it.
            if (event.type == ZpSystemEvent::kLeftDown && onPress != nullptr)
                (*onPress)();
            return Box::OnEvent(event); // uses the window after the press handler
        }
        const std::function<void()>* onPress = nullptr;
    };
    auto make = [](ZpControl* window) {
        window->SetSize(100, 100);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
    };

    auto* waited = new Box(nullptr, S("waited"), ZpColor(1, 2, 3, 255));
    make(waited);
    // This thread is blocked in join and delivers nothing. If the deletion waited for it anyway,
    // neither thread could go on and the test would hang here.
    std::thread([waited] { delete waited; }).join();
    EXPECT_EQ(windows->GetWindowCount(), 0);

    auto* slow = new Slow(nullptr, S("slow"), ZpColor(1, 2, 3, 255));
    make(slow);
    ws->Activate(slow);
    Pump();
    std::atomic<bool> deleting{false};
    std::atomic<bool> deleted{false};
    // Starts as true, so the check below also fails if the press handler was not run at all.
    bool deletedDuringPress = true;
    std::thread closer;
    const std::function<void()> press = [&] {
        closer = std::thread([&] {
            deleting = true;
            delete slow;
            deleted = true;
        });
        // Without this wait the sleep could be over before the other thread had even come to the
        // delete, and the flag would say nothing.
        while (!deleting.load())
            std::this_thread::yield();
        // Time enough for a deletion that waits for nothing to be over.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        deletedDuringPress = deleted.load();
    };
    slow->onPress = &press;
    ws->InjectMouse(slow, ZpSystemEvent::kLeftDown, 20, 20);
    // Release and key wait in the queue behind the press. By their turn the window may be gone, so
    // they must find nothing instead of reaching a destroyed object.
    ws->InjectMouse(slow, ZpSystemEvent::kLeftUp, 20, 20);
    ws->InjectKey(slow, ZpSystemEvent::kKeyDown, 'A', 0, 'a');
    Pump();
    // After the join the deletion is complete, so from here on slow must not be used. The checks
    // below go through the window system and windows only.
    closer.join();
    EXPECT_FALSE(deletedDuringPress);
    EXPECT_TRUE(deleted.load());
    Pump();
    EXPECT_EQ(ws->GetCaptureWindow(), nullptr);
    EXPECT_EQ(ws->GetActiveWindow(), nullptr);
    EXPECT_EQ(windows->GetWindowCount(), 0);
}

TEST_F(ZpWindowSystemHeadlessTest, DroppedFilesGoToTheNearestAcceptingAncestor)
{
    Box* window = MakeWindow("main", 100, 100);
    auto* panel = new Box(window, S("panel"), ZpColor());
    panel->SetSize(80, 80);
    panel->SetFlag(ZpControl::kAcceptDropFiles, true);
    auto* child = new Box(panel, S("child"), ZpColor());
    child->SetSize(20, 20);
    window->RelayoutWindow();
    ZpStringList paths;
    paths.Add(S("/a.wav"));
    paths.Add(S("/b.wav"));
    ws->InjectDropFiles(window, 5, 5, paths);
    Pump();
    // The files fall on the child, which does not accept any; it is passed over without being
    // asked, and the panel above it gets both paths.
    EXPECT_EQ(child->dropped, 0);
    EXPECT_EQ(panel->dropped, 2);
}

TEST_F(ZpWindowSystemHeadlessTest, WindowStateIsSavedForNamedWindowsAndClampedOnLoad)
{
    std::vector<ZpWindowSystemHeadless::Monitor> monitors(1);
    monitors[0].rect = ZpRect(0, 0, 1919, 1079);
    monitors[0].workArea = ZpRect(0, 0, 1919, 1039);
    ws->SetMonitors(monitors);

    Box* counted = MakeWindow("", 50, 50);
    counted->SetFlag(ZpControl::kAutoSaveState, true);
    // Hiding is what writes the state. With an empty name there is no file to write to, although
    // saving is switched on.
    counted->HideWindow();
    EXPECT_TRUE(std::filesystem::is_empty(mFolder));

    struct Case
    {
        const char* what;
        const char* x;
        const char* w;
        ZpRect expected;
    };
    // The monitor is 1920 pixels wide. A window at 1900 with width 300 would reach 2199, so it is
    // shifted to 1919 - 300 + 1 = 1620. At 4000 it lies wholly outside, and the stored state is
    // dropped in favour of the size of 300 x 200 set below. In the last row the right edge,
    // 2147483000 + 2000, exceeds 2147483647, so a sum in 32 bits would overflow.
    const Case cases[] = {
        {"shifted back onto the monitor", "1900", "300", ZpRect(1620, 100, 1919, 299)},
        {"far outside: ignored", "4000", "300", ZpRect(0, 0, 299, 199)},
        {"beyond the int32 range: ignored", "2147483000", "2000", ZpRect(0, 0, 299, 199)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZpXmlItem state(S("ControlState"));
        state.SetAttribute(S("windowposx"), S(c.x));
        state.SetAttribute(S("windowposy"), S("100"));
        state.SetAttribute(S("windowsizex"), S(c.w));
        state.SetAttribute(S("windowsizey"), S("200"));
        state.SaveToFile(ZpString::FromUTF8((mFolder / "Editor.winstate").string()), true, S("utf-8"));
        {
            Box window(nullptr, S("Editor"), ZpColor());
            window.SetSize(300, 200);
            // Without centring, a window whose stored state is ignored stays at (0, 0), which the
            // expected rectangles count on.
            window.SetFlag(ZpControl::kMoveToScreenCenter, false);
            window.CreateWindow(nullptr, true);
            window.ShowWindowTree();
            EXPECT_EQ(ws->GetWindowState(&window).rect, c.expected);
            window.HideWindow();
        }
        ZpXmlItem saved;
        saved.LoadFromFile(ZpString::FromUTF8((mFolder / "Editor.winstate").string()));
        // The position written back is the corrected one, so a bad value in the file does not
        // survive the next close.
        EXPECT_EQ(saved.GetAttribute(S("windowposx"), ZpString()).ToInteger(), c.expected.left);
    }
    // A maximized window stores only that.
    Box* big = MakeWindow("Big", 300, 200);
    big->SetFlag(ZpControl::kAutoSaveState, true);
    big->Maximize();
    big->HideWindow();
    ZpXmlItem saved;
    saved.LoadFromFile(ZpString::FromUTF8((mFolder / "Big.winstate").string()));
    EXPECT_EQ(saved.GetAttribute(S("maximized"), ZpString()).ToInteger(), 1);
    // A maximized window has no useful position of its own to store, so the attribute is left out
    // altogether.
    EXPECT_FALSE(saved.HasAttribute(S("windowposx")));
}

// A window that saves only accepted states writes its state for the modal results none and ok,
// never for cancel.
TEST_F(ZpWindowSystemHeadlessTest, OnlyAcceptedClosesSaveTheStateWhereTheWindowAsksForIt)
{
    const struct
    {
        const char* name;
        bool acceptedOnly;
        int32_t result;
        // The results are 0 for none, 1 for ok and 2 for cancel. The names differ from row to row,
        // so each case has a file of its own and can't find one left by another. The last row
        // saves in spite of the cancel because it does not ask for accepted states only.
        bool saved;
    } cases[] = {{"Cancelled", true, 2, false}, {"Accepted", true, 1, true}, {"Unended", true, 0, true},
                 {"Plain", false, 2, true}};
    for (const auto& c : cases)
    {
        Box* window = MakeWindow(c.name, 120, 80);
        window->SetFlag(ZpControl::kAutoSaveState, true);
        window->SetSavesAcceptedStateOnly(c.acceptedOnly);
        window->SetModalResult(c.result);
        window->HideWindow();
        EXPECT_EQ(std::filesystem::exists(mFolder / (std::string(c.name) + ".winstate")), c.saved) << c.name;
    }
}

TEST_F(ZpWindowSystemHeadlessTest, ScriptedInputTracesWhatTheWin32RunMustTrace)
{
    ZpScriptWindow script;
    Pump();
    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, ZpScriptWindow::kFirstX, ZpScriptWindow::kFirstY);
    ws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, ZpScriptWindow::kFirstX, ZpScriptWindow::kFirstY);
    ws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, ZpScriptWindow::kFirstX, ZpScriptWindow::kFirstY);
    Pump();
    // Sets the first click apart from the two at the second point. Those follow each other within
    // 100 ms, so they can be taken as a double click.
    ws->AdvanceClock(1000);
    ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, ZpScriptWindow::kSecondX, ZpScriptWindow::kSecondY);
    for (int i = 0; i < 2; ++i)
    {
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, ZpScriptWindow::kSecondX, ZpScriptWindow::kSecondY);
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, ZpScriptWindow::kSecondX, ZpScriptWindow::kSecondY);
        ws->AdvanceClock(100);
    }
    ws->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyDown, 'Q');
    EXPECT_EQ(ws->RunMessageLoop(), 0);
    // ZP_TEST_DATA must name the folder with the recorded trace. The whole text is compared, so
    // any change in the order or wording of the trace shows up.
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/window_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
}

namespace {

// A drawer whose style colour 0 is the style's own colour.
class MarkedDrawer : public ZpDrawerToZpBitmap
{
public:
    MarkedDrawer(ZpBitmap* target, ZpColor mark)
        : ZpDrawerToZpBitmap(target)
        , mMark(mark)
    {
    }
    // The colour index is ignored, so a control that asks this drawer for whatever style colour
    // gets the mark. Finding it in the pixels shows that the style's own drawer was used.
    void GetStdColor(ZpColor& color, int32_t) override { color = mMark; }

private:
    ZpColor mMark;
};

// A window-layer style that counts its initialisations and supplies the drawer above; the one that
// fails to initialise reports its deletion.
class MarkingStyle : public ZpStyle
{
public:
    // deleted may be null; if given, the variable must outlive the style, as the destructor writes
    // to it.
    MarkingStyle(bool fail, bool* deleted)
        : mFail(fail)
        , mDeleted(deleted)
    {
    }
    ~MarkingStyle() override
    {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }
    void Initialize(ZpWindows* windows) override
    {
        // Thrown before anything is recorded, so a failed style has neither a count nor a
        // ZpWindows pointer.
        if (mFail)
            throw ZpException(S("no definition"));
        initializedWith = windows;
        ++initializeCount;
    }
    std::unique_ptr<ZpDrawerToZpBitmap> CreateDrawer(ZpBitmap* target, ZpControl&) override
    {
        return std::make_unique<MarkedDrawer>(target, kMark);
    }
    static constexpr ZpColor kMark = ZpColor::FromARGB(0xFFC8285A);
    ZpWindows* initializedWith = nullptr;
    int32_t initializeCount = 0;

private:
    bool mFail;
    bool* mDeleted;
};

// Fills itself with the drawer's style colour 0.
class StyleColorBox : public ZpControl
{
public:
    using ZpControl::ZpControl;
    void DrawContent(ZpDrawer& drawer) override
    {
        ZpColor color;
        drawer.GetStdColor(color, 0);
        ZpSize size = GetShownSize();
        drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), color, ZpColorOp::Copy);
    }
};

} // namespace

TEST(ZpWindowsStyle, InitialisesTheGivenStyleAndPaintsThroughItsDrawer)
{
    auto* ws = new ZpWindowSystemHeadless;
    auto* style = new MarkingStyle(false, nullptr);
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(style, ws);
    ZpSetWindows(windows);
    EXPECT_EQ(style->initializeCount, 1);
    // Initialisation happens in the constructor of ZpWindows, which passes itself. The style is
    // handed over there and not deleted by the test.
    EXPECT_EQ(style->initializedWith, windows);
    {
        auto window = std::make_unique<StyleColorBox>(nullptr, S("Marked"));
        window->SetSize(40, 30);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        auto* child = new StyleColorBox(window.get(), S("child"));
        child->SetPosition(10, 10);
        child->SetSize(8, 8);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        ws->SetIdleLimit(300);
        ws->PumpMessages();
        ZpBitmap buffer;
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        // The point (2, 2) belongs to the window alone and (12, 12) to the child, which covers 10
        // to 17. Both must be drawn through a drawer made by the style.
        for (const ZpPoint p : {ZpPoint{2, 2}, ZpPoint{12, 12}})
        {
            const ZpColor c = buffer.GetPixel(p.x, p.y);
            EXPECT_TRUE(c.r == 0xC8 && c.g == 0x28 && c.b == 0x5A) << p.x << "," << p.y;
        }
    }
    ZpSetWindows(nullptr);
    delete windows;
}

TEST(ZpWindowsStyle, AStyleThatFailsToInitialiseIsDeletedAndTheErrorPassesOn)
{
    bool deleted = false;
    ZpSetWindows(nullptr);
    // The exception comes out of the constructor, so the delete in front is not reached and is
    // there only for the case that nothing is thrown. The style must therefore be deleted on the
    // way out of the failed constructor, which the flag confirms.
    EXPECT_THROW(delete new ZpWindows(new MarkingStyle(true, &deleted), new ZpWindowSystemHeadless), ZpException);
    EXPECT_TRUE(deleted);
}
