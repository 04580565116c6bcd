/*
 * Runs a chain of utility stages over blocks of float audio in place: volume and panorama, gain,
 * DC blocking, sign inversion, channel swap, delay, RMS level, envelope, math, a user formula and
 * a mid/side style coder. The constructor fills the parameter records; Update turns their values
 * into rings, coefficients and a compiled formula, and ProcessAudio runs the stages from that
 * state. Both hold the lock from GetLockReference while they use that state. PrepareEdit allocates
 * rings or compiles a formula ahead of an edit, and Update finds the result by thread and content,
 * so the work need not be done under that lock.
 */
#include "products/zp_utility/zp_utility_effect.h"

#include "core/zp_exception.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The formula of text; null when it does not compile (the stage then stays off).
std::unique_ptr<ZpExpression::Item> CompileOrNull(const ZpString& text)
{
    // Only ZpException, the compiler's report of a faulty formula, becomes null. Anything else
    // thrown, such as a failed allocation, passes through to the caller.
    try
    {
        return ZpExpression::Compile(text);
    }
    catch (const ZpException&)
    {
        // Update stores the hash of a text that failed just as it does for one that compiled, so a
        // faulty formula is not compiled again until its text changes.
        return nullptr;
    }
}

// The position is the stored value: ProcessAudio runs position + 1 first-order sections of 6 dB
// per octave each, so entry 3 runs four of them for -24 dB. Its clamp to 0..5 and the per-channel
// filter state must grow along with this list.
const char* const kAttenuations[6] = {"-6dB / octave",  "-12dB / octave", "-18dB / octave",
                                      "-24dB / octave", "-30dB / octave", "-36dB / octave"};
// Positions index kInverseLogs and kBaseValues in RunMath, so the three lists must keep the same
// order.
const char* const kBases[3] = {"2", "e", "10"};
// Positions are the case numbers of the switch in RunCoder; reordering the names would change what
// a stored setting does.
const char* const kCoderModes[4] = {"Left+Right -> Mono+Stereo", "Mono+Stereo -> Left+Right", "Left+Right -> Mono",
                                    "Left+Right -> Stereo"};

// The help texts of the records, in record order.
const char* const kHelp[30] = {
    "<name>Basic panel</name> contains basic audio processing features.",
    "<name>Volume</name> defines input volume adjustment, which is basically only alternative to gain wit"
    "h different range.",
    "<name>Gain</name> defines input gain.",
    "<name>Panorama</name> defines panorama applied on the input.",
    "<name>Invert left channel</name> inverts sign of all samples in left channel. It is useful when proc"
    "essing recordings, that are out-of-phase. It should not be used as a form of stereo-expansion.",
    "<name>Invert right channel</name> inverts sign of all samples in right channel. It is useful when pr"
    "ocessing recordings, that are out-of-phase. It should not be used as a form of stereo-expansion.",
    "<name>Swap left and right channels</name> swaps samples between left and right channels.",
    "<name>DC blocker</name> activates a DC blocking filter. DC is a zero-frequency usually caused by ana"
    "log to digital converters, tube simulations etc. and you can imagine it by simply moving the wavefor"
    "m up or down. It can be considered an artifact, because, although it cannot be heard, it lowers avai"
    "lable bitspace, so it may be needed to remove it. However since it is a filter and you should minimi"
    "ze filtering of the audio, you should use it only when needed, not as a general precaution.",
    "<name>Quality</name> defines cut-off frequency of the DC blocker filter. There is no difference in C"
    "PU requirements, however higher quality causes longer filter tail. This means, that after the audio "
    "signal finishes, the filter will decay for longer time, which may be perceived as post-ringing.",
    "<name>Attenuation</name> defines attenuation for the DC component. Higher attenuation causes longer "
    "filter tail, higher affection of the frequencies above DC and higher CPU cost.",
    "<name>Delay panel</name> contains multiple ways of delaying the input signal. You may use it to fix "
    "phase problems, compensate for latency etc.",
    "<name>Samples</name> defines number of samples to delay the signal.",
    "<name>Milliseconds</name> defines time to delay the signal.",
    "<name>RMS panel</name> contains RMS (root-mean-square) detection parameters. RMS is usually used as "
    "input for envelope detector for dynamic processors.",
    "<name>Length</name> defines length of the RMS. Higher value provides smoother results, but slower re"
    "sponse to transients.",
    "<name>RMS hold</name> defines the time that signal RMS level holds its maximum.",
    "<name>Envelope panel</name> provides a simplified envelope detector. It doesn't make sense on its ow"
    "n, but you can use it to prepare secondary input for a side-chain compressor for example.",
    "<name>Attack</name> defines speed the envelope level can rise. The lower the value is, the faster th"
    "e level can increase.",
    "<name>Release</name> defines speed the envelope level can fall. The lower the value is, the faster t"
    "he level can decrease.",
    "<name>Math panel</name> contains mathematical operations which may come handy for some audio process"
    "ing.",
    "<name>Add</name> increases every sample by specified value. Note that this basically adds DC compone"
    "nt.",
    "<name>Exp</name> makes every sample y = x ^ base and mixes it with the original value. This operatio"
    "n inverts logarithm, however note that these operations can be completely inverted only for positive"
    " input values.",
    "<name>Log</name> makes every sample y = log_base(x) and mixes it with the original value. This opera"
    "tion inverts exponential, however note that these operations can be completely inverted only for pos"
    "itive input values. Logarithm returns correct values for samples above zero only. For samples lower "
    "than or equal to 1E-20, it returns the same value as for 1E-20.",
    "<name>Base</name> defines base for the logarithm and exponential functions.",
    "<name>Expression panel</name> lets you perform processing based on mathematical expressions. Note th"
    "at this processing is much slower than using standard components and also the audio quality may be w"
    "orse. However it may server for specific purposes or testing new ideas.",
    "<name>Expression</name> defines the mathematical expression to use. The expression is calculated on "
    "every sample and the output is limited to -1..1 to avoid problems with invalid formulas. Some hosts "
    "do not let keyboard events pass in which case you may need to edit the formula in some text editor a"
    "nd then copy&paste it into the plugin. Following variables are provided: <p><value>x</value> equals "
    "current input sample.<p><value>x1,x2,x3,x4</value> are previous input samples.<p><value>y1,y2,y3,y4<"
    "/value> are previous output samples.<p><value>p1,p2</value> equal parameter values.<p><value>sr</val"
    "ue> equals current sampling rate.<p><value>n</value> equals index of current sample from the initial"
    "ization.<p><p><example>Example 1: following expression implements a special case of a biquad filter:"
    "<p>0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2</example><p><p><example>Example 2: following expression"
    " implements a 1000Hz sine wave generator:<p>sin(1000 * 2 * pi * n / sr)</example><p><p>Expressions u"
    "se traditional C/C++ style formating providing arithmetic, logical and conditional operators. Follow"
    "ing terms are supported:<p>Unary operators:<i>- (negative sign), ! (logical negation)</i><p>Binary a"
    "rithmetic operators: <i>+, -, *, /, ^, %, max, min</i><p>Binary logical operators: <i>==, !=, &lt;, "
    "&lt;=, &gt;, &gt;=, &amp;&amp;, ||, ^^</i><p>Unary functions:<i>log, sqrt, sqr, abs, exp, sin, cos, "
    "tan, sinh, cosh, tanh, inv, asin, acos, atan, ln, log10, sgn, floor, ceil, round, rand</i><p>Ternary"
    " logical operator:<i>a ? b : c</i><p>Constants: <i>pi, e, sqrt2, ln2</i>",
    "<name>Parameter 1</name> defines variable <value>p1</value> (0..1), which may be used in the express"
    "ion.",
    "<name>Parameter 2</name> defines variable <value>p2</value> (0..1), which may be used in the express"
    "ion.",
    "<name>Coder panel</name> contains operations for encoding and decoding the audio signal between diff"
    "erent representations.",
    "<name>Mode</name> defines type of the encoding to perform.",
};

