#pragma once
// The scripted window of the band table's real-input test, the same in both builds: the equalizer's
// band table in a window "Bands" at (200, 150) on the screen, drawn by the style it is given. Every
// value the host hears is traced with its name, its normalised value and its text; the key Q ends
// the message loop. The headless run and the Win32 run under real X input must trace the same.

#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_equalizer/zp_equalizer_band_table.h"
#include "support/zp_script_root.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ZpEqualizerTableScript final : public ZpAudioPluginAdapter
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;
    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 280;

    explicit ZpEqualizerTableScript(ZpStyle* style)
        : mPlugin(std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpEqualizer",
                                                                            &ZpEqualizerAudioEffectPluginInterface))
    {
        mPlugin->Initialize();
        mPlugin->SetSampleRate(44100);
        mPlugin->mHostAdapter = this;
        auto* window = new ZpScriptRoot("Bands", style, ZpRect(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1));
        mWindow.reset(window);
        mTable = new ZpEqualizerBandTable(window, GetEffect());
        window->SetClientLayoutControl(mTable);
        window->ShowAtPlace();
    }
    ~ZpEqualizerTableScript()
    {
        mWindow.reset();
        mPlugin->mHostAdapter = nullptr;
    }
    ZpEqualizerTableScript(const ZpEqualizerTableScript&) = delete;
    ZpEqualizerTableScript& operator=(const ZpEqualizerTableScript&) = delete;

    ZpControl* GetWindow() const { return mWindow.get(); }
    ZpEqualizerAudioEffectPlugin& GetEffect()
    {
        return *static_cast<ZpEqualizerAudioEffectPlugin*>(mPlugin->GetProduct());
    }
    // The screen points the script uses: band 2's on/off button, and three quarters along band 4's
    // gain tracker.
    ZpPoint GetEnablePoint() const { return Centre(mTable->GetEnableButton(1)); }
    ZpPoint GetGainPoint() const
    {
        ZpControl* gain = mTable->GetGainTracker(3);
        return static_cast<ZpScriptRoot*>(mWindow.get())->ToScreen(gain, gain->GetWidth() * 3 / 4, gain->GetHeight() / 2);
    }
    std::string GetTrace() const
    {
        std::string text;
        for (const std::string& line : mTrace)
            text += line + "\n";
        return text;
    }

    void SendAutomation(int32_t index, double value) override
    {
        char number[32];
        std::snprintf(number, sizeof number, "%.4f", value);
        mTrace.push_back(mPlugin->GetParameterName(index).ToUTF8String() + " " + number + " " +
                         mPlugin->GetParameterValueNameFrom01(index, value).ToUTF8String());
    }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}

private:
    ZpPoint Centre(ZpControl* control) const
    {
        return static_cast<ZpScriptRoot*>(mWindow.get())->ToScreen(control, control->GetWidth() / 2,
                                                                    control->GetHeight() / 2);
    }

    std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> mPlugin;
    std::unique_ptr<ZpControl> mWindow;
    ZpEqualizerBandTable* mTable = nullptr;
    std::vector<std::string> mTrace;
};
