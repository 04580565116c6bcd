// The full plug-in editor on the test product, on the headless window system: the tree and its
// goldens, the header bar's slots, A/B and clipboard, morphing, smart learn, the settings window and
// the multi-parameter and controller editors. Questions and modal runs go through scripted prompts.

#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/dialogs/zp_note_windows.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/styles/zp_style_configuration.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/graphs/zp_peak_meter.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "plugin/editor/zp_abcd_editor.h"
#include "plugin/editor/zp_controller_editor.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_multi_parameter_editor.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/editor/zp_settings_window.h"
#include "plugin/editor/zp_smart_learn.h"
#include "plugin/framework/zp_plugin_configuration.h"
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/common/zp_flanger_family.h"
#include "products/common/zp_reduced_shell.h"
#include "core/zp_shell.h"
#include "core/zp_exception.h"
#include "support/zp_app_data_folder.h"
#include "support/zp_processing_lock_probes.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// Answers in order; what was asked and told is kept.
class ScriptedPrompts : public ZpEditorPrompts
{
public:
    // Once the prepared answers are used up the reply is No, so an unexpected question does not
    // let an action through, and it is still recorded.
    bool Ask(const ZpString& question, ZpControl*, bool) override
    {
        asked.push_back(question);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Inform(const ZpString& text, ZpControl*) override { told.push_back(text); }
    // An empty name stands for a cancelled question: the caller's text stays untouched and the
    // result is false.
    bool AskText(const ZpString&, ZpString& text, ZpControl*) override
    {
        if (name.empty())
            return false;
        text = ZpString::FromUTF8(name);
        return true;
    }
    std::string name;
    void Error(const ZpString& text, ZpControl*) override { errors.push_back(text); }
    // Without a handler a window's run ends with 2, a close without OK. In these tests 1 is OK.
    int32_t RunModal(ZpControl& window, ZpControl*) override { return modal ? modal(window) : 2; }
    // Each entry is noted as its text and command id, as in "Style:1". The list is emptied first
    // and so describes the latest menu, and the prepared choice is returned without showing
    // anything.
    int32_t ChooseFromMenu(ZpMenu& menu, ZpControl*) override
    {
        menuEntries.clear();
        for (int32_t i = 0; i < menu.GetItemCount(); i++)
            menuEntries.push_back(menu.GetItem(i)->GetText().ToUTF8String() + ":" +
                                  std::to_string(menu.GetItem(i)->mCommandId));
        return menuChoice;
    }
    // The -1 that it starts with is what a cancelled chooser returns.
    int32_t SelectParameter(ZpAudioPlugin&, ZpControl*, int32_t) override { return parameter; }

    std::deque<bool> answers;
    std::vector<ZpString> asked, told, errors;
    std::function<int32_t(ZpControl&)> modal;
    int32_t menuChoice = -1;
    int32_t parameter = -1;
    std::vector<std::string> menuEntries;
};

// Same search as in a real tree walk: the control itself, then its children in order, each with
// its whole subtree. Null means that the name is nowhere below.
ZpControl* FindNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned. A signed character above 127 would shift to a negative
    // index into the digits.
    for (unsigned char c : bytes)
    {
        // The high half comes first, so "<", which is 0x3C, becomes "3C".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs one block of a constant 0.25 through the plug-in. The count has to stay within the 512
// samples that MakePlugin and Adopt announce as the largest block.
void Process(ZpAudioPlugin& plugin, int32_t count)
{
    std::vector<float> left(static_cast<size_t>(count), 0.25f), right(left), outLeft(left), outRight(left);
    // The first two pointers are set and the other 126 are null, which fits the two channels that
    // the plug-ins are set to.
    float* inputs[128] = {left.data(), right.data()};
    float* outputs[128] = {outLeft.data(), outRight.data()};
    plugin.ProcessAudio(inputs, outputs, count);
}

// The fixture owns the window system, the prompts and the plug-ins. They are built in that order
// of need and taken down in reverse, because the plug-ins' editors live on the window system.
class EditorFixture : public ZpAppDataFolderFixture
{
protected:
    EditorFixture()
        : ZpAppDataFolderFixture("zp_plugin_editor_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        // The global windows object is cleared before a new one is built, so the constructor does
        // not meet an earlier one.
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
        ZpSetWindows(windows);
        // The prompts are handed over by address. They are a member of the fixture, so TearDown
        // has to withdraw them.
        ZpSetEditorPrompts(&prompts);
    }
    void TearDown() override
    {
        // The plug-ins go first: destroying them closes their editors, which still need the
        // windows object and may still reach the prompts.
        plugins.clear();
        ZpSetEditorPrompts(nullptr);
        // The global pointer is cleared before the object is deleted, so nothing can look it up in
        // between.
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    ZpZephaneAudioEffectPlugin& MakePlugin()
    {
        auto* plugin = dynamic_cast<ZpZephaneAudioEffectPlugin*>(CreateProductPlugin());
        // A function that returns a reference cannot use the fatal assertion, which needs a void
        // return.
        EXPECT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        // The vector owns the plug-in from here on. The returned reference stays good when more
        // plug-ins are added, since only the owning pointers move.
        plugins.emplace_back(plugin);
        return *plugin;
    }
    ZpPluginEditor& OpenEditor(ZpZephaneAudioEffectPlugin& plugin)
    {
        // Builds the control tree but does not show it. Tests that need sizes on screen or pixels
        // call ShowWindowTree themselves.
        EXPECT_TRUE(plugin.EnsureEditor());
        ZpPluginEditor* editor = ZpPluginEditor::Of(plugin);
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // Messages are handled for the whole span of real time, not just until the queue is empty, so
    // timers that fall due within it run too.
    void Pump(int32_t ms)
    {
        ZpWindowSystem* ws = windows->GetWindowSystem();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
        {
            ws->PumpMessages();
            // The short sleep keeps the wait from using a full processor core; messages are then
            // handled about every ten milliseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void WriteActivePresets()
    {
        // Every preset body is a small settings document written as hexadecimal text. The three
        // differ in their gain of 6, -6 and 0.
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><presets>"
                                 "<preset Name=\"Warm\">" + Hex("<settings parameterGain=\"6\"/>") + "</preset>"
                                 "<preset Name=\"Bright\">" + Hex("<settings parameterGain=\"-6\"/>") + "</preset>"
                                 "<preset Name=\"Flat\">" + Hex("<settings parameterGain=\"0\"/>") + "</preset>"
                                 "</presets>";
        // Tests call this before MakePlugin, so the file is there when the plug-in is made.
        Write(ZpJoinPath(mFolder, "ZpTestProductpresets.active"), text.c_str());
    }
    // The lookup goes by the parameter's key and not by its displayed name.
    int32_t Index(ZpAudioPlugin& plugin, const char* key) { return plugin.FindParameterIndex(S(key)); }

    ZpWindows* windows = nullptr;
    ScriptedPrompts prompts;
    std::vector<std::unique_ptr<ZpAudioPlugin>> plugins;
};

} // namespace

// ---------------------------------------------------------------- the tree and its looks

TEST_F(EditorFixture, TheTreeHoldsCaptionButtonsHeaderBarAndPanelsAndMatchesTheGolden)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    // A second CreateEditor may either refuse or succeed, but the editor must be the same object
    // afterwards.
    EXPECT_FALSE(plugin.CreateEditor() && plugin.GetEditorControl() != &editor) << "built once";
    ZpEditorCaptionBar* bar = editor.GetCaptionBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> names;
    // The descriptions are read in the bar's own order, so the comparison checks the order of the
    // buttons as well as their presence.
    for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
        names.push_back(bar->GetDescription(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"presetbutton", "presetprevious", "presetnext", "Bypass", "settings"}));
    // The search covers the whole tree, so these checks ask for presence and not for a place
    // within the editor.
    for (const char* name : {"UserControls", "PluginParametersContainer", "MainPluginParameters", "MultiParameters",
                             "container", "upsampling", "presets", "AH", "Morph", "copy", "paste", "multiparam0",
                             "multiparam3"})
        EXPECT_NE(FindNamed(&editor, S(name)), nullptr) << name;
    EXPECT_EQ(FindNamed(&editor, S("ActivePresets")), nullptr) << "no active presets: no panels";
    ASSERT_NE(editor.GetPresetsSelector(), nullptr);
    // The selector has one entry for each of the eight slots.
    EXPECT_EQ(editor.GetPresetsSelector()->GetItemCount(), 8);
    EXPECT_EQ(editor.GetUpsamplingSwitcher()->GetValue()->GetDisplayText(), S("1x"));

    editor.ShowWindowTree();
    // Layout, painting and timers run here, before the bitmap is compared with the stored picture.
    Pump(600);
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(&editor, buffer));
    ZpExpectGoldenIn(buffer, "plugin", "plugin_editor");
}

// The product's default editor size bounds the whole editor from below: the window opens and
// resizes no smaller, and the minimum is the editor's, not the room under the product's panel.
TEST_F(EditorFixture, TheDefaultEditorSizeIsTheWholeEditorsMinimum)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump(200);
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    // These are the sizes the layout has computed and stored, so the window has to be shown and
    // pumped before they are read.
    editor.GetMinimalSizeStored(minWidth, minHeight);
    // The product's 450 by 300 is a size before scaling, so it is compared after the editor's own
    // scaling. The minimum may be larger when the controls need more room.
    EXPECT_GE(minWidth, editor.ScaleWidth(450));
    EXPECT_GE(minHeight, editor.ScaleHeight(300));
    EXPECT_EQ(editor.GetWidth(), minWidth) << "opens at its minimal size";
    EXPECT_EQ(editor.GetHeight(), minHeight);

    // Shrinking stops at the minimum; growing works.
    editor.Resize(100, 100);
    EXPECT_EQ(editor.GetWidth(), minWidth);
    EXPECT_EQ(editor.GetHeight(), minHeight);
    // The new size is taken exactly, so above the minimum nothing rounds or snaps it.
    editor.Resize(minWidth + 40, minHeight + 30);
    EXPECT_EQ(editor.GetWidth(), minWidth + 40);
    EXPECT_EQ(editor.GetHeight(), minHeight + 30);
}

// The header bar: every control at least its own width, the rest shared in proportion to it, so
// that the buttons stay narrow beside the slot selector and the bar does not widen the editor.
TEST_F(EditorFixture, TheHeaderBarGivesEachControlItsOwnWidth)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump(200);
    ZpControl* bar = FindNamed(&editor, S("container"));
    ASSERT_NE(bar, nullptr);
    // Both the upsampling label and its selector are listed, as each takes its own share of the
    // width.
    const char* names[] = {"upsamplingLabel", "upsampling", "presets", "AH", "Morph", "copy", "paste"};
    int64_t sumWidth = 0;
    int64_t sumMinimal = 0;
    std::vector<std::pair<int32_t, int32_t>> sizes; // (width, minimal width)
    for (const char* name : names)
    {
        ZpControl* control = FindNamed(bar, S(name));
        ASSERT_NE(control, nullptr) << name;
        int32_t mw = 0;
        int32_t mh = 0;
        // The width is compared with the control's stored minimum, so no control may be squeezed
        // below what it asks for.
        control->GetMinimalSizeStored(mw, mh);
        EXPECT_GE(control->GetWidth(), mw) << name;
        sizes.emplace_back(control->GetWidth(), mw);
        sumWidth += control->GetWidth();
        sumMinimal += mw;
    }
    // The spacings are left out of the sum, so it may be smaller than the bar but not larger.
    EXPECT_LE(sumWidth, bar->GetWidth());
    // Proportional shares: width / minimal width is the same for all, within the rounding.
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_NEAR(double(sizes[i].first), double(sizes[i].second) * double(sumWidth) / double(sumMinimal), 2.0)
            << names[i];
    ZpControl* ab = FindNamed(bar, S("AH"));
    ZpControl* selector = FindNamed(bar, S("presets"));
    // Twice the button's width has to stay below the selector's, which equal shares for all
    // controls would not give.
    EXPECT_LT(ab->GetWidth() * 2, selector->GetWidth()) << "A/B is not as wide as the eight slots";
    // The bar needs the sum of its controls' own widths and the spacings between them.
    ASSERT_EQ(bar->GetLayouts().GetCount(), 1);
    const int32_t spacing = bar->GetLayouts()[0]->GetSpacing();
    int32_t barMinimal = 0;
    int32_t barHeight = 0;
    bar->GetMinimalSizeStored(barMinimal, barHeight);
    // Seven controls have six gaps between them, so the bar needs the sum of the seven widths plus
    // six spacings.
    EXPECT_EQ(barMinimal, sumMinimal + spacing * int64_t(std::size(names) - 1));
}

