/*
 * Tests the placeholder formatter and the translation table, mostly through tables of patterns and
 * expected texts. A pattern is parsed when a ZpFormatter is constructed, so malformed ones throw
 * there; each Add call then supplies the next argument number, and GetText renders what has been
 * supplied so far. Other tests cover copies that share one body, allocation failures and parsing
 * from several threads. The translation table is installed through a global pointer, so a test
 * that sets it must reset it to null before its local table is destroyed.
 */
#include "core/zp_formatter.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const ZpFormatter& formatter)
{
    return formatter.GetText().ToUTF8String();
}

// The exception message of a pattern that must not construct, or "" when it constructs.
std::string constructionError(const ZpString& pattern)
{
    try
    {
        ZpFormatter formatter(pattern);
    }
    catch (const ZpException& e)
    {
        // A pattern error carries only a message, so every caller of this helper also checks that
        // the code is 0 and the context empty.
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
        return e.GetMessage().ToUTF8String();
    }
    return "";
}

} // namespace

TEST(ZpFormatter, RendersPlaceholderSpecifications)
{
    struct Case
    {
        const char* mPattern;
        std::function<void(ZpFormatter&)> mAdd;
        const char* mExpected;
    };
    // Width counts digits without the sign: -5 with "04" gives "-0005", and 42 with "+ 4" gives "+
    // 42", the sign before the padding. Zero gets no plus, nor does 1e-30 at one decimal, but
    // -0.001 keeps its minus. Reals default to four decimals, and exact halves go to the even
    // digit, so 2.5 becomes "2" and 2.25 becomes "2.2".
    const Case cases[] = {
        {"{0;.2} dB", [](ZpFormatter& f) { f.AddReal(3.14159); }, "3.14 dB"},
        {"{0}", [](ZpFormatter& f) { f.AddReal(1.5); }, "1.5000"},
        {"{0x;02}", [](ZpFormatter& f) { f.AddUnsigned(10); }, "0A"},
        {"{0+}", [](ZpFormatter& f) { f.AddInteger(3); }, "+3"},
        {"{0;+}", [](ZpFormatter& f) { f.AddInteger(-3); }, "-3"},
        {"{0;+}", [](ZpFormatter& f) { f.AddInteger(0); }, "0"},
        {"{0:02}", [](ZpFormatter& f) { f.AddInteger(7); }, "07"},
        {"{0x}", [](ZpFormatter& f) { f.AddInteger(255); }, "FF"},
        {"{0x04}", [](ZpFormatter& f) { f.AddInteger(255); }, "00FF"},
        {"{0; 4}", [](ZpFormatter& f) { f.AddInteger(42); }, "  42"},
        {"{0:04}", [](ZpFormatter& f) { f.AddInteger(-5); }, "-0005"},
        {"{0;+ 4}", [](ZpFormatter& f) { f.AddInteger(42); }, "+  42"},
        {"{0+}", [](ZpFormatter& f) { f.AddUnsigned(0); }, "0"},
        {"{0+}", [](ZpFormatter& f) { f.AddUnsigned(5); }, "+5"},
        {"{0;+.1}", [](ZpFormatter& f) { f.AddReal(0.0); }, "0.0"},
        {"{0;+.1}", [](ZpFormatter& f) { f.AddReal(1e-30); }, "0.0"},
        {"{0;+.1}", [](ZpFormatter& f) { f.AddReal(0.5); }, "+0.5"},
        {"{0;.0}", [](ZpFormatter& f) { f.AddReal(2.5); }, "2"},
        {"{0x;.1 3}", [](ZpFormatter& f) { f.AddReal(2.25); }, "2.2"},  // width, pad and x ignored for reals
        {"{0;x04}", [](ZpFormatter& f) { f.AddText("text"); }, "text"}, // format ignored for text
        {"{0;099}", [](ZpFormatter& f) { f.AddInteger(1); }, nullptr},  // width 99, checked below
        {"{0x;02}{1x;02}{2x;02}{3x;02}",
         [](ZpFormatter& f) { f.AddInteger(255).AddInteger(0).AddInteger(128).AddInteger(16); }, "FF008010"},
        {"{0:02}:{1:02}:{2:02}.{3}", [](ZpFormatter& f) { f.AddInteger(1).AddInteger(2).AddInteger(3).AddText("45"); },
         "01:02:03.45"},
        {"SYSTEM EXCEPTION! {0}", [](ZpFormatter& f) { f.AddText("ZpModule::DLLLoaded"); },
         "SYSTEM EXCEPTION! ZpModule::DLLLoaded"},
        {"{0;.2}", [](ZpFormatter& f) { f.AddReal(-0.001); }, "-0.00"},
        {"{0}", [](ZpFormatter& f) { f.AddReal(1.0 / 0.0); }, "inf"},
        {"{0+}", [](ZpFormatter& f) { f.AddReal(0.0 / 0.0); }, "nan"},
        {"{0+}", [](ZpFormatter& f) { f.AddReal(1.0 / 0.0); }, "+inf"},
    };
    for (const Case& c : cases)
    {
        ZpFormatter formatter{ZpString(c.mPattern)};
        c.mAdd(formatter);
        // A null expectation marks the width 99 case: 98 zeros followed by the digit 1.
        if (c.mExpected != nullptr)
            EXPECT_EQ(text(formatter), c.mExpected) << c.mPattern;
        else
            EXPECT_EQ(text(formatter), std::string(98, '0') + "1") << c.mPattern;
    }
}

