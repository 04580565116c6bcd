/*
 * Installs or removes the files and folders that an XML document lists. For an installation
 * ProcessTree, with ProcessDirectory and ProcessFile, turns the enabled lists and copies into an
 * ordered vector of steps; Stage writes the new files into staging folders, Commit renames them
 * into place, and RollBack undoes the work when either throws. A removal walks the same tree but
 * acts on the disk at once, without steps or a way back. The counters, steps, created folders and
 * staging folders are members shared by these passes and reset when Process starts.
 */
#include "setup/engine/zp_file_operations.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_setup_text.h"
#include "io/zp_md5_stream.h"

#include <memory>
#include <vector>

void ZpFileOperationsProgress::SetAction(const ZpString&)
{
}

void ZpFileOperationsProgress::SetFile(const ZpString&)
{
}

void ZpFileOperationsProgress::SetTotal(double, double, double)
{
}

void ZpFileOperationsProgress::SetFileProgress(double, double, double)
{
}

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

bool OpIs(const ZpString& op, const char* value)
{
    return op.CompareNoCase(ZpString(value)) == 0;
}

ZpString Required(const ZpXmlItem& item, const char* name)
{
    return item.GetRequiredAttribute(ZpString(name));
}

// Normalised, lower-case and with "/" only, for prefix comparisons of paths (the targets are
// Windows folders).
ZpString Folded(const ZpString& path)
{
    ZpString folded = ZpNormalizePath(path).ToLower();
    folded.ReplaceChar(u'\\', ZpString("/"));
    return folded;
}

// The options of a list, or of one of its copies (which also rename extensions): its folder and
// whether its tree is flattened.
ZpFileOperationOptions ListOptions(const ZpXmlItem& item, bool removal, bool copy)
{
    ZpFileOperationOptions options;
    options.removal = removal;
    options.flatten = ZpSetupFlag(item, "ignoresubdirs", false);
    options.root = Required(item, "currentpath");
    // Only a copy reads extension pairs; for a list the loop never runs, so its files keep their
    // names. The two arrays grow together, so index k in one belongs to index k in the other.
    for (int32_t k = 0; copy && k < item.GetSubItemCount(); ++k)
    {
        const ZpXmlItem& extension = *item.GetSubItem(k);
        if (!Named(extension, "extension"))
            continue;
        options.sourceExtensions.Add(Required(extension, "src"));
        options.destinationExtensions.Add(Required(extension, "dst"));
    }
    return options;
}

} // namespace

ZpString ZpJoinSetupPath(const ZpString& root, const ZpString& path, const ZpString& name)
{
    if (!ZpIsSafeRelativeName(name))
        ZpThrowFormat(kZpErrorGeneral, "Invalid file name ({0}) in the setup data.", name);
    const ZpString full = ZpJoinPath(path, name);
    const ZpString base = Folded(root);
    const ZpString folded = Folded(full);
    // The prefix alone is not enough: with base c:/foo, the path c:/foobar/x also starts with it,
    // but its character 6 is b and not a slash, so it is refused, while c:/foo/x passes. A base
    // such as c:/ already ends in the slash, so its own last character is tested. The root itself
    // is refused, since the path must be longer.
    const bool inside = folded.GetLength() > base.GetLength() && folded.Mid(0, base.GetLength()) == base &&
                        (base.GetLength() == 0 || base.GetChar(base.GetLength() - 1) == u'/' ||
                         folded.GetChar(base.GetLength()) == u'/');
    if (!inside)
        ZpThrowFormat(kZpErrorGeneral, "Invalid file name ({0}) in the setup data.", name);
    return full;
}

ZpFileOperations::ZpFileOperations()
{
    mBuffer.SetCapacity(kBufferSize);
    mBuffer.WriteZeros(kBufferSize);
}

