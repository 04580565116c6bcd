/*
 * Exercises an installer's file operations with a prepared archive and real folders on disk. The
 * archive's directory is an XML document of file lists; the fixture fills in where each list goes,
 * Process with the library installs, and Process without it and with the last flag true removes.
 * Installing records digests in that same document, so removal must be given the document the
 * installation used. The tests compare the resulting files, check that bad names, damaged entries
 * and conflicts change nothing, and cover the small text helpers.
 */
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_setup_text.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

std::string Dir()
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : "test-archives";
}

ZpString Z(const std::string& s)
{
    return ZpString::FromUTF8(s);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a check of
// content alone does not prove that the file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path)
{
    return ZpPathExists(Z(path));
}

void WriteFile(const std::string& path, const std::string& text)
{
    ZpCreatePath(ZpExtractDirectory(Z(path)));
    std::ofstream(path, std::ios::binary) << text;
}

struct Recorder : ZpFileOperationsProgress
{
    std::vector<std::string> actions, files;
    double lastTotal = -1, lastTotalMax = -1;
    void SetAction(const ZpString& text) override { actions.push_back(text.ToUTF8String()); }
    void SetFile(const ZpString& text) override { files.push_back(text.ToUTF8String()); }
    void SetTotal(double, double maximum, double value) override
    {
        lastTotal = value;
        lastTotalMax = maximum;
    }
};

class ZpFileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a folder under its own name, so tests do not touch each other's files.
        // What an earlier run left is deleted first; one test also calls SetUp again between cases
        // to get an empty folder and a freshly opened document.
        mRoot = Dir() + "/engine-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (Exists(mRoot))
            ZpDeletePath(Z(mRoot), false);
        ZpCreatePath(Z(mRoot));
        mLibrary.OpenFile(Z(Dir() + "/engine.dat"));
        // The folders the install thread would expand from the destinations.
        const std::map<std::string, std::string> folders = {{"Plug-ins", "/vst"}, {"Presets", "/data"},
                                                            {"Docs", "/docs"}, {"Off", "/off"}};
        ZpXmlItem& document = mLibrary.GetDirectory();
        for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        {
            ZpXmlItem& files = *document.GetSubItem(i);
            if (files.GetName().CompareNoCase(ZpString("files")) != 0)
                continue;
            // at() throws for a list name that is not in the map, so a new list in the archive
            // stops the test here instead of being installed without a known destination.
            const std::string folder = mRoot + folders.at(files.GetAttribute(ZpString("name"), ZpString()).ToUTF8String());
            files.SetAttribute(ZpString("currentpath"), Z(folder));
            // The suffix keeps the second tree apart from the first: Plug-ins goes to /vst with
            // its copy in /vst3, and Off has its copy in /off3.
            if (ZpXmlItem* copy = files.FindSubItem(ZpString("copy")))
                copy->SetAttribute(ZpString("currentpath"), Z(folder + "3"));
        }
    }

    std::string Source(const char* name) { return ReadFile(Dir() + "/src/" + name); }

    std::string mRoot;
    ZpLargeResourceLibrary mLibrary;
};

} // namespace

