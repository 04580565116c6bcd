#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_registry_key.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

std::string Message(void (*action)())
{
    try
    {
        action();
    }
    catch (const ZpException& e)
    {
        return U(e.GetMessage());
    }
    return "no error";
}

} // namespace

TEST(ZpUninstallEntry, WritesTheEightValuesUnderTheInstallationNameAndRemovesThem)
{
    ZpXmlItem document(ZpString("install"));
    document.SetAttribute(ZpString("name"), ZpString("Zp Test Bundle"));
    document.SetAttribute(ZpString("installationname"), ZpString("ZpEngineTestEntry"));
    EXPECT_EQ(U(ZpInstallationName(document)), "ZpEngineTestEntry");
    const ZpString program = ZpInstalledProgramPath(ZpString("C:/Programs/X"));
    EXPECT_EQ(U(program), "C:\\Programs\\X\\setup.exe");
    ZpWriteUninstallEntry(document, program, ZpString("Zephane"), ZpString("https://example.invalid/"));

    ZpRegistryKey key;
    key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\ZpEngineTestEntry"));
    struct Value
    {
        const char* name;
        const char* text;
    } values[] = {{"DisplayName", "Zp Test Bundle"},
                  {"InstallLocation", "C:\\Programs\\X"},
                  {"UninstallString", "\"C:\\Programs\\X\\setup.exe\""},
                  {"DisplayIcon", "C:\\Programs\\X\\setup.exe"},
                  {"Publisher", "Zephane"},
                  {"URLInfoAbout", "https://example.invalid/"},
                  {"NoModify", "1"},
                  {"NoRepair", "1"}};
    for (const Value& v : values)
        EXPECT_EQ(U(key.GetValue(ZpString(v.name))), v.text) << v.name;
    EXPECT_EQ(U(ZpUninstallProgramPath(key.GetValue(ZpString("UninstallString")))), "C:\\Programs\\X\\setup.exe");
    try
    {
        key.GetValue(ZpString("Missing"));
        ADD_FAILURE() << "read a missing value";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Cannot get registry value Missing.");
    }
    key.SetString(ZpString("Empty"), ZpString());
    EXPECT_EQ(U(key.GetValue(ZpString("Empty"))), "");
    key.Close();

    ZpRemoveUninstallEntry(document);
    EXPECT_EQ(Message([] {
                  ZpRegistryKey gone;
                  gone.Open(ZpRegistryKey::LocalMachine(),
                            ZpString(kZpUninstallListPath) + ZpString("\\ZpEngineTestEntry"));
              }),
              std::string("Cannot open registry key ") + kZpUninstallListPath + "\\ZpEngineTestEntry.");

    // Without installationname the name is the key.
    ZpXmlItem plain(ZpString("install"));
    plain.SetAttribute(ZpString("name"), ZpString("Plain"));
    EXPECT_EQ(U(ZpInstallationName(plain)), "Plain");
}

TEST(ZpUninstallEntry, ProgramPathsOfQuotedAndPlainUninstallStrings)
{
    struct Case
    {
        const char* value;
        const char* path;
    } cases[] = {{"\"C:\\Program Files\\Zp\\setup.exe\" uninstall", "C:\\Program Files\\Zp\\setup.exe"},
                 {"\"C:\\Zp\\setup.exe\"", "C:\\Zp\\setup.exe"},
                 {"C:\\Zp\\setup.exe /quiet", "C:\\Zp\\setup.exe"},
                 {"  C:\\Zp\\setup.exe", "C:\\Zp\\setup.exe"},
                 {"\"C:\\unclosed", "C:\\unclosed"},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(U(ZpUninstallProgramPath(ZpString(c.value))), c.path) << c.value;
}

TEST(ZpInstallationLog, IsTheWholeDocumentWithTheMainFolderAndRights)
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    const ZpString folder = ZpString::FromUTF8(std::string(dir != nullptr ? dir : ".") + "/log-test");
    ZpCreatePath(folder);
    ZpXmlItem document(ZpString("install"));
    document.SetAttribute(ZpString("name"), ZpString("Bundle"));
    ZpXmlItem* file = document.AddSubItem(ZpString("files"))->AddSubItem(ZpString("file"));
    file->SetAttribute(ZpString("filestart"), ZpString("123"));
    file->SetAttribute(ZpString("filesize"), ZpString("45"));
    ZpWriteInstallationLog(document, folder, true);

    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(folder));
    EXPECT_EQ(U(log.GetAttribute(ZpString("mainpath"), ZpString())), U(folder));
    EXPECT_EQ(U(log.GetAttribute(ZpString("adminrights"), ZpString())), "1");
    ASSERT_NE(log.FindSubItem(ZpString("files")), nullptr);
    const ZpXmlItem* entry = log.FindSubItem(ZpString("files"))->FindSubItem(ZpString("file"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(U(entry->GetAttribute(ZpString("filestart"), ZpString())), "123");
    ZpDeletePath(folder, false);
}
