// The signal-generator editor's menu and sub-windows run modally with scripted input on the
// virtual screen: the waveform menu sets a whole catalogue waveform, every sub-window applies its
// edits live, and Cancel or Escape restores exactly what was there before while OK keeps it.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "zp_signal_generator_editor_fixture.h"

#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace {

class ZpSignalGeneratorEditorModalTest : public ZpSignalGeneratorEditorTest
{
protected:
    void SetUp() override
    {
        ZpSignalGeneratorEditorTest::SetUp();
        hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
    }
    void TearDown() override
    {
        hws->SetIdleHandler(nullptr);
        ZpSignalGeneratorEditorTest::TearDown();
    }
    // Steps run one by one whenever a modal loop waits for input.
    void Script(std::vector<std::function<void()>> steps)
    {
        mSteps.assign(steps.begin(), steps.end());
        hws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            auto step = mSteps.front();
            mSteps.pop_front();
            step();
            return true;
        });
    }
    std::function<void()> Press(uint32_t key)
    {
        return [this, key] {
            ZpControl* active = hws->GetActiveWindow();
            ASSERT_NE(active, nullptr);
            hws->InjectKey(active, ZpSystemEvent::kKeyDown, int32_t(key));
            hws->InjectKey(active, ZpSystemEvent::kKeyUp, int32_t(key));
        };
    }
    // A key on the named control of the active window.
    std::function<void()> KeyOn(const char* name, uint32_t key)
    {
        return [this, name, key] {
            ZpControl* control = Find(hws->GetActiveWindow(), name);
            ASSERT_NE(control, nullptr) << name;
            Key(control, key);
        };
    }
    // A left click in the middle of a control of the editor's window.
    void Click(ZpControl* control, int32_t type = ZpSystemEvent::kLeftDown)
    {
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kMouseMove, x, y);
        hws->InjectMouse(control->GetRoot(), type, x, y);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
        Pump();
    }
    // The button "edit" of the row whose slider is named.
    ZpControl* EditButton(const char* slider)
    {
        ZpControl* container = Find(editor, "SignalEditorContainer");
        for (int32_t i = 0; i + 1 < container->GetChildCount(); ++i)
            if (container->GetChild(i)->GetName() == ZpString(slider))
                return container->GetChild(i + 1);
        return nullptr;
    }
    ZpSignalGenerator Fresh(const ZpSignalGenerator& settings)
    {
        ZpSignalGenerator g(settings);
        g.Update();
        return g;
    }

    ZpWindowSystemHeadless* hws = nullptr;
    std::deque<std::function<void()>> mSteps;
};

} // namespace

