#pragma once
// The periodic modulation shape of the modulators and LFOs: one period rendered into a table of
// 8192 samples from a morph of two catalogue shapes, a custom envelope, a step sequence and a chain
// of shape operations. Update renders under the generator's lock (never on the audio thread);
// the audio side reads the finished table through GetValue, and renders it again after a change
// of the four automated settings through RenderPrepared, which allocates nothing.
//
// Locks. The output lock (SetOutputLock: a product's processing lock, held by the table's
// readers) is always taken before the generator's (GetLock), never while a thread holds the
// generator's and not the output lock: Update, Integrate and SwapSettings take the output lock
// first, and a caller may hold it already. The audio thread, which holds the output lock, only
// tries the generator's (RenderPrepared).

#include "core/zp_lock.h"
#include "core/zp_relaxed_value.h"
#include "dsp/kernels/zp_signal_shapes.h"
#include "dsp/kernels/zp_smoothing_kernel.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"

#include <atomic>

class ZpXmlItem;

class ZpSignalShapeOperations
{
public:
    ZpSignalShapeOperations();

    double Skew = 0.0;            // -1..1, time skew by a cubic with end slopes 3^Skew
    double FullSkew = 0.0;        // -1..1, time skew by the power 10^|FullSkew|
    double Halve = 0.0;           // -1..1, moves the middle of the period
    double Harmonic[7] = {};      // amplitudes of harmonics 2 .. 8, -1..1
    double HarmonicPhase[7] = {}; // phases of harmonics 2 .. 8, in periods
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    ZpEnvelope Transform;          // phase transform, X 0..1, Y 0..1; identity (0, 0), (1, 1)
    ZpEnvelope AmplitudeTransform; // transfer curve, X -1..1, Y -1..1; identity (-1, -1), (1, 1)
};

class ZpSignalGenerator
{
public:
    static constexpr int kTableSize = ZpSignalGeneratorCatalogue::kTableSize;
    static constexpr int kMaxSteps = 32;

    // Sine (value 5), the default custom envelope and steps; renders once.
    ZpSignalGenerator();
    // A copy reads the source under the source's lock (one whole render of it); the caller may
    // hold a product's processing lock, which is taken before a generator's.
    ZpSignalGenerator(const ZpSignalGenerator& other);
    ZpSignalGenerator& operator=(const ZpSignalGenerator& other);
    // Exchanges the settings, the tables and what Update prepared with other's, under the output
    // lock and this generator's lock, allocating nothing (other is one no other thread uses). The
    // output lock, the editor links and the lock stay.
    void SwapSettings(ZpSignalGenerator& other);
    // The copy, when the source's lock is free at once (or this thread holds it); else false, this
    // generator left as it was. For a thread that must not wait while another renders the source.
    bool TryCopyFrom(const ZpSignalGenerator& other);

    // Renders the output table. Throws "Invalid control point type." for an envelope that cannot be
    // prepared; the tables then keep what was rendered so far.
    void Update();
    // The audio thread's render after a change of value, EnvelopeDepth, StepDepth or Smoothness:
    // the table from the parts that only the other settings shape (the custom envelope's and the
    // phase transform's tables, the transfer curve, the smoother's room), as the last Update,
    // Integrate or copy prepared them; allocates nothing and never throws. False, with nothing
    // rendered, while another thread holds the generator's lock.
    bool RenderPrepared();
    // Whether a render costs more than the mix of the shapes and a scale: some operation or the
    // smoothing is on (the operations as the last Update, Integrate or copy prepared them).
    bool IsCostly() const;
    // Output table value at a phase in periods (linear interpolation, wrapped into the period).
    float GetValue(double phase) const { return ZpSignalTableValue(mOutput, phase); }
    // The rendered period: kTableSize + 1 floats, the last repeating the first.
    const float* GetTable() const { return mOutput; }

