/*
 * The constructor loads the fonts and paints the bullets and the standard bitmap, so the style
 * queries afterwards only pick an entry by index and load nothing. Drawing goes through mTarget
 * into mBitmap, which starts white and which GetBitmap hands back for inspection. Scaling is fixed
 * at one and content is fully opaque, so no style pack has a say in the pixels.
 */
#pragma once
// A drawer into a bitmap that answers the style queries of styled text the way a style would:
// eight standard fonts from Debian's DejaVu files (fonts-dejavu-core), eight standard colours,
// three bullet icons and one standard bitmap drawn here. Shared by the tests, the fuzz target and
// the benchmark.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_font.h"
#include "gui/window/values/zp_value_enum.h"

#include <fstream>
#include <memory>
#include <string>

class ZpSTMLTestDrawer : public ZpDrawer
{
public:
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

    // A stream opened on a missing or unreadable file is not good(), so the answer is true only
    // when both files can be opened.
    static bool FontsInstalled()
    {
        return std::ifstream(std::string(kFontFolder) + "/DejaVuSans.ttf").good() &&
               std::ifstream(std::string(kFontFolder) + "/DejaVuSans-Bold.ttf").good();
    }

    // Fonts load only when installed (FontsInstalled); without them GetStdFont answers null.
    ZpSTMLTestDrawer(int32_t width, int32_t height)
        : ZpDrawer(&mTarget, 0, 0)
        , mTarget(&mBitmap)
    {
        mBitmap.Create(ZpSize{width, height}, false);
        mBitmap.Fill(ZpColor(255, 255, 255, 255));
        if (FontsInstalled())
        {
            // The row number is the standard font index that GetStdFont receives, so reordering
            // rows changes which font a test sees. Row 2 has no italic file: it is the regular
            // face slanted by SetStyleTransform.
            static const struct
            {
                const char* file;
                double size;
                bool italic;
            } kFonts[8] = {{"DejaVuSans.ttf", 13, false},       {"DejaVuSans-Bold.ttf", 13, false},
                           {"DejaVuSans.ttf", 13, true},        {"DejaVuSans.ttf", 10, false},
                           {"DejaVuSans-Bold.ttf", 15, false},  {"DejaVuSans-Bold.ttf", 18, false},
                           {"DejaVuSerif-Bold.ttf", 22, false}, {"DejaVuSerif.ttf", 26, false}};
            for (int32_t i = 0; i < 8; ++i)
            {
                mFonts[i] = std::make_unique<ZpFont>();
                ZpFontDescriptor d;
                d.SetFilePath(ZpString::FromUTF8(std::string(kFontFolder) + "/" + kFonts[i].file));
                mFonts[i]->LoadFile(d);
                mFonts[i]->SetPixelSize(kFonts[i].size, 0);
                if (kFonts[i].italic)
                    mFonts[i]->SetStyleTransform(false, true);
            }
        }
        // Bullets: a dot, a ring and a square in the highlight colour; the bitmap a green tick box.
        for (int32_t i = 0; i < 3; ++i)
        {
            // With centre 4 and radius 3 the dot and the ring span pixels 1 to 7, the same as the
            // square, which leaves a transparent border of one pixel in the 9 by 9 icon.
            ZpBitmap& b = mBullets[i];
            b.Create(ZpSize{9, 9}, false);
            b.Fill(ZpColor(0, 0, 0, 0));
            ZpDrawerToZpBitmap d(&b);
            const ZpColor c(220, 110, 40, 255);
            if (i == 0)
                d.FillCircle(4, 4, 3, c, ZpColorOp::Copy);
            else if (i == 1)
                d.Circle(4, 4, 3, c, ZpColorOp::Copy);
            else
                d.FillRectangle(ZpRect(1, 1, 7, 7), c, ZpColorOp::Copy);
        }
        mStdBitmap.Create(ZpSize{16, 16}, false);
        mStdBitmap.Fill(ZpColor(60, 170, 60, 255));
        ZpDrawerToZpBitmap d(&mStdBitmap);
        d.Rectangle(ZpRect(0, 0, 15, 15), ZpColor(20, 80, 20, 255), ZpColorOp::Copy);
        // The tick takes two strokes, (3,8) to (6,11) and on to (12,4); the second LineTo starts
        // where the first ended.
        d.MoveTo(ZpPoint{3, 8});
        d.LineTo(ZpPoint{6, 11}, ZpColor(255, 255, 255, 255), ZpColorOp::Copy);
        d.LineTo(ZpPoint{12, 4}, ZpColor(255, 255, 255, 255), ZpColorOp::Copy);
    }

    ZpBitmap& GetBitmap() { return mBitmap; }

    // An index outside 0 to 7, such as -1 or 8, gets entry 0 instead of reading past the array;
    // GetStdColor does the same.
    ZpFont* GetStdFont(int32_t index) override { return mFonts[index >= 0 && index < 8 ? index : 0].get(); }
    void GetStdColor(ZpColor& color, int32_t index) override
    {
        static const ZpColor kColors[8] = {ZpColor(30, 30, 30, 255),   ZpColor(140, 120, 120, 255),
                                           ZpColor(220, 110, 40, 255), ZpColor(240, 235, 235, 255),
                                           ZpColor(80, 70, 70, 255),   ZpColor(40, 40, 200, 255),
                                           ZpColor(60, 150, 30, 255),  ZpColor(200, 80, 40, 255)};
        color = kColors[index >= 0 && index < 8 ? index : 0];
    }
    ZpBitmap* GetStdIcon(int32_t index) override
    {
        // The three bullets must have consecutive icon indices: first gives mBullets[0] and first
        // + 2 gives mBullets[2]. Other icons are answered with null.
        const int32_t first = ZpParseStdIcon("bullet1");
        return index >= first && index < first + 3 ? &mBullets[index - first] : nullptr;
    }
    ZpBitmap* GetStdBitmap(int32_t index) override { return index == 0 ? &mStdBitmap : nullptr; }
    // Gives a different value for each index, 13 for index 3 for instance, so a result shows which
    // metric was asked for.
    int32_t GetMetric(int32_t index) override { return 10 + index; }
    int32_t GetContentAlpha() override { return 255; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }

private:
    // Must stay declared before mTarget, which is constructed with its address.
    ZpBitmap mBitmap;
    ZpDrawerToZpBitmap mTarget;
    std::unique_ptr<ZpFont> mFonts[8];
    ZpBitmap mBullets[3];
    ZpBitmap mStdBitmap;
};
