#include "plugin/framework/zp_plugin_configuration.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_audio_plugin.h"

namespace {

// False when the file exists and could not be read whole.
bool Load(ZpXmlItem& item, const ZpString& path)
{
    bool whole = true;
    try
    {
        if (ZpPathExists(path) && !path.IsEmpty())
            item.LoadFromFile(path);
    }
    catch (const ZpException&)
    {
        whole = false;
    }
    item.SetName("Configuration");
    return whole;
}

// Writes the item (a safe save: the old file stays until the new one is complete). When the old
// file could not be read whole, it is kept aside as "<name>.damaged" first, so that nothing the
// reader missed is lost.
void Save(ZpXmlItem& item, const ZpString& path)
{
    ZpXmlItem check;
    if (!Load(check, path))
    {
        ZpString aside = path;
        aside.AppendText(".damaged");
        ZpCopyFile(path, aside);
    }
    item.SetName("Configuration");
    item.SaveToFile(path, false, "utf-8");
}

bool ReadFlag(const char* name, const char* fallback)
{
    ZpXmlItem item;
    LoadPluginConfiguration(item);
    // Only the lowest byte of the number counts.
    return (item.GetAttribute(name, fallback).ToInteger(10) & 0xFF) != 0;
}

void WriteFlag(const char* name, bool on)
{
    ZpXmlItem item;
    LoadPluginConfiguration(item);
    item.SetAttributeInt(name, on ? 1 : 0);
    SavePluginConfiguration(item);
}

ZpString SizeKey(const ZpString& compactName)
{
    ZpString key = "DefaultSize";
    key.Append(compactName);
    return key;
}

// "{0},{1}" (or "{0};{1}"): two decimal integers; false when the text is not of that form.
bool ParseSize(const ZpString& text, char16_t separator, int32_t& width, int32_t& height)
{
    const int32_t at = text.Find(separator);
    if (at <= 0)
        return false;
    int32_t used = 0;
    const ZpString first = text.Mid(0, at).Trim();
    const int64_t w = first.ToInteger(10, &used);
    if (used == 0 || used != first.GetLength())
        return false;
    const ZpString second = text.Mid(at + 1).Trim();
    const int64_t h = second.ToInteger(10, &used);
    if (used == 0 || used != second.GetLength())
        return false;
    if (w < 0 || h < 0 || w > 65535 || h > 65535)
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

} // namespace

ZpString GetPluginConfigurationPath()
{
    return ZpJoinPath(ZpGetSystemPath(kZpUserAppData), "ZpPluginConfiguration.xml");
}

ZpString GetGlobalConfigurationPath()
{
    const ZpString folder = ZpJoinPath(ZpGetSystemPath(kZpUserAppData), "Zephane");
    if (!ZpDirectoryExists(folder))
        ZpCreatePath(folder);
    return ZpJoinPath(folder, "GlobalConfiguration.xml");
}

void LoadPluginConfiguration(ZpXmlItem& item)
{
    ZpString path;
    try
    {
        path = GetPluginConfigurationPath();
    }
    catch (const ZpException&)
    {
    }
    Load(item, path);
}

void LoadGlobalConfiguration(ZpXmlItem& item)
{
    ZpString path;
    try
    {
        path = GetGlobalConfigurationPath();
    }
    catch (const ZpException&)
    {
    }
    Load(item, path);
}

void SavePluginConfiguration(ZpXmlItem& item)
{
    Save(item, GetPluginConfigurationPath());
}

void SaveGlobalConfiguration(ZpXmlItem& item)
{
    Save(item, GetGlobalConfigurationPath());
}

ZpString GetStyleConfigurationPath()
{
    const ZpString folder = ZpJoinPath(ZpGetSystemPath(kZpUserAppData), "Zephane");
    if (!ZpDirectoryExists(folder))
        ZpCreatePath(folder);
    return ZpJoinPath(folder, "Style.cfg");
}

bool LoadStyleConfiguration(ZpXmlItem& item)
{
    try
    {
        const ZpString path = GetStyleConfigurationPath();
        if (ZpPathExists(path) && !ZpDirectoryExists(path))
        {
            item.LoadFromFile(path);
            return item.GetName() == ZpString("StyleConfiguration");
        }
    }
    catch (const ZpException&)
    {
    }
    item.ClearContent();
    return false;
}

void SaveStyleConfiguration(ZpXmlItem& item)
{
    item.SetName("StyleConfiguration");
    item.SaveToFile(GetStyleConfigurationPath(), false, "utf-8");
}

bool IsSurroundEnabled()
{
    return ReadFlag("Surround", "0");
}

void SetSurroundEnabled(bool on)
{
    WriteFlag("Surround", on);
}

bool IsConfirmationEnabled()
{
    return ReadFlag("ConfirmationEnabled", "1");
}

void SetConfirmationEnabled(bool on)
{
    WriteFlag("ConfirmationEnabled", on);
}

void GetDefaultEditorSize(const ZpString& compactName, int32_t& width, int32_t& height)
{
    width = height = 0;
    ZpXmlItem item;
    LoadGlobalConfiguration(item);
    const ZpString key = SizeKey(compactName);
    if (!item.HasAttribute(key))
        return;
    const ZpString text = item.GetFoundAttribute();
    if (!ParseSize(text, u',', width, height) && !ParseSize(text, u';', width, height))
        width = height = 0;
}

void SetDefaultEditorSize(const ZpString& compactName, int32_t width, int32_t height)
{
    ZpXmlItem item;
    LoadGlobalConfiguration(item);
    ZpString text = ZpString::FromInteger(width);
    text.AppendText(",");
    text.Append(ZpString::FromInteger(height));
    item.SetAttribute(SizeKey(compactName), text);
    SaveGlobalConfiguration(item);
}

void ZpAudioPlugin::GetDefaultEditorSize(int32_t& width, int32_t& height) const
{
    ::GetDefaultEditorSize(GetCompactName(), width, height);
}

void ZpAudioPlugin::SetDefaultEditorSize(int32_t width, int32_t height) const
{
    ::SetDefaultEditorSize(GetCompactName(), width, height);
}
