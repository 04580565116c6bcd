// The modulator GUI of the oscillator's editor on the headless window system: the modulator
// buttons (captions, learning, switching), the modulators window and its mode pages editing the
// live modulator, the ADSR editor, the stored "LFOs" and the goldens of the editor, the window and
// each page. Questions and modal runs go through scripted prompts.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_adsr_editor.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "products/common/zp_modulator_buttons.h"
#include "products/common/zp_modulator_editor.h"
#include "products/common/zp_product_factory.h"
#include "support/zp_app_data_folder.h"
#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zp_test;

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

class ScriptedPrompts : public ZpEditorPrompts
{
public:
    void Inform(const ZpString& text, ZpControl*) override { told.push_back(text.ToUTF8String()); }
    int32_t RunModal(ZpControl& window, ZpControl*) override
    {
        ++modalRuns;
        return modal ? modal(window) : 2;
    }
    int32_t ChooseFromMenu(ZpMenu&, ZpControl*) override { return menuChoice; }
    int32_t SelectParameter(ZpAudioPlugin&, ZpControl*, int32_t) override
    {
        if (parameters.empty())
            return -1;
        const int32_t p = parameters.front();
        parameters.pop_front();
        return p;
    }

    std::vector<std::string> told;
    std::function<int32_t(ZpControl&)> modal;
    int32_t modalRuns = 0;
    int32_t menuChoice = -1;
    std::deque<int32_t> parameters;
};

ZpControl* FindNamed(ZpControl* control, const char* name)
{
    if (control->GetName() == S(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

// The first control of that name below the named ancestor.
ZpControl* FindIn(ZpControl* root, const char* ancestor, const char* name)
{
    ZpControl* a = FindNamed(root, ancestor);
    return a != nullptr ? FindNamed(a, name) : nullptr;
}

std::string Keys(ZpLFO& lfo)
{
    std::string text;
    for (auto& t : lfo.mTargets)
        text += t->mKey.ToUTF8String() + (t->mEnabled != 0 ? "+" : "-") + " ";
    return text;
}

class ModulatorWindowTest : public ZpAppDataFolderFixture
{
protected:
    ModulatorWindowTest()
        : ZpAppDataFolderFixture("zp_modulator_window_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
        ZpSetWindows(windows);
        ZpSetEditorPrompts(&prompts);
    }
    void TearDown() override
    {
        plugins.clear();
        ZpSetEditorPrompts(nullptr);
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    ZpModulatorShellPlugin& MakePlugin(int32_t inputs = 2)
    {
        auto* plugin = static_cast<ZpModulatorShellPlugin*>(
            ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface, 450, 100));
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(1024);
        plugin->SetChannelCounts(inputs, 2);
        plugin->InitProcessing();
        plugins.emplace_back(plugin);
        return *plugin;
    }
    ZpPluginEditor& OpenEditor(ZpModulatorShellPlugin& plugin)
    {
        EXPECT_TRUE(plugin.EnsureEditor());
        ZpPluginEditor* editor = ZpPluginEditor::Of(plugin);
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    void Pump(int32_t ms = 50)
    {
        ZpWindowSystem* ws = windows->GetWindowSystem();
        const auto start = std::chrono::steady_clock::now();
        do
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms));
    }
    // A left click in the middle of a shown control, through its window.
    void Click(ZpControl* control, bool right = false)
    {
        ASSERT_NE(control, nullptr);
        ZpControl* root = control->GetRoot();
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        ZpSystemEvent down;
        down.type = right ? ZpSystemEvent::kRightDown : ZpSystemEvent::kLeftDown;
        down.x = x;
        down.y = y;
        root->DispatchEvent(down);
        ZpSystemEvent up = down;
        up.type = right ? ZpSystemEvent::kRightUp : ZpSystemEvent::kLeftUp;
        root->DispatchEvent(up);
        Pump(30);
    }
    // The shot of a shown window, at the screen's top left with the pointer beyond its lower right
    // corner: in the win32 build the X server's pointer (wherever earlier tests left it) would
    // otherwise highlight the control under it.
    void Golden(ZpControl& window, const char* name)
    {
        window.ShowWindowTree();
        window.MoveToScreenPosition(ZpPoint{0, 0});
        windows->GetWindowSystem()->SetCursorPosInWindow(&window,
                                                         ZpPoint{window.GetWidth() + 40, window.GetHeight() + 40});
        Pump(300);
        ZpBitmap buffer;
        ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(&window, buffer));
        ZpExpectGoldenIn(buffer, "products", name);
    }

    ZpWindows* windows = nullptr;
    ScriptedPrompts prompts;
    std::vector<std::unique_ptr<ZpAudioPlugin>> plugins;
};

} // namespace

