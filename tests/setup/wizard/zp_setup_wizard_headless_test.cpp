// The wizard on the headless window system, driven through its buttons as a user would: the page
// flow over a definition with every page, the choices written into the definition, the
// installation through the install thread, and leaving through Exit.
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/wizard/zp_setup_controls.h"
#include "setup/wizard/zp_setup_pages.h"
#include "setup/wizard/zp_setup_window.h"
#include "setup/wizard/zp_worker_messages.h"
#include "setup/zp_setup_application.h"

#include "core/zp_file_system.h"
#include "core/zp_thread.h"
#include "core/zp_path.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_edit.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_style.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_help_window.h"
#include "gui/controls/zp_caption_panel.h"
#include "gui/controls/zp_scroller.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "gui/styles/zp_style_golden.h"

#include <gtest/gtest.h>

#include <map>

#include <filesystem>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace
{

// Every file and folder below root with its content ("/" for a folder).
std::map<std::string, std::string> Tree(const std::string& root)
{
    // A missing root gives an empty map rather than an error. Two maps compare with ==, so a file
    // added, removed or changed in between shows up as a difference.
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root))
        return tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    {
        std::string content = "/";
        if (!item.is_directory())
        {
            std::ifstream in(item.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Both paths are taken in generic form, so the length of the root fits as the prefix to
        // cut off: with root "a/b" the file "a/b/c/d.txt" gets the key "/c/d.txt".
        const std::string base = std::filesystem::path(root).generic_string();
        tree[item.path().generic_string().substr(base.size())] = content;
    }
    return tree;
}


// Base folder of the test data, from the environment or relative to the working directory. The
// archives and their sources are read from it and the tests' own folders are created in it, so it
// must be writable.
std::string Dir()
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : "test-archives";
}

// Z and U convert between the UTF-8 std::string the tests compute with and the toolkit's ZpString,
// so that expectations compare and print as plain strings.
ZpString Z(const std::string& s)
{
    return ZpString::FromUTF8(s);
}

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

// Reads in binary mode, so line ends and zero bytes arrive unchanged and installed files can be
// compared byte for byte with their sources. A file that can't be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Depth-first search that tests the control itself before its children. With a name used twice,
// the first one in child order wins; no match gives null.
ZpControl* FindNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

// Null means either that no control has the name or that the first one with it is not a T. ClickOn
// reports a null control, while the direct uses in the steps rely on the control being there.
template <class T>
T* Find(ZpControl* root, const char* name)
{
    return dynamic_cast<T*>(FindNamed(root, ZpString(name)));
}

