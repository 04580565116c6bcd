// Setup definitions from outside (a payload's directory, an update package, an installation log):
// the readers that take names, flags and paths from them, without touching the disk.
#include "core/zp_exception.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_setup_definition.h"
#include "setup/engine/zp_setup_roles.h"
#include "setup/engine/zp_setup_text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    ZpMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int32_t>(size));
    ZpXmlItem document;
    try
    {
        // A document that does not load ends the run, as every reader below needs a tree.
        if (!document.LoadFromStream(stream))
            return 0;
    }
    catch (const ZpException&)
    {
        return 0;
    }
    ZpPathMacros macros;
    // Defined before the loop because "{destination}" is the fallback path expanded there.
    macros.AddMacro(ZpString("destination"), ZpString("C:/Target"));
    ZpChoosePayloadRole(document);
    try
    {
        ZpInstallationName(document);
    }
    catch (const ZpException&)
    {
    }
    // Elements of all these names go through the same loop, so each reader also meets elements
    // without the attribute it asks for and has to work from the default.
    std::vector<ZpXmlItem*> items;
    document.FindAllSubItems(ZpString("file"), items);
    document.FindAllSubItems(ZpString("dir"), items);
    document.FindAllSubItems(ZpString("files"), items);
    document.FindAllSubItems(ZpString("directory"), items);
    for (ZpXmlItem* item : items)
    {
        const ZpString name = item->GetAttribute(ZpString("name"), ZpString());
        // The results are ignored. These readers stand outside the try block, so they must cope
        // with any attribute text without throwing.
        ZpIsSafeRelativeName(name);
        ZpSetupFlag(*item, "enabled", false);
        ZpSetupInteger(*item, "filesize", 0);
        // Macros pile up as the loop goes on, so a path can refer to the id of an earlier item.
        // Items without an id all use the name "x", which covers repeated definitions.
        macros.AddDirectoryMacro(item->GetAttribute(ZpString("id"), ZpString("x")),
                                 item->GetAttribute(ZpString("path"), ZpString()));
        try
        {
            macros.ExpandTargetPath(item->GetAttribute(ZpString("destination"), ZpString("{destination}")));
            ZpJoinSetupPath(ZpString("C:/Target"), ZpString("C:/Target"), name);
        }
        catch (const ZpException&)
        {
        }
        ZpSetFileExtension(name, ZpString("vst3"));
    }
    // What the wizard's pages read and write.
    auto guarded = [](auto action) {
        // Only ZpException counts as a proper refusal; anything else still ends the run.
        try
        {
            action();
        }
        catch (const ZpException&)
        {
        }
    };
    // The guard sits inside the loop, so a configuration without an id does not stop the next one.
    // The listing call itself is not guarded and must not throw.
    for (ZpXmlItem* configuration : ZpOfferedConfigurations(document))
        guarded([&] { configuration->GetRequiredAttribute(ZpString("id")); });
    // Here the listing is guarded too, at the price that one exception ends the whole loop.
    guarded([&] {
        for (const ZpSetupComponent& component : ZpListComponents(document))
            ZpIsPreselected(*component.element, ZpString("full"));
    });
    for (ZpXmlItem* directory : ZpShownDirectories(document))
        guarded([&] { ZpIsDirectoryInUse(document, directory->GetRequiredAttribute(ZpString("id"))); });
    std::vector<ZpXmlItem*> infos;
    document.FindAllSubItems(ZpString("info"), infos);
    for (ZpXmlItem* info : infos)
    {
        ZpString title, body;
        ZpGetInfoTexts(*info, ZpString("Bundle"), title, body);
    }
    // Comes last so that it works with the macros gathered from the items above.
    guarded([&] { ZpResolveTargetPaths(document, macros); });
    return 0;
}
