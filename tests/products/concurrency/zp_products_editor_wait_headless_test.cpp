// The products whose editors are built on the GUI thread while their blocks run on the audio thread:
// building and destroying the editor over and over never holds a block up for the time a build
// takes. A block that had to wait for the GUI thread (an editor built under the processing lock)
// lasts about as long as the build.

#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulator_shell.h"
#include "products/zp_flanger/zp_flanger_effect.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"

#include "support/zp_product_editor_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct EditorProduct
{
    const char* name;
    ZpAudioPlugin* (*make)();
};

const EditorProduct kEditorProducts[] = {
    {"ZpFlanger",
     [] {
         return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, 440, 100);
     }},
    {"ZpVibrato",
     [] {
         return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100);
     }},
    {"ZpOscillator",
     [] {
         return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface,
                                                              450, 100);
     }},
};

class ZpProductsEditorWait : public ZpProductEditorFixture, public testing::WithParamInterface<EditorProduct>
{
protected:
    ZpProductsEditorWait()
        : ZpProductEditorFixture("zp_products_editor_wait_")
    {
    }
};

TEST_P(ZpProductsEditorWait, BlocksDoNotWaitForTheEditorsBuild)
{
    Open(GetParam().make);
    ASSERT_FALSE(HasFatalFailure());
    plugin->DestroyEditor();
    std::atomic<bool> stop{false};
    std::vector<double> blocks;
    blocks.reserve(1 << 20);
    std::thread audio([&] {
        std::vector<float> left(256), right(256), outLeft(256), outRight(256);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int64_t at = 0; !stop.load(std::memory_order_acquire); at += 256)
        {
            for (int32_t i = 0; i < 256; i++)
                left[i] = right[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(at + i)));
            const Clock::time_point start = Clock::now();
            plugin->ProcessAudio(inputs, outputs, 256);
            if (blocks.size() < blocks.capacity())
                blocks.push_back(Seconds(Clock::now() - start));
            std::this_thread::yield();
        }
    });
    std::vector<double> builds;
    for (int32_t round = 0; round < 6; round++)
    {
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(plugin->EnsureEditor());
        builds.push_back(Seconds(Clock::now() - start));
        plugin->DestroyEditor();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    ASSERT_FALSE(blocks.empty());
    const double longest = *std::max_element(blocks.begin(), blocks.end());
    const double median = Median(blocks);
    const double build = Median(builds);
    std::printf("%s: blocks %zu, median %.1f us, longest %.1f us (%.0f x median), editor build %.1f ms\n",
                GetParam().name, blocks.size(), median * 1e6, longest * 1e6, median > 0.0 ? longest / median : 0.0,
                build * 1e3);
    EXPECT_LT(longest, 0.25 * build) << "a block waited for the editor's build";
}

INSTANTIATE_TEST_SUITE_P(Products, ZpProductsEditorWait, testing::ValuesIn(kEditorProducts),
                         [](const testing::TestParamInfo<EditorProduct>& info) { return std::string(info.param.name); });

} // namespace
