/*
 * Starts programs with posix_spawn and opens documents and addresses by running xdg-open through
 * the same helper. Arguments travel as separate argv entries, so no command line is built or split
 * and no quoting is needed. A caller either blocks for the exit code or leaves the child to a
 * detached thread. Clipboard formats are numbered in a table that lives as long as the process.
 */
#include "core/zp_shell.h"

#include "core/zp_lock.h"
#include "core/zp_shell_internal.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
           bool searchPath, bool wait, int32_t& exitCode)
{
    std::vector<char*> argv;
    // The argv entries borrow the strings' buffers, so program and arguments must stay unchanged
    // until the spawn call returns.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The directory change is carried out in the child, so the caller's own current directory
    // stays as it is.
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    if (!wait)
    {
        // Nobody waits for the program; a small thread reaps it when it ends.
        std::thread([pid] {
            // The pid is captured by value because the thread outlives this call. Without a
            // waitpid the ended child would remain as a zombie.
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
        exitCode = 0;
        return true;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        // A signal may interrupt the wait while the child still runs, so EINTR only repeats it.
        if (errno != EINTR)
            return false;
    }
    // A child that returns 3 gives 3; one ended by a signal has no exit status and gives -1.
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    else
        exitCode = -1;
    // A program that could not be executed after the fork reports 127.
    return true;
}

struct ClipboardFormats
{
    ZpLock lock;
    std::vector<ZpString> names;
};

} // namespace

bool ZpSystemIsProgram(const ZpString& path)
{
    const std::string native = path.ToUTF8String();
    struct stat st{};
    // Directories usually carry the execute bit too, so the regular-file test is needed besides
    // access.
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

bool ZpSystemStartProgram(const ZpString& program, const std::vector<ZpString>& arguments,
                          const ZpString& workingDirectory, bool wait, int32_t& exitCode)
{
    std::vector<std::string> args;
    for (const ZpString& a : arguments)
        args.push_back(a.ToUTF8String());
    return spawn(program.ToUTF8String(), args, workingDirectory.ToUTF8String(), false, wait, exitCode);
}

bool ZpSystemShellOpen(const ZpString& target, const ZpString& workingDirectory, bool wait, int32_t& exitCode)
{
    // Here the name is looked up in PATH, and a waited exit code is that of xdg-open, not of the
    // application it launches.
    return spawn("xdg-open", {target.ToUTF8String()}, workingDirectory.ToUTF8String(), true, wait, exitCode);
}

uint32_t ZpSystemRegisterClipboardFormat(const ZpString& name)
{
    if (name.IsEmpty())
        return 0;
    static ClipboardFormats formats;
    ZpLockGuard guard(&formats.lock);
    // Names are compared without case and never removed, so an index stays valid as a number: the
    // first name gets 0xC000, the second 0xC001.
    for (size_t i = 0; i < formats.names.size(); ++i)
    {
        if (formats.names[i].CompareNoCase(name) == 0)
            return static_cast<uint32_t>(0xC000 + i);
    }
    formats.names.push_back(name);
    return static_cast<uint32_t>(0xC000 + formats.names.size() - 1);
}

bool ZpSystemRecycle(const ZpString& /*path*/)
{
    // No recycle bin that every desktop shares: the caller deletes.
    return false;
}
