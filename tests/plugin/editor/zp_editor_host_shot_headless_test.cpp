// The test product's editor as the host shows it under Wine: the X screen's shot of the editor
// (the Wine goldens editor_host_vst2 and editor_host_vst3, made by tests/win32/editor_shell_host.sh
// through the plug-in's interfaces only) must equal the editor's back buffer drawn here in the
// same state at the same size, pixel for pixel. So what the X server shows is what the editor drew.

#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_plugin_module.h"
#include "support/zp_app_data_folder.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Pixels of the bitmap that differ from the PNG file; -1 when the file is missing or of another size.
int32_t DifferingPixels(ZpBitmap& bitmap, const std::string& path, std::string* first)
{
    std::vector<uint8_t> bytes = ZpReadFileBytes(path);
    if (bytes.empty())
        return -1;
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpBitmap shot;
    shot.LoadPNG(stream);
    if (shot.GetWidth() != bitmap.GetWidth() || shot.GetHeight() != bitmap.GetHeight())
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const ZpColor a = bitmap.GetPixel(x, y), b = shot.GetPixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                if (differing++ == 0)
                    *first = std::to_string(x) + "," + std::to_string(y);
        }
    return differing;
}

class HostShotFixture : public ZpAppDataFolderFixture
{
protected:
    HostShotFixture()
        : ZpAppDataFolderFixture("zp_editor_host_shot_")
    {
    }
};

} // namespace

TEST_F(HostShotFixture, TheXShotOfTheEditorInTheHostEqualsItsBackBuffer)
{
    // The active presets the Wine script puts into the user's folder.
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><presets>"
                             "<preset Name=\"Warm\">" + Hex("<settings parameterGain=\"6\"/>") + "</preset>"
                             "<preset Name=\"Bright\">" + Hex("<settings parameterGain=\"-6\"/>") + "</preset>"
                             "<preset Name=\"Flat\">" + Hex("<settings parameterGain=\"0\"/>") + "</preset>"
                             "</presets>";
    Write(ZpJoinPath(mFolder, "ZpTestProductpresets.active"), text.c_str());
    ZpRegisterSTMLContent();
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    {
        // As the host makes it: the plug-in file's factory, then the host's stereo set-up.
        std::unique_ptr<ZpAudioPlugin> plugin(CreateProductPlugin());
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        ASSERT_TRUE(plugin->EnsureEditor());
        ZpPluginEditor* editor = ZpPluginEditor::Of(*plugin);
        ASSERT_NE(editor, nullptr);
        editor->ShowWindowTree();
        ZpWindowSystem* ws = windows->GetWindowSystem();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ZpBitmap buffer;
        ASSERT_TRUE(ws->CopyWindowBitmap(editor, buffer));
        const std::string folder = ZpTestEnv("ZP_SOURCE_DIR", ".") + "/tests/golden/plugin/";
        for (const char* shot : {"editor_host_vst2", "editor_host_vst3"})
        {
            std::string first;
            const int32_t differing = DifferingPixels(buffer, folder + shot + ".png", &first);
            if (differing != 0)
                buffer.SavePNGFile(
                    ZpString::FromUTF8(ZpTestEnv("ZP_BINARY_DIR", ".") + "/" + shot + ".backbuffer.png"));
            EXPECT_EQ(differing, 0) << shot << ": first at " << first;
        }
        plugin.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}
