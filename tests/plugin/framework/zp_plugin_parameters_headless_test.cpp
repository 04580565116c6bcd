/*
 * Builds parameter panels from hand-made effect descriptions and checks the controls, texts,
 * layout and notifications that come out. Each test fills an array of records, points a host's
 * description at it and hands the host to the panel, which finds its controls by record index and
 * writes edits straight back into the records. Records, description and host must therefore
 * outlive the attached panel. The panel tests also share one global window-system object, which is
 * installed before the first control is made and cleared before it is deleted. Where pixels or
 * clicks matter, the window is created, shown and pumped before the results are read.
 */
#include "plugin/framework/zp_plugin_parameters.h"

#include "core/zp_display_text.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/values/zp_value.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_scroller.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "plugin/framework/zp_plugin_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// A description with every record kind, no product behind it.
struct Records
{
    // The values are both positions in r and the record indices passed to GetParameterControl, so
    // the order here decides what each lookup means; kCount must stay last because it sizes the
    // array.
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
    // The description points into this object's own r. A copy of Records would still point at the
    // array of the original, so use it in place.
    Records()
    {
        r[kSection].mKind = kZpParameterSection;
        r[kSection].mName = S("Main");
        r[kSection].mMoreFlags = 0x05;
        // Without a switch byte the section cannot be turned off; the scrolling test supplies one
        // and gets a box for it.
        r[kSection].mSection.mSwitch = nullptr;
        r[kSection].mSection.mColumns = 1;
        r[kSection].mSection.mIcon = nullptr;
        ZpEffectParameter::SetupFloat(r[kGain], S("Gain"), S("gain"), S("Output level."), -24.0, 24.0, 0.0,
                                      S("{+0.2} dB"));
        // Deliberately different from the default of 0.0, so the help-text test can tell the
        // default from the current value and notice if the value is not put back.
        r[kGain].mReal.mValue = 6.0;
        ZpEffectParameter::SetupInteger(r[kSteps], S("Steps"), S("steps"), 1, 16, 4);
        r[kSteps].mDescription = S("Number of steps.");
        r[kSteps].mMoreFlags = 0x01; // shown disabled
        ZpEffectParameter::SetupEnumeration(r[kShape], S("Shape"), S("shape"), kShapes, 3, 1);
        r[kShape].mDescription = S("Curve shape.");
        ZpEffectParameter::SetupBoolean(r[kBypass], S("Bypass"), S("bypass"), false);
        ZpEffectParameter::SetupBoolean(r[kHidden], S("Hidden"), S("hidden"), false);
        // This flag keeps the record in the description while giving it no control, so its index
        // yields null from GetParameterControl.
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

// A host reduced to its data: tests assign mDescription, and sometimes mInterface, directly, and
// Create returns false because no product instance is made.
class Host : public ZpPluginHost
{
public:
    bool Create() override { return false; }
};

} // namespace

TEST(ZpPluginParameters, RangeHelpTextFormatsMinimumMaximumAndDefaultAndKeepsTheValue)
{
    Records records;
    // The three numbers go through the record's own format: two decimals, the unit, and a plus
    // sign on 24 but none on 0.
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kGain]),
              S("Output level.<p><range>Range: -24.00 dB to +24.00 dB, default 0.00 dB</range>"));
    EXPECT_EQ(records.r[Records::kGain].mReal.mValue, 6.0);
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kSteps]),
              S("Number of steps.<p><range>Range: 1 to 16, default 4</range>"));
    // An enumeration gets no range line, just its description; the boolean below has no
    // description either, so its help text is empty.
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kShape]), S("Curve shape."));
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kBypass]), ZpString());
    // A callback sees the value it is asked for in the record itself.
    records.r[Records::kGain].mValueToText = [](const ZpEffectParameter& p, double v, void*) {
        // Returns 999 unless the record holds the value being formatted. The record starts at 6,
        // so the expected -24, 24 and 0 appear only if MakeHelpText writes each one into the
        // record before calling.
        return ZpString::FromInteger(static_cast<int64_t>(p.mReal.mValue == v ? v : 999));
    };
    EXPECT_EQ(ZpPluginParameters::MakeHelpText(records.r[Records::kGain]),
              S("Output level.<p><range>Range: -24 to 24, default 0</range>"));
    // The values written for the callback were temporary; the user's 6.0 has to be back once the
    // text is made.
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
        // Declared before the window, so destruction in reverse order takes the window and its
        // panel down while the records still exist.
        Records records;
        Host host;
        host.mDescription = &records.description;
        auto window = std::make_unique<ZpControl>(nullptr, S("Parameters"));
        // The size is part of the golden image, as are the names, values and flags in Records;
        // changing any that shows means a new golden.
        window->SetSize(300, 260);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        auto* panel = new ZpPluginParameters(window.get(), S("MainPluginParameters"));
        window->SetClientLayoutControl(panel);
        panel->SetPlugin(&host);
        panel->SetPlugin(&host); // the same host again changes nothing

        EXPECT_NE(dynamic_cast<ZpPanel*>(panel->GetParameterControl(Records::kSection)), nullptr);
        // Attaching also writes into the description: the section record receives a pointer to the
        // group control made for it.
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
        // Painting happens while messages are pumped, so the loop runs for 600 ms of real time, in
        // steps of about 10 ms, before the bitmap is taken.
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
        // The window goes before the window system that serves it is cleared and deleted below.
        window.reset();
    }
    // Clearing the global first keeps it from pointing at a deleted object.
    ZpSetWindows(nullptr);
    delete windows;
}

