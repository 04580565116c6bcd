/*
 * Builds one period of a modulation shape in three stages that callers combine in different ways.
 * Prepare turns the envelopes into sampled tables and a ready transfer computer, Render combines
 * these with the scalar settings in scratch tables and leaves the result in mRendered, and Publish
 * copies it to mOutput, which readers see. Update runs the three stages in that order;
 * RenderPrepared leaves out Prepare and gives up at once if the generator is busy. Integration
 * works directly on mOutput, after a fresh render if that table is already an integral. Store and
 * Load move the settings to and from XML, and Load ends in Update.
 */
#include "gui/graphs/models/zp_signal_generator.h"

#include "core/zp_exception.h"
#include "core/zp_relaxed_value.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "gui/graphs/models/zp_curve_xml_internal.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "io/zp_xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kN = ZpSignalGenerator::kTableSize;

// Table value at position p (in samples): (1 - f) t[i] + f t[(i + 1) mod N], i = trunc(p), the
// index wrapped into the table whatever p is (NaN reads t[0]).
float ReadAt(const float* t, double p)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also takes this
    // exit. The limit keeps the conversion to int64_t below in range.
    if (!(std::abs(p) < 1e15))
        return t[0];
    // fmod keeps the sign of p, so adding kN gives a position above 0 and at most kN: -1 becomes
    // 8191, while -8192 becomes 8192, which the mask turns into 0.
    if (p < 0.0)
        p = std::fmod(p, static_cast<double>(kN)) + kN;
    // i is not negative here, and kN a power of two: the mask is the remainder.
    static_assert((kN & (kN - 1)) == 0);
    const int64_t i = static_cast<int64_t>(p);
    const double f = p - static_cast<double>(i);
    const int64_t k = i & (kN - 1);
    // The right neighbour wraps too, so a source needs just kN samples and no repeated first one:
    // position 8191.5 averages t[8191] and t[0].
    return static_cast<float>((1.0 - f) * static_cast<double>(t[k]) + f * static_cast<double>(t[(k + 1) & (kN - 1)]));
}

// One phased harmonic: dst[i] = float(dst[i] + a ReadAt(src, o + m i)) for the whole table, with
// |o| < kN, so that every position lies in (-kN, 9 kN) and a negative one wraps to p + kN (which is
// what ReadAt's fmod gives there). Two entries at a time with SSE2, each rounded as ReadAt and the
// scalar sum round it.
void AddPhasedHarmonic(float* dst, const float* src, double o, int m, double a)
{
    // Declared outside both loops: the scalar loop continues where the SSE2 loop stopped, or does
    // the whole table when that loop is not compiled in.
    int i = 0;
#if defined(__SSE2__)
    const __m128d offset = _mm_set1_pd(o);
    const __m128d step = _mm_set1_pd(static_cast<double>(m));
    const __m128d wrap = _mm_set1_pd(static_cast<double>(kN));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d amplitude = _mm_set1_pd(a);
    const __m128i mask = _mm_set1_epi32(kN - 1);
    const __m128i next = _mm_set1_epi32(1);
    for (; i + 1 < kN; i += 2)
    {
        // _mm_set_pd takes the high lane first, so the low lane holds the position for i and the
        // high lane the one for i + 1.
        __m128d p = _mm_add_pd(offset, _mm_mul_pd(step, _mm_set_pd(i + 1, i)));
        // The comparison gives an all-ones mask in negative lanes, so kN is added there and 0.0
        // elsewhere, without a branch.
        p = _mm_add_pd(p, _mm_and_pd(_mm_cmplt_pd(p, _mm_setzero_pd()), wrap));
        // Truncation to 32 bits is enough because positions stay below 9 * 8192 = 73728; larger
        // harmonics or offsets would have to respect that limit. After the wrap the value is not
        // negative, so truncating equals rounding down.
        const __m128i whole = _mm_cvttpd_epi32(p);
        const __m128d f = _mm_sub_pd(p, _mm_cvtepi32_pd(whole));
        const __m128i k = _mm_and_si128(whole, mask);
        const __m128i k1 = _mm_and_si128(_mm_add_epi32(k, next), mask);
        const __m128d t0 = _mm_set_pd(src[_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1))], src[_mm_cvtsi128_si32(k)]);
        const __m128d t1 = _mm_set_pd(src[_mm_cvtsi128_si32(_mm_shuffle_epi32(k1, 1))], src[_mm_cvtsi128_si32(k1)]);
        // The trip through float and back repeats the rounding of ReadAt's float result before the
        // amplitude is applied. Without it this loop and the scalar one would differ in the last
        // bits.
        const __m128d read =
            _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, f), t0), _mm_mul_pd(f, t1))));
        const __m128d current = _mm_set_pd(dst[i + 1], dst[i]);
        _mm_storel_pi(reinterpret_cast<__m64*>(dst + i),
                      _mm_cvtpd_ps(_mm_add_pd(current, _mm_mul_pd(amplitude, read))));
    }