// Gives each test a window manager on the headless system, a private folder tree and a freshly
// opened wizard.dat. A test creates its window, queues its user actions with Script and then
// enters ShowModal, whose idle calls run those actions.
class ZpSetupWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder carries the test's name, for example "wizard-ExitAsksAndEndsOnTheAbortPage",
        // so tests do not touch each other's files.
        mRoot = U(ZpNormalizePath(Z(Dir() + "/wizard-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name())));
        // TearDown leaves the folder on disk, so what an earlier run wrote has to go here, or
        // checks that a path does not exist would fail.
        if (ZpPathExists(Z(mRoot)))
            ZpDeletePath(Z(mRoot), false);
        // The system folders the macros and the shortcuts use, inside the test's folder.
        for (int32_t index = 0; index < 15; ++index)
        {
            const ZpString folder = Z(mRoot + "/system" + std::to_string(index));
            ZpCreatePath(folder);
            ZpSetSystemPathOverride(index, folder);
        }
        ZpRegisterStandardControls();
        ZpRegisterSTMLContent();
        ws = new ZpWindowSystemHeadless;
        // No manager is set while the new one is created; it becomes the current one two
        // statements later, before a test builds a window.
        ZpSetWindows(nullptr);
        // The setup program's own kind of window manager.
        windows = ZpCreateSetupWindows(ZpNewDefaultPackStyle(), ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(5000);
        // The tests change this library's definition in memory. That stays within one test,
        // because googletest constructs a new fixture object for each.
        mLibrary.OpenFile(Z(Dir() + "/wizard.dat"));
    }
    void TearDown() override
    {
        // The global pointer is cleared before the manager is deleted, so it does not refer to a
        // destroyed object. The window system has no delete of its own here; it was handed to the
        // manager in SetUp.
        ZpSetWindows(nullptr);
        delete windows;
        for (int32_t index = 0; index < 15; ++index)
            ZpSetSystemPathOverride(index, ZpString());
    }
    // Runs steps whenever the modal loop waits; a step returning false is repeated (a wait).
    void Script(std::vector<std::function<bool()>> steps)
    {
        // Replaces what is left of an earlier script. The steps go into a deque, as they are taken
        // from the front one by one.
        mSteps.assign(steps.begin(), steps.end());
        ws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            // With the variable set, the wizard is saved as a picture before each try of a step.
            // The file is named after the page, so a later picture of the same page replaces the
            // earlier one.
            if (const char* shots = std::getenv("ZP_WIZARD_SHOTS"))
            {
                ZpBitmap bitmap;
                ws->CopyWindowBitmap(mWindow, bitmap);
                bitmap.SavePNGFile(Z(std::string(shots) + "/" + Current() + ".png"));
            }
            // A step stays at the front until it returns true, and one step at most runs per idle
            // call. Whatever a step does before returning false is done again on the next try, so
            // waiting steps test their condition first.
            if (mSteps.front()())
            {
                mSteps.pop_front();
                mWaits = 0;
                mStepStart = std::chrono::steady_clock::now();
            }
            else if (++mWaits == 1)
                mStepStart = std::chrono::steady_clock::now();
            // A step waits for the install thread: in wall-clock time, so a loaded machine only
            // makes it slower, and without spinning.
            else if (std::chrono::steady_clock::now() - mStepStart > std::chrono::seconds(60))
            {
                // Dropping the steps and ending the window lets ShowModal return, so the test
                // fails instead of hanging. The result -5 differs from the 1 and 2 the tests
                // expect.
                ADD_FAILURE() << "a step waited in vain on " << Current();
                mSteps.clear();
                mWindow->EndModal(-5);
            }
            // Sleeps only while a step is waiting; after a successful step the next one follows
            // without delay.
            if (mWaits > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The window system's clock moves on during waits too. It is separate from the steady
            // clock that measures the 60 seconds.
            ws->AdvanceClock(10);
            return true;
        });
    }
    // Presses and releases the left button at the control's centre, in the coordinates of its root
    // window: origin 40 and width 20 give x = 50. A failed ASSERT leaves only this function, so
    // the calling step carries on.
    void ClickOn(ZpControl* control)
    {
        ASSERT_NE(control, nullptr);
        ZpControl* root = control->GetRoot();
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        ws->InjectMouse(root, ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(root, ZpSystemEvent::kLeftUp, x, y);
    }
    // The shown question's Yes (button 0) or No.
    void Answer(bool yes)
    {
        // Unlike the steps that poll for a window, this expects the question to be the active
        // window already and fails the test if it is not.
        auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
        ASSERT_NE(box, nullptr);
        ClickOn(box->GetButton(yes ? 0 : 1));
    }
    // Needs mWindow to be set, as it asks the wizard for its page. Page names serve as the steps'
    // conditions and as names of the pictures.
    std::string Current() { return U(mWindow->GetCurrentPage()->GetName()); }

    std::string mRoot;
    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    ZpLargeResourceLibrary mLibrary;
    // Created and deleted by the test itself, not by SetUp and TearDown. Script's handler uses it
    // for pictures and to end a wait that takes too long.
    ZpSetupWindow* mWindow = nullptr;
    std::deque<std::function<bool()>> mSteps;
    // Failed tries of the step at the front, back to 0 once it succeeds. The first failure
    // restarts mStepStart, so the limit counts from there.
    int32_t mWaits = 0;
    std::chrono::steady_clock::time_point mStepStart;
};

} // namespace

TEST_F(ZpSetupWizardTest, WalksEveryPageAndInstallsTheChoices)
{
    mWindow = new ZpSetupWindow(mLibrary, nullptr);
    // A reference into the library, not a copy: what the wizard writes while it runs can be read
    // through it, and through update, after ShowModal has returned.
    ZpXmlItem& definition = mLibrary.GetDirectory();
    std::vector<std::string> seen;
    std::vector<ZpCheckBox*> boxes;
    ZpXmlItem* update = definition.FindSubItem(ZpString("executeupdate"));
    ASSERT_NE(update, nullptr);
    // Pins the starting value, so that the "1" found at the end must come from the click on the
    // box.
    EXPECT_EQ(U(update->GetAttribute(ZpString("enabled"), ZpString())), "0");
    auto next = [this] { ClickOn(mWindow->GetNextButton()); };
    // Makes a step that waits for a page and notes it once. The page name is captured by value
    // because the parameter is gone when the step runs later.
    auto at = [&](const char* page) {
        return [&, page] {
            if (Current() != page)
                return false;
            seen.push_back(page);
            return true;
        };
    };
    Script({
        [&] {
            EXPECT_EQ(Current(), "onstart");
            // The first page has nothing before it, so there is no way back.
            EXPECT_FALSE(mWindow->GetPreviousButton()->IsEnabled());
            EXPECT_TRUE(mWindow->GetNextButton()->IsEnabled());
            next();
            return true;
        },
        // The second text of the same page, then the licence.
        [&] {
            EXPECT_EQ(Current(), "onstart");
            next();
            return true;
        },
        at("licence"),
        [&] {
            auto* text = Find<ZpEdit>(mWindow, "licenceedit");
            EXPECT_EQ(U(text->GetText()), "First line.\nSecond line.\n");
            // Next stays locked until the licence is agreed to. The unlocked state is checked in
            // the following step, after the click has been made.
            EXPECT_FALSE(mWindow->GetNextButton()->IsEnabled());
            ClickOn(Find<ZpControl>(mWindow, "licenceagree"));
            return true;
        },
        [&] {
            EXPECT_TRUE(mWindow->GetNextButton()->IsEnabled());
            next();
            return true;
        },
        at("configuration"),
        [&] {
            ClickOn(Find<ZpControl>(mWindow, "mini"));
            return true;
        },
        [&] {
            next();
            return true;
        },
        at("components"),
        [&] {
            // Minimal: the documentation is not preselected, the plug-ins are.
            auto* docs = Find<ZpCheckBox>(mWindow, "CheckBox0");
            auto* plugins = Find<ZpCheckBox>(mWindow, "CheckBox1");
            EXPECT_EQ(docs->GetState(), 0);
            EXPECT_EQ(plugins->GetState(), 1);
            next();
            return true;
        },
        at("directories"),
        [&] {
            // The folders come from the overrides of SetUp: index 0 holds the main destination and
            // index 4 the plug-ins.
            EXPECT_EQ(U(Find<ZpEdit>(mWindow, "destination")->GetText()), mRoot + "/system0/Wizard");
            EXPECT_EQ(U(Find<ZpEdit>(mWindow, "vstplugins")->GetText()), mRoot + "/system4/VST");
            // Browse: the dialog opens on the nearest existing folder; choosing another folder keeps
            // the product's own folder below it.
            ZpCreatePath(Z(mRoot + "/chosen"));
            ClickOn(Find<ZpControl>(mWindow, "vstpluginsbrowse"));
            return true;
        },
        [&] {
            // The dialog may not be up yet on the first try, so this step repeats until it is the
            // active window.
            auto* dialog = dynamic_cast<ZpDirectoryDialog*>(ws->GetActiveWindow());
            if (dialog == nullptr)
                return false;
            // The edit names system4/VST, which does not exist yet, so the dialog starts one level
            // higher at system4.
            EXPECT_EQ(U(dialog->GetPath()), mRoot + "/system4");
            dialog->OpenPath(Z(mRoot + "/chosen"));
            // The folder tree shows the folder selected.
            EXPECT_EQ(U(Find<ZpDirectoryTreeControl>(dialog, "tree")->GetCurrentPath()), mRoot + "/chosen");
            if (const char* shots = std::getenv("ZP_WIZARD_SHOTS"))
            {
                ZpBitmap bitmap;
                ws->CopyWindowBitmap(dialog, bitmap);
                bitmap.SavePNGFile(Z(std::string(shots) + "/directory-dialog.png"));
            }
            ClickOn(Find<ZpControl>(dialog, "okbutton"));
            return true;
        },
        [&] {
            // The edit is read once the dialog has closed and the wizard is active again. The last
            // folder of the old path is kept: "chosen" becomes "chosen/VST".
            if (ws->GetActiveWindow() != mWindow)
                return false;
            EXPECT_EQ(U(Find<ZpEdit>(mWindow, "vstplugins")->GetText()), mRoot + "/chosen/VST");
            next();
            return true;
        },
        // The install thread runs on the processing page, which moves on when it ends.
        at("onsuccess"),
        [&] {
            EXPECT_FALSE(mWindow->GetNextButton()->IsVisible());
            EXPECT_TRUE(mWindow->GetExitButton()->IsVisible());
            // The box of the program to open (ticked) and the update check (not ticked).
            ZpSetupPage* page = mWindow->GetCurrentPage();
            // The boxes are picked out by type among the page's direct children, and collected
            // before any of them is clicked. One click on each reverses its state: ticked becomes
            // "0" in the definition, not ticked becomes "1".
            for (int32_t i = 0; i < page->GetChildCount(); ++i)
                if (auto* box = dynamic_cast<ZpCheckBox*>(page->GetChild(i)))
                    boxes.push_back(box);
            EXPECT_EQ(boxes.size(), 2u);
            for (ZpCheckBox* box : boxes)
                ClickOn(box);
            return true;
        },
        [&] {
            ClickOn(mWindow->GetExitButton());
            return true;
        },
    });
    EXPECT_EQ(mWindow->ShowModal(nullptr), 2);
    // An empty queue proves that the script ran to its end and the window did not close early.
    EXPECT_TRUE(mSteps.empty());
    // Holds the pages waited for with at(). The start page is missing because its steps check the
    // name directly.
    EXPECT_EQ(seen, (std::vector<std::string>{"licence", "configuration", "components", "directories", "onsuccess"}));
    EXPECT_EQ(U(mWindow->mConfiguration), "mini");
    // The boxes wrote their states; the program to open does not exist, so nothing ran.
    EXPECT_EQ(U(definition.FindSubItem(ZpString("onsuccess"))
                    ->FindSubItem(ZpString("execute"))
                    ->GetAttribute(ZpString("enabled"), ZpString())),
              "0");
    EXPECT_EQ(U(update->GetAttribute(ZpString("enabled"), ZpString())), "1");
    delete mWindow;

    // Installed files are compared with the sources of the archive. The plug-in, one.bin in the
    // sources, arrives as ZpOne.dll in the folder chosen by browsing.
    EXPECT_EQ(ReadFile(mRoot + "/system0/Wizard/readme.txt"), ReadFile(Dir() + "/src/readme.txt"));
    EXPECT_EQ(ReadFile(mRoot + "/chosen/VST/ZpOne.dll"), ReadFile(Dir() + "/src/one.bin"));
    // The minimal configuration left the documentation unticked, so its folder must not have been
    // created.
    EXPECT_FALSE(ZpPathExists(Z(mRoot + "/system0/Wizard/docs")));
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(Z(mRoot + "/system0/Wizard")));
    EXPECT_EQ(U(log.GetAttribute(ZpString("mainpath"), ZpString())), mRoot + "/system0/Wizard");
    // The uninstall entry lies in the registry, outside the test's folder, so deleting that folder
    // on the next run would not remove it.
    ZpRegistryKey key;
    key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath));
    ZpDeleteRegistryKey(key.GetHandle(), ZpString("ZpWizardBundle"));
}

