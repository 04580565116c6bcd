// Presets of the graph windows: the hook that adds preset controls to a window, what envelope and
// step-sequence presets hold, and untrusted preset values; the envelope control with and without
// an envelope.
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "graphics/zp_bitmap.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "io/zp_xml_item.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// What the installed hook saw, and whether its object is still alive.
struct HookLog
{
    std::vector<std::string> stores;
    std::vector<bool> named;
    int32_t alive = 0;
};
HookLog gLog;

class Tracked : public ZpObject
{
public:
    Tracked() { ++gLog.alive; }
    ~Tracked() override { --gLog.alive; }
};

std::unique_ptr<ZpObject> RecordingHook(ZpControl&, ZpGraphPresetSubject& subject)
{
    gLog.stores.push_back(subject.GetPresetStoreName().ToUTF8String());
    gLog.named.push_back(subject.IsListedByName());
    return std::make_unique<Tracked>();
}

class ZpGraphPresetsTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        gLog = HookLog();
        ZpSetGraphPresetHook(&RecordingHook);
    }
    void TearDown() override
    {
        ZpSetGraphPresetHook(nullptr);
        ZpScrollControlsTest::TearDown();
    }
    static std::string Attribute(const ZpXmlItem& item, const char* name)
    {
        return item.GetAttribute(ZpString(name), ZpString()).ToUTF8String();
    }
};

TEST_F(ZpGraphPresetsTest, WindowsAskTheHookForTheirPresetControls)
{
    ZpEnvelope envelope;
    int32_t count = 4;
    float values[32] = {};
    {
        ZpEnvelopeEditor shape(ZpString("shape"), ZpString("Shape"), &envelope);
        ZpStepSequencerEditor steps(ZpString("steps"), ZpString("Steps"), &count, values);
        ZpControl* root = MakeWindow(300, 200);
        new ZpEnvelopeEditorControl(root, ZpString("control"), &envelope);
        EXPECT_EQ(gLog.alive, 3);
    }
    EXPECT_EQ(gLog.stores, (std::vector<std::string>{"zpenvelope", "StepSequence", "zpenvelope"}));
    EXPECT_EQ(gLog.named, (std::vector<bool>{false, true, false}));
    // The windows dropped theirs; the control's goes with its window.
    EXPECT_EQ(gLog.alive, 1);
    window.reset();
    EXPECT_EQ(gLog.alive, 0);
}

TEST_F(ZpGraphPresetsTest, TheEnvelopeControlEditsItsEnvelopeOrIsDisabled)
{
    ZpControl* root = MakeWindow(300, 200);
    ZpEnvelope envelope;
    envelope.AddPoint(0.25, 0.5);
    auto* with = new ZpEnvelopeEditorControl(root, ZpString("with"), &envelope);
    auto* without = new ZpEnvelopeEditorControl(root, ZpString("without"), nullptr);
    EXPECT_TRUE(with->IsEnabled());
    EXPECT_EQ(with->GetGraph().GetEnvelope(), &envelope);
    EXPECT_EQ(with->GetGraphEditor()->GetName(), ZpString("Graph"));
    EXPECT_FALSE(without->IsEnabled());
    ASSERT_NE(without->GetGraph().GetEnvelope(), nullptr);
    EXPECT_NE(without->GetGraph().GetEnvelope(), &envelope);
    EXPECT_EQ(without->GetGraph().GetEnvelope()->GetCount(), 0);

    // A change of the graph reaches the control's notify event.
    ZpNotifyCounter notes;
    with->GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
    with->GetGraph().PostChange();
    for (int i = 0; i < 5; ++i)
        ws->PumpMessages();
    EXPECT_EQ(notes.Count(), 1);
}

TEST_F(ZpGraphPresetsTest, EnvelopePresetsHoldTheRangesAndApplyOnlyToTheSameRanges)
{
    ZpEnvelopeGraph source;
    source.CreateOwnEnvelope();
    ZpEnvelope& e = *source.GetEnvelope();
    e.maxy = 2.0;
    e.AddPoint(0.0, 0.5);
    e.AddPoint(0.5, 1.75);
    e.AddPoint(1.0, 0.25);
    ZpXmlItem preset(ZpString("preset"));
    ZpEnvelopeGraphPresets(source).StorePresetValues(preset);
    EXPECT_EQ(Attribute(preset, "maxy"), "2.000000000000");
    EXPECT_EQ(Attribute(preset, "minx"), "0.000000000000");
    EXPECT_TRUE(Attribute(preset, "name").empty());

    ZpEnvelopeGraph same;
    same.CreateOwnEnvelope();
    same.GetEnvelope()->maxy = 2.0;
    EXPECT_TRUE(ZpEnvelopeGraphPresets(same).LoadPresetValues(preset));
    ASSERT_EQ(same.GetEnvelope()->GetCount(), 3);
    EXPECT_DOUBLE_EQ((*same.GetEnvelope())[1].y, 1.75);

    // Another Y range: the preset is not this graph's and changes nothing.
    ZpEnvelopeGraph other;
    other.CreateOwnEnvelope();
    other.GetEnvelope()->AddPoint(0.5, 0.5);
    EXPECT_FALSE(ZpEnvelopeGraphPresets(other).LoadPresetValues(preset));
    ASSERT_EQ(other.GetEnvelope()->GetCount(), 1);
    EXPECT_EQ((*other.GetEnvelope())[0].y, 0.5);
}

