/*
 * Runs the equalizer as an audio plug-in: it filters blocks, applies gain and saturation, feeds
 * the analyzer, and loads and stores the state. Parameters live in records whose indices the
 * processor knows, and Update turns the current Dry/wet value and sample rate into filter
 * sections. Audio, band changes and the editor pointer share the plug-in lock. Loading has two
 * phases: LoadParameters reads a state into the mLoaded members, and StoreAdditional later applies
 * them.
 */
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include "core/zp_exception.h"
#include "gui/analyzer/zp_analyzer_xml_element.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "products/common/zp_channel_loop.h"
#include "products/zp_equalizer/zp_equalizer_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Taylor coefficients of sin(pi x / 2) in odd powers x, x^3, ... x^15.
constexpr double kSineSeries[8] = {
    1.5707963267948966,
    -0.64596409750624617,
    0.079692626246167034,
    -0.0046817541353186866,
    0.00016044118478735975,
    -3.5988432352120839e-06,
    5.692172921967924e-08,
    -6.6880351098114635e-10};

const char* const kDryWetHelp =
    "<name>Dry/wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% means no "
    "processing at all. In normal mode only peak and shelf filters are affected correctly, other filters are left "
    "at 100% unless the ratio is set to 0%, in which case the equalizer is bypassed.";
const char* const kGainHelp = "<name>Gain</name> defines output gain applied after the equalization.";
const char* const kSaturationHelp =
    "<name>Soft saturation</name> defines amount of saturation simulating analog equalizers.";

} // namespace

// ---------------------------------------------------------------- the processor's plug-in binding

template <class O, int N, int A, int B>
ZpEqualizerProcessorPlugin<O, N, A, B>::ZpEqualizerProcessorPlugin(O* owner)
    : mOwner(owner)
{
}

template <class O, int N, int A, int B>
void ZpEqualizerProcessorPlugin<O, N, A, B>::UpdateFilters()
{
    // The host call comes before the rebuild in the base class. Callers such as Randomize release
    // their own hold on the plug-in lock first, so that the host is not called under it.
    if (mOwner != nullptr)
        mOwner->CallHost(1, nullptr);
    Base::UpdateFilters();
}

template <class O, int N, int A, int B>
void ZpEqualizerProcessorPlugin<O, N, A, B>::Update()
{
    // Without a Dry/wet record the bands work at full strength. StageValue supplies the ramp
    // target, so the sections are built once for the value at which a movement ends.
    const double dryWet = mDryWetIndex >= 0 ? mOwner->StageValue(mDryWetIndex) : 1.0;
    this->SetProcessingState(static_cast<double>(mOwner->GetSampleRate()), static_cast<float>(dryWet));
}

// A negative channel clears all of them; another number clears that channel, and one outside the
// range does nothing.
template <class O, int N, int A, int B>
void ZpEqualizerProcessorPlugin<O, N, A, B>::ResetChannel(int32_t channel)
{
    for (int32_t c = 0; c < kChannels; c++)
        if (channel < 0 || channel == c)
        {
            std::fill(std::begin(mHistory[c]), std::end(mHistory[c]), 0.0);
            // With the count at zero, the next Process call treats all active sections as new and
            // starts them from silence.
            mSectionsInUse[c] = 0;
        }
}

template <class O, int N, int A, int B>
float ZpEqualizerProcessorPlugin<O, N, A, B>::Saturate(float y, double c)
{
    // sin(pi h / 2) of the held input h by its series to h^15 (off by less than 1e-11 on -1..1),
    // so that the loop has no branch and no call; at +-1 it is +-1 within that.
    const double v = y;
    // Inputs beyond -1..1 are held at the ends, because the series is accurate only inside that
    // range.
    const double h = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
    const double h2 = h * h;
    // Horner's scheme in h squared, from the highest coefficient down; the final multiplication by
    // h turns the even powers into the odd ones of the sine.
    double p = kSineSeries[7];
    for (int k = 6; k >= 0; k--)
        p = p * h2 + kSineSeries[k];
    const double s = p * h;
    const double d = s - h;
    // The squared difference is never negative, so it bends the two halves differently: with c =
    // 1, an input of 0.5 gives 0.7071 + 0.0429 = 0.75, while -0.5 gives about -0.664. The dry part
    // uses the unheld v, so an input of 2 gives 1 at c = 1 but 1.5 at c = 0.5.
    return static_cast<float>((s + d * d) * c + v * (1.0 - c));
}

