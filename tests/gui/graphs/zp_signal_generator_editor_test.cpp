// The signal-generator editor: its sliders and the "type" attribute change the shape the
// generator computes, it writes into the generator it is told to, and its state round-trips.
#include "core/zp_exception.h"
#include "gui/controls/zp_statics.h"
#include "io/zp_xml_item.h"
#include "zp_signal_generator_editor_fixture.h"

TEST_F(ZpSignalGeneratorEditorTest, SlidersRecomputeTheGeneratorAndNotify)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.value = 3.0;
    MakeEditor(source);
    ZpSignalGenerator& edited = editor->GetGenerator();
    ASSERT_NE(&edited, &source);
    EXPECT_EQ(edited.value, 3.0);
    EXPECT_EQ(editor->GetTracker(0)->GetName().ToUTF8String(), "Shape");

    // One step left on the shape: a morph on the 0.01 grid between two waveforms.
    const ZpSignalGenerator catalogue = [] {
        ZpSignalGenerator g;
        g.value = 3.0;
        g.Update();
        return g;
    }();
    EXPECT_TRUE(SameTable(edited, catalogue));
    Key(editor->GetTracker(0), kZpKeyLeft);
    Pump();
    EXPECT_NEAR(edited.value, 2.99, 1e-12);
    ZpSignalGenerator expected;
    expected.value = edited.value;
    expected.Update();
    EXPECT_TRUE(SameTable(edited, expected));
    EXPECT_FALSE(SameTable(edited, catalogue));
    EXPECT_EQ(notes.Count(), 1);

    // End on each slider: the last catalogue waveform and full depths.
    for (int32_t i = 0; i < 4; ++i)
        Key(editor->GetTracker(i), kZpKeyEnd);
    Pump();
    EXPECT_EQ(edited.value, 15.0);
    EXPECT_EQ(edited.EnvelopeDepth, 1.0);
    EXPECT_EQ(edited.StepDepth, 1.0);
    EXPECT_EQ(edited.Smoothness, 1.0);
    EXPECT_EQ(notes.Count(), 5);
    expected.value = 15.0;
    expected.EnvelopeDepth = expected.StepDepth = expected.Smoothness = 1.0;
    expected.Update();
    EXPECT_TRUE(SameTable(edited, expected));
    // The source was copied, not edited.
    EXPECT_EQ(source.value, 3.0);
    EXPECT_EQ(source.Smoothness, 0.0);
}

TEST_F(ZpSignalGeneratorEditorTest, WritesIntoTheEditTargetOrAPrivateGenerator)
{
    // A generator that names another as its edit target: the editor edits that one.
    ZpSignalGenerator target;
    ZpSignalGenerator proxy;
    proxy.editTarget = &target;
    MakeEditor(proxy);
    EXPECT_EQ(&editor->GetGenerator(), &target);
    Key(editor->GetTracker(3), kZpKeyEnd);
    Pump();
    EXPECT_EQ(target.Smoothness, 1.0);
    EXPECT_EQ(proxy.Smoothness, 0.0);

    // Neither a target nor the copy flag: a private default generator.
    ZpSignalGenerator plain;
    plain.value = 7.0;
    plain.editTarget = &plain;
    MakeEditor(plain);
    EXPECT_NE(&editor->GetGenerator(), &plain);
    EXPECT_EQ(editor->GetGenerator().value, ZpSignalGenerator().value);
}

