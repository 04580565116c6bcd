#pragma once
// A test fixture that points the user's application-data folder at an empty folder of its own and
// removes it afterwards.

#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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
        // A folder of this run's own: other builds run the same tests at the same time.
        mFolder = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder),
                             ZpString(mPrefix).Concat(ZpString::FromUTF8(std::to_string(std::random_device{}()))));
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