TEST_F(ZpFileOperationsTest, InstallsEveryListAndRemovesWhatItInstalled)
{
    // user.zpp stands in the way of a preset the archive also holds and must survive; stale.txt is
    // there for the document to delete.
    WriteFile(mRoot + "/data/user.zpp", "the user's own presets");
    WriteFile(mRoot + "/docs/stale.txt", "old");
    ZpFileOperations operations;
    Recorder progress;
    operations.Process(mLibrary.GetDirectory(), &mLibrary, &progress, false);

    EXPECT_EQ(operations.GetTotalOperations(), 16);
    EXPECT_EQ(operations.GetOperationsDone(), 16);
    // The existing preset file is counted but not written.
    EXPECT_EQ(operations.GetBytesDone(), operations.GetTotalBytes() - int64_t(Source("presets.bin").size()));
    EXPECT_EQ(progress.actions, (std::vector<std::string>{"Checking installation...", "Copying files..."}));
    ASSERT_FALSE(progress.files.empty());
    EXPECT_EQ(progress.files[0], "creating file " + mRoot + "/vst/ZpOne.dll (0 of 16)");

    const std::string readme = Source("readme.txt"), one = Source("one.bin"), two = Source("two.bin");
    const std::map<std::string, std::string> expected = {
        {"/vst/ZpOne.dll", one},           {"/vst/ZpTwo.DLL", two},         {"/vst/notes.txt", readme},
        {"/vst/ZpMod.dll", one},           {"/vst/Pack.data/inner.bin", ""}, {"/vst3/ZpOne.vst3", one},
        {"/vst3/ZpTwo.vst3", two},         {"/vst3/notes.txt", readme},     {"/vst3/Modulation/ZpMod.vst3", one},
        {"/vst3/Pack.data/inner.bin", ""}, {"/data/user.zpp", "the user's own presets"},
        {"/data/new.zpp", Source("presets.bin")}, {"/docs/readme.txt", readme}, {"/docs/sub/a.txt", readme},
        {"/off3/x.txt", readme}};
    for (const auto& [path, content] : expected)
    {
        // Existence is checked apart from content because inner.bin is empty, and ReadFile would
        // give the same empty string if it were missing.
        EXPECT_TRUE(Exists(mRoot + path)) << path;
        EXPECT_EQ(ReadFile(mRoot + path), content) << path;
    }
    // Off writes nothing to its own folder although its copy does. ZpMod is flattened into /vst
    // but stays under Modulation in /vst3, so the two trees rule out opposite places.
    for (const char* absent : {"/vst/Modulation", "/docs/stale.txt", "/docs/kept.txt", "/off", "/vst3/ZpMod.vst3"})
        EXPECT_FALSE(Exists(mRoot + absent)) << absent;

    // Removal from the log: every rewritable file and every folder goes, the presets stay, and
    // their folder, not empty, is the one failure. (The copy has no flattening of its own, so its
    // Modulation folder holds the mapped file.)
    ZpFileOperations removal;
    Recorder removed;
    // No library is passed, since removal needs no archive data. It gets the document just used,
    // which now serves as the log.
    removal.Process(mLibrary.GetDirectory(), nullptr, &removed, true);
    EXPECT_EQ(removal.GetFailureCount(), 1);
    EXPECT_EQ(removed.lastTotalMax, 16);
    for (const char* gone : {"/vst", "/vst3", "/docs", "/off3"})
        EXPECT_FALSE(Exists(mRoot + gone)) << gone;
    EXPECT_EQ(ReadFile(mRoot + "/data/user.zpp"), "the user's own presets");
    EXPECT_TRUE(Exists(mRoot + "/data/new.zpp"));
}

TEST_F(ZpFileOperationsTest, NamesThatLeaveTheTargetWriteNothing)
{
    // The names cover parent steps with either slash, roots and drives, reserved device names with
    // and without an extension, a trailing dot or space, a control character and an empty part.
    // The literal with the control character is split because the b would otherwise be read as
    // another hexadecimal digit.
    const char* hostile[] = {"../evil.txt", "sub/../../evil.txt", "C:evil.txt", "/evil.txt", "\\evil.txt",
                             "con",         "NUL.txt",            "com1",       "evil.",     "evil ",
                             "a\x01" "b",   "..",                 "sub//evil",  "sub\\..\\..\\evil.txt"};
    ZpXmlItem& document = mLibrary.GetDirectory();
    ZpXmlItem* docs = nullptr;
    for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        if (document.GetSubItem(i)->GetAttribute(ZpString("name"), ZpString()) == ZpString("Docs"))
            docs = document.GetSubItem(i);
    ASSERT_NE(docs, nullptr);
    ZpXmlItem* file = docs->FindSubItem(ZpString("file"));
    for (const char* name : hostile)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZpIsSafeRelativeName(Z(name)));
        file->SetAttribute(ZpString("name"), Z(name));
        ZpFileOperations operations;
        try
        {
            operations.Process(document, &mLibrary, nullptr, false);
            ADD_FAILURE() << "installed " << name;
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid file name (" + std::string(name) + ") in the setup data.");
        }
        // Docs goes to mRoot/docs, so one step up lands in mRoot and two steps up in Dir(). Both
        // places are checked.
        EXPECT_FALSE(Exists(mRoot + "/evil.txt"));
        EXPECT_FALSE(Exists(Dir() + "/evil.txt"));
    }
    // A dot at the start or two dots inside a name are no parent step, and CONFIG.SYS merely
    // begins like the device CON.
    for (const char* fine : {"a.txt", "sub/a.txt", "sub\\a.txt", ".hidden", "a..b", "CONFIG.SYS"})
        EXPECT_TRUE(ZpIsSafeRelativeName(Z(fine))) << fine;
}

