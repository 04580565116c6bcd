/*
 * Keeps the equalizer's bands, turns them into a flat list of biquad coefficients and runs audio
 * through that list. Edits, stored states and host automation change only the band values;
 * UpdateFilters then designs the sections under the processing lock, and the process calls read
 * the result. A change to a band is therefore not heard until UpdateFilters has run. The
 * automation adapter in the second half maps each band setting to a number from 0 to 1 and back,
 * and remembers in a cache what the host already knows. Auto listen narrows the design to a single
 * band.
 */
#include "products/zp_equalizer/zp_equalizer_processor.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Indexed by type and written to stored states, so each text must stay unique and keep its
// position. The names below may repeat, because the slope text tells those types apart.
const char* const kTypeIdentifiers[kZpEqTypeCount] = {"Peak",      "LowShelf",  "HighShelf", "LowPass", "HighPass",
                                                      "LowPass6",  "HighPass6", "BandPass",  "Notch"};
const char* const kTypeNames[kZpEqTypeCount] = {"Peak",     "LowShelf", "HighShelf", "LowPass", "HighPass",
                                                "LowPass",  "HighPass", "BandPass",  "Notch"};
// dB per octave per section; 0 for the types without a slope.
const int32_t kTypeSlopes[kZpEqTypeCount] = {0, 0, 0, 12, 12, 6, 6, 0, 0};

constexpr double kReciprocal1995 = 0.050125313283208024; // 1 / 19.95

// Replaces infinities as well as NaN, unlike the helper in HoldInRange, which lets infinities
// through to the clamp.
double Finite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Relies on the peak and the two shelves being neighbours in the type numbering.
bool IsHarmonicType(int32_t type)
{
    return type >= kZpEqPeak && type <= kZpEqHighShelf;
}

// A draw 0..1 of the shared generator.
double Draw()
{
    return ZpRandom() / 32767.0;
}

} // namespace

// ---------------------------------------------------------------- ranges, names

double ZpEqualizerRanges::QFromValue(double v)
{
    // The fourth root spreads the low Q values over most of the travel: 0 gives Q 20, 0.0625 gives
    // 20 - 19.95 * 0.5 = 10.025, 0.5 gives about 3.22 and 1 gives 0.05. A larger value thus means
    // a wider band.
    return 20.0 - 19.95 * std::pow(std::clamp(Finite(v, kDefaultQ), 0.0, 1.0), 0.25);
}

// Inverse of QFromValue, with the fourth power undoing the root: Q 10.025 gives t = -0.5 and so
// 0.0625. The even power removes the sign of t. Q below 0.05 would give slightly more than 1,
// which the last clamp holds.
double ZpEqualizerRanges::ValueFromQ(double q)
{
    const double held = std::clamp(Finite(q, 0.0), 0.0, 20.0);
    const double t = (held - 20.0) * kReciprocal1995;
    return std::clamp(t * t * t * t, 0.0, 1.0);
}

ZpString ZpEqualizerTypeIdentifier(int32_t type)
{
    return type >= 0 && type < kZpEqTypeCount ? ZpString(kTypeIdentifiers[type]) : ZpString();
}

int32_t ZpEqualizerTypeFromIdentifier(const ZpString& identifier)
{
    for (int32_t t = 0; t < kZpEqTypeCount; t++)
        if (identifier == ZpString(kTypeIdentifiers[t]))
            return t;
    // An unknown identifier becomes a peak, so a stored type that is not in the table still gives
    // a usable band.
    return kZpEqPeak;
}

ZpString ZpFormatFilterTypeName(int32_t type, int32_t sections, const ZpString& separator)
{
    if (type < 0 || type >= kZpEqTypeCount)
        return ZpString();
    const ZpString name(kTypeNames[type]);
    if (kTypeSlopes[type] == 0)
        return name;
    // The placeholders count the added values in order, so the separator is added last although it
    // is shown second. Type 3 with three sections and a space gives "LowPass (36 dB/oct)".
    ZpFormatter formatter("{0}{2}({1} dB/oct)");
    formatter.AddString(name).AddInteger(static_cast<int64_t>(kTypeSlopes[type]) * sections).AddString(separator);
    return formatter.GetText();
}