// A product's XML may name any control of the library: the editor's start-up registers the graph
// layer and the editors above it before the product builds its panel.
TEST_F(EditorFixture, TheEditorsStartUpRegistersEveryControlNameAProductMayUse)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    // Building the editor is what does the registration, so the names are looked up after this
    // call.
    OpenEditor(plugin);
    for (const char* name : {"button", "tracker", "listbox", "treecontrol", "fileselector", "grapheditor",
                             "signalgeneratoreditor", "coloreditor", "piano"})
        EXPECT_NE(ZpControl::ZpXmlLoader::FindCreator(S(name)), nullptr) << name;
}

TEST_F(EditorFixture, TheProductFillsUserControlsAndTakesThemBackWhenTheEditorGoes)
{
    // The two values are static members of the product and would still hold what an earlier test
    // left, so they are reset first.
    ZpTestProduct::sEditorPanel = ZpTestProduct::sClosedPanel = 0;
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    // The address is kept as a number because it is compared again after the control has been
    // destroyed.
    const auto user = reinterpret_cast<uintptr_t>(editor.GetUserControls());
    ASSERT_NE(user, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(FindNamed(&editor, S("UserControls"))), user);
    EXPECT_EQ(ZpTestProduct::sEditorPanel, user);
    // The panel has not been taken back while the editor is still there.
    EXPECT_EQ(ZpTestProduct::sClosedPanel, 0u);
    // Destroys the plug-in together with its editor, which is the moment the product has to be
    // told.
    plugins.clear();
    EXPECT_EQ(ZpTestProduct::sClosedPanel, user) << "told before the tree goes";
}

namespace {

// The parameter values as the host reads them.
std::vector<double> Values(ZpAudioPlugin& plugin)
{
    std::vector<double> values;
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        values.push_back(plugin.GetParameter(i));
    return values;
}

// Builds a shell of the chosen type around the test product and hands it to the given vector. The
// caller gets a reference that holds until the vector is cleared.
template <class Shell>
Shell& Adopt(std::vector<std::unique_ptr<ZpAudioPlugin>>& plugins, const std::function<void(Shell&)>& configure = {})
{
    auto shell = std::make_unique<Shell>(S("ZpTestProduct"), &ZpTestProductAudioEffectPluginInterface);
    // Options are set before Initialize, so the shell is set up with them in place.
    if (configure)
        configure(*shell);
    shell->Initialize(S("Zephane"), 450, 300);
    // The builder has to be set before OpenEditor, which asks the plug-in to make its editor.
    shell->SetEditorBuilder(&ZpPluginEditor::Build);
    shell->SetSampleRate(44100);
    shell->SetMaxBlockSize(512);
    shell->SetChannelCounts(2, 2);
    // The reference is taken before the pointer is moved away. The object itself stays where it
    // is.
    Shell& made = *shell;
    plugins.emplace_back(std::move(shell));
    return made;
}

// The names of a control's children in order.
std::vector<std::string> ChildNames(ZpControl* control)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        names.push_back(control->GetChild(i)->GetName().ToUTF8String());
    return names;
}

} // namespace

// The flanger family's shell: "Random" first in the caption bar with one step of undo, and "Sinc"
// right after "hqupsampling" in the settings window.
TEST_F(EditorFixture, TheFlangerShellShowsRandomWithUndoAndTheSincBox)
{
    ZpFlangerFamilyPlugin& plugin = Adopt<ZpFlangerFamilyPlugin>(plugins);
    ZpPluginEditor& editor = OpenEditor(plugin);
    ZpEditorCaptionBar* bar = editor.GetCaptionBar();
    std::vector<std::string> names;
    for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
        names.push_back(bar->GetDescription(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"random", "presetbutton", "presetprevious", "presetnext", "Bypass",
                                               "settings"}));
    // The button's help has to name the Shift key, which is how the user reaches the undo.
    EXPECT_NE(bar->GetDescription(0)->GetHelpText().ToUTF8String().find("<control>Shift</control>"), std::string::npos);

    const std::vector<double> start = Values(plugin);
    // The first argument asks for undo and the second for a small variation. With nothing stored
    // yet, the undo has to leave the values alone.
    editor.Randomize(true, false);
    EXPECT_EQ(Values(plugin), start) << "undo before any randomisation changes nothing";
    editor.Randomize(false, false);
    EXPECT_NE(Values(plugin), start);
    EXPECT_TRUE(plugin.CanUndoRandom());
    editor.Randomize(true, false);
    // The values are compared exactly, so the undo puts stored values back and does not compute
    // them again.
    EXPECT_EQ(Values(plugin), start);
    // The undo has been used up, as just one step is kept.
    EXPECT_FALSE(plugin.CanUndoRandom());

    // The settings window is built from the plug-in alone and is not shown; its boxes exist as
    // soon as it is constructed.
    ZpSettingsWindow window(plugin);
    ZpCheckBox* sinc = window.GetShellOptionBox(0);
    ASSERT_NE(sinc, nullptr);
    EXPECT_EQ(sinc->GetName(), S("Sinc"));
    const std::vector<std::string> general = ChildNames(sinc->GetParent());
    const auto at = std::find(general.begin(), general.end(), "hqupsampling");
    // The place is checked in two steps, first that the box is there and then that something
    // follows it, before the next element is read.
    ASSERT_NE(at, general.end());
    ASSERT_NE(at + 1, general.end());
    EXPECT_EQ(*(at + 1), "Sinc");
    EXPECT_EQ(sinc->GetState(), 0);
    // Toggling changes the box only. The handler, called here as the box's notification would,
    // carries the new state to the plug-in.
    sinc->Toggle();
    window.ShellOptionChanged(0);
    EXPECT_TRUE(plugin.GetSinc());
    sinc->Toggle();
    window.ShellOptionChanged(0);
    EXPECT_FALSE(plugin.GetSinc());
}

// The configuration without multi-parameters: no multi-parameter row, no upsampling selector and no
// upsampling or surround boxes; the product's panel, Bypass and the rest of the header stay.
TEST_F(EditorFixture, TheReducedShellsEditorLeavesOutWhatTheShellLacks)
{
    // Adopt builds the reduced shell with its defaults, so upsampling is off here. A later test
    // switches it on.
    ZpReducedShellPlugin& plugin = Adopt<ZpReducedShellPlugin>(plugins);
    ZpPluginEditor& editor = OpenEditor(plugin);
    for (const char* name : {"MultiParameters", "multiparam0", "upsampling", "upsamplingLabel", "ActivePresets",
                             "random"})
        EXPECT_EQ(FindNamed(&editor, S(name)), nullptr) << name;
    for (const char* name : {"UserControls", "PluginParametersContainer", "MainPluginParameters", "Bypass", "presets",
                             "AH", "Morph", "copy", "paste", "settings"})
        EXPECT_NE(FindNamed(&editor, S(name)), nullptr) << name;
    // The product still receives its panel, although the shell has left out the rows around it.
    EXPECT_EQ(ZpTestProduct::sEditorPanel, reinterpret_cast<uintptr_t>(editor.GetUserControls()));
    ZpSettingsWindow window(plugin);
    EXPECT_EQ(FindNamed(&window, S("hqupsampling")), nullptr);
    EXPECT_EQ(FindNamed(&window, S("SurroundActivated")), nullptr);
    // A box that does not depend on the missing parts stays, so the window has not simply come up
    // empty.
    EXPECT_NE(FindNamed(&window, S("showconfirmations")), nullptr);
}

// The maker's layer without oversampling: Random in place of the upsampling selector, no
// high-quality upsampling box, and the state neither writes nor reads a factor.
TEST_F(EditorFixture, TheLayerWithoutOversamplingOffersRandomAndNoUpsampling)
{
    ZpMakerLayerWithoutOversampling& plugin = Adopt<ZpMakerLayerWithoutOversampling>(plugins);
    ZpPluginEditor& editor = OpenEditor(plugin);
    for (const char* name : {"upsampling", "upsamplingLabel"})
        EXPECT_EQ(FindNamed(&editor, S(name)), nullptr) << name;
    for (const char* name : {"random", "settings", "MultiParameters", "presets", "AH", "Morph", "copy", "paste"})
        EXPECT_NE(FindNamed(&editor, S(name)), nullptr) << name;
    ZpSettingsWindow window(plugin);
    EXPECT_EQ(FindNamed(&window, S("hqupsampling")), nullptr);
    EXPECT_NE(FindNamed(&window, S("SurroundActivated")), nullptr);
    EXPECT_NE(FindNamed(&window, S("SetDefSize")), nullptr);

    ZpXmlItem state("settings");
    plugin.Store(true, &state);
    // Neither attribute is written, so a state from this shell cannot carry a factor to another
    // one.
    EXPECT_FALSE(state.HasAttribute("upsampling"));
    EXPECT_FALSE(state.HasAttribute("hqupsampling"));
    // The state is given a factor of 4 by hand, as one saved by a shell with upsampling would
    // have.
    state.SetAttribute("upsampling", "4");
    plugin.Store(false, &state);
    // Setting the factor directly has no effect either: after the loaded 4 and this 8 it is still
    // 1.
    plugin.UpdateUpsamplingFactor(8);
    EXPECT_EQ(plugin.GetUpsamplingFactor(), 1);
    EXPECT_EQ(plugin.GetEffectiveUpsampling(), 1);

    // Ctrl+Random varies by a tenth at most; Shift restores exactly, a second Shift does nothing.
    const int32_t gain = Index(plugin, "Gain");
    ASSERT_GE(gain, 0);
    // Starting in the middle leaves a tenth of room on both sides, so the limit is tested without
    // running into the ends of the range.
    plugin.SetParameter(gain, 0.5);
    const std::vector<double> before = Values(plugin);
    editor.Randomize(false, true);
    // The small addition allows for rounding when a value lies exactly a tenth away.
    EXPECT_LE(std::abs(plugin.GetParameter(gain) - 0.5), 0.1 + 1e-9);
    editor.Randomize(true, false);
    EXPECT_EQ(Values(plugin), before);
    // The one step of undo is spent, so this call has to leave the restored values as they are.
    editor.Randomize(true, false);
    EXPECT_EQ(Values(plugin), before);
}

