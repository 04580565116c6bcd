#pragma once
// The automatic pitch corrector: the pitch of the first channel (or of the mid signal) is detected
// frame by frame, pulled towards the nearest note the scale allows at an adjustable speed and
// depth, and every channel is shifted by that correction with its own fixed detune (Detune and
// Width), optionally keeping or moving the spectral envelope, then mixed with the dry signal. The
// scale is twelve pitch-class flags, stored in the state and automatable as twelve on/off values.

#include "core/zp_event.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_modulator.h"
#include "products/common/zp_pitch_detector.h"
#include "products/zp_auto_pitch/zp_audio_fft_processor.h"

#include <cstdint>
#include <memory>

class ZpCaptionButton;
class ZpPiano;
class ZpStatic;
struct ZpOnClickParams;
struct ZpOnNotifyParams;

class ZpAutoPitchAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kAutoTuneSection,
        kDepth,
        kSpeed,
        kDetune,
        kEffectsSection,
        kDryWet,
        kWidth,
        kKeepFormants,
        kFormantShift,
        kRecordCount
    };
    static constexpr int32_t kChannels = 8;
    static constexpr int32_t kBins = ZpPitchFFTBase<4096>::kBins;
    static constexpr int32_t kMaxFrameSize = 4096;
    // Mid and side buffers; longer blocks are processed in pieces.
    static constexpr int32_t kWorkBlock = ZpAudioPlugin::kMaxBlock;

    // A channel's synthesis phases of the previous frame and whether the channel went silent.
    struct PhaseMemory
    {
        double mPhase[kBins] = {};
        bool mSilent = false;
    };

    // One channel's pitch shifter: frame analysis (true frequencies, peaks and their regions, the
    // spectral envelope), the dry part cleared, and every peak region moved to its new frequency with
    // phase-vocoder phase propagation. The channel that detects pitch drives the note corrector.
    class FFTProcessor : public ZpAudioFFTProcessor, public ZpPitchFFTBase<4096>
    {
    public:
        FFTProcessor();

        void Reset() override;
        void ProcessSpectrum(int32_t frameSize, float* spectrum) override;
        // Rate for the bin width and the detection range; the frame size is applied.
        virtual void SetSampleRate(double rate);

        void SetOwner(ZpAutoPitchAudioEffectPlugin* owner, int32_t channel, bool detectsPitch);
        double GetDetectedFrequency() const { return mDetectedFrequency; }
        double GetDetectedNote() const { return mDetectedNote; }
        double GetSampleRate() const { return mSampleRate; }
        // The envelope of the last frame analysed with formant processing.
        const float* GetEnvelope() const { return mEnvelope; }
        int32_t GetPeakCount() const { return mPeakCount; }
        const int32_t* GetPeaks() const { return mPeaks; }
        // Region i runs from boundary i to boundary i + 1 (exclusive).
        const int32_t* GetBoundaries() const { return mBoundaries; }

        double mPitchFactor = 1.0; // this channel's fixed detune as a frequency ratio

    protected:
        void AnalyseSpectrum(int32_t frameSize, const float* spectrum);
        void PrepareSpectrum(int32_t frameSize, float* spectrum);
        void ShiftSpectrum(int32_t frameSize, float* spectrum);
        void ComputeEnvelope(int32_t bins);

    private:
        ZpAutoPitchAudioEffectPlugin* mOwner = nullptr;
        int32_t mChannel = 0;
        bool mDetectsPitch = false;
        double mSampleRate = 44100.0;
        double mDetectedFrequency = -1.0;
        double mDetectedNote = -1.0;
        double mKeepFormants = 0.0;
        double mFormantRatio = 1.0;
        float mEnvelope[kBins] = {};
        float mStrongest = 0.0f;
        int32_t mPeakCount = 0;
        int32_t mPeaks[kBins] = {};
        uint8_t mPeakFlags[kBins] = {}; // 1 at a peak's bin
        int32_t mBoundaries[kBins + 1] = {};
        double mBest[kBins] = {};
        double mCosine[kBins] = {};
        double mSine[kBins] = {};
        double mPhaseCopy[kBins] = {};
        // Per region of the frame: its peak's destination bin, the phase memory there and the phase.
        int32_t mRegionDestination[kBins] = {};
        double mRegionSource[kBins] = {};
        double mRegionPhase[kBins] = {};
    };

    // The twelve pitch classes as on/off parameters of the section "Scale".
    class AutomationAdapterType : public ZpAudioPlugin::AutomationAdapter
    {
    public:
        explicit AutomationAdapterType(ZpAutoPitchAudioEffectPlugin* owner);

        void SetValue(int32_t index, double value, bool silent) override;
        double GetValue(int32_t index) override;
        ZpString GetName(int32_t index) override;
        ZpString GetValueName(int32_t index) override;
        ZpString GetValueNameFrom01(int32_t index, double x) override;
        double ParseValueName(int32_t index, const ZpString& text) override;

    private:
        ZpAutoPitchAudioEffectPlugin* mOwner;
    };

    ZpAutoPitchAudioEffectPlugin();
    ~ZpAutoPitchAudioEffectPlugin() override;

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    // The frames start afresh at the transport's start: cleared buffers and phases, the corrector
    // without a note.
    void RestartTransport(double samplePosition) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    bool StoreParameters(ZpXmlItem* item) override;
    bool LoadParameters(ZpXmlItem* item) override;
    int32_t GetLatency() override;
    int32_t GetTailSize() override { return 4096; }
    int32_t IsOutputSilent() override { return 0; }
    // The "Scale" panel (piano, "Reset", root buttons, scale type) and the tuning indicator.
    void CreateEditor(void* panel) override;
    // Without a readable "Style.cfg": the silver style with standard sliders in this product's colours.
    bool GetDefaultStyleConfiguration(ZpXmlItem& configuration) override;
    void EditorClosed(void* panel) override;
    // The editor timer: the tuning indicator follows the display values.
    void ProcessUpdate() override;
    // Dry/wet is typed in percent, like the wet value it shows first.

    // The scale flags that differ from the ones last reported go to the host; then Update.
    void SynchronizeScale();
    // The current scale type at a root note (0 = C .. 11 = B).
    void ApplyScale(int32_t root);
    // All twelve pitch classes, then fresh phases.
    void ResetScale();
    // Every channel starts its phases again.
    void ResetPhases();

    // The tuning indicator's styled text for a target note (none below 0) and the detected and
    // output notes: the note name and both deviations in cents, each held to -50 .. 50.
    static ZpString IndicatorMarkup(int32_t target, double detected, double output);
    // The indicator shows the display values (nothing while no editor is open).
    void UpdateIndicator();
    ZpPiano* GetPiano() const { return mPiano; }
    ZpStatic* GetIndicator() const { return mIndicator; }
    // The markup the indicator shows last.
    const ZpString& GetIndicatorText() const { return mIndicatorText; }

    // Frame size for a rate: 1024 samples at 44.1 kHz scaled, the nearer power of two, at most 4096.
    static int32_t FrameSizeForRate(int32_t rate);
    // "C", "C#" .. "B" for pitch class (any integer, taken mod 12).
    static const char* PitchClassName(int32_t pitchClass);
    // Flag k of scale type at root: the scale table of C read from (k - root) mod 12.
    static bool ScaleFlag(int32_t type, int32_t root, int32_t pitchClass);

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    FFTProcessor& GetProcessor(int32_t channel) { return *mProcessors[channel]; }
    PhaseMemory& GetPhaseMemory(int32_t channel) { return mPhaseMemory[channel]; }
    ZpPitchAutoTune& GetCorrector() { return mCorrector; }
    AutomationAdapterType& GetScaleAdapter() { return mScaleAdapter; }
    // Host calls read the flags on their own thread while a write of another may run.
    bool GetScaleFlag(int32_t pitchClass) const { return ZpRelaxedLoad(&mCorrector.allowed[pitchClass % 12]); }
    void SetScaleFlag(int32_t pitchClass, bool on)
    {
        std::atomic_ref<bool>(mCorrector.allowed[pitchClass % 12]).store(on, std::memory_order_relaxed);
    }
    int32_t GetChannelCount() const { return mChannelCount; }
    int32_t GetSampleRate() const { return mSampleRate; }
    double GetDryGain() const { return mDryGain; }
    double GetWetGain() const { return mWetGain; }
    double GetCorrectionRatio() const { return mCorrectionRatio; }
    bool HasCorrection() const { return mHasCorrection; }

    // Display values (under the processing lock).
    double mDisplayDetectedNote = 48.0;
    double mDisplayOutputNote = 48.0;
    int32_t mDisplayTargetNote = 48;
    int32_t mScaleType = 0;
    int32_t mScaleNote = 0;