TEST_F(ZpSignalGeneratorEditorModalTest, MenuChoosesAWholeWaveform)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.value = 4.37; // between two waveforms
    MakeEditor(source);
    const int32_t triangle = ZpFindSignalShapeName(ZpString("Triangle"));
    int32_t rows = 0;
    Script({[&] {
        auto* menu = dynamic_cast<ZpMenu*>(hws->GetActiveWindow());
        ASSERT_NE(menu, nullptr);
        rows = menu->GetItemCount();
        const ZpRect r = menu->GetItemRect(triangle);
        hws->InjectMouse(menu, ZpSystemEvent::kMouseMove, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        hws->InjectMouse(menu, ZpSystemEvent::kLeftDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        hws->InjectMouse(menu, ZpSystemEvent::kLeftUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }});
    // A click on the waveform below the sliders.
    const int32_t x = editor->GetOriginX() + editor->GetWidth() / 2;
    const int32_t y = editor->GetOriginY() + editor->GetHeight() - 10;
    hws->InjectMouse(window.get(), ZpSystemEvent::kMouseMove, x, y);
    hws->InjectMouse(window.get(), ZpSystemEvent::kLeftDown, x, y);
    hws->InjectMouse(window.get(), ZpSystemEvent::kLeftUp, x, y);
    Pump();
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(editor->GetGenerator().value, double(triangle));
    EXPECT_TRUE(SameTable(editor->GetGenerator(), Fresh(editor->GetGenerator())));
    EXPECT_EQ(editor->GetTracker(0)->GetValue()->GetDisplayText(), ZpSignalGeneratorShapeName(triangle));
    EXPECT_GE(notes.Count(), 1);

    // Escape in the menu changes nothing.
    Script({Press(kZpKeyEscape)});
    hws->InjectMouse(window.get(), ZpSystemEvent::kRightDown, x, y);
    hws->InjectMouse(window.get(), ZpSystemEvent::kRightUp, x, y);
    Pump();
    EXPECT_EQ(editor->GetGenerator().value, double(triangle));
}

TEST_F(ZpSignalGeneratorEditorModalTest, AdvancedWindowAppliesLiveAndCancelRestores)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.operations.Harmonic[1] = 0.5;
    MakeEditor(source);
    ZpSignalGenerator& g = editor->GetGenerator();
    const ZpSignalGenerator before = Fresh(g);
    ZpControl* advanced = Find(editor, "Advanced");
    ASSERT_NE(advanced, nullptr);

    // Escape, then the close box: each after changing skew, a harmonic, a phase and a switch.
    for (int32_t ending = 0; ending < 2; ++ending)
    {
        bool live = false;
        bool graphDisabled = false;
        Script({KeyOn("Skew", kZpKeyEnd), KeyOn("3", kZpKeyHome), KeyOn("5phase", kZpKeyEnd),
                [&] {
                    auto* box = Find(hws->GetActiveWindow(), "Enabled");
                    ASSERT_NE(box, nullptr);
                    EXPECT_FALSE(Find(box->GetParent(), "Graph")->IsEnabled());
                    static_cast<ZpCheckBox*>(box)->Toggle();
                },
                [&] {
                    graphDisabled = !Find(Find(hws->GetActiveWindow(), "Transform"), "Graph")->IsEnabled();
                    live = g.operations.Skew == 1.0 && g.operations.Harmonic[1] == -1.0 &&
                           g.operations.HarmonicPhase[3] == 1.0 && g.operations.TransformEnable &&
                           SameTable(g, Fresh(g)) && !SameTable(g, before);
                },
                ending == 0 ? Press(kZpKeyEscape)
                            : std::function<void()>([this] { hws->InjectClose(hws->GetActiveWindow()); })});
        Click(advanced);
        EXPECT_TRUE(live) << ending;
        EXPECT_FALSE(graphDisabled) << ending;
        EXPECT_EQ(g.operations.Skew, 0.0);
        EXPECT_EQ(g.operations.Harmonic[1], 0.5);
        EXPECT_EQ(g.operations.HarmonicPhase[3], 0.0);
        EXPECT_FALSE(g.operations.TransformEnable);
        EXPECT_TRUE(SameTable(g, before)) << ending;
    }

    // OK keeps the edits; a right click resets a slider to no modification, not to where it
    // stood when the window opened.
    Script({KeyOn("Halve", kZpKeyEnd),
            [this] {
                ZpControl* slider = Find(hws->GetActiveWindow(), "3");
                ASSERT_NE(slider, nullptr);
                const int32_t x = slider->GetOriginX() + slider->GetWidth() / 2;
                const int32_t y = slider->GetOriginY() + slider->GetHeight() / 2;
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kMouseMove, x, y);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kRightDown, x, y, kZpModifierRightButton);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kRightUp, x, y);
            },
            Press(kZpKeyReturn)});
    Click(advanced);
    EXPECT_EQ(g.operations.Halve, 1.0);
    EXPECT_EQ(g.operations.Harmonic[1], 0.0);
    EXPECT_TRUE(SameTable(g, Fresh(g)));
    EXPECT_FALSE(SameTable(g, before));
}

