/*
 * Appends a setup definition to the installed program, reads it back from there, and holds the
 * installation log against it and the registry. Writing goes from ZpMakeInstalledDefinition to
 * ZpWriteInstalledProgram; reading goes through FindTrailer, which works backwards from the end of
 * the file, so both sides must keep the same layout. ZpLoadTrustedInstallation takes the name from
 * the definition when there is one, uses it to find the registry entry, settles the main folder
 * from the two, and only then compares the log.
 */
#include "setup/engine/zp_installed_definition.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_setup_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

// Normalised, lower-case, "/" only, without a trailing "/".
ZpString Folded(const ZpString& path)
{
    ZpString folded = ZpNormalizePath(path).ToLower();
    folded.ReplaceChar(u'\\', ZpString("/"));
    // Stops at one character, so a lone "/" is kept and does not become empty.
    while (folded.GetLength() > 1 && folded.GetChar(folded.GetLength() - 1) == u'/')
        folded = folded.Mid(0, folded.GetLength() - 1);
    return folded;
}

// The definition's trailer at the end of program: its start (the program's length) and the
// definition's length; false when there is none.
bool FindTrailer(ZpStream& program, int64_t& start, int64_t& length)
{
    const int64_t size = program.GetSize();
    if (size < 16)
        return false;
    // The magic fills the last 8 bytes and the length the 8 before it. In a file of 1000 bytes
    // with a definition of 184, the length is at 984 and the definition starts at 1000 - 16 - 184
    // = 800, which is also the program's length.
    program.Seek(size - 8, kZpSeekBegin);
    char magic[8];
    if (program.Read(magic, 8) != 8 || std::memcmp(magic, kZpInstalledDefinitionMagic, 8) != 0)
        return false;
    program.Seek(size - 16, kZpSeekBegin);
    uint8_t bytes[8];
    if (program.Read(bytes, 8) != 8)
        return false;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    length = int64_t(value);
    // A stored value with its top bit set turns negative and fails the first test. The upper bound
    // also keeps the int32_t casts in ZpReadInstalledDefinition in range, and the last test keeps
    // start from falling below 0.
    if (length <= 0 || length > kZpInstalledDefinitionMaxBytes || length > size - 16)
        return false;
    start = size - 16 - length;
    return true;
}

// Only the trees and payload attributes go. The "copy" children and "currentpath" stay, because
// ZpLoadTrustedInstallation collects the installation's folders from them.
void StripTrees(ZpXmlItem& element)
{
    element.RemoveSubItems(ZpString("file"));
    element.RemoveSubItems(ZpString("dir"));
    element.RemoveAttribute(ZpString("filestart"));
    element.RemoveAttribute(ZpString("filesize"));
}

[[noreturn]] void Damaged(const char* pattern, const ZpString& what)
{
    ZpThrowFormat(kZpErrorGeneral, pattern, what);
}

} // namespace

void ZpMakeInstalledDefinition(const ZpXmlItem& document, const ZpString& mainFolder, ZpXmlItem& definition)
{
    // Works on a copy: the document itself must keep its file trees, since ZpInstall saves it
    // afterwards as the log that removal walks.
    definition.CopyFrom(document);
    for (int32_t i = 0; i < definition.GetSubItemCount(); ++i)
        if (Named(*definition.GetSubItem(i), "files"))
            StripTrees(*definition.GetSubItem(i));
    definition.SetAttribute(ZpString("mainpath"), mainFolder);
}

// Lets ZpWriteInstalledProgram drop a definition the source already carries, so that repeated
// installations replace it instead of adding one behind another.
int64_t ZpInstalledProgramLength(ZpStream& program)
{
    int64_t start = 0, length = 0;
    return FindTrailer(program, start, length) ? start : program.GetSize();
}

void ZpWriteInstalledProgram(ZpStream& program, const ZpXmlItem& definition, const ZpString& path)
{
    // The text is built in memory before the output is opened, as its size has to be written
    // behind it.
    ZpMemoryStream text;
    const_cast<ZpXmlItem&>(definition).SaveToStream(text, true, ZpString("utf-8"));
    // A stream that cannot seek (the program part of the running installer) carries no definition
    // and is read from where it stands to its end.
    int64_t programLength = -1;
    try
    {
        programLength = ZpInstalledProgramLength(program);
        // Looking for the trailer has moved the position towards the end, so copying must go back
        // to the start.
        program.Seek(0, kZpSeekBegin);
    }
    catch (const ZpException&)
    {
        programLength = -1;
    }
    ZpSafeFileStream out(path);
    std::vector<uint8_t> block(65536);
    // With a known length, left counts down: 150000 bytes are read as 65536, 65536 and 18928, and
    // an early end is an error. With length -1 the loop runs until Read returns nothing, and left
    // is not looked at.
    for (int64_t left = programLength; programLength < 0 || left > 0;)
    {
        const int32_t wanted = programLength < 0 ? int32_t(block.size())
                                                 : int32_t(std::min<int64_t>(left, int64_t(block.size())));
        const int32_t n = program.Read(block.data(), wanted);
        if (n <= 0)
        {
            if (programLength < 0)
                break;
            ZpThrow("The setup program could not be read.");
        }
        out.Write(block.data(), n);
        left -= n;
    }
    // Text, length, magic: FindTrailer depends on this order and on the low byte of the length
    // coming first.
    out.Write(text.GetData(), int32_t(text.GetSize()));
    uint8_t bytes[8];
    uint64_t value = uint64_t(text.GetSize());
    for (int i = 0; i < 8; ++i, value >>= 8)
        bytes[i] = uint8_t(value & 0xFF);
    out.Write(bytes, 8);
    out.Write(kZpInstalledDefinitionMagic, 8);
    out.Commit();
}

