/*
 * Drives the Win32 window system through real window handles, the thread's message queue, screen
 * pixels and injected mouse input, so it needs a desktop session it can draw on. The fixture
 * installs a fresh ZpWindows as the global one, borrows its window system, and destroys the
 * windows handed to it before taking both down. Posted events, paints and input are handled while
 * the test thread runs messages, so a test sets up its state, then pumps or enters a modal loop,
 * then checks. The file drop is the exception: its message is sent straight to the window.
 */
#include "gui/window/zp_window_system_win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_windows.h"
#include "zp_window_test_controls.h"

#include "core/zp_platform_win32.h"
#include "core/zp_string_list.h"

#include <shlobj.h>

#undef CreateWindow

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

using Box = ZpFilledBox;
using Recorder = ZpEventRecorder;

class ZpWindowSystemMSWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global pointer is cleared first, so no earlier ZpWindows is installed while the new
        // one is being constructed.
        ZpSetWindows(nullptr);
        windows = new ZpWindows(nullptr, nullptr);
        ZpSetWindows(windows);
        // Borrowed from windows and not deleted separately. The unchecked downcast holds only
        // while ZpWindows creates the Win32 implementation.
        ws = static_cast<ZpWindowSystemMSWindows*>(windows->GetWindowSystem());
    }
    void TearDown() override
    {
        // Controls go while their ZpWindows is still installed and alive. The global is then
        // cleared before the delete, so it never points at a destroyed object.
        owned.clear();
        ZpSetWindows(nullptr);
        delete windows;
    }
    // Pumps until done() or the time runs out.
    template <class Done>
    bool PumpUntil(Done done, int32_t milliseconds = 3000)
    {
        DWORD start = GetTickCount();
        while (!done())
        {
            ws->PumpMessages();
            // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0
            // and a current value of 0x10 give 32 ms.
            if (GetTickCount() - start > static_cast<DWORD>(milliseconds))
                return false;
            Sleep(5);
        }
        return true;
    }
    // Creates a system window that the fixture owns; the returned pointer is borrowed and stays
    // valid until TearDown, even if the vector reallocates. Saved state and centring are switched
    // off before creation so that neither affects the size and position a test relies on.
    Box* MakeWindow(const char* name, int32_t width, int32_t height)
    {
        auto window = std::make_unique<Box>(nullptr, S(name), ZpColor(10, 20, 30, 255));
        window->SetSize(width, height);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->SetFlag(ZpControl::kMoveToScreenCenter, false);
        // This is the control's own method. The Windows headers define a macro of the same name,
        // which has to stay undefined for this call to compile.
        window->CreateWindow(nullptr, true);
        owned.push_back(std::move(window));
        return static_cast<Box*>(owned.back().get());
    }

    ZpWindows* windows = nullptr;
    ZpWindowSystemMSWindows* ws = nullptr;
    std::vector<std::unique_ptr<ZpControl>> owned;
};

// Takes screen coordinates and moves the real cursor. The button events carry no movement, so they
// land where the cursor already is, and one SendInput call keeps press and release together. The
// input is only queued here; the caller must pump to see its effect.
void Click(int32_t x, int32_t y)
{
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

} // namespace

TEST_F(ZpWindowSystemMSWindowsTest, WindowIsShownPaintedAndClicked)
{
    Box* window = MakeWindow("main", 160, 100);
    // The colour arguments run blue, green, red, alpha: 220 in third place is what the checks read
    // back as r, and the window's leading 10 as b.
    auto* button = new Box(window, S("button"), ZpColor(0, 0, 220, 255));
    button->SetPosition(20, 20);
    button->SetSize(60, 40);
    Recorder recorder;
    button->GetClickEvent().Connect(&recorder, &Recorder::OnClick);
    window->ShowWindowTree();
    // Rectangle edges are inclusive, so 100 to 259 is 160 pixels wide and 100 to 199 is 100 high,
    // matching the size given above. The origin of 100,100 is the offset between window and screen
    // coordinates in the checks that follow.
    ws->SetRect(window, ZpRect(100, 100, 259, 199));
    ws->Activate(window);
    ASSERT_TRUE(PumpUntil([&] { return ws->IsVisible(window); }));
    HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(window));
    ASSERT_NE(hwnd, nullptr);
    // An empty update region means the pending paint has been handled, so the buffer and the
    // screen can be compared.
    PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); });

    // What reached the screen is the window's back buffer.
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(window, buffer));
    EXPECT_EQ(buffer.GetPixel(30, 30).r, 220);
    EXPECT_EQ(buffer.GetPixel(5, 5).b, 10);
    HDC screen = GetDC(nullptr);
    // Screen 130,130 is window 30,30, inside the button that covers 20 to 79 by 20 to 59. Screen
    // 105,105 is window 5,5, where only the window's own fill shows.
    COLORREF inside = GetPixel(screen, 130, 130);
    COLORREF outside = GetPixel(screen, 105, 105);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetRValue(inside), 220);
    EXPECT_EQ(GetBValue(outside), 10);

    // System input on the button posts its click once the release has been handled.
    Click(150, 140);
    EXPECT_TRUE(PumpUntil([&] { return !recorder.log.empty(); }));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"click button"}));
}