private:
    friend class FFTProcessor;
    // The note corrector takes a frame's note (hop samples after the previous one).
    void CorrectNote(double note, int32_t hop);
    void RedrawPiano();
    void OnPianoChange(const ZpOnNotifyParams& params);
    void OnRootClick(const ZpOnClickParams& params);
    void OnResetClick(const ZpOnItemParams<ZpCaptionButton*>& params);
    // The dry signal: the channel's input one frame (the latency) later, through its line.
    void DelayDry(int32_t channel, const float* in, float* dry, int32_t count);
    // The frame's wet output and the dry signal by the Dry/wet ramp from mix, step per sample.
    static void MixDry(float* out, const float* dry, int32_t count, double mix, double step);
    void ClearDry();

    int32_t mChannelCount = 0;
    int32_t mSampleRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpEffectSpecialParameter mSpecial[1];
    AutomationAdapterType mScaleAdapter{this};
    double mDryGain = 0.0;
    double mWetGain = 1.0;
    std::unique_ptr<FFTProcessor> mProcessors[kChannels];
    PhaseMemory mPhaseMemory[kChannels];
    float mMid[kWorkBlock] = {};
    float mSide[kWorkBlock] = {};
    float mDry[2][kWorkBlock] = {};
    float mDryLines[kChannels][ZpAudioFFTProcessor::kMaxFrame] = {};
    int32_t mDryAt[kChannels] = {};
    ZpPitchAutoTune mCorrector;
    bool mReported[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
    double mCorrectionRatio = 1.0;
    bool mHasCorrection = false; // a pitch was detected: the ratio is valid
    // The open editor's controls (under the processing lock), null while none is open.
    ZpPiano* mPiano = nullptr;
    ZpStatic* mIndicator = nullptr;
    ZpString mIndicatorText;
};

// The product's interface function.
extern "C" intptr_t ZpAutoPitchAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
