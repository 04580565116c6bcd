// Every window of every product laid out inside itself, on the headless window system with the
// default style pack: the editor, the windows its settings menu opens (settings, style
// configuration), the presets window and those its buttons open (the analyzer's settings, the
// areas). In each, every shown child lies inside its parent's client area, no two children of one
// control overlap, no button sits within the look's spacing of a caption band's button, no text
// control is narrower or lower than its text inside its frame, no two text controls of a window
// overlap, the content keeps the window margin of the look from the window's sides and bottom, and
// the labelled bars of one panel whose labels start at one x start at one x themselves. The spectra
// of the analyzer and the equalizer, fed two close tones, label their peaks without one label
// meeting another.

#include "gui/analyzer/zp_analyzer_graphs.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_content.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/zp_window_system_headless.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "products/behaviour/zp_product_entries.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"
#include "support/zp_product_editor_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The look's window margin at 100 %.
constexpr int32_t kWindowMargin = 12;
// Its spacing between related controls.
constexpr int32_t kSpacing = 4;

bool Meet(const ZpRect& a, const ZpRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Inside(const ZpRect& inner, const ZpRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const ZpRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string PathOf(const ZpControl& control)
{
    std::string path;
    for (const ZpControl* c = &control; c != nullptr; c = c->GetParent())
        path = c->GetName().ToUTF8String() + (path.empty() ? "" : "/") + path;
    return path;
}

ZpRect WindowRect(const ZpControl& control)
{
    return ZpRect(control.GetOriginX(), control.GetOriginY(), control.GetOriginX() + control.GetWidth() - 1,
                  control.GetOriginY() + control.GetHeight() - 1);
}

bool Shows(const ZpControl& control)
{
    return control.IsVisible() && !control.IsCollapsed() && control.GetWidth() > 0 && control.GetHeight() > 0;
}

// The text of a content control, empty for controls without one.
std::string TextOf(ZpControl& control)
{
    auto* holder = dynamic_cast<ZpControlContent*>(&control);
    if (holder == nullptr)
        return {};
    const ZpContent content = holder->GetContent();
    ZpString text = content->mText;
    return text.Trim().ToUTF8String();
}

// The caption band's controls stand in the frame, over the client area's edge.
bool InFrame(const ZpControl& control)
{
    return control.HasFlag(ZpControl::kOverlay) || dynamic_cast<const ZpEditorCaptionBar*>(&control) != nullptr;
}

struct Walk
{
    std::string window;
    std::vector<std::string> faults;
    std::vector<std::pair<ZpControl*, std::string>> texts;
    int32_t width = 0, height = 0;

    void Fault(const std::string& text) { faults.push_back(window + ": " + text); }

    // inBand: inside a caption band, whose height is the style's (its buttons' margins may not fit
    // it; their text does).
    void Visit(ZpControl& control, bool inBand)
    {
        const ZpRect area = control.GetLayoutArea();
        for (ZpControl* child : control.GetChildren())
        {
            if (!Shows(*child))
                continue;
            const ZpRect r = child->GetRectInParent();
            const bool inFrame = InFrame(*child);
            const ZpRect whole(0, 0, control.GetWidth() - 1, control.GetHeight() - 1);
            if (!Inside(r, inFrame ? whole : area))
                Fault(PathOf(*child) + " " + Describe(r) + " leaves its parent's " + (inFrame ? "rectangle " : "client area ") +
                      Describe(inFrame ? whole : area));
            const std::string text = TextOf(*child);
            if (!text.empty())
            {
                // The text's size plus the frame the style keeps around it.
                int32_t w = 0, h = 0;
                child->GetMinimalSize(w, h);
                w = child->GetStyle().AddFrame(*child, 0, w);
                h = child->GetStyle().AddFrame(*child, 1, h);
                if (!child->HasFlag(ZpControl::kPlastic) &&
                    (child->GetWidth() < w || (!inBand && !inFrame && child->GetHeight() < h)))
                    Fault(PathOf(*child) + " \"" + text + "\" is " + std::to_string(child->GetWidth()) + "x" +
                          std::to_string(child->GetHeight()) + ", its text needs " + std::to_string(w) + "x" +
                          std::to_string(h));
                texts.emplace_back(child, text);
            }
            Visit(*child, inBand || inFrame);
            if (!inBand && !inFrame)
                KeepsMargin(*child);
        }
        SiblingsApart(control);
        BarsStartAtOneX(control);
    }

    // No two shown children of one control share a pixel: a control over its neighbour, or over
    // the caption band that stands in its parent's frame, hides one of them. (The caption band and
    // a caption bar share the frame's band, one over the other.)
    void SiblingsApart(ZpControl& control)
    {
        std::vector<ZpControl*> shown;
        for (ZpControl* child : control.GetChildren())
            if (Shows(*child))
                shown.push_back(child);
        for (size_t i = 0; i < shown.size(); i++)
            for (size_t j = i + 1; j < shown.size(); j++)
                if (!(InFrame(*shown[i]) && InFrame(*shown[j])) && Meet(shown[i]->GetRectInParent(), shown[j]->GetRectInParent()))
                    Fault(PathOf(*shown[i]) + " " + Describe(shown[i]->GetRectInParent()) + " overlaps its sibling " +
                          shown[j]->GetName().ToUTF8String() + " " + Describe(shown[j]->GetRectInParent()));
        // A button just under a button of the caption band reads as a part of it (or a stray
        // hint): it stands in the band as a caption button, or the look's spacing away.
        for (ZpControl* band : shown)
            if (band->HasFlag(ZpControl::kOverlay))
                for (ZpControl* captionButton : band->GetChildren())
                    if (Shows(*captionButton))
                        for (ZpControl* child : shown)
                            if (dynamic_cast<ZpButton*>(child) != nullptr && !InFrame(*child))
                            {
                                ZpRect near = captionButton->GetRectInParent();
                                near.left += band->GetPosX() - (kSpacing - 1), near.top += band->GetPosY() - (kSpacing - 1);
                                near.right += band->GetPosX() + kSpacing - 1, near.bottom += band->GetPosY() + kSpacing - 1;
                                if (Meet(child->GetRectInParent(), near))
                                    Fault(PathOf(*child) + " " + Describe(child->GetRectInParent()) + " is nearer than " +
                                          std::to_string(kSpacing) + " pixels to the caption button " +
                                          PathOf(*captionButton) + " " + Describe(captionButton->GetRectInParent()));
                            }
    }

    // Inside the window by the look's margin, but for the caption band along the top.
    void KeepsMargin(ZpControl& child)
    {
        const ZpRect r = WindowRect(child);
        if (r.left < kWindowMargin || r.right > width - 1 - kWindowMargin || r.bottom > height - 1 - kWindowMargin)
            Fault(PathOf(child) + " " + Describe(r) + " is nearer than " + std::to_string(kWindowMargin) +
                  " pixels to the window's side or bottom (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    }

    // The bars whose labels (the sibling named after the bar plus "Label") start at one x.
    void BarsStartAtOneX(ZpControl& control)
    {
        std::map<int32_t, std::set<int32_t>> barsByLabel;
        std::map<int32_t, std::string> names;
        for (ZpControl* child : control.GetChildren())
        {
            if (!Shows(*child) || dynamic_cast<ZpTracker*>(child) == nullptr)
                continue;
            const ZpString labelName = child->GetName() + ZpString("Label");
            for (ZpControl* label : control.GetChildren())
                if (label->GetName() == labelName && Shows(*label))
                {
                    barsByLabel[label->GetPosX()].insert(child->GetPosX());
                    names[label->GetPosX()] += " " + child->GetName().ToUTF8String() + "@" + std::to_string(child->GetPosX());
                }
        }
        for (const auto& [labelX, bars] : barsByLabel)
            if (bars.size() > 1)
                Fault(PathOf(control) + ": bars labelled from x " + std::to_string(labelX) + " start at" + names[labelX]);
    }

    void Run(ZpControl& root, const std::string& name)
    {
        window = name;
        width = root.GetWidth();
        height = root.GetHeight();
        texts.clear();
        Visit(root, false);
        for (size_t i = 0; i < texts.size(); i++)
            for (size_t j = i + 1; j < texts.size(); j++)
            {
                ZpControl* a = texts[i].first;
                ZpControl* b = texts[j].first;
                bool nested = false;
                for (ZpControl* c = b->GetParent(); c != nullptr; c = c->GetParent())
                    nested = nested || c == a;
                for (ZpControl* c = a->GetParent(); c != nullptr; c = c->GetParent())
                    nested = nested || c == b;
                if (!nested && Meet(WindowRect(*a), WindowRect(*b)))
                    Fault("\"" + texts[i].second + "\" " + Describe(WindowRect(*a)) + " overlaps \"" + texts[j].second +
                          "\" " + Describe(WindowRect(*b)));
            }
    }
};

// Every modal window shown, walked and cancelled; menus closed without a choice.
class WalkingPrompts final : public ZpEditorPrompts
{
public:
    explicit WalkingPrompts(std::function<void(ZpControl&)> walk)
        : mWalk(std::move(walk))
    {
    }
    bool Ask(const ZpString&, ZpControl*, bool) override { return false; }
    void Inform(const ZpString&, ZpControl*) override {}
    bool AskText(const ZpString&, ZpString&, ZpControl*) override { return false; }
    void Error(const ZpString&, ZpControl*) override {}
    int32_t RunModal(ZpControl& window, ZpControl*) override
    {
        mWalk(window);
        return 2;
    }
    int32_t ChooseFromMenu(ZpMenu&, ZpControl*) override { return -1; }
    int32_t SelectParameter(ZpAudioPlugin&, ZpControl*, int32_t) override { return -1; }

private:
    std::function<void(ZpControl&)> mWalk;
};

class LayoutWalkTest : public ZpProductEditorFixture, public testing::WithParamInterface<size_t>
{
protected:
    LayoutWalkTest()
        : ZpProductEditorFixture("zp_products_layout_walk_")
    {
    }
    void TearDown() override
    {
        ZpSetEditorPrompts(nullptr);
        ZpProductEditorFixture::TearDown();
    }
    void Walked(ZpControl& window, const std::string& name)
    {
        Walk walk;
        walk.Run(window, name);
        for (const std::string& fault : walk.faults)
            ADD_FAILURE() << fault;
        walked.push_back(name);
    }

    std::vector<std::string> walked;
};

} // namespace

TEST_P(LayoutWalkTest, EveryWindowLiesInsideItselfWithoutOverlappingTexts)
{
    const ZpProductEntry& product = ZpProductEntries()[GetParam()];
    WalkingPrompts prompts([this](ZpControl& window) {
        window.ShowWindowTree();
        Pump(150);
        Walked(window, window.GetName().ToUTF8String());
        window.SetFlag(ZpControl::kShown, false);
        window.HideWindow();
    });
    ZpSetEditorPrompts(&prompts);
    Open(product.make);
    editor->ShowWindowTree();
    Pump(250);
    Walked(*editor, "editor");
    editor->RunMenuCommand(20);
    editor->OnEditStyle();
    // The presets window, from the caption's "Presets" (the tuner's reduced editor has none).
    ASSERT_NE(editor->GetCaptionBar(), nullptr);
    ZpButton* presets = editor->GetCaptionBar()->FindButton(ZpString("presetbutton"));
    const std::string name = product.name;
    EXPECT_EQ(presets == nullptr, name == "ZpTuner") << product.name;
    if (presets != nullptr)
    {
        presets->Click(1, 1);
        Pump(50);
    }
    EXPECT_EQ(walked.size(), presets != nullptr ? 4u : 3u) << product.name;
    // The windows the editor's own buttons run modally (the analyzer's settings, the areas).
    auto* ws = dynamic_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem());
    ASSERT_NE(ws, nullptr);
    std::vector<ZpButton*> openers;
    std::function<void(ZpControl&)> collect = [&](ZpControl& control) {
        for (ZpControl* child : control.GetChildren())
        {
            if (dynamic_cast<ZpEditorCaptionBar*>(child) != nullptr || child->HasFlag(ZpControl::kOverlay) || !Shows(*child))
                continue;
            if (auto* button = dynamic_cast<ZpButton*>(child))
                for (const char* opens : {"Settings", "Areas", "edit", "Advanced"})
                    if (button->GetName() == ZpString(opens))
                        openers.push_back(button);
            collect(*child);
        }
    };
    collect(*editor);
    // The products whose editors hold such buttons.
    if (name == "ZpAnalyzer" || name == "ZpEqualizer")
    {
        EXPECT_FALSE(openers.empty()) << product.name;
    }
    for (ZpButton* button : openers)
    {
        const size_t before = walked.size();
        bool ran = false;
        ws->SetIdleHandler([&] {
            if (ran)
                return false;
            ran = true;
            if (ZpControl* window = ws->GetActiveWindow(); window != nullptr && window != editor)
            {
                Walked(*window, window->GetName().ToUTF8String());
                window->EndModal(2);
            }
            return true;
        });
        button->Click(0, 0);
        Pump(50);
        ws->SetIdleHandler(nullptr);
        EXPECT_EQ(walked.size(), before + 1) << product.name << ": " << PathOf(*button) << " opened no window";
    }
}

INSTANTIATE_TEST_SUITE_P(Products, LayoutWalkTest, testing::Range<size_t>(0, 17),
                         [](const testing::TestParamInfo<size_t>& param) { return std::string(ZpProductEntries()[param.param].name); });

// Two tones a minor third apart (278 Hz and 330 Hz) through the analyzer: the labels of their
// peaks lie inside the plot and none meets another.
class PeakLabelsTest : public ZpProductEditorFixture, public testing::WithParamInterface<const char*>
{
protected:
    PeakLabelsTest()
        : ZpProductEditorFixture("zp_products_peak_labels_")
    {
    }
};

TEST_P(PeakLabelsTest, TwoCloseTonesGiveLabelsThatDoNotMeet)
{
    const ZpProductEntry* product = nullptr;
    for (const ZpProductEntry& entry : ZpProductEntries())
        if (std::string(entry.name) == GetParam())
            product = &entry;
    ASSERT_NE(product, nullptr);
    Open(product->make);
    ZpAudioEffectPlugin& effect = *plugin->GetProduct();
    ZpSpectralAnalyzerAdvanced& analyzer = Effect<ZpAnalyzerAudioEffectPlugin>().GetAnalyzer();
    analyzer.settings.enabled = true;
    effect.InitProcessing(2, 44100);
    effect.Update();
    editor->ShowWindowTree();
    Pump(100);
    const double pi = std::acos(-1.0);
    std::vector<float> left(512), right(512);
    for (int64_t block = 0; block < 172; block++)
    {
        for (size_t i = 0; i < left.size(); i++)
        {
            const double n = double(block * 512 + int64_t(i));
            left[i] = right[i] = float(0.4 * std::sin(2 * pi * 278.0 * n / 44100.0) +
                                       0.3 * std::sin(2 * pi * 330.0 * n / 44100.0));
        }
        float* channels[2] = {left.data(), right.data()};
        effect.ProcessAudio(nullptr, channels, channels, int32_t(left.size()));
    }
    effect.ProcessUpdate();
    Pump(200);
    auto* graphEditor = dynamic_cast<ZpGraphEditor*>(Find("Graph"));
    ASSERT_NE(graphEditor, nullptr);
    const ZpRect plot = graphEditor->GetPlotRect();
    std::vector<ZpRect> boxes;
    int32_t peaks = 0;
    for (int32_t i = 0; i < graphEditor->GetGraphCount(); i++)
        if (auto* curve = dynamic_cast<ZpSpectrumCurveGraph*>(graphEditor->GetGraph(i));
            curve != nullptr && curve->HasFlag(ZpGraph::kVisible) && curve->showPeaks)
        {
            peaks += curve->peakCount;
            for (int32_t r = 0; r < curve->peakCount; r++)
                if (curve->peakBoxes[r].right >= curve->peakBoxes[r].left)
                    boxes.push_back(curve->peakBoxes[r]);
        }
    EXPECT_GE(peaks, 2) << "no two peaks found";
    EXPECT_GE(boxes.size(), 2u);
    for (size_t i = 0; i < boxes.size(); i++)
    {
        EXPECT_TRUE(Inside(boxes[i], plot)) << Describe(boxes[i]) << " leaves the plot " << Describe(plot);
        for (size_t j = i + 1; j < boxes.size(); j++)
            EXPECT_FALSE(Meet(boxes[i], boxes[j])) << Describe(boxes[i]) << " meets " << Describe(boxes[j]);
    }
}

INSTANTIATE_TEST_SUITE_P(Products, PeakLabelsTest, testing::Values("ZpAnalyzer"));
