#pragma once
// Applying update and add-on packages to an installation: a package is a payload archive whose
// definition's "files" lists pair with the installation log's; the file engine installs their
// entries, which are then merged into the log by path, and the package is recorded in the log
// ("time" for an update, a "package" element for an add-on), which is then saved.

#include <functional>
#include <vector>

#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "setup/engine/zp_update_protocol.h"

class ZpFileOperations;
class ZpFileOperationsProgress;

// Merges the trees of a package's "files" lists into the log's lists by path: a written entry
// replaces the log's entry of the same path (or is added), a deleted one is dropped, and every
// entry the package does not write or delete stays. Lists pair by "name" when the package's lists
// carry one, else by position; a package list that pairs with none (or, by position, another
// number of lists) throws "The update package does not fit this installation. Nothing has been
// installed." and changes nothing.
void ZpMergePackageFiles(ZpXmlItem& log, const ZpXmlItem& package);

// Applies one verified package (stream at any position) to the log and saves the log in
// mainFolder: only the package's own entries are installed (whole or not at all), and the merged
// log is saved, and replaces log, only once they are in place. An update not later than the log's
// "time" throws "This update is already installed.", an archive that cannot be opened "The update
// has not been downloaded correctly. Please try again.". Returns the entry's restart flag.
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
