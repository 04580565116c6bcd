#include "setup/zp_setup_application.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_help_window.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_clipboard_text.h"
#include "gui/window/zp_windows.h"
#include "io/zp_md5_stream.h"
#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_roles.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_system_helpers.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/update/zp_downloader.h"
#include "setup/update/zp_uninstall_window.h"
#include "setup/update/zp_update_installer_window.h"
#include "setup/wizard/zp_setup_window.h"

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

void ConsoleLine(const ZpString& text)
{
    ZpConsoleStream console;
    console.WriteTextLine(text);
}

} // namespace

ZpWindows* ZpCreateSetupWindows(ZpStyle* style, ZpWindowSystem* windowSystem)
{
    return new ZpDialogWindows(style, windowSystem);
}

ZpModule* ZpCreateSetupApplication()
{
    return new ZpSetupApplication;
}

ZpSetupApplication::ZpSetupApplication() = default;

ZpSetupApplication::~ZpSetupApplication()
{
    DestroyWindows();
}

void ZpSetupApplication::CreateWindows()
{
    if (ZpGetWindows() != nullptr)
        return;
    ZpRegisterStandardControls();
    ZpRegisterSTMLContent();
    ZpWindows* windows = nullptr;
    try
    {
        windows = ZpCreateSetupWindows(new ZpTexturedStyle, nullptr);
    }
    catch (const ZpException&)
    {
        windows = ZpCreateSetupWindows(nullptr, nullptr);
    }
    ZpSetWindows(windows);
    SetOwnsWindowManager(true);
}

void ZpSetupApplication::DestroyWindows()
{
    if (!OwnsWindowManager() || ZpGetWindows() == nullptr)
        return;
    SetOwnsWindowManager(false);
    ZpWindows* windows = ZpSetWindows(nullptr);
    delete windows;
}

int32_t ZpSetupApplication::Main()
{
    CreateWindows();
    ZpStringList& arguments = GetArguments();
    for (int32_t i = 0; i < arguments.GetCount(); ++i)
    {
        if (arguments[i].GetLength() > kMaxArgumentLength)
        {
            ShowErrorMessage(ZpContent(Tr("The command line is too long.")), nullptr, ZpString());
            DestroyWindows();
            return 0;
        }
    }
    const ZpString programPath = GetPath();
    if (arguments.GetCount() > 0 && arguments[0].CompareNoCase(ZpString("md5")) == 0)
    {
        const int32_t result = RunMd5(arguments.GetCount() > 1 ? arguments[1] : ZpString("setup.dat"));
        DestroyWindows();
        return result;
    }
    int32_t result = 0;
    try
    {
        const ZpString folder = ZpExtractDirectory(programPath);
        ZpSetCurrentDirectory(folder);
        mProgram = std::make_unique<ZpSfx>(programPath);
        const bool hasLog = ZpPathExists(ZpInstallationLogPath(folder));
        switch (ZpChooseSetupRole(arguments, mProgram->IsOpen(), hasLog, programPath))
        {
        case ZpSetupRole::kUpdateSetup:
            // Bounded: a program that stays locked is reported instead of retried for hours.
            if (!ZpReplaceProgram(programPath, ZpJoinPath(folder, ZpString("setup.exe")), kReplaceAttempts, 1000))
                ShowErrorMessage(ZpContent(Tr("The installed setup program could not be replaced.")), nullptr,
                                 ZpString());
            break;
        case ZpSetupRole::kUpdateManager:
            ZpRunUpdateManager(folder);
            break;
        case ZpSetupRole::kUninstaller:
            result = RunUninstaller(folder);
            break;
        case ZpSetupRole::kLoosePayload:
        case ZpSetupRole::kArchive:
        case ZpSetupRole::kMd5:
            result = RunPayload();
            break;
        }
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpContent(e.GetMessage()), nullptr, ZpString());
    }
    DestroyWindows();
    return result;
}

int32_t ZpSetupApplication::RunMd5(const ZpString& file)
{
    try
    {
        ConsoleLine(ZpString("Generate MD5"));
        ConsoleLine(file);
        ConsoleLine(ZpString("Processing..."));
        ZpString digits;
        {
            ZpProgressWindowScope progress(ZpContent(Tr("Generating MD5...")), nullptr, 0.0, 1.0, 0.0, false, 1);
            digits = ZpWriteMd5File(file);
        }
        ConsoleLine(ZpString("Resulting hash: ") + digits);
        ZpSetClipboardText(digits);
        ZpString text = digits;
        AskForText(ZpContent(ZpString("Resulting MD5 hash is")), text, false, nullptr, ZpString());
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpContent(e.GetMessage()), nullptr, ZpString());
    }
    return 0;
}

bool ZpSetupApplication::CheckLoosePayload(const ZpString& payload)
{
    ZpIntegrity integrity = ZpIntegrity::kUnavailable;
    {
        ZpProgressWindowScope progress(ZpContent(Tr("Checking installer integrity...")), nullptr, 0.0, 1.0, 0.0, false,
                                       1);
        integrity = ZpCheckIntegrity(payload);
    }
    if (integrity != ZpIntegrity::kDiffers)
        return true;
    return AskQuestion(ZpContent(Tr("We are very sorry, but the installer is corrupt. It is strongly recommended to "
                                    "download it again.\n\nDo you want to try to install the software anyway?")),
                       nullptr, true, ZpString());
}

