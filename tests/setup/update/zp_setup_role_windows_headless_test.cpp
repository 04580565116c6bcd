// The uninstaller, the update manager and the downloader on the headless window system, driven by
// clicks as a user would: over an installation in the test's folder, the scripted update server
// (tests/data/setup/update_test_server.py) with a signed index of the archive fixtures' packages,
// and its mirrors.
#include "setup/update/zp_downloader.h"
#include "setup/update/zp_uninstall_window.h"
#include "setup/update/zp_update_installer_window.h"
#include "setup/zp_setup_application.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_http_stream.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_shortcuts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

namespace
{

// Turns a ZpString into UTF-8, so that expectations compare and print plain std::string values.
std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

ZpString Z(const std::string& s)
{
    return ZpString::FromUTF8(s);
}

// Folder of the archive fixtures, taken from ZP_SETUP_ARCHIVES or else the current directory.
// RoleWindows::SetUp also creates each test's own folder below it, so it has to be writable.
std::string Archives()
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : ".";
}

// Reads the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string, so comparing with a non-empty text also checks that the file exists.
std::string ReadText(const ZpString& path)
{
    std::ifstream in(path.ToUTF8String(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first and replaces the content of an existing file.
// AFileReplacedDuringTheQuestionIsNotStarted relies on the replacing.
void WriteText(const ZpString& path, const std::string& text)
{
    ZpCreatePath(ZpExtractDirectory(path));
    std::ofstream(path.ToUTF8String(), std::ios::binary) << text;
}

// Opening the key is the test itself: a ZpException from it counts as "no such entry", whatever
// its reason.
bool RegistryEntryExists(const char* name)
{
    try
    {
        ZpRegistryKey key;
        key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\") + ZpString(name));
        return true;
    }
    catch (const ZpException&)
    {
        return false;
    }
}

// Searches depth first, beginning with the control itself, so the first match wins where a name
// occurs twice. Starting from a container narrows the search to what lies inside it.
ZpControl* FindNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

template <class T>
T* Find(ZpControl* root, const char* name)
{
    // Null means either that no control has this name or that it has one of another type; ClickOn
    // reports such a null as a test failure.
    return dynamic_cast<T*>(FindNamed(root, ZpString(name)));
}

// The scripted server, started by the first test that needs it and stopped with the suite's
// environment.
class Server : public testing::Environment
{
public:
    // Starts the server on the first call. The result is 0 when it could not be started, and the
    // tests that need it then skip themselves.
    static int Port()
    {
        if (!sStarted)
            Start();
        return sPort;
    }
    // Sends a GET to the local server and collects the reply until Read returns no more bytes.
    // Many calls serve only their effect on the server, such as setting a delay or emptying a log,
    // and drop the reply. Connection trouble arrives as a ZpException.
    static std::string Get(const char* path)
    {
        ZpHTTPStream http;
        http.SetTimeout(10000);
        http.PrepareGet("127.0.0.1", path, nullptr, uint16_t(Port()));
        http.SendRequest(0);
        std::string out;
        char buffer[512];
        int32_t n;
        while ((n = http.Read(buffer, int32_t(sizeof(buffer)))) > 0)
            out.append(buffer, size_t(n));
        return out;
    }
    void TearDown() override
    {
        if (sServer == nullptr)
            return;
        // Without a port there is nobody to send the request to, but the pipe still has to be
        // closed below.
        if (sPort != 0)
        {
            try
            {
                // The script must be told to quit before pclose, because pclose waits for the
                // child process to end. A failing request is swallowed so that the pipe is closed
                // in either case.
                Get("/quit");
            }
            catch (const ZpException&)
            {
            }
        }
        pclose(sServer);
        sServer = nullptr;
    }

private:
    static void Start()
    {
        // Set before the attempt, so a failed start is not tried again by every later call of
        // Port().
        sStarted = true;
        const char* data = std::getenv("ZP_TEST_DATA");
        const std::string script = std::string(data != nullptr ? data : "tests/data") + "/setup/update_test_server.py";
        // The pipe stays open for the whole run, since pclose needs it in TearDown.
        sServer = popen(("python3 '" + script + "'").c_str(), "r");
        // The script's first output is its port number, and fscanf blocks until that arrives. If
        // no number comes, sPort is 0 while sServer may still be set; TearDown then closes the
        // pipe without sending /quit.
        if (sServer == nullptr || fscanf(sServer, "%d", &sPort) != 1)
            sPort = 0;
    }
    static inline bool sStarted = false;
    static inline FILE* sServer = nullptr;
    static inline int sPort = 0;
};
// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it, so nothing here may.
testing::Environment* const gServerEnvironment = testing::AddGlobalTestEnvironment(new Server);

// The headless window system with the default pack, the system folders inside the test's folder,
// and a script that runs whenever a modal loop waits.
class RoleWindows : public testing::Test
{
protected:
    // Derived fixtures call this before anything else: their paths are built from mRoot and from
    // the system folders redirected here.
    void SetUp() override
    {
        mRoot = ZpNormalizePath(Z(Archives() + "/roles-" + testing::UnitTest::GetInstance()->current_test_info()->name()));
        // What an earlier run left is removed here, at the start. TearDown does not delete the
        // folder, so a test's files remain on disk after it has run.
        if (ZpPathExists(mRoot))
            ZpDeletePath(mRoot, false);
        // Index 0 becomes "system0", index 14 "system14". TearDown resets the same 15 indices, so
        // both loops must keep the same range.
        for (int32_t index = 0; index < 15; ++index)
        {
            const ZpString folder = ZpJoinPath(mRoot, Z("system" + std::to_string(index)));
            ZpCreatePath(folder);
            ZpSetSystemPathOverride(index, folder);
        }
        ZpRegisterStandardControls();
        ZpRegisterSTMLContent();
        // Handed to ZpWindows two lines below. The fixture deletes only windows and must not use
        // ws after that.
        ws = new ZpWindowSystemHeadless;
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(5000);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object goes, so nothing can reach a deleted
        // ZpWindows through it.
        ZpSetWindows(nullptr);
        delete windows;
        for (int32_t index = 0; index < 15; ++index)
            ZpSetSystemPathOverride(index, ZpString());
    }
    // Each step runs when a modal loop waits; one returning false runs again later (a wait).
    void Script(std::vector<std::function<bool()>> steps)
    {
        // Replaces whatever an earlier script left, so a test may call Script again for its next
        // window. The steps hold references to the test's locals, which therefore have to outlive
        // the modal loop that runs them.
        mSteps.assign(steps.begin(), steps.end());
        ws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            // At most one step runs per call. It is removed only after it returned true, so a
            // waiting step is simply called again at the next idle moment.
            if (mSteps.front()())
            {
                mSteps.pop_front();
                // The count starts afresh for the next step: the limit applies to each step and
                // not to the whole script.
                mWaits = 0;
            }
            else if (++mWaits > 3000)
            {
                // Reached at the 3001st false in a row, which with the 2 ms sleeps is at least 6
                // seconds. The number reported includes the waiting step, so 1 means the last one.
                // Ending the active modal loop lets ShowModal return, so the test fails instead of
                // hanging.
                ADD_FAILURE() << "a step waited in vain (step " << mSteps.size() << " from the end)";
                mSteps.clear();
                if (ZpControl* active = ws->GetActiveWindow())
                    active->EndModal(-5);
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The window system's own clock moves by a fixed amount per call, independently of the
            // real sleep above. Timers inside the windows thus advance even when a step succeeds
            // at once.
            ws->AdvanceClock(10);
            return true;
        });
    }
    // Presses and releases the left button at the control's centre, in the coordinates of its root
    // window: an origin of 100 and a width of 81 give 140. The assertion leaves only this helper,
    // so the calling step goes on after a null control, with the failure recorded.
    void ClickOn(ZpControl* control)
    {
        ASSERT_NE(control, nullptr);
        ZpControl* root = control->GetRoot();
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        ws->InjectMouse(root, ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(root, ZpSystemEvent::kLeftUp, x, y);
    }
    // A step that waits for a message box, keeps its text and presses its button (0: OK or Yes).
    std::function<bool()> Box(std::string& text, int32_t button = 0)
    {
        // The text is captured by reference and filled in when the step runs, so the string must
        // live until the script has ended. The button index is copied.
        return [this, &text, button] {
            auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
            // Null both when no window is active and when the active one is no message box; either
            // way the step waits.
            if (box == nullptr)
                return false;
            const ZpContent content = box->GetInfo()->GetContent();
            // Styled content is reported by a fixed marker instead of its text. The downloader's
            // first question is of this kind, hence the "(styled)" expected there.
            text = content->GetSTML() != nullptr ? std::string("(styled)") : U(content->mText);
            ClickOn(box->GetButton(button));
            return true;
        };
    }
    // Renders the window off screen and compares it with the stored picture of that name in the
    // "setup" group. It has to be called while the window is in the state to be pictured, so
    // before the click that changes it.
    void ExpectGolden(ZpControl* window, const char* name)
    {
        ZpBitmap bitmap;
        ws->CopyWindowBitmap(window, bitmap);
        ZpExpectGoldenIn(bitmap, "setup", name);
    }

    ZpString mRoot;
    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    // The front is the step that runs next. A test checks that the deque is empty after the modal
    // call to be sure that every expected window really appeared.
    std::deque<std::function<bool()>> mSteps;
    // How many times in a row the front step has returned false.
    int32_t mWaits = 0;
};

// What an installation leaves with the installer's rights: the uninstall entry and the installed
// program carrying the installation's definition (with the log's update settings), then the log.
void RecordInstallation(ZpXmlItem& log, const ZpString& main, bool administrator)
{
    ZpWriteUninstallEntry(log, ZpInstalledProgramPath(main), "Zephane", "https://example.invalid/");
    // The definition is made from the same log that is saved at the end, so the two agree. Tests
    // that need a damaged installation edit only the saved log afterwards, and the definition
    // inside the program keeps the original values. After a wanted change to the log this function
    // has to run again.
    ZpXmlItem definition;
    ZpMakeInstalledDefinition(log, main, definition);
    ZpMemoryStream program;
    // 11 is the length of "the program" without its terminating zero.
    program.Write("the program", 11);
    ZpCreatePath(main);
    ZpWriteInstalledProgram(program, definition, ZpJoinPath(main, "setup.exe"));
    ZpWriteInstallationLog(log, main, administrator);
}

// An installed bundle: main folder with setup.state, files in two lists, a shortcut folder in the
// programs menu holding a web link and the user's own file, and the registry entry.
class Uninstaller : public RoleWindows
{
protected:
    void SetUp() override
    {
        RoleWindows::SetUp();
        // Inside the folder that stands in for system folder 0, so the installation lies below
        // mRoot like everything else the test writes.
        mMain = ZpJoinPath(mRoot, "system0/Bundle");
        mLog.SetName("install");
        mLog.SetAttribute("name", "Zp Role Test");
        mLog.SetAttribute("installationname", "ZpRoleTestEntry");
        mLog.AddSubItem("directory")->SetAttribute("path", mMain);
        ZpXmlItem* files = mLog.AddSubItem("files");
        files->SetAttribute("enabled", "1");
        // The log holds full paths, so the recorded list is valid only for this test's folder.
        files->SetAttribute("currentpath", ZpJoinPath(mMain, "data"));
        for (const char* name : {"a.txt", "b.txt"})
        {
            ZpXmlItem* file = files->AddSubItem("file");
            file->SetAttribute("name", name);
            file->SetAttribute("op", "create");
        }
        // The presets go straight into the user's data folder, which stays.
        ZpXmlItem* presets = mLog.AddSubItem("files");
        presets->SetAttribute("enabled", "1");
        presets->SetAttribute("createpath", "0");
        presets->SetAttribute("currentpath", ZpGetSystemPath(kZpUserAppData));
        ZpXmlItem* library = presets->AddSubItem("file");
        library->SetAttribute("name", "ZpRolePresets.xml");
        library->SetAttribute("op", "create");
        WriteText(ZpJoinPath(ZpGetSystemPath(kZpUserAppData), "ZpRolePresets.xml"), "<presets/>");
        ZpXmlItem* links = mLog.AddSubItem("shortcutdirectory");
        links->SetAttribute("name", "Zp Role Test");
        ZpXmlItem* web = links->AddSubItem("shortcut");
        web->SetAttribute("name", "Web site");
        web->SetAttribute("destination", "https://example.invalid/");
        for (const char* name : {"data/a.txt", "data/b.txt"})
            WriteText(ZpJoinPath(mMain, name), name);
        // Lies outside the installation and in no list. The test with an edited log points a list
        // at this folder, and the file has to survive there too.
        WriteText(ZpJoinPath(mRoot, "outside/precious.txt"), "keep me");
        ZpPathMacros macros;
        // An installation with administrator rights: its links are in the common programs menu.
        ZpShortcuts(macros, mMain, ZpGetSystemPath(kZpCommonDesktop)).Links(ZpGetSystemPath(kZpCommonPrograms), mLog);
        WriteText(ZpJoinPath(ZpGetSystemPath(kZpCommonPrograms), "Zp Role Test/notes.txt"), "the user's own");
        // Comes last, because the uninstall entry, the definition and the saved log are all made
        // from mLog as it stands now.
        RecordInstallation(mLog, mMain, true);
    }
    void TearDown() override
    {
        // A completed uninstallation has already removed the entry; after the other tests it is
        // still there and would carry over into the next one.
        if (RegistryEntryExists("ZpRoleTestEntry"))
            ZpRemoveUninstallEntry(mLog);
        // The note site is shared state reached by reference. Tests point it at a local address,
        // so it is put back to a default-constructed one here.
        ZpGetUninstallNoteSite() = ZpUninstallNoteSite();
        RoleWindows::TearDown();
    }
    bool Exists(const char* relative) const { return ZpPathExists(ZpJoinPath(mMain, relative)); }
    // Gives the full path of something in the common programs menu, without checking that it
    // exists.
    std::string Menu(const char* relative) const
    {
        return U(ZpJoinPath(ZpGetSystemPath(kZpCommonPrograms), relative));
    }

    ZpString mMain;
    // The log in memory. Tests that edit the saved file leave this one alone, so TearDown can
    // still use it to remove the registry entry.
    ZpXmlItem mLog;
};

} // namespace

TEST_F(Uninstaller, RemovesWhatTheLogListsWithoutAReason)
{
    ZpUninstallWindow window(nullptr, mMain);
    ASSERT_TRUE(window.IsLoaded());
    EXPECT_EQ(U(Find<ZpStatic>(&window, "top")->GetContent()->mText), "Are you sure you want to uninstall Zp Role Test?");
    std::string done;
    // The script must be in place before ShowModal, since its steps run only while that call
    // waits.
    Script({
        [&] {
            ExpectGolden(&window, "uninstaller");
            ClickOn(Find<ZpButton>(&window, "Uninstall"));
            return true;
        },
        [&] {
            // The buttons are off while the thread removes.
            EXPECT_FALSE(Find<ZpButton>(&window, "Cancel")->IsEnabled());
            return true;
        },
        Box(done),
    });
    EXPECT_EQ(window.ShowModal(nullptr), ZpUninstallWindow::kFinished);
    EXPECT_TRUE(mSteps.empty());
    // The text comes from the box the last step answered, so it is known only now that the modal
    // call is over.
    EXPECT_EQ(done, "Uninstallation has been completed.");
    EXPECT_TRUE(window.GetResult().completed) << U(window.GetResult().error);
    EXPECT_EQ(U(window.GetNote()), "");
    // The "data" folder is checked too: once its listed files are gone, the emptied folder has to
    // go with them.
    for (const char* gone : {"data/a.txt", "data/b.txt", "data", "setup.state"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_FALSE(ZpPathExists(Z(Menu("Zp Role Test/Web site.url"))));
    EXPECT_FALSE(ZpPathExists(ZpJoinPath(ZpGetSystemPath(kZpUserAppData), "ZpRolePresets.xml")));
    // The presets list has createpath "0", so its file is removed while the folder that held it
    // stays.
    EXPECT_TRUE(ZpPathExists(ZpGetSystemPath(kZpUserAppData)));
    // The user's file keeps the shortcut folder, which is no failure.
    EXPECT_EQ(ReadText(Z(Menu("Zp Role Test/notes.txt"))), "the user's own");
    EXPECT_FALSE(RegistryEntryExists("ZpRoleTestEntry"));
    EXPECT_EQ(ReadText(ZpJoinPath(mRoot, "outside/precious.txt")), "keep me");
}

TEST_F(Uninstaller, SendsTheReasonsAndCommentAsANote)
{
    const int port = Server::Port();
    // Port 0 means there is no server to receive the note.
    if (port == 0)
        GTEST_SKIP() << "no local server";
    // The reply is dropped: the checks below need to start without notes left by an earlier test.
    Server::Get("/notes");
    // The note page answers late: the removal does not wait for it.
    Server::Get("/notedelay?1.5");
    ZpGetUninstallNoteSite().host = "127.0.0.1";
    ZpGetUninstallNoteSite().port = uint16_t(port);
    ZpUninstallWindow window(nullptr, mMain);
    std::string done, pending = "unread";
    Script({
        [&] {
            ClickOn(Find<ZpCheckBox>(&window, "option2"));
            ClickOn(Find<ZpCheckBox>(&window, "option5"));
            // The blanks, tab and line break around the comment must be gone from the note, while
            // the ampersand has to arrive as part of the text and not as a separator between form
            // fields.
            Find<ZpEdit>(&window, "details")->SetText(ZpString("  \n It crashed & burned. \t"));
            return true;
        },
        [&] {
            ClickOn(Find<ZpButton>(&window, "Uninstall"));
            return true;
        },
        [&] {
            // While the uninstaller itself is active the removal is still running. Once another
            // window has taken over, the notes are fetched before the next step answers the box,
            // which shows that the end was announced with the note still on its way.
            if (ws->GetActiveWindow() == &window)
                return false;
            pending = Server::Get("/notes");
            return true;
        },
        Box(done),
    });
    EXPECT_EQ(window.ShowModal(nullptr), ZpUninstallWindow::kFinished);
    // The note may still be under way when ShowModal returns. Without this wait the final request
    // for the notes could come too early.
    window.WaitForNote();
    // The server is shared by the whole suite, so the delay is taken back for the tests that
    // follow.
    Server::Get("/notedelay?0");
    EXPECT_EQ(done, "Uninstallation has been completed.");
    EXPECT_EQ(pending, "") << "the removal waited for the note";
    // Decoded by the server with Python's urllib.
    const std::string notes = Server::Get("/notes");
    EXPECT_NE(notes.find("subject=UNINSTALLATION - Zp Role Test\n"), std::string::npos) << notes;
    // The reasons come in the order of their check boxes, each ending with a line break; two more
    // breaks precede the trimmed comment. The server shows a line break as a backslash and an n,
    // so that every field stays on one line.
    EXPECT_NE(notes.find("text=It is too slow.\\nI use another software... <i>(please specify)</i>\\n\\n\\nIt crashed "
                         "& burned.\n"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("email=\n"), std::string::npos) << notes;
    EXPECT_FALSE(Exists("setup.state"));
}

TEST_F(Uninstaller, AnUnreachableNotePageDoesNotKeepAnythingInstalled)
{
    // Nothing listens on port 9 of the loopback.
    ZpGetUninstallNoteSite().host = "127.0.0.1";
    ZpGetUninstallNoteSite().port = 9;
    ZpUninstallWindow window(nullptr, mMain);
    std::string done;
    Script({
        [&] {
            ClickOn(Find<ZpCheckBox>(&window, "option0"));
            return true;
        },
        [&] {
            ClickOn(Find<ZpButton>(&window, "Uninstall"));
            return true;
        },
        Box(done),
    });
    window.ShowModal(nullptr);
    window.WaitForNote();
    // One reason with its line break, then the two breaks before a comment that was left empty,
    // which makes three in a row.
    EXPECT_EQ(U(window.GetNote()), "I like it, I will install it again.\n\n\n");
    // The same message as with a working note page: the failure to send the note is not shown to
    // the user.
    EXPECT_EQ(done, "Uninstallation has been completed.");
    EXPECT_FALSE(Exists("data/a.txt"));
    EXPECT_FALSE(RegistryEntryExists("ZpRoleTestEntry"));
}

TEST_F(Uninstaller, AnEditedLogIsAFailureAndRemovesNothing)
{
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(mMain));
    // FindSubItem gives the first list, the one for "data". Its folder is redirected in the saved
    // log only, so the log no longer agrees with the definition in the installed program.
    log.FindSubItem("files")->SetAttribute("currentpath", ZpJoinPath(mRoot, "outside"));
    log.SaveToFile(ZpInstallationLogPath(mMain), false, ZpString("utf-8"));
    ZpUninstallWindow window(nullptr, mMain);
    std::string failed;
    Script({
        [&] {
            ClickOn(Find<ZpButton>(&window, "Uninstall"));
            return true;
        },
        Box(failed),
    });
    EXPECT_EQ(window.ShowModal(nullptr), ZpUninstallWindow::kFinished);
    EXPECT_FALSE(window.GetResult().completed);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". What follows this beginning is left open.
    EXPECT_EQ(failed.rfind("The uninstallation has failed.\n\nThe installation log is damaged", 0), 0u) << failed;
    EXPECT_EQ(ReadText(ZpJoinPath(mRoot, "outside/precious.txt")), "keep me");
    // The shortcut, the registry entry and even the files of the redirected list stay: the log is
    // refused as a whole before the first removal.
    for (const char* kept : {"data/a.txt", "setup.state"})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_TRUE(ZpPathExists(Z(Menu("Zp Role Test/Web site.url"))));
    EXPECT_TRUE(RegistryEntryExists("ZpRoleTestEntry"));
}

TEST_F(Uninstaller, CancelAndUpdateLeaveWithoutRemoving)
{
    // Cancel ends with 2, Update with 1 and the choice of the update manager.
    const std::pair<const char*, int32_t> cases[] = {{"Cancel", ZpUninstallWindow::kCancelled}, {"Update", 1}};
    // Both cases can use the same installation because neither of them removes anything.
    for (const auto& [button, result] : cases)
    {
        ZpUninstallWindow window(nullptr, mMain);
        Script({[&] {
            ClickOn(Find<ZpButton>(&window, button));
            return true;
        }});
        EXPECT_EQ(window.ShowModal(nullptr), result) << button;
        // Checked in both directions: true after Update and false after Cancel.
        EXPECT_EQ(window.IsUpdateChosen(), std::string(button) == "Update");
        EXPECT_TRUE(Exists("data/a.txt")) << button;
        EXPECT_TRUE(Exists("setup.state")) << button;
    }
    // Without a log the window says so and never opens.
    ZpDeleteFile(ZpInstallationLogPath(mMain));
    std::string missing;
    // The message comes from within ShowModal, so the step that answers it has to be set up first.
    Script({Box(missing)});
    ZpUninstallWindow window(nullptr, mMain);
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_EQ(window.ShowModal(nullptr), ZpUninstallWindow::kFinished);
    EXPECT_EQ(missing, "Sorry. The software definition file has not been found.");
}

// setup.exe's uninstaller role: Update in the uninstaller opens the update manager on the same
// installation (here with the server's signed index), and nothing is removed.
TEST_F(Uninstaller, UpdateHandsOverToTheUpdateManager)
{
    const int port = Server::Port();
    if (port == 0)
        GTEST_SKIP() << "no local server";
    // SetUp recorded an installation without a server. Address and key go into the log, and the
    // installation is recorded again so that the definition inside the program carries them as
    // well.
    mLog.SetAttribute("updateaddress", Z("127.0.0.1:" + std::to_string(port) + "/pkg"));
    mLog.SetAttribute("updatekey", Z(Server::Get("/publickey")));
    RecordInstallation(mLog, mMain, true);
    std::string closing;
    ZpUpdateInstallerWindow* manager = nullptr;
    size_t listed = 0;
    Script({
        [&] {
            // The window is created inside RunUninstaller, so the step can find it only as the
            // active window and has to wait until it is there.
            auto* window = dynamic_cast<ZpUninstallWindow*>(ws->GetActiveWindow());
            if (window == nullptr)
                return false;
            ClickOn(Find<ZpButton>(window, "Update"));
            return true;
        },
        [&] {
            // The pointer is kept for the next step. Waiting for at least one entry makes sure the
            // index has arrived before the manager is closed.
            manager = dynamic_cast<ZpUpdateInstallerWindow*>(ws->GetActiveWindow());
            return manager != nullptr && manager->GetUpdates().size() + manager->GetPackages().size() > 0;
        },
        [&] {
            // Counted now, while the manager's loop is running: the window belongs to the call of
            // RunUninstaller, so the pointer is not used after that call has returned.
            listed = manager->GetUpdates().size() + manager->GetPackages().size();
            ClickOn(Find<ZpButton>(manager, "Exit"));
            return true;
        },
        Box(closing),
    });
    ZpSetupApplication application;
    EXPECT_EQ(application.RunUninstaller(mMain), 0);
    EXPECT_TRUE(mSteps.empty());
    // One update and one add-on.
    EXPECT_EQ(listed, 2u);
    EXPECT_EQ(closing, "Are you sure you want to close the application?");
    for (const char* kept : {"data/a.txt", "data/b.txt", "setup.state"})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_TRUE(RegistryEntryExists("ZpRoleTestEntry"));
}

namespace
{

// An installation with two lists (app, data) recorded on 2026-01-01, updated from the server's
// signed index of the fixtures' packages: an update (readme.txt changed, added.txt) and an add-on
// (data/addon.txt).
class Updater : public RoleWindows
{
protected:
    void SetUp() override
    {
        RoleWindows::SetUp();
        mPort = Server::Port();
        // Skipping in SetUp keeps the test body from running, but TearDown still runs. The base
        // SetUp therefore has to come first, so that there is something to tear down.
        if (mPort == 0)
            GTEST_SKIP() << "no local server";
        mMain = ZpJoinPath(mRoot, "installed");
        mLog.SetName("install");
        mLog.SetAttribute("name", "Zp Update Test");
        mLog.SetAttribute("mainpath", mMain);
        mLog.SetAttribute("time", "2026-01-01 10:00:00");
        mLog.SetAttribute("updatekey", Z(Server::Get("/publickey")));
        // The lists name only their folders and no files. They tell the update where the entries
        // of "app" and "data" belong.
        for (const char* list : {"app", "data"})
        {
            ZpXmlItem* files = mLog.AddSubItem("files");
            files->SetAttribute("enabled", "1");
            files->SetAttribute("currentpath", ZpJoinPath(mMain, list));
        }
        WriteText(ZpJoinPath(mMain, "app/readme.txt"), "readme, first edition\n");
        // Records the installation, so it comes after the log has been filled.
        Address("/pkg");
    }
    void TearDown() override
    {
        // This log has no "installationname", so its uninstall entry goes by the product's name.
        if (RegistryEntryExists("Zp Update Test"))
            ZpRemoveUninstallEntry(mLog);
        RoleWindows::TearDown();
    }
    // Chooses how the server behaves by the folder of the address: "/pkg" answers normally, others
    // answer late, hold the request or send a tampered index. The window takes the address from
    // the recorded installation, so this must be called before one is built.
    void Address(const char* dir)
    {
        mLog.SetAttribute("updateaddress", Z("127.0.0.1:" + std::to_string(mPort) + dir));
        RecordInstallation(mLog, mMain, false);
    }
    // Reads the log from disk each time. An update rewrites the saved file, and mLog does not
    // follow it.
    std::unique_ptr<ZpXmlItem> Saved() const
    {
        auto log = std::make_unique<ZpXmlItem>();
        log->LoadFromFile(ZpInstallationLogPath(mMain));
        return log;
    }

    int mPort = 0;
    ZpString mMain;
    ZpXmlItem mLog;
};

} // namespace

TEST_F(Updater, ListsAndInstallsTheSignedIndexsEntries)
{
    // Every reply of /slowpkg/ comes late: the window runs its loop while the index loads.
    Address("/slowpkg");
    ZpUpdateInstallerWindow window(mMain, nullptr, nullptr);
    auto* process = Find<ZpButton>(&window, "Process");
    auto* packages = Find<ZpListBox>(&window, "PackagesListBox");
    std::string loading, done;
    Script({
        [&] {
            // Two searches, because the "info" wanted here is the one inside "settings". The text
            // is read in the first step, while the late index has not yet arrived.
            loading = U(Find<ZpStatic>(Find<ZpControl>(&window, "settings"), "info")->GetContent()->mText);
            EXPECT_FALSE(process->IsEnabled());
            return true;
        },
        [&] { return window.GetUpdates().size() + window.GetPackages().size() == 2; },
        [&] {
            // The update counts from the start, the add-on only once the user has checked it.
            EXPECT_EQ(window.GetEntriesToProcess(), 1);
            EXPECT_TRUE(process->IsEnabled());
            EXPECT_EQ(U(process->GetContent()->mText), "Download and install");
            // Checking the add-on adds it to what is downloaded.
            EXPECT_EQ(packages->GetItemCount(), 1);
            // Bit 0 of the flags is the item's check mark. The size is tested again because a
            // failed EXPECT_EQ does not stop the step.
            if (packages->GetItemCount() > 0)
                packages->GetItem(0)->mFlags |= 1;
            // Setting the flag directly bypasses the list's own handling of a click, so the count
            // has to be refreshed by hand before it becomes 2.
            window.UpdateSummary();
            EXPECT_EQ(window.GetEntriesToProcess(), 2);
            ExpectGolden(&window, "update-manager");
            ClickOn(process);
            return true;
        },
        Box(done),
    });
    EXPECT_EQ(window.ShowModal(nullptr), 1);
    EXPECT_TRUE(mSteps.empty());
    EXPECT_EQ(loading, "Searching for updates...");
    EXPECT_EQ(done, "Updates has been successfuly installed.");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, second edition\n");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/added.txt")), "a file the update adds\n");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "data/addon.txt")), "the add-on\n");
    const std::unique_ptr<ZpXmlItem> log = Saved();
    // The update moves the installation's time from January to its own date. The add-on leaves
    // that time alone and is recorded as a "package" item with its own time.
    EXPECT_EQ(U(log->GetAttribute("time", "")), "2026-06-01 10:00:00");
    ASSERT_NE(log->FindSubItem("package"), nullptr);
    EXPECT_EQ(U(log->FindSubItem("package")->GetAttribute("time", "")), "2026-03-03 03:03:03");

    // The same index has nothing more to offer: the window says so and closes.
    ZpUpdateInstallerWindow again(mMain, nullptr, nullptr);
    std::string nothing;
    // The second window reads the log the first one rewrote, so both entries now count as
    // installed.
    Script({Box(nothing)});
    EXPECT_EQ(again.ShowModal(nullptr), 1);
    EXPECT_EQ(nothing, "No updates or packages are available at the moment.");
}

