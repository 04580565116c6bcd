/*
 * Checks the identifier sets through both the table objects and the parse functions, and then the
 * locale names. A hand-written list of sets with their counts and their first and last texts is
 * the shared reference that several tests loop over. From it they derive spelling variants,
 * out-of-range indexes and unknown texts, and compare what comes back with the expected index,
 * default or error message. Further tests pin the choice of hash length, the hash values, the slot
 * contents and the first lookup made by several threads at once.
 */
#include "core/zp_identifier_table.h"

#include "core/zp_exception.h"
#include "core/zp_locale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Replaces the first ASCII vowel (or c, n) with an accented form that folds back to it.
std::u16string Accented(const std::u16string& text)
{
    // Each accented form must fold to its plain partner, otherwise the round-trip test would look
    // up a text that is not an identifier.
    struct Pair
    {
        char16_t plain;
        char16_t accented;
    };
    const Pair pairs[] = {{u'a', u'\u00E1'}, {u'e', u'\u00E8'}, {u'i', u'\u00EE'}, {u'o', u'\u00F6'}, {u'u', u'\u00FC'},
                          {u'A', u'\u00C0'}, {u'E', u'\u00C9'}, {u'I', u'\u00CF'}, {u'O', u'\u00D5'}, {u'U', u'\u00DA'},
                          {u'c', u'\u00E7'}, {u'C', u'\u00C7'}, {u'n', u'\u00F1'}, {u'N', u'\u00D1'}};
    std::u16string result = text;
    // The first match in text order is replaced, whether vowel or consonant: "center,center" gets
    // its accent on the leading c. Later letters stay plain.
    for (char16_t& c : result)
    {
        for (const Pair& p : pairs)
        {
            if (c == p.plain)
            {
                c = p.accented;
                return result;
            }
        }
    }
    // Reached when no letter of the table occurs, as in "1024"; the text then comes back unchanged
    // and the test repeats the plain spelling.
    return result;
}

// Widens unit by unit without decoding, which is correct for ASCII text.
std::u16string Widen(const char* text)
{
    std::u16string result;
    for (const char* p = text; *p != 0; ++p)
        result.push_back(static_cast<char16_t>(*p));
    return result;
}

std::u16string Upper(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return text;
}

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

// Gives the text of the exception, or a marker that no expected message equals when the parse
// succeeds. Exceptions of other types pass through to the test framework.
std::string MessageOf(ZpIdentifierSet set, const ZpString& text)
{
    try
    {
        ZpParseIdentifier(set, text);
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetCode(), 0);
        return e.GetMessage().ToUTF8String();
    }
    return "(no exception)";
}

// One row for each set: first is the text at index 0 and last the one at count - 1.
struct SetCase
{
    ZpIdentifierSet set;
    int32_t count;
    const char* first;
    const char* last;
};

const SetCase kSets[] = {
    {ZpIdentifierSet::MultiParameterValueMode, 2, "Percents", "By first parameter"},
    {ZpIdentifierSet::SmoothingType, 2, "Mode 1", "Mode 2"},
    {ZpIdentifierSet::MultiParameterMode, 3, "Normal", "Trigger"},
    {ZpIdentifierSet::HorizontalObjectLayout, 3, "Left", "Right"},
    {ZpIdentifierSet::VerticalObjectLayout, 3, "Top", "Bottom"},
    {ZpIdentifierSet::CheckBoxState, 3, "off", "grayed"},
    {ZpIdentifierSet::SpectralAnalyzerChannelMode, 4, "Left", "Left and right"},
    {ZpIdentifierSet::BitmapFill, 4, "Stretch", "Pattern"},
    {ZpIdentifierSet::CaptionType, 4, "none", "large"},
    {ZpIdentifierSet::RangeMode, 5, "Up and down", "Interval"},
    {ZpIdentifierSet::SpectralAnalyzerFFTSize, 5, "1024", "16384"},
    {ZpIdentifierSet::ModalValue, 5, "none", "no"},
    {ZpIdentifierSet::StdBitmap, 5, "yes", "exclamation"},
    {ZpIdentifierSet::ThreadPriority, 7, "Idle", "Critical"},
    {ZpIdentifierSet::GraphPointType, 8, "Mode 1", "Pulses"},
    {ZpIdentifierSet::StdFont, 8, "normal", "large4"},
    {ZpIdentifierSet::StdColor, 8, "text", "blue"},
    {ZpIdentifierSet::ChannelMode, 8, "Left + Right", "Surround"},
    {ZpIdentifierSet::CornerLayoutTarget, 8, "corner0", "bottom"},
    {ZpIdentifierSet::EqualizerBandType, 9, "Peak", "Notch"},
    {ZpIdentifierSet::SignalWindowType, 9, "Rectangular", "Kaiser"},
    {ZpIdentifierSet::Alignment, 11, "center,center", "right,bottom"},
    {ZpIdentifierSet::StdCursor, 14, "arrow", "hollow"},
    {ZpIdentifierSet::SignalShapeType, 16, "Exponencial", "Mess"},
    {ZpIdentifierSet::ColorOp, 17, "None", "AddAndOverflow"},
    {ZpIdentifierSet::ControlType, 21, "empty", "menubar"},
    {ZpIdentifierSet::StyleMetric, 27, "deflayoutspace", "windowbordersizey"},
    {ZpIdentifierSet::StdIcon, 53, "left", "phone"},
    {ZpIdentifierSet::Language, 142, "Default", "Nynorsk"},
    {ZpIdentifierSet::Country, 241, "Default", "Zimbabwe"},
};

} // namespace

