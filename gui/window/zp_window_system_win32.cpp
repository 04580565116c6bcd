/*
 * Runs the program's windows on real Win32 windows and turns system messages into neutral ones for
 * the shared code. A message loop takes a message through TakeMessage, and DispatchMessage gives
 * it back to the system, which calls WindowProcedure; from there WindowProc fills a neutral
 * message and hands it to HandleMessage. RegisterWindowClass has to run first, on the GUI thread,
 * because it sets the class name, the thread id and the hidden wake-up window that carried
 * messages need. Each window's Descriptor sits in its control's property table and owns the system
 * window, which in turn knows its control by id. Work from other threads travels through the
 * locked map of carried messages or the force-execute flag, and painting goes to a back buffer
 * that is then copied to the window.
 */
#include "gui/window/zp_window_system_win32.h"

#include "core/zp_exception.h"
#include "core/zp_path.h"
#include "core/zp_string_list.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_gdi_object.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_windows.h"

#include "core/zp_platform_win32.h"

#include <shellapi.h>

// Names of the window-system interface that <windows.h> turns into macros.
#undef CreateWindow
#undef DispatchMessage
#undef PostMessage

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Private messages.
constexpr UINT kMessageEndModal = WM_USER;    // lParam: the window's control id
constexpr UINT kMessageWakeUp = WM_USER + 1;  // to the wake-up window
// A posted system message has room for two parameters, so the neutral message waits in mCarried
// and its key travels in lParam.
constexpr UINT kMessageCarried = WM_USER + 6; // lParam: key of a carried neutral message

// Gives the wake-up window a class name of its own, so the class-name checks in WM_KILLFOCUS and
// GetForegroundControl do not take it for a control's window.
const wchar_t kWakeUpClassSuffix[] = L"W";

HWND AsWindow(uintptr_t handle)
{
    return reinterpret_cast<HWND>(handle);
}

// Copies unit by unit without conversion: wchar_t has 16 bits on Windows, so a surrogate pair
// stays a pair.
std::wstring Wide(const ZpString& text)
{
    std::wstring out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<wchar_t>(text[i]));
    return out;
}

// Reads up to the terminating zero, so the text must not be null and must be terminated.
ZpString FromWide(const wchar_t* text)
{
    std::u16string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return ZpString::FromU16(out);
}

// The window system of a window of our classes is kept in the class's extra bytes.
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bytes are still zero while the first window of a freshly registered class is being
    // created, so its creation messages get the default treatment.
    auto* system = reinterpret_cast<ZpWindowSystemMSWindows*>(GetClassLongPtrW(hwnd, 0));
    if (system == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // WindowProc sets this to true on entry and clears it where the default procedure is to run.
    // It is declared outside the guarded call so that it can be read afterwards.
    bool handled = false;
    LRESULT result = ZpGuardEntry("ZpWindowProc (messages)", LRESULT(0), [&] {
        return static_cast<LRESULT>(system->WindowProc(reinterpret_cast<uintptr_t>(hwnd), message,
                                                       static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam),
                                                       handled));
    });
    if (!handled)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return result;
}

// Also serves as the test for a mouse message: WindowProc sends whatever gives -1, such as the
// extra buttons or the horizontal wheel, to the default procedure.
int32_t MouseType(UINT message)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
        return ZpSystemEvent::kMouseMove;
    case WM_LBUTTONDOWN:
        return ZpSystemEvent::kLeftDown;
    case WM_LBUTTONUP:
        return ZpSystemEvent::kLeftUp;
    case WM_LBUTTONDBLCLK:
        return ZpSystemEvent::kLeftDoubleClick;
    case WM_RBUTTONDOWN:
        return ZpSystemEvent::kRightDown;
    case WM_RBUTTONUP:
        return ZpSystemEvent::kRightUp;
    case WM_RBUTTONDBLCLK:
        return ZpSystemEvent::kRightDoubleClick;
    case WM_MBUTTONDOWN:
        return ZpSystemEvent::kMiddleDown;
    case WM_MBUTTONUP:
        return ZpSystemEvent::kMiddleUp;
    case WM_MBUTTONDBLCLK:
        return ZpSystemEvent::kMiddleDoubleClick;
    case WM_MOUSEWHEEL:
        return ZpSystemEvent::kMouseWheel;
    default:
        return -1;
    }
}

// Buttons, Ctrl and Shift come from the message itself, as they were when it was made. A wParam of
// 5, for example, is MK_LBUTTON (1) plus MK_SHIFT (4).
uint8_t ModifiersOf(WPARAM wParam)
{
    uint8_t m = 0;
    if ((wParam & MK_LBUTTON) != 0)
        m |= kZpModifierLeftButton;
    if ((wParam & MK_MBUTTON) != 0)
        m |= kZpModifierMiddleButton;
    if ((wParam & MK_RBUTTON) != 0)
        m |= kZpModifierRightButton;
    if ((wParam & MK_CONTROL) != 0)
        m |= kZpModifierCtrl;
    if ((wParam & MK_SHIFT) != 0)
        m |= kZpModifierShift;
    // The MK_ flags have no bit for Alt, so the keyboard is asked at handling time; the high bit
    // means the key is down now.
    if ((GetAsyncKeyState(VK_MENU) & 0x8000) != 0)
        m |= kZpModifierAlt;
    return m;
}

