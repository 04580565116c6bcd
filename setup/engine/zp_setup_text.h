#pragma once
// Small texts and names of setup documents.

#include "core/zp_string.h"
#include "io/zp_xml_item.h"

// "9999B", "10kB", "1023kB", "10MB", "10GB": bytes below 10240, else KiB below 10 MiB, else MiB
// below 10 GiB, else GiB, each rounded down.
ZpString ZpFormatSize(int64_t bytes);
// The path with the file name's extension (after its last dot) replaced by extension, or with
// "." + extension appended when the name has no dot.
ZpString ZpSetFileExtension(const ZpString& path, const ZpString& extension);

// A flag or number attribute of a setup document: decimal, reading stops at the first non-digit
// ("1x" is 1, "yes" is 0); the default when the attribute is missing.
int64_t ZpSetupInteger(const ZpXmlItem& item, const char* name, int64_t defaultValue);
bool ZpSetupFlag(const ZpXmlItem& item, const char* name, bool defaultValue);

// Whether a "file" or "dir" name from an archive, a package or a log may be used below a target
// folder: a relative path ("/" or "\" separated) whose components are not empty, "." or "..",
// hold no ":" and no control character, end in neither a dot nor a blank, and are no device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool ZpIsSafeRelativeName(const ZpString& name);