TEST_F(ZpWindowSystemMSWindowsTest, QuitDuringAModalLoopEndsItAndTheOuterLoop)
{
    Box* main = MakeWindow("main", 100, 80);
    Box* dialog = MakeWindow("dialog", 60, 40);
    main->ShowWindowTree();
    // The quit is already pending when the dialog opens. The modal loop must end with 0 and still
    // leave the quit for the outer loop, which returns its code, 5.
    PostQuitMessage(5);
    EXPECT_EQ(dialog->ShowModal(main), 0);
    EXPECT_EQ(ws->RunMessageLoop(), 5);
}

TEST_F(ZpWindowSystemMSWindowsTest, EndModalAndCloseRequestsEndTheModalLoop)
{
    Box* main = MakeWindow("main", 100, 80);
    Box* dialog = MakeWindow("dialog", 60, 40);
    main->ShowWindowTree();
    Recorder trigger;
    // A posted event ends the loop from inside it.
    main->GetNotifyEvent().Connect(&trigger, &Recorder::OnNotify);
    struct Ender : ZpEventTarget
    {
        ZpControl* dialog = nullptr;
        void OnNotify(const ZpOnNotifyParams&) { dialog->EndModal(4); }
    } ender;
    ender.dialog = dialog;
    main->GetNotifyEvent().Connect(&ender, &Ender::OnNotify);
    // Posted before ShowModal, so the handler runs inside the modal loop and its 4 becomes the
    // result.
    main->PostNotify();
    windows->WakeUp();
    EXPECT_EQ(dialog->ShowModal(main), 4);
    // Posted rather than sent, so the close request waits in the queue until the second modal run
    // picks it up. Closing this way yields 0, unlike the 4 passed to EndModal.
    PostMessageW(reinterpret_cast<HWND>(ws->GetSystemHandle(dialog)), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog->ShowModal(main), 0);
}

TEST_F(ZpWindowSystemMSWindowsTest, WakeUpFromAnotherThreadNeedsNoWindow)
{
    Box* quiet = MakeWindow("quiet", 10, 10);
    Recorder recorder;
    quiet->GetNotifyEvent().Connect(&recorder, &Recorder::OnNotify);
    std::thread worker([&] {
        quiet->PostNotify();
        windows->WakeUp();
    });
    // Joining before pumping means the wake-up comes before the wait starts, so it must stay
    // pending and not be lost. The window is never shown.
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return !recorder.log.empty(); }, 2000));
}

TEST_F(ZpWindowSystemMSWindowsTest, EachWindowSystemRegistersItsOwnClassAndRemovesIt)
{
    ZpString first = ws->GetWindowClassName();
    auto* second = new ZpWindowSystemMSWindows;
    second->RegisterWindowClass(windows);
    ZpString name = second->GetWindowClassName();
    // Windows compares class names without regard to case, so names differing only in case would
    // still collide.
    EXPECT_NE(name.CompareNoCase(first), 0);
    std::wstring wide;
    // The wide copy outlives the window system, so the same name can be looked up again after the
    // delete.
    for (int32_t i = 0; i < name.GetLength(); ++i)
        wide.push_back(static_cast<wchar_t>(name[i]));
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), wide.c_str(), &info));
    delete second;
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), wide.c_str(), &info));
}