// Zero gets its own text without decimals; other values arrive in seconds and are shown in
// milliseconds with up to two decimals requested.
ZpString MillisecondsText(const ZpEffectParameter&, double value, void*)
{
    if (value == 0.0)
        return "0 ms";
    ZpString text = ZpString::FromDouble(value * 1000.0, 2);
    text.AppendText(" ms");
    return text;
}

ZpString PanoramaText(const ZpEffectParameter&, double value, void*)
{
    // Rounding comes before the test for the centre, so a small offset does not read as "0% left":
    // 0.004 gives 0.4, rounds to 0 and shows "center", while -0.254 shows "25% left".
    const double percent = std::round(std::abs(value) * 100.0);
    if (percent == 0.0)
        return "center";
    ZpString text = ZpString::FromInteger(static_cast<int64_t>(percent));
    text.AppendText(value < 0.0 ? "% left" : "% right");
    return text;
}

ZpString NumberText(const ZpEffectParameter&, double value, void*)
{
    return ZpString::FromDouble(value, 3);
}

// The per-sample factor of a one-pole smoother with the given time constant: after that many
// seconds a level has fallen to 1/e. For 0.01 s at 48000 Hz t is 480 and the factor exp(-1/480),
// about 0.9979.
double Coefficient(double seconds, int32_t rate)
{
    const double t = seconds * rate;
    // A time of zero would divide by zero; the factor 0 keeps nothing of the old level, so the
    // smoother follows its input at once.
    return t < 1e-50 ? 0.0 : std::exp(-1.0 / t);
}

} // namespace

