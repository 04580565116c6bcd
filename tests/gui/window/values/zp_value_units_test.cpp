/*
 * Checks how the value classes turn an internal number into text, read typed text back, snap to a
 * grid, and map their range to 0..1. families() supplies one factory per class with sample
 * numbers. The round-trip test runs through the whole table, and the display test looks its rows
 * up there by name. The later tests build their own objects for typed input, grids, the
 * logarithmic scale, pan and pitch steps, and the signal shapes. Each test creates its objects
 * afresh, so no number is carried from one test to the next.
 */
#include "gui/window/values/zp_value_units.h"

#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using R = ZpValueRef<double>;

// Converts to a narrow string so that gtest can compare with plain literals and print both sides
// when they differ.
std::string utf8(const ZpString& text)
{
    return text.ToUTF8String();
}

// Returns a copy of the text, so it can be called directly on the temporary content that
// GetDisplayContentFrom01 hands back.
std::string shown(const ZpContent& content)
{
    return utf8(content->mText);
}

// One value class under test. mNumbers needs at least two entries, because mNumbers[1] is the
// start number of the refusal and the Store/Load checks.
struct Family
{
    const char* mName;
    // Returns a new object that the caller owns; both tests using it put the result into a
    // unique_ptr at once.
    std::function<ZpValueDouble*()> mMake;
    std::vector<double> mNumbers; // each shown and read back
    // For frequency at 12000 with 1e-4 this allows a deviation of 1.2, while at volume 0.5 the
    // factor stays 1 and 0.006 is the absolute limit.
    double mTolerance;            // relative to max(1, |number|)
};

// The numbers are in the internal unit of each class, which is not always the unit shown:
// frequencylog holds log10 of the hertz, so 2.0 is 100 Hz. Tolerances are wide where the text
// rounds. Volume 0.5 is shown as "-6.02 dB", which reads back as about 0.50003, not as 0.5.
std::vector<Family> families()
{
    return {
        {"percents", [] { return new ZpValuePercents(R::Own(0), 0, 1); }, {0.0, 0.005, 0.25, 1.0}, 1e-4},
        {"stepdouble", [] { return new ZpValueStepDouble(); }, {0.0, 12.34, 100.0}, 1e-12},
        {"steppercents", [] { return new ZpValueStepPercents(R::Own(0), 0.05, 0.0, 1.0); }, {0.0, 0.35, 1.0}, 1e-12},
        {"shape",
         [] { return new ZpValueSignalGeneratorShape(R::Own(0), 0, 15); },
         {0.0, 2.25, 5.0, 14.99, 15.0},
         1e-12},
        {"degrees", [] { return new ZpValueDegreesFrom01(R::Own(0), 0, 1); }, {0.0, 0.25, 0.5, 1.0}, 1e-12},
        {"frequency",
         [] { return new ZpValueFrequency(R::Own(1000), 20, 20000); },
         {20.0, 440.0, 1000.0, 12000.0, 20000.0},
         1e-4},
        {"frequencylinear",
         [] { return new ZpValueFrequencyLinear(R::Own(1000), 20, 20000); },
         {20.0, 440.0, 10000.0, 15000.0},
         1e-4},
        {"frequencylog",
         [] { return new ZpValueFrequencyLog(R::Own(2), std::log10(20.0), std::log10(20000.0)); },
         {std::log10(20.0), 2.0, 3.0, 4.0, std::log10(20000.0)},
         1e-4},
        {"volume", [] { return new ZpValueVolume(R::Own(1), 0, 1); }, {0.0, 0.001, 0.5, 1.0}, 0.006},
        {"panorama", [] { return new ZpValuePan(R::Own(0), -1, 1); }, {-1.0, -0.3, 0.0, 0.5, 1.0}, 1e-12},
        {"pitch", [] { return new ZpValuePitch(R::Own(1), 0.25, 4); }, {0.25, 1.0, 1.5, 4.0}, 1e-12},
        {"timems", [] { return new ZpValueTimeMS(R::Own(1), 0, 1); }, {0.0, 0.00005, 0.0005, 0.005, 0.25, 1.0}, 1e-6},
        {"gain", [] { return new ZpValueGain(R::Own(0), -20, 20); }, {-20.0, -6.0, 0.0, 3.5, 20.0}, 1e-12},
    };
}

