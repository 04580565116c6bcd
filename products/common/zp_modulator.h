#pragma once
// The modulators of the shell configuration with modulators: a modulator computes one control value
// per (sub-)block from one of five sources (LFO shape, level follower, ADSR envelope, smoothed random
// curve, detected pitch) and writes it, mapped through each target's range, into the plug-in's own
// parameters, so that a product sees modulation as automation. Here: the record of one modulator,
// its targets, the per-block processing, learning, the target-list operations and the storage.

#include "core/zp_lock.h"
#include "core/zp_relaxed_value.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_first_target_text.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_host_sync.h"
#include "products/common/zp_pitch_detector.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZpAudioPlugin;
class ZpXmlItem;
struct ZpHostTimeInfo;

enum ZpLFOMode : int32_t
{
    kZpLFONormal = 0,
    kZpLFOEnvelope = 1, // follower of the input level
    kZpLFOMIDIEnvelope = 2,
    kZpLFORandom = 3,
    kZpLFOPitch = 4,
};
enum ZpLFOFollowerMode : int32_t
{
    kZpFollowerLinear = 0,
    kZpFollowerSquared = 1,
    kZpFollowerLogarithmic = 2,
};
enum ZpLFOEnvelopeMode : int32_t
{
    kZpEnvelopeTriggerMIDI = 0,
    kZpEnvelopeTriggerAudio = 1,
};
// A target's range modes are the multi-parameters' (ZpRangeMode).
using ZpLFORangeMode = ZpRangeMode;


// Display text of a modulator record's value (product units) and the value of a typed text; false
// (value untouched) when the text gives none.
ZpString ZpLFORecordText(const ZpEffectParameter& record, double value);
bool ZpLFOParseRecordText(const ZpEffectParameter& record, const ZpString& text, double* value);

// The pseudo-random value 0 .. 1 of point k of the random source.
double ZpLFORandomAt(int64_t k);

// Pulls a detected pitch towards the nearest allowed note of the scale (note 60 = 440 x 2^(1/4)).
class ZpPitchAutoTune
{
public:
    static constexpr double kReferenceFrequency = 523.2511306011972;

    // Ramp increment and smoothing time from speed, depth and the rate.
    void Update();
    void Feed(double frequency, int32_t count);
    // Nearest allowed note to a fractional note, -1 when none.
    int32_t NearestNote(double note) const;
    void Step(double note, int32_t count);
    double GetFrequency() const;

    double speed = 0.5;
    double depth = 0.5;
    double sampleRate = 44100.0;
    // The scale's pitch classes: the audio thread reads them while an editor's piano toggles them,
    // so every access is relaxed atomic (ZpRelaxedLoad, std::atomic_ref).
    bool allowed[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
    int32_t target = -1;
    double ramp = 0.0;
    double rampIncrement = 0.0;
    double smoothingTime = 0.0;
    double deviation = 0.0;
    double correctedNote = 60.0;
};

// One target of a modulator: a parameter of the plug-in and how the modulation moves it.
class ZpLFOParameter
{
public:
    ZpLFOParameter();
    ZpLFOParameter(const ZpLFOParameter& other);
    ZpLFOParameter& operator=(const ZpLFOParameter& other);
    // Exchanges everything operator= copies with other, allocating nothing.
    void SwapContents(ZpLFOParameter& other) noexcept;

    // The mapping of x (-1 .. 1) into the normalised parameter value 0 .. 1.
    static double MapRange(double x, double value, double maxValue, double range, int32_t mode, bool invert);
    // Storage keys of the target element; loading holds every value in its range.
    void Store(bool store, ZpXmlItem* item);
    // Prepares the transfer shape's computer (not on the audio thread).
    void UpdateShape();
    double GetValue() const { return Value.mReal.mValue; }
    double GetMaxValue() const { return MaxValue.mReal.mValue; }
    double GetRange() const { return Range.mReal.mValue; }

