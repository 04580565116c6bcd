#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_setup_definition.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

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

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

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

bool Parse(ZpXmlItem& item, const std::string& text)
{
    ZpMemoryStream stream;
    stream.AttachBuffer(text.data(), int32_t(text.size()));
    return item.LoadFromStream(stream);
}

std::string Source(const char* name)
{
    return ReadFile(Dir() + "/src/" + name);
}

// A fresh folder per test, with the folder macros the fixture definitions use pointing into it.
class ZpInstallationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Absolute and with "/" (under Wine with its drive), as the folders the engine writes.
        mRoot = U(ZpNormalizePath(
            Z(Dir() + "/install-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())));
        if (Exists(mRoot))
            ZpDeletePath(Z(mRoot), false);
        ZpCreatePath(Z(mRoot));
        for (const char* name : {"data", "programfiles", "components"})
            mMacros.AddMacro(ZpString(name), Z(mRoot + "/" + name));
        mFolders.programs = Z(mRoot + "/menu");
        mFolders.desktop = Z(mRoot + "/desktop");
        ZpCreatePath(mFolders.programs);
    }

    // What the wizard's pages write before the install thread starts: every listed component on,
    // each shown directory at its default path.
    void ChooseDefaults(ZpXmlItem& document)
    {
        ZpListComponents(document);
        for (ZpXmlItem* directory : ZpShownDirectories(document))
            directory->SetAttribute(ZpString("path"), ZpDefaultDirectoryPath(*directory, mMacros));
    }

    std::string mRoot;
    ZpPathMacros mMacros;
    ZpInstallationFolders mFolders;
};

} // namespace

