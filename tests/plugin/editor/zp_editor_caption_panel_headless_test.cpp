// The caption strips of the editor and of the settings dialog on the style's caption panel, at the
// user's scalings 0.75 and 2: the caption buttons are panel buttons in their order from the right,
// a click on each reaches its handler, and none stands over the caption text.

#include "gui/lists/dialogs/zp_documentation_export.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_windows.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/editor/zp_settings_window.h"
#include "plugin/framework/zp_plugin_module.h"
#include "support/zp_app_data_folder.h"
#include "support/zp_caption_checks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

struct CountingPrompts : ZpEditorPrompts
{
    // Returns at once with the window's name recorded, so a click that opens a modal window cannot
    // block the test.
    int32_t RunModal(ZpControl& window, ZpControl*) override
    {
        modal.push_back(window.GetName().ToUTF8String());
        return 2;
    }
    int32_t ChooseFromMenu(ZpMenu&, ZpControl*) override
    {
        ++menus;
        return -1;
    }
    std::vector<std::string> modal;
    int32_t menus = 0;
};

// At file level because the help handler is a plain function without a context. The tests only
// compare it, and null it before a Help click so an earlier result cannot pass for a new one.
ZpControl* sHelpAskedFor = nullptr;

void NoteHelp(ZpControl* root)
{
    sHelpAskedFor = root;
}

// The names of the buttons from the right edge to the left.
std::string FromTheRight(std::vector<ZpButton*> buttons)
{
    // The vector is a copy, so the caller's order stays. Left edges 10, 90, 50 come out as 90, 50,
    // 10.
    std::sort(buttons.begin(), buttons.end(), [](ZpButton* a, ZpButton* b) { return a->GetOriginX() > b->GetOriginX(); });
    std::string names;
    for (ZpButton* b : buttons)
        names += (names.empty() ? "" : " ") + b->GetName().ToUTF8String();
    return names;
}

class CaptionPanelFixture : public ZpAppDataFolderFixture
{
protected:
    CaptionPanelFixture()
        : ZpAppDataFolderFixture("zp_editor_caption_panel_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        ZpSetEditorPrompts(&prompts);
    }
    void TearDown() override
    {
        // Plugin and windows go first, while the prompts they may call are still installed.
        Close();
        // The handler is static and would otherwise stay replaced for later tests.
        ZpControl::SetHelpButtonHandler(&ZpOnCaptionHelp);
        ZpSetEditorPrompts(nullptr);
        ZpAppDataFolderFixture::TearDown();
    }
    void OpenAt(double resize)
    {
        // Lets a test call this once per scaling; on the first call there is nothing to close.
        Close();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewScaledDefaultPackStyle(resize), nullptr);
        ZpSetWindows(windows);
        // A product of another type gives null here, which the next line reports.
        plugin.reset(dynamic_cast<ZpZephaneAudioEffectPlugin*>(CreateProductPlugin()));
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        ASSERT_TRUE(plugin->EnsureEditor());
        editor = ZpPluginEditor::Of(*plugin);
        ASSERT_NE(editor, nullptr);
        // After the editor's registrations, which give Help its help window.
        ZpControl::SetHelpButtonHandler(&NoteHelp);
    }
    void Close()
    {
        // The plugin goes before the window system its editor lives in, and the global pointer is
        // cleared before the object is deleted. With nothing open every step does nothing, so
        // repeated calls are fine.
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        windows = nullptr;
    }
    ZpWindowSystemHeadless& Ws() { return *static_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem()); }
    void Show(ZpControl& window)
    {
        if (!window.HasSystemWindow())
            window.CreateWindow(nullptr, false);
        window.ShowWindowTree();
        Pump(300);
    }
    // Waits in real time, handling messages about every 10 ms, so work that depends on timers gets
    // its turn as well as queued messages.
    void Pump(int32_t ms)
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
        {
            Ws().PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Click(ZpControl& window, ZpControl& button)
    {
        ZpClickInWindow(Ws(), window, button);
        Pump(50);
    }

    // The pixels of the look's "good" green (within two units a channel) in the button's rectangle of the editor's back buffer
    // (the mouse moved off it first, so no hover lift).
    int32_t GoodGreenPixels(const ZpControl& button)
    {
        Ws().InjectMouse(editor, ZpSystemEvent::kMouseMove, 1, editor->GetHeight() - 2, 0);
        Pump(100);
        ZpBitmap shot;
        // An EXPECT, since an ASSERT cannot return from a function with a result.
        EXPECT_TRUE(Ws().CopyWindowBitmap(editor, shot));
        const ZpRect r = ZpWindowRectOf(button);
        int32_t count = 0;
        // Right and bottom belong to the rectangle: left 10 and right 12 scan three columns. The
        // part outside the bitmap is skipped.
        for (int32_t y = std::max(r.top, 0); y <= r.bottom && y < shot.GetHeight(); ++y)
            for (int32_t x = std::max(r.left, 0); x <= r.right && x < shot.GetWidth(); ++x)
            {
                // For red, 0x5A to 0x5E count and 0x5F does not; all three channels must match.
                const ZpColor c = shot.GetPixel(x, y);
                // The drawing's alpha blend may round a unit down.
                count += std::abs(c.r - 0x5C) <= 2 && std::abs(c.g - 0xC2) <= 2 && std::abs(c.b - 0x5C) <= 2 ? 1 : 0;
            }
        return count;
    }

    CountingPrompts prompts;
    // Owned by the fixture and deleted in Close.
    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin;
    // Not owned; OpenAt fetches it again from each new plugin.
    ZpPluginEditor* editor = nullptr;
};

} // namespace

