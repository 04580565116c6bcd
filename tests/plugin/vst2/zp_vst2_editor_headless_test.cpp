/*
 * Opens, measures, closes and types into plug-in editors through the VST 2 editor opcodes, on the
 * headless window system. A test first builds an adapter around the small EditorPlugin or the test
 * product, then talks to it through the dispatcher and checks the control tree and the window
 * system's record of it. The adapter has to exist before the first call, and effClose ends it; the
 * fixture closes whatever a test left alive. Whether editors are offered at all is a global
 * switch, which the fixture turns on and later puts back.
 */
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "plugin/vst2/zp_vst2_adapter.h"
#include "tests/plugin/test_product/zp_test_product.h"
#include "tests/plugin/zp_editor_test_plugin.h"

#include "gui/controls/zp_controls_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vst2;
using namespace ZpEditorTesting;

namespace {

// Shared by the tests of this file, so a test that reads it clears it first.
std::vector<std::pair<VstInt32, float>> sAutomated;

VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterAutomate)
        sAutomated.emplace_back(index, opt);
    // Only the version gets a real answer; requests for the time and the like are answered 0.
    return opcode == audioMasterVersion ? 2400 : 0;
}

class ZpVst2EditorTest : public ZpControlsTest
{
protected:
    // The editor through the interface on the headless window system, which the native build
    // does not offer a host.
    void SetUp() override
    {
        ZpControlsTest::SetUp();
        ZpPluginEditorsOffered() = true;
    }
    AEffect* Make(EditorPlugin* plugin)
    {
        // A plain pointer for looking inside. The adapter ends the plug-in on effClose, after
        // which it must not be used.
        mPlugin = plugin;
        mAdapter = new ZpAudioPluginVSTAdapter(&SilentHost, plugin, 0x5A546564);
        return mEffect = mAdapter->getAeffect();
    }
    AEffect* MakeProduct()
    {
        ZpAudioPlugin* plugin = CreateProductPlugin();
        EXPECT_NE(plugin, nullptr);
        // The adapter's own editor, the parameters panel alone: the full editor is the editor
        // tests' (this fixture's window manager has no style to lay it out).
        if (auto* maker = dynamic_cast<ZpZephaneAudioEffectPlugin*>(plugin))
            maker->SetEditorBuilder(nullptr);
        // mPlugin stays null on this path; tests reach the product through the adapter.
        mAdapter = new ZpAudioPluginVSTAdapter(&SilentHost, plugin, 0x5A546564);
        return mEffect = mAdapter->getAeffect();
    }
    void TearDown() override
    {
        // Skipped when the test has closed the effect itself. It runs before the base class tears
        // down, because the editor's window goes away with the effect.
        if (mEffect != nullptr)
            Call(effClose);
        ZpPluginEditorsOffered() = kOffered;
        ZpControlsTest::TearDown();
    }
    VstIntPtr Call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        VstIntPtr result = mEffect->dispatcher(mEffect, opcode, index, value, ptr, 0.0f);
        // The effect is gone after effClose, and clearing the pointer keeps TearDown from closing
        // it a second time.
        if (opcode == effClose)
            mEffect = nullptr;
        return result;
    }
    bool GetRect(ERect& rect)
    {
        ERect* r = nullptr;
        if (Call(effEditGetRect, 0, 0, &r) == 0 || r == nullptr)
            return false;
        // The rectangle belongs to the adapter, so it is copied for comparison with later answers.
        rect = *r;
        return true;
    }
    // A host key with a character and a VST virtual key.
    VstIntPtr Key(bool down, int32_t character, int32_t virt)
    {
        // The character travels as the index and the virtual key as the value; 0 stands for none.
        return Call(down ? effEditKeyDown : effEditKeyUp, character, virt);
    }

    // Initialized when the fixture is constructed, before SetUp changes the switch, so it holds
    // the value to restore.
    const bool kOffered = ZpPluginEditorsOffered();
    EditorPlugin* mPlugin = nullptr;
    ZpAudioPluginVSTAdapter* mAdapter = nullptr;
    AEffect* mEffect = nullptr;
    int mParent = 0; // its address stands for the host's window
};

using Keys = std::vector<KeyControl::Key>;

} // namespace

TEST_F(ZpVst2EditorTest, OnlyAPluginWithAnEditorPublishesOne)
{
    AEffect* e = Make(new EditorPlugin(false));
    EXPECT_EQ(e->flags & effFlagsHasEditor, 0);
    ERect rect{};
    EXPECT_FALSE(GetRect(rect));
    EXPECT_EQ(Call(effEditOpen, 0, 0, &mParent), 0);
    // Hosts may send these two without an editor; they have to return without doing harm.
    Call(effEditClose);
    Call(effEditIdle);
}

