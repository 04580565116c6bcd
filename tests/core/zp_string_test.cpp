#include "core/zp_string.h"

#include "core/zp_exception.h"
#include "core/zp_string_internal.h"
#include "core/zp_string_list.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <random>
#include <vector>

namespace {

// A minimal list for Split: collects the pieces as UTF-8.
struct PieceList
{
    std::vector<std::string> mPieces;
    void Add(const ZpString& piece) { mPieces.push_back(piece.ToUTF8String()); }
};

ZpString u8(const char* text)
{
    return ZpString::FromUTF8(text);
}

std::string dataPath(const char* name)
{
    const char* root = std::getenv("ZP_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/core/" + name;
}

uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double doubleOf(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// ------------------------------------------------------------------------------------ representation

TEST(ZpString, LiteralIsBorrowedAndCopiesShareIt)
{
    const char* text = "abc";
    ZpString s(text);
    EXPECT_TRUE(s.IsLiteral());
    EXPECT_EQ(s.GetLiteralText(), text);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetChar(3), 0);
    ZpString copy = s;
    EXPECT_EQ(copy.GetLiteralText(), text);
    EXPECT_EQ(ZpCountLeaks([] {
                  ZpString t("literal"), u = t, v;
                  v = u;
              }),
              0);
    ZpString empty(static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.IsLiteral());
}

TEST(ZpString, LiteralBytesWidenBySignExtension)
{
    ZpString s("\x41\x80\xE9\xFF");
    EXPECT_EQ(s.GetChar(0), u'A');
    EXPECT_EQ(s.GetChar(1), 0xFF80);
    EXPECT_EQ(s.GetChar(2), 0xFFE9);
    EXPECT_EQ(s.GetChar(3), 0xFFFF);
    ZpString copied = ZpString::FromText("\x80");
    EXPECT_FALSE(copied.IsLiteral());
    EXPECT_EQ(copied.GetChar(0), 0xFF80);
    // Appending a literal to a block widens it the same way.
    ZpString block = ZpString::FromU16(u"x");
    block.AppendText("\xE9");
    EXPECT_EQ(block.GetChar(1), 0xFFE9);
}

TEST(ZpString, BlockSizesArePowersOfTwo)
{
    struct Case
    {
        int32_t mCharacters; // terminator excluded
        int32_t mBytes;
    };
    const Case cases[] = {{0, 16}, {3, 16}, {4, 32}, {11, 32}, {12, 64}, {27, 64}, {28, 128}, {100, 256}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZpString::GetBlockSizeFor(c.mCharacters + 1), c.mBytes) << c.mCharacters;
        std::u16string text(static_cast<size_t>(c.mCharacters), u'x');
        ZpString s = ZpString::FromU16(text);
        if (c.mCharacters > 0)
        {
            EXPECT_EQ(s.GetBlockSize(), c.mBytes) << c.mCharacters;
        }
    }
    ZpString empty;
    empty.Reserve(1);
    EXPECT_EQ(empty.GetBlockSize(), 16);
}

TEST(ZpString, AppendToLiteralMakesOwnBlock)
{
    const char* literal = "abc";
    ZpString s(literal);
    s.Append(ZpString::FromU16(u"dé"));
    EXPECT_FALSE(s.IsLiteral());
    EXPECT_EQ(s.ToU16String(), u"abcdé");
    EXPECT_STREQ(literal, "abc");
    s.AppendText("!");
    s.AppendWide(u"\u20AC", 1);
    s.AppendRepeated(u'-', 3);
    s.AppendNewLine();
    EXPECT_EQ(s.ToU16String(), u"abcdé!\u20AC---\n");
}

TEST(ZpString, WriteDetachesSharedBlock)
{
    ZpString a = ZpString::FromU16(u"hello");
    ZpString b = a;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    EXPECT_EQ(a.GetWideChars(), b.GetWideChars());
    b.AppendText("!");
    EXPECT_EQ(a.ToUTF8String(), "hello");
    EXPECT_EQ(b.ToUTF8String(), "hello!");
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(b.GetReferenceCount(), 1);

    // Every editing operation detaches.
    ZpString base = ZpString::FromU16(u"a b\tc");
    const auto edits = {+[](ZpString& s) { s.Insert(1, "X"); },       +[](ZpString& s) { s.InsertChar(0, u'Y'); },
                        +[](ZpString& s) { s.Delete(0, 1); },         +[](ZpString& s) { s.ControlToBlank(); },
                        +[](ZpString& s) { s.RemoveBlanks(); },       +[](ZpString& s) { s.ReplaceChar(u'a', "z"); },
                        +[](ZpString& s) { s.ReplaceAll("b", "q"); }, +[](ZpString& s) { s.GetBuffer(10)[0] = u'!'; }};
    for (auto edit : edits)
    {
        ZpString copy = base;
        edit(copy);
        EXPECT_EQ(base.ToU16String(), u"a b\tc");
        EXPECT_EQ(base.GetReferenceCount(), 1);
    }
}

TEST(ZpString, SelfAppendAndInsert)
{
    ZpString s = ZpString::FromU16(u"ab");
    s.Append(s);
    EXPECT_EQ(s.ToU16String(), u"abab");
    s.Insert(1, s);
    EXPECT_EQ(s.ToU16String(), u"aababbab");
    ZpString lit("xy");
    lit.Append(lit);
    EXPECT_EQ(lit.ToU16String(), u"xyxy");
    ZpString w = ZpString::FromU16(u"abc");
    w.AppendWide(w.GetWideChars(), 3);
    EXPECT_EQ(w.ToU16String(), u"abcabc");
}

TEST(ZpString, ReserveKeepsTextAndNeverShrinks)
{
    ZpString s("abcdef");
    s.Reserve(3); // literal: keeps min(length, n - 1) characters
    EXPECT_EQ(s.ToU16String(), u"ab");
    s.Reserve(40);
    const int32_t size = s.GetBlockSize();
    EXPECT_EQ(size, 128);
    s.Reserve(2);
    EXPECT_EQ(s.GetBlockSize(), size);
    EXPECT_EQ(s.ToU16String(), u"ab");
    ZpString shared = s;
    shared.Reserve(2);
    EXPECT_EQ(shared.ToU16String(), u"a");
    EXPECT_EQ(s.ToU16String(), u"ab");
}

TEST(ZpString, ConstructionForms)
{
    EXPECT_EQ(ZpString(u"wide").ToUTF8String(), "wide");
    EXPECT_EQ(ZpString(u"wide", 2).ToUTF8String(), "wi");
    EXPECT_TRUE(ZpString(static_cast<const char16_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(ZpString::FromChar(u'\u00E9').ToU16String(), u"é");
    ZpString s;
    s.AssignText("copy");
    EXPECT_FALSE(s.IsLiteral());
    s.AssignText(nullptr);
    EXPECT_TRUE(s.IsLiteral() && s.IsEmpty());
    s.AssignWideText(u"w");
    EXPECT_EQ(s.ToU16String(), u"w");
    s.AssignWideText(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s.AssignLiteral("lit");
    EXPECT_TRUE(s.IsLiteral());
    s.Clear();
    EXPECT_TRUE(s.IsLiteral() && s.IsEmpty());

    ZpMemoryBlock narrow;
    narrow.AttachBorrowed("ab\0cd", 5);
    EXPECT_EQ(ZpString::FromNarrowBlock(narrow).ToUTF8String(), "ab");
    narrow.AttachBorrowed("abcd", 3);
    EXPECT_EQ(ZpString::FromNarrowBlock(narrow).ToUTF8String(), "abc");
    ZpMemoryBlock wide;
    wide.AttachBorrowed(u"xy\0z", 8);
    EXPECT_EQ(ZpString::FromWideBlock(wide).ToU16String(), u"xy");
    wide.AttachBorrowed(u"xyz", 5); // size / 2 characters
    EXPECT_EQ(ZpString::FromWideBlock(wide).ToU16String(), u"xy");
    EXPECT_TRUE(ZpString::FromWideBlock(ZpMemoryBlock()).IsEmpty());
}

TEST(ZpString, BufferAndLength)
{
    ZpString s;
    char16_t* buffer = s.GetBuffer(8);
    buffer[0] = u'o';
    buffer[1] = u'k';
    s.SetLength(2);
    EXPECT_EQ(s.ToU16String(), u"ok");
    s.SetLength(1000); // clipped to the block
    EXPECT_LE(s.GetLength(), (s.GetBlockSize() - 8) / 2 - 1);
    ZpString lit("abc");
    EXPECT_EQ(std::u16string(lit.GetWideText()), u"abc");
    EXPECT_FALSE(lit.IsLiteral());
}

// ------------------------------------------------------------------------------------ editing

TEST(ZpString, MidCases)
{
    struct Case
    {
        int32_t mStart;
        int32_t mCount;
        const char* mExpected;
    };
    const Case cases[] = {{0, 6, "abcdef"}, {0, 1000, "abcdef"}, {2, 1000, "cdef"}, {7, 1, ""},   {6, 1, ""},
                          {-1, 2, ""},      {1, -1, ""},         {1, 0, ""},        {1, 2, "bc"}, {5, 1, "f"}};
    const char* literal = "abcdef";
    for (const ZpString& source : {ZpString(literal), ZpString::FromU16(u"abcdef")})
        for (const Case& c : cases)
            EXPECT_EQ(source.Mid(c.mStart, c.mCount).ToUTF8String(), c.mExpected) << c.mStart << "," << c.mCount;
    EXPECT_EQ(ZpString(literal).Mid(0, 6).GetLiteralText(), literal);
    ZpString block = ZpString::FromU16(u"abcdef");
    EXPECT_EQ(block.Mid(0, ZpString::kWhole).GetWideChars(), block.GetWideChars());
}

TEST(ZpString, DeleteCases)
{
    struct Case
    {
        int32_t mStart;
        int32_t mCount;
        const char* mExpected;
    };
    const Case cases[] = {{-1, 3, "abcdef"}, {4, 100, "abcd"}, {0, 0, "abcdef"}, {0, -2, "abcdef"}, {6, 1, "abcdef"},
                          {7, 1, "abcdef"},  {0, 1, "bcdef"},  {1, 2, "adef"},   {0, 6, ""}};
    for (const Case& c : cases)
    {
        ZpString s("abcdef");
        s.Delete(c.mStart, c.mCount);
        EXPECT_EQ(s.ToUTF8String(), c.mExpected) << c.mStart << "," << c.mCount;
        EXPECT_EQ(s.GetChar(s.GetLength()), 0);
    }
}

TEST(ZpString, InsertClipsPosition)
{
    struct Case
    {
        int32_t mPosition;
        const char* mExpected;
    };
    const Case cases[] = {{0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {99, "abcXY"}, {-5, "XYabc"}};
    for (const Case& c : cases)
    {
        ZpString s("abc");
        s.Insert(c.mPosition, "XY");
        EXPECT_EQ(s.ToUTF8String(), c.mExpected);
        ZpString t("abc");
        t.InsertChar(c.mPosition, u'X');
        t.InsertChar(c.mPosition < 0 ? 1 : std::min(c.mPosition, 3) + 1, u'Y');
        EXPECT_EQ(t.ToUTF8String(), c.mExpected);
    }
}

TEST(ZpString, ConcatForms)
{
    ZpString a("ab");
    EXPECT_EQ(a.Concat(ZpString::FromU16(u"cd")).ToU16String(), u"abcd");
    EXPECT_EQ(ZpConcat("x", a).ToU16String(), u"xab");
    EXPECT_EQ((a + "z").ToU16String(), u"abz");
    EXPECT_EQ(a.Concat(ZpString()).GetLiteralText(), a.GetLiteralText());
    ZpString b = a;
    b += "!";
    EXPECT_EQ(b.ToU16String(), u"ab!");
    EXPECT_EQ(a.ToU16String(), u"ab");
}

TEST(ZpString, CaseAndBlankEditing)
{
    const ZpString mixed = ZpString::FromU16(u"aZ\u00E9\u00C9-m");
    EXPECT_EQ(mixed.ToUpper().ToU16String(), u"AZ\u00E9\u00C9-M");
    EXPECT_EQ(mixed.ToLower().ToU16String(), u"az\u00E9\u00C9-m");

    struct Case
    {
        const char16_t* mText;
        const char16_t* mLeft;
        const char16_t* mRight;
        const char16_t* mBoth;
        const char16_t* mBlanked;
        const char16_t* mNoControls;
        const char16_t* mNoBlanks;
    };
    const Case cases[] = {
        {u" \t a b \n", u"a b \n", u" \t a b", u"a b", u"   a b  ", u" \t a b \n", u"ab"},
        {u"\x01x\x1F", u"x\x1F", u"\x01x", u"x", u" x ", u"x", u"x"},
        {u"", u"", u"", u"", u"", u"", u""},
        {u"   ", u"", u"", u"", u"   ", u"   ", u""},
        {u"a\rb\x7F", u"a\rb\x7F", u"a\rb\x7F", u"a\rb\x7F", u"a b\x7F", u"ab\x7F", u"ab\x7F"},
    };
    for (const Case& c : cases)
    {
        const ZpString s = ZpString::FromU16(c.mText);
        ZpString t = s;
        EXPECT_EQ(t.TrimLeft().ToU16String(), c.mLeft);
        t = s;
        EXPECT_EQ(t.TrimRight().ToU16String(), c.mRight);
        t = s;
        EXPECT_EQ(t.Trim().ToU16String(), c.mBoth);
        t = s;
        t.ControlToBlank();
        EXPECT_EQ(t.ToU16String(), c.mBlanked);
        t = s;
        t.RemoveControlChars();
        EXPECT_EQ(t.ToU16String(), c.mNoControls);
        t = s;
        t.RemoveBlanks();
        EXPECT_EQ(t.ToU16String(), c.mNoBlanks);
    }
    ZpString literal("  x  ");
    EXPECT_EQ(literal.Trim().ToU16String(), u"x");
}

TEST(ZpString, FilterKeepsAcceptedCharacters)
{
    struct Digits
    {
        bool Accept(char16_t c) const { return c >= u'0' && c <= u'9'; }
    };
    ZpString s("a1b22c3");
    s.Filter(Digits());
    EXPECT_EQ(s.ToUTF8String(), "1223");
    ZpString all("123");
    all.Filter(Digits());
    EXPECT_TRUE(all.IsLiteral());
}

// ------------------------------------------------------------------------------------ searching

TEST(ZpString, FindCases)
{
    const ZpString s("abcabc");
    EXPECT_EQ(s.Find(u'b'), 1);
    EXPECT_EQ(s.Find(u'b', 2), 4);
    EXPECT_EQ(s.Find(u'b', 5), -1);
    EXPECT_EQ(s.Find(u'b', 6), -1);
    EXPECT_EQ(s.Find(u'z'), -1);
    EXPECT_EQ(s.FindReverse(u'a'), 3);
    EXPECT_EQ(s.FindReverse(u'a', 2), 0);
    EXPECT_EQ(s.FindReverse(u'a', 100), 3);
    EXPECT_EQ(s.FindReverse(u'a', -1), -1);
    EXPECT_EQ(s.FindReverse(u'z'), -1);

    struct Case
    {
        const char* mHaystack;
        const char* mNeedle;
        int32_t mStart;
        int32_t mExpected;
    };
    const Case cases[] = {{"Hello World", "world", 0, 6},
                          {"Hello World", "WORLD", 7, -1},
                          {"aaa", "AA", 1, 1},
                          {"abc", "", 0, -1},
                          {"abc", "c", 3, -1},
                          {"abc", "c", 4, -1},
                          {"abc", "abcd", 0, -1},
                          {"abc", "C", 2, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZpString(c.mHaystack).FindNoCase(c.mNeedle, c.mStart), c.mExpected) << c.mHaystack << c.mNeedle;
        EXPECT_EQ(u8(c.mHaystack).FindNoCase(u8(c.mNeedle), c.mStart), c.mExpected);
    }
    // No accent folding in FindNoCase.
    EXPECT_EQ(u8("caf\xC3\xA9").FindNoCase("cafe"), -1);
}

TEST(ZpString, ReplaceCases)
{
    ZpString s("aXbxc");
    EXPECT_EQ(s.ReplaceAll("x", "--"), 2);
    EXPECT_EQ(s.ToUTF8String(), "a--b--c");
    ZpString grow("aaa");
    EXPECT_EQ(grow.ReplaceAll("a", "aa"), 3); // continues behind each replacement
    EXPECT_EQ(grow.ToUTF8String(), "aaaaaa");
    ZpString none("abc");
    EXPECT_EQ(none.ReplaceAll("", "x"), 0);
    EXPECT_EQ(none.ReplaceAll("z", "x"), 0);
    EXPECT_TRUE(none.IsLiteral());
    ZpString path("a/b/c");
    EXPECT_EQ(path.ReplaceChar(u'/', "\\\\"), 2);
    EXPECT_EQ(path.ToUTF8String(), "a\\\\b\\\\c");
    ZpString same("a.a");
    EXPECT_EQ(same.ReplaceChar(u'a', "aa"), 2);
    EXPECT_EQ(same.ToUTF8String(), "aa.aa");
    ZpString self("ab");
    EXPECT_EQ(self.ReplaceAll(self, self), 1);
    EXPECT_EQ(self.ToUTF8String(), "ab");
}

TEST(ZpString, SplitCases)
{
    struct Case
    {
        const char* mText;
        std::vector<std::string> mPieces;
    };
    const Case cases[] = {{",a,,b,", {"a", "", "b"}}, {"", {}},      {",,,", {}}, {"a", {"a"}}, {"a,,", {"a", ""}},
                          {"a,b", {"a", "b"}},        {",,x", {"x"}}};
    for (const Case& c : cases)
    {
        PieceList list;
        ZpString(c.mText).Split(u',', list);
        EXPECT_EQ(list.mPieces, c.mPieces) << c.mText;
    }
    // The library's string list takes the pieces as shared copies.
    ZpStringList strings;
    ZpString::FromU16(u"x;\u00E9;;z").Split(u';', strings);
    ASSERT_EQ(strings.GetCount(), 4);
    EXPECT_EQ(strings.Get(1).ToU16String(), u"\u00E9");
    EXPECT_TRUE(strings.Get(2).IsEmpty());
    const Case byText[] = {{"a--b--", {"a", "b"}}, {"--a", {"", "a"}},         {"", {}},
                           {"aXXb", {"a", "b"}},   {"a----b", {"a", "", "b"}}, {"plain", {"plain"}}};
    for (const Case& c : byText)
    {
        PieceList list;
        ZpString(c.mText).SplitByText(c.mText[0] == 'a' && c.mText[1] == 'X' ? "xx" : "--", list);
        EXPECT_EQ(list.mPieces, c.mPieces) << c.mText;
    }
}

// ------------------------------------------------------------------------------------ comparing

TEST(ZpString, CompareFoldsAccentsInEveryRepresentation)
{
    struct Case
    {
        const char* mA; // UTF-8
        const char* mB;
        bool mEqual;
        bool mEqualNoCase;
    };
    const Case cases[] = {
        {"\xC3\x89lan", "elan", false, true}, // Élan / elan
        {"\xC3\x89lan", "Elan", true, true},
        {"Elan", "elan", false, true},
        {"abc", "abd", false, false},
        {"abc", "ab", false, false},
        {"", "", true, true},
        {"\xC3\x85ngstr\xC3\xB6m", "angstrom", false, true},
        {"\xC3\x98", "o", false, false}, // Ø has no decomposition
        {"na\xC3\xAFve", "NAIVE", false, true},
    };
    for (const Case& c : cases)
    {
        const ZpString a = u8(c.mA);
        const ZpString b = u8(c.mB);
        EXPECT_EQ(a.Compare(b) == 0, c.mEqual) << c.mA << " / " << c.mB;
        EXPECT_EQ(a.CompareNoCase(b) == 0, c.mEqualNoCase) << c.mA << " / " << c.mB;
        EXPECT_EQ(b.CompareNoCase(a) == 0, c.mEqualNoCase);
    }
    // The four mixes of literal and block behave alike.
    const char* pairs[][2] = {{"Apple", "apple"}, {"abc", "abd"}, {"abc", "ab"}, {"b", "a"}};
    for (auto& p : pairs)
    {
        const ZpString la(p[0]), lb(p[1]);
        const ZpString wa = ZpString::FromText(p[0]), wb = ZpString::FromText(p[1]);
        const int32_t c = la.Compare(lb);
        const int32_t n = la.CompareNoCase(lb);
        EXPECT_EQ(la.Compare(wb), c);
        EXPECT_EQ(wa.Compare(lb), c);
        EXPECT_EQ(wa.Compare(wb), c);
        EXPECT_EQ(la.CompareNoCase(wb), n);
        EXPECT_EQ(wa.CompareNoCase(lb), n);
        EXPECT_EQ(wa.CompareNoCase(wb), n);
    }
    // The result is the difference of the first unequal characters.
    EXPECT_EQ(ZpString("abc").Compare("abd"), 'c' - 'd');
    EXPECT_EQ(ZpString("ab").Compare("abc"), -'c');
    EXPECT_EQ(ZpString("B").CompareNoCase("a"), 1);
    EXPECT_EQ(ZpString("\x80").Compare("a"), 0xFF80 - 'a'); // sign-extended literal byte
}

TEST(ZpString, CompareRanges)
{
    const ZpString s("xxHelloyy");
    EXPECT_EQ(s.Compare(2, "Help", 0, 3), 0);
    EXPECT_NE(s.Compare(2, "Help", 0, 4), 0);
    EXPECT_EQ(s.CompareNoCase(2, "--HELLO", 2, 5), 0);
    EXPECT_EQ(s.Compare(0, "abc", 0, 0), 0);
    EXPECT_EQ(s.Compare(100, "", 0, ZpString::kWhole), 0); // start clipped to the end
}

TEST(ZpString, AccentFoldingMatchesUnicodeData)
{
    // Expected folds derived with Python's unicodedata (tests/data/core/gen_accent_fold.py).
    std::ifstream file(dataPath("accent_fold.txt"));
    ASSERT_TRUE(file.good()) << dataPath("accent_fold.txt");
    std::map<uint32_t, uint32_t> expected;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        uint32_t c, base;
        fields >> std::hex >> c >> base;
        expected[c] = base;
    }
    EXPECT_EQ(expected.size(), static_cast<size_t>(kZpAccentFoldCount));
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        const auto it = expected.find(c);
        const uint32_t want = it != expected.end() ? it->second : c;
        const uint32_t got = ZpString::FoldAccent(static_cast<char16_t>(c));
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << c << " folds to " << got << ", expected " << want;
    }
    EXPECT_EQ(mismatches, 0);
    // The table is sorted (bisection relies on it) and spans U+00C0 to U+FB4E.
    for (int i = 1; i < kZpAccentFoldCount; ++i)
        EXPECT_LT(kZpAccentFoldTable[i - 1].mCharacter, kZpAccentFoldTable[i].mCharacter);
    EXPECT_EQ(kZpAccentFoldTable[0].mCharacter, 0x00C0);
    EXPECT_EQ(kZpAccentFoldTable[kZpAccentFoldCount - 1].mCharacter, 0xFB4E);
    EXPECT_EQ(ZpString::FoldAccent(0x01FC), 0x00C6);
    EXPECT_EQ(ZpString::FoldAccent(0x0386), 0x0391);
}

TEST(ZpString, HashIgnoresCaseAndSamplesLongTexts)
{
    EXPECT_EQ(ZpString("ABC").Hash(), ZpString("abc").Hash());
    EXPECT_EQ(ZpString("ABC").Hash(), u8("aBc").Hash());
    EXPECT_EQ(ZpString().Hash(), 0);
    // 'a' ^ ('b' << 1)
    EXPECT_EQ(ZpString("ab").Hash(), 0x61 ^ (0x62 << 1));
    // The low byte is sign-extended: U+00E9 contributes 0xFFFFFFE9.
    EXPECT_EQ(u8("\xC3\xA9").Hash(), static_cast<int32_t>(0xFFFFFFE9u));
    EXPECT_EQ(ZpString("\xE9").Hash(), static_cast<int32_t>(0xFFFFFFE9u));
    // 16 to 19 characters: only index 0 is sampled; from 20 on, indexes 0 and 4.
    EXPECT_EQ(ZpString("a123456789012345").Hash(), ZpString("Azzzzzzzzzzzzzzz").Hash());
    EXPECT_EQ(ZpString("a123456789012345").Hash(), 'a');
    EXPECT_EQ(ZpString("a123e567890123456789").Hash(), 'a' ^ ('e' << 4));
    // Shifts wrap at 32 positions (15 characters: shifts 0..14).
    EXPECT_EQ(ZpString("aaaaaaaaaaaaaaa").Hash(), ZpString("AAAAAAAAAAAAAAA").Hash());
}

TEST(ZpString, MatchScoreSumsBestPrefixes)
{
    struct Case
    {
        const char* mKey;
        const char* mText;
        int32_t mScore;
    };
    const Case cases[] = {{"Gain Left", "LeftGain", 8},
                          {"xyz", "abc", 0},
                          {"Frequency", "Freq", 4},
                          {"freq2 band", "BAND FREQUENCY", 8},
                          {"", "abc", 0},
                          {"abc", "", 0},
                          {"12-34", "1234", 0},
                          {"abab", "xabax", 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZpString(c.mKey).MatchScore(c.mText), c.mScore) << c.mKey << " / " << c.mText;
        EXPECT_EQ(ZpString::GetSimilarity(c.mKey, c.mText), c.mScore);
    }
}

TEST(ZpString, EqualityIsExact)
{
    EXPECT_EQ(ZpString("abc"), ZpString::FromU16(u"abc"));
    EXPECT_NE(ZpString("Elan"), u8("\xC3\x89lan"));
    EXPECT_NE(ZpString("abc"), ZpString("abd"));
    EXPECT_NE(ZpString("abc"), ZpString("ab"));
}

// ------------------------------------------------------------------------------------ numbers

TEST(ZpString, ToIntegerCases)
{
    struct Case
    {
        const char* mText;
        int32_t mRadix;
        int64_t mValue;
        int32_t mCount;
    };
    const Case cases[] = {{"1aG", 16, 26, 2},
                          {"-12x", 10, -12, 3},
                          {"", 10, 0, 0},
                          {"-", 10, 0, 1},
                          {"ff", 10, 0, 0},
                          {"FFff", 16, 0xFFFF, 4},
                          {"789", 8, 7, 1},
                          {"101102", 2, 22, 5},
                          {" 5", 10, 0, 0},
                          {"+5", 10, 0, 0},
                          {"--5", 10, 0, 1},
                          {"9223372036854775807", 10, INT64_MAX, 19},
                          {"18446744073709551617", 10, 1, 20},
                          {"-9223372036854775808", 10, INT64_MIN, 20},
                          {"12", 0, 0, 0}};
    for (const Case& c : cases)
    {
        int32_t count = -1;
        EXPECT_EQ(ZpString(c.mText).ToInteger(c.mRadix, &count), c.mValue) << c.mText;
        EXPECT_EQ(count, c.mCount) << c.mText;
        EXPECT_EQ(u8(c.mText).ToInteger(c.mRadix), c.mValue);
    }
    EXPECT_EQ(ZpString::FromU16(u"\u0661").ToInteger(), 0); // only ASCII digits
}

TEST(ZpString, FromIntegerCases)
{
    struct Case
    {
        int64_t mValue;
        int32_t mRadix;
        int32_t mWidth;
        char16_t mPad;
        const char* mExpected;
    };
    const Case cases[] = {{255, 16, 4, u'0', "00FF"},
                          {-5, 10, 0, u' ', "-5"},
                          {-5, 10, 4, u'0', "-0005"},
                          {42, 10, 4, u' ', "  42"},
                          {0, 10, 0, u' ', "0"},
                          {0, 16, 3, u'0', "000"},
                          {5, 2, 0, u' ', "101"},
                          {INT64_MIN, 10, 0, u' ', "-9223372036854775808"},
                          {INT64_MAX, 16, 0, u' ', "7FFFFFFFFFFFFFFF"},
                          {123, 10, 2, u'0', "123"},
                          {-1, 16, 0, u' ', "-1"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZpString::FromInteger(c.mValue, c.mRadix, c.mWidth, c.mPad).ToUTF8String(), c.mExpected);
    EXPECT_EQ(ZpString::FromUnsigned(UINT64_MAX).ToUTF8String(), "18446744073709551615");
    EXPECT_EQ(ZpString::FromUnsigned(UINT64_MAX, 2).GetLength(), 64);
    EXPECT_EQ(ZpString::FromUnsigned(10, 16, 2, u'0').ToUTF8String(), "0A");
    EXPECT_EQ(ZpString::FromHex8(-1).ToUTF8String(), "FFFFFFFF");
    EXPECT_EQ(ZpString::FromHex8(0x1234).ToUTF8String(), "00001234");
    EXPECT_EQ(ZpString::FormatInteger(0x1A, 16, 8, u'0').ToUTF8String(), "0000001A");
    // Widths beyond the customary 63 characters are built, not overrun.
    EXPECT_EQ(ZpString::FromInteger(-7, 10, 200, u'0').GetLength(), 201);
}

TEST(ZpString, ToDoubleCases)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case
    {
        const char16_t* mText;
        double mValue;
    };
    const Case cases[] = {{u"3.5", 3.5},
                          {u"  -2.25e2", -225.0},
                          {u"+1.5", 1.5},
                          {u".5", 0.5},
                          {u"5.", 5.0},
                          {u"1e", 1.0},
                          {u"1e+", 1.0},
                          {u"2E3x", 2000.0},
                          {u"abc", 0.0},
                          {u"", 0.0},
                          {u"-", 0.0},
                          {u".", 0.0},
                          {u"0x1p4", 16.0},
                          {u"0x10", 16.0},
                          {u"-0x.8", -0.5},
                          {u"0x", 0.0},
                          {u"0xg", 0.0},
                          {u"12,5", 12.0},
                          {u" \t\n\r\v\f7", 7.0},
                          {u"\u00A07", 0.0},
                          {u"1\u0661", 1.0},
                          {u"\u0661", 0.0},
                          // Non-finite texts read as nothing; out-of-range values saturate or vanish.
                          {u"inf", 0.0},
                          {u"-infinity", 0.0},
                          {u"nan", 0.0},
                          {u"NaN(123)", 0.0},
                          {u"1e999", kMax},
                          {u"-1e999", -kMax},
                          {u"1e-999", 0.0},
                          {u"0.0000000000001e-400", 0.0},
                          {u"123456e400", kMax},
                          {u"0x1p99999", kMax},
                          {u"0x1p-99999", 0.0},
                          {u"--1", 0.0},
                          {u"+-1", 0.0}};
    for (const Case& c : cases)
    {
        const double got = ZpString::FromU16(c.mText).ToDouble();
        EXPECT_EQ(bitsOf(got), bitsOf(c.mValue)) << ZpString::FromU16(c.mText) << " gives " << got;
    }
    EXPECT_EQ(bitsOf(ZpString("-0").ToDouble()), bitsOf(-0.0));
    // A long number text (past the stack buffer) still reads.
    std::string longText = "0." + std::string(300, '0') + "1e301";
    EXPECT_DOUBLE_EQ(ZpString::FromText(longText.c_str()).ToDouble(), 1.0);
    EXPECT_DOUBLE_EQ(ZpString("4.9406564584124654e-324").ToDouble(), 4.9406564584124654e-324);
}

TEST(ZpString, FromDoubleCases)
{
    struct Case
    {
        double mValue;
        int32_t mDecimals;
        const char* mExpected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{3.14159, 2, "3.14"},  {1.5, 4, "1.5000"}, {0.0, 1, "0.0"},
                          {-0.001, 2, "-0.00"},  {2.5, 0, "2"},      {1e21, 0, "1000000000000000000000"},
                          {-12.5, 3, "-12.500"}, {0.5, -3, "0"},     {nan, 2, "nan"},
                          {-nan, 2, "nan"},      {inf, 2, "inf"},    {-inf, 0, "-inf"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZpString::FromDouble(c.mValue, c.mDecimals).ToUTF8String(), c.mExpected) << c.mValue;
    EXPECT_EQ(ZpString::FromDouble(std::numeric_limits<double>::max(), 99).GetLength(), 309 + 1 + 99);
    EXPECT_EQ(ZpString::FromDouble(1.0, 1000).GetLength(), 101); // decimals clipped to 99
}

// Fixed-point texts are the standard library's to the last digit, also where the integer path
// takes them: ties of every rounding position (k / 2^j), values around the powers of ten, 2^64
// and the end of the exact range, tiny and subnormal values, each with 0 to 21 decimals.
TEST(ZpString, FromDoubleMatchesToChars)
{
    std::mt19937_64 random(20261227);
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.125, 0.375, 9.995, 1.005, 0.045, 1e-300,
                                  5e-324, 2.2250738585072014e-308, 18446744073709551616.0, 18446744073709549568.0,
                                  9223372036854775808.0, 2251799813685248.5, 4503599627370495.5, 1e19, 9.999999e18};
    for (int32_t i = 0; i < 4000; ++i)
    {
        // Halves, quarters, ... of small integers: exact ties at some number of decimals.
        const double tie = std::ldexp(double(random() % 100000), -int32_t(random() % 30));
        values.push_back(random() % 2 != 0 ? -tie : tie);
        values.push_back(std::pow(10.0, double(int64_t(random() % 44) - 22)) * (1.0 + double(random() % 1000) / 1e3));
        values.push_back(std::bit_cast<double>(random() & ~(uint64_t(1) << 63)));
        values.push_back(std::nextafter(std::pow(10.0, double(random() % 20)), 0.0));
    }
    int32_t checked = 0;
    for (const double value : values)
    {
        if (!std::isfinite(value))
            continue;
        for (int32_t decimals = 0; decimals <= 21; ++decimals)
        {
            char expected[1024];
            const auto r = std::to_chars(expected, expected + sizeof(expected), value, std::chars_format::fixed, decimals);
            ASSERT_EQ(r.ec, std::errc());
            ASSERT_EQ(ZpString::FromDouble(value, decimals).ToUTF8String(), std::string(expected, r.ptr))
                << std::hexfloat << value << " " << decimals;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300000);
}

TEST(ZpString, NumberTextMatchesPythonReference)
{
    // Reference conversions from Python's correctly rounded "%.*f" and float() (gen_number_cases.py).
    std::ifstream file(dataPath("number_cases.txt"));
    ASSERT_TRUE(file.good()) << dataPath("number_cases.txt");
    std::string line;
    int formatted = 0, parsed = 0;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "F")
        {
            std::string bitsText, expected;
            int decimals = 0;
            fields >> bitsText >> decimals >> expected;
            const double value = doubleOf(std::stoull(bitsText, nullptr, 16));
            EXPECT_EQ(ZpString::FromDouble(value, decimals).ToUTF8String(), expected) << line;
            ++formatted;
        }
        else if (kind == "P")
        {
            std::string text, bitsText;
            fields >> text >> bitsText;
            EXPECT_EQ(bitsOf(ZpString::FromText(text.c_str()).ToDouble()), std::stoull(bitsText, nullptr, 16)) << line;
            ++parsed;
        }
    }
    EXPECT_GT(formatted, 1000);
    EXPECT_GT(parsed, 400);
}

// ------------------------------------------------------------------------------------ conversions

TEST(ZpString, ToNarrowFoldsAndTruncates)
{
    struct Case
    {
        const char16_t* mText;
        std::vector<uint8_t> mBytes;
    };
    const Case cases[] = {{u"\u00C6r\u00F8", {0xC6, 0x72, 0xF8}},
                          {u"\u00E9", {0x65}},
                          {u"\u20AC", {0xAC}},
                          {u"\u01FC", {0xC6}},
                          {u"ab", {0x61, 0x62}}};
    for (const Case& c : cases)
    {
        const ZpMemoryBlock block = ZpString::FromU16(c.mText).ToNarrow();
        EXPECT_FALSE(block.IsBorrowed());
        EXPECT_EQ(std::vector<uint8_t>(block.GetData(), block.GetData() + block.GetSize()), c.mBytes);
    }
    const char* literal = "lit";
    const ZpString s(literal);
    const ZpMemoryBlock borrowed = s.ToNarrow(true);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_EQ(borrowed.GetData(), reinterpret_cast<const uint8_t*>(literal));
    EXPECT_EQ(borrowed.GetSize(), 4);
    const ZpMemoryBlock terminated = ZpString::FromU16(u"ab").ToNarrow(true);
    EXPECT_EQ(terminated.GetSize(), 3);
    EXPECT_EQ(terminated.GetData()[2], 0);
}

TEST(ZpString, ToWideWrapsBlocksAndWidensLiterals)
{
    const ZpString block = ZpString::FromU16(u"wide");
    const ZpMemoryBlock wrapped = block.ToWide(true);
    EXPECT_TRUE(wrapped.IsBorrowed());
    EXPECT_EQ(reinterpret_cast<const char16_t*>(wrapped.GetData()), block.GetWideChars());
    EXPECT_EQ(wrapped.GetSize(), 10);
    EXPECT_EQ(block.GetReferenceCount(), 1); // the wrapper holds no reference
    const ZpMemoryBlock widened = ZpString("a\x80").ToWide();
    EXPECT_FALSE(widened.IsBorrowed());
    ASSERT_EQ(widened.GetSize(), 4);
    const auto* chars = reinterpret_cast<const char16_t*>(widened.GetData());
    EXPECT_EQ(chars[0], u'a');
    EXPECT_EQ(chars[1], 0xFF80);
}

TEST(ZpString, Utf8MatchesPythonEncoding)
{
    // Bytes from Python: "Élan € 🎵 日本".encode("utf-8").
    const std::string bytes = "\xc3\x89lan \xe2\x82\xac \xf0\x9f\x8e\xb5 \xe6\x97\xa5\xe6\x9c\xac";
    const ZpString s = ZpString::FromUTF8(bytes);
    EXPECT_EQ(s.ToU16String(), u"\u00C9lan \u20AC \U0001F3B5 \u65E5\u672C");
    EXPECT_EQ(s.ToUTF8String(), bytes);
    const ZpMemoryBlock block = s.ToUTF8(true);
    ASSERT_EQ(block.GetSize(), static_cast<int32_t>(bytes.size()) + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData())), bytes);
    EXPECT_EQ(ZpString("plain").ToUTF8String(), "plain");
}

