#pragma once
// What an installation trusts about itself. The installed setup program carries the installation's
// setup definition (its folders, lists and update settings, without the file trees) appended
// after the program, and the uninstall registry entry names its main folder; both are written with
// the installer's rights. The installation log "setup.state" is checked against them: the
// uninstaller and the update manager never take a folder, a server or a publisher key from the
// log alone.

#include "core/zp_string_list.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <memory>

// The end of an installed program: "ZPINSTDF" after the definition's length (8 bytes, little
// endian), which follows the definition's UTF-8 text.
constexpr char kZpInstalledDefinitionMagic[9] = "ZPINSTDF";
constexpr int64_t kZpInstalledDefinitionMaxBytes = 4 << 20;

// The installed definition of an annotated setup document: the document without the file trees
// and payload attributes of its lists, with "mainpath" set.
void ZpMakeInstalledDefinition(const ZpXmlItem& document, const ZpString& mainFolder, ZpXmlItem& definition);

// Writes program (read from its start when it can seek, and then without a definition it already
// carries; else from where it stands) followed by the definition to path, replacing a previous
// file only once the new one is complete.
void ZpWriteInstalledProgram(ZpStream& program, const ZpXmlItem& definition, const ZpString& path);

// The definition the program file carries; false when it carries none (or it cannot be read).
bool ZpReadInstalledDefinition(const ZpString& programPath, ZpXmlItem& definition);

// The program file's length without the definition it carries.
int64_t ZpInstalledProgramLength(ZpStream& program);

struct ZpTrustedInstallation
{
    // False for an installation made before its program carried its definition.
    bool hasDefinition = false;
    std::unique_ptr<ZpXmlItem> definition = std::make_unique<ZpXmlItem>();
    // The main folder: the registry entry's, else the definition's.
    ZpString mainFolder;
    // Folders the installation's files may lie in: the main folder, every "directory" and every
    // enabled list's and copy's folder of the definition.
    ZpStringList folders;
};

// Reads folder/setup.exe's definition and the registry entry it names, and checks the log against
// them: the same main folder, the same name and installation name, the same update address and
// publisher key when the log names them. A log that disagrees throws pattern with {0} naming what
// differs; so does an installation with neither a definition nor a registry entry.
ZpTrustedInstallation ZpLoadTrustedInstallation(const ZpString& folder, const ZpXmlItem& log, const char* pattern);

// The folder of the uninstall registry entry's program for this installation name; empty when
// there is no such entry.
ZpString ZpRegisteredInstallationFolder(const ZpString& installationName);