TEST(ZpValueUnits, EveryDisplayTextReadsBack)
{
    for (const Family& f : families())
    {
        std::unique_ptr<ZpValueDouble> v(f.mMake());
        // The same object runs through the numbers in turn, so each pass starts from where the
        // previous one ended.
        for (double n : f.mNumbers)
        {
            v->SetNumber(n);
            const ZpString text = v->GetDisplayText();
            // Moves the number away from n first. Without this a SetDisplayText that did nothing
            // would still pass the check below.
            v->SetDefault();
            v->AddSteps(3);
            v->SetDisplayText(text);
            EXPECT_NEAR(v->GetNumber(), n, f.mTolerance * std::fmax(1.0, std::abs(n))) << f.mName << ": " << utf8(text);
            // What the 0..1 view shows reads back to the same place.
            const double x = v->Get01();
            const ZpString at = v->GetDisplayContentFrom01(x)->mText;
            // Again steps away from n, so that the text taken from the 0..1 position has to bring
            // the number back by itself.
            v->AddSteps(-2);
            v->SetDisplayText(at);
            EXPECT_NEAR(v->GetNumber(), n, f.mTolerance * std::fmax(1.0, std::abs(n))) << f.mName << ": " << utf8(at);
        }
        // A text without a number is refused and the value stays.
        for (const char* word : {"", "abc", "left", "dB"})
        {
            // Starts from the second sample, so that a refused text which reset the number to
            // something else would show up in the second check.
            v->SetNumber(f.mNumbers[1]);
            EXPECT_FALSE(v->SetDisplayText(word)) << f.mName << ": " << word;
            EXPECT_DOUBLE_EQ(v->GetNumber(), f.mNumbers[1]) << f.mName << ": " << word;
        }
        // Store and Load keep the internal unit to twelve decimals.
        v->SetNumber(f.mNumbers[1]);
        // The expected attribute is the internal number itself, not the display text: a volume is
        // stored as its factor and not in dB.
        ZpXmlItem item;
        v->Store(item);
        EXPECT_EQ(utf8(item.GetAttribute("value", "")), utf8(ZpString::FromDouble(f.mNumbers[1], 12))) << f.mName;
        v->AddSteps(5);
        v->Load(item);
        // 5e-13 is half a unit of the twelfth decimal, the largest error that rounding to twelve
        // decimals can add. It grows with numbers above 1.
        EXPECT_NEAR(v->GetNumber(), f.mNumbers[1], 5e-13 * std::fmax(1.0, std::abs(f.mNumbers[1]))) << f.mName;
    }
}

