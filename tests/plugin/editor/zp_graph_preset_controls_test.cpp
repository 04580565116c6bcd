// The preset strip of the graph windows: the step sequencer and the areas window step through the
// presets of their own store files with the arrow buttons, and bad values in a file are clamped.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/graphs/zp_areas_editor.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/graphs/zp_graph_script.h"
#include "plugin/editor/presets/zp_graph_preset_controls.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"

#include <fstream>
#include <random>

namespace {

class ZpGraphPresetControlsTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        // The random number in the folder's name keeps test runs on one machine from reading each
        // other's stores.
        mFolder = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder),
                             ZpString("zp-graph-presets-").Concat(ZpString::FromUTF8(std::to_string(std::random_device{}()))));
        ZpCreatePath(mFolder);
        ZpSetSystemPathOverride(kZpUserAppData, mFolder);
        ZpRegisterGraphPresetControls();
    }
    void TearDown() override
    {
        ZpSetGraphPresetHook(nullptr);
        ZpSetSystemPathOverride(kZpUserAppData, ZpString());
        // The folder is removed after the override has been taken back, so the user data path no
        // longer leads to it.
        ZpDeletePath(mFolder, false);
        ZpScrollControlsTest::TearDown();
    }
    void WriteStore(const char* store, const char* text)
    {
        // Binary mode writes the text byte for byte, without line end conversion.
        std::ofstream out(ZpJoinPath(mFolder, ZpString(store).Concat(ZpString("presets.xml"))).ToUTF8String(),
                          std::ios::binary);
        out << text;
    }
    // The preset buttons are caption buttons, made on the window's caption panel once it is open.
    void Press(ZpControl* owner, const char* button)
    {
        Open(*owner);
        ZpControl* b = ZpFindControl(owner, button);
        ASSERT_NE(b, nullptr) << button;
        // The cast is unchecked, so callers may pass only names that belong to buttons.
        static_cast<ZpButton*>(b)->Click(1, 1);
        Pump();
    }

    void Open(ZpControl& graphWindow)
    {
        // Press opens its owner on each call, so a window that is already shown is left as it is.
        if (graphWindow.HasFlag(ZpControl::kShown))
            return;
        if (!graphWindow.HasSystemWindow())
            graphWindow.CreateWindow(nullptr, false);
        graphWindow.ShowWindowTree();
        Pump();
    }

    ZpString mFolder;
};

TEST_F(ZpGraphPresetControlsTest, TheStepSequencerStepsThroughItsPresets)
{
    // Each preset carries values out of range: 7 for a bar that ends at 1, 99 for a count that
    // ends at 32, and a value that is no number.
    WriteStore("StepSequence", "<StepSequencepresets><preset name=\"four\" Count=\"4\" Item0=\"0.5\" Item1=\"7\"/>"
                               "<preset name=\"bad\" Count=\"99\" Item0=\"nan\"/></StepSequencepresets>");
    int32_t count = 8;
    float values[32] = {};
    ZpStepSequencerEditor steps(ZpString("steps"), ZpString("Steps"), &count, values);
    Open(steps);
    ASSERT_NE(ZpFindControl(&steps, "presetbutton"), nullptr);
    // The step goes by name and not by place in the file: "bad" comes before "four", although it
    // is written second.
    Press(&steps, "presetnext");
    // The stored 99 is cut to 32, the size of the values array.
    EXPECT_EQ(count, 32);
    EXPECT_EQ(values[0], 0.0f) << "a value that is no number leaves the step";
    Press(&steps, "presetnext");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[1], 1.0f) << "clamped to the bars";
}

TEST_F(ZpGraphPresetControlsTest, TheAreasWindowLoadsAWholeAreaSet)
{
    // The second item has no Row, so the set also covers an attribute that is absent.
    WriteStore("ZpEqualizerAreasEditor",
               "<ZpEqualizerAreasEditorpresets><preset name=\"drums\" FromTop=\"1\">"
               "<Item Name=\"Kick\" Row=\"2\"/><Item Name=\"Snare\"/></preset></ZpEqualizerAreasEditorpresets>");
    // The graph is declared first because the editor keeps a pointer to it.
    ZpAreasGraphT<ZpValueFrequencyLog> graph;
    ZpAreasGraphT<ZpValueFrequencyLog>::Editor areas(nullptr, ZpString("ZpEqualizerAreasEditor"), &graph);
    ZpNotifyCounter notes;
    areas.GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
    Press(&areas, "presetnext");
    ASSERT_EQ(graph.mItems.GetCount(), 2);
    EXPECT_EQ(graph.mItems.Get(0)->mName, ZpString("Kick"));
    EXPECT_EQ(graph.mItems.Get(0)->mRow, 2);
    EXPECT_TRUE(graph.mFromTop);
    // The first item of the loaded set shows in the name field, so the editor has followed its
    // graph.
    EXPECT_EQ(areas.GetNameEdit()->GetText(), ZpString("Kick"));
    // At least one notification is asked for, which leaves open how many a load sends.
    EXPECT_GE(notes.Count(), 1);
}

} // namespace
