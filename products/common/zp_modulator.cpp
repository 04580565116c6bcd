/*
 * Computes a modulation value from -1 to 1 for a block of audio and writes it, mapped into a
 * range, to parameters of the owning plug-in. Process advances the phase, Source picks the signal
 * for the mode and WriteTargets maps it for the targets. Editing, learning and loading change the
 * target list while blocks run, so most of the work is done aside and put in place under locks,
 * taken in the order processing lock, list lock, modulator lock. Loaded targets hold parameter
 * keys, which ResolveTargets must turn into indexes before WriteTargets can use them.
 */
#include "products/common/zp_modulator.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_relaxed_value.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_midi_processor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Base 10 logarithms of 20 and 20000: the logarithmic frequency records hold log10 of the
// frequency, so 1.30103 stands for 20 Hz. The two values together also mean an open band, for
// which RunFollower leaves out its filters.
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog20000 = 4.301029995663981;
// Added to the recursive states below, so that on silence they settle at a tiny value instead of
// decaying into subnormal numbers, which many processors compute slowly.
constexpr double kGuard = static_cast<double>(1e-15f);

// The position in each table is the value that StoreName reads and writes, and the text is what
// the document holds. Reordering changes the meaning of the values, and a renamed entry makes
// older documents fall back to the first one. The counts are passed by hand in ZpLFO::Store and
// must grow with the tables.
const char* const kModeNames[] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
const char* const kFollowerModeNames[] = {"Linear", "Squared", "Logarithmic"};
const char* const kTriggerNames[] = {"MIDI", "Audio"};

// ---------------------------------------------------------------- display texts of the records

ZpString PercentText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatPercents(v);
}
ZpString TimeText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatTimeMs(v);
}
ZpString DegreesText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatDegrees(v);
}
ZpString VolumeText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatVolume(v);
}
ZpString FrequencyLogText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatFrequencyLog(v);
}
ZpString FrequencyText(const ZpEffectParameter&, double v, void*)
{
    return ZpFormatFrequency(v);
}
ZpString PatternText(const ZpEffectParameter& r, double v, void*)
{
    // The value arrives as a double for both kinds, so an integer record rounds it to the nearest
    // whole number: 2.9999 shows as 3.
    ZpFormatter f(r.mDisplayPattern);
    if (r.mKind == kZpParameterInteger)
        f.AddInteger(static_cast<int64_t>(std::llround(v)));
    else
        f.AddReal(v);
    return f.GetText();
}

void Real(ZpEffectParameter& r, const char* name, const char* key, double minimum, double maximum, double def,
          int32_t curve, ZpParameterTextCallback text, const char* pattern = nullptr)
{
    // The name goes through ZpTranslate while the key is passed as it is, so the key stays the
    // same in all languages.
    ZpEffectParameter::SetupFloat(r, ZpTranslate(name), key, ZpString(), minimum, maximum, def,
                                  pattern != nullptr ? ZpString(pattern) : ZpString(), text);
    r.mCurve = curve;
}

void Integer(ZpEffectParameter& r, const char* name, const char* key, int32_t minimum, int32_t maximum)
{
    ZpEffectParameter::SetupInteger(r, ZpTranslate(name), key, minimum, maximum, 0);
    // PatternText rather than a text of its own: ZpLFOParseRecordText then reads typed input as a
    // leading number.
    r.mDisplayPattern = "{+0}";
    r.mValueToText = &PatternText;
}