TEST(ZpValueUnits, DisplayTextTable)
{
    // mFamily has to spell a family's mName exactly, since the loop below picks the factory by
    // that name and a row that matches none creates no object.
    struct Case
    {
        const char* mFamily;
        double mNumber;
        const char* mText;
    };
    // The rows pin down units and decimals. 0.25 gives one decimal but 0.009 gives two ("0.90%").
    // 1000 stays in Hz while 12000 turns to kHz. Degrees 0.25 is a quarter of 360. Shape 2.25 lies
    // a quarter of the way from position 2 to position 3, hence 75% of the first name and 25% of
    // the second.
    const Case cases[] = {
        {"percents", 0.25, "25.0%"},
        {"percents", 0.009, "0.90%"},
        {"steppercents", 0.35, "35.0%"},
        {"shape", 2.25, "75% Sine power 8, 25% Sine power 4"},
        {"shape", 15.0, "Mess"},
        {"degrees", 0.25, "90\u00B0 (25.0%)"},
        {"frequency", 1000.0, "1000 Hz"},
        {"frequency", 12000.0, "12.0 kHz"},
        {"frequencylinear", 15000.0, "15.0 kHz"},
        {"frequencylog", 2.0, "100 Hz"},
        {"volume", 0.0, "silence"},
        {"volume", 0.5, "-6.02 dB"},
        {"volume", 1.0, "0.00 dB"},
        {"panorama", -0.5, "50% left"},
        {"panorama", 0.0, "center"},
        {"pitch", 1.0, "+1.00"},
        {"timems", 0.25, "250 ms"},
        {"gain", 3.5, "+3.50 dB"},
        {"gain", -6.0, "-6.00 dB"},
        {"stepdouble", 12.34, "12.3400"},
    };
    const std::vector<Family> all = families();
    for (const Case& c : cases)
    {
        for (const Family& f : all)
        {
            if (std::string(f.mName) != c.mFamily)
                continue;
            std::unique_ptr<ZpValueDouble> v(f.mMake());
            v->SetNumber(c.mNumber);
            EXPECT_EQ(utf8(v->GetDisplayText()), c.mText) << c.mFamily;
        }
    }
}

