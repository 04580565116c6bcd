#pragma once
// What the wizard reads from and writes into a setup definition, apart from any window: the offered
// configurations, the listed components and their preselection, the defaults and the use of the
// target directories, and the texts of the information pages.
#include "io/zp_xml_item.h"

#include <vector>

class ZpPathMacros;

// The "configuration" elements this program offers ("windows" not 0), in document order.
std::vector<ZpXmlItem*> ZpOfferedConfigurations(ZpXmlItem& document);

struct ZpSetupComponent
{
    ZpXmlItem* element = nullptr; // a "files" or "copy" element
    ZpString name;                // its "name", else its parent's required "name"
    ZpString description;
};

// Every "files" element and then its "copy" children: a required one gets "enabled" 1 and is not
// listed, one not for this program ("windows" 0) gets "enabled" 0, every other one is listed and
// gets "enabled" 1.
std::vector<ZpSetupComponent> ZpListComponents(ZpXmlItem& document);

// Whether a listed component is preselected for the configuration id: always without a
// "configurations" attribute, never with an empty one, else when one of its comma-separated parts
// (not trimmed) equals the id in any letter case.
bool ZpIsPreselected(const ZpXmlItem& component, const ZpString& configuration);

// The proposed path of a "directory": the expanded "default" when it exists, else the first
// existing "default" child, else the "default" when its parent exists, else the first "default"
// child whose parent exists, else the "default" (each normalised).
ZpString ZpDefaultDirectoryPath(const ZpXmlItem& directory, const ZpPathMacros& macros);

// The "directory" elements that get a row: document order up to the first with "windows" 0.
std::vector<ZpXmlItem*> ZpShownDirectories(ZpXmlItem& document);

// Whether an enabled "files" list or an enabled "copy" names "{id}" (any letter case) in its
// destination.
bool ZpIsDirectoryInUse(ZpXmlItem& document, const ZpString& id);

// Title and body of an "info" element: the built-in texts of the types "success", "error" and
// "abort" with {0} and {1} the installation name, else its "title" and its text.
void ZpGetInfoTexts(const ZpXmlItem& info, const ZpString& installationName, ZpString& title, ZpString& body);

// The caption of the wizard: the root's "name" and the translation of " installer".
ZpString ZpWizardCaption(const ZpXmlItem& document);
