#pragma once
// Start-menu and desktop shortcuts of a setup document: "shortcut" elements (shell links to local
// targets, Internet shortcut files to addresses) in nested "shortcutdirectory" folders.

#include "io/zp_xml_item.h"

class ZpPathMacros;

class ZpShortcuts
{
public:
    // The folders the links go to: the base (programs menu) and the desktop.
    ZpShortcuts(const ZpPathMacros& macros, const ZpString& mainFolder, const ZpString& desktopFolder);

    // Creates the shortcuts and folders of element below base. A single link that cannot be made
    // is skipped; a missing name or destination, or a folder that cannot be created, throws.
    void Links(const ZpString& base, const ZpXmlItem& element);
    // Removes them again; a folder that still holds other files stays.
    void RemoveLinks(const ZpString& base, const ZpXmlItem& element);

    // link + ".url" holding "[InternetShortcut]\nURL=<target>\n" for a target with "://", else the
    // shell link link + ".lnk" (Windows only: elsewhere it throws).
    static void CreateLink(const ZpString& target, const ZpString& link, const ZpString& arguments,
                           const ZpString& description);
    // Deletes link + ".url" when it exists, else link + ".lnk".
    static void DeleteLink(const ZpString& link);

private:
    const ZpPathMacros& mMacros;
    ZpString mMainFolder;
    ZpString mDesktopFolder;
};

// The shell link itself (zp_shortcuts_win32.cpp; the native build has none).
void ZpCreateShellLink(const ZpString& target, const ZpString& linkFile, const ZpString& arguments,
                       const ZpString& description);
