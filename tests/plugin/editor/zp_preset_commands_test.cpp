#include "zp_preset_test_support.h"

#include <vector>

namespace {

const char* kStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<Testpresets><preset name=\"one\" value=\"1\"/><preset name=\"two\" value=\"2\"/>"
                     "<Directory Name=\"Bass\"><preset name=\"low\" value=\"3\"/><Directory Name=\"Sub\">"
                     "<preset name=\"deep\" value=\"4\"/></Directory></Directory></Testpresets>";

class PresetCommands : public ZpPresetFolderFixture
{
protected:
    void SetUp() override
    {
        ZpPresetFolderFixture::SetUp();
        WriteFile(mPath, kStart);
        mDocument = Reload();
        ASSERT_EQ(mDocument->GetState(), ZpPresetDocument::State::kLoaded);
        mOwner.mPrompts = &mPrompts;
    }
    ZpXmlItem* Folder(const char* name) const
    {
        ZpXmlItem::TreeIterator walk(mDocument->GetRoot());
        while (ZpXmlItem* item = walk.Next())
            if (ZpIsFolderElement(*item) && item->GetAttribute("Name", "").ToUTF8String() == name)
                return item;
        return nullptr;
    }
    // Captions of the file's tree: folders as "[Name ...]", presets by name, plain ones with "*".
    std::string Outline(ZpXmlItem* item) const
    {
        std::string text;
        for (int32_t i = 0; i < item->GetSubItemCount(); ++i)
        {
            ZpXmlItem* child = item->GetSubItem(i);
            if (!text.empty())
                text += ' ';
            if (ZpIsFolderElement(*child))
                text += "[" + child->GetAttribute("Name", "").ToUTF8String() + ":" + Outline(child) + "]";
            else
                text += child->GetAttribute("name", "?").ToUTF8String() + (child->HasAttribute("compressed") ? "" : "*");
        }
        return text;
    }
    std::string FileOutline() const { return Outline(Reload()->GetRoot()); }
    ZpXmlItem* Preset(ZpXmlItem* folder, int32_t index) const
    {
        std::vector<ZpXmlItem*> presets;
        for (int32_t i = 0; i < folder->GetSubItemCount(); ++i)
            if (ZpIsPresetElement(*folder->GetSubItem(i)))
                presets.push_back(folder->GetSubItem(i));
        return presets.at(size_t(index));
    }
    std::unique_ptr<ZpPresetDocument> mDocument;
    ZpScriptedOwner mOwner;
    ZpScriptedPrompts mPrompts;
};

} // namespace

