// Renders repeat: the products whose processing runs free of the input (an LFO, an oscillator,
// a frame grid), rendered twice through each host interface from the same state with different
// amounts of stopped-transport audio before the start, give the same samples bit for bit from the
// start on; in the second render a second thread meanwhile opens and closes the editor of the
// rendering instance, saves its state and copies its modulators, and loads states into and pastes
// modulators into a second instance of the product.

#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"
#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_flanger/zp_flanger_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"

#include "support/zp_product_editor_fixture.h"
#include "support/zp_product_harness.h"
#include "tests/products/common/zp_interface_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zp_test;

struct Product
{
    const char* name;
    std::function<ZpAudioPlugin*()> make;
};

template <class Shell>
std::function<ZpAudioPlugin*()> Maker(const char* name, ZpPluginInterfaceFunction entry)
{
    return [=]() { return ZpCreateProductPlugin<Shell>(name, entry, 440, 100); };
}

const Product kProducts[] = {
    {"ZpAutopan", Maker<ZpMakerLayerWithoutOversampling>("ZpAutopan", &ZpAutopanAudioEffectPluginInterface)},
    {"ZpPhaser", Maker<ZpModulatorShellPlugin>("ZpPhaser", &ZpPhaserAudioEffectPluginInterface)},
    {"ZpFlanger", Maker<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface)},
    {"ZpVibrato", Maker<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface)},
    {"ZpTremolo", Maker<ZpMakerLayerWithoutOversampling>("ZpTremolo", &ZpTremoloAudioEffectPluginInterface)},
    {"ZpFreqShifter",
     Maker<ZpMakerLayerWithoutOversampling>("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface)},
    {"ZpRingModulator", Maker<ZpModulatorShellPlugin>("ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface)},
    {"ZpAutoPitch", Maker<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface)},
    {"ZpOscillator", Maker<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface)},
};

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

constexpr int32_t kRate = 44100;
constexpr int32_t kBlock = 512;

// A tone over noise, the channels different; sample i of the signal that starts at seed.
float Signal(uint32_t seed, int64_t i, int32_t channel)
{
    uint32_t x = seed ^ static_cast<uint32_t>(i * 2654435761u) ^ static_cast<uint32_t>(channel * 40503u);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    const double noise = (x & 0xffff) / 65535.0 - 0.5;
    return static_cast<float>(0.4 * std::sin(2.0 * kPi * (220.0 + 110.0 * channel) * i / kRate) + 0.2 * noise);
}

// The settings each render starts from: the product's defaults and, in the shells with modulators,
// modulator 1 running free on the product's first parameter.
std::vector<uint8_t> SessionState(const Product& product)
{
    std::unique_ptr<ZpAudioPlugin> plugin(product.make());
    auto* adapter = dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(plugin.get());
    if (adapter == nullptr)
        return {};
    if (auto* shell = dynamic_cast<ZpModulatorShellPlugin*>(plugin.get()))
    {
        ZpLFO& lfo = shell->GetModulator(0);
        lfo.Frequency.mReal.mValue = 0.7;
        lfo.HiSpeed = true;
        lfo.ChangeTargetParameter(0, 0);
        lfo.SwitchEnabled(true);
    }
    return SaveState(*adapter);
}

class RenderRepeatTest : public ZpProductEditorFixture
{
protected:
    RenderRepeatTest()
        : ZpProductEditorFixture("zp_render_repeat")
    {
    }

    // The output after stopped samples of silence with the transport stopped (at position 0), from
    // the transport's start on: samples of both channels, interleaved. busy runs on a second
    // thread meanwhile with the rendering instance.
    std::vector<float> Render(const Product& product, ZpInterface kind, const std::vector<uint8_t>& state,
                              int32_t stopped, const std::function<void(ZpAudioPlugin&, std::atomic<bool>&)>& busy)
    {
        ZpAudioPlugin* rendering = product.make();
        auto* adapter = dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(rendering);
        EXPECT_NE(adapter, nullptr);
        if (adapter == nullptr)
            return {};
        LoadState(*adapter, state);
        ZpInterfaceHost host(rendering, kind, kRate, kBlock);
        std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
        // Silence while stopped (what comes before a region), the signal from the start on.
        auto play = [&](bool signal, int64_t from, int32_t n) {
            for (int32_t i = 0; i < n; i++)
            {
                inL[static_cast<size_t>(i)] = signal ? Signal(7, from + i, 0) : 0.0f;
                inR[static_cast<size_t>(i)] = signal ? Signal(7, from + i, 1) : 0.0f;
            }
            host.Process(inL.data(), inR.data(), outL.data(), outR.data(), n);
        };
        // Stopped: the host plays its own audio through the plug-in at position 0.
        host.SetTransport(false, 0.0);
        for (int32_t at = 0; at < stopped; at += kBlock)
            play(false, at, std::min(kBlock, stopped - at));
        std::atomic<bool> stop{false};
        std::thread worker;
        if (busy)
            worker = std::thread([&]() { busy(*rendering, stop); });
        host.SetTransport(true, 0.0);
        std::vector<float> result;
        const int32_t samples = kRate / 2;
        for (int32_t at = 0; at < samples; at += kBlock)
        {
            const int32_t n = std::min(kBlock, samples - at);
            play(true, at, n);
            for (int32_t i = 0; i < n; i++)
            {
                result.push_back(outL[static_cast<size_t>(i)]);
                result.push_back(outR[static_cast<size_t>(i)]);
            }
        }
        stop = true;
        if (worker.joinable())
            worker.join();
        return result;
    }
};

} // namespace

