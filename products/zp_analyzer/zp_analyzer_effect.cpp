/*
 * Passes the audio from inputs to outputs while the same block feeds the spectrum analyzer and the
 * meters, all under the processing lock. A parameter edit takes a slower way: ParameterChanged
 * sets bits in mPending, and ApplyPending, run by ProcessUpdate and before a store, hands the
 * record values to the analyzer and sets it up again. AnalyzerSettingsEdited goes the opposite
 * way, from the settings window back into the records. Until InitProcessing has set a positive
 * mRate, parameter changes are neither marked nor applied.
 */
#include "products/zp_analyzer/zp_analyzer_effect.h"

#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "gui/analyzer/zp_analyzer_xml_element.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kAverageHelp =
    "<name>Averaging</name> makes the analyser show mean values over a specified period of time, which makes the "
    "values \"jump\" less and display more user-friendly value, which is however not so accurate in the time-domain.";
const char* const kSmoothHelp =
    "<name>Smoothness</name> makes the analyser smooth out the curve, so it contains less buming. It approximates "
    "energy in each frequency and resulting graph may be easier to understand.";

} // namespace

ZpAnalyzerAudioEffectPlugin::ZpAnalyzerAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    P& section = mRecords[kBasicSettings];
    section.mKind = kZpParameterSection;
    section.mName = "Basic settings";
    section.mSection = P::Section{nullptr, 0, 0, nullptr};
    P::SetupFloat(mRecords[kAverageLength], "Average length", "average", kAverageHelp, 0.0, 5.0, 0.1, ZpString(),
                  &ZpAudioEffectPlugin::TimeInMsText);
    P::SetupFloat(mRecords[kSmoothness], "Smoothness", "smooth", kSmoothHelp, 0.0, 0.2, 0.01, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    // Assigned rather than or-ed, so these lines replace whatever flags SetupFloat left and have
    // to come after it.
    mRecords[kAverageLength].mFlags = kZpParameterExposed;
    mRecords[kSmoothness].mFlags = kZpParameterExposed;
    // The description points at the member array itself, so the records stay reachable as long as
    // the plug-in exists.
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mDescription.mFlags0 |= 0x04;
    // The editor's strip: Analyzer, Sonogram, Settings, Pause and Reset.
    mAnalyzer.clipboardButtons = false;
    mAnalyzer.settingsEdited = [this] { AnalyzerSettingsEdited(); };
}

ZpAnalyzerAudioEffectPlugin::~ZpAnalyzerAudioEffectPlugin() = default;

double ZpAnalyzerAudioEffectPlugin::RecordValue(int32_t index) const
{
    // While a record ramps, mValue is a point on the way and mPending the end: for a ramp from 0.1
    // to 2.0 that has reached 0.7, this returns 2.0.
    const ZpEffectParameter& r = mRecords[index];
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

int32_t ZpAnalyzerAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    // A negative count becomes 0, so the channel loops simply do not run. The rate has to be
    // stored before ApplyAnalyzerParameters, which returns at once while mRate is not positive.
    mChannels = std::max(channelCount, 0);
    mRate = sampleRate;
    mAnalyzer.SetOwnerLock(GetLockReference());
    ApplyAnalyzerParameters(true);
    mMeters.Initialize(mChannels, static_cast<double>(mRate));
    return 0;
}

void ZpAnalyzerAudioEffectPlugin::ParameterChanged(int32_t index)
{
    // Inside the processing lock (a host's edit or a block's automation), where setting the
    // analyzer up would hold up the blocks: only marked. Off the audio thread the values are taken
    // at once.
    if (mRate <= 0)
        return;
    if (!ZpIsAudioThread())
    {
        mAnalyzer.settings.averageLength = RecordValue(kAverageLength);
        mAnalyzer.settings.smoothness = RecordValue(kSmoothness);
    }
    // Bit 1 asks for a set-up, bit 2 also for rebuilt averaging. Or-ing keeps an earlier request:
    // a length edit (3) followed by a smoothness edit (1) still leaves 3.
    mPending.fetch_or(index == kAverageLength ? 3 : 1);
}

void ZpAnalyzerAudioEffectPlugin::ApplyAnalyzerParameters(bool reset)
{
    if (mRate <= 0)
        return;
    if (ZpIsAudioThread())
    {
        mPending.fetch_or(reset ? 3 : 1);
        return;
    }
    // Cleared before the records are read. A change that comes in during the set-up marks mPending
    // again and is taken by the next ApplyPending; clearing at the end would wipe out that mark.
    mPending.store(0);
    // The audio thread reads neither value; the analyzer takes the lock once its averaging is made.
    mAnalyzer.settings.averageLength = RecordValue(kAverageLength);
    mAnalyzer.settings.smoothness = RecordValue(kSmoothness);
    mAnalyzer.InitProcessing(static_cast<double>(mRate), reset);
}

void ZpAnalyzerAudioEffectPlugin::AnalyzerSettingsEdited()
{
    const double values[2] = {mAnalyzer.settings.averageLength, mAnalyzer.settings.smoothness};
    const int32_t records[2] = {kAverageLength, kSmoothness};
    for (int32_t i = 0; i < 2; ++i)
    {
        ZpEffectParameter& r = mRecords[records[i]];
        // A value beyond the record's limits is stored at the limit. Both mValue and mPending are
        // written, so RecordValue gives the same result whether or not the record is flagged as
        // ramping.
        const double v = std::clamp(values[i], r.mReal.mMinimum, r.mReal.mMaximum);
        r.mReal.mValue = v;
        r.mReal.mPending = v;
    }
}

