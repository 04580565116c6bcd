#include "setup/engine/zp_path_macros.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_text_utils.h"

namespace
{

const char* const kSystemMacros[] = {
    "data",       "userdata",      "documents",         "userdocuments",         "programfiles",
    "components", "startmenu",     "userstartmenu",     "startmenuprograms",     "userstartmenuprograms",
    "desktop",    "userdesktop",   "system",            "fonts",                 "temp",
};

} // namespace

void ZpPathMacros::Clear()
{
    mKeys = ZpStringList();
    mValues = ZpStringList();
}

void ZpPathMacros::AddMacro(const ZpString& name, const ZpString& value)
{
    mKeys.Add(ZpString("{") + name + ZpString("}"));
    mValues.Add(value);
}

void ZpPathMacros::AddDirectoryMacro(const ZpString& name, const ZpString& value)
{
    AddMacro(name, ExpandMacros(value));
}

void ZpPathMacros::CreatePathMacros(bool x64)
{
    Clear();
    for (int32_t index = 0; index < 15; ++index)
    {
        try
        {
            ZpString value = ZpGetSystemPath(index);
            if (x64)
                value.ReplaceAll(ZpString(" (x86)"), ZpString());
            AddMacro(ZpString(kSystemMacros[index]), value);
        }
        catch (const ZpException&)
        {
            // A folder this system does not have: no macro.
        }
        catch (...)
        {
            ZpReportUnexpectedException("Creating path macros");
        }
    }
    AddMacro(ZpString(".exe"), ZpString(".exe"));
}

ZpString ZpPathMacros::ExpandMacros(const ZpString& text) const
{
    ZpString result = text;
    ZpReplaceAllRepeatedly(result, mKeys, mValues, kMaxPasses);
    return result;
}

ZpString ZpPathMacros::ExpandTargetPath(const ZpString& path) const
{
    ZpString result = ExpandMacros(path);
    const int32_t open = result.Find(u'{');
    if (open >= 0 && result.Find(u'}', open) > open)
        ZpThrowFormat(kZpErrorGeneral, "Unknown path macro in ({0}).", path);
    return result;
}