TEST_F(PresetCommands, EachCommandChangesTheFileAsAReloadShows)
{
    const std::string start = "one* two* [Bass:low* [Sub:deep*]]";
    ASSERT_EQ(Outline(mDocument->GetRoot()), start);

    // Load: applies the unpacked preset, changes nothing.
    ASSERT_TRUE(mDocument->LoadPreset(Preset(Folder("Sub"), 0), mOwner));
    EXPECT_EQ(mOwner.mApplied.ToUTF8String(), "4");
    EXPECT_EQ(FileOutline(), start);

    // Add into a folder listing 3 presets: proposal "Preset 4", appended last, packed; the others
    // are packed by the same save.
    mPrompts.mAnswers = {"="};
    mOwner.mValue = "9";
    ZpXmlItem* added = mDocument->AddPreset(Folder("Bass"), 3, mOwner);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(mPrompts.mProposals.back(), "Preset 4");
    EXPECT_EQ(mPrompts.mPrompts.back(), "Enter name of the new preset");
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep] Preset 4]");
    EXPECT_EQ(mDocument->GetPresetPosition(added), 4);
    ASSERT_TRUE(mDocument->LoadPreset(added, mOwner));
    EXPECT_EQ(mOwner.mApplied.ToUTF8String(), "9");
    EXPECT_EQ(mOwner.mAppliedName.ToUTF8String(), "Preset 4");

    // Replace: keeps the name, takes the current settings.
    mOwner.mValue = "5";
    ZpXmlItem* replaced = mDocument->ReplacePreset(Preset(mDocument->GetRoot(), 1), 2, mOwner, mPrompts);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(mPrompts.mQuestions.back(), "Are you sure you want to replace selected preset?");
    {
        auto file = Reload();
        ZpXmlItem* two = Preset(file->GetRoot(), 1);
        ASSERT_TRUE(file->LoadPreset(two, mOwner));
        EXPECT_EQ(mOwner.mApplied.ToUTF8String(), "5");
        EXPECT_EQ(mOwner.mAppliedName.ToUTF8String(), "two");
    }

    // Delete preset.
    ASSERT_TRUE(mDocument->DeletePreset(Preset(mDocument->GetRoot(), 0), mPrompts));
    EXPECT_EQ(mPrompts.mQuestions.back(), "Are you sure you want to delete selected preset?");
    EXPECT_EQ(FileOutline(), "two [Bass:low [Sub:deep] Preset 4]");

    // New folder accepted unchanged: "New folder " with its blank, last in its parent.
    mPrompts.mAnswers = {"="};
    ZpXmlItem* folder = mDocument->NewFolder(Folder("Bass"), mPrompts);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(mPrompts.mPrompts.back(), "Enter name of the new folder");
    EXPECT_EQ(FileOutline(), "two [Bass:low [Sub:deep] Preset 4 [New folder :]]");

    // Rename, to an empty name too.
    mPrompts.mAnswers = {"Lead"};
    ASSERT_NE(mDocument->RenameFolder(folder, mPrompts), nullptr);
    EXPECT_EQ(mPrompts.mProposals.back(), "New folder ");
    EXPECT_EQ(FileOutline(), "two [Bass:low [Sub:deep] Preset 4 [Lead:]]");
    mPrompts.mAnswers = {""};
    ASSERT_NE(mDocument->RenameFolder(Folder("Lead"), mPrompts), nullptr);
    EXPECT_EQ(FileOutline(), "two [Bass:low [Sub:deep] Preset 4 [:]]");

    // Delete folder with everything inside; the parent is returned.
    ZpXmlItem* parent = mDocument->DeleteFolder(Folder("Bass"), mPrompts);
    EXPECT_EQ(parent, mDocument->GetRoot());
    EXPECT_EQ(mPrompts.mQuestions.back(),
              "Are you sure you want to delete selected folder including all presets and subfolders?");
    EXPECT_EQ(FileOutline(), "two");
}

TEST_F(PresetCommands, RefusalsAndCancelsChangeNothing)
{
    const std::string before = ReadFile(mPath);
    mPrompts.mYes = false;
    mPrompts.mAnswers = {"\x01", "\x01", "\x01"};
    EXPECT_EQ(mDocument->AddPreset(Folder("Bass"), 1, mOwner), nullptr);
    EXPECT_EQ(mDocument->ReplacePreset(Preset(Folder("Bass"), 0), 1, mOwner, mPrompts), nullptr);
    EXPECT_FALSE(mDocument->DeletePreset(Preset(Folder("Bass"), 0), mPrompts));
    EXPECT_EQ(mDocument->NewFolder(Folder("Bass"), mPrompts), nullptr);
    EXPECT_EQ(mDocument->RenameFolder(Folder("Bass"), mPrompts), nullptr);
    EXPECT_EQ(mDocument->DeleteFolder(Folder("Bass"), mPrompts), nullptr);
    // The root is neither renamed nor deleted.
    mPrompts.mYes = true;
    EXPECT_EQ(mDocument->DeleteFolder(mDocument->GetRoot(), mPrompts), nullptr);
    EXPECT_EQ(mDocument->RenameFolder(mDocument->GetRoot(), mPrompts), nullptr);
    EXPECT_EQ(ReadFile(mPath), before);

    // An empty name is asked again; cancelling the second prompt adds nothing.
    mPrompts.mAnswers = {"", "\x01"};
    EXPECT_EQ(mDocument->AddPreset(Folder("Bass"), 1, mOwner), nullptr);
    EXPECT_EQ(mPrompts.mProposals.back(), "");
    // An owner that fails while storing leaves document and file as they were.
    mOwner.mThrowOnSave = true;
    mPrompts.mAnswers = {"x"};
    EXPECT_THROW(mDocument->AddPreset(Folder("Bass"), 1, mOwner), ZpException);
    EXPECT_THROW(mDocument->ReplacePreset(Preset(Folder("Bass"), 0), 1, mOwner, mPrompts), ZpException);
    EXPECT_EQ(Outline(mDocument->GetRoot()), "one* two* [Bass:low* [Sub:deep*]]");
    EXPECT_EQ(ReadFile(mPath), before);
}