// The stages run in a fixed order: filters, output gain, saturation. The gain therefore also
// decides how hard the saturation is driven. The filter history carries over from block to block.
template <class O, int N, int A, int B>
void ZpEqualizerProcessorPlugin<O, N, A, B>::Process(float** inputs, float** outputs, int32_t count,
                                                      int32_t channels)
{
    if (outputs == nullptr || count <= 0)
        return;
    // The histories exist for kChannels channels, so a larger count from the host must not index
    // past them.
    const int32_t filtered = std::clamp(channels, 0, kChannels);
    const int32_t active = this->mActiveSections;
    // Each channel's input (silence where it is missing), then the stereo pair's recursions side by
    // side.
    const float* in[kChannels] = {};
    ZpForEachChannel(inputs, outputs, filtered, count, [&](int32_t c, const float* input, float*) {
        // An entry stays null for a channel that the loop does not visit, and the filter passes
        // below skip it.
        in[c] = input;
        // Sections coming into use start from silence, not from what an earlier band left there.
        if (active > mSectionsInUse[c])
            std::fill(&mHistory[c][mSectionsInUse[c] * 4], &mHistory[c][active * 4], 0.0);
        // Each section keeps four history values. The count is stored when it falls as well, so a
        // section that drops out and returns counts as new: going from 3 to 2 and back to 3 clears
        // values 8 to 11.
        mSectionsInUse[c] = active;
    });
    int32_t first = 0;
    // The paired pass reads both inputs while it writes both outputs, so neither output may be the
    // other channel's input or output buffer. A channel filtered in place, with its own input as
    // output, is allowed.
    if (filtered == 2 && in[0] != nullptr && in[1] != nullptr && outputs[0] != outputs[1] && in[0] != outputs[1] &&
        in[1] != outputs[0])
    {
        this->ProcessStereo(mHistory[0], mHistory[1], in[0], in[1], outputs[0], outputs[1], count);
        // Both channels are done, so the single-channel loop below has nothing left; in all other
        // cases it starts at 0.
        first = 2;
    }
    for (int32_t c = first; c < filtered; c++)
        if (in[c] != nullptr)
            this->ProcessChannel(mHistory[c], in[c], outputs[c], count);
    if (mGainIndex >= 0)
        ZpAudioEffectPlugin::ApplyGain(mOwner->GetRecord(mGainIndex), outputs, filtered, count, nullptr);
    const double amount = mSaturationIndex >= 0 ? mOwner->GetRecord(mSaturationIndex).mReal.mValue : 0.0;
    // At zero the blend would return the input unchanged, so the whole loop is left out.
    if (amount > 1e-20)
    {
        // Above 1 the dry share 1 - c in Saturate would turn negative.
        const double c = std::min(amount, 1.0);
        for (int32_t ch = 0; ch < filtered; ch++)
            if (float* out = outputs[ch])
                for (int32_t i = 0; i < count; i++)
                    out[i] = Saturate(out[i], c);
    }
}

template <class O, int N, int A, int B>
void ZpEqualizerProcessorPlugin<O, N, A, B>::ValueNotification(intptr_t value)
{
    ZpPluginArguments arguments(kZpArgumentValue, value);
    if (mOwner != nullptr)
        mOwner->CallHost(3, &arguments);
}

// The member templates are defined in this source file, so other sources can link only against the
// arguments instantiated here. A processor with different arguments needs its own line.
template class ZpEqualizerProcessorPlugin<ZpEqualizerAudioEffectPlugin, 6, 0, 0>;

// ---------------------------------------------------------------- the effect