// Exit is pressed three times: answered with No, answered with Yes, and then on the abort page,
// where it closes the wizard.
TEST_F(ZpSetupWizardTest, ExitAsksAndEndsOnTheAbortPage)
{
    mWindow = new ZpSetupWindow(mLibrary, nullptr);
    Script({
        [&] {
            ClickOn(mWindow->GetExitButton());
            return true;
        },
        // No keeps the wizard where it was.
        [&] {
            Answer(false);
            return true;
        },
        [&] {
            EXPECT_EQ(Current(), "onstart");
            ClickOn(mWindow->GetExitButton());
            return true;
        },
        [&] {
            Answer(true);
            return true;
        },
        [&] {
            if (Current() != "onabort")
                return false;
            EXPECT_FALSE(mWindow->GetPreviousButton()->IsVisible());
            ClickOn(mWindow->GetExitButton());
            return true;
        },
    });
    EXPECT_EQ(mWindow->ShowModal(nullptr), 2);
    EXPECT_TRUE(mSteps.empty());
    delete mWindow;
    // Next was not pressed at any point, so the install step was not reached and the destination
    // must not exist.
    EXPECT_FALSE(ZpPathExists(Z(mRoot + "/system0/Wizard")));
}

// Needs no fixture, as BrowsedPath is called without a page object. The cases: the last folder is
// appended to the choice, is not doubled when the choice already ends in it, and is matched
// regardless of case, keeping the spelling chosen.
TEST(ZpSetupWizardPaths, BrowsingKeepsTheProductFolder)
{
    struct Case
    {
        const char* current;
        const char* chosen;
        const char* result;
    } cases[] = {{"C:/Program Files/Plug-ins/Product", "D:/Audio", "D:/Audio/Product"},
                 {"C:/Program Files/Plug-ins/Product", "D:/Audio/Product", "D:/Audio/Product"},
                 {"C:/Program Files/Plug-ins/Product", "D:/Audio/PRODUCT", "D:/Audio/PRODUCT"}};
    for (const Case& c : cases)
        EXPECT_EQ(U(ZpDirectorySetupPage::BrowsedPath(Z(c.current), Z(c.chosen))), c.result) << c.chosen;
}

