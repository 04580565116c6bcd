#include "plugin/framework/zp_audio_plugin_editor.h"

#include "gui/controls/zp_controls_fixture.h"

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