TEST_F(ZpSignalGeneratorEditorTest, AnOwnerDeletingItsChildrenDeletesTheEditorOnce)
{
    // DeleteChildren deletes grandchildren first: the editor's slider container goes before the
    // editor itself, whose destructor must not delete it again (a product panel closing).
    ZpControl* root = MakeWindow(400, 200);
    auto* panel = new ZpContainer(root, ZpString("panel"));
    root->SetClientLayoutControl(panel);
    auto* inner = new ZpSignalGeneratorEditor(panel, ZpString("signal"), ZpSignalGenerator(), false);
    panel->SetClientLayoutControl(inner);
    Show();
    EXPECT_EQ(panel->GetChildCount(), 1);
    panel->DeleteChildren(0);
    EXPECT_EQ(panel->GetChildCount(), 0);
    // And deleted on its own it takes its container with it.
    delete new ZpSignalGeneratorEditor(panel, ZpString("alone"), ZpSignalGenerator(), false);
    EXPECT_EQ(panel->GetChildCount(), 0);
}

TEST_F(ZpSignalGeneratorEditorTest, TypeAttributeNamesTheWaveformInAnyCase)
{
    ZpControl* root = MakeWindow(400, 200);
    ZpXmlItem item(ZpString("panel"));
    item.AddSubItem(ZpString("signalgeneratoreditor"))->SetAttribute(ZpString("type"), ZpString("tRiAnGlE"));
    ZpControl::LoadChildren(root, item, false);
    ASSERT_EQ(root->GetChildCount(), 1);
    auto* created = dynamic_cast<ZpSignalGeneratorEditor*>(root->GetChild(0));
    ASSERT_NE(created, nullptr);
    const int32_t triangle = ZpFindSignalShapeName(ZpString("Triangle"));
    ASSERT_GE(triangle, 0);
    EXPECT_EQ(created->GetGenerator().value, double(triangle));
    // The arrangement recomputes the generator and moves the slider.
    root->SetClientLayoutControl(created);
    Show();
    ZpSignalGenerator expected;
    expected.value = triangle;
    expected.Update();
    EXPECT_TRUE(SameTable(created->GetGenerator(), expected));
    EXPECT_EQ(created->GetTracker(0)->GetValue()->GetDisplayText(), ZpSignalGeneratorShapeName(triangle));

    ZpXmlItem bad(ZpString("panel"));
    bad.AddSubItem(ZpString("signalgeneratoreditor"))->SetAttribute(ZpString("type"), ZpString("Trianglee"));
    try
    {
        ZpControl::LoadChildren(root, bad, false);
        ADD_FAILURE() << "an unknown waveform was accepted";
    }
    catch (const ZpException& e)
    {
        EXPECT_NE(e.GetMessage().FindNoCase(ZpString("Trianglee")), -1);
    }
}

TEST_F(ZpSignalGeneratorEditorTest, StateRoundTripsTheGenerator)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.value = 2.5;
    source.StepDepth = 0.25;
    source.operations.Skew = -0.5;
    MakeEditor(source);
    ZpXmlItem state(ZpString("state"));
    EXPECT_TRUE(editor->SaveState(state));
    ASSERT_NE(state.GetOrAddSubItem(ZpString("value")), nullptr);

    ZpSignalGenerator other;
    other.copyFlag = true;
    MakeEditor(other);
    editor->LoadState(state);
    const ZpSignalGenerator& loaded = editor->GetGenerator();
    EXPECT_EQ(loaded.value, 2.5);
    EXPECT_EQ(loaded.StepDepth, 0.25);
    EXPECT_EQ(loaded.operations.Skew, -0.5);
    source.Update();
    EXPECT_TRUE(SameTable(loaded, source));
    // The sliders follow.
    EXPECT_EQ(editor->GetTracker(0)->GetValue()->GetDisplayText(), ZpFormatSignalGeneratorShape(2.5));
}

TEST_F(ZpSignalGeneratorEditorTest, EditorShowsItsSlidersOverOnePeriodAndMatchesTheGolden)
{
    ZpSignalGenerator source;
    source.copyFlag = true;
    source.operations.Skew = 0.5;
    source.operations.Harmonic[1] = 0.3;
    MakeEditor(source, 420, 240);
    // The pointer over the waveform, wherever the system's pointer is.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, 10, 230));
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "signal_generator_editor");
}