namespace
{

// Asks a question from its own thread and keeps the answer.
class AskingThread : public ZpThread
{
public:
    // Stops the thread while mAnswer still exists. In the base class destructor it would be too
    // late, since Thread() writes to a member of this class.
    ~AskingThread() override { Stop(); }
    // -1 until the question is answered, then 1 for Yes or 0 for No. Atomic, because the worker
    // writes it while the test's thread reads it.
    std::atomic<int32_t> mAnswer{-1};

protected:
    int32_t Thread() override
    {
        // Blocks the worker until there is an answer. Passing the thread itself lets a stop
        // request end the wait, which then counts as No.
        mAnswer = ZpShowMessageFromWorker(ZpWorkerMessage::kQuestion, ZpString("Replace the file?"), nullptr, this)
                      ? 1
                      : 0;
        return 0;
    }
};

} // namespace

// Two halves: a question answered in a running modal loop, and one withdrawn because its thread is
// stopped while no loop runs.
TEST_F(ZpSetupWizardTest, AWorkerAsksTheGuiThreadAndWaitsForTheAnswer)
{
    ZpControl main(nullptr, ZpString("main"));
    main.SetSize(300, 200);
    main.SetFlag(ZpControl::kAutoSaveState, false);
    main.CreateWindow(nullptr, true);
    mWindow = nullptr;
    AskingThread worker;
    ZpMessageDialogWindow* box = nullptr;
    bool started = false;
    ws->SetIdleHandler([&] {
        // The worker is started from inside the modal loop, so the GUI thread is already handling
        // messages when the question arrives.
        if (!started)
        {
            worker.Start();
            started = true;
        }
        else if (box == nullptr)
        {
            // The box appears on this (the GUI) thread while the worker waits.
            box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
            if (box != nullptr)
            {
                // Still -1 while the box is shown: the worker has not gone on without its answer.
                EXPECT_EQ(worker.mAnswer.load(), -1);
                ClickOn(box->GetButton(0));
            }
        }
        else if (worker.mAnswer.load() != -1)
        {
            // The loop ends after the worker has stored its answer, not right after the click, so
            // the check below does not race with it.
            main.EndModal(1);
        }
        ws->AdvanceClock(10);
        return true;
    });
    main.ShowModal(nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(worker.mAnswer.load(), 1);
    worker.Wait(-1);

    // Stopped while the question is still queued: no box, the answer No.
    AskingThread stopped;
    stopped.Start();
    // Gives the worker about a second, 500 times 2 ms, to queue its question. No messages are
    // handled here, so the question stays in the queue.
    for (int32_t i = 0; i < 500 && windows->GetPendingCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(windows->GetPendingCount(), 1);
    stopped.RequestStop();
    stopped.Wait(-1);
    // 0 and not -1 shows that the call returned with No and the thread ran to its end. The queue
    // must be empty too, or the question could still appear later.
    EXPECT_EQ(stopped.mAnswer.load(), 0);
    EXPECT_EQ(windows->GetPendingCount(), 0);
}

// The wizard's archive refused midway (a name that leaves the target after a file that was fine,
// or that file's entry cut short) shows the error, and the test's whole tree is as before, byte for
// byte: no file, no folder, no log.
TEST_F(ZpSetupWizardTest, AFailedInstallationShowsItsErrorAndEnds)
{
    struct Case
    {
        const char* what;
        bool cut;
        const char* message;
    };
    const Case cases[] = {
        {"a name leaving the target midway", false, "Invalid file name (../../outside.txt) in the setup data."},
        {"an entry cut short", true, "Source compressed stream has invalid content."},
    };
    // Each case opens the archive anew, because the cut case edits the entries in memory.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZpLargeResourceLibrary library;
        library.OpenFile(Z(Dir() + "/traversal.dat"));
        if (c.cut)
        {
            std::vector<ZpXmlItem*> files;
            library.GetDirectory().FindAllSubItems(ZpString("file"), files);
            ASSERT_EQ(files.size(), 2u);
            // The second entry gets a harmless name, so the name check passes and the size becomes
            // the reason for the failure. One byte more than the real size, say 11 for 10, makes
            // the data end too early.
            files[1]->SetAttribute(ZpString("name"), ZpString("second.txt"));
            const int64_t size = files[1]->GetAttribute(ZpString("filesize"), ZpString()).ToInteger(10);
            files[1]->SetAttribute(ZpString("filesize"), ZpString::FromInteger(size + 1));
        }
        // Taken before the wizard exists, so anything left behind by building it or by the failed
        // installation counts as a difference. The empty system folders are part of it.
        const auto before = Tree(mRoot);
        mWindow = new ZpSetupWindow(library, nullptr);
        std::string message;
        Script({
            // Only the directory page has something to show; the installation then fails.
            [&] {
                EXPECT_EQ(Current(), "directories");
                ClickOn(mWindow->GetNextButton());
                return true;
            },
            [&] {
                // The error comes from the running installation, so the step repeats until its box
                // is the active window.
                auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
                if (box == nullptr)
                    return false;
                message = U(box->GetInfo()->GetContent()->mText);
                ClickOn(box->GetButton(0));
                return true;
            },
        });
        // The error page has no texts, so it passes on and the wizard ends.
        EXPECT_EQ(mWindow->ShowModal(nullptr), 1);
        EXPECT_TRUE(mSteps.empty());
        EXPECT_EQ(message, c.message);
        delete mWindow;
        mWindow = nullptr;
        EXPECT_EQ(Tree(mRoot), before);
    }
}

TEST_F(ZpSetupWizardTest, PreviousInstallationsAreListedFromTheirQuotedUninstallString)
{
    // One entry whose quoted program (with an argument) exists, one whose program does not.
    const std::string program = mRoot + "/old/setup.exe";
    ZpCreatePath(Z(mRoot + "/old"));
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the wizard looks for it.
    std::ofstream(program) << "old";
    ZpXmlItem old(ZpString("install"));
    old.SetAttribute(ZpString("name"), ZpString("Old Bundle"));
    old.SetAttribute(ZpString("installationname"), ZpString("ZpOldBundle"));
    ZpWriteUninstallEntry(old, Z(program), ZpString("Zephane"), ZpString());
    {
        ZpRegistryKey key;
        // Replaces the uninstall command with a quoted path followed by an argument. The wizard
        // must take the part between the quotes to find the program; the whole string is no
        // existing path.
        key.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath) + ZpString("\\ZpOldBundle"));
        key.SetString(ZpString("UninstallString"), Z("\"" + program + "\" /quiet"));
    }
    old.SetAttribute(ZpString("installationname"), ZpString("ZpGoneBundle"));
    ZpWriteUninstallEntry(old, Z(mRoot + "/gone/setup.exe"), ZpString("Zephane"), ZpString());
    ZpXmlItem& definition = mLibrary.GetDirectory();
    // Three names, of which one may be listed: ZpOldBundle has an entry and a program,
    // ZpGoneBundle an entry without its program, and ZpNeverInstalled no entry at all.
    definition.AddSubItem(ZpString("uninstall"))->SetValue(ZpString("ZpOldBundle"));
    definition.AddSubItem(ZpString("uninstall"))->SetValue(ZpString("ZpGoneBundle"));
    definition.AddSubItem(ZpString("uninstall"))->SetValue(ZpString("ZpNeverInstalled"));
    std::string question;
    // The question comes while the window is built; No leaves everything and opens the wizard.
    ws->SetIdleHandler([&] {
        auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
        // The empty text marks the question as not yet seen, so it is answered once. The handler
        // must be set before the constructor runs, as that is where the box waits.
        if (box != nullptr && question.empty())
        {
            question = U(box->GetInfo()->GetContent()->mText);
            ClickOn(box->GetButton(1));
        }
        ws->AdvanceClock(10);
        return true;
    });
    mWindow = new ZpSetupWindow(mLibrary, nullptr);
    // The list shows the installation name, ZpOldBundle, and not the display name "Old Bundle".
    EXPECT_EQ(question, "Setup needs to uninstall following software from your computer.\n\nZpOldBundle\n\n"
                        "Do you want to proceed?");
    EXPECT_EQ(Current(), "onstart");
    delete mWindow;
    // Both entries were written to the registry by this test and would outlast its folder.
    ZpRegistryKey list;
    list.Open(ZpRegistryKey::LocalMachine(), ZpString(kZpUninstallListPath));
    ZpDeleteRegistryKey(list.GetHandle(), ZpString("ZpOldBundle"));
    ZpDeleteRegistryKey(list.GetHandle(), ZpString("ZpGoneBundle"));
}

