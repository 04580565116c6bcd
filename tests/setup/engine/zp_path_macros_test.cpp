#include "setup/engine/zp_path_macros.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string U(const ZpString& s)
{
    return s.ToUTF8String();
}

// A system folder as the system gives it back (normalised, so with a drive on Windows).
std::string Sys(int32_t index)
{
    return U(ZpGetSystemPath(index));
}

// Every system folder pointed at a known text for the test's lifetime.
class ZpPathMacrosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < 15; ++i)
            ZpSetSystemPathOverride(i, ZpString::FromUTF8("/sys" + std::to_string(i)));
        ZpSetSystemPathOverride(kZpProgramFiles, ZpString("/C/Program Files (x86)"));
        ZpSetSystemPathOverride(kZpCommonProgramFiles, ZpString("/C/Program Files (x86)/Common Files"));
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < 15; ++i)
            ZpSetSystemPathOverride(i, ZpString());
    }
};

} // namespace

TEST_F(ZpPathMacrosTest, SystemFoldersDirectoriesAndTheirOrder)
{
    ZpPathMacros macros;
    macros.CreatePathMacros(false);
    ASSERT_EQ(macros.GetKeys().GetCount(), 16);
    EXPECT_EQ(U(macros.GetKeys()[0]), "{data}");
    EXPECT_EQ(U(macros.GetKeys()[15]), "{.exe}");
    macros.AddDirectoryMacro(ZpString("destination"), ZpString("{userdata}/Styles"));
    // A directory id equal to a system macro: the system folder was added first and wins.
    macros.AddDirectoryMacro(ZpString("temp"), ZpString("/elsewhere"));

    struct Case
    {
        const char* text;
        std::string expanded;
    } cases[] = {
        {"{Components}/VST3/x", Sys(kZpCommonProgramFiles) + "/VST3/x"},
        {"{destination}/a", Sys(kZpUserAppData) + "/Styles/a"},
        {"plain/path", "plain/path"},
        {"{unknown}/x{.EXE}", "{unknown}/x.exe"},
        {"{temp}", Sys(kZpTemporaryFolder)},
    };
    EXPECT_NE(Sys(kZpCommonProgramFiles).find("/C/Program Files (x86)/Common Files"), std::string::npos);
    for (const Case& c : cases)
        EXPECT_EQ(U(macros.ExpandMacros(ZpString(c.text))), c.expanded) << c.text;

    ZpPathMacros x64;
    x64.CreatePathMacros(true);
    std::string programs = Sys(kZpProgramFiles), common = Sys(kZpCommonProgramFiles);
    for (std::string* s : {&programs, &common})
        s->erase(s->find(" (x86)"), 6);
    EXPECT_EQ(U(x64.ExpandMacros(ZpString("{programfiles}|{components}"))), programs + "|" + common);
}

TEST_F(ZpPathMacrosTest, ExpansionEndsAndTargetPathsMustResolve)
{
    ZpPathMacros macros;
    macros.CreatePathMacros(false);
    // A folder typed by the user that holds its own key: the passes end, and as a target path it
    // is refused.
    macros.AddDirectoryMacro(ZpString("destination"), ZpString("/x/{destination}"));
    const std::string looped = U(macros.ExpandMacros(ZpString("{destination}/a")));
    EXPECT_EQ(looped.size(), std::string("/x/").size() * 16 + std::string("{destination}/a").size());
    EXPECT_THROW(macros.ExpandTargetPath(ZpString("{destination}/a")), ZpException);
    // Two keys naming each other: at most the allowed passes.
    macros.AddMacro(ZpString("a"), ZpString("{b}"));
    macros.AddMacro(ZpString("b"), ZpString("{a}"));
    EXPECT_EQ(U(macros.ExpandMacros(ZpString("{a}"))), "{a}");

    EXPECT_EQ(U(macros.ExpandTargetPath(ZpString("{system}/x"))), Sys(kZpWindowsFolder) + "/x");
    try
    {
        macros.ExpandTargetPath(ZpString("{vstplugins}/x.dll"));
        ADD_FAILURE() << "an unknown macro in a target path";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Unknown path macro in ({vstplugins}/x.dll).");
    }
    // Braces that are not a macro pair are allowed.
    EXPECT_EQ(U(macros.ExpandTargetPath(ZpString("/odd}name{"))), "/odd}name{");
}