// ---------------------------------------------------------------- BandPoint

template <int N, int A, int B>
ZpEqualizerProcessor<N, A, B>::BandPoint::BandPoint()
    : q(ZpEqualizerRanges::kDefaultQ)
    , type(kZpEqPeak)
    , order(0)
    , harmonicsDepth(0.0)
    , harmonicsMaxCount(10)
    , harmonicsSemitones(12.0)
{
    x = ZpEqualizerRanges::kMinX;
    y = 0.0;
    enabled = true;
    width = q;
    std::fill(std::begin(harmonicEnabled), std::end(harmonicEnabled), uint8_t(1));
}

// Brings every number the designer uses into its range, whatever wrote it. The width is not
// touched; it belongs to the graph, which derives it from q.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::BandPoint::HoldInRange()
{
    using R = ZpEqualizerRanges;
    // Infinities are held at the ends of the ranges; NaN takes the default.
    auto number = [](double v, double fallback) { return std::isnan(v) ? fallback : v; };
    x = std::clamp(number(x, R::kMinX), R::kMinX, R::kMaxX);
    y = std::clamp(number(y, 0.0), R::kMinGain, R::kMaxGain);
    q = std::clamp(number(q, R::kDefaultQ), 0.0, 1.0);
    // The type indexes the tables above, so it must be a valid position before any text or slope
    // is looked up.
    type = std::clamp(type, 0, kZpEqTypeCount - 1);
    // Stored states are not trusted: more sections than a band has slots, or gains growing from
    // harmonic to harmonic, never reach the designer.
    order = std::clamp(order, 0, R::kMaxOrder);
    // With a depth of at most 1 in size, each harmonic is no louder than the one before it.
    harmonicsDepth = std::clamp(number(harmonicsDepth, 0.0), -1.0, 1.0);
    harmonicsMaxCount = std::clamp(harmonicsMaxCount, 0, R::kHarmonics);
    harmonicsSemitones = std::clamp(number(harmonicsSemitones, 12.0), R::kMinSemitones, R::kMaxSemitones);
}

// Settings at their defaults are removed instead of written, which also clears an older value when
// the item is reused. Read must assume the same defaults: enabled, order 0, depth 0, count 10 and
// 12 semitones.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::BandPoint::Store(ZpXmlItem& item) const
{
    item.SetAttribute("x", ZpString::FromDouble(x, 12));
    item.SetAttribute("y", ZpString::FromDouble(y, 12));
    if (enabled)
        item.RemoveAttribute("enabled");
    else
        item.SetAttribute("enabled", "0");
    // Stored as the real Q, not as the 0 to 1 value, so the file does not depend on the curve
    // between them; Read converts it back.
    item.SetAttribute("q", ZpString::FromDouble(ZpEqualizerRanges::QFromValue(q), 6));
    item.SetAttribute("type", ZpEqualizerTypeIdentifier(type));
    if (order == 0)
        item.RemoveAttribute("Order");
    else
        item.SetAttributeInt("Order", order);
    if (std::abs(harmonicsDepth) < 1e-50)
        item.RemoveAttribute("Harmonics.Depth");
    else
        item.SetAttributeDouble("Harmonics.Depth", harmonicsDepth);
    if (harmonicsMaxCount == 10)
        item.RemoveAttribute("Harmonics.MaxCount");
    else
        item.SetAttributeInt("Harmonics.MaxCount", harmonicsMaxCount);
    if (std::abs(harmonicsSemitones - 12.0) < 1e-50)
        item.RemoveAttribute("Harmonics.Semitones");
    else
        item.SetAttributeDouble("Harmonics.Semitones", harmonicsSemitones);
    ZpXmlItem* harmonics = item.GetOrAddSubItem("Harmonics");
    for (int32_t i = 0; i < ZpEqualizerRanges::kHarmonics; i++)
        harmonics->SetAttributeInt(ZpString("Item") + ZpString::FromInteger(i), harmonicEnabled[i] != 0 ? 1 : 0);
}

