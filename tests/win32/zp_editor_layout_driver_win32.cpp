// Where a product's editor places its controls, for the real X input tests that press them in the
// host: the product's plug-in made through its VST 2 entry as the host makes it (the same product
// objects, style pack and default size), its editor opened in a hidden window of the size it asks
// for, then, for each name on the command line, the named control's rectangle in the editor's
// client area and the index of the host parameter of that name:
//   editor size: WxH
//   control NAME LEFT TOP WIDTH HEIGHT INDEX
// A control found in the parameters panel wins over another of the same name elsewhere. Ends
// with 1 when a name has no control.
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst2/zp_vst2_entry.h"

#include "core/zp_platform_win32.h"

#include <cstdio>
#include <string>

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
    int32_t code = editor == nullptr ? 5 : 0;
    for (int32_t i = 1; i < argc && editor != nullptr; i++)
    {
        const ZpString name(argv[i]);
        ZpControl* control = nullptr;
        if (ZpPluginParameters* panel = editor->GetParametersPanel())
            control = findNamed(panel, name);
        if (control == nullptr)
            control = findNamed(editor, name);
        if (control == nullptr)
        {
            std::printf("control %s missing\n", argv[i]);
            code = 1;
            continue;
        }
        int32_t index = -1;
        for (int32_t p = 0; p < plugin.GetParameterCount() && index < 0; p++)
            if (plugin.GetParameterNameWithoutSection(p) == name || plugin.GetParameterName(p) == name)
                index = p;
        std::printf("control %s %d %d %d %d %d\n", argv[i], control->GetOriginX() - editor->GetOriginX(),
                    control->GetOriginY() - editor->GetOriginY(), control->GetWidth(), control->GetHeight(), index);
    }
    std::fflush(stdout);
    dispatch(Vst2::effEditClose, 0, 0, nullptr, 0);
    DestroyWindow(parent);
    dispatch(Vst2::effClose, 0, 0, nullptr, 0);
    return code;
}