int32_t ZpSetupApplication::RunPayload()
{
    ZpStream* payload = mProgram.get();
    if (!mProgram->IsOpen())
    {
        const ZpString loose = ZpJoinPath(ZpExtractDirectory(GetPath()), ZpString("setup.dat"));
        if (!CheckLoosePayload(loose))
            return -1;
        try
        {
            mDefinitionFile = std::make_unique<ZpStdFileStream>(loose, ZpStdFileStream::kRead);
        }
        catch (const ZpException&)
        {
            throw ZpException(ZpString(), Tr("Cannot load setup definition. The installer is corrupt. Please "
                                             "download it again or contact support."),
                              0);
        }
        payload = mDefinitionFile.get();
    }
    mPayload.Open(*payload);
    ZpXmlItem& definition = mPayload.GetDirectory();
    switch (ZpChoosePayloadRole(definition))
    {
    case ZpPayloadRole::kDownloader:
        ZpRunDownloader(*definition.FindSubItem(ZpString("downloadinformation")), ZpExtractDirectory(GetPath()),
                        mProgram.get(), [this](const ZpString& file) { RunWizard(file); });
        return 0;
    case ZpPayloadRole::kUpdatePackage:
        return InstallUpdatePackage();
    case ZpPayloadRole::kWizard:
        break;
    }
    return RunWizard();
}

int32_t ZpSetupApplication::RunWizard(const ZpString& payloadFile)
{
    mDefinitionFile = std::make_unique<ZpStdFileStream>(payloadFile, ZpStdFileStream::kRead);
    mPayload.Open(*mDefinitionFile);
    if (ZpChoosePayloadRole(mPayload.GetDirectory()) != ZpPayloadRole::kWizard)
    {
        ShowErrorMessage(ZpContent(Tr("This package cannot be installed by this setup program.")), nullptr,
                         ZpString());
        return 0;
    }
    return RunWizard();
}

int32_t ZpSetupApplication::RunWizard()
{
    std::unique_ptr<ZpSetupWindow> window(new ZpSetupWindow(mPayload, mProgram.get()));
    window->ShowModal(nullptr);
    return 0;
}

int32_t ZpSetupApplication::RunUninstaller(const ZpString& folder)
{
    bool update = false;
    {
        std::unique_ptr<ZpUninstallWindow> window(new ZpUninstallWindow(nullptr, folder));
        window->ShowModal(nullptr);
        update = window->IsUpdateChosen();
    }
    if (update)
        ZpRunUpdateManager(folder);
    return 0;
}

int32_t ZpSetupApplication::InstallUpdatePackage()
{
    ZpXmlItem& definition = mPayload.GetDirectory();
    ZpXmlItem* package = definition.FindSubItem(ZpString("updateinformation"));
    ZpString folder;
    try
    {
        ZpRegistryKey key;
        key.Open(ZpRegistryKey::LocalMachine(),
                 ZpString(kZpUninstallListPath) + ZpString("\\") +
                     definition.GetAttribute(ZpString("installationname"),
                                             definition.GetRequiredAttribute(ZpString("name"))));
        folder = ZpExtractDirectory(ZpNormalizePath(ZpUninstallProgramPath(key.GetValue(ZpString("UninstallString")))));
        key.Close();
    }
    catch (const ZpException&)
    {
        folder = ZpString();
    }
    if (folder.IsEmpty() || !ZpPathExists(ZpInstallationLogPath(folder)))
    {
        ShowErrorMessage(ZpContent(Tr("No installation has been found on this computer. You either didn't install "
                                      "the software or a buggy antivirus/registry cleaner removed important "
                                      "components. Please reinstall the software.")),
                         nullptr, ZpString());
        return 0;
    }
    ZpSetCurrentDirectory(folder);
    ZpStream& payload = mDefinitionFile ? static_cast<ZpStream&>(*mDefinitionFile) : static_cast<ZpStream&>(*mProgram);
    // The installation's setup program becomes this one (without its package), still carrying
    // the installation's definition, once the package is in place: a refused or failed package
    // leaves the installation as it was.
    if (ZpRunPackageInstaller(folder, *package, payload) && mProgram->IsOpen())
    {
        try
        {
            std::unique_ptr<ZpStream> own(mProgram->GetProgramStream());
            const ZpString installed = ZpInstalledProgramPath(folder);
            ZpXmlItem installedDefinition;
            if (ZpReadInstalledDefinition(installed, installedDefinition))
                ZpWriteInstalledProgram(*own, installedDefinition, installed);
            else
            {
                ZpSafeFileStream out(installed);
                own->CopyTo(out);
                out.Commit();
            }
        }
        catch (const ZpException&)
        {
        }
    }
    return 0;
}
