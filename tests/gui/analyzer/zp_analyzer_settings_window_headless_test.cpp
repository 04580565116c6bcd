// The analyzer's settings window driven by scripted mouse and key input while it runs modally:
// which controls it has, every kind of control editing its setting with the graph following at
// once, OK keeping and Cancel or Escape putting back the settings, the sections following their
// Enable buttons and a pasted comparison, and the prefilter curve.
#include "gui/lists/dialogs/zp_dialogs_fixture.h"

#include "gui/analyzer/zp_analyzer_settings_window.h"
#include "gui/analyzer/zp_analyzer_xml_element.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/window/zp_xml_clipboard.h"
#include "core/zp_shell.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <cmath>

#include <string>

namespace {

using Window = ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings;

// The first control named name below control (depth first).
ZpControl* Find(ZpControl* control, const char* name)
{
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
    {
        ZpControl* child = control->GetChild(i);
        if (child->GetName().ToUTF8String() == name)
            return child;
        if (ZpControl* found = Find(child, name))
            return found;
    }
    return nullptr;
}

int32_t Count(ZpControl* control, const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
    {
        ZpControl* child = control->GetChild(i);
        n += (child->GetName().ToUTF8String() == name ? 1 : 0) + Count(child, name);
    }
    return n;
}

std::string Document(ZpSpectralAnalyzerAdvanced& analyzer)
{
    ZpXmlItem item{ZpString("Analyzer")};
    ZpAnalyzerXmlElement element(item);
    analyzer.settings.Store(element);
    ZpMemoryStream text;
    item.SaveToStream(text, false, ZpString("utf-8"));
    return std::string(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()));
}

class ZpAnalyzerSettingsWindowTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        ZpRegisterColorEditor();
        graph = analyzer.CreateGraphEditor(main.get());
        graph->SetSize(280, 150);
        analyzer.InitProcessing(48000.0, true);
    }
    void TearDown() override
    {
        analyzer.AttachGraphEditor(nullptr);
        ZpDialogsTest::TearDown();
    }
    Window* Open()
    {
        auto* window = dynamic_cast<Window*>(ws->GetActiveWindow());
        EXPECT_NE(window, nullptr) << "the settings window is not the active window";
        return window;
    }
    ZpControl* In(const char* name)
    {
        Window* window = Open();
        ZpControl* control = window != nullptr ? Find(window, name) : nullptr;
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The steps' controls are looked up when the step runs, inside the modal loop.
    std::function<void()> Click(const char* name)
    {
        return [this, name] {
            if (ZpControl* control = In(name))
                ClickOn(control);
        };
    }
    std::function<void()> ClickIn(const char* section, const char* name)
    {
        return [this, section, name] {
            if (ZpControl* s = In(section))
                if (ZpControl* control = Find(s, name))
                    ClickOn(control);
        };
    }
    std::function<void()> Press(int32_t key)
    {
        return [this, key] { Key(key); };
    }
    // The key on the tracker, which has the focus.
    std::function<void()> TrackerKey(const char* name, int32_t key)
    {
        return [this, name, key] {
            if (ZpControl* control = In(name))
            {
                control->SetFocus();
                Key(key);
            }
        };
    }
    std::function<void()> Ok()
    {
        return [this] {
            if (Window* window = Open())
                ClickOn(Find(window, "okbutton"));
        };
    }

    ZpSpectralAnalyzerAdvanced analyzer;
    ZpAnalyzerGraphEditor* graph = nullptr;
};

} // namespace

