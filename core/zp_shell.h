#pragma once

#include "core/zp_string.h"
#include "core/zp_string_list.h"

#include <cstdint>

// Programs, documents, web addresses and mail handed to the system. Text from outside never
// chooses a program or adds arguments: programs are started from an absolute path with their
// arguments passed one by one, and addresses go to the system's handler for their scheme.

// One argument quoted by the Windows command-line rules (as the C runtime and CommandLineToArgvW
// split it again): plain words unchanged, others in quotes with backslashes doubled before quotes.
ZpString ZpQuoteCommandLineArgument(const ZpString& argument);
// The program and the arguments, each quoted, separated by blanks.
ZpString ZpBuildCommandLine(const ZpString& program, const ZpStringList* arguments);

// Starts the program at the absolute path file with the arguments (null: none), in the working
// directory (empty: the program's folder; the process's current directory is never changed). A
// file that is not a program (a document) is opened by the system's handler instead. With wait
// the result is the exit code, otherwise 0. Throws "Could not execute file \"{0}\"." when the file
// is not absolute or cannot be started.
int32_t ZpExecute(const ZpString& file, const ZpStringList* arguments, const ZpString& workingDirectory, bool wait);

// Opens a web address ("http://" is put in front of a text without ":"). Only http, https and
// mailto addresses are opened; characters that could break out of the address are
// percent-encoded. Throws "Could not execute file \"{0}\"." for anything else or on failure.
void ZpOpenURL(const ZpString& text);
// The address for ZpOpenURL (the same checks), or an empty text when it is refused.
ZpString ZpMakeSafeURL(const ZpString& text);
// Opens a new mail to address with the subject (may be empty); both percent-encoded as UTF-8.
void ZpSendMail(const ZpString& address, const ZpString& subject);
// mailto:address?subject=... as ZpSendMail builds it.
ZpString ZpMakeMailURL(const ZpString& address, const ZpString& subject);
// Percent-encodes UTF-8 bytes except letters, digits, "-._~" and the given extra characters.
ZpString ZpPercentEncode(const ZpString& text, const char* keep = "");

// Moves a file or folder to the system's recycle bin, where the system has one; false when it
// has none or refuses (the caller then deletes by other means). Tests can turn it off.
bool ZpMoveToRecycleBin(const ZpString& path);
void ZpSetRecycleBinEnabled(bool enabled);

// The clipboard format registered under the name (the same name gives the same number); 0 when
// the system refuses.
uint32_t ZpRegisterClipboardFormat(const ZpString& name);

// Tests (and headless runs) see what would be opened through the system's handler instead of
// opening it; the hook returns whether it "opened" the target.
using ZpShellOpenHook = bool (*)(const ZpString& target);
void ZpSetShellOpenHook(ZpShellOpenHook hook);
