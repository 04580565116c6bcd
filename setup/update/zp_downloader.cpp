/*
 * Finds a mirror for a setup package, downloads or resumes the file, then starts it or hands it to
 * the wizard. One function drives the whole sequence, while the mirror search and the transfer run
 * on a worker through ZpProgressTask. WindowObserver carries progress, cancel state and questions
 * from that worker to the progress window. The steps build on each other: the mirror supplies the
 * size when the definition has none, the size gives the space still needed, and a complete
 * transfer leads to the digest check, the user's consent and a second check on a private copy.
 */
#include "setup/update/zp_downloader.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_progress_task.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_mirror_download.h"
#include "setup/engine/zp_private_copy.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_system_helpers.h"
#include "setup/update/zp_role_window.h"

#include <memory>
#include <new>

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The engine's side of the progress window, from the worker thread that downloads: its text and
// bar, its Cancel (a flag the transfers look at), its questions (asked on the GUI thread).
class WindowObserver : public ZpDownloadObserver
{
public:
    WindowObserver(ZpProgressWindow* window, ZpProgressTask& task)
        : mWindow(window),
          mTask(task)
    {
    }
    // The phase is recognised by the text alone: a call counts as repair only when the text equals
    // the translated "Repairing...", and any other text counts as download. Changing that string
    // on one side only would make repairs show up as downloads, here and in the message after a
    // stop.
    void Progress(const ZpString& text, int64_t minimum, int64_t maximum, int64_t value) override
    {
        mRepairing = text == ZpTranslate(ZpString("Repairing..."));
        const ZpString line = mRepairing ? ZpFormat(Tr("Repairing {0} of {1}..."), ZpFormatSize(value),
                                                    ZpFormatSize(maximum))
                                         : ZpFormat(Tr("Downloading {0} of {1}..."), ZpFormatSize(value),
                                                    ZpFormatSize(maximum));
        mTask.Post(line, double(minimum), double(maximum), double(value));
    }
    bool Cancelled() override { return mTask.IsCancelled(); }
    const std::atomic<bool>* GetCancelFlag() override { return &mTask.GetCancelFlag(); }
    bool RestartCorrupt() override
    {
        // The lambda gets its own copy of the pointer, so it does not capture the observer.
        ZpProgressWindow* window = mWindow;
        return mTask.Ask([window] {
            return AskQuestion(ZpContent(Tr("The setup file is already downloaded, but it is probably corrupt. Do "
                                            "you want to restart the download?")),
                               window, true, ZpString());
        });
    }
    bool Repair() override
    {
        return mTask.Ask([] {
            return AskQuestion(ZpContent(Tr("The file has not been downloaded correctly, do you want to fix it be "
                                            "cross-checking with the server?")),
                               nullptr, true, ZpString());
        });
    }
    // Reflects the last Progress call, and false if there was none. It is read after the
    // transfer's Run has returned.
    bool WasRepairing() const { return mRepairing; }

private:
    ZpProgressWindow* mWindow;
    ZpProgressTask& mTask;
    bool mRepairing = false;
};

// A missing file counts as 0 bytes, so a first download and a continued one take the same path
// through the size arithmetic.
int64_t FileSize(const ZpString& path)
{
    if (!ZpPathExists(path))
        return 0;
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    return file.GetSize();
}

} // namespace