TEST_F(ZpSetupWizardTest, GradientPanelsPaintTheirEndsAndLines)
{
    ZpControl window(nullptr, ZpString("gradients"));
    window.SetFlag(ZpControl::kAutoSaveState, false);
    window.CreateWindow(nullptr, ZpString("Gradients"), false, ZpPoint{0, 0}, ZpSize{200, 100});
    window.SetCaptionType(0);
    auto* dark = new ZpPanelGradientBlack(&window, ZpString("dark"));
    auto* lined = new ZpPanelGradient(&window, ZpString("lined"));
    // Equal colours at both ends make the gradient a flat 100, so a pixel beside the line has a
    // known value at any height.
    lined->mTopColor = ZpColor(100, 100, 100, 255);
    lined->mBottomColor = ZpColor(100, 100, 100, 255);
    lined->mLeftLine = 0;
    lined->mBrightness[2] = 2.0f;
    for (ZpControl* panel : {static_cast<ZpControl*>(dark), static_cast<ZpControl*>(lined)})
    {
        panel->SetMinimalClientSize(100, 60);
        panel->SetLayoutRatio(100, 100);
    }
    auto* row = new ZpLayoutHorizontal(&window);
    row->AddControl(dark);
    row->AddControl(lined);
    window.ShowWindowTree();
    // Handles messages until none are left, for at most 20 rounds, so the panels are laid out and
    // painted before the picture is taken.
    for (int i = 0; i < 20 && ws->PumpMessages() > 0; ++i)
    {
    }
    ZpBitmap bitmap;
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, bitmap));
    // Turns a position inside a control into an index of the row-by-row pixel array. With origin
    // (100, 0) and a bitmap 200 wide, (1, 30) is 30 * 200 + 101 = 6101.
    auto pixel = [&](ZpControl* control, int32_t x, int32_t y) {
        return bitmap.GetPixels()[(control->GetOriginY() + y) * bitmap.GetWidth() + control->GetOriginX() + x];
    };
    // Dark grey at the top to black at the bottom, whatever the style.
    const ZpColor top = pixel(dark, dark->GetWidth() / 2, 0);
    const ZpColor bottom = pixel(dark, dark->GetWidth() / 2, dark->GetHeight() - 1);
    EXPECT_NEAR(top.r, 64, 2);
    EXPECT_NEAR(top.g, 64, 2);
    EXPECT_LE(bottom.r, 3);
    // The left line in the style's colour 0 made twice as bright (each channel at most 255), then
    // the gradient from the next column on.
    ZpColor style;
    // The expected line colour is asked from the style itself, so the test does not depend on a
    // fixed colour value.
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = windows->GetStyle()->CreateDrawer(&bitmap, *lined);
    ASSERT_NE(drawer, nullptr);
    drawer->GetStdColor(style, 0);
    const ZpColor line = pixel(lined, 0, lined->GetHeight() / 2);
    // (Blending rounds by a step or two.)
    ASSERT_GT(style.r, 127);
    EXPECT_NEAR(line.r, std::min(255, style.r * 2), 2);
    EXPECT_NEAR(line.g, std::min(255, style.g * 2), 2);
    // Column 1 already has the gradient's 100, so the line is one pixel wide.
    const ZpColor inside = pixel(lined, 1, lined->GetHeight() / 2);
    EXPECT_NEAR(inside.r, 100, 2);
}

