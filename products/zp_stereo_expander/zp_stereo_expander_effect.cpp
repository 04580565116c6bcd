/*
 * Widens or narrows a stereo signal by adding a scaled left-right difference to one channel and
 * subtracting it from the other. InitProcessing sets the rate and empties the delay lines; Update
 * then designs the two filters and sizes the lines, and does nothing before a rate is known.
 * ProcessAudio runs each sample through Band, takes the difference and adds the delayed one.
 * Update and ProcessAudio take the same lock, since they share the coefficients and the lines.
 * Channel counts other than two are passed through unchanged.
 */
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"

#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to the filters' input, output and coefficients; as a bias it keeps a decaying filter state
// out of the slow denormal range.
constexpr double kE = 1.0000000036274937e-15;
constexpr double kPi = 3.14159265358979323846;

ZpString FrequencyText(const ZpEffectParameter&, double value, void*)
{
    // The records hold the base-10 logarithm of the frequency: 2 reads as 100 Hz, and 3.5 as 3.16
    // kHz. From 10 kHz up one decimal is enough.
    const double hz = std::pow(10.0, value);
    if (hz >= 1000.0)
    {
        ZpString text = ZpString::FromDouble(hz / 1000.0, hz >= 10000.0 ? 1 : 2);
        text.AppendText(" kHz");
        return text;
    }
    ZpString text = ZpString::FromDouble(hz, 0);
    text.AppendText(" Hz");
    return text;
}

ZpString MillisecondsText(const ZpEffectParameter&, double value, void*)
{
    // The delay record is in seconds, so 0.002 shows as 2 ms.
    ZpString text = ZpString::FromDouble(value * 1000.0, 2);
    text.AppendText(" ms");
    return text;
}

} // namespace

double ZpResonantFilterSection::HoldBelowNyquist(double f, double fs)
{
    // The tangent in both designs grows without bound at half the rate. At 32000 a request for
    // 20000 Hz is held at 15680.
    return std::clamp(f, 1.0, 0.49 * fs);
}

void ZpResonantFilterSection::DesignLowPass(double f, double r, double fs)
{
    // Keeps the requested frequency; only the coefficients use the held one.
    frequency = f, resonance = r, rate = fs;
    const double c = 1.0 / std::tan(kPi * HoldBelowNyquist(f, fs) / fs);
    // The damping term falls from 1.4 c at resonance 0 to 0.1 c at resonance 1. It stays above
    // zero, so the section rings but does not oscillate by itself.
    const double d = c * (1.399999976158142 - r * 1.299999974668026);
    const double g = 1.0 / (c * c + d + 1.0);
    b0 = g + kE, b1 = 2.0 * g + kE, b2 = g + kE;
    // The feedback coefficients carry their minus sign already, because Band adds all five
    // products. Apart from kE, the gain at DC is 4g / 4g = 1.
    c1 = kE - 2.0 * g * (1.0 - c * c);
    c2 = kE - g * (c * c + 1.0 - d);
}

void ZpResonantFilterSection::DesignHighPass(double f, double r, double fs)
{
    frequency = f, resonance = r, rate = fs;
    const double t = std::tan(kPi * HoldBelowNyquist(f, fs) / fs);
    // Damping goes down to 0.02 t at full resonance, lower than in the low-pass, so this peak is
    // sharper.
    const double d = t * (1.399999976158142 - r * 1.379999976605177);
    const double g = 1.0 / (t * t + d + 1.0);
    // The three weights g, -2g and g cancel for a constant input, which is what removes DC.
    b0 = g + kE, b1 = kE - 2.0 * g, b2 = g + kE;
    c1 = kE - 2.0 * g * (t * t - 1.0);
    c2 = kE - g * (t * t + 1.0 - d);
}

ZpStereoExpanderAudioEffectPlugin::ZpStereoExpanderAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    // The frequency knobs work on logarithms, about 1.3 to 4.3, so equal travel means equal
    // ratios. The defaults 2 and 4 are 100 Hz and 10 kHz.
    const double lo = std::log10(20.0), hi = std::log10(20000.0);
    P::SetupFloat(mRecords[kDepth], "Depth", "depth", "<name>Depth</name> defines how powerful is stereo excitement.",
                  -1.0, 1.0, 0.3, ZpString(), &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kHighPass], "High pass frequency", "highpassfrequency",
                  "<name>High pass frequency</name> defines expansion passband.", lo, hi, 2.0, ZpString(),
                  &FrequencyText);
    P::SetupFloat(mRecords[kLowPass], "Low pass frequency", "lowpassfrequency",
                  "<name>Low pass frequency</name> defines expansion passband.", lo, hi, 4.0, ZpString(),
                  &FrequencyText);
    P::SetupFloat(mRecords[kResonance], "Resonance", "resonancereal",
                  "<name>Resonance</name> defines filter resonance.", 0.0, 1.0, 0.0, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kDelay], "Delay", "delay",
                  "<name>Delay</name> determines expansion delay time. Note that this preserves the monophonic "
                  "content.",
                  0.0, 0.01, 0.002, ZpString(), &MillisecondsText);
    P::SetupFloat(mRecords[kDelayDepth], "Delay depth", "delaydepth",
                  "<name>Delay depth</name> defines how powerful the delay-based stereo excitement.", 0.0, 1.0, 0.0,
                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    for (P& r : mRecords)
        r.mFlags = 0x61;
    // Has to follow the loop, which would overwrite it. The two depths are the records
    // ProcessAudio reads directly; the other four take effect through Update.
    mRecords[kDepth].mFlags = 0x41;
    mRecords[kDelayDepth].mFlags = 0x41;
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mDescription.mFlags0 |= 0x04;
}