// An invalid handle yields thread id 0, which matches no running thread, so it counts as another
// thread's window.
bool IsOwnThreadWindow(HWND hwnd)
{
    return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

// Flags of a placement: asynchronous for a window of another thread, so that this thread never
// waits for that one (which may itself be waiting for this one).
UINT PlacementFlags(HWND hwnd, UINT flags)
{
    return IsOwnThreadWindow(hwnd) ? flags : flags | SWP_ASYNCWINDOWPOS;
}

// The system destroys a window only on the thread that made it, and a host may close a plug-in on
// another thread than the one that shows its editor. A window of another thread leaves our code
// for the system's default procedure, hides, and its own thread destroys it when it takes the
// close message; nothing waits for that thread, which may itself be waiting.
void DestroyOnItsThread(HWND hwnd)
{
    if (IsOwnThreadWindow(hwnd))
    {
        ::DestroyWindow(hwnd);
        return;
    }
    // Must come before WM_CLOSE is posted: DefWindowProc answers that message by destroying the
    // window, while WindowProc would turn it into a close request for the control.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ShowWindowAsync(hwnd, SW_HIDE);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

} // namespace

// The per-window record in the control's property table: the drawer on the back buffer, the
// window handle, the foreign parent and the rectangle before maximizing.
class ZpWindowSystemMSWindows::Descriptor : public ZpWindowSurface
{
public:
    Descriptor()
        : ZpWindowSurface(true)
    {
    }
    // The property table owns the descriptor, so removing the property is what destroys the system
    // window. The handle is null when CreateWindowExW failed, and then there is nothing to
    // destroy.
    ~Descriptor() override
    {
        if (hwnd != nullptr)
            DestroyOnItsThread(hwnd);
    }
    HWND hwnd = nullptr;
    // The window given to EmbedWindow, or null while the window stands alone. Activate brings this
    // one to the foreground in place of hwnd.
    HWND foreignParent = nullptr;
    // Screen rectangle in the system's form, with right and bottom one past the last pixel. The
    // starting value has right below left, so Restore's size check rejects it.
    RECT savedRect{0, 0, -1, -1};
    // Kept here because Maximize merely moves the window over the work area, so the system does
    // not regard it as maximized.
    bool maximized = false;
};

// ---------------------------------------------------------------------------------------------
// Construction, class

ZpWindowSystemMSWindows::ZpWindowSystemMSWindows()
    : mInstance(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)))
    , mForceExecute(*this)
{
}

// The order matters: the thread posts to the wake-up window, so it stops before that window goes,
// and a class can be unregistered only once its windows are gone.
ZpWindowSystemMSWindows::~ZpWindowSystemMSWindows()
{
    mForceExecute.Stop();
    if (mWakeUpWindow != 0)
        DestroyOnItsThread(AsWindow(mWakeUpWindow));
    mWakeUpWindow = 0;
    if (mClassRegistered)
    {
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(mInstance);
        UnregisterClassW(Wide(mClassName).c_str(), instance);
        UnregisterClassW((Wide(mClassName) + kWakeUpClassSuffix).c_str(), instance);
    }
}

ZpString ZpWindowSystemMSWindows::GetDescription()
{
    return ZpString::FromText("Win32 native window-system");
}

void ZpWindowSystemMSWindows::RegisterWindowClass(ZpWindows* windows)
{
    ZpWindowSystem::RegisterWindowClass(windows);
    // The calling thread becomes the GUI thread. The wake-up window made below belongs to it, so
    // carried messages and wake-ups arrive in this thread's queue, and Show and InvalidateRect
    // compare against this id.
    mGuiThreadId = GetCurrentThreadId();
    // One class per library: the window system's address in eight hexadecimal digits.
    mClassName = ZpString::FromText("ZpWindow") +
                 ZpString::FromHex8(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))));
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(mInstance);
    // The class structure holds just a pointer to these characters, so the string has to live
    // until the registration calls are done.
    std::wstring name = Wide(mClassName);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    // Without CS_DBLCLKS the system would send two plain presses and the double-click cases of
    // MouseType would not occur. The two REDRAW styles invalidate the whole window when its width
    // or height changes.
    cls.style = CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = &WindowProcedure;
    // Room for one pointer, the window system, which WindowProcedure reads at offset 0.
    cls.cbClsExtra = sizeof(LONG_PTR);
    cls.hInstance = instance;
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    // With an empty brush the system paints no background, which would flicker before the back
    // buffer is copied over it.
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    cls.lpszClassName = name.c_str();
    // A class of the same name left by an earlier window system at this address (its
    // unregistration failed while a window closed on another thread still stood) goes first; while
    // such a window still stands the class stays, and one with this procedure serves as it is (the
    // window system is taken from each window's class bytes, set when a window is made).
    auto registerClass = [instance](const WNDCLASSEXW& c) {
        if (RegisterClassExW(&c) != 0)
            return true;
        // Only a name clash is worth another attempt; with a different error the registration has
        // failed.
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        // Unregistering succeeds when no window of the old class is left, and then the name is
        // free for the new registration.
        if (UnregisterClassW(c.lpszClassName, instance) && RegisterClassExW(&c) != 0)
            return true;
        // The class left standing is accepted only if its procedure and its extra bytes agree,
        // since WindowProcedure relies on a pointer stored in those bytes.
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        return GetClassInfoExW(instance, c.lpszClassName, &existing) && existing.lpfnWndProc == c.lpfnWndProc &&
               existing.cbClsExtra == c.cbClsExtra;
    };
    if (!registerClass(cls))
        ZpThrow("Could not register window class.");
    std::wstring wakeName = name + kWakeUpClassSuffix;
    // The structure is used again with the same procedure and extra bytes; a message-only window
    // has no use for double clicks, redraw styles or an icon.
    cls.style = 0;
    cls.hIcon = nullptr;
    cls.lpszClassName = wakeName.c_str();
    if (!registerClass(cls))
    {
        // Takes back the first class, because mClassRegistered is still false and the destructor
        // would therefore leave it registered.
        UnregisterClassW(name.c_str(), instance);
        ZpThrow("Could not register window class.");
    }
    // Set before the wake-up window is made, so that the destructor unregisters both classes even
    // if that creation throws.
    mClassRegistered = true;
    // The fixed target of wake-ups: a hidden message-only window, so the force-execute thread
    // never looks at the window list.
    HWND wake = CreateWindowExW(0, wakeName.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (wake == nullptr)
        ZpThrow("Could not create system window.");
    // Lets WindowProcedure reach this object for the wake-up window; WindowProc then tells that
    // window from the others by comparing with mWakeUpWindow.
    SetClassLongPtrW(wake, 0, reinterpret_cast<LONG_PTR>(this));
    mWakeUpWindow = reinterpret_cast<uintptr_t>(wake);
    mForceExecute.SetPriority(ZpThread::kLow);
    // Started last, since the thread's loop reads mWakeUpWindow without a lock.
    mForceExecute.Start();
}