#endif
    for (; i < kN; ++i)
        dst[i] = static_cast<float>(static_cast<double>(dst[i]) +
                                    a * static_cast<double>(ReadAt(src, o + static_cast<double>(m) * i)));
}

// Moves kN samples, without the extra closing sample that mOutput and mRendered carry. The two
// tables must not overlap.
void Copy(float* dst, const float* src)
{
    std::memcpy(dst, src, sizeof(float) * kN);
}

// Bounded finite setting: NaN gives the fallback, the rest is clamped.
double Bounded(double v, double low, double high, double fallback)
{
    return std::isnan(v) ? fallback : ZpCurveXml::Clamp(v, low, high);
}

// Building the computer can throw ZpException for an envelope it cannot handle; Prepare catches
// that and marks the part as not ready.
void RenderEnvelope(float* out, const ZpEnvelope& envelope, double step)
{
    ZpEnvelopeComputer computer(envelope);
    computer.FillFloat(out, 0.0, step, kN);
}

ZpString HarmonicName(const char* prefix, int m)
{
    return ZpString(prefix) + ZpString::FromInteger(m);
}

} // namespace

ZpSignalShapeOperations::ZpSignalShapeOperations()
    : Transform(0.0, 1.0, 0.0, 1.0)
    , AmplitudeTransform(-1.0, 1.0, -1.0, 1.0)
{
    Transform.Reset(0.0, 1.0);
    AmplitudeTransform.Reset(-1.0, 1.0);
}

ZpSignalGenerator::ZpSignalGenerator()
    : Envelope(0.0, 1.0, -1.0, 1.0)
{
    // The end points are both 0, so the default period joins itself without a jump, and both carry
    // the flags that lock them in X and Y.
    ZpEnvelopePoint& first = Envelope.AddPoint(0.0, 0.0);
    first.flags = kZpPointDefaultFlags | kZpPointLockX | kZpPointLockY;
    Envelope.AddPoint(0.25, 1.0);
    Envelope.AddPoint(0.75, -1.0);
    ZpEnvelopePoint& last = Envelope.AddPoint(1.0, 0.0);
    last.flags = kZpPointDefaultFlags | kZpPointLockX | kZpPointLockY;
    for (int i = 0; i < kMaxSteps; ++i)
        Step[i] = (i & 1) == 0 ? 1.0f : -1.0f;
    std::memset(mOutput, 0, sizeof(mOutput));
    std::memset(mA, 0, sizeof(mA));
    std::memset(mB, 0, sizeof(mB));
    std::memset(mC, 0, sizeof(mC));
    std::memset(mEnvelopeTable, 0, sizeof(mEnvelopeTable));
    std::memset(mTransformTable, 0, sizeof(mTransformTable));
    // Has to come before Update, because Render takes the two shapes it morphs between from the
    // catalogue.
    ZpSignalGeneratorCatalogue::Initialize();
    Update();
}

// CopyFrom does not touch the output lock, editTarget or copyFlag, so a copy starts without an
// output lock until SetOutputLock is called on it.
ZpSignalGenerator::ZpSignalGenerator(const ZpSignalGenerator& other)
{
    ZpLockGuard guard(other.mLock);
    CopyFrom(other);
}

ZpSignalGenerator& ZpSignalGenerator::operator=(const ZpSignalGenerator& other)
{
    if (this != &other)
    {
        ZpLockGuard guard(other.mLock);
        CopyFrom(other);
    }
    return *this;
}

