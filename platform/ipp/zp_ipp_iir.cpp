/*
 * Runs cascades of second-order IIR sections over float samples, with coefficients and history
 * held in double. A create call validates and normalizes the taps and hands back an opaque handle.
 * The filter calls then check its tag, run section after section through the destination buffer
 * and leave the updated history in the state, so a signal may be split over calls. The SSE2 paths
 * put two channels, or two successive sections, in the two lanes of a vector and keep the scalar
 * path's order of operations. A handle stays usable until its matching free call.
 */
#include "platform/ipp/zp_ipp_iir.h"

#include <emmintrin.h>

#include <new>

namespace {

// The tag stored in a state names the tap type it was created with. It guards the casts from the
// opaque handles, and kMagic32f also switches on the rounding of coefficients to float in
// LoadTaps.
constexpr std::uint32_t kMagic32f = 0x5a504949u;
constexpr std::uint32_t kMagic64f = 0x5a504964u;

struct Section
{
    // Already divided by a0, which is why a0 itself is not kept.
    double b0, b1, b2, a1, a2;
    // The last two inputs and outputs, index 1 being the newer. The outputs are kept in double,
    // before rounding to float and before any offset, so neither feeds back into the recursion.
    double x1, x2, y1, y2;
};

struct IIRState
{
    // Compared in the calls that take a handle before the sections are touched.
    std::uint32_t magic;
    // Number of sections, at least 1 once Create has succeeded.
    int count;
    Section* sections; // owns
};

// Reads six taps per section in the order b0, b1, b2, a0, a1, a2 and stores them divided by a0.
// The taps 2, 4, 2, 2, 1, 0.5 become b = 1, 2, 1 and a = 0.5, 0.25. The history is left alone, so
// SetTaps can change a running filter.
template <typename Tap>
IppStatus LoadTaps(Section* sections, int count, const Tap* taps, bool roundToFloat)
{
    // Every a0 is checked before the first write; a zero in a later section therefore leaves all
    // the old coefficients in place when called from SetTaps.
    for (int i = 0; i < count; ++i)
        if (taps[6 * i + 3] == Tap(0))
            return ippStsDivByZeroErr;
    for (int i = 0; i < count; ++i)
    {
        const Tap* t = taps + 6 * i;
        const double a0 = static_cast<double>(t[3]);
        double c[5] = {t[0] / a0, t[1] / a0, t[2] / a0, t[4] / a0, t[5] / a0};
        // Float taps get float quotients: 1/3 is cut to the nearest float before it is widened
        // again. With a0 equal to 1 the quotients are the taps themselves, which are floats
        // already, so the step is skipped.
        if (roundToFloat && t[3] != Tap(1))
            for (double& v : c)
                v = static_cast<double>(static_cast<float>(v));
        Section& s = sections[i];
        s.b0 = c[0];
        s.b1 = c[1];
        s.b2 = c[2];
        s.a1 = c[3];
        s.a2 = c[4];
    }
    return ippStsNoErr;
}

// Builds a state and publishes it through out only when everything has succeeded. Past the null
// checks, out holds null on each failure. A null history starts the filter from rest; otherwise it
// supplies four values per section.
template <typename Tap>
IppStatus Create(IIRState** out, std::uint32_t magic, const Tap* taps, int count, const Tap* history)
{
    if (out == nullptr || taps == nullptr)
        return ippStsNullPtrErr;
    *out = nullptr;
    if (count <= 0)
        return ippStsSizeErr;
    auto* state = new (std::nothrow) IIRState{magic, count, nullptr};
    if (state == nullptr)
        return ippStsMemAllocErr;
    // The trailing parentheses zero the sections, which a null history relies on.
    state->sections = new (std::nothrow) Section[static_cast<std::size_t>(count)]();
    if (state->sections == nullptr)
    {
        delete state;
        return ippStsMemAllocErr;
    }
    // The tag, not the template type, decides about rounding here, as it does in SetTaps.
    const IppStatus status = LoadTaps(state->sections, count, taps, magic == kMagic32f);
    if (status != ippStsNoErr)
    {
        // The state has no destructor that frees the array, so both deletes are needed, array
        // first.
        delete[] state->sections;
        delete state;
        return status;
    }
    if (history != nullptr)
        for (int i = 0; i < count; ++i)
        {
            // The order x1, x2, y1, y2 is the one ZpIppIIRGetHistory64f_32f writes, so a saved
            // history can be passed back in.
            Section& s = state->sections[i];
            s.x1 = static_cast<double>(history[4 * i]);
            s.x2 = static_cast<double>(history[4 * i + 1]);
            s.y1 = static_cast<double>(history[4 * i + 2]);
            s.y2 = static_cast<double>(history[4 * i + 3]);
        }
    *out = state;
    return ippStsNoErr;
}

// One section over a block: each section's history stays in registers; the output is rounded to
// float (like the data between calls) and, with kOffset, increased by offset (without, a -0 stays).
template <bool kOffset>
void FilterSection(Section& s, const float* in, float* out, int len, float offset)
{
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    for (int i = 0; i < len; ++i)
    {
        // The input is read before out[i] is written, so in and out may be the same buffer.
        const double x = static_cast<double>(in[i]);
        // Everything but the last output first: the recursion then waits for one multiply and
        // one subtraction per sample.
        const double partial = ((b0 * x + b1 * x1) + b2 * x2) - a2 * y2;
        const double y = partial - a1 * y1;
        // The older value moves first; the other way round, x2 would receive the current sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Only the stored sample is rounded and offset; y1 keeps the full double. The next section
        // reads the stored float.
        out[i] = kOffset ? static_cast<float>(y) + offset : static_cast<float>(y);
    }
    // Handing the history back lets the next block continue as if there had been no break.
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
}

// Checks the arguments, then runs the sections one after the other. With kOffset the offset is
// added after each section, not once at the end, so later sections filter the earlier offsets too.
template <bool kOffset = false>
IppStatus Filter(const float* src, float* dst, int len, IIRState* state, std::uint32_t magic, float offset = 0.0f)
{
    if (src == nullptr || dst == nullptr || state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    if (len <= 0)
        return ippStsSizeErr;
    // Section by section over the block; the first section reads src.
    const float* in = src;
    for (int k = 0; k < state->count; ++k)
    {
        // From the second section on, input and output are both dst, which the caller's buffer
        // provides, so no scratch memory is needed.
        FilterSection<kOffset>(state->sections[k], in, dst, len, offset);
        in = dst;
    }
    return ippStsNoErr;
}

#if defined(__i386__)
// The coefficients of both lanes and the output offset, aligned for memory operands.
struct alignas(16) StereoCoefficients
{
    // The assembly below addresses these by fixed byte offsets: b0 at 0, b1 at 16, b2 at 32, a1 at
    // 48, a2 at 64 and add at 80. Reordering or inserting a member would silently feed it wrong
    // coefficients.
    __m128d b0, b1, b2, a1, a2;
    __m128 add;
};

// Four samples a turn on i686, whose eight vector registers make the compiler load the
// coefficients in extra instructions and move the history between registers. Here the history
// stays in four registers whose roles turn with each sample (each input and output is formed in a
// register the sample freed) and come back after four, the coefficients are memory operands, and
// each operation is FilterSectionStereo's, in its order (a product or a sum of two takes its
// operands either way round, to the bit). Returns the samples done (a multiple of four).
int FilterSectionStereoQuads(const StereoCoefficients& k, __m128d& x1, __m128d& x2, __m128d& y1, __m128d& y2,
                             const float* inL, const float* inR, float* outL, float* outR, int len)
{
    // Rounds down to whole turns: for len = 10, n is 8 and the caller does samples 8 and 9.
    const int n = len / 4 * 4;
    // The loop tests its count at the bottom, so entering it with n = 0 would still process four
    // samples.
    if (n == 0)
        return 0;
    __m128d t0, t1, t2;
    int i = 0;
    // Left is the low lane, right the high one; shufps $0x55 brings the right result down for its
    // movss. Both channels of a sample are loaded before either is stored, so filtering in place
    // works. The five pointers and i take six general registers, which is why n is a memory
    // operand. The memory clobber is needed because the samples are reached only through pointers.
    // Changing one sample's register roles means changing the following ones, as the fourth must
    // end with the history back in x1, x2, y1, y2.
    __asm__ volatile("1:\n\t"
                     // sample 0: history (x1, x2, y1, y2), output into t1
                     "movapd 32(%[k]), %[t2]\n\t"
                     "mulpd %[x2], %[t2]\n\t"
                     "movss 0(%[inL],%[i],4), %[x2]\n\t"
                     "movss 0(%[inR],%[i],4), %[t0]\n\t"
                     "unpcklps %[t0], %[x2]\n\t"
                     "cvtps2pd %[x2], %[x2]\n\t"
                     "movapd 0(%[k]), %[t1]\n\t"
                     "mulpd %[x2], %[t1]\n\t"
                     "movapd 16(%[k]), %[t0]\n\t"
                     "mulpd %[x1], %[t0]\n\t"
                     "addpd %[t0], %[t1]\n\t"
                     "addpd %[t2], %[t1]\n\t"
                     "mulpd 64(%[k]), %[y2]\n\t"
                     "subpd %[y2], %[t1]\n\t"
                     "movapd 48(%[k]), %[t2]\n\t"
                     "mulpd %[y1], %[t2]\n\t"
                     "subpd %[t2], %[t1]\n\t"
                     "cvtpd2ps %[t1], %[t2]\n\t"
                     "addps 80(%[k]), %[t2]\n\t"
                     "movss %[t2], 0(%[outL],%[i],4)\n\t"
                     "shufps $0x55, %[t2], %[t2]\n\t"
                     "movss %[t2], 0(%[outR],%[i],4)\n\t"
                     // sample 1: history (x2, x1, t1, y1), output into t0
                     "movapd 32(%[k]), %[t2]\n\t"
                     "mulpd %[x1], %[t2]\n\t"
                     "movss 4(%[inL],%[i],4), %[x1]\n\t"
                     "movss 4(%[inR],%[i],4), %[y2]\n\t"
                     "unpcklps %[y2], %[x1]\n\t"
                     "cvtps2pd %[x1], %[x1]\n\t"
                     "movapd 0(%[k]), %[t0]\n\t"
                     "mulpd %[x1], %[t0]\n\t"
                     "movapd 16(%[k]), %[y2]\n\t"
                     "mulpd %[x2], %[y2]\n\t"
                     "addpd %[y2], %[t0]\n\t"
                     "addpd %[t2], %[t0]\n\t"
                     "mulpd 64(%[k]), %[y1]\n\t"
                     "subpd %[y1], %[t0]\n\t"
                     "movapd 48(%[k]), %[t2]\n\t"
                     "mulpd %[t1], %[t2]\n\t"
                     "subpd %[t2], %[t0]\n\t"
                     "cvtpd2ps %[t0], %[t2]\n\t"
                     "addps 80(%[k]), %[t2]\n\t"
                     "movss %[t2], 4(%[outL],%[i],4)\n\t"
                     "shufps $0x55, %[t2], %[t2]\n\t"
                     "movss %[t2], 4(%[outR],%[i],4)\n\t"
                     // sample 2: history (x1, x2, t0, t1), output into y2
                     "movapd 32(%[k]), %[t2]\n\t"
                     "mulpd %[x2], %[t2]\n\t"
                     "movss 8(%[inL],%[i],4), %[x2]\n\t"
                     "movss 8(%[inR],%[i],4), %[y1]\n\t"
                     "unpcklps %[y1], %[x2]\n\t"
                     "cvtps2pd %[x2], %[x2]\n\t"
                     "movapd 0(%[k]), %[y2]\n\t"
                     "mulpd %[x2], %[y2]\n\t"
                     "movapd 16(%[k]), %[y1]\n\t"
                     "mulpd %[x1], %[y1]\n\t"
                     "addpd %[y1], %[y2]\n\t"
                     "addpd %[t2], %[y2]\n\t"
                     "mulpd 64(%[k]), %[t1]\n\t"
                     "subpd %[t1], %[y2]\n\t"
                     "movapd 48(%[k]), %[t2]\n\t"
                     "mulpd %[t0], %[t2]\n\t"
                     "subpd %[t2], %[y2]\n\t"
                     "cvtpd2ps %[y2], %[t2]\n\t"
                     "addps 80(%[k]), %[t2]\n\t"
                     "movss %[t2], 8(%[outL],%[i],4)\n\t"
                     "shufps $0x55, %[t2], %[t2]\n\t"
                     "movss %[t2], 8(%[outR],%[i],4)\n\t"
                     // sample 3: history (x2, x1, y2, t0), output into y1
                     "movapd 32(%[k]), %[t2]\n\t"
                     "mulpd %[x1], %[t2]\n\t"
                     "movss 12(%[inL],%[i],4), %[x1]\n\t"
                     "movss 12(%[inR],%[i],4), %[t1]\n\t"
                     "unpcklps %[t1], %[x1]\n\t"
                     "cvtps2pd %[x1], %[x1]\n\t"
                     "movapd 0(%[k]), %[y1]\n\t"
                     "mulpd %[x1], %[y1]\n\t"
                     "movapd 16(%[k]), %[t1]\n\t"
                     "mulpd %[x2], %[t1]\n\t"
                     "addpd %[t1], %[y1]\n\t"
                     "addpd %[t2], %[y1]\n\t"
                     "mulpd 64(%[k]), %[t0]\n\t"
                     "subpd %[t0], %[y1]\n\t"
                     "movapd 48(%[k]), %[t2]\n\t"
                     "mulpd %[y2], %[t2]\n\t"
                     "subpd %[t2], %[y1]\n\t"
                     "cvtpd2ps %[y1], %[t2]\n\t"
                     "addps 80(%[k]), %[t2]\n\t"
                     "movss %[t2], 12(%[outL],%[i],4)\n\t"
                     "shufps $0x55, %[t2], %[t2]\n\t"
                     "movss %[t2], 12(%[outR],%[i],4)\n\t"
                     "add $4, %[i]\n\t"
                     "cmp %[n], %[i]\n\t"
                     "jl 1b\n\t"
                     : [x1] "+x"(x1), [x2] "+x"(x2), [y1] "+x"(y1), [y2] "+x"(y2), [t0] "=&x"(t0), [t1] "=&x"(t1),
                       [t2] "=&x"(t2), [i] "+r"(i)
                     : [k] "r"(&k), [inL] "r"(inL), [inR] "r"(inR), [outL] "r"(outL), [outR] "r"(outR), [n] "m"(n)
                     : "memory", "cc");
    return n;
}
#endif

// Two channels of one-section states in the two lanes: the same operations as FilterSection on
// each lane, so the same bits.
void FilterSectionStereo(Section& l, Section& r, const float* inL, const float* inR, float* outL, float* outR, int len,
                         float offset)
{
    // _mm_set_pd takes the high lane first, so r comes before l to put left in the low lane.
    const __m128d b0 = _mm_set_pd(r.b0, l.b0), b1 = _mm_set_pd(r.b1, l.b1), b2 = _mm_set_pd(r.b2, l.b2);
    const __m128d a1 = _mm_set_pd(r.a1, l.a1), a2 = _mm_set_pd(r.a2, l.a2);
    // The offset is added even when it is zero, as in FilterSection<true>: a -0 output then
    // becomes +0.
    const __m128 add = _mm_set1_ps(offset);
    __m128d x1 = _mm_set_pd(r.x1, l.x1), x2 = _mm_set_pd(r.x2, l.x2);
    __m128d y1 = _mm_set_pd(r.y1, l.y1), y2 = _mm_set_pd(r.y2, l.y2);
    int i = 0;
#if defined(__i386__)
    const StereoCoefficients k{b0, b1, b2, a1, a2, add};
    // The quads update the history by reference and return where the loop below picks up, at most
    // three samples from the end.
    i = FilterSectionStereoQuads(k, x1, x2, y1, y2, inL, inR, outL, outR, len);
#endif
    // Without the i686 path this loop handles the whole block.
    for (; i < len; ++i)
    {
        // The unpack sets the two floats side by side in the low half, the half _mm_cvtps_pd
        // widens.
        const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i)));
        const __m128d partial = _mm_sub_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2)), _mm_mul_pd(a2, y2));
        const __m128d y = _mm_sub_pd(partial, _mm_mul_pd(a1, y1));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // The conversion leaves both results in the low two floats; the upper two are not used.
        const __m128 out = _mm_add_ps(_mm_cvtpd_ps(y), add);
        _mm_store_ss(outL + i, out);
        _mm_store_ss(outR + i, _mm_shuffle_ps(out, out, 1));
    }
    // The low lane goes back to l and the high lane to r. The two must be distinct sections, or
    // the second write would replace the first.
    l.x1 = _mm_cvtsd_f64(x1);
    r.x1 = _mm_cvtsd_f64(_mm_unpackhi_pd(x1, x1));
    l.x2 = _mm_cvtsd_f64(x2);
    r.x2 = _mm_cvtsd_f64(_mm_unpackhi_pd(x2, x2));
    l.y1 = _mm_cvtsd_f64(y1);
    r.y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(y1, y1));
    l.y2 = _mm_cvtsd_f64(y2);
    r.y2 = _mm_cvtsd_f64(_mm_unpackhi_pd(y2, y2));
}