// Counts the work first, then installs or removes. The progress pointer may be null, and the
// library is used only by CopyEntry, so a removal never touches it.
void ZpFileOperations::Process(ZpXmlItem& document, ZpLargeResourceLibrary* library,
                               ZpFileOperationsProgress* progress, bool removal)
{
    mLibrary = library;
    mProgress = progress;
    mTotalBytes = mBytesDone = mFileSize = mFileDone = 0;
    mTotalOperations = mOperationsDone = mFailures = mKept = 0;
    mSteps.clear();
    mCreated.clear();
    mStaging.clear();
    mStagedCount = 0;
    if (mProgress != nullptr)
        mProgress->SetAction(ZpTranslate(ZpString("Checking installation...")));

    std::vector<ZpXmlItem*> lists;
    for (int32_t i = 0; i < document.GetSubItemCount(); ++i)
        if (Named(*document.GetSubItem(i), "files"))
            lists.push_back(document.GetSubItem(i));

    for (ZpXmlItem* files : lists)
    {
        std::vector<ZpXmlItem*> entries;
        files->FindAllSubItems(ZpString("file"), entries);
        int32_t count = 0;
        int64_t bytes = 0;
        for (ZpXmlItem* entry : entries)
        {
            const ZpString op = entry->GetAttribute(ZpString("op"), ZpString());
            if (!OpIs(op, "leave"))
                ++count;
            if (OpIs(op, "create") || OpIs(op, "update"))
                bytes += std::max<int64_t>(0, ZpSetupInteger(*entry, "filesize", 0));
        }
        if (ZpSetupFlag(*files, "enabled", false))
        {
            if (!removal)
                Required(*files, "currentpath");
            mTotalOperations += count;
            mTotalBytes += bytes;
        }
        for (int32_t i = 0; i < files->GetSubItemCount(); ++i)
        {
            ZpXmlItem& copy = *files->GetSubItem(i);
            if (!Named(copy, "copy") || !ZpSetupFlag(copy, "enabled", false))
                continue;
            if (!removal)
                Required(copy, "currentpath");
            // Each such copy repeats the whole list, so it adds the same numbers again: 9 counted
            // files in an enabled list with two copies make 27 operations. A missing windows
            // attribute counts as yes, a missing enabled as no.
            if (ZpSetupFlag(copy, "windows", true))
            {
                mTotalOperations += count;
                mTotalBytes += bytes;
            }
        }
    }

    if (mProgress != nullptr)
        mProgress->SetAction(ZpTranslate(ZpString("Copying files...")));
    if (!removal)
    {
        Install(lists);
        return;
    }
    // Only a removal gets here. A file or folder that cannot be deleted is counted in mFailures
    // and the walk goes on.
    for (ZpXmlItem* files : lists)
    {
        if (removal && !ZpSetupFlag(*files, "uninstall", true))
            continue;
        if (ZpSetupFlag(*files, "enabled", false))
        {
            ZpFileOperationOptions options = ListOptions(*files, removal, false);
            ProcessTree(options.root, *files, true, options);
            if (removal && ZpSetupFlag(*files, "createpath", true))
                RemoveDirectory(options.root);
        }
        for (int32_t i = 0; i < files->GetSubItemCount(); ++i)
        {
            ZpXmlItem& copy = *files->GetSubItem(i);
            if (!Named(copy, "copy") || !ZpSetupFlag(copy, "enabled", false) || !ZpSetupFlag(copy, "windows", true))
                continue;
            ZpFileOperationOptions options = ListOptions(copy, removal, true);
            // The copy supplies the folder and the options, while the entries still come from the
            // list around it.
            ProcessTree(options.root, *files, true, options);
            if (removal && ZpSetupFlag(copy, "createpath", true))
                RemoveDirectory(options.root);
        }
    }
}

// Planning runs outside the try block: ProcessTree only adds steps here, so an exception leaves
// the disk unchanged and needs no RollBack. The steps point to entries of the document, which must
// stay in place until this returns.
void ZpFileOperations::Install(const std::vector<ZpXmlItem*>& lists)
{
    // The plan: every name and path is checked here, before the first change.
    for (ZpXmlItem* files : lists)
    {
        if (ZpSetupFlag(*files, "enabled", false))
        {
            ZpFileOperationOptions options = ListOptions(*files, false, false);
            if (ZpSetupFlag(*files, "createpath", true))
                mSteps.push_back(Step{Step::kMakeDirectory, options.root, options.root});
            ProcessTree(options.root, *files, true, options);
        }
        for (int32_t i = 0; i < files->GetSubItemCount(); ++i)
        {
            ZpXmlItem& copy = *files->GetSubItem(i);
            if (!Named(copy, "copy") || !ZpSetupFlag(copy, "enabled", false) || !ZpSetupFlag(copy, "windows", true))
                continue;
            ZpFileOperationOptions options = ListOptions(copy, false, true);
            if (ZpSetupFlag(copy, "createpath", true))
                mSteps.push_back(Step{Step::kMakeDirectory, options.root, options.root});
            ProcessTree(options.root, *files, true, options);
        }
    }
    try
    {
        Stage();
        Commit();
    }
    catch (...)
    {
        RollBack();
        throw;
    }
    // Done: what was replaced or deleted goes now, then the folders the document deletes.
    for (const Step& step : mSteps)
        if (!step.backup.IsEmpty() && ZpPathExists(step.backup))
        {
            try
            {
                ZpDeleteFile(step.backup);
            }
            catch (const ZpException&)
            {
                ++mFailures;
            }
        }
    for (const auto& staging : mStaging)
        RemoveDirectory(staging.second);
    // Stage and Commit pass over this kind of step, so RollBack never has to recreate a deleted
    // folder.
    for (const Step& step : mSteps)
        if (step.kind == Step::kRemoveDirectory)
        {
            ReportFile("deleting directory {0} ({1} of {2})", step.path);
            if (ZpPathExists(step.path))
                RemoveDirectory(step.path);
        }
}