TEST(ZpValueUnits, TypedTexts)
{
    // mRead says whether the text is understood. For a text that is not, mNumber repeats the start
    // number of the factory.
    struct Case
    {
        std::function<ZpValueDouble*()> mMake;
        const char* mText;
        bool mRead;
        double mNumber; // afterwards, from the start number
    };
    // The start numbers (0.5, 0.1, 1000 and 2) differ from the results of the accepted texts, so
    // an accepted text always has to change the number.
    const auto volume = [] { return new ZpValueVolume(R::Own(0.5), 0, 1); };
    const auto pan = [] { return new ZpValuePan(R::Own(0.1), -1, 1); };
    const auto frequency = [] { return new ZpValueFrequency(R::Own(1000), 20, 20000); };
    const auto linear = [] { return new ZpValueFrequencyLinear(R::Own(1000), 20, 20000); };
    const auto log = [] { return new ZpValueFrequencyLog(R::Own(2), std::log10(20.0), std::log10(20000.0)); };
    // A bare number is taken in the display unit: "-6" is dB and gives 10^(-6/20) = 0.501, "-30"
    // is percent to the left, "1.5" is hertz and is raised to the minimum of 20. "+6 dB" would be
    // a factor of about 2 and is cut to 1. For the log class "1 kHz" becomes log10(1000) = 3,
    // while zero and negative hertz have no logarithm and are refused.
    const Case cases[] = {
        {volume, "silence", true, 0.0},
        {volume, "-inf", true, 0.0},
        {volume, "-inf dB", true, 0.0},
        {volume, "0 dB", true, 1.0},
        {volume, "-6", true, 0.50118723362727224},
        {volume, "+6 dB", true, 1.0},
        {volume, "loud", false, 0.5},
        {pan, "30% left", true, -0.3},
        {pan, "30% right", true, 0.3},
        {pan, "-30", true, -0.3},
        {pan, "center", true, 0.0},
        {pan, "left", false, 0.1},
        {frequency, "1.5 kHz", true, 1500.0},
        {frequency, "10.0 kHz", true, 10000.0},
        {frequency, "1.5", true, 20.0},
        {frequency, "99 kHz", true, 20000.0},
        {linear, "10.0 kHz", true, 10000.0},
        {log, "1 kHz", true, 3.0},
        {log, "0", false, 2.0},
        {log, "-100 Hz", false, 2.0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ZpValueDouble> v(c.mMake());
        const double before = v->GetNumber();
        const bool changed = v->SetDisplayText(c.mText);
        EXPECT_NEAR(v->GetNumber(), c.mNumber, 1e-12) << c.mText;
        // The return value reports a change of the number, not merely that the text was
        // understood, so the expectation combines mRead with the distance from the start.
        EXPECT_EQ(changed, c.mRead && std::abs(c.mNumber - before) > 1e-12) << c.mText;
    }
}

TEST(ZpValueUnits, GridClamping)
{
    struct Case
    {
        double mNumber;
        double mClamped;
    };
    // The second argument is the grid. It also serves as the step here, and the page step is ten
    // times that.
    ZpValueStepDouble v(R::Own(0), 0.25, -1.0, 1.0);
    EXPECT_EQ(v.GetStep(), 0.25);
    EXPECT_EQ(v.GetPageStep(), 2.5);
    // Clamp goes to the nearest multiple of 0.25: 0.37 is 1.48 grid units and falls to 1, 0.38 is
    // 1.52 and rises to 2, and the exact half 0.125 goes up to 0.25. 5.0 ends at the maximum.
    for (const Case& c :
         {Case{0.37, 0.25}, Case{0.38, 0.5}, Case{-0.13, -0.25}, Case{0.125, 0.25}, Case{5.0, 1.0}, Case{-0.124, 0.0}})
    {
        v.SetNumber(c.mNumber);
        v.Clamp();
        EXPECT_DOUBLE_EQ(v.GetNumber(), c.mClamped) << c.mNumber;
    }
    // Built without arguments, grid and step are separate numbers: 0.01 and 0.1.
    ZpValueStepDouble d;
    EXPECT_EQ(d.GetGrid(), 0.01);
    EXPECT_DOUBLE_EQ(d.GetStep(), 0.1);
    ZpXmlItem item;
    item.SetAttribute("step", "0.5");
    item.SetAttribute("value", "3.3");
    // The attribute "step" sets the grid and not the step. 3.3 is then 6.6 units of 0.5, so Clamp
    // makes it 7 units, 3.5.
    d.LoadDefinition(item);
    EXPECT_EQ(d.GetGrid(), 0.5);
    EXPECT_DOUBLE_EQ(d.GetStep(), 0.1) << "the grid leaves the steps";
    d.Clamp();
    EXPECT_EQ(d.GetNumber(), 3.5);
    // NaN cannot be snapped, so it has to be replaced first. The default taken from the definition
    // then goes through the same snapping and ends at 3.5.
    d.SetNumber(std::nan(""));
    d.Clamp();
    EXPECT_EQ(d.GetNumber(), 3.5) << "NaN becomes the default before the grid";
}

TEST(ZpValueUnits, LogarithmicFrequencyScale)
{
    ZpValueFrequency f(R::Own(1000), 20, 20000);
    struct Case
    {
        double mHertz;
        double mX;
    };
    // The position is log(hertz / min) / log(max / min). For 200 Hz that is log10(10) /
    // log10(1000) = 1/3, and the geometric mean of the ends, about 632 Hz, sits at 0.5.
    for (const Case& c : {Case{20, 0.0}, Case{20000, 1.0}, Case{std::sqrt(20.0 * 20000.0), 0.5}, Case{200, 1.0 / 3.0}})
    {
        f.SetNumber(c.mHertz);
        EXPECT_NEAR(f.Get01(), c.mX, 1e-12) << c.mHertz;
        // Leaves the tested frequency, so that Set01 has to compute it from the position.
        f.SetNumber(1000);
        f.Set01(c.mX);
        EXPECT_NEAR(f.GetNumber(), c.mHertz, 1e-9) << c.mX;
    }
    EXPECT_EQ(shown(f.GetDisplayContentFrom01(0.0)), "20.0 Hz");
    EXPECT_EQ(shown(f.GetDisplayContentFrom01(1.0)), "20.0 kHz");
    EXPECT_TRUE(f.Set01(2.0)) << "compared before clamping";
    // A position beyond 1 ends at the maximum and does not continue the curve past it.
    EXPECT_EQ(f.GetNumber(), 20000.0);
    ZpXmlItem item;
    item.SetAttribute("min", "100");
    item.SetAttribute("max", "1000");
    f.LoadDefinition(item);
    // About 316 Hz, the middle of 100..1000. With the logarithms of the old range the position
    // would come out near 0.4.
    f.SetNumber(std::sqrt(100.0 * 1000.0));
    EXPECT_NEAR(f.Get01(), 0.5, 1e-12) << "the logarithms follow the new range";
    // A range without width would divide zero by zero; the fixed answer is 1.
    ZpValueFrequency empty(R::Own(50), 50, 50);
    EXPECT_EQ(empty.Get01(), 1.0);
    // A minimum of 0 has no logarithm, and the position is then 0.
    ZpValueFrequency fromZero(R::Own(50), 0, 1000);
    EXPECT_EQ(fromZero.Get01(), 0.0);
}

TEST(ZpValueUnits, PanInSinglePrecisionAndSteps)
{
    ZpValuePan pan(R::Own(0), -1, 1);
    // 0..1 is spread over -1..1, so the middle is the center and 0.75 is 0.5, shown as 50% to the
    // right.
    EXPECT_EQ(shown(pan.GetDisplayContentFrom01(0.5)), "center");
    EXPECT_EQ(shown(pan.GetDisplayContentFrom01(0.0)), "100% left");
    EXPECT_EQ(shown(pan.GetDisplayContentFrom01(0.75)), "50% right");
    ZpValuePitch pitch(R::Own(1), 0.25, 4);
    // This is the float 0.1 widened to double, compared exactly. Five such steps miss 1.5 by about
    // 7e-9, which is why the last check allows 1e-7.
    EXPECT_EQ(pitch.GetStep(), 0.10000000149011612);
    EXPECT_EQ(pitch.GetPageStep(), 1.0);
    pitch.AddSteps(5);
    EXPECT_NEAR(pitch.GetNumber(), 1.5, 1e-7);
}

TEST(ZpValueUnits, ShapeStartAndCallbacks)
{
    EXPECT_EQ(ZpGetDefaultSignalShapePosition(), -1.0);
    // The start position -1 lies outside 0..15. The constructor brings only the number into the
    // range and keeps -1 as the default.
    ZpValueSignalGeneratorShape shape(R::Own(ZpGetDefaultSignalShapePosition()), 0, 15);
    EXPECT_EQ(shape.GetNumber(), 0.0) << "-1 is clamped";
    EXPECT_EQ(shape.GetDefault(), -1.0) << "the default stays";
    EXPECT_EQ(shown(shape.GetDisplayContentFrom01(1.0)), "Mess");
    // A shape name is accepted without any number in it; "Triangle" stands at position 1.
    EXPECT_TRUE(shape.SetDisplayText("Triangle"));
    EXPECT_EQ(shape.GetNumber(), 1.0);

    // With the callback set, a plain ZpValueDouble gives the same text as the shape class does for
    // 2.25.
    ZpValueDouble plain(R::Own(2.25), 0, 15);
    plain.SetDisplayCallback(ZpShapeDisplayCallback);
    EXPECT_EQ(utf8(plain.GetDisplayText()), "75% Sine power 8, 25% Sine power 4");
    // The graph functions are called with the internal number and a null second argument. For the
    // logarithmic one 4.0 means 10^4 Hz, shown as "10.0 kHz".
    ZpString result;
    EXPECT_EQ(utf8(ZpGraphPercentsText(result, nullptr, 0.5)), "50.0%");
    EXPECT_EQ(utf8(ZpGraphGainText(result, nullptr, 3.5)), "+3.50 dB");
    EXPECT_EQ(utf8(ZpGraphGainText(result, nullptr, -3.5)), "-3.50 dB");
    EXPECT_EQ(utf8(ZpGraphFrequencyLogText(result, nullptr, 4.0)), "10.0 kHz");
}

} // namespace