// A stereo-only product's settings window has no surround switch and keeps the rest.
TEST_F(EditorFixture, TheSurroundOptionCanBeLeftOut)
{
    // The option is passed through the configuring function, so it is set before the shell is
    // initialised.
    ZpZephaneAudioEffectPlugin& plugin = Adopt<ZpZephaneAudioEffectPlugin>(plugins, [](ZpZephaneAudioEffectPlugin& shell) {
        shell.SetSurroundOption(false);
    });
    ZpSettingsWindow window(plugin);
    EXPECT_EQ(FindNamed(&window, S("SurroundActivated")), nullptr);
    // The upsampling box shows that only the surround switch has gone.
    EXPECT_NE(FindNamed(&window, S("hqupsampling")), nullptr);
}

// The shell without multi-parameters keeps its upsampling when its product asks for it.
TEST_F(EditorFixture, TheReducedShellWithUpsamplingShowsAndStoresIt)
{
    // This is the same shell as in the test above, with the one option switched on before it is
    // initialised.
    ZpReducedShellPlugin& plugin = Adopt<ZpReducedShellPlugin>(plugins, [](ZpReducedShellPlugin& shell) {
        shell.SetOversampling(true);
    });
    ZpPluginEditor& editor = OpenEditor(plugin);
    EXPECT_NE(FindNamed(&editor, S("upsampling")), nullptr);
    // The option brings back the upsampling alone and not the multi-parameters.
    EXPECT_EQ(FindNamed(&editor, S("MultiParameters")), nullptr);
    ZpSettingsWindow window(plugin);
    EXPECT_NE(FindNamed(&window, S("hqupsampling")), nullptr);
    EXPECT_EQ(FindNamed(&window, S("SurroundActivated")), nullptr);
    ZpXmlItem state("settings");
    // The factor 3 goes in through one state and has to come out of another as the text "3", which
    // checks reading and writing separately.
    state.SetAttribute("upsampling", "3");
    plugin.Store(false, &state);
    EXPECT_EQ(plugin.GetUpsamplingFactor(), 3);
    ZpXmlItem saved("settings");
    plugin.Store(true, &saved);
    EXPECT_EQ(saved.GetAttribute("upsampling", "").ToUTF8String(), "3");
}

// The tuner's configuration: no preset controls, no slots, no controllers, and the settings menu
// of six entries without the settings window and the MIDI settings.
TEST_F(EditorFixture, TheMinimalShellHasNoPresetControlsSlotsOrControllers)
{
    ZpMinimalShellPlugin& plugin = Adopt<ZpMinimalShellPlugin>(plugins);
    ZpPluginEditor& editor = OpenEditor(plugin);
    // The list covers the header bar and the caption bar, since the preset controls are spread
    // over both.
    for (const char* name : {"presets", "AH", "Morph", "copy", "paste", "upsampling", "random", "MultiParameters",
                             "presetbutton", "presetprevious", "presetnext"})
        EXPECT_EQ(FindNamed(&editor, S(name)), nullptr) << name;
    for (const char* name : {"settings", "Bypass", "UserControls", "MainPluginParameters"})
        EXPECT_NE(FindNamed(&editor, S(name)), nullptr) << name;
    std::vector<std::string> names;
    for (int32_t i = 0; i < editor.GetCaptionBar()->GetButtonCount(); ++i)
        names.push_back(editor.GetCaptionBar()->GetDescription(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"Bypass", "settings"}));
    // The prepared choice is -1, so the entries are recorded and no command runs.
    editor.ShowSettingsMenu();
    EXPECT_EQ(prompts.menuEntries, (std::vector<std::string>{"Style:1", "Check for updates:15", "Home:10",
                                                             "Audio tutorials:13", "Contact support:11",
                                                             "Mail support:12"}));

    ZpXmlItem state("settings");
    // True stores the plug-in's state into the item, and false further down reads it back.
    plugin.Store(true, &state);
    for (const char* name : {"PresetIndex", "upsampling", "hqupsampling"})
        EXPECT_FALSE(state.HasAttribute(name)) << name;
    for (const char* name : {"Preset1", "Controllers", "NoteControllers", "MultiParameters"})
        EXPECT_EQ(state.FindSubItem(name), nullptr) << name;

    // Another configuration's items are ignored.
    ZpXmlItem other("settings");
    // The attributes and items that this shell does not write are put together by hand, with
    // values that differ from its defaults.
    other.SetAttribute("upsampling", "4");
    other.SetAttribute("PresetIndex", "3");
    ZpXmlItem* controllers = other.AddSubItem("Controllers");
    controllers->AddSubItem("Controller0")->SetAttribute("Enabled", "1");
    plugin.Store(false, &other);
    // The factor stays 1 and the slot stays 0, although the state asked for 4 and 3.
    EXPECT_EQ(plugin.GetUpsamplingFactor(), 1);
    EXPECT_EQ(plugin.GetCurrentSlot(), 0);
    ZpXmlItem again("settings");
    plugin.Store(true, &again);
    // A second store shows that the items were not kept aside and written out again.
    EXPECT_EQ(again.FindSubItem("Controllers"), nullptr);
}

// "Style": the style configuration window runs, and its configuration lands in "Style.cfg"; the
// standard menu offers it after the MIDI settings.
TEST_F(EditorFixture, TheStyleEntryEditsAndSavesTheStyleConfiguration)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    // This first call has no choice prepared and just lists the entries.
    editor.ShowSettingsMenu();
    ASSERT_GE(prompts.menuEntries.size(), 3u);
    EXPECT_EQ(prompts.menuEntries[0], "Settings:20");
    EXPECT_EQ(prompts.menuEntries[1], "MIDI settings:0");
    EXPECT_EQ(prompts.menuEntries[2], "Style:1");
    int32_t styleWindows = 0;
    prompts.modal = [&](ZpControl& window) {
        // Windows of another type are not counted, so the count tells that the right window was
        // run once.
        styleWindows += dynamic_cast<ZpStyleConfigurationWindow*>(&window) != nullptr ? 1 : 0;
        return 2;
    };
    // 1 is the command id noted behind "Style", not the entry's position, which is 2.
    prompts.menuChoice = 1;
    editor.ShowSettingsMenu();
    EXPECT_EQ(styleWindows, 1);
    ZpXmlItem configuration;
    // The configuration is read from its file. The window's run ended with 2, and the file is
    // there all the same.
    ASSERT_TRUE(LoadStyleConfiguration(configuration));
    EXPECT_TRUE(configuration.HasAttribute("maincolor0"));
    EXPECT_TRUE(configuration.HasAttribute("ResizeX"));
}

TEST_F(EditorFixture, ActivePresetsGiveTheCompactPanelWhichEditSwitchesAndMatchesTheGolden)
{
    // The presets have to be on disk before the plug-in is made. The next check shows that it has
    // read all three.
    WriteActivePresets();
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ASSERT_EQ(plugin.mActivePresets.size(), 3u);
    // The names are given before the editor is built, since the knobs are made for the
    // multi-parameters that have a name by then.
    plugin.GetMultiParameter(0).mName = S("Drive");
    plugin.GetMultiParameter(1).mName = S("Air");
    ZpPluginEditor& editor = OpenEditor(plugin);
    ASSERT_NE(editor.GetActivePresetsPanel(), nullptr);
    EXPECT_NE(editor.GetCaptionBar()->FindButton(S("EditButton")), nullptr);
    EXPECT_EQ(editor.GetActivePresetSelector()->GetItemCount(), 3);
    // The compact panel and the full editor both exist in the tree, and exactly one of them is
    // visible.
    EXPECT_TRUE(editor.GetActivePresetsPanel()->IsVisible());
    EXPECT_FALSE(editor.GetActivePresetsEditor()->IsVisible());
    EXPECT_NE(editor.GetMultiParameterKnob(0), nullptr);
    EXPECT_NE(editor.GetMultiParameterKnob(1), nullptr);
    EXPECT_EQ(editor.GetMultiParameterKnob(2), nullptr) << "nameless multi-parameters get no knob";
    EXPECT_NE(editor.GetMeter(0), nullptr);
    EXPECT_NE(editor.GetMeter(1), nullptr);

    editor.ShowWindowTree();
    Pump(600);
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(&editor, buffer));
    ZpExpectGoldenIn(buffer, "plugin", "plugin_editor_active_presets");

    // Choosing a preset loads it and stays compact; Edit shows the full editor.
    plugin.mCurrentActivePreset = 1;
    plugin.LoadActivePreset();
    // Index 1 is "Bright" with its gain of -6, which on the host's scale from 0 to 1 is 0.375.
    EXPECT_NEAR(plugin.GetParameter(Index(plugin, "Gain")), 0.375, 1e-9);
    // The flag alone changes nothing on screen. The call after it brings the visible panel in line
    // with the flag.
    plugin.mEditFlag = true;
    editor.ShowActivePresetsPanel();
    EXPECT_FALSE(editor.GetActivePresetsPanel()->IsVisible());
    EXPECT_TRUE(editor.GetActivePresetsEditor()->IsVisible());
}

// ---------------------------------------------------------------- slots, A/B and the clipboard

TEST_F(EditorFixture, SlotSwitchingAndABKeepEveryParameter)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    // Every parameter of the product (the multi-parameters' own drive the others).
    std::vector<int32_t> parameters;
    // FindAdapter requires a place for the index within the adapter. The test does not use that
    // number.
    int32_t local = 0;
    // The cast picks the parameters that come from the product's own record and passes over those
    // of the other adapters.
    for (int32_t p = 0; p < plugin.GetParameterCount(); ++p)
        if (dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter*>(plugin.FindAdapter(p, &local)))
            parameters.push_back(p);
    // Fewer parameters would make the comparison of the slots say little.
    ASSERT_GE(parameters.size(), 5u);
    // Gives each parameter its own value, wrapped into 0 to 1: a base of 0.2 gives 0.2, 0.33, 0.46
    // and, at index 7, 1.11 wrapped to 0.11.
    auto fill = [&](double base) {
        for (size_t i = 0; i < parameters.size(); ++i)
            plugin.SetParameter(parameters[i], std::fmod(base + 0.13 * double(i), 1.0));
    };
    auto read = [&]() {
        std::vector<double> values;
        for (int32_t p : parameters)
            values.push_back(plugin.GetParameter(p));
        return values;
    };
    // The starting values are kept to compare with slot B, which has not been touched when it is
    // first selected.
    const std::vector<double> start = read();
    // Values as a stored state gives them back (enumerations and steps land on their grid).
    auto canonical = [&]() {
        ZpXmlItem state(S("settings"));
        // The settings are written to an item and read back from the same item, so each value
        // takes the form that it will have after a slot switch.
        plugin.StoreSettings(true, &state);
        plugin.StoreSettings(false, &state);
        return read();
    };
    fill(0.2);
    // Without this step an enumeration set to 0.33 could come back from the slot as its nearest
    // step, and the exact comparison would fail.
    const std::vector<double> a = canonical();
    // "A/B" before any switch goes to B.
    editor.SelectPreviousPresetSlot();
    EXPECT_EQ(plugin.GetCurrentSlot(), 1);
    // The selector in the header follows the switch, although the switch came from another
    // control.
    EXPECT_EQ(editor.GetPresetsSelector()->GetSelection(), 1);
    EXPECT_EQ(read(), start) << "the other slots start with the starting settings";
    fill(0.55);
    const std::vector<double> b = canonical();
    // The two sets must differ, or the comparisons after each switch would prove nothing.
    ASSERT_NE(a, b);
    // The second use goes back to A and the third to B again, so the command alternates between
    // the last two slots.
    editor.SelectPreviousPresetSlot();
    EXPECT_EQ(plugin.GetCurrentSlot(), 0);
    EXPECT_EQ(read(), a);
    editor.SelectPreviousPresetSlot();
    EXPECT_EQ(plugin.GetCurrentSlot(), 1);
    EXPECT_EQ(read(), b);
    // Goes by way of the last slot, so that A has to survive more than a direct swap with B.
    editor.SelectSlot(7);
    editor.SelectSlot(0);
    EXPECT_EQ(read(), a);
    editor.SelectSlot(1);
    EXPECT_EQ(read(), b);
}