    int32_t mIndex = -1; // the plug-in's parameter index; -1 while the key names no parameter
    ZpString mKey;
    ZpEffectParameter Value;
    ZpEffectParameter MaxValue;
    ZpEffectParameter Range;
    ZpRelaxed<int32_t> mRangeMode{kZpRangeUpAndDown}; // the window's switcher writes it while blocks read it
    // Edited by the modulators window (GUI thread) while blocks read them.
    ZpRelaxed<bool> Invert{false};
    ZpRelaxed<bool> UseFirstRange{false};
    uint8_t mEnabled = 1; // the list's check state; 0 is not moved
    ZpRelaxed<bool> ShapeEnabled{false}; // the window's switch writes it while blocks read it
    ZpEnvelope Shape;
    ZpEnvelopeComputer mShapeComputer;
    double mLearnedMinimum = -1.0;
    double mLearnedMaximum = -1.0;
    bool mPlaceholder = false;
    double ValueBackup = -1.0;
};

class ZpLFO : public ZpFirstTargetOwner
{
public:
    struct MIDIReset
    {
        ZpRelaxed<bool> enabled{false}; // the window's switch writes it while blocks read it
        double minVelocity = 0.0;
        double maxVelocity = 1.0;
        double phase = 0.0;
        int32_t channel = 0; // 0 any, 1 .. 16
    };
    struct Follower
    {
        ZpEffectParameter LFOModulation, Attack, Release;
        ZpRelaxed<bool> Project{false}; // the window's switch writes it while blocks read it
        ZpEffectParameter PhaseShift, IntervalSize, BandPassMin, BandPassMax, BandPassQ;
        ZpBiquadFilter highPass, lowPass;
        double delays[8][2][4] = {}; // channel, section, {x1, x2, y1, y2}
        ZpRelaxed<bool> Maximize{false}; // edited by the window while blocks read it
        int32_t FollowerMode = kZpFollowerLogarithmic;
        ZpEffectParameter LevelMin, LevelMax, Threshold;
        double attackCoefficient = 0.0;
        double releaseCoefficient = 0.0;
        double meanSquare = 0.0;
        double level = 0.0;
    };
    struct Envelope
    {
        ZpEffectParameter LFOModulation;
        ZpADSR adsr;
        ZpRelaxed<bool> Project{false}; // the window's switch writes it while blocks read it
        ZpEffectParameter PhaseShift, IntervalSize;
        int32_t TriggerMode = kZpEnvelopeTriggerMIDI;
        ZpEffectParameter ThresholdOn, ThresholdOff, RMSLength;
        ZpADSRPlayState play;
        int32_t held = 0; // held notes, or the audio gate (0 closed, 1 open)
        double meanSquare = 0.0;
        double smootherTime = 256.0;
    };
    struct Random
    {
        ZpEffectParameter LFOModulation, Speed, Smoothness;
        ZpRelaxed<bool> Project{false}; // the window's switch writes it while blocks read it
        ZpEffectParameter PhaseShift, IntervalSize;
        double clock = 0.0;
    };
    struct Pitch
    {
        ZpEffectParameter LFOModulation, MinFrequency, MaxFrequency, Threshold, Accuracy;
        ZpRelaxed<bool> AutoTuneEnable{false}; // the window's switch writes it while blocks read it
        ZpEffectParameter AutoTuneSpeed, AutoTuneDepth, ShiftOctaves, ShiftSemitones, ShiftCents;
        ZpPitchDetectorFFT detector;
        ZpPitchAutoTune autoTune;
    };

    // The most targets a modulator keeps: loading, learning and adding stop there. No product has a
    // quarter as many parameters, so a list this long names parameters twice; it bounds what a
    // hostile state costs each sub-block (bench/modulation_state_bench.cpp).
    static constexpr int32_t kMaxTargets = 256;

    // A modulator of the plug-in (which may be null in tests of the sources alone), with one
    // default target.
    explicit ZpLFO(ZpAudioPlugin* owner = nullptr);
    ZpLFO(const ZpLFO&) = delete;
    // Settings and targets (deep copies), not the running state nor the rate (the envelope is
    // prepared at this modulator's). Made aside; nothing allocates under the processing lock.
    ZpLFO& operator=(const ZpLFO& other);
    ~ZpLFO();

