#pragma once
// Settings shared by every instance of every plug-in on a computer: "ZpPluginConfiguration.xml" in
// the user's application-data folder (surround processing, confirmations) and
// "GlobalConfiguration.xml" in the maker's folder below it (default editor sizes). Both are read
// afresh for every value and written back at once.

#include "core/zp_string.h"

#include <cstdint>

class ZpXmlItem;

ZpString GetPluginConfigurationPath();
ZpString GetGlobalConfigurationPath();
// Reading never throws: a missing or malformed file leaves the item named "Configuration" with
// what was read before the failure.
void LoadPluginConfiguration(ZpXmlItem& item);
void LoadGlobalConfiguration(ZpXmlItem& item);
// Names the item "Configuration" and writes it in "utf-8"; failures reach the caller.
void SavePluginConfiguration(ZpXmlItem& item);
void SaveGlobalConfiguration(ZpXmlItem& item);

// The style configuration "Style.cfg" in the maker's folder: an element "StyleConfiguration". Loading never throws and leaves the item
// empty when there is no readable file; saving writes it in "utf-8" and throws on failure.
ZpString GetStyleConfigurationPath();
bool LoadStyleConfiguration(ZpXmlItem& item);
void SaveStyleConfiguration(ZpXmlItem& item);

bool IsSurroundEnabled();
void SetSurroundEnabled(bool on);
bool IsConfirmationEnabled();
void SetConfirmationEnabled(bool on);

// The default editor size of a product by its compact name; 0 by 0 when none is stored.
void GetDefaultEditorSize(const ZpString& compactName, int32_t& width, int32_t& height);
void SetDefaultEditorSize(const ZpString& compactName, int32_t width, int32_t height);
