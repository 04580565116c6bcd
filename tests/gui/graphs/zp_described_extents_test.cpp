// Descriptions with sizes and counts far beyond a screen: lists, trees, the graph editor and plain
// controls are laid out and painted (under UndefinedBehaviorSanitizer natively) within a screen's
// extent, quickly and without integer overflow.
#include "zp_graph_editor_fixture.h"

#include "gui/window/layouts/zp_layout.h"

#include <chrono>
#include <cstring>

namespace {

class ZpDescribedExtentsTest : public ZpGraphEditorTest
{
};

} // namespace

TEST_F(ZpDescribedExtentsTest, HugeSizesAndCountsStayWithinAScreen)
{
    // What a screen of any monitor setup can hold, with room for a window's frame.
    constexpr int32_t kScreen = 33000;
    //SA
    const char* const cases[] = {
        "<w><listbox columncount=\"2147483647\"/></w>",
        "<w><listbox columncount=\"2147483647\" columnwidth=\"2147483647\" minvisiblerows=\"3\"/></w>",
        "<w><listbox itemheight=\"2147483647\" minvisiblerows=\"2147483647\" sizey=\"20\"/></w>",
        "<w><treecontrol itemheight=\"2147483647\" minvisiblerows=\"2\" sizex=\"40\"/></w>",
        "<w><treecontrol itemheight=\"40\" minvisiblerows=\"2147483647\" sizex=\"40\"/></w>",
        "<w><grapheditor sizex=\"1073741824\" sizey=\"60\"/></w>",
        "<w><grapheditor sizex=\"60\" sizey=\"1073741824\"/></w>",
        "<w><control sizex=\"1073741824\" sizey=\"20\" minclientsizex=\"1073741824\"/></w>",
        "<w sizex=\"1073741824\" sizey=\"20\" layoutborderx=\"1073741824\"><control/></w>",
    };
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer checks every pixel written: a 33000-pixel graph paints in about 5 s there.
    constexpr auto kLimit = std::chrono::seconds(20);
#else
    constexpr auto kLimit = std::chrono::seconds(5);
#endif
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        const auto start = std::chrono::steady_clock::now();
        ZpControl* root = MakeWindow(40, 40);
        ZpXmlItem item;
        ZpMemoryStream memory;
        memory.Write(text, int32_t(std::strlen(text)));
        memory.Seek(0, kZpSeekBegin);
        ASSERT_TRUE(item.LoadFromStream(memory));
        root->LoadFromXml(item);
        root->ComputeMinimalSizes();
        root->RelayoutWindow();
        Show();
        Pump();
        EXPECT_LE(root->GetWidth(), kScreen);
        EXPECT_LE(root->GetHeight(), kScreen);
        // Painted into the back buffer (a system may refuse a window that large a buffer).
        ZpBitmap painted;
        if (ws->CopyWindowBitmap(window.get(), painted))
        {
            EXPECT_LE(painted.GetWidth(), kScreen);
            EXPECT_LE(painted.GetHeight(), kScreen);
        }
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
        {
            EXPECT_LE(root->GetChild(i)->GetWidth(), kScreen);
            EXPECT_LE(root->GetChild(i)->GetHeight(), kScreen);
        }
        window.reset();
        Pump();
        // A 2^20-pixel list took 19 s (and 1 GB of back buffer) to lay out and paint.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit);
    }
}