ZpEqualizerAudioEffectPlugin::ZpEqualizerAudioEffectPlugin()
    : mProcessor(this)
{
    ZpEffectParameter::SetupFloat(mRecords[kDryWet], "Dry/wet", "depth", kDryWetHelp, 0.0, 1.0, 1.0, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    ZpEffectParameter::SetupFloat(mRecords[kGain], "Gain", "gain", kGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    ZpEffectParameter::SetupFloat(mRecords[kSoftSaturation], "Soft saturation", "SoftSaturation", kSaturationHelp,
                                  0.0, 1.0, 0.0, ZpString(), &ZpAudioEffectPlugin::PercentText);
    // Dry/wet scales the band gains: a change rebuilds the sections. The gain is ramped per block.
    mRecords[kDryWet].mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterRandom;
    mRecords[kGain].mFlags = kZpParameterExposed | kZpParameterTransitions;
    mRecords[kSoftSaturation].mFlags = kZpParameterExposed | kZpParameterRandom;
    // The description points into this object, so the records and the special record must live and
    // stay in place as long as the description is used.
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mSpecial[0].mKind = 3;
    mSpecial[0].mText1 = "Bands";
    mSpecial[0].mPointer1 = static_cast<ZpAudioPlugin::AutomationAdapter*>(&mProcessor.GetAutomation());
    mDescription.mSpecialRecords = mSpecial;
    mDescription.mSpecialCount = 1;
    // These indices tie the processor's stages to the records above; the processor treats a
    // negative index as a stage that is absent.
    mProcessor.mDryWetIndex = kDryWet;
    mProcessor.mGainIndex = kGain;
    mProcessor.mSaturationIndex = kSoftSaturation;
    mProcessor.SetLock(GetLockReference());
    mAnalyzer.settings.enabled = false;
    mAnalyzer.settings.alpha = 0.5;
}

ZpEqualizerAudioEffectPlugin::~ZpEqualizerAudioEffectPlugin() = default;

void ZpEqualizerAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // The content is built without taking the plug-in lock, so audio processing does not wait for
    // controls being made. The lock is taken just to publish the pointer.
    ZpEqualizerEditor* editor = ZpEqualizerEditor::Create(*this, parent);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mEditor = editor;
    }
    editor->RefreshBands();
}

void ZpEqualizerAudioEffectPlugin::EditorClosed(void*)
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mEditor = nullptr;
    }
    // The analyzer must stop using the graph editor as well. The editor's destructor later finds
    // that it is no longer attached and skips its own detach.
    mAnalyzer.AttachGraphEditor(nullptr);
}

void ZpEqualizerAudioEffectPlugin::ParameterChanged(int32_t)
{
    // Any thread: under the lock that EditorClosed takes before the editor goes, only a repaint
    // is requested.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mEditor != nullptr)
        mEditor->RequestRepaint();
}

void ZpEqualizerAudioEffectPlugin::ProcessUpdate()
{
    ZpGuardEntry("ZpEqualizerAudioEffectPlugin::ProcessUpdate", [&]() {
        // GUI thread, like CreateEditor and EditorClosed: the pointer cannot go while this runs.
        if (mEditor != nullptr && (mAnalyzer.settings.enabled || mAnalyzer.settings.sonogramEnabled))
            mEditor->RequestRepaint();
    });
}

void ZpEqualizerAudioEffectPlugin::BandEdited(int32_t band)
{
    mProcessor.GetAutomation().SendBandAutomation(band);
    mProcessor.UpdateFilters();
    mProcessor.BandsChanged();
}

void ZpEqualizerAudioEffectPlugin::ResetBands()
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mProcessor.ResetBands(true);
    }
    // Raised after the block above has released its lock, because handlers run arbitrary interface
    // code and should not hold up the audio thread.
    mProcessor.BandsChanged();
    Update();
}

double ZpEqualizerAudioEffectPlugin::StageValue(int32_t index) const
{
    const ZpEffectParameter& r = mRecords[index];
    // While Dry/wet moves from 1.0 to 0.4 this returns 0.4 at once, although mValue is still on
    // its way.
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

// Stores the format and clears the old filter history, which has no meaning at another rate. The
// sections for the new rate are built by Update, not here.
int32_t ZpEqualizerAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = channelCount;
    mRate = sampleRate;
    mProcessor.SetLock(GetLockReference());
    mProcessor.ResetChannel(-1);
    mAnalyzer.SetOwnerLock(GetLockReference());
    mAnalyzer.InitProcessing(sampleRate, true);
    return 0;
}

