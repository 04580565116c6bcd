#pragma once
// The installation that the wizard's install thread carries out, and its removal from the
// installation log, without any window: the chosen folders become macros, every enabled list gets
// its resolved folder, the files are copied, the setup program is installed beside the log, the
// uninstall entry and the shortcuts are made, and the annotated document is saved as the log last.
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

class ZpFileOperationsProgress;
class ZpLargeResourceLibrary;
class ZpPathMacros;

extern const char* const kZpSetupPublisher;
extern const char* const kZpSetupMakerAddress;

struct ZpInstallationFolders
{
    ZpString programs; // base folder of the shortcuts (the programs menu)
    ZpString desktop;
    bool adminRights = true;
};

// One macro per "directory" element from its required "path" (the first is the main folder, which
// is returned), each folder created.
ZpString ZpAddDirectoryMacros(ZpXmlItem& document, ZpPathMacros& macros);

// Sets "currentpath" of every enabled "files" list and of every enabled "copy" (a "{...}" left
// after expansion is an error).
void ZpResolveTargetPaths(ZpXmlItem& document, const ZpPathMacros& macros);

// The whole installation into mainFolder (absolute, else nothing is done and it throws). program: the setup program without its archive (null: none
// is installed). Returns the installed program's path ("/" separated).
ZpString ZpInstall(ZpXmlItem& document, ZpLargeResourceLibrary& library, const ZpPathMacros& macros,
                   ZpStream* program, const ZpString& mainFolder, const ZpInstallationFolders& folders,
                   ZpFileOperationsProgress* progress);

// Removes what the log of an installation names: its files (lists with "uninstall" 0 stay), the
// shortcuts, the uninstall entry, the installed program and the log itself. Returns the number of
// files and folders that could not be removed.
int32_t ZpRemoveInstallation(ZpXmlItem& log, const ZpPathMacros& macros, const ZpInstallationFolders& folders,
                             ZpFileOperationsProgress* progress);
