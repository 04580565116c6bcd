#include "setup/zp_setup_application.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_clipboard_text.h"
#include "gui/window/zp_windows.h"
#include "io/zp_md5_stream.h"
#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_roles.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_system_helpers.h"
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
        windows = new ZpWindows(new ZpTexturedStyle, nullptr);
    }
    catch (const ZpException&)
    {
        windows = new ZpWindows(nullptr, nullptr);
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
            ShowErrorMessage(ZpContent(Tr("Updates are not supported by this setup program.")), nullptr, ZpString());
            break;
        case ZpSetupRole::kUninstaller:
            result = RunRemoval(folder);
            break;
        case ZpSetupRole::kLoosePayload:
        case ZpSetupRole::kArchive:
        case ZpSetupRole::kMd5:
            result = RunWizard();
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

int32_t ZpSetupApplication::RunWizard()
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
    if (ZpChoosePayloadRole(mPayload.GetDirectory()) != ZpPayloadRole::kWizard)
    {
        ShowErrorMessage(ZpContent(Tr("This package cannot be installed by this setup program.")), nullptr,
                         ZpString());
        return 0;
    }
    std::unique_ptr<ZpSetupWindow> window(new ZpSetupWindow(mPayload, mProgram.get()));
    window->ShowModal(nullptr);
    return 0;
}

int32_t ZpSetupApplication::RunRemoval(const ZpString& folder)
{
    ZpXmlItem log;
    log.LoadFromFile(ZpInstallationLogPath(folder));
    ZpFormatter question(Tr("Do you want to remove {0} from your computer?"));
    question.AddString(log.GetRequiredAttribute(ZpString("name")));
    if (!AskQuestion(ZpContent(question.GetText()), nullptr, false, ZpString()))
        return 0;
    ZpPathMacros macros;
    macros.CreatePathMacros(false);
    ZpInstallationFolders folders;
    folders.adminRights = ZpSetupFlag(log, "adminrights", true);
    folders.programs = ZpGetSystemPath(folders.adminRights ? kZpCommonPrograms : kZpUserPrograms);
    folders.desktop = ZpGetSystemPath(folders.adminRights ? kZpCommonDesktop : kZpUserDesktop);
    int32_t failures = 0;
    {
        ZpProgressWindowScope progress(ZpContent(Tr("Removing files...")), nullptr, 0.0, 1.0, 0.0, false, 1);
        failures = ZpRemoveInstallation(log, macros, folders, nullptr);
    }
    if (failures > 0)
    {
        ZpFormatter message(Tr("{0} files or folders could not be removed."));
        message.AddString(ZpString::FromInteger(failures));
        ShowInformationMessage(ZpContent(message.GetText()), nullptr, ZpString());
    }
    return 0;
}