TEST_F(ZpInstallationTest, InstallsTheFixtureAndRemovesItFromTheLog)
{
    ZpLargeResourceLibrary library;
    library.OpenFile(Z(Dir() + "/install.dat"));
    ZpXmlItem& document = library.GetDirectory();
    ChooseDefaults(document);
    WriteFile(mRoot + "/data/Fixture/Presets/user.zpp", "the user's own presets");

    const ZpString main = ZpAddDirectoryMacros(document, mMacros);
    EXPECT_EQ(U(main), mRoot + "/data/Fixture");
    // The installer's own program part, as the wizard passes it: a stream that cannot seek.
    const std::string program = ReadFile(Dir() + "/program.exe");
    ZpSfx sfx(Z(Dir() + "/sfx.exe"));
    ASSERT_TRUE(sfx.IsOpen());
    std::unique_ptr<ZpStream> programStream(sfx.GetProgramStream());
    const ZpString installed = ZpInstall(document, library, mMacros, programStream.get(), main, mFolders, nullptr);
    EXPECT_EQ(U(installed), mRoot + "/data/Fixture/setup.exe");

    const std::string one = Source("one.bin"), two = Source("two.bin");
    const std::map<std::string, std::string> expected = {
        {"/data/Fixture/readme.txt", Source("readme.txt")},
        {"/data/Fixture/data/big.bin", Source("big.bin")},
        {"/data/Fixture/Presets/user.zpp", "the user's own presets"},
        {"/data/Fixture/Presets/new.zpp", Source("presets.bin")},
        {"/programfiles/VST/ZpOne.dll", one},
        {"/programfiles/VST/ZpTwo.dll", two},
        {"/components/VST3/ZpOne.vst3", one},
        {"/components/VST3/ZpTwo.vst3", two},
        {"/menu/Fixture Bundle/Web site.url", "[InternetShortcut]\nURL=https://www.example.org/fixture\n"}};
    for (const auto& [path, content] : expected)
    {
        ASSERT_TRUE(Exists(mRoot + path)) << path;
        EXPECT_EQ(ReadFile(mRoot + path), content) << path;
    }
    // The installed program, then the installation's definition without its file trees.
    const std::string installedProgram = ReadFile(mRoot + "/data/Fixture/setup.exe");
    EXPECT_EQ(installedProgram.substr(0, program.size()), program);
    EXPECT_EQ(installedProgram.substr(installedProgram.size() - 8), "ZPINSTDF");
    ZpXmlItem carried;
    ASSERT_TRUE(ZpReadInstalledDefinition(Z(mRoot + "/data/Fixture/setup.exe"), carried));
    EXPECT_EQ(carried.GetAttribute(ZpString("mainpath"), ZpString()).ToUTF8String(), mRoot + "/data/Fixture");
    std::vector<ZpXmlItem*> trees;
    carried.FindAllSubItems(ZpString("file"), trees);
    EXPECT_TRUE(trees.empty());
    // Not for this program; a link to a missing target is not made.
    EXPECT_FALSE(Exists(mRoot + "/data/Fixture/mac"));
    EXPECT_FALSE(Exists(mRoot + "/menu/Fixture Bundle/Missing.lnk"));

    ZpRegistryKey key;
    key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\ZpFixtureBundle"));
    ZpString backslashed = Z(mRoot + "/data/Fixture/setup.exe");
    backslashed.ReplaceChar(u'/', ZpString("\\"));
    EXPECT_EQ(U(key.GetValue(ZpString("UninstallString"))), "\"" + U(backslashed) + "\"");
    EXPECT_EQ(U(key.GetValue(ZpString("DisplayName"))), "Fixture Bundle");
    EXPECT_EQ(U(key.GetValue(ZpString("Publisher"))), "Zephane");
    key.Close();

    // The log is the annotated document, read back from the file.
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(main));
    EXPECT_EQ(U(log.GetAttribute(ZpString("mainpath"), ZpString())), mRoot + "/data/Fixture");
    EXPECT_EQ(U(log.GetAttribute(ZpString("adminrights"), ZpString())), "1");
    std::vector<ZpXmlItem*> lists;
    log.FindAllSubItems(ZpString("files"), lists);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(U(lists[2]->GetAttribute(ZpString("currentpath"), ZpString())), mRoot + "/programfiles/VST");
    EXPECT_EQ(U(lists[2]->FindSubItem(ZpString("copy"))->GetAttribute(ZpString("currentpath"), ZpString())),
              mRoot + "/components/VST3");
    EXPECT_EQ(U(lists[3]->GetAttribute(ZpString("enabled"), ZpString())), "0");

    // Removal: everything the installation wrote goes, except the presets (not rewritable), whose
    // folder and the main folder holding it therefore stay: two failures.
    EXPECT_EQ(ZpRemoveInstallation(log, mMacros, mFolders, nullptr), 2);
    for (const char* gone : {"/programfiles/VST/ZpOne.dll", "/components/VST3/ZpTwo.vst3", "/data/Fixture/readme.txt",
                             "/data/Fixture/data", "/data/Fixture/setup.exe", "/data/Fixture/setup.state",
                             "/menu/Fixture Bundle"})
        EXPECT_FALSE(Exists(mRoot + gone)) << gone;
    EXPECT_EQ(ReadFile(mRoot + "/data/Fixture/Presets/user.zpp"), "the user's own presets");
    ZpRegistryKey removed;
    EXPECT_THROW(removed.Open(ZpRegistryKey::LocalMachine(),
                              ZpString(kZpUninstallListPath) + ZpString("\\ZpFixtureBundle")),
                 ZpException);
}

