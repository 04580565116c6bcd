// The file and folder commands and the file dialog with scripted answers to their questions, over
// a temporary folder: names refused before anything happens, deletes bounded by the tree and never
// through a link, the save path with its extension and the overwrite question.
#include "core/zp_file_system.h"
#include "core/zp_shell.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_directory_tree.h"
#include "gui/lists/files/zp_file_list_box.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/zp_list_box.h"
#include "zp_dialogs_fixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Each test works on mRoot, which the tree, list and dialog are given as their root, with mOutside
// beside it as the part that must survive. Commands that open a window do not return until it
// closes, so a test passes its steps to Script first and calls the command afterwards.
class ZpFileCommandsTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the paths below are built from mFolder.
        ZpDialogsTest::SetUp();
        ZpRegisterListControls();
        // Deletes then act directly on the temporary folder. The switch is global and outlives the
        // fixture, which is why TearDown turns it back on.
        ZpSetRecycleBinEnabled(false);
        mRoot = mFolder / "root";
        mOutside = mFolder / "outside";
        // create_directories also makes the missing parents, so "root" and "outside" need no entry
        // of their own.
        for (const char* dir : {"root/alpha/sub1", "root/Beta", "outside/inner"})
            std::filesystem::create_directories(mFolder / dir);
        for (const char* file : {"root/a.xml", "root/b.xml", "root/notes.txt", "outside/keep.txt"})
            std::ofstream(mFolder / file) << "data";
        std::error_code error;
        // A relative link target is resolved from the folder that holds the link. From root/alpha,
        // "../../outside" climbs to mFolder/outside; from root, one step up is enough. With the
        // error_code overload a failure is reported through the argument and does not throw.
        std::filesystem::create_directory_symlink("../../outside", mRoot / "alpha" / "inlink", error);
        std::filesystem::create_directory_symlink("../outside", mRoot / "link", error);
    }
    void TearDown() override
    {
        // The links are taken away first, on their own: remove deletes a link and not its target.
        // A test may have deleted them already, and a missing path is no error for remove.
        std::error_code ignored;
        std::filesystem::remove(mRoot / "alpha" / "inlink", ignored);
        std::filesystem::remove(mRoot / "link", ignored);
        ZpSetRecycleBinEnabled(true);
        ZpDialogsTest::TearDown();
    }
    // generic_string gives forward slashes on every platform, the same form the expected paths
    // below are built in.
    ZpString Root() { return ZpString::FromUTF8(mRoot.generic_string()); }
    // symlink_status looks at the link itself, while a plain exists would follow it to the target.
    // A false result for a link path therefore means the link is gone, whatever became of its
    // target.
    bool Exists(const std::filesystem::path& p) { return std::filesystem::exists(std::filesystem::symlink_status(p)); }

    // Script steps for the dialog the command opens.
    std::function<void()> Type(const char* text)
    {
        // The active window is looked up when the step runs, because the dialog does not exist yet
        // when the script is built. Only the pointer to the text is captured, so the text must
        // live until then, as string literals do. A failed ASSERT leaves this step only, not the
        // whole test.
        return [this, text] {
            auto* dialog = dynamic_cast<ZpEditTextDialog*>(ws->GetActiveWindow());
            ASSERT_NE(dialog, nullptr) << "no text entry open for " << text;
            dialog->GetEditor()->SetText(ZpString::FromUTF8(text));
            ClickOn(dialog->GetOk());
        };
    }
    // Notes the box's message and presses its button (0: Yes or the only one, 1: No).
    std::function<void()> Answer(int32_t button)
    {
        return [this, button] {
            auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
            ASSERT_NE(box, nullptr) << "no message box open";
            // The text is read before the click, since the click closes the box. The "|" after
            // each message lets a test check how many boxes came up and in which order.
            messages += box->GetInfo()->GetContent()->mText.ToUTF8String() + "|";
            ClickOn(box->GetButton(button));
        };
    }
    ZpDirectoryTreeControl* NewTree()
    {
        auto* tree = new ZpDirectoryTreeControl(main.get(), ZpString("tree"), Root(), false, false);
        tree->SetSize(200, 150);
        // The tree gets its place and is painted, and waiting messages are handled, before a test
        // selects anything in it.
        main->RelayoutWindow();
        tree->Repaint();
        Pump();
        return tree;
    }

    std::filesystem::path mRoot;
    std::filesystem::path mOutside;
    std::string messages;
};

} // namespace