TEST_F(PresetCommands, UnnamedLibraryAddsPlainPresetsWithoutAsking)
{
    mOwner.mNamed = false;
    ZpXmlItem* added = mDocument->AddPreset(mDocument->GetRoot(), 2, mOwner);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(mPrompts.mPrompts.empty());
    EXPECT_FALSE(added->HasAttribute("name"));
    // Packing stops at the nameless preset: the one before it is packed, it stays plain.
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] ?*");
}

TEST_F(PresetCommands, ExportAndImportOfFolders)
{
    const ZpString exported = ZpJoinPath(mFolder, "bass.zppresets");
    mDocument->ExportFolder(Folder("Bass"), exported);
    const std::string text = ReadFile(exported);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_NE(text.find("\n\t<preset"), std::string::npos) << "indented";
    EXPECT_EQ(FileOutline(), "one* two* [Bass:low* [Sub:deep*]]") << "export changes nothing";

    // Into a new, empty folder: same presets and subfolders, its own name stays.
    mPrompts.mAnswers = {"Copy"};
    ZpXmlItem* copy = mDocument->NewFolder(mDocument->GetRoot(), mPrompts);
    ASSERT_TRUE(mDocument->ImportFolder(copy, exported, mPrompts));
    EXPECT_NE(mPrompts.mQuestions.back().find("replace remove all presets"), std::string::npos);
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] [Copy:low [Sub:deep]]");

    // Replaces, not merges; a root without children empties the folder; a refusal keeps it.
    const ZpString empty = ZpJoinPath(mFolder, "empty.zppresets");
    WriteFile(empty, "<Anything Name=\"ignored\"/>");
    mPrompts.mYes = false;
    EXPECT_FALSE(mDocument->ImportFolder(Folder("Copy"), empty, mPrompts));
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] [Copy:low [Sub:deep]]");
    mPrompts.mYes = true;
    ASSERT_TRUE(mDocument->ImportFolder(Folder("Copy"), empty, mPrompts));
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] [Copy:]");

    // Received content is checked: nameless folders go, plain named presets are packed.
    const ZpString received = ZpJoinPath(mFolder, "received.zppresets");
    WriteFile(received, "<Directory Name=\"x\"><Directory><preset name=\"hidden\"/></Directory>"
                        "<preset name=\"new\" value=\"7\"/></Directory>");
    ASSERT_TRUE(mDocument->ImportFolder(Folder("Copy"), received, mPrompts));
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] [Copy:new]");

    // Missing or broken files: an error before any question, nothing changes.
    const size_t asked = mPrompts.mQuestions.size();
    const std::string before = ReadFile(mPath);
    WriteFile(received, "<Directory Name=\"x\"><preset");
    EXPECT_THROW(mDocument->ImportFolder(Folder("Copy"), received, mPrompts), ZpException);
    EXPECT_THROW(mDocument->ImportFolder(Folder("Copy"), ZpJoinPath(mFolder, "none.zppresets"), mPrompts), ZpException);
    WriteFile(received, "");
    EXPECT_THROW(mDocument->ImportFolder(Folder("Copy"), received, mPrompts), ZpException);
    EXPECT_EQ(mPrompts.mQuestions.size(), asked);
    EXPECT_EQ(ReadFile(mPath), before);

    // The root exported holds every folder; a whole document imports into a folder.
    const ZpString all = ZpJoinPath(mFolder, "all.zppresets");
    mDocument->ExportFolder(mDocument->GetRoot(), all);
    ASSERT_TRUE(mDocument->ImportFolder(Folder("Copy"), all, mPrompts));
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep]] [Copy:one two [Bass:low [Sub:deep]] [Copy:new]]");
}