TEST(ZpFormatter, ArgumentsLandWherePlaceholdersStood)
{
    struct Case
    {
        const char* mPattern;
        // Arguments are added in this order, so the first one belongs to number 0 wherever "{0}"
        // stands in the pattern.
        std::vector<const char*> mArguments;
        const char* mExpected;
    };
    // In "{1}{0}" both placeholders stand at the same spot of an empty literal text. "a" is placed
    // first, and "b" must still land before it to give "ba".
    const Case cases[] = {
        {"{0}{1}", {"a", "b"}, "ab"},
        {"{1}{0}", {"a", "b"}, "ba"},
        {"{1} of {0}", {"a", "b"}, "b of a"},
        {"<{2}|{0}|{1}>", {"x", "yy", "zzz"}, "<zzz|x|yy>"},
        {"{1}{2}{0}", {"a", "b", "c"}, "bca"},
        {"{0}-{0}", {"a"}, "-a"}, // only the last occurrence receives the argument
        {"{0}{1}{2}{0}", {"a", "b", "c"}, "bca"},
        {"{0} and {1}", {"a"}, "a and "}, // not supplied yet: nothing
        {"{0}", {"a", "b", "c"}, "a"},    // extra arguments are ignored
        {"[{1}]", {"a", "b"}, "[b]"},     // a number the pattern skips takes its argument to nowhere
        {"{}", {"z"}, "z"},               // no digits: number 0
        {"{00001}", {"a", "b"}, "a"},     // three digits at most; "01" is then pad and width
    };
    for (const Case& c : cases)
    {
        ZpFormatter formatter{ZpString(c.mPattern)};
        for (const char* argument : c.mArguments)
            formatter.AddText(argument);
        EXPECT_EQ(text(formatter), c.mExpected) << c.mPattern;
    }
    // Arguments of mixed kinds and lengths shift the later points correctly.
    EXPECT_EQ(ZpFormat("{2}/{0}/{1}", ZpString::FromU16(u"\u00E9t\u00E9"), 12345, 2.5).ToUTF8String(),
              "2.5000/\xC3\xA9t\xC3\xA9/12345");
    // Texts growing from a few characters to hundreds, 8-bit and UTF-16 arguments, and a copy taken
    // half-way (which then shares the text) keep every later point in place.
    for (const int length : {1, 59, 110, 117, 118, 119, 120, 121, 300})
    {
        // The lengths are closely spaced around 118, with much shorter and longer ones beside
        // them. The second text is about half as long: 120 gives 61 characters.
        const std::string a(size_t(length), 'a');
        const std::string b(size_t(length / 2 + 1), 'b');
        ZpFormatter formatter{ZpString("<{2}|{0}|{1}|{3}>")};
        formatter.AddText(a.c_str());
        // From here both objects feed one argument sequence. The copy supplies number 1, so the
        // original continues with number 2, and both must render the same text.
        ZpFormatter copy = formatter;
        copy.AddString(ZpString::FromUTF8(b));
        formatter.AddInteger(-42).AddReal(0.5);
        const std::string expected = "<-42|" + a + "|" + b + "|0.5000>";
        EXPECT_EQ(text(formatter), expected) << length;
        EXPECT_EQ(text(copy), expected) << length;
        // The arguments arrive in reverse here: b is number 0 and a is number 1, so "{1}{0}."
        // renders a before b. This formatter has no copy, so its text is not shared while it
        // grows.
        ZpFormatter alone{ZpString("{1}{0}.")};
        alone.AddString(ZpString::FromUTF8(b)).AddText(a.c_str());
        EXPECT_EQ(text(alone), a + b + ".") << length;
    }
}

