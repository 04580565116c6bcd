// The tuner in its own shell configuration, on the headless window system: the display fills the
// product panel, shows the page of the detected note after the editor's update, and its golden.

#include "products/zp_tuner/zp_tuner_effect.h"

#include "gui/controls/zp_statics.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "products/common/zp_product_factory.h"
#include "products/common/zp_reduced_shell.h"
#include "support/zp_app_data_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using T = ZpTunerAudioEffectPlugin;

ZpControl* FindNamed(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

class TunerEditorTest : public ZpAppDataFolderFixture
{
protected:
    TunerEditorTest()
        : ZpAppDataFolderFixture("zp_tuner_editor_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
        ZpSetWindows(windows);
        plugin.reset(dynamic_cast<ZpZephaneAudioEffectPlugin*>(
            ZpCreateProductPlugin<ZpMinimalShellPlugin>("ZpTuner", &ZpTunerAudioEffectPluginInterface, 410, 100)));
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        ASSERT_TRUE(plugin->EnsureEditor());
        editor = ZpPluginEditor::Of(*plugin);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    T& Effect() { return *static_cast<T*>(plugin->GetProduct()); }
    // A second of a sine at 440 Hz through the plug-in in blocks of 512.
    void PlayA()
    {
        std::vector<float> left(512), right(512), outLeft(512), outRight(512);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int32_t at = 0; at < 44100; at += 512)
        {
            for (int32_t i = 0; i < 512; i++)
                left[i] = right[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 *
                                                                        (at + i) / 44100.0));
            plugin->ProcessAudio(inputs, outputs, 512);
        }
    }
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

    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin;
    ZpPluginEditor* editor = nullptr;
};

} // namespace

TEST_F(TunerEditorTest, TheDisplayFillsThePanelAndShowsTheDetectedNote)
{
    auto* log = dynamic_cast<ZpStatic*>(FindNamed(editor, "Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetParent(), editor->GetUserControls());
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), log);
    EXPECT_EQ(log->GetContent()->GetSTML(), nullptr) << "empty until a note was detected";
    EXPECT_TRUE(Effect().GetHistory().empty());
    editor->ShowWindowTree();
    Pump(100);
    PlayA();
    EXPECT_NEAR(Effect().GetDetector().GetPitch(), 440.0, 0.01);
    // The editor timer's update of the product.
    Effect().ProcessUpdate();
    EXPECT_NE(log->GetContent()->GetSTML(), nullptr);
    EXPECT_EQ(Effect().GetPage().ToUTF8String().rfind("<center><l4>A</l4>", 0), 0u);
    ASSERT_EQ(Effect().GetHistory().size(), 1u);
    Effect().ProcessUpdate();
    EXPECT_EQ(Effect().GetHistory().size(), 1u) << "the same note again is not recorded";

    Pump(500);
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, buffer));
    ZpExpectGoldenIn(buffer, "products", "tuner_editor");

    plugin->DestroyEditor();
    PlayA();
    Effect().ProcessUpdate();
    EXPECT_EQ(Effect().GetHistory().size(), 1u) << "the history grows only while the editor is open";
}
