/*
 * Passes a file's contents to the caller's stream, with a path check before anything is opened.
 */
#include "io/zp_file_stream_copy.h"

#include "core/zp_file_system.h"
#include "io/zp_stream.h"

bool ZpCopyFileToStream(const ZpString& path, ZpStream& target)
{
    if (!ZpPathExists(path))
        return false;
    ZpStdFileStream source(path, ZpStdFileStream::kRead);
    source.CopyTo(target);
    return true;
}
