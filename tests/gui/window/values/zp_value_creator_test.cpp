/*
 * Checks that an XML item's type attribute selects the right value class, and that the new object
 * starts with the expected number, range and steps. One helper assembles the item and hands back
 * the owned value; two template helpers cast it to the expected class and compare its start state.
 * Further tests send extra attributes through the same call to see them applied, and examine the
 * errors for an unknown or absent type.
 */
#include "gui/window/values/zp_value_creator.h"

#include "core/zp_exception.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The item is a local that is gone once the function returns, so what the tests read afterwards
// has to be reachable through the value alone. The caller owns the result. Exceptions from
// CreateValue pass straight through, which the unknown-type test relies on.
std::unique_ptr<ZpValue> create(const char* type,
                                std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    ZpXmlItem item;
    item.SetName("value");
    item.SetAttribute("type", type);
    for (const auto& a : attributes)
        item.SetAttribute(a.first, a.second);
    return std::unique_ptr<ZpValue>(ZpValueCreators::CreateValue(item));
}

// The class, start number, range and steps of a numeric type.
template <class T>
void expectNumber(const char* type, double number, double minimum, double maximum, double step, double pageStep)
{
    std::unique_ptr<ZpValue> v = create(type);
    // The pointer cast yields null for an unrelated class. The assertion then leaves only this
    // helper, so the remaining rows of the calling test still run.
    const T* t = dynamic_cast<const T*>(v.get());
    ASSERT_NE(t, nullptr) << type << " is a " << typeid(*v).name();
    // Widening to double lets one helper serve integer, float and double types. The comparison is
    // exact, so a row for a single-precision step must give the widened float: 0.1f is
    // 0.10000000149011612, not 0.1.
    EXPECT_EQ(static_cast<double>(t->GetNumber()), number) << type;
    EXPECT_EQ(static_cast<double>(t->GetMinimum()), minimum) << type;
    EXPECT_EQ(static_cast<double>(t->GetMaximum()), maximum) << type;
    EXPECT_EQ(static_cast<double>(t->GetStep()), step) << type;
    EXPECT_EQ(static_cast<double>(t->GetPageStep()), pageStep) << type;
}

template <class E>
void expectEnum(const char* type)
{
    std::unique_ptr<ZpValue> v = create(type);
    const auto* e = dynamic_cast<const ZpValueEnum<E>*>(v.get());
    ASSERT_NE(e, nullptr) << type;
    EXPECT_EQ(e->GetIndex(), 0) << type;
}

