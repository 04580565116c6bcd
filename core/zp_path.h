#pragma once

#include "core/zp_string.h"

// Path text. Paths that the library produces use "/" as separator; after ZpNormalizePath a path is
// absolute and has no trailing separator. The helpers that take a path apart look for the last
// backslash first and for the last slash only when the path holds no backslash.

// True when the path does not depend on the current directory: a drive ("C:..."), a UNC or device
// path ("\\server\share", "\\?\C:\x", with either separator), or, where the system has a single
// root, a path from that root.
bool ZpIsAbsolutePath(const ZpString& path);

// base + relative, resolving leading ".." steps of relative against base's last components (not
// past a base that ends in ".." itself). Empty parts give the other part unchanged.
ZpString ZpJoinPath(const ZpString& base, const ZpString& relative);
// The path relative to base ("" when equal, ignoring case); the path unchanged when the first
// components differ.
ZpString ZpRelativePath(const ZpString& path, const ZpString& base);
// Absolute (a relative path is taken from the current directory; a path from the root of the
// current drive gets the drive), slashes only, no trailing slash (except the system root "/").
ZpString ZpNormalizePath(const ZpString& path);

ZpString ZpExtractDirectory(const ZpString& path);
ZpString ZpGetFileName(const ZpString& path);
ZpString ZpGetFileTitle(const ZpString& path);
ZpString ZpGetFileExtension(const ZpString& path);
ZpString ZpAddExtension(const ZpString& path, const ZpString& extension);
ZpString ZpRemoveExtension(const ZpString& path);
// Replaces the extension after the file name's last dot, or appends one (given without the dot).
ZpString ZpChangeExtension(const ZpString& path, const ZpString& extension);

// The process's current directory, normalised.
ZpString ZpGetCurrentDirectory();