TEST_F(ZpInstallationTest, FailuresEndTheInstallationWithoutALogOrFilesOutside)
{
    {
        SCOPED_TRACE("an entry named outside its folder");
        ZpLargeResourceLibrary library;
        library.OpenFile(Z(Dir() + "/traversal.dat"));
        ZpXmlItem& document = library.GetDirectory();
        ChooseDefaults(document);
        const ZpString main = ZpAddDirectoryMacros(document, mMacros);
        try
        {
            ZpInstall(document, library, mMacros, nullptr, main, mFolders, nullptr);
            ADD_FAILURE() << "installed";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(U(e.GetMessage()), "Invalid file name (../../outside.txt) in the setup data.");
        }
        EXPECT_FALSE(Exists(mRoot + "/data/Traversal/outside.txt"));
        EXPECT_FALSE(Exists(mRoot + "/data/outside.txt"));
        EXPECT_FALSE(Exists(mRoot + "/data/Traversal/setup.state"));
    }
    {
        SCOPED_TRACE("a destination with an unknown macro");
        ZpLargeResourceLibrary library;
        library.OpenFile(Z(Dir() + "/install.dat"));
        ZpXmlItem& document = library.GetDirectory();
        ChooseDefaults(document);
        document.FindSubItem(ZpString("files"))->SetAttribute(ZpString("destination"), ZpString("{nowhere}/x"));
        const ZpString main = ZpAddDirectoryMacros(document, mMacros);
        try
        {
            ZpInstall(document, library, mMacros, nullptr, main, mFolders, nullptr);
            ADD_FAILURE() << "installed";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(U(e.GetMessage()), "Unknown path macro in ({nowhere}/x).");
        }
        EXPECT_FALSE(Exists(mRoot + "/data/Fixture/readme.txt"));
        EXPECT_FALSE(Exists(mRoot + "/data/Fixture/setup.state"));
    }
    for (const char* main : {"", "relative/folder"})
    {
        SCOPED_TRACE(std::string("main folder \"") + main + "\"");
        ZpLargeResourceLibrary library;
        library.OpenFile(Z(Dir() + "/install.dat"));
        ChooseDefaults(library.GetDirectory());
        ZpAddDirectoryMacros(library.GetDirectory(), mMacros);
        try
        {
            ZpInstall(library.GetDirectory(), library, mMacros, nullptr, Z(main), mFolders, nullptr);
            ADD_FAILURE() << "installed";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(U(e.GetMessage()), "The installation has no main folder.");
        }
        EXPECT_FALSE(Exists("setup.state"));
        EXPECT_FALSE(Exists(mRoot + "/data/Fixture/readme.txt"));
    }
    {
        SCOPED_TRACE("a directory without its chosen path");
        ZpXmlItem document(ZpString("install"));
        ZpXmlItem* directory = document.AddSubItem(ZpString("directory"));
        directory->SetAttribute(ZpString("id"), ZpString("x"));
        try
        {
            ZpAddDirectoryMacros(document, mMacros);
            ADD_FAILURE() << "no error";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(U(e.GetMessage()), "Could not find required attribute (path).");
        }
    }
}

