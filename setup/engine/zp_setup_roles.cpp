#include "setup/engine/zp_setup_roles.h"
#include "setup/engine/zp_installed_definition.h"

#include "core/zp_exception.h"
#include "core/zp_path.h"
#include "io/zp_md5_stream.h"
#include "io/zp_stream.h"

#include <chrono>
#include <thread>

namespace
{

bool Is(const ZpString& text, const char* word)
{
    return text.CompareNoCase(ZpString(word)) == 0;
}

ZpString Digest(const ZpString& file)
{
    ZpStdFileStream in(file, ZpStdFileStream::kRead);
    ZpMD5Stream md5;
    in.CopyTo(md5);
    md5.Finish();
    return md5.GetDigestHex();
}

} // namespace

ZpSetupRole ZpChooseSetupRole(const ZpStringList& arguments, bool hasArchive, bool hasInstallationLog,
                              const ZpString& programPath)
{
    const ZpString first = arguments.GetCount() > 0 ? arguments[0] : ZpString();
    if (Is(first, "md5"))
        return ZpSetupRole::kMd5;
    if (hasArchive)
        return ZpSetupRole::kArchive;
    if (!hasInstallationLog)
        return ZpSetupRole::kLoosePayload;
    if (Is(first, "update"))
        return ZpSetupRole::kUpdateManager;
    if (Is(first, "updatesetup") || Is(ZpGetFileTitle(programPath), "updatesetup"))
        return ZpSetupRole::kUpdateSetup;
    return ZpSetupRole::kUninstaller;
}

ZpPayloadRole ZpChoosePayloadRole(ZpXmlItem& definition)
{
    if (definition.HasSubItem(ZpString("downloadinformation")))
        return ZpPayloadRole::kDownloader;
    if (definition.HasSubItem(ZpString("updateinformation")))
        return ZpPayloadRole::kUpdatePackage;
    return ZpPayloadRole::kWizard;
}

ZpString ZpWriteMd5File(const ZpString& file)
{
    const ZpString digits = Digest(file);
    ZpSafeFileStream out(file + ZpString(".md5"));
    const std::string line = digits.ToUTF8String() + "\n";
    out.Write(line.data(), static_cast<int32_t>(line.size()));
    out.Commit();
    return digits;
}

ZpIntegrity ZpCheckIntegrity(const ZpString& payload)
{
    ZpString expected;
    try
    {
        ZpStdFileStream digest(payload + ZpString(".md5"), ZpStdFileStream::kRead);
        expected = digest.ReadRequiredLine();
        expected.Trim();
    }
    catch (const ZpException&)
    {
        return ZpIntegrity::kUnavailable;
    }
    if (expected.IsEmpty())
        return ZpIntegrity::kUnavailable;
    return Digest(payload).CompareNoCase(expected) == 0 ? ZpIntegrity::kMatches : ZpIntegrity::kDiffers;
}

bool ZpReplaceProgram(const ZpString& source, const ZpString& target, int32_t attempts, int32_t pauseMs)
{
    for (int32_t attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        try
        {
            ZpStdFileStream in(source, ZpStdFileStream::kRead);
            // The installation's definition, which the installed program carries, goes with it.
            ZpXmlItem definition;
            if (ZpReadInstalledDefinition(target, definition))
            {
                ZpWriteInstalledProgram(in, definition, target);
                return true;
            }
            ZpSafeFileStream out(target);
            in.CopyTo(out);
            out.Commit();
            return true;
        }
        catch (const ZpException&)
        {
        }
    }
    return false;
}