// Missing x, y or type keep what the band already has, while the settings that Store leaves out at
// their defaults go back to those defaults.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::BandPoint::Read(ZpXmlItem& item)
{
    if (item.HasAttribute("x"))
        x = item.GetFoundAttribute().ToDouble();
    if (item.HasAttribute("y"))
        y = item.GetFoundAttribute().ToDouble();
    enabled = item.GetAttribute("enabled", "1").ToInteger(10) != 0;
    q = ZpEqualizerRanges::ValueFromQ(item.GetAttribute("q", ZpString()).ToDouble());
    if (item.HasAttribute("type"))
        type = ZpEqualizerTypeFromIdentifier(item.GetFoundAttribute());
    // Integers wider than 32 bits are held before they are narrowed.
    auto integer = [&item](const char* name, int64_t fallback) {
        return static_cast<int32_t>(std::clamp<int64_t>(item.GetAttribute(name, ZpString::FromInteger(fallback)).ToInteger(10),
                                                        -1000000, 1000000));
    };
    order = integer("Order", 0);
    harmonicsDepth = item.GetAttribute("Harmonics.Depth", "0").ToDouble();
    harmonicsMaxCount = integer("Harmonics.MaxCount", 10);
    harmonicsSemitones = item.GetAttribute("Harmonics.Semitones", "12").ToDouble();
    // Without this sub item the harmonic switches stay as they were; with it, a switch that is not
    // listed is turned off.
    if (ZpXmlItem* harmonics = item.FindSubItem("Harmonics"))
        for (int32_t i = 0; i < ZpEqualizerRanges::kHarmonics; i++)
        {
            const ZpString name = ZpString("Item") + ZpString::FromInteger(i);
            ZpString text;
            // Two layouts are accepted: a sub item per switch with a "value" attribute, or the
            // plain attributes that Store writes.
            if (ZpXmlItem* child = harmonics->FindSubItem(name))
                text = child->GetRequiredAttribute("value");
            else
                text = harmonics->GetAttribute(name, "0");
            harmonicEnabled[i] = text.ToInteger(10) != 0 ? 1 : 0;
        }
    HoldInRange();
}

// ---------------------------------------------------------------- the processor

template <int N, int A, int B>
ZpEqualizerProcessor<N, A, B>::ZpEqualizerProcessor()
{
    ResetBands(false);
}

// Without force, a band list of the right length is kept, so the call does not wipe edits.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::ResetBands(bool force)
{
    if (!force && static_cast<int32_t>(mBands.size()) == kBands)
        return;
    mBands.resize(kBands);
    using R = ZpEqualizerRanges;
    for (int32_t i = 0; i < kBands; i++)
    {
        BandPoint& b = mBands[static_cast<size_t>(i)];
        b = BandPoint();
        // Places the bands at 1/8, 2/8 and so on of the logarithmic range, which puts band 3
        // exactly in the middle. It is the one enabled band and is flat; the others wait disabled
        // at +6 or -6 dB, so that switching one on is heard at once.
        b.x = R::kMinX + (R::kMaxX - R::kMinX) * (i + 1) * 0.125;
        b.enabled = i == 3;
        b.y = i == 3 ? 0.0 : ((i & 1) == 0 ? 6.0 : -6.0);
    }
}