// ---------------------------------------------------------------- the buttons

TEST_F(ModulatorWindowTest, TheEditorShowsTheModulatorRowAboveTheMultiParametersAndMatchesTheGolden)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    ZpModulatorButtonRow* row = plugin.GetModulatorButtons();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), S("LFOs"));
    EXPECT_EQ(row->GetParent(), FindNamed(&editor, "PluginParametersContainer"));
    for (const char* name : {"lfo0", "lfo1", "enable0", "enable1", "Menu"})
        EXPECT_NE(FindNamed(row, name), nullptr) << name;
    EXPECT_EQ(row->GetButton(0)->GetContent().Get().mText, S("Modulator 1"));
    EXPECT_EQ(row->GetButton(1)->GetContent().Get().mText, S("Modulator 2"));
    EXPECT_TRUE(row->GetButton(0)->IsHelpItem());
    EXPECT_FALSE(row->GetButton(1)->IsHelpItem()) << "the help once, not once per modulator";
    EXPECT_FALSE(row->GetMenuButton(1)->IsHelpItem());
#ifndef _WIN32
    // Under Wine the X pointer that an earlier test left over the bottom bar is not always warped
    // away before the shot, and hovers a button there: the editor's golden is compared natively.
    Golden(editor, "oscillator_editor");
#else
    editor.ShowWindowTree();
    editor.MoveToScreenPosition(ZpPoint{0, 0});
    Pump(300);
#endif
    // Both buttons share one row, above the multi-parameter strip.
    ZpControl* multi = FindNamed(&editor, "MultiParameters");
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(row->GetButton(0)->GetOriginY(), row->GetButton(1)->GetOriginY());
    EXPECT_LT(row->GetOriginY(), multi->GetOriginY());
    // The editor goes, the plug-in forgets the row.
    plugin.DestroyEditor();
    EXPECT_EQ(plugin.GetModulatorButtons(), nullptr);
}

// Learning from the pencil: "REC" on the learning button only; its click ends the learning
// without a window; the targets are kept and dropped by what was recorded.
TEST_F(ModulatorWindowTest, LearningShowsRecAndAClickEndsItWithoutAWindow)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump();
    ZpModulatorButtonRow* row = plugin.GetModulatorButtons();
    ZpLFO& lfo = plugin.GetModulator(1);
    lfo.ChangeTargetParameter(0, Oscillator::kDry);
    struct Case
    {
        const char* name;
        int32_t choice; // 0 Learn, 1 Clear & Learn
        std::vector<std::pair<int32_t, double>> moves;
        const char* targets;
    } cases[] = {
        {"learn keeps the untouched target", 0, {{Oscillator::kWet, 0.2}, {Oscillator::kWet, 0.6}}, "Dry+ Wet+ "},
        {"one value only: dropped", 0, {{Oscillator::kCents, 0.4}}, "Dry+ Wet+ "},
        {"clear, nothing moved: one target, off", 1, {}, "Dry- "},
    };
    for (const Case& c : cases)
    {
        prompts.menuChoice = c.choice;
        Click(row->GetMenuButton(1));
        ASSERT_TRUE(lfo.learning) << c.name;
        EXPECT_EQ(row->GetButton(1)->GetContent().Get().mText, S("REC")) << c.name;
        EXPECT_EQ(row->GetButton(1)->GetContent().Get().mFont, 1);
        EXPECT_EQ(row->GetButton(0)->GetContent().Get().mText, S("Modulator 1"));
        for (auto [parameter, value] : c.moves)
            plugin.SendAutomation(parameter, value);
        const int32_t runs = prompts.modalRuns;
        Click(row->GetButton(1));
        EXPECT_FALSE(lfo.learning) << c.name;
        EXPECT_EQ(prompts.modalRuns, runs) << "no window while learning";
        EXPECT_EQ(row->GetButton(1)->GetContent().Get().mText, S("Modulator 2"));
        EXPECT_EQ(Keys(lfo), c.targets) << c.name;
    }
    // A right click on the button shows the same menu.
    prompts.menuChoice = 0;
    Click(row->GetButton(0), true);
    EXPECT_TRUE(plugin.GetModulator(0).learning);
    // A loaded state ends any learning and the captions follow.
    ZpXmlItem state(S("settings"));
    plugin.Store(true, &state);
    plugin.Store(false, &state);
    EXPECT_FALSE(plugin.GetModulator(0).learning);
    EXPECT_EQ(row->GetButton(0)->GetContent().Get().mText, S("Modulator 1"));
}