TEST_F(ZpVst2EditorTest, GetRectBeforeOpenMakesTheEditorOnceAndReportsItsSize)
{
    AEffect* e = Make(new EditorPlugin(true));
    EXPECT_NE(e->flags & effFlagsHasEditor, 0);
    // Starts with ones, so the zeros for top and left must have come from the adapter.
    ERect rect{1, 1, 1, 1};
    ASSERT_TRUE(GetRect(rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 200);
    ERect again{};
    ASSERT_TRUE(GetRect(again));
    EXPECT_EQ(again.right, 320);
    EXPECT_EQ(again.bottom, 200);
    // The second query reused the editor the first one made.
    EXPECT_EQ(mPlugin->creates, 1);
    EXPECT_FALSE(mPlugin->IsEditorOpen()) << "sizing alone does not open the editor";

    // Collapsed: the collapsed size, when it has one.
    mPlugin->GetEditorControl()->SetCollapsedSize(120, 30);
    mPlugin->GetEditorControl()->SetFlag(ZpControl::kCollapsed, true);
    ASSERT_TRUE(GetRect(rect));
    EXPECT_EQ(rect.right, 120);
    EXPECT_EQ(rect.bottom, 30);
}

TEST_F(ZpVst2EditorTest, SidesOfFourOrLessAreReportedAsZero)
{
    Make(new EditorPlugin(true, 300, 4));
    ERect rect{};
    ASSERT_TRUE(GetRect(rect));
    EXPECT_EQ(rect.right, 300);
    // A height of 4 becomes 0 while the width of 300 is kept: each side is judged by itself.
    EXPECT_EQ(rect.bottom, 0);
}

TEST_F(ZpVst2EditorTest, OpenEmbedsAndCloseDetachesTheSameTree)
{
    Make(new EditorPlugin(true));
    Call(effEditClose); // before any editor: nothing happens
    EXPECT_EQ(mPlugin->GetEditorControl(), nullptr);
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    ZpControl* editor = mPlugin->GetEditorControl();
    ASSERT_NE(editor, nullptr);
    const uintptr_t parent = reinterpret_cast<uintptr_t>(&mParent);
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, parent);
    EXPECT_TRUE(ws->GetWindowState(editor).visible);
    EXPECT_TRUE(mPlugin->IsEditorOpen());
    Call(effEditClose);
    // Closing detaches and hides the window but keeps the control tree, which the second opening
    // shows by returning the same pointer.
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, 0u);
    EXPECT_FALSE(ws->GetWindowState(editor).visible);
    EXPECT_FALSE(mPlugin->IsEditorOpen());
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    EXPECT_EQ(mPlugin->GetEditorControl(), editor);
    EXPECT_EQ(mPlugin->creates, 1);
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, parent);
    Call(effEditClose);
}

TEST_F(ZpVst2EditorTest, OpeningAndClosingManyTimesKeepsOneWindowAndOneTimer)
{
    Make(new EditorPlugin(true));
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    Pump();
    Call(effEditClose);
    // Counted after one full round, so what is made once on the first opening is part of the
    // baseline and only a leak per round would raise the numbers.
    const int32_t windowCount = windows->GetWindowCount();
    const int32_t timers = ws->GetTimerCount();
    for (int i = 0; i < 200; i++)
    {
        ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
        Call(effEditIdle);
        Pump();
        Call(effEditClose);
    }
    EXPECT_EQ(windows->GetWindowCount(), windowCount);
    EXPECT_EQ(ws->GetTimerCount(), timers);
    EXPECT_EQ(mPlugin->creates, 1);
    // The plug-in takes its editor window with it.
    Call(effClose);
    EXPECT_EQ(windows->GetWindowCount(), windowCount - 1);
}

TEST_F(ZpVst2EditorTest, KeysReachTheEditorOnlyWhileItIsOpenAndFocused)
{
    Make(new EditorPlugin(true));
    ERect rect{};
    ASSERT_TRUE(GetRect(rect));
    EXPECT_EQ(Key(true, 'a', 0), 0) << "made but not open";
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    Pump();
    ZpControl* editor = mPlugin->GetEditorControl();
    // Opening may or may not have activated the editor. Either way the test needs it open without
    // the focus, which the assertion below confirms.
    if (editor->HasFlag(ZpControl::kWindowActive))
    {
        // Take the focus away to another window of ours.
        ZpControl* other = MakeWindow(50, 50);
        other->ActivateWindow();
        Pump();
    }
    ASSERT_FALSE(editor->HasFlag(ZpControl::kWindowActive));
    EXPECT_EQ(Key(true, 'a', 0), 0) << "open but without the focus";
    editor->ActivateWindow();
    Pump();
    ASSERT_TRUE(editor->HasFlag(ZpControl::kWindowActive));
    ASSERT_TRUE(mPlugin->keys->HasFocus());
    EXPECT_EQ(Key(true, 'a', 0), 1);
    Call(effEditClose);
    EXPECT_EQ(Key(true, 'b', 0), 0) << "closed";
    // Four presses were sent and one arrived, as a character followed by a key-down with the
    // upper-case key code.
    EXPECT_EQ(mPlugin->keys->seen, (Keys{{ZpSystemEvent::kCharacter, 'a', 0}, {ZpSystemEvent::kKeyDown, 'A', 0}}));
}

