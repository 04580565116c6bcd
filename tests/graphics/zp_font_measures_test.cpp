// Line measures of ZpFont (width, fit count, index at x) against the table that
// zp_font_measures_reference.py computes from FreeType's own advances for the same font file; the
// script runs this program with the table's path in ZP_FONT_MEASURES.
#include "graphics/zp_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

ZpString DecodeCodes(const std::string& codes)
{
    ZpString text;
    if (codes == "-")
        return text;
    std::stringstream in(codes);
    std::string code;
    while (std::getline(in, code, ','))
        text.AppendChar(char16_t(std::stoi(code)));
    return text;
}

} // namespace

TEST(ZpFontMeasures, MatchFreeTypeAdvancesOfTheSameFontFile)
{
    const char* table = std::getenv("ZP_FONT_MEASURES");
    const char* file = std::getenv("ZP_FONT_MEASURES_FONT");
    if (table == nullptr || file == nullptr)
        GTEST_SKIP() << "run by zp_font_measures_reference.py";
    ZpFontDescriptor descriptor;
    descriptor.SetFilePath(ZpString::FromUTF8(file));
    ZpFont font;
    font.LoadFile(descriptor);
    std::ifstream in(table);
    std::string kind, codes;
    int32_t size = 0, spacing = 0, limit = 0, expected = 0, expectedUsed = 0;
    int32_t rows = 0;
    while (in >> kind >> size >> spacing >> codes >> limit >> expected >> expectedUsed)
    {
        if (font.GetHeight() != size)
            font.SetPixelSize(size, 0);
        font.SetSpaceBetweenChars(spacing);
        const ZpString text = DecodeCodes(codes);
        int32_t used = -1;
        SCOPED_TRACE(kind + " size " + std::to_string(size) + " spacing " + std::to_string(spacing) + " text " + codes +
                     " limit " + std::to_string(limit));
        if (kind == "width")
            EXPECT_EQ(font.GetTextWidth(text), expected);
        else if (kind == "fit")
        {
            EXPECT_EQ(font.GetFitCount(text, 0, -1, limit, &used), expected);
            EXPECT_EQ(used, expectedUsed);
        }
        else
        {
            EXPECT_EQ(font.GetIndexAtX(text, 0, -1, limit, &used), expected);
            EXPECT_EQ(used, expectedUsed);
        }
        ++rows;
    }
    EXPECT_GT(rows, 500);
    // A range inside a longer text measures as the text of that range alone.
    const ZpString text = DecodeCodes("72,101,108,108,111");
    EXPECT_EQ(font.GetTextWidth(text, 1, 3), font.GetTextWidth(text.Mid(1, 3)));
    EXPECT_EQ(font.GetIndexAtX(text, 2, 2, 100000, nullptr), 2);
    EXPECT_EQ(font.GetFitCount(text, 4, 10, 100000, nullptr), 1);
}
