// The preset window and the presets menu on the headless window system over a preset store in a
// folder of the test's own: each session runs the real modal loops, driven by scripted keys and
// clicks (the message boxes, the text entries and the file dialog included), and every change is
// checked in a fresh reading of the file.

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "gui/controls/zp_edit.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_dialogs_fixture.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/zp_list_box.h"
#include "gui/lists/zp_preset_tree.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/editor/zp_style_presets.h"
#include "plugin/editor/presets/zp_preset_owners.h"
#include "gui/lists/styles/zp_style_configuration.h"
#include "gui/styles/zp_base_style.h"
#include "zp_preset_test_support.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>

namespace {

std::string U8(const ZpString& text)
{
    return text.ToUTF8String();
}

// The owner's name questions go to the real text entry, over whatever window is active.
class DialogPrompts : public ZpPresetPrompts
{
public:
    bool Confirm(const ZpString& question) override
    {
        return ZpGetEditorPrompts().Ask(question, mWs->GetActiveWindow(), true);
    }
    bool AskText(const ZpString& prompt, ZpString& text) override
    {
        return ZpGetEditorPrompts().AskText(prompt, text, mWs->GetActiveWindow());
    }
    ZpWindowSystemHeadless* mWs = nullptr;
};

// Two plain presets at the top, "Pads" with two presets and the subfolder "Deep" with one.
const char* kLibrary = R"(<?xml version="1.0" encoding="utf-8"?>
<Testpresets>
  <preset name="Init" value="0"/>
  <Preset name="Loud" value="9"/>
  <Directory Name="Pads">
    <preset name="Warm" value="3"><Settings Gain="3"/></preset>
    <preset name="" value="4"/>
    <Directory Name="Deep">
      <preset name="Sub" value="5"/>
    </Directory>
  </Directory>
  <Directory Name="Empty"/>
</Testpresets>
)";

class PresetWindowTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        ZpRegisterListControls();
        mData = mFolder / "appdata";
        std::filesystem::create_directories(mData);
        ZpSetSystemPathOverride(kZpUserAppData, ZpString::FromUTF8(mData.string()));
        mManager.mStoreName = ZpString("Test");
        mManager.mOwner = &mOwner;
        mOwner.mPrompts = &mDialogPrompts;
        mDialogPrompts.mWs = ws;
        mPath = mData / "Testpresets.xml";
    }
    void TearDown() override
    {
        ZpSetSystemPathOverride(kZpUserAppData, ZpString());
        ZpDialogsTest::TearDown();
    }
    void WriteLibrary(const std::string& text) { std::ofstream(mPath, std::ios::binary) << text; }
    std::string FileText() const
    {
        std::ifstream in(mPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The file as a fresh reading holds it, presets unpacked: "name=value" of each in document
    // order with its folder path, folders as "[path]".
    std::string Outline() const
    {
        ZpPresetDocument document(ZpString::FromUTF8(mPath.string()), ZpString("Testpresets"));
        EXPECT_EQ(document.Load(), ZpPresetDocument::State::kLoaded);
        return OutlineOf(*document.GetRoot(), "");
    }
    static std::string OutlineOf(const ZpXmlItem& folder, const std::string& path)
    {
        std::string out;
        for (int32_t i = 0; i < folder.GetSubItemCount(); ++i)
        {
            const ZpXmlItem* child = folder.GetSubItem(i);
            if (ZpIsPresetElement(*child))
            {
                std::unique_ptr<ZpXmlItem> plain = ZpUnpackPresetElement(*child);
                const ZpXmlItem& p = plain != nullptr ? *plain : *child;
                out += path + U8(p.GetAttribute("name", "?")) + "=" + U8(p.GetAttribute("value", "?")) + " ";
            }
            else if (ZpIsFolderElement(*child))
            {
                const std::string sub = path + U8(child->GetAttribute("Name", "?")) + "/";
                out += "[" + sub + "] " + OutlineOf(*child, sub);
            }
        }
        return out;
    }

    ZpPresetWindow* Window()
    {
        auto* window = dynamic_cast<ZpPresetWindow*>(ws->GetActiveWindow());
        EXPECT_NE(window, nullptr) << "the preset window is not the active window but "
                                   << (ws->GetActiveWindow() != nullptr ? U8(ws->GetActiveWindow()->GetName()) : "none")
                                   << (dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow()) != nullptr
                                           ? U8(dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow())
                                                    ->GetInfo()
                                                    ->GetContent()
                                                    ->mText)
                                           : "");
        return window;
    }
    std::string Rows()
    {
        std::string out;
        ZpListBox* list = Window()->GetList();
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            out += (i == list->GetCurrentItem() ? "*" : "") + U8(list->GetItem(i)->GetText()) + " ";
        return out;
    }
    std::string Selected()
    {
        ZpPresetTreeNode* node = Window()->GetTree()->GetCurrentItem();
        if (node == nullptr)
            return "(none)";
        return node->mParent == nullptr ? "(root)" : U8(node->mName);
    }
    // Enabled states: folder Rename, Delete; preset Load, Replace, Delete.
    std::string Enabled()
    {
        ZpPresetWindow* w = Window();
        std::string out;
        for (ZpButton* b : {w->GetFolderButton(1), w->GetFolderButton(2), w->GetPresetButton(0), w->GetPresetButton(2),
                            w->GetPresetButton(3)})
            out += b->IsEnabled() ? "1" : "0";
        return out;
    }
    // A click on the tree row of the folder named name.
    void ClickFolder(const char* name)
    {
        ZpPresetTreeControl* tree = Window()->GetTree();
        for (int32_t row = 0; row < tree->GetVisibleRowCount(); ++row)
        {
            ZpPresetTreeNode* node = tree->GetItemAtRow(row);
            if (node == nullptr || U8(node->mParent == nullptr ? ZpString("(root)") : node->mName) != name)
                continue;
            ZpRect rect;
            tree->GetItemRect(node, rect);
            const int32_t x = tree->GetOriginX() + rect.right - 4;
            const int32_t y = tree->GetOriginY() + (rect.top + rect.bottom) / 2;
            ws->InjectMouse(tree->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
            ws->InjectMouse(tree->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
            return;
        }
        ADD_FAILURE() << "no folder row " << name;
    }
    std::function<void()> Do(std::function<void()> step) { return step; }
    // Waits, one idle call after another, until the preset window is the active window: an exchange
    // on opening keeps the GUI thread in its own loop first.
    std::function<void()> AwaitWindow()
    {
        return [this] {
            if (dynamic_cast<ZpPresetWindow*>(ws->GetActiveWindow()) != nullptr)
                return;
            ws->AdvanceClock(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mSteps.push_front(AwaitWindow());
        };
    }
    // Types into the active text entry (after noting its proposal) and presses OK.
    std::function<void()> Type(const char* text)
    {
        return [this, text] {
            auto* dialog = dynamic_cast<ZpEditTextDialog*>(ws->GetActiveWindow());
            ASSERT_NE(dialog, nullptr) << "no text entry open for " << text;
            proposals += U8(dialog->GetEditor()->GetText()) + "|";
            if (std::string(text) != "=")
                dialog->GetEditor()->SetText(ZpString::FromUTF8(text));
            ClickOn(dialog->GetOk());
        };
    }
    std::function<void()> Answer(int32_t button)
    {
        return [this, button] {
            auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
            ASSERT_NE(box, nullptr) << "no message box open";
            messages += U8(box->GetInfo()->GetContent()->mText) + "|";
            ClickOn(box->GetButton(button));
        };
    }
    std::function<void()> Press(int32_t key)
    {
        return [this, key] { Key(key); };
    }
    std::function<void()> Click(int32_t folderButton, int32_t presetButton)
    {
        return [this, folderButton, presetButton] {
            ZpPresetWindow* w = Window();
            if (w == nullptr)
                return;
            ClickOn(folderButton >= 0 ? w->GetFolderButton(folderButton) : w->GetPresetButton(presetButton));
        };
    }

    std::filesystem::path mData;
    std::filesystem::path mPath;
    ZpPresetManager mManager;
    ZpScriptedOwner mOwner;
    DialogPrompts mDialogPrompts;
    std::string messages;
    std::string proposals;
};

constexpr int32_t kNone = -1;
constexpr int32_t kFolderAdd = 0, kFolderRename = 1, kFolderDelete = 2, kFolderExport = 3, kFolderImport = 4;
constexpr int32_t kLoad = 0, kAdd = 1, kReplace = 2, kDelete = 3;

} // namespace

TEST_F(PresetWindowTest, WithoutAFileTheWindowOpensEmptyAndWritesNothing)
{
    std::string seen;
    Script({Do([&] { seen = Selected() + " " + Rows() + "|" + Enabled(); }), Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(seen, "(root) |00000");
    EXPECT_FALSE(std::filesystem::exists(mPath)) << "opening writes no file";
}

TEST_F(PresetWindowTest, OpeningPacksPlainPresetsOnceAndTheListFollowsTheFolder)
{
    WriteLibrary(kLibrary);
    std::vector<std::string> seen;
    const auto note = [&] { seen.push_back(Selected() + ": " + Rows() + "|" + Enabled()); };
    Script({Do(note), Do([&] { ClickFolder("Pads"); }), Do(note), Do([&] { ClickFolder("Deep"); }), Do(note),
            Do([&] { ClickFolder("Empty"); }), Do(note), Do([&] { ClickFolder("(root)"); }), Do(note),
            Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "(root): *Init Loud |00111",
                        "Pads: *Warm Unnamed preset |11111",
                        "Deep: *Sub |11111",
                        "Empty: |11000",
                        "(root): *Init Loud |00111",
                    }));
    const std::string packed = FileText();
    EXPECT_NE(packed.find("compressed=\"1\""), std::string::npos) << packed;
    EXPECT_EQ(packed.find("Gain"), std::string::npos) << "the plain content is packed away";
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 [Empty/] ");
    // Opened again: nothing left to pack, nothing written.
    const auto stamp = std::filesystem::last_write_time(mPath);
    std::filesystem::last_write_time(mPath, stamp - std::chrono::hours(1));
    Script({Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(FileText(), packed);
    EXPECT_EQ(std::filesystem::last_write_time(mPath), stamp - std::chrono::hours(1));
}

TEST_F(PresetWindowTest, EnterDoubleClickAndLoadApplyTheCurrentRowAndKeepTheWindowOpen)
{
    WriteLibrary(kLibrary);
    // The manager's current preset inside a subfolder: that folder and row are shown.
    mManager.mCurrentPresetIndex = 3;
    std::vector<std::string> seen;
    const auto note = [&] { seen.push_back(Selected() + ": " + Rows() + "| " + U8(mOwner.mAppliedName)); };
    Script({Do(note), Press(kZpKeyUp), Press(kZpKeyReturn), Do(note),
            Do([&] {
                // A double click on the second row: its first click selects it.
                ZpListBox* list = Window()->GetList();
                const ZpRect r = list->GetItemRect(1);
                const int32_t x = list->GetOriginX() + (r.left + r.right) / 2;
                const int32_t y = list->GetOriginY() + (r.top + r.bottom) / 2;
                ws->InjectMouse(list->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
                ws->InjectMouse(list->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
                ws->InjectMouse(list->GetRoot(), ZpSystemEvent::kLeftDoubleClick, x, y);
                ws->InjectMouse(list->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
            }),
            Do(note), Do([&] { ClickFolder("Deep"); }), Click(kNone, kLoad), Do(note), Press(kZpKeyEscape)});
    EXPECT_TRUE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Pads: Warm *Unnamed preset | ",
                        "Pads: *Warm Unnamed preset | Warm",
                        "Pads: Warm *Unnamed preset | ",
                        "Deep: *Sub | Sub",
                    }));
    EXPECT_EQ(mOwner.mApplied, ZpString("5"));
    EXPECT_EQ(mOwner.mLoads, 3);
    EXPECT_EQ(mManager.mCurrentPresetIndex, 4) << "Sub is the fifth preset of the file";
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 [Empty/] ");
}

TEST_F(PresetWindowTest, AddReplaceAndDeletePresetsChangeTheFileAtOnce)
{
    WriteLibrary(kLibrary);
    // Add in a folder of two rows: the name is proposed as "Preset 3"; a cancelled name adds
    // nothing and keeps the window; an accepted one closes it.
    mOwner.mValue = ZpString("7");
    Script({Do([&] { ClickFolder("Pads"); }), Click(kNone, kAdd), Press(kZpKeyEscape), Click(kNone, kAdd),
            Type("Bright")});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(proposals, "Preset 3|") << "the first entry was cancelled with Escape";
    EXPECT_EQ(mOwner.mLastIndex, 2);
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 Pads/Bright=7 "
                         "[Empty/] ");
    EXPECT_EQ(mManager.mCurrentPresetIndex, 5) << "the new preset's place among all presets";

    // Replace: No keeps it; Yes stores the settings under the old name and closes the window.
    mOwner.mValue = ZpString("8");
    mManager.mCurrentPresetIndex = 0;
    messages.clear();
    Script({Press(kZpKeyDown), Click(kNone, kReplace), Answer(1), Click(kNone, kReplace), Answer(0)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(messages, "Are you sure you want to replace selected preset?|"
                        "Are you sure you want to replace selected preset?|");
    EXPECT_EQ(Outline(), "Init=0 Loud=8 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 Pads/Bright=7 "
                         "[Empty/] ");

    // Delete until the folder is empty: the list and its buttons follow.
    std::vector<std::string> seen;
    messages.clear();
    Script({Do([&] { ClickFolder("Deep"); }), Click(kNone, kDelete), Answer(1),
            Do([&] { seen.push_back(Rows() + "|" + Enabled()); }), Click(kNone, kDelete), Answer(0),
            Do([&] { seen.push_back(Rows() + "|" + Enabled()); }), Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(seen, (std::vector<std::string>{"*Sub |11111", "|11000"}));
    EXPECT_EQ(Outline(), "Init=0 Loud=8 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Bright=7 [Empty/] ");
}

TEST_F(PresetWindowTest, FolderCommandsChangeTheFileAndTheTree)
{
    WriteLibrary(kLibrary);
    std::vector<std::string> seen;
    const auto note = [&] { seen.push_back(Selected() + ": " + Rows() + "|" + Enabled()); };
    Script({// New folder accepted as proposed: "New folder " with its blank, selected, empty.
            Do([&] { ClickFolder("Pads"); }), Click(kFolderAdd, kNone), Type("="), Do(note),
            // Renamed to an empty text.
            Click(kFolderRename, kNone), Type(""), Do(note),
            // A cancelled rename changes nothing.
            Click(kFolderRename, kNone), Press(kZpKeyEscape),
            // Delete "Pads" with its presets and "Deep": No, then Yes; the root is selected.
            Do([&] { ClickFolder("Pads"); }), Click(kFolderDelete, kNone), Answer(1), Do(note),
            Click(kFolderDelete, kNone), Answer(0), Do(note), Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(proposals, "New folder |New folder |");
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "New folder : |11000",
                        ": |11000",
                        "Pads: *Warm Unnamed preset |11111",
                        "(root): *Init Loud |00111",
                    }));
    EXPECT_NE(messages.find("Are you sure you want to delete selected folder including all presets and subfolders?"),
              std::string::npos);
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Empty/] ");
}

TEST_F(PresetWindowTest, ExportAndImportAFolderThroughTheFileDialog)
{
    WriteLibrary(kLibrary);
    // The dialogs list the test's folder (by default they start at the system's top).
    ZpPresetWindow::SetFolderDialogRoot(ZpString::FromUTF8(mData.string()));
    struct Back
    {
        ~Back() { ZpPresetWindow::SetFolderDialogRoot(ZpString()); }
    } back;
    const std::filesystem::path exported = mData / "pads.zppresets";
    std::string exportPaths;
    const auto typeFile = [&](const char* name) {
        return Do([&, name] {
            auto* dialog = dynamic_cast<ZpFileDialog*>(ws->GetActiveWindow());
            ASSERT_NE(dialog, nullptr) << "no file dialog";
            if (dialog->GetFileNameEdit() != nullptr)
                dialog->GetFileNameEdit()->SetText(ZpString::FromUTF8(name));
            else
                dialog->GetSelector()->Refresh(ZpString::FromUTF8(name));
            if (dialog->GetFileNameEdit() != nullptr)
                exportPaths += U8(dialog->GetFilePath()) + "|";
            ClickOn(dialog->GetOkButton());
        });
    };
    // Export "Pads" (the name gets the one extension), then cancel an export: nothing written.
    Script({Do([&] { ClickFolder("Pads"); }), Click(kFolderExport, kNone), typeFile("pads"),
            Click(kFolderExport, kNone), Press(kZpKeyEscape), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(exportPaths, exported.string() + "|") << "the one extension is appended";
    ASSERT_TRUE(std::filesystem::exists(exported)) << exportPaths << messages;
    {
        std::ifstream in(exported, std::ios::binary);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first.substr(0, 38), "<?xml version=\"1.0\" encoding=\"utf-8\"?>") << first;
    }
    // Import it into "Empty": the question, then the folder holds Pads' content under its own
    // name and the root is selected.
    std::string selected;
    messages.clear();
    Script({Do([&] { ClickFolder("Empty"); }), Click(kFolderImport, kNone), typeFile("pads.zppresets"), Answer(0),
            Do([&] { selected = Selected(); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(messages, "This function will replace remove all presets in selected directory and replace them with "
                        "presets loaded from the file. Are you sure you want to continue?|");
    EXPECT_EQ(selected, "(root)");
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 [Empty/] "
                         "Empty/Warm=3 Empty/=4 [Empty/Deep/] Empty/Deep/Sub=5 ");
    // A file that is not XML: an error, no question, nothing changed.
    std::ofstream(mData / "bad.zppresets") << "not xml at all";
    const std::string before = FileText();
    messages.clear();
    Script({Do([&] { ClickFolder("Pads"); }), Click(kFolderImport, kNone), typeFile("bad.zppresets"), Answer(0),
            Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(messages.find("Are you sure"), std::string::npos) << messages;
    EXPECT_EQ(FileText(), before);
}

TEST_F(PresetWindowTest, ADamagedFileIsNeverWrittenOverAndCanBeKeptAside)
{
    const std::string damaged = "<Testpresets><preset name=\"Lost\"";
    WriteLibrary(damaged);
    // No: the window does not open and the file stays as it is.
    messages.clear();
    Script({Answer(1)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_NE(messages.find("cannot be read"), std::string::npos) << messages;
    EXPECT_EQ(FileText(), damaged);
    // The menu of a damaged file opens the full editor, which asks the same.
    EXPECT_TRUE(ZpShowPresetsMenu(mManager, main.get(), ZpString("help")));
    // Yes: kept aside under a dated name, the window works on an empty store.
    std::string seen;
    Script({Answer(0), Do([&] { seen = Selected() + Rows(); }), Click(kFolderAdd, kNone), Type("New"),
            Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetWindow(mManager, main.get()));
    EXPECT_EQ(seen, "(root)");
    int32_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mData))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Testpresets.damaged-", 0) == 0)
        {
            ++aside;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), damaged);
        }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(Outline(), "[New/] ");
}

TEST_F(PresetWindowTest, AnotherInstancesChangesAreKeptAndAConflictLeavesNoStaleRows)
{
    WriteLibrary(kLibrary);
    const auto otherInstance = [&](const std::function<void(ZpXmlItem&)>& change) {
        ZpPresetDocument other(ZpString::FromUTF8(mPath.string()), ZpString("Testpresets"));
        ASSERT_EQ(other.Load(), ZpPresetDocument::State::kLoaded);
        change(*other.GetRoot());
        other.Save();
        // A save within the same second of the same size would look unchanged.
        std::filesystem::last_write_time(mPath, std::filesystem::last_write_time(mPath) + std::chrono::seconds(5));
    };
    std::vector<std::string> seen;
    Script({// The other instance adds a preset at the top while this one deletes "Loud": both stay.
            Do([&] {
                otherInstance([](ZpXmlItem& root) { root.AddSubItem("preset")->SetAttribute("name", "Theirs"); });
            }),
            Press(kZpKeyDown), Click(kNone, kDelete), Answer(0), Do([&] { seen.push_back(Selected() + ": " + Rows()); }),
            // The other instance removes "Pads" while this one shows it: deleting a preset of it
            // fails with a message and the window shows the file as it is now.
            Do([&] { ClickFolder("Pads"); }),
            Do([&] {
                otherInstance([](ZpXmlItem& root) { root.GetSubItem(1)->Remove(); });
            }),
            Click(kNone, kDelete), Answer(0), Answer(0), Do([&] { seen.push_back(Selected() + ": " + Rows()); }),
            // Every button still works on what is shown.
            Click(kFolderAdd, kNone), Type("After"), Do([&] { seen.push_back(Selected() + ": " + Rows()); }),
            Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_NE(messages.find("changed"), std::string::npos) << messages;
    EXPECT_EQ(seen, (std::vector<std::string>{"(root): *Init Theirs ", "(root): *Init Theirs ", "After: "}));
    EXPECT_EQ(Outline(), "Init=0 [Empty/] Theirs=? [After/] ");
}

TEST_F(PresetWindowTest, ThePresetsMenuListsTheTopPresetsAndEditOpensTheWindow)
{
    // No file yet: the full editor at once.
    EXPECT_TRUE(ZpShowPresetsMenu(mManager, main.get(), ZpString("help")));
    WriteLibrary(kLibrary);
    std::string entries;
    const auto choose = [&](int32_t downs) {
        return Do([&, downs] {
            auto* menu = dynamic_cast<ZpMenu*>(ws->GetActiveWindow());
            ASSERT_NE(menu, nullptr) << "no menu open";
            entries.clear();
            for (int32_t i = 0; i < menu->GetItemCount(); ++i)
                entries += U8(menu->GetItem(i)->GetText()) + "/" + std::to_string(menu->GetItem(i)->mCommandId) + " ";
            for (int32_t i = 0; i < downs; ++i)
                Key(kZpKeyDown);
            Key(kZpKeyReturn);
        });
    };
    // The second preset ("Preset" in capitals) is applied at once; the window does not open.
    Script({choose(1)});
    EXPECT_FALSE(ZpShowPresetsMenu(mManager, main.get(), ZpString("help")));
    EXPECT_EQ(entries, "Init/0 Loud/1 Edit/100000 ");
    EXPECT_EQ(mOwner.mAppliedName, ZpString("Loud"));
    EXPECT_EQ(mManager.mCurrentPresetIndex, 1);
    // Dismissed: nothing.
    mOwner.mLoads = 0;
    Script({Press(kZpKeyEscape)});
    EXPECT_FALSE(ZpShowPresetsMenu(mManager, main.get(), ZpString("help")));
    EXPECT_EQ(mOwner.mLoads, 0);
    // "Edit".
    Script({choose(2)});
    EXPECT_TRUE(ZpShowPresetsMenu(mManager, main.get(), ZpString("help")));
    EXPECT_EQ(mOwner.mLoads, 0);
}

TEST_F(PresetWindowTest, TheWindowDrawsTheGolden)
{
    WriteLibrary(kLibrary);
    mManager.mCurrentPresetIndex = 2;
    ZpBitmap screen;
    bool copied = false;
    Script({Do([&] { Pump(); }), Do([&] { copied = ws->GetScreenCopy(ws->GetActiveWindow(), screen); }),
            Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    ASSERT_TRUE(copied);
    ZpExpectGoldenIn(screen, "presets", "preset_window");
}

TEST_F(PresetWindowTest, ThePresetsButtonOpensTheWindowOrTheMenu)
{
    WriteLibrary(kLibrary);
    auto* bar = new ZpEditorCaptionBar(main.get());
    ZpPresetButtons buttons(&mOwner, ZpString("Test"));
    buttons.CreatePresetButtons(*bar, true);
    const auto click = [&](const char* name) {
        for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
            if (bar->GetDescription(i)->GetName() == ZpString::FromText(name))
                bar->GetDescription(i)->GetClickEvent().Post(ZpGetWindows(), bar->GetDescription(i),
                                                             bar->GetDescription(i));
        Pump();
    };
    // Window mode: the window at once.
    std::string seen;
    Script({Do([&] { seen = Selected() + ": " + Rows(); }), Press(kZpKeyEscape)});
    click("presetbutton");
    EXPECT_EQ(seen, "(root): *Init Loud ");
    // Menu mode: a preset chosen from the menu is applied without the window; "Edit" opens it.
    buttons.SetMenuMode(true);
    seen.clear();
    Script({Press(kZpKeyDown), Press(kZpKeyReturn)});
    click("presetbutton");
    EXPECT_EQ(mOwner.mAppliedName, ZpString("Loud"));
    Script({Press(kZpKeyDown), Press(kZpKeyDown), Press(kZpKeyReturn), Do([&] { seen = Selected() + ": " + Rows(); }),
            Press(kZpKeyEscape)});
    click("presetbutton");
    EXPECT_EQ(seen, "(root): Init *Loud ") << "the window shows the preset the menu applied";
    // The arrows step through every preset of the file, wrapping around.
    click("presetnext");
    EXPECT_EQ(mOwner.mAppliedName, ZpString("Warm"));
    click("presetprevious");
    click("presetprevious");
    EXPECT_EQ(mOwner.mAppliedName, ZpString("Init"));
    click("presetprevious");
    EXPECT_EQ(mOwner.mAppliedName, ZpString("Sub"));
}

TEST_F(PresetWindowTest, TheStyleWindowsColourPresetsKeepTheFourMainColours)
{
    auto* style = dynamic_cast<ZpBaseStyle*>(windows->GetStyle());
    ASSERT_NE(style, nullptr);
    ZpStyleWindowWithPresets styleWindow(*style, main.get());
    ZpStyleConfigurationWindow& window = styleWindow.GetWindow();
    const std::array<ZpColor, 4> first{ZpColor(0x10, 0x20, 0x30, 0xFF), ZpColor(0x40, 0x50, 0x60, 0xFF),
                                       ZpColor(0x70, 0x80, 0x90, 0xFF), ZpColor(0xA0, 0xB0, 0xC0, 0x80)};
    const std::array<ZpColor, 4> second{ZpColor(1, 2, 3, 255), ZpColor(4, 5, 6, 255), ZpColor(7, 8, 9, 255),
                                        ZpColor(10, 11, 12, 255)};
    ZpEditorCaptionBar* bar = styleWindow.GetCaptionBar();
    const auto presetsButton = [&] {
        ASSERT_EQ(bar->GetDescription(0)->GetName(), ZpString("presetbutton"));
        ClickOn(bar->GetButton(0));
    };
    const auto colours = [&] {
        std::string out;
        for (int32_t i = 0; i < 4; ++i)
            out += U8(ZpPresetColorToText(window.GetMainColor(i))) + " ";
        return out;
    };
    std::string rows;
    std::string loaded;
    Script({// Add: no name is asked, the window closes.
            Do([&] { window.SetMainColors(first); }), Do(presetsButton), Click(kNone, kAdd),
            // Other colours, then the preset loaded again by Enter on its row.
            Do([&] { window.SetMainColors(second); }), Do(presetsButton),
            Do([&] {
                ZpListBox* list = Window()->GetList();
                rows = std::to_string(list->GetItemCount()) + " " + U8(list->GetItem(0)->GetText()) + "|" +
                       (list->GetItem(0)->mContent->GetBitmap() != nullptr ? "swatches" : "no swatches");
            }),
            Press(kZpKeyReturn), Do([&] { loaded = colours(); }), Press(kZpKeyEscape),
            // Escape ends the style window without OK: the opening's colours come back.
            Press(kZpKeyEscape)});
    const auto styleColours = [&] {
        ZpXmlItem configuration;
        style->SaveConfiguration(configuration);
        std::string out;
        for (int32_t i = 0; i < 4; ++i)
            out += U8(configuration.GetAttribute(ZpString("maincolor").Concat(ZpString::FromInteger(i)), "?")) + " ";
        return out;
    };
    const std::string opening = styleColours();
    styleWindow.Run(main.get());
    EXPECT_EQ(rows, "1 |swatches");
    EXPECT_EQ(loaded, "302010FF 605040FF 908070FF C0B0A080 ") << "RRGGBBAA of the stored colours";
    EXPECT_EQ(styleColours(), opening);
    ZpPresetDocument document(ZpString::FromUTF8((mData / "zpbasestyleconfigurationpresets.xml").string()),
                              ZpString("zpbasestyleconfigurationpresets"));
    ASSERT_EQ(document.Load(), ZpPresetDocument::State::kLoaded);
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(document.GetRoot(), presets);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_FALSE(presets[0]->HasAttribute("name"));
    std::unique_ptr<ZpXmlItem> plain = ZpUnpackPresetElement(*presets[0]);
    EXPECT_EQ(U8((plain != nullptr ? *plain : *presets[0]).GetAttribute("value3", "")), "C0B0A080");
}

TEST_F(PresetWindowTest, TheEditorsPresetsButtonAndStyleEntryOpenTheirWindows)
{
    std::unique_ptr<ZpAudioPlugin> holder(CreateProductPlugin());
    auto* plugin = dynamic_cast<ZpZephaneAudioEffectPlugin*>(holder.get());
    ASSERT_NE(plugin, nullptr);
    plugin->SetSampleRate(44100);
    plugin->SetMaxBlockSize(512);
    plugin->SetChannelCounts(2, 2);
    ASSERT_TRUE(plugin->EnsureEditor());
    ZpPluginEditor* editor = ZpPluginEditor::Of(*plugin);
    ASSERT_NE(editor, nullptr);
    ZpEditorCaptionBar* bar = editor->GetCaptionBar();
    // "Presets": the window; Add asks the plug-in preset's name and stores the plug-in's settings.
    std::string seen;
    // A cancelled name leaves the preset window the active one, ready for the next command.
    Script({Do([&] { seen = Selected() + ": " + Rows() + "|" + Enabled(); }), Click(kNone, kAdd),
            Press(kZpKeyEscape), Click(kNone, kAdd), Type("Mine")});
    ZpCaptionButton* presets = bar->GetDescription(0);
    ASSERT_EQ(presets->GetName(), ZpString("presetbutton"));
    presets->GetClickEvent().Post(ZpGetWindows(), presets, presets);
    Pump();
    EXPECT_EQ(seen, "(root): |00000");
    EXPECT_EQ(proposals, "Preset 1|");
    {
        ZpPresetDocument document(ZpString::FromUTF8((mData / "ZpTestProductpresets.xml").string()),
                                  ZpString("ZpTestProductpresets"));
        ASSERT_EQ(document.Load(), ZpPresetDocument::State::kLoaded);
        std::vector<ZpXmlItem*> stored;
        ZpCollectPresetElements(document.GetRoot(), stored);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(U8(stored[0]->GetAttribute("name", "")), "Mine");
        EXPECT_EQ(U8(stored[0]->GetAttribute("compressed", "")), "1") << "stored packed";
    }
    // "Style" in the settings menu: the style window; OK writes "Style.cfg" in the maker's folder.
    std::string entries;
    bool styleWindow = false;
    Script({Do([&] {
                auto* menu = dynamic_cast<ZpMenu*>(ws->GetActiveWindow());
                ASSERT_NE(menu, nullptr) << "no menu open";
                for (int32_t i = 0; i < menu->GetItemCount(); ++i)
                    entries += std::to_string(menu->GetItem(i)->mCommandId) + " ";
                Key(kZpKeyDown);
                Key(kZpKeyDown);
                Key(kZpKeyReturn);
            }),
            Do([&] {
                auto* window = dynamic_cast<ZpStyleConfigurationWindow*>(ws->GetActiveWindow());
                ASSERT_NE(window, nullptr) << "no style window open";
                styleWindow = true;
                ClickOn(window->GetOkButton());
            })});
    editor->ShowSettingsMenu();
    EXPECT_TRUE(styleWindow);
    EXPECT_EQ(entries.substr(0, 7), "20 0 1 ") << entries;
    const std::filesystem::path styleFile = mData / "Zephane" / "Style.cfg";
    ASSERT_TRUE(std::filesystem::exists(styleFile));
    const std::string check = "xmllint --noout --xpath 'name(/*)' '" + styleFile.string() + "' > '" +
                              (mFolder / "root.txt").string() + "' 2>&1";
    if (std::system("xmllint --version > /dev/null 2>&1") == 0)
    {
        EXPECT_EQ(std::system(check.c_str()), 0);
        std::ifstream in(mFolder / "root.txt");
        std::string root;
        std::getline(in, root);
        EXPECT_EQ(root, "StyleConfiguration");
    }
}

TEST_F(PresetWindowTest, TheSavedStateIsRestoredButTheManagersCurrentPresetWins)
{
    WriteLibrary(kLibrary);
    mManager.mCurrentPresetIndex = -1;
    // Closed by the system (result 0): the state, with "Empty" selected, is stored.
    Script({Do([&] { ClickFolder("Empty"); }), Do([&] { ws->InjectClose(Window()); })});
    ZpShowPresetWindow(mManager, main.get());
    std::string seen;
    Script({Do([&] { seen = Selected() + ": " + Rows(); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(seen, "Empty: ") << "the saved folder";
    // The manager's current preset (the unnamed one in "Pads") is shown over the saved state.
    mManager.mCurrentPresetIndex = 3;
    Script({Do([&] { seen = Selected() + ": " + Rows(); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(seen, "Pads: Warm *Unnamed preset ");
    // An index outside the file's presets selects nothing of its own: the stored state is shown.
    // A run ended with Escape (cancel) leaves it as it was, so the folder chosen meanwhile is not
    // kept; a close by the system stores it.
    mManager.mCurrentPresetIndex = 40;
    Script({Do([&] { ClickFolder("Deep"); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    Script({Do([&] { seen = Selected() + ": " + Rows(); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(seen, "Empty: ") << "Escape stored nothing";
    Script({Do([&] { ClickFolder("Deep"); }), Do([&] { ws->InjectClose(Window()); })});
    ZpShowPresetWindow(mManager, main.get());
    Script({Do([&] { seen = Selected() + ": " + Rows(); }), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(seen, "Deep: *Sub ");
}

TEST_F(PresetWindowTest, AFailedExchangeOnOpeningLeavesTheWindowWorkingOnTheFileAsItIsNow)
{
    WriteLibrary(kLibrary);
    // Nothing listens there: the exchange fails at once, after writing its attempt into the file.
    mManager.mExchangeAddress = ZpString("http://127.0.0.1:1/zponlinepresetexchange.php");
    std::string seen;
    Script({AwaitWindow(), Do([&] {
                seen = Selected() + ": " + Rows() +
                       (Window()->GetDocument().GetRoot()->HasAttribute("LastOnlineExchange") ? "| read again" : "");
            }),
            Click(kFolderAdd, kNone), Type("After"), Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(seen, "(root): *Init Loud | read again") << "the window's copy is the file after the exchange";
    EXPECT_EQ(messages, "") << "the folder was added without a complaint about a changed file";
    EXPECT_EQ(Outline(), "Init=0 Loud=9 [Pads/] Pads/Warm=3 Pads/=4 [Pads/Deep/] Pads/Deep/Sub=5 [Empty/] [After/] ");
    EXPECT_NE(FileText().find("LastOnlineExchange"), std::string::npos) << "the attempt is kept";
    // Not due again within the days between exchanges: the file is not touched on opening.
    const std::string before = FileText();
    Script({Press(kZpKeyEscape)});
    ZpShowPresetWindow(mManager, main.get());
    EXPECT_EQ(FileText(), before);
}