TEST_F(CaptionPanelFixture, TheEditorsCaptionButtonsArePanelButtonsThatReachTheirHandlers)
{
    for (double resize : {0.75, 2.0})
    {
        SCOPED_TRACE(resize);
        OpenAt(resize);
        Show(*editor);
        ZpEditorCaptionBar* bar = editor->GetCaptionBar();
        ZpStatic* text = bar->GetCaptionStatic();
        const std::vector<ZpButton*> shown =
            ZpExpectCaptionButtonsOnThePanel(*editor, ZpWindowRectOf(*text), "editor");
        // The host owns the window: of the standard buttons only Help, rightmost.
        EXPECT_EQ(FromTheRight(shown), "Help settings Bypass presetnext presetprevious presetbutton");
        int32_t w = 0, h = 0;
        text->GetMinimalSizeStored(w, h);
        EXPECT_GT(w, 0);
        // The stored minimal size is the measure: a narrower control would cut the text.
        EXPECT_GE(text->GetWidth(), w) << "the caption text is cut";

        ZpCaptionClicks clicks;
        // All items are connected before the first click, so a click that reached a wrong item
        // would show up in the list too.
        for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
            bar->GetDescription(i)->GetClickEvent().Connect(&clicks, &ZpCaptionClicks::OnItem);
        // Index order runs from left to right, the reverse of the order checked above. Help is not
        // among the bar's buttons and is clicked separately below.
        for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
            Click(*editor, *bar->GetButton(i));
        EXPECT_EQ(clicks.names,
                  (std::vector<std::string>{"presetbutton", "presetprevious", "presetnext", "Bypass", "settings"}));
        EXPECT_EQ(prompts.modal.size(), 1u) << "Presets opens the preset window";
        EXPECT_EQ(prompts.menus, 1) << "Settings shows its menu";
        EXPECT_TRUE(plugin->mBypass.load());
        ZpButton* bypass = bar->FindButton(ZpString("Bypass"));
        EXPECT_TRUE(bypass->IsSwitched());
        // On, Bypass draws in the look's "good" green #5CC25C; off, no pixel of it.
        EXPECT_GT(GoodGreenPixels(*bypass), 0);
        EXPECT_EQ(bypass->GetContent()->mText, ZpString("Bypass")) << "its text stays while on";
        Click(*editor, *bypass);
        EXPECT_FALSE(plugin->mBypass.load()) << "a second click switches it off";
        EXPECT_EQ(GoodGreenPixels(*bypass), 0);

        sHelpAskedFor = nullptr;
        auto* instance = static_cast<ZpTexturedStyle::ControlCaptionInstance*>(ZpTexturedStyle::FindCaptionInstance(*editor));
        Click(*editor, *instance->GetStandardButton(ZpTexturedStyle::CaptionButton::kHelp));
        EXPECT_EQ(sHelpAskedFor, editor);
        // The prompts belong to the fixture, not to the pass: without this the second scaling
        // would count two menus where one is expected.
        prompts.modal.clear();
        prompts.menus = 0;
    }
}

TEST_F(CaptionPanelFixture, TheSettingsDialogsStandardButtonsKeepClearOfItsTitleAndWork)
{
    for (double resize : {0.75, 2.0})
    {
        SCOPED_TRACE(resize);
        OpenAt(resize);
        // Local to the pass, so it is destroyed before the next OpenAt closes the plugin it refers
        // to.
        ZpSettingsWindow window(*plugin);
        Show(window);
        auto& style = static_cast<ZpTexturedStyle&>(window.GetStyle());
        const ZpRect band = style.GetCaptionTextRect(window);
        const std::vector<ZpButton*> shown = ZpExpectCaptionButtonsOnThePanel(window, band, "settings");
        // An empty title would pass the width check below without proving anything.
        ASSERT_FALSE(window.GetCaption().IsEmpty());
        const auto* images = style.GetCaptionImages(window.GetControlType(), window.GetCaptionType());
        ASSERT_NE(images, nullptr);
        // Both edges are inclusive, hence the 1: a band from 10 to 109 holds 100 pixels.
        EXPECT_LE(style.GetStdFont(images->font).GetTextWidth(window.GetCaption()), band.right - band.left + 1)
            << "the title does not fit left of the buttons";
        const std::string names = FromTheRight(shown);
        // Searching back from position 0 finds only a prefix, so Close must be the rightmost
        // button; Help may stand anywhere after it.
        ASSERT_EQ(names.rfind("Close", 0), 0u) << names;
        EXPECT_NE(names.find("Help"), std::string::npos) << names;

        auto* instance = static_cast<ZpTexturedStyle::ControlCaptionInstance*>(ZpTexturedStyle::FindCaptionInstance(window));
        sHelpAskedFor = nullptr;
        Click(window, *instance->GetStandardButton(ZpTexturedStyle::CaptionButton::kHelp));
        EXPECT_EQ(sHelpAskedFor, &window);
        // Last, because it hides the window that the Help click needs.
        Click(window, *instance->GetStandardButton(ZpTexturedStyle::CaptionButton::kClose));
        EXPECT_FALSE(window.HasFlag(ZpControl::kShown)) << "Close closes the window";
    }
}