// Looks at the flag about every 10 ms, so any number of WakeUp calls between two looks ends in one
// posted message: five calls within one wait give a single kMessageWakeUp.
int32_t ZpWindowSystemMSWindows::ForceExecuteThread::Thread()
{
    while (!IsStopRequested())
    {
        // Reading and clearing are one atomic step, and the clearing comes before the post. A
        // request made after it sets the flag again and is served in the next round.
        if (mPending.exchange(false))
            PostMessageW(AsWindow(mSystem.mWakeUpWindow), kMessageWakeUp, 0, 0);
        WaitForWakeUp(10);
    }
    return 0;
}

// Sets a flag and returns, so it is cheap and can be called from any thread; the message itself
// follows when the thread next looks.
void ZpWindowSystemMSWindows::WakeUp()
{
    mForceExecute.mPending.store(true);
}

// Starts from the root control, so any control inside a window leads to that window's descriptor.
// The result is null for a null control and for a tree without a system window.
ZpWindowSystemMSWindows::Descriptor* ZpWindowSystemMSWindows::Find(ZpControl* window)
{
    if (window == nullptr)
        return nullptr;
    return static_cast<Descriptor*>(window->GetRoot()->GetProperties().FindObject(ZpControl::kWindowDescriptorKey));
}

// Gives 0 both without a descriptor and while the descriptor has no window yet, so callers need
// just one test.
uintptr_t ZpWindowSystemMSWindows::GetHandle(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr ? reinterpret_cast<uintptr_t>(d->hwnd) : 0;
}

// ---------------------------------------------------------------------------------------------
// Messages

void ZpWindowSystemMSWindows::PostMessage(const ZpWindowMessage& message)
{
    uintptr_t key = 0;
    {
        // The entry must be in the map before its key is posted, because the GUI thread may take
        // the key at once. The lock is released before the post.
        ZpLockGuard guard(mCarriedLock);
        key = mNextCarried++;
        mCarried[key] = message;
    }
    // Addressed to the wake-up window and not to the target, so the message still arrives if the
    // target window has been destroyed meanwhile.
    PostMessageW(AsWindow(mWakeUpWindow), kMessageCarried, 0, static_cast<LPARAM>(key));
}

void ZpWindowSystemMSWindows::TranslateMessage(ZpWindowMessage& message)
{
    // The neutral kind of a system message, for the shared loops.
    UINT id = static_cast<UINT>(message.platform[1]);
    HWND hwnd = AsWindow(message.platform[0]);
    // Whatever matches none of the cases below stays a platform message. The four raw values
    // remain untouched in either case, since DispatchMessage rebuilds the system message from
    // them.
    message.kind = ZpWindowMessage::kPlatform;
    if (id == WM_QUIT)
    {
        message.kind = ZpWindowMessage::kQuit;
        message.code = static_cast<int32_t>(message.platform[2]);
    }
    else if (id == kMessageEndModal && hwnd != nullptr && hwnd != AsWindow(mWakeUpWindow))
    {
        // Unpacks what PostEndModal packed: for a root control with id 42 closed with a result,
        // wParam is 1 and lParam is 42, which gives code 1 and control 42.
        message.kind = ZpWindowMessage::kEndModal;
        message.code = static_cast<int32_t>(message.platform[2]);
        message.control = static_cast<uint32_t>(message.platform[3]);
    }
    else if (id == WM_PAINT)
        message.kind = ZpWindowMessage::kPaint;
    else if (id == WM_TIMER)
        message.kind = ZpWindowMessage::kTimer;
    else if (id == kMessageWakeUp)
        message.kind = ZpWindowMessage::kWakeUp;
}

bool ZpWindowSystemMSWindows::TakeMessage(ZpWindowMessage& message, bool wait)
{
    MSG msg;
    if (wait)
    {
        // Returns 0 for WM_QUIT, which still is a message the loop has to see, so only -1 counts
        // as failure. The null window filter takes messages of every window of this thread and
        // those without a window.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            return false;
    }
    else if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    message = ZpWindowMessage();
    message.platform[0] = reinterpret_cast<uintptr_t>(msg.hwnd);
    message.platform[1] = msg.message;
    message.platform[2] = static_cast<uintptr_t>(msg.wParam);
    message.platform[3] = static_cast<uintptr_t>(msg.lParam);
    TranslateMessage(message);
    return true;
}