    // Scales the table to -1 .. 1 (a table flatter than 1e-6 is only shifted to start at 0) and
    // repeats the first point after the last. Under the generator's lock.
    void NormalizeTable();
    // Replaces the table by its normalised running sum, rendered afresh first when it already is
    // an integral. With seamless, when the last point and the first differ by more than 0.001, the
    // second half is blended towards the mirrored first half so that the period closes. The fresh
    // render under the generator's lock, the table's integral under the output lock and the
    // generator's.
    void Integrate(bool seamless);
    bool IsIntegrated() const { return mIntegrated; }
    // The table becomes the integral of source's table, as Integrate(seamless) of a copy of
    // source makes it; the settings stay. Allocates nothing and never waits for source: false,
    // with the table left as it was, while another thread holds source's lock (a render), or for
    // source this generator itself.
    bool TryIntegrateTableOf(const ZpSignalGenerator& source, bool seamless);

    // The four automated settings by their adapters' index: 0 the morph position as 15 x, 1 to 3
    // EnvelopeDepth, StepDepth and Smoothness as x. False when the setting already had that value
    // (or the index names none); renders nothing.
    bool SetAutomated(int32_t index, double x);

    // Writes the settings into the element (children "Envelope", "Step", "Operations").
    void Store(ZpXmlItem* element);
    // Reads the settings (missing ones keep or default as documented), bounded to their ranges;
    // a number that is not finite reads as the setting's default. Then Update.
    void Load(ZpXmlItem* element);

    ZpLock& GetLock() { return mLock; }
    // The lock that the readers of the table hold while they read it (a product's processing
    // lock): a render copies its finished period into the table under it, and makes it aside.
    void SetOutputLock(ZpSynchronizer* lock) { mOutputLock.store(lock, std::memory_order_relaxed); }

    // Written by Update (the GUI thread, or a host's) while others read them: relaxed atomics.
    ZpRelaxed<double> speedRatio{1.0};   // integer setting / double setting (Update)
    ZpRelaxed<double> tableStep{8192.0}; // double setting / integer setting * 8192 (Update)
    ZpRelaxed<double> morphFraction{0.0};
    // The four settings a host automates: read by host calls and the editor while the audio
    // thread ramps them, so relaxed atomics.
    ZpRelaxed<double> value{ZpSignalGeneratorCatalogue::kDefaultShape}; // shape morph position 0..15
    double doubleSetting = 1.0;
    int32_t integerSetting = 1;
    ZpEnvelope Envelope;                  // custom shape, X 0..1, Y -1..1
    ZpRelaxed<double> EnvelopeDepth{0.0}; // 0..1
    float Step[kMaxSteps];
    int32_t StepItemCount = 8;        // 1..32
    ZpRelaxed<double> StepDepth{0.0};  // 0..1
    ZpRelaxed<double> Smoothness{0.0}; // 0..1
    ZpSmoothingKernel smoother;
    bool pending = false;
    ZpSignalShapeOperations operations;
    ZpSignalGenerator* editTarget = nullptr; // not owned
    bool copyFlag = false;

private:
    // The prepared parts from the current settings (may allocate; under the generator's lock). A
    // part that cannot be prepared ("Invalid control point type.") is marked so: Render then
    // throws where it needs it, RenderPrepared reads it as silence.
    void Prepare();
    void Render(bool prepared);
    // The rendered table into the output table, under both locks.
    void Publish();
    void CopyFrom(const ZpSignalGenerator& other);
    // Load's settings after the morph position and the smoothness, under the lock.
    void LoadParts(ZpXmlItem* element);
    // The output table's normalised running sum (Integrate's second half).
    void IntegrateOutput(bool seamless);

    bool mIntegrated = false;
    float mOutput[kTableSize + 1];
    float mRendered[kTableSize + 1];
    std::atomic<ZpSynchronizer*> mOutputLock{nullptr};
    float mA[kTableSize];
    float mB[kTableSize];
    float mC[kTableSize];
    float mEnvelopeTable[kTableSize];  // Envelope at i / 8192
    float mTransformTable[kTableSize]; // operations.Transform at i / 8191
    ZpEnvelopeComputer mAmplitudeComputer;
    bool mEnvelopeReady = false;
    bool mTransformReady = false;
    bool mAmplitudeReady = false;
    std::atomic<bool> mCostlyOperations{false};
    mutable ZpLock mLock;
};
