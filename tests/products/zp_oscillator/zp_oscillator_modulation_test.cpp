// A modulator on the oscillator's pitch through the host interfaces: every 32-sample sub-block of
// every host block plays the pitch the modulator computes for that sub-block, and notes take effect
// in the sub-block that holds their offset.
#include "tests/products/common/zp_interface_host.h"
#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace zp_test;

constexpr int32_t kRate = 44100;
constexpr int32_t kSub = 32; // the modulators' sub-block length at the default setting
constexpr double kBase = 1000.0;

// A fresh oscillator in the shell with modulators, for a host adapter to take: a fixed 1 kHz tone,
// no input, modulator 1 driving Pitch around 0 by up to 12 semitones.
ZpModulatorShellPlugin* MakeModulatedOscillator()
{
    auto* plugin = new ZpModulatorShellPlugin("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    auto& product = Product(*plugin);
    product.GetRecord(Oscillator::kFrequency).mReal.mValue = std::log10(kBase);
    product.GetRecord(Oscillator::kWet).mReal.mValue = 1.0;
    ZpLFO& lfo = plugin->GetModulator(0);
    lfo.ChangeTargetParameter(0, Oscillator::kPitch);
    ZpLFOParameter& t = lfo.GetTarget(0);
    t.Value.mReal.mValue = 0.5;
    t.Range.mReal.mValue = 0.5;
    t.mRangeMode = kZpRangeUpAndDown;
    return plugin;
}

// The frequency of a sine held over samples [begin, end): from x[n-1] + x[n+1] = 2 cos(w) x[n],
// fitted over the interior samples.
double SineFrequency(const std::vector<float>& x, size_t begin, size_t end)
{
    double a = 0.0, b = 0.0;
    for (size_t n = begin + 1; n + 1 < end; n++)
    {
        a += static_cast<double>(x[n]) * (static_cast<double>(x[n - 1]) + x[n + 1]);
        b += 2.0 * static_cast<double>(x[n]) * x[n];
    }
    return std::acos(std::clamp(a / b, -1.0, 1.0)) * kRate / (2.0 * kPi);
}

// The left output of a render of samples through a host in blocks of block; notes(host, at) runs
// before the block that starts at sample at.
std::vector<float> Render(ZpInterfaceHost& host, size_t samples, int32_t block,
                          const std::function<void(ZpInterfaceHost&, size_t)>& notes = {})
{
    std::vector<float> in(static_cast<size_t>(block), 0.0f), left(samples), right(static_cast<size_t>(block));
    host.SetTransport(true, 0.0);
    for (size_t at = 0; at < samples; at += static_cast<size_t>(block))
    {
        if (notes)
            notes(host, at);
        host.Process(in.data(), in.data(), left.data() + at, right.data(), block);
    }
    return left;
}

double Semitones(double f, double reference)
{
    return 12.0 * std::log2(f / reference);
}

} // namespace

// A 10 Hz sine LFO: sub-block k plays 1 kHz x 2^sin(2 pi 10 x 32 k / rate).
TEST(ZpOscillatorModulation, EverySubBlockPlaysTheLFOValue)
{
    for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        for (int32_t block : {64, 512, 4096})
        {
            ZpModulatorShellPlugin* plugin = MakeModulatedOscillator();
            ZpLFO& lfo = plugin->GetModulator(0);
            lfo.Frequency.mReal.mValue = 1.0;
            lfo.HiSpeed = true;
            lfo.SwitchEnabled(true);
            ZpInterfaceHost host(plugin, kind, kRate, 4096);
            const std::vector<float> out = Render(host, 4096 * 6, block);
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t k = 0; k < out.size() / kSub; k++)
            {
                const double l = std::sin(2.0 * kPi * 10.0 * kSub * static_cast<double>(k) / kRate);
                const double error =
                    std::abs(Semitones(SineFrequency(out, k * kSub, (k + 1) * kSub), kBase * std::exp2(l)));
                if (error > worst)
                {
                    worst = error;
                    worstAt = k;
                }
            }
            EXPECT_LT(worst, 1e-3) << InterfaceName(kind) << " block " << block << " sub-block " << worstAt;
        }
}