// Describes each parameter in its record, then overrides flags and attaches help texts in loops
// over the finished records. The sections and mDescription keep pointers to mSwitches and mRecords
// inside this object, so these stay valid only while the object stays at its address.
ZpUtilityAudioEffectPlugin::ZpUtilityAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    // The record index also selects the switch byte, so mSwitches is indexed like mRecords, not by
    // a count of sections. A section without a switch stores null, which Switch passes on.
    auto section = [this](int32_t index, const char* name, const char* key, bool withSwitch) {
        P& r = mRecords[index];
        r.mKind = kZpParameterSection;
        r.mName = name;
        r.mKey = key;
        r.mSection = P::Section{withSwitch ? &mSwitches[index] : nullptr, 0, 0, nullptr};
    };
    section(kBasic, "Basic", "", false);
    P::SetupFloat(mRecords[kVolume], "Volume", "Volume", "", 0.0, 1.0, 1.0, ZpString(),
                  &ZpAudioEffectPlugin::SquareRootAmplitudeText);
    P::SetupFloat(mRecords[kGain], "Gain", "Gain", "<name>Gain</name> defines input gain.", -24.0, 24.0, 0.0,
                  "{+0.2} dB");
    P::SetupFloat(mRecords[kPanorama], "Panorama", "panorama", "<name>Panorama</name> defines panorama applied on the input.",
                  -1.0, 1.0, 0.0, ZpString(), &PanoramaText);
    P::SetupBoolean(mRecords[kInvertLeft], "Invert left channel", "InvertLeft", false);
    P::SetupBoolean(mRecords[kInvertRight], "Invert right channel", "InvertRight", false);
    P::SetupBoolean(mRecords[kSwap], "Swap left and right channels", "SwapLeftRight", false);
    section(kDCBlocker, "DC blocker", "DCBlocker", true);
    P::SetupFloat(mRecords[kDCQuality], "Quality", "DCBlockerQuality", "", 0.0, 1.0, 0.5, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupEnumeration(mRecords[kDCAttenuation], "Attenuation", "DCBlockerAttenuation", kAttenuations, 6, 0);
    section(kDelay, "Delay", "DelayEnabled", true);
    P::SetupInteger(mRecords[kDelaySamples], "Samples", "DelaySamples", 0, 10000, 0);
    P::SetupFloat(mRecords[kDelayMilliseconds], "Milliseconds", "DelayMilliseconds", "", 0.0, 10.0, 0.0, ZpString(),
                  &MillisecondsText);
    mRecords[kDelayMilliseconds].mCurve = 2;
    section(kRMS, "RMS", "RMSEnabled", true);
    P::SetupFloat(mRecords[kRMSLength], "Length", "RMSLength", "", 0.0, 1.0, 0.01, ZpString(), &MillisecondsText);
    mRecords[kRMSLength].mCurve = 1;
    P::SetupFloat(mRecords[kRMSHold], "Hold", "RMSHold", "", 0.0, 1.0, 0.0, ZpString(), &MillisecondsText);
    mRecords[kRMSHold].mCurve = 2;
    section(kEnvelope, "Envelope", "EnvelopeEnabled", true);
    P::SetupFloat(mRecords[kAttack], "Attack", "Attack", "", 0.0, 1.0, 0.01, ZpString(), &MillisecondsText);
    P::SetupFloat(mRecords[kRelease], "Release", "Release", "", 0.0, 1.0, 0.1, ZpString(), &MillisecondsText);
    mRecords[kAttack].mCurve = mRecords[kRelease].mCurve = 2;
    section(kMath, "Math", "MathEnabled", true);
    P::SetupFloat(mRecords[kAdd], "Add", "Add", "", -1.0, 1.0, 0.0, ZpString(), &NumberText);
    P::SetupFloat(mRecords[kExp], "Exp", "Exp", "", 0.0, 1.0, 0.0, ZpString(), &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kLog], "Log", "Log", "", 0.0, 1.0, 0.0, ZpString(), &ZpAudioEffectPlugin::PercentText);
    P::SetupEnumeration(mRecords[kBase], "Base", "Base", kBases, 3, 0);
    section(kExpressionSection, "Expression", "ExpressionEnabled", true);
    // The text record is filled by hand. The initial formula "x" returns the input sample, so
    // switching the stage on with it changes nothing but the limiting to -1..1.
    P& text = mRecords[kExpression];
    text.mKind = kZpParameterText;
    text.mName = "Expression";
    text.mKey = "Expression";
    text.mTextValue = "x";
    text.mTextDefault = text.mTextValue;
    P::SetupFloat(mRecords[kParam1], "Parameter 1", "Param1", "", 0.0, 1.0, 0.0, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kParam2], "Parameter 2", "Param2", "", 0.0, 1.0, 0.0, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    section(kCoder, "Coder", "Coder", true);
    P::SetupEnumeration(mRecords[kCoderMode], "Mode", "CoderMode", kCoderModes, 4, 0);
    // The flag steps depend on their order: first a common value for all records, then plain
    // assignments that replace it for some, and last the 0x80 bit added with an OR. Moving the OR
    // up would let an assignment wipe the bit. For kDelay the value goes 0x61, 0x21, 0xA1.
    for (P& r : mRecords)
        r.mFlags = 0x61;
    for (int32_t index : {kInvertLeft, kInvertRight, kSwap, kDCBlocker, kDCAttenuation, kBase, kCoderMode})
        mRecords[index].mFlags = 0x01;
    for (int32_t index : {kDelay, kRMS, kEnvelope, kExpressionSection, kDelaySamples, kRMSLength})
        mRecords[index].mFlags = 0x21;
    mRecords[kDelayMilliseconds].mFlags = 0x29;
    for (int32_t index : {kDelay, kEnvelope, kExpressionSection})
        mRecords[index].mFlags |= 0x80;
    // Help texts are matched by position alone, so a new record needs its text inserted at the
    // same index in kHelp, whose size is fixed at 30.
    for (int32_t i = 0; i < kRecordCount; i++)
        mRecords[i].mDescription = kHelp[i];
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
}

// Checks the kind before reading mSection, since other records have no section data to give. The
// result is null for an index out of range, a record that is not a section and a section without a
// switch.
uint8_t* ZpUtilityAudioEffectPlugin::Switch(int32_t index)
{
    return index >= 0 && index < kRecordCount && mRecords[index].mKind == kZpParameterSection
               ? mRecords[index].mSection.mSwitch
               : nullptr;
}