// For a key press the system's translation posts a separate WM_CHAR, so the character comes back
// through TakeMessage later as a message of its own. The message's time and pointer position are
// not carried over and stay zero.
void ZpWindowSystemMSWindows::DispatchMessage(const ZpWindowMessage& message)
{
    MSG msg{};
    msg.hwnd = AsWindow(message.platform[0]);
    msg.message = static_cast<UINT>(message.platform[1]);
    msg.wParam = static_cast<WPARAM>(message.platform[2]);
    msg.lParam = static_cast<LPARAM>(message.platform[3]);
    ::TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// The id sent is the root control's, whichever control of the window was passed in. The window
// must not be null, as its root is asked without a test.
void ZpWindowSystemMSWindows::PostEndModal(ZpControl* window, bool withResult)
{
    HWND hwnd = AsWindow(GetHandle(window));
    PostMessageW(hwnd != nullptr ? hwnd : AsWindow(mWakeUpWindow), kMessageEndModal, withResult ? 1 : 0,
                 static_cast<LPARAM>(window->GetRoot()->GetControlId()));
}

void ZpWindowSystemMSWindows::PostQuit(int32_t code)
{
    PostQuitMessage(code);
}

// Acts on the calling thread's queue, so it has to be called on the thread whose loop should end.
void ZpWindowSystemMSWindows::Quit(int32_t code)
{
    PostQuitMessage(code);
}

// The result counts only while handled stays true; a branch that wants the default procedure sets
// it to false and returns.
intptr_t ZpWindowSystemMSWindows::WindowProc(uintptr_t handle, uint32_t id, uintptr_t wParam, intptr_t lParam,
                                             bool& handled)
{
    HWND hwnd = AsWindow(handle);
    handled = true;
    if (handle == mWakeUpWindow)
    {
        if (id == kMessageCarried)
        {
            ZpWindowMessage message;
            {
                // The message is copied and erased under the lock but handled after its release,
                // so that a handler can call PostMessage without meeting a held lock.
                ZpLockGuard guard(mCarriedLock);
                auto it = mCarried.find(static_cast<uintptr_t>(lParam));
                if (it == mCarried.end())
                    return 0;
                message = it->second;
                mCarried.erase(it);
            }
            // A separate flag, because the private message id means nothing to the default
            // procedure and must not reach it whatever HandleMessage decides.
            bool inner = false;
            return HandleMessage(message, inner);
        }
        if (id == kMessageWakeUp)
        {
            // The guards around the system calls in this class use this counter, so a wake-up that
            // arrives inside such a call does not deliver events in the middle of it.
            if (GetMessageLoopCounter().GetTotalCount() == 0)
                DeliverPostedEvents();
            return 0;
        }
        handled = false;
        return 0;
    }
    // Still 0 for messages sent during CreateWindowExW, since the id is stored after that call
    // returns.
    uint32_t windowId = static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Held until the message is handled: a deletion on another thread waits for that.
    ZpControl::DeliveryHold hold(windowId);
    ZpControl* window = hold.Get();
    if (window == nullptr)
    {
        handled = false;
        return 0;
    }
    ZpWindowMessage message;
    message.window = windowId;
    message.platform[0] = handle;
    message.platform[1] = id;
    message.platform[2] = wParam;
    message.platform[3] = static_cast<uintptr_t>(lParam);
    switch (id)
    {
    case WM_CREATE:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
        message.kind = ZpWindowMessage::kWakeUp;
        break;
    case WM_DESTROY:
        return 1;
    case WM_NCHITTEST:
        // Every point counts as client area, so mouse input arrives as the client messages
        // MouseType knows and not as their non-client twins.
        return HTCLIENT;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED)
        {
            message.kind = ZpWindowMessage::kSize;
            // The new client size is packed in one value: an lParam of 0x01E00280 means 640 wide
            // and 480 high.
            message.x = LOWORD(lParam);
            message.y = HIWORD(lParam);
        }
        else if (wParam == SIZE_MAXIMIZED)
        {
            ::ShowWindow(hwnd, SW_SHOWNORMAL);
            // A maximizing that came from the system is turned into a normal window laid over the
            // work area. The move brings its own WM_SIZE with SIZE_RESTORED, and that one tells
            // the control its new size.
            ZpRect area = window->GetScreenWorkArea(window);
            MoveWindow(hwnd, area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1, TRUE);
            return 0;
        }
        else
            return 0;
        break;
    case WM_SETFOCUS:
        message.kind = ZpWindowMessage::kFocusGained;
        break;
    case WM_KILLFOCUS:
    {
        message.kind = ZpWindowMessage::kFocusLost;
        HWND other = reinterpret_cast<HWND>(wParam);
        // The class name is checked before the other window's user data is read, since a foreign
        // window may keep anything there. Our names have 16 characters, so they fit the buffer.
        wchar_t cls[64] = {};
        if (other != nullptr && GetClassNameW(other, cls, 63) > 0 && Wide(mClassName) == cls)
            message.other = static_cast<uint32_t>(GetWindowLongPtrW(other, GWLP_USERDATA));
        break;
    }
    case WM_PAINT:
    {
        RECT r;
        // Without a pending region there is nothing to draw and the control is not bothered.
        if (!GetUpdateRect(hwnd, &r, FALSE))
            return 0;
        message.kind = ZpWindowMessage::kPaint;
        HandleMessage(message, handled);
        // Deferred: the region is dropped now (no busy repaint loop) and renewed when the
        // deferred message comes back.
        if (GetUpdateRect(hwnd, &r, FALSE))
            ValidateRect(hwnd, nullptr);
        // Overrules what HandleMessage left in the flag, because the default procedure would
        // process the paint a second time.
        handled = true;
        return 0;
    }
    case WM_CLOSE:
        // The window is not destroyed here: the default procedure would do that, and it runs only
        // if HandleMessage clears the flag.
        message.kind = ZpWindowMessage::kClose;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        // The keys are swallowed and not passed on, so system keys such as Alt+F4 have no effect
        // either while keyboard input is off.
        if (!IsKeyboardInputEnabled())
            return 0;
        message.kind = ZpWindowMessage::kKey;
        message.type = id == WM_CHAR                               ? ZpSystemEvent::kCharacter
                       : (id == WM_KEYDOWN || id == WM_SYSKEYDOWN) ? ZpSystemEvent::kKeyDown
                                                                   : ZpSystemEvent::kKeyUp;
        // Both fields take wParam, and the type tells which one counts. The A key without Shift
        // gives key code 0x41 in WM_KEYDOWN and then character 0x61 in WM_CHAR.
        message.key = static_cast<int32_t>(wParam);
        message.character = static_cast<uint16_t>(wParam);
        break;
    case WM_TIMER:
        message.kind = ZpWindowMessage::kTimer;
        // SetTimer uses the control's id as timer id, so one system window can serve the timers of
        // many controls.
        message.control = static_cast<uint32_t>(wParam);
        break;
    case WM_SIZING:
    {
        // The system reads the rectangle back after this message, so the limits are written into
        // it in place. Left and top stay as the system set them.
        RECT* r = reinterpret_cast<RECT*>(lParam);
        ZpRect dragged(r->left, r->top, r->right, r->bottom);
        ApplySizingLimits(window, dragged);
        r->right = dragged.right;
        r->bottom = dragged.bottom;
        return TRUE;
    }
    case WM_CAPTURECHANGED:
        // Also arrives after this class's own ReleaseCapture, not just when another window takes
        // the mouse.
        message.kind = ZpWindowMessage::kCaptureLost;
        break;
    case WM_MOUSELEAVE:
        message.kind = ZpWindowMessage::kMouseLeave;
        break;
    case WM_DROPFILES:
    {
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        ZpStringList paths;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i)
        {
            // Each path at its full length (long paths exceed MAX_PATH).
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            // A name that cannot be read ends the list, and the paths gathered so far are still
            // delivered.
            if (length == 0)
                break;
            // The reported length leaves out the terminating zero: a path of 300 characters needs
            // 301.
            std::vector<wchar_t> name(size_t(length) + 1, L'\0');
            if (DragQueryFileW(drop, i, name.data(), length + 1) == 0)
                break;
            paths.Add(ZpNormalizePath(FromWide(name.data())));
        }
        // Frees the system's drop data, so it has to wait until the paths have been copied.
        DragFinish(drop);
        if (HandleDropFiles(window, paths))
            return 0;
        handled = false;
        return 0;
    }
    default:
    {
        int32_t type = MouseType(id);
        if (type < 0)
        {
            handled = false;
            return 0;
        }
        message.kind = ZpWindowMessage::kMouse;
        message.type = type;
        // The halves are signed, because a captured pointer can be left of or above the window:
        // 0xFFF6 is -10, where a plain LOWORD would give 65526.
        message.x = static_cast<int16_t>(LOWORD(lParam));
        message.y = static_cast<int16_t>(HIWORD(lParam));
        message.modifiers = ModifiersOf(wParam);
        // The high word is signed here too: 0xFF88 is -120, one wheel notch towards the user.
        if (id == WM_MOUSEWHEEL)
            message.wheelDelta = static_cast<int16_t>(HIWORD(wParam));
        break;
    }
    }
    return HandleMessage(message, handled);
}

