#include "setup/engine/zp_update_manager.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_large_resource_library.h"

#include <exception>

namespace
{

std::vector<ZpXmlItem*> FileLists(const ZpXmlItem& document)
{
    std::vector<ZpXmlItem*> lists;
    for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        if (document.GetSubItem(i)->GetName().CompareNoCase(ZpString("files")) == 0)
            lists.push_back(document.GetSubItem(i));
    return lists;
}

[[noreturn]] void Refuse(const char* message)
{
    throw ZpException(ZpString(), ZpTranslate(ZpString(message)), 0);
}

int64_t TimeOf(const ZpString& text)
{
    ZpDateTime time;
    time.Parse(text);
    return time.ToMicroseconds();
}

} // namespace

void ZpMergePackageFiles(ZpXmlItem& log, const ZpXmlItem& package)
{
    const std::vector<ZpXmlItem*> own = FileLists(log);
    const std::vector<ZpXmlItem*> theirs = FileLists(package);
    if (own.size() != theirs.size())
        Refuse("The update package does not fit this installation. Nothing has been installed.");
    for (size_t i = 0; i < own.size(); ++i)
    {
        ZpXmlItem& target = *own[i];
        ZpXmlItem& source = *theirs[i];
        target.RemoveSubItems(ZpString("file"));
        target.RemoveSubItems(ZpString("dir"));
        source.RemoveSubItems(ZpString("copy"));
        target.CopyChildren(source, target.GetParent(), target.GetDepth());
    }
}

bool ZpApplyUpdatePackage(ZpXmlItem& log, const ZpString& mainFolder, const ZpXmlItem& entry, ZpStream& package,
                          ZpFileOperations& engine, ZpFileOperationsProgress* progress)
{
    const bool addOn = ZpIsAddOnPackage(entry);
    const ZpString time = entry.GetRequiredAttribute(ZpString("time"));
    if (!addOn)
    {
        const ZpString installed = log.GetAttribute(ZpString("time"), ZpString());
        int64_t installedTime = TimeOf(ZpString("1980-01-01 00:00:00"));
        try
        {
            if (!installed.IsEmpty())
                installedTime = TimeOf(installed);
        }
        catch (const ZpException&)
        {
        }
        if (TimeOf(time) <= installedTime)
            Refuse("This update is already installed.");
    }
    ZpLargeResourceLibrary library;
    try
    {
        package.Seek(0, 0);
        library.Open(package);
    }
    catch (const ZpException&)
    {
        Refuse("The update has not been downloaded correctly. Please try again.");
    }
    ZpMergePackageFiles(log, library.GetDirectory());
    engine.Process(log, &library, progress, false);
    if (addOn)
    {
        ZpXmlItem* record = log.AddSubItem(ZpString("package"));
        record->CopyFrom(entry);
        record->SetName(ZpString("package"));
    }
    else
        log.SetAttribute(ZpString("time"), time);
    log.SaveToFile(ZpInstallationLogPath(mainFolder), false, ZpString("utf-8"));
    return entry.GetAttribute(ZpString("restart"), ZpString("0")).ToInteger(10) != 0;
}

void ZpUpdateRunObserver::EntryStarted(const ZpXmlItem&)
{
}

void ZpUpdateRunObserver::Downloading(int64_t, int64_t)
{
}

void ZpUpdateRunObserver::EntryApplied(const ZpXmlItem&, bool)
{
}

ZpUpdateRunResult ZpApplyUpdates(ZpXmlItem& log, const ZpString& mainFolder, const ZpUpdateServer& server,
                                 const std::vector<ZpXmlItem*>& entries, const std::function<bool()>& stop,
                                 ZpFileOperations& engine, ZpFileOperationsProgress* progress,
                                 ZpUpdateRunObserver* observer)
{
    ZpUpdateRunObserver quiet;
    if (observer == nullptr)
        observer = &quiet;
    ZpUpdateRunResult result;
    result.total = int32_t(entries.size());
    try
    {
        for (ZpXmlItem* entry : entries)
        {
            if (stop && stop())
            {
                result.stopped = true;
                break;
            }
            observer->EntryStarted(*entry);
            ZpMemoryStream package;
            ZpDownloadUpdatePackage(server, *entry, package,
                                    [observer](int64_t received, int64_t length) { observer->Downloading(received, length); });
            result.restart = ZpApplyUpdatePackage(log, mainFolder, *entry, package, engine, progress);
            ++result.applied;
            observer->EntryApplied(*entry, result.restart);
            if (result.restart)
                break;
        }
    }
    catch (const ZpException& error)
    {
        result.error = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        result.error = ZpString::FromUTF8(error.what());
    }
    return result;
}

ZpString ZpUpdateRunMessage(const ZpUpdateRunResult& result)
{
    if (!result.error.IsEmpty())
        return result.error;
    if (result.stopped)
        return ZpFormat(ZpTranslate(ZpString("The update has been terminated: {0} of {1} entries have been installed.")),
                        result.applied, result.total);
    return ZpTranslate(ZpString("Updates has been successfuly installed."));
}
