#pragma once
// Applying update and add-on packages to an installation: a package is a payload archive whose
// definition carries one "files" list for each list of the installation log; its lists replace
// the log's file trees, the file engine installs them, and the package is recorded in the log
// ("time" for an update, a "package" element for an add-on), which is then saved.

#include <functional>
#include <vector>

#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "setup/engine/zp_update_protocol.h"

class ZpFileOperations;
class ZpFileOperationsProgress;

// Replaces the "file" and "dir" children of each log "files" list by the package's list of the
// same position (the log keeps its attributes and "copy" children). A package with another number
// of lists throws "The update package does not fit this installation. Nothing has been installed."
// and changes nothing.
void ZpMergePackageFiles(ZpXmlItem& log, const ZpXmlItem& package);

// Applies one verified package (stream at any position) to the log and saves the log in
// mainFolder. An update not later than the log's "time" throws "This update is already installed.",
// an archive that cannot be opened "The update has not been downloaded correctly. Please try
// again.". Returns the entry's restart flag.
bool ZpApplyUpdatePackage(ZpXmlItem& log, const ZpString& mainFolder, const ZpXmlItem& entry, ZpStream& package,
                          ZpFileOperations& engine, ZpFileOperationsProgress* progress);

struct ZpUpdateRunResult
{
    int32_t applied = 0;
    int32_t total = 0;
    bool stopped = false;
    bool restart = false;
    // Empty when every entry before a stop or restart was applied.
    ZpString error;
};

// What the update manager's window shows of a run; every call may be left as it is.
class ZpUpdateRunObserver
{
public:
    virtual ~ZpUpdateRunObserver() = default;
    // Before the entry's package is downloaded.
    virtual void EntryStarted(const ZpXmlItem& entry);
    // The entry's download so far (length 0 when the server announced none).
    virtual void Downloading(int64_t received, int64_t length);
    // The package has been applied and recorded; restart: the run ends after it.
    virtual void EntryApplied(const ZpXmlItem& entry, bool restart);
};

// Downloads and applies the entries in order; stop is asked before each entry. Ends at the first
// failure, after an entry that needs a restart, or when stop answers true.
ZpUpdateRunResult ZpApplyUpdates(ZpXmlItem& log, const ZpString& mainFolder, const ZpUpdateServer& server,
                                 const std::vector<ZpXmlItem*>& entries, const std::function<bool()>& stop,
                                 ZpFileOperations& engine, ZpFileOperationsProgress* progress,
                                 ZpUpdateRunObserver* observer = nullptr);

// "Updates has been successfuly installed." or, after a stop, "The update has been terminated: {0}
// of {1} entries have been installed." (translated).
ZpString ZpUpdateRunMessage(const ZpUpdateRunResult& result);
