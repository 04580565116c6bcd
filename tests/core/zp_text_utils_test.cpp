#include "core/zp_text_utils.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

TEST(ZpCharFilter, AcceptsExactlyItsRanges)
{
    const ZpCharFilter::LettersFilter letters;
    const ZpCharFilter::IntegerFilter integer;
    const ZpCharFilter::AlphaStrictFilter alphaStrict;
    const ZpCharFilter::FloatFilter real;
    const ZpCharFilter::AlphaFilter alpha;
    const ZpCharFilter::IntegerHexaFilter hexa;
    const ZpCharFilter::AllFilter all;
    struct Case
    {
        const ZpCharFilter::Interface* filter;
        uint8_t kind;
        const char16_t* accepted;
    };
    const Case cases[] = {
        {&letters, 1, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {&integer, 2, u"0123456789-"},
        {&alphaStrict, 3, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {&real, 6, u"0123456789-."},
        {&alpha, 7, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. "},
        {&hexa, 10, u"0123456789abcdefABCDEF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.filter->GetKind(), c.kind);
        std::u16string accepted(c.accepted);
        // Whole 16-bit values: U+0141 and U+FF41 (a full-width "a") share low bytes with ASCII
        // characters, yet pass no filter.
        for (uint32_t ch = 0; ch <= 0xFFFF; ++ch)
        {
            bool expected = accepted.find(static_cast<char16_t>(ch)) != std::u16string::npos;
            ASSERT_EQ(c.filter->Accept(static_cast<char16_t>(ch)), expected)
                << "kind " << int(c.kind) << " U+" << std::hex << ch;
        }
    }
    EXPECT_EQ(all.GetKind(), 23);
    EXPECT_TRUE(all.Accept(0x0141));
    EXPECT_TRUE(all.Accept(0));
    EXPECT_FALSE(hexa.Accept(0x0141));
    EXPECT_TRUE(alpha.Accept(u' '));
    EXPECT_FALSE(alphaStrict.Accept(u' '));

    ZpString text = ZpString::FromU16(u"-12.5e3 \u0141x");
    text.Filter(real);
    EXPECT_EQ(text, ZpString("-12.53"));
}

namespace {

struct ScanResult
{
    int32_t count;
    std::vector<std::string> fields;
};

ScanResult Scan(const char* pattern, const char* text)
{
    ZpTextScanner scanner(pattern, ZpString::FromUTF8(text));
    ScanResult result{scanner.GetCount(), {}};
    for (int32_t i = 0; i < scanner.GetCount() && i < ZpTextScanner::kMaxFields; ++i)
        result.fields.push_back(scanner.GetField(i).ToUTF8String());
    return result;
}

} // namespace

TEST(ZpTextScanner, CapturesByPattern)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        int32_t count;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"{0:02}:{1:02}:{2:02}.{3}", "12:30", 2, {"12", "30"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "07:08:09.5000", 4, {"07", "08", "09", "5000"}},
        {"{0}.{1}.{2}.{3}", "1.2.3", 3, {"1", "2", "3"}},
        {"{0}.{1}.{2}.{3}", "1.2.3.4.5", 4, {"1", "2", "3", "4.5"}},
        {"{0} {1}", "abc   \t def", 2, {"abc", "def"}}, // a blank matches a run of blanks and tabs
        {"{0}  {1}", "abc def", 2, {"abc", "def"}},     // consecutive pattern blanks match one run
        {"{0},{1}", "640,480", 2, {"640", "480"}},
        {"{0},{1}", "640;480", 1, {"640;480"}}, // no comma: the first field takes it all
        {"size {0}", "size 12", 1, {"12"}},
        {"size {0}", "Size 12", 0, {}}, // literals match exactly
        {"{{{0}}}", "{7}", 1, {"7"}},   // "{{" matches "{", "}}" matches "}"
        {"{0}}}", "7}x", 1, {"7"}},
        {"{0}", "", 0, {}}, // an empty text reaches nothing
        {"", "abc", 0, {}},
        {"{0}{1}", "ab{c", 2, {"ab", "{c"}}, // a placeholder after a placeholder
        {"{0x}-{1}", "ff-10", 2, {"ff", "10"}},
        {"a {0}", "a", 0, {}},              // the text ends before the blank
        {"a {0}", "ax", 0, {}},             // a blank in the pattern needs one in the text
        {"{0} b", "x\x01\x02 b", 1, {"x"}}, // a capture before a blank stops at codes <= 32
    };
    for (const Case& c : cases)
    {
        ScanResult result = Scan(c.pattern, c.text);
        EXPECT_EQ(result.count, c.count) << c.pattern << " / " << c.text;
        EXPECT_EQ(result.fields, c.fields) << c.pattern << " / " << c.text;
    }
}

TEST(ZpTextScanner, ReadsIntegersInOrder)
{
    int32_t a = -1, b = -1, c = -1, d = -1;
    ZpTextScanner scanner("{0}.{1}.{2}.{3}", "1.2.3.4.5");
    scanner.ReadInt32(a).ReadInt32(b).ReadInt32(c).ReadInt32(d);
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(scanner.GetCount(), 4);

    // A field without digits gives 0 and ends the reading.
    int16_t x = 5, y = 5, z = 5;
    ZpTextScanner stops("{0},{1},{2}", "7,abc,9");
    stops.ReadInt16(x).ReadInt16(y).ReadInt16(z);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(stops.GetCount(), 1);

    // 64-bit reads do not stop on empty fields.
    int64_t p = 5, q = 5;
    ZpTextScanner wide("{0},{1}", ",42");
    wide.ReadInt64(p).ReadInt64(q);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(q, 42);

    // Hexadecimal fields, truncation to the width and reads past the count.
    int8_t small = 0;
    int32_t hex = 0, untouched = 77;
    ZpTextScanner mixed("{0x}:{1}", "7fFF:300");
    mixed.ReadInt32(hex).ReadInt8(small).ReadInt32(untouched);
    EXPECT_EQ(hex, 0x7FFF);
    EXPECT_EQ(small, static_cast<int8_t>(300 & 0xFF));
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(mixed.GetFieldFlags(0), 1);

    ZpString s;
    ZpTextScanner strings("{0}={1}", "key=value");
    strings.ReadString(s);
    EXPECT_EQ(s, ZpString("key"));
    strings.ReadString(s).ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ZpTextScanner, UnfinishedSpecificationThrows)
{
    for (const char* pattern : {"{", "{0", "{0;+", "a{1:02"})
    {
        try
        {
            ZpTextScanner scanner(pattern, "a12");
            ADD_FAILURE() << "no exception for " << pattern;
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Formatting string ends in an argument specification.");
        }
    }
    // The scan stops before an unfinished placeholder when the text is exhausted.
    EXPECT_EQ(ZpTextScanner("ab{0", "ab").GetCount(), 0);
}

TEST(ZpTextScanner, PlaceholderNumbersOutsideTheFieldsAreHarmless)
{
    int32_t value = 9;
    ZpTextScanner scanner("{99}-{-1}-{0}", "1-2-3");
    EXPECT_EQ(scanner.GetCount(), 3);
    EXPECT_EQ(scanner.GetField(0), ZpString("3"));
    EXPECT_TRUE(scanner.GetField(99).IsEmpty());
    scanner.ReadInt32(value);
    EXPECT_EQ(value, 3);

    std::string many;
    std::string text;
    for (int i = 0; i < 40; ++i)
    {
        // Appended piece by piece: GCC 12 warns falsely on chained std::string additions at -O3.
        std::string number = std::to_string(i);
        many.append("{").append(number).append("},");
        text.append(number).append(",");
    }
    ZpTextScanner wide(many.c_str(), ZpString::FromUTF8(text));
    EXPECT_EQ(wide.GetCount(), 40);
    int64_t out = -1;
    for (int i = 0; i < 40; ++i)
        wide.ReadInt64(out);
    EXPECT_EQ(out, 0) << "fields beyond the 32 read as empty";
}

TEST(ZpTextScanner, CopiesShareTheBody)
{
    ZpTextScanner a("{0},{1}", "1,2");
    int32_t x = 0;
    ZpTextScanner b = a;
    b.ReadInt32(x);
    EXPECT_EQ(a.GetNext(), 1);
    a = ZpTextScanner("{0}", "5");
    EXPECT_EQ(b.GetNext(), 1);
    a.ReadInt32(x);
    EXPECT_EQ(x, 5);
}

TEST(ZpTextUtils, ColorAndPairTexts)
{
    EXPECT_EQ(ZpColorToHexString(255, 128, 0, 255), ZpString("FF8000FF"));
    EXPECT_EQ(ZpColorToHexString(0, 0, 0, 0), ZpString("00000000"));
    EXPECT_EQ(ZpColorToHexString(1, 0xAB, 0x0C, 0x7F), ZpString("01AB0C7F"));
    EXPECT_EQ(ZpFormatIntPair(450, 520), ZpString("450,520"));
    EXPECT_EQ(ZpFormatIntPair(-3, 0), ZpString("-3,0"));
    int32_t w = 0, h = 0;
    ZpTextScanner("{0},{1}", ZpFormatIntPair(1234567, -89)).ReadInt32(w).ReadInt32(h);
    EXPECT_EQ(w, 1234567);
    EXPECT_EQ(h, -89);
}

TEST(ZpTextUtils, NoteNames)
{
    struct Case
    {
        double frequency;
        const char* name;
    };
    const Case cases[] = {
        {440.0, "A4"},  {261.63, "C4"},  {27.5, "A0"},    {523.2511, "C5"}, {466.16, "A#4"}, {452.8, "A4"},
        {453.0, "A#4"}, {8.1758, "C-1"}, {4186.01, "C8"}, {0.0, ""},        {-440.0, ""},    {1e-300, ""},
        {INFINITY, ""}, {-INFINITY, ""}, {NAN, ""},       {1e300, "G992"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZpNoteNameOfFrequency(c.frequency).ToUTF8String(), c.name) << c.frequency;
    // Every semitone from C0 up to B9 names itself.
    const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int midi = 12; midi < 132; ++midi)
    {
        double f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        std::string expected = std::string(names[midi % 12]) + std::to_string(midi / 12 - 1);
        EXPECT_EQ(ZpNoteNameOfFrequency(f).ToUTF8String(), expected) << f;
    }
}

TEST(ZpReplaceAllRepeatedly, ExpandsWhatEarlierValuesBroughtInAndStopsOnCycles)
{
    ZpStringList names, values;
    names.Add(ZpString("{app}"));
    values.Add(ZpString("{root}/App"));
    names.Add(ZpString("{root}"));
    values.Add(ZpString("C:/Programs"));
    // Either order: the value of one name brings in the other, expanded in a later pass.
    for (bool reversed : {false, true})
    {
        ZpStringList n = names, v = values;
        if (reversed)
        {
            n = ZpStringList();
            v = ZpStringList();
            n.Add(names[1]);
            v.Add(values[1]);
            n.Add(names[0]);
            v.Add(values[0]);
        }
        ZpString text("{app}/Plug-ins and {ROOT}");
        EXPECT_EQ(ZpReplaceAllRepeatedly(text, n, v), 3);
        EXPECT_EQ(text.ToUTF8String(), "C:/Programs/App/Plug-ins and C:/Programs");
    }
    // A name whose value holds the name again ends after the passes allowed.
    ZpStringList selfNames, selfValues;
    selfNames.Add(ZpString("{x}"));
    selfValues.Add(ZpString("a{x}"));
    ZpString text("{x}");
    EXPECT_EQ(ZpReplaceAllRepeatedly(text, selfNames, selfValues), 16);
    EXPECT_EQ(text.ToUTF8String(), std::string(16, 'a') + "{x}");
}

TEST(ZpMemoryBlock, CompareGivesTheSizeDifferenceOrTheFirstDifferingByte)
{
    auto block = [](std::vector<uint8_t> bytes) {
        ZpMemoryBlock b;
        b.AllocateData(int32_t(bytes.size()));
        if (!bytes.empty())
            std::memcpy(b.GetData(), bytes.data(), bytes.size());
        return b;
    };
    std::vector<uint8_t> digest(16, 7);
    EXPECT_EQ(block(digest).Compare(block(digest)), 0);
    EXPECT_EQ(block(digest).Compare(block(std::vector<uint8_t>(15, 7))), 1);
    EXPECT_EQ(block({1, 2}).Compare(block({1, 2, 3, 4})), -2);
    EXPECT_EQ(block({1, 0x80}).Compare(block({1, 0x7f})), 1); // unsigned bytes
    EXPECT_EQ(block({0, 9}).Compare(block({1, 0})), -1);
    EXPECT_EQ(ZpMemoryBlock().Compare(block({})), 0);
}