// Writes every new file in full under a staging folder before an existing file is touched, so a
// source that fails halfway costs only staged copies. Deletions are merely reported and counted
// here; Commit carries them out.
void ZpFileOperations::Stage()
{
    for (Step& step : mSteps)
    {
        mFileSize = mFileDone = 0;
        switch (step.kind)
        {
        case Step::kMakeDirectory:
            if (step.path != step.root)
                ReportFile("creating directory {0} ({1} of {2})", step.path);
            break;
        case Step::kWrite:
            ReportFile("creating file {0} ({1} of {2})", step.path);
            // One counter serves all roots, and Commit draws on it for deleted files too, so no
            // two names in a staging folder coincide.
            step.staged = ZpJoinPath(StagingFolder(step.root), ZpString::FromInteger(mStagedCount++));
            CopyEntry(step.staged, *step.entry);
            break;
        case Step::kKeep:
            if (!OpIs(Required(*step.entry, "op"), "delete"))
                ReportFile("creating file {0} ({1} of {2})", step.path);
            else
                ReportFile("deleting file {0} ({1} of {2})", step.path);
            // An existing file of a list or folder that is not rewritable (the user's presets) stays.
            ++mOperationsDone;
            break;
        case Step::kDelete:
            ReportFile("deleting file {0} ({1} of {2})", step.path);
            ++mOperationsDone;
            break;
        case Step::kRemoveDirectory:
            break;
        }
    }
}

// Puts the staged files in place by renaming them within their root, so their contents need not be
// written again, and records in each step what RollBack needs.
void ZpFileOperations::Commit()
{
    for (Step& step : mSteps)
    {
        switch (step.kind)
        {
        case Step::kMakeDirectory:
            MakePath(step.path);
            break;
        case Step::kWrite:
            MakePath(ZpExtractDirectory(step.path));
            if (ZpPathExists(step.path))
            {
                // Recorded before the rename: if that fails, RollBack finds nothing under this
                // name and leaves the target alone. Staged file 3 has its predecessor in 3.old.
                step.backup = step.staged + ZpString(".old");
                ZpRenameFile(step.path, step.backup);
            }
            ZpRenameFile(step.staged, step.path);
            // Set only once the new file is in place; otherwise RollBack could delete a path that
            // still holds the old file.
            step.moved = true;
            break;
        case Step::kDelete:
            if (ZpPathExists(step.path) && !ZpDirectoryExists(step.path))
            {
                step.backup = ZpJoinPath(StagingFolder(step.root), ZpString::FromInteger(mStagedCount++));
                ZpRenameFile(step.path, step.backup);
                step.moved = true;
            }
            break;
        case Step::kKeep:
        case Step::kRemoveDirectory:
            break;
        }
    }
}

// Undoes the steps last to first, so if two steps touched one path, its earliest state comes back
// last. Steps that Commit did not reach have neither flag nor backup and are passed over. The
// catch inside the loop lets the other steps go on after a failure.
void ZpFileOperations::RollBack()
{
    for (auto step = mSteps.rbegin(); step != mSteps.rend(); ++step)
    {
        try
        {
            if (step->kind == Step::kWrite && step->moved)
                ZpDeleteFile(step->path);
            if (!step->backup.IsEmpty() && ZpPathExists(step->backup))
                ZpRenameFile(step->backup, step->path);
        }
        catch (const ZpException&)
        {
            ++mFailures;
        }
    }
    for (const auto& staging : mStaging)
    {
        try
        {
            ZpDeletePath(staging.second, false);
        }
        catch (const ZpException&)
        {
            ++mFailures;
        }
    }
    // MakePath records parents before children, so the reverse order removes the deepest folder
    // first. The staging folders must go before this, or their roots would not be empty.
    for (auto folder = mCreated.rbegin(); folder != mCreated.rend(); ++folder)
        RemoveDirectory(*folder);
}