double ZpStereoExpanderAudioEffectPlugin::Effective(int32_t index) const
{
    const ZpEffectParameter& r = mRecords[index];
    // While a record is interpolating, its pending value is used, so filters and line lengths are
    // worked out once for the target and not for a point on the way.
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

int32_t ZpStereoExpanderAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = channelCount;
    mRate = sampleRate;
    // Room for the longest delay: an edit's resize under the processing lock allocates nothing.
    const size_t room = static_cast<size_t>(std::max(static_cast<int32_t>(mRate * mRecords[kDelay].mReal.mMaximum), 1));
    for (int32_t c = 0; c < 2; c++)
    {
        // Clearing leaves the lines at size 0, which makes the next ResizeLine fill them with
        // silence and keeps the delay off until then.
        mLines[c].clear();
        mLines[c].reserve(room);
        mLineAt[c] = 0;
    }
    mOrdered.reserve(room);
    return 0;
}

void ZpStereoExpanderAudioEffectPlugin::ResizeLine(int32_t channel, int32_t length)
{
    std::vector<float>& line = mLines[channel];
    const int32_t old = static_cast<int32_t>(line.size());
    // Update calls this for any change, so an unchanged length must leave contents and position
    // alone.
    if (old == length)
        return;
    if (old == 0)
    {
        line.assign(static_cast<size_t>(length), 0.0f);
        mLineAt[channel] = 0;
        return;
    }
    // In time order: the oldest sample sits at the write position.
    mOrdered.resize(static_cast<size_t>(old));
    // With 4 samples and the write position at 1, the order read is 1, 2, 3, 0.
    for (int32_t i = 0; i < old; i++)
        mOrdered[static_cast<size_t>(i)] = line[static_cast<size_t>((mLineAt[channel] + i) % old)];
    line.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; i++)
    {
        // Maps first to first and last to last. From 4 samples to 7, index 1 lands at 1 * 3 / 6 =
        // 0.5, halfway between the two oldest. A length of 1 keeps the oldest sample and avoids
        // dividing by zero.
        const double at = length > 1 ? static_cast<double>(i) * (old - 1) / (length - 1) : 0.0;
        const int32_t k = std::min(static_cast<int32_t>(at), old - 1);
        const double f = at - k;
        const float a = mOrdered[static_cast<size_t>(k)];
        const float b = mOrdered[static_cast<size_t>(std::min(k + 1, old - 1))];
        line[static_cast<size_t>(i)] = static_cast<float>(a + (b - a) * f);
    }
    // The oldest sample is now at the front, and that is the next one to be read and overwritten.
    mLineAt[channel] = 0;
}

void ZpStereoExpanderAudioEffectPlugin::Update()
{
    if (mRate < 1)
        return;
    // Keeps ProcessAudio from running with half-written coefficients or a line that is being
    // resized.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const double r = Effective(kResonance);
    const double fh = std::pow(10.0, Effective(kHighPass));
    const double fl = std::pow(10.0, Effective(kLowPass));
    // The tolerance is far below the spacing of doubles at these sizes, so only exactly 100 Hz and
    // 10 kHz, the defaults, bypass the filters. Resonance then has no effect, and moving either
    // knob brings in both sections.
    mFilterEnabled = !(std::abs(fh - 100.0) < 1e-50 && std::abs(fl - 10000.0) < 1e-50);
    if (mFilterEnabled)
    {
        mLowPass.DesignLowPass(fl, r, mRate);
        mHighPass.DesignHighPass(fh, r, mRate);
    }
    // At 48000 the default 0.002 s gives 96 samples. A delay of 0 still gets one sample, so the
    // line is never empty after Update.
    const int32_t n = std::max(static_cast<int32_t>(mRate * Effective(kDelay)), 1);
    // Both lines get the same length, because ProcessAudio steps them with one size and one
    // position.
    for (int32_t c = 0; c < 2; c++)
        ResizeLine(c, n);
}