TEST_F(EditorFixture, SettingsCopiedInOneInstancePasteIntoAnotherThroughTheChecksOfAStateLoad)
{
    ZpZephaneAudioEffectPlugin& first = MakePlugin();
    // Two instances of the same product run side by side, which gives them one clipboard format
    // but separate settings.
    ZpZephaneAudioEffectPlugin& second = MakePlugin();
    ZpPluginEditor& one = OpenEditor(first);
    ZpPluginEditor& two = OpenEditor(second);
    const int32_t gain = Index(first, "Gain");
    const int32_t pan = Index(first, "Pan");
    first.SetParameter(gain, 0.8);
    first.SetParameter(pan, 0.1);
    // The factor is changed on the first instance so that the check after the paste can tell
    // whether it travels along.
    first.UpdateUpsamplingFactor(4);
    one.CopySettingsToClipboard();
    ASSERT_TRUE(two.PasteSettingsFromClipboard());
    EXPECT_NEAR(second.GetParameter(gain), 0.8, 1e-9);
    EXPECT_NEAR(second.GetParameter(pan), 0.1, 1e-9);
    EXPECT_EQ(second.GetUpsamplingFactor(), 1) << "upsampling is not part of the settings";

    // What a state load refuses, a paste refuses: the second instance keeps its settings.
    const uint32_t format = two.GetSettingsClipboardFormat();
    const std::string bad[] = {
        "<settings parameterGain=\"12\"/>",             // another root than the product's
        "<ZpTestProduct parameterGain=\"12\"",         // not a document
        std::string(ZpSettingsDocument::kMaxStoredSize + 1, ' '), // beyond the size a host may hand over
    };
    // All three are rejected in different ways: by the name of the root, by the parser and by the
    // size limit, which the last one exceeds by a single byte.
    for (const std::string& data : bad)
    {
        ZpMemoryBlock block;
        // The block is exactly as long as the text, without a closing zero, so the reader has to
        // rely on the block's size.
        block.AllocateData(static_cast<int32_t>(data.size()));
        std::copy(data.begin(), data.end(), block.GetData());
        ZpSetClipboardData(format, block);
        // The failure text is cut to 40 characters because one of the inputs is larger than the
        // greatest size allowed.
        EXPECT_FALSE(two.PasteSettingsFromClipboard()) << data.substr(0, 40);
        // The gain is still the 0.8 of the first paste, so a refused paste changes nothing on its
        // way out.
        EXPECT_NEAR(second.GetParameter(gain), 0.8, 1e-9);
    }
    // A value outside its range is read as a state load reads it: clamped.
    const std::string wide = "<ZpTestProduct parameterGain=\"1000\"/>";
    // The root is the product's name this time, so the document is accepted and the value alone is
    // out of range.
    ZpMemoryBlock block;
    block.AllocateData(static_cast<int32_t>(wide.size()));
    std::copy(wide.begin(), wide.end(), block.GetData());
    ZpSetClipboardData(format, block);
    ASSERT_TRUE(two.PasteSettingsFromClipboard());
    // A gain of 1000 ends at the top of the range, which is 1 on the host's scale.
    EXPECT_NEAR(second.GetParameter(gain), 1.0, 1e-9);
    // Another product's format is not this one's.
    EXPECT_NE(ZpRegisterClipboardFormat(S("ZpEqualizer")), format);
}

// ---------------------------------------------------------------- morphing

TEST_F(EditorFixture, TheMorphBlendsEachParameterBilinearlyFromItsFourSlots)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    const int32_t gain = Index(plugin, "Gain");
    const int32_t pan = Index(plugin, "Pan");
    // Corner values per slot, chosen independently of the code.
    const double gains[4] = {0.1, 0.9, 0.3, 0.6};
    // Pan is the same in all four slots, so it has to stay at 0.5 wherever the handle is. That
    // holds only if the four weights add up to 1.
    const double pans[4] = {0.5, 0.5, 0.5, 0.5};
    // The slots are filled from the last to the first. Selecting a slot stores the one left
    // behind, so each set of values is kept when the loop moves on.
    for (int32_t k = 3; k >= 0; --k)
    {
        editor.SelectSlot(k);
        plugin.SetParameter(gain, gains[k]);
        plugin.SetParameter(pan, pans[k]);
    }
    editor.SelectSlot(5); // slot F: slots A to D are stored
    plugin.SetParameter(gain, 0.45);
    // The constructor reads the four corner slots. The gain of 0.45 that is current at this moment
    // is what the snapshot has to return later.
    ZpABCDEditor morph(&editor, plugin);
    EXPECT_DOUBLE_EQ(morph.GetX(), 0.5) << "from slot F the handle starts in the centre";
    EXPECT_NEAR(plugin.GetParameter(gain), 0.45, 1e-12) << "reading the slots leaves the settings";
    // The points are the four corners, two inside the square and one outside it.
    struct Point
    {
        double x, y;
    } points[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0.25, 0.75}, {0.6, 0.2}, {-1, 2}};
    for (const Point& p : points)
    {
        morph.MoveTo(p.x, p.y);
        // The last point, -1 and 2, is brought back to 0 and 1, the corner of the third slot.
        const double x = std::clamp(p.x, 0.0, 1.0), y = std::clamp(p.y, 0.0, 1.0);
        // The weight of a corner is the product of its two distances. At 0.25 and 0.75 the weights
        // are 0.1875, 0.0625, 0.5625 and 0.1875, and the gain is 0.01875 + 0.05625 + 0.16875 +
        // 0.1125 = 0.35625.
        const double expected =
            (1 - x) * (1 - y) * gains[0] + x * (1 - y) * gains[1] + (1 - x) * y * gains[2] + x * y * gains[3];
        EXPECT_NEAR(plugin.GetParameter(gain), expected, 1e-9) << p.x << "," << p.y;
        EXPECT_NEAR(plugin.GetParameter(pan), 0.5, 1e-12);
    }
    // The handle is left on a corner on purpose, so that the settings differ from the snapshot
    // before it is restored.
    morph.MoveTo(0, 0);
    EXPECT_NEAR(plugin.GetParameter(gain), gains[0], 1e-12);
    morph.RestoreSnapshot();
    // The settings return to those from before the first move, not to the ones of the last
    // position.
    EXPECT_NEAR(plugin.GetParameter(gain), 0.45, 1e-12);
}

TEST_F(EditorFixture, TheMorphRunRestoresOnCancelAndAsksBeforeReplacingSlotE)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    const int32_t gain = Index(plugin, "Gain");
    // Slot B is filled first and slot A last, so A is current when the run starts and B has been
    // stored by the switch.
    editor.SelectSlot(1);
    plugin.SetParameter(gain, 0.9);
    editor.SelectSlot(0);
    plugin.SetParameter(gain, 0.1);
    // Cancel after moving: the settings from before.
    prompts.modal = [](ZpControl& window) {
        auto& morph = dynamic_cast<ZpABCDEditor&>(window);
        EXPECT_DOUBLE_EQ(morph.GetX(), 0.0) << "slot A: the handle starts top left";
        // The top right corner is slot B, so the gain is 0.9 at the moment the run is cancelled.
        morph.MoveTo(1, 0);
        return 2;
    };
    // False tells the caller that nothing was taken over.
    EXPECT_FALSE(ZpRunPresetMorph(plugin, &editor));
    EXPECT_NEAR(plugin.GetParameter(gain), 0.1, 1e-12);
    // An error inside the run restores too.
    prompts.modal = [](ZpControl& window) -> int32_t {
        dynamic_cast<ZpABCDEditor&>(window).MoveTo(1, 0);
        // The exception leaves the window's run while the gain stands at 0.9. The morph run has to
        // catch it and report false instead of letting it through.
        throw ZpException(ZpString(), S("failed"), 0);
    };
    EXPECT_FALSE(ZpRunPresetMorph(plugin, &editor));
    EXPECT_NEAR(plugin.GetParameter(gain), 0.1, 1e-12);
    // OK on slot A, Yes: the blend becomes slot E's, and the question says E's settings go.
    prompts.modal = [](ZpControl& window) {
        // Halfway along the top edge the gain is the mean of 0.1 and 0.9, which is 0.5.
        dynamic_cast<ZpABCDEditor&>(window).MoveTo(0.5, 0);
        return 1;
    };
    // One answer is enough, as the run asks a single question.
    prompts.answers = {true};
    EXPECT_TRUE(ZpRunPresetMorph(plugin, &editor));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].ToUTF8String().find("Preset A is currently selected"), std::string::npos);
    EXPECT_NE(prompts.asked[0].ToUTF8String().find("preset E holds now will be replaced"), std::string::npos);
    // Slot E has index 4. It becomes the current slot and holds the blend.
    EXPECT_EQ(plugin.GetCurrentSlot(), 4);
    EXPECT_NEAR(plugin.GetParameter(gain), 0.5, 1e-9);
    editor.SelectSlot(0);
    EXPECT_NEAR(plugin.GetParameter(gain), 0.1, 1e-12) << "slot A kept its settings";
}

TEST_F(EditorFixture, AMorphDragKeepsTheGrabOffset)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    // From slot F the handle starts in the centre, which leaves room to move it in every
    // direction.
    editor.SelectSlot(5);
    ZpABCDEditor morph(&editor, plugin);
    // The editor is not opened here, so it is given a size and laid out by hand. Otherwise the
    // handle would have no defined place.
    morph.SetSize(300, 300);
    morph.RelayoutWindow();
    // The centre is relative to the control, while events carry window coordinates, hence the
    // offsets added below.
    const ZpPoint c = morph.GetHandleCentre();
    const int32_t ox = morph.GetOffsetX(), oy = morph.GetOffsetY();
    ZpSystemEvent press;
    press.type = ZpSystemEvent::kLeftDown;
    // The press lies five pixels to the right of the centre and three above it, still on the
    // handle.
    press.x = ox + c.x + 5;
    press.y = oy + c.y - 3;
    morph.OnEvent(press);
    EXPECT_TRUE(morph.IsDragging());
    EXPECT_DOUBLE_EQ(morph.GetX(), 0.5) << "a press on the handle does not move it";
    // The move starts at the very point of the press, so a handle that jumped to the pointer would
    // show at once.
    ZpSystemEvent move = press;
    move.type = ZpSystemEvent::kMouseMove;
    morph.OnEvent(move);
    EXPECT_NEAR(morph.GetX(), 0.5, 1e-9) << "no jump when the drag starts";
    EXPECT_NEAR(morph.GetY(), 0.5, 1e-9);
    // A thousand pixels are far more than the control's width of 300, so the position stops at its
    // upper end.
    move.x += 1000;
    morph.OnEvent(move);
    EXPECT_DOUBLE_EQ(morph.GetX(), 1.0);
}

// ---------------------------------------------------------------- smart learn