TEST_F(ZpFileCommandsTest, FolderNamesAreOneComponentAndDeletesStayInsideTheTree)
{
    ZpDirectoryTreeControl* tree = NewTree();

    // The root itself: refused before any question.
    tree->SetCurrentItem(tree->GetRootItem(), false);
    Script({Answer(0)});
    tree->DeleteFolder();
    EXPECT_NE(messages.find("cannot be deleted"), std::string::npos) << messages;
    EXPECT_TRUE(Exists(mRoot / "alpha"));

    // Typed names: trimmed; separators, dot steps and device names refused with a message.
    tree->SelectPath(ZpString("alpha"), false);
    messages.clear();
    // The blanks around the name are dropped, so the folder is alpha/new, and it becomes the
    // current one.
    Script({Type("  new  ")});
    tree->CreateFolder();
    EXPECT_TRUE(std::filesystem::is_directory(mRoot / "alpha" / "new"));
    EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha/new");
    // Each name breaks a different rule: a separator, a bare parent step, a path that climbs out,
    // a Windows device name, and a trailing dot, which Windows would strip.
    for (const char* bad : {"a/b", "..", "../../escape", "CON", "name."})
    {
        // The successful creation above moved the selection to alpha/new, so alpha is selected
        // again to give every attempt the same parent.
        tree->SelectPath(ZpString("alpha"), false);
        // Two windows open per attempt: the text entry, then the box that refuses the name.
        Script({Type(bad), Answer(0)});
        tree->CreateFolder();
        EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha") << bad;
    }
    EXPECT_NE(messages.find("\"CON\" cannot be used as a name."), std::string::npos) << messages;
    EXPECT_FALSE(Exists(mRoot / "alpha" / "a"));
    // Seen from root/alpha, "../../escape" would land here, beside the root.
    EXPECT_FALSE(Exists(mFolder / "escape"));
    EXPECT_FALSE(Exists(mRoot / "CON"));

    tree->SelectPath(ZpString("alpha/new"), false);
    // A backslash counts as a separator on every platform, also where the file system would allow
    // it in a name. The refused rename leaves the folder as it was.
    Script({Type("x\\y"), Answer(0)});
    tree->RenameFolder();
    EXPECT_TRUE(Exists(mRoot / "alpha" / "new"));
    Script({Type(" renamed ")});
    tree->RenameFolder();
    EXPECT_TRUE(Exists(mRoot / "alpha" / "renamed"));
    // The selection follows the folder to its new name.
    EXPECT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "alpha/renamed");

    // A folder holding a link out of the tree: No keeps it; Yes deletes the folder and the link,
    // never what the link points to; the row above becomes current.
    tree->SelectPath(ZpString("alpha"), false);
    messages.clear();
    Script({Answer(1)});
    tree->DeleteFolder();
    EXPECT_TRUE(Exists(mRoot / "alpha"));
    EXPECT_NE(messages.find("Are you sure you want to delete directory \"alpha\""), std::string::npos) << messages;
    Script({Answer(0)});
    tree->DeleteFolder();
    EXPECT_FALSE(Exists(mRoot / "alpha"));
    // root/alpha/inlink pointed here. A delete that walked through the link would have emptied
    // this folder.
    EXPECT_TRUE(Exists(mOutside / "keep.txt"));
    EXPECT_TRUE(Exists(mOutside / "inner"));
    // alpha is the first row below the root, so the row above it is the root itself.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetRootItem());

    // The link node: only the link goes.
    tree->SelectPath(ZpString("link"), false);
    // This has to be an ASSERT: DeleteFolder acts on the current item, and with another row
    // selected it would delete the wrong folder.
    ASSERT_EQ(tree->GetCurrentRelativePath().ToUTF8String(), "link");
    Script({Answer(0)});
    tree->DeleteFolder();
    EXPECT_FALSE(Exists(mRoot / "link"));
    EXPECT_TRUE(Exists(mOutside / "keep.txt"));
}