TEST_F(ZpAnalyzerSettingsWindowTest, TheFormsDifferByTheEnableButtonAndTheClipboardControls)
{
    const struct
    {
        bool full;
        bool clipboard;
        int32_t enabled, copies, pastes, comparisons;
    } cases[] = {
        {true, true, 1, 4, 1, 1},
        {false, true, 0, 4, 1, 1},
        {true, false, 1, 0, 0, 0},
        {false, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        analyzer.clipboardButtons = c.clipboard;
        Window window(main.get(), analyzer, c.full);
        const std::string what = std::string(c.full ? "full" : "plain") + (c.clipboard ? " with clipboard" : "");
        EXPECT_EQ(Count(&window, "enabled"), c.enabled) << what;
        EXPECT_EQ(Count(&window, "comparecopy"), c.copies) << what;
        EXPECT_EQ(Count(&window, "comparepaste"), c.pastes) << what;
        EXPECT_EQ(Count(&window, "Comparison"), c.comparisons) << what;
        // Every section's four boxes; the two tabs; the basic grid's controls.
        EXPECT_EQ(Count(&window, "ShowPeaks"), 4 + c.comparisons) << what;
        EXPECT_EQ(window.GetTabs()->GetTabCount(), 2);
        for (const char* name : {"freeze", "normalize", "Opacity", "Averaging", "Smoothness", "SuperResolution",
                                 "MaximizedSmoothing", "Slope", "Deharmonize", "Gain", "Resolution", "ChannelMode",
                                 "Overlap", "FFTSize", "WindowType", "Colors", "Depth", "Prefiltering"})
            EXPECT_NE(Find(&window, name), nullptr) << what << ": " << name;
        EXPECT_EQ(Count(&window, "cancelbutton"), 1);
    }
}

TEST_F(ZpAnalyzerSettingsWindowTest, ScriptedEditsReachTheAnalyzerAndItsGraphAndOkKeepsThem)
{
    ASSERT_TRUE(analyzer.settings.normalize);
    ASSERT_EQ(analyzer.GetSize(), 4096);
    ASSERT_DOUBLE_EQ(graph->mYMinimum, -60.0);
    int32_t edits = 0;
    analyzer.settingsEdited = [&] { ++edits; };
    std::string during;
    Script({
        Click("normalize"),
        Click("SuperResolution"),
        // The switchers' arrows: FFT size up one (4096 -> 8192), channel mode up one (Mix -> Left and right).
        [this] { ClickOn(dynamic_cast<ZpSwitcher*>(In("FFTSize"))->GetIncreaseButton()); },
        [this] { ClickOn(dynamic_cast<ZpSwitcher*>(In("ChannelMode"))->GetIncreaseButton()); },
        // Resolution to its lower end (Home).
        TrackerKey("Resolution", 36),
        ClickIn("Maximum", "Enable"),
        ClickIn("Maximum", "FillInterior"),
        [&] {
            // While the window is still open, the analysis and the graph follow already.
            during = std::to_string(analyzer.GetSize()) + " " + std::to_string(int(graph->mYMinimum)) + " " +
                     std::to_string(analyzer.GetGraph(2, false)->HasFlag(ZpGraph::kVisible)) +
                     std::to_string(analyzer.GetGraph(2, true)->HasFlag(ZpGraph::kVisible)) +
                     std::to_string(analyzer.GetGraph(2, false)->fill);
        },
        Ok(),
    });
    EXPECT_EQ(analyzer.ShowSettings(main.get(), true), 1);
    // Super-resolution fixes the FFT at 2048; -180 dB is the tracker's lower end; type 2 (Maximum)
    // shows on both channels, filled.
    EXPECT_EQ(during, "2048 -180 111");
    EXPECT_FALSE(analyzer.settings.normalize);
    EXPECT_TRUE(analyzer.settings.superResolution);
    EXPECT_EQ(analyzer.settings.fftSizeIndex, 3);
    EXPECT_EQ(analyzer.settings.channelMode, kZpAnalyzerLeftAndRight);
    EXPECT_EQ(analyzer.settings.resolutiondB, -180);
    EXPECT_TRUE(analyzer.settings.processors[2].enabled);
    EXPECT_TRUE(analyzer.settings.processors[2].fill);
    EXPECT_DOUBLE_EQ(graph->mYMinimum, -180.0);
    EXPECT_GE(edits, 7);
    // The document carries the edits.
    const std::string document = Document(analyzer);
    EXPECT_NE(document.find("SuperResolution=\"1\""), std::string::npos) << document;
    EXPECT_NE(document.find("FFTSize=\"8192\""), std::string::npos) << document;
}

TEST_F(ZpAnalyzerSettingsWindowTest, CancelCloseAndEscapePutBackTheSettingsAndTheGraph)
{
    const std::string before = Document(analyzer);
    const struct
    {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"Cancel", Click("cancelbutton")},
        {"Escape", Press(int32_t(kZpKeyEscape))},
        {"Close", [this] { ws->InjectClose(Open()); }},
    };
    for (const auto& e : ends)
    {
        std::string during;
        Script({Click("normalize"), TrackerKey("Resolution", 36), Click("SuperResolution"),
                ClickIn("Average", "Enable"),
                [&] { during = std::to_string(analyzer.GetSize()) + " " + std::to_string(int(graph->mYMinimum)); },
                e.end});
        EXPECT_NE(analyzer.ShowSettings(main.get(), true), 1) << e.how;
        EXPECT_EQ(during, "2048 -180") << e.how;
        EXPECT_EQ(Document(analyzer), before) << e.how;
        // Set up again for the settings put back: the graph and the analysis follow them too.
        EXPECT_EQ(analyzer.GetSize(), 4096) << e.how;
        EXPECT_DOUBLE_EQ(graph->mYMinimum, -60.0) << e.how;
        EXPECT_TRUE(analyzer.GetGraph(0, false)->HasFlag(ZpGraph::kVisible)) << e.how;
    }
}