// ---------------------------------------------------------------- the window drives the plug-in

// Set up from the window (the modulator button opens it; the Parameter button chooses Dry, the
// Frequency, High-speed and Depth controls take their settings), switched on by its check box: per
// sub-block k of 256 samples Dry is 0.5 + 0.5 sin(2 pi 3 x 256 k / rate) (0.3 Hz times 10).
TEST_F(ModulatorWindowTest, AModulatorSetUpFromTheWindowDrivesAParameter)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    plugin.mMaxLFOBlockSize = 256;
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump();
    ZpModulatorButtonRow* row = plugin.GetModulatorButtons();
    ZpLFO& lfo = plugin.GetModulator(0);
    prompts.parameters = {Oscillator::kDry};
    bool published = false;
    prompts.modal = [&](ZpControl& window) {
        auto& w = dynamic_cast<ZpLFOEditor&>(window);
        EXPECT_EQ(w.GetCaption(), S("Modulator 1"));
        published = plugin.GetOpenModulatorWindow() == &w && lfo.shapeEditor == w.GetSignalGenerator() &&
                    lfo.adsrEditor == w.GetADSREditor();
        w.ShowWindowTree();
        Pump();
        Click(w.GetParameterButton());
        EXPECT_TRUE(w.GetFrequencyTracker()->GetValue()->SetDisplayText(S("0.3 Hz")));
        Click(w.GetHighSpeedBox());
        w.GetDepthTracker()->GetValue()->SetDisplayText(S("100%"));
        return 2;
    };
    Click(row->GetButton(0));
    EXPECT_EQ(prompts.modalRuns, 1);
    EXPECT_TRUE(published) << "the window's editors are known while it runs";
    EXPECT_EQ(plugin.GetOpenModulatorWindow(), nullptr);
    EXPECT_EQ(lfo.shapeEditor, nullptr);
    EXPECT_EQ(Keys(lfo), "Dry+ ");
    EXPECT_TRUE(lfo.HiSpeed);
    EXPECT_NEAR(lfo.Frequency.mReal.mValue, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(lfo.GetTarget(0).Range.mReal.mValue, 1.0);
    Click(row->GetCheckBox(0));
    ASSERT_TRUE(lfo.IsRunning());

    const int32_t rate = 44100;
    SetRecord(plugin, Oscillator::kWet, 0.0);
    std::vector<float> left(1024, 1.0f), right = left;
    for (int32_t b = 0; b < 20; b++)
    {
        float* in[128] = {left.data(), right.data()};
        plugin.ProcessAudio(in, in, 1024);
        const double expected = 0.5 + 0.5 * std::sin(2.0 * kPi * 3.0 * 256.0 * (4 * b + 3) / rate);
        ASSERT_NEAR(plugin.GetParameter(Oscillator::kDry), expected, 1e-6) << "block " << b;
    }
    // Off by its check box: Dry is back where it was.
    Click(row->GetCheckBox(0));
    EXPECT_FALSE(lfo.IsRunning());
    EXPECT_DOUBLE_EQ(plugin.GetParameter(Oscillator::kDry), 0.0);
}

// A state loaded while the window runs (a program change switching the slot) replaces the
// targets: the open window's controls take the new ones instead of reading the freed ones.
TEST_F(ModulatorWindowTest, AStateLoadedWhileTheWindowRunsRebindsItsControls)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump();
    ZpLFO& lfo = plugin.GetModulator(0);
    lfo.ChangeTargetParameter(0, Oscillator::kWidth);
    lfo.AddTarget(0, Oscillator::kCents);
    ZpXmlItem state(S("settings"));
    plugin.Store(true, &state);
    lfo.RemoveTarget(1);
    lfo.ChangeTargetParameter(0, Oscillator::kDry);
    prompts.modal = [&](ZpControl& window) {
        auto& w = dynamic_cast<ZpLFOEditor&>(window);
        w.SelectTarget(0);
        plugin.Store(false, &state);
        w.Repaint();
        EXPECT_EQ(w.GetList()->GetItemCount(), 2);
        EXPECT_EQ(w.GetParameterButton()->GetContent().Get().mText, S("Width"));
        EXPECT_EQ(w.GetValueTracker()->GetValue()->GetDisplayText(),
                  plugin.GetParameterValueNameFrom01(Oscillator::kWidth, lfo.GetTarget(0).Value.mReal.mValue));
        return 2;
    };
    Click(plugin.GetModulatorButtons()->GetButton(0));
    EXPECT_EQ(prompts.modalRuns, 1);
    EXPECT_EQ(Keys(lfo), "Width+ Cents+ ");
}