// Two sections in series over a block, pipelined in the two lanes: lane 0 runs the first section
// on sample i while lane 1 runs the second on sample i - kPairLag, reading the first's output from
// dst (rounded to float and increased by offset, as the section after section run reads it). The
// lag keeps the way from the first section's output to the second's input off the recursion. Each
// lane does the operations of FilterSection, so the same bits.
constexpr int kPairLag = 8;

// Coefficients and history of two sections, the first in lane 0 and the second in lane 1, with a
// step that can advance either lane alone.
struct SectionPair
{
    // FilterSectionPair fills these by position, so their order must match its initializer.
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;
    __m128 add;

    // Which lanes a step advances: both in the main run, one alone at the start and end of a
    // block.
    enum Lanes { kBoth, kFirst, kSecond };

    // One step; the lanes not taking part keep their history. Returns the outputs rounded to float
    // and offset.
    template <Lanes kLanes>
    __m128 Step(__m128d x)
    {
        // Computed for both lanes in every mode; in a single-lane step the idle lane's result is
        // meaningless and the caller must not store it.
        const __m128d partial = _mm_sub_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2)), _mm_mul_pd(a2, y2));
        const __m128d y = _mm_sub_pd(partial, _mm_mul_pd(a1, y1));
        // The older values are settled before x1 and y1 are overwritten, since they are taken from
        // them.
        const __m128d nextX2 = Keep<kLanes>(x2, x1), nextY2 = Keep<kLanes>(y2, y1);
        x1 = Keep<kLanes>(x1, x);
        y1 = Keep<kLanes>(y1, y);
        x2 = nextX2;
        y2 = nextY2;
        return _mm_add_ps(_mm_cvtpd_ps(y), add);
    }

    // Picks new or old history per lane. _mm_move_sd takes the low lane from its second argument
    // and the high lane from its first, so swapping the arguments swaps which lane advances.
    template <Lanes kLanes>
    static __m128d Keep(__m128d old, __m128d now)
    {
        if constexpr (kLanes == kBoth)
            return now;
        else if constexpr (kLanes == kFirst)
            return _mm_move_sd(old, now);
        else
            return _mm_move_sd(now, old);
    }
};