// A section's colour button opens "Select a color" over the window: the analyzer takes every edit
// at once, Escape in the dialog gives the colour back, OK there keeps it for the window's OK.
TEST_F(ZpAnalyzerSettingsWindowTest, TheColourDialogEditsTheSectionsColourLive)
{
    const uint32_t before = analyzer.settings.processors[0].color;
    const auto redToEnd = [this] {
        ZpControl* red = Find(ws->GetActiveWindow(), "Red");
        ASSERT_NE(red, nullptr) << "no colour dialog";
        red->SetFocus();
        Key(35); // End
    };
    const auto dialogOk = [this] {
        ZpControl* dialog = ws->GetActiveWindow();
        ASSERT_EQ(dynamic_cast<Window*>(dialog), nullptr) << "no colour dialog";
        ClickOn(Find(dialog, "okbutton"));
    };
    for (const bool keep : {false, true})
    {
        std::string title;
        uint32_t live = 0, after = 0;
        Script({ClickIn("Average", "Color"), [&] { title = ws->GetActiveWindow()->GetCaption().ToUTF8String(); },
                redToEnd, [&] { live = analyzer.settings.processors[0].color; },
                keep ? std::function<void()>(dialogOk) : Press(int32_t(kZpKeyEscape)),
                [&] { after = analyzer.settings.processors[0].color; }, Ok()});
        EXPECT_EQ(analyzer.ShowSettings(main.get(), true), 1);
        EXPECT_EQ(title, "Select a color");
        EXPECT_EQ(live, (before & 0xFF00FFFFu) | 0x00FF0000u) << "red at its end while the dialog is open";
        EXPECT_EQ(after, keep ? live : before) << keep;
        EXPECT_EQ(analyzer.settings.processors[0].color, after) << keep;
    }
}

TEST_F(ZpAnalyzerSettingsWindowTest, SectionsFollowTheirEnableButtonsAndAPastedComparison)
{
    Window window(main.get(), analyzer, true);
    window.ShowWindowTree();
    Pump();
    // Average is on by default, the others and the comparison off.
    for (int32_t i = 0; i < Window::kSections; ++i)
        EXPECT_EQ(window.GetSectionFlags(i)->IsEnabled(), i == 0) << i;
    ClickOn(Find(window.GetSection(1), "Enable"));
    Pump();
    EXPECT_TRUE(analyzer.settings.processors[1].enabled);
    EXPECT_TRUE(window.GetSectionFlags(1)->IsEnabled());
    EXPECT_TRUE(analyzer.IsActive(1)) << "the analysis is configured for the type at once";

    // A whole spectrum on the clipboard: pasting shows the comparison and enables its section.
    float spectrum[ZpAnalyzerSettings::kPoints];
    for (int32_t k = 0; k < ZpAnalyzerSettings::kPoints; ++k)
        spectrum[k] = 0.001f * float(k + 1);
    ZpSpectralAnalyzerAdvanced::CopySpectrumToClipboard(spectrum);
    ClickOn(window.GetPasteButton());
    Pump();
    EXPECT_TRUE(analyzer.settings.comparisonEnable);
    EXPECT_TRUE(window.GetSectionFlags(4)->IsEnabled());
    EXPECT_TRUE(analyzer.GetComparisonGraph().HasFlag(ZpGraph::kVisible));
    EXPECT_FLOAT_EQ(analyzer.settings.comparisonSpectrum[1023], 1.024f);

    // A short text fails cleanly: nothing changes.
    ZpXmlItem item{ZpString("ZpAnalyzerSpectrum")};
    item.SetValue(ZpString("00FF"));
    ZpSaveXmlToClipboard(ZpRegisterClipboardFormat(ZpString("ZpAnalyzerResults")), item);
    ClickOn(window.GetPasteButton());
    Pump();
    EXPECT_FLOAT_EQ(analyzer.settings.comparisonSpectrum[1023], 1.024f);
}