// Leaving while the server holds the index request: the window closes at once, its request
// cancelled rather than waited for until its time-out.
TEST_F(Updater, ExitWhileTheIndexIsHeldClosesAtOnce)
{
    Address("/stall");
    std::string asked;
    std::chrono::steady_clock::time_point start{};
    {
        ZpUpdateInstallerWindow window(mMain, nullptr, nullptr);
        Script({
            [&] {
                ClickOn(Find<ZpButton>(&window, "Exit"));
                return true;
            },
            Box(asked),
        });
        EXPECT_EQ(window.ShowModal(nullptr), 1);
        // Taken after the modal loop has ended and before the block closes, so what is measured is
        // the destruction of the window, where waiting for the held request would show.
        start = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(asked, "Are you sure you want to close the application?");
}

TEST_F(Updater, ATamperedIndexIsRefusedAndChangesNothing)
{
    Address("/pkgtampered");
    const std::string before = ReadText(ZpInstallationLogPath(mMain));
    ZpUpdateInstallerWindow window(mMain, nullptr, nullptr);
    std::string refused;
    // The single step answers the refusal. Nobody clicks Exit, so the window has to close by
    // itself after the message.
    Script({Box(refused)});
    EXPECT_EQ(window.ShowModal(nullptr), 1);
    EXPECT_EQ(refused, "The update index is not signed by the publisher. Nothing has been installed.");
    EXPECT_TRUE(window.GetUpdates().empty());
    EXPECT_EQ(ReadText(ZpInstallationLogPath(mMain)), before);
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, first edition\n");
}

// The server, the publisher's key and the folder are the installation's own: a log edited to
// name others (a key and a server of someone else's, who signs their own index) is damaged, the
// window never opens, the server is not asked and nothing changes.
TEST_F(Updater, ALogNamingAnotherServerKeyOrFolderIsDamaged)
{
    const ZpString otherKey = Z(Server::Get("/otherpublickey"));
    const ZpString otherServer = Z("127.0.0.1:" + std::to_string(mPort) + "/otherkey");
    // Each case edits the log in one way, except "both", where address and key match each other,
    // so that the other server's own signature would fit the key.
    const std::pair<const char*, std::function<void(ZpXmlItem&)>> cases[] = {
        {"updatekey", [&](ZpXmlItem& log) { log.SetAttribute("updatekey", otherKey); }},
        {"updateaddress", [&](ZpXmlItem& log) { log.SetAttribute("updateaddress", otherServer); }},
        {"both", [&](ZpXmlItem& log) {
             log.SetAttribute("updatekey", otherKey);
             log.SetAttribute("updateaddress", otherServer);
         }},
        {"mainpath", [&](ZpXmlItem& log) { log.SetAttribute("mainpath", ZpJoinPath(mRoot, "elsewhere")); }},
        {"name", [](ZpXmlItem& log) { log.SetAttribute("name", "Another product"); }},
    };
    for (const auto& [what, edit] : cases)
    {
        SCOPED_TRACE(what);
        ZpXmlItem log;
        log.LoadFromFile(ZpInstallationLogPath(mMain));
        edit(log);
        log.SaveToFile(ZpInstallationLogPath(mMain), false, ZpString("utf-8"));
        // Read after the edit: the refused log has to stay exactly as it was found, without being
        // repaired.
        const std::string before = ReadText(ZpInstallationLogPath(mMain));
        // Empties the server's request log, so that the look at it below sees only what this
        // window asked for.
        Server::Get("/log");
        try
        {
            ZpUpdateInstallerWindow window(mMain, nullptr, nullptr);
            // The refusal comes from the constructor, so neither a script nor ShowModal is needed,
            // and getting this far is the failure.
            ADD_FAILURE() << "the window was built";
        }
        catch (const ZpException& error)
        {
            EXPECT_EQ(U(error.GetMessage()).rfind("The installation log is damaged and cannot be used for updates (", 0),
                      0u)
                << U(error.GetMessage());
            EXPECT_NE(U(error.GetMessage()).find("Nothing has been installed."), std::string::npos);
        }
        EXPECT_EQ(Server::Get("/log").find("op=getindex"), std::string::npos);
        EXPECT_EQ(ReadText(ZpInstallationLogPath(mMain)), before);
        EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, first edition\n");
        // Restores the agreement between log and program. Otherwise the edits would add up, and
        // the second case would be tested with the first one's key still in place.
        RecordInstallation(mLog, mMain, false);
    }
}

TEST_F(Updater, TerminatingFinishesTheCurrentEntryAndTellsHowMany)
{
    Address("/slowpkg");
    ZpUpdateInstallerWindow window(mMain, nullptr, nullptr);
    std::string asked, told, done;
    Script({
        [&] { return window.GetUpdates().size() == 1; },
        [&] {
            // With the add-on checked there are two entries, so the installation can end between
            // them.
            Find<ZpListBox>(&window, "PackagesListBox")->GetItem(0)->mFlags |= 1;
            window.UpdateSummary();
            ClickOn(Find<ZpButton>(&window, "Process"));
            return true;
        },
        [&] {
            // The late replies keep the first entry busy long enough for this click. Exit now
            // leads to another question than in an idle window, because an installation is
            // running.
            ClickOn(Find<ZpButton>(&window, "Exit"));
            return true;
        },
        Box(asked),
        Box(told),
        Box(done),
    });
    EXPECT_EQ(window.ShowModal(nullptr), 1);
    EXPECT_EQ(asked, "Are you sure you want to terminate the installation?");
    EXPECT_EQ(told, "Program will terminate as soon as current update is installed.");
    EXPECT_EQ(done, "The update has been terminated: 1 of 2 entries have been installed.");
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, second edition\n");
    // The second entry was not begun: neither its file nor its "package" item exists, while the
    // first entry is complete.
    EXPECT_FALSE(ZpPathExists(ZpJoinPath(mMain, "data/addon.txt")));
    EXPECT_EQ(Saved()->FindSubItem("package"), nullptr);
}

TEST_F(Updater, APackageOfItsOwnIsInstalledWithoutTheServer)
{
    std::ifstream in(Archives() + "/package-update.dat", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ZpMemoryStream stream;
    stream.Write(bytes.data(), int32_t(bytes.size()));
    // Describes the package in the way an index entry would. It and the stream are declared before
    // the window, which gets pointers to them, and so outlive it.
    ZpXmlItem package("updateinformation");
    package.SetAttribute("time", "2026-06-01 10:00:00");
    package.SetAttribute("name", "Second edition");
    package.SetValue("The readme, rewritten.");
    ZpUpdateInstallerWindow window(mMain, &package, &stream);
    // There is nothing to download, so the button carries the shorter label.
    EXPECT_EQ(U(Find<ZpButton>(&window, "Process")->GetContent()->mText), "Install");
    std::string done;
    Script({
        [&] {
            ExpectGolden(&window, "package-installer");
            ClickOn(Find<ZpButton>(&window, "Process"));
            return true;
        },
        [&] {
            // A package installation cannot be abandoned.
            EXPECT_FALSE(Find<ZpButton>(&window, "Exit")->IsEnabled());
            return true;
        },
        Box(done),
    });
    EXPECT_EQ(window.ShowModal(nullptr), 1);
    EXPECT_EQ(done, "Updates has been successfuly installed.");
    EXPECT_TRUE(window.IsPackageApplied());
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, second edition\n");
    // The time comes from the package's description and becomes the installation's.
    EXPECT_EQ(U(Saved()->GetAttribute("time", "")), "2026-06-01 10:00:00");
}

// A package of its own refused by its last entry: the error, nothing changed, and the package
// counts as not applied (so the installed setup program is not replaced either).
TEST_F(Updater, APackageRefusedMidwayChangesNothing)
{
    std::ifstream in(Archives() + "/package-hostile.dat", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ZpMemoryStream stream;
    stream.Write(bytes.data(), int32_t(bytes.size()));
    ZpXmlItem package("updateinformation");
    package.SetAttribute("time", "2026-06-01 10:00:00");
    package.SetAttribute("name", "Hostile");
    const std::string before = ReadText(ZpInstallationLogPath(mMain));
    ZpUpdateInstallerWindow window(mMain, &package, &stream);
    std::string failed;
    Script({
        [&] {
            ClickOn(Find<ZpButton>(&window, "Process"));
            return true;
        },
        Box(failed),
    });
    EXPECT_EQ(window.ShowModal(nullptr), 1);
    // The message names the entry whose path would lead out of the installation folder.
    EXPECT_EQ(failed, "Invalid file name (..\\..\\evil.dll) in the setup data.");
    EXPECT_FALSE(window.IsPackageApplied());
    // Entries that precede the refused one in the package must not show on disk either.
    EXPECT_EQ(ReadText(ZpJoinPath(mMain, "app/readme.txt")), "readme, first edition\n");
    EXPECT_EQ(ReadText(ZpInstallationLogPath(mMain)), before);
}

namespace
{

class Downloader : public RoleWindows
{
protected:
    void SetUp() override
    {
        RoleWindows::SetUp();
        mPort = Server::Port();
        if (mPort == 0)
            GTEST_SKIP() << "no local server";
        // The reply holds the MD5 and the SHA-256 of the mirror's file, separated by white space.
        // The definition gets the SHA-256; the MD5 stays with the tests, which check files with
        // the md5sum tool.
        std::istringstream digests(Server::Get("/mirror-digests"));
        digests >> mMd5 >> mSha256;
        mInfo.SetName("downloadinformation");
        mInfo.SetAttribute("filename", "setup-full.exe");
        mInfo.SetAttribute("sha256", Z(mSha256));
        mInfo.AddSubItem("mirror")->SetValue(Z("http://127.0.0.1:" + std::to_string(mPort) + "/mirror/fast/"));
    }
    // Removes the mirrors set so far, so that the named one is the only place to download from.
    void UseMirror(const char* name)
    {
        mInfo.RemoveSubItems("mirror");
        mInfo.AddSubItem("mirror")->SetValue(
            Z("http://127.0.0.1:" + std::to_string(mPort) + "/mirror/" + name + "/"));
    }
    // The mirror's requests since the last call, one "kind start" per line.
    static std::vector<std::string> MirrorLog()
    {
        std::vector<std::string> lines;
        std::istringstream log(Server::Get("/mirror-log"));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    int mPort = 0;
    std::string mMd5, mSha256;
    ZpXmlItem mInfo;
};

// Asks the system's md5sum, so the check does not depend on the program's own digest code. If the
// tool gives nothing, the text returned equals no digest and the comparison fails.
std::string Md5sum(const ZpString& path)
{
    FILE* pipe = popen(("md5sum '" + path.ToUTF8String() + "'").c_str(), "r");
    if (pipe == nullptr)
        return "no md5sum";
    // 32 hexadecimal digits and the terminating zero, matching the width in "%32s".
    char digits[33] = {};
    const bool read = fscanf(pipe, "%32s", digits) == 1;
    pclose(pipe);
    return read ? digits : "no md5sum";
}

} // namespace

TEST_F(Downloader, DownloadsTheVerifiedFileAndStartsItOnlyWhenAsked)
{
    std::string confirm, run;
    // Button 1 is the No of the last question, so the callback that would start the wizard must
    // not be called.
    Script({Box(confirm), Box(run, 1)});
    bool wizard = false;
    ZpRunDownloader(mInfo, mRoot, nullptr, [&](const ZpString&) { wizard = true; });
    EXPECT_TRUE(mSteps.empty());
    EXPECT_EQ(confirm, "(styled)");
    EXPECT_EQ(run, "The file has successfuly been downloaded. Do you want to run the installer now?");
    EXPECT_FALSE(wizard);
    EXPECT_EQ(ReadText(ZpJoinPath(mRoot, "setup-full.exe")), Server::Get("/mirror-raw"));
}

// A downloaded payload (".dat") that the user runs starts the wizard on that very file, not on a
// "setup.dat" lying beside it.
TEST_F(Downloader, ADownloadedPayloadStartsTheWizardOnItself)
{
    mInfo.SetAttribute("filename", "setup-full.dat");
    // A decoy under the usual payload name, beside the place where the download goes.
    WriteText(ZpJoinPath(mRoot, "setup.dat"), "another payload");
    std::string confirm, run;
    Script({Box(confirm), Box(run, 0)});
    std::vector<std::string> started;
    ZpRunDownloader(mInfo, mRoot, nullptr, [&](const ZpString& payload) { started.push_back(U(payload)); });
    EXPECT_TRUE(mSteps.empty());
    EXPECT_EQ(run, "The file has successfuly been downloaded. Do you want to run the installer now?");
    // The checked private copy of that file, in a new folder of the temporary folder.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(U(ZpGetFileName(Z(started[0]))), "setup-full.dat");
    // The first step up leaves the file name and the second the new folder, which must lie
    // directly in the temporary folder.
    EXPECT_EQ(U(ZpExtractDirectory(ZpExtractDirectory(Z(started[0])))), U(ZpGetSystemPath(kZpTemporaryFolder)));
    EXPECT_EQ(Md5sum(Z(started[0])), mMd5);
    // The downloaded file itself stays in place next to the decoy; the wizard works on the copy.
    EXPECT_EQ(Md5sum(ZpJoinPath(mRoot, "setup-full.dat")), mMd5);
}

// The downloaded file replaced while the user is asked whether to run it: what would run is
// checked again after the answer, and the replaced file is refused, never started.
TEST_F(Downloader, AFileReplacedDuringTheQuestionIsNotStarted)
{
    for (const char* name : {"setup-full.dat", "setup-full.exe"})
    {
        SCOPED_TRACE(name);
        mInfo.SetAttribute("filename", name);
        const ZpString target = ZpJoinPath(mRoot, name);
        if (ZpPathExists(target))
            ZpDeleteFile(target);
        std::string confirm, run, refused;
        // The step is made here and called from within the next one, so that the file can be
        // replaced just before the button is pressed.
        auto answer = Box(run, 0);
        Script({Box(confirm),
                [&] {
                    if (dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow()) == nullptr)
                        return false;
                    // Written while the question is open, so after the download and before the
                    // answer. A check made only before the question would miss it.
                    WriteText(target, "someone else's program");
                    return answer();
                },
                Box(refused)});
        std::vector<std::string> started;
        ZpRunDownloader(mInfo, mRoot, nullptr, [&](const ZpString& payload) { started.push_back(U(payload)); });
        EXPECT_TRUE(mSteps.empty());
        EXPECT_EQ(run, "The file has successfuly been downloaded. Do you want to run the installer now?");
        EXPECT_EQ(refused, "The downloaded file could not be verified and is not started.");
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(Downloader, AFileThatIsNotTheDefinitionsIsNeverOffered)
{
    // SHA-256 is written with 64 digits, so the value has the right length and fails only because
    // the file has another digest.
    mInfo.SetAttribute("sha256", Z(std::string(64, '0')));
    std::string confirm, refused;
    Script({Box(confirm), Box(refused)});
    ZpRunDownloader(mInfo, mRoot, nullptr, nullptr);
    EXPECT_TRUE(mSteps.empty());
    // The second box is already the refusal: the question whether to run the file does not come
    // up.
    EXPECT_EQ(refused, "The downloaded file could not be verified and is not started.");
}

// Cancel in the progress window stops the download within a second, even while the mirror holds a
// chunk, and keeps the verified chunks; the next run continues from there (its first request is
// the chunk that was held) and ends with the mirror's file. The gated mirror holds chunk 3 until
// the run has ended, so the stop comes while chunk 3 is under way, with chunks 0 to 2 on disk.
TEST_F(Downloader, CancelKeepsThePartialFileAndTheNextRunContinuesIt)
{
    const ZpString target = ZpJoinPath(mRoot, "setup-full.exe");
    UseMirror("gated");
    Server::Get("/mirror-arm?3");
    // Drops the requests logged so far, so that the counts below belong to this run.
    MirrorLog();
    // Declared before the script, whose first step starts it. It has to be joined before it goes
    // out of scope, because destroying a running std::thread ends the program.
    std::thread clicker;
    std::string confirm, cancelling, stopped;
    std::chrono::steady_clock::time_point confirmed{}, ended{};
    Script({
        [&] {
            auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
            ZpProgressWindow* progress = nullptr;
            // The question is the active window at this moment, so the progress window has to be
            // looked up among all open windows.
            for (int32_t i = 0; i < windows->GetWindowCount() && progress == nullptr; ++i)
                progress = dynamic_cast<ZpProgressWindow*>(windows->GetWindow(i));
            if (box == nullptr || progress == nullptr)
                return false;
            confirm = "asked";
            ZpButton* cancel = progress->GetCancelButton();
            // The thread clicks in screen coordinates, so the window's position is added to the
            // button's place inside it. The sum is made here and the thread gets only the two
            // numbers.
            const ZpRect frame = ws->GetWindowRect(progress);
            const int32_t x = frame.left + cancel->GetOriginX() + cancel->GetWidth() / 2;
            const int32_t y = frame.top + cancel->GetOriginY() + cancel->GetHeight() / 2;
            // While chunk 3 is held the window keeps taking input: the click is handled at once.
            clicker = std::thread([this, x, y] {
                // The reply "held" says that the mirror is now holding chunk 3. With any other
                // reply no click is made, and the waiting step reports the failure.
                if (Server::Get("/mirror-held") != "held")
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                ws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, x, y);
                ws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, x, y);
            });
            ClickOn(box->GetButton(0));
            return true;
        },
        [&] {
            // Makes a box step and calls it at once, so the moment of the answer can be noted when
            // it succeeds.
            const bool pressed = Box(cancelling)();
            if (pressed)
                confirmed = std::chrono::steady_clock::now();
            return pressed;
        },
        [&] {
            const bool found = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow()) != nullptr;
            // Noted before the button is pressed: the time between the two marks runs from
            // confirming Cancel to the appearance of the final message.
            if (found)
                ended = std::chrono::steady_clock::now();
            return found && Box(stopped)();
        },
    });
    ZpRunDownloader(mInfo, mRoot, nullptr, nullptr);
    // Not joinable when the first step never got as far as starting the thread.
    if (clicker.joinable())
        clicker.join();
    // Lets the held chunk go, so that the second run can fetch it from the same mirror.
    Server::Get("/mirror-release");
    EXPECT_LT(ended - confirmed, std::chrono::seconds(1)) << "the held chunk did not end at Cancel";
    EXPECT_TRUE(mSteps.empty());
    EXPECT_EQ(confirm, "asked");
    EXPECT_EQ(cancelling, "Are you sure you want to cancel the operation?");
    EXPECT_EQ(stopped, "The download has been stopped. It will continue when you run the setup next time.");
    const std::string raw = Server::Get("/mirror-raw");
    const std::string partial = ReadText(target);
    // Chunks 0, 1 and 2 of 65536 bytes each, 196608 bytes in all. Nothing of the held chunk may be
    // in the file.
    EXPECT_EQ(partial.size(), 3u * 65536);
    EXPECT_TRUE(partial == raw.substr(0, partial.size()));
    std::vector<std::string> log = MirrorLog();
    // Three chunks that arrived and the one that was held.
    EXPECT_EQ(log.size(), 4u);

    std::string resumed, run;
    Script({Box(resumed), Box(run, 1)});
    ZpRunDownloader(mInfo, mRoot, nullptr, nullptr);
    EXPECT_TRUE(mSteps.empty());
    EXPECT_EQ(run, "The file has successfuly been downloaded. Do you want to run the installer now?");
    log = MirrorLog();
    ASSERT_FALSE(log.empty());
    // 196608 is 3 times 65536, the start of chunk 3, so the chunks already on disk are not
    // requested again.
    EXPECT_EQ(log.front(), "chunk 196608");
    // The remaining bytes divided by the chunk size, rounded up. A file of 300000 bytes would
    // leave 103392, and (103392 + 65535) / 65536 gives 2 requests.
    EXPECT_EQ(log.size(), (raw.size() - 196608 + 65535) / 65536);
    EXPECT_EQ(Md5sum(target), mMd5);
    EXPECT_TRUE(ReadText(target) == raw);
}