bool ZpReadInstalledDefinition(const ZpString& programPath, ZpXmlItem& definition)
{
    try
    {
        if (!ZpPathExists(programPath))
            return false;
        ZpStdFileStream program(programPath, ZpStdFileStream::kRead);
        int64_t start = 0, length = 0;
        if (!FindTrailer(program, start, length))
            return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        program.Seek(start, kZpSeekBegin);
        program.ReadRequired(bytes.data(), int32_t(length));
        ZpMemoryStream text;
        text.Write(bytes.data(), int32_t(length));
        text.Seek(0, kZpSeekBegin);
        return definition.LoadFromStream(text);
    }
    catch (const ZpException&)
    {
        return false;
    }
}

ZpString ZpRegisteredInstallationFolder(const ZpString& installationName)
{
    try
    {
        ZpRegistryKey key;
        key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\") + installationName);
        // The entry holds a quoted program path, so quotes and arguments come off before the
        // folder is taken from it.
        return ZpExtractDirectory(ZpNormalizePath(ZpUninstallProgramPath(key.GetValue(ZpString("UninstallString")))));
    }
    catch (const ZpException&)
    {
        return ZpString();
    }
}

ZpTrustedInstallation ZpLoadTrustedInstallation(const ZpString& folder, const ZpXmlItem& log, const char* pattern)
{
    ZpTrustedInstallation trusted;
    trusted.hasDefinition =
        ZpReadInstalledDefinition(ZpJoinPath(folder, ZpString("setup.exe")), *trusted.definition);
    // The log supplies the name only when the program carries no definition; otherwise the log
    // cannot choose which registry entry is consulted.
    const ZpXmlItem& anchor = trusted.hasDefinition ? *trusted.definition : log;
    ZpString name;
    try
    {
        name = ZpInstallationName(anchor);
    }
    catch (const ZpException&)
    {
        Damaged(pattern, ZpString("name"));
    }
    const ZpString registered = ZpRegisteredInstallationFolder(name);
    const ZpString defined =
        trusted.hasDefinition ? trusted.definition->GetAttribute(ZpString("mainpath"), ZpString()) : ZpString();
    if (registered.IsEmpty() && defined.IsEmpty())
        Damaged(pattern, ZpString("no uninstall entry"));
    if (!registered.IsEmpty() && !defined.IsEmpty() && Folded(registered) != Folded(defined))
        Damaged(pattern, registered);
    trusted.mainFolder = registered.IsEmpty() ? defined : registered;
    // A log without "mainpath" yields an empty text here, which does not match the main folder and
    // is refused.
    const ZpString logged = log.GetAttribute(ZpString("mainpath"), ZpString());
    if (Folded(logged) != Folded(trusted.mainFolder))
        Damaged(pattern, logged);

    if (trusted.hasDefinition)
    {
        for (const char* attribute : {"name", "installationname", "id", "updateaddress", "updatekey"})
        {
            const ZpString key(attribute);
            // An attribute the log leaves out is accepted. One that the log has but the definition
            // lacks is compared with an empty text, so a value there is refused.
            if (!const_cast<ZpXmlItem&>(log).HasAttribute(key))
                continue;
            if (log.GetAttribute(key, ZpString()) != trusted.definition->GetAttribute(key, ZpString()))
                Damaged(pattern, key);
        }
    }

    // Without a definition the main folder stays the only entry, as the log's own folders are not
    // added.
    trusted.folders.Add(trusted.mainFolder);
    if (trusted.hasDefinition)
    {
        const ZpXmlItem& definition = *trusted.definition;
        for (int32_t i = 0; i < definition.GetSubItemCount(); ++i)
        {
            const ZpXmlItem& item = *definition.GetSubItem(i);
            if (Named(item, "directory"))
            {
                const ZpString path = item.GetAttribute(ZpString("path"), ZpString());
                if (!path.IsEmpty())
                    trusted.folders.Add(path);
            }
            if (!Named(item, "files"))
                continue;
            if (ZpSetupFlag(item, "enabled", false))
                trusted.folders.Add(item.GetAttribute(ZpString("currentpath"), ZpString()));
            // Copies are examined even when their list is disabled, matching ZpResolveTargetPaths,
            // which resolves them in the same way.
            for (int32_t k = 0; k < item.GetSubItemCount(); ++k)
            {
                const ZpXmlItem& copy = *item.GetSubItem(k);
                if (Named(copy, "copy") && ZpSetupFlag(copy, "enabled", false))
                    trusted.folders.Add(copy.GetAttribute(ZpString("currentpath"), ZpString()));
            }
        }
    }
    return trusted;
}
