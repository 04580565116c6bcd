#include "plugin/framework/zp_audio_plugin_editor.h"

#include "gui/controls/zp_controls_fixture.h"
#include "gui/window/zp_windows.h"
#include "tests/plugin/zp_editor_test_plugin.h"

#include <gtest/gtest.h>

namespace {

class CountingPlugin : public ZpAudioPlugin
{
public:
    void Process(float**, float**, int32_t) override {}
    void ProcessUpdate() override { ++updates; }
    int32_t updates = 0;
};

// Counts its repaint requests.
class Editor : public ZpAudioPlugin::ZpEditor
{
public:
    using ZpEditor::ZpEditor;
    void Repaint() override { ++repaints; }
    int32_t repaints = 0;
};

class ZpEditorTimerTest : public ZpControlsTest
{
protected:
    // One millisecond at a time, each tick delivered when it is due.
    void Advance(int32_t milliseconds)
    {
        for (int32_t i = 0; i <= milliseconds; ++i)
        {
            if (i > 0)
                ws->AdvanceClock(1);
            Pump();
        }
    }
};

} // namespace

TEST_F(ZpEditorTimerTest, TicksEvery50MsCallTheUpdateOnlyWhileTheEditorIsOpen)
{
    CountingPlugin plugin;
    Editor editor(&plugin, ZpString("editor"));
    editor.SetSize(200, 100);
    editor.SetFlag(ZpControl::kAutoSaveState, false);
    editor.CreateWindow(nullptr, true);
    editor.ShowWindowTree();
    Advance(0);
    EXPECT_EQ(ws->GetTimerInterval(&editor), 50) << "started by the first layout";
    Advance(200);
    EXPECT_EQ(plugin.updates, 0) << "the editor-open flag is clear";
    plugin.SetEditorOpen(true);
    Advance(49);
    EXPECT_EQ(plugin.updates, 0);
    Advance(1);
    EXPECT_EQ(plugin.updates, 1);
    Advance(100);
    EXPECT_EQ(plugin.updates, 3) << "one update per tick";
    const int32_t repaints = editor.repaints;
    Advance(20);
    // A relayout restarts the timer: the next tick is 50 ms after it, not 30.
    editor.RelayoutWindow();
    Advance(30);
    EXPECT_EQ(plugin.updates, 3);
    Advance(20);
    EXPECT_EQ(plugin.updates, 4);
    EXPECT_EQ(editor.repaints, repaints) << "a tick repaints nothing by itself";
    plugin.SetEditorOpen(false);
    Advance(200);
    EXPECT_EQ(plugin.updates, 4);
}

// In a host without a window manager of ours the editors bring one and share it: it stays while
// any plug-in makes or keeps an editor tree (one made but not shown yet included) and goes with the
// last tree, whichever plug-in had it made.
TEST(ZpEditorWindows, TheSharedWindowManagerLivesWhileAnyEditorTreeDoes)
{
    using ZpEditorTesting::EditorPlugin;
    ASSERT_EQ(ZpGetWindows(), nullptr) << "a test of a host without a window manager";
    auto first = std::make_unique<EditorPlugin>(true);
    auto second = std::make_unique<EditorPlugin>(true);
    ASSERT_TRUE(first->EnsureEditor());
    ZpWindows* shared = ZpGetWindows();
    ASSERT_NE(shared, nullptr);
    // The second tree is made with the shared style before it is shown; the first plug-in goes.
    ASSERT_TRUE(second->CreateEditor());
    first.reset();
    EXPECT_EQ(ZpGetWindows(), shared);
    ASSERT_TRUE(second->EnsureEditor());
    EXPECT_EQ(ZpGetWindows(), shared);
    second.reset();
    EXPECT_EQ(ZpGetWindows(), nullptr);
    // A plug-in without an editor never counts.
    EditorPlugin none(false);
    EXPECT_FALSE(none.EnsureEditor());
    EXPECT_EQ(ZpGetWindows(), nullptr);
    auto again = std::make_unique<EditorPlugin>(true);
    ASSERT_TRUE(again->EnsureEditor());
    EXPECT_NE(ZpGetWindows(), nullptr);
    again.reset();
    EXPECT_EQ(ZpGetWindows(), nullptr);
}