// Three phases: the first section alone, both together, the second alone. With len = 20, lane 0
// runs samples 0 to 7 alone, then 8 to 19 while lane 1 runs 0 to 11, and lane 1 finishes 12 to 19.
// Each section thus sees every sample once, in order. The sections must be distinct, as both
// histories are loaded at the start and written back at the end.
void FilterSectionPair(Section& a, Section& b, const float* in, float* out, int len, float offset)
{
    SectionPair p{_mm_set_pd(b.b0, a.b0), _mm_set_pd(b.b1, a.b1), _mm_set_pd(b.b2, a.b2), _mm_set_pd(b.a1, a.a1),
                  _mm_set_pd(b.a2, a.a2), _mm_set_pd(b.x1, a.x1), _mm_set_pd(b.x2, a.x2), _mm_set_pd(b.y1, a.y1),
                  _mm_set_pd(b.y2, a.y2), _mm_set1_ps(offset)};
    const auto load = [](const float* first, const float* second) {
        return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(first), _mm_load_ss(second)));
    };
    // A block shorter than the lag has no joint phase: with len = 5, the first section runs all
    // five samples and then the second does.
    const int lead = len < kPairLag ? len : kPairLag;
    int i = 0;
    for (; i < lead; ++i)
        _mm_store_ss(out + i, p.Step<SectionPair::kFirst>(load(in + i, in + i)));
    // Until lane 1 replaces it, out holds the first section's result. Writes reach index i at
    // most, so input still to come is intact when in equals out.
    for (; i < len; ++i)
    {
        // Both inputs are read before either output is written (src may be dst).
        const __m128 rounded = p.Step<SectionPair::kBoth>(load(in + i, out + i - kPairLag));
        _mm_store_ss(out + i, rounded);
        _mm_store_ss(out + i - kPairLag, _mm_shuffle_ps(rounded, rounded, 1));
    }
    // The last lead samples in out have passed the first section only. Lane 0 gets the same value
    // as filler and keeps its history.
    for (i = len - lead; i < len; ++i)
    {
        const __m128 rounded = p.Step<SectionPair::kSecond>(load(out + i, out + i));
        _mm_store_ss(out + i, _mm_shuffle_ps(rounded, rounded, 1));
    }
    a.x1 = _mm_cvtsd_f64(p.x1);
    b.x1 = _mm_cvtsd_f64(_mm_unpackhi_pd(p.x1, p.x1));
    a.x2 = _mm_cvtsd_f64(p.x2);
    b.x2 = _mm_cvtsd_f64(_mm_unpackhi_pd(p.x2, p.x2));
    a.y1 = _mm_cvtsd_f64(p.y1);
    b.y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(p.y1, p.y1));
    a.y2 = _mm_cvtsd_f64(p.y2);
    b.y2 = _mm_cvtsd_f64(_mm_unpackhi_pd(p.y2, p.y2));
}

