/*
 * Turns gains, frequencies, pan positions, angles, fractions, times and shape positions into short
 * texts and reads such texts back into numbers. The formatters choose the decimals or the unit
 * from the size of the value. The readers mostly take the leading number with ZpReadLeadingNumber
 * and scale it, looking at words or units where these change the value. A reader that returns
 * false has not written its result, because the result is stored after the last check. Nothing is
 * kept between calls.
 */
#include "core/zp_display_text.h"

#include "core/zp_formatter.h"
#include "core/zp_identifier_table.h"
#include "core/zp_pattern_scanner.h"

#include <cmath>

namespace {

// floor(v) + 1 when the remainder reaches one half, else floor(v), negative numbers included.
double nearestInteger(double v)
{
    const double f = std::floor(v);
    // Halves go up on both sides of zero: 2.5 gives 3, and -2.5 gives -2 because its floor is -3
    // and the remainder 0.5.
    return v - f >= 0.5 ? f + 1.0 : f;
}

int64_t nearestInt64(double v)
{
    const double r = nearestInteger(v);
    // Casting a double outside the range of int64_t is undefined, so results are saturated
    // slightly before 2^63. The negated test also catches NaN, which fails both comparisons and
    // ends as 0.
    if (!(r > -9.2e18 && r < 9.2e18))
        return r > 0 ? INT64_MAX : (r < 0 ? INT64_MIN : 0);
    return static_cast<int64_t>(r);
}

ZpString volumeText(double gain, const char* small, const char* large)
{
    // The logarithm of 0 is minus infinity, so a gain this close to 0 is written as a word.
    if (std::abs(gain) < 1e-50)
        return ZpString("silence");
    const double db = 20.0 * std::log10(gain);
    // The format is chosen before rounding: a gain of 0.5 is about -6.02 dB and takes small, 0.001
    // is -60 dB and takes large.
    return ZpFormat(std::abs(db) < 10.0 ? small : large, db);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int32_t skipBlanks(const ZpString& text, int32_t i)
{
    // Codes 9 to 13 are the tab, the line breaks and the vertical and form feeds.
    while (i < text.GetLength() && (text.GetChar(i) == u' ' || (text.GetChar(i) >= 9 && text.GetChar(i) <= 13)))
        ++i;
    return i;
}

// Whether text continues at i with word (ignoring case).
bool hasWordAt(const ZpString& text, int32_t i, const char* word)
{
    const ZpString w(word);
    // The length test comes first and keeps the comparison inside the text. Only a prefix is
    // compared, so "leftmost" also counts as "left".
    return i + w.GetLength() <= text.GetLength() && text.CompareNoCase(i, w, 0, w.GetLength()) == 0;
}

} // namespace

ZpString ZpFormatVolume(double gain)
{
    return volumeText(gain, "{0;.2} dB", "{0;.1} dB");
}

ZpString ZpFormatVolumeNumber(double gain)
{
    return volumeText(gain, "{0;.2}", "{0;.1}");
}

ZpString ZpFormatFrequency(double hertz)
{
    const double a = std::abs(hertz);
    if (a < 0.00001)
        return ZpString("0 Hz");
    if (a < 1.0)
        return ZpFormat("{0;.4} Hz", hertz);
    if (a < 10.0)
        return ZpFormat("{0;.2} Hz", hertz);
    if (a < 100.0)
        return ZpFormat("{0;.1} Hz", hertz);
    // The band is chosen before rounding, so 9999.6 still lands here and reads "10000 Hz".
    if (a < 10000.0)
        return ZpFormat("{0} Hz", nearestInt64(hertz));
    return ZpFormat("{0;.1} kHz", hertz * 0.001);
}

ZpString ZpFormatFrequencyLog(double logHertz)
{
    return ZpFormatFrequency(std::pow(10.0, logHertz));
}

ZpString ZpFormatPan(double position)
{
    if (std::abs(position) < 1e-50)
        return ZpString("center");
    if (position < 0.0)
        return ZpFormat("{0}% left", static_cast<int64_t>(std::trunc(std::fmax(-position * 100.0, -1e18))));
    // fmin bounds the product before the cast to int64_t, and it returns the other operand for
    // NaN. The percent is cut, not rounded: 0.999 gives 99.
    return ZpFormat("{0}% right", static_cast<int64_t>(std::trunc(std::fmin(position * 100.0, 1e18))));
}

ZpString ZpFormatDegrees(double turns)
{
    const ZpString degree = ZpString::FromChar(u'\u00B0');
    if (std::abs(turns) < 1e-50)
        return ZpFormat("0{0} (0%)", degree);
    // The angle is rounded to whole degrees while the percent keeps a decimal, so 0.001 turns
    // shows 0 degrees beside 0.1%.
    return ZpFormat("{0}{1} ({2.1}%)", nearestInt64(turns * 360.0), degree, turns * 100.0);
}

ZpString ZpFormatPercents(double fraction)
{
    return ZpFormat(std::abs(fraction) < 0.01 ? "{0.2}%" : "{0.1}%", 100.0 * fraction);
}

ZpString ZpFormatTimeMs(double seconds)
{
    const double a = std::abs(seconds);
    if (a < 1e-50)
        return ZpString("0 ms");
    const double m = 1000.0 * seconds;
    ZpString text;
    // The limits are in seconds but the text is in milliseconds: 0.00005 s is 0.05 ms and gets
    // three decimals. Each tenfold step up drops one decimal, until whole milliseconds remain from
    // 10 ms on.
    if (a < 0.0001)
        text = ZpString::FromDouble(m, 3);
    else if (a < 0.001)
        text = ZpString::FromDouble(m, 2);
    else if (a < 0.01)
        text = ZpString::FromDouble(m, 1);
    else
        text = ZpString::FromInteger(nearestInt64(m));
    text.AppendText(" ms");
    return text;
}

ZpString ZpFormatTimeHMS(int64_t seconds)
{
    // Hours are not wrapped into days: 360000 seconds give "100:00:00".
    return ZpFormat("{0}:{1;02}:{2;02}", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

ZpString ZpSignalGeneratorShapeName(int32_t index)
{
    return ZpGetIdentifier(ZpIdentifierSet::SignalShapeType, index);
}

ZpString ZpFormatSignalGeneratorShape(double position)
{
    int32_t index = 0;
    double fraction = 0.0;
    // The last position is expressed as shape 14 with a full share of the next one, so index + 1
    // stays within the sixteen shapes.
    if (position >= 15.0)
    {
        index = 14;
        fraction = 1.0;
    }
    else if (position > 0.0) // negative numbers and NaN are taken as 0
    {
        index = static_cast<int32_t>(position);
        fraction = position - index;
    }
    const int64_t p = nearestInt64(fraction * 100.0);
    // The share is tested after rounding, so no text shows 0% or 100%: 3.004 gives the name of
    // shape 3 alone and 3.996 that of shape 4.
    if (p == 0)
        return ZpSignalGeneratorShapeName(index);
    if (p == 100)
        return ZpSignalGeneratorShapeName(index + 1);
    return ZpFormat("{0}% {1}, {2}% {3}", 100 - p, ZpSignalGeneratorShapeName(index), p,
                    ZpSignalGeneratorShapeName(index + 1));
}

// Finds the end of the number by hand and converts just that stretch, so units or words may follow
// it directly.
bool ZpReadLeadingNumber(const ZpString& text, double* value, int32_t* end)
{
    const int32_t n = text.GetLength();
    const int32_t start = skipBlanks(text, 0);
    int32_t i = start;
    if (i < n && (text.GetChar(i) == u'-' || text.GetChar(i) == u'+'))
        ++i;
    int32_t digits = 0;
    while (i < n && isDigit(text.GetChar(i)))
        ++i, ++digits;
    if (i < n && text.GetChar(i) == u'.')
    {
        ++i;
        while (i < n && isDigit(text.GetChar(i)))
            ++i, ++digits;
    }
    // Digits are counted on both sides of the point, so ".5" and "5." are numbers, while a lone
    // sign or point is refused.
    if (digits == 0)
        return false;
    // The exponent is scanned with a trial position and taken only when a digit follows: "1e+2" is
    // 100, but "3em" gives 3 with the end left at the "e".
    if (i < n && (text.GetChar(i) == u'e' || text.GetChar(i) == u'E'))
    {
        int32_t j = i + 1;
        if (j < n && (text.GetChar(j) == u'-' || text.GetChar(j) == u'+'))
            ++j;
        if (j < n && isDigit(text.GetChar(j)))
        {
            while (j < n && isDigit(text.GetChar(j)))
                ++j;
            i = j;
        }
    }
    *value = text.Mid(start, i - start).ToDouble();
    if (end != nullptr)
        *end = i;
    return true;
}

bool ZpParseVolumeText(const ZpString& text, double* gain)
{
    // The words are tried before the number, because "-inf" has a sign but no digit and would be
    // refused.
    const int32_t i = skipBlanks(text, 0);
    // The texts the formatter writes for a gain of 0, and the usual "minus infinity" of hosts.
    if (hasWordAt(text, i, "silence") || hasWordAt(text, i, "-inf"))
    {
        *gain = 0.0;
        return true;
    }
    double db = 0.0;
    if (!ZpReadLeadingNumber(text, &db))
        return false;
    // The factor 0.05 is 1/20: -20 dB gives 10^-1, a gain of 0.1.
    const double g = std::pow(10.0, 0.05 * db);
    // A figure such as 7000 dB overflows pow to infinity and is refused.
    if (!std::isfinite(g))
        return false;
    *gain = g;
    return true;
}

bool ZpParseFrequencyText(const ZpString& text, double* hertz)
{
    double f = 0.0;
    int32_t end = 0;
    if (!ZpReadLeadingNumber(text, &f, &end))
        return false;
    end = skipBlanks(text, end);
    // Just the first letter of the unit counts, so "2 kHz" and "2k" both give 2000.
    if (end < text.GetLength() && (text.GetChar(end) == u'k' || text.GetChar(end) == u'K'))
        f *= 1000.0;
    *hertz = f;
    return true;
}

bool ZpParsePanText(const ZpString& text, double* position)
{
    int32_t i = skipBlanks(text, 0);
    if (hasWordAt(text, i, "center"))
    {
        *position = 0.0;
        return true;
    }
    double percent = 0.0;
    if (!ZpReadLeadingNumber(text, &percent, &i))
        return false;
    i = skipBlanks(text, i);
    if (i < text.GetLength() && text.GetChar(i) == u'%')
        i = skipBlanks(text, i + 1);
    // A side word overrides the sign of the number: "-30% right" gives 0.3. Without a word the
    // number keeps its own sign.
    if (hasWordAt(text, i, "left"))
        percent = -std::abs(percent);
    else if (hasWordAt(text, i, "right"))
        percent = std::abs(percent);
    *position = percent * 0.01;
    return true;
}

bool ZpParsePercentsText(const ZpString& text, double* fraction)
{
    double v = 0.0;
    if (!ZpReadLeadingNumber(text, &v))
        return false;
    *fraction = v * 0.01;
    return true;
}

bool ZpParseTimeMsText(const ZpString& text, double* seconds)
{
    double v = 0.0;
    if (!ZpReadLeadingNumber(text, &v))
        return false;
    *seconds = v * 0.001;
    return true;
}

// Uses the leading degrees alone; a percent in brackets after them is not read.
bool ZpParseDegreesText(const ZpString& text, double* turns)
{
    double v = 0.0;
    if (!ZpReadLeadingNumber(text, &v))
        return false;
    *turns = v / 360.0;
    return true;
}

bool ZpParseSignalGeneratorShapeText(const ZpString& text, double* position)
{
    ZpString t = text;
    t.Trim();
    const ZpIdentifierTableBase& names = ZpGetIdentifierTable(ZpIdentifierSet::SignalShapeType);
    // Empty text skips the lookup and then fails as a number, so it is refused.
    const int32_t whole = t.IsEmpty() ? -1 : names.Find(t);
    if (whole >= 0)
    {
        *position = whole;
        return true;
    }
    // "{0}% {1}, {2}% {3}": the share of the first shape, its name, the share of the next one, its name.
    double first = 0.0;
    int32_t i = 0;
    if (!ZpReadLeadingNumber(t, &first, &i))
        return false;
    const int32_t comma = t.Find(u',', i);
    if (i < t.GetLength() && t.GetChar(i) == u'%' && comma > i)
    {
        ZpString name = t.Mid(i + 1, comma - i - 1);
        const int32_t index = names.Find(name.Trim());
        ZpString rest = t.Mid(comma + 1);
        double second = 0.0;
        int32_t j = 0;
        if (index >= 0 && ZpReadLeadingNumber(rest, &second, &j) && j < rest.GetLength() && rest.GetChar(j) == u'%')
        {
            ZpString nextName = rest.Mid(j + 1);
            // The two names must be neighbours in the table, as the formatter writes them. The
            // position comes from the second share alone: index 3 with 25% of the next shape gives
            // 3.25.
            if (names.Find(nextName.Trim()) == index + 1)
            {
                *position = index + second * 0.01;
                return true;
            }
        }
        // A text with a percent sign and a comma that does not fit is refused here; going on would
        // take "75% X, 25% Y" as position 75.
        return false;
    }
    *position = first;
    return true;
}

// Reads with the comma first. Unless that yields two fields, both results are overwritten by a
// second reading with the semicolon.
void ZpParseIntPair(const ZpString& text, int32_t* first, int32_t* second)
{
    ZpPatternScanner comma("{0},{1}", text);
    *first = comma.ReadInt32();
    *second = comma.ReadInt32();
    if (comma.GetFieldCount() == 2)
        return;
    ZpPatternScanner semicolon("{0};{1}", text);
    *first = semicolon.ReadInt32();
    *second = semicolon.ReadInt32();
}

// Counts the fields before reading, so unlike in the integer version the results are written once.
void ZpParseDoublePair(const ZpString& text, double* first, double* second)
{
    ZpPatternScanner comma("{0},{1}", text);
    if (comma.GetFieldCount() == 2)
    {
        *first = comma.ReadReal();
        *second = comma.ReadReal();
        return;
    }
    ZpPatternScanner semicolon("{0};{1}", text);
    *first = semicolon.ReadReal();
    *second = semicolon.ReadReal();
}
