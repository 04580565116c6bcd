/*
 * Installs a small bundle by hand, uninstalls it through its log, and checks what is gone and what
 * remains. The Installed fixture builds files, log, registry entry, shortcuts and installed
 * program anew for each test. A test then loads the log from disk, may edit it or the files, and
 * passes it to ZpUninstallTrusted with the real main folder. Edited logs must be refused before
 * anything is removed, changed files must stay, and a partial run must not count as completed. The
 * last test covers the optional note with reasons and comments.
 */
#include "setup/engine/zp_uninstall.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_stream.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_shortcuts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>

namespace
{

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

void WriteText(const ZpString& path, const char* text)
{
    // The folder is created first, so callers can name files in folders that do not exist yet.
    ZpCreatePath(ZpExtractDirectory(path));
    ZpStdFileStream file(path, 6);
    file.Write(text, int32_t(std::char_traits<char>::length(text)));
}

// Opening the key is the test for its existence; a ZpException for whatever reason counts as
// absent.
bool RegistryEntryExists(const char* name)
{
    try
    {
        ZpRegistryKey key;
        key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\") + ZpString(name));
        return true;
    }
    catch (const ZpException&)
    {
        return false;
    }
}

// An installed bundle in a folder of its own: main folder with setup.state, a data folder below
// it, a kept list, a shortcut folder with a web link and the user's own file, and the registry
// entry.
class Installed : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
        // Normalised at once, because this path goes into the log and is compared with other paths
        // during uninstallation.
        mRoot = ZpNormalizePath(ZpString::FromUTF8(std::string(dir != nullptr ? dir : ".") + "/uninstall-test"));
        // TearDown leaves the files in place, so what the previous test left is cleared here.
        if (ZpPathExists(mRoot))
            ZpDeletePath(mRoot, false);
        mMain = ZpJoinPath(mRoot, "main");
        mMenu = ZpJoinPath(mRoot, "menu");
        mOutside = ZpJoinPath(mRoot, "outside");
        ZpCreatePath(mMenu);

        // The order of the items matters, since the tests reach them by index: 0 is the directory,
        // 1 the data list, 2 the kept list and 3 the shortcut folder. Inside the data list, 0 is
        // a.txt and 1 is the folder sub.
        mLog.SetName("install");
        mLog.SetAttribute("name", "Zp Uninstall Test");
        mLog.SetAttribute("installationname", "ZpUninstallTestEntry");
        mLog.AddSubItem("directory")->SetAttribute("path", mMain);
        ZpXmlItem* files = mLog.AddSubItem("files");
        files->SetAttribute("enabled", "1");
        files->SetAttribute("currentpath", ZpJoinPath(mMain, "data"));
        addFile(*files, "a.txt");
        ZpXmlItem* sub = files->AddSubItem("dir");
        sub->SetAttribute("name", "sub");
        sub->SetAttribute("op", "create");
        addFile(*sub, "b.txt");
        ZpXmlItem* kept = mLog.AddSubItem("files");
        kept->SetAttribute("enabled", "1");
        // Marks the list as one that uninstallation leaves alone. RemovesExactlyWhatTheLogLists
        // relies on it, and on main staying because this file is still in it.
        kept->SetAttribute("uninstall", "0");
        kept->SetAttribute("currentpath", ZpJoinPath(mMain, "styles"));
        addFile(*kept, "style.txt");
        ZpXmlItem* links = mLog.AddSubItem("shortcutdirectory");
        links->SetAttribute("name", "Zp Bundle");
        ZpXmlItem* web = links->AddSubItem("shortcut");
        web->SetAttribute("name", "Web site");
        web->SetAttribute("destination", "https://example.invalid/");

        // Each file's content is its own relative path, such as "data/a.txt". The digests in
        // KeepsAFileTheUserChangedAndSaysSo depend on these texts.
        for (const char* name : {"data/a.txt", "data/sub/b.txt", "styles/style.txt"})
            WriteText(ZpJoinPath(mMain, name), name);
        WriteText(ZpJoinPath(mOutside, "precious.txt"), "keep me");
        // Has the same name as a file in the data list, so a log redirected to this folder would
        // find something to delete here.
        WriteText(ZpJoinPath(mOutside, "a.txt"), "not the installation's");
        ZpShortcuts(mMacros, mMain, mRoot).Links(mMenu, mLog);
        WriteText(ZpJoinPath(mMenu, "Zp Bundle/notes.txt"), "the user's own");
        ZpWriteUninstallEntry(mLog, ZpInstalledProgramPath(mMain), "Zephane", "https://example.invalid/");
        ZpWriteInstallationLog(mLog, mMain, false);
        // The installed program with the installation's definition, as the installation writes it.
        ZpXmlItem definition;
        // The definition is made from the untouched mLog and stored in the installed program,
        // apart from setup.state. Edits that the tests make to the loaded log therefore do not
        // reach it.
        ZpMakeInstalledDefinition(mLog, mMain, definition);
        ZpMemoryStream program;
        program.Write("the program", 11);
        ZpWriteInstalledProgram(program, definition, ZpJoinPath(mMain, "setup.exe"));
        // Both menus and the desktop lead into the test folder, so the real ones of the account
        // are not touched.
        mFolders.programsMenu = mMenu;
        mFolders.startMenu = mMenu;
        mFolders.desktop = mRoot;
    }
    void TearDown() override
    {
        // The registry entry lies outside the test folder and would outlast it. Some tests have
        // removed it already, hence the question first.
        if (RegistryEntryExists("ZpUninstallTestEntry"))
            ZpRemoveUninstallEntry(mLog);
    }
    static void addFile(ZpXmlItem& parent, const char* name)
    {
        ZpXmlItem* file = parent.AddSubItem("file");
        file->SetAttribute("name", name);
        file->SetAttribute("op", "create");
    }
    bool exists(const char* relative) const { return ZpPathExists(ZpJoinPath(mRoot, relative)); }

    ZpString mRoot, mMain, mMenu, mOutside;
    ZpXmlItem mLog;
    ZpPathMacros mMacros;
    ZpUninstallFolders mFolders;
};

} // namespace

