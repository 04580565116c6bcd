#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string u8(const ZpString& s)
{
    return s.ToUTF8String();
}

std::vector<std::string> sOpened;

bool recordOpen(const ZpString& target)
{
    sOpened.push_back(u8(target));
    return true;
}

struct ShellHookScope
{
    ShellHookScope()
    {
        sOpened.clear();
        ZpSetShellOpenHook(&recordOpen);
    }
    ~ShellHookScope() { ZpSetShellOpenHook(nullptr); }
};

} // namespace

TEST(ZpShell, QuotesByTheCommandLineRules)
{
    struct Case
    {
        const char* argument;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
        {"&|<>^%", "&|<>^%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(ZpQuoteCommandLineArgument(c.argument)), c.quoted) << c.argument;
    ZpStringList arguments;
    arguments.Add("-x");
    arguments.Add("a b");
    EXPECT_EQ(u8(ZpBuildCommandLine("C:/Program Files/p.exe", &arguments)), "\"C:/Program Files/p.exe\" -x \"a b\"");
}

TEST(ZpShell, OpensOnlyWebAndMailAddresses)
{
    struct Case
    {
        const char* text;
        const char* url; // "" when refused
    };
    const Case cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"https://example.com/a?b=c&d", "https://example.com/a?b=c&d"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"example.com/a b\"c", "http://example.com/a%20b%22c"},
        {"http://x/\" & calc", "http://x/%22%20&%20calc"},
        {"file:///C:/Windows/system32/calc.exe", ""},
        {"C:/Windows/system32/calc.exe", ""},
        {"javascript:alert(1)", ""},
        {"ms-settings:", ""},
        {"http:calc", ""},
        {"http://", ""},
        {"\\\\server\\share\\evil.exe", "http://%5C%5Cserver%5Cshare%5Cevil.exe"}, // a web address, not a share
    };
    ShellHookScope hook;
    for (const Case& c : cases)
    {
        EXPECT_EQ(u8(ZpMakeSafeURL(c.text)), c.url) << c.text;
        if (c.url[0] != 0)
        {
            ZpOpenURL(c.text);
            ASSERT_FALSE(sOpened.empty());
            EXPECT_EQ(sOpened.back(), c.url);
        }
        else
            EXPECT_THROW(ZpOpenURL(c.text), ZpException) << c.text;
    }
}

TEST(ZpShell, MailAddressPartsArePercentEncoded)
{
    EXPECT_EQ(u8(ZpMakeMailURL("info@example.com", "")), "mailto:info@example.com");
    EXPECT_EQ(u8(ZpMakeMailURL("info@example.com", "Hello & bye?")),
              "mailto:info@example.com?subject=Hello%20%26%20bye%3F");
    EXPECT_EQ(u8(ZpMakeMailURL("a&cc=x@evil.com?bcc=y", "S")), "mailto:a%26cc%3Dx@evil.com%3Fbcc%3Dy?subject=S");
    EXPECT_EQ(u8(ZpMakeMailURL("x@y", ZpString::FromUTF8("\xc3\xa9t\xc3\xa9"))), "mailto:x@y?subject=%C3%A9t%C3%A9");
    ShellHookScope hook;
    ZpSendMail("info@example.com", "Re: 5%");
    ASSERT_EQ(sOpened.size(), 1u);
    EXPECT_EQ(sOpened[0], "mailto:info@example.com?subject=Re%3A%205%25");
}

TEST(ZpShell, ClipboardFormatsByName)
{
    const uint32_t a = ZpRegisterClipboardFormat("Zephane XML Item");
    const uint32_t b = ZpRegisterClipboardFormat("Zephane XML Item");
    const uint32_t c = ZpRegisterClipboardFormat("Zephane Other Format");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Runs a system shell as the program: arguments arrive one by one, the working directory is the
// given one, the caller's current directory stays, the exit code comes back.
TEST(ZpShell, ExecuteStartsAbsoluteProgramInItsDirectory)
{
    EXPECT_THROW(ZpExecute("sh", nullptr, "", true), ZpException);
    EXPECT_THROW(ZpExecute("relative/program", nullptr, "", true), ZpException);

    std::random_device device;
    const ZpString folder =
        ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder), ZpString::FromUTF8("zp_exec_" + std::to_string(device())));
    ZpCreatePath(folder);
    const ZpString before = ZpGetCurrentDirectory();
    ZpStringList arguments;
    ZpString program;
    const bool posix = ZpIsAbsolutePath("/bin/sh") && ZpPathExists("/bin/sh");
    if (posix)
    {
        program = "/bin/sh";
        arguments.Add("-c");
        arguments.Add("pwd > out.txt; printf '%s|' \"$@\" >> out.txt; exit 7");
        arguments.Add("sh");
        arguments.Add("a b");
        arguments.Add("q\"uote");
        arguments.Add("semi;colon");
    }
    else
    {
        program = ZpJoinPath(ZpGetSystemPath(kZpWindowsFolder), "system32/cmd.exe");
        arguments.Add("/c");
        arguments.Add("cd > out.txt & exit 7");
    }
    EXPECT_EQ(ZpExecute(program, &arguments, folder, true), 7);
    EXPECT_EQ(u8(ZpGetCurrentDirectory()), u8(before));
    std::ifstream in(std::filesystem::path(ZpJoinPath(folder, "out.txt").ToU16String()));
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    std::string expected = u8(folder);
    if (!posix)
    {
        for (char& ch : expected)
        {
            if (ch == '/')
                ch = '\\';
        }
    }
    EXPECT_EQ(line, expected);
    if (posix)
    {
        std::getline(in, line);
        EXPECT_EQ(line, "a b|q\"uote|semi;colon|");
    }
    in.close();
    ZpDeletePath(folder, false);
}