TEST(ZpSetupText, SizesExtensionsAndFlags)
{
    struct Size
    {
        int64_t bytes;
        const char* text;
    } sizes[] = {{9999, "9999B"},           {10239, "10239B"},        {10240, "10kB"},
                 {1048575, "1023kB"},       {10485759, "10239kB"},    {10485760, "10MB"},
                 {int64_t(10737418239), "10239MB"}, {int64_t(10737418240), "10GB"}};
    // The next unit is used from 10240 of the current one, and the division drops the remainder:
    // 10239 stays in bytes, 10240 becomes 10kB, and 1048575 / 1024 = 1023.999 shows as 1023kB.
    for (const Size& s : sizes)
        EXPECT_EQ(ZpFormatSize(s.bytes).ToUTF8String(), s.text) << s.bytes;
    EXPECT_EQ(ZpSetFileExtension(ZpString("a/b.dll"), ZpString("vst3")).ToUTF8String(), "a/b.vst3");
    EXPECT_EQ(ZpSetFileExtension(ZpString("a.b/c"), ZpString("vst3")).ToUTF8String(), "a.b/c.vst3");
    // The name begins after the last backslash when there is one.
    EXPECT_EQ(ZpSetFileExtension(ZpString("a\\b.x/c"), ZpString("y")).ToUTF8String(), "a\\b.y");

    ZpXmlItem item(ZpString("files"));
    item.SetAttribute(ZpString("a"), ZpString("yes"));
    item.SetAttribute(ZpString("b"), ZpString("1x"));
    item.SetAttribute(ZpString("c"), ZpString(""));
    // For the first three the default is the opposite of the expected result, so a present
    // attribute is seen to win over it, even an empty one. The word yes counts as false and 1x as
    // true; the default applies to the missing attribute.
    EXPECT_FALSE(ZpSetupFlag(item, "a", true));
    EXPECT_TRUE(ZpSetupFlag(item, "b", false));
    EXPECT_FALSE(ZpSetupFlag(item, "c", true));
    EXPECT_TRUE(ZpSetupFlag(item, "missing", true));
}

// An entry whose stream ends before its size, or whose compressed bytes are damaged, fails the
// installation; the file it would have replaced keeps its previous content and no part of the new
// one is left beside it.
TEST_F(ZpFileOperationsTest, AnEntryThatDecodesShortFailsAndKeepsThePreviousFile)
{
    ZpXmlItem& document = mLibrary.GetDirectory();
    ZpXmlItem* entry = nullptr;
    std::vector<ZpXmlItem*> files;
    document.FindAllSubItems(ZpString("file"), files);
    for (ZpXmlItem* file : files)
        if (file->GetAttribute(ZpString("name"), ZpString()) == ZpString("a.txt"))
            entry = file;
    ASSERT_NE(entry, nullptr);
    // The true range is read once before the loop, because the cases overwrite both attributes and
    // each must differ from the true range in just one value.
    const int64_t start = entry->GetAttribute(ZpString("filestart"), ZpString()).ToInteger(10);
    const int64_t size = entry->GetAttribute(ZpString("filesize"), ZpString()).ToInteger(10);
    const std::pair<const char*, std::pair<int64_t, int64_t>> cases[] = {
        {"one byte more than the stream holds", {start, size + 1}},
        {"the stream's first byte skipped", {start + 1, size}},
    };
    for (const auto& [what, range] : cases)
    {
        SCOPED_TRACE(what);
        WriteFile(mRoot + "/docs/sub/a.txt", "the previous edition");
        entry->SetAttribute(ZpString("filestart"), ZpString::FromInteger(range.first));
        entry->SetAttribute(ZpString("filesize"), ZpString::FromInteger(range.second));
        ZpFileOperations operations;
        EXPECT_THROW(operations.Process(document, &mLibrary, nullptr, false), ZpException);
        EXPECT_EQ(ReadFile(mRoot + "/docs/sub/a.txt"), "the previous edition");
        ZpStringList left;
        ZpListFiles(true, true, Z(mRoot + "/docs/sub"), ZpString(), false, left);
        // The one entry is a.txt itself; a partly written file beside it would make two.
        EXPECT_EQ(left.GetCount(), 1);
    }
}