// Records with a value-to-text callback show their own texts in the panel, not the stored number,
// read typed texts back into the record as the host's text does, and move along their curve.
TEST(ZpPluginParameters, TrackersShowAndReadTheRecordsOwnTexts)
{
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    {
        enum { kRate, kMix, kRange, kSteps, kCount };
        ZpEffectParameter r[kCount];
        // A rate stored as log10 of its hertz, shown and typed in hertz.
        ZpEffectParameter::SetupFloat(r[kRate], S("Rate"), S("rate"), ZpString(), -2.0, std::log10(20.0),
                                      std::log10(0.2), ZpString(), [](const ZpEffectParameter&, double v, void*) {
                                          // Undoes the logarithm: the default log10(0.2), about
                                          // -0.699, shows as "0.20 Hz", and the range of -2 to
                                          // about 1.301 stands for 0.01 Hz to 20 Hz.
                                          return ZpString::FromDouble(std::pow(10.0, v), 2) + S(" Hz");
                                      });
        // The inverse of the text callback. It writes *v only on success and returns false for
        // text without a leading number and for zero or negative rates, which have no logarithm.
        // For example "2 Hz" gives about 0.301.
        r[kRate].mTextToValue = [](const ZpEffectParameter&, const ZpString& text, double* v, void*) {
            double hz = 0.0;
            if (!ZpReadLeadingNumber(text, &hz) || hz <= 0.0)
                return false;
            *v = std::log10(hz);
            return true;
        };
        // Stored as a fraction and shown in percent, so 0.25 reads "25.0%" and a typed "40%" has
        // to come back as 0.4, not 40.
        ZpEffectParameter::SetupFloat(r[kMix], S("Mix"), S("mix"), ZpString(), 0.0, 1.0, 0.25, ZpString(),
                                      &ZpAudioEffectPlugin::PercentText);
        // Stored in seconds and shown in milliseconds: 0.0008 reads "0.80 ms" and a typed "5 ms"
        // is stored as 0.005.
        ZpEffectParameter::SetupFloat(r[kRange], S("Range"), S("range"), ZpString(), 0.0, 0.01, 0.0008, ZpString(),
                                      &ZpAudioEffectPlugin::TimeInMsText);
        // Selects the square curve. After "5 ms" the share of the range is 0.005 / 0.01 = 0.5, so
        // the tracker stands at about 0.707 rather than halfway.
        r[kRange].mCurve = 1;
        ZpEffectParameter::SetupInteger(r[kSteps], S("Steps"), S("steps"), 1, 16, 4);
        // Ignores the value argument and reads the integer member, so the text is right only when
        // the record already holds the value being shown.
        r[kSteps].mValueToText = [](const ZpEffectParameter& p, double, void*) {
            return ZpString::FromInteger(p.mInteger.mValue) + S(" steps");
        };
        ZpEffectDescription description;
        description.mRecords = r;
        description.mRecordCount = kCount;
        Host host;
        host.mDescription = &description;
        auto window = std::make_unique<ZpControl>(nullptr, S("Parameters"));
        window->SetFlag(ZpControl::kAutoSaveState, false);
        // This window is never created or shown: the trackers and their values exist as soon as
        // SetPlugin returns.
        auto* panel = new ZpPluginParameters(window.get(), S("MainPluginParameters"));
        panel->SetPlugin(&host);
        // Gives null both for a record without a control and for a control that is not a tracker;
        // the loop below rules out both before the results are dereferenced.
        auto value = [&](int32_t i) {
            auto* tracker = dynamic_cast<ZpTracker*>(panel->GetParameterControl(i));
            return tracker != nullptr ? tracker->GetValue() : nullptr;
        };
        for (int32_t i = 0; i < kCount; ++i)
            ASSERT_NE(value(i), nullptr) << i;

        EXPECT_EQ(value(kRate)->GetDisplayText(), S("0.20 Hz"));
        EXPECT_EQ(value(kMix)->GetDisplayText(), S("25.0%"));
        EXPECT_EQ(value(kRange)->GetDisplayText(), S("0.80 ms"));
        EXPECT_EQ(value(kSteps)->GetDisplayText(), S("4 steps"));

        // Typed texts in units reach the record; a text without a number changes nothing.
        EXPECT_TRUE(value(kRate)->SetDisplayText(S("2 Hz")));
        EXPECT_NEAR(r[kRate].mReal.mValue, std::log10(2.0), 1e-12);
        // The callback refuses this text, so the record must keep the log10(2) from the edit
        // before.
        value(kRate)->SetDisplayText(S("fast"));
        EXPECT_NEAR(r[kRate].mReal.mValue, std::log10(2.0), 1e-12);
        value(kMix)->SetDisplayText(S("40%"));
        EXPECT_NEAR(r[kMix].mReal.mValue, 0.4, 1e-12);
        value(kRange)->SetDisplayText(S("5 ms"));
        EXPECT_NEAR(r[kRange].mReal.mValue, 0.005, 1e-12);
        // A bare number is enough; the " steps" that the display adds need not be typed.
        value(kSteps)->SetDisplayText(S("7"));
        EXPECT_EQ(r[kSteps].mInteger.mValue, 7);
        // The callback itself accepts this and yields 3, above the maximum of about 1.301, so the
        // limit is applied after the conversion.
        value(kRate)->SetDisplayText(S("1000 Hz")); // clamped into the range
        EXPECT_NEAR(r[kRate].mReal.mValue, std::log10(20.0), 1e-12);

        // A square-curve record's tracker stands at the square root of its share of the range.
        EXPECT_NEAR(value(kRange)->Get01(), std::sqrt(0.5), 1e-9);
        // No curve is set on this record, so its position is simply its share of the range, 0.4 of
        // 0 to 1.
        EXPECT_NEAR(value(kMix)->Get01(), 0.4, 1e-9);
        panel->SetPlugin(nullptr);
    }
    ZpSetWindows(nullptr);
    delete windows;
}