// ---------------------------------------------------------------- the target panel

TEST_F(ModulatorWindowTest, TheTargetListAddsDeletesAndChoosesWithTheBackupsAndEnableRules)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpLFO& lfo = plugin.GetModulator(0);
    lfo.ChangeTargetParameter(0, Oscillator::kDry);
    ZpLFOParameter* first = &lfo.GetTarget(0);
    ZpLFOEditor window(0, lfo, plugin);
    EXPECT_EQ(window.GetCaption(), S("Modulator 1"));
    EXPECT_EQ(window.GetList()->GetItemCount(), 1);
    EXPECT_FALSE(window.GetUseFirstRangeBox()->IsEnabled()) << "the first target has no first range";
    // The one target cannot go.
    window.DeleteParameter();
    EXPECT_EQ(prompts.told, std::vector<std::string>{"There must be at least one parameter for each modulator."});
    window.AddParameter(Oscillator::kWet);
    window.AddParameter(Oscillator::kCents);
    EXPECT_EQ(window.GetSelectedTarget(), 2);
    EXPECT_EQ(Keys(lfo), "Dry+ Wet+ Cents+ ");
    EXPECT_EQ(window.GetList()->GetItemCount(), 3);
    EXPECT_EQ(window.GetList()->GetItem(2)->mFlags, 0x25);
    window.AddParameter(-1); // a cancelled chooser
    EXPECT_EQ(lfo.GetTargetCount(), 3);

    // Enable rules per selection, UseFirstRange and range mode.
    struct Case
    {
        int32_t selected;
        bool useFirst;
        int32_t mode;
        bool useFirstBox, value, rangeMode, maxValue, depth;
    } cases[] = {
        {0, true, kZpRangeUpAndDown, false, true, true, false, true},
        {1, true, kZpRangeInterval, true, false, false, false, false},
        {1, false, kZpRangeInterval, true, true, true, true, false},
        {2, false, kZpRangeFullRange, true, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        lfo.GetTarget(c.selected).UseFirstRange = c.useFirst;
        lfo.GetTarget(c.selected).mRangeMode = c.mode;
        window.SelectTarget(c.selected);
        EXPECT_EQ(window.GetUseFirstRangeBox()->IsEnabled(), c.useFirstBox) << c.selected << " " << c.mode;
        EXPECT_EQ(window.GetValueTracker()->IsEnabled(), c.value) << c.selected << " " << c.mode;
        EXPECT_EQ(window.GetRangeModeSwitcher()->IsEnabled(), c.rangeMode) << c.selected << " " << c.mode;
        EXPECT_EQ(window.GetMaxValueTracker()->IsEnabled(), c.maxValue) << c.selected << " " << c.mode;
        EXPECT_EQ(window.GetDepthTracker()->IsEnabled(), c.depth) << c.selected << " " << c.mode;
    }
    // The controls write into the selected target itself.
    window.SelectTarget(1);
    window.GetRangeModeSwitcher()->GetValue()->SetDisplayText(S("Down only"));
    EXPECT_EQ(lfo.GetTarget(1).mRangeMode, kZpRangeDownOnly);
    // Typed values are the target parameter's texts, clamped to its range.
    ZpValue* value = window.GetValueTracker()->GetValue();
    const double mid = plugin.ParseParameterValueName(Oscillator::kWet, S("50 %"));
    ASSERT_TRUE(value->SetDisplayText(S("50 %")));
    EXPECT_DOUBLE_EQ(lfo.GetTarget(1).Value.mReal.mValue, std::clamp(mid, 0.0, 1.0));
    EXPECT_EQ(value->GetDisplayText(),
              plugin.GetParameterValueNameFrom01(Oscillator::kWet, lfo.GetTarget(1).Value.mReal.mValue));
    ASSERT_TRUE(value->SetDisplayText(S("1000 %")));
    EXPECT_DOUBLE_EQ(lfo.GetTarget(1).Value.mReal.mValue, 1.0);

    // Choosing another parameter gives the old one its backup back and backs the new one up.
    SetRecord(plugin, Oscillator::kWet, 0.25);
    lfo.GetTarget(1).ValueBackup = 0.75;
    SetRecord(plugin, Oscillator::kPitch, 0.4);
    window.ChooseParameter(Oscillator::kPitch);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(Oscillator::kWet), 0.75);
    EXPECT_DOUBLE_EQ(lfo.GetTarget(1).ValueBackup, plugin.GetParameter(Oscillator::kPitch));
    EXPECT_EQ(Keys(lfo), "Dry+ Pitch+ Cents+ ");
    // Deleting the first keeps the first object with the second's parameter and settings.
    lfo.GetTarget(0).ValueBackup = 0.125;
    window.SelectTarget(0);
    window.DeleteParameter();
    EXPECT_EQ(Keys(lfo), "Pitch+ Cents+ ");
    EXPECT_EQ(&lfo.GetTarget(0), first);
    EXPECT_EQ(lfo.GetTarget(0).mRangeMode, kZpRangeDownOnly);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(Oscillator::kDry), 0.125);
    // The list's check boxes switch targets off and on.
    window.GetList()->GetItem(1)->mFlags = 0x24;
    window.GetList()->GetItemCheckEvent().Fire(ZpOnItemParams<ZpListBoxItem*>{nullptr, window.GetList(),
                                                                              window.GetList()->GetItem(1)});
    EXPECT_EQ(Keys(lfo), "Pitch+ Cents- ");
}

