/*
 * Tests numeric values: a number with limits, default and step sizes, held either inside the value
 * or in an outside variable. Tables of cases send the number through steps, 0..1 positions, typed
 * text, XML storage and definition elements, often on a double and an integer side by side because
 * their rounding and parsing differ. The rules for when a number is clamped, kept or replaced by
 * the default depend on the route taken, and much of the table data pins down those differences.
 * The last tests cover a display callback and the ownership of a linked object.
 */
#include "gui/window/values/zp_value.h"

#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string utf8(const ZpString& text)
{
    return text.ToUTF8String();
}

std::string shown(const ZpContent& content)
{
    return utf8(content->mText);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number also becomes the default exactly as passed, even when it lies outside the limits;
// several tests below depend on that.
ZpValueDouble makeDouble(double number, double minimum, double maximum)
{
    return ZpValueDouble(ZpValueRef<double>::Own(number), minimum, maximum);
}

// An item with the given attributes ("name", "value" pairs).
void setAttributes(ZpXmlItem& item, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    for (const auto& a : attributes)
        item.SetAttribute(a.first, a.second);
}

TEST(ZpValueNumber, ConstructionOverOwnAndOutsideNumbers)
{
    double outside = 150.0;
    ZpValueDouble over(ZpValueRef<double>::Of(outside), 0.0, 100.0);
    EXPECT_EQ(outside, 100.0);
    EXPECT_TRUE(over.IsModified());
    // Over an outside variable the default is taken after clamping, so it is 100 here and not the
    // original 150.
    EXPECT_EQ(over.GetDefault(), 100.0);
    ZpValueDouble own = makeDouble(150.0, 0.0, 100.0);
    EXPECT_EQ(own.GetNumber(), 100.0);
    EXPECT_EQ(own.GetDefault(), 150.0) << "a self-contained default is the number as passed";
    // A self-contained reference without the modified flag does not hand its number over.
    ZpValueDouble unset(ZpValueRef<double>{7.0, nullptr, 0}, 0.0, 100.0);
    EXPECT_EQ(unset.GetNumber(), 0.0);
    EXPECT_FALSE(unset.IsModified());

    // Equal limits leave a range of zero, from which no step could be derived, so the steps fall
    // back to 1 and 10. The position is 0, and the single possible value is shown whatever index
    // is asked for.
    ZpValueDouble empty = makeDouble(5.0, 5.0, 5.0);
    EXPECT_EQ(empty.GetStep(), 1.0);
    EXPECT_EQ(empty.GetPageStep(), 10.0);
    EXPECT_EQ(empty.Get01(), 0.0);
    EXPECT_EQ(empty.GetValueCount(), 1);
    for (int32_t i : {0, 1, 7})
        EXPECT_EQ(shown(empty.GetIndexDisplayContent(i)), "5.0000");

    ZpValueInt integer;
    EXPECT_EQ(integer.GetStep(), 1);
    EXPECT_EQ(integer.GetPageStep(), 10);
    // Both limits count, so 0 to 100 gives 101 values.
    EXPECT_EQ(integer.GetValueCount(), 101);
    ZpValueDouble real = makeDouble(0.0, 0.0, 100.0);
    // A floating-point step is a thousandth of the range and the page step a hundredth: 100 gives
    // 0.1 and 1.
    EXPECT_DOUBLE_EQ(real.GetStep(), 0.1);
    EXPECT_DOUBLE_EQ(real.GetPageStep(), 1.0);
    ZpValueFloat single(ZpValueRef<float>::Own(0.0f), 0.0f, 100.0f);
    EXPECT_EQ(single.GetStep(), 100.0f * 0.001f);
}

TEST(ZpValueNumber, StepsTable)
{
    struct Case
    {
        double mStart;
        int32_t mCount;
        // The value -100 is only a marker that selects AddSteps; other exponents go to
        // AddScaledSteps.
        int32_t mExponent; // -100: AddSteps
        double mReal;      // double 0..100 afterwards
        int32_t mInteger;  // int32 0..100 afterwards
    };
    // The double has step 0.1 and page step 1, the integer 1 and 10. An exponent scales the step
    // by a power of two, and the page step caps the result: exponent 2 gives 0.4 and 4, while
    // exponent 5 would give 3.2 and 32 but is held at 1 and 10, ending at 51 and 60. Exponent -1
    // halves the step, which moves the double by 0.05 and leaves the integer at 50. The limits
    // bound the final number.
    const Case cases[] = {
        {50, 5, -100, 50.5, 51}, {50, -5, -100, 49.5, 49}, {50, 0, -100, 50, 50},        {50, 1, 2, 50.4, 54},
        {50, 1, 5, 51, 60},      {50, -3, 0, 49.7, 47},    {50, 1, -1, 50.05, 50},       {99.95, 1, -100, 100, 100},
        {0, -1, -100, 0, 0},     {50, 1, 40, 51, 60},      {50, INT32_MAX, 0, 100, 100},
    };
    for (const Case& c : cases)
    {
        ZpValueDouble real = makeDouble(c.mStart, 0.0, 100.0);
        ZpValueInt integer(ZpValueRef<int32_t>::Own(static_cast<int32_t>(c.mStart)), 0, 100);
        const bool realChanged =
            c.mExponent == -100 ? real.AddSteps(c.mCount) : real.AddScaledSteps(c.mCount, c.mExponent);
        const bool intChanged =
            c.mExponent == -100 ? integer.AddSteps(c.mCount) : integer.AddScaledSteps(c.mCount, c.mExponent);
        EXPECT_NEAR(real.GetNumber(), c.mReal, 1e-9) << c.mStart << " " << c.mCount << " " << c.mExponent;
        EXPECT_EQ(integer.GetNumber(), c.mInteger) << c.mStart << " " << c.mCount << " " << c.mExponent;
        // The returned flag must agree with whether the number ended up elsewhere, so stepping
        // down from 0 reports no change.
        EXPECT_EQ(realChanged, std::abs(c.mReal - c.mStart) > 1e-12);
        EXPECT_EQ(intChanged, c.mInteger != static_cast<int32_t>(c.mStart));
    }
    // Wide integer ranges neither overflow nor wrap.
    ZpValueInt16 narrow(ZpValueRef<int16_t>::Own(0), -30000, 30000);
    // The range alone, 60000, does not fit into 16 bits, and the count is scaled far beyond 64.
    // The result must still stop at the maximum.
    narrow.AddScaledSteps(INT32_MAX, 62);
    EXPECT_EQ(narrow.GetNumber(), 30000);
    ZpValueInt64 wide(ZpValueRef<int64_t>::Own(0), INT64_MIN, INT64_MAX);
    wide.AddScaledSteps(INT32_MIN, 30);
    EXPECT_EQ(wide.GetNumber(), INT64_MIN);
}

TEST(ZpValueNumber, NormalisedTable)
{
    struct Case
    {
        double mX;
        double mReal;     // double -10..10
        int32_t mInteger; // int32 0..3
        bool mIntegerChanged;
    };
    // The int32 value starts at 3.
    const Case cases[] = {
        {0.0, -10.0, 0, true}, {0.5, 0.0, 2, true},    {0.25, -5.0, 1, true}, {1.0, 10.0, 3, false},
        {2.0, 10.0, 3, true},  {-1.0, -10.0, 0, true}, {0.1, -8.0, 0, true},  {kNaN, 1.0, 3, false},
    };
    // A position maps linearly and integers round to nearest: 0.25 gives -10 + 0.25 * 20 = -5 for
    // the double, and 0.25 * 3 = 0.75 gives 1 for the integer. Position 2.0 reports a change
    // although the integer was already at 3, because the comparison precedes the clipping. NaN
    // selects the defaults, 1 and 3.
    for (const Case& c : cases)
    {
        ZpValueDouble real = makeDouble(1.0, -10.0, 10.0);
        ZpValueInt integer(ZpValueRef<int32_t>::Own(3), 0, 3);
        real.Set01(c.mX);
        EXPECT_NEAR(real.GetNumber(), c.mReal, 1e-12) << c.mX;
        EXPECT_EQ(integer.Set01(c.mX), c.mIntegerChanged) << c.mX;
        EXPECT_EQ(integer.GetNumber(), c.mInteger) << c.mX;
        // Positions outside 0..1 and NaN are not kept, so only the others can be read back.
        if (c.mX >= 0.0 && c.mX <= 1.0)
        {
            EXPECT_NEAR(real.Get01(), c.mX, 1e-12);
        }
    }
    ZpValueInt integer(ZpValueRef<int32_t>::Own(2), 0, 4);
    EXPECT_EQ(integer.Get01(), 0.5);
    // 0.3 * 4 = 1.2 rounds to 1, and the value itself is not moved by asking for the text.
    EXPECT_EQ(shown(integer.GetDisplayContentFrom01(0.3)), "1");
    EXPECT_TRUE(integer.SetIndex(4));
    EXPECT_EQ(integer.GetNumber(), 4);
    // The 64-bit count is taken from the low 32 bits of both limits.
    ZpValueInt64 wide(ZpValueRef<int64_t>::Own(0), 0, (int64_t(1) << 32) + 4);
    // The low half of 2^32 + 4 is 4, so the count is 4 - 0 + 1 = 5.
    EXPECT_EQ(wide.GetValueCount(), 5);
}

TEST(ZpValueNumber, NaNBecomesTheDefault)
{
    ZpValueDouble real = makeDouble(3.0, 0.0, 10.0);
    // SetNumber stores what it is given without a check; it is Clamp that replaces NaN with the
    // default 3.
    real.SetNumber(kNaN);
    real.Clamp();
    EXPECT_EQ(real.GetNumber(), 3.0);
    // Leaves the default first, so that the 3 below shows a return to it and not an untouched
    // number.
    real.SetNumber(7.0);
    real.Set01(kNaN);
    EXPECT_EQ(real.GetNumber(), 3.0);
    ZpValueFloat single(ZpValueRef<float>::Own(2.0f), 0.0f, 10.0f);
    single.SetNumber(std::numeric_limits<float>::quiet_NaN());
    single.Clamp();
    EXPECT_EQ(single.GetNumber(), 2.0f);
    // With a NaN default too the minimum remains.
    ZpValueDouble lost = makeDouble(kNaN, 1.0, 2.0);
    lost.Clamp();
    EXPECT_EQ(lost.GetNumber(), 1.0);
    // Infinity still has an order, so it is clamped to the maximum and does not trigger the
    // default.
    real.SetNumber(std::numeric_limits<double>::infinity());
    real.Clamp();
    EXPECT_EQ(real.GetNumber(), 10.0);
}

TEST(ZpValueNumber, StoreAndLoadTable)
{
    struct Case
    {
        double mNumber;
        const char* mStoredDouble; // twelve decimals
        const char* mStoredFloat;  // six decimals of the single-precision number
        const char* mText;         // GetText: six decimals
    };
    // Expected texts from Python: "%.12f" % x, "%.6f" % float32(x), "%.6f" % x.
    const Case cases[] = {
        {0.1, "0.100000000000", "0.100000", "0.100000"},
        {1.0 / 3.0, "0.333333333333", "0.333333", "0.333333"},
        {123456.789, "123456.789000000004", "123456.789062", "123456.789000"},
        {-2.5, "-2.500000000000", "-2.500000", "-2.500000"},
        {1e-7, "0.000000100000", "0.000000", "0.000000"},
        {16777217.0, "16777217.000000000000", "16777216.000000", "16777217.000000"},
    };
    // The wide limits keep clamping out of the way. 16777217 is 2^24 + 1, which a float cannot
    // hold, so the float stores 16777216. 1e-7 survives the twelve decimals of a stored double but
    // vanishes in the six decimals used by the float and by GetText.
    for (const Case& c : cases)
    {
        ZpValueDouble real = makeDouble(c.mNumber, -1e9, 1e9);
        ZpValueFloat single(ZpValueRef<float>::Own(static_cast<float>(c.mNumber)), -1e9f, 1e9f);
        ZpXmlItem item;
        // Distinct names become distinct attributes, which lets both values share one item.
        real.SetName("d");
        single.SetName("f");
        EXPECT_TRUE(real.Store(item));
        EXPECT_TRUE(single.Store(item));
        EXPECT_EQ(utf8(item.GetAttribute("d", "")), c.mStoredDouble);
        EXPECT_EQ(utf8(item.GetAttribute("f", "")), c.mStoredFloat);
        EXPECT_EQ(utf8(real.GetText()), c.mText);
        ZpValueDouble back = makeDouble(0.0, -1e9, 1e9);
        back.SetName("d");
        back.Load(item);
        // Half a unit of the twelfth decimal is 5e-13; the factor widens the tolerance for large
        // numbers, whose own precision is coarser.
        EXPECT_NEAR(back.GetNumber(), c.mNumber, 5e-13 * std::fmax(1.0, std::abs(c.mNumber)));
    }
    ZpValueInt integer(ZpValueRef<int32_t>::Own(-42), -100, 100);
    ZpValueInt16 shortValue(ZpValueRef<int16_t>::Own(-7), -100, 100);
    ZpValueInt64 wide(ZpValueRef<int64_t>::Own(INT64_MIN), INT64_MIN, INT64_MAX);
    ZpXmlItem item;
    integer.SetName("i");
    shortValue.SetName("s");
    wide.SetName("w");
    integer.Store(item);
    shortValue.Store(item);
    wide.Store(item);
    EXPECT_EQ(utf8(item.GetAttribute("i", "")), "-42");
    EXPECT_EQ(utf8(item.GetAttribute("s", "")), "-7");
    EXPECT_EQ(utf8(item.GetAttribute("w", "")), "-9223372036854775808");
    // Clears the number so that the minimum can come back only from the stored text.
    wide.SetNumber(0);
    wide.Load(item);
    EXPECT_EQ(wide.GetNumber(), INT64_MIN);
}

TEST(ZpValueNumber, LoadOfBadAndMissingAttributes)
{
    struct Case
    {
        const char* mText; // null: no attribute
        double mReal;      // double 0..10 holding 4, default 2
        float mFloat;      // float the same
        int32_t mInteger;  // int32 the same
    };
    // The held number is 4 and the default 2, so the result tells which rule applied. A missing
    // attribute or a non-finite number gives the default, and text without a leading number keeps
    // 4. Integers stop at the first character that does not fit, so 7.5 gives 7 and 1e999 gives 1,
    // while inf is no number to them. 1e39 fits a double but overflows a float. Trailing blanks
    // are accepted, leading ones are not, and 50 stays although the maximum is 10.
    const Case cases[] = {
        {nullptr, 2.0, 2.0f, 2}, {"7.5", 7.5, 7.5f, 7},   {"abc", 4.0, 4.0f, 4},   {"inf", 2.0, 2.0f, 4},
        {"-nan", 2.0, 2.0f, 4},  {"1e999", 2.0, 2.0f, 1}, {"1e39", 1e39, 2.0f, 1}, {"50", 50.0, 50.0f, 50},
        {"3 ", 3.0, 3.0f, 3},    {" 3", 4.0, 4.0f, 4},    {"-", 4.0, 4.0f, 4},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem item;
        if (c.mText != nullptr)
            item.SetAttribute("value", c.mText);
        ZpValueDouble real = makeDouble(2.0, 0.0, 10.0);
        ZpValueFloat single(ZpValueRef<float>::Own(2.0f), 0.0f, 10.0f);
        ZpValueInt integer(ZpValueRef<int32_t>::Own(2), 0, 10);
        real.SetNumber(4.0);
        single.SetNumber(4.0f);
        integer.SetNumber(4);
        real.Load(item);
        single.Load(item);
        integer.Load(item);
        const char* label = c.mText != nullptr ? c.mText : "(none)";
        EXPECT_EQ(real.GetNumber(), c.mReal) << label;
        EXPECT_EQ(single.GetNumber(), c.mFloat) << label;
        EXPECT_EQ(integer.GetNumber(), c.mInteger) << label;
    }
}

TEST(ZpValueNumber, DefinitionElement)
{
    ZpValueDouble v = makeDouble(0.0, 0.0, 100.0);
    ZpXmlItem withValue;
    setAttributes(withValue, {{"id", "Gain"}, {"min", "-5"}, {"max", "5"}, {"value", "3"}});
    // The item has a value but no default, so 3 becomes both the number and the default.
    v.LoadDefinition(withValue);
    EXPECT_EQ(utf8(v.GetName()), "Gain");
    EXPECT_EQ(v.GetMinimum(), -5.0);
    EXPECT_EQ(v.GetMaximum(), 5.0);
    EXPECT_EQ(v.GetNumber(), 3.0);
    EXPECT_EQ(v.GetDefault(), 3.0);
    ZpValueDouble d = makeDouble(0.0, 0.0, 100.0);
    ZpXmlItem withDefault;
    setAttributes(withDefault, {{"default", "40"}, {"inc", "5"}, {"format", "{0;.1} x"}});
    // In the opposite case, a default without a value, the number follows the default.
    d.LoadDefinition(withDefault);
    EXPECT_EQ(d.GetNumber(), 40.0);
    EXPECT_EQ(d.GetDefault(), 40.0);
    EXPECT_EQ(d.GetStep(), 5.0);
    EXPECT_EQ(d.GetPageStep(), 5.0) << "the page step grows to the step without maxinc";
    EXPECT_EQ(utf8(d.FormatValue()), "40.0 x");
    // The value is not clamped by the definition.
    ZpValueDouble outside = makeDouble(0.0, 0.0, 100.0);
    ZpXmlItem far;
    setAttributes(far, {{"value", "500"}});
    outside.LoadDefinition(far);
    EXPECT_EQ(outside.GetNumber(), 500.0);
    // Non-finite numbers leave the fields; a value falls back to the default.
    ZpValueDouble guarded = makeDouble(6.0, 0.0, 10.0);
    ZpXmlItem bad;
    setAttributes(bad, {{"min", "-inf"}, {"max", "nan"}, {"value", "inf"}, {"inc", "1e999"}, {"maxinc", "NaN"}});
    guarded.LoadDefinition(bad);
    EXPECT_EQ(guarded.GetMinimum(), 0.0);
    EXPECT_EQ(guarded.GetMaximum(), 10.0);
    EXPECT_EQ(guarded.GetNumber(), 6.0);
    // The rejected increments leave the steps derived from the range 0..10.
    EXPECT_DOUBLE_EQ(guarded.GetStep(), 0.01);
    EXPECT_DOUBLE_EQ(guarded.GetPageStep(), 0.1);
    ZpValueFloat single(ZpValueRef<float>::Own(1.0f), 0.0f, 10.0f);
    ZpXmlItem huge;
    setAttributes(huge, {{"default", "1e39"}});
    // 1e39 is finite as a double but not as a float, so the default has to be checked after
    // narrowing; both number and default remain usable.
    single.LoadDefinition(huge);
    EXPECT_EQ(single.GetNumber(), 1.0f);
    EXPECT_TRUE(std::isfinite(single.GetDefault()));
}

TEST(ZpValueNumber, DisplayTextsReadBack)
{
    struct Case
    {
        const char* mPattern;
        const char* mText;
        bool mChanged;
        double mReal;     // double 0..100 holding 10
        int32_t mInteger; // int32 0..100 holding 10
    };
    // Typed text may omit the unit of the pattern, and text without a number changes nothing. In
    // contrast to Load, the result is clamped, so 250 becomes 100. The integer drops the fraction
    // of 3.5. Under the hexadecimal pattern 1F gives 31, but 0x1F gives 0 because reading ends at
    // the x.
    const Case cases[] = {
        {"{0;.2} dB", "3.5 dB", true, 3.5, 3},
        {"{0;.2} dB", "3.5", true, 3.5, 3},
        {"{0;.2} dB", "abc", false, 10, 10},
        {"{0;.2} dB", "", false, 10, 10},
        {"{0}", "250", true, 100, 100},
        {"{0}", "-3", true, 0, 0},
        {"{0}", "word", false, 10, 10},
        {"{0x}", "1F", true, 31, 31},
        {"{0x}", "0x1F", true, 0, 0},
        {"{0x}", "zz", false, 10, 10},
        {"{0} of 100", "12 of 100", true, 12, 12},
    };
    for (const Case& c : cases)
    {
        ZpValueDouble real = makeDouble(10.0, 0.0, 100.0);
        ZpValueInt integer(ZpValueRef<int32_t>::Own(10), 0, 100);
        real.SetDisplayPattern(c.mPattern);
        integer.SetDisplayPattern(c.mPattern);
        const bool intChanged = integer.SetDisplayText(c.mText);
        real.SetDisplayText(c.mText);
        EXPECT_EQ(intChanged, c.mChanged) << c.mPattern << " " << c.mText;
        EXPECT_EQ(integer.GetNumber(), c.mInteger) << c.mPattern << " " << c.mText;
        // The hexadecimal rows state results for the integer only, so the double is not compared
        // there.
        if (std::string(c.mPattern) != "{0x}")
        {
            EXPECT_EQ(real.GetNumber(), c.mReal) << c.mPattern << " " << c.mText;
        }
    }
    // Each instance reads its own display text back.
    ZpValueDouble real = makeDouble(12.34, 0.0, 100.0);
    // The numbers have at most four decimals, which is what the default display of a
    // floating-point value shows. A third would not return with the same text from GetText.
    ZpValueFloat single(ZpValueRef<float>::Own(12.5f), 0.0f, 100.0f);
    ZpValueInt16 shortValue(ZpValueRef<int16_t>::Own(-12), -100, 100);
    ZpValueInt64 wide(ZpValueRef<int64_t>::Own(123456789012LL), 0, INT64_MAX);
    ZpValue* values[] = {&real, &single, &shortValue, &wide};
    for (ZpValue* v : values)
    {
        const ZpString before = v->GetText();
        const ZpString text = v->GetDisplayText();
        // Moves the number away, so that the original text can return only by being parsed from
        // the display text.
        v->AddSteps(7);
        v->SetDisplayText(text);
        EXPECT_EQ(utf8(v->GetText()), utf8(before)) << utf8(text);
    }
    EXPECT_EQ(utf8(real.GetDisplayText()), "12.3400");
    EXPECT_EQ(utf8(wide.GetDisplayText()), "123456789012");
}

// Counts its living instances in an outside variable, which makes deletion visible. The destructor
// overrides a virtual one in ZpObject, so deleting through the base pointer is counted too.
struct Counted : ZpObject
{
    explicit Counted(int* alive)
        : mAlive(alive)
    {
        ++*mAlive;
    }
    ~Counted() override { --*mAlive; }
    int* mAlive;
};

TEST(ZpValue, DisplayCallbackAndLinkedObject)
{
    int alive = 0;
    {
        ZpValueDouble v = makeDouble(3.0, 0.0, 10.0);
        v.SetLinkedObject(new Counted(&alive), true);
        EXPECT_EQ(alive, 1);
        // One callback serves both directions, told apart by the input: empty input asks for the
        // display text, here twice the number, and other input is text that was entered. The cast
        // is valid because the callback is installed only on a ZpValueDouble.
        v.SetDisplayCallback([](ZpString& result, const ZpValue& value, const ZpString& input) -> ZpString& {
            const auto& number = static_cast<const ZpValueDouble&>(value);
            result = input.IsEmpty() ? ZpString::FromDouble(number.GetNumber() * 2.0, 1) : ZpString("ignored");
            return result;
        });
        EXPECT_EQ(utf8(v.GetDisplayText()), "6.0");
        EXPECT_EQ(utf8(v.GetDisplayContent()->mText), "6.0");
        EXPECT_EQ(v.GetDisplayContent()->mTextFlags, 8);
        EXPECT_TRUE(v.GetDisplayContent()->mFlags & ZpContentData::kHasText);
        // FormatValue bypasses the callback and applies the normal pattern, while the two display
        // calls above go through it.
        EXPECT_EQ(utf8(v.FormatValue()), "3.0000");
        EXPECT_EQ(utf8(v.GetText()), "3.000000") << "storage ignores the callback";
        // With a callback installed the text need not contain a number. The call reports true, yet
        // 3.0 stays because this callback does not alter the value.
        EXPECT_TRUE(v.SetDisplayText("anything"));
        EXPECT_EQ(v.GetNumber(), 3.0);
    }
    EXPECT_EQ(alive, 0) << "an owned linked object goes with the value";
    Counted borrowed(&alive);
    {
        ZpValueDouble v = makeDouble(3.0, 0.0, 10.0);
        // Without ownership the value must leave the object alone; it lives on the stack, so
        // deleting it would be an error as well as a wrong count.
        v.SetLinkedObject(&borrowed, false);
    }
    EXPECT_EQ(alive, 1);
}

TEST(ZpValue, SetDefaultReportsTheChange)
{
    ZpValueDouble v = makeDouble(150.0, 0.0, 100.0);
    EXPECT_TRUE(v.SetDefault()) << "150 differs from the number 100 before clamping";
    EXPECT_EQ(v.GetNumber(), 100.0);
    ZpValueInt i(ZpValueRef<int32_t>::Own(5), 0, 10);
    EXPECT_FALSE(i.SetDefault());
    // The first call found the number already at its default 5; after this step to 6 there is
    // something to restore.
    i.AddSteps(1);
    EXPECT_TRUE(i.SetDefault());
    EXPECT_EQ(i.GetNumber(), 5);
}

} // namespace
