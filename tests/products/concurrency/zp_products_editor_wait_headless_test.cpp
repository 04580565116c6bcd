// The products whose editors are built on the GUI thread while their blocks run on the audio thread:
// building and destroying the editor over and over, no block lasts more than 100 times the median
// block (room for the scheduler on a busy machine), and the blocks do not stop for the builds. With
// an editor built under the processing lock they do: next to none of the blocks that would fit end
// inside the builds, and the longest block lasts about as long as the longest build. Either alone
// can also come from a busy machine (a thread not scheduled, a block preempted), so a block counts
// as having waited only when both show.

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
#include <string>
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

ZpAudioPlugin* MakeFlanger()
{
    return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, 440, 100);
}

ZpAudioPlugin* MakeVibrato()
{
    return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100);
}

ZpAudioPlugin* MakeOscillator()
{
    return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface, 450,
                                                         100);
}

const EditorProduct kEditorProducts[] = {
    {"ZpFlanger", &MakeFlanger},
    {"ZpVibrato", &MakeVibrato},
    {"ZpOscillator", &MakeOscillator},
};

std::string ProductName(const testing::TestParamInfo<EditorProduct>& info)
{
    return info.param.name;
}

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
    std::atomic<int64_t> done{0};
    std::vector<double> blocks;
    blocks.reserve(1 << 20);
    std::thread audio([&] {
        std::vector<float> left(256), right(256), outLeft(256), outRight(256);
        // Channel pointers come in groups of eight: the unused slots stay null.
        float* inputs[ZpAudioPlugin::kChannelSlots] = {left.data(), right.data()};
        float* outputs[ZpAudioPlugin::kChannelSlots] = {outLeft.data(), outRight.data()};
        for (int64_t at = 0; !stop.load(std::memory_order_acquire); at += 256)
        {
            for (int32_t i = 0; i < 256; i++)
                left[i] = right[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(at + i)));
            const Clock::time_point start = Clock::now();
            plugin->ProcessAudio(inputs, outputs, 256);
            if (blocks.size() < blocks.capacity())
                blocks.push_back(Seconds(Clock::now() - start));
            done.fetch_add(1, std::memory_order_release);
            std::this_thread::yield();
        }
    });
    std::vector<double> builds;
    int64_t inside = 0;
    for (int32_t round = 0; round < 8; round++)
    {
        // A block first, so that the audio thread runs before the build starts.
        for (const int64_t before = done.load(); done.load() < before + 2;)
            std::this_thread::yield();
        const int64_t before = done.load(std::memory_order_acquire);
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(plugin->EnsureEditor());
        builds.push_back(Seconds(Clock::now() - start));
        inside += done.load(std::memory_order_acquire) - before;
        plugin->DestroyEditor();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    ASSERT_FALSE(blocks.empty());
    const double longest = *std::max_element(blocks.begin(), blocks.end());
    const double median = Median(blocks);
    double building = 0.0;
    for (double b : builds)
        building += b;
    const double longestBuild = *std::max_element(builds.begin(), builds.end());
    const double fit = median > 0.0 ? building / median : 0.0;
    std::printf("%s: blocks %zu, median %.1f us, longest %.1f us (%.0f x median); builds %.1f ms in all, "
                "%lld blocks ended inside them of %.0f that fit\n",
                GetParam().name, blocks.size(), median * 1e6, longest * 1e6, median > 0.0 ? longest / median : 0.0,
                building * 1e3, static_cast<long long>(inside), fit);
    EXPECT_FALSE(static_cast<double>(inside) < 0.1 * fit && longest > 0.6 * longestBuild)
        << "the blocks waited for the editor's builds";
    // A block that waited for a build lasts about as long as the build; one that the scheduler held
    // back on a loaded machine (a parallel test run) may pass a bound on the median alone.
    EXPECT_TRUE(longest < 100.0 * median || longest < 0.6 * longestBuild)
        << "a block lasted " << longest * 1e3 << " ms, the longest build " << longestBuild * 1e3 << " ms";
}

INSTANTIATE_TEST_SUITE_P(Products, ZpProductsEditorWait, testing::ValuesIn(kEditorProducts), ProductName);

} // namespace