double ZpStereoExpanderAudioEffectPlugin::Band(int32_t channel, double x)
{
    // The order must match the second index of mState. The low-pass output becomes the high-pass
    // input.
    const ZpResonantFilterSection* sections[2] = {&mLowPass, &mHighPass};
    for (int32_t s = 0; s < 2; s++)
    {
        const ZpResonantFilterSection& f = *sections[s];
        double* z = mState[channel][s];
        const double in = x + kE;
        const double y = f.b0 * in + f.b1 * z[0] + f.b2 * z[1] + f.c1 * z[2] + f.c2 * z[3] + kE;
        // Shifts the history oldest first; writing z[0] or z[2] earlier would lose the value that
        // z[1] or z[3] needs.
        z[1] = z[0], z[0] = in, z[3] = z[2], z[2] = y;
        x = y;
    }
    return x;
}

void ZpStereoExpanderAudioEffectPlugin::ClearState()
{
    for (auto& channel : mState)
        for (auto& section : channel)
            std::fill(std::begin(section), std::end(section), 0.0);
    // The write positions can stay, since a line of zeros reads the same from anywhere.
    for (std::vector<float>& line : mLines)
        std::fill(line.begin(), line.end(), 0.0f);
}

ZP_BLOCK_CODE void ZpStereoExpanderAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                                   int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    // The filters feed their output back, so a single NaN in their state would never fade;
    // clearing the state is the way out.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count, [this] { ClearState(); });
    if (mChannels != 2)
    {
        for (int32_t c = 0; c < mChannels; c++)
            if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
                std::copy_n(inputs[c], count, outputs[c]);
        return;
    }
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const float d = static_cast<float>(mRecords[kDepth].mReal.mValue);
    const float dd = static_cast<float>(mRecords[kDelayDepth].mReal.mValue);
    const bool delayed = std::abs(dd) >= 1e-20f && !mLines[0].empty() && !mLines[1].empty();
    const int32_t n = static_cast<int32_t>(mLines[0].size());
    for (int32_t i = 0; i < count; i++)
    {
        // Both inputs are read before either output is written, so the buffers may be the same or
        // even swapped.
        const float l = inL[i], r = inR[i];
        float bl = l, br = r;
        if (mFilterEnabled)
        {
            bl = static_cast<float>(Band(0, l));
            br = static_cast<float>(Band(1, r));
        }
        const float s = bl - br;
        // Unfiltered and without delay, depth -0.5 moves both channels to their mean, and -1 swaps
        // them. Equal channels give a difference of 0 and pass unchanged.
        float add = s * d;
        if (delayed)
        {
            int32_t& at = mLineAt[0];
            // Reads the slot before overwriting it, so the value is from n samples ago.
            const float pl = mLines[0][static_cast<size_t>(at)];
            const float pr = mLines[1][static_cast<size_t>(at)];
            mLines[0][static_cast<size_t>(at)] = bl;
            mLines[1][static_cast<size_t>(at)] = br;
            at = at + 1 == n ? 0 : at + 1;
            // The second position follows the first because ResizeLine unrolls each line from its
            // own entry.
            mLineAt[1] = at;
            add += dd * (pl - pr);
        }
        // With l = 0.6, r = 0.2 and add = 0.2 the outputs are 0.8 and 0.0.
        outL[i] = l + add;
        outR[i] = r - add;
    }
}

bool ZpStereoExpanderAudioEffectPlugin::LoadParameters(ZpXmlItem* item)
{
    // Older states stored the damping: resonance is 1 minus it.
    if (item != nullptr && item->HasAttribute("parameterresonance"))
    {
        // Reads the attribute that HasAttribute has just found, so no other lookup may come
        // between them.
        const double v = item->GetFoundAttribute().ToDouble();
        // A stored damping of 0.3 becomes a resonance of 0.7. It must be written before the base
        // class reads the item.
        item->SetAttribute("parameterresonancereal", ZpString::FromDouble(1.0 - v, 6));
    }
    return ZpAudioEffectPlugin::LoadParameters(item);
}

int32_t ZpStereoExpanderAudioEffectPlugin::IsOutputSilent()
{
    // Scans the whole of both lines, whatever the write position; empty lines count as silent.
    for (const std::vector<float>& line : mLines)
        for (float v : line)
            if (std::abs(v) >= 1e-20f)
                return 0;
    return 1;
}

extern "C" intptr_t ZpStereoExpanderAudioEffectPluginInterface(void* effect, int32_t code,
                                                               ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpStereoExpanderAudioEffectPlugin>(effect, code, arguments);
}
