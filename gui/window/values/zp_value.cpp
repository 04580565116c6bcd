/*
 * Implements the behaviour shared by named, editable values and the arithmetic of the numeric
 * ones. Display text goes through a callback when one is set, otherwise through the pattern-based
 * formatting and scanning of the number template. Edits by text or by steps end in Assign, which
 * writes the number and then clamps it, while loading from XML writes without clamping, so the
 * number can lie outside its range until Clamp runs. The number sits behind a storage reference,
 * inside the value or in an outside variable, which other code may change between two reads.
 */
#include "gui/window/values/zp_value.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "core/zp_pattern_scanner.h"
#include "gui/window/values/zp_value_internal.h"
#include "io/zp_xml_item.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

// ---------------------------------------------------------------- storable and value

ZpStorable::~ZpStorable()
{
    if (mLinkedKind == 2)
        delete mLinked;
}

// The old object is deleted only if it was owned and differs from the new one, so passing the same
// pointer again just changes who owns it. A null object gives kind 0 whatever owned says.
void ZpStorable::SetLinkedObject(ZpObject* object, bool owned)
{
    if (mLinkedKind == 2 && mLinked != object)
        delete mLinked;
    mLinked = object;
    mLinkedKind = object == nullptr ? 0 : (owned ? 2 : 1);
}

ZpString ZpStorable::GetText() const
{
    return ZpString();
}

void ZpStorable::SetText(const ZpString& /*text*/)
{
}

bool ZpStorable::SetDefault()
{
    return false;
}

bool ZpStorable::Store(ZpXmlItem& item) const
{
    item.SetAttribute(mName, GetText());
    return true;
}

// GetFoundAttribute takes no name: it refers to the attribute the preceding HasAttribute found, so
// no other lookup may come between the two calls.
void ZpStorable::Load(ZpXmlItem& item)
{
    if (item.HasAttribute(mName))
        SetText(item.GetFoundAttribute());
    else
        SetDefault();
}

void ZpValue::LoadDefinition(ZpXmlItem& item)
{
    if (item.HasAttribute("id"))
        SetName(item.GetFoundAttribute());
}

ZpString ZpValue::GetDisplayText() const
{
    if (mDisplayCallback != nullptr)
    {
        // The callback returns a reference, which may be to this local; returning by value copies
        // the text before the local goes away.
        ZpString result;
        return mDisplayCallback(result, *this, ZpString());
    }
    return FormatValue();
}

ZpContent ZpValue::GetDisplayContent() const
{
    return ZpContent(GetDisplayText());
}

bool ZpValue::SetDisplayText(const ZpString& text)
{
    if (mDisplayCallback != nullptr)
    {
        ZpString ignored;
        mDisplayCallback(ignored, *this, text);
        // The callback can change the number without passing through Assign, so the range has to
        // be enforced here.
        Clamp();
        return true;
    }
    const bool changed = ParseDisplayText(text);
    Clamp();
    return changed;
}

// Index 0 maps to the start of the range and count - 1 to its end: with 5 entries, index 2 gives 2
// / 4 = 0.5. A count of 1 or less gives 0.0, which also avoids dividing by zero.
ZpContent ZpValue::GetIndexDisplayContent(int32_t index) const
{
    const int32_t count = GetValueCount();
    return GetDisplayContentFrom01(count > 1 ? static_cast<double>(index) / (count - 1) : 0.0);
}

int32_t ZpValue::GetMenuColumnCount() const
{
    return 0;
}

// Must use the same mapping as GetIndexDisplayContent, or a chosen entry would store a different
// number from the one it shows.
bool ZpValue::SetIndex(int32_t index)
{
    const int32_t count = GetValueCount();
    return Set01(count > 1 ? static_cast<double>(index) / (count - 1) : 0.0);
}

// ---------------------------------------------------------------- shared readers

