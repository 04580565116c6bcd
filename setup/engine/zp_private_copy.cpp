#include "setup/engine/zp_private_copy.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <chrono>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

ZpString ZpPrivateCopy(const ZpString& file)
{
    const ZpString temporary = ZpGetSystemPath(kZpTemporaryFolder);
    std::random_device device;
    std::mt19937_64 random(device() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int32_t attempt = 0; attempt < 100; ++attempt)
    {
        const ZpString folder =
            ZpJoinPath(temporary, ZpString("zpsetup-") + ZpString::FromInteger(int64_t(random() >> 2), 16));
        if (ZpPathExists(folder))
            continue;
        // A new folder, never one that was there before (whose contents someone else could hold).
        try
        {
            ZpCreateDirectory(folder);
        }
        catch (const ZpException&)
        {
            continue;
        }
#ifndef _WIN32
        chmod(folder.ToUTF8String().c_str(), 0700);
#endif
        const ZpString copy = ZpJoinPath(folder, ZpGetFileName(file));
        ZpCopyFile(file, copy);
        return copy;
    }
    ZpThrow("The downloaded file could not be copied for its check.");
}