// Moves each band around its present place, so repeated calls wander. At amount 1 the frequency
// moves by up to 3 decades, the gain by up to 24 dB and q over its whole range. The sections keep
// the old design until UpdateFilters runs.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::RandomizeBands(double amount)
{
    using R = ZpEqualizerRanges;
    const double a = std::clamp(Finite(amount, 0.0), 0.0, 1.0);
    for (BandPoint& b : mBands)
    {
        b.x = std::clamp(b.x + 3.0 * a * (2.0 * Draw() - 1.0), R::kMinX, R::kMaxX);
        b.y = std::clamp(b.y + 24.0 * a * (2.0 * Draw() - 1.0), R::kMinGain, R::kMaxGain);
        b.q = std::clamp(b.q + a * (2.0 * Draw() - 1.0), 0.0, 1.0);
        // Type and on/off state can only jump, not shift a little, so small amounts leave them
        // alone.
        if (a >= 0.5)
        {
            // The returned number is dropped; the type comes from the upper part of the seed
            // instead.
            ZpRandom();
            b.type = static_cast<int32_t>((ZpRandomSeed >> 16) % kZpEqTypeCount);
            b.enabled = (ZpRandom() & 1) != 0;
        }
    }
}

// Appends the sections of one band at the end of the list and advances count, which all bands
// share. The caller holds the lock and has already checked that the band is enabled.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::SetupBand(const BandPoint& band, ZpBiquadFilter* sections, int32_t& count,
                                              double dryWet) const
{
    const double fs = mSampleRate;
    const double q = ZpEqualizerRanges::QFromValue(band.q);
    const double maxFrequency = fs * ZpEqualizerRanges::kMaxDesignRatio;
    const double f = std::min(std::pow(10.0, band.x), maxFrequency);
    // The wet amount scales the gain in dB and is not a mix of two signals: 0.5 on a 12 dB band
    // designs a 6 dB band.
    const double g = dryWet * band.y;
    const int32_t type = band.type;
    // Peaks and shelves use the extra sections for harmonics at other frequencies; the other types
    // repeat the same section to get a steeper slope. In both cases the first section is the band
    // itself, hence the + 1.
    const int32_t n = IsHarmonicType(type) ? std::clamp(band.harmonicsMaxCount, 0, ZpEqualizerRanges::kHarmonics) + 1
                                           : std::clamp(band.order, 0, ZpEqualizerRanges::kMaxOrder) + 1;
    auto append = [&](int32_t t, double gain, double frequency) -> ZpBiquadFilter* {
        // Once the list is full, further sections are dropped, which keeps the writes inside the
        // caller's array.
        if (count >= kMaxSections)
            return nullptr;
        ZpBiquadFilter& s = sections[count++];
        s.Design(t, gain, frequency, fs, q);
        return &s;
    };
    const int32_t listened = mListenedBand.load();
    if (mAutoListen.load() && listened >= 0)
    {
        if (IsHarmonicType(type) || type == kZpEqNotch)
        {
            // What the band adds: H - 1, at the level at which it adds it.
            const double level = std::abs(20.0 * std::log10(1.0 + std::pow(10.0, g / 20.0)));
            // A gain of 6 dB gives 20 log10(1 + 1.995), about 9.5 dB, and -6 dB gives about 3.5
            // dB, so a cut is also heard as a positive level. Harmonics are left out, because the
            // subtraction is made on this one section and not on a chain.
            if (ZpBiquadFilter* s = append(type, level, f))
                s->SubtractInput();
            return;
        }
        // The remaining types already pass only their own part of the spectrum, so they are heard
        // as designed, with all their sections.
        for (int32_t i = 0; i < n; i++)
            append(type, std::abs(g), f);
        return;
    }
    if (!IsHarmonicType(type))
    {
        for (int32_t i = 0; i < n; i++)
            append(type, g, f);
        return;
    }
    // With 1000 Hz, 6 dB, depth 0.5 and 12 semitones this gives 1000 Hz at 6 dB, 2000 Hz at 3 dB,
    // 4000 Hz at 1.5 dB and so on. A negative depth alternates boosts and cuts.
    double fi = f, gi = g;
    for (int32_t i = 0; i < n; i++)
    {
        // A harmonic that is switched off adds no section, but gain and frequency still advance,
        // so the later ones keep their places.
        if (i == 0 || band.harmonicEnabled[i - 1] != 0)
            append(type, gi, fi);
        gi *= band.harmonicsDepth;
        // Ends the series when the rest would be inaudible. With the default depth of 0 this
        // happens right after the first section, so a plain band costs one section.
        if (std::abs(gi) < 0.001)
            break;
        fi = std::abs(band.harmonicsSemitones - 12.0) < 1e-50 ? fi * 2.0
                                                              : fi * std::pow(2.0, band.harmonicsSemitones / 12.0);
        // Nothing can be designed at or above half the sample rate, and later harmonics would lie
        // higher still.
        if (fi >= fs / 2.0)
            break;
    }
}

