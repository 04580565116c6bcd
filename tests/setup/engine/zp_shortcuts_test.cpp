/*
 * Creates shortcuts from an installation document and removes them again, in folders made for the
 * test. The document and the macros go to one ZpShortcuts object, whose Links call must come
 * before RemoveLinks, since the second walks the same document to find what to delete. Web
 * addresses become small text files and are checked on every platform, while links to programs are
 * checked only on Windows. Removal is checked with a foreign file present, after which the whole
 * test folder is deleted.
 */
#include "setup/engine/zp_path_macros.h"
#include "setup/engine/zp_shortcuts.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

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
    // A run that stopped early leaves its folder behind, and old links in it could satisfy or
    // break the checks below.
    if (Exists(root))
        ZpDeletePath(Z(root), false);
    for (const char* folder : {"/menu", "/desktop", "/main"})
        ZpCreatePath(Z(root + folder));
    std::ofstream(root + "/main/setup.exe") << "program";

    ZpXmlItem document(ZpString("install"));
    // Each item covers one case: an address from a macro, a target that does not exist, the two
    // presets, a link sent to the desktop instead of its folder, and a folder inside a folder.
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
    // The parser reads from the current position, which the write has left at the end.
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
    // The target {main}/missing.exe was never created, so neither kind of link may appear.
    EXPECT_FALSE(Exists(root + "/menu/Missing.lnk"));
    EXPECT_FALSE(Exists(root + "/menu/Missing.url"));
    // The desktop attribute moves the link; it must not leave a second one in the menu folder.
    EXPECT_FALSE(Exists(root + "/menu/Bundle/On desktop.url"));
#if defined(_WIN32)
    // Shell links: the header size 0x4C and the shell link class.
    for (const char* link : {"/menu/Bundle/Uninstall.lnk", "/menu/Bundle/Update.lnk"})
    {
        const std::string bytes = Read(root + link);
        // 76 is 0x4C, the size of the header alone, so a complete link has to be longer.
        ASSERT_GT(bytes.size(), 76u) << link;
        // The length is given explicitly because the text contains zero bytes, at which a plain
        // literal would be cut.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x4C\0\0\0\x01\x14\x02\0", 8)) << link;
    }

    // A target longer than the shell's path buffer is refused with the error, and no link is
    // written; one just below it links.
    for (const auto& [length, links] : {std::pair<size_t, bool>{300, false}, {200, true}})
    {
        // The "/main/" and "/program.exe" parts add 18 characters while 16 are subtracted, so the
        // targets come to 302 and 202 characters, on either side of the 260 of MAX_PATH. The root
        // must be shorter than 184 characters, or the unsigned subtraction wraps for the short
        // case.
        const std::string folder = root + "/main/" + std::string(length - root.size() - 16, 'd');
        const std::string target = folder + "/program.exe";
        ZpCreatePath(Z(folder));
        std::ofstream(target) << "program";
        const std::string link = root + "/menu/Long" + std::to_string(length) + ".lnk";
        std::string error;
        try
        {
            ZpCreateShellLink(Z(target), Z(link), ZpString(), ZpString());
        }
        catch (const ZpException& e)
        {
            error = e.GetMessage().ToUTF8String();
        }
        // Finding the text at position 0 is a prefix test. For the length that links, the error
        // stays empty, the test is false and so equals !links.
        EXPECT_EQ(error.rfind("Could not create file link at ", 0) == 0, !links) << length << ": " << error;
        EXPECT_EQ(Exists(link), links) << length;
    }
#else
    // No shell links without Windows: those shortcuts are skipped without a word.
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Uninstall.lnk"));
#endif

    // A file of the user's in a shortcut folder keeps that folder and its parent.
    std::ofstream(root + "/menu/Bundle/Inner/mine.txt") << "user";
    // The document is the only record of the links, so it has to be the one they were created
    // from.
    shortcuts.RemoveLinks(Z(root + "/menu"), document);
    EXPECT_FALSE(Exists(root + "/menu/Web site.url"));
    EXPECT_FALSE(Exists(root + "/desktop/On desktop.url"));
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Inner/Manual.url"));
    EXPECT_FALSE(Exists(root + "/menu/Bundle/Uninstall.lnk"));
    EXPECT_TRUE(Exists(root + "/menu/Bundle/Inner/mine.txt"));
    ZpDeletePath(Z(root), false);
}
