/*
 * Writes a shell link through the shell's COM objects. The target becomes an item-id list and
 * goes, with arguments, description and working folder, onto an IShellLinkW, which IPersistFile
 * then saves. If the object cannot be made, the target not resolved or the file not saved, one
 * flag stays false, and the exception follows only after the COM objects are released.
 */
#include "setup/engine/zp_shortcuts.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_platform_win32.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace
{

// The shell's item-id list of a path (the caller frees it with CoTaskMemFree).
LPITEMIDLIST ItemIdList(const ZpString& path)
{
    ZpString copy = path;
    // The shell parses paths of at most MAX_PATH characters.
    if (copy.GetLength() >= MAX_PATH)
        ZpThrowFormat(kZpErrorGeneral, "Could not resolve path {0}.", path);
    IShellFolder* desktop = nullptr;
    LPITEMIDLIST list = nullptr;
    HRESULT result = SHGetDesktopFolder(&desktop);
    if (SUCCEEDED(result))
    {
        // Zero-filled, so the text stays terminated: at most 259 characters are copied into 260
        // places.
        wchar_t buffer[MAX_PATH] = {};
        const char16_t* text = copy.GetWideText();
        for (int32_t i = 0; i < copy.GetLength(); ++i)
            buffer[i] = static_cast<wchar_t>(text[i]);
        result = desktop->ParseDisplayName(nullptr, nullptr, buffer, nullptr, &list, nullptr);
        desktop->Release();
    }
    if (FAILED(result) || list == nullptr)
        ZpThrowFormat(kZpErrorGeneral, "Could not resolve path {0}.", path);
    return list;
}

} // namespace

void ZpCreateShellLink(const ZpString& target, const ZpString& linkFile, const ZpString& arguments,
                       const ZpString& description)
{
    // The shell wants whole paths: a drive and backslashes.
    ZpString windowsTarget = ZpNormalizePath(target);
    windowsTarget.ReplaceChar(u'/', ZpString("\\"));
    ZpString link = ZpNormalizePath(linkFile), args = arguments;
    link.ReplaceChar(u'/', ZpString("\\"));
    // Without a description the link shows its target path.
    ZpString text = description.IsEmpty() ? windowsTarget : description;
    ZpString folder = ZpExtractDirectory(windowsTarget);
    // A success, even on a thread that already uses COM, needs its own CoUninitialize; a failure
    // must not be balanced by one.
    const HRESULT com = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink))))
    {
        // ItemIdList throws for a target it cannot resolve. Catching that here lets the release
        // and CoUninitialize below run; saved is still false and reports the failure.
        try
        {
            LPITEMIDLIST list = ItemIdList(windowsTarget);
            shellLink->SetIDList(list);
            CoTaskMemFree(list);
            if (!args.IsEmpty())
                shellLink->SetArguments(ZpAsWide(args.GetWideText()));
            shellLink->SetDescription(ZpAsWide(text.GetWideText()));
            shellLink->SetWorkingDirectory(ZpAsWide(folder.GetWideText()));
            IPersistFile* file = nullptr;
            if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
            {
                // Until here the link exists only in memory, so the result of Save alone decides
                // success.
                saved = SUCCEEDED(file->Save(ZpAsWide(link.GetWideText()), TRUE));
                file->Release();
            }
        }
        catch (const ZpException&)
        {
        }
        shellLink->Release();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!saved)
        throw ZpException(ZpFormat(ZpTranslate(ZpString("Could not create file link at \"{0}\" to \"{1}\".")), link,
                                   target) +
                              ZpString(" ") + ZpGetLastErrorText(),
                          kZpErrorGeneral);
}