// ---------------------------------------------------------------------------------------------
// Windows

ZpRect ZpWindowSystemMSWindows::GetWorkArea(const ZpPoint* point)
{
    RECT r{0, 0, 0, 0};
    if (point != nullptr)
    {
        // A point outside every monitor gets the nearest one, so there is always a monitor to ask;
        // a null point means the primary monitor.
        HMONITOR monitor = MonitorFromPoint(POINT{point->x, point->y}, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info))
            r = info.rcWork;
    }
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    // The system's right and bottom lie one past the last pixel, while this rectangle includes its
    // edges: a width of 1920 starting at 0 ends at 1919. If the query fails, the result is 0, 0,
    // -1, -1, which is empty.
    return ZpRect(r.left, r.top, r.right - 1, r.bottom - 1);
}

void ZpWindowSystemMSWindows::CreateWindow(ZpControl* window, const ZpString& title, bool inTaskbar, ZpPoint position,
                                           ZpSize size)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    auto* d = new Descriptor;
    // The table owns the descriptor from here on, so the failure path below needs no delete:
    // removing the property frees it.
    window->GetProperties().Insert(ZpControl::kWindowDescriptorKey, ZpHeldPointer::Owned(d));
    // The style has no WS_VISIBLE, so the window stays hidden until Show. WS_EX_TOOLWINDOW is what
    // keeps a window out of the taskbar.
    HWND hwnd = CreateWindowExW(inTaskbar ? 0 : WS_EX_TOOLWINDOW, Wide(mClassName).c_str(), Wide(title).c_str(),
                                WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU, position.x, position.y, size.width,
                                size.height, nullptr, nullptr, reinterpret_cast<HINSTANCE>(mInstance), nullptr);
    if (hwnd == nullptr)
    {
        window->GetProperties().Remove(ZpControl::kWindowDescriptorKey);
        ZpThrow("Could not create system window.");
    }
    d->hwnd = hwnd;
    SetClassLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
    // The procedure finds the control by its id, never by an address.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(window->GetControlId()));
}

void ZpWindowSystemMSWindows::DestroyWindow(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // Deletes the descriptor, whose destructor destroys the system window, or leaves that to the
    // window's own thread. The guard above spans the messages sent on the way.
    window->GetProperties().Remove(ZpControl::kWindowDescriptorKey);
}

