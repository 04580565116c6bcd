#pragma once
// A product's plug-in in a shell configuration with its full editor, on the headless window system
// with the default style pack: find controls by name, pump messages, play a block and grab the
// editor's back buffer.

#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "products/common/zp_product_factory.h"
#include "support/zp_app_data_folder.h"
#include "gui/styles/zp_style_golden.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

inline ZpControl* ZpFindNamedControl(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = ZpFindNamedControl(control->GetChild(i), name))
            return found;
    return nullptr;
}

class ZpProductEditorFixture : public ZpAppDataFolderFixture
{
protected:
    using Factory = std::function<ZpAudioPlugin*()>;
    using Prepare = std::function<void(ZpZephaneAudioEffectPlugin&)>;

    explicit ZpProductEditorFixture(const char* folder)
        : ZpAppDataFolderFixture(folder)
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
        ZpSetWindows(windows);
    }
    void TearDown() override
    {
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    // A new window manager of that style for the next Open (the plug-in made before goes first).
    void UseStyle(ZpStyle* style)
    {
        plugin.reset();
        editor = nullptr;
        ZpSetWindows(nullptr);
        delete windows;
        windows = new ZpWindows(style, nullptr);
        ZpSetWindows(windows);
    }
    // Makes the plug-in at 44.1 kHz, stereo, and its editor (prepare runs before the editor is made).
    void Open(const Factory& factory, const Prepare& prepare = nullptr)
    {
        plugin.reset(dynamic_cast<ZpZephaneAudioEffectPlugin*>(factory()));
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        if (prepare)
            prepare(*plugin);
        ASSERT_TRUE(plugin->EnsureEditor());
        editor = ZpPluginEditor::Of(*plugin);
        ASSERT_NE(editor, nullptr);
    }
    template <class Product>
    Product& Effect()
    {
        return *static_cast<Product*>(plugin->GetProduct());
    }
    ZpControl* Find(const char* name) { return ZpFindNamedControl(editor, name); }
    void Pump(int32_t ms)
    {
        ZpWindowSystem* ws = windows->GetWindowSystem();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Blocks of 512 samples of a stereo signal through the plug-in; the last block's left output.
    std::vector<float> Play(const std::function<float(int64_t)>& signal, int64_t samples)
    {
        std::vector<float> left(512), right(512), outLeft(512), outRight(512);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int64_t at = 0; at < samples; at += 512)
        {
            for (int32_t i = 0; i < 512; i++)
                left[i] = right[i] = signal(at + i);
            plugin->ProcessAudio(inputs, outputs, 512);
        }
        return outLeft;
    }
    // Shows the editor, lets it paint and compares its back buffer with the golden.
    void ExpectGolden(const char* name)
    {
        editor->ShowWindowTree();
        Pump(500);
        ZpBitmap buffer;
        ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, buffer));
        ZpExpectGoldenIn(buffer, "products", name);
    }

    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin;
    ZpPluginEditor* editor = nullptr;
};
