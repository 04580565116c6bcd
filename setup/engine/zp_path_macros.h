#pragma once
// The macros of setup definitions' paths: "{name}" keys (matched without regard to ASCII case) and
// their values, in the order added, the first of equal keys winning. The fifteen system folders and
// "{.exe}" come first, then one macro per target directory. Expansion repeats passes while a pass
// replaces something, at most kMaxPasses; a directory's value is expanded once when it is added,
// so a folder chosen as "{userdata}/x" resolves, and one holding its own key cannot loop.

#include "core/zp_string.h"
#include "core/zp_string_list.h"

class ZpPathMacros
{
public:
    static constexpr int32_t kMaxPasses = 16;

    // Clears the table, then adds the system folders (without " (x86)" for a 64-bit
    // configuration; a folder the system cannot give is left out) and "{.exe}".
    void CreatePathMacros(bool x64);
    // Appends "{name}" with value as it is.
    void AddMacro(const ZpString& name, const ZpString& value);
    // Appends "{name}" with value expanded against the macros so far.
    void AddDirectoryMacro(const ZpString& name, const ZpString& value);
    void Clear();

    // The text with every macro replaced.
    ZpString ExpandMacros(const ZpString& text) const;
    // The same for a target path: a "{" ... "}" left in the result throws "Unknown path macro in
    // ({0})." with the path.
    ZpString ExpandTargetPath(const ZpString& path) const;

    const ZpStringList& GetKeys() const { return mKeys; }
    const ZpStringList& GetValues() const { return mValues; }

private:
    ZpStringList mKeys;
    ZpStringList mValues;
};