TEST_F(EditorFixture, SmartLearnKeepsAndPrunesLinksAsTheRulesSay)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    const int32_t gain = Index(plugin, "Gain");
    const int32_t pan = Index(plugin, "Pan");
    const int32_t steps = Index(plugin, "Steps");
    ZpMultiParameter& mp = plugin.GetMultiParameter(0);
    // Writes the links in order as key and state, with a plus for enabled and a minus for
    // disabled, so one string checks count, order and flags.
    auto keys = [&mp]() {
        std::string text;
        for (auto& link : mp.mLinks)
            text += link->mKey.ToUTF8String() + (link->mEnabled ? "+" : "-") + " ";
        return text;
    };
    struct Move
    {
        int32_t parameter;
        std::vector<double> values;
    };
    // A case says whether learning starts with a clear, which parameters move through which
    // values, and the links that should remain.
    struct Case
    {
        const char* name;
        bool clear;
        std::vector<Move> moves;
        const char* links;
    } cases[] = {
        {"clear, nothing moved: one disabled link", true, {}, "Gain- "},
        {"clear, two moved: placeholder dropped", true, {{pan, {0.2, 0.3}}, {steps, {0.1, 0.9}}}, "Pan+ Steps+ "},
        {"clicked but not moved: dropped", false, {{pan, {0.4}}}, "Gain+ "},
        {"learn keeps untouched links", false, {{steps, {0.5, 0.6}}}, "Gain+ Steps+ "},
    };
    for (const Case& c : cases)
    {
        // Every case starts from one enabled link on Gain with the interval from 0.2 to 0.8,
        // whatever the case before it has left.
        mp.RemoveExtraLinks();
        mp.GetLink(0).mParameterIndex = gain;
        mp.GetLink(0).mKey = S("Gain");
        mp.GetLink(0).mValue.mReal.mValue = 0.2;
        mp.GetLink(0).mMaxValue.mReal.mValue = 0.8;
        mp.GetLink(0).mEnabled = true;
        ZpStartLearning(mp, c.clear);
        // A parameter with a single value has been touched but not moved: Pan at 0.4 alone leaves
        // no link, while Steps going from 0.5 to 0.6 does.
        for (const Move& m : c.moves)
            for (double v : m.values)
                plugin.SendAutomation(m.parameter, v);
        // The links are compared after learning has stopped, with pruning finished.
        ZpStopLearning(mp);
        EXPECT_EQ(keys(), c.links) << c.name;
        EXPECT_FALSE(mp.IsRecording());
    }
    // 0.2 up to 0.7 and back to 0.4: the interval 0.2 .. 0.7.
    mp.RemoveExtraLinks();
    // Starts with a clear, so the one link left at the end comes from the movement of Pan.
    ZpStartLearning(mp, true);
    for (double v : {0.2, 0.7, 0.4})
        plugin.SendAutomation(pan, v);
    ZpStopLearning(mp);
    ASSERT_EQ(mp.GetLinkCount(), 1);
    // The ends are the smallest and the largest value seen. The last value, 0.4, lies between them
    // and does not count.
    EXPECT_DOUBLE_EQ(mp.GetLink(0).mValue.mReal.mValue, 0.2);
    EXPECT_DOUBLE_EQ(mp.GetLink(0).mMaxValue.mReal.mValue, 0.7);
    // The depth is the width of the interval, 0.7 - 0.2 = 0.5.
    EXPECT_NEAR(mp.GetLink(0).mRange.mReal.mValue, 0.5, 1e-12);
    EXPECT_EQ(mp.GetLink(0).mRangeMode, kZpRangeInterval);
    // The menu of a recording multi-parameter stops it without a menu.
    ZpStartLearning(mp, false);
    // The choice is already prepared here, so if the first call did open the menu, learning would
    // start again and the next check would fail.
    prompts.menuChoice = 1;
    ZpShowLearnMenu(mp, nullptr);
    EXPECT_FALSE(mp.IsRecording());
    ZpShowLearnMenu(mp, nullptr);
    EXPECT_TRUE(mp.IsRecording()) << "\"Clear & Learn\" chosen";
    // Learning is ended so that the test does not leave a recording multi-parameter behind.
    ZpStopLearning(mp);
}

// ---------------------------------------------------------------- the settings window

TEST_F(EditorFixture, TheSettingsWindowsGroupsNeverEndWithNoneChecked)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    OpenEditor(plugin);
    // The value is set before the window is built, which reads it to decide which box is checked.
    plugin.mMaxLFOBlockSize = 32;
    {
        ZpSettingsWindow window(plugin);
        // Channel mode 0 and a block size of 32 correspond to the first channel box and the third
        // protection box.
        EXPECT_EQ(window.GetChannelBox(0)->GetState(), 1);
        EXPECT_EQ(window.GetProtectionBox(2)->GetState(), 1);
        // Each row names the group and box to click, and the mode and block size that must hold
        // afterwards, including the one that this click should not touch.
        struct Click
        {
            bool channel;
            int32_t box;
            int32_t mode;
            int32_t blockSize;
        } clicks[] = {
            {false, 2, 0, 32},   // the checked box again: stays checked, the value stays
            {false, 4, 0, 1},    // "Extreme protection"
            {false, 1, 0, 256},  // "Normal protection"
            {true, 3, 3, 256},   // "Mono"
            {true, 3, 3, 256},   // again: still Mono
            {true, 0, 0, 256},
        };
        for (const Click& c : clicks)
        {
            ZpCheckBox* box = c.channel ? window.GetChannelBox(c.box) : window.GetProtectionBox(c.box);
            // Toggling a box that is already checked clears it. The handler has to set it again,
            // or the group would be left with none.
            box->Toggle();
            // The handler is called directly, in place of the notification that a click on the box
            // would send.
            c.channel ? window.ChannelModeChanged() : window.AutomationProtectionChanged();
            EXPECT_EQ(box->GetState(), 1) << c.box;
            int32_t checked = 0;
            // There are eight channel modes and five protection levels, and the states are added
            // up over the whole group.
            for (int32_t i = 0; i < (c.channel ? 8 : 5); ++i)
                checked += (c.channel ? window.GetChannelBox(i) : window.GetProtectionBox(i))->GetState();
            EXPECT_EQ(checked, 1) << c.box;
            // Both values are checked after every click, so a click in one group cannot change the
            // other unnoticed.
            EXPECT_EQ(plugin.GetChannelMode(), c.mode);
            EXPECT_EQ(plugin.mMaxLFOBlockSize, c.blockSize);
        }
    }
    // A block size of no level leaves all five unchecked; a click sets that level's value.
    plugin.mMaxLFOBlockSize = 100;
    // The first window is gone by now. This one is built after the value 100 was set and so reads
    // a size that no box stands for.
    ZpSettingsWindow window(plugin);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(window.GetProtectionBox(i)->GetState(), 0);
    window.GetProtectionBox(3)->Toggle();
    window.AutomationProtectionChanged();
    // The fourth level stands for a block size of 8.
    EXPECT_EQ(plugin.mMaxLFOBlockSize, 8);
    // "Exchange now!" runs also while the exchange is off; a server that refuses is an error.
    ZpMakerSite site;
    site.mHost = S("127.0.0.1");
    // Port 1 of the local machine plays the server that refuses, so the test needs no network.
    site.mPort = 1;
    // The address of the site is global, so it is kept and put back as soon as the exchange has
    // run.
    const ZpMakerSite saved = ZpGetMakerSite();
    ZpSetMakerSite(site);
    EXPECT_EQ(window.GetExchangeBox()->GetState(), 0) << "the exchange is opt-in";
    window.ExchangeNow();
    ZpSetMakerSite(saved);
    // The error is there when the call returns, so the exchange has finished by then.
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], S("Could not access the preset exchange server."));
    // Surround always tells about the restart.
    window.GetSurroundBox()->Toggle();
    window.SurroundChanged();
    window.GetSurroundBox()->Toggle();
    window.SurroundChanged();
    // Switching on and switching back each give a message, so the second is not left out although
    // the option ends where it began.
    EXPECT_EQ(prompts.told.size(), 2u);
}

// These functions need neither a plug-in nor windows, so the test runs without the fixture.
TEST(ZpSettingsActions, VersionsCompareNumericallyAndServerTextIsPlainAndCapped)
{
    struct Case
    {
        const char* a;
        const char* b;
        // 1 means that the first version is the newer one, 0 that they are equal and -1 that the
        // first is older.
        int32_t result;
    } versions[] = {
        {"5.03", "5.03", 0}, {"5.04", "5.03", 1},  {"5.1", "5.03", 1},  {"5.10", "5.1", 0},
        {"10.0", "9.9", 1},  {"5.03.1", "5.03", 1}, {"5.02", "5.03", -1}, {"x", "5.03", -1},
        {"", "5.03", -1},    {"05.03", "5.03", 0},
    };
    // The part after the point counts like decimals: 5.1 is above 5.03, and 5.10 equals 5.1. A
    // leading zero does not matter, a further part makes the version newer, and text without a
    // number ranks below any of the versions listed.
    for (const Case& c : versions)
        EXPECT_EQ(ZpCompareVersions(S(c.a), S(c.b)), c.result) << c.a << " " << c.b;
    // A reply is a status line followed by the version. The status is read without regard to case,
    // both line ends are accepted, and the last line may lack its end.
    struct Reply
    {
        const char* body;
        bool newer;
        const char* version;
    } replies[] = {
        {"ok\r\n5.03\r\n", false, "5.03"},
        {"OK\n5.04\n", true, "5.04"},
        {"OK\n5.10", true, "5.10"},
        {"NO\n9.99\n", false, ""},
        {"OK\n<b>9</b>\x01\n", false, "<b>9</b>"},
    };
    for (const Reply& r : replies)
    {
        // With a status other than OK the version stays empty, even though 9.99 would be newer.
        // Marks in the version are kept as plain characters and the control byte is dropped.
        const ZpUpdateCheckAnswer answer = ZpReadUpdateReply(r.body, S("5.03"));
        EXPECT_EQ(answer.mNewer, r.newer) << r.body;
        EXPECT_EQ(answer.mVersion.ToUTF8String(), r.version) << r.body;
    }
    // A version of 500 digits is cut to its first 32 characters, followed by three dots.
    EXPECT_EQ(ZpReadUpdateReply("OK\n" + std::string(500, '9'), S("5.03")).mVersion.ToUTF8String(),
              std::string(32, '9') + "...");
    // A reply that ends after the status has no version to compare and raises an exception, which
    // is different from an answer of no update.
    EXPECT_THROW(ZpReadUpdateReply("OK", S("5.03")), ZpException);
    EXPECT_EQ(ZpMakeMailURL(S("support@zephane.com"), S("ZpTestProduct")).ToUTF8String(),
              "mailto:support@zephane.com?subject=ZpTestProduct");
    // The page's name is the product's name in lower case.
    EXPECT_EQ(ZpProductPageAddress(S("ZpEqualizer")).ToUTF8String(), "http://www.zephane.com/pluginshelf/zpequalizer.php");
}

// ---------------------------------------------------------------- the multi-parameter editor

