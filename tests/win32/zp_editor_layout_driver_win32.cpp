// Where a product's editor places its controls, for the real X input tests that press them in the
// host: the product's plug-in made through its VST 2 entry as the host makes it (the same product
// objects, style pack and default size), its editor opened in a hidden window of the size it asks
// for, then, for each name on the command line, the named control's rectangle and the index of
// the host parameter of that name:
//   editor size: WxH
//   control NAME LEFT TOP WIDTH HEIGHT INDEX
// In the editor the rectangle is in its client area; a control found in the parameters panel wins
// over another of the same name elsewhere. A name no control has may be a path, "PARENT/NAME"
// (NAME inside the control named PARENT); the name of a caption button gives the button the
// style made for it; "NAME#K" gives item K of a selector, the key K of a piano (the part of a
// white key below the black ones) or the pixels that hit point K of a graph of points.
// "open:NAME" prints the control and clicks its middle (the pointer moved there), "open:NAME@X,Y"
// the point (X, Y) from its top left (where its middle is another control's): the modal
// window that opens is where the names after it are looked for, with its rectangles from the top
// left of its frame, and the text of a menu's item names the item:
//   window TITLE X Y    (the frame's top left from the point clicked)
// "trackers" prints every shown, enabled single-value tracker of the editor, in tree order, with
// the index of the host parameter of its name (-1 for none and for those the parameters panel did not make):
//   tracker NAME LEFT TOP WIDTH HEIGHT INDEX
// The windows opened are closed at the end. Ends with 1 when a name has no control or a click
// opened no window.
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/graphs/zp_pull_point_graph.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_caption_button.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst2/zp_vst2_entry.h"

#include "core/zp_platform_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

Vst2::VstIntPtr VSTCALLBACK hostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

ZpControl* findNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = findNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

// The button the style made for the caption button of that name.
ZpControl* findCaptionButton(ZpControl* control, const ZpString& name)
{
    auto* owner =
        static_cast<ZpCaptionButton*>(control->GetProperties().FindObject(ZpTexturedStyle::kCaptionButtonOwnerKey));
    if (owner != nullptr && owner->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = findCaptionButton(control->GetChild(i), name))
            return found;
    return nullptr;
}

// The control of the name, or at a path of names ("PARENT/NAME"; a name may hold a slash), or
// the caption button of the name.
ZpControl* findPath(ZpControl* root, const std::string& path)
{
    if (ZpControl* named = findNamed(root, ZpString::FromUTF8(path)))
        return named;
    ZpControl* control = root;
    size_t start = 0;
    while (control != nullptr && start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const ZpString name = ZpString::FromUTF8(std::string_view(path).substr(start, end - start));
        ZpControl* found = findNamed(control, name);
        if (found == nullptr && end == path.size())
            found = findCaptionButton(control, name);
        control = found;
        start = end + 1;
    }
    return control;
}

// Item K of a selector, the lower part of key K of a piano or the pixels that hit point K of a
// graph of points, in control coordinates; false for another control or no such item.
bool findPart(ZpControl* control, int32_t k, ZpRect& part)
{
    if (auto* selector = dynamic_cast<ZpSelector*>(control))
    {
        part = selector->GetItemRect(k);
        return part.right >= part.left;
    }
    if (auto* graphs = dynamic_cast<ZpGraphEditor*>(control))
    {
        // The pixels that hit the point: a square about it.
        for (int32_t g = 0; g < graphs->GetGraphCount(); g++)
            if (auto* graph = dynamic_cast<ZpPullPointGraphBase*>(graphs->GetGraph(g)))
            {
                part = ZpRect(control->GetWidth(), control->GetHeight(), -1, -1);
                for (int32_t y = 0; y < control->GetHeight(); y++)
                    for (int32_t x = 0; x < control->GetWidth(); x++)
                        if (graph->HitPoint(*graphs, x, y) == k)
                            part = ZpRect(std::min(part.left, x), std::min(part.top, y), std::max(part.right, x),
                                          std::max(part.bottom, y));
                if (part.right >= part.left)
                    return true;
            }
        return false;
    }
    auto* piano = dynamic_cast<ZpPiano*>(control);
    if (piano == nullptr)
        return false;
    // From the lowest row of the key upwards, while the key keeps that row's width.
    int32_t bottom = -1;
    int32_t left = 0;
    int32_t right = -1;
    for (int32_t y = control->GetHeight() - 1; y >= 0; y--)
    {
        int32_t l = -1;
        int32_t r = -1;
        for (int32_t x = 0; x < control->GetWidth(); x++)
            if (piano->KeyAt(x, y) == k)
            {
                if (l < 0)
                    l = x;
                r = x;
            }
        if (bottom < 0 && l >= 0)
        {
            bottom = y;
            left = l;
            right = r;
        }
        else if (bottom >= 0 && (l != left || r != right))
        {
            part = ZpRect(left, y + 1, right, bottom);
            return true;
        }
    }
    if (bottom < 0)
        return false;
    part = ZpRect(left, 0, right, bottom);
    return true;
}

