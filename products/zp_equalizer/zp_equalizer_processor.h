#pragma once
// The equalizer's band processor: six parametric bands turned into a cascade of IIR sections, up to
// eight channels filtered through it, then the output gain and an optional soft saturation. In the
// auto-listen mode only the band that the user holds is built, as what it adds to the signal.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_string.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "gui/graphs/zp_pull_point_graph.h"
#include "plugin/framework/zp_audio_plugin.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class ZpXmlItem;
struct ZpEffectParameter;

// Band filter types (the section designer's types of the same numbers).
enum ZpEqualizerBandType : int32_t
{
    kZpEqPeak = 0,
    kZpEqLowShelf = 1,
    kZpEqHighShelf = 2,
    kZpEqLowPass = 3,
    kZpEqHighPass = 4,
    kZpEqLowPass6 = 5,
    kZpEqHighPass6 = 6,
    kZpEqBandPass = 7,
    kZpEqNotch = 8,
    kZpEqTypeCount = 9,
};

// Band ranges and the Q mapping (normalised v 0..1 to Q 20..0.05).
struct ZpEqualizerRanges
{
    static constexpr double kMinX = 1.3010299956639813; // log10(20)
    static constexpr double kMaxX = 4.301029995663981;  // log10(20000)
    static constexpr double kMinGain = -24.0;
    static constexpr double kMaxGain = 24.0;
    static constexpr double kDefaultQ = 0.8746168546108518; // Q = 1/sqrt(2)
    static constexpr int32_t kMaxOrder = 10;                // 11 sections per band at most
    static constexpr int32_t kHarmonics = 10;
    static constexpr double kMinSemitones = 1.0;
    static constexpr double kMaxSemitones = 48.0;
    // Designs stay below this fraction of the rate: nothing at or above Nyquist.
    static constexpr double kMaxDesignRatio = 0.49;

    static double QFromValue(double v);
    // The normalised value of a Q (limited to 0..1; Q held within 0.05..20 first).
    static double ValueFromQ(double q);
};

// The identifier of a type ("Peak" .. "Notch"; XML and image names) and the type of an identifier
// (whole-string match; any other text gives 0).
ZpString ZpEqualizerTypeIdentifier(int32_t type);
int32_t ZpEqualizerTypeFromIdentifier(const ZpString& identifier);
// Display text of a type with its section count: the name, and for the pass types the slope,
// "LowPass (24 dB/oct)" with a blank as separator.
ZpString ZpFormatFilterTypeName(int32_t type, int32_t sections, const ZpString& separator);

template <int tBands, int tReserved1, int tReserved2>
class ZpEqualizerProcessor : public ZpEventTarget
{
public:
    static constexpr int32_t kBands = tBands;
    static constexpr int32_t kSectionsPerBand = ZpEqualizerRanges::kMaxOrder + 1;
    static constexpr int32_t kMaxSections = kBands * kSectionsPerBand;

    // One band, a point of the band graph: x is log10 Hz, y the gain in dB, enabled whether it
    // filters. The point's width is the graph's copy of q while the graph edits the band.
    struct BandPoint : ZpPullPoint
    {
        BandPoint();
        double q;         // normalised Q, 0..1
        int32_t type;     // 0..8
        int32_t order;    // sections - 1 of the pass types
        double harmonicsDepth;     // -1..1
        int32_t harmonicsMaxCount; // 0..10
        double harmonicsSemitones; // 1..48
        uint8_t harmonicEnabled[ZpEqualizerRanges::kHarmonics];

        // Stores into or reads from a "point" element. Reading leaves missing fields unchanged
        // where the format says so; HoldInRange follows every read.
        void Store(ZpXmlItem& item) const;
        void Read(ZpXmlItem& item);
        // Every field within its range; non-numbers take the defaults.
        void HoldInRange();
    };

    // The 42 band values as automatable parameters: value i is kind i mod 7 of band i / 7 (enable,
    // frequency, gain, Q, type, harmonics depth, harmonics semitones), each normalised to 0..1.
    class AutomationAdapterType : public ZpAudioPlugin::AutomationAdapter
    {
    public:
        static constexpr int32_t kKinds = 7;
        explicit AutomationAdapterType(ZpEqualizerProcessor* processor);

        void SetValue(int32_t index, double value, bool silent) override;
        double GetValue(int32_t index) override;
        ZpString GetName(int32_t index) override;
        ZpString GetSection(int32_t index) override;
        ZpString GetID(int32_t index) override;
        ZpString GetValueName(int32_t index) override;
        ZpString GetValueNameFrom01(int32_t index, double x) override;
        double ParseValueName(int32_t index, const ZpString& text) override;

        // The band's values that moved since last sent go to the host (when connected).
        void SendBandAutomation(int32_t band);
        // The cache takes the current values without sending.
        void RefreshCache();
        // The framework's deferred refresh after host edits (GUI thread): the band views follow.
        void UpdateEditor() override;

    private:
        // The normalised value of a band field, and the field from one.
        BandPoint BandCopy(int32_t index) const;
        static double ValueOf(const BandPoint& band, int32_t kind);
        static void Apply(BandPoint& band, int32_t kind, double v);
        static ZpString TextOf(const BandPoint& band, int32_t kind);
        ZpEqualizerProcessor* mProcessor;
        double mCache[kBands * kKinds] = {};
    };

    ZpEqualizerProcessor();
    ~ZpEqualizerProcessor() override = default;
    AutomationAdapterType& GetAutomation() { return mAutomation; }