TEST_F(EditorFixture, TheMultiParameterEditorEditsLinksAndCancelRestoresTheOpening)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    const int32_t gain = Index(plugin, "Gain");
    const int32_t pan = Index(plugin, "Pan");
    const int32_t steps = Index(plugin, "Steps");
    // Index 3 is shown to the user as number 4, as the caption below confirms.
    ZpMultiParameter& mp = plugin.GetMultiParameter(3);
    mp.mName = S("Width");
    mp.GetLink(0).mParameterIndex = gain;
    mp.GetLink(0).mKey = S("Gain");
    // The address of the first link is kept to check that later edits refill this object and do
    // not replace it.
    ZpMultiParameterItem* first = &mp.GetLink(0);
    // Writes the keys in order, so one string shows which links exist and where they stand.
    auto keys = [&mp]() {
        std::string text;
        for (auto& link : mp.mLinks)
            text += link->mKey.ToUTF8String() + " ";
        return text;
    };
    {
        // The editor works on the live record. It remembers the opening state when it is built,
        // for Cancel to return to.
        ZpMultiParameterEditor editor(3, mp, plugin);
        EXPECT_EQ(editor.GetCaption(), S("Multiparameter 4"));
        EXPECT_FALSE(editor.GetUseFirstRangeBox()->IsEnabled()) << "the first link has no first range to use";
        editor.AddLink(pan);
        // A new link goes in after the current one and becomes the current one itself.
        EXPECT_EQ(editor.GetCurrentLink(), 1);
        editor.AddLink(steps);
        EXPECT_EQ(keys(), "Gain Pan Steps ");
        // Going back to the middle shows that an insertion is relative to the current link and
        // does not simply append.
        editor.SelectLink(1);
        editor.AddLink(gain);
        EXPECT_EQ(keys(), "Gain Pan Gain Steps ") << "inserted after the current link";
        EXPECT_EQ(editor.GetList()->GetItemCount(), 4);
        editor.AddLink(-1); // a cancelled chooser
        EXPECT_EQ(mp.GetLinkCount(), 4);
        editor.SelectLink(0);
        // Deleting the first link moves the following ones up: the key list starts with Pan, while
        // the object at the front is the same as before.
        editor.DeleteLink();
        EXPECT_EQ(keys(), "Pan Gain Steps ");
        EXPECT_EQ(&mp.GetLink(0), first) << "the first link object stays";
        // The last of three links is selected, so deleting it would leave the index past the end.
        editor.SelectLink(2);
        editor.DeleteLink();
        EXPECT_EQ(editor.GetCurrentLink(), 1) << "the index follows the shorter list";
        // Changes the current link, now index 1, from Gain to Steps and leaves the count alone.
        editor.ChooseParameter(steps);
        EXPECT_EQ(keys(), "Pan Steps ");
        // Interval mode enables the maximal value and disables the depth.
        mp.GetLink(1).mRangeMode = kZpRangeInterval;
        // The record was changed directly and not through a control, so the controls have to be
        // refreshed to follow it.
        editor.Refresh();
        EXPECT_TRUE(editor.GetMaxValueTracker()->IsEnabled());
        EXPECT_FALSE(editor.GetDepthTracker()->IsEnabled());
        // A link that uses the first link's range has no use for its own value and mode, so both
        // controls are disabled.
        mp.GetLink(1).mUseFirstRange = true;
        editor.Refresh();
        EXPECT_FALSE(editor.GetValueTracker()->IsEnabled());
        EXPECT_FALSE(editor.GetRangeModeSwitcher()->IsEnabled());
        // Typed values in the target's units are clamped to the range.
        mp.GetLink(1).mUseFirstRange = false;
        editor.SelectLink(0);
        // The text goes through the same conversion as typed input. A 5 is beyond the range of Pan
        // and ends at 1, and -5 ends at 0.
        ASSERT_TRUE(editor.GetValueTracker()->GetValue()->SetDisplayText(S("5")));
        EXPECT_DOUBLE_EQ(mp.GetLink(0).mValue.mReal.mValue, 1.0);
        ASSERT_TRUE(editor.GetValueTracker()->GetValue()->SetDisplayText(S("-5")));
        EXPECT_DOUBLE_EQ(mp.GetLink(0).mValue.mReal.mValue, 0.0);
        editor.GetNameEdit()->SetText(S("Other"));
        // Stands for the notification of the name field and takes the new text into the record.
        editor.TextChanged();
        EXPECT_EQ(mp.mName, S("Other"));
        editor.Cancel();
    }
    // Cancel undoes all the edits together: the added and deleted links, the changed parameter and
    // the name.
    EXPECT_EQ(keys(), "Gain ");
    EXPECT_EQ(mp.mName, S("Width"));
    EXPECT_EQ(mp.GetLink(0).mParameterIndex, gain);
    // The last link cannot go.
    ZpMultiParameterEditor editor(3, mp, plugin);
    // With one link left the request is turned down with a message, as a multi-parameter keeps at
    // least one.
    editor.DeleteLink();
    EXPECT_EQ(mp.GetLinkCount(), 1);
    EXPECT_EQ(prompts.told.size(), 1u);
}

// The shape graph edits the current link's shape: its switch turns the shape on, and an edit
// reaches the curve the link plays through.
TEST_F(EditorFixture, TheMultiParameterEditorsShapeGraphEditsTheCurrentLinksShape)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpMultiParameter& mp = plugin.GetMultiParameter(0);
    mp.GetLink(0).mParameterIndex = Index(plugin, "Gain");
    // The link is added before the editor is built, so it belongs to the opening state and has to
    // survive Cancel.
    ZpMultiParameterItem& second = mp.AddLink();
    second.mParameterIndex = Index(plugin, "Pan");
    ZpMultiParameterEditor editor(0, mp, plugin);
    ASSERT_NE(editor.GetShapePanel(), nullptr);
    EXPECT_EQ(editor.GetShapePanel()->GetName(), S("Shape"));
    EXPECT_EQ(editor.GetShapeSwitch()->GetName(), S("ShapeEnabled"));
    // The graph points straight at the envelope in the link's record, so an edit in the graph
    // changes the link without being copied back.
    EXPECT_EQ(editor.GetShapeGraph().GetEnvelope(), &mp.GetLink(0).mShape);
    editor.SelectLink(1);
    EXPECT_EQ(editor.GetShapeGraph().GetEnvelope(), &second.mShape) << "the graph follows the current link";
    EXPECT_FALSE(editor.GetShapeEditor()->IsEnabledInTree()) << "a link without its shape switched on";

    // The switch is the link's flag; the graph then takes edits.
    editor.GetShapeSwitch()->SetSwitched(true);
    EXPECT_TRUE(second.mShapeEnabled);
    // The refresh brings the graph's enabled state in line with the flag that the switch has set.
    editor.Refresh();
    EXPECT_TRUE(editor.GetShapeEditor()->IsEnabledInTree());

    // A falling line: the link plays 1 - x, what linear interpolation between the two points gives.
    second.mShape.points.Clear();
    // Sets the two end values, 1 on the left and 0 on the right, in the emptied envelope.
    second.mShape.Reset(1.0, 0.0);
    // The envelope was changed behind the graph's back. The change has to be announced, so that
    // the curve the link plays through is brought up to date.
    editor.GetShapeGraph().PostChange();
    Pump(100);
    // The values are expected from the straight line itself: 0.25 gives 0.75 and 0.9 gives 0.1.
    for (double x : {0.0, 0.25, 0.5, 0.9})
        EXPECT_NEAR(second.Shape(x), 1.0 - x, 1e-9) << x;
    EXPECT_NEAR(mp.GetLink(0).Shape(0.25), 0.25, 1e-12) << "the other link keeps its straight shape";

    // Cancel puts the links back as they were, the graph on the restored current link.
    editor.Cancel();
    // After Cancel the link is fetched again through the multi-parameter. The reference taken
    // earlier is no longer used.
    EXPECT_FALSE(mp.GetLink(1).mShapeEnabled);
    // The graph must not go on pointing at an envelope from before Cancel, so its address is
    // compared with that of the current link.
    EXPECT_EQ(editor.GetShapeGraph().GetEnvelope(), &mp.GetLink(editor.GetCurrentLink()).mShape);
}

// Host automation of a multi-parameter's values shows in its open editor: the trackers repaint
// with the new value; another multi-parameter's automation leaves the window as it was.
TEST_F(EditorFixture, AnOpenMultiParameterEditorFollowsTheHostsAutomation)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump(200);
    // The headless type is needed for GetScreenCopy, which reads what has been painted.
    auto* ws = dynamic_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem());
    ASSERT_NE(ws, nullptr);
    // The host's parameter of a multi-parameter's first link value.
    auto hostIndex = [&](const char* name) {
        for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
            if (plugin.GetParameterName(i) == S(name))
                return i;
        // A missing name gives -1, which the assertions below catch before the number is used as
        // an index.
        return -1;
    };
    const int32_t first = hostIndex("MultiParameter 1 Value");
    const int32_t other = hostIndex("MultiParameter 2 Value");
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);
    ZpMultiParameter& mp = plugin.GetMultiParameter(0);
    mp.GetLink(0).mParameterIndex = Index(plugin, "Gain");
    // Both counts start at -1, so the checks at the end fail if the window never ran.
    int32_t changed = -1;
    int32_t unchanged = -1;
    // The handler runs in place of the window's modal loop, while the main editor counts the
    // window as open.
    prompts.modal = [&](ZpControl& window) {
        EXPECT_EQ(editor.GetOpenMultiParameterEditor(), &window);
        auto* multi = dynamic_cast<ZpMultiParameterEditor*>(&window);
        EXPECT_NE(multi, nullptr);
        // The handler returns a number, so it cannot use a fatal assertion and leaves by hand.
        if (multi == nullptr)
            return 2;
        window.ShowWindowTree();
        Pump(200);
        // The plug-in first passes the pending changes to its editor, and the window then gets
        // time to repaint before it is copied.
        auto grab = [&]() {
            plugin.DeliverEditorUpdates();
            Pump(150);
            ZpBitmap bitmap;
            EXPECT_TRUE(ws->GetScreenCopy(&window, bitmap));
            return bitmap;
        };
        // Counts the pixels that differ within the area common to both pictures.
        auto differing = [&](ZpBitmap& a, ZpBitmap& b) {
            int32_t count = 0;
            for (int32_t y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
                for (int32_t x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
                    count += a.GetPixel(x, y) == b.GetPixel(x, y) ? 0 : 1;
            return count;
        };
        ZpBitmap before = grab();
        // The other multi-parameter moves first, while this window is still unchanged, so a
        // repaint meant for the wrong window would show up.
        plugin.SetParameter(other, 0.9); // the second multi-parameter's
        ZpBitmap unrelated = grab();
        unchanged = differing(before, unrelated);
        plugin.SetParameter(first, 0.9); // this one's, as the host sends it
        ZpBitmap after = grab();
        // Compared with the picture taken just before, so the difference comes from this one
        // parameter.
        changed = differing(unrelated, after);
        return 2;
    };
    // The call returns when the handler does, so the counts are set by the next line.
    editor.OnMultiParameterButton(0);
    EXPECT_EQ(editor.GetOpenMultiParameterEditor(), nullptr) << "forgotten when the run ends";
    EXPECT_EQ(unchanged, 0);
    EXPECT_GT(changed, 20) << "the Value tracker shows the host's value";
}

// A run of the multi-parameter window that ends otherwise than by OK (its caption's close or a
// key, result 2) puts the multi-parameter back as Cancel does; OK keeps the edit.
TEST_F(EditorFixture, AMultiParameterRunEndedWithoutOkRestoresTheOpening)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    ZpMultiParameter& mp = plugin.GetMultiParameter(0);
    mp.mName = S("Before");
    // OK comes last because it keeps the edit. In any other order the next round would start from
    // "Edited".
    for (const int32_t result : {2, 0, 1})
    {
        prompts.modal = [&](ZpControl& window) {
            EXPECT_NE(dynamic_cast<ZpMultiParameterEditor*>(&window), nullptr);
            // The edit is made directly on the record, so the editor has to compare against what
            // it remembered and not against its own controls.
            mp.mName = S("Edited"); // the window edits the live record
            return result;
        };
        editor.OnMultiParameterButton(0);
        EXPECT_EQ(mp.mName, S(result == 1 ? "Edited" : "Before")) << "result " << result;
    }
}