TEST_F(ZpVst2EditorTest, HostKeysBecomeCharacterAndKeyEvents)
{
    Make(new EditorPlugin(true));
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    ZpControl* editor = mPlugin->GetEditorControl();
    editor->ActivateWindow();
    Pump();
    ASSERT_TRUE(mPlugin->keys->HasFocus());
    constexpr auto C = ZpSystemEvent::kCharacter;
    constexpr auto D = ZpSystemEvent::kKeyDown;
    constexpr auto U = ZpSystemEvent::kKeyUp;
    constexpr uint8_t S = kZpModifierShift;
    struct Case
    {
        bool down;
        int32_t character;
        int32_t virt;
        uint8_t modifiers;
        // Events the focused control must see, in order. An empty list also means that the host is
        // told the key was not used, as for F1, so it can handle the key itself. With Shift held,
        // 'a' has to arrive as the character 'A' and then the key 'A'.
        Keys expected;
    } cases[] = {
        {true, 0, VKEY_LEFT, 0, {{D, 0x25, 0}}},
        {true, 0, VKEY_PAGEDOWN, 0, {{D, 0x22, 0}}},
        {true, 0, VKEY_ENTER, 0, {{D, 0x0D, 0}}},
        {true, 0, VKEY_F1, 0, {}},
        {true, 'a', 0, S, {{C, 'A', S}, {D, 'A', S}}},
        {true, '1', 0, S, {{C, 0x21, S}}},
        {true, '7', 0, 0, {{C, '7', 0}, {D, '7', 0}}},
        {true, 0, VKEY_SPACE, 0, {{C, ' ', 0}}},
        {true, ',', 0, 0, {{C, ',', 0}}},
        {false, 'a', 0, 0, {{U, 'A', 0}}},
        {false, ',', 0, 0, {}},
        {false, 0, VKEY_ESCAPE, 0, {{U, 0x1B, 0}}},
        {true, 0xE9, 0, 0, {{C, 0xFFE9, 0}}},
    };
    for (const Case& c : cases)
    {
        mPlugin->keys->seen.clear();
        // Shift comes from the window system and not from the host's call, so it is set there
        // before the key is sent.
        ws->SetModifiers(c.modifiers);
        const VstIntPtr used = Key(c.down, c.character, c.virt);
        EXPECT_EQ(mPlugin->keys->seen, c.expected) << c.character << " " << c.virt;
        EXPECT_EQ(used, c.expected.empty() ? 0 : 1) << c.character << " " << c.virt;
    }
    // Reset, so that the last case's modifiers do not reach the closing calls.
    ws->SetModifiers(0);
    Call(effEditClose);
}

namespace {

// Searches depth first, a control before its children, and returns the first match or null.
ZpControl* FindNamed(ZpControl* control, const ZpString& name)
{
    if (control->GetName() == name)
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

} // namespace

TEST_F(ZpVst2EditorTest, TheTestProductShowsItsParametersPanelAndAKeyOnASliderReachesTheHost)
{
    AEffect* e = MakeProduct();
    ASSERT_NE(e->flags & effFlagsHasEditor, 0);
    ERect rect{};
    ASSERT_TRUE(GetRect(rect));
    // Sides of four or less would have been reported as 0, so this shows a real size.
    EXPECT_GT(rect.right, 4);
    EXPECT_GT(rect.bottom, 4);
    ASSERT_EQ(Call(effEditOpen, 0, 0, &mParent), 1);
    ZpAudioPlugin* plugin = mAdapter->GetPlugin();
    ZpControl* editor = plugin->GetEditorControl();
    ASSERT_NE(editor, nullptr);
    // The full editor holds the panel among its header parts.
    auto* panel = dynamic_cast<ZpPluginParameters*>(FindNamed(editor, ZpString("MainPluginParameters")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), ZpString("MainPluginParameters"));
    ZpControl* gain = panel->GetParameterControl(ZpTestProduct::kGain);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(panel->GetParameterControl(ZpTestProduct::kLabel) != nullptr, true);
    editor->ActivateWindow();
    Pump();
    // Keys go to the focused control, so the slider needs the focus within an active window.
    gain->SetFocus();
    ASSERT_TRUE(gain->HasFocus());
    // Looked up by name, because this is the index the host uses in getParameter and in
    // automation.
    const int32_t index = plugin->FindParameterIndex(ZpString("Gain"));
    ASSERT_GE(index, 0);
    const float before = e->getParameter(e, index);
    sAutomated.clear();
    EXPECT_EQ(Key(true, 0, VKEY_RIGHT), 1);
    Key(false, 0, VKEY_RIGHT);
    Call(effEditIdle); // delivers the change to the panel
    Pump();
    const float after = e->getParameter(e, index);
    EXPECT_GT(after, before);
    ASSERT_FALSE(sAutomated.empty());
    EXPECT_EQ(sAutomated.back().first, index);
    // The last value reported has to be the one the host reads back; otherwise recorded automation
    // would differ from the sound.
    EXPECT_FLOAT_EQ(sAutomated.back().second, after);
    Call(effEditClose);
}