TEST_F(ModulatorWindowTest, CopyInOneInstancePastesTheWholeModulatorIntoAnother)
{
    ZpModulatorShellPlugin& one = MakePlugin();
    ZpModulatorShellPlugin& two = MakePlugin();
    ZpLFO& source = one.GetModulator(1);
    source.ChangeTargetParameter(0, Oscillator::kCents);
    source.AddTarget(0, Oscillator::kWidth);
    source.mode = kZpLFORandom;
    source.random.Speed.mReal.mValue = -3.5;
    ZpLFOEditor from(1, source, one);
    from.CopyToClipboard();
    ZpLFOEditor to(0, two.GetModulator(0), two);
    ASSERT_TRUE(to.PasteFromClipboard());
    ZpLFO& pasted = two.GetModulator(0);
    EXPECT_EQ(Keys(pasted), "Cents+ Width+ ");
    EXPECT_EQ(pasted.GetTarget(1).mIndex, Oscillator::kWidth);
    EXPECT_EQ(pasted.mode, kZpLFORandom);
    EXPECT_DOUBLE_EQ(pasted.random.Speed.mReal.mValue, -3.5);
    ASSERT_EQ(to.GetList()->GetItemCount(), 2);
    EXPECT_EQ(to.GetList()->GetItem(1)->GetText(), S("Width"));
}

// ---------------------------------------------------------------- the pages