TEST_F(ZpFileCommandsTest, FileListRenameAndDeleteAskAndKeepTheExtension)
{
    auto* list = new ZpFileListBox(main.get(), ZpString("files"), false, false);
    list->SetSize(200, 150);
    ZpFileFilterList filters;
    auto* xml = new ZpFileFilter;
    xml->description = ZpString("XML");
    xml->extensions.Add(ZpString("xml"));
    filters.Add(xml);
    // The filter lets a.xml and b.xml into the list and leaves notes.txt out.
    list->LoadDirectory(Root(), &filters);
    list->SelectByName(ZpString("a.xml"));

    // The blanks go and the old extension is added: "  new  " becomes new.xml. The renamed file
    // stays selected, so the next rename acts on it.
    Script({Type("  new  ")});
    list->RenameSelected();
    EXPECT_TRUE(Exists(mRoot / "new.xml"));
    EXPECT_EQ(list->GetSelectedFileName().ToUTF8String(), "new.xml");
    EXPECT_EQ(list->GetSelectedDisplayName().ToUTF8String(), "new");
    // The extension typed already is not doubled; a second name may not escape the folder.
    Script({Type("other.XML")});
    list->RenameSelected();
    EXPECT_TRUE(Exists(mRoot / "other.XML"));
    Script({Type("../up"), Answer(0)});
    list->RenameSelected();
    EXPECT_TRUE(Exists(mRoot / "other.XML"));
    // "../up" with the extension added would have ended here, one level above the root.
    EXPECT_FALSE(Exists(mFolder / "up.xml"));

    Script({Answer(1)});
    list->DeleteSelected();
    EXPECT_TRUE(Exists(mRoot / "other.XML"));
    Script({Answer(0)});
    list->DeleteSelected();
    EXPECT_FALSE(Exists(mRoot / "other.XML"));
    // Of the two files listed at the start, a.xml was renamed twice and then deleted, so b.xml is
    // left.
    EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(ZpFileCommandsTest, ScriptedSaveEndsWithThePathAndAsksBeforeOverwriting)
{
    ZpFileFilterList filters;
    auto* style = new ZpFileFilter;
    style->description = ZpString("Style definition files");
    style->extensions.Add(ZpString("zprf"));
    filters.Add(style);
    // The extension is in upper case while the filter has it in lower case, so the overwrite check
    // below also covers a name that differs from the filter in case.
    std::ofstream(mRoot / "Beta" / "B.ZPRF") << "old";

    // The second argument selects save mode. The open-mode test passes false there and gets no
    // name edit.
    auto dialog = std::make_unique<ZpFileDialog>(ZpString("testsave"), true, ZpString("Save"), &filters, Root());
    EXPECT_EQ(dialog->GetFilterText(0).ToUTF8String(), "Style definition files (zprf)");
    ASSERT_NE(dialog->GetFilterButton(), nullptr);
    EXPECT_FALSE(dialog->GetFilterButton()->IsEnabled()) << "one filter";
    dialog->SetPath(ZpString("Beta"), false);
    EXPECT_EQ(dialog->GetPathEdit()->GetText().ToUTF8String(), "Beta");

    // A new name: the extension is appended, and no question is asked.
    Script({[&] {
        dialog->GetFileNameEdit()->SetText(ZpString("preset"));
        ClickOn(dialog->GetOkButton());
    }});
    // ShowModal runs the scripted steps and returns 1 when the dialog ends with OK.
    EXPECT_EQ(dialog->ShowModal(main.get()), 1);
    // The path is the root, the current folder, the typed name and the filter's extension: root,
    // Beta, "preset" and ".zprf".
    EXPECT_EQ(dialog->GetFilePath().ToUTF8String(), (mRoot / "Beta" / "preset.zprf").generic_string());

    // An existing file, typed with its extension: not doubled; No keeps the dialog open, Yes ends it.
    dialog = std::make_unique<ZpFileDialog>(ZpString("testsave"), true, ZpString("Save"), &filters, Root());
    dialog->SetPath(ZpString("Beta"), false);
    // The first OK brings up the question and No returns to the dialog. The name is still in the
    // edit, so the third step only presses OK again, and Yes to the second question ends the
    // dialog.
    Script({[&] {
                dialog->GetFileNameEdit()->SetText(ZpString("B.ZPRF"));
                ClickOn(dialog->GetOkButton());
            },
            Answer(1), [&] { ClickOn(dialog->GetOkButton()); }, Answer(0)});
    EXPECT_EQ(dialog->ShowModal(main.get()), 1);
    EXPECT_EQ(dialog->GetFilePath().ToUTF8String(), (mRoot / "Beta" / "B.ZPRF").generic_string());
    // Position 0 shows that the question is the first message noted in this test, so saving the
    // new name "preset" brought up no box. The next check finds the second question behind the
    // first one's "|".
    EXPECT_EQ(messages.find("Are you sure you want to rewrite file"), 0u) << messages;
    EXPECT_NE(messages.find("|Are you sure"), std::string::npos) << "asked twice: " << messages;

    // Picking the file in the list puts its name without the extension into the edit.
    dialog = std::make_unique<ZpFileDialog>(ZpString("testsave"), true, ZpString("Save"), &filters, Root());
    dialog->SetPath(ZpString("Beta"), false);
    dialog->SetFileName(ZpString("B.ZPRF"), false);
    EXPECT_EQ(dialog->GetFileNameEdit()->GetText().ToUTF8String(), "B");

    // A folder outside the root or missing is refused with the message, the folder kept.
    messages.clear();
    // SetPath opens these boxes itself, without ShowModal, one for each refused path.
    Script({Answer(0), Answer(0)});
    // This folder does exist on disk and is refused for lying outside the root. The next one would
    // lie inside the root but does not exist.
    dialog->SetPath(ZpString("../outside"), false);
    dialog->SetPath(ZpString("missing"), false);
    EXPECT_EQ(messages, "Sorry, this directory is not accessible.|Sorry, this directory is not accessible.|");
    EXPECT_EQ(dialog->GetRelativePath().ToUTF8String(), "Beta");
}

TEST_F(ZpFileCommandsTest, OpenModeWantsAFileAndHasNoFilterButtonWithoutFilters)
{
    auto dialog = std::make_unique<ZpFileDialog>(ZpString("testopen"), false, ZpString("Open"), nullptr, Root());
    EXPECT_EQ(dialog->GetFilterButton(), nullptr);
    EXPECT_EQ(dialog->GetFileNameEdit(), nullptr);
    // A folder without files: nothing to choose.
    dialog->SetPath(ZpString("alpha"), false);
    // alpha holds only folders, so the first OK has no file to return and gets the message. The
    // dialog stays open, and the third step moves to the folder with notes.txt, selects it and
    // presses OK again.
    Script({[&] { ClickOn(dialog->GetOkButton()); }, Answer(0), [&] {
                dialog->SetPath(ZpString(""), false);
                dialog->GetSelector()->SelectFile(ZpString("notes.txt"));
                ClickOn(dialog->GetOkButton());
            }});
    EXPECT_EQ(dialog->ShowModal(main.get()), 1);
    EXPECT_EQ(messages, "You have to select a file.|");
    EXPECT_EQ(dialog->GetFileName().ToUTF8String(), "notes.txt");
    // The root's files are a.xml, b.xml and notes.txt.
    EXPECT_EQ(dialog->GetSelector()->GetList()->GetItemCount(), 3) << "every file without filters";
}

TEST_F(ZpFileCommandsTest, SavedStateRestoresFolderFileAndFilter)
{
    ZpFileFilterList two;
    for (const char* extension : {"xml", "txt"})
    {
        auto* filter = new ZpFileFilter;
        filter->description = ZpString::FromUTF8(extension);
        filter->extensions.Add(ZpString::FromUTF8(extension));
        two.Add(filter);
    }
    auto dialog = std::make_unique<ZpFileDialog>(ZpString("teststate"), true, ZpString("Save"), &two, Root());
    EXPECT_TRUE(dialog->GetFilterButton()->IsEnabled());
    // Index 1 is the "txt" filter. It supplies the extension in the saved file name below, where
    // "notes" becomes "notes.txt".
    dialog->SetFilterIndex(1);
    dialog->SetPath(ZpString("alpha/sub1"), false);
    dialog->GetFileNameEdit()->SetText(ZpString("notes"));
    ZpXmlItem state;
    dialog->SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("filterindex"), ZpString()).ToUTF8String(), "1");
    // The folder is stored relative to the root, with forward slashes.
    EXPECT_EQ(state.GetAttribute(ZpString("Path"), ZpString()).ToUTF8String(), "alpha/sub1");
    EXPECT_EQ(state.GetAttribute(ZpString("FileName"), ZpString()).ToUTF8String(), "notes.txt");

    dialog = std::make_unique<ZpFileDialog>(ZpString("teststate"), true, ZpString("Save"), &two, Root());
    // Loading reverses the save: the stored "notes.txt" appears in the edit as "notes", and
    // GetFilePath puts the extension back.
    dialog->LoadState(state);
    EXPECT_EQ(dialog->GetFilterIndex(), 1);
    EXPECT_EQ(dialog->GetRelativePath().ToUTF8String(), "alpha/sub1");
    EXPECT_EQ(dialog->GetFileNameEdit()->GetText().ToUTF8String(), "notes");
    EXPECT_EQ(dialog->GetFilePath().ToUTF8String(), (mRoot / "alpha" / "sub1" / "notes.txt").generic_string());

    // One filter: the index is neither written nor read.
    ZpFileFilterList one;
    auto* xml = new ZpFileFilter;
    xml->description = ZpString("xml");
    xml->extensions.Add(ZpString("xml"));
    one.Add(xml);
    dialog = std::make_unique<ZpFileDialog>(ZpString("teststate"), true, ZpString("Save"), &one, Root());
    ZpXmlItem single;
    dialog->SaveState(single);
    EXPECT_FALSE(single.HasAttribute(ZpString("filterindex")));
    // This state was saved with two filters and still says 1, an index that a list of one filter
    // does not have. The dialog stays at 0.
    dialog->LoadState(state);
    EXPECT_EQ(dialog->GetFilterIndex(), 0);
}