void ZpEqualizerAudioEffectPlugin::Update()
{
    // Before InitProcessing there is no sample rate to compute coefficients from.
    if (mRate <= 0)
        return;
    mProcessor.SetLock(GetLockReference());
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mProcessor.Update();
}

ZP_BLOCK_CODE void ZpEqualizerAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                              int32_t count)
{
    // Held for the whole block, so bands, sections and history cannot be changed by another thread
    // that takes this lock in the middle of it.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    {
        // A recursive filter feeds its output back, so one NaN or infinity in the history would
        // spoil all later blocks; the callback clears the history of all channels. The inner scope
        // ends the guard before the analyzer reads the outputs.
        const ZpNonFiniteGuard finite(inputs, outputs, std::clamp(mChannels, 0, ZpEqualizerPluginProcessor::kChannels), count,
                                      [this] { mProcessor.ResetChannel(-1); });
        mProcessor.Process(inputs, outputs, count, mChannels);
    }
    // The analyzer sees the signal after the equalizer, and at most its first two channels.
    mAnalyzer.AddSamples(outputs, count, std::min(mChannels, 2));
}

void ZpEqualizerAudioEffectPlugin::SkipSamples(int32_t count)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // The spectrum receives silence for the skipped time instead of standing still at the last
    // block.
    mAnalyzer.AddSilence(count);
}

int32_t ZpEqualizerAudioEffectPlugin::GetTailSize()
{
    // With 3 active sections this is 4 x 1024 = 4096 samples; with none it is still 1024.
    return (mProcessor.GetActiveSectionCount() + 1) * 1024;
}

int32_t ZpEqualizerAudioEffectPlugin::Randomize(double amount)
{
    const int32_t result = ZpAudioEffectPlugin::Randomize(amount);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mProcessor.RandomizeBands(amount);
    }
    // Runs after the lock is released, because it calls the host before it rebuilds the sections.
    mProcessor.UpdateFilters();
    mProcessor.RequestBandsRefresh();
    return result;
}

void ZpEqualizerAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (context.mItem == nullptr)
        return;
    if (context.mStore)
    {
        StoreSettings(*context.mItem);
        return;
    }
    // When LoadParameters started this load, the settings have already been read and are not read
    // again. A direct call reads them here, before anything is changed.
    if (!mLoadPending)
        ReadSettings(*context.mItem, mLoadedBands, mLoadedAutoListen);
    mLoadPending = false;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mProcessor.GetBands() = mLoadedBands;
    mProcessor.SetAutoListen(mLoadedAutoListen);
    mAnalyzer.settings = mLoadedAnalyzer;
    // Areas are read straight from the item at this point, not ahead like the bands; a state
    // without them leaves the current areas as they are.
    if (ZpXmlItem* areas = context.mItem->FindSubItem("Areas"))
    {
        ZpXmlSerializer serializer(false, areas);
        mAreas.Serialize(serializer);
    }
    mProcessor.RequestBandsRefresh();
}

bool ZpEqualizerAudioEffectPlugin::LoadParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    // If this throws, the base class has not yet touched the records, so parameters and bands both
    // keep their old values.
    ReadSettings(*item, mLoadedBands, mLoadedAutoListen);
    mLoadPending = true;
    const bool result = ZpAudioEffectPlugin::LoadParameters(item);
    // Cleared here as well, in case the base class returned without handing on the settings;
    // otherwise a later StoreAdditional would apply these old values.
    mLoadPending = false;
    return result;
}

