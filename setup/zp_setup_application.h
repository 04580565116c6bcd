#pragma once
// The setup program's module: chooses its role from the command line and what lies beside the
// program (the MD5 text of a loose payload, the replacement of an installed setup program, the
// removal of an installation, or the wizard over the payload appended to the program or in
// "setup.dat") and runs it.
#include "core/zp_module.h"
#include "setup/engine/zp_large_resource_library.h"

#include <memory>

class ZpStyle;
class ZpWindowSystem;
class ZpWindows;

class ZpSetupApplication : public ZpWindowsModule
{
public:
    // Longest command-line argument accepted, in characters.
    static constexpr int32_t kMaxArgumentLength = 1023;
    // Attempts (one second apart) of replacing an installed setup program that is still running.
    static constexpr int32_t kReplaceAttempts = 30;

    ZpSetupApplication();
    ~ZpSetupApplication() override;

    // The role; 0 after every completed role (also after an error message), -1 when the user
    // declined to install a payload that failed its integrity check.
    int32_t Main() override;

    // Each shows its errors and returns the exit code.
    int32_t RunMd5(const ZpString& file);
    // The payload (appended, or the loose "setup.dat") and the role its definition asks for: the
    // downloader, the update-package installer or the wizard.
    int32_t RunPayload();
    // The wizard over the payload file (a downloaded ".dat"), or over the opened payload.
    int32_t RunWizard(const ZpString& payloadFile);
    int32_t RunWizard();
    // The uninstaller window of the installation in folder, which may hand over to the update
    // manager.
    int32_t RunUninstaller(const ZpString& folder);
    // The payload is an update package: applied to the installation the uninstall entry names,
    // whose setup program is then replaced by this one.
    int32_t InstallUpdatePackage();

    ZpLargeResourceLibrary& GetPayload() { return mPayload; }

private:
    void CreateWindows();
    void DestroyWindows();
    // False when the user declined a payload whose digest differs.
    bool CheckLoosePayload(const ZpString& payload);

    std::unique_ptr<ZpSfx> mProgram;
    std::unique_ptr<ZpStdFileStream> mDefinitionFile;
    ZpLargeResourceLibrary mPayload;
};

// The setup program's window manager (not yet the global one), on the given style and window
// system (null: none, the system's own): the one with the dialogs, so that a caption's help
// button and F1 show the help window.
ZpWindows* ZpCreateSetupWindows(ZpStyle* style, ZpWindowSystem* windowSystem);

// Creates the application as the program's module (the module factory of setup.exe).
ZpModule* ZpCreateSetupApplication();