TEST_F(RenderRepeatTest, SameSessionSameSamplesWhateverCameBefore)
{
    for (const Product& product : kProducts)
    {
        const std::vector<uint8_t> state = SessionState(product);
        ASSERT_FALSE(state.empty()) << product.name;
        // A second instance of the product for the busy thread's loads and pastes.
        std::unique_ptr<ZpAudioPlugin> other(product.make());
        auto* otherAdapter = dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(other.get());
        ASSERT_NE(otherAdapter, nullptr);
        otherAdapter->SetSampleRate(kRate);
        otherAdapter->InitProcessing();
        auto busy = [&](ZpAudioPlugin& rendering, std::atomic<bool>& stop) {
            auto& adapter = static_cast<ZpAudioEffectPluginToAudioPluginAdapter&>(rendering);
            auto* shell = dynamic_cast<ZpModulatorShellPlugin*>(&rendering);
            auto* otherShell = dynamic_cast<ZpModulatorShellPlugin*>(other.get());
            int32_t round = 0;
            while (!stop.load())
            {
                LoadState(*otherAdapter, state);
                if (shell != nullptr && otherShell != nullptr)
                {
                    shell->GetModulator(0).CopyToClipboard();
                    otherShell->GetModulator(1).PasteFromClipboard();
                }
                EXPECT_FALSE(SaveState(adapter).empty());
                // The editor opens and closes on this thread. Under ThreadSanitizer it stays shut:
                // building the editor's controls writes the values they bind (unchanged) while the
                // audio thread reads them, which it reports.
                if (!kThreadSanitizer && round++ % 4 == 0 && adapter.EnsureEditor())
                    adapter.DestroyEditor();
            }
        };
        for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        {
            const std::vector<float> first = Render(product, kind, state, 2 * kBlock + 100, nullptr);
            const std::vector<float> second = Render(product, kind, state, 187 * kBlock + 333, busy);
            ASSERT_EQ(first.size(), second.size());
            size_t differ = first.size();
            for (size_t i = 0; i < first.size() && differ == first.size(); i++)
                if (std::memcmp(&first[i], &second[i], sizeof(float)) != 0)
                    differ = i;
            EXPECT_EQ(differ, first.size()) << product.name << " " << InterfaceName(kind) << ": frame " << differ / 2
                                            << " channel " << differ % 2;
        }
    }
}

// A jump of the playing transport: after it the products without memory of their input play what
// a render that starts at the new position plays, bit for bit (the LFOs' phases follow the
// position, not the samples played before).
TEST_F(RenderRepeatTest, AJumpPlaysWhatAStartThereWouldPlay)
{
    const double target = 1234567.0;
    for (const Product& product : kProducts)
    {
        const std::string name = product.name;
        if (name != "ZpAutopan" && name != "ZpTremolo" && name != "ZpRingModulator")
            continue;
        const std::vector<uint8_t> state = SessionState(product);
        for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        {
            // play(host, position, blocks): the signal at the position's samples, both channels.
            auto render = [&](bool jump) {
                ZpAudioPlugin* rendering = product.make();
                LoadState(*static_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(rendering), state);
                ZpInterfaceHost host(rendering, kind, kRate, kBlock);
                std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock), result;
                auto play = [&](double position, int32_t blocks, bool keep) {
                    host.SetTransport(true, position);
                    for (int32_t b = 0; b < blocks; b++)
                    {
                        const int64_t at = static_cast<int64_t>(position) + int64_t{b} * kBlock;
                        for (int32_t i = 0; i < kBlock; i++)
                        {
                            inL[static_cast<size_t>(i)] = Signal(7, at + i, 0);
                            inR[static_cast<size_t>(i)] = Signal(7, at + i, 1);
                        }
                        host.SetTransport(true, static_cast<double>(at));
                        host.Process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
                        if (keep)
                            for (int32_t i = 0; i < kBlock; i++)
                            {
                                result.push_back(outL[static_cast<size_t>(i)]);
                                result.push_back(outR[static_cast<size_t>(i)]);
                            }
                    }
                };
                if (jump)
                    play(0.0, 37, false);
                play(target, 40, true);
                return result;
            };
            const std::vector<float> jumped = render(true), started = render(false);
            ASSERT_EQ(jumped.size(), started.size());
            EXPECT_EQ(std::memcmp(jumped.data(), started.data(), jumped.size() * sizeof(float)), 0)
                << name << " " << InterfaceName(kind);
        }
    }
}
