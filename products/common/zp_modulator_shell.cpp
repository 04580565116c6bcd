#include "products/common/zp_modulator_shell.h"

#include "core/zp_exception.h"
#include "core/zp_library.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "products/common/zp_modulator_adapters.h"
#include "products/common/zp_modulator_buttons.h"
#include "products/common/zp_modulator_editor.h"

#include <algorithm>
#include <cmath>

namespace {

// The next number of the library's random sequence as the C library's rand gives it: the 16 bits
// above the low word of the state (ZpRandom keeps 15 of them).
uint32_t NextRandomBits()
{
    ZpRandom();
    return ZpRandomSeed >> 16;
}

double NextRandomUnit()
{
    return ZpRandom() / 32767.0;
}

} // namespace

ZpModulatorShellPlugin::ZpModulatorShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : ZpZephaneAudioEffectPlugin(productName, interfaceFunction)
{
    mRandomButton = true;
    // In place the product would write its outputs over the inputs it still has to read.
    mNeedsSeparateInputs = true;
}

ZpModulatorShellPlugin::~ZpModulatorShellPlugin()
{
    // The modulators' adapters point into this object: they go before its members do.
    StopAutomationUpdates();
    DestroyEditor();
    ChangeAdapters([&]() {
        ClearAutomationAdapters();
        NumberAdapters();
    });
}

void ZpModulatorShellPlugin::CreateExtraParameterAdapters()
{
    // Modulators follow the host's tempo and position whatever the product's table says.
    mUsesHostTime = true;
    ZpLFO* lfos[kModulators] = {&mLFOs[0], &mLFOs[1]};
    ZpCreateLFOParameterAdapters(*this, lfos, kModulators);
}

double ZpModulatorShellPlugin::ModulatorRate() const
{
    return static_cast<double>(mHostSampleRate) * GetEffectiveUpsampling();
}

void ZpModulatorShellPlugin::InitProcessing()
{
    ZpZephaneAudioEffectPlugin::InitProcessing();
    ZpGuardEntry("ZpModulatorShellPlugin::InitProcessing", [&]() {
        RaiseReinitialisation();
        ZpReinitialisationGuard lower(*this);
        ZpLockGuard processing(mProcessingLock, -1);
        for (ZpLFO& lfo : mLFOs)
            lfo.InitProcessing(ModulatorRate());
    });
}

void ZpModulatorShellPlugin::TransportRestarted(double samplePosition, bool started)
{
    // The modulators run at the processing rate. Their targets take the values of the new phases
    // before the product restarts, which at the transport's start drops its parameters'
    // smoothing: the first block starts at them and does not ramp from what the blocks before left.
    const double position = samplePosition >= 0.0 ? samplePosition * GetEffectiveUpsampling() : -1.0;
    for (ZpLFO& lfo : mLFOs)
    {
        lfo.RestartTransport(position);
        lfo.WriteStartValue();
    }
    ZpZephaneAudioEffectPlugin::TransportRestarted(samplePosition, started);
}

void ZpModulatorShellPlugin::BeforeProcessing(float** inputs, float** outputs, int32_t count, bool replacing)
{
    ZpZephaneAudioEffectPlugin::BeforeProcessing(inputs, outputs, count, replacing);
    // A running modulator sets the time resolution of its targets.
    if (mLFOs[0].IsRunning() || mLFOs[1].IsRunning())
        mSubBlockLimit = std::min(mSubBlockLimit, std::max(mMaxLFOBlockSize, 1));
}

void ZpModulatorShellPlugin::Process(float** inputs, float** outputs, int32_t count)
{
    if (GetProduct() != nullptr)
    {
        const int32_t channels = std::max(GetOutputChannelsPerGroup(), 1);
        const bool sideChain = mBlockInGroups > 1;
        for (ZpLFO& lfo : mLFOs)
            if (lfo.IsRunning())
                lfo.Process(&mTime, inputs, count, channels, sideChain);
    }
    ZpZephaneAudioEffectPlugin::Process(inputs, outputs, count);
}

void ZpModulatorShellPlugin::ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity,
                                         bool on)
{
    ZpZephaneAudioEffectPlugin::ProcessNote(delta, time, channel, note, velocity, on);
    for (ZpLFO& lfo : mLFOs)
        lfo.ProcessNote(channel + 1, note, velocity, on);
}