    // Six bands with their defaults (force: even when there are six already).
    void ResetBands(bool force);
    // Every band moved by a random offset of the given amount (0..1); at 0.5 or more also the type
    // and the enabled flag.
    void RandomizeBands(double amount);
    // Rebuilds the sections from the bands, under the processing lock.
    virtual void UpdateFilters();
    // The rate and the Dry/wet factor (0..1) that the designs use; the automation cache takes the
    // band values; then the sections are rebuilt.
    void SetProcessingState(double sampleRate, float dryWet);
    // Appends the sections of one band to sections[count..]; count is updated.
    void SetupBand(const BandPoint& band, ZpBiquadFilter* sections, int32_t& count, double dryWet) const;

    // Stores the bands as "point" elements of item, or reads them (missing ones leave their band
    // unchanged, surplus ones are ignored). A failed read leaves every band as it was.
    void StoreBands(ZpXmlItem& item) const;
    void ReadBands(ZpXmlItem& item);

    // Auto listen: while a band is held (index 0..5) only that band sounds. Setting the held band
    // or the switch rebuilds the filters when that changes what is heard.
    void SetAutoListen(bool on);
    bool GetAutoListen() const { return mAutoListen.load(); }
    void SetListenedBand(int32_t index);
    int32_t GetListenedBand() const { return mListenedBand.load(); }

    std::vector<BandPoint>& GetBands() { return mBands; }
    const std::vector<BandPoint>& GetBands() const { return mBands; }
    int32_t GetActiveSectionCount() const { return mActiveSections; }
    const ZpBiquadFilter* GetSections() const { return mSections.data(); }
    double GetSampleRate() const { return mSampleRate; }
    float GetDryWet() const { return mDryWet; }
    // Set again by every Update, on the audio thread too, while host calls read it.
    void SetLock(ZpSynchronizer* lock) { mLock.store(lock, std::memory_order_relaxed); }
    ZpSynchronizer* GetLock() const { return mLock.load(std::memory_order_relaxed); }

    // GUI thread: fired after the bands changed (an edit in a band view, host automation, a reset
    // or a load), so that every band view of the editor shows them again.
    ZpEvent<ZpOnNotifyParams>& GetBandsChangedEvent() { return mBandsChanged; }
    void BandsChanged() { mBandsChanged.Fire(ZpOnNotifyParams{nullptr, this}); }
    // Any thread, lock-free: the band views follow at the framework's next editor refresh.
    void RequestBandsRefresh()
    {
        if (mAutomation.mPlugin != nullptr)
            mAutomation.mPlugin->NeedUpdateEditor(&mAutomation);
    }

    // Runs the cascade of one channel: state holds 4 doubles per section slot.
    void ProcessChannel(double* state, const float* input, float* output, int32_t count) const;
    // Two channels through the same cascade at once, each with its own state: what ProcessChannel
    // gives each. The channels' buffers are distinct (each channel's input may be its output).
    void ProcessStereo(double* stateLeft, double* stateRight, const float* inputLeft, const float* inputRight,
                       float* outputLeft, float* outputRight, int32_t count) const;

protected:
    std::vector<BandPoint> mBands;
    std::atomic<bool> mAutoListen{false};
    std::atomic<int32_t> mListenedBand{-1};
    std::array<ZpBiquadFilter, kMaxSections> mSections;
    // c0..c4 of the active sections in order, for the cascade.
    std::array<double, kMaxSections * 5> mCoefficients{};
    int32_t mActiveSections = 0;
    double mSampleRate = 44100.0;
    float mDryWet = 1.0f;
    std::atomic<ZpSynchronizer*> mLock{nullptr};
    AutomationAdapterType mAutomation{this};
    ZpEvent<ZpOnNotifyParams> mBandsChanged;
};

using ZpEqualizerBands = ZpEqualizerProcessor<6, 0, 0>;

// The processor bound to its plug-in: per-channel histories, the output gain and the saturation.
template <class tOwner, int tBands, int tReserved1, int tReserved2>
class ZpEqualizerProcessorPlugin : public ZpEqualizerProcessor<tBands, tReserved1, tReserved2>
{
    using Base = ZpEqualizerProcessor<tBands, tReserved1, tReserved2>;

public:
    static constexpr int32_t kChannels = 8;
    static constexpr int32_t kSlots = Base::kMaxSections + 1;

    explicit ZpEqualizerProcessorPlugin(tOwner* owner);

    // Tells the host that processing changed (code 1), then rebuilds.
    void UpdateFilters() override;
    // Reads the rate and Dry/wet of the owner (the ramp target while it moves) and rebuilds.
    void Update();
    // inputs and outputs: channel pointers; outputs may be the inputs.
    void Process(float** inputs, float** outputs, int32_t count, int32_t channels);
    // Clears one channel's history (all channels for -1).
    void ResetChannel(int32_t channel);
    // The soft saturation of one sample at amount c (0..1): the sine curve plus its even term, both
    // of the input held within -1..1, so over-range samples saturate to +-1.
    static float Saturate(float y, double c);
    // Host code 3 with a value.
    void ValueNotification(intptr_t value);

    // Indices of the stages' records in the owner's table (-1 switches a stage off).
    int32_t mGainIndex = 1;
    int32_t mDryWetIndex = 0;
    int32_t mSaturationIndex = 2;

private:
    tOwner* mOwner;
    double mHistory[kChannels][kSlots * 4] = {};
    // Sections that ran last block: slots above it start from silence when they come into use.
    int32_t mSectionsInUse[kChannels] = {};
};