// While a parameter is gliding, the pending value is used instead of the current one, so
// coefficients and lengths are computed for the destination once. Meant for float records, as it
// reads mReal.
double ZpUtilityAudioEffectPlugin::Effective(int32_t index) const
{
    const ZpEffectParameter& r = mRecords[index];
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

// Sets the channel count and rate before ClearState, which copies the rate into the formula
// variables. It neither sizes the delay rings nor computes coefficients; that is done by Update,
// which does nothing while the rate is below 1.
int32_t ZpUtilityAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = std::clamp(channelCount, 0, kSlots);
    mRate = sampleRate;
    ClearState();
    return 0;
}

// Silences the history of the stages but keeps ring sizes, coefficients and the compiled formula,
// so processing can go on without an Update. ProcessAudio also hands it to its guard against
// non-finite samples, where it runs under the lock.
void ZpUtilityAudioEffectPlugin::ClearState()
{
    // Covers all slots and not just the channels in use, so a channel that is added later does not
    // start from old state.
    for (int32_t c = 0; c < kSlots; c++)
    {
        std::fill(mDelayRing[c].begin(), mDelayRing[c].end(), 0.0f);
        mDelayAt[c] = 0;
        std::fill(std::begin(mDcIn[c]), std::end(mDcIn[c]), 0.0f);
        std::fill(std::begin(mDcOut[c]), std::end(mDcOut[c]), 0.0f);
        mRmsLevel[c] = mEnvelopeLevel[c] = 0.0;
        std::fill(std::begin(mVariables[c]), std::end(mVariables[c]), 0.0);
        // Must follow the fill, which zeroes the rate with the rest. The same fill restarts the
        // sample counter n at 0 and clears p1 and p2, which RunExpression writes again for each
        // block.
        mVariables[c][kZpVarSR] = mRate;
    }
}

// Total delay in samples: the time, rounded to the nearest sample, plus the whole sample count. An
// edited record is replaced by the given value, which lets PrepareEdit see the result before the
// record changes; any other index, such as kDelay, reads both from the records. At 44100 Hz, 1 ms
// is 44.1 and gives 44; with 10 samples added the delay is 54.
int64_t ZpUtilityAudioEffectPlugin::DelayFromRecords(int32_t edited, double value) const
{
    const double t = mRate * (edited == kDelayMilliseconds ? value : Effective(kDelayMilliseconds));
    int64_t d = static_cast<int64_t>(std::floor(t)) + (t - std::floor(t) >= 0.5 ? 1 : 0);
    return d + (edited == kDelaySamples ? static_cast<int64_t>(value) : mRecords[kDelaySamples].mInteger.mValue.Load());
}

// Allocates zeroed rings for one delay and channel count, to be exchanged with the live ones by
// Update. The calling thread's id is kept so that only an Update on the same thread picks them up.
ZpUtilityAudioEffectPlugin::EditRings::EditRings(ZpUtilityAudioEffectPlugin& owner, int64_t delay, int32_t channels)
    : mOwner(owner)
    , mThread(std::this_thread::get_id())
    , mDelay(delay)
    , mChannels(channels)
{
    for (int32_t c = 0; c < channels; c++)
        mRings[c].assign(static_cast<size_t>(delay), 0.0f);
    // Listed last, once the rings are complete, because FindEditRings can see the object from here
    // on.
    Enlist();
}

// The second form of the object: it carries a compiled formula instead of rings. mCompiled tells
// the two apart in the searches, and mFormula may be null when the text does not compile, which is
// still a usable answer.
ZpUtilityAudioEffectPlugin::EditRings::EditRings(ZpUtilityAudioEffectPlugin& owner, const ZpString& text)
    : mOwner(owner)
    , mThread(std::this_thread::get_id())
    , mDelay(0)
    , mChannels(0)
    , mCompiled(true)
    , mText(text)
    , mFormula(CompileOrNull(text))
{
    Enlist();
}

// Pushes the object at the head of the owner's list without allocating. mEditLock covers the list
// alone and is separate from the lock that ProcessAudio takes.
void ZpUtilityAudioEffectPlugin::EditRings::Enlist()
{
    ZpLockGuard edits(mOwner.mEditLock);
    mNext = mOwner.mEditRings;
    mOwner.mEditRings = this;
}

// Unlinks the object, so the owner must outlive it. The lock ends with this body and the members
// are destroyed after it; rings or an old tree that Update swapped in are therefore freed outside
// mEditLock.
ZpUtilityAudioEffectPlugin::EditRings::~EditRings()
{
    ZpLockGuard edits(mOwner.mEditLock);
    // Walking the address of each link, not the nodes, lets the head and an inner element be
    // removed by the same assignment.
    for (EditRings** at = &mOwner.mEditRings; *at != nullptr; at = &(*at)->mNext)
        if (*at == this)
        {
            *at = mNext;
            break;
        }
}

// Finds rings made by this thread for exactly this length and channel count, or null. The object
// stays owned by whoever holds the result of PrepareEdit; Update only exchanges the contents of
// its rings.
ZpUtilityAudioEffectPlugin::EditRings* ZpUtilityAudioEffectPlugin::FindEditRings(int64_t delay, int32_t channels)
{
    ZpLockGuard edits(mEditLock);
    for (EditRings* rings = mEditRings; rings != nullptr; rings = rings->mNext)
        if (rings->mThread == std::this_thread::get_id() && !rings->mCompiled && rings->mDelay == delay &&
            rings->mChannels == channels)
            return rings;
    return nullptr;
}