// The setup's windows have the help of the window manager: the directory dialog's caption help
// button shows the help window (the apology, as nothing in it has help), and F1 over a control
// with help shows that help.
TEST_F(ZpSetupWizardTest, HelpButtonAndF1ShowTheHelpWindow)
{
    auto dialog = std::make_unique<ZpDirectoryDialog>(ZpString(), ZpString("Select directory"));
    dialog->OpenPath(Z(mRoot));
    ZpControl* tree = Find<ZpControl>(dialog.get(), "tree");
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> titles, texts;
    int32_t waits = 0;
    // The help window, once shown: its title and plain text are noted and it is closed. A window
    // that does not come ends the dialog.
    auto helpShown = [&] {
        auto* help = dynamic_cast<ZpViewerWindow*>(ws->GetActiveWindow());
        if (help == nullptr)
        {
            // The first 299 misses repeat the step; the 300th ends the dialog with -5, which also
            // fails the check for 2 below. The count starts again after a window was shown.
            if (++waits < 300)
                return false;
            ADD_FAILURE() << "no help window";
            dialog->EndModal(-5);
            return true;
        }
        waits = 0;
        titles.push_back(U(ws->GetWindowState(help).title));
        auto* text = dynamic_cast<ZpControlContent*>(help->GetViewer()->GetTextControl());
        // An empty text is noted if the viewer's control is of another type, so titles and texts
        // keep the same length.
        texts.push_back(text != nullptr ? U(text->GetContent()->mText) : "");
        help->EndModal(1);
        return true;
    };
    Script({
        [&] {
            if (ws->GetActiveWindow() != dialog.get())
                return false;
            // The help button belongs to the caption that the style draws, so it is reached
            // through the style and not by a control name.
            auto* caption = static_cast<ZpTexturedStyle::ControlCaptionInstance*>(
                ZpTexturedStyle::FindCaptionInstance(*dialog));
            ZpButton* button = caption != nullptr
                                   ? caption->GetStandardButton(ZpTexturedStyle::CaptionButton::kHelp)
                                   : nullptr;
            EXPECT_NE(button, nullptr) << "the dialog's caption has a help button";
            if (button == nullptr)
            {
                dialog->EndModal(-5);
                return true;
            }
            ClickOn(button);
            return true;
        },
        helpShown,
        [&] {
            if (ws->GetActiveWindow() != dialog.get())
                return false;
            tree->SetHelpText(ZpString("<name>Folder tree</name> chooses the folder."));
            const int32_t x = tree->GetOriginX() + tree->GetWidth() / 2;
            const int32_t y = tree->GetOriginY() + tree->GetHeight() / 2;
            // The pointer is moved over the tree before F1 is pressed, as the key asks for the
            // help of the control under it.
            ws->InjectMouse(dialog.get(), ZpSystemEvent::kMouseMove, x, y);
            ws->InjectKey(dialog.get(), ZpSystemEvent::kKeyDown, kZpKeyF1);
            return true;
        },
        helpShown,
        [&] {
            if (ws->GetActiveWindow() != dialog.get())
                return false;
            dialog->EndModal(2);
            return true;
        },
    });
    EXPECT_EQ(dialog->ShowModal(nullptr), 2);
    EXPECT_TRUE(mSteps.empty());
    // Fatal, because the checks below index into both lists.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Information");
    EXPECT_EQ(texts[0], "Sorry, no help is defined for this control.");
    EXPECT_EQ(titles[1], "Information");
}
