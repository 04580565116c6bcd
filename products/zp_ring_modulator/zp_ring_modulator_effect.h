#pragma once
// The ring modulator product: two oscillators (switch, depth, frequency, channel phase offset and a
// drawn shape each) that multiply the input one after the other or, with "Modulate oscillators",
// as their sum in a single stage.

#include "products/common/zp_lfo_effect.h"

// The records of the ring modulator's table.
struct ZpRingModulatorRecords
{
    enum Record
    {
        kModulate,
        kSection0,
        kEnable0,
        kDepth0,
        kFrequency0,
        kPhase0,
        kSection1,
        kEnable1,
        kDepth1,
        kFrequency1,
        kPhase1,
        kRecordCount
    };
};

class ZpRingModulatorAudioEffectPlugin : public ZpLfoEffect<ZpRingModulatorRecords>
{
public:
    static constexpr int32_t kOscillators = 2;
    // The record of oscillator k (0 or 1) for the first oscillator's index.
    static constexpr int32_t RecordOf(int32_t k, Record first) { return first + k * (kSection1 - kSection0); }

    ZpRingModulatorAudioEffectPlugin();

    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The oscillators at their phases for the host's position.
    void RestartTransport(double samplePosition) override;
    void StoreAdditional(const StoreContext& context) override;
    // The two oscillators' shape editors, one below the other in the product panel.
    void CreateEditor(void* panel) override;

    ZpSignalGenerator& GetGenerator(int32_t k) { return mGenerators[k]; }
    double GetPhase(int32_t k) const { return mPhase[k]; }

private:
    // One oscillator over the block: sample = x (1 - d) + x d g, with x = sample + 1e-15.
    void ModulateSeparately(int32_t k, float** outputs, int32_t channels, int32_t count);
    // Both oscillators' sum modulates once, with the mean of the two depth ramps.
    void ModulateCombined(float** outputs, int32_t channels, int32_t count);

    ZpSignalGenerator mGenerators[kOscillators];
    double mPhase[kOscillators] = {};
    double mIncrement[kOscillators] = {};
};

// The product's interface function.
extern "C" intptr_t ZpRingModulatorAudioEffectPluginInterface(void* effect, int32_t code,
                                                              ZpPluginArguments* arguments);