namespace {

// The product side of a host: the codes and values it is called with.
std::vector<std::pair<int32_t, intptr_t>> sCalls;

// Logs the code with argument 1, or 0 when there are no arguments, and answers 0 to everything.
// The log is shared by the whole file, so a test clears it just before the action it wants to
// observe.
intptr_t RecordingInterface(void*, int32_t code, ZpPluginArguments* arguments)
{
    sCalls.emplace_back(code, arguments != nullptr ? arguments->GetValue(1) : 0);
    return 0;
}

// Replaces the edit hook with a log of record indices, in the order the edits arrive; the base
// hook is not called.
class EditedPanel : public ZpPluginParameters
{
public:
    using ZpPluginParameters::ZpPluginParameters;
    void ParameterEdited(int32_t record) override { mEdited.push_back(record); }
    std::vector<int32_t> mEdited;
};

// Handles messages on the calling thread for at least ms of real time. The steady clock keeps the
// duration right even if the system time is changed.
void PumpFor(ZpWindowSystem* ws, int32_t ms)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
    {
        ws->PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Walks up the parents starting from the control itself, so a control counts as inside itself. A
// null control or a null ancestor gives false.
bool Inside(ZpControl* control, ZpControl* ancestor)
{
    for (ZpControl* c = control; c != nullptr; c = c->GetParent())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

// Sections stack as rows of groups; a section with the main-container flag stands beside the
// group before it, so three sections flagged none, main, none give two rows.
TEST(ZpPluginParameters, SectionsStackAndTheMainContainerFlagJoinsTheRowBefore)
{
    ZpRegisterSTMLContent();
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    {
        ZpEffectParameter r[6];
        ZpString names[3] = {S("One"), S("Two"), S("Three")};
        // Records alternate: sections at 0, 2 and 4, each followed by its one level parameter at
        // 1, 3 and 5.
        for (int32_t k = 0; k < 3; k++)
        {
            ZpEffectParameter& section = r[2 * k];
            section.mKind = kZpParameterSection;
            section.mName = names[k];
            section.mMoreFlags = 0x05;
            section.mSection = ZpEffectParameter::Section{nullptr, 0, 1, nullptr};
            section.mFlags = k == 1 ? kZpParameterMainContainer : 0;
            ZpEffectParameter::SetupFloat(r[2 * k + 1], names[k] + S(" level"), names[k] + S("level"), S("Level."),
                                          -12.0, 12.0, 0.0, S("{+0.1} dB"));
            r[2 * k + 1].mMoreFlags = 0x04;
        }
        ZpEffectDescription description;
        description.mRecords = r;
        description.mRecordCount = 6;
        // Keeps the rows out of the scroller although the panel is constructed with one; the
        // scrolling test checks this bit on its own.
        description.mFlags0 |= 0x04;
        Host host;
        host.mDescription = &description;
        host.mInterface = &RecordingInterface;
        auto window = std::make_unique<ZpControl>(nullptr, S("Parameters"));
        window->SetSize(600, 400);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        auto* panel = new EditedPanel(window.get(), S("MainPluginParameters"), true);
        window->SetClientLayoutControl(panel);
        panel->SetPlugin(&host);
        // Origins and sizes are compared below, so the window is created and shown first to have
        // the layout in place.
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        ZpControl* one = panel->GetParameterControl(0);
        ZpControl* two = panel->GetParameterControl(2);
        ZpControl* three = panel->GetParameterControl(4);
        ASSERT_TRUE(one != nullptr && two != nullptr && three != nullptr);
        EXPECT_EQ(two->GetOriginY(), one->GetOriginY());
        // At or beyond the right edge of the first group: a gap is allowed but an overlap is not,
        // and the same holds downwards for the third.
        EXPECT_GE(two->GetOriginX(), one->GetOriginX() + one->GetWidth());
        EXPECT_GE(three->GetOriginY(), one->GetOriginY() + one->GetHeight());
        EXPECT_EQ(three->GetOriginX(), one->GetOriginX());
        panel->SetPlugin(nullptr);
        window.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}

// The scrolling panel: rows taller than the window sit in the scroller, whose bar moves them; the
// section's "enable" box turns the section off, and the product and the host hear of it.
TEST(ZpPluginParameters, ScrollingPanelAndSectionSwitch)
{
    ZpRegisterSTMLContent();
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    // InjectMouse belongs to the headless window system. The cast is not checked at run time, so
    // this test depends on that system being the one in use.
    auto* ws = static_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem());
    {
        // Enough rows to overflow the 180-pixel-high window; with too few, the checks on the bar
        // and the container height would fail.
        constexpr int32_t kRows = 12;
        ZpEffectParameter r[kRows + 1];
        // The section record keeps a pointer to this byte and the box writes through it, so it is
        // declared ahead of the window.
        uint8_t on = 1;
        r[0].mKind = kZpParameterSection;
        r[0].mName = S("Tone");
        r[0].mMoreFlags = 0x05;
        r[0].mSection = ZpEffectParameter::Section{&on, 1, 1, nullptr};
        ZpString names[kRows];
        for (int32_t i = 0; i < kRows; i++)
        {
            // Record 0 is the section, so row i is record i + 1 and the last one, "Band 12", is
            // record kRows.
            names[i] = S("Band ") + ZpString::FromInteger(i + 1);
            ZpEffectParameter::SetupFloat(r[i + 1], names[i], names[i], S("Band level."), -12.0, 12.0, 0.0,
                                          S("{+0.1} dB"));
            r[i + 1].mMoreFlags = 0x04;
        }
        ZpEffectDescription description;
        description.mRecords = r;
        description.mRecordCount = kRows + 1;
        Host host;
        host.mDescription = &description;
        host.mInterface = &RecordingInterface;
        auto window = std::make_unique<ZpControl>(nullptr, S("Parameters"));
        window->SetSize(260, 180);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        auto* panel = new EditedPanel(window.get(), S("MainPluginParameters"), true);
        window->SetClientLayoutControl(panel);
        panel->SetPlugin(&host);
        ZpScroller* scroller = panel->GetScroller();
        ASSERT_NE(scroller, nullptr);
        EXPECT_TRUE(scroller->IsVisible());
        EXPECT_TRUE(Inside(panel->GetParameterControl(kRows), scroller->GetContainer()));
        EXPECT_EQ(panel->GetUserContainer(), scroller->GetContainer());
        // Looked up by record index: the section at 0 has a box, the plain parameter at 1 has
        // none.
        ZpControl* box = panel->GetSectionSwitch(0);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Inside(box, panel->GetParameterControl(0)));
        EXPECT_EQ(panel->GetSectionSwitch(1), nullptr);

        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        PumpFor(ws, 400);
        // More rows than fit: the bar can move them.
        ZpScrollBar* bar = scroller->GetVerticalBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsVisible());
        // The container takes the full height of its rows while the scroller is limited by the
        // window; the difference is what the bar can move.
        EXPECT_GT(scroller->GetContainer()->GetHeight(), scroller->GetHeight());

        // A click on the box: the switch byte goes off, the product is told (code 4 with the
        // section's record) and the panel's edit hook runs for it.
        sCalls.clear();
        // Aims 6 pixels inside the left edge at half height, using the position after layout, so
        // this must follow the pumping above.
        const int32_t x = box->GetOriginX() + 6, y = box->GetOriginY() + box->GetHeight() / 2;
        // A whole click: move there, press with the left button marked as held, release without
        // it. The pumping afterwards lets its effects arrive before they are checked.
        ws->InjectMouse(window.get(), ZpSystemEvent::kMouseMove, x, y);
        ws->InjectMouse(window.get(), ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
        ws->InjectMouse(window.get(), ZpSystemEvent::kLeftUp, x, y);
        PumpFor(ws, 300);
        EXPECT_EQ(on, 0);
        // The product may be called with other codes too, so this only searches for the pair,
        // whereas the edit hook must have run exactly once, for record 0.
        EXPECT_NE(std::find(sCalls.begin(), sCalls.end(), std::pair<int32_t, intptr_t>(4, 0)), sCalls.end());
        EXPECT_EQ(panel->mEdited, std::vector<int32_t>{0});
        ZpBitmap buffer;
        // Taken after the click, so the golden shows the section switched off.
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        ZpExpectGoldenIn(buffer, "plugin", "parameters_panel_scrolling");

        // A description that keeps its rows out of the scroller.
        panel->SetPlugin(nullptr);
        description.mFlags0 |= 0x04;
        // Setting the same host again changes nothing, so the panel had to be detached first for
        // the new flag to take effect on rebuilt rows.
        panel->SetPlugin(&host);
        // The scroller outlives the detaching and is merely hidden, which is why the pointer
        // fetched earlier can still be used.
        EXPECT_FALSE(scroller->IsVisible());
        EXPECT_FALSE(Inside(panel->GetParameterControl(kRows), scroller->GetContainer()));
        panel->SetPlugin(nullptr);
        window.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}
