#pragma once
// What an installation leaves behind: the installation log "setup.state" (the whole annotated
// setup document) in the main folder, and the uninstall entry in the system's registry.

#include "io/zp_xml_item.h"

// Below HKEY_LOCAL_MACHINE.
extern const char* const kZpUninstallListPath;

// The registry subkey of the installation: "installationname", else the required "name".
ZpString ZpInstallationName(const ZpXmlItem& document);
// The installed setup program: main folder + "/setup.exe", with backslashes only.
ZpString ZpInstalledProgramPath(const ZpString& mainFolder);
// The program path in an UninstallString: the text within its quotes, or up to the first blank
// when it is not quoted (arguments dropped).
ZpString ZpUninstallProgramPath(const ZpString& uninstallString);

// Writes DisplayName, InstallLocation, UninstallString (quoted), DisplayIcon, Publisher,
// URLInfoAbout, NoModify and NoRepair under the installation's subkey.
void ZpWriteUninstallEntry(const ZpXmlItem& document, const ZpString& programPath, const ZpString& publisher,
                           const ZpString& aboutUrl);
void ZpRemoveUninstallEntry(const ZpXmlItem& document);

// Sets "mainpath" and "adminrights" on the document and saves it as mainFolder/setup.state
// (replacing a previous log only once the new one is complete).
void ZpWriteInstallationLog(ZpXmlItem& document, const ZpString& mainFolder, bool adminRights);
ZpString ZpInstallationLogPath(const ZpString& mainFolder);
