#pragma once
// The removal of an installation from its log "setup.state": the listed files and folders, the
// shortcuts, the uninstall registry entry and the log itself. The log is checked whole before
// anything goes, since an edited log could otherwise point the removal anywhere.

#include "core/zp_string_list.h"
#include "io/zp_xml_item.h"

class ZpFileOperationsProgress;
class ZpPathMacros;

struct ZpUninstallFolders
{
    // The programs menu and, when the links are not found there, the start menu.
    ZpString programsMenu;
    ZpString startMenu;
    ZpString desktop;
    // The only folders the files of the installation may lie in or below: the trusted folders of
    // the installation (ZpLoadTrustedInstallation), never ones the log names itself.
    ZpStringList known;
};

struct ZpUninstallResult
{
    // False when the removal ended early; error then holds why.
    bool completed = false;
    ZpString error;
    // Files, folders and shortcut sets that could not be removed.
    int32_t failures = 0;
    // Files kept because the user has replaced or changed them since they were installed.
    int32_t kept = 0;
};

// The reasons the uninstaller offers, in table order; the note carries their English text.
constexpr int32_t kZpUninstallReasonCount = 7;
extern const char* const kZpUninstallReasons[kZpUninstallReasonCount];

// The note about a removal: each checked reason (bit i for reason i) followed by "\n", then "\n\n"
// and the comments without characters of code 32 and below at either end. Empty when there are
// neither: a reason is not required, and no note is sent then.
ZpString ZpUninstallNoteMessage(uint32_t checked, const ZpString& comments);
ZpString ZpUninstallNoteSubject(const ZpString& productName);

// The final box's styled text: "Uninstallation has been completed.", with what was kept because
// the user changed it and what could not be deleted.
ZpString ZpUninstallCompletionText(const ZpUninstallResult& result);

// Where the note goes: the maker's note page "/submitnoteprog.php" on this host (a setting).
struct ZpUninstallNoteSite
{
    ZpString host = ZpString("www.zephane.com");
    uint16_t port = 80;
};
ZpUninstallNoteSite& ZpGetUninstallNoteSite();
// Posts the note as the maker's note form ("email" empty, "text", "subject" and "hash", the MD5 of
// the year's check text and the subject); every wait is at most 30 s. Throws when the page cannot
// be reached or answers with an error.
void ZpSendUninstallNote(const ZpUninstallNoteSite& site, const ZpString& productName, const ZpString& message);

// Every enabled "files" and "copy" destination ("currentpath") must be an absolute path, no drive
// root, equal to or below one of the trusted folders;
// every "file" and "dir" name must be a safe relative name. Throws "The installation log is damaged
// and cannot be used for uninstallation ({0})." naming the path otherwise.
void ZpCheckUninstallLog(const ZpXmlItem& log, const ZpStringList& trustedFolders);

// Checks the log, then removes what it lists (files only of "files" lists whose "uninstall" is not
// 0, and of those only the ones whose content is still what was installed), the shortcuts, the
// registry entry and mainFolder/setup.state. Never throws: any failure
// that ends the removal is returned as not completed.
ZpUninstallResult ZpUninstall(ZpXmlItem& log, const ZpString& mainFolder, const ZpPathMacros& macros,
                              const ZpUninstallFolders& folders, ZpFileOperationsProgress* progress);

// The uninstaller's removal of the installation whose program lies in folder: its trusted folders
// and main folder (ZpLoadTrustedInstallation: the installed program's definition and the registry
// entry), then ZpUninstall with them. A log that disagrees removes nothing. Never throws.
ZpUninstallResult ZpUninstallTrusted(ZpXmlItem& log, const ZpString& folder, const ZpPathMacros& macros,
                                     ZpUninstallFolders folders, ZpFileOperationsProgress* progress);