void ZpWindowSystemMSWindows::SetOwnerWindow(ZpControl* window, ZpControl* owner, bool apply)
{
    if (!apply)
        return;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    HWND hwnd = AsWindow(GetHandle(window));
    // Without an owner, or with one that has no system window, the parent is null and SetParent
    // puts the window back on the desktop.
    HWND parent = owner != nullptr ? AsWindow(GetHandle(owner)) : nullptr;
    if (hwnd != nullptr)
        SetParent(hwnd, parent);
}

void ZpWindowSystemMSWindows::EmbedWindow(ZpControl* window, uintptr_t foreignHandle)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    HWND parent = AsWindow(foreignHandle);
    SetParent(d->hwnd, parent);
    // The style has to change along with the parent; a handle of 0 undoes the embedding and brings
    // back the style that CreateWindow uses.
    SetWindowLongW(d->hwnd, GWL_STYLE,
                   parent != nullptr ? 0x44080000 : static_cast<LONG>(WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU));
    d->foreignParent = parent;
}

uintptr_t ZpWindowSystemMSWindows::GetSystemHandle(ZpControl* window)
{
    return GetHandle(window);
}

bool ZpWindowSystemMSWindows::IsVisible(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    HWND hwnd = AsWindow(GetHandle(window));
    // The system also looks at the parents, so an embedded window counts as hidden while its host
    // window is hidden.
    return hwnd != nullptr && IsWindowVisible(hwnd);
}

void ZpWindowSystemMSWindows::SetTitle(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (HWND hwnd = AsWindow(GetHandle(window)))
        SetWindowTextW(hwnd, Wide(window->GetRoot()->GetCaption()).c_str());
}

void ZpWindowSystemMSWindows::SetPosition(ZpControl* window, ZpPoint point)
{
    {
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        if (HWND hwnd = AsWindow(GetHandle(window)))
            SetWindowPos(hwnd, nullptr, point.x, point.y, 0, 0,
                         PlacementFlags(hwnd, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE));
    }
    // Runs after the inner block, so the guard is already released when the control reacts. The
    // control gets its position even when no system window exists.
    window->GetRoot()->SetPosition(point.x, point.y);
}

void ZpWindowSystemMSWindows::SetSize(ZpControl* window, ZpSize size)
{
    {
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        if (HWND hwnd = AsWindow(GetHandle(window)))
            SetWindowPos(hwnd, nullptr, 0, 0, size.width, size.height,
                         PlacementFlags(hwnd, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE));
    }
    // Tells the control directly, because WM_SIZE comes later for another thread's window and not
    // at all when there is no system window.
    window->GetRoot()->Resize(size.width, size.height);
}

void ZpWindowSystemMSWindows::SetRect(ZpControl* window, const ZpRect& rect)
{
    int32_t width = static_cast<int32_t>(rect.GetWidth());
    int32_t height = static_cast<int32_t>(rect.GetHeight());
    {
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        // Position and size go in one call, so the window is not shown with the new position and
        // the old size.
        if (HWND hwnd = AsWindow(GetHandle(window)))
            SetWindowPos(hwnd, nullptr, rect.left, rect.top, width, height,
                         PlacementFlags(hwnd, SWP_NOACTIVATE | SWP_NOZORDER));
    }
    window->GetRoot()->SetPosition(rect.left, rect.top);
    window->GetRoot()->Resize(width, height);
}

ZpRect ZpWindowSystemMSWindows::GetWindowRect(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    RECT r;
    HWND hwnd = AsWindow(GetHandle(window));
    if (hwnd == nullptr || !::GetWindowRect(hwnd, &r))
        return ZpRect();
    return ZpRect(r.left, r.top, r.right - 1, r.bottom - 1);
}

void ZpWindowSystemMSWindows::Maximize(ZpControl* window)
{
    Descriptor* d = Find(window);
    // A second call would overwrite savedRect with the maximized rectangle, and Restore could not
    // find the way back.
    if (d == nullptr || d->maximized)
        return;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    d->maximized = true;
    ::GetWindowRect(d->hwnd, &d->savedRect);
    ZpRect area = window->GetRoot()->GetScreenWorkArea(window->GetRoot());
    // The work area includes its last pixels, hence the added 1: 0 to 1919 gives a width of 1920.
    MoveWindow(d->hwnd, area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1, TRUE);
}