TEST_F(ZpWindowSystemMSWindowsTest, AParentlessPanelStartsFromBlackAndAWindowFromItsOwnBuffer)
{
    // The control draws only its top row; the buffer's own start shows below it.
    class TopRow : public Box
    {
    public:
        using Box::Box;
        void DrawContent(ZpDrawer& drawer) override
        {
            drawer.FillRectangle(ZpRect(0, 0, GetShownSize().width - 1, 0), color, ZpColorOp::Copy);
        }
    };
    // The same steps run for both control types; only the expected start of the repaint differs.
    // Type 2 keeps what the buffer held, type 3 begins from zero.
    for (int32_t type : {2, 3})
    {
        auto window = std::make_unique<TopRow>(nullptr, S("main"), ZpColor(10, 20, 30, 255));
        window->SetSize(60, 40);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->SetFlag(ZpControl::kMoveToScreenCenter, false);
        window->CreateWindow(nullptr, true);
        window->SetControlType(type);
        window->ShowWindowTree();
        ASSERT_TRUE(PumpUntil([&] { return ws->IsVisible(window.get()); }));
        HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(window.get()));
        PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); });
        auto* buffer =
            static_cast<ZpBitmap*>(window->GetProperties().FindObject(ZpWindowSystem::kControlBufferKey));
        ASSERT_NE(buffer, nullptr);
        // Plants a marker in row 20, which DrawContent never touches. After the repaint its blue
        // value is still 77 for type 2 and 0 for type 3, while row 0 holds the drawn 10 in both
        // cases.
        buffer->GetRow(20)[20] = ZpColor(77, 0, 0, 255);
        window->Invalidate();
        PumpUntil([&] { return !GetUpdateRect(hwnd, nullptr, FALSE); });
        ZpBitmap copy;
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), copy));
        EXPECT_EQ(copy.GetPixel(20, 20).b, type == 2 ? 77 : 0) << type;
        EXPECT_EQ(copy.GetPixel(20, 0).b, 10) << type;
        owned.push_back(std::move(window));
    }
}

// A list of files dropped on a window reaches the control that accepts it with every path at its
// full length, beyond MAX_PATH and the 1,023 characters once read.
TEST_F(ZpWindowSystemMSWindowsTest, DroppedFilesArriveAtTheirFullLength)
{
    class DropTarget : public Box
    {
    public:
        using Box::Box;
        bool OnDropFiles(const ZpStringList& paths) override
        {
            for (int32_t i = 0; i < paths.GetCount(); ++i)
                dropped.push_back(paths[i].ToUTF8String());
            return true;
        }
        std::vector<std::string> dropped;
    };
    auto target = std::make_unique<DropTarget>(nullptr, S("drop"), ZpColor(10, 20, 30, 255));
    target->SetSize(120, 80);
    target->SetFlag(ZpControl::kAutoSaveState, false);
    target->SetFlag(ZpControl::kAcceptDropFiles, true);
    target->CreateWindow(nullptr, true);
    const HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(target.get()));
    ASSERT_NE(hwnd, nullptr);

    std::string longName = "C:/dropped/";
    // Each folder adds 8 characters, so the path is 11 + 2400 + 9 = 2420 long. All names are
    // ASCII, which lets them be widened byte by byte and compared by UTF-8 size.
    for (int i = 0; i < 300; ++i)
        longName += "folder" + std::to_string(i % 10) + "/";
    longName += "file.zprf";
    const std::vector<std::string> names = {"C:/short.txt", longName};
    // The shell's form: a DROPFILES header, then the wide paths each ended by a zero, and one more.
    std::wstring list;
    for (const std::string& name : names)
    {
        list.append(name.begin(), name.end());
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory: the header fields not set below stay zero, and the block
    // must be locked to be written. The message carries the handle, not the locked pointer.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    ASSERT_NE(memory, nullptr);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // The window frees the list (DragFinish).
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    ASSERT_EQ(target->dropped.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(target->dropped[i].size(), names[i].size()) << i;
        // The last 9 characters are the whole file name in both cases, short.txt and file.zprf, so
        // a path with the right length but a damaged end still fails.
        EXPECT_EQ(target->dropped[i].substr(target->dropped[i].size() - 9), names[i].substr(names[i].size() - 9))
            << i;
    }
    target.reset();
}