TEST_F(ModulatorWindowTest, ThePagesFollowTheirSwitchesAndEditTheModulatorsSettings)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpLFO& lfo = plugin.GetModulator(0);
    lfo.mode = kZpLFOPitch;
    ZpLFOEditor window(0, lfo, plugin);
    window.ShowWindowTree();
    Pump();
    EXPECT_EQ(window.GetModeTabs()->GetSelection(), kZpLFOPitch) << "opens on the modulator's mode";
    EXPECT_EQ(FindNamed(&window, "SideChain"), nullptr) << "one input group: no side-chain box";

    // Sync on (its caption switch): Frequency and High-speed go grey at once.
    ZpControl* sync = window.GetSwitchPanel(ZpLFOEditor::kSyncPanel);
    EXPECT_FALSE(sync->HasFlag(ZpControl::kContentEnabled));
    window.GetModeTabs()->SetSelection(ZpStorageRef<int32_t>(0), true);
    Pump();
    EXPECT_EQ(lfo.mode, kZpLFONormal);
    Click(FindNamed(sync, "enabled"));
    EXPECT_TRUE(lfo.sync.IsEnabled());
    EXPECT_TRUE(sync->HasFlag(ZpControl::kContentEnabled));
    EXPECT_FALSE(window.GetFrequencyTracker()->IsEnabled());
    EXPECT_FALSE(window.GetHighSpeedBox()->IsEnabled());
    auto* length = dynamic_cast<ZpSwitcher*>(FindNamed(sync, "synclength"));
    ASSERT_NE(length, nullptr);
    length->GetValue()->SetDisplayText(S("1 / 8"));
    length->PostNotify();
    Pump();
    EXPECT_DOUBLE_EQ(lfo.sync.GetRateMultiplier(), 8.0);
    Click(FindNamed(sync, "enabled"));
    EXPECT_TRUE(window.GetFrequencyTracker()->IsEnabled());

    // Envelope trigger "Audio" enables both thresholds; "MIDI" disables them.
    auto* trigger = dynamic_cast<ZpSwitcher*>(FindIn(&window, "Envelope", "Mode"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(window.GetThresholdOn()->IsEnabled());
    trigger->GetValue()->SetDisplayText(S("Audio"));
    trigger->PostNotify();
    Pump();
    EXPECT_EQ(lfo.envelope.TriggerMode, kZpEnvelopeTriggerAudio);
    EXPECT_TRUE(window.GetThresholdOn()->IsEnabled());
    EXPECT_TRUE(window.GetThresholdOff()->IsEnabled());

    // A "Project" switch: every switchable panel follows its own flag.
    lfo.pitch.AutoTuneEnable = true;
    window.GetModeTabs()->SetSelection(ZpStorageRef<int32_t>(int32_t(kZpLFORandom)), true);
    Pump();
    Click(FindIn(&window, "Random", "enabled"));
    EXPECT_TRUE(lfo.random.Project);
    for (int32_t panel : {ZpLFOEditor::kMIDIResetPanel, ZpLFOEditor::kFollowerProject, ZpLFOEditor::kEnvelopeProject,
                          ZpLFOEditor::kRandomProject, ZpLFOEditor::kAutoTunePanel})
        EXPECT_EQ(window.GetSwitchPanel(panel)->HasFlag(ZpControl::kContentEnabled),
                  panel == ZpLFOEditor::kRandomProject || panel == ZpLFOEditor::kAutoTunePanel)
            << panel;

    // A right click on the band-pass minimum resets it to 20 Hz (stored as its logarithm).
    window.GetModeTabs()->SetSelection(ZpStorageRef<int32_t>(int32_t(kZpLFOEnvelope)), true);
    Pump();
    auto* minimum = dynamic_cast<ZpTracker*>(FindIn(&window, "BandPass", "Minimum"));
    ASSERT_NE(minimum, nullptr);
    lfo.follower.BandPassMin.mReal.mValue = 3.0;
    minimum->Repaint();
    Click(minimum, true);
    EXPECT_DOUBLE_EQ(lfo.follower.BandPassMin.mReal.mValue, std::log10(20.0));
    // A new follower attack takes effect at once: the coefficient exp(-1 / (rate x time)).
    auto* attack = dynamic_cast<ZpTracker*>(FindIn(&window, "Follower", "Attack"));
    ASSERT_NE(attack, nullptr);
    attack->Set01(0.5, false);
    Pump();
    EXPECT_DOUBLE_EQ(lfo.follower.Attack.mReal.mValue, 0.25) << "a square-law scale";
    EXPECT_NEAR(lfo.follower.attackCoefficient, std::exp(-1.0 / (44100.0 * 0.25)), 1e-15);
    EXPECT_EQ(minimum->GetValue()->GetDisplayText().ToUTF8String(), "20.0 Hz");
    struct Range
    {
        const char* page;
        const char* name;
        double maximum;
        const ZpRelaxed<double>* field;
    } ranges[] = {
        {"Follower", "Interval", 2.0, &lfo.follower.IntervalSize.mReal.mValue},
        {"Follower", "Phase", 1.0, &lfo.follower.PhaseShift.mReal.mValue},
        {"Random", "Speed", 10.0, &lfo.random.Speed.mReal.mValue},
    };
    for (const Range& r : ranges)
    {
        auto* tracker = dynamic_cast<ZpTracker*>(FindIn(&window, r.page, r.name));
        ASSERT_NE(tracker, nullptr) << r.name;
        tracker->Set01(1.0, false);
        EXPECT_DOUBLE_EQ(*r.field, r.maximum) << r.page << " " << r.name;
    }
    EXPECT_EQ(FindIn(&window, "Random", "Speed")->GetName(), S("Speed"));
    EXPECT_EQ(dynamic_cast<ZpTracker*>(FindIn(&window, "Random", "Speed"))->GetValue()->GetDisplayText().ToUTF8String(),
              "1000.0%");
}

namespace {

void CollectControls(ZpControl* control, std::vector<ZpCheckBox*>& boxes, std::vector<ZpTracker*>& trackers,
                     std::vector<ZpButton*>* buttons = nullptr)
{
    if (auto* box = dynamic_cast<ZpCheckBox*>(control))
        boxes.push_back(box);
    if (auto* tracker = dynamic_cast<ZpTracker*>(control))
        trackers.push_back(tracker);
    if (auto* button = dynamic_cast<ZpButton*>(control); button != nullptr && buttons != nullptr)
        buttons->push_back(button);
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        CollectControls(control->GetChild(i), boxes, trackers, buttons);
}

} // namespace

// Every mode page of the modulators window edited while the audio thread runs the plug-in's
// blocks, which read the modulator's settings: each check box and switch toggled twice and each
// slider moved on every page (under ThreadSanitizer a setting the blocks read as a plain value is a reported
// race).
TEST_F(ModulatorWindowTest, EveryPageEditedWhileBlocksRun)
{
    ZpModulatorShellPlugin& plugin = MakePlugin(4);
    ZpLFO& lfo = plugin.GetModulator(0);
    lfo.ChangeTargetParameter(0, Oscillator::kDry);
    lfo.SwitchEnabled(true);
    ZpLFOEditor window(0, lfo, plugin);
    window.ShowWindowTree();
    Pump();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&]() {
        std::vector<float> buffers[6];
        float* in[128] = {}; // the framework reads a full table of channel pointers
        float* out[128] = {};
        for (int32_t c = 0; c < 6; c++)
            buffers[c].assign(256, c < 4 ? 0.25f : 0.0f);
        for (int32_t c = 0; c < 4; c++)
            in[c] = buffers[c].data();
        out[0] = buffers[4].data();
        out[1] = buffers[5].data();
        while (!stop.load(std::memory_order_acquire))
        {
            plugin.ProcessAudio(in, out, 256);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    std::vector<ZpCheckBox*> boxes;
    std::vector<ZpTracker*> trackers;
    std::vector<ZpButton*> buttons; // the panels' switches among them
    CollectControls(&window, boxes, trackers, &buttons);
    auto someBlocks = [&]() {
        for (const int32_t from = blocks.load(std::memory_order_acquire); blocks.load(std::memory_order_acquire) < from + 2;)
            std::this_thread::yield();
    };
    for (int32_t mode = 0; mode <= kZpLFOPitch; mode++)
    {
        window.GetModeTabs()->SetSelection(ZpStorageRef<int32_t>(mode), true);
        for (int32_t pass = 0; pass < 2; pass++)
        {
            for (ZpCheckBox* box : boxes)
                box->Toggle();
            for (ZpButton* button : buttons)
                button->SetSwitched(!button->IsSwitched());
            someBlocks();
        }
        for (ZpTracker* tracker : trackers)
            tracker->Set01(mode % 2 == 0 ? 0.3 : 0.7, false);
        someBlocks();
    }
    Pump(10);
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

// The host switches every modulator on and off from its own thread while the editor's button row
// is shown and its switches clicked: the switch's flag is a relaxed number on both sides (under
// ThreadSanitizer a plain write beside the box's reads is a reported race).
TEST_F(ModulatorWindowTest, TheHostSwitchesModulatorsWhileTheButtonRowShowsThem)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump();
    ZpModulatorButtonRow* row = plugin.GetModulatorButtons();
    ASSERT_NE(row, nullptr);
    std::vector<int32_t> switches;
    for (int32_t i = 0; i < plugin.GetParameterCount(); i++)
        if (plugin.GetParameterID(i).ToUTF8String().find("Enabled") != std::string::npos)
            switches.push_back(i);
    ASSERT_FALSE(switches.empty());
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sets{0};
    std::thread host([&]() {
        for (int32_t n = 0; !stop.load(std::memory_order_acquire); n++)
        {
            plugin.SetParameter(switches[static_cast<size_t>(n) % switches.size()], (n / 2) % 2 == 0 ? 1.0 : 0.0);
            sets.fetch_add(1, std::memory_order_release);
        }
    });
    for (int32_t round = 0; round < 4 || sets.load(std::memory_order_acquire) < 8; round++)
    {
        std::vector<ZpCheckBox*> boxes;
        std::vector<ZpTracker*> trackers;
        CollectControls(row, boxes, trackers);
        for (ZpCheckBox* box : boxes)
            box->Toggle();
        row->Repaint();
        Pump(10);
    }
    stop.store(true, std::memory_order_release);
    host.join();
}

// ---------------------------------------------------------------- the ADSR editor

TEST_F(ModulatorWindowTest, TheADSREditorsKnobsAndCustomShapeEditTheEnvelope)
{
    ZpADSR adsr;
    adsr.Update();
    ZpControl host(nullptr, S("host"));
    host.CreateWindow(nullptr, S("ADSR"), false, ZpPoint{0, 0}, ZpSize{400, 300});
    auto* editor = new ZpADSREditor(&host, S("adsr"), &adsr, false, false);
    host.SetClientLayoutControl(editor);
    // Half travel of a time knob: 10 x 0.5^4 = 0.625 s.
    editor->GetKnob(ZpADSR::kAttack)->Set01(0.5, false);
    Pump();
    EXPECT_DOUBLE_EQ(adsr.settings[ZpADSR::kAttack], 0.625);
    EXPECT_DOUBLE_EQ(adsr.times[ZpADSR::kAttackEnd], 0.625 * 44100.0) << "rebuilt at once";
    host.ShowWindowTree();
    Pump(200);
    // Wide: the shape knob sits beside its stage knob; Sustain starts a row of its own.
    ZpTracker* attack = editor->GetKnob(ZpADSR::kAttack);
    EXPECT_EQ(editor->GetKnob(ZpADSR::kAttackShape)->GetOriginY(), attack->GetOriginY());
    EXPECT_GT(editor->GetKnob(ZpADSR::kAttackShape)->GetOriginX(), attack->GetOriginX());
    EXPECT_GT(editor->GetKnob(ZpADSR::kHold)->GetOriginY(), attack->GetOriginY());
    // Custom shape: the selector page on "Preview" with the envelope from the drawn parts.
    Click(editor->GetCustomShapeButton());
    EXPECT_TRUE(adsr.custom);
    EXPECT_TRUE(editor->GetCustomContainer()->IsVisible());
    EXPECT_FALSE(editor->GetNormalContainer()->IsVisible());
    EXPECT_EQ(editor->GetSelector()->GetSelection(), 0);
    ZpEnvelope* shown = editor->GetGraph().GetEnvelope();
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ((*shown)[shown->GetCount() - 1].x, 1.0) << "the preview spans 0 .. 1";
    EXPECT_FALSE(editor->GetGraph().HasFlag(ZpGraph::kEnabled));
    editor->GetSelector()->SetSelection(ZpIndexBinding::Assign(1), true);
    Pump();
    EXPECT_EQ(editor->GetGraph().GetEnvelope(), &adsr.attackEnvelope) << "the drawn attack is edited in place";
    EXPECT_TRUE(editor->GetGraph().HasFlag(ZpGraph::kEnabled));
    Click(editor->GetCustomShapeButton());
    EXPECT_FALSE(adsr.custom);

    // Narrow: one knob per row with the long captions.
    ZpADSREditor narrow(nullptr, S("narrow"), nullptr, false, true);
    EXPECT_NE(FindNamed(&narrow, "AttackShapeLabel"), nullptr);
    auto* label = dynamic_cast<ZpControlContent*>(FindNamed(&narrow, "AttackShapeLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetContent().Get().mText, S("Attack shape"));
}

// ---------------------------------------------------------------- storage and looks

TEST_F(ModulatorWindowTest, TheStateHoldsBothModulatorsAndTheWindowsEditsRoundTrip)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpLFO& lfo = plugin.GetModulator(1);
    {
        ZpLFOEditor window(1, lfo, plugin);
        window.ChooseParameter(Oscillator::kCents);
        window.AddParameter(Oscillator::kWidth);
        window.GetRangeModeSwitcher()->GetValue()->SetDisplayText(S("Interval"));
        dynamic_cast<ZpTracker*>(FindIn(&window, "Pitch", "Accuracy"))->GetValue()->SetDisplayText(S("95"));
    }
    ZpXmlItem state(S("settings"));
    plugin.Store(true, &state);
    ZpXmlItem* all = state.FindSubItem(S("LFOs"));
    ASSERT_NE(all, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < all->GetSubItemCount(); ++i)
        names.push_back(all->GetSubItem(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"LFO0", "LFO1"}));
    ZpModulatorShellPlugin& other = MakePlugin();
    other.Store(false, &state);
    ZpLFO& loaded = other.GetModulator(1);
    EXPECT_EQ(Keys(loaded), "Cents+ Width+ ");
    EXPECT_EQ(loaded.GetTarget(1).mRangeMode, kZpRangeInterval);
    EXPECT_NEAR(loaded.pitch.Accuracy.mReal.mValue, 0.95, 1e-12);
}

TEST_F(ModulatorWindowTest, TheWindowAndEachModePageMatchTheirGoldens)
{
    ZpModulatorShellPlugin& plugin = MakePlugin();
    ZpLFO& lfo = plugin.GetModulator(0);
    lfo.ChangeTargetParameter(0, Oscillator::kDry);
    lfo.AddTarget(0, Oscillator::kCents);
    ZpLFOEditor window(0, lfo, plugin);
    const char* names[5] = {"modulator_window_normal", "modulator_window_follower", "modulator_window_envelope",
                            "modulator_window_random", "modulator_window_pitch"};
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        window.GetModeTabs()->SetSelection(ZpStorageRef<int32_t>(mode), true);
        Pump();
        Golden(window, names[mode]);
    }
}