    // The owner, whose processing lock the shape publishes its table under.
    void SetOwner(ZpAudioPlugin* owner);
    ZpAudioPlugin* GetOwner() const { return mOwner; }
    // The targets' Value and MaxValue read in the units of the first target's parameter.
    ZpAudioPlugin* GetFirstTargetPlugin() const override { return mOwner; }
    // Under the modulator's lock (host texts on any thread; copies and loads swap the list under
    // it); -1 on the audio thread while another thread holds it.
    int32_t GetFirstTargetParameter() const override;

    // Sample rate; resets the running state of the sources (not the phase or the follower level).
    void InitProcessing(double sampleRate);
    // One (sub-)block on the audio thread: inputs are the block's channel pointers (0 .. 7 main,
    // 8 .. 15 side chain), channels the processed channel count; hasSideChain tells whether the
    // plug-in has a side-chain input group (without one the side-chain setting reads the main
    // inputs). Returns the block's modulation value V (-1 .. 1) and writes the targets.
    double Process(const ZpHostTimeInfo* time, float* const* inputs, int32_t count, int32_t channels,
                   bool hasSideChain);
    // The transport started or jumped (under the processing lock, before the block): the phase and
    // the random source's clock become what they are position samples (at this modulator's rate)
    // after the session's start; their start for a negative position (the host gave none).
    void RestartTransport(double position);
    // Writes the targets for the value the next block starts with (in Normal mode the shape at the
    // phase, in the other modes the last block's value), when the modulator runs.
    void WriteStartValue();
    // Channel 1 .. 16, velocity 0 .. 1.
    void ProcessNote(int32_t channel, int32_t note, double velocity, bool on);
    // The value V of the last block.
    double GetLastValue() const { return mLastValue; }

    // Whether the modulator runs in a block: Enabled and not learning.
    bool IsRunning() const { return Enabled.mBoolean.mValue != 0 && !learning; }

    // The modulator's own lock, which serialises its target list with the audio thread: every
    // change of the list's shape also holds the plug-in's processing lock first, and the audio
    // thread waits for it (never long: nothing allocates under it on the threads that change the
    // list) rather than skip a sub-block's writes.
    ZpLock& GetModulatorLock() const { return mLock; }
    // The list lock, among the other threads: whatever changes the list or what the audio thread
    // reads of its targets holds it and then the modulator lock; what only reads them (a save, the
    // editor's list, the clipboard copy) holds it alone, allocating as it goes, while the blocks
    // write the targets.
    ZpLock& GetListLock() const { return mListLock; }
    // A change on another thread than the audio thread: the list lock, then the modulator lock.
    class ListChange
    {
    public:
        explicit ListChange(const ZpLFO& lfo)
            : mList(lfo.mListLock, -1)
            , mModulator(lfo.mLock, -1)
        {
        }
        ListChange(const ListChange&) = delete;
        ListChange& operator=(const ListChange&) = delete;

    private:
        ZpLockGuard mList;
        ZpLockGuard mModulator;
    };

    // ---- targets (the list is never empty)
    // The target's shape curve made again from its shape (after an edit of the shape), on another
    // thread than the audio thread.
    void UpdateTargetShape(ZpLFOParameter& target);
    int32_t GetTargetCount() const { return static_cast<int32_t>(mTargets.size()); }
    ZpLFOParameter& GetTarget(int32_t i) const { return *mTargets[static_cast<size_t>(i)]; }
    // The editor's operations, each under the plug-in's processing lock and then the global
    // modulator lock, with the modulator switched off for its duration: the selected target moves to
    // another parameter (the old one gets its backup back); a new target after the selected one (its
    // position returned; with kMaxTargets already, none and the selected position); the selected target goes (false when it is the only one: the window then
    // shows "There must be at least one parameter for each modulator.").
    void ChangeTargetParameter(int32_t selected, int32_t parameter);
    int32_t AddTarget(int32_t selected, int32_t parameter);
    bool RemoveTarget(int32_t selected);
    // The modulator button: on stores every target parameter's value as its backup; off restores the
    // backups. Enabled follows the switch.
    void SwitchEnabled(bool on);
    // Finds every target's parameter again by its key; a target whose key names no parameter gets
    // index -1 and is skipped until its key resolves.
    void ResolveTargets();

