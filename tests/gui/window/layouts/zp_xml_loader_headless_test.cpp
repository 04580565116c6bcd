#include "gui/window/layouts/zp_xml_loader.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "zp_layout_fixture.h"
#include "zp_xml_loader_fixture.h"

namespace {

// A headless window manager whose style spaces laid-out controls by 4 pixels.
class ZpXmlLoaderHeadlessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws = new ZpWindowSystemHeadless;
        ZpSetWindows(nullptr);
        windows = new ZpWindows(new ZpSpacingStyle(4), ws);
        ZpSetWindows(windows);
    }
    void TearDown() override
    {
        root.reset();
        ZpSetWindows(nullptr);
        delete windows;
    }
    ZpControl* Load(const char* text)
    {
        auto item = ZpParseXml(text);
        root = std::make_unique<ZpControl>(nullptr, ZpString());
        root->LoadFromXml(*item);
        return root.get();
    }
    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpControl> root;
};

TEST_F(ZpXmlLoaderHeadlessTest, WindowFromXmlIsLaidOutRectangleForRectangle)
{
    Load(R"(<control id="win" sizex="300" sizey="200" autosavestate="0">
  <top>
    <control id="title" sizex="10" sizey="20" layoutratioy="0"/>
  </top>
  <left>
    <control id="a" sizex="40" sizey="30" layoutratiox="0" layoutratioy="0"/>
    <control id="b" sizex="60" sizey="30" layoutratioy="100"/>
  </left>
  <GRID columns="2">
    <control id="l1" sizex="50" sizey="16" layoutratiox="0" layoutratioy="0"/>
    <control id="e1" sizex="10" sizey="16" layoutratioy="0"/>
    <control id="wide" sizex="80" sizey="10" layoutratiox="0" layoutratioy="0" hspan="2"/>
  </GRID>
  <vertical>
    <control id="fill"/>
  </vertical>
  <control id="free" posx="5" posy="6" sizex="7" sizey="8"/>
</control>)");
    ASSERT_EQ(root->GetLayouts().GetCount(), 4);
    root->CreateWindow(nullptr, true);
    root->ShowWindowTree();
    // Worked by hand: the top strip (20 + 4), the left column (60 + 4, "a" fixed, "b" the rest),
    // the grid (column 0 is 50, the spanning 80 needs 30 of the ratio column, which takes all the
    // free 182), the vertical stack gets what is left; "free" keeps its own place.
    struct Expected
    {
        const char* name;
        ZpRect rect;
    } expected[] = {
        {"title", ZpRect(0, 0, 299, 19)},   {"a", ZpRect(0, 24, 39, 53)},     {"b", ZpRect(0, 58, 59, 199)},
        {"l1", ZpRect(64, 24, 113, 39)},    {"e1", ZpRect(118, 24, 299, 39)}, {"wide", ZpRect(64, 44, 143, 53)},
        {"fill", ZpRect(64, 58, 299, 199)}, {"free", ZpRect(5, 6, 11, 13)},
    };
    for (const Expected& e : expected)
    {
        ZpControl* c = ZpFindControl(root.get(), e.name);
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(ZpRectOf(c), e.rect) << e.name;
    }
    EXPECT_EQ(ZpFindControl(root.get(), "free")->GetPlacingLayout(), nullptr);
    EXPECT_EQ(root->GetClientRect(), ZpRect());
    // The window's minimal size, worked by hand: used width 44 (left column 40 + 4) + 4 (the
    // stack), used height 24 (top) + 34 (grid rows 16 and 10, spacings); inside, the grid's 84
    // (50 + 4 + the 30 the span needs) less the stack's 4, and "free" reaching y 14.
    int32_t mw = 0;
    int32_t mh = 0;
    root->GetMinimalSizeStored(mw, mh);
    EXPECT_EQ(mw, 128);
    EXPECT_EQ(mh, 72);
    root->ComputeMinimalSizes();
    root->GetMinimalSizeStored(mw, mh);
    EXPECT_EQ(mw, 128);
    EXPECT_EQ(mh, 72);
    EXPECT_EQ(root->GetWidth(), 300);
}

} // namespace