void ZpWindowSystemMSWindows::Restore(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // Minimizing is left to the system, which remembers the earlier placement itself, so savedRect
    // is not used on this path.
    if (IsIconic(d->hwnd))
    {
        ::ShowWindow(d->hwnd, SW_RESTORE);
        d->maximized = false;
        return;
    }
    if (!d->maximized)
        return;
    d->maximized = false;
    const RECT& r = d->savedRect;
    // This rectangle is in the system's form, so widths are plain differences: 100 to 500 is 400
    // wide, without the 1 that Maximize adds.
    if (r.right > r.left && r.bottom > r.top)
        MoveWindow(d->hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void ZpWindowSystemMSWindows::Minimize(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (HWND hwnd = AsWindow(GetHandle(window)))
        ::ShowWindow(hwnd, SW_MINIMIZE);
}

bool ZpWindowSystemMSWindows::IsMaximized(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->maximized;
}

bool ZpWindowSystemMSWindows::IsMinimized(ZpControl* window)
{
    HWND hwnd = AsWindow(GetHandle(window));
    return hwnd != nullptr && IsIconic(hwnd);
}

void ZpWindowSystemMSWindows::Show(ZpControl* window)
{
    // On another thread the request is carried to the GUI thread, and the call returns before the
    // window is shown. It names the window by id, so no pointer to the control has to outlive the
    // wait.
    if (GetCurrentThreadId() != mGuiThreadId)
    {
        ZpWindowMessage message;
        message.kind = ZpWindowMessage::kShow;
        message.window = window->GetRoot()->GetControlId();
        PostMessage(message);
        return;
    }
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ShowOnGuiThread(window);
}

// Takes no guard of its own; Show holds one around the call. SW_SHOWNORMAL also activates the
// window and brings it back from a minimized state.
void ZpWindowSystemMSWindows::ShowOnGuiThread(ZpControl* window)
{
    if (HWND hwnd = AsWindow(GetHandle(window)))
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
}

// Unlike Show, this is not carried to the GUI thread: the hiding is done from whichever thread
// calls.
void ZpWindowSystemMSWindows::Hide(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    HideOnGuiThread(window);
}

void ZpWindowSystemMSWindows::HideOnGuiThread(ZpControl* window)
{
    // Another thread's window (an editor whose plug-in a host closes on its own thread) is hidden
    // without waiting for that thread.
    if (HWND hwnd = AsWindow(GetHandle(window)))
        IsOwnThreadWindow(hwnd) ? ::ShowWindow(hwnd, SW_HIDE) : ShowWindowAsync(hwnd, SW_HIDE);
}

void ZpWindowSystemMSWindows::Activate(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ReleaseCapture();
    // Only a top-level window can come to the foreground, so an embedded window sends its foreign
    // parent there. The keyboard focus then goes to our own window.
    SetForegroundWindow(d->foreignParent != nullptr ? d->foreignParent : d->hwnd);
    ::SetFocus(d->hwnd);
}

ZpControl* ZpWindowSystemMSWindows::GetForegroundControl()
{
    HWND hwnd = GetForegroundWindow();
    wchar_t cls[64] = {};
    // User data is taken for a control id only after the class name matches; for a foreign window
    // the result is null.
    if (hwnd == nullptr || GetClassNameW(hwnd, cls, 63) == 0 || Wide(mClassName) != cls)
        return nullptr;
    return ZpControl::FindLive(static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// Goes by the title of the window under the pointer: "FX Mixer 2" becomes "fx mixer 2" and
// matches. Only the letters A to Z are lowered, and a title is looked at up to 255 characters.
bool ZpWindowSystemMSWindows::IsMixerUnderPointer()
{
    POINT p;
    if (!::GetCursorPos(&p))
        return false;
    HWND hwnd = WindowFromPoint(p);
    wchar_t title[257] = {};
    if (hwnd == nullptr || GetWindowTextW(hwnd, title, 256) <= 0)
        return false;
    std::wstring text(title);
    for (wchar_t& c : text)
    {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text.find(L"mixer") != std::wstring::npos;
}

// Draws four nested one-pixel frames straight on the screen: with x 10 and width 100 they run from
// 10 to 110 down to 13 to 107. DrawFocusRect inverts pixels, so a second call with the same values
// erases the frame.
void ZpWindowSystemMSWindows::DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height)
{
    HDC dc = GetDC(nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        RECT r{x + i, y + i, x + width - i, y + height - i};
        DrawFocusRect(dc, &r);
    }
    ReleaseDC(nullptr, dc);
}

// ---------------------------------------------------------------------------------------------
// Painting

void ZpWindowSystemMSWindows::InvalidateRect(ZpControl* window, int32_t left, int32_t top, int32_t right,
                                             int32_t bottom, bool now)
{
    // Goes to the system directly only for an immediate request on the GUI thread. Otherwise the
    // ids of window and control are carried over, and the rectangle is not part of that message.
    if (!now || GetCurrentThreadId() != mGuiThreadId)
    {
        ZpWindowMessage message;
        message.kind = ZpWindowMessage::kInvalidate;
        message.window = window->GetRoot()->GetControlId();
        message.control = window->GetControlId();
        PostMessage(message);
        return;
    }
    if (HWND hwnd = AsWindow(GetHandle(window)))
    {
        RECT r{left, top, right, bottom};
        ::InvalidateRect(hwnd, &r, FALSE);
    }
}

// The system sends WM_PAINT straight to the window procedure, so the painting has been handled or
// deferred when this returns; without a pending region nothing happens.
void ZpWindowSystemMSWindows::UpdateWindow(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (HWND hwnd = AsWindow(GetHandle(window)))
        ::UpdateWindow(hwnd);
}

bool ZpWindowSystemMSWindows::PrepareBackBuffer(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->PrepareBackBuffer(window->GetShownSize());
}

ZpDrawer* ZpWindowSystemMSWindows::ResetSurfaceClip(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr ? d->ResetSurfaceClip() : nullptr;
}

// WindowProc dropped the update region without noting which part was dirty, so the whole window is
// marked again.
void ZpWindowSystemMSWindows::ReplayDeferred(const ZpWindowMessage& message)
{
    if (message.kind != ZpWindowMessage::kPaint)
    {
        ZpWindowSystem::ReplayDeferred(message);
        return;
    }
    // The deferred paint dropped the update region: the system makes a new paint message.
    if (ZpControl* window = ZpControl::FindLive(message.window))
        ::InvalidateRect(AsWindow(GetHandle(window)), nullptr, FALSE);
}

void ZpWindowSystemMSWindows::PaintNow(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    // Held until the copy is done, so that other painting under the same lock cannot change the
    // back buffer during it.
    ZpLockGuard guard(GetPaintLock());
    PAINTSTRUCT ps;
    // Also clears the update region, and needs its EndPaint below even when nothing gets drawn.
    HDC dc = BeginPaint(d->hwnd, &ps);
    // Keeps the system's form, with right and bottom outside, so the sizes for BitBlt are plain
    // differences.
    ZpRect update(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
    if (PaintWindow(window, update) && d->backBuffer.GetSystemBitmap() != nullptr)
    {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, static_cast<HGDIOBJ>(d->backBuffer.GetSystemBitmap()->GetHandle()));
        BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, memory, update.left,
               update.top, SRCCOPY);
        // The bitmap has to leave the memory context before that is deleted, since it belongs to
        // the back buffer and is used again.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(d->hwnd, &ps);
    // Repeated at each paint, so a change of the control's flag reaches the system with the next
    // one.
    DragAcceptFiles(d->hwnd, window->HasFlag(ZpControl::kAcceptDropFiles) ? TRUE : FALSE);
}

bool ZpWindowSystemMSWindows::CopyWindowBitmap(ZpControl* window, ZpBitmap& bitmap)
{
    // The whole window is marked and painted at once, so that the back buffer is current before it
    // is copied.
    window->Invalidate();
    window->UpdateWindow();
    Descriptor* d = Find(window);
    if (d == nullptr)
    {
        bitmap.Free();
        return false;
    }
    return d->CopyOpaque(bitmap);
}

// ---------------------------------------------------------------------------------------------
// Mouse, cursor, timers

void ZpWindowSystemMSWindows::SetCapture(ZpControl* window, bool on)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (on)
    {
        // The window matters only for taking the capture; releasing ends it for whichever window
        // of this thread holds it.
        if (HWND hwnd = AsWindow(GetHandle(window)))
            ::SetCapture(hwnd);
    }
    else
        ReleaseCapture();
}

void ZpWindowSystemMSWindows::SetCursor(int32_t cursorId)
{
    // The index is the library's cursor id: 4 is the hand and 12 the horizontal sizing arrow. Ids
    // without a matching system cursor, or outside the table, show the arrow. The bound of 14
    // below must follow the table's length.
    static const LPCWSTR kCursors[] = {IDC_ARROW,    IDC_WAIT,   IDC_CROSS,  IDC_IBEAM, IDC_HAND,
                                       IDC_NO,       IDC_ARROW,  IDC_ARROW,  IDC_ARROW, IDC_SIZEALL,
                                       IDC_SIZENWSE, IDC_SIZENS, IDC_SIZEWE, IDC_ARROW};
    LPCWSTR id = cursorId >= 0 && cursorId < 14 ? kCursors[cursorId] : IDC_ARROW;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ::SetCursor(LoadCursorW(nullptr, id));
}

void ZpWindowSystemMSWindows::SetCursor(ZpCursor& cursor)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ::SetCursor(static_cast<HCURSOR>(ZpWin32Cursor::Of(cursor).GetHandle()));
}

ZpPoint ZpWindowSystemMSWindows::GetCursorPos()
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // Stays at 0, 0 if the system cannot tell the position.
    POINT p{0, 0};
    ::GetCursorPos(&p);
    return ZpPoint{p.x, p.y};
}

ZpPoint ZpWindowSystemMSWindows::GetCursorPosInWindow(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // Without a system window the point remains in screen coordinates; SetCursorPosInWindow
    // likewise takes its point as a screen point then.
    if (HWND hwnd = AsWindow(GetHandle(window)))
        ScreenToClient(hwnd, &p);
    return ZpPoint{p.x, p.y};
}

void ZpWindowSystemMSWindows::SetCursorPosInWindow(ZpControl* window, ZpPoint point)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    POINT p{point.x, point.y};
    if (HWND hwnd = AsWindow(GetHandle(window)))
        ClientToScreen(hwnd, &p);
    SetCursorPos(p.x, p.y);
}

