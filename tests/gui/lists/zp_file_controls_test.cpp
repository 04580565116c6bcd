// The directory tree and the file list over a temporary folder, through the file-system layer of
// the build (POSIX natively, Win32 under Wine): lazy listing, one probe per folder, saved branches
// and selection by name, filtering, sorting and display names, and the safety rules of the file
// commands (names, the tree's bounds, links never followed).
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "gui/lists/files/zp_directory_tree.h"
#include "gui/lists/files/zp_file_commands.h"
#include "gui/lists/files/zp_file_icons.h"
#include "gui/lists/files/zp_file_list_box.h"
#include "io/zp_xml_item.h"
#include "zp_file_controls_fixture.h"

#include <string>
#include <vector>

namespace {

// Fixture for a directory tree over the temporary folder. The tree is a raw pointer that no test
// deletes; a test that resets the window calls NewTree again before it touches the tree.
class ZpDirectoryTreeTest : public ZpFileControlsTest
{
protected:
    ZpDirectoryTreeControl* NewTree(bool loadIcons = false)
    {
        MakeWindow(220, 200);
        tree = new ZpDirectoryTreeControl(window.get(), ZpString("tree"), Path(""), false, loadIcons);
        tree->SetPosition(10, 10);
        tree->SetSize(200, 180);
        tree->SetItemHeight(18);
        Show();
        // Drawing the rows is what probes their folders, so the counters only mean something after
        // this. The root and its six rows at most take 7 * 18 = 126 of the 180 pixels, so each of
        // them is drawn.
        tree->Repaint();
        Pump();
        return tree;
    }
    // With false as the last argument, a path that does not exist in full gives null; with true,
    // the search answers with the deepest item it reached.
    ZpDirectoryTreeDynamic* Node(const char* relative)
    {
        return tree->FindItemByFolderPath(ZpString::FromUTF8(relative), false);
    }
    std::string Children(ZpDirectoryTreeDynamic* node)
    {
        std::string names;
        for (int32_t i = 0; i < tree->ChildCount(node); ++i)
            names += tree->ChildAt(node, i)->GetName().ToUTF8String() + " ";
        return names;
    }
    ZpDirectoryTreeControl* tree = nullptr;
};

} // namespace

TEST_F(ZpDirectoryTreeTest, ListsOnDemandAndProbesEachFolderOnce)
{
    NewTree();
    // The root's listing, and one probe per sub-folder row drawn; none of them listed.
    const int32_t listings = tree->GetListingCount();
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(tree->GetProbeCount(), 5) << "alpha, Beta, empty, gamma, zeta; a link is never probed";
    ZpBitmap bitmap;
    Capture(bitmap);
    // A second drawing asks about the same rows again. Unchanged counters afterwards show that
    // neither a listing nor a probe was repeated.
    tree->Repaint();
    Capture(bitmap);
    EXPECT_EQ(tree->GetListingCount(), listings);
    EXPECT_EQ(tree->GetProbeCount(), 5) << "the answers are kept";
    ZpDirectoryTreeDynamic* root = tree->GetRootItem();
    // Order ignores letter case: by byte values Beta would come before alpha.
    EXPECT_EQ(Children(root), mLinkMade ? "alpha Beta empty gamma link zeta " : "alpha Beta empty gamma zeta ");
    // Reads the item's own array instead of asking the tree, so the check cannot itself cause a
    // listing.
    EXPECT_EQ(root->mChildren.Get(0)->mChildren.GetCount(), 0) << "alpha not listed yet";

    // Folders without sub-folders (files do not count) show no mark and do not open.
    EXPECT_TRUE(tree->IsEmpty(Node("empty")));
    EXPECT_TRUE(tree->IsEmpty(Node("gamma")));
    EXPECT_FALSE(tree->IsEmpty(Node("alpha")));
    ZpDirectoryTreeDynamic* empty = Node("empty");
    tree->ToggleExpand(empty);
    EXPECT_EQ(empty->mFlags & kZpItemOpen, 0);

    // Opening lists; closing forgets, so a folder made meanwhile shows on reopening.
    ZpDirectoryTreeDynamic* alpha = Node("alpha");
    tree->ToggleExpand(alpha);
    EXPECT_EQ(Children(alpha), "sub1 sub2 ");
    tree->ToggleExpand(alpha);
    EXPECT_EQ(alpha->mChildren.GetCount(), 0);
    MakeDir("alpha/Sub0");
    tree->ToggleExpand(alpha);
    EXPECT_EQ(Children(alpha), "Sub0 sub1 sub2 ");

    // Paths: full and relative, with "/" between components.
    tree->SelectPath(ZpString("ALPHA/sub1"), false);
    // The path was given as "ALPHA" but comes back in the spelling found on disk.
    EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha/sub1");
    EXPECT_EQ(tree->GetCurrentPath().ToUTF8String(), Utf8("alpha/sub1"));
}