TEST(ZpValueCreators, EveryTypeBuildsItsClass)
{
    // The rows below name 16 numeric and 14 enum types, which add up to this count.
    EXPECT_EQ(ZpValueCreators::GetCount(), 30);
    expectNumber<ZpValueInt>("int", 0, 0, 100, 1, 10);
    expectNumber<ZpValueInt>("int32", 0, 0, 100, 1, 10);
    expectNumber<ZpValueInt64>("int64", 0, 0, 100, 1, 10);
    expectNumber<ZpValueInt16>("int16", 0, 0, 100, 1, 10);
    expectNumber<ZpValueFloat>("float", 0, 0, 100, static_cast<double>(100.0f * 0.001f), static_cast<double>(1.0f));
    expectNumber<ZpValueDouble>("double", 0, 0, 100, 0.1, 1.0);
    expectNumber<ZpValueStepDouble>("stepdouble", 0, 0, 100, 0.1, 1.0);
    expectNumber<ZpValuePercents>("percents", 0, 0, 1, 0.001, 0.01);
    expectNumber<ZpValueSignalGeneratorShape>("signalgeneratorshape", 0, 0, 15, 0.015, 0.15);
    expectNumber<ZpValueFrequency>("frequency", 1000, 20, 20000, 1, 100);
    // The limits are base-10 logarithms. From 20 to 20000 is three decades, so the steps come to
    // about 0.003 and 0.03.
    expectNumber<ZpValueFrequencyLog>("frequencylog", 2, std::log10(20.0), std::log10(20000.0),
                                      (std::log10(20000.0) - std::log10(20.0)) * 0.001,
                                      (std::log10(20000.0) - std::log10(20.0)) * 0.01);
    // These steps are fractions of the range: (20000 - 20) * 0.001 = 19.98, and ten times that for
    // the page step.
    expectNumber<ZpValueFrequencyLinear>("frequencylinear", 1000, 20, 20000, 19.98, 199.8);
    expectNumber<ZpValueVolume>("volume", 1, 0, 1, 0.00039999998989515007, 0.10000000149011612);
    expectNumber<ZpValuePan>("panorama", 0, -1, 1, 0.009999999776482582, 0.10000000149011612);
    expectNumber<ZpValuePitch>("pitch", 1, 0.25, 4, 0.10000000149011612, 1.0);
    expectNumber<ZpValueTimeMS>("timems", 1, 0, 1, 0.0010000000474974513, 0.009999999776482582);
    expectEnum<ZpStdIcon>("stdicon");
    expectEnum<ZpStdBitmap>("stdbitmap");
    expectEnum<ZpStdCursor>("stdcursor");
    expectEnum<ZpStdFont>("stdfont");
    expectEnum<ZpStdColor>("stdcolor");
    expectEnum<ZpHorizontalObjectLayout>("horizontalobjectlayout");
    expectEnum<ZpVerticalObjectLayout>("verticalobjectlayout");
    expectEnum<ZpLocale::Language>("language");
    expectEnum<ZpLocale::Country>("country");
    expectEnum<ZpThread::Priority>("threadpriority");
    expectEnum<ZpControlType>("controltype");
    expectEnum<ZpCaptionType>("captiontype");
    expectEnum<ZpModalValue>("modalvalue");
    expectEnum<ZpCheckBoxState>("checkboxstate");
}

TEST(ZpValueCreators, NamesIgnoreCaseAndDefinitionsApply)
{
    // The third spelling begins with a non-ASCII letter given as UTF-8 bytes, hence FromUTF8 here.
    // It must still find the int32 type, so the name match folds more than ASCII case.
    for (const char* type : {"INT32", "Int32", "\xC3\x8Fnt32"})
    {
        ZpXmlItem item;
        item.SetAttribute("type", ZpString::FromUTF8(type));
        std::unique_ptr<ZpValue> v(ZpValueCreators::CreateValue(item));
        EXPECT_NE(dynamic_cast<ZpValueInt*>(v.get()), nullptr) << type;
    }
    std::unique_ptr<ZpValue> gain = create("volume", {{"id", "Gain"}, {"value", "0.5"}});
    EXPECT_EQ(gain->GetName().ToUTF8String(), "Gain");
    EXPECT_EQ(gain->GetDisplayText().ToUTF8String(), "-6.02 dB");
    std::unique_ptr<ZpValue> font = create("stdfont", {{"value", "large2"}});
    EXPECT_EQ(font->GetText().ToUTF8String(), "large2");
    // The position is logarithmic: 1000 lies one of the two decades above 100, which gives 0.5. A
    // linear scale would give about 0.09.
    std::unique_ptr<ZpValue> frequency = create("frequency", {{"min", "100"}, {"max", "10000"}});
    auto* f = static_cast<ZpValueFrequency*>(frequency.get());
    f->SetNumber(1000);
    EXPECT_NEAR(f->Get01(), 0.5, 1e-12);
    // A value that is not a finite number is replaced by the default from the same item.
    std::unique_ptr<ZpValue> bad = create("double", {{"value", "nan"}, {"default", "7"}});
    EXPECT_EQ(static_cast<ZpValueDouble*>(bad.get())->GetNumber(), 7.0);
}

TEST(ZpValueCreators, UnknownAndMissingTypes)
{
    try
    {
        create("decibel");
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Unknown value type (decibel).");
    }
    // The plain lookup reports an unknown name with null, while CreateValue turns the same case
    // into an exception.
    EXPECT_EQ(ZpValueCreators::FindCreator("decibel"), nullptr);
    EXPECT_NE(ZpValueCreators::FindCreator("TimeMS"), nullptr);
    ZpXmlItem untyped;
    try
    {
        ZpValueCreators::CreateValue(untyped);
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not find required attribute (type).");
    }
}

} // namespace
