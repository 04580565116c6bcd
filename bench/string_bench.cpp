// ZpString comparison, hashing and number formatting beside std::u16string and std::to_chars: each
// pair runs interleaved in one process on the same data, prints the ratio of the two sides and
// checks that they computed the same result.
#include "core/zp_formatter.h"
#include "core/zp_string.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/zp_bench_pair.h"

namespace {

// Compares ZpString and ZpFormatter with their standard library counterparts in speed and in
// result. main runs three groups, for comparison, hashing and number formatting, and joins their
// outcomes into the exit code. Each group prepares equal inputs for both sides, hands two lambdas
// to RunPair and passes the timing to ReportPair with a flag that says whether the results agree.
// The timed lambdas add their results to the shared gSink.
const std::u16string kAscii = u"ParameterNameForTheLowShelfFrequencyBand";
const std::u16string kAsciiUpper = u"PARAMETERNAMEFORTHELOWSHELFFREQUENCYBAND";
// Accented letters on one side, their bases on the other: every position goes through the folding.
const std::u16string kAccented = u"\u00C9l\u00E9gant\u00E0\u00E9t\u00E9\u00C7a\u00F1\u00F6\u00FC\u00E8\u00EA\u00E2";
const std::u16string kBases = u"Elegantaete\u0043anoueea";

// Calls in one round; a single call is too short to be timed alone.
constexpr int kRepeat = 200000;
constexpr int kRounds = 15;

// Keeps results alive, so that no side is optimised away.
volatile int64_t gSink = 0;

// A compare function promises only the sign of its result, not its size. Results of -32 and -1
// both become -1 here and count as agreement.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The text "{value;.2} dB" through to_chars, as the formatter's pattern renders it.
std::u16string toCharsText(double value, const char* suffix)
{
    // Room for the values used here, such as 12345.68. With the point and two decimals, at most 61
    // characters remain for the sign and the whole digits.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the text ends at r.ptr. Widening char by char is
    // enough because the output is ASCII.
    std::u16string text(buffer, r.ptr);
    for (const char* p = suffix; *p != 0; ++p)
        text += char16_t(*p);
    return text;
}

bool comparisons()
{
    using namespace ZpBench;
    bool ok = true;
    // Equal texts are the longest case: all 40 characters have to be looked at before the answer
    // is known. Two string objects are used so that neither is compared with itself.
    const std::u16string stdA = kAscii;
    const std::u16string stdB = kAscii;
    const ZpString a = ZpString::FromU16(kAscii);
    const ZpString b = ZpString::FromU16(kAscii);
    ok &= ReportPair("ZpString::Compare", "std::u16string::compare",
                     RunPair([&] { gSink = gSink + a.Compare(b); }, [&] { gSink = gSink + stdA.compare(stdB); },
                             kRounds, kRepeat),
                     PerOperation(1), sign(a.Compare(b)) == sign(stdA.compare(stdB)));

    const ZpString upper = ZpString::FromU16(kAsciiUpper);
    // The standard string has no comparison that ignores case, so the reference compares two
    // identical texts and gives 0. The check therefore passes only if CompareNoCase also finds its
    // two spellings equal.
    ok &= ReportPair("ZpString::CompareNoCase", "std::u16string::compare",
                     RunPair([&] { gSink = gSink + a.CompareNoCase(upper); },
                             [&] { gSink = gSink + stdA.compare(stdB); }, kRounds, kRepeat),
                     PerOperation(1), sign(a.CompareNoCase(upper)) == sign(stdA.compare(stdB)));

    const std::u16string stdAccented = kAccented;
    const std::u16string stdAccented2 = kAccented;
    const ZpString accented = ZpString::FromU16(kAccented);
    const ZpString bases = ZpString::FromU16(kBases);
    // As above, the reference gets the accented text on both sides and yields 0, so the folded
    // comparison must yield 0 too.
    ok &= ReportPair("ZpString::Compare (accents folded)", "std::u16string::compare",
                     RunPair([&] { gSink = gSink + accented.Compare(bases); },
                             [&] { gSink = gSink + stdAccented.compare(stdAccented2); }, kRounds, kRepeat),
                     PerOperation(1), sign(accented.Compare(bases)) == sign(stdAccented.compare(stdAccented2)));
    return ok;
}

bool hashes()
{
    using namespace ZpBench;
    // A short key of 12 characters, "ParameterNam". The copies are separate objects, so the check
    // shows that the hash depends on the text and not on the object.
    const std::u16string stdText = kAscii.substr(0, 12);
    const std::u16string stdCopy = stdText;
    const ZpString text = ZpString::FromU16(stdText);
    const ZpString copy = ZpString::FromU16(stdCopy);
    const std::hash<std::u16string> hasher;
    // The values differ by design; both sides must give equal texts equal hashes.
    return ReportPair("ZpString::Hash", "std::hash<std::u16string>",
                      RunPair([&] { gSink = gSink + int64_t(text.Hash()); },
                              [&] { gSink = gSink + int64_t(hasher(stdText)); }, kRounds, kRepeat),
                      PerOperation(1), text.Hash() == copy.Hash() && hasher(stdText) == hasher(stdCopy));
}

bool numbers()
{
    using namespace ZpBench;
    bool ok = true;
    // The same values on both sides, stepped alike.
    double ours = 3.14159;
    double theirs = 3.14159;
    // A new formatter is made for each value, so the timing covers its construction and the
    // pattern string as well as the formatting.
    auto formatted = [](double value) {
        ZpFormatter formatter(ZpString("{0;.2} dB"));
        formatter.AddReal(value);
        return formatter.GetText();
    };
    auto toChars = [](double value, char* buffer) {
        const auto r = std::to_chars(buffer, buffer + 64, value, std::chars_format::fixed, 2);
        // The suffix, as the pattern has it.
        memcpy(r.ptr, " dB", 3);
        return int(r.ptr - buffer) + 3;
    };
    bool same = true;
    // The values cover rounding, a sign, a larger number and zero. to_chars keeps the minus of a
    // value that rounds to zero, so -0.004 has to come out as "-0.00 dB" from the formatter too.
    for (double value : {3.14159, -0.004, 12345.678, 0.0, -7.5})
        same &= formatted(value).ToU16String() == toCharsText(value, " dB");
    ok &= ReportPair("ZpFormatter {0;.2} dB", "std::to_chars fixed 2 + suffix",
                     RunPair(
                         [&] {
                             gSink = gSink + formatted(ours).GetLength();
                             // The step changes the input on each call. Over 15 rounds of 200000
                             // calls it adds about 3, so the number keeps one digit before the
                             // point and the text its length.
                             ours += 1e-6;
                         },
                         [&] {
                             char buffer[64];
                             gSink = gSink + toChars(theirs, buffer);
                             theirs += 1e-6;
                         },
                         kRounds, kRepeat),
                     PerOperation(1), same, 2.0);

    // Starts afresh, so that a mismatch in the formatter is not also reported against FromDouble.
    same = true;
    for (double value : {3.14159, -0.004, 12345.678, 0.0, -7.5})
        same &= ZpString::FromDouble(value, 2).ToU16String() == toCharsText(value, "");
    ok &= ReportPair("ZpString::FromDouble (2 decimals)", "std::to_chars fixed 2",
                     RunPair(
                         [&] {
                             gSink = gSink + ZpString::FromDouble(ours, 2).GetLength();
                             ours += 1e-6;
                         },
                         [&] {
                             char buffer[64];
                             const auto r =
                                 std::to_chars(buffer, buffer + sizeof(buffer), theirs, std::chars_format::fixed, 2);
                             gSink = gSink + (r.ptr - buffer);
                             theirs += 1e-6;
                         },
                         kRounds, kRepeat),
                     PerOperation(1), same);
    return ok;
}

} // namespace

int main()
{
    std::printf("time per operation, medians of interleaved rounds (ratio: lower is better)\n");
    // The groups are joined with &= rather than &&, so a failure in one does not keep the later
    // ones from running.
    bool ok = comparisons();
    ok &= hashes();
    ok &= numbers();
    return ok ? 0 : 1;
}