TEST(ZpString, Utf8CodecRulesForBrokenInput)
{
    struct DecodeCase
    {
        std::string mBytes;
        std::u16string mText;
    };
    const DecodeCase decode[] = {
        {"\xC3", u""}, // sequence pending at the end: dropped
        {"\xC3"
         "A",
         u"\x0001"},                        // broken sequence: U+0001, the byte is consumed
        {"\xEF\xBB\xBFx", u"x"},            // byte-order mark dropped
        {"\x80x\xBF", u"x"},                // stray continuation bytes skipped
        {"\xF8\xFFx", u"x"},                // invalid lead bytes skipped
        {std::string("a\0b", 3), u"a"},     // 0 ends the text
        {"\xC0\x80", std::u16string(1, 0)}, // overlong forms pass without a test
    };
    for (const DecodeCase& c : decode)
        EXPECT_EQ(ZpString::FromUTF8(c.mBytes).ToU16String(), c.mText);
}

TEST(ZpString, Utf8EncodingMatchesPython)
{
    // Bytes from Python, reading the UTF-16 units as the string holds them:
    //   text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "ignore").encode("utf-8")
    // so surrogate pairs combine and unpaired surrogates are dropped.
    struct EncodeCase
    {
        std::u16string mText;
        std::string mBytes;
    };
    const EncodeCase encode[] = {
        {u"\xD800"
         u"a",
         "a"},                                       // unpaired high surrogate dropped
        {u"a\xDC00", "a"},                           // low surrogate without a high one dropped
        {u"\xD800\xD83C\xDFB5", "\xF0\x9F\x8E\xB5"}, // a second high surrogate replaces the first
        {u"\xD800\xD800\xDC00", "\xF0\x90\x80\x80"},
        {u"\xDC00\xD800", ""},
        {u"x\xD800", "x"}, // held surrogate at the end dropped
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
        // The top of the last plane is ordinary text: four bytes each, never a single raw byte.
        {u"\U0010FE41", "\xF4\x8F\xB9\x81"},
        {u"\U0010FE01\U0010FE80\U0010FEFF", "\xF4\x8F\xB8\x81\xF4\x8F\xBA\x80\xF4\x8F\xBB\xBF"},
        {u"\U0010FE00\U0010FF00\U0010FFFF", "\xF4\x8F\xB8\x80\xF4\x8F\xBC\x80\xF4\x8F\xBF\xBF"},
    };
    for (const EncodeCase& c : encode)
    {
        const ZpString text = ZpString::FromU16(c.mText);
        EXPECT_EQ(text.ToUTF8String(), c.mBytes);
        const ZpMemoryBlock block = text.ToUTF8(true);
        ASSERT_EQ(block.GetSize(), static_cast<int32_t>(c.mBytes.size()) + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), c.mBytes.size()), c.mBytes);
        EXPECT_EQ(block.GetData()[c.mBytes.size()], 0);
    }
}