namespace ZpValueInternals {

// Writes *value only for kNumber; for the other results the caller's variable stays as it was.
// With single set, finite doubles that a float can't hold, such as 1e39, count as non-finite too.
ZpRealRead ReadXmlReal(const ZpString& text, bool single, double* value)
{
    int32_t i = 0;
    while (i < text.GetLength() && text.GetChar(i) <= u' ')
        ++i;
    if (i < text.GetLength() && (text.GetChar(i) == u'-' || text.GetChar(i) == u'+'))
        ++i;
    // Only three characters after blanks and a sign are compared, without regard to case, so
    // "-Infinity" is caught by its "Inf".
    const ZpString inf("inf");
    const ZpString nan("nan");
    if (text.CompareNoCase(i, inf, 0, 3) == 0 || text.CompareNoCase(i, nan, 0, 3) == 0)
        return ZpRealRead::kNonFinite;
    double v = 0.0;
    if (!ZpReadLeadingNumber(text, &v))
        return ZpRealRead::kNoNumber;
    v = text.ToDouble();
    // The reader gives the largest finite number for a number beyond the range.
    if (std::abs(v) >= DBL_MAX || (single && std::abs(v) > FLT_MAX))
        return ZpRealRead::kNonFinite;
    *value = v;
    return ZpRealRead::kNumber;
}

// A lone "-" counts as one used character but holds no digits, so it is refused like an empty
// field. *value is written only on success.
bool ReadIntegerField(const ZpString& field, bool hex, int64_t* value)
{
    int32_t used = 0;
    const int64_t v = field.ToInteger(hex ? 16 : 10, &used);
    if (used == 0 || (used == 1 && field.GetChar(0) == u'-'))
        return false;
    *value = v;
    return true;
}

int64_t SaturatingAdd(int64_t a, int64_t b) noexcept
{
    // A sum can overflow only when both operands have the same sign, so the sign of b alone picks
    // the limit.
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) noexcept
{
    // An overflowing product has no zero operand, so comparing the signs is enough to pick the
    // limit.
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}

} // namespace ZpValueInternals

using namespace ZpValueInternals;