// Compares the whole text and not just the hash, so a formula from another text is not taken by a
// hash collision. A hit may hold a null tree.
ZpUtilityAudioEffectPlugin::EditRings* ZpUtilityAudioEffectPlugin::FindEditFormula(const ZpString& text)
{
    ZpLockGuard edits(mEditLock);
    for (EditRings* rings = mEditRings; rings != nullptr; rings = rings->mNext)
        if (rings->mThread == std::this_thread::get_id() && rings->mCompiled && rings->mText == text)
            return rings;
    return nullptr;
}

// Does the costly part of an edit before it is applied, using the value the record is about to
// get. The caller owns the result and must keep it until Update has run on the same thread, or
// Update will not find it. Null means that nothing needs preparing: another parameter, a stage
// that is or goes off, no rate yet, or state that already fits.
std::unique_ptr<ZpObject> ZpUtilityAudioEffectPlugin::PrepareEdit(int32_t index, double value)
{
    if (index == kExpressionSection)
    {
        if (value < 0.5 || mRate < 1)
            return nullptr;
        const ZpString text = mRecords[kExpression].mTextValue;
        return text.Hash() != mFormulaHash.Load() ? std::make_unique<EditRings>(*this, text) : nullptr;
    }
    if ((index != kDelay && index != kDelaySamples && index != kDelayMilliseconds) || mRate < 1)
        return nullptr;
    // When the delay switch itself is edited, its new state is in value, as mSwitches still holds
    // the old one; for the two time parameters the current switch decides.
    const bool on = index == kDelay ? value >= 0.5 : ZpRelaxedLoad(&mSwitches[kDelay]) != 0;
    const int64_t d = DelayFromRecords(index, value);
    const int32_t channels = mChannels.Load();
    if (!on || d < 1 || (d == mDelayLength.Load() && channels == mDelayChannels.Load()))
        return nullptr;
    return std::make_unique<EditRings>(*this, d, channels);
}

// Derives everything the audio path needs from the records. It works in two passes: a first one
// without the lock that allocates and compiles, and a second under the lock that reads the records
// afresh, uses the prepared parts if they still match and sets the active flags.
void ZpUtilityAudioEffectPlugin::Update()
{
    if (mRate < 1)
        return;
    // Made first, where a block does not wait for them; checked again under the lock, where a
    // change meanwhile falls back to making them there. Inside a host's edit, whose lock is held
    // already, the rings are those the edit made, and the ones they replace go back into them.
    Prepared next;
    EditRings* edit = nullptr;
    const bool delayOn = ZpRelaxedLoad(&mSwitches[kDelay]) != 0;
    if (delayOn)
    {
        next.delay = DelayFromRecords();
        next.channels = mChannels.Load();
        if (next.delay >= 1 && (next.delay != mDelayLength.Load() || next.channels != mDelayChannels.Load()))
        {
            // Rings from an edit on this thread are preferred; only if there are none does the
            // loop below allocate, once per channel.
            edit = FindEditRings(next.delay, next.channels);
            for (int32_t c = 0; c < next.channels && edit == nullptr; c++)
                next.rings[c].assign(static_cast<size_t>(next.delay), 0.0f);
        }
        else
            next.delay = 0;
    }
    // Both sources are arrays with one ring per slot, so the swap below need not know which one
    // was used.
    std::vector<float>* const made = edit != nullptr ? edit->mRings : next.rings;
    EditRings* formulaEdit = nullptr;
    if (ZpRelaxedLoad(&mSwitches[kExpressionSection]) != 0)
    {
        next.text = mRecords[kExpression].mTextValue;
        if (next.text.Hash() != mFormulaHash.Load() && (formulaEdit = FindEditFormula(next.text)) == nullptr)
        {
            // The flag is needed besides the tree, because a null tree may also be the result of a
            // compilation that failed.
            next.formula = CompileOrNull(next.text);
            next.compiled = true;
        }
    }
    // Declared after next, so it is destroyed first: the lock is released before next frees the
    // replaced rings and tree.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Cleared first and set again only for a delay of at least one sample, so RunDelay is not
    // called when the switch is off or both times are zero.
    mDelayActive = false;
    if (mSwitches[kDelay] != 0)
    {
        const int64_t d = DelayFromRecords();
        if (d >= 1)
        {
            // Channels added since the rings were made get theirs too.
            if (d != mDelayLength || mChannels != mDelayChannels)
            {
                // Length and channel count must both still match, since either may have changed
                // between the passes. If not, the rings are allocated here under the lock.
                const bool ready = next.delay == d && next.channels == mChannels;
                // Runs over all slots so that those beyond the channel count end up with empty
                // rings, which RunDelay skips.
                for (int32_t c = 0; c < kSlots; c++)
                {
                    if (ready)
                        mDelayRing[c].swap(made[c]);
                    else
                        mDelayRing[c].assign(c < mChannels ? static_cast<size_t>(d) : 0, 0.0f);
                    // The old position may lie beyond the end of a shorter ring, so it restarts
                    // with the new one.
                    mDelayAt[c] = 0;
                }
                mDelayChannels = mChannels.Load();
            }
            mDelayLength = static_cast<int32_t>(d);
            mDelayActive = true;
        }
    }
    mRmsActive = mSwitches[kRMS] != 0;
    if (mRmsActive)
    {
        mRmsB = Coefficient(Effective(kRMSLength), mRate);
        mRmsHold = Coefficient(Effective(kRMSHold), mRate);
    }
    mEnvelopeActive = mSwitches[kEnvelope] != 0;
    if (mEnvelopeActive)
    {
        mAttack = Coefficient(Effective(kAttack), mRate);
        mRelease = Coefficient(Effective(kRelease), mRate);
    }
    mExpressionActive = false;
    // The compiled tree and its hash are kept while the stage is off, so switching it on again
    // with the same text needs no compilation.
    if (mSwitches[kExpressionSection] == 0)
        return;
    const ZpString& text = mRecords[kExpression].mTextValue;
    // The same text compiles to the same tree, or fails again.
    if (mFormulaHash != text.Hash() || !(mFormulaText == text))
    {
        // The old tree (and, from an edit, the old text) goes with next or with the edit's
        // formula, after the lock.
        if (formulaEdit != nullptr && formulaEdit->mText == text)
        {
            // The edit takes the old tree and the old text in exchange, so neither is freed while
            // the lock is held.
            mFormula.swap(formulaEdit->mFormula);
            std::swap(mFormulaText, formulaEdit->mText);
        }
        else
        {
            if (next.compiled && next.text == text)
                mFormula.swap(next.formula);
            else
            {
                // Reached when the text changed after the first pass or was not compiled there.
                // The old tree is moved out first; a plain assignment of the new one would free it
                // under the lock.
                next.formula = std::move(mFormula);
                mFormula = CompileOrNull(text);
            }
            mFormulaText = text;
        }
        mFormulaHash = text.Hash();
    }
    // A formula that did not compile leaves the stage off and the signal passes unchanged.
    mExpressionActive = mFormula != nullptr;
}