TEST_F(ZpGraphPresetsTest, StepSequencePresetsAreClampedWhenApplied)
{
    int32_t count = 3;
    float values[32] = {0.5f, -0.25f, 1.0f};
    ZpStepSequencerEditor steps(ZpString("steps"), ZpString("Steps"), &count, values);
    ZpXmlItem preset(ZpString("preset"));
    steps.StorePresetValues(preset);
    EXPECT_EQ(Attribute(preset, "Count"), "3");
    EXPECT_EQ(std::stod(Attribute(preset, "Item1")), -0.25);
    EXPECT_FALSE(Attribute(preset, "Item31").empty());

    struct Case
    {
        const char* count;
        const char* item0;
        int32_t expectedCount;
        float expected0;
    } cases[] = {
        {"8", "0.75", 8, 0.75f},       {"40", "5", 32, 1.0f},         {"1", "-7", 2, -1.0f},
        {"-2147483649", "nan", 2, 0.0f}, {"16", "-1e999", 16, -1.0f}, {"", "", 16, -1.0f},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem bad(ZpString("preset"));
        if (*c.count != 0)
            bad.SetAttribute(ZpString("Count"), ZpString(c.count));
        if (*c.item0 != 0)
            bad.SetAttribute(ZpString("Item0"), ZpString(c.item0));
        EXPECT_TRUE(steps.LoadPresetValues(bad));
        EXPECT_EQ(count, c.expectedCount) << c.count;
        EXPECT_EQ(values[0], c.expected0) << c.item0;
        EXPECT_TRUE(std::isfinite(values[0]));
    }
}

// A colour preset is one "value": eight digits RRGGBBAA, six digits opaque, nothing readable black;
// what it holds is the editor's colour with every slider, and its row a swatch of that colour.
TEST_F(ZpGraphPresetsTest, ColourPresetsHoldOneValueReadLikeTheColourText)
{
    ZpControl* root = MakeWindow(560, 420);
    auto* editor = new ZpColorEditor(root, ZpString("color"));
    EXPECT_EQ(gLog.stores.back(), "zpcolor");
    EXPECT_FALSE(gLog.named.back());
    editor->SetColor(ZpColor(0x30, 0x20, 0x10, 0x80), true);
    ZpXmlItem stored(ZpString("preset"));
    editor->StorePresetValues(stored);
    EXPECT_EQ(Attribute(stored, "value"), "10203080");
    EXPECT_FALSE(stored.HasAttribute(ZpString("name")));

    const struct
    {
        const char* value; // null: no attribute
        ZpColor expected;  // blue, green, red, alpha
    } cases[] = {
        {"FF000080", ZpColor(0, 0, 255, 0x80)}, {"FF0000", ZpColor(0, 0, 255, 255)},
        {"00ff00ff", ZpColor(0, 255, 0, 255)},  {nullptr, ZpColor(0, 0, 0, 255)},
        {"", ZpColor(0, 0, 0, 255)},            {"zz", ZpColor(0, 0, 0, 255)},
    };
    for (const auto& c : cases)
    {
        editor->SetColor(ZpColor(1, 2, 3, 4), true);
        ZpXmlItem preset(ZpString("preset"));
        if (c.value != nullptr)
            preset.SetAttribute(ZpString("value"), ZpString(c.value));
        EXPECT_TRUE(editor->LoadPresetValues(preset));
        EXPECT_EQ(editor->GetColor(), c.expected) << (c.value != nullptr ? c.value : "(none)");
        std::unique_ptr<ZpBitmap> swatch(editor->MakePresetPicture(preset, *editor));
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->GetWidth(), 48);
        EXPECT_EQ(swatch->GetHeight(), 24);
        EXPECT_EQ(swatch->GetPixel(10, 10), c.expected);
    }
}

// The row of an envelope preset: the curve of its points over the graph's own ranges; a preset of
// other ranges gets none.
TEST_F(ZpGraphPresetsTest, EnvelopePresetPicturesDrawTheCurveOfTheGraphsRanges)
{
    ZpControl* root = MakeWindow(300, 200);
    ZpEnvelopeGraph graph;
    graph.CreateOwnEnvelope();
    ZpEnvelopeGraphPresets presets(graph);
    ZpEnvelopeGraph rising;
    rising.CreateOwnEnvelope();
    rising.GetEnvelope()->AddPoint(0.0, 0.0);
    rising.GetEnvelope()->AddPoint(1.0, 1.0);
    ZpXmlItem preset(ZpString("preset"));
    ZpEnvelopeGraphPresets(rising).StorePresetValues(preset);
    std::unique_ptr<ZpBitmap> picture(presets.MakePresetPicture(preset, *root));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 48);
    // A straight line from the bottom left to the top right: opaque on the diagonal, clear off it.
    EXPECT_GT(picture->GetPixel(24, 23).a, 128);
    EXPECT_EQ(picture->GetPixel(10, 40).a, 0);
    EXPECT_GT(picture->GetPixel(1, 46).a, 128);
    EXPECT_GT(picture->GetPixel(46, 1).a, 128);

    preset.SetAttributeDouble(ZpString("maxy"), 2.0);
    EXPECT_EQ(presets.MakePresetPicture(preset, *root), nullptr);
}

} // namespace
