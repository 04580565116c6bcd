#pragma once
// One second-order (or first-order) IIR section: design, its mirror in the signal-processing
// layer's IIR state, and the SSE section runs that work without that state.
//
// Section arithmetic: y[n] = c0 x[n] + c3 x[n-1] + c1 x[n-2] + c4 y[n-1] + c2 y[n-2], that is
// c0 = b0/a0, c1 = b2/a0, c2 = -a2/a0, c3 = b1/a0, c4 = -a1/a0, each designed coefficient increased
// by 1e-15 (as float, 1.0000000036274937e-15) so that decaying signals never turn denormal.

#include <cstdint>

struct IppsIIRState_32f;
struct IppsIIRState64f_32f;

// Filter types of Design.
enum ZpBiquadFilterType : int
{
    kZpBiquadPeak = 0,
    kZpBiquadLowShelf = 1,
    kZpBiquadHighShelf = 2,
    kZpBiquadLowPass = 3,
    kZpBiquadHighPass = 4,
    kZpBiquadOnePoleLowPass = 5,
    kZpBiquadOnePoleHighPass = 6,
    kZpBiquadBandPass = 7, // 0 dB peak
    kZpBiquadNotch = 8,
    kZpBiquadAllPass = 9,
};

inline constexpr double kZpDenormalGuard = static_cast<double>(1e-15f);
inline constexpr float kZpDenormalGuardFloat = 1e-15f;

class ZpBiquadFilterState;

// Double-precision section.
class ZpBiquadFilter
{
public:
    // Stores the parameters, counts the change and computes the coefficients (gain in dB, frequency
    // and sample rate in Hz). The design frequency is kept inside (0, 0.49999 rate), Q above 1e-3
    // and the gain within +-400 dB (NaN as 0), and poles that rounding or the 1e-15 guard put on or
    // beyond the unit circle are pulled just inside, so every design is stable and finite whatever
    // the parameters; the stored values are the given ones.
    // A type outside 0..9 throws ZpException "Invalid filter type." (code 2) after the parameters
    // and the counter were stored, leaving the coefficients as they were.
    void Design(int type, double gain, double frequency, double sampleRate, double q);
    // Turns the section H into H - 1 (what it adds to its input) and counts the change.
    void SubtractInput();
    // Multiplies the three feed-forward coefficients (a gain of the whole section) and counts the
    // change.
    void ScaleFeedForward(double factor);
    // Runs the section over a block through the state's library IIR state (input may equal output),
    // adding 1e-15 to every output in the same pass.
    void Process(ZpBiquadFilterState& state, const float* input, float* output, int count) const;

    int GetType() const { return mType; }
    double GetGain() const { return mGain; }
    double GetFrequency() const { return mFrequency; }
    double GetSampleRate() const { return mSampleRate; }
    double GetQ() const { return mQ; }
    int32_t GetChangeCounter() const { return mChangeCounter; }
    // c0, c1, c2, c3, c4
    const double* GetCoefficients() const { return mC; }

private:
    int32_t mType = 0;
    double mGain = 0.0;
    double mFrequency = 0.0;
    double mSampleRate = 0.0;
    double mQ = 0.0;
    int32_t mChangeCounter = 0;
    double mC[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
};

// Single-precision section: the same designs, each normalised coefficient rounded to float and
// then increased by the float 1e-15. Rounding cannot move a pole onto the unit circle: such
// coefficients are pulled just inside, as in the double designs.
class ZpBiquadFilterFloat
{
public:
    void Design(int type, float gain, float frequency, float sampleRate, float q);
    void Process(ZpBiquadFilterState& state, const float* input, float* output, int count) const;

    int GetType() const { return mType; }
    float GetGain() const { return mGain; }
    float GetFrequency() const { return mFrequency; }
    float GetSampleRate() const { return mSampleRate; }
    float GetQ() const { return mQ; }
    int32_t GetChangeCounter() const { return mChangeCounter; }
    const float* GetCoefficients() const { return mC; }

private:
    int32_t mType = 0;
    float mGain = 0.0f;
    float mFrequency = 0.0f;
    float mSampleRate = 0.0f;
    float mQ = 0.0f;
    int32_t mChangeCounter = 0;
    float mC[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

// The mirror of one section in the signal-processing layer: three pairs {counter last loaded,
// library state}. Pair 0 serves ZpBiquadFilterFloat (float taps), pair 2 ZpBiquadFilter (double
// taps); pair 1 is unused. A pair must always be synchronised with the same filter. Not copyable.
class ZpBiquadFilterState
{
public:
    ZpBiquadFilterState() = default;
    ~ZpBiquadFilterState();
    ZpBiquadFilterState(const ZpBiquadFilterState&) = delete;
    ZpBiquadFilterState& operator=(const ZpBiquadFilterState&) = delete;

    // Creates the library state from the filter's taps (zero history) or, when the filter was
    // redesigned since, loads its new taps keeping the history. A failed creation leaves the pair
    // empty and is retried next time. Returns whether a library state is ready.
    bool Synchronize(const ZpBiquadFilter& filter);
    bool SynchronizeFloat(const ZpBiquadFilterFloat& filter);
    // Frees the library states; the next synchronisation starts from silence.
    void Release();

    IppsIIRState64f_32f* GetDoubleState() const { return mDouble; }
    IppsIIRState_32f* GetFloatState() const { return mFloat; }
    int32_t GetDoubleCounter() const { return mDoubleCounter; }
    int32_t GetFloatCounter() const { return mFloatCounter; }

private:
    int32_t mFloatCounter = -1;
    IppsIIRState_32f* mFloat = nullptr; // owns
    int32_t mUnusedCounter = -1;
    IppsIIRState_32f* mUnused = nullptr; // owns
    int32_t mDoubleCounter = -1;
    IppsIIRState64f_32f* mDouble = nullptr; // owns
};

// Section runs over a caller-held state {x[n-2], y[n-2], x[n-1], y[n-1]} and the coefficients in the
// filter's order c0..c4: y = ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15; the state becomes
// (s2, s3, x, y) after every sample. A count of 0 or less changes nothing.
void BiquadRunSSE(const float* coefficients, float* state, const float* input, float* output, int count);
// In double, x widened, y kept in double in the state and written as float.
void BiquadRunDoubleSSE(const double* coefficients, double* state, const float* input, float* output, int count);
void BiquadRunDoubleIOSSE(const double* coefficients, double* state, const double* input, double* output, int count);
// Several sections in series over a block, with the same results as the run above section after
// section (the first reading input, the others in place on output): coefficients 5 and state 4
// values per section, in section order. The sections are pipelined in the lanes of SSE registers
// (section k works on sample n - k while section k - 1 works on sample n - k + 1), so no section
// waits for another. No sections or a count of 0 or less changes nothing.
void BiquadRunCascadeSSE(const float* coefficients, float* states, int sections, const float* input, float* output,
                         int count);
void BiquadRunCascadeDoubleSSE(const double* coefficients, double* states, int sections, const float* input,
                               float* output, int count);
// Two channels through the same double cascade, each with its own states (4 values per section):
// each channel gets what BiquadRunCascadeDoubleSSE gives it, the two channels' steps interleaved.
void BiquadRunCascadeDoubleStereoSSE(const double* coefficients, double* statesLeft, double* statesRight,
                                     int sections, const float* inputLeft, const float* inputRight,
                                     float* outputLeft, float* outputRight, int count);