TEST_F(EditorFixture, APastedMultiParameterIsValidatedAndItsUnknownLinksAreDisabled)
{
    // Source and target are two instances, so the pasted links have to be matched to the second
    // one by key.
    ZpZephaneAudioEffectPlugin& first = MakePlugin();
    ZpZephaneAudioEffectPlugin& second = MakePlugin();
    ZpMultiParameter& source = first.GetMultiParameter(0);
    source.mName = S("Tone");
    source.GetLink(0).mKey = S("Pan");
    source.GetLink(0).mParameterIndex = Index(first, "Pan");
    source.AddLink().mKey = S("Gain");
    // The second link was given a key but no index. This call looks the indexes up from the keys.
    source.ResolveKeys(true);
    ZpMultiParameter& target = second.GetMultiParameter(1);
    // The target starts with four links, more than will be pasted, so links left over from before
    // would be noticed.
    for (int32_t i = 0; i < 3; ++i)
        target.AddLink();
    {
        ZpMultiParameterEditor from(0, source, first);
        from.CopyToClipboard();
        // The second editor is open on the target while pasting, so its name field has to follow
        // the new record.
        ZpMultiParameterEditor to(1, target, second);
        ASSERT_TRUE(to.PasteFromClipboard());
        EXPECT_EQ(target.GetLinkCount(), 2) << "exactly the pasted links";
        EXPECT_EQ(target.mName, S("Tone"));
        EXPECT_EQ(to.GetNameEdit()->GetText(), S("Tone"));
    }
    // Values out of range and not finite, a key of no parameter.
    const std::string text = "<MultiParameter Name=\"x\"><Parameter ParameterName=\"Nowhere\" Value=\"7\" "
                             "MaxValue=\"nan\" Range=\"-inf\"/><Parameter ParameterName=\"Gain\" Value=\"0.25\"/>"
                             "</MultiParameter>";
    // The data is loaded without an editor, straight from the bytes and their length.
    ASSERT_TRUE(ZpLoadMultiParameterData(target, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(target.GetLinkCount(), 2);
    const ZpMultiParameterItem& unknown = target.GetLink(0);
    // A key that the plug-in does not know gives the index -1 and a disabled link. The link is
    // kept, so the count stays at two.
    EXPECT_EQ(unknown.mParameterIndex, -1);
    EXPECT_FALSE(unknown.mEnabled);
    // The stored 7 is cut to 1. The value that is no number and the infinite one must come out as
    // usable numbers.
    EXPECT_DOUBLE_EQ(unknown.mValue.mReal.mValue, 1.0);
    EXPECT_TRUE(std::isfinite(unknown.mMaxValue.mReal.mValue));
    EXPECT_GE(unknown.mRange.mReal.mValue, 0.0);
    EXPECT_TRUE(target.GetLink(1).mEnabled);
    EXPECT_EQ(target.GetLink(1).mParameterIndex, Index(second, "Gain"));
    const std::string broken = "<MultiParameter Name=\"y\"";
    // A text that cannot be parsed is refused as a whole, and the target keeps the name "x" from
    // the load before.
    EXPECT_FALSE(ZpLoadMultiParameterData(target, reinterpret_cast<const uint8_t*>(broken.data()), broken.size()));
    EXPECT_EQ(target.mName, S("x"));
}

// ---------------------------------------------------------------- the MIDI controller editor

TEST_F(EditorFixture, MidiLearnUpdatesTheLearningRowsAndTheMappingDrivesTheParameterInTheNextBlock)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    // Processing has to be set up before the blocks that the test runs through the plug-in.
    plugin.InitProcessing();
    const int32_t pan = Index(plugin, "Pan");
    const ZpStringList list = ZpBuildControllerList();
    // The entries can be looked up by controller number, as 3, 7 and 74 show. Pitch-bend is the
    // last one, at 129.
    ASSERT_EQ(list.GetCount(), 130);
    EXPECT_EQ(list[3], S("3"));
    EXPECT_EQ(list[7], S("7 - Main volume"));
    EXPECT_EQ(list[74], S("74 - Brightness"));
    EXPECT_EQ(list[129], S("Pitch-bend"));
    // A copy of all the mappings is taken before the editor opens, to compare with after Cancel.
    ZpControllerMapping saved[ZpControllerEditor::kControllers];
    for (int32_t i = 0; i < ZpControllerEditor::kControllers; ++i)
        saved[i] = plugin.mControllers[i];
    {
        ZpControllerEditor editor(plugin, S("ZpTestProduct"));
        // Row 5 gets a parameter so that its mapping can drive something. Row 0 merely learns
        // along with it.
        editor.ChooseParameter(5, pan);
        editor.SetLearning(0, true);
        editor.SetLearning(5, true);
        // Controller 74 on MIDI channel 3 arrives from the audio thread's side.
        const uint8_t cc[3] = {0xB2, 74, 0};
        // The event is queued and handled by the next block. The learned controller then reaches
        // the editor with ProcessUpdate, so both calls are needed before the rows change.
        plugin.HostMIDIEvent(0, cc);
        Process(plugin, 64);
        plugin.ProcessUpdate();
        for (int32_t row : {0, 5})
        {
            // The low half of the status byte 0xB2 is 2, counted from zero, so the channel is
            // shown as 3.
            EXPECT_EQ(editor.GetWorking(row).mChannel, 3) << row;
            EXPECT_EQ(editor.GetWorking(row).mController, 74) << row;
            EXPECT_EQ(editor.GetControllerSwitcher(row)->GetValue()->GetDisplayText(), S("74 - Brightness"));
            EXPECT_EQ(editor.GetChannelSwitcher(row)->GetValue()->GetDisplayText(), S("3"));
        }
        EXPECT_EQ(editor.GetWorking(1).mController, saved[1].mController) << "a row that does not learn";
        // The status 0xE2 is pitch-bend on the same channel, and the data bytes 0 and 0x40 are its
        // centre position.
        const uint8_t bend[3] = {0xE2, 0, 0x40};
        plugin.HostMIDIEvent(0, bend);
        Process(plugin, 64);
        plugin.ProcessUpdate();
        EXPECT_EQ(editor.GetWorking(5).mController, ZpControllerMapping::kPitchBend);
        // Learning is switched off before more events are sent, or the rows would take over the
        // next controller as well.
        editor.SetLearning(0, false);
        editor.SetLearning(5, false);
        // Back to controller 74; enabled, the row drives Pan from the next block on.
        editor.GetWorking(5).mController = 74;
        editor.GetWorking(5).mRangeMode = kZpRangeFullRange;
        editor.GetWorking(5).mEnabled = true;
        // Commit takes the enabled state from the check box and so overrides the field set above.
        editor.Commit();
        EXPECT_FALSE(plugin.mControllers[5].mEnabled) << "the box, not the field, enables a row";
        static_cast<ZpCheckBox*>(FindNamed(&editor, S("Enable5")))->Toggle();
        editor.Commit();
        ASSERT_TRUE(plugin.mControllers[5].mEnabled);
        // 127 is the highest value of a controller, which with the full range puts Pan at 1.
        const uint8_t full[3] = {0xB2, 74, 127};
        plugin.HostMIDIEvent(0, full);
        Process(plugin, 64);
        EXPECT_NEAR(plugin.GetParameter(pan), 1.0, 1e-6);
        // Undoes what was committed while the window was open, including the enabled row.
        editor.Cancel();
    }
    // Controller and enabled flag are compared for every row, so a row that was not meant to
    // change is covered too.
    for (int32_t i = 0; i < ZpControllerEditor::kControllers; ++i)
    {
        EXPECT_EQ(plugin.mControllers[i].mController, saved[i].mController) << i;
        EXPECT_EQ(plugin.mControllers[i].mEnabled, saved[i].mEnabled) << i;
    }
    EXPECT_FALSE(plugin.mOnLearn) << "the editor's learn handler goes with it";
}

TEST_F(EditorFixture, MappingsChangedWhileBlocksRunAreNeverSeenHalfWritten)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    plugin.InitProcessing();
    const int32_t gain = Index(plugin, "Gain");
    const int32_t pan = Index(plugin, "Pan");
    ZpControllerEditor editor(plugin, S("ZpTestProduct"));
    editor.GetWorking(0).mController = 7;
    // The row has to be enabled through its box. Otherwise the blocks would pass the mapping by
    // and the test would not exercise it.
    static_cast<ZpCheckBox*>(FindNamed(&editor, S("Enable0")))->Toggle();
    std::atomic<bool> done{false};
    // A second thread plays the host: it sends controller 7 and runs short blocks for as long as
    // the main thread changes the mapping.
    std::thread audio([&] {
        const uint8_t cc[3] = {0xB0, 7, 100};
        while (!done.load())
        {
            plugin.HostMIDIEvent(0, cc);
            Process(plugin, 32);
        }
    });
    for (int32_t i = 0; i < 300; ++i)
    {
        // The parameter alternates on every round, so the index and the key in the mapping change
        // together 300 times.
        editor.ChooseParameter(0, i % 2 == 0 ? gain : pan);
        editor.GetWorking(0).mValue = (i % 10) / 10.0;
        editor.Commit();
    }
    // The flag has to be set before the join, because the thread leaves its loop only when it sees
    // it.
    done.store(true);
    audio.join();
    // The last round has index 299, which is odd, so Pan is the one that remains.
    EXPECT_EQ(plugin.mControllers[0].mParameterIndex, pan);
    // The key has to belong to the same parameter as the index. A mix of two changes would show
    // here.
    EXPECT_EQ(plugin.mControllers[0].mKey, plugin.GetParameterID(pan));
}