// Writes the outputs from the inputs; the later stages then work on the outputs in place. Panorama
// applies to exactly two channels. Without it each channel is just scaled, with the volume moving
// linearly over the block when it glides.
void ZpUtilityAudioEffectPlugin::VolumeAndPan(float** inputs, float** outputs, int32_t count)
{
    double g = 1.0, dg = 0.0;
    const bool volumeMoves = GetGainRamp(mRecords[kVolume], count, &g, &dg, nullptr);
    double p = 0.0, dp = 0.0;
    bool panMoves = false;
    bool pan = false;
    if (mChannels == 2)
    {
        // Asking for a ramp of one step gives the whole change of the block. That allows the end
        // point to be clamped before the change is divided among the samples: p = 0.9 with dp =
        // 0.3 over 4 samples ends at 1.0, so each step is 0.025.
        panMoves = mRecords[kPanorama].GetRamp(1, &p, &dp);
        p = std::clamp(p, -1.0, 1.0);
        if (panMoves)
        {
            dp = std::clamp(p + dp, -1.0, 1.0) - p;
            dp /= count;
            // Needed even if the glide starts at the centre, where the test of p alone would skip
            // the panning.
            pan = true;
        }
        else
            pan = std::abs(p) >= 1e-50;
    }
    if (!pan)
    {
        for (int32_t c = 0; c < mChannels; c++)
        {
            const float* in = inputs[c];
            float* out = outputs[c];
            if (in == nullptr || out == nullptr)
                continue;
            // Each channel starts again from the block's first gain, so all of them follow the
            // same ramp.
            double gain = g;
            for (int32_t i = 0; i < count; i++, gain += dg)
                out[i] = static_cast<float>(in[i] * gain);
        }
        return;
    }
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    if (outL == nullptr || outR == nullptr || inL == nullptr || inR == nullptr)
        return;
    const bool moves = panMoves || volumeMoves;
    for (int32_t i = 0; i < count; i++)
    {
        // Both samples are read before either is written, so an output buffer may be the same as
        // an input buffer.
        const double l = inL[i], r = inR[i];
        double left, right;
        // Panning moves signal across and does not just lower one side: at p = -0.5 the right
        // channel keeps half of itself and the other half is added to the left. At -1 the left
        // holds l + r and the right is silent, so the sum of both channels is the same at any
        // position.
        if (p < 0.0)
        {
            left = l + -p * r;
            right = (1.0 + p) * r;
        }
        else
        {
            left = (1.0 - p) * l;
            right = r + p * l;
        }
        outL[i] = static_cast<float>(left * g);
        outR[i] = static_cast<float>(right * g);
        if (moves)
        {
            g += dg;
            p += dp;
        }
    }
}

// The ring length is the delay itself. Each slot is read before it is overwritten, so a sample
// returns after one full turn: with 3 slots, the sample stored at step 0 comes out at step 3. The
// position is kept per channel between blocks.
void ZpUtilityAudioEffectPlugin::RunDelay(float** outputs, int32_t count)
{
    for (int32_t c = 0; c < mChannels; c++)
    {
        std::vector<float>& ring = mDelayRing[c];
        float* out = outputs[c];
        const int32_t n = static_cast<int32_t>(ring.size());
        if (n == 0 || out == nullptr)
            continue;
        int32_t at = mDelayAt[c];
        for (int32_t i = 0; i < count; i++)
        {
            const float delayed = ring[static_cast<size_t>(at)];
            ring[static_cast<size_t>(at)] = out[i];
            out[i] = delayed;
            at = at + 1 == n ? 0 : at + 1;
        }
        mDelayAt[c] = at;
    }
}