TEST_F(PresetCommands, DamagedFileIsReportedNeverWrittenAndCanBeKeptAside)
{
    const std::string damaged = "<Testpresets><preset name=\"only copy\" value=\"1\"/><Directory Name=";
    WriteFile(mPath, damaged);
    ZpPresetDocument document(mPath, "Testpresets");
    ASSERT_EQ(document.Load(), ZpPresetDocument::State::kDamaged);
    EXPECT_FALSE(document.GetError().IsEmpty());
    mPrompts.mAnswers = {"a", "b"};
    EXPECT_THROW(document.Save(), ZpException);
    EXPECT_THROW(document.AddPreset(document.GetRoot(), 0, mOwner), ZpException);
    EXPECT_THROW(document.NewFolder(document.GetRoot(), mPrompts), ZpException);
    EXPECT_EQ(document.PackAndSaveIfNeeded(), 0);
    EXPECT_EQ(ReadFile(mPath), damaged);

    // A file damaged after the document was read is found by the next command.
    mPrompts.mAnswers = {"c"};
    WriteFile(mPath, damaged);
    EXPECT_THROW(mDocument->NewFolder(mDocument->GetRoot(), mPrompts), ZpException);
    EXPECT_EQ(mDocument->GetState(), ZpPresetDocument::State::kDamaged);
    EXPECT_EQ(ReadFile(mPath), damaged);
    // An empty file is damaged, not missing.
    WriteFile(mPath, "");
    EXPECT_EQ(Reload()->GetState(), ZpPresetDocument::State::kDamaged);
    WriteFile(mPath, damaged);

    // Kept aside under a dated name; the store then starts empty.
    const ZpString aside = document.KeepDamagedAside();
    EXPECT_FALSE(ZpPathExists(mPath));
    EXPECT_EQ(ReadFile(aside), damaged);
    EXPECT_NE(aside.ToUTF8String().find("Testpresets.damaged-"), std::string::npos);
    EXPECT_EQ(ZpGetFileExtension(aside).ToUTF8String(), "xml");
    EXPECT_EQ(document.GetState(), ZpPresetDocument::State::kMissing);
    mPrompts.mAnswers = {"fresh"};
    ASSERT_NE(document.AddPreset(document.GetRoot(), 0, mOwner), nullptr);
    EXPECT_EQ(FileOutline(), "fresh");
    // A second damaged file the same second gets a name of its own.
    WriteFile(mPath, damaged);
    ASSERT_EQ(document.Load(), ZpPresetDocument::State::kDamaged);
    const ZpString second = document.KeepDamagedAside();
    EXPECT_NE(second.ToUTF8String(), aside.ToUTF8String());
    EXPECT_EQ(ReadFile(aside), damaged);
    EXPECT_EQ(ReadFile(second), damaged);
}

TEST_F(PresetCommands, TwoInstancesEditingOneFileKeepBothChanges)
{
    auto other = Reload();
    mPrompts.mAnswers = {"from A", "Folder B", "Renamed"};
    ASSERT_NE(mDocument->AddPreset(Folder("Bass"), 1, mOwner), nullptr);
    ZpXmlItem* root = other->GetRoot();
    ASSERT_NE(other->NewFolder(root, mPrompts), nullptr);
    EXPECT_EQ(FileOutline(), "one two [Bass:low [Sub:deep] from A] [Folder B:]");
    // The second instance's copy is the file as it is now.
    EXPECT_EQ(Outline(other->GetRoot()), FileOutline());

    // A folder the other instance deleted meanwhile: the rename is refused, the copy is brought up
    // to date, the deletion stays.
    ZpXmlItem* sub = nullptr;
    for (ZpXmlItem::TreeIterator walk(other->GetRoot()); ZpXmlItem* item = walk.Next();)
        if (ZpIsFolderElement(*item) && item->GetAttribute("Name", "").ToUTF8String() == "Sub")
            sub = item;
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(mDocument->DeleteFolder(Folder("Sub"), mPrompts), nullptr);
    EXPECT_THROW(other->RenameFolder(sub, mPrompts), ZpException);
    EXPECT_EQ(Outline(other->GetRoot()), "one two [Bass:low from A] [Folder B:]");
    EXPECT_EQ(FileOutline(), "one two [Bass:low from A] [Folder B:]");

    // A plain save of a copy that the file has moved past is refused.
    auto stale = Reload();
    stale->GetRoot()->AddSubItem("preset")->SetAttribute("name", "stale");
    mPrompts.mAnswers = {"C"};
    ASSERT_NE(mDocument->NewFolder(mDocument->GetRoot(), mPrompts), nullptr);
    EXPECT_THROW(stale->Save(), ZpException);
    EXPECT_EQ(FileOutline(), "one two [Bass:low from A] [Folder B:] [C:]");
    auto fresh = Reload();
    fresh->GetRoot()->AddSubItem("preset")->SetAttribute("name", "fresh");
    EXPECT_NO_THROW(fresh->Save());
    EXPECT_EQ(FileOutline(), "one two [Bass:low from A] [Folder B:] [C:] fresh");
}
