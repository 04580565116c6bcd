#pragma once
// A test fixture that points the user's application-data folder at an empty folder of its own and
// removes it afterwards.

#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <gtest/gtest.h>

#include <fstream>

class ZpAppDataFolderFixture : public ::testing::Test
{
protected:
    explicit ZpAppDataFolderFixture(const char* prefix)
        : mPrefix(prefix)
    {
    }
    void SetUp() override
    {
        mFolder = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder),
                             ZpString(mPrefix).Concat(
                                 ZpString::FromInteger(::testing::UnitTest::GetInstance()->random_seed())));
        if (ZpPathExists(mFolder))
            ZpDeletePath(mFolder, false);
        ZpCreatePath(mFolder);
        ZpSetSystemPathOverride(kZpUserAppData, mFolder);
    }
    void TearDown() override
    {
        ZpSetSystemPathOverride(kZpUserAppData, ZpString());
        ZpDeletePath(mFolder, false);
    }
    static void Write(const ZpString& path, const char* text)
    {
        std::ofstream out(path.ToUTF8String(), std::ios::binary);
        out << text;
    }
    const char* mPrefix;
    ZpString mFolder;
};
