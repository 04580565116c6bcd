#pragma once
// The compressor product: an RMS/peak detector with attack and release on the (optionally band
// filtered) input, a static gain law with threshold and ratio in three knee forms or a drawn shape,
// input and output gain, make-up gain to 0 dB and channel linking; output-level and gain-reduction
// values for the editor's meters.

#include "dsp/kernels/zp_biquad_filter.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <cmath>
#include <cstdint>

// The static law of the compressor: levels and gains as functions of the detector envelope (an
// amplitude). Plain numbers; the effect rebuilds it in Update.
struct ZpCompressorLaw
{
    enum Form : int32_t
    {
        kHard,
        kLinearKnee,
        kSoftKnee,
        kCustom
    };

    // Threshold value (0.01..1, the square root of the amplitude threshold), ratio (1..20), knee
    // form and size (0..1), maximize; gi and go are the input and output gain factors.
    void Setup(double threshold, double ratio, int32_t knee, double kneeSize, bool maximize, bool custom, double gi,
               double go);

    // Output amplitude of the law at the amplitude x, make-up included, without gi and go (the
    // custom form needs its curve: see ZpCompressorAudioEffectPlugin::LevelAt).
    double Level(double x) const;
    // Factor applied to the input sample for the envelope x (gi, go and make-up included); not for
    // the custom form.
    double Gain(double x) const;
    // Custom form: R2 s(sqrt(x))^2 / x with s the curve (evaluated at increasing or rewound x).
    double CustomGain(double x, ZpEnvelopeComputer& curve) const;

    int32_t form = kHard;
    double T = 0.25;     // amplitude threshold
    double F = 1.0;      // level of a full-scale input before make-up
    double J = 1.0;      // slope above the threshold
    double N = 0.0;      // offset above the threshold
    double mk = 1.0;     // make-up factor
    double gi = 1.0;     // input gain factor
    double gigo = 1.0;   // gi x go
    double R2 = 1.0;     // gi x go x mk
    double tLow = 0.25;  // knee ends
    double tHigh = 0.25;
    double inverseWidth = 0.0;
    double lLow = 0.25; // hard levels at the knee ends
    double lHigh = 0.25;
    double cx = 0.0; // soft knee: circle centre and squared radius
    double cy = 0.0;
    double r2 = 0.0;
};

class ZpCompressorEditor;

class ZpCompressorAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kGain,
        kOutputGain,
        kAttack,
        kRelease,
        kRMSLength,
        kThreshold,
        kRatio,
        kKneeMode,
        kKneeSize,
        kLinkChannels,
        kMaximize,
        kCustomShape,
        kRecordCount
    };
    enum KneeMode
    {
        kHard,
        kLinear,
        kSoft
    };
    static constexpr int32_t kMaxChannels = 8;
    // Side-chain filter blocks: longer blocks are filtered and compressed in pieces of this size.
    static constexpr int32_t kChunk = 256;

    // The side-chain settings (stored in the state, not host parameters).
    struct SideChain
    {
        bool enabled = false;
        double minFrequency = 20.0;    // high pass above 20 Hz
        double maxFrequency = 20000.0; // low pass below 20 kHz
        bool play = false;             // the filtered detector signal replaces the output
    };

    ZpCompressorAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ParameterChanged(int32_t index) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void ProcessUpdate() override;
    void SkipSamples(int32_t count) override;
    // The editor content (under the plug-in lock while it registers) and its end.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;
    // Reads the custom shape before the records: a shape that cannot be read changes nothing.
    bool LoadParameters(ZpXmlItem* item) override;
    void StoreAdditional(const StoreContext& context) override;

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    const ZpCompressorLaw& GetLaw() const { return mLaw; }
    bool IsSimpleGain() const { return mSimpleGain; }
    // The level function the curve graph draws: the law's output amplitude for the amplitude x.
    double LevelAt(double x);
    // The envelope of a channel's detector (channel 0 is the linked one).
    double GetEnvelope(int32_t channel) const { return mDetectors[channel & 7].e; }
    int32_t GetDetectorCount() const { return mChannels < kMaxChannels ? mChannels : kMaxChannels; }
    bool IsLowPassActive() const { return mLowPassOn; }
    bool IsHighPassActive() const { return mHighPassOn; }
    const ZpBiquadFilterFloat& GetLowPass() const { return mLowPass; }
    const ZpBiquadFilterFloat& GetHighPass() const { return mHighPass; }

    SideChain GetSideChain() const { return mSideChain; }
    // An edit of the side chain: tells the host (code 1) and runs Update.
    void SetSideChain(const SideChain& sideChain);
    // The custom shape; after changing it (under the plug-in lock) call CustomShapeChanged.
    ZpEnvelope& GetCustomShape() { return mShape; }
    void CustomShapeChanged();
    // Empties the shape and sets the default: 0 at the start, 1 at the end, one point at (0.5, 0.5).
    void ResetCustomShape();

    // While set (an editor shows the meters), blocks feed the output-level followers and publish
    // the meter values, and the custom shape follows the law while it is off: at once, and after
    // every Update at the next ProcessUpdate (GUI thread), which publishes the meter values too.
    void SetMetering(bool on);
    bool IsMetering() const { return mMetering; }
    // Meter values: gain reduction (2.0 in simple-gain mode, 1.000000001 for none), fast and slow
    // output levels (square-root scale, 0 below -60 dBFS).
    double GetGainReductionValue() const { return mGainReductionValue; }
    double GetFastLevelValue() const { return mFastLevelValue; }
    double GetSlowLevelValue() const { return mSlowLevelValue; }
    // Raw follower states (peak power).
    double GetFastFollower() const { return mFast.state; }
    double GetSlowFollower() const { return mSlow.state; }

private:
    struct Detector
    {
        double p = 0.0; // mean power
        double e = 0.0; // envelope
    };
    struct Follower
    {
        double state = 0.0;
        double z = 0.0;
        void Setup(double length)
        {
            z = length > 0.0 ? std::exp(-1.0 / length) : 0.0;
        }
    };
    struct Section
    {
        float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    double StageValue(int32_t index) const;
    // The Knee size record is in use only while the knee is not hard; true when the mark changed.
    bool SyncKneeSizeMark();
    void ClearDetectors();
    void ClearSideChainStates();
    void FollowLaw();
    // Detection and gain of one piece (at most kChunk samples when filtered).
    template <int Form>
    void Compress(float** source, float** inputs, float** outputs, int32_t from, int32_t count);
    template <int Form>
    double GainOf(double e);
    void FeedFollowers(float** outputs, int32_t count);
    void PublishMeters();
    double GainReduction();

    int32_t mChannels = 2;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpCompressorLaw mLaw;
    bool mSimpleGain = false;
    int32_t mLastKneeMode = -1;
    double mAttack = 0.0;
    double mRelease = 0.0;
    double mRMS = 0.0;
    Detector mDetectors[kMaxChannels];

    SideChain mSideChain;
    ZpBiquadFilterFloat mLowPass;
    ZpBiquadFilterFloat mHighPass;
    bool mLowPassOn = false;
    bool mHighPassOn = false;
    Section mLowStates[kMaxChannels];
    Section mHighStates[kMaxChannels];
    float mScratch[kMaxChannels][kChunk] = {};

    Follower mFast;
    Follower mSlow;
    bool mMetering = false;
    bool mFollowLaw = false;
    double mGainReductionValue = 1.0;
    double mFastLevelValue = 0.0;
    double mSlowLevelValue = 0.0;

    ZpEnvelope mShape{0.0, 1.0, 0.0, 1.0};
    ZpEnvelopeComputer mShapeComputer;
    ZpEnvelope mLoadedShape{0.0, 1.0, 0.0, 1.0};
    bool mShapeLoaded = false;
    // The editor's graph editor between CreateEditor and EditorClosed.
    ZpCompressorEditor* mEditor = nullptr;
};

// The product's interface function.
extern "C" intptr_t ZpCompressorAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