// Replaces the coefficients and keeps the history, so the output carries on from the old state.
// The tap count is not passed: taps must hold six values for each section the state was created
// with.
template <typename Tap>
IppStatus SetTaps(const Tap* taps, IIRState* state, std::uint32_t magic)
{
    if (taps == nullptr || state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    return LoadTaps(state->sections, state->count, taps, magic == kMagic32f);
}

// Releases the array and the state; the handle is dead afterwards. Null is reported as an error,
// not ignored as delete would.
IppStatus Free(IIRState* state, std::uint32_t magic)
{
    if (state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    state->magic = 0;
    delete[] state->sections;
    delete state;
    return ippStsNoErr;
}

// The public handle types are opaque names for IIRState. The cast checks nothing, so callers
// compare the tag before using the sections.
IIRState* Cast(IppsIIRState_32f* p)
{
    return reinterpret_cast<IIRState*>(p);
}

IIRState* Cast(IppsIIRState64f_32f* p)
{
    return reinterpret_cast<IIRState*>(p);
}

} // namespace

// Float taps, six per section, and float history, four per section or null for a start from rest.
IppStatus ippsIIRInitAlloc_BiQuad_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int numBq,
                                      const Ipp32f* pDlyLine)
{
    return Create(reinterpret_cast<IIRState**>(ppState), kMagic32f, pTaps, numBq, pDlyLine);
}