namespace {

template <class T>
constexpr bool kIsReal = std::is_floating_point_v<T>;

// A real converted to T: floats beyond their range become infinite (Clamp then limits them),
// integers are clipped to T's range (NaN gives 0).
template <class T>
T toNumber(double v)
{
    if constexpr (std::is_same_v<T, float>)
    {
        if (v > FLT_MAX)
            return std::numeric_limits<float>::infinity();
        if (v < -FLT_MAX)
            return -std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    }
    else if constexpr (kIsReal<T>)
        return v;
    else
    {
        // NaN is the only number unequal to itself. It must be caught here, since it would pass
        // both limit tests below and converting it to an integer is undefined.
        if (!(v == v))
            return 0;
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        // The largest double below 2^63 for int64; exact for the narrower types.
        const double hi =
            std::is_same_v<T, int64_t> ? 9223372036854774784.0 : static_cast<double>(std::numeric_limits<T>::max());
        return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
    }
}

// Limits instead of wrapping: 40000 becomes 32767 for int16_t.
template <class T>
T clipToType(int64_t v)
{
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

} // namespace

// ---------------------------------------------------------------- numbers

template <class T, class U, int IsInteger>
ZpValueNumber<T, U, IsInteger>::ZpValueNumber()
    : ZpValueNumber(ZpValueRef<T>::Own(0), 0, 100)
{
}

template <class T, class U, int IsInteger>
ZpValueNumber<T, U, IsInteger>::ZpValueNumber(const ZpValueRef<T>& storage, T minimum, T maximum)
    : mMinimum(minimum)
    , mMaximum(maximum)
{
    // Must come before any read or clamp: until then mTarget is null, and Get and Set go through
    // it.
    ZpTakeValueRef(mStorage, storage);
    const bool own = mStorage.mTarget == &mStorage.mValue;
    ClampToRange();
    // With own storage the default is the number as passed, before clamping: Own(150) over 0..100
    // stores 100 and keeps 150 as the default. With an outside variable it is the number left
    // there after clamping.
    mDefault = own ? storage.mValue : GetNumber();
    if constexpr (kIsReal<T>)
    {
        mStep = (mMaximum - mMinimum) * static_cast<T>(0.001);
        if (!(mStep > 0))
            mStep = 1;
        mPageStep = static_cast<T>(10 * mStep);
    }
    else
    {
        // Integer steps are cut to whole numbers, with 1 as the least: 0..5500 gives step 5 and
        // page step 50, while 0..100 gives 0.1, cut to 0, and so step 1 and page step 10. The page
        // step is limited to T, which matters for wide ranges.
        const double step = std::trunc((static_cast<double>(mMaximum) - static_cast<double>(mMinimum)) * 0.001);
        mStep = step > 0 ? toNumber<T>(step) : static_cast<T>(1);
        mPageStep = clipToType<T>(SaturatingMultiply(mStep, 10));
    }
}

template <class T, class U, int IsInteger>
ZpValueNumber<T, U, IsInteger>::~ZpValueNumber() = default;

template <class T, class U, int IsInteger>
ZpString ZpValueNumber<T, U, IsInteger>::GetText() const
{
    if constexpr (kIsReal<T>)
        return ZpString::FromDouble(static_cast<double>(GetNumber()), 6);
    else
        return ZpString::FromInteger(static_cast<int64_t>(GetNumber()));
}

template <class T, class U, int IsInteger>
void ZpValueNumber<T, U, IsInteger>::SetText(const ZpString& text)
{
    if constexpr (kIsReal<T>)
        mStorage.Set(toNumber<T>(text.ToDouble()));
    else
        mStorage.Set(static_cast<T>(text.ToInteger(10)));
}

// Marks the value modified even if the number stays the same. The comparison uses the default
// before clamping, so the result describes the default itself and not what Clamp makes of it.
template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::SetDefault()
{
    mStorage.mModified = 1;
    const bool changed = !(mDefault == mStorage.Get());
    mStorage.Set(mDefault);
    Clamp();
    return changed;
}

template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::Store(ZpXmlItem& item) const
{
    const T n = GetNumber();
    if constexpr (std::is_same_v<T, double>)
        item.SetAttributeDouble(GetName(), n);
    else if constexpr (std::is_same_v<T, float>)
        item.SetAttributeFloat(GetName(), n);
    else if constexpr (std::is_same_v<T, int64_t>)
        item.SetAttributeInt64(GetName(), n);
    else
        item.SetAttributeInt(GetName(), n);
    return true;
}

// A missing attribute or a non-finite real restores the default, but text that can't be read as a
// number leaves the current one untouched.
template <class T, class U, int IsInteger>
void ZpValueNumber<T, U, IsInteger>::Load(ZpXmlItem& item)
{
    if (!item.HasAttribute(GetName()))
    {
        SetDefault();
        return;
    }
    ZpPatternScanner scanner("{0}", item.GetFoundAttribute());
    if (scanner.GetFieldCount() != 1)
        return;
    if constexpr (kIsReal<T>)
    {
        double v = 0.0;
        const ZpRealRead read = ReadXmlReal(scanner.GetField(0), std::is_same_v<T, float>, &v);
        if (read == ZpRealRead::kNonFinite)
            SetDefault();
        else if (read == ZpRealRead::kNumber)
            SetNumber(toNumber<T>(v));
    }
    else
    {
        int64_t v = 0;
        if (ReadIntegerField(scanner.GetField(0), scanner.IsHexField(0), &v))
            SetNumber(static_cast<T>(v));
    }
}

template <class T, class U, int IsInteger>
void ZpValueNumber<T, U, IsInteger>::LoadDefinition(ZpXmlItem& item)
{
    // A number of the definition; false leaves the field (non-finite reals).
    auto read = [&item](const char* name, T* out) -> bool {
        if (!item.HasAttribute(name))
            return false;
        const ZpString text = item.GetFoundAttribute();
        if constexpr (kIsReal<T>)
        {
            double v = 0.0;
            const ZpRealRead r = ReadXmlReal(text, std::is_same_v<T, float>, &v);
            // Non-finite input leaves *out alone and reports false, whereas text without any
            // number counts as 0 and reports true.
            if (r == ZpRealRead::kNonFinite)
                return false;
            *out = toNumber<T>(r == ZpRealRead::kNumber ? v : 0.0);
        }
        else
            *out = static_cast<T>(text.ToInteger(10));
        return true;
    };
    ZpValue::LoadDefinition(item);
    read("min", &mMinimum);
    read("max", &mMaximum);
    T v{};
    const bool hasDefault = item.HasAttribute("default");
    // "default" is handled before "value" because it also sets the number, which "value" may then
    // replace, and because a non-finite "value" falls back to it. With default 20 and value 50 the
    // number is 50 and the default 20; with value 50 alone both are 50.
    if (hasDefault)
    {
        if (read("default", &v))
            mDefault = v;
        SetNumber(mDefault);
    }
    if (item.HasAttribute("value"))
    {
        SetNumber(read("value", &v) ? v : mDefault);
        if (!hasDefault)
            mDefault = GetNumber();
    }
    read("inc", &mStep);
    // Without a usable "maxinc" the page step is raised to at least the step, since AddScaledSteps
    // caps its movement at the page step: "inc" 20 with a page step of 10 makes both 20.
    if (!read("maxinc", &mPageStep) && mStep > mPageStep)
        mPageStep = mStep;
    if (item.HasAttribute("format"))
        mPattern = item.GetFoundAttribute();
}

template <class T, class U, int IsInteger>
ZpString ZpValueNumber<T, U, IsInteger>::FormatNumber(T number) const
{
    ZpFormatter formatter(mPattern);
    if constexpr (kIsReal<T>)
        formatter.AddReal(static_cast<double>(number));
    else
        formatter.AddInteger(static_cast<int64_t>(number));
    return formatter.GetText();
}

template <class T, class U, int IsInteger>
ZpString ZpValueNumber<T, U, IsInteger>::FormatValue() const
{
    return FormatNumber(GetNumber());
}

template <class T, class U, int IsInteger>
T ZpValueNumber<T, U, IsInteger>::NumberAt(double x) const
{
    if constexpr (kIsReal<T>)
        return static_cast<T>(mMinimum + (mMaximum - mMinimum) * static_cast<T>(x));
    else
    {
        // The offset from the minimum is rounded, not the final number, so halves go up for
        // negative minimums as well. Over 0..10, x = 0.25 gives trunc(2.5 + 0.5) = 3. The span is
        // taken in double, where the full int64_t range can't overflow.
        const double span = static_cast<double>(mMaximum) - static_cast<double>(mMinimum);
        const double offset = std::trunc(span * x + 0.5);
        // A NaN offset, for example from a NaN x, has no place in the range and gives the default.
        if (!(offset == offset))
            return mDefault;
        return toNumber<T>(static_cast<double>(mMinimum) + offset);
    }
}

template <class T, class U, int IsInteger>
ZpContent ZpValueNumber<T, U, IsInteger>::GetDisplayContentFrom01(double x) const
{
    return ZpContent(FormatNumber(NumberAt(x)));
}

// Returns false both for unreadable text and for text that leaves the number as it was, so false
// doesn't prove a reading error.
template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::ParseDisplayText(const ZpString& text)
{
    ZpPatternScanner scanner(mPattern, text);
    if (scanner.GetFieldCount() != 1)
        return false;
    const ZpString field = scanner.GetField(0);
    if constexpr (kIsReal<T>)
    {
        double v = 0.0;
        if (!ZpReadLeadingNumber(field, &v))
            return false;
        return Assign(toNumber<T>(v));
    }
    else
    {
        int64_t v = 0;
        if (!ReadIntegerField(field, scanner.IsHexField(0), &v))
            return false;
        return Assign(static_cast<T>(v));
    }
}

// The comparison follows Clamp: adding 5 to a number already at a maximum of 100 writes 105,
// clamps back to 100 and reports no change.
template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::Assign(T number)
{
    const T old = GetNumber();
    SetNumber(number);
    Clamp();
    return !(GetNumber() == old);
}

template <class T, class U, int IsInteger>
void ZpValueNumber<T, U, IsInteger>::Clamp()
{
    if constexpr (kIsReal<T>)
    {
        // NaN has to be replaced before ClampToRange, whose comparisons are all false for it and
        // would let it through.
        if (std::isnan(mStorage.Get()))
        {
            mStorage.Set(std::isnan(mDefault) ? mMinimum : mDefault);
            mStorage.mModified = 1;
        }
    }
    ClampToRange();
}

// The minimum is tested last and so wins if the limits are reversed: with minimum 10 and maximum
// 5, a 7 becomes 5 and then 10. The target is written only when the number moves, which spares an
// outside variable needless stores.
template <class T, class U, int IsInteger>
void ZpValueNumber<T, U, IsInteger>::ClampToRange()
{
    const T was = mStorage.Get();
    T n = was;
    if (n > mMaximum)
    {
        n = mMaximum;
        mStorage.mModified = 1;
    }
    if (n < mMinimum)
    {
        n = mMinimum;
        mStorage.mModified = 1;
    }
    if (!(n == was))
        mStorage.Set(n);
}

template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::AddScaledSteps(int32_t count, int32_t exponent)
{
    if constexpr (kIsReal<T>)
    {
        // The cap applies to one step before count multiplies it: step 1, page step 10 and
        // exponent 4 give 16, capped to 10, so a count of -2 moves by -20.
        T delta = static_cast<T>(std::ldexp(mStep, exponent));
        if (delta > mPageStep)
            delta = mPageStep;
        return Assign(static_cast<T>(GetNumber() + static_cast<T>(count) * delta));
    }
    else
    {
        // A negative exponent gives factor 0, so integers don't move. From 62 upwards the largest
        // factor is used instead of a shift, which keeps the shift within int64_t.
        const int64_t factor = exponent < 0 ? 0 : (exponent >= 62 ? INT64_MAX : int64_t(1) << exponent);
        int64_t delta = SaturatingMultiply(mStep, factor);
        if (delta > mPageStep)
            delta = mPageStep;
        // Saturating sums and the clip to T keep a large move at the limit in its own direction; a
        // plain cast could wrap to the other end before Assign clamps.
        return Assign(clipToType<T>(SaturatingAdd(GetNumber(), SaturatingMultiply(count, delta))));
    }
}

template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::AddSteps(int32_t count)
{
    if constexpr (kIsReal<T>)
        return Assign(static_cast<T>(GetNumber() + static_cast<T>(count) * mStep));
    else
    {
        const int64_t delta = count > 0 ? mStep : (count < 0 ? -static_cast<int64_t>(mStep) : 0);
        return Assign(clipToType<T>(SaturatingAdd(GetNumber(), delta)));
    }
}

// An empty span gives 0 instead of a division by zero. Numbers outside the range are held to 0..1,
// and a NaN ratio fails the first test and gives 0.
template <class T, class U, int IsInteger>
double ZpValueNumber<T, U, IsInteger>::Get01() const
{
    const double span = static_cast<double>(mMaximum) - static_cast<double>(mMinimum);
    if (span == 0.0)
        return 0.0;
    const double r = (static_cast<double>(GetNumber()) - static_cast<double>(mMinimum)) / span;
    return r > 0.0 ? (r < 1.0 ? r : 1.0) : 0.0;
}

template <class T, class U, int IsInteger>
bool ZpValueNumber<T, U, IsInteger>::Set01(double x)
{
    // Set even if the number stays the same. The result compares the number computed from x with
    // the old one, before Clamp.
    mStorage.mModified = 1;
    const T old = mStorage.Get();
    const T n = NumberAt(x);
    mStorage.Set(n);
    const bool changed = !(n == old);
    Clamp();
    return changed;
}

template <class T, class U, int IsInteger>
int32_t ZpValueNumber<T, U, IsInteger>::GetValueCount() const
{
    if constexpr (kIsReal<T>)
    {
        // Counts the whole numbers inside the range: 0.5..3.5 gives 3 - 1 + 1 = 3. The tests below
        // limit the count before the cast, and NaN ends in the first one.
        const double count = std::floor(static_cast<double>(mMaximum)) - std::ceil(static_cast<double>(mMinimum)) + 1.0;
        if (!(count > INT32_MIN))
            return INT32_MIN;
        return count < INT32_MAX ? static_cast<int32_t>(count) : INT32_MAX;
    }
    else if constexpr (std::is_same_v<T, int64_t>)
        return static_cast<int32_t>(static_cast<uint32_t>(mMaximum) - static_cast<uint32_t>(mMinimum) + 1u);
    else
        return clipToType<int32_t>(static_cast<int64_t>(mMaximum) - static_cast<int64_t>(mMinimum) + 1);
}

// The member bodies are defined only here and the header declares these instances extern, so a new
// number type needs a line in both places.
template class ZpValueNumber<double, double, 0>;
template class ZpValueNumber<float, double, 0>;
template class ZpValueNumber<int32_t, int32_t, 1>;
template class ZpValueNumber<int16_t, int32_t, 1>;
template class ZpValueNumber<int64_t, int64_t, 1>;
