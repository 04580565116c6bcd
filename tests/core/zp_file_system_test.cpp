/*
 * Exercises the file system helpers against real files, checking most results a second time
 * through std::filesystem or fstreams so that the helpers do not vouch for themselves. Each
 * fixture test gets its own randomly named folder, builds a small tree in it with At, Write and
 * the link makers, runs the helper and then reads back contents, listings or exception messages.
 * The conversion functions at the top carry names between ZpString, UTF-8 and native paths. The
 * last test stands outside the fixture because it changes a process-wide path override, which it
 * must clear again.
 */
#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "io/zp_file_stream_copy.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string u8(const ZpString& s)
{
    return s.ToUTF8String();
}

ZpString zp(const std::string& s)
{
    return ZpString::FromUTF8(s);
}

// Going through UTF-16 keeps names outside ASCII intact on Windows, where a narrow string would be
// read in the current code page.
fs::path native(const ZpString& path)
{
    return fs::path(path.ToU16String());
}

std::vector<std::string> toVector(const ZpStringList& list)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        v.push_back(u8(list[i]));
    return v;
}

// Lets a test check the wording of a failure. The fallback text matches none of the expected
// prefixes, so a call that wrongly succeeds fails the comparison too. Exceptions of other types
// pass through to the test framework.
std::string messageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZpException& e)
    {
        return u8(e.GetMessage());
    }
    return "(no exception)";
}

