#include "core/zp_platform_win32.h"
#include "core/zp_shell.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>
#include <vector>

// Every quoted argument splits back into itself by the system's command-line parser.
TEST(ZpShellWin32, QuotedArgumentsSplitBackExactly)
{
    const std::vector<std::u16string> arguments = {
        u"plain", u"", u"two words", u"say \"hi\"", u"C:\\my dir\\", u"a\\\\\"b", u"trailing\\\\", u"\"",
        u"\\\"", u"&|<>^%!", u"\u00e9t\u00e9 \u20ac", u"tab\there",
    };
    ZpStringList list;
    for (const std::u16string& a : arguments)
        list.Add(ZpString::FromU16(a));
    const ZpString line = ZpBuildCommandLine("C:/Program Files/app.exe", &list);
    std::wstring wide(line.GetLength(), L'\0');
    for (int32_t i = 0; i < line.GetLength(); ++i)
        wide[static_cast<size_t>(i)] = static_cast<wchar_t>(line[i]);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
    EXPECT_EQ(std::wstring(argv[0]), L"C:/Program Files/app.exe");
    for (size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(std::u16string(ZpAsUtf16(argv[i + 1])), arguments[i]) << i;
    LocalFree(argv);
}