void ZpEqualizerAudioEffectPlugin::StoreSettings(ZpXmlItem& item)
{
    mProcessor.StoreBands(*item.GetOrAddSubItem("Graph"));
    // The attribute is written only when the switch is on. It is removed otherwise, because the
    // item may already hold one from an earlier store, and a missing attribute reads as off.
    if (mProcessor.GetAutoListen())
        item.SetAttributeInt("AutoListenEnabled", 1);
    else
        item.RemoveAttribute("AutoListenEnabled");
    {
        ZpXmlSerializer serializer(true, item.GetOrAddSubItem("Areas"));
        mAreas.Serialize(serializer);
    }
    ZpXmlItem* analyzer = item.GetOrAddSubItem("Analyzer");
    ZpAnalyzerXmlElement element(*analyzer);
    mAnalyzer.settings.Store(element);
    // Marks the gains as stored in full. A missing attribute counts as 1 in ReadSettings, which
    // would double them on loading.
    item.SetAttributeInt("halfgain", 0);
}

void ZpEqualizerAudioEffectPlugin::ReadSettings(ZpXmlItem& item, std::vector<ZpEqualizerBands::BandPoint>& result,
                                                bool& autoListenResult)
{
    using R = ZpEqualizerRanges;
    // Everything is read into a copy: a state that fails half-way changes nothing.
    ZpEqualizerBands bands;
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        bands.GetBands() = mProcessor.GetBands();
    }
    if (ZpXmlItem* graph = item.FindSubItem("Graph"))
        bands.ReadBands(*graph);
    bands.ResetBands(false);
    std::vector<ZpEqualizerBands::BandPoint>& list = bands.GetBands();
    const bool autoListen = item.GetAttribute("AutoListenEnabled", "0").ToInteger(10) != 0;
    // Starts from the current settings, so a state without an Analyzer item leaves the analyzer as
    // it is.
    mLoadedAnalyzer = mAnalyzer.settings;
    if (ZpXmlItem* analyzer = item.FindSubItem("Analyzer"))
    {
        ZpAnalyzerXmlElement element(*analyzer);
        mLoadedAnalyzer.Load(element);
    }

    // The older three-band form: frequencies in Hz, gains in dB, Q values.
    if (item.HasAttribute("parameterhighfreq"))
    {
        auto number = [&item](const char* name, const char* fallback) {
            return item.GetAttribute(name, fallback).ToDouble();
        };
        auto legacy = [&](ZpEqualizerBands::BandPoint& b, int32_t type, const char* freq, const char* gain,
                          const char* q) {
            const double hertz = number(freq, "1000");
            b.type = type;
            // The bands keep log10 of the frequency, so 1000 Hz becomes 3. Zero, negative and
            // non-finite values have no usable logarithm and go to the lower end of the range.
            b.x = hertz > 0.0 && std::isfinite(hertz) ? std::log10(hertz) : R::kMinX;
            b.y = number(gain, "0");
            b.q = R::ValueFromQ(number(q, "1"));
            b.enabled = true;
            b.HoldInRange();
        };
        // The three old bands go to indices 0, 5 and 3 as low, high and middle; the other bands
        // keep what the list holds. The shelf attributes choose between a shelf and a peak for the
        // outer two.
        legacy(list[0], number("parameterlowshelf", "0") != 0.0 ? kZpEqLowShelf : kZpEqPeak, "parameterlowfreq",
               "parameterlowgain", "parameterlowq");
        legacy(list[5], number("parameterhighshelf", "0") != 0.0 ? kZpEqHighShelf : kZpEqPeak, "parameterhighfreq",
               "parameterhighgain", "parameterhighq");
        legacy(list[3], kZpEqPeak, "parametermidfreq", "parametermiddlegain", "parametermiddleq");
    }
    // States before "halfgain" stored half the gain; doubled, the gain stays within its range.
    if (item.GetAttribute("halfgain", "1").ToInteger(10) != 0)
        for (ZpEqualizerBands::BandPoint& b : list)
            b.y = std::clamp(b.y * 2.0, R::kMinGain, R::kMaxGain);

    // The results are handed over last, after everything that can throw while reading.
    result = list;
    autoListenResult = autoListen;
}

extern "C" intptr_t ZpEqualizerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpEqualizerAudioEffectPlugin>(effect, code, arguments);
}
