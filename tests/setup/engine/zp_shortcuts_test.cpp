#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_shortcuts.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string Root()
{
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return std::string(dir != nullptr ? dir : ".") + "/shortcuts";
}

ZpString Z(const std::string& s)
{
    return ZpString::FromUTF8(s);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path)
{
    return ZpPathExists(Z(path));
}

} // namespace

TEST(ZpShortcuts, CreatesAddressAndProgramLinksInTheirFoldersAndRemovesThem)
{
    const std::string root = Root();
    if (Exists(root))
        ZpDeletePath(Z(root), false);
    for (const char* folder : {"/menu", "/desktop", "/main"})
        ZpCreatePath(Z(root + folder));
    std::ofstream(root + "/main/setup.exe") << "program";

    ZpXmlItem document(ZpString("install"));
    const char* text = R"(<install>
      <shortcut name="Web site" destination="{site}"/>
      <shortcut name="Missing" destination="{main}/missing.exe"/>
      <shortcutdirectory name="Bundle">
        <shortcut name="Uninstall" preset="uninstall">Remove the bundle</shortcut>
        <shortcut name="Update" preset="update"/>
        <shortcut name="On desktop" destination="https://example.invalid/desk" desktop="1"/>
        <shortcutdirectory name="Inner"><shortcut name="Manual" destination="https://example.invalid/m"/></shortcutdirectory>
      </shortcutdirectory>
    </install>)";
    ZpMemoryStream stream;
    stream.Write(text, int32_t(std::char_traits<char>::length(text)));
    stream.Seek(0, kZpSeekBegin);
    ASSERT_TRUE(document.LoadFromStream(stream));

    ZpPathMacros macros;
    macros.AddMacro(ZpString("site"), ZpString("https://example.invalid/"));
    macros.AddMacro(ZpString("main"), Z(root + "/main"));
    ZpShortcuts shortcuts(macros, Z(root + "/main"), Z(root + "/desktop"));
    shortcuts.Links(Z(root + "/menu"), document);

    EXPECT_EQ(Read(root + "/menu/Web site.url"), "[InternetShortcut]\nURL=https://example.invalid/\n");
    EXPECT_EQ(Read(root + "/desktop/On desktop.url"), "[InternetShortcut]\nURL=https://example.invalid/desk\n");
    EXPECT_EQ(Read(root + "/menu/Bundle/Inner/Manual.url"), "[InternetShortcut]\nURL=https://example.invalid/m\n");
    EXPECT_FALSE(Exists(root + "/menu/Missing.lnk"));
    EXPECT_FALSE(Exists(root + "/menu/Missing.url"));
    EXPECT_FALSE(Exists(root + "/menu/Bundle/On desktop.url"));
#if defined(_WIN32)
    // Shell links: the header size 0x4C and the shell link class.
    for (const char* link : {"/menu/Bundle/Uninstall.lnk", "/menu/Bundle/Update.lnk"})
    {
        const std::string bytes = Read(root + link);
        ASSERT_GT(bytes.size(), 76u) << link;
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x4C\0\0\0\x01\x14\x02\0", 8)) << link;
    }
#else
    // No shell links without Windows: those shortcuts are skipped without a word.
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Uninstall.lnk"));
#endif

    // A file of the user's in a shortcut folder keeps that folder and its parent.
    std::ofstream(root + "/menu/Bundle/Inner/mine.txt") << "user";
    shortcuts.RemoveLinks(Z(root + "/menu"), document);
    EXPECT_FALSE(Exists(root + "/menu/Web site.url"));
    EXPECT_FALSE(Exists(root + "/desktop/On desktop.url"));
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Inner/Manual.url"));
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Uninstall.lnk"));
    EXPECT_TRUE(Exists(root + "/menu/Bundle/Inner/mine.txt"));
    ZpDeletePath(Z(root), false);
}