void ZpUtilityAudioEffectPlugin::RunMath(float** outputs, int32_t count)
{
    // Factors that turn a natural logarithm into one of base 2, e or 10, in the order of kBases:
    // ln(0.5) = -0.6931 times 1.4427 gives -1, the base 2 logarithm.
    static const double kInverseLogs[3] = {1.4426950408889634, 1.0, 0.43429448190325176};
    static const double kBaseValues[3] = {2.0, 2.718281828459045, 10.0};
    const int32_t base = std::clamp(mRecords[kBase].mEnumeration.mValue.Load(), 0, 2);
    // Add, exp and log run one after another over the whole block, each on the result of the one
    // before, so their order affects the sound.
    for (int32_t step = 0; step < 3; step++)
    {
        const int32_t index = step == 0 ? kAdd : (step == 1 ? kExp : kLog);
        double v = 0.0, dv = 0.0;
        const bool moves = mRecords[index].GetRamp(count, &v, &dv);
        // An amount of zero that is not moving leaves the samples as they are in all three steps,
        // so the costly pow and log calls are skipped.
        if (!moves && std::abs(v) < 1e-50)
            continue;
        for (int32_t c = 0; c < mChannels; c++)
        {
            float* out = outputs[c];
            if (out == nullptr)
                continue;
            double m = v;
            for (int32_t i = 0; i < count; i++, m += dv)
            {
                const double x = out[i];
                double y;
                if (step == 0)
                    y = x + m;
                else if (step == 1)
                    y = (1.0 - m) * x + m * std::pow(kBaseValues[base], x);
                else
                    y = (1.0 - m) * x + m * std::log(std::max(x, 1e-20)) * kInverseLogs[base];
                out[i] = static_cast<float>(y);
            }
        }
    }
}

// Evaluates the formula once per sample, each channel with its own variables, so histories and the
// counter n do not mix. The caller makes sure that mFormula is not null. p1 and p2 are fixed for
// the block, at their destination if they are gliding.
void ZpUtilityAudioEffectPlugin::RunExpression(float** outputs, int32_t count)
{
    const double p1 = Effective(kParam1), p2 = Effective(kParam2);
    for (int32_t c = 0; c < mChannels; c++)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        double* v = mVariables[c];
        v[kZpVarP1] = p1;
        v[kZpVarP2] = p2;
        for (int32_t i = 0; i < count; i++)
        {
            v[kZpVarX] = out[i];
            double r = mFormula->Evaluate(v);
            // Not a number (0/0, the root of a negative value) and an infinity (1/0, an overflow)
            // read as silence and leave the history clean, so a recursive formula recovers.
            if (!std::isfinite(r))
                r = 0.0;
            if (!std::isfinite(v[kZpVarX]))
                v[kZpVarX] = 0.0;
            const float y = static_cast<float>(r);
            // Only the output is limited. The history below gets r itself, so a result of 1.5 is
            // heard as 1.0 but read as 1.5 through y1.
            out[i] = y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
            // Shifted from the oldest to the newest; the other way round, x1 would be copied into
            // all the later places.
            v[kZpVarX4] = v[kZpVarX3];
            v[kZpVarX3] = v[kZpVarX2];
            v[kZpVarX2] = v[kZpVarX1];
            v[kZpVarX1] = v[kZpVarX];
            v[kZpVarY4] = v[kZpVarY3];
            v[kZpVarY3] = v[kZpVarY2];
            v[kZpVarY2] = v[kZpVarY1];
            v[kZpVarY1] = r;
            // Counted after the evaluation, so the first sample after ClearState sees n = 0.
            v[kZpVarN] += 1.0;
        }
    }
}

// Needs two channels, which the caller checks. Modes 0 and 1 undo each other because the halving
// is done in the encoder only: 0.8 and 0.2 become 0.5 and 0.3, and their sum and difference give
// 0.8 and 0.2 back. Modes 2 and 3 put the half sum or half difference on both channels.
void ZpUtilityAudioEffectPlugin::RunCoder(float** outputs, int32_t count)
{
    float* l = outputs[0];
    float* r = outputs[1];
    if (l == nullptr || r == nullptr)
        return;
    const int32_t mode = std::clamp(mRecords[kCoderMode].mEnumeration.mValue.Load(), 0, 3);
    for (int32_t i = 0; i < count; i++)
    {
        // Copies are needed, as the first assignment of each mode already overwrites l[i].
        const float a = l[i], b = r[i];
        switch (mode)
        {
        case 0: l[i] = (a + b) * 0.5f, r[i] = (a - b) * 0.5f; break;
        case 1: l[i] = a + b, r[i] = a - b; break;
        case 2: l[i] = r[i] = (a + b) * 0.5f; break;
        default: l[i] = r[i] = (a - b) * 0.5f; break;
        }
    }
}