// A fresh folder below the system's temporary folder, removed afterwards.
class ZpFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device device;
        // The random number in the name keeps test processes that run at the same time out of each
        // other's folders.
        mRoot = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder), zp("zp_fs_" + std::to_string(device())));
        ZpCreatePath(mRoot);
    }
    void TearDown() override
    {
        // The overload with an error code does not report a failed removal by throwing, so cleanup
        // cannot fail a test. remove_all deletes symbolic links themselves and does not follow
        // them.
        std::error_code ignored;
        fs::remove_all(native(mRoot), ignored);
    }

    ZpString At(const char* relative) const { return ZpJoinPath(mRoot, relative); }

    // The parent folder must already exist, since an ofstream creates only the file. An existing
    // file is truncated. The stream closes on return, so the content is flushed before the test's
    // next step.
    void Write(const char* relative, const std::string& content) const
    {
        std::ofstream out(native(At(relative)), std::ios::binary);
        out << content;
    }

    // A file that cannot be opened also reads as "", so an empty result alone does not show that
    // the file exists.
    std::string Read(const char* relative) const
    {
        std::ifstream in(native(At(relative)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Symbolic links need privileges on some systems: tests that need them skip without them.
    bool MakeDirectoryLink(const ZpString& target, const char* link) const
    {
        std::error_code error;
        // Windows distinguishes directory links from file links, hence two makers. The target may
        // be missing, which the dangling link check relies on.
        fs::create_directory_symlink(native(target), native(At(link)), error);
        return !error;
    }
    bool MakeFileLink(const ZpString& target, const char* link) const
    {
        std::error_code error;
        fs::create_symlink(native(target), native(At(link)), error);
        return !error;
    }

    ZpString mRoot;
};

} // namespace

TEST_F(ZpFileSystemTest, CreatePathAndTests)
{
    const ZpString deep = At("a/b/c");
    EXPECT_FALSE(ZpDirectoryExists(deep));
    ZpCreatePath(deep);
    EXPECT_TRUE(fs::is_directory(native(deep)));
    EXPECT_TRUE(ZpDirectoryExists(deep));
    EXPECT_TRUE(ZpDirectoryAccessible(deep));
    // Creating a path that is already there is not an error.
    EXPECT_NO_THROW(ZpCreatePath(deep));
    Write("a/file", "x");
    EXPECT_TRUE(ZpPathExists(At("a/file")));
    EXPECT_FALSE(ZpDirectoryExists(At("a/file")));
    EXPECT_FALSE(ZpPathExists(At("a/missing")));
    // The empty path and a bare drive name count as existing directories, whether or not the
    // machine has such a drive.
    EXPECT_TRUE(ZpPathExists(""));
    EXPECT_TRUE(ZpDirectoryExists(""));
    EXPECT_TRUE(ZpDirectoryExists("Q:"));
    // "a/file" is a regular file, so creation stops at that level and the message must name
    // "a/file", not the full "a/file/x".
    const ZpString blocked = At("a/file/x");
    // The first level that cannot be created is named, followed by the system's reason.
    const std::string message = messageOf([&] { ZpCreatePath(blocked); });
    // rfind with position 0 can match only at the start, which makes it a prefix test. The
    // system's reason varies, so it is not compared.
    EXPECT_EQ(message.rfind("Could not create path \"" + u8(At("a/file")) + "\". ", 0), 0u) << message;
    // The fixed text around the path is 26 characters: 23 up to and including the opening quote, 3
    // after the path. Anything longer proves that a reason follows.
    EXPECT_GT(message.size(), u8(At("a/file")).size() + 26);
    // A missing folder is reported by the enumerator's constructor, before any call to Next.
    const std::string access = messageOf([&] { ZpFileEnumerator e(At("missing"), true, true); });
    EXPECT_EQ(access.rfind("Could not access path \"" + u8(At("missing")) + "\" to get file list.", 0), 0u) << access;
}

TEST_F(ZpFileSystemTest, ListsSortedFilteredAndRecursive)
{
    ZpCreatePath(At("sub/deep"));
    for (const char* name : {"b.TXT", "a.txt", "c.bin", ".hidden", ".x", "..y", "sub/d.txt", "sub/deep/e.txt"})
        Write(name, name);
    ZpStringList flat;
    // The list is compared unsorted, so the order of the enumeration itself is under test. Of the
    // dotted names only ".hidden" is expected; ".x" and "..y" are left out. "sub" appears without
    // its contents because recursion is off.
    ZpGetFileList(true, true, mRoot, mRoot, false, flat);
    EXPECT_EQ(toVector(flat), (std::vector<std::string>{".hidden", "a.txt", "b.TXT", "c.bin", "sub"}));

    ZpFileTypeFilter text;
    ZpStringList extensions;
    extensions.Add("TxT");
    text.AddType("Text", extensions);
    ZpStringList filtered;
    // The extension "TxT" has to match both "a.txt" and "b.TXT", so case does not count. Folders
    // that do not match the filter are still entered, otherwise "sub/d.txt" would be missing.
    ZpGetFileList(false, true, mRoot, mRoot, true, filtered, &text);
    filtered.Sort();
    EXPECT_EQ(toVector(filtered), (std::vector<std::string>{"a.txt", "b.TXT", "sub/d.txt", "sub/deep/e.txt"}));

    class NoDeep : public ZpDirectoryFilter
    {
    public:
        bool Accept(const ZpString& path) override { return ZpGetFileName(path) != ZpString("deep"); }
    } noDeep;
    ZpStringList dirs;
    // With an empty base the names come back as full paths. The filter rejects "deep", yet the
    // folder itself is still listed.
    ZpGetFileList(true, false, ZpString(), At("sub"), true, dirs, nullptr, &noDeep);
    EXPECT_EQ(toVector(dirs), (std::vector<std::string>{u8(At("sub/deep"))}));

    // A file path lists itself, relative to the base.
    ZpStringList one;
    ZpGetFileList(false, true, mRoot, At("sub/d.txt"), false, one);
    EXPECT_EQ(toVector(one), (std::vector<std::string>{"sub/d.txt"}));
    ZpStringList none;
    ZpGetFileList(false, true, mRoot, At("sub/d.txt"), false, none, nullptr);
    ZpFileTypeFilter binaries;
    ZpStringList bin;
    bin.Add("bin");
    binaries.AddType("Binary", bin);
    ZpStringList rejected;
    // The type filter also applies when the path names a single file: "d.txt" is not a "bin", so
    // nothing is listed.
    ZpGetFileList(false, true, mRoot, At("sub/d.txt"), false, rejected, &binaries);
    EXPECT_EQ(rejected.GetCount(), 0);

    // An empty path lists the drives ("C:") as directories, where the system has drives.
    ZpFileEnumerator drives("", true, false);
    ZpFileEntry entry;
    // On a system without drives Next returns false at once and the loop body never runs.
    while (drives.Next(entry))
    {
        EXPECT_EQ(entry.name.GetLength(), 2);
        EXPECT_EQ(entry.name[1], u':');
        EXPECT_TRUE(entry.isDirectory);
    }
}

TEST_F(ZpFileSystemTest, RenameDeleteAndRemove)
{
    Write("a.txt", "1");
    ZpRenameFile(At("a.txt"), At("a.txt")); // equal: nothing
    // Names that differ only in case or accents are still renamed.
    ZpRenameFile(At("a.txt"), At("A.txt"));
    // The listing shows the spelling stored on disk. An existence check would not do, because a
    // file system that ignores case finds "A.txt" under the old name as well.
    ZpStringList list;
    ZpGetFileList(false, true, mRoot, mRoot, false, list);
    EXPECT_EQ(toVector(list), (std::vector<std::string>{"A.txt"}));
    // The bytes C3 81 are UTF-8 for U+00C1, an accented capital A, so this rename changes more
    // than case.
    ZpRenameFile(At("A.txt"), zp(u8(mRoot) + "/\xc3\x81.txt"));
    list.Clear();
    ZpGetFileList(false, true, mRoot, mRoot, false, list);
    EXPECT_EQ(toVector(list), (std::vector<std::string>{"\xc3\x81.txt"}));

    Write("b.txt", "2");
    Write("c.txt", "3");
    const std::string message = messageOf([&] { ZpRenameFile(At("b.txt"), At("c.txt")); });
    EXPECT_EQ(message.rfind("Could not rename file \"" + u8(At("b.txt")) + "\" to \"" + u8(At("c.txt")) + "\".", 0), 0u)
        << message;
    EXPECT_EQ(Read("c.txt"), "3"); // never replaced

    // On Windows a read-only file normally resists deletion; ZpDeleteFile must remove it all the
    // same.
    fs::permissions(native(At("b.txt")), fs::perms::owner_read, fs::perm_options::replace);
    ZpDeleteFile(At("b.txt"));
    EXPECT_FALSE(fs::exists(native(At("b.txt"))));
    EXPECT_EQ(messageOf([&] { ZpDeleteFile(At("b.txt")); }).rfind("Could not delete file \"", 0), 0u);

    ZpCreatePath(At("d/e"));
    // Only an empty directory can be removed, so "d" fails while "d/e" exists and succeeds once
    // the inner one is gone.
    EXPECT_EQ(messageOf([&] { ZpRemoveDirectory(At("d")); }).rfind("Could not remove directory \"", 0), 0u);
    ZpRemoveDirectory(At("d/e"));
    ZpRemoveDirectory(At("d"));
    EXPECT_FALSE(fs::exists(native(At("d"))));
}

TEST_F(ZpFileSystemTest, DeleteAndCopyTrees)
{
    ZpCreatePath(At("tree/x/y"));
    Write("tree/one", "1");
    Write("tree/x/two", "22");
    Write("tree/x/y/three", "333");
    // Neither "copy" nor "copy/inner" exists yet; the copy has to create both levels.
    ZpCopyPath(At("tree"), At("copy/inner"));
    EXPECT_EQ(Read("copy/inner/one"), "1");
    EXPECT_EQ(Read("copy/inner/x/two"), "22");
    EXPECT_EQ(Read("copy/inner/x/y/three"), "333");

    // With true the folder is emptied but stays; with false, as for "copy" below, it goes too.
    ZpDeletePath(At("tree"), true);
    EXPECT_TRUE(fs::is_directory(native(At("tree"))));
    EXPECT_TRUE(fs::is_empty(native(At("tree"))));
    ZpDeletePath(At("copy"), false);
    EXPECT_FALSE(fs::exists(native(At("copy"))));

    // Depth first, each directory after its contents.
    ZpCreatePath(At("order/sub"));
    Write("order/sub/f", "");
    std::vector<std::string> visits;
    // The lambda captures nothing and receives the vector through the user pointer. Directories
    // get a trailing slash, so the expected order reads "f", "sub/", "order/". Deleting a tree
    // needs this order, since a directory must be empty before it can go.
    ZpForEachFile(
        At("order"),
        [](const ZpString& path, void* user, bool isDirectory, bool) {
            static_cast<std::vector<std::string>*>(user)->push_back(u8(ZpGetFileName(path)) + (isDirectory ? "/" : ""));
        },
        &visits, false);
    EXPECT_EQ(visits, (std::vector<std::string>{"f", "sub/", "order/"}));
}

// Binary content longer than one copy buffer, over a longer file that is truncated; failures
// name the file.
TEST_F(ZpFileSystemTest, CopyFileAndCompareContents)
{
    std::string data(40000, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : data)
        c = static_cast<char>(random());
    Write("big", data);
    Write("target", std::string(50000, 'x'));
    ZpCopyFile(At("big"), At("target"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing 40000 bytes of binary data.
    EXPECT_TRUE(Read("target") == data);
    EXPECT_TRUE(ZpSameFileContent(At("big"), At("target")));
    Write("empty", "");
    ZpCopyFile(At("empty"), At("target"));
    EXPECT_EQ(Read("target"), "");
    EXPECT_FALSE(ZpSameFileContent(At("big"), At("target")));
    // Flipping one bit of the last byte keeps the size equal, so only a comparison that reads to
    // the very end sees the difference.
    data[39999] = static_cast<char>(data[39999] ^ 1);
    Write("other", data);
    EXPECT_FALSE(ZpSameFileContent(At("big"), At("other")));
    EXPECT_FALSE(ZpSameFileContent(At("big"), At("missing")));
    try
    {
        ZpCopyFile(At("missing"), At("target"));
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_NE(e.GetMessage().ToUTF8String().find("could not be open"), std::string::npos);
    }
    EXPECT_EQ(Read("target"), ""); // the target was not touched
    ZpCreateDirectory(At("folder"));
    EXPECT_THROW(ZpCopyFile(At("big"), At("folder")), ZpException);
}

TEST_F(ZpFileSystemTest, CopyFileToStream)
{
    // The explicit length keeps the embedded zero; without it the string would end after "ab" and
    // the size check of 4 would fail.
    Write("data", std::string("ab\0c", 4));
    ZpMemoryStream memory;
    EXPECT_TRUE(ZpCopyFileToStream(At("data"), memory));
    EXPECT_EQ(memory.GetSize(), 4);
    ZpMemoryStream untouched;
    // A missing source is reported by the return value, unlike in ZpCopyFile, and the stream stays
    // empty. An empty path does throw.
    EXPECT_FALSE(ZpCopyFileToStream(At("missing"), untouched));
    EXPECT_EQ(untouched.GetSize(), 0);
    EXPECT_THROW(ZpCopyFileToStream("", untouched), ZpException);
}

// Links are entries of their own: listing, copying and deleting never go through them.
TEST_F(ZpFileSystemTest, LinksAreNeverFollowed)
{
    ZpCreatePath(At("outside/keep"));
    Write("outside/keep/precious", "p");
    Write("outside/file", "f");
    ZpCreatePath(At("tree"));
    Write("tree/own", "o");
    // Both links are needed, so the test skips as soon as one cannot be made.
    if (!MakeDirectoryLink(At("outside/keep"), "tree/dirlink") || !MakeFileLink(At("outside/file"), "tree/filelink"))
        GTEST_SKIP() << "symbolic links cannot be created here";
    EXPECT_TRUE(ZpIsLink(At("tree/dirlink")));
    EXPECT_FALSE(ZpIsLink(At("tree/own")));
    EXPECT_TRUE(ZpDirectoryExists(At("tree/dirlink")));

    ZpStringList all;
    ZpGetFileList(true, true, At("tree"), At("tree"), true, all);
    all.Sort();
    EXPECT_EQ(toVector(all), (std::vector<std::string>{"dirlink", "filelink", "own"}));

    ZpCopyPath(At("tree"), At("copy"));
    EXPECT_TRUE(fs::exists(native(At("copy/own"))));
    // symlink_status looks at the link itself. Plain exists would follow it, and a link left
    // behind with a missing target would then pass for absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(At("copy/dirlink")))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(At("copy/filelink")))));

    // Deleting a link's path removes the link, not what it points to.
    ZpDeletePath(At("tree/dirlink"), false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(At("tree/dirlink")))));
    EXPECT_EQ(Read("outside/keep/precious"), "p");
    // The link was removed just above and is made again, so that the deletion of the whole tree
    // below still meets a link inside it.
    ASSERT_TRUE(MakeDirectoryLink(At("outside/keep"), "tree/dirlink"));
    ZpDeletePath(At("tree/dirlink"), true); // a kept root that is a link: nothing happens
    EXPECT_TRUE(fs::exists(fs::symlink_status(native(At("tree/dirlink")))));

    ZpDeletePath(At("tree"), false);
    EXPECT_FALSE(fs::exists(native(At("tree"))));
    EXPECT_EQ(Read("outside/keep/precious"), "p");
    EXPECT_EQ(Read("outside/file"), "f");

    // A dangling link exists as a path but not as a directory.
    ASSERT_TRUE(MakeDirectoryLink(At("nowhere"), "dangling"));
    EXPECT_TRUE(ZpPathExists(At("dangling")));
    EXPECT_FALSE(ZpDirectoryExists(At("dangling")));
    ZpDeletePath(At("dangling"), false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(At("dangling")))));
}

TEST(ZpSystemPath, FoldersAndOverrides)
{
    const ZpString temp = ZpGetSystemPath(kZpTemporaryFolder);
    EXPECT_TRUE(ZpDirectoryExists(temp)) << u8(temp);
    EXPECT_NE(temp[temp.GetLength() - 1], u'/');
    // The trailing backslash must be gone when the override is read back: the result ends in
    // "/appdata".
    ZpSetSystemPathOverride(kZpUserAppData, ZpJoinPath(temp, "appdata\\"));
    EXPECT_EQ(u8(ZpGetSystemPath(kZpUserAppData)), u8(temp) + "/appdata");
    // An empty override restores the system's own folder. Without this step the setting would stay
    // in force for later tests in the same process.
    ZpSetSystemPathOverride(kZpUserAppData, "");
    EXPECT_NE(u8(ZpGetSystemPath(kZpUserAppData)), u8(temp) + "/appdata");
    EXPECT_EQ(u8(ZpGetSystemPath(kZpCommonDocuments)).empty(), false);
    EXPECT_THROW(ZpGetSystemPath(99), ZpException);
    EXPECT_FALSE(ZpGetLastErrorText().IsEmpty());
}