// Double taps and history; the normalized coefficients keep double precision, while the samples
// are still float.
IppStatus ippsIIRInitAlloc64f_BiQuad_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq,
                                         const Ipp64f* pDlyLine)
{
    return Create(reinterpret_cast<IIRState**>(ppState), kMagic64f, pTaps, numBq, pDlyLine);
}

// Fails without changing the filter if any section's a0 is zero.
IppStatus ippsIIRSetTaps_32f(const Ipp32f* pTaps, IppsIIRState_32f* pState)
{
    return SetTaps(pTaps, Cast(pState), kMagic32f);
}

IppStatus ippsIIRSetTaps64f_32f(const Ipp64f* pTaps, IppsIIRState64f_32f* pState)
{
    return SetTaps(pTaps, Cast(pState), kMagic64f);
}

IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState)
{
    return Filter(pSrc, pDst, len, Cast(pState), kMagic32f);
}

// Filters in place by passing one buffer as both source and destination.
IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState)
{
    return Filter(pSrcDst, pSrcDst, len, Cast(pState), kMagic32f);
}

IppStatus ippsIIR64f_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState64f_32f* pState)
{
    return Filter(pSrc, pDst, len, Cast(pState), kMagic64f);
}

IppStatus ippsIIR64f_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState)
{
    return Filter(pSrcDst, pSrcDst, len, Cast(pState), kMagic64f);
}