    // ---- learning
    void StartLearning(bool clear);
    void LearnParameter(int32_t index, double value);
    void EndLearning();

    // Writes or reads the modulator element. Reading holds every value within its parameter's range.
    // Throws ZpException when storing fails part-way.
    void Store(ZpXmlItem* item, bool store);
    // The modulator on the clipboard under "ZephaneModulator" (root "Modulator"). Paste throws
    // ZpException when the clipboard holds no such document, leaving the modulator as it was. The
    // document is read into a modulator of its own first, which is swapped in under the
    // processing lock: nothing allocates under it.
    void CopyToClipboard();
    void PasteFromClipboard();

    // The records of the automation adapters by their position 0 .. 38 (see
    // ZpCreateLFOParameterAdapters); null for the shape (5), the ADSR (23) and other positions.
    ZpEffectParameter* GetRecord(int32_t index);

    // ---- settings
    std::vector<std::unique_ptr<ZpLFOParameter>> mTargets;
    bool learning = false;
    bool learningClears = false;
    ZpEffectParameter Enabled;
    ZpRelaxed<bool> mEnabledSwitch{false}; // a host's automation writes it while the button row reads it
    ZpSignalGenerator shape;
    void* shapeEditor = nullptr;
    void* adsrEditor = nullptr;
    ZpEffectParameter Frequency;
    // Edited by the modulators window (GUI thread) while blocks read them.
    ZpRelaxed<bool> HiSpeed{false};
    ZpRelaxed<bool> SideChain{false};
    MIDIReset midiReset;
    ZpRelaxed<int32_t> mode{kZpLFONormal}; // the window's mode tabs write it while blocks read it
    Follower follower;
    Envelope envelope;
    Random random;
    Pitch pitch;
    ZpAudioPluginHostSync sync;

    // ---- running state
    double lastPitchValue = 0.0;
    double phase = 0.0;
    double followerOutput = 0.0;
    double envelopeOutput = 0.0;
    double sampleRate = 44100.0;

private:
    void SetupRecords();
    // The follower's coefficients and the envelope at the current rate.
    void UpdateCoefficients();
    void CopySettingsFrom(const ZpLFO& other);
    // The settings that are plain values (records, switches, modes, the tempo synchronisation).
    void CopyPlainSettingsFrom(const ZpLFO& other);
    // Exchanges the settings and targets with other's, which no other thread uses, allocating
    // nothing; the first target object stays (host adapters read its records). Under the
    // processing lock.
    void SwapSettingsWith(ZpLFO& other);
    double Source(double l, const ZpHostTimeInfo* time, float* const* inputs, int32_t count, int32_t channels,
                  bool hasSideChain);
    void RunFollower(float* const* inputs, int32_t count, int32_t channels, int32_t first);
    void RunGate(float* const* inputs, int32_t count, int32_t channels, int32_t first);
    double RunPitch(float* const* inputs, int32_t count);
    void WriteTargets(double v);
    void StoreTargets(ZpXmlItem* item, bool store);
    std::unique_ptr<ZpLFOParameter> NewTarget(int32_t parameter);
    // Every target's Value and MaxValue take the first target's texts (after the list changed).
    void BindTargetTexts();
    // Removes target i, keeping the first target object (the second's contents move into it).
    void EraseTarget(size_t i);

    ZpAudioPlugin* mOwner;
    // The first target object, which heads the list for the modulator's whole life: the host's
    // record adapters reach its records without the list, which copies and loads swap.
    ZpLFOParameter* mFirst = nullptr;
    double mLastValue = 0.0;
    ZpParameterWriteSet mWritten; // WriteTargets', on the audio thread
    mutable ZpLock mListLock;
    mutable ZpLock mLock;
};

// The plug-in's modulators inside the settings element "LFOs", as "LFO0", "LFO1", ... Storing builds
// the whole element first and puts it in place only when every modulator stored: a failure throws
// ZpException (so that the state save fails) and leaves the settings as they were. Loading reads
// the modulators whose element is there.
void ZpStoreLFOs(ZpLFO* const* lfos, int32_t count, ZpXmlItem* settings, bool store);