TEST(ZpIdentifierTable, EverySetHasItsIdentifiers)
{
    // Ties the number of rows to the number of sets, so a changed set count stops the build until
    // the list above follows.
    static_assert(std::size(kSets) == kZpIdentifierSetCount);
    for (const SetCase& c : kSets)
    {
        EXPECT_EQ(ZpGetIdentifierCount(c.set), c.count) << c.first;
        EXPECT_EQ(ZpGetIdentifier(c.set, 0), ZpString(c.first));
        EXPECT_EQ(ZpGetIdentifier(c.set, c.count - 1), ZpString(c.last));
        // Both neighbours of the valid range, count and -1, answer with an empty string and do not
        // throw.
        EXPECT_TRUE(ZpGetIdentifier(c.set, c.count).IsEmpty());
        EXPECT_TRUE(ZpGetIdentifier(c.set, -1).IsEmpty());
    }
}

// As every index has to come back from its own text, this also shows that no two identifiers of a
// set become equal once case and accents are ignored.
TEST(ZpIdentifierTable, EveryIdentifierParsesBackIgnoringCaseAndAccents)
{
    for (const SetCase& c : kSets)
    {
        const ZpIdentifierTableBase& table = ZpGetIdentifierTable(c.set);
        for (int32_t i = 0; i < c.count; ++i)
        {
            std::u16string keyword = Widen(table.GetKeyword(i));
            const std::u16string forms[] = {keyword, Upper(keyword), Lower(keyword), Accented(keyword),
                                            Upper(Accented(keyword))};
            for (const std::u16string& form : forms)
            {
                ZpString text = ZpString::FromU16(form);
                EXPECT_EQ(table.Find(text), i) << text << " in set of " << c.first;
                EXPECT_EQ(ZpParseIdentifier(c.set, text), i) << text;
            }
            // As a borrowed literal too.
            EXPECT_EQ(table.Find(ZpString(table.GetKeyword(i))), i);
        }
    }
}

