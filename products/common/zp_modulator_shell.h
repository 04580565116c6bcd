#pragma once
// The shell configuration with modulators: the maker's plug-in with two modulators that run before
// the product in every sub-block (of at most "MaxLFOBlockSize" samples while one runs), are exposed
// to the host after the product's parameters, hear the MIDI notes, are stored as "LFOs" and take
// part in the random settings; the host's time is always read, in-place blocks keep a copy of their
// input, and the editor shows the Random button (a complete randomisation includes the modulators).

#include "plugin/framework/zp_maker_plugin.h"
#include "products/common/zp_modulator.h"

#include <memory>

class ZpLFOEditor;
class ZpModulatorButtonRow;

class ZpModulatorShellPlugin : public ZpZephaneAudioEffectPlugin
{
public:
    static constexpr int32_t kModulators = 2;

    ZpModulatorShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
    ~ZpModulatorShellPlugin() override;

    ZpLFO& GetModulator(int32_t index) { return mLFOs[index & 1]; }

    void InitProcessing() override;
    // The product's and the modulators' free-running parts at the host's position.
    void TransportRestarted(double samplePosition, bool started) override;
    void BeforeProcessing(float** inputs, float** outputs, int32_t count, bool replacing) override;
    // Through the hooks above.
    void ProcessPlainBlock(float** inputs, float** outputs, int32_t count) override
    {
        ZpAudioPlugin::ProcessPlainBlock(inputs, outputs, count);
    }
    // The running modulators write their targets for this sub-block, then the product runs.
    void Process(float** inputs, float** outputs, int32_t count) override;
    void ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on) override;
    // Learning modulators hear every change the host hears.
    void SendAutomation(int32_t index, double value) override;
    // The maker's editor with the modulator buttons in the row "LFOs" above the multi-parameters.
    bool CreateEditor() override;

    // The editor's modulator buttons while they exist, and the open modulators window.
    ZpModulatorButtonRow* GetModulatorButtons() const { return mButtons; }
    void SetModulatorButtons(ZpModulatorButtonRow* buttons) { mButtons = buttons; }
    ZpLFOEditor* GetOpenModulatorWindow() const { return mOpenWindow; }
    void SetOpenModulatorWindow(ZpLFOEditor* window) { mOpenWindow = window; }

protected:
    void CreateExtraParameterAdapters() override;
    void StoreExtraSettings(bool store, ZpXmlItem* item) override;
    // With amount 1: each modulator is switched on or off at random and an enabled one gets a new
    // shape, rate and first target (a random parameter that may be randomised, range and tempo
    // synchronisation); the other targets go.
    void GenerateExtraRandomSettings(double amount) override;

private:
    void RandomizeModulator(ZpLFO& lfo);
    // The modulators' rate: the processing rate.
    double ModulatorRate() const;

    ZpLFO mLFOs[kModulators] = {ZpLFO(this), ZpLFO(this)};
    ZpModulatorButtonRow* mButtons = nullptr;
    ZpLFOEditor* mOpenWindow = nullptr;
};