// Creates missing parents first and records only the folders it makes, so RollBack leaves older
// ones alone. For a/b/c with a present, it records a/b and then a/b/c.
void ZpFileOperations::MakePath(const ZpString& path)
{
    if (path.IsEmpty() || ZpDirectoryExists(path))
        return;
    MakePath(ZpExtractDirectory(path));
    ZpCreateDirectory(path);
    mCreated.push_back(path);
}

// Makes one folder for a root on first use and returns the same one afterwards. A name already
// taken is passed over, .zpsetup-staging and then .zpsetup-staging1, so new files do not mix with
// what is there.
ZpString ZpFileOperations::StagingFolder(const ZpString& root)
{
    for (const auto& staging : mStaging)
        if (staging.first == root)
            return staging.second;
    MakePath(root);
    ZpString folder;
    for (int32_t n = 0;; ++n)
    {
        folder = ZpJoinPath(root, ZpString(".zpsetup-staging") + (n > 0 ? ZpString::FromInteger(n) : ZpString()));
        if (!ZpPathExists(folder))
            break;
    }
    ZpCreateDirectory(folder);
    mStaging.emplace_back(root, folder);
    return folder;
}

// Compares the digest of the file on disk with the one CopyEntry stored. A file that cannot be
// read counts as not installed, so ProcessFile keeps it.
bool ZpFileOperations::Installed(const ZpString& full, const ZpXmlItem& child) const
{
    const ZpString expected = child.GetAttribute(ZpString("md5"), ZpString());
    // A log written before digests were recorded: its files are taken as installed.
    if (expected.IsEmpty())
        return true;
    if (ZpDirectoryExists(full))
        return false;
    try
    {
        ZpStdFileStream file(full, ZpStdFileStream::kRead);
        ZpMD5Stream digest;
        std::vector<uint8_t> block(65536);
        for (;;)
        {
            const int32_t n = file.Read(block.data(), int32_t(block.size()));
            if (n <= 0)
                break;
            digest.Write(block.data(), n);
        }
        digest.Finish();
        return digest.GetDigestHex().CompareNoCase(expected) == 0;
    }
    catch (const ZpException&)
    {
        return false;
    }
}

void ZpFileOperations::ProcessTree(const ZpString& path, ZpXmlItem& element, bool rewritable,
                                   ZpFileOperationOptions& options)
{
    // Once one level says no, no level below can turn it on again. The flag is read from the
    // containing element, not from a file entry itself.
    const bool effective = rewritable && ZpSetupFlag(element, "rewritable", true);
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        ZpXmlItem& child = *element.GetSubItem(i);
        const bool isDirectory = Named(child, "dir");
        if (!isDirectory && !Named(child, "file"))
            continue;
        ZpString name = Required(child, "name");
        if (name.IsEmpty())
            name = ZpGetFileName(Required(element, "path"));
        // The extension is read once and the first matching pair wins, so with the pairs a to b
        // and b to c, x.a becomes x.b and not x.c. Folder names go through this too.
        if (options.sourceExtensions.GetCount() > 0)
        {
            const ZpString extension = ZpGetFileExtension(name);
            for (int32_t k = 0; k < options.sourceExtensions.GetCount(); ++k)
                if (options.sourceExtensions[k].CompareNoCase(extension) == 0)
                {
                    name = ZpSetFileExtension(name, options.destinationExtensions[k]);
                    break;
                }
        }
        const ZpString full = ZpJoinSetupPath(options.root, path, name);
        mFileSize = mFileDone = 0;
        if (isDirectory)
            ProcessDirectory(path, full, child, name, effective, options);
        else
            ProcessFile(full, child, effective, options);
    }
}

void ZpFileOperations::ProcessDirectory(const ZpString& path, const ZpString& full, ZpXmlItem& child,
                                        const ZpString& name, bool rewritable, ZpFileOperationOptions& options)
{
    // When flattening, a folder without a dot in its name disappears and its contents land in
    // path, while a dotted one keeps its inner tree: Sub/x.bin becomes x.bin, but
    // pack.data/Sub/x.bin stays as it is. The flag is restored afterwards for the siblings, which
    // share the options.
    const bool dotted = name.Find(u'.') >= 0;
    if (options.flatten && !dotted)
    {
        ProcessTree(path, child, rewritable, options);
        return;
    }
    const ZpString op = Required(child, "op");
    const bool savedFlatten = options.flatten;
    options.flatten = false;
    if (!options.removal)
    {
        // The step that makes the folder must precede those of its contents, and the one that
        // removes it must follow them, since steps run in this order.
        if (OpIs(op, "create"))
            mSteps.push_back(Step{Step::kMakeDirectory, full, options.root});
        ProcessTree(full, child, rewritable, options);
        options.flatten = savedFlatten;
        if (OpIs(op, "delete"))
            mSteps.push_back(Step{Step::kRemoveDirectory, full, options.root});
        return;
    }
    ProcessTree(full, child, rewritable, options);
    options.flatten = savedFlatten;
    // Removed only when empty: a folder that still holds files the installation did not put there
    // (or kept) stays.
    ReportRemoval();
    if (ZpPathExists(full))
        RemoveDirectory(full);
}