void ZpWindowSystemMSWindows::TrackMouseLeave(ZpControl* window, bool on)
{
    // A request lasts for one WM_MOUSELEAVE and then ends by itself, so it has to be made again
    // after each one; switching it off does nothing.
    if (!on)
        return;
    HWND hwnd = AsWindow(GetHandle(window));
    if (hwnd == nullptr)
        return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    TrackMouseEvent(&track);
}

uint8_t ZpWindowSystemMSWindows::GetModifiers()
{
    uint8_t m = 0;
    // Tells the state at the moment of the call, which may be later than the message being
    // handled. The mask keeps the "down now" bit and ignores the low one.
    auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    if (down(VK_LBUTTON))
        m |= kZpModifierLeftButton;
    if (down(VK_MBUTTON))
        m |= kZpModifierMiddleButton;
    if (down(VK_RBUTTON))
        m |= kZpModifierRightButton;
    if (down(VK_CONTROL))
        m |= kZpModifierCtrl;
    if (down(VK_MENU))
        m |= kZpModifierAlt;
    if (down(VK_SHIFT))
        m |= kZpModifierShift;
    return m;
}

void ZpWindowSystemMSWindows::SetTimer(ZpControl* control, int32_t milliseconds)
{
    HWND hwnd = AsWindow(GetHandle(control));
    if (hwnd == nullptr)
        return;
    // The timer id is the control's id: a late WM_TIMER of a destroyed control finds nothing.
    UINT_PTR id = control->GetControlId();
    // Setting a timer again under the same id replaces it, so a control has at most one, with the
    // latest interval. Zero or less stops it.
    if (milliseconds > 0)
        ::SetTimer(hwnd, id, static_cast<UINT>(milliseconds), nullptr);
    else
        KillTimer(hwnd, id);
}

// The caller receives ownership of the new object. No window can be made with it until
// RegisterWindowClass has run.
ZpWindowSystem* ZpCreateDefaultWindowSystem()
{
    return new ZpWindowSystemMSWindows;
}
