#pragma once
// A temporary folder for the file controls, made through the C++ library (not the code under
// test):
//   root/  a.XML a.txt B.txt b.xml.bak c
//          alpha/ (x.txt, sub1/ (deep/), sub2/)  Beta/  empty/  gamma/ (g.txt)  zeta/ (z1/)
//          link -> ../outside (a symbolic link natively, a junction under Wine when one can be made)
//   outside/  keep.txt inner/deep.txt

#include "core/zp_file_system.h"
#include "core/zp_shell.h"
#include "graphics/zp_bitmap.h"
#include "io/zp_stream.h"
#include "zp_lists_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class ZpFileControlsTest : public ZpListsTest
{
protected:
    void SetUp() override
    {
        ZpListsTest::SetUp();
        mBase = std::filesystem::path(::testing::TempDir()) /
                ("zp_files_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                   std::to_string(std::random_device{}()));
        std::filesystem::remove_all(mBase);
        for (const char* dir : {"root/alpha/sub1/deep", "root/alpha/sub2", "root/Beta", "root/empty", "root/gamma",
                                "root/zeta/z1", "outside/inner"})
            std::filesystem::create_directories(mBase / dir);
        for (const char* file : {"root/a.XML", "root/a.txt", "root/B.txt", "root/b.xml.bak", "root/c",
                                 "root/alpha/x.txt", "root/gamma/g.txt", "outside/keep.txt", "outside/inner/deep.txt"})
            std::ofstream(mBase / file) << "data";
        mLinkMade = MakeLink("link", "../outside");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Links first, so that nothing ever walks through them.
        std::filesystem::remove(mBase / "root/link", ignored);
        std::filesystem::remove(mBase / "root/holder/inlink", ignored);
        std::filesystem::remove_all(mBase, ignored);
        ZpListsTest::TearDown();
    }

    // root/relative as the library writes paths ("/" between components).
    ZpString Path(const std::string& relative) { return ZpString::FromUTF8(Utf8(relative)); }
    std::string Utf8(const std::string& relative)
    {
        return U8((relative.empty() ? mBase / "root" : mBase / "root" / relative).lexically_normal());
    }
    ZpString Outside(const std::string& relative)
    {
        return ZpString::FromUTF8(U8((mBase / "outside" / relative).lexically_normal()));
    }
    static std::string U8(const std::filesystem::path& p)
    {
        const std::u8string text = p.generic_u8string();
        return std::string(text.begin(), text.end());
    }
    void MakeDir(const std::string& relative) { std::filesystem::create_directories(mBase / "root" / relative); }
    void RemoveAll(const std::string& relative) { std::filesystem::remove_all(mBase / "root" / relative); }
    void WriteFile(const std::string& relative, const std::string& bytes)
    {
        std::ofstream(mBase / "root" / relative, std::ios::binary) << bytes;
    }
    // A link at root/relative to target (relative to the link's folder).
    bool MakeLink(const std::string& relative, const std::string& target)
    {
        std::filesystem::path link = mBase / "root" / relative;
        std::error_code error;
#ifdef _WIN32
        // A junction needs an absolute target; cmd's mklink makes one where the system can.
        const std::filesystem::path absolute = (link.parent_path() / target).lexically_normal();
        const std::string command = "cmd /c mklink /J \"" + link.make_preferred().string() + "\" \"" +
                                    absolute.string() + "\" >NUL 2>NUL";
        if (std::system(command.c_str()) != 0)
            return false;
#else
        std::filesystem::create_directory_symlink(target, link, error);
        if (error)
            return false;
#endif
        return ZpIsLink(Path(relative));
    }
    // A PNG of that size (whole for small sizes; for large ones only the signature and the header
    // chunk, which is all a reader needs to learn the size).
    static std::string SmallPng(int32_t width, int32_t height)
    {
        if (width * int64_t(height) <= 4096)
        {
            ZpBitmap bitmap;
            bitmap.Create(ZpSize{width, height}, false);
            ZpMemoryStream stream;
            bitmap.SavePNG(stream);
            return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        }
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (int32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                png.push_back(char((v >> shift) & 0xff));
        png.append("\x08\x06\0\0\0", 5);
        png.append("\0\0\0\0", 4);
        return png;
    }

    std::filesystem::path mBase;
    bool mLinkMade = false;
};
