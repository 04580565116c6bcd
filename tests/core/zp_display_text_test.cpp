#include "core/zp_display_text.h"

#include "core/zp_exception.h"
#include "core/zp_pattern_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Parse = std::function<bool(const ZpString&, double*)>;

std::string utf8(const ZpString& text)
{
    return text.ToUTF8String();
}

TEST(ZpDisplayText, FormatterTable)
{
    struct Case
    {
        std::function<ZpString(double)> mFormat;
        double mInput;
        const char* mText;
    };
    const auto volume = [](double v) { return ZpFormatVolume(v); };
    const auto frequency = [](double v) { return ZpFormatFrequency(v); };
    const auto pan = [](double v) { return ZpFormatPan(v); };
    const auto time = [](double v) { return ZpFormatTimeMs(v); };
    const auto degrees = [](double v) { return ZpFormatDegrees(v); };
    const auto percents = [](double v) { return ZpFormatPercents(v); };
    const auto shape = [](double v) { return ZpFormatSignalGeneratorShape(v); };
    const Case cases[] = {
        {volume, 1.0, "0.00 dB"},
        {volume, 0.5, "-6.02 dB"},
        {volume, 0.001, "-60.0 dB"},
        {volume, 2.0, "6.02 dB"},
        {volume, 0.0, "silence"},
        {[](double v) { return ZpFormatVolumeNumber(v); }, 0.5, "-6.02"},
        {[](double v) { return ZpFormatVolumeNumber(v); }, 0.0, "silence"},
        {frequency, 0.0, "0 Hz"},
        {frequency, 0.5, "0.5000 Hz"},
        {frequency, 5.0, "5.00 Hz"},
        {frequency, 50.0, "50.0 Hz"},
        {frequency, 1000.0, "1000 Hz"},
        {frequency, 440.5, "441 Hz"},
        {frequency, -440.5, "-440 Hz"},
        {frequency, 9999.6, "10000 Hz"},
        {frequency, 10000.0, "10.0 kHz"},
        {frequency, 20000.0, "20.0 kHz"},
        {[](double v) { return ZpFormatFrequencyLog(v); }, 3.0, "1000 Hz"},
        {pan, 0.0, "center"},
        {pan, -0.5, "50% left"},
        {pan, 0.004, "0% right"},
        {pan, 1.0, "100% right"},
        {time, 0.0, "0 ms"},
        {time, 0.00005, "0.050 ms"},
        {time, 0.0005, "0.50 ms"},
        {time, 0.005, "5.0 ms"},
        {time, 0.25, "250 ms"},
        {time, 1.0, "1000 ms"},
        {degrees, 0.25, "90\u00B0 (25.0%)"},
        {degrees, 0.0, "0\u00B0 (0%)"},
        {percents, 0.009, "0.90%"},
        {percents, 0.01, "1.0%"},
        {percents, 0.25, "25.0%"},
        {shape, 2.0, "Sine power 8"},
        {shape, 2.995, "Sine power 4"},
        {shape, 2.25, "75% Sine power 8, 25% Sine power 4"},
        {shape, 20.0, "Mess"},
        {shape, -3.0, "Exponencial"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.mFormat(c.mInput)), c.mText) << c.mInput;
    EXPECT_EQ(utf8(ZpFormatTimeHMS(3725)), "1:02:05");
    EXPECT_EQ(utf8(ZpFormatTimeHMS(0)), "0:00:00");
}

// Every text a formatter writes reads back to the number, to the precision shown.
TEST(ZpDisplayText, EveryDisplayTextReadsBack)
{
    using Format = std::function<ZpString(double)>;
    struct Family
    {
        const char* mName;
        Format mFormat;
        Parse mParse;
        std::vector<double> mInputs;
        double mTolerance;
        bool mRelative;
    };
    const Family families[] = {
        {"volume", ZpFormatVolume, ZpParseVolumeText, {1.0, 0.5, 0.001, 3.0, 1e-6, 0.0}, 0.006, true},
        {"frequency",
         ZpFormatFrequency,
         ZpParseFrequencyText,
         {0.0, 0.5, 5.0, 50.0, 1000.0, 1234.4, 10000.0, 15000.0, 20000.0},
         0.001,
         true},
        {"pan", ZpFormatPan, ZpParsePanText, {0.0, -0.5, -0.3, 0.3, 1.0, -1.0}, 0.01, false},
        {"time", ZpFormatTimeMs, ZpParseTimeMsText, {0.0, 0.00005, 0.0005, 0.005, 0.25, 1.0}, 1e-6, false},
        {"degrees", ZpFormatDegrees, ZpParseDegreesText, {0.0, 0.25, 0.5, 1.0}, 1e-12, false},
        {"percents", ZpFormatPercents, ZpParsePercentsText, {0.0, 0.009, 0.25, 1.0}, 1e-6, false},
        {"shape",
         ZpFormatSignalGeneratorShape,
         ZpParseSignalGeneratorShapeText,
         {0.0, 2.0, 2.25, 7.5, 14.5, 15.0},
         1e-12,
         false},
    };
    for (const Family& f : families)
    {
        for (double x : f.mInputs)
        {
            const ZpString text = f.mFormat(x);
            double v = -12345.0;
            ASSERT_TRUE(f.mParse(text, &v)) << f.mName << ": " << utf8(text);
            EXPECT_NEAR(v, x, f.mRelative ? f.mTolerance * std::abs(x) : f.mTolerance) << f.mName << ": " << utf8(text);
        }
        // No number: refused, the result untouched.
        for (const char* word : {"", "abc", "  ", "-", ".", "left"})
        {
            double v = 42.0;
            EXPECT_FALSE(f.mParse(ZpString(word), &v)) << f.mName << ": " << word;
            EXPECT_EQ(v, 42.0);
        }
    }
}