TEST(ZpSetupDefinition, ComponentsConfigurationsAndDirectoryUse)
{
    ZpXmlItem document(ZpString("install"));
    ASSERT_TRUE(Parse(document, R"(<install name="Bundle">
  <configuration id="full" name="Full"/><configuration id="mac" name="Mac" windows="0"/>
  <configuration id="mini" name="Minimal"/>
  <directory id="Data" name="Data" default="x"/><directory id="vst" name="VST" default="y"/>
  <directory id="hidden" name="H" default="z" windows="0"/><directory id="after" name="A" default="w"/>
  <files destination="{data}/a" required="1"><copy name="Copy" destination="{VST}/b" configurations=""/></files>
  <files name="Optional" destination="{vst}/c" configurations="full,MINI">Text</files>
  <files name="Spaced" destination="{vst}/d" configurations="full, mini"/>
  <files name="Never" destination="{vst}/e" windows="0"/>
</install>)"));
    std::vector<ZpXmlItem*> offered = ZpOfferedConfigurations(document);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(U(offered[1]->GetAttribute(ZpString("id"), ZpString())), "mini");

    const std::vector<ZpSetupComponent> components = ZpListComponents(document);
    ASSERT_EQ(components.size(), 3u);
    // A copy of a required list is still offered, under its own name; a list without one takes the
    // root's.
    EXPECT_EQ(U(components[0].name), "Copy");
    EXPECT_EQ(U(components[1].name), "Optional");
    EXPECT_EQ(U(components[1].description), "Text");
    std::vector<ZpXmlItem*> lists;
    document.FindAllSubItems(ZpString("files"), lists);
    EXPECT_EQ(U(lists[0]->GetAttribute(ZpString("enabled"), ZpString())), "1");
    EXPECT_EQ(U(lists[3]->GetAttribute(ZpString("enabled"), ZpString())), "0");
    struct Preselection
    {
        size_t component;
        const char* configuration;
        bool selected;
    } table[] = {{0, "full", false}, {1, "full", true}, {1, "mini", true},  {1, "Mini", true},
                 {1, "", false},     {2, "full", true}, {2, "mini", false}, {2, " mini", true}};
    for (const Preselection& p : table)
        EXPECT_EQ(ZpIsPreselected(*components[p.component].element, Z(p.configuration)), p.selected)
            << p.component << " " << p.configuration;

    EXPECT_EQ(ZpShownDirectories(document).size(), 2u);
    // The required list uses {data} (the id in capitals in the definition); the copy and the
    // optional lists use the VST folder while they are enabled.
    EXPECT_TRUE(ZpIsDirectoryInUse(document, ZpString("Data")));
    EXPECT_TRUE(ZpIsDirectoryInUse(document, ZpString("vst")));
    for (const ZpSetupComponent& c : components)
        c.element->SetAttributeInt(ZpString("enabled"), 0);
    EXPECT_FALSE(ZpIsDirectoryInUse(document, ZpString("vst")));
    EXPECT_FALSE(ZpIsDirectoryInUse(document, ZpString("after")));
}

TEST_F(ZpInstallationTest, DefaultDirectoriesPreferExistingFolders)
{
    ZpCreatePath(Z(mRoot + "/exists"));
    ZpCreatePath(Z(mRoot + "/parent"));
    ZpCreatePath(Z(mRoot + "/alt"));
    mMacros.AddMacro(ZpString("root"), Z(mRoot));
    struct Case
    {
        const char* primary;
        const char* alternatives[2];
        const char* proposed;
    } cases[] = {{"{root}/exists", {"{root}/alt", nullptr}, "/exists"},
                 {"{root}/none/x", {"{root}/missing", "{root}/alt"}, "/alt"},
                 {"{root}/parent/x", {"{root}/alt", nullptr}, "/alt"},
                 {"{root}/parent/x", {"{root}/none/y", nullptr}, "/parent/x"},
                 {"{root}/none/x", {"{root}/none/y", "{root}/parent/y"}, "/parent/y"},
                 {"{root}/none/x/", {"{root}/none/y", nullptr}, "/none/x"}};
    for (const Case& c : cases)
    {
        ZpXmlItem directory(ZpString("directory"));
        directory.SetAttribute(ZpString("default"), Z(c.primary));
        for (const char* alternative : c.alternatives)
            if (alternative != nullptr)
                directory.AddSubItem(ZpString("default"))->SetValue(Z(alternative));
        EXPECT_EQ(U(ZpDefaultDirectoryPath(directory, mMacros)), mRoot + c.proposed) << c.primary;
    }
}

TEST(ZpSetupDefinition, InfoTextsOfTheBuiltinTypes)
{
    ZpXmlItem info(ZpString("info"));
    ZpString title, body;
    info.SetAttribute(ZpString("type"), ZpString("Abort"));
    ZpGetInfoTexts(info, ZpString("Bundle"), title, body);
    EXPECT_EQ(U(title), "Installation has been aborted.");
    info.SetAttribute(ZpString("type"), ZpString("SUCCESS"));
    ZpGetInfoTexts(info, ZpString("Bundle"), title, body);
    EXPECT_EQ(U(body).rfind("<p>Thank you for choosing Bundle. For more", 0), 0u);
    info.SetAttribute(ZpString("type"), ZpString("other"));
    info.SetAttribute(ZpString("title"), ZpString("Own {0}"));
    info.SetValue(ZpString("Body"));
    ZpGetInfoTexts(info, ZpString("Bundle"), title, body);
    EXPECT_EQ(U(title), "Own {0}");
    EXPECT_EQ(U(body), "Body");
}
