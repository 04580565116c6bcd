/*
 * Turns a style folder and a requested name into a pack's path, and a module path with data
 * folders into the ordered list of files that may hold the module's own pack. Names are matched
 * against a fresh folder listing without regard to case. No pack is opened here.
 */
#include "gui/styles/zp_style_packs.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"

namespace {

ZpString withoutExtension(const ZpString& fileName)
{
    // Only the last dot counts: "Dark.v2.zprf" gives "Dark.v2", to which ZpFindStylePack appends
    // the extension again.
    const int32_t dot = fileName.FindReverse(u'.');
    return dot < 0 ? fileName : fileName.Mid(0, dot);
}

} // namespace

void ZpListStylePacks(const ZpString& directory, ZpStringList& names)
{
    names.Clear();
    if (directory.IsEmpty() || !ZpDirectoryExists(directory))
        return;
    ZpFileTypeFilter filter;
    ZpStringList extensions;
    extensions.Add(ZpString(kZpStylePackExtension));
    filter.AddType(ZpString(), extensions);
    ZpStringList files;
    ZpGetFileList(false, true, directory, directory, false, files, &filter);
    for (int32_t i = 0; i < files.GetCount(); ++i)
        names.Add(withoutExtension(ZpGetFileName(files[i])));
}

ZpString ZpFindStylePack(const ZpString& directory, const ZpString& requested, ZpString& selected)
{
    ZpStringList names;
    ZpListStylePacks(directory, names);
    // An empty name never matches, so an empty request falls through to "Default".
    auto listed = [&](const ZpString& name) -> int32_t {
        for (int32_t i = 0; i < names.GetCount(); ++i)
            if (!name.IsEmpty() && names[i].CompareNoCase(name) == 0)
                return i;
        return -1;
    };
    // The requested name is looked up before selected is written, so a caller may pass one string
    // for both.
    int32_t index = listed(requested);
    if (index < 0)
        index = listed(ZpString("Default"));
    if (index < 0)
    {
        selected = ZpString("Default");
        if (names.GetCount() == 0)
            ZpThrow("No styles are available. Please reinstall the software.");
        index = 0;
    }
    // The listing's own spelling: that is the file that exists.
    selected = names[index];
    ZpString file = selected;
    file.AppendText(".");
    file.AppendText(kZpStylePackExtension);
    return ZpJoinPath(directory, file);
}

void ZpModuleStylePackPaths(const ZpString& modulePath, const ZpStringList& dataFolders, ZpStringList& paths)
{
    paths.Clear();
    const ZpString name(kZpModuleStylePackName);
    if (!modulePath.IsEmpty())
        paths.Add(ZpJoinPath(ZpExtractDirectory(modulePath), name));
    for (int32_t i = 0; i < dataFolders.GetCount(); ++i)
        if (!dataFolders[i].IsEmpty())
            paths.Add(ZpJoinPath(dataFolders[i], name));
}