TEST(ZpDisplayText, ReadersOfTypedTexts)
{
    struct Case
    {
        Parse mParse;
        const char* mText;
        double mValue;
    };
    const Case cases[] = {
        {ZpParseVolumeText, "silence", 0.0},
        {ZpParseVolumeText, "Silence", 0.0},
        {ZpParseVolumeText, "-inf", 0.0},
        {ZpParseVolumeText, "-inf dB", 0.0},
        {ZpParseVolumeText, "0 dB", 1.0},
        {ZpParseVolumeText, "-6", 0.50118723362727224},
        {ZpParseVolumeText, " +20dB", 10.0},
        {ZpParsePanText, "30% left", -0.3},
        {ZpParsePanText, "30 % LEFT", -0.3},
        {ZpParsePanText, "30% right", 0.3},
        {ZpParsePanText, "-30", -0.3},
        {ZpParsePanText, "30", 0.3},
        {ZpParsePanText, "center", 0.0},
        {ZpParseFrequencyText, "1.5 kHz", 1500.0},
        {ZpParseFrequencyText, "10.0 kHz", 10000.0},
        {ZpParseFrequencyText, "1.5k", 1500.0},
        {ZpParseFrequencyText, "440 Hz", 440.0},
        {ZpParseFrequencyText, "1e3", 1000.0},
        {ZpParseTimeMsText, "250 ms", 0.25},
        {ZpParsePercentsText, "12.5%", 0.125},
        {ZpParseSignalGeneratorShapeText, "sine", 5.0},
        {ZpParseSignalGeneratorShapeText, "3.5", 3.5},
    };
    for (const Case& c : cases)
    {
        double v = -1.0;
        ASSERT_TRUE(c.mParse(ZpString(c.mText), &v)) << c.mText;
        EXPECT_NEAR(v, c.mValue, 1e-12) << c.mText;
    }
    double v = 7.0;
    // A second shape that does not follow the first one is no shape text.
    EXPECT_FALSE(ZpParseSignalGeneratorShapeText("75% Sine, 25% Noise", &v));
    EXPECT_EQ(v, 7.0);
}

TEST(ZpDisplayText, NumberPairs)
{
    struct IntCase
    {
        const char* mText;
        int32_t mFirst;
        int32_t mSecond;
    };
    for (const IntCase& c : {IntCase{"3,4", 3, 4}, IntCase{"640;480", 640, 480}, IntCase{"-5,x", -5, 0},
                             IntCase{"7", 7, 0}, IntCase{"", 0, 0}, IntCase{"1;2,3", 1, 3}})
    {
        int32_t a = -1;
        int32_t b = -1;
        ZpParseIntPair(c.mText, &a, &b);
        EXPECT_EQ(a, c.mFirst) << c.mText;
        EXPECT_EQ(b, c.mSecond) << c.mText;
    }
    double x = -1.0;
    double y = -1.0;
    ZpParseDoublePair("0.25,1.5", &x, &y);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 1.5);
    ZpParseDoublePair("2.5;-3", &x, &y);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, -3.0);
}

TEST(ZpPatternScanner, FieldsOfAPattern)
{
    struct Case
    {
        const char* mPattern;
        const char* mText;
        int32_t mCount;
        const char* mFirst;
    };
    const Case cases[] = {
        {"{0;.2} dB", "3.5 dB", 1, "3.5"},   {"{0;.2} dB", "3.5", 1, "3.5"},
        {"{0;.2} dB", "3.5   dB", 1, "3.5"}, {"{0}% left", "30% left", 1, "30"},
        {"{0},{1}", "a,b", 2, "a"},          {"{0},{1}", "a;b", 1, "a;b"},
        {"{{{0}}}", "{7}", 1, "7"},          {"x{0}", "y5", 0, ""},
        {"{1} of {0}", "3 of 4", 2, "4"},    {"{0}", "", 1, ""},
    };
    for (const Case& c : cases)
    {
        ZpPatternScanner s(c.mPattern, c.mText);
        EXPECT_EQ(s.GetFieldCount(), c.mCount) << c.mPattern << " / " << c.mText;
        EXPECT_EQ(utf8(s.GetField(0)), c.mFirst) << c.mPattern << " / " << c.mText;
    }
    ZpPatternScanner hex("{0x}", "1F");
    EXPECT_EQ(hex.ReadInt32(), 31);
    EXPECT_EQ(hex.GetFieldCount(), 1);
    ZpPatternScanner word("{0}", "word");
    word.ReadInt32();
    EXPECT_EQ(word.GetFieldCount(), 0) << "a field without digits fails the count";
    ZpPatternScanner wide("{0}", "word");
    EXPECT_EQ(wide.ReadInt64(), 0);
    EXPECT_EQ(wide.GetFieldCount(), 1);
    EXPECT_THROW(ZpPatternScanner("{0", "1"), ZpException);
}

} // namespace