void ZpRunDownloader(const ZpXmlItem& information, const ZpString& folder, ZpSfx* program,
                     const std::function<void(const ZpString& payload)>& runWizard)
{
    try
    {
        ZpString target;
        {
            // The window lives only in this inner block. It is gone before the setup program is
            // copied and the final question is asked, which is why that question has no owner
            // window.
            ZpProgressWindowScope progress(ZpContent(Tr("Searching for a mirror server...")), nullptr, 0.0, 1.0, 0.0,
                                           true, 1);
            // The transfers run on a worker thread; the window stays live and its Cancel ends them
            // within a second.
            ZpProgressTask task(progress.Get());
            WindowObserver observer(progress.Get(), task);
            // The file's name is the definition's own, never the mirror's, and so is its size
            // when the definition gives one.
            const ZpString fileName = ZpDownloadFileName(information);
            const int64_t defined = ZpDownloadDefinedSize(information);
            ZpMirror mirror;
            try
            {
                // The worker writes mirror through a reference, and the code below reads it
                // straight away, so this relies on Run returning only after the lambda has ended.
                task.Run([&] { mirror = ZpFindMirror(information, &observer); });
            }
            catch (const ZpException&)
            {
                // A cancelled search can end in an exception too. The user asked for that, so it
                // leaves without a message, while a real failure is rethrown to the handler at the
                // end of the function.
                if (task.IsCancelled())
                    return;
                throw;
            }
            // Zero or more is a size given by the definition and wins over the mirror's. With
            // defined = -1 and mirror.size = 5000, size is 5000.
            const int64_t size = defined >= 0 ? defined : mirror.size;
            target = ZpJoinPath(folder, fileName);
            // Capped so that the remainder size - position cannot go below zero: a 120 byte file
            // against a size of 100 gives position 100 and remainder 0.
            const int64_t position = std::min(FileSize(target), size);
            const ZpString question = ZpFormat(
                Tr("<b>Setup will now download the program installer.</b><p><p>File size: <cred>{0}</cred> ({1}B)<p>"
                   "Already downloaded: <cred>{2}</cred> ({3}B)<p><p>Target file: {4}<p>Mirror: {5}<p><p><b>You can "
                   "stop the download any time, start it again and it will continue downloading. Do you want to "
                   "proceed?</b>"),
                ZpFormatSize(size), size, ZpFormatSize(position), position, target, mirror.host);
            if (!AskQuestion(ZpRoleStyled(question), progress.Get(), true, ZpString()))
                return;
            // Only the missing part has to fit: with size 700 and position 300, 400 free bytes are
            // enough. A drive of unknown type skips the test, since its free space is not relied
            // on.
            const ZpDriveInfo drive = ZpGetDriveInfo(ZpGetPathDrivePart(target));
            if (drive.type != ZpDriveInfo::kUnknown && drive.freeBytes < size - position)
                throw ZpException(ZpString(),
                                  Tr("Sorry the file cannot fit into the target drive. Please move this installer to "
                                     "a destination with more free space."),
                                  0);
            ZpDownloadOutcome outcome = ZpDownloadOutcome::kStopped;
            task.Run([&] { outcome = ZpDownloadFromMirror(information, mirror, target, observer); });
            switch (outcome)
            {
            case ZpDownloadOutcome::kStopped:
                // Both messages promise a continuation; the observer's last phase decides which
                // one fits.
                ShowInformationMessage(ZpContent(observer.WasRepairing()
                                                     ? Tr("Repair has been stopped. It will continue when you run "
                                                          "the setup next time.")
                                                     : Tr("The download has been stopped. It will continue when you "
                                                          "run the setup next time.")),
                                       progress.Get(), ZpString());
                return;
            case ZpDownloadOutcome::kUnrepaired:
                // Ends without a further message from here, and the file is not started.
                return;
            case ZpDownloadOutcome::kComplete:
                break;
            }
        }
        // The setup program beside the file, for a downloaded ".dat".
        const ZpString setup = ZpGetSiblingPath(target, ZpString("setup.exe"));
        if (program != nullptr && !ZpPathExists(setup))
        {
            // The copy is a convenience, so a failure is swallowed and the downloaded file is
            // still offered. Commit comes after CopyTo has returned, so a copy that throws is
            // never committed.
            try
            {
                std::unique_ptr<ZpStream> own(program->GetProgramStream());
                ZpSafeFileStream out(setup);
                own->CopyTo(out);
                out.Commit();
            }
            catch (const ZpException&)
            {
            }
        }
        // Only a file whose digest is the definition's own is ever started.
        const ZpDownloadLaunch launch = ZpDownloadedLaunch(information, target);
        if (!AskQuestion(ZpContent(Tr("The file has successfuly been downloaded. Do you want to run the installer now?")),
                         nullptr, true, ZpString()))
            return;
        // What runs is what is checked: a private copy, checked again after the question, right
        // before it starts (the file beside the program may have been replaced meanwhile).
        const ZpDownloadLaunch checked = ZpDownloadedLaunch(information, ZpPrivateCopy(launch.path));
        // A program is executed directly; anything else goes to the wizard callback. With an empty
        // callback nothing is started, and no message says so.
        if (checked.program)
            ZpExecute(checked.path, nullptr, ZpString(), false);
        else if (runWizard)
            runWizard(checked.path);
    }
    catch (const ZpException& error)
    {
        // Unwinding has already destroyed the progress scope when an error inside its block
        // arrives here, so the message box must not use that window as its owner.
        ShowErrorMessage(ZpContent(error.GetMessage()), nullptr, ZpString());
    }
    catch (const std::bad_alloc&)
    {
        ShowErrorMessage(ZpContent(Tr("There is not enough memory to download the file.")), nullptr, ZpString());
    }
}