// The blocks read the mappings under the processing lock: the editor's changes, and Cancel's way
// back, and a preset's load, make the mappings and their keys before it and only exchange them
// under it (nothing is allocated or freed there); the plug-in holds what was chosen, then what the
// opening had, then the preset's.
TEST_F(EditorFixture, CommitAndCancelAllocateNothingUnderTheProcessingLock)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    plugin.InitProcessing();
    // Keys the plug-in makes for each call (a record's name is borrowed, and a copy of it frees
    // nothing), chosen one after the other: the first one's last holder is the plug-in's mapping.
    const int32_t opening = Index(plugin, "LFO custom morph");
    const int32_t later = Index(plugin, "Envelope delay");
    const int32_t first = Index(plugin, "LFO smoothness");
    ASSERT_GE(opening, 0);
    ASSERT_GE(later, 0);
    ASSERT_GE(first, 0);
    // The mapping is written into the plug-in before the editor is built, so it is part of what
    // Cancel returns to.
    plugin.mControllers[4].mKey = plugin.GetParameterID(opening);
    plugin.mControllers[4].mParameterIndex = opening;
    ZpControllerEditor editor(plugin, S("ZpTestProduct"));
    editor.ChooseParameter(4, first);
    // The controller number goes into the working copy. It reaches the plug-in with the next
    // change of a parameter, which commits the row.
    editor.GetWorking(4).mController = 11;
    // Starting at -1 keeps a count that was never read from passing as zero.
    int64_t allocations = -1, frees = -1;
    {
        // The probe is tied to the plug-in's own lock and counts while this scope lasts. The
        // checks inside it compare with what the plug-in holds.
        ZpAllocationsUnderLock count(plugin.GetProcessingLock());
        editor.ChooseParameter(4, later);
        editor.ChooseNoteParameter(1, opening);
        EXPECT_EQ(plugin.mControllers[4].mKey, plugin.GetParameterID(later));
        EXPECT_EQ(plugin.mControllers[4].mController, 11);
        EXPECT_EQ(plugin.mNoteControllers[1].mParameterIndex, opening);
        // Cancel is measured together with the changes, since it exchanges the mappings as well.
        editor.Cancel();
        // The counts are copied out and checked after the scope, when the probe is gone.
        allocations = count.GetCount();
        frees = count.GetFrees();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(plugin.mControllers[4].mKey, plugin.GetParameterID(opening)) << "the mappings of the opening";
    EXPECT_EQ(plugin.mControllers[4].mParameterIndex, opening);
    // Without a parameter a mapping has the index -1 and an empty key.
    EXPECT_EQ(plugin.mNoteControllers[1].mParameterIndex, -1);
    EXPECT_TRUE(plugin.mNoteControllers[1].mKey.IsEmpty());
    EXPECT_EQ(editor.GetWorking(4).mKey, plugin.GetParameterID(opening)) << "the working copy follows";

    // A preset of the controllers is read aside too.
    ZpXmlItem preset(S("preset"));
    editor.ChooseParameter(6, later);
    plugin.StoreControllers(true, &preset);
    // The row is moved away from what was stored, so the load has to bring the stored parameter
    // back.
    editor.ChooseParameter(6, first);
    {
        ZpAllocationsUnderLock count(plugin.GetProcessingLock());
        // Loading is measured in a scope of its own, apart from storing the preset, which happens
        // before it.
        ASSERT_TRUE(editor.LoadPresetElement(preset));
        allocations = count.GetCount();
        frees = count.GetFrees();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(plugin.mControllers[6].mParameterIndex, later);
    EXPECT_EQ(plugin.mControllers[6].mKey, plugin.GetParameterID(later));
    // Row 4 was stored in the state of the opening and has to come out of the preset unchanged.
    EXPECT_EQ(plugin.mControllers[4].mParameterIndex, opening);
}

// The MIDI controller window the same way: a run ended otherwise than by OK puts the mappings back.
TEST_F(EditorFixture, AControllerRunEndedWithoutOkRestoresTheMappings)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    const int32_t pan = Index(plugin, "Pan");
    // The cancelled run comes first, so it starts from a row without a parameter and has to return
    // to one.
    for (const int32_t result : {2, 1})
    {
        prompts.modal = [&](ZpControl& window) {
            auto* controllers = dynamic_cast<ZpControllerEditor*>(&window);
            EXPECT_NE(controllers, nullptr);
            if (controllers != nullptr)
            {
                controllers->ChooseParameter(2, pan);
                controllers->GetWorking(2).mController = 11;
                // The mapping is committed to the plug-in while the window is open, so the result
                // alone decides whether it stays.
                controllers->Commit();
            }
            return result;
        };
        ZpShowControllerEditor(plugin, S("ZpTestProduct"), nullptr);
        // The handler returns 1 for OK, which keeps Pan; otherwise the index is back at -1.
        EXPECT_EQ(plugin.mControllers[2].mParameterIndex, result == 1 ? pan : -1) << "result " << result;
    }
}

TEST_F(EditorFixture, ControllerPresetsStoreAndLoadTheMappingsAndCancelUndoesALoad)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    const int32_t pan = Index(plugin, "Pan");
    ZpControllerEditor editor(plugin, S("ZpTestProduct"));
    // The store's name is the product's name with "Controllers" added, which keeps these presets
    // apart from the product's own.
    EXPECT_EQ(editor.GetPresetButtons().GetManager().mStoreName, S("ZpTestProductControllers"));
    // The preset buttons are the window's caption buttons, made on its caption panel when it opens.
    editor.CreateWindow(nullptr, false);
    editor.ShowWindowTree();
    Pump(50);
    EXPECT_NE(editor.GetCaptionBar()->FindButton(S("presetbutton")), nullptr);
    EXPECT_NE(editor.GetCaptionBar()->FindButton(S("presetnext")), nullptr);
    editor.ChooseParameter(2, pan);
    editor.GetWorking(2).mController = 11;
    editor.Commit();
    ZpXmlItem preset(S("preset"));
    // No name is prepared yet, so the prompt reports a cancelled question.
    EXPECT_FALSE(editor.SaveNewPreset(preset, 0, false)) << "a cancelled name stores nothing";
    prompts.name = "Wheel on pan";
    ASSERT_TRUE(editor.SaveNewPreset(preset, 0, false));
    EXPECT_EQ(preset.GetAttribute(S("name"), ZpString()), S("Wheel on pan"));
    // The row is changed again after saving, so the load has something to replace.
    editor.ChooseParameter(2, Index(plugin, "Gain"));
    editor.GetWorking(2).mController = 1;
    editor.Commit();
    ASSERT_TRUE(editor.LoadPresetElement(preset));
    EXPECT_EQ(plugin.mControllers[2].mParameterIndex, pan);
    EXPECT_EQ(plugin.mControllers[2].mController, 11);
    // The working copy has to follow the load too, or the next commit would write the old row
    // back.
    EXPECT_EQ(editor.GetWorking(2).mController, 11);
    editor.Cancel();
    EXPECT_EQ(plugin.mControllers[2].mController, 1) << "the mappings of the opening";
    // The controller 1 is also what was committed before the load, so it is this index that shows
    // the return to the opening.
    EXPECT_EQ(plugin.mControllers[2].mParameterIndex, -1);
}

namespace {

// The hook is a free function without state of its own, so its record and its answer are kept at
// file level.
std::vector<std::string> gOpened;
bool gShellWorks = true;

// The result tells the caller whether the target could be opened, which lets a test play a system
// without a mail client.
bool RecordOpen(const ZpString& target)
{
    gOpened.push_back(target.ToUTF8String());
    return gShellWorks;
}

} // namespace

TEST_F(EditorFixture, TheSettingsMenuOpensPagesMailAndTheContactForm)
{
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    ZpSetShellOpenHook(&RecordOpen);
    // The record outlives a single test and is emptied before use.
    gOpened.clear();
    gShellWorks = true;
    // The numbers are the command ids seen in the menu: 10 for the home page and 12 for mail.
    editor.RunMenuCommand(10);
    editor.RunMenuCommand(12);
    ASSERT_EQ(gOpened.size(), 2u);
    EXPECT_EQ(gOpened[0], "http://www.zephane.com/pluginshelf/zptestproduct.php");
    EXPECT_EQ(gOpened[1], "mailto:support@zephane.com?subject=ZpTestProduct") << "no blank before the address";
    // Without a mail client: the information box, not an error.
    gShellWorks = false;
    editor.RunMenuCommand(12);
    // The failed attempt gives a single message, and it goes to the information box.
    ASSERT_EQ(prompts.told.size(), 1u);
    EXPECT_TRUE(prompts.errors.empty());
    // The hook is removed before the parts of the test that talk to the server, which do not open
    // anything.
    ZpSetShellOpenHook(nullptr);
    // The contact form: Cancel sends nothing; OK to a server that refuses is an error.
    ZpMakerSite site;
    site.mHost = S("127.0.0.1");
    site.mPort = 1;
    const ZpMakerSite saved = ZpGetMakerSite();
    ZpSetMakerSite(site);
    // A result of 2 ends the form without sending, so the server that refuses is not asked and no
    // error appears.
    prompts.modal = [](ZpControl&) { return 2; };
    editor.RunMenuCommand(11);
    EXPECT_TRUE(prompts.errors.empty());
    prompts.modal = [](ZpControl& window) {
        // The text is entered before OK, so the form has something to send.
        dynamic_cast<ZpNoteWindow&>(window).GetTextEdit()->SetText(S("Hello"));
        return 1;
    };
    editor.RunMenuCommand(11);
    EXPECT_EQ(prompts.errors.size(), 1u);
    // The update check against a server that refuses: the connection message.
    editor.RunMenuCommand(15);
    // The site's settings are global and are put back before the last checks, which do not need
    // the server.
    ZpSetMakerSite(saved);
    ASSERT_EQ(prompts.errors.size(), 2u);
    EXPECT_EQ(prompts.errors[1], S("Couldn't connect to Zephane server. Please check your internet connection."));
    // Closing the menu without a choice does nothing.
    editor.RunMenuCommand(-1);
    EXPECT_EQ(prompts.errors.size(), 2u);
}

// The editor's meters are one metering group over the plug-in's window of shown channels. The
// framework processes at most 8 channels, all of them shown: the group offers no entries and a
// right click on a meter opens no menu (in surround as in stereo).
TEST_F(EditorFixture, TheMetersAreAGroupWhoseChannelMenuIsEmptyWhileEveryChannelShows)
{
    // With active presets the editor has the two meters that this test uses, as the test of the
    // compact panel shows.
    WriteActivePresets();
    ZpZephaneAudioEffectPlugin& plugin = MakePlugin();
    ZpPluginEditor& editor = OpenEditor(plugin);
    editor.ShowWindowTree();
    Pump(100);
    auto* ws = static_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem());
    for (const int32_t mode : {0, 7})
    {
        plugin.SetChannelMode(mode);
        // Eight channels are offered in both modes. Mode 0 still shows two of them, and mode 7
        // shows all eight.
        plugin.SetChannelCounts(8, 8);
        const int32_t shown = mode == 7 ? 8 : 2;
        ASSERT_EQ(plugin.GetMeterChannelCount(), shown);
        for (int32_t m = 0; m < 2; ++m)
        {
            ZpPeakMeterItem* meter = editor.GetMeter(m);
            ASSERT_NE(meter, nullptr);
            ASSERT_NE(meter->GetGroup(), nullptr) << m;
            EXPECT_EQ(meter->GetGroup()->GetAvailableChannels(), shown);
            // With every channel in view there is nothing to choose between, so the list of
            // entries is empty.
            EXPECT_TRUE(meter->GetGroup()->GetChannelEntries().empty());
        }
        bool menuOpened = false;
        ws->SetIdleLimit(50);
        // If a menu did open, its modal loop would wait for input. The handler notes the menu and
        // sends it Escape, so the test fails by its check and does not hang.
        ws->SetIdleHandler([&] {
            if (auto* menu = dynamic_cast<ZpMenu*>(ws->GetActiveWindow()))
            {
                menuOpened = true;
                ws->InjectKey(menu, ZpSystemEvent::kKeyDown, 27);
                return true;
            }
            return false;
        });
        ZpControl* bar = editor.GetMeter(0)->GetBar(0);
        // The middle of the meter's bar is taken from its origin and size, so the click lands on
        // the bar whatever the layout.
        const int32_t x = bar->GetOriginX() + bar->GetWidth() / 2, y = bar->GetOriginY() + bar->GetHeight() / 2;
        // The pointer is moved to the spot before the button goes down, in the order in which real
        // input arrives.
        ws->InjectMouse(&editor, ZpSystemEvent::kMouseMove, x, y);
        ws->InjectMouse(&editor, ZpSystemEvent::kRightDown, x, y, kZpModifierRightButton);
        ws->InjectMouse(&editor, ZpSystemEvent::kRightUp, x, y);
        Pump(30);
        // The handler refers to locals of this round and is removed before they go out of scope.
        ws->SetIdleHandler(nullptr);
        EXPECT_FALSE(menuOpened) << mode;
        // A first channel past the window is kept at 0.
        editor.GetMeter(0)->GetGroup()->SetFirstShownChannel(3);
        // A first channel of 3 would leave part of the view empty, so the value is brought back to
        // 0 in both modes.
        EXPECT_EQ(plugin.GetMeterFirstChannel(), 0);
    }
}