TEST(ZpString, Utf8RoundTripKeepsTheLastPlane)
{
    // Every code point of U+10FE00-U+10FFFF survives a trip through UTF-8.
    std::u16string text;
    for (char32_t cp = 0x10FE00; cp <= 0x10FFFF; ++cp)
    {
        text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    const ZpString original = ZpString::FromU16(text);
    EXPECT_EQ(ZpString::FromUTF8(original.ToUTF8String()).ToU16String(), text);
    const ZpMemoryBlock block = original.ToUTF8();
    EXPECT_EQ(block.GetSize(), 4 * 512);
    const std::string bytes(reinterpret_cast<const char*>(block.GetData()), static_cast<size_t>(block.GetSize()));
    EXPECT_EQ(ZpString::FromUTF8(bytes).ToU16String(), text);
}

TEST(ZpString, StreamsAsUtf8)
{
    std::ostringstream out;
    out << ZpString::FromU16(u"\u00E9!");
    EXPECT_EQ(out.str(), "\xC3\xA9!");
}

// ------------------------------------------------------------------------------------ memory

TEST(ZpString, OperationsLeakNothingAndSurviveEveryAllocationFailure)
{
    const auto ops = {
        +[] {
            ZpString s("abc");
            s.Append(ZpString::FromU16(u"def"));
            ZpString t = s.Mid(1, 3);
            t.Insert(1, s);
        },
        +[] {
            ZpString s = ZpString::FromUTF8("\xC3\x89lan, b, c");
            PieceList list;
            s.Split(u',', list);
            s.ReplaceAll("an", "AN and more");
            (void)s.ToUTF8(true);
            (void)s.ToNarrow(true);
            (void)ZpString("lit").ToWide(true);
        },
        +[] {
            ZpString s = ZpString::FromInteger(-12345, 10, 10, u'0');
            s.Append(ZpString::FromDouble(3.25, 3));
            s = s.Concat(s).ToUpper().ToLower();
            s.Trim();
            s.RemoveBlanks();
            ZpString copy = s;
            copy.AppendRepeated(u'x', 100);
        },
        +[] {
            ZpMemoryBlock block;
            block.AllocateData(10);
            ZpMemoryBlock other = block;
            other.ResizeData(100);
            ZpMemoryBlock copy;
            copy.CopyFrom(other);
            copy.CreateEmpty();
        },
    };
    int index = 0;
    for (auto op : ops)
    {
        EXPECT_EQ(ZpCountLeaks(op), 0) << index;
        EXPECT_GT(ZpCountingHooks::RunWithFailures(op), 0) << index;
        ++index;
    }
}

TEST(ZpString, FailedGrowthLeavesStringUnchanged)
{
    ZpString s = ZpString::FromU16(u"abc");
    ZpString shared = ZpString::FromU16(u"xyz");
    ZpString other = shared;
    {
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        EXPECT_THROW(s.AppendRepeated(u'x', 40), ZpException); // Reallocate fails
        EXPECT_THROW(other.AppendText("!"), ZpException);      // copy of a shared block fails
        ZpString literal("lit");
        EXPECT_THROW(literal.AppendText("!"), ZpException); // widening a literal fails
        EXPECT_TRUE(literal.IsLiteral());
        EXPECT_EQ(literal.ToU16String(), u"lit");
    }
    EXPECT_EQ(s.ToU16String(), u"abc");
    EXPECT_EQ(other.ToU16String(), u"xyz");
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    // Lengths beyond any block are refused before anything is written, not wrapped around.
    EXPECT_THROW(s.AppendRepeated(u'x', INT32_MAX), ZpException);
    EXPECT_THROW(s.AppendWide(u"x", INT32_MAX - 2), ZpException);
    EXPECT_THROW(s.InsertWide(1, u"x", INT32_MAX), ZpException);
    EXPECT_THROW(s.GetBuffer(INT32_MAX), ZpException);
    EXPECT_EQ(s.ToU16String(), u"abc");
}

TEST(ZpString, CopiesOnManyThreads)
{
    const ZpString shared = ZpString::FromU16(u"shared text");
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                ZpString copy = shared;
                ZpString again(copy);
                if (again.GetLength() != 11)
                    ok = false;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(shared.GetReferenceCount(), 1);
}

TEST(ZpMemoryBlock, SharesAndReleases)
{
    ZpMemoryBlock a;
    EXPECT_EQ(a.GetReferenceCount(), 0);
    a.CreateEmpty();
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    a.AllocateData(4);
    ZpMemoryBlock b = a;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    b.GetData()[0] = 7; // shared bytes
    EXPECT_EQ(a.GetData()[0], 7);
    b.Assign(b); // self-assignment keeps the block
    EXPECT_EQ(b.GetReferenceCount(), 2);
    b.Release();
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(b.GetSize(), 0);

    ZpMemoryBlock c;
    c.AttachBorrowed("abcd", 4);
    ZpMemoryBlock d;
    d.CopyFrom(c);
    EXPECT_FALSE(d.IsBorrowed());
    EXPECT_TRUE(d.Equals(c));
    d.ResizeData(2);
    EXPECT_FALSE(d.Equals(c));
    c.ResizeData(6); // borrowed data is copied first
    EXPECT_FALSE(c.IsBorrowed());
    EXPECT_EQ(std::memcmp(c.GetData(), "abcd\0\0", 6), 0);
    c.FreeData();
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_EQ(ZpCountLeaks([] {
                  ZpMemoryBlock e;
                  e.AttachOwned(ZpHookAllocate(8), 8);
                  ZpMemoryBlock f = e, g;
                  g = std::move(f);
              }),
              0);
}