ZP_BLOCK_CODE void ZpUtilityAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                            int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    // The callback takes the processing lock itself. This object is declared before the guard
    // further down, so it is destroyed after that lock has been released.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count, [this] {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        ClearState();
    });
    VolumeAndPan(inputs, outputs, count);
    ApplyGain(mRecords[kGain], outputs, mChannels, count, nullptr);
    // Held from here to the end of the block, as the filter states, rings, coefficients and
    // formula below are also changed by Update and ClearState.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mSwitches[kDCBlocker] != 0)
    {
        // The feedback factor runs from 0.995 to 0.999, with 0.997 at the middle setting. The
        // closer it is to 1, the lower the cut-off and the longer the decay.
        const float k = static_cast<float>(0.995 + 0.004 * mRecords[kDCQuality].mReal.mValue);
        const int32_t sections = std::clamp(mRecords[kDCAttenuation].mEnumeration.mValue.Load(), 0, 5) + 1;
        for (int32_t c = 0; c < mChannels; c++)
            if (float* out = outputs[c])
                for (int32_t s = 0; s < sections; s++)
                {
                    // Each section filters the output of the one before it and has its own last
                    // input and output, held in locals during the block and stored back after it.
                    float xp = mDcIn[c][s], yp = mDcOut[c][s];
                    for (int32_t i = 0; i < count; i++)
                    {
                        const float x = out[i];
                        // A constant input cancels in x - xp, leaving only k * yp, which dies
                        // away. The tiny constant keeps this decay from sinking into denormal
                        // numbers, which are slow on many processors; it settles near 1e-15 / (1 -
                        // k).
                        const float y = k * yp + x - xp + 1e-15f;
                        xp = x;
                        yp = y;
                        out[i] = y;
                    }
                    mDcIn[c][s] = xp;
                    mDcOut[c][s] = yp;
                }
    }
    // The inversions come before the swap, so "left" means the incoming left channel: with both
    // options on, the inverted signal ends up on the right.
    if (mRecords[kInvertLeft].mBoolean.mValue != 0 && mChannels >= 1 && outputs[0] != nullptr)
        for (int32_t i = 0; i < count; i++)
            outputs[0][i] = -outputs[0][i];
    if (mRecords[kInvertRight].mBoolean.mValue != 0 && mChannels >= 2 && outputs[1] != nullptr)
        for (int32_t i = 0; i < count; i++)
            outputs[1][i] = -outputs[1][i];
    if (mRecords[kSwap].mBoolean.mValue != 0 && mChannels >= 2 && outputs[0] != nullptr && outputs[1] != nullptr)
        std::swap_ranges(outputs[0], outputs[0] + count, outputs[1]);
    if (mDelayActive)
        RunDelay(outputs, count);
    if (mRmsActive)
        for (int32_t c = 0; c < mChannels; c++)
            if (float* out = outputs[c])
            {
                double level = mRmsLevel[c];
                for (int32_t i = 0; i < count; i++)
                {
                    const float s = out[i] * out[i];
                    // Smooths the squared signal, but lets the level fall no faster than the hold
                    // factor allows. With a hold of zero that factor is 0 and plain smoothing
                    // remains. From level 0 with mRmsB = 0.9, a sample of 1 gives 0.1 and an
                    // output of about 0.316. The level, not the signal, goes on to the later
                    // stages.
                    level = std::max(level * mRmsHold, level * mRmsB + s * (1.0 - mRmsB)) + 1e-15;
                    out[i] = static_cast<float>(std::sqrt(level));
                }
                mRmsLevel[c] = level;
            }
    if (mEnvelopeActive)
        for (int32_t c = 0; c < mChannels; c++)
            if (float* out = outputs[c])
            {
                double level = mEnvelopeLevel[c];
                for (int32_t i = 0; i < count; i++)
                {
                    const double x = out[i];
                    // The factor is chosen per sample: attack while the input is above the level,
                    // release otherwise. The input is used with its sign and not rectified here;
                    // with RMS switched on it is already non-negative.
                    const double k = x > level ? mAttack : mRelease;
                    level = x * (1.0 - k) + level * k + 1e-15;
                    // A negative signal gives a negative level: its root is held at 0.
                    out[i] = static_cast<float>(std::sqrt(std::max(level, 0.0)));
                }
                mEnvelopeLevel[c] = level;
            }
    if (mSwitches[kMath] != 0)
        RunMath(outputs, count);
    // Both are set by Update under the same lock, and RunExpression uses the tree without a check
    // of its own.
    if (mExpressionActive && mFormula != nullptr)
        RunExpression(outputs, count);
    if (mSwitches[kCoder] != 0 && mChannels == 2)
        RunCoder(outputs, count);
}

// Estimates in samples how long the output goes on after the input ends, by adding up the stages
// that are on, since they run in series.
int32_t ZpUtilityAudioEffectPlugin::GetTailSize()
{
    // A formula can feed back its own output or generate sound from n, so no length can be derived
    // from the settings.
    if (mExpressionActive)
        return -1;
    double tail = 0.0;
    if (mSwitches[kDelay] != 0 && mDelayActive)
        tail += mDelayLength;
    if (mSwitches[kDCBlocker] != 0)
        tail += 1024;
    // Four time constants, after which a level has fallen to about 2 percent. At 48000 Hz a length
    // of 0.01 s without hold adds 1920 samples.
    if (mSwitches[kRMS] != 0)
        tail += mRate * 4.0 * (Effective(kRMSLength) + Effective(kRMSHold));
    if (mEnvelopeActive)
        tail += mRate * 4.0 * (Effective(kAttack) + Effective(kRelease));
    // The sum is kept in double and limited before the cast, since converting a value beyond the
    // int32_t range is undefined.
    return static_cast<int32_t>(std::min(tail, 2147483647.0));
}

// C linkage keeps the exported name unmangled; the template does the dispatch for this effect
// class.
extern "C" intptr_t ZpUtilityAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpUtilityAudioEffectPlugin>(effect, code, arguments);
}