TEST(ZpFormatter, LiteralBraces)
{
    struct Case
    {
        const char* mPattern;
        const char* mExpected;
        int32_t mCount;
    };
    // Doubled braces stand for one. A single "}" drops out and makes the next character literal,
    // so "}{" yields "{" instead of opening a placeholder. "{{{0}}}" is an escaped brace, a
    // placeholder and another escaped brace: one placeholder, and "{}" while no argument is
    // supplied.
    const Case cases[] = {{"{{0}}", "{0}", 0}, {"plain text", "plain text", 0},
                          {"a}}b", "a}b", 0},  {"a}", "a", 0},
                          {"}{", "{", 0},      {"}x", "x", 0},
                          {"{{", "{", 0},      {"", "", 0},
                          {"{{{0}}}", "{}", 1}};
    for (const Case& c : cases)
    {
        ZpFormatter formatter{ZpString(c.mPattern)};
        // The count is taken before any argument is added, so it reflects the placeholders found
        // in the pattern.
        EXPECT_EQ(formatter.GetCount(), c.mCount) << c.mPattern;
        EXPECT_EQ(text(formatter), c.mExpected) << c.mPattern;
    }
    // A long pattern without placeholders crosses the literal chunk buffer intact.
    const std::string longPattern(1000, 'q');
    EXPECT_EQ(text(ZpFormatter(ZpString::FromText(longPattern.c_str()))), longPattern);
    // UTF-16 patterns work like literals.
    ZpFormatter wide(ZpString::FromU16(u"\u00C0 {0x}"));
    // 171 is 10 * 16 + 11, hence "AB" after the accented letter.
    wide.AddInteger(171);
    EXPECT_EQ(wide.GetText().ToU16String(), u"\u00C0 AB");
}

TEST(ZpFormatter, MalformedPatternsThrowAtConstruction)
{
    const std::string unfinished = "Formatting string ends in an argument specification.";
    // The patterns break off at different stages: after the brace, inside the number, after the
    // separator, in the flags, the width or the precision. All must give the same message.
    const char* unfinishedPatterns[] = {"{", "abc{", "{0;+", "{0", "{12", "x{0:0", "{0;.", "{0 "};
    for (const char* pattern : unfinishedPatterns)
        EXPECT_EQ(constructionError(pattern), unfinished) << pattern;
    // Numbers outside the 32 placeholders are refused instead of indexing past them.
    const char* outOfRange[] = {"{32}", "{999}", "{-1}", "{-99}"};
    for (const char* pattern : outOfRange)
        EXPECT_EQ(constructionError(pattern), "Invalid argument number in a formatting string.") << pattern;
    // 31 is the highest number accepted, the boundary next to the refused 32.
    EXPECT_EQ(constructionError("{31}"), "");
    // The unfinished-placeholder message is never translated.
    ZpTranslationTable table;
    // The table holds a translation for exactly this message, so if the formatter looked it up,
    // the comparison below would see "translated".
    table.Add(ZpString(unfinished.c_str()), "", "translated");
    ZpSetTranslationTable(&table);
    EXPECT_EQ(constructionError("{"), unfinished);
    // The global pointer refers to a local table and must be cleared before that table goes out of
    // scope.
    ZpSetTranslationTable(nullptr);
    // The pattern has literal text and one complete placeholder before the broken one, so the
    // constructor throws with work already done, and all of that must be released.
    EXPECT_EQ(ZpCountLeaks([] { (void)constructionError("abc {0} {1;+"); }), 0);
}

