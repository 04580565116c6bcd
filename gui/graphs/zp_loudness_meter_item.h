#pragma once
// The loudness item of a metering group: one bar and one value box showing the BS.1770 loudness of
// the shown channels together, in LU on a -36 .. +18 scale, momentary, short-term or integrated as
// the item's menu chooses. The audio thread feeds the measuring core; UpdateDisplay, on the GUI
// thread in the editor's update, reads it into the bar and the box.

#include "dsp/kernels/zp_loudness_meter.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpButton;

// An entry of the mode menu: caption, help text, id (100 + mode) and icon (48 for the current mode,
// else 47).
struct ZpLoudnessModeEntry
{
    const char* caption;
    const char* help;
    int32_t id;
    int32_t icon;
};
std::vector<ZpLoudnessModeEntry> ZpLoudnessModeEntries(int32_t mode);

class ZpLoudnessMeterItem : public ZpControl
{
public:
    static constexpr double kMinimumLU = -36.0;
    static constexpr double kMaximumLU = 18.0;

    // A name shows in a static "name" at the top, the box "Content" at the bottom, the bar
    // "Channel0" between.
    ZpLoudnessMeterItem(ZpControl* parent, const ZpString& name);
    ~ZpLoudnessMeterItem() override;

    // Audio thread.
    void ProcessSamples(int32_t channel, const float* samples, int32_t count) { mMeter.AddSamples(channel, samples, count); }
    void ProcessSilence(int32_t channel, int32_t count) { mMeter.AddSilence(channel, count); }

    // While no block is processed.
    void SetRate(double rate) { mMeter.SetSampleRate(rate); }
    void SetChannelCount(int32_t n) { mMeter.SetChannelCount(n); }
    int32_t GetChannelCount() const { return mMeter.GetChannelCount(); }
    void Reset();

    // GUI thread.
    // The box's reset: the integration starts again.
    void ResetMaximum();
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    // A power in LU with one decimal, or "silence" below -100 LU.
    static ZpString FormatValue(double power);
    // The bar's position and the box's text from the current mode's reading.
    void UpdateDisplay();
    // The mode menu at the control; a chosen entry sets the mode.
    void ShowMenu(ZpControl* at);

    ZpLoudnessMeter& GetMeter() { return mMeter; }
    double GetValue() const { return mValue; }
    ZpBarMeter* GetBar() const { return mBar; }
    ZpButton* GetValueBox() const { return mValueBox; }
    ZpBarMeter::Range2Colors& GetBarRange() { return mRange; }

private:
    void OnValueClick(const ZpOnClickParams&) { ResetMaximum(); }
    void OnMenuClick(const ZpOnClickParams&) { ShowMenu(this); }

    ZpLoudnessMeter mMeter;
    int32_t mMode = ZpLoudnessMeter::kShortTerm;
    double mValue = 0.0;
    double mPosition = -1.0;
    ZpBarMeter::Range2Colors mRange;
    ZpBarMeter* mBar = nullptr;      // child
    ZpButton* mValueBox = nullptr;   // child
};