// Empty and unknown texts follow separate rules within a set: BitmapFill turns empty text into 0
// but throws for an unknown one, while ColorOp gives 1 for empty text.
TEST(ZpIdentifierTable, EmptyAndUnknownTexts)
{
    struct Case
    {
        ZpIdentifierSet set;
        int32_t empty;       // -1: throws
        int32_t unknown;     // -1: throws
        const char* message; // for the throwing cases, with the unknown text "zzz" in place of {0}
    };
    const Case cases[] = {
        {ZpIdentifierSet::MultiParameterValueMode, 0, 0, nullptr},
        {ZpIdentifierSet::SpectralAnalyzerChannelMode, 2, 2, nullptr},
        {ZpIdentifierSet::SpectralAnalyzerFFTSize, 2, 2, nullptr},
        {ZpIdentifierSet::BitmapFill, 0, -1, "Invalid ZpBitmapFill identifier to parse (zzz)."},
        {ZpIdentifierSet::CornerLayoutTarget, -1, -1, "Invalid target for corner layout."},
        {ZpIdentifierSet::Alignment, 0, -1, "Invalid ZpAlignment identifier to parse (zzz)."},
        {ZpIdentifierSet::SignalShapeType, -1, -1, "Invalid caption type identifier to parse (zzz)."},
        {ZpIdentifierSet::ColorOp, 1, -1, "Invalid ZpColorOp identifier to parse (zzz)."},
        {ZpIdentifierSet::StdIcon, 0, 0, nullptr},
        {ZpIdentifierSet::Language, 0, 0, nullptr},
        {ZpIdentifierSet::Country, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // For empty text only the exception type is checked; the message is compared for the
        // unknown text below.
        if (c.empty >= 0)
            EXPECT_EQ(ZpParseIdentifier(c.set, ZpString()), c.empty);
        else
            EXPECT_THROW(ZpParseIdentifier(c.set, ZpString()), ZpException);
        if (c.unknown >= 0)
            EXPECT_EQ(ZpParseIdentifier(c.set, "zzz"), c.unknown);
        else
            EXPECT_EQ(MessageOf(c.set, "zzz"), c.message);
    }
    // Every set without a throwing rule answers its default for unknown texts.
    for (const SetCase& c : kSets)
    {
        // The expected values come from the rules themselves, so this loop checks that parsing
        // obeys them. The numbers written out above pin the rules of the listed sets.
        const ZpIdentifierSetRules& rules = ZpGetIdentifierSetRules(c.set);
        if (rules.mError == nullptr)
        {
            EXPECT_EQ(ZpParseIdentifier(c.set, "no such identifier"), rules.mUnknownResult);
            EXPECT_EQ(ZpParseIdentifier(c.set, ""), rules.mEmptyResult);
        }
    }
}

TEST(ZpIdentifierTable, ColorOpExamples)
{
    for (const char* text : {"alphablend", "ALPHABLEND", "Alphablend"})
        EXPECT_EQ(ZpParseIdentifier(ZpIdentifierSet::ColorOp, text), 1) << text;
    EXPECT_EQ(ZpParseIdentifier(ZpIdentifierSet::ColorOp, ""), 1);
    // "Alpha" is only the beginning of an identifier, and the message repeats the text as it was
    // passed in.
    EXPECT_EQ(MessageOf(ZpIdentifierSet::ColorOp, "Alpha"), "Invalid ZpColorOp identifier to parse (Alpha).");
    // "3000" is no identifier of this set, and 2 is its answer for unknown text.
    EXPECT_EQ(ZpParseIdentifier(ZpIdentifierSet::SpectralAnalyzerFFTSize, "3000"), 2);
    EXPECT_EQ(ZpParseIdentifier(ZpIdentifierSet::SpectralAnalyzerFFTSize, "16384"), 4);
    // Prefixes and extensions of identifiers are not identifiers.
    EXPECT_EQ(MessageOf(ZpIdentifierSet::BitmapFill, "Patterns"),
              "Invalid ZpBitmapFill identifier to parse (Patterns).");
    // The trailing space is not trimmed, so the text is unknown and gives the default 0, which is
    // "Idle" and not an error.
    EXPECT_EQ(ZpParseIdentifier(ZpIdentifierSet::ThreadPriority, "High "), 0);
}

TEST(ZpIdentifierTable, HashLengthChoice)
{
    const char* const twoSet[] = {"alpha", "alps"};
    ZpIdentifierTable<2> two(twoSet);
    // Both start with "a" and share one bucket, so the fullest bucket holds two. That is below
    // three and ends the search at length 1.
    EXPECT_EQ(two.GetHashLength(), 1) << "two identifiers never put more than two into a slot";
    const char* const modes[] = {"Mode 1", "Mode 2", "Mode 3"};
    ZpIdentifierTable<3> three(modes);
    // No length beats the bar set by length 1 (one point plus 3 x 2 collisions, then 6): the three
    // share one chain and the full comparison tells them apart.
    EXPECT_EQ(three.GetHashLength(), 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(three.Find(modes[i]), i);
    // With a hash length of 1 these two texts land on the same chain as the modes, so it is the
    // comparison of the whole text that rejects them.
    EXPECT_EQ(three.Find("Mode 4"), -1);
    EXPECT_EQ(three.Find("Mode"), -1);
    // Only the lower bound is asserted: for this set a one-character prefix must not win.
    EXPECT_GT(ZpGetIdentifierTable(ZpIdentifierSet::GraphPointType).GetHashLength(), 1);
}

TEST(ZpIdentifierTable, HashFollowsTheFormula)
{
    // h = 1 XOR (c_k * (k + 5)) over the first hashLength characters, A-Z folded to a-z.
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength(ZpString(), 3), 1u);
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength("abc", 0), 1u);
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength("A", 4), static_cast<uint32_t>(1 ^ (97 * 5)));
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength("ab", 4), static_cast<uint32_t>(1 ^ (97 * 5) ^ (98 * 6)));
    // The z lies beyond the two hashed characters and the case is folded, so both sides give 936.
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength("abz", 2), ZpIdentifierTableBase::HashWithLength("AB", 2));
    // Accented characters fold to their base first (U+0101 gives "a"); others take their low byte as a
    // signed value (U+03FF gives -1).
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength(ZpString::FromU16(u"\u0101"), 1),
              ZpIdentifierTableBase::HashWithLength("a", 1));
    // The low byte 0xFF counts as -1, so the product is -5, and 1 ^ -5 = -6 wraps to 4294967290 as
    // unsigned.
    EXPECT_EQ(ZpIdentifierTableBase::HashWithLength(ZpString::FromU16(u"\u03FF"), 1),
              static_cast<uint32_t>(1 ^ (-1 * 5)));
    const ZpIdentifierTableBase& table = ZpGetIdentifierTable(ZpIdentifierSet::StdIcon);
    EXPECT_EQ(table.Hash(ZpString()), 1u);
}