void ZpAnalyzerAudioEffectPlugin::CopyInputsToOutputs(float** inputs, float** outputs, int32_t count) const
{
    // A null channel on either side is skipped and its output left as it was. Identical pointers,
    // as with in-place processing, are skipped because memcpy must not be given overlapping
    // buffers.
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    for (int32_t c = 0; c < mChannels; c++)
        if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
            std::memcpy(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(count));
}

ZP_BLOCK_CODE void ZpAnalyzerAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                             int32_t count)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // A non-finite block reaches the host, the analyzer and the meters with silence in place of
    // its NaN and infinite samples.
    const bool finite = ZpChannelsFinite(inputs, mChannels, count);
    // The copy comes first because the cleaning below works in outputs; input buffers separate
    // from them keep their samples. After it, outputs hold the cleaned block from which the
    // analyzer is fed.
    CopyInputsToOutputs(inputs, outputs, count);
    if (!finite && outputs != nullptr)
        ZpSilenceNonFinite(outputs, mChannels, count);
    if (inputs != nullptr)
        mAnalyzer.AddSamples(finite || outputs == nullptr ? inputs : outputs, count, mChannels);
    if (outputs != nullptr)
        mMeters.Feed(outputs, mChannels, count);
}

void ZpAnalyzerAudioEffectPlugin::SkipSamples(int32_t count)
{
    // Skipped time still counts: analyzer and meters receive silence of the same length, so their
    // measurements move on instead of freezing at the last block.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mAnalyzer.AddSilence(count);
    mMeters.FeedSilence(mChannels, count);
}

void ZpAnalyzerAudioEffectPlugin::ApplyPending()
{
    // A value of 1 applies the parameters alone; 3 has bit 2 set and so passes reset as true.
    const int32_t pending = mPending.load();
    if (pending != 0)
        ApplyAnalyzerParameters((pending & 2) != 0);
}

void ZpAnalyzerAudioEffectPlugin::ProcessUpdate()
{
    try
    {
        // Applied before the repaint, so the graph is drawn with the new set-up. Nothing thrown
        // here may escape to the caller: a ZpException is dropped until the next update, anything
        // else is reported.
        ApplyPending();
        ZpControl* graph = mAnalyzer.GetGraphEditor();
        if (graph != nullptr && (mAnalyzer.settings.enabled || mAnalyzer.settings.sonogramEnabled))
            graph->Invalidate();
        mMeters.UpdateDisplay();
    }
    catch (const ZpException&)
    {
    }
    catch (...)
    {
        ZpReportUnexpectedException("ZpAnalyzerAudioEffectPlugin::ProcessUpdate");
    }
}

void ZpAnalyzerAudioEffectPlugin::UpdateEditor()
{
    ZpControl* container = mMeters.GetContainer();
    if (!mMeters.IsAttached() || container == nullptr || ZpGetWindows() == nullptr)
        return;
    container->ComputeMinimalSizes();
    container->GetRoot()->Relayout();
}

void ZpAnalyzerAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // The controls are built without the lock, so audio blocks do not wait for it. The lock is
    // held just for the hand-over below, where the meters become visible to the audio thread.
    ZpAnalyzerGraphEditor* graph = mAnalyzer.CreateGraphEditor(parent);
    // Room for the curves and the sonogram beside the meters.
    graph->SetMinimalClientSize(480, 300);
    new ZpLayoutTop(graph);
    mAnalyzer.CreateControlPanel(graph, false);
    ZpControl* container = mMeters.CreatePanel(parent);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        parent->SetClientLayoutControl(graph);
        mMeters.Attach(container);
        // Remembered so that EditorClosed can tell this panel from an older one whose close is
        // reported late.
        mEditorPanel = panel;
    }
    // Outside the guard's scope, because the analyzer takes the lock itself once its averaging is
    // made.
    ApplyAnalyzerParameters(true);
}

void ZpAnalyzerAudioEffectPlugin::EditorClosed(void* panel)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (panel != nullptr && panel != mEditorPanel)
        return;
    // From here on ProcessAudio finds the meters detached and no longer touches their controls.
    // This has to happen before the editor tree destroys them.
    mEditorPanel = nullptr;
    mAnalyzer.AttachGraphEditor(nullptr);
    mMeters.Detach();
}

void ZpAnalyzerAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (context.mItem == nullptr)
        return;
    ZpAnalyzerXmlElement element(*context.mItem);
    if (context.mStore)
    {
        // Edits still waiting are applied first, so the stored analyzer settings agree with the
        // current parameter records.
        ApplyPending();
        mAnalyzer.settings.Store(element);
        mAnalyzer.SerializePrefilter(true, *context.mItem);
        return;
    }
    // Read into a copy: the audio thread never sees a half-read analyzer.
    ZpAnalyzerSettings loaded = mAnalyzer.settings;
    // The copy starts from the current settings, so whatever Load does not set keeps its present
    // value. The lock below then covers one assignment rather than the reading of the element.
    loaded.Load(element);
    mAnalyzer.SerializePrefilter(false, *context.mItem);
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mAnalyzer.settings = loaded;
}

// The product factory passes this function's address to the shell; effect and code go through
// unchanged to the shared template, which is given the plug-in class.
extern "C" intptr_t ZpAnalyzerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpAnalyzerAudioEffectPlugin>(effect, code, arguments);
}
