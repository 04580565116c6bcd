#pragma once
// A small product that proves the framework: gain (dB, ramped), pan, an enumeration, a boolean and
// an integer parameter, a text and a switched section, a signal generator and an ADSR envelope
// (stored as its own elements), a MIDI listener whose notes and pitch bend change the level, and
// a reported latency of kLatency samples (a pure delay).

#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <functional>
#include <memory>
#include <vector>

class ZpTestProduct : public ZpAudioEffectPlugin
{
public:
    static constexpr int32_t kLatency = 32;
    enum Record
    {
        kGain,
        kPan,
        kShape,
        kInvert,
        kSteps,
        kLabel,
        kSection,
        kRecordCount
    };

    ZpTestProduct();
    ~ZpTestProduct() override;

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    int32_t GetLatency() override { return kLatency; }
    int32_t GetTailSize() override { return kLatency; }
    void StoreAdditional(const StoreContext& context) override;
    // The panels the editor handed over and took back, for the editor's tests.
    void CreateEditor(void* panel) override { sEditorPanel = reinterpret_cast<uintptr_t>(panel); }
    void EditorClosed(void* panel) override { sClosedPanel = reinterpret_cast<uintptr_t>(panel); }
    static inline uintptr_t sEditorPanel = 0;
    static inline uintptr_t sClosedPanel = 0;
    // What PrepareEdit gives for a record and value, for the framework's tests (none when empty).
    std::function<std::unique_ptr<ZpObject>(int32_t, double)> mOnPrepareEdit;
    std::unique_ptr<ZpObject> PrepareEdit(int32_t index, double value) override
    {
        return mOnPrepareEdit ? mOnPrepareEdit(index, value) : nullptr;
    }

    // The MIDI side: a held note scales the level by its velocity; pitch bend adds up to 6 dB.
    class Listener : public ZpMIDIProcessorBase
    {
    public:
        void ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on) override;
        void ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend) override;
        double mVelocity = 1.0;
        int32_t mHeld = 0;
        double mBend = 0.0;
    } mListener;

    ZpEffectParameter mRecords[kRecordCount];
    uint8_t mSectionOn = 1;
    ZpSignalGenerator mGenerator;
    ZpADSR mADSR;
    void* mGeneratorEditor = nullptr;
    void* mADSREditor = nullptr;
    ZpEffectSpecialParameter mSpecial[2];
    int32_t mChannels = 0;
    int32_t mRate = 0;
    double mLastTempo = 0.0;
    static int sLive;

private:
    std::vector<float> mDelay[2];
    int32_t mPosition = 0;
};

// The product's interface function.
extern "C" intptr_t ZpTestProductAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
