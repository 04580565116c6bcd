#pragma once
// The file engine of installation, removal and updates: walks the "files" lists of a setup
// document and creates, updates, deletes or leaves every file and folder they describe, copies
// payload entries through one 1 MiB buffer and reports progress. Names from the document are
// checked (ZpIsSafeRelativeName) and every resulting path must lie inside its list's folder before
// anything is written or removed.
//
// An installation applies whole or not at all: every name and path of the document is checked
// first, every entry is then extracted into a staging folder inside its list's folder, and only
// when all are complete are they moved into place (the files they replace or delete kept aside
// until the end). Any failure moves back what was moved and removes the folders it created, so the
// target is exactly as before. Each installed file's MD5 is recorded on its "file" element
// ("md5"), so that a removal can tell the installation's files from the user's.

#include "core/zp_string_list.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <utility>
#include <vector>

class ZpLargeResourceLibrary;

// Where the engine's progress goes (the processing page's labels and bars); every call may be
// ignored.
class ZpFileOperationsProgress
{
public:
    virtual ~ZpFileOperationsProgress() = default;
    // "Checking installation...", "Copying files...".
    virtual void SetAction(const ZpString& text);
    // "creating file {0} ({1} of {2})" and the like.
    virtual void SetFile(const ZpString& text);
    // Install mode: bytes of all files; removal mode: operations.
    virtual void SetTotal(double minimum, double maximum, double value);
    // Install mode: bytes of the current file.
    virtual void SetFileProgress(double minimum, double maximum, double value);
};

struct ZpFileOperationOptions
{
    bool removal = false;
    bool flatten = false;
    ZpStringList sourceExtensions;
    ZpStringList destinationExtensions;
    // The list's folder: no path of the walk may leave it.
    ZpString root;
};

class ZpFileOperations
{
public:
    static constexpr int32_t kBufferSize = 1048576;

    ZpFileOperations();

    // Both passes over the document's "files" lists; library is null only in removal mode.
    void Process(ZpXmlItem& document, ZpLargeResourceLibrary* library, ZpFileOperationsProgress* progress,
                 bool removal);
    // The walk of the "file" and "dir" children of element below path.
    void ProcessTree(const ZpString& path, ZpXmlItem& element, bool rewritable, ZpFileOperationOptions& options);

    int64_t GetTotalBytes() const { return mTotalBytes; }
    int64_t GetBytesDone() const { return mBytesDone; }
    int32_t GetTotalOperations() const { return mTotalOperations; }
    int32_t GetOperationsDone() const { return mOperationsDone; }
    // Folders and files that removal could not remove.
    int32_t GetFailureCount() const { return mFailures; }
    // Removal mode: files kept because their content is no longer what was installed (the user's
    // now), and folders kept because they hold files the installation did not put there.
    int32_t GetKeptCount() const { return mKept; }

private:
    // One change of an installation, planned before anything is written.
    struct Step
    {
        enum Kind
        {
            kMakeDirectory,
            kWrite,
            kKeep,
            kDelete,
            kRemoveDirectory
        };
        Step(Kind k, const ZpString& p, const ZpString& r, ZpXmlItem* e = nullptr)
            : kind(k)
            , path(p)
            , root(r)
            , entry(e)
        {
        }
        Kind kind;
        ZpString path;
        // The folder of the list or copy being installed (where its staging folder goes).
        ZpString root;
        ZpXmlItem* entry = nullptr;
        ZpString staged;
        ZpString backup;
        bool moved = false;
    };
    void Install(const std::vector<ZpXmlItem*>& lists);
    void Stage();
    void Commit();
    void RollBack();
    void MakePath(const ZpString& path);
    ZpString StagingFolder(const ZpString& root);
    bool Installed(const ZpString& full, const ZpXmlItem& child) const;

    void ProcessDirectory(const ZpString& path, const ZpString& full, ZpXmlItem& child, const ZpString& name,
                          bool rewritable, ZpFileOperationOptions& options);
    void ProcessFile(const ZpString& full, ZpXmlItem& child, bool rewritable, const ZpFileOperationOptions& options);
    void CopyEntry(const ZpString& full, ZpXmlItem& child);
    void ReportFile(const char* pattern, const ZpString& full);
    void ReportRemoval();
    // Removes a folder or file that exists, counting a failure instead of throwing.
    void RemoveDirectory(const ZpString& path);

    ZpLargeResourceLibrary* mLibrary = nullptr;
    ZpFileOperationsProgress* mProgress = nullptr;
    ZpMemoryStream mBuffer;
    int64_t mTotalBytes = 0;
    int64_t mBytesDone = 0;
    int64_t mFileSize = 0;
    int64_t mFileDone = 0;
    int32_t mTotalOperations = 0;
    int32_t mOperationsDone = 0;
    int32_t mFailures = 0;
    int32_t mKept = 0;
    std::vector<Step> mSteps;
    // Folders this installation created, in creation order, and its staging folders.
    std::vector<ZpString> mCreated;
    std::vector<std::pair<ZpString, ZpString>> mStaging;
    int32_t mStagedCount = 0;
};

// The full path of name below path, refused ("Invalid file name ({0}) in the setup data.") when the
// name is not a safe relative name or the result leaves root.
ZpString ZpJoinSetupPath(const ZpString& root, const ZpString& path, const ZpString& name);