TEST_F(ZpDirectoryTreeTest, ALinkIsShownButNeverWalkedInto)
{
    if (!mLinkMade)
        GTEST_SKIP() << "no link could be made here";
    NewTree();
    ZpDirectoryTreeDynamic* link = Node("link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->mIsLink, 1);
    EXPECT_TRUE(tree->IsEmpty(link));
    // Taken before both the child count and the search, since either of them could list the target
    // if links were followed.
    const int32_t listings = tree->GetListingCount();
    EXPECT_EQ(tree->ChildCount(link), 0);
    // The folder "inner" does exist behind the link, so a search that walked through would find
    // it. Stopping at the link makes the link the deepest item reached.
    EXPECT_EQ(tree->FindItemByFolderPath(ZpString("link/inner"), true), link);
    EXPECT_EQ(tree->GetListingCount(), listings) << "the link's target is never listed";
}

TEST_F(ZpDirectoryTreeTest, SelectPathStopsAtTheDeepestExistingFolder)
{
    NewTree();
    tree->SelectPath(ZpString("alpha/sub1/missing"), false);
    EXPECT_EQ(tree->GetCurrentItem()->GetName().ToUTF8String(), "sub1");
    // Selecting a nested folder opens the branches above it, even if the last part of the path is
    // missing.
    EXPECT_NE(Node("alpha")->mFlags & kZpItemOpen, 0);
    EXPECT_EQ(tree->FindItemByFolderPath(ZpString("alpha/missing"), false), nullptr);
    tree->SelectFullPath(Path("Beta"), false);
    EXPECT_EQ(tree->GetCurrentItem()->GetName().ToUTF8String(), "Beta");
}

TEST_F(ZpDirectoryTreeTest, SavedBranchesAndSelectionAreRestoredByName)
{
    NewTree();
    tree->SelectPath(ZpString("alpha/sub1/deep"), false);
    // Opened without being selected, so the saved state has to carry open branches separately from
    // the path of the selection.
    tree->ToggleExpand(Node("zeta"));
    ZpXmlItem state;
    tree->SaveState(state);

    // A fresh tree restores the open branches (listing them on the way) and the selection.
    window.reset();
    NewTree();
    tree->LoadState(state);
    EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha/sub1/deep");
    EXPECT_NE(Node("zeta")->mFlags & kZpItemOpen, 0);
    EXPECT_EQ(Node("Beta")->mFlags & kZpItemOpen, 0);
    EXPECT_EQ(Node("Beta")->mChildren.GetCount(), 0) << "a closed branch is not listed";

    // A folder of the saved path removed on disk: the deepest one left is selected.
    RemoveAll("alpha/sub1");
    window.reset();
    NewTree();
    // The same state is loaded a second time, now over a changed disk. With sub1 gone,
    // "alpha/sub1/deep" falls back to alpha.
    tree->LoadState(state);
    EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha");
}

TEST_F(ZpDirectoryTreeTest, FolderFilesAreCappedAndTheIconSearchStopsAtTheRoot)
{
    // An icon above the tree's root is never read; one in the root serves every folder below.
    WriteFile("../.directoryicon", SmallPng(4, 4));
    ZpBitmap icon;
    // The search starts in the given folder and climbs to the last argument, the highest folder it
    // may read. The icons differ in width, 4 above the root and 5 in it, so the width tells which
    // file was used.
    ZpLoadFileIcon(Path("alpha/sub1"), icon, 16, Path(""));
    EXPECT_NE(icon.GetWidth(), 4) << "the search went above the root";
    WriteFile(".directoryicon", SmallPng(5, 3));
    ZpLoadFileIcon(Path("alpha/sub1"), icon, 16, Path(""));
    EXPECT_EQ(icon.GetWidth(), 5);
    // A damaged one is skipped and the search goes on upward; an oversized one too.
    WriteFile("alpha/.directoryicon", "\x89PNG\r\n\x1a\n broken");
    // 4000 by 4000 is over SmallPng's limit of 4096 pixels, so it returns 16 + 8 + 5 + 4 = 33
    // bytes, and the cut at 33 keeps them all: a header that states the size, with no pixel data
    // behind it.
    WriteFile("alpha/sub1/.directoryicon", SmallPng(4000, 4000).substr(0, 33));
    // A new bitmap, because the first one already has width 5 and would hide a failed load. The
    // search passes the oversized icon in sub1 and the damaged one in alpha before it reaches the
    // root's.
    ZpBitmap other;
    ZpLoadFileIcon(Path("alpha/sub1"), other, 16, Path(""));
    EXPECT_EQ(other.GetWidth(), 5);

    struct Case
    {
        const char* text;
        // Bold gives 1 in any letter case and a name that is not known gives 0. The answer is -1
        // when no font could be read: an unclosed element, no such attribute or an empty file. The
        // element's own name does not matter.
        int32_t font;
    };
    const Case cases[] = {
        {"<anything font=\"Bold\"/>", 1},
        {"<x font=\"huge\"/>", 0},
        {"<x font=\"bold\"", -1},
        {"<x other=\"1\"/>", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        WriteFile("Beta/.dirsettings", c.text);
        EXPECT_EQ(ZpReadDirectoryFont(Path("Beta")), c.font) << c.text;
    }
    // The text is well formed and would give 1 for bold, so the -1 can only come from its length
    // of over 20000 bytes.
    WriteFile("Beta/.dirsettings", "<x font=\"bold\" pad=\"" + std::string(20000, 'p') + "\"/>");
    EXPECT_EQ(ZpReadDirectoryFont(Path("Beta")), -1) << "larger than the cap";

    // The tree reads both when it loads icons.
    WriteFile("Beta/.dirsettings", "<settings font=\"italic\"/>");
    NewTree(true);
    EXPECT_GE(tree->GetItemHeight(), 18);
    // Italic is font 2. Beta has no icon file of its own, so the next check sees the one from the
    // root.
    EXPECT_EQ(Node("Beta")->mFont, 2);
    EXPECT_EQ(Node("Beta")->mIcon.GetWidth(), 5);
}

// ---------------------------------------------------------------- file list

namespace {

// Fixture for a file list over the same folder. As with the tree, the list pointer must be renewed
// through NewList after the window is reset.
class ZpFileListTest : public ZpFileControlsTest
{
protected:
    ZpFileListBox* NewList(bool showFolders)
    {
        MakeWindow(220, 200);
        list = new ZpFileListBox(window.get(), ZpString("files"), showFolders, false);
        list->SetPosition(10, 10);
        list->SetSize(200, 180);
        Show();
        return list;
    }
    // Joins the display names in row order, with "/ " after a folder and a space after a file, so
    // one comparison covers order, names and kind.
    std::string Shown()
    {
        std::string names;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            names += list->GetItem(i)->GetDisplayName().ToUTF8String() + (list->GetItem(i)->IsFolder() ? "/ " : " ");
        return names;
    }
    ZpFileListBox* list = nullptr;
};

// Extensions are given without the dot. The tests hand the new filter straight to a filter list
// and do not delete it themselves.
ZpFileFilter* NewFilter(const char* description, std::vector<const char*> extensions)
{
    auto* filter = new ZpFileFilter;
    filter->description = ZpString::FromUTF8(description);
    for (const char* e : extensions)
        filter->extensions.Add(ZpString::FromUTF8(e));
    filter->extensions.Sort();
    return filter;
}

} // namespace

TEST_F(ZpFileListTest, FiltersSortAndDisplayNames)
{
    NewList(false);
    ZpFileFilterList xml;
    xml.Add(NewFilter("XML", {"xml"}));
    ZpFileFilterList two;
    two.Add(NewFilter("XML", {"xml"}));
    two.Add(NewFilter("Text", {"txt"}));
    struct Case
    {
        const ZpFileFilterList* filters;
        const char* shown;
    };
    // With a single extension to choose from, the display name drops it. With two, a.txt and a.XML
    // would both read "a", so the full names stay. Extensions match in any letter case, and only
    // the last one counts.
    const Case cases[] = {
        {&xml, "a "},                                 // a.XML; not b.xml.bak, not c
        {&two, "a.txt a.XML B.txt "},                 // names keep their extensions
        {nullptr, "a.txt a.XML B.txt b.xml.bak c "},  // every file
    };
    for (const Case& c : cases)
    {
        list->LoadDirectory(Path(""), c.filters);
        EXPECT_EQ(Shown(), c.shown);
    }
    // The t of a.txt sorts before the X of a.XML because case is ignored; by byte values the
    // capital X would come first.
    EXPECT_EQ(list->GetItem(0)->GetName().ToUTF8String(), "a.txt");

    // Folders after the files, each group in case-insensitive order.
    window.reset();
    NewList(true);
    list->LoadDirectory(Path("alpha"), nullptr);
    EXPECT_EQ(Shown(), "x.txt sub1/ sub2/ ");
    // Folder icons come from ".directoryicon" files no higher than the list's limit.
    WriteFile(".directoryicon", SmallPng(5, 3));
    list->LoadDirectory(Path("alpha"), nullptr);
    // Item 1 is sub1, after the file x.txt. Until a limit is set, the search does not climb above
    // the listed folder alpha, so the icon in the root is not used.
    EXPECT_NE(list->GetItem(1)->mIcon.GetWidth(), 5) << "read above the listed folder";
    list->SetIconSearchLimit(Path(""));
    // Icons are looked up while a folder is loaded, so it is loaded again after the limit has
    // changed.
    list->LoadDirectory(Path("alpha"), nullptr);
    EXPECT_EQ(list->GetItem(1)->mIcon.GetWidth(), 5);

    // The saved selection restores the file by name after the order changed.
    list->LoadDirectory(Path(""), &two);
    // The name is matched without regard to case, and the list then reports the spelling on disk.
    list->SelectByName(ZpString("B.TXT"));
    EXPECT_EQ(list->GetSelectedFileName().ToUTF8String(), "B.txt");
    EXPECT_EQ(list->GetSelectedPath().ToUTF8String(), Utf8("B.txt"));
    ZpXmlItem state;
    list->SaveState(state);
    list->LoadDirectory(Path(""), nullptr);
    list->LoadState(state);
    EXPECT_EQ(list->GetSelectedFileName().ToUTF8String(), "B.txt");

    // An inaccessible folder empties the list and reports it.
    EXPECT_THROW(list->LoadDirectory(Path("missing"), nullptr), ZpException);
    // The old rows must be gone although the call threw; otherwise the list would offer files of a
    // folder it no longer shows.
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(list->GetSelectedPath().IsEmpty());
}

TEST(ZpFileFilters, ExtensionHelpers)
{
    EXPECT_EQ(ZpWithExtension(ZpString("a"), ZpString("zprf")).ToUTF8String(), "a.zprf");
    // An extension already there in any letter case is kept as typed and not added again.
    EXPECT_EQ(ZpWithExtension(ZpString("a.ZPRF"), ZpString("zprf")).ToUTF8String(), "a.ZPRF");
    // Ending in the same letters is not enough, the dot must be there too.
    EXPECT_EQ(ZpWithExtension(ZpString("azprf"), ZpString("zprf")).ToUTF8String(), "azprf.zprf");
    // An empty extension adds nothing, not even a dot.
    EXPECT_EQ(ZpWithExtension(ZpString("a"), ZpString()).ToUTF8String(), "a");
    EXPECT_EQ(ZpWithoutExtension(ZpString("B.ZIZ"), ZpString("ziz")).ToUTF8String(), "B");
    // A name that is nothing but the extension stays whole, since removing it would leave an empty
    // name.
    EXPECT_EQ(ZpWithoutExtension(ZpString(".ziz"), ZpString("ziz")).ToUTF8String(), ".ziz");
}

// ---------------------------------------------------------------- safety rules

TEST(ZpFileCommandRules, TypedNamesAreExactlyOneComponent)
{
    struct Case
    {
        const char* typed;
        const char* name; // null: refused
    };
    // Spaces at the ends are trimmed before the checks, so "NUL " is refused like "NUL".
    // Separators, a colon, "." and ".." would lead to another place. A final dot, characters such
    // as "?" and the Windows device names, with or without an extension, are refused on every
    // platform. COM0 and CONSOLE pass because only whole names with the digits 1 to 9 are
    // reserved.
    const Case cases[] = {
        {"  new  ", "new"}, {"My presets.v2", "My presets.v2"}, {"", nullptr}, {"   ", nullptr},
        {".", nullptr}, {"..", nullptr}, {"a/b", nullptr}, {"a\\b", nullptr}, {"C:x", nullptr},
        {"../up", nullptr}, {"name.", nullptr}, {"what?", nullptr}, {"a|b", nullptr},
        {"CON", nullptr}, {"con.txt", nullptr}, {"Lpt1", nullptr}, {"COM9.x", nullptr}, {"NUL ", nullptr},
        {"COM0", "COM0"}, {"CONSOLE", "CONSOLE"}, {"tab\there", nullptr},
    };
    for (const Case& c : cases)
    {
        ZpString name;
        // The returned text describes the problem and is empty for an accepted name; the cleaned
        // name comes back through the second argument.
        const ZpString problem = ZpCheckEntryName(ZpString::FromUTF8(c.typed), name);
        if (c.name == nullptr)
            EXPECT_FALSE(problem.IsEmpty()) << c.typed;
        else
        {
            EXPECT_TRUE(problem.IsEmpty()) << c.typed << ": " << problem.ToUTF8String();
            EXPECT_EQ(name.ToUTF8String(), c.name);
        }
    }
    EXPECT_EQ(ZpJoinEntryPath(ZpString("C:/music"), ZpString("rock")).ToUTF8String(), "C:/music/rock");
    // The root already ends in a slash, so no second one is added.
    EXPECT_EQ(ZpJoinEntryPath(ZpString("/"), ZpString("tmp")).ToUTF8String(), "/tmp");
    // The joining checks the name again by itself and does not rely on the caller having done so.
    EXPECT_THROW(ZpJoinEntryPath(ZpString("C:/music"), ZpString("../x")), ZpException);
}

TEST(ZpFileCommandRules, PathsInsideTheTreeAndVolumeRoots)
{
    struct Case
    {
        const char* path;
        const char* root;
        bool inside;
    };
    // Inside means strictly below: the root itself does not count. The match must end at a
    // component, so "C:/ab" is not in "C:/a", and ".." is resolved first, which turns "C:/a/../b"
    // into "C:/b". Case and the kind of slash do not matter for drive paths, and an empty root
    // holds every path.
    const Case cases[] = {
        {"C:/a/b", "C:/a", true},   {"c:\\A\\b", "C:/a", true}, {"C:/a", "C:/a", false},
        {"C:/ab", "C:/a", false},   {"C:/a/../b", "C:/a", false}, {"C:/b", "C:/a", false},
        {"C:/a/b", "", true},       {"/tmp/x", "/", true},       {"D:/x", "C:/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZpIsPathInside(ZpString::FromUTF8(c.path), ZpString::FromUTF8(c.root), false), c.inside)
            << c.path << " in " << c.root;
    // A drive counts with or without its slash, and a network share counts as a root as a whole;
    // one folder further down is no root any more.
    for (const char* root : {"C:", "C:/", "/", "\\\\server\\share", "//server/share/"})
        EXPECT_TRUE(ZpIsVolumeRoot(ZpString::FromUTF8(root))) << root;
    for (const char* other : {"C:/a", "/tmp", "//server/share/x"})
        EXPECT_FALSE(ZpIsVolumeRoot(ZpString::FromUTF8(other))) << other;
}

TEST_F(ZpFileControlsTest, DeletingRemovesALinkItselfAndNeverItsTarget)
{
    if (!mLinkMade)
        GTEST_SKIP() << "no link could be made here";
    // The setting outlives the test, so the last line turns it on again for those that follow.
    ZpSetRecycleBinEnabled(false);
    // A tree holding the link: everything of the tree goes, the link's target stays whole.
    MakeDir("holder");
    ASSERT_TRUE(MakeLink("holder/inlink", "../outside"));
    WriteFile("holder/f.txt", "x");
    ZpDeleteEntry(Path("holder"));
    EXPECT_FALSE(ZpPathExists(Path("holder")));
    EXPECT_TRUE(ZpPathExists(Outside("keep.txt")));
    EXPECT_TRUE(ZpPathExists(Outside("inner/deep.txt")));
    // The link itself.
    ZpDeleteEntry(Path("link"));
    EXPECT_FALSE(ZpPathExists(Path("link")));
    // Only the entry named link was removed; the folder it led to still has its file.
    EXPECT_TRUE(ZpPathExists(Outside("keep.txt")));
    ZpSetRecycleBinEnabled(true);
}

TEST_F(ZpFileControlsTest, DeletingAFileOrAFolderWithoutLinksRemovesIt)
{
    // Deleted outright: the recycle bin of the Windows shell (under Wine the desktop's trash) would
    // keep the test's files.
    ZpSetRecycleBinEnabled(false);
    ZpDeleteEntry(Path("c"));
    // Unlike c, which is a plain file, gamma is a folder that still holds g.txt, so its contents
    // have to go with it.
    ZpDeleteEntry(Path("gamma"));
    EXPECT_FALSE(ZpPathExists(Path("c")));
    EXPECT_FALSE(ZpPathExists(Path("gamma")));
    EXPECT_TRUE(ZpPathExists(Path("a.txt")));
    // Deleting something that is not there is reported as an error and not passed over as already
    // done.
    EXPECT_THROW(ZpDeleteEntry(Path("missing")), ZpException);
    ZpSetRecycleBinEnabled(true);
}

TEST_F(ZpFileControlsTest, AnEmptyRootListsTheDrivesByLetterAndColon)
{
    MakeWindow(220, 200);
    // An empty path instead of a folder makes the drives the first level of the tree.
    auto* tree = new ZpDirectoryTreeControl(window.get(), ZpString("drives"), ZpString(), false, false);
    tree->SetSize(200, 180);
    Show();
    tree->Repaint();
    Pump();
    ZpDirectoryTreeDynamic* root = tree->GetRootItem();
    EXPECT_EQ(tree->GetItemContent(root)->mText.ToUTF8String(), "Root");
    // Without drive letters there is nothing below the root item, and the rest of the test does
    // not apply.
    const int32_t drives = tree->ChildCount(root);
    if (drives == 0)
        GTEST_SKIP() << "a system with a single root has no drives";
    for (int32_t i = 0; i < drives; ++i)
    {
        const std::string name = tree->ChildAt(root, i)->GetName().ToUTF8String();
        EXPECT_TRUE(name.size() == 2 && name[1] == ':') << name;
    }
    // The temporary folder's drive, then its first folder: "drive/folder".
    const std::string temp = Utf8("");
    // A path such as "C:/Temp" gives "C:", which is exactly how the tree names its drive items.
    const std::string drive = temp.substr(0, 2);
    ZpDirectoryTreeDynamic* node = tree->FindItemByFolderPath(ZpString::FromUTF8(drive), false);
    ASSERT_NE(node, nullptr) << drive;
    ASSERT_GT(tree->ChildCount(node), 0);
    // The drive's name has no slash of its own, so the full path must put one between it and the
    // folder: the first three characters are "C:/" for drive C:.
    EXPECT_EQ(tree->GetFullPath(tree->ChildAt(node, 0)).ToUTF8String().substr(0, 3), drive + "/");
}
