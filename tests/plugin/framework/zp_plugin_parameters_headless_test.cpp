#include "plugin/framework/zp_plugin_parameters.h"

#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "plugin/framework/zp_plugin_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// A description with every record kind, no product behind it.
struct Records
{
    enum
    {
        kSection,
        kGain,
        kSteps,
        kShape,
        kBypass,
        kHidden,
        kReset,
        kTitle,
        kCount
    };
    Records()
    {
        r[kSection].mKind = kZpParameterSection;
        r[kSection].mName = S("Main");
        r[kSection].mMoreFlags = 0x05;
        r[kSection].mSection.mSwitch = nullptr;
        r[kSection].mSection.mColumns = 1;
        r[kSection].mSection.mIcon = nullptr;
        ZpEffectParameter::SetupFloat(r[kGain], S("Gain"), S("gain"), S("Output level."), -24.0, 24.0, 0.0,
                                      S("{+0.2} dB"));
        r[kGain].mReal.mValue = 6.0;
        ZpEffectParameter::SetupInteger(r[kSteps], S("Steps"), S("steps"), 1, 16, 4);
        r[kSteps].mDescription = S("Number of steps.");
        r[kSteps].mMoreFlags = 0x01; // shown disabled
        ZpEffectParameter::SetupEnumeration(r[kShape], S("Shape"), S("shape"), kShapes, 3, 1);
        r[kShape].mDescription = S("Curve shape.");
        ZpEffectParameter::SetupBoolean(r[kBypass], S("Bypass"), S("bypass"), false);
        ZpEffectParameter::SetupBoolean(r[kHidden], S("Hidden"), S("hidden"), false);
        r[kHidden].mFlags |= kZpParameterNoPanelControl;
        r[kReset].mKind = kZpParameterAction;
        r[kReset].mName = S("Reset");
        r[kTitle].mKind = kZpParameterText;
        r[kTitle].mName = S("Title");
        r[kTitle].mTextValue = S("Preset A");
        description.mRecords = r;
        description.mRecordCount = kCount;
    }
    static constexpr const char* kShapes[3] = {"Linear", "Square", "Cubic"};
    ZpEffectParameter r[kCount];
    ZpEffectDescription description;
};

class Host : public ZpPluginHost
{
public:
    bool Create() override { return false; }
};

} // namespace

TEST(ZpPluginParameters, RangeHelpTextFormatsMinimumMaximumAndDefaultAndKeepsTheValue)
{
    Records records;
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kGain]),
              S("Output level.<p><range>Range: -24.00 dB to +24.00 dB, default 0.00 dB</range>"));
    EXPECT_EQ(records.r[Records::kGain].mReal.mValue, 6.0);
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kSteps]),
              S("Number of steps.<p><range>Range: 1 to 16, default 4</range>"));
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kShape]), S("Curve shape."));
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kBypass]), ZpString());
    // A callback sees the value it is asked for in the record itself.
    records.r[Records::kGain].mValueToText = [](const ZpEffectParameter& p, double v, void*) {
        return ZpString::FromInteger(static_cast<int64_t>(p.mReal.mValue == v ? v : 999));
    };
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kGain]),
              S("Output level.<p><range>Range: -24 to 24, default 0</range>"));
    EXPECT_EQ(records.r[Records::kGain].mReal.mValue, 6.0);
}

TEST(ZpPluginParameters, EveryRecordKindGetsItsControlAndTheGolden)
{
    ZpRegisterSTMLContent();
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    {
        Records records;
        Host host;
        host.mDescription = &records.description;
        auto window = std::make_unique<ZpControl>(nullptr, S("Parameters"));
        window->SetSize(300, 260);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        auto* panel = new ZpPluginParameters(window.get(), S("MainPluginParameters"));
        window->SetClientLayoutControl(panel);
        panel->SetPlugin(&host);
        panel->SetPlugin(&host); // the same host again changes nothing

        EXPECT_NE(dynamic_cast<ZpPanel*>(panel->GetParameterControl(Records::kSection)), nullptr);
        EXPECT_EQ(records.r[Records::kSection].mGroupControl, panel->GetParameterControl(Records::kSection));
        EXPECT_NE(dynamic_cast<ZpTracker*>(panel->GetParameterControl(Records::kGain)), nullptr);
        EXPECT_NE(dynamic_cast<ZpTracker*>(panel->GetParameterControl(Records::kSteps)), nullptr);
        EXPECT_TRUE(panel->GetParameterControl(Records::kGain)->IsEnabled());
        EXPECT_FALSE(panel->GetParameterControl(Records::kSteps)->IsEnabled());
        EXPECT_NE(dynamic_cast<ZpSwitcher*>(panel->GetParameterControl(Records::kShape)), nullptr);
        EXPECT_NE(dynamic_cast<ZpCheckBox*>(panel->GetParameterControl(Records::kBypass)), nullptr);
        EXPECT_EQ(panel->GetParameterControl(Records::kHidden), nullptr);
        EXPECT_NE(panel->GetParameterControl(Records::kReset), nullptr);
        auto* edit = dynamic_cast<ZpEdit*>(panel->GetParameterControl(Records::kTitle));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetText(), S("Preset A"));

        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ZpBitmap buffer;
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        ZpExpectGoldenIn(buffer, "plugin", "parameters_panel");

        // Detaching deletes the rows.
        panel->SetPlugin(nullptr);
        EXPECT_EQ(panel->GetParameterControl(Records::kGain), nullptr);
        window.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}