TEST_F(Installed, RemovesExactlyWhatTheLogLists)
{
    ASSERT_TRUE(exists("menu/Zp Bundle/Web site.url"));
    ASSERT_TRUE(RegistryEntryExists("ZpUninstallTestEntry"));
    ZpXmlItem log;
    // Reads the log back from disk, as an uninstallation does, and does not reuse the mLog held in
    // memory.
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    const ZpUninstallResult result = ZpUninstallTrusted(log, mMain, mMacros, mFolders, nullptr);
    EXPECT_TRUE(result.completed) << U(result.error);
    EXPECT_EQ(result.failures, 0);

    // The folders sub and data go as well, because nothing is left in them once their listed files
    // are deleted.
    for (const char* gone : {"main/data/a.txt", "main/data/sub", "main/data", "main/setup.state",
                             "menu/Zp Bundle/Web site.url"})
        EXPECT_FALSE(exists(gone)) << gone;
    // A list kept at uninstallation, the user's file in the shortcut folder (and so the folder)
    // and everything outside stay.
    for (const char* kept : {"main/styles/style.txt", "menu/Zp Bundle/notes.txt", "outside/precious.txt", "main"})
        EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_FALSE(RegistryEntryExists("ZpUninstallTestEntry"));
}

TEST_F(Installed, RefusesAnEditedLogAndRemovesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(ZpXmlItem&)> edit;
    };
    const ZpString outside = mOutside;
    const ZpString main = mMain;
    // Takes the drive from the test path when its second character is a colon, so "D:/x/outside"
    // gives "D:/"; otherwise the root is "/".
    const ZpString root = outside.GetLength() > 1 && outside.GetChar(1) == u':' ? outside.Mid(0, 2) + ZpString("/")
                                                                               : ZpString("/");
    const Case cases[] = {
        {"destination outside", [&](ZpXmlItem& log) { log.GetSubItem(1)->SetAttribute("currentpath", outside); }},
        {"destination climbing out",
         [&](ZpXmlItem& log) { log.GetSubItem(1)->SetAttribute("currentpath", main + ZpString("/../outside")); }},
        {"relative destination", [](ZpXmlItem& log) { log.GetSubItem(1)->SetAttribute("currentpath", "outside"); }},
        {"file name with a path",
         [](ZpXmlItem& log) { log.GetSubItem(1)->GetSubItem(0)->SetAttribute("name", "../../outside/precious.txt"); }},
        {"directory made a root",
         [&](ZpXmlItem& log) {
             // Directory, main path and list are changed together, so the log agrees with itself:
             // outside does lie below the root it now names. It still has to be refused.
             log.GetSubItem(0)->SetAttribute("path", root);
             log.SetAttribute("mainpath", root);
             log.GetSubItem(1)->SetAttribute("currentpath", outside);
         }},
        {"copy outside",
         [&](ZpXmlItem& log) {
             // A copy item carries a destination of its own, below a list whose own destination is
             // still correct, so checking only the lists would let it through.
             ZpXmlItem* copy = log.GetSubItem(1)->AddSubItem("copy");
             copy->SetAttribute("enabled", "1");
             copy->SetAttribute("currentpath", outside);
         }},
        // The whole installation moved in the log: main folder, its directory and every list.
        {"everything moved elsewhere",
         [&](ZpXmlItem& log) {
             // Nothing inside this log contradicts the rest, so it can be told from a real one
             // only by comparing it with something else, such as the main folder passed in.
             log.SetAttribute("mainpath", outside);
             log.GetSubItem(0)->SetAttribute("path", outside);
             log.GetSubItem(1)->SetAttribute("currentpath", outside);
             log.GetSubItem(2)->SetAttribute("currentpath", outside);
         }},
        {"a list in a known folder", [&](ZpXmlItem& log) { log.GetSubItem(1)->SetAttribute("currentpath", mRoot); }},
        {"another installation name", [](ZpXmlItem& log) { log.SetAttribute("installationname", "ZpSomethingElse"); }},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem log;
        // Loaded anew for each case, so the edits do not add up. One installation serves all cases
        // because a refused run deletes nothing, not even setup.state.
        log.LoadFromFile(ZpInstallationLogPath(mMain));
        c.edit(log);
        const ZpUninstallResult result = ZpUninstallTrusted(log, mMain, mMacros, mFolders, nullptr);
        EXPECT_FALSE(result.completed) << c.what;
        // Only the start of the message is fixed; what follows it may differ from case to case.
        EXPECT_EQ(U(result.error).rfind("The installation log is damaged and cannot be used for uninstallation", 0), 0u)
            << c.what << ": " << U(result.error);
        // The registry and these files together show that the check comes before the first
        // removal, not part of the way through.
        for (const char* kept : {"outside/precious.txt", "outside/a.txt", "main/data/a.txt", "main/setup.state",
                                 "menu/Zp Bundle/Web site.url"})
            EXPECT_TRUE(exists(kept)) << c.what << ": " << kept;
        EXPECT_TRUE(RegistryEntryExists("ZpUninstallTestEntry")) << c.what;
    }
}