TEST(ZpFormatter, CopiesShareTheBody)
{
    ZpFormatter a{ZpString("{0}-{1}")};
    ZpFormatter b = a;
    // The two calls go through different objects, yet "x" takes number 0 and "y" number 1, because
    // the argument position belongs to the shared body.
    b.AddText("x");
    a.AddText("y");
    EXPECT_EQ(text(a), "x-y");
    EXPECT_EQ(text(b), "x-y");
    ZpFormatter c{ZpString("other")};
    c = a;
    // Assigning to itself must not release the body that is still in use.
    c = c;
    EXPECT_EQ(text(c), "x-y");
}

TEST(ZpFormatter, SurvivesEveryAllocationFailure)
{
    EXPECT_GT(ZpCountingHooks::RunWithFailures([] {
                  ZpFormatter f(ZpString::FromU16(u"{1} = {0;.3} ({2x;08}) {3} {{x}}"));
                  // The pattern and arguments mix reordered numbers, precision, hex, plain and
                  // UTF-16 text and escaped braces, so failures strike in varied places. With no
                  // failure the text is "ratio = 0.667 (0000BEEF) end {x}".
                  f.AddReal(2.0 / 3.0).AddString(ZpString::FromU16(u"ratio")).AddUnsigned(48879).AddText("end");
                  (void)f.GetText();
              }),
              0);
}

