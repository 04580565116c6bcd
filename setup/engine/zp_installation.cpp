/*
 * Carries one setup document through an installation as a fixed sequence, and undoes it from the
 * log. ZpAddDirectoryMacros has to run first, because ZpInstall only reads the macros when it
 * expands the target folders. The document is the shared state: resolved folders are written into
 * it, the file engine works on it, and both the definition in the installed program and the log
 * are made from it. ZpInstall lets exceptions through, so a failing step stops those after it,
 * while ZpRemoveInstallation counts a registry entry or file it cannot remove and goes on.
 */
#include "setup/engine/zp_installation.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_shortcuts.h"

const char* const kZpSetupPublisher = "Zephane";
const char* const kZpSetupMakerAddress = "https://www.zephane.com";

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

// Visits direct children only, in document order; ZpResolveTargetPaths nests a second call to
// reach the "copy" elements inside a list.
template <class Visit>
void ForEachChild(ZpXmlItem& parent, const char* name, Visit visit)
{
    for (int32_t i = 0; i < parent.GetSubItemCount(); ++i)
        if (Named(*parent.GetSubItem(i), name))
            visit(*parent.GetSubItem(i));
}

} // namespace

ZpString ZpAddDirectoryMacros(ZpXmlItem& document, ZpPathMacros& macros)
{
    ZpString main;
    bool first = true;
    ForEachChild(document, "directory", [&](ZpXmlItem& directory) {
        const ZpString path = directory.GetRequiredAttribute(ZpString("path"));
        // The flag, not an empty main, marks the first element, so a later directory cannot become
        // the main folder.
        if (first)
            main = path;
        first = false;
        macros.AddDirectoryMacro(directory.GetRequiredAttribute(ZpString("id")), path);
        ZpCreatePath(path);
    });
    return main;
}

void ZpResolveTargetPaths(ZpXmlItem& document, const ZpPathMacros& macros)
{
    auto resolve = [&](ZpXmlItem& element) {
        const ZpString destination = element.GetRequiredAttribute(ZpString("destination"));
        element.SetAttribute(ZpString("currentpath"), macros.ExpandTargetPath(destination));
    };
    ForEachChild(document, "files", [&](ZpXmlItem& files) {
        if (ZpSetupFlag(files, "enabled", false))
            resolve(files);
        // A copy is tested on its own flag: an enabled copy inside a disabled list still gets its
        // folder.
        ForEachChild(files, "copy", [&](ZpXmlItem& copy) {
            if (ZpSetupFlag(copy, "enabled", false))
                resolve(copy);
        });
    });
}

ZpString ZpInstall(ZpXmlItem& document, ZpLargeResourceLibrary& library, const ZpPathMacros& macros,
                   ZpStream* program, const ZpString& mainFolder, const ZpInstallationFolders& folders,
                   ZpFileOperationsProgress* progress)
{
    // A relative main folder would put the program and the log wherever the process stands.
    if (ZpNormalizePath(mainFolder).IsEmpty() || !ZpIsAbsolutePath(mainFolder))
        throw ZpException(ZpString("The installation has no main folder."));
    // Must run before the definition is made below, which takes over "currentpath" and is later
    // read for the installation's folders.
    ZpResolveTargetPaths(document, macros);
    {
        ZpFileOperations operations;
        operations.Process(document, &library, progress, false);
    }
    const ZpString programPath = ZpJoinPath(mainFolder, ZpString("setup.exe"));
    if (program != nullptr)
    {
        // The lists need not have put anything into the main folder, so it may not exist yet.
        ZpCreatePath(mainFolder);
        // The installed program carries the installation's definition, which the uninstaller and
        // the update manager trust instead of the log; a previous one stays whole until the new
        // one is complete.
        ZpXmlItem definition;
        ZpMakeInstalledDefinition(document, mainFolder, definition);
        ZpWriteInstalledProgram(*program, definition, programPath);
    }
    // ZpWriteUninstallEntry cuts InstallLocation at the last backslash, so it gets the backslash
    // form of the path and not programPath.
    ZpWriteUninstallEntry(document, ZpInstalledProgramPath(mainFolder), ZpString(kZpSetupPublisher),
                          ZpString(kZpSetupMakerAddress));
    if (progress != nullptr)
        progress->SetAction(ZpTranslate(ZpString("Creating shortcuts...")));
    ZpShortcuts shortcuts(macros, mainFolder, folders.desktop);
    shortcuts.Links(folders.programs, document);
    ZpWriteInstallationLog(document, mainFolder, folders.adminRights);
    return programPath;
}

int32_t ZpRemoveInstallation(ZpXmlItem& log, const ZpPathMacros& macros, const ZpInstallationFolders& folders,
                             ZpFileOperationsProgress* progress)
{
    // Read before anything is removed: a log without "mainpath" throws here and leaves the
    // installation as it stands.
    const ZpString mainFolder = log.GetRequiredAttribute(ZpString("mainpath"));
    ZpFileOperations operations;
    operations.Process(log, nullptr, progress, true);
    int32_t failures = operations.GetFailureCount();
    ZpShortcuts shortcuts(macros, mainFolder, folders.desktop);
    shortcuts.RemoveLinks(folders.programs, log);
    // An uninstall entry that cannot be removed adds one to the returned count, and the program
    // and the log are still deleted.
    try
    {
        ZpRemoveUninstallEntry(log);
    }
    catch (const ZpException&)
    {
        ++failures;
    }
    // Each file has its own try, so a setup.exe that cannot be deleted does not keep setup.state
    // from being deleted. A file that is already gone is no failure.
    for (const char* name : {"setup.exe", "setup.state"})
    {
        const ZpString path = ZpJoinPath(mainFolder, ZpString(name));
        try
        {
            if (ZpPathExists(path))
                ZpDeleteFile(path);
        }
        catch (const ZpException&)
        {
            ++failures;
        }
    }
    return failures;
}