IppStatus ippsIIRFree_32f(IppsIIRState_32f* pState)
{
    return Free(Cast(pState), kMagic32f);
}

IppStatus ippsIIRFree64f_32f(IppsIIRState64f_32f* pState)
{
    return Free(Cast(pState), kMagic64f);
}

// Like ippsIIR_32f, but adds offset after each section. Passing 0 is not quite the same as that
// call, since a -0 output turns into +0.
IppStatus ZpIppIIROffset_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState, Ipp32f offset)
{
    return Filter<true>(pSrc, pDst, len, Cast(pState), kMagic32f, offset);
}

IppStatus ZpIppIIROffset64f_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState64f_32f* pState, Ipp32f offset)
{
    return Filter<true>(pSrc, pDst, len, Cast(pState), kMagic64f, offset);
}

// Runs count states of one section each in series, two at a time through FilterSectionPair. The
// result is that of filtering with each state in turn, offset added after each.
IppStatus ZpIppIIRCascade64f_32f(IppsIIRState64f_32f* const* pStates, int count, const Ipp32f* pSrc, Ipp32f* pDst,
                                 int len, Ipp32f offset)
{
    if (pStates == nullptr || pSrc == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0 || count <= 0)
        return ippStsSizeErr;
    // All states are checked before any sample is written, so a bad handle leaves buffers and
    // histories as they were.
    for (int k = 0; k < count; ++k)
    {
        const IIRState* state = Cast(pStates[k]);
        if (state == nullptr)
            return ippStsNullPtrErr;
        if (state->magic != kMagic64f || state->count != 1)
            return ippStsContextMatchErr;
        // A state listed twice is refused: within a pair, both lanes would start from the same
        // history and one lane's update would be lost.
        for (int j = 0; j < k; ++j)
            if (pStates[j] == pStates[k])
                return ippStsContextMatchErr;
    }
    const float* in = pSrc;
    int k = 0;
    // With five states the pairs are 0 with 1 and 2 with 3, and state 4 is left for the scalar
    // section below.
    for (; k + 1 < count; k += 2)
    {
        FilterSectionPair(Cast(pStates[k])->sections[0], Cast(pStates[k + 1])->sections[0], in, pDst, len, offset);
        in = pDst;
    }
    if (k < count)
        FilterSection<true>(Cast(pStates[k])->sections[0], in, pDst, len, offset);
    return ippStsNoErr;
}

