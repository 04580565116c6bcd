#include "core/zp_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string u8(const ZpString& s)
{
    return s.ToUTF8String();
}

} // namespace

TEST(ZpPath, JoinTable)
{
    struct Case
    {
        const char* base;
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"C:/x/y", "../../z", "C:/z"},
        {"a", "../b", "b"},
        {"../", "../b", "../../b"},
        {"x/../", "../b", "x/../../b"},
        {"C:/", "../z", "z"},
        {"", "x", "x"},
        {"x", "", "x"},
        {"x/", "/y", "x/y"},
        {"C:/a", "b/c", "C:/a/b/c"},
        {"C:/a/b", "..", "C:/a/"},
        {"C:/a/b", "..x", "C:/a/b/..x"},
        {"//server/share/a", "../b", "//server/share/b"},
        {"", "..", ".."},
        {"..", "..", "../.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(ZpJoinPath(c.base, c.relative)), c.expected) << c.base << " + " << c.relative;
}

TEST(ZpPath, RelativeTable)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"C:/a/b/c", "C:/a/d", "../b/c"},
        {"D:/x", "C:/x", "D:/x"},
        {"C:/A/b", "c:/a/B", ""},
        {"C:/a/b", "C:/a", "b"},
        {"C:/a", "C:/a/b/c", "../.."},
        {"//srv/share/x/y", "//srv/share/z", "../x/y"},
        {"//srv/one/x", "//other/one/x", "//srv/one/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(ZpRelativePath(c.path, c.base)), c.expected) << c.path << " vs " << c.base;
}

TEST(ZpPath, NormalizeTable)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\a\\b\\", "C:/a/b"},
        {"C:/a/b//", "C:/a/b/"},
        {"C:", "C:"},
        {"C:\\", "C:"},
        {"\\\\server\\share\\dir\\", "//server/share/dir"},
        {"\\\\server\\share", "//server/share"},
        {"//server/share/", "//server/share"},
        {"\\\\?\\C:\\x\\", "//?/C:/x"},
        {"\\\\.\\pipe\\name", "//./pipe/name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(ZpNormalizePath(c.path)), c.expected) << c.path;
}

TEST(ZpPath, RelativePathsStartAtTheCurrentDirectory)
{
    std::string current = std::filesystem::current_path().string();
    for (char& ch : current)
    {
        if (ch == '\\')
            ch = '/';
    }
    if (current.size() > 1 && current.back() == '/')
        current.pop_back();
    EXPECT_EQ(u8(ZpGetCurrentDirectory()), current);
    EXPECT_EQ(u8(ZpNormalizePath("a\\b")), current + "/a/b");
    EXPECT_EQ(u8(ZpNormalizePath("a/b/")), current + "/a/b");
    // A path from the root stays on the current drive (or is absolute on a single-root system).
    const std::string rooted = u8(ZpNormalizePath("/top/x"));
    EXPECT_TRUE(rooted == "/top/x" || (rooted.size() == 8 && rooted[1] == ':' && rooted.substr(2) == "/top/x"))
        << rooted;
}

TEST(ZpPath, AbsoluteTable)
{
    struct Case
    {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:/x", true}, {"c:", true},        {"\\\\srv\\share", true}, {"//srv/share", true},
        {"\\\\?\\C:\\x", true}, {"a/b", false}, {"", false},              {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZpIsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(ZpPath, NamePartsTable)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* name;
        const char* title;
        const char* extension;
        const char* withoutExtension;
        const char* changed; // extension "txt"
    };
    const Case cases[] = {
        {"C:/x/file.tar.gz", "C:/x", "file.tar.gz", "file.tar", "gz", "C:/x/file.tar", "C:/x/file.tar.txt"},
        {"C:/x.d/file", "C:/x.d", "file", "file", "", "C:/x.d/file", "C:/x.d/file.txt"},
        {"C:\\x\\a.b", "C:\\x", "a.b", "a", "b", "C:\\x\\a", "C:\\x\\a.txt"},
        {"plain", "", "plain", "plain", "", "plain", "plain.txt"},
        {"dir/", "dir", "", "", "", "dir/", "dir/.txt"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(u8(ZpExtractDirectory(c.path)), c.directory) << c.path;
        EXPECT_EQ(u8(ZpGetFileName(c.path)), c.name) << c.path;
        EXPECT_EQ(u8(ZpGetFileTitle(c.path)), c.title) << c.path;
        EXPECT_EQ(u8(ZpGetFileExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(u8(ZpRemoveExtension(c.path)), c.withoutExtension) << c.path;
        EXPECT_EQ(u8(ZpChangeExtension(c.path, "txt")), c.changed) << c.path;
    }
    EXPECT_EQ(u8(ZpAddExtension("C:/a.b", "zprf")), "C:/a.b.zprf");
}
