#pragma once
// The rules that the file and folder commands of the file controls keep: a typed name is exactly
// one path component, a delete stays inside the browsed tree and never follows a link.

#include "core/zp_string.h"
#include "gui/window/values/zp_content_data.h"

// The typed name cleaned (codes up to 32 removed at both ends) into name. Empty when the name can
// be used; otherwise the translated message that says why not: empty, "." or "..", a separator or
// another character the file systems refuse ("/\\:*?\"<>|", control characters), a reserved device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without extension) or a trailing dot or blank.
ZpString ZpCheckEntryName(const ZpString& typed, ZpString& name);

// Whether path lies below root ("/" or "\\" between components, compared ignoring case); with
// orEqual the root itself counts. An empty root holds every path.
bool ZpIsPathInside(const ZpString& path, const ZpString& root, bool orEqual);

// Whether path is the root of a drive or of the file system ("C:", "C:/", "/", a share root).
bool ZpIsVolumeRoot(const ZpString& path);

// folder joined with name, checked to be an entry of folder; throws the translated "The name
// \"{0}\" is not a name inside the folder." otherwise.
ZpString ZpJoinEntryPath(const ZpString& folder, const ZpString& name);

// Deletes the file, folder tree or link at path. A link (symbolic link, junction) is removed
// itself; a folder's tree is deleted without descending into links. Where the system has a recycle
// bin and the tree holds no link, the entry goes there instead. Throws the core's messages.
void ZpDeleteEntry(const ZpString& path);

// The messages of the commands: a text as a content of text flags 8, and a translated pattern with
// its one argument.
ZpContent ZpMessageContent(const ZpString& text);
ZpString ZpFormatTranslated(const char* pattern, const ZpString& argument);