TEST_F(ZpAnalyzerSettingsWindowTest, TrackerDefaultsAndTheShowPeaksHelpAgreeWithTheCurves)
{
    analyzer.settings.alpha = 0.8;
    analyzer.settings.sonogramAlpha = 0.3;
    Window window(main.get(), analyzer, false);
    window.ShowWindowTree();
    Pump();
    // A right click on a tracker sets its default: 0.5 for the graphs' opacity, although a new
    // analyzer has 1.0; 1.0 for the sonogram's.
    ZpControl* opacity = Find(&window, "Opacity");
    ASSERT_NE(opacity, nullptr);
    ZpControl* sonogram = Find(Find(&window, "Sonogram"), "Opacity");
    ASSERT_NE(sonogram, nullptr);
    for (ZpControl* tracker : {opacity, sonogram})
    {
        dynamic_cast<ZpTracker*>(tracker)->SetDefault();
    }
    Pump();
    EXPECT_DOUBLE_EQ(analyzer.settings.alpha, 0.5);
    EXPECT_DOUBLE_EQ(analyzer.settings.sonogramAlpha, 1.0);
    EXPECT_DOUBLE_EQ(analyzer.GetSonogram().mOpacity, 0.5f);

    // The help names the number of labels the curves draw.
    const std::string help = Find(&window, "ShowPeaks")->GetHelpText().ToUTF8String();
    const std::string count = "at most " + std::to_string(ZpSpectralAnalyzer::kMaxPeaks) + " of them";
    EXPECT_NE(help.find(count), std::string::npos) << help;
}

TEST_F(ZpAnalyzerSettingsWindowTest, APrefilterCurveIsAppliedAtOnceAndCancelTakesItBack)
{
    ASSERT_FALSE(analyzer.IsPrefilterActive());
    Script({[this] {
                Window* window = Open();
                ASSERT_NE(window, nullptr);
                // A lift of 12 dB everywhere, then the change the graph reports after a drag.
                for (int32_t i = 0; i < analyzer.prefilter.GetCount(); ++i)
                    analyzer.prefilter[i].y = 12.0;
                window->GetPrefilterGraph().mChangeEvent.Post(ZpGetWindows(), &window->GetPrefilterGraph());
                // Delivered by the window manager's queue.
                windows->ProcessEvents();
            },
            [this] {
                EXPECT_TRUE(analyzer.IsPrefilterActive());
                // The curve undoes the drawn envelope: 10^(-12/20) at depth 1.
                EXPECT_NEAR(analyzer.GetPrefilterCurve()[500], std::pow(10.0, -12.0 / 20.0), 1e-5);
            },
            Click("cancelbutton")});
    EXPECT_EQ(analyzer.ShowSettings(main.get(), true), 2);
    EXPECT_FALSE(analyzer.IsPrefilterActive());
    EXPECT_DOUBLE_EQ(analyzer.prefilter.GetValueAt(3.0), 0.0);
}

TEST_F(ZpAnalyzerSettingsWindowTest, Golden)
{
    analyzer.settings.processors[2].enabled = true;
    analyzer.settings.processors[2].peaks = true;
    Window window(main.get(), analyzer, true);
    window.ShowWindowTree();
    Pump();
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, buffer));
    ZpExpectGoldenIn(buffer, "analyzer", "settings_window");
    // The prefilter page.
    window.GetTabs()->SetSelection(ZpStorageRef<int32_t>(1), true);
    window.RelayoutWindow();
    Pump();
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, buffer));
    ZpExpectGoldenIn(buffer, "analyzer", "settings_window_prefilter");
}