// The run of the steps on the command line, one timer tick at a time (the ticks also come while a
// window opened by a click runs its modal loop).
struct Run
{
    ZpAudioPlugin* plugin = nullptr;
    ZpControl* editor = nullptr;
    // Where the names are looked for: the editor, or the window the last click opened.
    ZpControl* window = nullptr;
    HWND hwnd = nullptr;
    std::vector<std::string> steps;
    size_t next = 0;
    // After a click: the window before it, the point clicked, the ticks waited.
    bool waiting = false;
    POINT clicked{};
    int32_t waited = 0;
    int32_t code = 0;
    bool done = false;
} gRun;

// The innermost modal window shown over the editor, nullptr for none.
ZpControl* topModal()
{
    ZpControl* top = nullptr;
    for (ZpControl* c = gRun.editor->GetRoot(); (c = c->FindShownModalOwned()) != nullptr;)
        top = c;
    return top;
}

struct WindowSearch
{
    ZpControl* window;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    if (ZpControl::FindLive(static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) != search->window)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND windowOf(ZpControl* window)
{
    WindowSearch search{window, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The rectangle of a step's control in the current window (see the top); false when none.
bool findStep(const std::string& step, ZpRect& rect, int32_t& index)
{
    std::string path = step;
    int32_t item = -1;
    if (const size_t hash = path.rfind('#'); hash != std::string::npos)
    {
        item = std::atoi(path.c_str() + hash + 1);
        path.resize(hash);
    }
    // The parameter's name: the whole name, else the path's last.
    ZpString name = ZpString::FromUTF8(path);
    if (findNamed(gRun.window, name) == nullptr)
        name = ZpString::FromUTF8(std::string_view(path).substr(path.rfind('/') + 1));
    ZpControl* window = gRun.window;
    ZpControl* control = nullptr;
    ZpRect part(0, 0, -1, -1);
    if (auto* menu = dynamic_cast<ZpMenu*>(window))
    {
        for (int32_t i = 0; i < menu->GetItemCount() && control == nullptr; i++)
            if (menu->GetItem(i)->GetText() == name)
            {
                control = menu;
                part = menu->GetItemRect(i);
            }
    }
    if (window == gRun.editor && control == nullptr)
        if (ZpPluginParameters* panel = static_cast<ZpPluginEditor*>(window)->GetParametersPanel())
            control = findPath(panel, path);
    if (control == nullptr)
        control = findPath(window, path);
    if (control == nullptr || (item >= 0 && !findPart(control, item, part)))
        return false;
    int32_t x = control->GetOriginX() - window->GetOriginX();
    int32_t y = control->GetOriginY() - window->GetOriginY();
    int32_t w = control->GetWidth();
    int32_t h = control->GetHeight();
    if (part.right >= part.left)
    {
        x += part.left;
        y += part.top;
        w = part.right - part.left + 1;
        h = part.bottom - part.top + 1;
    }
    // A window's rectangles from the top left of its frame.
    if (window != gRun.editor)
    {
        POINT origin{0, 0};
        RECT frame{};
        ClientToScreen(gRun.hwnd, &origin);
        GetWindowRect(gRun.hwnd, &frame);
        x += origin.x - frame.left;
        y += origin.y - frame.top;
    }
    rect = ZpRect(x, y, x + w - 1, y + h - 1);
    index = -1;
    ZpAudioPlugin& plugin = *gRun.plugin;
    for (int32_t p = 0; window == gRun.editor && p < plugin.GetParameterCount() && index < 0; p++)
        if (plugin.GetParameterNameWithoutSection(p) == name || plugin.GetParameterName(p) == name)
            index = p;
    return true;
}

// The editor's shown, enabled single-value trackers inside its client area, printed in tree order.
// True when the control is the one the parameters panel made for one of its records.
bool isRecordControl(ZpControl* control)
{
    ZpPluginParameters* panel = static_cast<ZpPluginEditor*>(gRun.editor)->GetParametersPanel();
    for (int32_t record = 0; panel != nullptr && record < 4096; record++)
        if (panel->GetParameterControl(record) == control)
            return true;
    return false;
}

void printTrackers(ZpControl* control)
{
    ZpControl* editor = gRun.editor;
    auto* tracker = dynamic_cast<ZpTracker*>(control);
    if (tracker != nullptr && tracker->GetSecondValue() != nullptr)
        tracker = nullptr;
    if (tracker != nullptr && tracker->IsShown() && tracker->IsEnabledInTree())
    {
        const int32_t x = control->GetOriginX() - editor->GetOriginX();
        const int32_t y = control->GetOriginY() - editor->GetOriginY();
        const int32_t w = control->GetWidth();
        const int32_t h = control->GetHeight();
        if (x >= 0 && y >= 0 && w > 8 && h > 4 && x + w <= editor->GetWidth() && y + h <= editor->GetHeight())
        {
            const ZpString name = control->GetName();
            // Only the parameters panel's own trackers are the host's parameters of their names.
            const bool record = isRecordControl(control);
            int32_t index = -1;
            ZpAudioPlugin& plugin = *gRun.plugin;
            for (int32_t p = 0; record && p < plugin.GetParameterCount() && index < 0; p++)
                if (plugin.GetParameterNameWithoutSection(p) == name || plugin.GetParameterName(p) == name)
                    index = p;
            std::printf("tracker %s %d %d %d %d %d\n", name.ToUTF8String().c_str(), x, y, w, h, index);
        }
    }
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        printTrackers(control->GetChild(i));
}

// A click at the middle of a rectangle of the current window, the pointer moved there first.
// at: the point from the rectangle's top left, or its middle when x is negative.
void click(const ZpRect& rect, POINT at)
{
    if (at.x < 0)
        at = POINT{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
    else
        at = POINT{rect.left + at.x, rect.top + at.y};
    if (gRun.window != gRun.editor)
    {
        // From the frame's top left to the client area.
        POINT origin{0, 0};
        RECT frame{};
        ClientToScreen(gRun.hwnd, &origin);
        GetWindowRect(gRun.hwnd, &frame);
        at.x -= origin.x - frame.left;
        at.y -= origin.y - frame.top;
    }
    gRun.clicked = at;
    ClientToScreen(gRun.hwnd, &gRun.clicked);
    SetCursorPos(gRun.clicked.x, gRun.clicked.y);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(gRun.hwnd, WM_MOUSEMOVE, 0, where);
    PostMessageW(gRun.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(gRun.hwnd, WM_LBUTTONUP, 0, where);
}

void finish(int32_t code)
{
    if (code != 0)
        gRun.code = code;
    gRun.next = gRun.steps.size();
    gRun.waiting = false;
}

void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (gRun.done)
        return;
    if (gRun.waiting)
    {
        ZpControl* top = topModal();
        if (top == nullptr || top == gRun.window)
        {
            if (++gRun.waited > 50)
            {
                std::printf("no window opened\n");
                finish(1);
            }
            return;
        }
        gRun.waiting = false;
        gRun.window = top;
        gRun.hwnd = windowOf(top);
        RECT frame{};
        char title[256] = {};
        if (gRun.hwnd == nullptr || !GetWindowRect(gRun.hwnd, &frame))
        {
            std::printf("no system window\n");
            finish(1);
            return;
        }
        GetWindowTextA(gRun.hwnd, title, sizeof title);
        std::printf("window %s %ld %ld\n", title, frame.left - gRun.clicked.x, frame.top - gRun.clicked.y);
    }
    while (gRun.next < gRun.steps.size())
    {
        std::string step = gRun.steps[gRun.next++];
        if (step == "trackers" && gRun.window == gRun.editor)
        {
            printTrackers(gRun.editor);
            continue;
        }
        const bool open = step.rfind("open:", 0) == 0;
        POINT at{-1, -1};
        if (open)
        {
            step.erase(0, 5);
            if (const size_t mark = step.rfind('@'); mark != std::string::npos &&
                std::sscanf(step.c_str() + mark + 1, "%ld,%ld", &at.x, &at.y) == 2)
                step.erase(mark);
        }
        ZpRect rect;
        int32_t index = -1;
        if (!findStep(step, rect, index))
        {
            std::printf("control %s missing\n", step.c_str());
            gRun.code = 1;
            if (open)
                finish(1);
            continue;
        }
        std::printf("control %s %d %d %d %d %d\n", step.c_str(), rect.left, rect.top, rect.right - rect.left + 1,
                    rect.bottom - rect.top + 1, index);
        if (open)
        {
            std::fflush(stdout);
            gRun.waiting = true;
            gRun.waited = 0;
            click(rect, at);
            return;
        }
    }
    // The windows opened, closed one a tick.
    if (ZpControl* top = topModal())
    {
        top->EndModal(2);
        return;
    }
    gRun.done = true;
}

void pump(int32_t ms)
{
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < static_cast<DWORD>(ms))
    {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Vst2::AEffect* effect = VSTPluginMain(hostCallback);
    if (effect == nullptr)
        return 2;
    auto dispatch = [effect](Vst2::VstInt32 opcode, Vst2::VstInt32 index, Vst2::VstIntPtr value, void* ptr, float opt) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    };
    dispatch(Vst2::effOpen, 0, 0, nullptr, 0);
    dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(Vst2::effSetBlockSize, 0, 512, nullptr, 0);
    Vst2::ERect* rect = nullptr;
    if (dispatch(Vst2::effEditGetRect, 0, 0, &rect, 0) == 0 || rect == nullptr)
        return 3;
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    // A hidden top-level window with the editor's client size, as the host's but never shown.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowExW(0, L"STATIC", L"Layout", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (parent == nullptr || dispatch(Vst2::effEditOpen, 0, 0, parent, 0) == 0)
        return 4;
    pump(300);
    std::printf("editor size: %dx%d\n", width, height);

    auto* adapter = static_cast<Vst2::ZpAudioPluginVSTAdapter*>(reinterpret_cast<Vst2::AudioEffect*>(effect->object));
    ZpAudioPlugin& plugin = *adapter->GetPlugin();
    ZpPluginEditor* editor = ZpPluginEditor::Of(plugin);
    if (editor == nullptr)
        return 5;
    gRun.plugin = &plugin;
    gRun.editor = editor;
    gRun.window = editor;
    gRun.hwnd = GetWindow(parent, GW_CHILD);
    for (int32_t i = 1; i < argc; i++)
        gRun.steps.emplace_back(argv[i]);
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, onTick);
    const DWORD start = GetTickCount();
    MSG message;
    while (!gRun.done && GetTickCount() - start < 30000)
    {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, timer);
    const int32_t code = gRun.done ? gRun.code : 6;
    std::fflush(stdout);
    dispatch(Vst2::effEditClose, 0, 0, nullptr, 0);
    DestroyWindow(parent);
    dispatch(Vst2::effClose, 0, 0, nullptr, 0);
    return code;
}