// Filters two channels through count one-section states each, state k of both sides running
// together in the two lanes. Offset is added after each section on both channels.
IppStatus ZpIppIIRStereo64f_32f(IppsIIRState64f_32f* const* pLeft, IppsIIRState64f_32f* const* pRight, int count,
                                const Ipp32f* pSrcLeft, const Ipp32f* pSrcRight, Ipp32f* pDstLeft, Ipp32f* pDstRight,
                                int len, Ipp32f offset)
{
    if (pLeft == nullptr || pRight == nullptr || pSrcLeft == nullptr || pSrcRight == nullptr || pDstLeft == nullptr ||
        pDstRight == nullptr)
        return ippStsNullPtrErr;
    if (len <= 0 || count <= 0)
        return ippStsSizeErr;
    for (int k = 0; k < count; ++k)
    {
        const IIRState* l = Cast(pLeft[k]);
        const IIRState* r = Cast(pRight[k]);
        if (l == nullptr || r == nullptr)
            return ippStsNullPtrErr;
        // The two sides may use different coefficients but not the same state, as each lane needs
        // a history of its own.
        if (l->magic != kMagic64f || r->magic != kMagic64f || l->count != 1 || r->count != 1 || l == r)
            return ippStsContextMatchErr;
    }
    const float* inL = pSrcLeft;
    const float* inR = pSrcRight;
    for (int k = 0; k < count; ++k)
    {
        FilterSectionStereo(Cast(pLeft[k])->sections[0], Cast(pRight[k])->sections[0], inL, inR, pDstLeft, pDstRight,
                            len, offset);
        // The first section reads the sources; later ones work in place on the destinations.
        inL = pDstLeft;
        inR = pDstRight;
    }
    return ippStsNoErr;
}

// Copies out four doubles per section, so pHistory needs room for 4 * count values. Passed to
// ippsIIRInitAlloc64f_BiQuad_32f with the same taps, they let a new state continue where this one
// stands.
IppStatus ZpIppIIRGetHistory64f_32f(const IppsIIRState64f_32f* pState, Ipp64f* pHistory)
{
    // The const is dropped only to fit Cast; the state is just read.
    const IIRState* state = Cast(const_cast<IppsIIRState64f_32f*>(pState));
    if (state == nullptr || pHistory == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != kMagic64f)
        return ippStsContextMatchErr;
    for (int k = 0; k < state->count; ++k)
    {
        const Section& section = state->sections[k];
        pHistory[4 * k] = section.x1;
        pHistory[4 * k + 1] = section.x2;
        pHistory[4 * k + 2] = section.y1;
        pHistory[4 * k + 3] = section.y2;
    }
    return ippStsNoErr;
}