// A file whose content is no longer the one installed (its MD5, as md5sum gives it, recorded in
// the log) is the user's: it stays, with its folder, and the final text says so.
TEST_F(Installed, KeepsAFileTheUserChangedAndSaysSo)
{
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    // The digests are those of the contents SetUp wrote. The next line but one changes a.txt,
    // which then no longer matches, while b.txt is left as it was and still does.
    log.GetSubItem(1)->GetSubItem(0)->SetAttribute("md5", "8A6C89ADF870B3BA3F186ECCD6A28282");
    log.GetSubItem(1)->GetSubItem(1)->GetSubItem(0)->SetAttribute("md5", "A486070ADB610A38EA6B575A7A2538F7");
    WriteText(ZpJoinPath(mMain, "data/a.txt"), "the user's own version");
    const ZpUninstallResult result = ZpUninstallTrusted(log, mMain, mMacros, mFolders, nullptr);
    EXPECT_TRUE(result.completed) << U(result.error);
    EXPECT_EQ(result.kept, 1);
    EXPECT_TRUE(exists("main/data/a.txt"));
    // The unchanged b.txt is deleted together with its folder, so having a digest does not by
    // itself keep a file.
    EXPECT_FALSE(exists("main/data/sub"));
    EXPECT_EQ(U(ZpUninstallCompletionText(result)),
              "<b>Uninstallation has been completed.</b><p><p>1 of the installed files have been changed since the "
              "installation and have been kept: they are yours now.<p><p>Some of the files could not be deleted. You "
              "may delete them manually, but they are completely harmless.");
    // With nothing failed and nothing kept, the text is the plain sentence, without markup or
    // further paragraphs.
    EXPECT_EQ(U(ZpUninstallCompletionText(ZpUninstallResult{true, ZpString(), 0, 0})),
              "Uninstallation has been completed.");
}

TEST_F(Installed, AFailureIsNeverReportedAsCompleted)
{
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    // A log without this attribute must not be accepted: the run ends with an error text and is
    // not completed.
    log.RemoveAttribute("adminrights");
    ZpUninstallResult result = ZpUninstallTrusted(log, mMain, mMacros, mFolders, nullptr);
    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(result.error.IsEmpty());

    // The registry entry gone already: the files go, the run is not complete.
    ZpRemoveUninstallEntry(mLog);
    // The refused run above left setup.state in place, so the log can be loaded again, this time
    // with the attribute.
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    result = ZpUninstallTrusted(log, mMain, mMacros, mFolders, nullptr);
    // The missing registry entry does not stop the removal of the files, but it is enough to keep
    // the run from being reported as complete.
    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(exists("main/data/a.txt"));
}

TEST(UninstallNote, ReasonsAndCommentsAreOptional)
{
    struct Case
    {
        // A bit mask in which bit n selects reason n: 1 shifted by 2 is the third reason, and bits
        // 0 and 3 together give two lines in ascending order.
        uint32_t checked;
        const char* comments;
        const char* message;
    };
    // Every reason ends with a newline, then come two more, then the comment without its
    // surrounding white space. One reason and no comment thus ends in three newlines, and a
    // comment alone starts with two. With neither, after trimming, the message is empty.
    const Case cases[] = {
        {0, "", ""},
        {0, " \t\r\n ", ""},
        {1u << 2, "", "It is too slow.\n\n\n"},
        {(1u << 0) | (1u << 3), "", "I like it, I will install it again.\nI just don't like it.\n\n\n"},
        {0, "\n  crashes on start \t", "\n\ncrashes on start"},
        {1u << 6, "x", "Something else... <i>(please specify)</i>\n\n\nx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U(ZpUninstallNoteMessage(c.checked, ZpString(c.comments))), c.message) << c.checked;
    EXPECT_EQ(U(ZpUninstallNoteSubject(ZpString("Zp Bundle"))), "UNINSTALLATION - Zp Bundle");
}