TEST(ZpFormatter, PatternsUsedAgainFromManyThreadsRenderAlike)
{
    // More distinct patterns than the table of parsed patterns holds, each used many times from
    // several threads at once: every use renders exactly as a first parse does.
    constexpr int kPatterns = 120;
    // Odd patterns use both arguments in reverse order, even ones only the integer, so their real
    // argument is ignored as an extra. The number k makes each text distinct.
    std::vector<std::string> patterns;
    for (int k = 0; k < kPatterns; ++k)
        patterns.push_back((k % 2 ? "{1;+.1} / {0x;04} #" : "{0;04} item ") + std::to_string(k) +
                           (k % 3 ? " {{x}}" : ""));
    // The same texts through the C library.
    auto expected = [](int k, int value) {
        char head[32];
        if (k % 2)
            std::snprintf(head, sizeof(head), "+%.1f / %04X #", value / 4.0, unsigned(value));
        else
            std::snprintf(head, sizeof(head), "%04d item ", value);
        std::string out = head;
        out += std::to_string(k);
        if (k % 3)
            out += " {x}";
        return out;
    };
    // The threads only count mismatches, and one check after the joins reports them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // The thread number is captured by copy because the loop changes it while threads are running.
    // The rest is captured by reference and must outlive the joins.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i)
            {
                // 7 and 120 share no factor, so 120 consecutive steps visit every pattern once.
                // Each thread therefore uses each pattern 25 times, and the offset t makes the
                // threads start at different ones.
                const int k = (i * 7 + t) % kPatterns;
                const int value = 100 + (i % 500);
                ZpFormatter formatter(ZpString::FromUTF8(patterns[size_t(k)]));
                formatter.AddInteger(value).AddReal(value / 4.0);
                if (text(formatter) != expected(k, value))
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    // The literal form of a pattern reads the same entry as its copies.
    EXPECT_EQ(text(ZpFormatter(ZpString("{0;04} item 0")).AddInteger(7)), "0007 item 0");
    EXPECT_EQ(text(ZpFormatter(ZpString::FromUTF8("{0;04} item 0")).AddInteger(8)), "0008 item 0");
}

TEST(ZpTranslation, NoTableReturnsTheTextShared)
{
    // The test depends on no table being installed, so a pointer left set by another test stops it
    // here.
    ASSERT_EQ(ZpGetTranslationTable(), nullptr);
    const char* literal = "Out of memory.";
    // This compares addresses, not characters: without a table the same literal comes back
    // uncopied. The UTF-16 check below does the same for a string with its own storage.
    EXPECT_EQ(ZpTranslate(literal).GetLiteralText(), literal);
    const ZpString block = ZpString::FromU16(u"Some text");
    const ZpString translated = ZpTranslate(block);
    EXPECT_EQ(translated.GetWideChars(), block.GetWideChars());
}

TEST(ZpTranslation, TableFindsTextAndContextWithoutCase)
{
    ZpTranslationTable table;
    table.Add("Open", "", "Ouvrir");
    table.Add("Open", "Menu", "Ouvrir le menu");
    table.Add("Close", "", "Fermer");
    table.Add("close", "", "Fermer!"); // equal without case: replaces
    // Four additions leave three entries, since "close" replaced "Close". "Open" counts twice
    // because the context is part of the key.
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.Find("OPEN", "").ToUTF8String(), "Ouvrir");
    EXPECT_EQ(table.Find("open", "menu").ToUTF8String(), "Ouvrir le menu");
    EXPECT_EQ(table.Find("Close", "").ToUTF8String(), "Fermer!");
    // An unknown context does not fall back to the entry without one; the source text comes back
    // unchanged, as for a missing text.
    EXPECT_EQ(table.Find("Open", "Other").ToUTF8String(), "Open");
    EXPECT_EQ(table.Find("Missing", "").ToUTF8String(), "Missing");
    ZpSetTranslationTable(&table);
    EXPECT_EQ(ZpTranslate("open").ToUTF8String(), "Ouvrir");
    EXPECT_EQ(ZpTranslate("Open", "Menu").ToUTF8String(), "Ouvrir le menu");
    ZpSetTranslationTable(nullptr);
    // The bucket is the low eight bits of the two hashes combined by exclusive or, so it lies
    // between 0 and 255.
    EXPECT_EQ(ZpTranslationTable::GetBucket("ab", "c"), (ZpString("ab").Hash() ^ ZpString("c").Hash()) & 255);
}

TEST(ZpTranslation, FindEntryBisectsEveryRangeSize)
{
    // Many texts in one bucket's worth of sorted entries: every size from 0 to 9, every element and
    // the gaps between them.
    std::vector<ZpTranslationTable::Entry> entries;
    const char* texts[] = {"b", "d", "f", "h", "j", "l", "n", "p", "r"};
    for (size_t size = 0; size <= std::size(texts); ++size)
    {
        entries.clear();
        // The third field is the upper-case form that the search is given below. The texts are
        // listed in ascending order because bisection needs sorted entries.
        for (size_t i = 0; i < size; ++i)
            entries.push_back({ZpString(texts[i]), ZpString(), ZpString(texts[i]).ToUpper()});
        // The range includes its last index, so size 0 gives last = -1, an empty range.
        const int32_t last = static_cast<int32_t>(size) - 1;
        for (size_t i = 0; i < size; ++i)
            EXPECT_EQ(ZpTranslationTable::FindEntry(0, last, entries.data(), ZpString(texts[i]).ToUpper(), ""),
                      static_cast<int32_t>(i));
        for (const char* gap : {"a", "c", "g", "q", "z"})
            EXPECT_EQ(ZpTranslationTable::FindEntry(0, last, entries.data(), gap, ""), -1);
        EXPECT_EQ(ZpTranslationTable::FindEntry(0, last, entries.data(), "b", "context"), -1);
    }
    // A range whose first index exceeds its last is empty: the result is -1 and the null entries
    // pointer is not read.
    EXPECT_EQ(ZpTranslationTable::FindEntry(3, 1, nullptr, "b", ""), -1);
}
