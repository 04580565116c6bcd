#pragma once
// What the setup program does, chosen from its command line and what lies beside it, and the two
// roles that need no window beyond a console: the MD5 text of a loose payload and the replacement
// of an installed setup program.

#include "core/zp_string.h"
#include "core/zp_string_list.h"
#include "io/zp_xml_item.h"

enum class ZpSetupRole
{
    kMd5,           // "md5" [file]: the digest of a loose payload
    kUpdateManager, // installed copy, "update"
    kUpdateSetup,   // installed copy, "updatesetup" or a program named updatesetup
    kUninstaller,   // installed copy, anything else
    kLoosePayload,  // no archive, no installation log: "setup.dat" beside the program
    kArchive,       // the program carries its payload
};

// The order is fixed: "md5" wins over everything, an appended archive over an installation log,
// "update" is tested before "updatesetup" (all without regard to case).
ZpSetupRole ZpChooseSetupRole(const ZpStringList& arguments, bool hasArchive, bool hasInstallationLog,
                              const ZpString& programPath);

enum class ZpPayloadRole
{
    kDownloader,    // the definition has "downloadinformation"
    kUpdatePackage, // "updateinformation"
    kWizard,
};
ZpPayloadRole ZpChoosePayloadRole(ZpXmlItem& definition);

// Hashes file and writes file + ".md5": the 32 upper-case hexadecimal digits and one line feed
// (the previous one is replaced only once the new one is complete). Returns the digits.
ZpString ZpWriteMd5File(const ZpString& file);

enum class ZpIntegrity
{
    kMatches,
    kDiffers,
    kUnavailable, // no (or an unreadable) digest file: no check
};
// Compares the digest of payload with the first line of payload + ".md5" (any letter case).
ZpIntegrity ZpCheckIntegrity(const ZpString& payload);

// Copies source over target: written beside target and moved over it, at most attempts times with
// pause milliseconds between them. False when every attempt failed.
bool ZpReplaceProgram(const ZpString& source, const ZpString& target, int32_t attempts, int32_t pauseMs);