TEST_F(ZpSignalGeneratorEditorModalTest, StepSequencerAndCustomShapeRestoreOnCancel)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    // Both parts count (full steps would hide the custom shape).
    source.StepDepth = 0.5;
    source.EnvelopeDepth = 0.5;
    MakeEditor(source);
    ZpSignalGenerator& g = editor->GetGenerator();
    const ZpSignalGenerator before = Fresh(g);
    ZpControl* steps = EditButton("StepDepth");
    ZpControl* shape = EditButton("EnvelopeDepth");
    ASSERT_NE(steps, nullptr);
    ASSERT_NE(shape, nullptr);

    // More steps and a bar drawn at the top of the graph, then Escape.
    int32_t liveCount = 0;
    bool liveTable = false;
    auto drawBar = [this] {
        auto* graph = static_cast<ZpGraphEditor*>(Find(hws->GetActiveWindow(), "graph"));
        ASSERT_NE(graph, nullptr);
        const ZpRect& p = graph->GetPlotRect();
        const int32_t x = graph->GetOriginX() + p.left + 3, y = graph->GetOriginY() + p.top + 2;
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kMouseMove, x, y);
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftDown, x, y);
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftUp, x, y);
    };
    Script({KeyOn("Count", kZpKeyEnd), drawBar,
            [&] {
                liveCount = g.StepItemCount;
                liveTable = SameTable(g, Fresh(g)) && !SameTable(g, before);
            },
            Press(kZpKeyEscape)});
    Click(steps);
    EXPECT_EQ(liveCount, 32);
    EXPECT_TRUE(liveTable);
    EXPECT_EQ(g.StepItemCount, before.StepItemCount);
    EXPECT_TRUE(std::equal(g.Step, g.Step + ZpSignalGenerator::kMaxSteps, before.Step));
    EXPECT_TRUE(SameTable(g, before));

    // A point of the custom shape moved (as the graph's drags do, then its change event), then
    // Cancel.
    bool liveShape = false;
    const ZpEnvelope shapeBefore = g.Envelope;
    Script({[&] {
                auto* shapeWindow = dynamic_cast<ZpEnvelopeEditor*>(hws->GetActiveWindow());
                ASSERT_NE(shapeWindow, nullptr);
                ZpEnvelope& e = *shapeWindow->GetGraph().GetEnvelope();
                ASSERT_GE(e.GetCount(), 2);
                e[1].y = e[1].y > 0.0 ? -0.9 : 0.9;
                shapeWindow->GetGraph().PostChange();
            },
            [] { ZpGetWindows()->ProcessEvents(); }, // the change arrives
            [&] { liveShape = g.Envelope.GetCount() >= 2 && g.Envelope[1].y != shapeBefore[1].y; },
            [&] {
                ZpControl* cancel = Find(hws->GetActiveWindow(), "cancelbutton");
                ASSERT_NE(cancel, nullptr);
                const int32_t x = cancel->GetOriginX() + 4, y = cancel->GetOriginY() + 4;
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kMouseMove, x, y);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftUp, x, y);
            }});
    Click(shape);
    EXPECT_TRUE(liveShape);
    ASSERT_EQ(g.Envelope.GetCount(), shapeBefore.GetCount());
    for (int32_t i = 0; i < shapeBefore.GetCount(); ++i)
    {
        EXPECT_EQ(g.Envelope[i].x, shapeBefore[i].x) << i;
        EXPECT_EQ(g.Envelope[i].y, shapeBefore[i].y) << i;
    }
    EXPECT_TRUE(SameTable(g, before));
}

