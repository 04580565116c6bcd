/*
 * Writes and removes the uninstall entry and saves the log from which an installation is later
 * removed. Writing and removing the entry meet at the same subkey through ZpInstallationName.
 * ZpUninstallProgramPath takes apart again the quoted path that ZpWriteUninstallEntry stores.
 */
#include "setup/engine/zp_installation_log.h"

#include "core/zp_path.h"
#include "setup/engine/zp_registry_key.h"

const char* const kZpUninstallListPath = "software\\microsoft\\windows\\currentversion\\uninstall";

ZpString ZpInstallationName(const ZpXmlItem& document)
{
    const ZpString name = document.GetRequiredAttribute(ZpString("name"));
    return document.GetAttribute(ZpString("installationname"), name);
}

ZpString ZpInstalledProgramPath(const ZpString& mainFolder)
{
    ZpString path = ZpJoinPath(mainFolder, ZpString("setup.exe"));
    path.ReplaceChar(u'/', ZpString("\\"));
    return path;
}

ZpString ZpUninstallProgramPath(const ZpString& uninstallString)
{
    ZpString text = uninstallString;
    text.Trim();
    if (text.GetLength() > 0 && text.GetChar(0) == u'"')
    {
        // For "C:\My App\setup.exe" /x the closing quote is at index 20, so the 19 characters from
        // index 1 are the path, blank included. Without a closing quote the rest of the text is
        // taken.
        const int32_t close = text.Find(u'"', 1);
        return close > 0 ? text.Mid(1, close - 1) : text.Mid(1);
    }
    const int32_t blank = text.Find(u' ');
    return blank >= 0 ? text.Mid(0, blank) : text;
}

void ZpWriteUninstallEntry(const ZpXmlItem& document, const ZpString& programPath, const ZpString& publisher,
                           const ZpString& aboutUrl)
{
    ZpRegistryKey key;
    key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath));
    // The same object moves from the uninstall list to the installation's subkey, so the values
    // below land there.
    key.Create(key.GetHandle(), ZpInstallationName(document));
    const int32_t slash = programPath.FindReverse(u'\\');
    const ZpString quoted = ZpString("\"") + programPath + ZpString("\"");
    key.SetString(ZpString("DisplayName"), document.GetRequiredAttribute(ZpString("name")));
    key.SetString(ZpString("InstallLocation"), slash >= 0 ? programPath.Mid(0, slash) : ZpString());
    key.SetString(ZpString("UninstallString"), quoted);
    key.SetString(ZpString("DisplayIcon"), programPath);
    key.SetString(ZpString("Publisher"), publisher);
    key.SetString(ZpString("URLInfoAbout"), aboutUrl);
    key.SetDword(ZpString("NoModify"), 1);
    key.SetDword(ZpString("NoRepair"), 1);
}

void ZpRemoveUninstallEntry(const ZpXmlItem& document)
{
    ZpRegistryKey list;
    list.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath));
    ZpDeleteRegistryKey(list.GetHandle(), ZpInstallationName(document));
}

ZpString ZpInstallationLogPath(const ZpString& mainFolder)
{
    return ZpJoinPath(mainFolder, ZpString("setup.state"));
}

void ZpWriteInstallationLog(ZpXmlItem& document, const ZpString& mainFolder, bool adminRights)
{
    // Set before saving, because ZpRemoveInstallation requires "mainpath" from the log and
    // ZpLoadTrustedInstallation compares it with the main folder it has found.
    document.SetAttribute(ZpString("mainpath"), mainFolder);
    document.SetAttributeInt(ZpString("adminrights"), adminRights ? 1 : 0);
    document.SaveToFile(ZpInstallationLogPath(mainFolder), false, ZpString("utf-8"));
}