void ZpSignalGenerator::SwapSettings(ZpSignalGenerator& other)
{
    if (&other == this)
        return;
    // The published table changes with the rest: the output lock first, as everywhere.
    ZpOptionalLockGuard publish(mOutputLock.load(std::memory_order_relaxed), -1);
    ZpLockGuard guard(mLock);
    ZpSwapRelaxed(speedRatio, other.speedRatio);
    ZpSwapRelaxed(tableStep, other.tableStep);
    ZpSwapRelaxed(morphFraction, other.morphFraction);
    ZpSwapRelaxed(value, other.value);
    std::swap(doubleSetting, other.doubleSetting);
    std::swap(integerSetting, other.integerSetting);
    Envelope.Swap(other.Envelope);
    ZpSwapRelaxed(EnvelopeDepth, other.EnvelopeDepth);
    std::swap(Step, other.Step);
    std::swap(StepItemCount, other.StepItemCount);
    ZpSwapRelaxed(StepDepth, other.StepDepth);
    ZpSwapRelaxed(Smoothness, other.Smoothness);
    smoother.Swap(other.smoother);
    std::swap(pending, other.pending);
    ZpSignalShapeOperations& a = operations;
    ZpSignalShapeOperations& b = other.operations;
    std::swap(a.Skew, b.Skew);
    std::swap(a.FullSkew, b.FullSkew);
    std::swap(a.Halve, b.Halve);
    std::swap(a.Harmonic, b.Harmonic);
    std::swap(a.HarmonicPhase, b.HarmonicPhase);
    std::swap(a.TransformEnable, b.TransformEnable);
    std::swap(a.AmplitudeTransformEnable, b.AmplitudeTransformEnable);
    a.Transform.Swap(b.Transform);
    a.AmplitudeTransform.Swap(b.AmplitudeTransform);
    std::swap(mIntegrated, other.mIntegrated);
    // Swapping arrays exchanges them element by element in place, so the cost grows with the table
    // length, but no memory is allocated.
    std::swap(mOutput, other.mOutput);
    std::swap(mRendered, other.mRendered);
    std::swap(mA, other.mA);
    std::swap(mB, other.mB);
    std::swap(mC, other.mC);
    std::swap(mEnvelopeTable, other.mEnvelopeTable);
    std::swap(mTransformTable, other.mTransformTable);
    mAmplitudeComputer.Swap(other.mAmplitudeComputer);
    std::swap(mEnvelopeReady, other.mEnvelopeReady);
    std::swap(mTransformReady, other.mTransformReady);
    std::swap(mAmplitudeReady, other.mAmplitudeReady);
    // std::swap does not work on atomics, so the flag goes through a local. The exchange as a
    // whole is not atomic, which is enough while no other thread uses the other generator.
    const bool costly = mCostlyOperations.load(std::memory_order_relaxed);
    mCostlyOperations.store(other.mCostlyOperations.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.mCostlyOperations.store(costly, std::memory_order_relaxed);
}

bool ZpSignalGenerator::TryCopyFrom(const ZpSignalGenerator& other)
{
    if (this == &other)
        return true;
    // A zero timeout makes this a try: any result but 0 means the lock was not obtained, and
    // nothing has been changed yet.
    if (other.mLock.Lock(0) != 0)
        return false;
    CopyFrom(other);
    other.mLock.Unlock();
    return true;
}

// The caller holds the source's lock. The finished mOutput is copied along with the settings, so
// no render is needed, and mIntegrated travels with it because it describes that table. mRendered
// is not copied; Render refills it before the next Publish.
void ZpSignalGenerator::CopyFrom(const ZpSignalGenerator& other)
{
    speedRatio = other.speedRatio;
    tableStep = other.tableStep;
    morphFraction = other.morphFraction;
    value = other.value;
    doubleSetting = other.doubleSetting;
    integerSetting = other.integerSetting;
    Envelope = other.Envelope;
    EnvelopeDepth = other.EnvelopeDepth;
    std::memcpy(Step, other.Step, sizeof(Step));
    StepItemCount = other.StepItemCount;
    StepDepth = other.StepDepth;
    Smoothness = other.Smoothness;
    smoother = other.smoother;
    pending = other.pending;
    operations = other.operations;
    mIntegrated = other.mIntegrated;
    std::memcpy(mOutput, other.mOutput, sizeof(mOutput));
    std::memcpy(mA, other.mA, sizeof(mA));
    std::memcpy(mB, other.mB, sizeof(mB));
    std::memcpy(mC, other.mC, sizeof(mC));
    // The prepared parts from the copied settings.
    Prepare();
}

void ZpSignalGenerator::Update()
{
    {
        // If Render throws, the function is left before Publish, so mOutput keeps its previous
        // period although the scratch tables have changed.
        ZpLockGuard guard(mLock);
        Prepare();
        Render(false);
    }
    // The output lock is taken outside the generator's: a reader's thread that holds the output
    // lock (a product's processing lock while it loads settings or handles automation) may wait
    // for the generator's lock, and the editor renders on the GUI thread.
    ZpOptionalLockGuard publish(mOutputLock.load(std::memory_order_relaxed), -1);
    // Another render may have run since the first block released the lock. The copy is still a
    // whole period, since mRendered is written only under this lock; it is then simply the newer
    // one.
    ZpLockGuard guard(mLock);
    Publish();
}

bool ZpSignalGenerator::RenderPrepared()
{
    // On the audio thread, which holds the output lock (the processing lock) already.
    if (mLock.Lock(0) != 0)
        return false;
    // Prepare can be left out because the four automated settings do not enter the parts it
    // builds; they act only inside Render. A setting that does shape a prepared part needs Update
    // instead.
    Render(true);
    {
        ZpOptionalLockGuard publish(mOutputLock.load(std::memory_order_relaxed), -1);
        Publish();
    }
    mLock.Unlock();
    return true;
}

void ZpSignalGenerator::Publish()
{
    // Covers kTableSize + 1 floats, so the repeated first sample changes together with the period
    // it closes.
    std::memcpy(mOutput, mRendered, sizeof(mOutput));
}

void ZpSignalGenerator::Prepare()
{
    // Turns a failed envelope into a zeroed table and a false flag instead of letting ZpException
    // out, so copying a generator with a bad envelope does not fail for that reason. Render
    // decides later whether the part is needed at all.
    auto table = [](float* out, const ZpEnvelope& envelope, double step) {
        try
        {
            RenderEnvelope(out, envelope, step);
            return true;
        }
        catch (const ZpException&)
        {
            std::memset(out, 0, sizeof(float) * kN);
            return false;
        }
    };
    // The two steps differ on purpose of use: the envelope is a period, whose sample 8192 would be
    // the start of the next one, so it is read at i / 8192. The transform is a mapping whose last
    // entry has to reach X = 1, so it is read at i / 8191.
    mEnvelopeReady = table(mEnvelopeTable, Envelope, 1.0 / kN);
    mTransformReady = table(mTransformTable, operations.Transform, 1.0 / 8191.0);
    try
    {
        // The transfer curve is looked up by sample value and not by index, so it stays a computer
        // instead of becoming a table.
        mAmplitudeComputer = ZpEnvelopeComputer(operations.AmplitudeTransform);
        mAmplitudeReady = true;
    }
    catch (const ZpException&)
    {
        mAmplitudeComputer = ZpEnvelopeComputer();
        mAmplitudeReady = false;
    }
    // Every Smoothness the settings allow (a width of 256 samples at most).
    smoother.Reserve(kN, 256.0);
    const ZpSignalShapeOperations& op = operations;
    bool costly = op.TransformEnable || op.AmplitudeTransformEnable;
    // Uses the same bounds as Render, so the flag agrees with what a render does: a NaN Skew
    // counts as 0 in both and costs nothing. Harmonic phases are not tested, as a phase has no
    // effect without an amplitude.
    for (double v : {op.Skew, op.FullSkew, op.Halve})
        costly = costly || Bounded(v, -1.0, 1.0, 0.0) != 0.0;
    for (double a : op.Harmonic)
        costly = costly || Bounded(a, -1.0, 1.0, 0.0) != 0.0;
    mCostlyOperations.store(costly, std::memory_order_relaxed);
}

bool ZpSignalGenerator::IsCostly() const
{
    // Smoothness is read live and not taken from the cached flag, because it is automated and can
    // change without a Prepare.
    return mCostlyOperations.load(std::memory_order_relaxed) || std::abs(Bounded(Smoothness, 0.0, 1.0, 0.0)) >= 1e-50;
}

bool ZpSignalGenerator::SetAutomated(int32_t index, double x)
{
    ZpRelaxed<double>* settings[4] = {&value, &EnvelopeDepth, &StepDepth, &Smoothness};
    if (index < 0 || index > 3)
        return false;
    // Maps the host's x onto the morph range, so x = 0.5 gives 7.5. Nothing is bounded here;
    // Render does that before it uses the setting.
    const double v = index == 0 ? 15.0 * x : x;
    ZpRelaxed<double>& setting = *settings[index];
    if (static_cast<double>(setting) == v)
        return false;
    setting = v;
    return true;
}

void ZpSignalGenerator::NormalizeTable()
{
    // IntegrateOutput calls this while its caller already holds mLock, so the lock must allow the
    // same thread to take it again.
    ZpLockGuard guard(mLock);
    float low = mOutput[0], high = mOutput[0];
    for (int i = 1; i < kTableSize; ++i)
    {
        low = std::min(low, mOutput[i]);
        high = std::max(high, mOutput[i]);
    }
    const float span = high - low;
    for (int i = 0; i < kTableSize; ++i)
        mOutput[i] -= low;
    // After the shift the samples run from 0 to span, and 2 / span stretches them to 0..2 before 1
    // is taken off. With low -0.5 and high 1.5 the scale is 1, and a sample of 0.5 becomes 1.0 and
    // then 0.0. The test avoids dividing by a span near zero.
    if (std::abs(span) > 1e-6f)
    {
        const double scale = 2.0 / span;
        for (int i = 0; i < kTableSize; ++i)
            mOutput[i] = static_cast<float>(mOutput[i] * scale - 1.0);
    }
    mOutput[kTableSize] = mOutput[0];
}

void ZpSignalGenerator::Integrate(bool seamless)
{
    // An integral is rendered afresh first, under the generator's lock alone as Update renders;
    // the table is then published and integrated under the output lock, taken before the
    // generator's.
    bool rendered = false;
    {
        ZpLockGuard guard(mLock);
        // Summing a table that is already an integral would integrate twice. The plain period is
        // rebuilt from the settings in mRendered, while readers still have the old table.
        if (mIntegrated)
        {
            Prepare();
            Render(false);
            rendered = true;
        }
    }
    ZpOptionalLockGuard publish(mOutputLock.load(std::memory_order_relaxed), -1);
    ZpLockGuard guard(mLock);
    // Without a fresh render, mOutput already holds the plain period and is summed as it stands.
    if (rendered)
        Publish();
    IntegrateOutput(seamless);
}

bool ZpSignalGenerator::TryIntegrateTableOf(const ZpSignalGenerator& source, bool seamless)
{
    if (&source == this)
        return false;
    ZpLockGuard guard(mLock);
    // This generator's lock is held here, so waiting for a second one could deadlock with a thread
    // doing the reverse. Trying cannot, and mOutput is written only once the try has succeeded.
    if (source.mLock.Lock(0) != 0)
        return false;
    std::memcpy(mOutput, source.mOutput, sizeof(mOutput));
    source.mLock.Unlock();
    IntegrateOutput(seamless);
    return true;
}

void ZpSignalGenerator::IntegrateOutput(bool seamless)
{
    mIntegrated = true;
    // The sum is kept in a type wider than float, so that the rounding errors of 8192 additions do
    // not pile up in the table.
    long double sum = 0.0L;
    for (int i = 0; i < kTableSize; ++i)
    {
        sum += mOutput[i];
        mOutput[i] = static_cast<float>(sum);
    }
    // Also refreshes the closing sample mOutput[kTableSize], which the seam test below compares
    // with the last point.
    NormalizeTable();
    constexpr int kHalf = kTableSize / 2;
    if (seamless && std::abs(mOutput[kTableSize - 1] - mOutput[kTableSize]) > 0.001f)
        for (int k = 0; k < kHalf; ++k)
        {
            const double u = static_cast<double>(k) / kHalf;
            // At k = 0 the last sample takes the value of the first; at k = 2048 sample 6143 is
            // the mean of itself and sample 2048; at k = 4095 sample 4096 hardly changes. Reads
            // from the first half are never overwritten, since writes go to index 4096 and above.
            mOutput[kTableSize - 1 - k] = static_cast<float>(mOutput[k] * (1.0 - u) + mOutput[kTableSize - 1 - k] * u);
        }
}

// Runs with mLock held. mA carries the period from stage to stage, mB holds a snapshot for stages
// that read at other positions than they write, and mC holds steps of partial depth. The order of
// the stages shapes the result: each one works on what the previous one left in mA.
void ZpSignalGenerator::Render(bool prepared)
{
    // A part that could not be prepared: the full render throws as the part's computer does, the
    // prepared one reads the part's silent table.
    auto need = [&](bool ready, const ZpEnvelope& envelope) {
        if (!ready && !prepared)
            ZpEnvelopeComputer fails(envelope);
    };
    // Settings written by code are bounded here as on loading, so that no table index can leave
    // the tables.
    value = Bounded(value, 0.0, 15.0, ZpSignalGeneratorCatalogue::kDefaultShape);
    int k = 0;
    const double f = ZpSignalGeneratorCatalogue::SplitShape(value, &k);
    morphFraction = f;
    // At least 1, because the step boundaries are divided by it, and at most kMaxSteps, so that
    // Step[j] stays inside its array.
    const int32_t steps = StepItemCount < 1 ? 1 : (StepItemCount > kMaxSteps ? kMaxSteps : StepItemCount);
    const double stepDepth = Bounded(StepDepth, 0.0, 1.0, 0.0);
    const double envelopeDepth = Bounded(EnvelopeDepth, 0.0, 1.0, 0.0);
    const bool fullEnvelope = envelopeDepth >= 0.99999;
    const bool fullSteps = stepDepth >= 0.99999;
    // The next shape is read directly behind this one at shapes + kN, so k must be a shape that
    // has another after it in the catalogue.
    const float* shapes = ZpSignalGeneratorCatalogue::GetTable(k);
    const float kf = static_cast<float>(1.0 - f), kg = static_cast<float>(f);

    if (stepDepth >= 0.00001)
    {
        // At full depth the steps are the finished mix and go straight to mA; otherwise they wait
        // in mC to be blended in.
        float* target = fullSteps ? mA : mC;
        int start = 0;
        for (int32_t j = 0; j < steps; ++j)
        {
            // Boundaries come from the whole product, so rounding leaves no gaps: 3 steps end at
            // 2730, 5461 and 8192, and the last one always ends at kN.
            const int stop = static_cast<int>(static_cast<int64_t>(kN) * (j + 1) / steps);
            const float v = static_cast<float>(static_cast<double>(Step[j]) * stepDepth);
            for (int i = start; i < stop; ++i)
                target[i] = std::isfinite(v) ? v : 0.0f;
            start = stop;
        }
    }
    if (!fullSteps)
    {
        // The four cases skip sources whose weight is practically zero. With full envelope depth
        // the catalogue shapes drop out, and with full step depth this whole block does.
        if (fullEnvelope && stepDepth < 0.00001)
        {
            need(mEnvelopeReady, Envelope);
            Copy(mA, mEnvelopeTable);
        }
        else if (stepDepth < 0.00001 && envelopeDepth < 0.00001)
            VectorMix(mA, shapes, kf, shapes + kN, kg, kN);
        else if (fullEnvelope)
        {
            need(mEnvelopeReady, Envelope);
            Copy(mA, mC);
            VectorMultiplyAddScalar(mA, mEnvelopeTable, kN, static_cast<float>(1.0 - stepDepth));
        }
        else
        {
            VectorMix(mA, shapes, kf, shapes + kN, kg, kN);
            if (envelopeDepth > 0.00001)
            {
                need(mEnvelopeReady, Envelope);
                VectorMix(mA, mA, static_cast<float>(1.0 - envelopeDepth), mEnvelopeTable,
                          static_cast<float>(envelopeDepth), kN);
            }
            // mC was already scaled by stepDepth, hence its weight of 1. Steps are blended last,
            // over the envelope mix: with both depths at 0.5 the result is 0.25 shapes, 0.25
            // envelope and 0.5 steps.
            if (stepDepth > 0.00001)
                VectorMix(mA, mA, static_cast<float>(1.0 - stepDepth), mC, 1.0f, kN);
        }
    }

    ZpSignalShapeOperations& op = operations;
    const double skew = Bounded(op.Skew, -1.0, 1.0, 0.0);
    if (skew != 0.0)
    {
        Copy(mB, mA);
        // The cubic runs from (0, 0) to (1, 1) with slope s at both ends, where s lies between 1/3
        // and 3. Its slope in the middle is 1.5 - s / 2, which reaches exactly 0 at s = 3, so
        // within this range the read position never runs backwards.
        const double s = std::pow(3.0, skew);
        ZpCubicCoefficients g;
        g.FitHermite(0.0, 0.0, s, 1.0, 1.0, s);
        for (int i = 0; i < kN; ++i)
        {
            const float t = static_cast<float>(g.GetValue(i / 8191.0));
            mA[i] = ReadAt(mB, 8191.0 * static_cast<double>(t));
        }
    }
    const double fullSkew = Bounded(op.FullSkew, -1.0, 1.0, 0.0);
    if (fullSkew != 0.0)
    {
        Copy(mB, mA);
        // Positive values stretch the start of the period and negative ones mirror that onto its
        // end. With an exponent of 2, t = 0.5 reads position 2047.75 for a positive skew and
        // 6143.25 for a negative one.
        const double e = std::pow(10.0, std::abs(fullSkew));
        for (int i = 0; i < kN; ++i)
        {
            const double t = i / 8191.0;
            mA[i] = ReadAt(mB, 8191.0 * (fullSkew > 0.0 ? std::pow(t, e) : 1.0 - std::pow(1.0 - t, e)));
        }
    }
    const double halve = Bounded(op.Halve, -1.0, 1.0, 0.0);
    if (halve != 0.0)
    {
        Copy(mB, mA);
        // The factor keeps g between 2 and 8190, so each half still gets at least two samples.
        // Halve = 0.5 gives h = -2047 and g = 6143: the first half is stretched over 6143 samples
        // and the second squeezed into 2049. Values too small to move the middle by one sample
        // truncate to 0 and leave the table alone.
        const int h = static_cast<int>(halve * -4094.0);
        if (h != 0)
        {
            const int g = kN / 2 - h;
            ResampleTableLinear(mA, g, mB, kN / 2);
            ResampleTableLinear(mA + g, kN - g, mB + kN / 2, kN / 2);
        }
    }
    bool harmonics = false;
    for (double a : op.Harmonic)
        harmonics = harmonics || Bounded(a, -1.0, 1.0, 0.0) != 0.0;
    if (harmonics)
    {
        // The harmonics are read from this snapshot, so each is taken from the table as it was
        // before the stage and not from a sum that already contains lower ones.
        Copy(mB, mA);
        for (int m = 2; m <= 8; ++m)
        {
            const double a = Bounded(op.Harmonic[m - 2], -1.0, 1.0, 0.0);
            if (a == 0.0)
                continue;
            // fmod leaves less than one period in either direction, which is the offset range
            // AddPhasedHarmonic relies on. A phase of 2.25 becomes 0.25, an offset of 2048
            // samples.
            const double phase = std::isfinite(op.HarmonicPhase[m - 2]) ? std::fmod(op.HarmonicPhase[m - 2], 1.0) : 0.0;
            if (std::abs(phase) < 1e-50)
            {
                // Without a phase the positions are whole samples, so no interpolation is needed;
                // the mask wraps them, as in m = 3, i = 3000, where 9000 becomes 808.
                for (int i = 0; i < kN; ++i)
                    mA[i] = static_cast<float>(static_cast<double>(mA[i]) +
                                               a * static_cast<double>(mB[(static_cast<int64_t>(m) * i) & (kN - 1)]));
            }
            else
            {
                AddPhasedHarmonic(mA, mB, phase * kN, m, a);
            }
        }
    }
    if (op.TransformEnable)
    {
        need(mTransformReady, op.Transform);
        Copy(mB, mA);
        // The curve's output is scaled by kN and not by 8191, so 0.5 reads sample 4096 and 1.0
        // wraps round to sample 0.
        for (int i = 0; i < kN; ++i)
            mA[i] = ReadAt(mB, static_cast<double>(kN) * static_cast<double>(mTransformTable[i]));
    }
    const double smoothness = Bounded(Smoothness, 0.0, 1.0, 0.0);
    if (std::abs(smoothness) >= 1e-50)
    {
        // The width is at most 256, the room Prepare reserved. Raising this factor means raising
        // that reservation too, or a render on the audio thread might allocate.
        smoother.Configure(smoothness * 256.0);
        smoother.Process(mA, mA, kN, true);
    }
    float peak = 0.0f;
    if (ZpVectorKernelsUseSSE())
        VectorMaximumMagnitudeSSE(mA, kN, &peak);
    else
        for (float v : mA)
            peak = std::abs(v) > peak ? std::abs(v) : peak;
    // Non-finite samples cannot be scaled into the period: such a table renders silent.
    if (!std::isfinite(peak))
    {
        std::memset(mA, 0, sizeof(mA));
        peak = 0.0f;
    }
    // The floor limits the gain to 10 and keeps a silent table from dividing by zero. A peak of
    // 0.5 is scaled to 1, while a peak of 0.05 only reaches 0.5.
    peak = peak > 0.1f ? peak : 0.1f;
    // The period is made aside and published whole (Publish), so that a reader of the table (the
    // audio thread) never sees it half made.
    float* const out = mRendered;
    VectorMultiplyScalar(out, mA, kN, 1.0f / peak);
    // Runs after the scaling, because the curve expects samples within -1..1. Nothing rescales its
    // output, so the curve decides the final level.
    if (op.AmplitudeTransformEnable)
    {
        need(mAmplitudeReady, op.AmplitudeTransform);
        ZpEnvelopeComputer& computer = mAmplitudeComputer;
        // From the first segment, as a fresh computer starts.
        computer.Rewind(-1.7e308);
        double previous = -1.7e308;
        for (int i = 0; i < kN; ++i)
        {
            const double v = static_cast<double>(out[i]);
            // The computer is moved forward through its segments while the samples rise; when one
            // falls, it has to be set back before it is asked for a value.
            if (v < previous)
                computer.Rewind(v);
            previous = v;
            out[i] = static_cast<float>(computer.GetValue(v));
        }
    }
    // Comes after the transfer curve, so that the closing sample repeats the final first one.
    out[kN] = out[0];
    pending = false;
    // With integerSetting 3 and doubleSetting 2 the ratio is 1.5 and the table step is 2 / 3 *
    // 8192, about 5461.3.
    speedRatio = integerSetting / doubleSetting;
    tableStep = doubleSetting / integerSetting * kN;
}

void ZpSignalGenerator::Store(ZpXmlItem* e)
{
    using namespace ZpCurveXml;
    // The editor's windows and a load write the settings under the lock.
    ZpLockGuard guard(mLock);
    e->SetAttributeDouble("value", value);
    e->SetAttributeDouble("Smoothness", Smoothness);
    e->SetAttributeDouble("EnvelopeDepth", EnvelopeDepth);
    ZpXmlItem* env = e->GetOrAddSubItem("Envelope");
    // Emptied first, so that nothing from an earlier store remains beside the points written now.
    env->ClearContent();
    ZpXmlSerializer envelope(true, env);
    Envelope.Serialize(envelope);
    ZpXmlItem* step = e->GetOrAddSubItem("Step");
    step->ClearContent();
    step->SetAttributeInt("StepItemCount", StepItemCount);
    step->SetAttributeDouble("StepDepth", StepDepth);
    // Bounds the read from Step, whatever the public count has been set to.
    const int32_t steps = StepItemCount < 0 ? 0 : (StepItemCount > kMaxSteps ? kMaxSteps : StepItemCount);
    ZpXmlSerializer(true, step).SerializeFloatArray(Step, steps, "Item", 0);
    ZpXmlItem* ops = e->GetOrAddSubItem("Operations");
    StoreDouble(ops, "Skew", operations.Skew);
    StoreDouble(ops, "FullSkew", operations.FullSkew);
    StoreDouble(ops, "Halve", operations.Halve);
    // Attribute names carry the harmonic's number, Harmonic2 to Harmonic8, while the arrays start
    // at 0; LoadParts uses the same shift by 2.
    for (int m = 2; m <= 8; ++m)
    {
        StoreDouble(ops, HarmonicName("Harmonic", m), operations.Harmonic[m - 2]);
        StoreDouble(ops, HarmonicName("HarmonicPhase", m), operations.HarmonicPhase[m - 2]);
    }
    StoreFlag(ops, "TransformEnable", operations.TransformEnable);
    StoreFlag(ops, "AmplitudeTransformEnable", operations.AmplitudeTransformEnable);
    ZpXmlSerializer transform(true, ops->GetOrAddSubItem("Transform"));
    operations.Transform.Serialize(transform);
    ZpXmlSerializer amplitude(true, ops->GetOrAddSubItem("AmplitudeTransform"));
    operations.AmplitudeTransform.Serialize(amplitude);
}

void ZpSignalGenerator::Load(ZpXmlItem* e)
{
    using namespace ZpCurveXml;
    // The settings are written under the lock, which a render on the audio thread (RenderPrepared)
    // and a store hold while they read them; Update takes it itself (after the output lock).
    const bool hasValue = e->HasAttribute("value");
    {
        ZpLockGuard guard(mLock);
        // A missing Smoothness or value keeps the current setting, unlike EnvelopeDepth and the
        // scalar operations in LoadParts, which fall back to 0.
        if (e->HasAttribute("Smoothness"))
            Smoothness = Clamp(LoadDouble(e, "Smoothness", 0.0), 0.0, 1.0);
        if (hasValue)
            value = Clamp(LoadDouble(e, "value", ZpSignalGeneratorCatalogue::kDefaultShape), 0.0, 15.0);
    }
    // When a morph position is present, a period with the new position and the old parts is
    // published before the rest is read.
    if (hasValue)
        Update();
    LoadParts(e);
    Update();
}

void ZpSignalGenerator::LoadParts(ZpXmlItem* e)
{
    using namespace ZpCurveXml;
    ZpLockGuard guard(mLock);
    EnvelopeDepth = Clamp(LoadDouble(e, "EnvelopeDepth", 0.0), 0.0, 1.0);
    if (ZpXmlItem* env = e->FindSubItem("Envelope"))
    {
        // The false flag makes the serializer read; Store passes true to the same Serialize call
        // to write.
        ZpXmlSerializer envelope(false, env);
        Envelope.Serialize(envelope);
    }
    if (ZpXmlItem* step = e->FindSubItem("Step"))
    {
        // GetFoundAttribute below returns what this call found, so no other attribute lookup may
        // come between them.
        if (step->HasAttribute("StepItemCount"))
        {
            // The count bounds the step array that is read next.
            const int64_t n = step->GetFoundAttribute().ToInteger();
            // Limited while still 64 bits wide, so a count such as 5000000000 becomes 32 and is
            // not cut down to some other number by the cast.
            StepItemCount = static_cast<int32_t>(n < 1 ? 1 : (n > kMaxSteps ? kMaxSteps : n));
        }
        if (step->HasAttribute("StepDepth"))
            StepDepth = Clamp(LoadDouble(step, "StepDepth", 0.0), 0.0, 1.0);
        ZpXmlSerializer(false, step).SerializeFloatArray(Step, StepItemCount, "Item", 0);
    }
    // Adds an empty child if there is none, so the reads below find their defaults; loading can
    // therefore change the element it is given.
    ZpXmlItem* ops = e->GetOrAddSubItem("Operations");
    operations.Skew = Clamp(LoadDouble(ops, "Skew", 0.0), -1.0, 1.0);
    operations.FullSkew = Clamp(LoadDouble(ops, "FullSkew", 0.0), -1.0, 1.0);
    operations.Halve = Clamp(LoadDouble(ops, "Halve", 0.0), -1.0, 1.0);
    for (int m = 2; m <= 8; ++m)
    {
        operations.Harmonic[m - 2] = Clamp(LoadDouble(ops, HarmonicName("Harmonic", m), 0.0), -1.0, 1.0);
        // Left unbounded, since Render reduces the phase to one period and takes a non-finite one
        // as 0.
        operations.HarmonicPhase[m - 2] = LoadDouble(ops, HarmonicName("HarmonicPhase", m), 0.0);
    }
    operations.TransformEnable = LoadFlag(ops, "TransformEnable");
    operations.AmplitudeTransformEnable = LoadFlag(ops, "AmplitudeTransformEnable");
    // A missing curve element keeps the current curve, for this transform as for the amplitude one
    // below.
    if (ZpXmlItem* t = ops->FindSubItem("Transform"))
    {
        ZpXmlSerializer transform(false, t);
        operations.Transform.Serialize(transform);
    }
    if (ZpXmlItem* t = ops->FindSubItem("AmplitudeTransform"))
    {
        ZpXmlSerializer amplitude(false, t);
        operations.AmplitudeTransform.Serialize(amplitude);
    }
}