void ZpFileOperations::ProcessFile(const ZpString& full, ZpXmlItem& child, bool rewritable,
                                   const ZpFileOperationOptions& options)
{
    const ZpString op = Required(child, "op");
    if (!options.removal)
    {
        if (OpIs(op, "delete"))
            mSteps.push_back(Step{rewritable ? Step::kDelete : Step::kKeep, full, options.root, &child});
        else if (OpIs(op, "create") || OpIs(op, "update"))
        {
            // The size is checked with the name, before anything is written.
            const int64_t size = Required(child, "filesize").ToInteger(10);
            if (size < 0)
                ZpThrowFormat(kZpErrorGeneral, "Invalid file size ({0}) in the setup data.", full);
            if (ZpDirectoryExists(full))
                ZpThrowFormat(kZpErrorGeneral,
                              "File \"{0}\" could not be created. Make sure there is no write-protected file already "
                              "existing.",
                              full);
            // A file that is not rewritable is still written when it is absent; only an existing
            // one is kept. This is decided while planning, before any step runs.
            mSteps.push_back(Step{!rewritable && ZpPathExists(full) ? Step::kKeep : Step::kWrite, full, options.root,
                                  &child});
        }
        return;
    }
    ReportRemoval();
    ++mOperationsDone;
    if (!rewritable || !ZpPathExists(full))
        return;
    if (!Installed(full, child))
    {
        // Replaced or written by the user since: theirs now.
        ++mKept;
        return;
    }
    try
    {
        ZpDeleteFile(full);
    }
    catch (const ZpException&)
    {
        ++mFailures;
    }
}

void ZpFileOperations::CopyEntry(const ZpString& full, ZpXmlItem& child)
{
    if (mLibrary == nullptr)
        ZpThrow("Invalid large resource library format.");
    std::unique_ptr<ZpStream> source(mLibrary->OpenEntry(child, false));
    mFileSize = source->GetSize();
    mFileDone = 0;
    ZpStdFileStream target(full, ZpStdFileStream::kWrite | ZpStdFileStream::kCreate);
    ZpMD5Stream digest;
    uint8_t* buffer = const_cast<uint8_t*>(mBuffer.GetData());
    for (;;)
    {
        if (mProgress != nullptr)
        {
            mProgress->SetTotal(0, double(mTotalBytes), double(mBytesDone));
            mProgress->SetFileProgress(0, double(mFileSize), double(mFileDone));
        }
        const int32_t n = source->Read(buffer, kBufferSize);
        if (n <= 0)
            break;
        target.Write(buffer, n);
        digest.Write(buffer, n);
        mBytesDone += n;
        mFileDone += n;
    }
    // A source that ends short of its announced size throws here, and RollBack then deletes the
    // staged part with its folder.
    if (mFileDone != mFileSize)
        ZpThrow("Source compressed stream has invalid content.", kZpErrorStreamContent);
    target.Flush();
    target.Close();
    digest.Finish();
    // Stored in the document itself, so a removal run with that document can recognise the file in
    // Installed.
    child.SetAttribute(ZpString("md5"), digest.GetDigestHex());
    ++mOperationsDone;
}

void ZpFileOperations::ReportFile(const char* pattern, const ZpString& full)
{
    if (mProgress != nullptr)
        mProgress->SetFile(ZpFormat(ZpTranslate(ZpString(pattern)), full, mOperationsDone, mTotalOperations));
}

// A removal copies no data, so SetTotal gets numbers of operations here, where CopyEntry gives it
// bytes.
void ZpFileOperations::ReportRemoval()
{
    if (mProgress != nullptr)
        mProgress->SetTotal(0, double(mTotalOperations), double(mOperationsDone));
}

// Keeps a ZpException from leaving: a failure only raises mFailures, so the loops in Install,
// RollBack and Process carry on with the next folder.
void ZpFileOperations::RemoveDirectory(const ZpString& path)
{
    try
    {
        if (ZpPathExists(path))
            ZpRemoveDirectory(path);
    }
    catch (const ZpException&)
    {
        ++mFailures;
    }
}