// The value processing reads: the ramp target while the framework interpolates.
double Current(const ZpEffectParameter& r)
{
    if (r.mKind == kZpParameterInteger)
        return r.mInteger.mValue;
    if (r.mKind == kZpParameterBoolean)
        return r.mBoolean.mValue != 0 ? 1.0 : 0.0;
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

double Clip(double v, double lo, double hi)
{
    // NaN fails both comparisons and comes out unchanged, which is why the callers that can meet
    // one test with std::isfinite as well.
    return v < lo ? lo : (v > hi ? hi : v);
}

// ---------------------------------------------------------------- storage helpers

ZpString NumberText(double v)
{
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double and ignores the locale,
    // so saved numbers neither lose digits nor change their decimal separator. The shortest form
    // needs far fewer than 64 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return ZpString::FromText(buffer, static_cast<int32_t>(result.ptr - buffer));
}

void WriteDouble(ZpXmlItem* item, const char* key, double v, double def)
{
    // For ordinary magnitudes this is a test for equality, as neighbouring doubles near 0.5
    // already differ by about 1e-16. Removing the attribute matters where the element is written a
    // second time: an old value would otherwise stay.
    if (std::abs(v - def) < 1e-50)
        item->RemoveAttribute(key);
    else
        item->SetAttribute(key, NumberText(v));
}

double ReadDouble(ZpXmlItem* item, const char* key, double def)
{
    // GetFoundAttribute returns what the HasAttribute call just before it found, so nothing that
    // searches the same item may come between the two. The other readers here use the same pair.
    return item->HasAttribute(key) ? item->GetFoundAttribute().ToDouble() : def;
}

// One routine for both directions. A value equal to its default is left out of the document and a
// missing attribute reads as the default, so changing a default also changes what existing
// documents mean. Any non-zero number reads as true.
template <class Flag> // bool or ZpRelaxed<bool>
void StoreFlag(ZpXmlItem* item, const char* key, Flag& flag, bool def, bool store)
{
    if (store)
    {
        if (flag == def)
            item->RemoveAttribute(key);
        else
            item->SetAttributeInt(key, flag ? 1 : 0);
        return;
    }
    flag = item->HasAttribute(key) ? item->GetFoundAttribute().ToInteger(10) != 0 : def;
}

void StoreInteger(ZpXmlItem* item, const char* key, int32_t& value, int32_t def, int32_t lo, int32_t hi, bool store)
{
    if (store)
    {
        if (value == def)
            item->RemoveAttribute(key);
        else
            item->SetAttributeInt(key, value);
        return;
    }
    // Clamped while still 64 bits wide: 5000000000 becomes hi, where narrowing first would wrap it
    // to some other number inside or outside the range.
    const int64_t v = item->HasAttribute(key) ? item->GetFoundAttribute().ToInteger(10) : def;
    value = static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// A number held in lo .. hi; what is not a finite number reads as the fallback.
double Bounded(double v, double lo, double hi, double fallback)
{
    return std::isfinite(v) ? Clip(v, lo, hi) : fallback;
}

void StoreDouble(ZpXmlItem* item, const char* key, double& value, double def, double lo, double hi, bool store)
{
    if (store)
        WriteDouble(item, key, value, def);
    else
        value = Bounded(ReadDouble(item, key, def), lo, hi, Clip(def, lo, hi));
}

// The same for a record's value, which other threads read meanwhile.
template <class T, class Store>
void StoreRelaxed(ZpRelaxed<T>& field, Store store)
{
    // The work is done on a local copy and the field is assigned once at the end, so another
    // thread sees the old value or the final one, but not a value still outside the range.
    T value = field;
    store(value);
    field = value;
}

// A record's current value under key; reading holds it in the record's range.
void StoreRecord(ZpXmlItem* item, const char* key, ZpEffectParameter& r, double def, bool store)
{
    if (r.mKind == kZpParameterInteger)
    {
        // The record's own limits serve for reading, so a change of range in SetupRecords also
        // narrows or widens what a document may bring in.
        StoreRelaxed(r.mInteger.mValue, [&](int32_t& value) {
            StoreInteger(item, key, value, static_cast<int32_t>(def), r.mInteger.mMinimum, r.mInteger.mMaximum, store);
        });
        r.mInteger.mPending = r.mInteger.mValue;
        return;
    }
    StoreRelaxed(r.mReal.mValue,
                 [&](double& value) { StoreDouble(item, key, value, def, r.mReal.mMinimum, r.mReal.mMaximum, store); });
    // All three numbers get the loaded value, so no ramp runs from the previous setting to the new
    // one.
    if (!store)
        r.mReal.mPending = r.mReal.mPrevious = r.mReal.mValue;
}

// The projection of a source's value through the LFO shape: its flag (true when missing), phase
// and interval, as every source stores them.
void StoreProjection(ZpXmlItem* item, ZpRelaxed<bool>& project, ZpEffectParameter& phaseShift,
                     ZpEffectParameter& intervalSize, bool store)
{
    StoreFlag(item, "Project", project, true, store);
    StoreRecord(item, "PhaseShift", phaseShift, 0.75, store);
    StoreRecord(item, "IntervalSize", intervalSize, 0.5, store);
}

template <class Integer> // int32_t or ZpRelaxed<int32_t>
void StoreName(ZpXmlItem* item, const char* key, Integer& value, const char* const* names, int32_t count, bool store)
{
    if (store)
    {
        // The value is clamped before it indexes the table, so an out of range value writes the
        // first or last name instead of reading past the array.
        item->SetAttribute(key, names[std::clamp<int32_t>(value, 0, count - 1)]);
        return;
    }
    // An absent or unknown name reads as entry 0. The comparison ignores case.
    int32_t found = 0;
    if (item->HasAttribute(key))
    {
        const ZpString text = item->GetFoundAttribute();
        for (int32_t i = 0; i < count; ++i)
            if (text.CompareNoCase(ZpString(names[i])) == 0)
                found = i;
    }
    value = found;
}

// The named sub-element; when loading a document that lacks it, an empty one (all defaults).
class SubElement
{
public:
    SubElement(ZpXmlItem* parent, const char* name, bool store)
    {
        // Saving creates the element when it is missing. Loading leaves the document alone and
        // falls back to an empty element owned by this object, so callers can read through Get
        // without testing for null.
        if (store)
            mItem = parent->GetOrAddSubItem(name);
        else
            mItem = parent->FindSubItem(name);
        if (mItem == nullptr)
        {
            mEmpty = std::make_unique<ZpXmlItem>(ZpString(name));
            mItem = mEmpty.get();
        }
    }
    ZpXmlItem* operator->() const { return mItem; }
    ZpXmlItem* Get() const { return mItem; }

private:
    // Points into the parent's document or to mEmpty. In the second case the element lives just as
    // long as this object.
    ZpXmlItem* mItem = nullptr;
    std::unique_ptr<ZpXmlItem> mEmpty;
};

// Shape of a target: the identity transfer curve.
void ResetTargetShape(ZpEnvelope& shape)
{
    // The bounds are set to the unit square before Reset draws the curve from 0 to 1, so an input
    // of 0.3 comes out as 0.3 until the user edits the shape.
    shape.points.Clear();
    shape.minx = shape.miny = 0.0;
    shape.maxx = shape.maxy = 1.0;
    shape.Reset(0.0, 1.0);
}

void BindTargetRecords(ZpLFOParameter& t)
{
    Real(t.Value, "Value", "TargetValue", 0.0, 1.0, 0.5, 0, &PercentText);
    Real(t.MaxValue, "Maximal value", "TargetMaxValue", 0.0, 1.0, 0.5, 0, &PercentText);
    Real(t.Range, "Depth", "TargetRange", 0.0, 1.0, 1.0, 0, &PercentText);
}

void CopyValue(ZpEffectParameter& to, const ZpEffectParameter& from)
{
    // Just the three numbers are taken. Name, key, range and text callbacks stay those of the
    // destination, so a record whose address is held elsewhere keeps its identity.
    to.mReal.mValue = from.mReal.mValue;
    to.mReal.mPending = from.mReal.mPending;
    to.mReal.mPrevious = from.mReal.mPrevious;
}

void CopyRecordValue(ZpEffectParameter& to, const ZpEffectParameter& from)
{
    if (to.mKind == kZpParameterInteger)
        to.mInteger.mValue = to.mInteger.mPending = from.mInteger.mValue;
    else if (to.mKind == kZpParameterBoolean)
        to.mBoolean.mValue = from.mBoolean.mValue;
    else
        CopyValue(to, from);
}

// A scope of the editor's target operations: the modulator is off while its list changes, under
// the plug-in's processing lock and then the list and modulator locks.
class SwitchedOff
{
public:
    // The members are initialised in the order of their declaration: the processing lock is taken
    // first, then the list's locks, and mWas is read when they are held. Reordering the members
    // would reorder the locking.
    explicit SwitchedOff(ZpLFO& lfo)
        : mLFO(lfo)
        , mProcessing(lfo.GetOwner() != nullptr ? &lfo.GetOwner()->GetProcessingLock() : nullptr, -1)
        , mChange(lfo)
        , mWas(lfo.Enabled.mBoolean.mValue)
    {
        lfo.Enabled.mBoolean.mValue = 0;
    }
    // The body of a destructor runs before its members are destroyed, so Enabled is back in place
    // while the locks are still held and no block sees the modulator off with its list complete.
    ~SwitchedOff() { mLFO.Enabled.mBoolean.mValue = mWas; }
    SwitchedOff(const SwitchedOff&) = delete;
    SwitchedOff& operator=(const SwitchedOff&) = delete;

private:
    ZpLFO& mLFO;
    ZpOptionalLockGuard mProcessing; // first the processing lock, then the list's
    ZpLFO::ListChange mChange;
    uint8_t mWas;
};

} // namespace

// The record's own callback comes first; On and Off and the two decimals are for records without
// one.
ZpString ZpLFORecordText(const ZpEffectParameter& record, double value)
{
    if (record.mValueToText != nullptr)
        return record.mValueToText(record, value, record.mCallbackData);
    if (record.mKind == kZpParameterBoolean)
        return value > 0.5 ? ZpString("On") : ZpString("Off");
    return ZpString::FromDouble(value, 2);
}

// Reverses ZpLFORecordText. The reader is chosen by comparing the record's text callback, so a new
// callback with units needs a branch here, or its text is read as a bare leading number. On
// failure false is returned and *value is left untouched. The result is not held in the record's
// range; that is left to the caller.
bool ZpLFOParseRecordText(const ZpEffectParameter& r, const ZpString& text, double* value)
{
    double v = 0.0;
    bool ok = false;
    if (r.mTextToValue != nullptr)
        ok = r.mTextToValue(r, text, &v, r.mCallbackData);
    else if (r.mKind == kZpParameterBoolean)
    {
        if (text.CompareNoCase(ZpString("On")) == 0)
            v = 1.0, ok = true;
        else if (text.CompareNoCase(ZpString("Off")) == 0)
            v = 0.0, ok = true;
        else if ((ok = ZpReadLeadingNumber(text, &v)))
            v = v > 0.5 ? 1.0 : 0.0;
    }
    else if (r.mValueToText == &PercentText)
        ok = ZpParsePercentsText(text, &v);
    else if (r.mValueToText == &TimeText)
        ok = ZpParseTimeMsText(text, &v);
    else if (r.mValueToText == &DegreesText)
        ok = ZpParseDegreesText(text, &v);
    else if (r.mValueToText == &VolumeText)
        ok = ZpParseVolumeText(text, &v);
    else if (r.mValueToText == &FrequencyLogText || r.mValueToText == &FrequencyText)
    {
        // A frequency of 0 or below leaves the value.
        ok = ZpParseFrequencyText(text, &v) && v > 0.0;
        // These records store the logarithm, so a typed 1000 Hz becomes 3. The test for a positive
        // frequency comes first because log10 has no finite result at 0 or below.
        if (ok && r.mValueToText == &FrequencyLogText)
            v = std::log10(v);
    }
    else
        ok = ZpReadLeadingNumber(text, &v);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// A fixed hash of the index rather than a running generator: the same k gives the same value, so
// the random curve repeats when the song is played again from the same position and can be entered
// at any point.
double ZpLFORandomAt(int64_t k)
{
    // Unsigned multiplication wraps by definition, so a large k is fine. The mixed bits are cut to
    // 16 and divided by 65535, which gives 0 to 1 with both ends included. For k = 0 everything
    // stays zero and the result is 0.
    const uint64_t p = static_cast<uint64_t>(k) * 0x7f902c850237d73dull;
    const uint64_t q = p ^ (p >> 18);
    const uint64_t r = ((q >> 19) ^ p) & 0xffffu;
    return static_cast<double>(r) / 65535.0;
}

// ---------------------------------------------------------------- ZpPitchAutoTune

void ZpPitchAutoTune::Update()
{
    // The fourth power spreads the slow end of both controls. At 44100 Hz a speed of 0.5 gives
    // 44100 * 0.0625 = 2756.25, so the ramp needs about 2757 samples to reach 1, and a speed of 1
    // reaches it with a single sample. Depth 0.5 gives a smoothing time of 2756.25 samples in the
    // same way.
    const double s = 1.0 - speed, d = 1.0 - depth;
    rampIncrement = 1.0 / (1.0 + sampleRate * s * s * s * s);
    smoothingTime = sampleRate * d * d * d * d;
}

void ZpPitchAutoTune::Feed(double frequency, int32_t count)
{
    // The comparison is written in the negative so that NaN is caught too. Step then gets -1, for
    // which NearestNote finds no note, and the current target is dropped.
    if (!(frequency > 0.0) || !std::isfinite(frequency))
    {
        Step(-1.0, count);
        return;
    }
    Step(60.0 + 12.0 * std::log2(frequency / kReferenceFrequency), count);
}

// Returns the allowed note closest to x, or -1 when there is none, x is not finite or it rounds
// below 0. Notes are counted in semitones, and allowed holds one flag for each of the 12 pitch
// classes.
int32_t ZpPitchAutoTune::NearestNote(double x) const
{
    if (!std::isfinite(x))
        return -1;
    const double fl = std::floor(x);
    int64_t r = static_cast<int64_t>(fl) + (x - fl >= 0.5 ? 1 : 0);
    if (r < 0)
        return -1;
    // Bounds the note so that the cast to int32_t at the end is in range.
    if (r > 100000)
        r = 100000;
    if (ZpRelaxedLoad(&allowed[r % 12]))
        return static_cast<int32_t>(r);
    // Searches outwards, first on the side x lies on. For x = 60.7 the rounded note is 61 and x is
    // below it, so the order is 60, 62, 59, 63 and so on. The growing, alternating steps reach
    // offsets of 1 to 5 on both sides and 6 on one, which with the note itself covers all 12 pitch
    // classes.
    int64_t b = x > static_cast<double>(r) ? 1 : -1;
    int64_t candidate = r;
    for (int32_t i = 1; i <= 11; ++i)
    {
        candidate += b * i;
        b = -b;
        if (candidate >= 0 && ZpRelaxedLoad(&allowed[(candidate + 12) % 12]))
            return static_cast<int32_t>(candidate);
    }
    return -1;
}

void ZpPitchAutoTune::Step(double x, int32_t count)
{
    // correctedNote moves from the sung note towards the target. With the ramp at 1 and no
    // smoothing, x = 60.3 has a deviation of 0.3 from note 60 and comes out as exactly 60.
    const int32_t t = NearestNote(x);
    if (t < 0)
    {
        target = -1;
        correctedNote = x;
        return;
    }
    // A new target starts with no correction and no remembered deviation, so correctedNote begins
    // at the incoming pitch and does not jump by the correction of the previous note.
    if (t != target)
    {
        ramp = 0.0;
        deviation = 0.0;
        target = t;
    }
    const double d = x - t;
    const double n = std::max(count, 1);
    // The weight kept from the previous deviation after n samples. It is set to 0 when the
    // smoothing time is 0, as the exponent would otherwise divide by zero.
    const double w = std::abs(smoothingTime / n) < 1e-50 ? 0.0 : std::exp(-n / smoothingTime);
    deviation = (1.0 - w) * d + w * deviation;
    // Uses the ramp as it was before this block; it is advanced afterwards and stops at 1.
    correctedNote = x - ramp * deviation;
    ramp = std::min(ramp + n * rampIncrement, 1.0);
}

double ZpPitchAutoTune::GetFrequency() const
{
    // The reverse of the conversion in Feed: note 60 is the reference frequency and 12 notes are a
    // factor of 2.
    return kReferenceFrequency * std::exp2((correctedNote - 60.0) / 12.0);
}

// ---------------------------------------------------------------- ZpLFOParameter

ZpLFOParameter::ZpLFOParameter()
{
    BindTargetRecords(*this);
    ResetTargetShape(Shape);
    UpdateShape();
}

// Delegates to the default constructor so that the records of the copy are set up first; the
// assignment that follows copies values into them and nothing else of the records.
ZpLFOParameter::ZpLFOParameter(const ZpLFOParameter& other)
    : ZpLFOParameter()
{
    *this = other;
}

ZpLFOParameter& ZpLFOParameter::operator=(const ZpLFOParameter& other)
{
    if (&other == this)
        return *this;
    mIndex = other.mIndex;
    mKey = other.mKey;
    CopyValue(Value, other.Value);
    CopyValue(MaxValue, other.MaxValue);
    CopyValue(Range, other.Range);
    mRangeMode = other.mRangeMode;
    Invert = other.Invert;
    UseFirstRange = other.UseFirstRange;
    mEnabled = other.mEnabled;
    ShapeEnabled = other.ShapeEnabled;
    Shape = other.Shape;
    mShapeComputer = other.mShapeComputer;
    mLearnedMinimum = other.mLearnedMinimum;
    mLearnedMaximum = other.mLearnedMaximum;
    mPlaceholder = other.mPlaceholder;
    ValueBackup = other.ValueBackup;
    return *this;
}

// Trades settings without making copies of them, for use while locks are held. The records
// exchange their numbers and stay where they are, so an object whose records are handed out by
// address can take over the contents of another.
void ZpLFOParameter::SwapContents(ZpLFOParameter& other) noexcept
{
    if (&other == this)
        return;
    auto swapValue = [](ZpEffectParameter& a, ZpEffectParameter& b) {
        using Real = ZpEffectParameter::Real;
        ZpSwapRelaxedFields(a.mReal, b.mReal, &Real::mValue, &Real::mPending, &Real::mPrevious);
    };
    std::swap(mIndex, other.mIndex);
    std::swap(mKey, other.mKey);
    swapValue(Value, other.Value);
    swapValue(MaxValue, other.MaxValue);
    swapValue(Range, other.Range);
    ZpSwapRelaxed(mRangeMode, other.mRangeMode);
    ZpSwapRelaxed(Invert, other.Invert);
    ZpSwapRelaxed(UseFirstRange, other.UseFirstRange);
    std::swap(mEnabled, other.mEnabled);
    ZpSwapRelaxed(ShapeEnabled, other.ShapeEnabled);
    Shape.Swap(other.Shape);
    mShapeComputer.Swap(other.mShapeComputer);
    std::swap(mLearnedMinimum, other.mLearnedMinimum);
    std::swap(mLearnedMaximum, other.mLearnedMaximum);
    std::swap(mPlaceholder, other.mPlaceholder);
    std::swap(ValueBackup, other.ValueBackup);
}

// Maps x in -1 to 1 into the parameter's range; a is x after the inversion and b the same on a
// scale of 0 to 1. With value, maxValue and range in 0 to 1 the result stays in 0 to 1 for the
// modes listed.
double ZpLFOParameter::MapRange(double x, double value, double maxValue, double range, int32_t mode, bool invert)
{
    const double a = invert ? -x : x;
    const double b = (a + 1.0) * 0.5;
    switch (mode)
    {
    case kZpRangeUpAndDown:
        // The swing is the same on both sides and shrinks to fit the nearer end: value 0.2 with
        // range 1 gives 0.2 both ways, so 0 to 0.4.
        return value + a * std::min(range * 0.5, std::min(value, 1.0 - value));
    case kZpRangeFullRange:
    {
        // Keeps the width and moves the centre instead: value 0.2 with range 0.6 gets the centre
        // 0.3 and runs from 0 to 0.6.
        const double half = range * 0.5;
        const double c = half <= 1.0 - half ? Clip(value, half, 1.0 - half) : 0.5;
        return c + a * half;
    }
    case kZpRangeUpOnly:
        // Starts at the value and is cut at the top: value 0.7 with range 0.5 runs from 0.7 to 1.
        // The next mode mirrors this towards 0.
        return value + b * std::min(range, 1.0 - value);
    case kZpRangeDownOnly:
        return value - b * std::min(value, range);
    case kZpRangeInterval:
        // Runs from value to maxValue and ignores range. A maxValue below value is allowed and
        // simply reverses the direction.
        return value + (maxValue - value) * b;
    default:
        return value;
    }
}

void ZpLFOParameter::UpdateShape()
{
    // Rebuilds the curve that WriteTargets reads, without a lock, so call it on a target that no
    // block can reach yet. For a target already in the list there is ZpLFO::UpdateTargetShape.
    mShapeComputer.Prepare(Shape);
}

void ZpLFOParameter::Store(bool store, ZpXmlItem* item)
{
    if (store)
    {
        // Unlike the modulator's settings, these are written even when they equal their defaults;
        // ValueBackup is the exception.
        item->SetAttributeInt("ParameterEnabled", mEnabled);
        item->SetAttribute("ParameterName", mKey);
        item->SetAttribute("Value", NumberText(Value.mReal.mValue));
        item->SetAttribute("MaxValue", NumberText(MaxValue.mReal.mValue));
        item->SetAttribute("Range", NumberText(Range.mReal.mValue));
        item->SetAttributeInt("FullRange", mRangeMode);
        item->SetAttributeInt("Invert", Invert ? 1 : 0);
        item->SetAttributeInt("UseFirstRange", UseFirstRange ? 1 : 0);
        ZpXmlSerializer shape(true, item->GetOrAddSubItem("Shape"));
        Shape.Serialize(shape);
        item->SetAttributeInt("ShapeEnabled", ShapeEnabled ? 1 : 0);
        WriteDouble(item, "ValueBackup", ValueBackup, -1.0);
        return;
    }
    mEnabled =
        static_cast<uint8_t>(std::clamp<int64_t>(item->GetAttribute("ParameterEnabled", "1").ToInteger(10), 0, 3));
    mKey = item->GetAttribute("ParameterName", mKey);
    // The index is dropped on purpose, because the key identifies the parameter. Until
    // ResolveTargets runs, WriteTargets passes this target over.
    mIndex = -1;
    double v = Value.mReal.mValue, m = MaxValue.mReal.mValue, r = Range.mReal.mValue;
    StoreDouble(item, "Value", v, 0.5, 0.0, 1.0, false);
    StoreDouble(item, "MaxValue", m, 0.5, 0.0, 1.0, false);
    StoreDouble(item, "Range", r, 1.0, 0.0, 1.0, false);
    // Value, pending and previous are set together, so the target does not ramp from its earlier
    // setting.
    Value.mReal.mValue = Value.mReal.mPending = Value.mReal.mPrevious = v;
    MaxValue.mReal.mValue = MaxValue.mReal.mPending = MaxValue.mReal.mPrevious = m;
    Range.mReal.mValue = Range.mReal.mPending = Range.mReal.mPrevious = r;
    int32_t rangeMode = mRangeMode;
    StoreInteger(item, "FullRange", rangeMode, kZpRangeUpAndDown, 0, kZpRangeInterval, false);
    mRangeMode = rangeMode;
    StoreFlag(item, "Invert", Invert, false, false);
    StoreFlag(item, "UseFirstRange", UseFirstRange, false, false);
    if (ZpXmlItem* shapeItem = item->FindSubItem("Shape"))
    {
        // Read into a copy, so that an exception while reading leaves the present shape whole. A
        // document without the element keeps the shape as it is.
        ZpEnvelope read(Shape);
        ZpXmlSerializer shape(false, shapeItem);
        read.Serialize(shape);
        Shape = read;
    }
    StoreFlag(item, "ShapeEnabled", ShapeEnabled, false, false);
    double backup = -1.0;
    StoreDouble(item, "ValueBackup", backup, -1.0, -1.0, 1.0, false);
    // Any negative number means that there is no value to restore, and is brought to the one
    // marker -1.
    ValueBackup = backup < 0.0 ? -1.0 : backup;
    UpdateShape();
}

// ---------------------------------------------------------------- ZpLFO

ZpLFO::ZpLFO(ZpAudioPlugin* owner)
{
    // The shape renders aside and publishes its table under the lock the owner's blocks hold, so
    // that an edit (the modulator window, Random, automation, a load) never rewrites the table a
    // block reads.
    SetOwner(owner);
    // Must come before InitProcessing, which computes coefficients from the Attack and Release
    // records.
    SetupRecords();
    mTargets.push_back(NewTarget(0));
    // The first target object is kept for the life of the modulator, since GetRecord gives out the
    // addresses of its records. Code that replaces the list moves contents into this object
    // instead of replacing it.
    mFirst = mTargets.front().get();
    // NewTarget may have taken the value of parameter 0. The marker -1 removes it, so that
    // switching the modulator off does not write to a parameter that nobody chose.
    mFirst->ValueBackup = -1.0;
    BindTargetTexts();
    InitProcessing(44100.0);
}

ZpLFO::~ZpLFO() = default;

void ZpLFO::SetOwner(ZpAudioPlugin* owner)
{
    mOwner = owner;
    shape.SetOutputLock(owner != nullptr ? &owner->GetProcessingLock() : nullptr);
}

void ZpLFO::SetupRecords()
{
    // The text callback given to a record also decides how ZpLFOParseRecordText reads typed text
    // for it, so the two must change together.
    ZpEffectParameter::SetupBoolean(Enabled, ZpTranslate("Enabled"), "Enabled", false);
    Real(Frequency, "Frequency", "Frequency", 0.001, 1.0, 0.1, 0, &FrequencyText);

    Follower& f = follower;
    Real(f.LFOModulation, "Follower LFO modulation", "FollowerLFOModulation", 0, 1, 0, 0, &PercentText);
    Real(f.LevelMin, "Follower level min", "FollowerLevelMin", -120, 0, -50, 0, &PatternText, "{+0.2} dB");
    Real(f.LevelMax, "Follower level max", "FollowerLevelMax", -120, 0, 0, 0, &PatternText, "{+0.2} dB");
    Real(f.Attack, "Follower attack", "FollowerAttack", 0, 1, 0.01, 1, &TimeText);
    Real(f.Release, "Follower release", "FollowerRelease", 0, 1, 0.1, 1, &TimeText);
    Real(f.PhaseShift, "Follower phase", "FollowerPhase", 0, 1, 0.75, 0, &DegreesText);
    Real(f.IntervalSize, "Follower interval size", "FollowerIntervalSize", 0, 2, 0.5, 0, &DegreesText);
    Real(f.Threshold, "Follower threshold", "FollowerThreshold", 0, 1, 0.025, 0, &VolumeText);
    Real(f.BandPassMin, "Follower bandpass min", "FollowerBandPassMin", kLog20, kLog20000, kLog20, 0,
         &FrequencyLogText);
    Real(f.BandPassMax, "Follower bandpass max", "FollowerBandPassMax", kLog20, kLog20000, kLog20000, 0,
         &FrequencyLogText);
    Real(f.BandPassQ, "Follower bandpass Q", "FollowerBandPassQ", 0.05, 10, 0.7071067811865476, 2, &PatternText,
         "{0.2}");

    Envelope& e = envelope;
    Real(e.LFOModulation, "Envelope LFO modulation", "EnvelopeLFOModulation", 0, 1, 0, 0, &PercentText);
    Real(e.ThresholdOn, "Envelope threshold on", "EnvelopeThresholdOn", 0, 1, 0.5, 1, &VolumeText);
    Real(e.ThresholdOff, "Envelope threshold off", "EnvelopeThresholdOff", 0, 1, 0.25, 1, &VolumeText);
    Real(e.RMSLength, "Envelope RMS length", "EnvelopeRMSLength", 0, 0.1, 0.01, 1, &TimeText);
    Real(e.PhaseShift, "Envelope phase", "EnvelopePhase", 0, 1, 0.75, 0, &DegreesText);
    Real(e.IntervalSize, "Envelope interval size", "EnvelopeIntervalSize", 0, 2, 0.5, 0, &DegreesText);

    // The random source's phase and interval carry the envelope's names, under keys of their own.
    Random& r = random;
    Real(r.LFOModulation, "Randomizer LFO modulation", "RandomLFOModulation", 0, 1, 0, 0, &PercentText);
    Real(r.Speed, "Randomizer speed", "RandomSpeed", -10, 10, 0, 0, &PercentText);
    Real(r.Smoothness, "Randomizer smoothness", "RandomSmoothness", 0, 1, 1, 0, &PercentText);
    Real(r.PhaseShift, "Envelope phase", "RandomPhase", 0, 1, 0.75, 0, &DegreesText);
    Real(r.IntervalSize, "Envelope interval size", "RandomIntervalSize", 0, 2, 0.5, 0, &DegreesText);

    Pitch& p = pitch;
    Real(p.LFOModulation, "Pitch LFO modulation", "PitchLFOModulation", 0, 1, 0, 0, &PercentText);
    Integer(p.ShiftOctaves, "Shift octaves", "PitchShiftOctaves", -10, 10);
    Integer(p.ShiftSemitones, "Shift semitones", "PitchShiftSemitones", -24, 24);
    Real(p.ShiftCents, "Shift cents", "PitchShiftCents", -100, 100, 0, 0, &PatternText, "{+0.1}");
    Real(p.MinFrequency, "Pitch min frequency", "PitchMinFrequency", kLog20, kLog20000, kLog20, 0, &FrequencyLogText);
    Real(p.MaxFrequency, "Pitch max frequency", "PitchMaxFrequency", kLog20, kLog20000, kLog20000, 0,
         &FrequencyLogText);
    Real(p.Threshold, "Pitch threshold", "PitchThreshold", 0, 1, 0.1, 0, &VolumeText);
    Real(p.Accuracy, "Pitch detection accuracy", "PitchAccuracy", 0, 1, 0.8, 0, &PercentText);
    Real(p.AutoTuneSpeed, "Pitch auto-tune speed", "PitchAutoTuneSpeed", 0, 1, 0.5, 0, &PercentText);
    Real(p.AutoTuneDepth, "Pitch auto-tune depth", "PitchAutoTuneDepth", 0, 1, 0.5, 0, &PercentText);
}

// The position in this table is the number by which callers address a record: the first target's
// Value is 1 and the shape's place is 5. Inserting a record renumbers those after it. Places
// without a record, and indexes outside 0 to 38, give nullptr.
ZpEffectParameter* ZpLFO::GetRecord(int32_t index)
{
    ZpLFOParameter& first = *mFirst;
    ZpEffectParameter* records[] = {&Enabled,
                                    &first.Value,
                                    &first.MaxValue,
                                    &first.Range,
                                    &Frequency,
                                    nullptr /* shape */,
                                    &follower.LFOModulation,
                                    &follower.Attack,
                                    &follower.Release,
                                    &follower.PhaseShift,
                                    &follower.IntervalSize,
                                    &follower.Threshold,
                                    &follower.LevelMin,
                                    &follower.LevelMax,
                                    &follower.BandPassMin,
                                    &follower.BandPassMax,
                                    &follower.BandPassQ,
                                    &envelope.LFOModulation,
                                    &envelope.ThresholdOn,
                                    &envelope.ThresholdOff,
                                    &envelope.RMSLength,
                                    &envelope.PhaseShift,
                                    &envelope.IntervalSize,
                                    nullptr /* ADSR */,
                                    &random.LFOModulation,
                                    &random.Speed,
                                    &random.Smoothness,
                                    &random.PhaseShift,
                                    &random.IntervalSize,
                                    &pitch.LFOModulation,
                                    &pitch.ShiftOctaves,
                                    &pitch.ShiftSemitones,
                                    &pitch.ShiftCents,
                                    &pitch.MinFrequency,
                                    &pitch.MaxFrequency,
                                    &pitch.Threshold,
                                    &pitch.Accuracy,
                                    &pitch.AutoTuneSpeed,
                                    &pitch.AutoTuneDepth};
    constexpr int32_t count = static_cast<int32_t>(sizeof(records) / sizeof(records[0]));
    return index >= 0 && index < count ? records[index] : nullptr;
}

// Makes a target outside the list. Its key and the value to restore are filled in when there is an
// owner and the index is valid; otherwise it keeps the defaults of a fresh target.
std::unique_ptr<ZpLFOParameter> ZpLFO::NewTarget(int32_t parameter)
{
    auto t = std::make_unique<ZpLFOParameter>();
    t->mIndex = parameter;
    if (mOwner != nullptr && parameter >= 0 && parameter < mOwner->GetTotalParameterCount())
    {
        t->mKey = mOwner->GetParameterID(parameter);
        t->ValueBackup = mOwner->GetParameter(parameter);
    }
    return t;
}

void ZpLFO::BindTargetTexts()
{
    // Must run again after the list gets new objects, because the text binding belongs to the
    // record object and is not carried by copies or swaps of contents.
    for (auto& t : mTargets)
        for (ZpEffectParameter* record : {&t->Value, &t->MaxValue})
            ZpBindFirstTargetText(*record, this);
}

// The caller holds the list's locks. The last remaining target is kept, so mTargets.front() stays
// valid. Removing the first one copies the second into it and erases the second, which leaves the
// first object at its address.
void ZpLFO::EraseTarget(size_t i)
{
    if (mTargets.size() < 2 || i >= mTargets.size())
        return;
    if (i == 0)
    {
        *mTargets[0] = *mTargets[1];
        i = 1;
    }
    mTargets.erase(mTargets.begin() + static_cast<std::ptrdiff_t>(i));
}

ZpLFO& ZpLFO::operator=(const ZpLFO& other)
{
    if (&other != this)
        CopySettingsFrom(other);
    return *this;
}

void ZpLFO::CopySettingsFrom(const ZpLFO& other)
{
    // The targets, the shape and the envelope are copied aside (under the source shape's lock
    // only; the envelope prepared at this modulator's rate), then put in place under the
    // processing lock as a paste does: the shape's settings under its lock, its table and the
    // envelope's curve under the processing lock that the blocks reading them hold. The previous
    // ones go after the locks.
    std::vector<std::unique_ptr<ZpLFOParameter>> targets;
    // Copying allocates, so it is done before the processing lock is taken and the audio thread
    // does not wait for it.
    for (const auto& t : other.mTargets)
        targets.push_back(std::make_unique<ZpLFOParameter>(*t));
    ZpSignalGenerator copied(other.shape);
    ZpADSR adsr;
    adsr.CopySettingsFrom(other.envelope.adsr);
    // The curve depends on the sample rate, so a source running at another rate has its envelope
    // computed again here, still outside the locks.
    const double rate = envelope.adsr.settings[ZpADSR::kTimeScale];
    if (adsr.settings[ZpADSR::kTimeScale] != rate)
    {
        adsr.settings[ZpADSR::kTimeScale] = rate;
        adsr.Update();
    }
    // Local objects are destroyed in reverse order: change and processing release their locks
    // before adsr, copied and targets free the replaced settings. Moving these declarations would
    // free memory while the audio thread waits.
    ZpOptionalLockGuard processing(mOwner != nullptr ? &mOwner->GetProcessingLock() : nullptr, -1);
    shape.SwapSettings(copied);
    envelope.adsr.SwapSettings(adsr);
    const ListChange change(*this);
    // Three steps keep the first object at the head. The contents of the two heads change places,
    // then the lists do, which puts the copied object in front, and the last swap brings the
    // original object back with its new contents.
    mTargets.front()->SwapContents(*targets.front());
    mTargets.swap(targets);
    std::swap(mTargets.front(), targets.front());
    BindTargetTexts();
    CopyPlainSettingsFrom(other);
}

int32_t ZpLFO::GetFirstTargetParameter() const
{
    // The audio thread does not wait here: if the lock is taken it gets -1, the same answer as for
    // a target without a parameter. Other threads wait.
    if (mLock.Lock(ZpIsAudioThread() ? 0 : -1) != 0)
        return -1;
    const int32_t index = mFirst->mIndex;
    mLock.Unlock();
    return index;
}

void ZpLFO::UpdateTargetShape(ZpLFOParameter& target)
{
    // Made aside under the list lock (it allocates), put in place under the modulator lock that
    // the blocks' target loop takes; the previous curve goes after that lock.
    ZpLockGuard list(mListLock, -1);
    ZpEnvelopeComputer prepared(target.Shape);
    ZpLockGuard modulator(mLock, -1);
    target.mShapeComputer.Swap(prepared);
}

void ZpLFO::SwapSettingsWith(ZpLFO& other)
{
    // The caller holds the processing lock, and other must be out of reach of other threads, since
    // its own locks are not taken. Its plain settings are copied rather than swapped.
    const ListChange change(*this);
    // The lists change places and the first objects their contents, so that this list's first
    // object heads it still.
    mTargets.front()->SwapContents(*other.mTargets.front());
    mTargets.swap(other.mTargets);
    std::swap(mTargets.front(), other.mTargets.front());
    BindTargetTexts();
    shape.SwapSettings(other.shape);
    envelope.adsr.SwapSettings(other.envelope.adsr);
    CopyPlainSettingsFrom(other);
    // What the coefficients of the new settings are at this rate (other's, made at the same rate).
    follower.attackCoefficient = other.follower.attackCoefficient;
    follower.releaseCoefficient = other.follower.releaseCoefficient;
}

// Copies settings, not running state: phase, levels, the random clock and the envelope's position
// go on as they were. The follower's two coefficients are not included either; SwapSettingsWith
// takes them in separate lines. A new setting has to be added here as well as in Store, or copying
// and pasting lose it.
void ZpLFO::CopyPlainSettingsFrom(const ZpLFO& other)
{
    learning = other.learning;
    learningClears = other.learningClears;
    CopyRecordValue(Enabled, other.Enabled);
    mEnabledSwitch = other.mEnabledSwitch;
    CopyRecordValue(Frequency, other.Frequency);
    HiSpeed = other.HiSpeed;
    SideChain = other.SideChain;
    midiReset = other.midiReset;
    mode = other.mode;
    Follower& f = follower;
    const Follower& g = other.follower;
    // Pointers to members let one loop copy the records of the same name; CopyRecordValue sorts
    // out integers and reals.
    for (ZpEffectParameter ZpLFO::Follower::*m :
         {&Follower::LFOModulation, &Follower::Attack, &Follower::Release, &Follower::PhaseShift,
          &Follower::IntervalSize, &Follower::BandPassMin, &Follower::BandPassMax, &Follower::BandPassQ,
          &Follower::LevelMin, &Follower::LevelMax, &Follower::Threshold})
        CopyRecordValue(f.*m, g.*m);
    f.Project = g.Project;
    f.Maximize = g.Maximize;
    f.FollowerMode = g.FollowerMode;
    for (ZpEffectParameter ZpLFO::Envelope::*m :
         {&Envelope::LFOModulation, &Envelope::PhaseShift, &Envelope::IntervalSize, &Envelope::ThresholdOn,
          &Envelope::ThresholdOff, &Envelope::RMSLength})
        CopyRecordValue(envelope.*m, other.envelope.*m);
    envelope.Project = other.envelope.Project;
    envelope.TriggerMode = other.envelope.TriggerMode;
    for (ZpEffectParameter ZpLFO::Random::*m :
         {&Random::LFOModulation, &Random::Speed, &Random::Smoothness, &Random::PhaseShift, &Random::IntervalSize})
        CopyRecordValue(random.*m, other.random.*m);
    random.Project = other.random.Project;
    for (ZpEffectParameter ZpLFO::Pitch::*m :
         {&Pitch::LFOModulation, &Pitch::MinFrequency, &Pitch::MaxFrequency, &Pitch::Threshold, &Pitch::Accuracy,
          &Pitch::AutoTuneSpeed, &Pitch::AutoTuneDepth, &Pitch::ShiftOctaves, &Pitch::ShiftSemitones,
          &Pitch::ShiftCents})
        CopyRecordValue(pitch.*m, other.pitch.*m);
    pitch.AutoTuneEnable = other.pitch.AutoTuneEnable;
    sync.CopySettingsFrom(other.sync);
}

// Call after a change of the sample rate, Attack or Release, because RunFollower uses the stored
// coefficients.
void ZpLFO::UpdateCoefficients()
{
    auto coefficient = [&](double time) {
        // The part of the old level kept per sample. An attack of 0.01 s at 44100 Hz is 441
        // samples and gives exp(-1/441) = 0.9977. A time of 0 gives 0, so the level follows at
        // once, and the division by zero is avoided.
        const double t = sampleRate * time;
        return std::abs(t) < 1e-50 ? 0.0 : std::exp(-1.0 / t);
    };
    follower.attackCoefficient = coefficient(Current(follower.Attack));
    follower.releaseCoefficient = coefficient(Current(follower.Release));
    // Both the rate and the lock have to be in place before UpdateIfChanged, which may rebuild the
    // curve that blocks are reading.
    envelope.adsr.settings[ZpADSR::kTimeScale] = sampleRate;
    envelope.adsr.SetLock(mOwner != nullptr ? &mOwner->GetProcessingLock() : nullptr);
    // The follower's records prepare the processing again: the envelope stays as it was built.
    envelope.adsr.UpdateIfChanged();
}

// Sets the rate and clears what depends on it or on past input. A rate that is not a positive
// finite number becomes 44100, as later steps divide by it. The phase is left alone.
void ZpLFO::InitProcessing(double rate)
{
    sampleRate = std::isfinite(rate) && rate > 0.0 ? rate : 44100.0;
    UpdateCoefficients();
    for (auto& channel : follower.delays)
        for (auto& section : channel)
            for (double& d : section)
                d = 0.0;
    envelope.play = ZpADSRPlayState();
    envelope.held = 0;
    envelope.meanSquare = 0.0;
    random.clock = 0.0;
    pitch.detector.SetSampleRate(sampleRate);
    pitch.autoTune.sampleRate = sampleRate;
    pitch.autoTune.Update();
    lastPitchValue = 0.0;
}

// Returns the value for one block and writes it to the targets. The caller passes small blocks, as
// the value is computed once and holds for count samples. An empty block repeats the last value
// and writes nothing.
double ZpLFO::Process(const ZpHostTimeInfo* time, float* const* inputs, int32_t count, int32_t channels,
                      bool hasSideChain)
{
    if (count <= 0)
        return mLastValue;
    // Periods per sample: 0.1 Hz at 44100 Hz is about 0.00000227, so a block of 64 samples moves
    // the phase by 0.000145. HiSpeed makes it ten times as much, before the synchronisation may
    // put its own rate in place.
    double inc = Current(Frequency) / sampleRate;
    if (HiSpeed)
        inc *= 10.0;
    if (midiReset.enabled)
    {
        // The tempo sets the rate, but the host position never overwrites a phase the notes reset.
        double copy = phase;
        sync.Apply(time, &copy, &inc, sampleRate);
    }
    else
        sync.Apply(time, &phase, &inc, sampleRate);
    // Read before the phase moves on, so the value belongs to the start of the block.
    const double l = shape.GetValue(phase);
    phase += count * inc;
    if (phase >= 1.0)
        phase = std::fmod(phase, 1.0);
    if (!(phase >= 0.0)) // a negative or broken phase (never from the settings) restarts
        phase = 0.0;
    double v = Source(l, time, inputs, count, channels, hasSideChain);
    // Interpolation or a blend may overshoot slightly; the targets' mapping relies on -1 to 1, and
    // a value that is not finite becomes the middle.
    v = std::isfinite(v) ? Clip(v, -1.0, 1.0) : 0.0;
    mLastValue = v;
    WriteTargets(v);
    return v;
}

// Every mode but the plain one blends l with its own signal p as m * l + (1 - m) * p, so a full
// LFO modulation leaves the LFO alone. The calls also advance the running state of the mode, so
// this may run once per block only.
double ZpLFO::Source(double l, const ZpHostTimeInfo* time, float* const* inputs, int32_t count, int32_t channels,
                     bool hasSideChain)
{
    // At least one channel, since RunFollower divides by the count, and at most the 8 of a group;
    // the side-chain group starts at input 8.
    const int32_t c = std::clamp(channels, 1, 8);
    // The side-chain setting reads the side-chain group only where the plug-in has one.
    const int32_t first = SideChain && hasSideChain ? 8 : 0;
    switch (mode)
    {
    case kZpLFOEnvelope:
    {
        const double m = Current(follower.LFOModulation);
        // The output of the previous block is used and the follower runs afterwards, so this mode
        // answers one block late. The early read must stay before the RunFollower call to keep
        // that.
        const double f = followerOutput;
        // With projection the source's value picks a place on the LFO shape. With an interval of
        // 0.5 and a phase of 0.75, values from 0 to 1 read the shape from 0.75 to 1.25, which on a
        // sine goes from trough to crest. Without projection 0 to 1 is just stretched to -1 to 1.
        const double p = follower.Project
                             ? shape.GetValue(Current(follower.IntervalSize) * f + Current(follower.PhaseShift))
                             : Clip(2.0 * f - 1.0, -1.0, 1.0);
        const double v = m * l + (1.0 - m) * p;
        RunFollower(inputs, count, c, first);
        return v;
    }
    case kZpLFOMIDIEnvelope:
    {
        // Here the gate runs first, so a threshold crossed in this block already starts or
        // releases the envelope that Advance then reads.
        if (envelope.TriggerMode == kZpEnvelopeTriggerAudio)
            RunGate(inputs, count, c, first);
        const double e = Clip(envelope.adsr.Advance(envelope.play, count), 0.0, 1.0);
        envelopeOutput = e;
        const double m = Current(envelope.LFOModulation);
        const double p = envelope.Project
                             ? shape.GetValue(Current(envelope.IntervalSize) * e + Current(envelope.PhaseShift))
                             : Clip(2.0 * e - 1.0, -1.0, 1.0);
        return m * l + (1.0 - m) * p;
    }
    case kZpLFORandom:
    {
        double t;
        // With a usable song position the curve is tied to the song. Otherwise an internal clock
        // runs at 2 units a second, read before it advances like the phase.
        if (time != nullptr && time->mSongPosition >= 0.0 && std::isfinite(time->mSongPosition))
            t = time->mSongPosition;
        else
        {
            t = std::max(0.0, random.clock);
            random.clock += count / (0.5 * sampleRate);
        }
        // Speed is in octaves: 1 doubles the rate at which points pass and -1 halves it.
        const double x = t * std::exp2(Clip(Current(random.Speed), -10.0, 10.0));
        // Far beyond any song: held where the 64-bit point index still holds it.
        const double xs = x < 9.0e18 ? x : 9.0e18;
        const int64_t k = static_cast<int64_t>(xs);
        const double f = xs - static_cast<double>(k);
        // The curve runs from y1 to y2 while f goes from 0 to 1; y0 and y3 shape the slopes at the
        // ends. The next interval starts at the present y2, so the curve has no steps.
        const double y0 = ZpLFORandomAt(k), y1 = ZpLFORandomAt(k + 1), y2 = ZpLFORandomAt(k + 2),
                     y3 = ZpLFORandomAt(k + 3);
        // Coefficients of the cubic through the middle two points with slopes taken from their
        // neighbours (Catmull-Rom): f = 0 gives y1 and f = 1 gives y2. Smoothness blends it with
        // the straight line between them.
        const double c3 = ((y1 - y2) * 3.0 - y0 + y3) * 0.5;
        const double c2 = 2.0 * y2 + y0 - (5.0 * y1 + y3) * 0.5;
        const double c1 = 0.5 * (y2 - y0);
        const double cubic = ((c3 * f + c2) * f + c1) * f + y1;
        const double linear = y2 * f + (1.0 - f) * y1;
        const double s = Current(random.Smoothness);
        // The cubic can swing a little past its points, so values below 0 are cut here and those
        // above the top by the std::min in the unprojected case.
        const double r = std::max(s * cubic + (1.0 - s) * linear, 0.0);
        const double m = Current(random.LFOModulation);
        const double p = random.Project ? shape.GetValue(Current(random.IntervalSize) * r + Current(random.PhaseShift))
                                        : std::min(2.0 * r - 1.0, 1.0);
        return m * l + (1.0 - m) * p;
    }
    case kZpLFOPitch:
    {
        const double m = Current(pitch.LFOModulation);
        const double p = RunPitch(inputs, count);
        // Below 20 Hz counts as no pitch, and the last value is held so that the targets do not
        // jump in pauses between notes.
        if (p < 20.0)
            return m * l + (1.0 - m) * lastPitchValue;
        double lo = Current(pitch.MinFrequency), hi = Current(pitch.MaxFrequency);
        // An empty or reversed range falls back to 20 to 20000 Hz, which keeps the division below
        // away from zero.
        if (hi <= lo + 1e-50)
        {
            lo = kLog20;
            hi = kLog20000;
        }
        // All three shifts expressed in octaves: 1 octave, 7 semitones and 0 cents give 1.5833.
        const double shift =
            Current(pitch.ShiftOctaves) + Current(pitch.ShiftSemitones) / 12.0 + Current(pitch.ShiftCents) / 1200.0;
        // The position of the pitch in the range on a logarithmic scale. With the full range 440
        // Hz gives (2.6435 - 1.3010) / 3 = 0.447, hence -0.105. Pitches outside the range stay at
        // its ends.
        const double q = Clip((std::log10(p * std::exp2(shift)) - lo) / (hi - lo), 0.0, 1.0);
        lastPitchValue = 2.0 * q - 1.0;
        return m * l + (1.0 - m) * lastPitchValue;
    }
    default:
        return l;
    }
}

// Measures the level of the inputs over the block and leaves it in followerOutput as 0 to 1. A
// missing channel counts as silence. The level and the filter memories carry on from block to
// block, so blocks have to arrive in order.
void ZpLFO::RunFollower(float* const* inputs, int32_t count, int32_t c, int32_t first)
{
    Follower& f = follower;
    const double bpMin = Current(f.BandPassMin), bpMax = Current(f.BandPassMax);
    const bool bandPass = !(std::abs(bpMin - kLog20) < 1e-50 && std::abs(bpMax - kLog20000) < 1e-50);
    if (bandPass)
    {
        const double q = Current(f.BandPassQ);
        // The band is a high-pass filter followed by a low-pass filter, designed anew for the
        // block so that automated limits take effect. The records hold logarithms, hence the
        // powers of 10.
        f.highPass.Design(kZpBiquadHighPass, 0.0, std::pow(10.0, bpMin), sampleRate, q);
        f.lowPass.Design(kZpBiquadLowPass, 0.0, std::pow(10.0, bpMax), sampleRate, q);
    }
    const double* h = f.highPass.GetCoefficients();
    const double* g = f.lowPass.GetCoefficients();
    const double threshold = Current(f.Threshold);
    const double a = f.attackCoefficient, r = f.releaseCoefficient;
    double level = f.level, ms = f.meanSquare;
    for (int32_t j = 0; j < count; ++j)
    {
        double s = 0.0;
        if (bandPass)
        {
            for (int32_t ch = 0; ch < c; ++ch)
            {
                const float* in = inputs != nullptr ? inputs[first + ch] : nullptr;
                const double x = in != nullptr ? in[j] : 0.0;
                // Each section keeps its last two inputs in places 0 and 1 and its last two
                // outputs in 2 and 3. The outputs are added, so coefficients 4 and 2 already carry
                // their sign. The shifts below must move the older entry before the newer one is
                // overwritten.
                double* d1 = f.delays[ch][0];
                const double y1 = h[0] * x + h[3] * d1[0] + h[1] * d1[1] + h[4] * d1[2] + h[2] * d1[3] + kGuard;
                d1[1] = d1[0];
                d1[0] = x;
                d1[3] = d1[2];
                d1[2] = y1;
                double* d2 = f.delays[ch][1];
                const double y2 = g[0] * y1 + g[3] * d2[0] + g[1] * d2[1] + g[4] * d2[2] + g[2] * d2[3] + kGuard;
                d2[1] = d2[0];
                d2[0] = y1;
                d2[3] = d2[2];
                d2[2] = y2;
                s += y2 * y2;
            }
        }
        else
        {
            float sf = 0.0f;
            for (int32_t ch = 0; ch < c; ++ch)
            {
                const float* in = inputs != nullptr ? inputs[first + ch] : nullptr;
                const float x = in != nullptr ? in[j] : 0.0f;
                sf += x * x;
            }
            s = sf;
        }
        if (f.Maximize)
            s = s >= threshold ? 1.0 : 0.0;
        // The mean over the channels: 0.6 and 0.8 give 1.0 / 2 = 0.5, and so a level of 0.707. The
        // smoothing below then works on this root, with the attack while it rises and the release
        // while it falls.
        ms = s / c + kGuard;
        const double v = std::sqrt(ms);
        const double k = v > level ? a : r;
        level = (1.0 - k) * v + k * level + kGuard;
    }
    // One broken input sample would otherwise stay in the recursive level for good, so it is
    // dropped at the end of the block.
    if (!std::isfinite(level))
        level = 0.0;
    f.level = level;
    f.meanSquare = std::isfinite(ms) ? ms : 0.0;

    const double lo = Current(f.LevelMin);
    // At least 1 dB apart, so that the divisions below have a positive divisor even when the two
    // limits meet or cross.
    const double hi = std::max(Current(f.LevelMax), lo + 1.0);
    const double la = std::pow(10.0, lo / 20.0), lb = std::pow(10.0, hi / 20.0);
    switch (f.FollowerMode)
    {
    case kZpFollowerLinear:
        // With limits of -50 and 0 dB, a level of 0.1 gives (0.1 - 0.00316) / 0.99684 = 0.097
        // here, 0.312 after the root of the squared mode and (-20 + 50) / 50 = 0.6 in the
        // logarithmic one.
        followerOutput = Clip((level - la) / (lb - la), 0.0, 1.0);
        break;
    case kZpFollowerSquared:
        followerOutput = std::sqrt(Clip((level - la) / (lb - la), 0.0, 1.0));
        break;
    default:
        // Clipped to la and lb before the logarithm, so a level of 0 does not produce minus
        // infinity.
        followerOutput = Clip((20.0 * std::log10(Clip(level, la, lb)) - lo) / (hi - lo), 0.0, 1.0);
        break;
    }
}

// Turns the input level into note on and off for the envelope. e.held serves as the state of the
// gate here, 0 or 1, where ProcessNote uses it as a count of held notes.
void ZpLFO::RunGate(float* const* inputs, int32_t count, int32_t c, int32_t first)
{
    Envelope& e = envelope;
    e.smootherTime = Current(e.RMSLength) * sampleRate;
    // The same one-sample weight as in UpdateCoefficients: an RMS length of 0.01 s at 44100 Hz
    // keeps 0.9977 of the old value, and a length of 0 uses the present sample alone.
    const double k = std::abs(e.smootherTime) < 1e-50 ? 0.0 : std::exp(-1.0 / e.smootherTime);
    const double on = Current(e.ThresholdOn), off = Current(e.ThresholdOff);
    double ms = e.meanSquare;
    bool open = e.held > 0;
    int32_t changed = -1;
    for (int32_t j = 0; j < count; ++j)
    {
        float s = 0.0f;
        for (int32_t ch = 0; ch < c; ++ch)
        {
            const float* in = inputs != nullptr ? inputs[first + ch] : nullptr;
            const float x = in != nullptr ? in[j] : 0.0f;
            s += x * x;
        }
        ms = (1.0 - k) * s + k * ms + kGuard;
        // Two thresholds give hysteresis. With 0.5 and 0.25, a level wavering around 0.4 neither
        // opens nor closes the gate.
        if (!open && ms > on)
        {
            open = true;
            changed = j;
        }
        else if (open && ms < off)
        {
            open = false;
            changed = j;
        }
    }
    e.meanSquare = std::isfinite(ms) ? ms : 0.0;
    // Compared with the state at the start of the block: a gate that opened and closed again
    // inside it sends nothing. Otherwise the envelope gets the sample of the last change.
    if (open != (e.held > 0))
    {
        e.held = open ? 1 : 0;
        if (open)
            e.adsr.NoteOn(e.play, std::max(changed, 0));
        else
            e.adsr.NoteOff(e.play, std::max(changed, 0));
    }
}

// Returns the detected frequency, corrected by the auto-tune when it is on. Source treats a result
// below 20 as no pitch. The detector listens to the first input channel alone.
double ZpLFO::RunPitch(float* const* inputs, int32_t count)
{
    Pitch& p = pitch;
    const double threshold = Current(p.Threshold);
    p.detector.threshold = threshold * threshold;
    const double inaccuracy = 1.0 - Clip(Current(p.Accuracy), 0.0, 1.0);
    // The overlap goes from 0.7 at accuracy 0 to 0.999 at accuracy 1; the square keeps it high
    // over much of the range, for example 0.987 at 0.8.
    p.detector.SetOverlap(0.999 - 0.299 * inaccuracy * inaccuracy);
    if (inputs != nullptr && inputs[0] != nullptr)
        p.detector.AddSamples(inputs[0], count);
    double f = p.detector.GetPitch();
    if (p.AutoTuneEnable)
    {
        const double depth = Current(p.AutoTuneDepth), speed = Current(p.AutoTuneSpeed);
        // The auto-tune's own values are recomputed when a control really moved, so steady
        // settings cost two comparisons a block.
        if (std::abs(depth - p.autoTune.depth) >= 1e-50 || std::abs(speed - p.autoTune.speed) >= 1e-50)
        {
            p.autoTune.depth = depth;
            p.autoTune.speed = speed;
            p.autoTune.Update();
        }
        // Without a pitch the corrector is not fed, so it keeps its target and ramp across a short
        // gap.
        if (f >= 20.0)
        {
            p.autoTune.Feed(f, count);
            f = p.autoTune.GetFrequency();
        }
    }
    return f;
}

void ZpLFO::WriteTargets(double v)
{
    if (mOwner == nullptr)
        return;
    // Every sub-block writes its targets: another thread holds this modulator's lock only for a
    // short change of the list.
    ZpLock& lock = mLock;
    lock.Lock(-1);
    const int32_t parameters = mOwner->GetTotalParameterCount();
    const ZpLFOParameter& first = *mTargets.front();
    // From the last target on: where targets name one parameter twice, the later one's value
    // counts, and the parameter is written once.
    mWritten.Clear();
    for (size_t i = mTargets.size(); i-- > 0;)
    {
        ZpLFOParameter& t = *mTargets[i];
        // TakeFirst has to stay the last test. It marks the index as written, and a target that is
        // off or has no parameter must not claim it from an earlier target that could write it.
        if (t.mEnabled == 0 || t.mIndex < 0 || t.mIndex >= parameters || !mWritten.TakeFirst(t.mIndex))
            continue;
        double x = v;
        if (t.ShapeEnabled)
        {
            // The transfer curve works on 0 to 1, so the value is converted there and back: 0.5
            // becomes 0.75, and a curve that gives 0.25 for it returns -0.5.
            const double at = (x + 1.0) * 0.5;
            t.mShapeComputer.Rewind(at);
            x = 2.0 * t.mShapeComputer.GetValue(at) - 1.0;
        }
        // A target may borrow the range and range mode of the first one. Its inversion, curve and
        // parameter remain its own.
        const ZpLFOParameter& range = i > 0 && t.UseFirstRange ? first : t;
        double y = ZpLFOParameter::MapRange(x, Current(range.Value), Current(range.MaxValue), Current(range.Range),
                                            range.mRangeMode, t.Invert);
        // The host range is 0 to 1; where the mapping gives no finite number, the centre value is
        // written instead.
        y = std::isfinite(y) ? Clip(y, 0.0, 1.0) : Current(range.Value);
        // The value of this sub-block, not a ramp the framework spreads over the host block.
        mOwner->SetParameterNow(t.mIndex, y, false);
    }
    lock.Unlock();
}

// Puts the phase and the random clock where they would be after position samples of steady
// running, so playing from a place sounds the same each time. At 0.1 Hz and 44100 Hz, position
// 110250 gives phase 0.25. An unknown position starts both from 0.
void ZpLFO::RestartTransport(double position)
{
    double inc = Current(Frequency) / sampleRate;
    if (HiSpeed)
        inc *= 10.0;
    const bool known = position >= 0.0 && std::isfinite(position);
    phase = known && std::isfinite(inc) ? std::fmod(position * inc, 1.0) : 0.0;
    if (!(phase >= 0.0))
        phase = 0.0;
    // The same 2 units a second as in Source; the two expressions must agree.
    random.clock = known ? position / (0.5 * sampleRate) : 0.0;
}

void ZpLFO::WriteStartValue()
{
    if (!IsRunning())
        return;
    // The plain LFO can be read at its new phase without advancing it. The other modes would need
    // input, so they repeat their last value.
    double v = mode == kZpLFONormal ? shape.GetValue(phase) : mLastValue;
    v = std::isfinite(v) ? Clip(v, -1.0, 1.0) : 0.0;
    WriteTargets(v);
}

// Notes act in two modes: they restart the phase of the plain LFO or drive the MIDI envelope. In
// all other cases they are ignored.
void ZpLFO::ProcessNote(int32_t channel, int32_t, double velocity, bool on)
{
    if (mode == kZpLFONormal)
    {
        // Channel 0 accepts all channels, and both velocity limits are inclusive.
        if (on && Enabled.mBoolean.mValue != 0 && midiReset.enabled &&
            (midiReset.channel == 0 || midiReset.channel == channel) && velocity + 1e-50 >= midiReset.minVelocity &&
            velocity <= midiReset.maxVelocity + 1e-50)
            phase = midiReset.phase;
        return;
    }
    if (mode != kZpLFOMIDIEnvelope || envelope.TriggerMode != kZpEnvelopeTriggerMIDI)
        return;
    if (on)
    {
        // Overlapping notes are counted, so the envelope starts with the first key and is released
        // with the last. Playing a second key while one is held does not restart it. A note off
        // without a held note is ignored, which keeps the count from going negative.
        if (envelope.held == 0)
            envelope.adsr.NoteOn(envelope.play, 0);
        envelope.held++;
    }
    else if (envelope.held > 0)
    {
        envelope.held--;
        if (envelope.held == 0)
            envelope.adsr.NoteOff(envelope.play, 0);
    }
}

// ---------------------------------------------------------------- targets

void ZpLFO::ChangeTargetParameter(int32_t selected, int32_t parameter)
{
    if (selected < 0 || selected >= GetTargetCount())
        return;
    SwitchedOff off(*this);
    ZpLFOParameter& t = *mTargets[static_cast<size_t>(selected)];
    // The old parameter gets back the value it had before modulation. This has to precede the
    // GetParameter call below, in case the same parameter is chosen again.
    if (mOwner != nullptr && t.ValueBackup >= 0.0 && t.mIndex >= 0)
        mOwner->SetParameter(t.mIndex, t.ValueBackup, false);
    t.mIndex = parameter;
    t.mKey = mOwner != nullptr ? mOwner->GetParameterID(parameter) : ZpString();
    t.ValueBackup = mOwner != nullptr ? mOwner->GetParameter(parameter) : -1.0;
}

int32_t ZpLFO::AddTarget(int32_t selected, int32_t parameter)
{
    // A full list stays as it is and the answer is the present selection, held inside the list.
    // Otherwise the place of the new target is returned.
    if (GetTargetCount() >= kMaxTargets)
        return std::clamp(selected, 0, GetTargetCount() - 1);
    SwitchedOff off(*this);
    auto t = NewTarget(parameter); // reads the parameter's value where no block writes it
    const size_t at = static_cast<size_t>(std::clamp(selected + 1, 0, GetTargetCount()));
    mTargets.insert(mTargets.begin() + static_cast<std::ptrdiff_t>(at), std::move(t));
    BindTargetTexts();
    return static_cast<int32_t>(at);
}

bool ZpLFO::RemoveTarget(int32_t selected)
{
    if (selected < 0 || selected >= GetTargetCount())
        return false;
    if (GetTargetCount() < 2)
        return false;
    SwitchedOff off(*this);
    // The value is restored while the target still exists, since its index and backup go with it.
    ZpLFOParameter& t = *mTargets[static_cast<size_t>(selected)];
    if (mOwner != nullptr && t.ValueBackup >= 0.0 && t.mIndex >= 0)
        mOwner->SetParameter(t.mIndex, t.ValueBackup, false);
    EraseTarget(static_cast<size_t>(selected));
    return true;
}

void ZpLFO::SwitchEnabled(bool on)
{
    mEnabledSwitch = on;
    ZpOptionalLockGuard processing(mOwner != nullptr ? &mOwner->GetProcessingLock() : nullptr, -1);
    const ListChange change(*this);
    for (auto& t : mTargets)
    {
        if (mOwner == nullptr || t->mIndex < 0 || t->mIndex >= mOwner->GetTotalParameterCount())
            continue;
        // Switching on remembers the values that switching off puts back. Both happen with the
        // blocks locked out, before Enabled changes on the last line, so a modulated value cannot
        // be taken for the user's own.
        if (on)
            t->ValueBackup = mOwner->GetParameter(t->mIndex);
        else if (t->ValueBackup >= 0.0)
            mOwner->SetParameter(t->mIndex, t->ValueBackup, false);
    }
    Enabled.mBoolean.mValue = on ? 1 : 0;
}

void ZpLFO::ResolveTargets()
{
    if (mOwner == nullptr)
        return;
    const ListChange change(*this);
    for (auto& t : mTargets)
    {
        // The key decides and the index follows from it, so a target keeps its parameter when the
        // plug-in's numbering differs from that of the document. An empty key leaves the index as
        // the one thing to go by.
        if (t->mKey.IsEmpty())
        {
            // A target that never had a key keeps a valid index and takes that parameter's key.
            if (t->mIndex >= 0 && t->mIndex < mOwner->GetTotalParameterCount())
                t->mKey = mOwner->GetParameterID(t->mIndex);
            else
                t->mIndex = -1;
            continue;
        }
        t->mIndex = mOwner->FindParameterIndex(t->mKey);
    }
}

// ---------------------------------------------------------------- learning

void ZpLFO::StartLearning(bool clear)
{
    const ListChange change(*this);
    learning = true;
    learningClears = clear;
    if (clear)
    {
        // One target always remains. As a placeholder it is kept by EndLearning if a range was
        // learned for it, so its former parameter does not survive just by being there.
        mTargets.resize(1);
        mTargets.front()->mLearnedMinimum = mTargets.front()->mLearnedMaximum = -1.0;
        mTargets.front()->mPlaceholder = true;
        return;
    }
    for (auto& t : mTargets)
    {
        // Learned values are never below 0, so -1 marks a target that has not been moved yet.
        t->mLearnedMinimum = t->mLearnedMaximum = -1.0;
        t->mPlaceholder = false;
    }
}

void ZpLFO::LearnParameter(int32_t index, double value)
{
    if (!learning)
        return;
    // A new target is made before the lock is taken (the audio thread waits for it).
    bool known = false;
    {
        // A first look under the lock tells whether a target must be made. The lock is then given
        // up for the allocation, so everything found here has to be checked again below.
        const ListChange change(*this);
        for (auto& t : mTargets)
            known = known || t->mIndex == index;
        if (!known && GetTargetCount() >= kMaxTargets)
            return;
    }
    std::unique_ptr<ZpLFOParameter> fresh;
    if (!known)
    {
        fresh = std::make_unique<ZpLFOParameter>();
        fresh->mIndex = index;
        fresh->mKey = mOwner != nullptr ? mOwner->GetParameterID(index) : ZpString();
    }
    const ListChange change(*this);
    if (!learning)
        return;
    ZpLFOParameter* target = nullptr;
    for (auto& t : mTargets)
        if (t->mIndex == index)
            target = t.get();
    if (target == nullptr)
    {
        // fresh is null when the target was known at the first look but has been removed since;
        // the change is then dropped.
        if (fresh == nullptr || GetTargetCount() >= kMaxTargets)
            return;
        target = fresh.get();
        mTargets.push_back(std::move(fresh));
        BindTargetTexts();
    }
    ZpLFOParameter& t = *target;
    // The first value just sets both ends. A different one widens them and makes the target an
    // interval: 0.3 and then 0.7 give Value 0.3, MaxValue 0.7 and Range 0.4.
    if (t.mLearnedMinimum < -0.5)
    {
        t.mLearnedMinimum = t.mLearnedMaximum = value;
        return;
    }
    if (std::abs(value - t.mLearnedMinimum) < 1e-50 || std::abs(value - t.mLearnedMaximum) < 1e-50)
        return;
    t.mLearnedMinimum = std::min(t.mLearnedMinimum, value);
    t.mLearnedMaximum = std::max(t.mLearnedMaximum, value);
    t.mRangeMode = kZpRangeInterval;
    t.Value.mReal.mValue = t.mLearnedMinimum;
    t.MaxValue.mReal.mValue = t.mLearnedMaximum;
    t.Range.mReal.mValue = t.mLearnedMaximum - t.mLearnedMinimum;
}

void ZpLFO::EndLearning()
{
    const ListChange change(*this);
    learning = false;
    auto keep = [](const ZpLFOParameter& t) {
        // A placeholder needs a learned range. Other targets also stay when they were not touched
        // at all or already have two different ends, so what goes is a target that was touched
        // without gaining a range.
        const bool range = t.mLearnedMaximum - 1e-20 > t.mLearnedMinimum;
        if (t.mPlaceholder)
            return range;
        return t.mLearnedMinimum < -0.5 || range || std::abs(t.GetValue() - t.GetMaxValue()) >= 1e-50;
    };
    // From the end, so that an erasure does not shift the targets still to be judged. When the
    // first one goes it takes the contents of the second, which has been judged and enabled by
    // then.
    for (size_t i = mTargets.size(); i-- > 0;)
    {
        ZpLFOParameter& t = *mTargets[i];
        if (keep(t))
        {
            t.mEnabled = 1;
            continue;
        }
        if (mTargets.size() >= 2)
            EraseTarget(i);
        else
            t.mEnabled = 0;
    }
    for (auto& t : mTargets)
        t->mPlaceholder = false;
}

// ---------------------------------------------------------------- storage

void ZpLFO::StoreTargets(ZpXmlItem* item, bool store)
{
    if (store)
    {
        // CopyToClipboard already holds this lock when it gets here, so the lock has to admit a
        // second entry by the same thread.
        ZpLockGuard list(mListLock, -1);
        for (auto& t : mTargets)
            t->Store(true, item->AddSubItem("Parameter"));
        return;
    }
    // Read outside the lock (allocation), up to kMaxTargets (the rest of a longer list is left
    // out), then put in place at once.
    std::vector<std::unique_ptr<ZpLFOParameter>> read;
    ZpXmlItem::Iterator it(item, "Parameter");
    while (ZpXmlItem* sub = it.Next())
    {
        if (static_cast<int32_t>(read.size()) >= kMaxTargets)
            break;
        auto t = std::make_unique<ZpLFOParameter>();
        t->Store(false, sub);
        read.push_back(std::move(t));
    }
    if (read.empty())
    {
        // Older documents kept a single target's keys on the modulator's own element.
        auto t = std::make_unique<ZpLFOParameter>(*mTargets.front());
        t->ValueBackup = -1.0;
        t->Store(false, item);
        read.push_back(std::move(t));
    }
    // The first object stays and takes the first target read; nothing allocates or goes under the
    // lock, which the audio thread waits for: the replaced targets go with read after it.
    const ListChange change(*this);
    // The same three steps as in CopySettingsFrom, which leave the first object at the head with
    // the contents just read.
    mTargets.front()->SwapContents(*read.front());
    mTargets.swap(read);
    std::swap(mTargets.front(), read.front());
    BindTargetTexts();
}

void ZpLFO::Store(ZpXmlItem* item, bool store)
{
    if (item == nullptr)
        return;
    // StoreTargets appends its elements, so without this a second save into the same item would
    // keep the old targets beside the new ones.
    if (store)
        item->ClearContent();
    // The record keeps a byte, so the flag goes through a bool. Saving writes back what was read.
    bool enabled = Enabled.mBoolean.mValue != 0;
    StoreFlag(item, "Enabled", enabled, false, store);
    Enabled.mBoolean.mValue = enabled ? 1 : 0;
    StoreRecord(item, "Frequency", Frequency, 0.1, store);
    StoreFlag(item, "HiSpeed", HiSpeed, false, store);
    StoreName(item, "Mode", mode, kModeNames, 5, store);
    StoreFlag(item, "SideChain", SideChain, false, store);
    mEnabledSwitch = enabled;
    StoreTargets(item, store);

    {
        SubElement e(item, "MIDIReset", store);
        StoreFlag(e.Get(), "Enabled", midiReset.enabled, false, store);
        StoreDouble(e.Get(), "MinVelocity", midiReset.minVelocity, 0.0, 0.0, 1.0, store);
        StoreDouble(e.Get(), "MaxVelocity", midiReset.maxVelocity, 1.0, 0.0, 1.0, store);
        StoreDouble(e.Get(), "Phase", midiReset.phase, 0.0, 0.0, 1.0, store);
        StoreInteger(e.Get(), "Channel", midiReset.channel, 0, 0, 16, store);
    }
    {
        SubElement e(item, "Envelope", store);
        // Older documents mark the follower by this attribute. It has to be read after Mode, which
        // would otherwise replace the result, and it is not written any more.
        if (!store && e->HasAttribute("Enabled"))
            mode = e->GetFoundAttribute().ToInteger(10) != 0 ? kZpLFOEnvelope : kZpLFONormal;
        Follower& f = follower;
        StoreRecord(e.Get(), "LFOModulation", f.LFOModulation, 0.0, store);
        StoreRecord(e.Get(), "Attack", f.Attack, 0.01, store);
        StoreRecord(e.Get(), "Release", f.Release, 0.1, store);
        StoreProjection(e.Get(), f.Project, f.PhaseShift, f.IntervalSize, store);
        StoreFlag(e.Get(), "Maximize", f.Maximize, false, store);
        StoreName(e.Get(), "FollowerMode", f.FollowerMode, kFollowerModeNames, 3, store);
        StoreRecord(e.Get(), "LevelMin", f.LevelMin, -50.0, store);
        StoreRecord(e.Get(), "LevelMax", f.LevelMax, 0.0, store);
        StoreRecord(e.Get(), "Threshold", f.Threshold, 0.025, store);
        StoreRecord(e.Get(), "BandPassMin", f.BandPassMin, kLog20, store);
        StoreRecord(e.Get(), "BandPassMax", f.BandPassMax, kLog20000, store);
        StoreRecord(e.Get(), "BandPassQ", f.BandPassQ, 0.7071067811865476, store);
    }
    {
        SubElement e(item, "MIDIEnvelope", store);
        envelope.adsr.Store(store, e.Get());
    }
    {
        SubElement e(item, "AudioEnvelope", store);
        Envelope& v = envelope;
        StoreRecord(e.Get(), "LFOModulation", v.LFOModulation, 0.0, store);
        StoreName(e.Get(), "Threshold", v.TriggerMode, kTriggerNames, 2, store);
        StoreRecord(e.Get(), "ThresholdOn", v.ThresholdOn, 0.5, store);
        StoreRecord(e.Get(), "ThresholdOff", v.ThresholdOff, 0.25, store);
        StoreRecord(e.Get(), "RMSLength", v.RMSLength, 0.5, store);
        StoreProjection(e.Get(), v.Project, v.PhaseShift, v.IntervalSize, store);
    }
    {
        SubElement e(item, "Random", store);
        Random& r = random;
        StoreRecord(e.Get(), "LFOModulation", r.LFOModulation, 0.0, store);
        StoreRecord(e.Get(), "Speed", r.Speed, 0.0, store);
        StoreRecord(e.Get(), "Smoothness", r.Smoothness, 1.0, store);
        StoreProjection(e.Get(), r.Project, r.PhaseShift, r.IntervalSize, store);
    }
    {
        SubElement e(item, "Pitch", store);
        Pitch& p = pitch;
        StoreRecord(e.Get(), "LFOModulation", p.LFOModulation, 0.0, store);
        StoreRecord(e.Get(), "ShiftOctaves", p.ShiftOctaves, 0.0, store);
        StoreRecord(e.Get(), "ShiftSemitones", p.ShiftSemitones, 0.0, store);
        StoreRecord(e.Get(), "ShiftCents", p.ShiftCents, 0.0, store);
        StoreRecord(e.Get(), "MinFrequency", p.MinFrequency, kLog20, store);
        StoreRecord(e.Get(), "MaxFrequency", p.MaxFrequency, kLog20000, store);
        StoreRecord(e.Get(), "Threshold", p.Threshold, 0.0, store);
        StoreRecord(e.Get(), "Accuracy", p.Accuracy, 0.8, store);
        StoreFlag(e.Get(), "AutoTuneEnable", p.AutoTuneEnable, false, store);
        StoreRecord(e.Get(), "AutoTuneSpeed", p.AutoTuneSpeed, 0.5, store);
        StoreRecord(e.Get(), "AutoTuneDepth", p.AutoTuneDepth, 0.5, store);
    }
    {
        SubElement e(item, "Signal", store);
        if (store)
            shape.Store(e.Get());
        else
            shape.Load(e.Get());
    }
    {
        SubElement e(item, "Sync", store);
        sync.Store(store, e.Get());
    }
    if (!store)
    {
        learning = false;
        if (mode < kZpLFONormal || mode > kZpLFOPitch)
            mode = kZpLFONormal;
        // New settings, the running state as it was (phase, levels, envelope position).
        UpdateCoefficients();
        ResolveTargets();
    }
}

void ZpLFO::CopyToClipboard()
{
    // As a state save: the editor lock keeps loads and the other changes out, the list lock the
    // changes of the list, and the blocks go on meanwhile.
    ZpOptionalLockGuard editor(mOwner != nullptr ? &mOwner->GetEditorLock() : nullptr, -1);
    ZpXmlItem document("Modulator");
    {
        ZpLockGuard list(mListLock, -1);
        Store(&document, true);
    }
    ZpSaveXmlToClipboard(ZpRegisterClipboardFormat("ZephaneModulator"), document);
}

void ZpLFO::PasteFromClipboard()
{
    ZpXmlItem document;
    ZpLoadXmlFromClipboard(ZpRegisterClipboardFormat("ZephaneModulator"), document);
    // The document read over a copy of these settings (what it leaves out stays) at this rate,
    // outside the plug-in's locks: the copy has no owner while it reads (its envelope prepares
    // under a lock of its own), then finds its targets' parameters. The replaced settings go
    // with the copy after the lock.
    auto fresh = std::make_unique<ZpLFO>(nullptr);
    {
        // The audio thread renders the shape under its lock.
        ZpLockGuard shapeLock(shape.GetLock(), -1);
        *fresh = *this;
    }
    // Sets the current rate before the document is read, so that the coefficients and the envelope
    // are made for it. SwapSettingsWith relies on that when it takes them over unchanged.
    fresh->InitProcessing(sampleRate);
    fresh->Store(&document, false);
    // The owner comes after the reading, so the ResolveTargets call inside Store had nothing to
    // search and is repeated here, still on the copy.
    fresh->SetOwner(mOwner);
    fresh->ResolveTargets();
    ZpOptionalLockGuard processing(mOwner != nullptr ? &mOwner->GetProcessingLock() : nullptr, -1);
    SwapSettingsWith(*fresh);
}

void ZpStoreLFOs(ZpLFO* const* lfos, int32_t count, ZpXmlItem* settings, bool store)
{
    if (settings == nullptr)
        return;
    if (!store)
    {
        // A document without the group, or without the element of one modulator, leaves the
        // modulators concerned as they are.
        ZpXmlItem* all = settings->FindSubItem("LFOs");
        if (all == nullptr)
            return;
        for (int32_t i = 0; i < count; ++i)
            if (ZpXmlItem* item = all->FindSubItem(ZpString("LFO") + ZpString::FromInteger(i)))
                lfos[i]->Store(item, false);
        return;
    }
    // Built beside the previous element and put in its place only when complete: a modulator that
    // fails to store fails the save (the exception goes on to the caller) and the settings keep
    // what they had.
    ZpXmlItem* fresh = settings->AddSubItem("LFOs");
    try
    {
        for (int32_t i = 0; i < count; ++i)
            lfos[i]->Store(fresh->AddSubItem(ZpString("LFO") + ZpString::FromInteger(i)), true);
    }
    catch (...)
    {
        fresh->Remove();
        throw;
    }
    // FindSubItem has to return the first element of that name for this to work: the older ones
    // stand before the appended one, so the loop removes them until it meets the new one.
    while (ZpXmlItem* older = settings->FindSubItem("LFOs"))
    {
        if (older == fresh)
            break;
        older->Remove();
    }
}