// A MIDI envelope (attack, decay, release of 0.05 s after the note-off at 8192): every sub-block
// plays the envelope's value of that sub-block, and after the release the constant 500 Hz, with
// no glide over the host block.
TEST(ZpOscillatorModulation, EverySubBlockPlaysTheEnvelopeValue)
{
    for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        for (int32_t block : {64, 512, 4096})
        {
            ZpModulatorShellPlugin* plugin = MakeModulatedOscillator();
            ZpLFO& lfo = plugin->GetModulator(0);
            lfo.mode = kZpLFOMIDIEnvelope;
            lfo.envelope.Project = false;
            lfo.SwitchEnabled(true);
            // The model: the same settings, run sub-block by sub-block with the notes at theirs.
            ZpLFO model;
            model = lfo;
            model.InitProcessing(kRate);
            ZpInterfaceHost host(plugin, kind, kRate, 4096);
            const size_t off = 8192;
            const std::vector<float> out = Render(host, 4096 * 6, block, [&](ZpInterfaceHost& h, size_t at) {
                if (at == 0)
                    h.AddNote(0, 60, 100);
                if (at == off)
                    h.AddNote(0, 60, 0);
            });
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t k = 0; k < out.size() / kSub; k++)
            {
                if (k == 0)
                    model.ProcessNote(1, 60, 100 / 127.0, true);
                if (k * kSub == off)
                    model.ProcessNote(1, 60, 0.0, false);
                const double v = model.Process(nullptr, nullptr, kSub, 2, false);
                if (k * kSub > off + 2205 + kSub)
                {
                    ASSERT_DOUBLE_EQ(v, -1.0);
                }
                const double error =
                    std::abs(Semitones(SineFrequency(out, k * kSub, (k + 1) * kSub), kBase * std::exp2(v)));
                if (error > worst)
                {
                    worst = error;
                    worstAt = k;
                }
            }
            EXPECT_LT(worst, 1e-3) << InterfaceName(kind) << " block " << block << " sub-block " << worstAt;
        }
}

// A note-on at an offset into a long host block sets the pitch from that sample on: the 32 samples
// before it play the old note, those from it on the new one; with a modulator running (sub-blocks
// of 32 samples) and without one (the product's block uncut but for the note).
TEST(ZpOscillatorModulation, NotesTakeEffectAtTheirOffset)
{
    const double before = ExpectedFrequency(72, 0.0), after = ExpectedFrequency(84, 0.0);
    struct Case
    {
        int32_t block;
        int32_t offset;
        bool modulator;
    };
    const Case cases[] = {{4096, 1000, false}, {4096, 3500, false}, {512, 77, false},
                          {4096, 1000, true},  {4096, 2017, true},  {512, 300, true}};
    for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        for (const Case& c : cases)
        {
            auto* plugin = new ZpModulatorShellPlugin("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
            plugin->Initialize("Zephane", 450, 100);
            Product(*plugin).GetRecord(Oscillator::kWet).mReal.mValue = 1.0;
            if (c.modulator)
            {
                // Running on a parameter that leaves the tone alone.
                plugin->GetModulator(0).ChangeTargetParameter(0, Oscillator::kDry);
                plugin->GetModulator(0).SwitchEnabled(true);
            }
            ZpInterfaceHost host(plugin, kind, kRate, 4096);
            // The note arrives in the second block.
            const std::vector<float> out =
                Render(host, static_cast<size_t>(2 * c.block), c.block, [&](ZpInterfaceHost& h, size_t at) {
                    if (at == static_cast<size_t>(c.block))
                        h.AddNote(c.offset, 84, 100);
                });
            const size_t at = static_cast<size_t>(c.block + c.offset);
            const double old = SineFrequency(out, at - kSub, at);
            const double fresh = SineFrequency(out, at, at + kSub);
            EXPECT_LT(std::abs(Semitones(old, before)), 1e-3)
                << InterfaceName(kind) << " block " << c.block << " offset " << c.offset << " " << c.modulator;
            EXPECT_LT(std::abs(Semitones(fresh, after)), 1e-3)
                << InterfaceName(kind) << " block " << c.block << " offset " << c.offset << " " << c.modulator;
        }
}