// The sub-windows edit aside and put each change in place under the generator's lock: the audio
// thread's render of the generator (RenderPrepared) and a host's state save on other threads read
// no half-edited envelope, steps or operations meanwhile (under ThreadSanitizer the windows'
// writes into the generator race with both), and Escape still restores what was there.
TEST_F(ZpSignalGeneratorEditorModalTest, SubWindowsEditWhileOtherThreadsRenderAndStore)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.StepDepth = 0.5;
    source.EnvelopeDepth = 0.5;
    MakeEditor(source);
    ZpSignalGenerator& g = editor->GetGenerator();
    const ZpSignalGenerator before = Fresh(g);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes{0};
    std::thread audio([&] {
        while (!stop.load())
        {
            g.RenderPrepared();
            ZpXmlItem e("g");
            g.Store(&e);
            passes++;
        }
    });
    // A step that lets the other thread run a few passes over the edited settings.
    auto let = [&] {
        const int32_t from = passes.load();
        while (passes.load() < from + 3)
            std::this_thread::yield();
    };
    auto drawBar = [this] {
        auto* graph = static_cast<ZpGraphEditor*>(Find(hws->GetActiveWindow(), "graph"));
        ASSERT_NE(graph, nullptr);
        const ZpRect& p = graph->GetPlotRect();
        const int32_t x = graph->GetOriginX() + p.left + 3, y = graph->GetOriginY() + p.top + 2;
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kMouseMove, x, y);
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftDown, x, y);
        hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftUp, x, y);
    };
    int32_t liveCount = 0;
    Script({KeyOn("Count", kZpKeyEnd), drawBar, let, [&] { liveCount = g.StepItemCount; }, Press(kZpKeyEscape)});
    Click(EditButton("StepDepth"));
    Script({[&] {
                auto* shapeWindow = dynamic_cast<ZpEnvelopeEditor*>(hws->GetActiveWindow());
                ASSERT_NE(shapeWindow, nullptr);
                ZpEnvelope& e = *shapeWindow->GetGraph().GetEnvelope();
                ASSERT_GE(e.GetCount(), 2);
                e[1].y = e[1].y > 0.0 ? -0.9 : 0.9;
                shapeWindow->GetGraph().PostChange();
            },
            [] { ZpGetWindows()->ProcessEvents(); }, // the change arrives
            let, Press(kZpKeyEscape)});
    Click(EditButton("EnvelopeDepth"));
    bool liveSkew = false;
    Script({KeyOn("Skew", kZpKeyEnd), KeyOn("3", kZpKeyHome),
            [&] {
                auto* box = Find(hws->GetActiveWindow(), "Enabled");
                ASSERT_NE(box, nullptr);
                static_cast<ZpCheckBox*>(box)->Toggle();
            },
            let, [&] { liveSkew = g.operations.Skew == 1.0; }, Press(kZpKeyEscape)});
    Click(Find(editor, "Advanced"));
    stop = true;
    audio.join();
    EXPECT_EQ(liveCount, 32);
    EXPECT_TRUE(liveSkew);
    EXPECT_EQ(g.StepItemCount, before.StepItemCount);
    EXPECT_EQ(g.operations.Skew, 0.0);
    EXPECT_FALSE(g.operations.TransformEnable);
    EXPECT_TRUE(SameTable(g, before));
}

TEST_F(ZpSignalGeneratorEditorModalTest, AdvancedWindowMatchesTheGolden)
{
    ZpSignalGenerator g;
    g.operations.TransformEnable = true;
    g.operations.Transform.AddPoint(0.5, 0.25);
    g.operations.Transform.Normalize();
    ZpSignalGeneratorEditorAdvanced advanced(&g);
    advanced.ComputeMinimalSizes();
    advanced.ShowWindowTree();
    Pump();
    // The amplitude transformation is off: its graph is disabled, the shape one is not.
    EXPECT_TRUE(advanced.GetTransformEditor(0)->IsEnabled());
    EXPECT_FALSE(advanced.GetTransformEditor(1)->IsEnabled());
    EXPECT_EQ(advanced.GetTransformControl(0)->GetGraph().GetEnvelope(), &g.operations.Transform);
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(&advanced, buffer));
    ZpExpectGoldenIn(buffer, "graphs", "signal_generator_advanced");
}
