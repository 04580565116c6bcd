#include "setup/engine/zp_setup_definition.h"

#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_text.h"

namespace
{

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

std::vector<ZpXmlItem*> Children(ZpXmlItem& parent, const char* name)
{
    std::vector<ZpXmlItem*> children;
    for (int32_t i = 0; i < parent.GetSubItemCount(); ++i)
        if (Named(*parent.GetSubItem(i), name))
            children.push_back(parent.GetSubItem(i));
    return children;
}

void AddComponent(ZpXmlItem& element, const ZpXmlItem& parent, std::vector<ZpSetupComponent>& list)
{
    if (ZpSetupFlag(element, "required", false))
    {
        element.SetAttributeInt(ZpString("enabled"), 1);
        return;
    }
    if (!ZpSetupFlag(element, "windows", true))
    {
        element.SetAttributeInt(ZpString("enabled"), 0);
        return;
    }
    ZpSetupComponent component;
    component.element = &element;
    component.name = const_cast<ZpXmlItem&>(element).HasAttribute(ZpString("name"))
                         ? element.GetAttribute(ZpString("name"), ZpString())
                         : parent.GetRequiredAttribute(ZpString("name"));
    component.description = element.GetValue();
    list.push_back(component);
    element.SetAttributeInt(ZpString("enabled"), 1);
}

ZpString Candidate(const ZpString& path, const ZpPathMacros& macros)
{
    return ZpNormalizePath(macros.ExpandMacros(path));
}

bool ParentExists(const ZpString& path)
{
    const ZpString parent = ZpExtractDirectory(path);
    return !parent.IsEmpty() && ZpPathExists(parent);
}

} // namespace

std::vector<ZpXmlItem*> ZpOfferedConfigurations(ZpXmlItem& document)
{
    std::vector<ZpXmlItem*> offered;
    for (ZpXmlItem* configuration : Children(document, "configuration"))
        if (ZpSetupFlag(*configuration, "windows", true))
            offered.push_back(configuration);
    return offered;
}

std::vector<ZpSetupComponent> ZpListComponents(ZpXmlItem& document)
{
    std::vector<ZpSetupComponent> list;
    for (ZpXmlItem* files : Children(document, "files"))
    {
        AddComponent(*files, document, list);
        for (ZpXmlItem* copy : Children(*files, "copy"))
            AddComponent(*copy, *files, list);
    }
    return list;
}

bool ZpIsPreselected(const ZpXmlItem& component, const ZpString& configuration)
{
    if (!const_cast<ZpXmlItem&>(component).HasAttribute(ZpString("configurations")))
        return true;
    const ZpString list = component.GetAttribute(ZpString("configurations"), ZpString());
    int32_t start = 0;
    while (start <= list.GetLength() && !list.IsEmpty())
    {
        int32_t comma = list.Find(u',', start);
        if (comma < 0)
            comma = list.GetLength();
        if (list.Mid(start, comma - start).CompareNoCase(configuration) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

ZpString ZpDefaultDirectoryPath(const ZpXmlItem& directory, const ZpPathMacros& macros)
{
    const ZpString primary = Candidate(directory.GetRequiredAttribute(ZpString("default")), macros);
    std::vector<ZpString> alternatives;
    for (ZpXmlItem* child : Children(const_cast<ZpXmlItem&>(directory), "default"))
        alternatives.push_back(Candidate(child->GetValue(), macros));
    if (ZpPathExists(primary))
        return primary;
    for (const ZpString& alternative : alternatives)
        if (ZpPathExists(alternative))
            return alternative;
    if (ParentExists(primary))
        return primary;
    for (const ZpString& alternative : alternatives)
        if (ParentExists(alternative))
            return alternative;
    return primary;
}

std::vector<ZpXmlItem*> ZpShownDirectories(ZpXmlItem& document)
{
    std::vector<ZpXmlItem*> shown;
    for (ZpXmlItem* directory : Children(document, "directory"))
    {
        if (!ZpSetupFlag(*directory, "windows", true))
            break;
        shown.push_back(directory);
    }
    return shown;
}

bool ZpIsDirectoryInUse(ZpXmlItem& document, const ZpString& id)
{
    const ZpString macro = ZpString("{") + id + ZpString("}");
    auto uses = [&](ZpXmlItem& element) {
        return ZpSetupFlag(element, "enabled", false) &&
               element.GetRequiredAttribute(ZpString("destination")).FindNoCase(macro) >= 0;
    };
    for (ZpXmlItem* files : Children(document, "files"))
    {
        if (uses(*files))
            return true;
        for (ZpXmlItem* copy : Children(*files, "copy"))
            if (uses(*copy))
                return true;
    }
    return false;
}

void ZpGetInfoTexts(const ZpXmlItem& info, const ZpString& installationName, ZpString& title, ZpString& body)
{
    struct Builtin
    {
        const char* type;
        const char* title;
        const char* body;
    };
    static const Builtin kBuiltins[] = {
        {"introduction", "Welcome to the {0} installer.",
         "<p>This wizard installs {1} on your computer. Click Next to continue, or Exit to leave the installation."},
        {"success", "Installation successfuly finished.", nullptr},
        {"error", "Installation has not been completed.",
         "An error occured during installation. It is usually caused by corrupt installation files or "
         "insufficient rights."},
        {"abort", "Installation has been aborted.",
         "You have aborted the installation. Launch the installation wizard again to install the software."},
    };
    const ZpString type = info.GetAttribute(ZpString("type"), ZpString());
    for (const Builtin& builtin : kBuiltins)
    {
        if (type.CompareNoCase(ZpString(builtin.type)) != 0)
            continue;
        const ZpString bodyPattern =
            builtin.body != nullptr
                ? ZpString(builtin.body)
                : ZpString("<p>Thank you for choosing {0}. For more information about Zephane products see <cred>") +
                      ZpString(kZpSetupMakerAddress) + ZpString("</cred>.");
        auto fill = [&](const ZpString& pattern) {
            ZpFormatter formatter(pattern);
            formatter.AddString(installationName);
            formatter.AddString(installationName);
            return formatter.GetText();
        };
        title = fill(ZpString(builtin.title));
        body = fill(bodyPattern);
        return;
    }
    title = info.GetAttribute(ZpString("title"), ZpString());
    body = info.GetValue();
}

ZpString ZpWizardCaption(const ZpXmlItem& document)
{
    return document.GetRequiredAttribute(ZpString("name")) + ZpTranslate(ZpString(" installer"));
}