// The slots must hold a permutation of the identifiers: as many slots as identifiers, each index
// in range and each seen once.
TEST(ZpIdentifierTable, ChainsReachEveryIdentifier)
{
    for (const SetCase& c : kSets)
    {
        const ZpIdentifierTableBase& table = ZpGetIdentifierTable(c.set);
        std::vector<int32_t> seen(static_cast<size_t>(c.count), 0);
        for (int32_t slot = 0; slot < c.count; ++slot)
        {
            int32_t index = table.GetSlotKeyword(slot);
            // These stop the test at once, before a bad index could be used to write outside seen.
            ASSERT_GE(index, 0);
            ASSERT_LT(index, c.count);
            ++seen[static_cast<size_t>(index)];
        }
        for (int32_t n : seen)
            EXPECT_EQ(n, 1) << "each identifier in exactly one slot of " << c.first;
    }
}

TEST(ZpIdentifierTable, FirstBuildFromManyThreadsAtOnce)
{
    const char* const names[] = {"north", "south", "east", "west", "up", "down", "in", "out", "near", "far"};
    for (int round = 0; round < 20; ++round)
    {
        // A new table each round gives each round a first lookup of its own for the threads to
        // compete for.
        ZpIdentifierTable<10> table(names);
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
        {
            // t is copied because the loop changes it while the thread runs. The rest is captured
            // by reference and stays valid because all threads are joined before the round ends.
            threads.emplace_back([&, t] {
                while (!go.load())
                {
                }
                for (int k = 0; k < 10; ++k)
                {
                    // Each thread starts at a different identifier: thread 3 looks up 3 to 9 and
                    // then 0 to 2.
                    int32_t i = (t + k) % 10;
                    if (table.Find(names[i]) != i)
                        ++wrong;
                }
            });
        }
        // Releases the waiting threads together, so that their first lookups overlap as far as
        // possible.
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

TEST(ZpLocale, NamesAndParsing)
{
    EXPECT_EQ(ZpLocale::GetLanguageName(ZpLocale::Language::English), ZpString("English"));
    EXPECT_EQ(ZpLocale::GetLanguageName(ZpLocale::Language::Nynorsk), ZpString("Nynorsk"));
    // The last enumerators are one below the identifier counts, 142 languages and 241 countries,
    // which ties the enumerations to the tables.
    EXPECT_EQ(static_cast<int32_t>(ZpLocale::Language::Nynorsk), 141);
    EXPECT_EQ(static_cast<int32_t>(ZpLocale::Country::Zimbabwe), 240);
    EXPECT_EQ(ZpLocale::GetCountryName(ZpLocale::Country::UnitedKingdom), ZpString("UnitedKingdom"));
    // 241 is the first value past the last country, and -1 lies before the first language; both
    // give an empty name.
    EXPECT_TRUE(ZpLocale::GetCountryName(static_cast<ZpLocale::Country>(241)).IsEmpty());
    EXPECT_TRUE(ZpLocale::GetLanguageName(static_cast<ZpLocale::Language>(-1)).IsEmpty());
    EXPECT_TRUE(ZpLocale::GetCountryName(ZpLocale::Country::Default).IsLiteral());
    // Name and parse have to be inverse for every value, so no two languages may have names that
    // are equal once folded.
    for (int32_t i = 0; i < ZpLocale::kLanguageCount; ++i)
        EXPECT_EQ(static_cast<int32_t>(
                      ZpLocale::ParseLanguage(ZpLocale::GetLanguageName(static_cast<ZpLocale::Language>(i)))),
                  i);
    for (int32_t i = 0; i < ZpLocale::kCountryCount; ++i)
        EXPECT_EQ(
            static_cast<int32_t>(ZpLocale::ParseCountry(ZpLocale::GetCountryName(static_cast<ZpLocale::Country>(i)))),
            i);
    EXPECT_EQ(ZpLocale::ParseCountry("unitedkingdom"), ZpLocale::Country::UnitedKingdom);
    // An unknown name is not an error here: it gives Default, as an empty one does.
    EXPECT_EQ(ZpLocale::ParseCountry("Atlantis"), ZpLocale::Country::Default);
    EXPECT_EQ(ZpLocale::ParseLanguage(""), ZpLocale::Language::Default);
}
