/*
 * Checks the decisions and helpers a setup program uses around an installation. Tables feed the
 * role functions with arguments, archive and log flags and program names to fix which of them
 * wins. The file tests then write small files into the fixture folder, run the integrity check or
 * the program replacement on them, read the results back and delete them. The last test covers
 * path pieces, drive information and reading into a block, with separate drive expectations for
 * Windows.
 */
#include "setup/engine/zp_setup_roles.h"
#include "setup/engine/zp_system_helpers.h"
#include "setup/engine/zp_installed_definition.h"

#include "core/zp_file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string Dir()
{
    // Test files are written to this folder as well as read from it, so it must be writable.
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : ".";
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

ZpStringList Args(std::initializer_list<const char*> words)
{
    ZpStringList list;
    for (const char* w : words)
        list.Add(ZpString(w));
    return list;
}

} // namespace

TEST(ZpSetupRoles, PrecedenceOfTheCommandLineArchiveAndLog)
{
    using R = ZpSetupRole;
    // The rows fix an order. The md5 word beats everything, an archive beats the log, and without
    // either the program is a loose payload whatever the arguments say. With only a log the words
    // decide, in any case of letters, and "update" wins even when the program is called
    // updatesetup.exe. An argument that is just the program's own path leaves the choice to its
    // file name, and the uninstaller is what remains.
    struct Case
    {
        ZpStringList args;
        bool archive, log;
        const char* program;
        ZpSetupRole role;
    } cases[] = {
        {Args({"MD5", "x.dat"}), true, true, "C:/Zp/setup.exe", R::kMd5},
        {Args({"md5"}), false, false, "C:/Zp/setup.exe", R::kMd5},
        {Args({"update"}), true, true, "C:/Zp/setup.exe", R::kArchive},
        {Args({}), true, false, "C:/Zp/setup.exe", R::kArchive},
        {Args({"update"}), false, false, "C:/Zp/setup.exe", R::kLoosePayload},
        {Args({"uPdAtE"}), false, true, "C:/Zp/setup.exe", R::kUpdateManager},
        {Args({"update"}), false, true, "C:/Zp/updatesetup.exe", R::kUpdateManager},
        {Args({"UPDATESETUP"}), false, true, "C:/Zp/setup.exe", R::kUpdateSetup},
        {Args({"C:/Zp/UpdateSetup.exe"}), false, true, "C:/Zp/UpdateSetup.exe", R::kUpdateSetup},
        {Args({"C:/Zp/setup.exe"}), false, true, "C:/Zp/setup.exe", R::kUninstaller},
        {Args({"uninstall"}), false, true, "C:/Zp/setup.exe", R::kUninstaller},
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(int(ZpChooseSetupRole(c.args, c.archive, c.log, ZpString(c.program))), int(c.role)) << "row " << row++;

    ZpXmlItem definition(ZpString("install"));
    EXPECT_EQ(int(ZpChoosePayloadRole(definition)), int(ZpPayloadRole::kWizard));
    // The definition keeps its earlier items, so each step shows precedence: with both present,
    // the download item outranks the update item. Its lower-case name shows that the case of item
    // names does not matter.
    definition.AddSubItem(ZpString("UpdateInformation"));
    EXPECT_EQ(int(ZpChoosePayloadRole(definition)), int(ZpPayloadRole::kUpdatePackage));
    definition.AddSubItem(ZpString("downloadinformation"));
    EXPECT_EQ(int(ZpChoosePayloadRole(definition)), int(ZpPayloadRole::kDownloader));
}

TEST(ZpSetupRoles, Md5TextOfALoosePayloadAndItsCheck)
{
    // The fixture's md5sum lines are the independent reference.
    const std::string file = Dir() + "/roles-payload.dat";
    // Works on a copy, so the .md5 file is written beside the copy and not beside the fixture. The
    // temporary stream is closed at the end of the statement, so the data is complete before it is
    // hashed.
    std::ofstream(file, std::ios::binary) << Read(Dir() + "/setup.dat");
    const std::string digits = ZpWriteMd5File(Z(file)).ToUTF8String();
    EXPECT_EQ(Read(file + ".md5"), digits + "\n");
    ASSERT_EQ(digits.size(), 32u);
    for (char c : digits)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << digits;
    EXPECT_EQ(int(ZpCheckIntegrity(Z(file))), int(ZpIntegrity::kMatches));

    std::string lower = digits;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A digest written by another tool must still match: lower-case digits and a Windows line end
    // are accepted.
    std::ofstream(file + ".md5", std::ios::binary) << lower << "\r\n";
    EXPECT_EQ(int(ZpCheckIntegrity(Z(file))), int(ZpIntegrity::kMatches));
    // Well-formed digits that belong to other content mean a difference. An empty or absent .md5
    // file, as in the next two checks, means only that there is nothing to compare with.
    std::ofstream(file + ".md5", std::ios::binary) << "00000000000000000000000000000000\n";
    EXPECT_EQ(int(ZpCheckIntegrity(Z(file))), int(ZpIntegrity::kDiffers));
    std::ofstream(file + ".md5", std::ios::binary) << "";
    EXPECT_EQ(int(ZpCheckIntegrity(Z(file))), int(ZpIntegrity::kUnavailable));
    std::remove((file + ".md5").c_str());
    EXPECT_EQ(int(ZpCheckIntegrity(Z(file))), int(ZpIntegrity::kUnavailable));
    std::remove(file.c_str());
}

TEST(ZpSetupRoles, ReplacingTheProgramIsBoundedAndReportsFailure)
{
    const std::string source = Dir() + "/roles-new.exe", target = Dir() + "/roles-setup.exe";
    std::ofstream(source, std::ios::binary) << "new program";
    // The old content is longer than the new, so a replacement that overwrote it without
    // shortening the file would leave a tail behind and fail the comparison below.
    std::ofstream(target, std::ios::binary) << "old program, longer than the new one";
    EXPECT_TRUE(ZpReplaceProgram(Z(source), Z(target), 3, 1));
    EXPECT_EQ(Read(target), "new program");
    // A source that cannot be read: every attempt fails, the target stays.
    EXPECT_FALSE(ZpReplaceProgram(Z(Dir() + "/roles-missing.exe"), Z(target), 3, 1));
    EXPECT_EQ(Read(target), "new program");

    // An installed program's definition stays with the installed program: the new program's
    // bytes, then the same definition (the installer's program is never one with a definition).
    ZpXmlItem definition(ZpString("install"));
    definition.SetAttribute(ZpString("updatekey"), ZpString("a2V5"));
    // Turns the target into an installed program: the old program's bytes with the definition
    // attached. The source is a plain program without one, so a definition found afterwards can
    // only come from the old target.
    ZpMemoryStream old;
    old.Write("old program", 11);
    ZpWriteInstalledProgram(old, definition, Z(target));
    EXPECT_TRUE(ZpReplaceProgram(Z(source), Z(target), 3, 1));
    const std::string replaced = Read(target);
    // The file must begin with the 11 bytes of the new program; the definition follows them, so
    // the whole file cannot be compared with the source here.
    EXPECT_EQ(replaced.substr(0, 11), "new program");
    EXPECT_EQ(replaced.find("old program"), std::string::npos);
    ZpXmlItem carried;
    ASSERT_TRUE(ZpReadInstalledDefinition(Z(target), carried));
    EXPECT_EQ(carried.GetAttribute(ZpString("updatekey"), ZpString()).ToUTF8String(), "a2V5");
    std::remove(source.c_str());
    std::remove(target.c_str());
}

TEST(ZpSystemHelpers, PathPiecesAndDrives)
{
    // The drive is whatever stands before the first separator of either kind: nothing for
    // "/var/x", and the whole text for "name", which has no separator.
    struct Case
    {
        const char* path;
        const char* drive;
    } drives[] = {{"C:\\Programs\\x", "C:"}, {"C:/Programs/x", "C:"}, {"/var/x", ""}, {"name", "name"}};
    for (const auto& c : drives)
        EXPECT_EQ(ZpGetPathDrivePart(ZpString(c.path)).ToUTF8String(), c.drive) << c.path;
    EXPECT_EQ(ZpGetSiblingPath(ZpString("D:/dl/bundle.exe"), ZpString("setup.exe")).ToUTF8String(), "D:/dl/setup.exe");
    // The folder keeps its own backslash but is joined to the new name with a forward slash, so
    // the first six characters are "D:\dl/".
    EXPECT_EQ(ZpGetSiblingPath(ZpString("D:\\dl\\bundle.exe"), ZpString("setup.exe")).ToUTF8String().substr(0, 6),
              "D:\\dl/");

    // An empty path gives an unknown drive of size zero and no exception.
    const ZpDriveInfo none = ZpGetDriveInfo(ZpString());
    EXPECT_EQ(none.type, int32_t(ZpDriveInfo::kUnknown));
    EXPECT_EQ(none.totalBytes, 0);
#if defined(_WIN32)
    // With and without the trailing backslash both texts must lead to the same root. Free space is
    // not compared, since it can change between the two calls.
    const ZpDriveInfo c = ZpGetDriveInfo(ZpString("C:")), slash = ZpGetDriveInfo(ZpString("C:\\"));
    EXPECT_EQ(c.rootPath.ToUTF8String(), "C:\\");
    EXPECT_EQ(slash.rootPath.ToUTF8String(), "C:\\");
    EXPECT_EQ(c.type, slash.type);
    EXPECT_EQ(c.totalBytes, slash.totalBytes);
    EXPECT_GT(c.totalBytes, 0);
#else
    const ZpDriveInfo here = ZpGetDriveInfo(ZpString::FromUTF8(Dir()));
    EXPECT_GT(here.totalBytes, 0);
    EXPECT_LE(here.freeBytes, here.totalBytes);
#endif
    ZpMemoryStream stream;
    stream.Write("abcdef", 6);
    // Writing leaves the position at the end, so without this seek there would be nothing to read.
    stream.Seek(0, kZpSeekBegin);
    ZpMemoryBlock block;
    // The size of the block sets how much is read: four of the six bytes, with "ef" left in the
    // stream.
    block.AllocateData(4);
    EXPECT_EQ(ZpReadIntoBlock(stream, block), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.GetData()), 4), "abcd");
}