namespace
{

// Every file and folder below root with its content ("/" for a folder), for before-and-after
// comparisons of a whole tree.
std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root))
        return tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string base = std::filesystem::path(root).generic_string();
        // Cutting off the root's length leaves a key with a leading slash, such as
        // /docs/readme.txt. Folders get an entry too, so an empty folder left behind makes two
        // trees differ.
        const std::string relative = item.path().generic_string().substr(base.size());
        tree[relative] = item.is_directory() ? "/" : ReadFile(item.path().string());
    }
    return tree;
}

ZpXmlItem* List(ZpXmlItem& document, const char* name)
{
    // Only direct children are searched, and the first match wins. The pointer leads into the
    // document itself, so changes made through it reach the next Process call.
    for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        if (document.GetSubItem(i)->GetAttribute(ZpString("name"), ZpString()) == ZpString(name))
            return document.GetSubItem(i);
    return nullptr;
}

} // namespace

// A document refused anywhere, even by its very last entry, leaves every target folder exactly as
// it was: nothing of the lists before it is written, replaced or deleted, and no folder is left.
TEST_F(ZpFileOperationsTest, ARefusedDocumentChangesNothingAtAll)
{
    WriteFile(mRoot + "/docs/readme.txt", "the installed readme");
    WriteFile(mRoot + "/docs/stale.txt", "a file the document deletes");
    WriteFile(mRoot + "/vst/ZpOne.dll", "the installed plug-in");
    std::filesystem::create_directories(mRoot + "/blocked/ZpOne.dll");
    const auto before = Tree(mRoot);
    ASSERT_EQ(before.count("/docs/readme.txt"), 1u);

    struct Case
    {
        const char* what;
        const char* element; // appended to the last list's copy tree (the Off list)
        const char* name;
        const char* op;
        const char* message; // empty: any failure
    };
    // The delete case aims at a file that is really there: from mRoot/off, ../docs/readme.txt is
    // the readme written above, so a delete that was carried out would show in the tree.
    const Case cases[] = {
        {"parent steps", "file", "..\\..\\evil.dll", "create", "Invalid file name (..\\..\\evil.dll) in the setup data."},
        {"parent steps with slashes", "file", "../../", "create", "Invalid file name (../../) in the setup data."},
        {"a drive root", "file", "C:\\", "create", "Invalid file name (C:\\) in the setup data."},
        {"a device path", "file", "\\\\?\\C:\\evil.dll", "create", "Invalid file name (\\\\?\\C:\\evil.dll) in the setup data."},
        {"drive-relative", "file", "C:x", "create", "Invalid file name (C:x) in the setup data."},
        {"a parent folder", "dir", "..", "create", "Invalid file name (..) in the setup data."},
        {"a stream", "file", "readme.txt:stream", "create", "Invalid file name (readme.txt:stream) in the setup data."},
        {"a device", "file", "CON", "create", "Invalid file name (CON) in the setup data."},
        {"a trailing dot", "file", "evil.", "create", "Invalid file name (evil.) in the setup data."},
        {"a delete outside the folder", "file", "../docs/readme.txt", "delete",
         "Invalid file name (../docs/readme.txt) in the setup data."},
        {"an entry cut short", "file", "cut.txt", "create", ""},
        {"a folder where a file goes", "file", "ZpOne.dll", "create", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // SetUp empties the folder and opens the library again, which drops the entry the previous
        // case added. The same three files and one folder are then put back, so that the snapshot
        // in before still describes the starting state.
        SetUp();
        WriteFile(mRoot + "/docs/readme.txt", "the installed readme");
        WriteFile(mRoot + "/docs/stale.txt", "a file the document deletes");
        WriteFile(mRoot + "/vst/ZpOne.dll", "the installed plug-in");
        std::filesystem::create_directories(mRoot + "/blocked/ZpOne.dll");
        ZpXmlItem& document = mLibrary.GetDirectory();
        ZpXmlItem* off = List(document, "Off");
        ASSERT_NE(off, nullptr);
        // The added entry borrows the data range of a working one, so in the cases that test names
        // the name alone is wrong.
        const ZpXmlItem* x = off->FindSubItem(ZpString("file"));
        ZpXmlItem* added = off->AddSubItem(ZpString(c.element));
        added->SetAttribute(ZpString("name"), Z(c.name));
        added->SetAttribute(ZpString("op"), Z(c.op));
        ZpXmlItem* entry = added;
        // For a folder the bad name is on the parent, while the file inside has a good name and
        // carries the data, which shows that folder names are checked as well.
        if (std::string(c.element) == "dir")
        {
            entry = added->AddSubItem(ZpString("file"));
            entry->SetAttribute(ZpString("name"), ZpString("evil.dll"));
            entry->SetAttribute(ZpString("op"), ZpString("create"));
        }
        entry->SetAttribute(ZpString("filestart"), x->GetAttribute(ZpString("filestart"), ZpString()));
        const int64_t size = x->GetAttribute(ZpString("filesize"), ZpString()).ToInteger(10);
        entry->SetAttribute(ZpString("filesize"),
                            ZpString::FromInteger(std::string(c.name) == "cut.txt" ? size + 1 : size));
        // The copy is pointed at a folder in which ZpOne.dll is itself a folder, so the names are
        // good and only the target is in the way.
        if (std::string(c.what) == "a folder where a file goes")
            off->FindSubItem(ZpString("copy"))->SetAttribute(ZpString("currentpath"), Z(mRoot + "/blocked"));
        ZpFileOperations operations;
        try
        {
            operations.Process(document, &mLibrary, nullptr, false);
            ADD_FAILURE() << "installed";
        }
        catch (const ZpException& e)
        {
            if (*c.message != 0)
            {
                EXPECT_EQ(e.GetMessage().ToUTF8String(), c.message);
            }
        }
        EXPECT_EQ(Tree(mRoot), before);
    }
}

// A successful installation leaves no staging folder behind, records every written file's MD5
// (md5sum's digits), and a later removal keeps the file the user has changed since, saying so.
TEST_F(ZpFileOperationsTest, RemovalKeepsFilesTheUserChanged)
{
    ZpXmlItem& document = mLibrary.GetDirectory();
    ZpFileOperations operations;
    operations.Process(document, &mLibrary, nullptr, false);
    for (const auto& [path, content] : Tree(mRoot))
        EXPECT_EQ(path.find(".zpsetup"), std::string::npos) << path;
    ZpXmlItem* docs = List(document, "Docs");
    ASSERT_NE(docs, nullptr);
    // md5sum of the fixture's readme text.
    const std::string readmeMd5 = "0E3F762201349C9A7FD11C51EC143B67";
    EXPECT_EQ(docs->FindSubItem(ZpString("file"))->GetAttribute(ZpString("md5"), ZpString()).ToUTF8String(),
              readmeMd5);

    WriteFile(mRoot + "/docs/readme.txt", "the user's own notes");
    // mine.txt is not in the log, so it is neither removed nor counted: the kept count of 1 is the
    // changed readme alone. It stays in the sub folder, while the unchanged a.txt beside it goes.
    WriteFile(mRoot + "/docs/sub/mine.txt", "written by the user");
    ZpFileOperations removal;
    removal.Process(document, nullptr, nullptr, true);
    EXPECT_EQ(removal.GetKeptCount(), 1);
    EXPECT_EQ(ReadFile(mRoot + "/docs/readme.txt"), "the user's own notes");
    EXPECT_EQ(ReadFile(mRoot + "/docs/sub/mine.txt"), "written by the user");
    EXPECT_FALSE(Exists(mRoot + "/docs/sub/a.txt"));
    EXPECT_FALSE(Exists(mRoot + "/vst/ZpOne.dll"));

    // A log written before digests were recorded removes its files as it always did.
    operations.Process(document, &mLibrary, nullptr, false);
    std::vector<ZpXmlItem*> files;
    document.FindAllSubItems(ZpString("file"), files);
    // The installation above has put the readme back and recorded digests again; stripping them
    // leaves removal nothing to compare with, so a changed file goes as well.
    for (ZpXmlItem* file : files)
        file->RemoveAttribute(ZpString("md5"));
    WriteFile(mRoot + "/docs/readme.txt", "changed, but the log cannot tell");
    removal.Process(document, nullptr, nullptr, true);
    // The same object counted 1 before, so Process starts the count again instead of adding to it.
    EXPECT_EQ(removal.GetKeptCount(), 0);
    EXPECT_FALSE(Exists(mRoot + "/docs/readme.txt"));
}
