#pragma once
// An LFO product's full editor on the headless window system, with what its shape panel is checked
// for: each signal editor writes straight into the product's generator, a drag on its sliders
// moves the shape the generator computes and tells the host (call code 1), and the state carries
// the edited shape to a fresh instance.

#include "gui/graphs/zp_signal_generator_editor.h"
#include "plugin/framework/zp_plugin_host.h"
#include "support/zp_product_editor_fixture.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

class ZpLfoPanelFixture : public ZpProductEditorFixture
{
protected:
    explicit ZpLfoPanelFixture(const char* folder)
        : ZpProductEditorFixture(folder)
    {
    }
    // Opens and shows the editor; host calls of code 1 are counted from here on.
    void OpenShown(const Factory& factory)
    {
        Open(factory);
        ASSERT_FALSE(HasFatalFailure());
        sShapeCalls = 0;
        plugin->GetProductHost()->SetCallback(1, [](ZpPluginHost*) { sShapeCalls++; });
        editor->ShowWindowTree();
        Pump(200);
    }
    ZpSignalGeneratorEditor* SignalEditor(const char* name)
    {
        return dynamic_cast<ZpSignalGeneratorEditor*>(Find(name));
    }
    static ZpControl* Child(ZpControl* control, const char* name)
    {
        return ZpFindNamedControl(control, name);
    }
    bool Inside(ZpControl* control, ZpControl* ancestor) const
    {
        for (; control != nullptr; control = control->GetParent())
            if (control == ancestor)
                return true;
        return false;
    }
    void Mouse(int32_t type, int32_t x, int32_t y, uint8_t modifiers)
    {
        ZpSystemEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        editor->DispatchEvent(event);
        Pump(20);
    }
    // Presses the left button over a control at a share of its width and drags to another share.
    void Drag(ZpControl* control, double from, double to)
    {
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        const int32_t x0 = control->GetOriginX() + static_cast<int32_t>(from * (control->GetWidth() - 1));
        const int32_t x1 = control->GetOriginX() + static_cast<int32_t>(to * (control->GetWidth() - 1));
        Mouse(ZpSystemEvent::kMouseMove, x0, y, 0);
        Mouse(ZpSystemEvent::kLeftDown, x0, y, kZpModifierLeftButton);
        Mouse(ZpSystemEvent::kMouseMove, (x0 + x1) / 2, y, kZpModifierLeftButton);
        Mouse(ZpSystemEvent::kMouseMove, x1, y, kZpModifierLeftButton);
        Mouse(ZpSystemEvent::kLeftUp, x1, y, 0);
        Pump(50);
    }
    static bool SameTable(const ZpSignalGenerator& a, const ZpSignalGenerator& b, float tolerance = 0.0f)
    {
        return std::equal(a.GetTable(), a.GetTable() + ZpSignalGenerator::kTableSize + 1, b.GetTable(),
                          [tolerance](float x, float y) { return std::abs(x - y) <= tolerance; });
    }
    // The generator's table computed afresh from its four main settings.
    static bool TableIsItsSettings(const ZpSignalGenerator& g)
    {
        ZpSignalGenerator fresh;
        fresh.value = g.value;
        fresh.EnvelopeDepth = g.EnvelopeDepth;
        fresh.StepDepth = g.StepDepth;
        fresh.Smoothness = g.Smoothness;
        fresh.Update();
        return SameTable(g, fresh);
    }

    // The editor of that name sits in the product panel on the generator; dragging its main
    // shape slider from the left end to the middle and its smoothness slider to 3/4 changes the
    // generator's settings and table alike, each change once reported to the host.
    void ExpectSlidersMoveTheGenerator(const char* name, ZpSignalGenerator& generator)
    {
        ZpSignalGeneratorEditor* signal = SignalEditor(name);
        ASSERT_NE(signal, nullptr) << name;
        EXPECT_EQ(&signal->GetGenerator(), &generator) << "the editor writes into the product's generator";
        EXPECT_TRUE(Inside(signal, editor->GetUserControls())) << name;
        EXPECT_GT(signal->GetHeight(), 60) << name;
        ZpControl* shape = Child(signal, "Shape");
        ZpControl* smoothness = Child(signal, "Smoothness");
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(smoothness, nullptr);

        const double value = generator.value;
        const double smooth = generator.Smoothness;
        const int32_t calls = sShapeCalls;
        Drag(shape, 0.02, 0.5);
        EXPECT_GT(generator.value, value + 1.0) << name;
        EXPECT_GT(sShapeCalls, calls) << name;
        EXPECT_TRUE(TableIsItsSettings(generator)) << name;

        const int32_t before = sShapeCalls;
        Drag(smoothness, 0.02, 0.75);
        EXPECT_GT(generator.Smoothness, smooth + 0.4) << name;
        EXPECT_GT(sShapeCalls, before) << name;
        EXPECT_TRUE(TableIsItsSettings(generator)) << name;
    }

    // The plug-in's state after the edits, loaded into a fresh plug-in of the factory: the same
    // generator settings and table (as far as the stored digits go).
    // generatorOf(plug-in) gives the plug-in's generator.
    template <class GeneratorOf>
    void ExpectStateCarriesTheShape(const Factory& factory, GeneratorOf generatorOf)
    {
        std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> fresh(
            dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(factory()));
        ASSERT_NE(fresh, nullptr);
        fresh->SetSampleRate(44100);
        zp_test::LoadState(*fresh, zp_test::SaveState(*plugin));
        const ZpSignalGenerator& a = generatorOf(*plugin);
        const ZpSignalGenerator& b = generatorOf(*fresh);
        EXPECT_NEAR(a.value, b.value, 1e-6);
        EXPECT_NEAR(a.Smoothness, b.Smoothness, 1e-6);
        EXPECT_TRUE(SameTable(a, b, 1e-4f));
    }

    static inline int32_t sShapeCalls = 0;
};