void ZpModulatorShellPlugin::SendAutomation(int32_t index, double value)
{
    for (ZpLFO& lfo : mLFOs)
        lfo.LearnParameter(index, value);
    ZpZephaneAudioEffectPlugin::SendAutomation(index, value);
}

void ZpModulatorShellPlugin::StoreExtraSettings(bool store, ZpXmlItem* item)
{
    ZpLFO* lfos[kModulators] = {&mLFOs[0], &mLFOs[1]};
    ZpStoreLFOs(lfos, kModulators, item, store);
    if (store)
        return;
    // A load ends any learning; an open modulators window shows the new targets (its controls
    // pointed into the ones the load replaced).
    if (mButtons != nullptr)
        mButtons->UpdateModulatorCaptions();
    if (mOpenWindow != nullptr)
    {
        mOpenWindow->UpdateParameterControls();
        mOpenWindow->Repaint();
    }
}

namespace {

ZpControl* FindNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

} // namespace

bool ZpModulatorShellPlugin::CreateEditor()
{
    const bool existed = GetEditorControl() != nullptr;
    if (!ZpZephaneAudioEffectPlugin::CreateEditor())
        return false;
    ZpPluginEditor* editor = existed ? nullptr : ZpPluginEditor::Of(*this);
    if (editor == nullptr)
        return true;
    ZpGuardEntry("ZpModulatorShellPlugin::CreateEditor", [&]() {
        ZpControl* container = FindNamed(editor, ZpString("PluginParametersContainer"));
        if (container == nullptr)
            return;
        ZpRWLockGuard tree(editor->GetTreeLock(), ZpERWLock::kWrite);
        (new ZpLayoutBottom(container))->AddControl(new ZpModulatorButtonRow(container, *this));
        int32_t width = 0;
        int32_t height = 0;
        editor->GetMinimalSize(width, height);
        editor->SetSize(std::max(width, mEditorWidth), std::max(height, mEditorHeight));
    });
    return true;
}

void ZpModulatorShellPlugin::GenerateExtraRandomSettings(double amount)
{
    if (std::abs(amount - 1.0) >= 1e-50)
        return;
    for (ZpLFO& lfo : mLFOs)
        RandomizeModulator(lfo);
}

void ZpModulatorShellPlugin::RandomizeModulator(ZpLFO& lfo)
{
    const bool on = (NextRandomBits() & 1) != 0;
    lfo.Enabled.mBoolean.mValue = on ? 1 : 0;
    lfo.mEnabledSwitch = on;
    if (!on)
        return;
    {
        ZpLockGuard shapeLock(lfo.shape.GetLock(), -1);
        lfo.shape.value = 15.0 * NextRandomUnit();
        lfo.shape.EnvelopeDepth = NextRandomUnit();
        lfo.shape.StepDepth = std::pow(NextRandomUnit(), 20.0);
    }
    lfo.shape.Update();
    const double r = NextRandomUnit();
    lfo.Frequency.mReal.mValue = 0.001 + 0.999 * r * r;

    const ZpLFO::ListChange change(lfo);
    lfo.mTargets.resize(1);
    ZpLFOParameter& first = lfo.GetTarget(0);
    const AdapterUse use(*this);
    const int32_t adapters = GetAdapterCount();
    for (int32_t attempt = 0; attempt < 10 && adapters > 0; attempt++)
    {
        AutomationAdapter* adapter =
            GetAdapter(static_cast<int32_t>(NextRandomBits() % static_cast<uint32_t>(adapters)));
        if (adapter == nullptr || !adapter->CanRandomize() || adapter->mParameterCount < 1)
            continue;
        const int32_t index = adapter->mFirstIndex +
                              static_cast<int32_t>(NextRandomBits() % static_cast<uint32_t>(adapter->mParameterCount));
        first.mIndex = index;
        first.mKey = GetParameterID(index);
        const double value = NextRandomUnit();
        first.Value.mReal.mValue = value;
        first.ValueBackup = value;
        first.Range.mReal.mValue = NextRandomUnit();
        lfo.sync.SetEnabled((NextRandomBits() & 1) != 0);
        lfo.sync.Randomize();
        return;
    }
    lfo.Enabled.mBoolean.mValue = 0;
    lfo.mEnabledSwitch = false;
}