// Rebuilds everything from the bands on each call, so it can follow any change. It takes the lock
// itself.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::UpdateFilters()
{
    ZpOptionalLockGuard guard(GetLock(), -1);
    int32_t count = 0;
    int32_t first = 0, last = kBands - 1;
    const int32_t listened = mListenedBand.load();
    // While a band is listened to, the others add no sections. A disabled band adds none either,
    // so listening to one leaves the signal unchanged.
    if (mAutoListen.load() && listened >= 0)
        first = last = std::clamp(listened, 0, kBands - 1);
    // At zero wet even pass filters must vanish, and their slope does not depend on the gain, so
    // no section is built at all.
    if (mDryWet > 1e-20f)
        for (int32_t i = first; i <= last && i < static_cast<int32_t>(mBands.size()); i++)
            if (mBands[static_cast<size_t>(i)].enabled)
                SetupBand(mBands[static_cast<size_t>(i)], mSections.data(), count, mDryWet);
    // Packs five coefficients per section without gaps, as the cascade runners read them: section
    // 2 occupies entries 10 to 14.
    for (int32_t i = 0; i < count; i++)
        std::copy_n(mSections[static_cast<size_t>(i)].GetCoefficients(), 5, &mCoefficients[static_cast<size_t>(i) * 5]);
    mActiveSections = count;
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::SetProcessingState(double sampleRate, float dryWet)
{
    {
        ZpOptionalLockGuard guard(GetLock(), -1);
        // A rate that is zero, negative or not finite is ignored and the former one stays in use.
        if (sampleRate > 0.0 && std::isfinite(sampleRate))
            mSampleRate = sampleRate;
        mDryWet = std::isfinite(dryWet) ? std::clamp(dryWet, 0.0f, 1.0f) : 1.0f;
        // Marks the present values as known to the host, so that only later edits are sent.
        mAutomation.RefreshCache();
    }
    UpdateFilters();
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::SetAutoListen(bool on)
{
    // The exchange tells whether the mode really changed; with no band held, the switch alters
    // nothing that is heard.
    const bool was = mAutoListen.exchange(on);
    if (was != on && mListenedBand.load() >= 0)
        UpdateFilters();
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::SetListenedBand(int32_t index)
{
    // Any negative index means that no band is held and is stored as -1, so the comparison below
    // sees one single "none". An index that is too high means the last band.
    const int32_t held = index >= 0 ? std::min(index, kBands - 1) : -1;
    const int32_t was = mListenedBand.exchange(held);
    // Pressing a point and releasing it changes what is heard only in the auto-listen mode.
    if (was != held && mAutoListen.load())
        UpdateFilters();
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::StoreBands(ZpXmlItem& item) const
{
    item.RemoveAllSubItems();
    for (const BandPoint& b : mBands)
        b.Store(*item.AddSubItem("point"));
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::ReadBands(ZpXmlItem& item)
{
    // Works on a copy, so if reading a point throws, the bands in use stay whole. Points match
    // bands by position: missing ones leave their bands as they were, and extra ones are ignored.
    std::vector<BandPoint> bands = mBands;
    ZpXmlItem::Iterator points(&item, "point");
    for (BandPoint& b : bands)
    {
        ZpXmlItem* point = points.Next();
        if (point == nullptr)
            break;
        b.Read(*point);
    }
    for (BandPoint& b : bands)
        b.HoldInRange();
    mBands = std::move(bands);
}

// The state belongs to one channel and carries the filter memory from block to block. No lock is
// taken here, so the caller must keep UpdateFilters from rewriting the coefficients during the
// call.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::ProcessChannel(double* state, const float* input, float* output,
                                                   int32_t count) const
{
    if (count <= 0)
        return;
    // Without sections the signal passes unchanged; in-place buffers then need no work.
    if (mActiveSections == 0)
    {
        if (input != output)
            std::copy_n(input, count, output);
        return;
    }
    BiquadRunCascadeDoubleSSE(mCoefficients.data(), state, mActiveSections, input, output, count);
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::ProcessStereo(double* stateLeft, double* stateRight, const float* inputLeft,
                                                  const float* inputRight, float* outputLeft, float* outputRight,
                                                  int32_t count) const
{
    if (count <= 0)
        return;
    // The single-channel path already handles the plain copy, including in-place buffers.
    if (mActiveSections == 0)
    {
        ProcessChannel(stateLeft, inputLeft, outputLeft, count);
        ProcessChannel(stateRight, inputRight, outputRight, count);
        return;
    }
    BiquadRunCascadeDoubleStereoSSE(mCoefficients.data(), stateLeft, stateRight, mActiveSections, inputLeft,
                                    inputRight, outputLeft, outputRight, count);
}

// ---------------------------------------------------------------- band automation

namespace {

// The position is the parameter kind used by the switches below, and the trailing space precedes
// the band number. These texts also go into GetID, so changing one changes the parameter's ID.
const char* const kKindNames[7] = {"Enable ", "Frequency ", "Gain ", "Q ", "Type ", "Harmonics ",
                                   "Harmonics semitones "};

ZpString FormatReal(const char* pattern, double value)
{
    ZpFormatter formatter(pattern);
    formatter.AddReal(value);
    return formatter.GetText();
}

ZpString FormatPercentInteger(double percent)
{
    ZpFormatter formatter("{0}%");
    // The cast cuts towards zero: 49.9 shows as 49%.
    formatter.AddInteger(static_cast<int64_t>(percent));
    return formatter.GetText();
}

double Unit(double v)
{
    return std::clamp(Finite(v, 0.0), 0.0, 1.0);
}

} // namespace

template <int N, int A, int B>
ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::AutomationAdapterType(ZpEqualizerProcessor* processor)
    : mProcessor(processor)
{
    // Parameters are laid out band by band, so index / kKinds is the band and index % kKinds the
    // kind.
    mParameterCount = kBands * kKinds;
}

// Maps a setting linearly to 0 to 1; Apply is the inverse and must change together with it.
// Examples: 6 dB gives 30 / 48 = 0.625, type 3 gives 0.375 and 12 semitones give 11 / 47, about
// 0.234.
template <int N, int A, int B>
double ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::ValueOf(const BandPoint& b, int32_t kind)
{
    using R = ZpEqualizerRanges;
    switch (kind)
    {
    case 0:
        return b.enabled ? 1.0 : 0.0;
    case 1:
        return Unit((b.x - R::kMinX) / (R::kMaxX - R::kMinX));
    case 2:
        return Unit((b.y + 24.0) / 48.0);
    case 3:
        return Unit(b.q);
    case 4:
        return Unit(b.type / 8.0);
    case 5:
        return Unit((b.harmonicsDepth + 1.0) / 2.0);
    default:
        return Unit((b.harmonicsSemitones - 1.0) / 47.0);
    }
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::Apply(BandPoint& b, int32_t kind, double v)
{
    using R = ZpEqualizerRanges;
    v = Unit(v);
    switch (kind)
    {
    case 0:
        b.enabled = v >= 0.5;
        break;
    case 1:
        b.x = R::kMinX + (R::kMaxX - R::kMinX) * v;
        break;
    case 2:
        b.y = 48.0 * v - 24.0;
        break;
    case 3:
        b.q = v;
        break;
    case 4:
        // Rounds to the nearest of the nine types: 0.3 gives floor(2.9) = 2.
        b.type = std::clamp(static_cast<int32_t>(std::floor(8.0 * v + 0.5)), 0, kZpEqTypeCount - 1);
        break;
    case 5:
        b.harmonicsDepth = 2.0 * v - 1.0;
        break;
    default:
        b.harmonicsSemitones = 47.0 * v + 1.0;
        break;
    }
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::TextOf(const BandPoint& b, int32_t kind)
{
    switch (kind)
    {
    case 0:
        return b.enabled ? ZpString("On") : ZpString("Off");
    case 1:
        return ZpFormatFrequencyLog(b.x);
    case 2:
        return FormatReal("{+0.2} dB", b.y);
    case 3:
        return ZpString::FromDouble(ZpEqualizerRanges::QFromValue(b.q), 6);
    case 4:
        return ZpFormatFilterTypeName(b.type, b.order + 1, " ");
    case 5:
        return FormatPercentInteger(b.harmonicsDepth * 100.0);
    default:
        return FormatReal("{0.02}", b.harmonicsSemitones);
    }
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::SetValue(int32_t index, double value, bool silent)
{
    if (index < 0 || index >= mParameterCount || index / kKinds >= static_cast<int32_t>(mProcessor->mBands.size()))
        return;
    {
        ZpOptionalLockGuard guard(mProcessor->GetLock(), -1);
        BandPoint& band = mProcessor->mBands[static_cast<size_t>(index / kKinds)];
        // Rounding can alter the value: 0.3 for a type becomes type 2, which reads back as 0.25.
        // The cache therefore takes the value read back, or the next comparison would report a
        // move nobody made.
        Apply(band, index % kKinds, value);
        // The host set this value: an edit in the editor sends it only when it moves again.
        if (!silent)
            mCache[index] = ValueOf(band, index % kKinds);
    }
    // Silent sets too (random values, morphs): the band views follow at the next editor refresh.
    if (mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
    // A silent set changes neither the sections nor the cache. Many of them in a row cost no
    // rebuild, and SendBandAutomation still sees the value as moved.
    if (silent)
        return;
    mProcessor->UpdateFilters();
}

// Host calls read the band on their own thread: a copy taken under the lock its writes hold.
template <int N, int A, int B>
typename ZpEqualizerProcessor<N, A, B>::BandPoint
ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::BandCopy(int32_t index) const
{
    // Does not check the index; the callers do that first. The copy is complete before the guard
    // lets go, so the value or text can be worked out without the lock.
    ZpOptionalLockGuard guard(mProcessor->GetLock(), -1);
    return mProcessor->mBands[static_cast<size_t>(index / kKinds)];
}

template <int N, int A, int B>
double ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetValue(int32_t index)
{
    if (index < 0 || index >= mParameterCount || index / kKinds >= static_cast<int32_t>(mProcessor->mBands.size()))
        return 0.0;
    return ValueOf(BandCopy(index), index % kKinds);
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetName(int32_t index)
{
    if (index < 0 || index >= mParameterCount)
        return ZpString();
    // Band numbers start at 1 for the user: index 16 is kind 2 of band 2 and reads "Gain 3".
    return ZpString(kKindNames[index % kKinds]) + ZpString::FromInteger(index / kKinds + 1);
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetSection(int32_t index)
{
    return mNamePrefix + ZpString("Equalizer band ") + ZpString::FromInteger(index / kKinds + 1);
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetID(int32_t index)
{
    ZpString id = mNamePrefix;
    if (!id.IsEmpty())
        id += ZpString(" ");
    return id + GetName(index);
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetValueName(int32_t index)
{
    if (index < 0 || index >= mParameterCount || index / kKinds >= static_cast<int32_t>(mProcessor->mBands.size()))
        return ZpString();
    return TextOf(BandCopy(index), index % kKinds);
}

template <int N, int A, int B>
ZpString ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::GetValueNameFrom01(int32_t index, double x)
{
    if (index < 0 || index >= mParameterCount || index / kKinds >= static_cast<int32_t>(mProcessor->mBands.size()))
        return ZpString();
    // The value is tried on a copy, so asking for a text leaves the band itself unchanged.
    BandPoint band = mProcessor->mBands[static_cast<size_t>(index / kKinds)];
    const int32_t kind = index % kKinds;
    Apply(band, kind, x);
    if (kind == 4)
        band.order = 0; // the type alone, one section
    return TextOf(band, kind);
}

// Turns typed text into a 0 to 1 value. Frequency, gain and harmonics texts that hold no number
// return the present value, so a typing error does not move the parameter.
template <int N, int A, int B>
double ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::ParseValueName(int32_t index, const ZpString& text)
{
    using R = ZpEqualizerRanges;
    if (index < 0 || index >= mParameterCount)
        return 0.0;
    const int32_t kind = index % kKinds;
    double number = 0.0;
    switch (kind)
    {
    case 0:
        if (text.CompareNoCase(ZpString("On")) == 0)
            return 1.0;
        return text.ToInteger(10) != 0 ? 1.0 : 0.0;
    case 1:
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // numbers, none of which has a usable logarithm.
        if (!ZpParseFrequencyText(text, &number) || !(number > 0.0))
            return GetValue(index);
        return Unit((std::log10(number) - R::kMinX) / (R::kMaxX - R::kMinX));
    case 3:
        return ZpEqualizerRanges::ValueFromQ(text.ToDouble());
    // Accepts the text with one section or the identifier: "LowPass (6 dB/oct)" is type 5 and
    // gives 0.625, while plain "LowPass" is the identifier of type 3 and gives 0.375.
    case 4:
        // The names the type texts begin with; anything else is the first type.
        for (int32_t t = kZpEqTypeCount - 1; t >= 0; t--)
            if (text == ZpFormatFilterTypeName(t, 1, " ") || text == ZpEqualizerTypeIdentifier(t))
                return t / 8.0;
        return 0.0;
    default:
        break;
    }
    // Only the number at the start counts, so a unit may follow: "50%" for the harmonics depth
    // gives (0.5 + 1) / 2 = 0.75.
    if (!ZpReadLeadingNumber(text, &number))
        return GetValue(index);
    if (kind == 2)
        return Unit((number + 24.0) / 48.0);
    if (kind == 5)
        return Unit((number * 0.01 + 1.0) / 2.0);
    return Unit((number - 1.0) / 47.0);
}

// Sends only the settings of this band that differ from what the host last knew, so an unchanged
// band sends nothing.
template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::SendBandAutomation(int32_t band)
{
    if (mPlugin == nullptr || band < 0 || band >= kBands)
        return;
    // The cache is compared and written under the lock the host's sets hold (on the audio thread
    // too); the host hears of the values after it is released.
    double values[kKinds] = {};
    bool moved[kKinds] = {};
    {
        ZpOptionalLockGuard guard(mProcessor->GetLock(), -1);
        for (int32_t kind = 0; kind < kKinds; kind++)
        {
            const int32_t i = band * kKinds + kind;
            // GetValue takes the same lock again through BandCopy, so the lock must let one thread
            // enter it twice.
            values[kind] = GetValue(i);
            moved[kind] = std::abs(values[kind] - mCache[i]) >= 1e-50;
            if (moved[kind])
                mCache[i] = values[kind];
        }
    }
    // The adapter's parameters may begin anywhere in the plugin's list, so the host index is
    // offset by mFirstIndex.
    for (int32_t kind = 0; kind < kKinds; kind++)
        if (moved[kind])
            mPlugin->SendAutomation(mFirstIndex + band * kKinds + kind, values[kind]);
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::RefreshCache()
{
    for (int32_t i = 0; i < mParameterCount; i++)
        mCache[i] = GetValue(i);
}

template <int N, int A, int B>
void ZpEqualizerProcessor<N, A, B>::AutomationAdapterType::UpdateEditor()
{
    mProcessor->BandsChanged();
}

// The member templates are defined in this source file, so only instantiations listed here can be
// linked; another set of arguments needs its own line.
template class ZpEqualizerProcessor<6, 0, 0>;
