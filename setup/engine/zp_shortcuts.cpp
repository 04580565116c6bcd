#include "setup/engine/zp_shortcuts.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_stream.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_text.h"

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

// A "shortcutdirectory" below base; its name must stay inside base.
ZpString FolderPath(const ZpString& base, const ZpXmlItem& folder)
{
    const ZpString name = folder.GetRequiredAttribute(ZpString("name"));
    if (!ZpIsSafeRelativeName(name))
        ZpThrowFormat(kZpErrorGeneral, "Invalid file name ({0}) in the setup data.", name);
    return ZpJoinPath(base, name);
}

bool IsAddress(const ZpString& target)
{
    return target.FindNoCase(ZpString("://")) >= 0;
}

} // namespace

ZpShortcuts::ZpShortcuts(const ZpPathMacros& macros, const ZpString& mainFolder, const ZpString& desktopFolder)
    : mMacros(macros)
    , mMainFolder(mainFolder)
    , mDesktopFolder(desktopFolder)
{
}

void ZpShortcuts::Links(const ZpString& base, const ZpXmlItem& element)
{
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& shortcut = *element.GetSubItem(i);
        if (!Named(shortcut, "shortcut"))
            continue;
        ZpString target, arguments;
        const ZpString preset = shortcut.GetAttribute(ZpString("preset"), ZpString());
        if (!preset.IsEmpty() || const_cast<ZpXmlItem&>(shortcut).HasAttribute(ZpString("preset")))
        {
            if (preset.CompareNoCase(ZpString("uninstall")) == 0 || preset.CompareNoCase(ZpString("update")) == 0)
            {
                target = ZpJoinPath(mMainFolder, ZpString("setup.exe"));
                arguments = preset;
            }
        }
        else
        {
            target = mMacros.ExpandMacros(shortcut.GetRequiredAttribute(ZpString("destination")));
            arguments = shortcut.GetAttribute(ZpString("arguments"), ZpString());
        }
        if (!IsAddress(target) && (target.IsEmpty() || !ZpPathExists(target)))
            continue;
        const ZpString name = shortcut.GetRequiredAttribute(ZpString("name"));
        if (!ZpIsSafeRelativeName(name))
            continue;
        const bool desktop = ZpSetupFlag(shortcut, "desktop", false);
        const ZpString link = ZpJoinPath(desktop ? mDesktopFolder : base, name);
        try
        {
            CreateLink(target, link, arguments, shortcut.GetValue());
        }
        catch (const ZpException&)
        {
        }
        catch (...)
        {
            ZpReportUnexpectedException("Links");
        }
    }
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& folder = *element.GetSubItem(i);
        if (!Named(folder, "shortcutdirectory"))
            continue;
        const ZpString path = FolderPath(base, folder);
        ZpCreatePath(path);
        Links(path, folder);
    }
}

void ZpShortcuts::RemoveLinks(const ZpString& base, const ZpXmlItem& element)
{
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& shortcut = *element.GetSubItem(i);
        if (!Named(shortcut, "shortcut"))
            continue;
        try
        {
            const ZpString name = shortcut.GetRequiredAttribute(ZpString("name"));
            if (!ZpIsSafeRelativeName(name))
                continue;
            const bool desktop = ZpSetupFlag(shortcut, "desktop", false);
            DeleteLink(ZpJoinPath(desktop ? mDesktopFolder : base, name));
        }
        catch (const ZpException&)
        {
        }
    }
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& folder = *element.GetSubItem(i);
        if (!Named(folder, "shortcutdirectory"))
            continue;
        const ZpString path = FolderPath(base, folder);
        RemoveLinks(path, folder);
        try
        {
            ZpRemoveDirectory(path);
        }
        catch (const ZpException&)
        {
        }
    }
}

void ZpShortcuts::CreateLink(const ZpString& target, const ZpString& link, const ZpString& arguments,
                             const ZpString& description)
{
    if (IsAddress(target))
    {
        ZpSafeFileStream file(link + ZpString(".url"));
        const std::string text = "[InternetShortcut]\nURL=" + target.ToUTF8String() + "\n";
        file.Write(text.data(), static_cast<int32_t>(text.size()));
        file.Commit();
        return;
    }
    ZpCreateShellLink(target, link + ZpString(".lnk"), arguments, description);
}

void ZpShortcuts::DeleteLink(const ZpString& link)
{
    const ZpString url = link + ZpString(".url");
    ZpDeleteFile(ZpPathExists(url) ? url : link + ZpString(".lnk"));
}
