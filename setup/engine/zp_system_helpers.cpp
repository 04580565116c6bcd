/*
 * Cuts and joins paths as plain text, reads one block and tests for 64-bit Windows, without
 * keeping any state.
 */
#include "setup/engine/zp_system_helpers.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"

ZpString ZpDriveRootPath(const ZpString& path)
{
    if (path.IsEmpty() || path.GetChar(path.GetLength() - 1) == u'\\')
        return path;
    return path + ZpString("\\");
}

ZpString ZpGetPathDrivePart(const ZpString& path)
{
    int32_t end = path.Find(u'\\');
    if (end < 0)
        end = path.Find(u'/');
    // "C:\Data\a.txt" gives "C:"; a path that begins with its separator gives an empty text.
    return end < 0 ? path : path.Mid(0, end);
}

ZpString ZpGetSiblingPath(const ZpString& path, const ZpString& name)
{
    int32_t end = path.FindReverse(u'\\');
    if (end < 0)
        end = path.FindReverse(u'/');
    // A path without a separator joins name to an empty folder.
    return ZpJoinPath(end < 0 ? ZpString() : path.Mid(0, end), name);
}

int32_t ZpReadIntoBlock(ZpStream& stream, ZpMemoryBlock& block)
{
    // An empty block returns 0 without touching the stream; a short read is not continued.
    return block.GetSize() > 0 ? stream.Read(block.GetData(), block.GetSize()) : 0;
}

bool ZpIs64BitSystem()
{
    return ZpGetSystemPath(kZpProgramFiles).FindNoCase(ZpString("x86")) >= 0;
}
