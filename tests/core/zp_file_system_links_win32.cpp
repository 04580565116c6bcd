#include "core/zp_exception.h"
#include "core/zp_file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string u8(const ZpString& s)
{
    return s.ToUTF8String();
}

// The tree that CTest's fixture step builds natively (see zp_link_fixture.cmake).
ZpString fixtureRoot()
{
    const char* binary = std::getenv("ZP_BINARY_DIR");
    if (binary == nullptr)
        return ZpString();
    return ZpNormalizePath(ZpJoinPath(ZpString::FromUTF8(binary), "test-fixtures/core-links"));
}

void RunJunctionChecks()
{
    const ZpString root = fixtureRoot();
    if (root.IsEmpty() || !ZpPathExists(ZpJoinPath(root, "tree/dirlink")))
        GTEST_SKIP() << "the link fixture is made by CTest";
    const ZpString tree = ZpJoinPath(root, "tree");
    const ZpString link = ZpJoinPath(tree, "dirlink");
    EXPECT_TRUE(ZpIsLink(link));
    EXPECT_TRUE(ZpDirectoryExists(link));

    ZpStringList all;
    ZpGetFileList(true, true, tree, tree, true, all);
    all.Sort();
    std::vector<std::string> names;
    for (int32_t i = 0; i < all.GetCount(); ++i)
        names.push_back(u8(all[i]));
    EXPECT_EQ(names, (std::vector<std::string>{"dirlink", "own.txt", "sub", "sub/deep.txt"}));

    const ZpString copy = ZpJoinPath(root, "copy");
    ZpCopyPath(tree, copy);
    EXPECT_TRUE(ZpPathExists(ZpJoinPath(copy, "sub/deep.txt")));
    EXPECT_FALSE(ZpPathExists(ZpJoinPath(copy, "dirlink")));

    // The link goes, never what it points to. (Under Wine a host's directory link cannot be removed
    // at all; the deletion then fails, and the target must still be whole.)
    bool deleted = true;
    try
    {
        ZpDeletePath(tree, false);
    }
    catch (const ZpException&)
    {
        deleted = false;
    }
    if (deleted)
    {
        EXPECT_FALSE(ZpPathExists(tree));
    }
    EXPECT_TRUE(ZpPathExists(ZpJoinPath(root, "outside/precious.txt")));
}

} // namespace

TEST(ZpFileSystemWin32, JunctionLikeEntriesAreNeverEntered)
{
    try
    {
        RunJunctionChecks();
    }
    catch (const ZpException& e)
    {
        FAIL() << u8(e.GetMessage());
    }
}

