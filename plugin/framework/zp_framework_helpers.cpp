/*
 * Searches sample peaks, resets level-meter data, turns stored parameter keys into indices and
 * builds short texts. The parts stand alone and share no state of their own: those that need the
 * plug-in reach its parameter list, host adapter or re-initialisation counter through a reference.
 * Parameters are named by their position in the plug-in's list, so an index holds only while that
 * list keeps its order; the key is what survives a change.
 */
#include "plugin/framework/zp_framework_helpers.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "gui/lists/zp_string_list_box.h"
#include "plugin/framework/zp_audio_plugin.h"

#include <cmath>

float GetPeakAbs(const float* buffer, int32_t count)
{
    if (buffer == nullptr || count < 1)
        return 0.0f;
    // Four or more samples go to the vector kernel, one to three to the loop below, where fmax
    // passes over a NaN sample and keeps the peak so far.
    if (count > 3)
    {
        float peak = 0.0f;
        VectorMaximumMagnitudeSSE(buffer, count, &peak);
        return peak;
    }
    float peak = 0.0f;
    for (int32_t i = 0; i < count; i++)
        peak = std::fmax(peak, std::abs(buffer[i]));
    return peak;
}

ZpLevelMeterData::ZpLevelMeterData()
    : mGains{}
{
    ResetEntries();
    // Needed because mGains{} starts the gains at 0.0, while 1.0 stands for no reduction.
    ResetGains();
}

void ZpLevelMeterData::ResetEntries()
{
    for (Entry& entry : mEntries)
    {
        // The count is compared before it restarts: count 2 with limit 3 clears the flag, count 3
        // keeps it. An entry with limit 0 keeps its flag too.
        if (entry.mCount < entry.mLimit)
            entry.mFlag = false;
        entry.mPrevious = entry.mCurrent;
        entry.mCount = 0;
    }
}

void ZpLevelMeterData::ResetGains()
{
    for (double& gain : mGains)
        gain = 1.0;
}

ZpReinitialisationGuard::~ZpReinitialisationGuard()
{
    // The guard's constructor raises nothing, so the counter must have been raised before the
    // guard is made, or it ends one too low.
    mPlugin.LowerReinitialisation();
}

bool ZpParameterReference::Resolve(ZpAudioPlugin& plugin)
{
    int32_t found = plugin.FindParameterIndex(mKey);
    if (found < 0 && !mKey.IsEmpty())
    {
        // A key stored with another case or accents names the same parameter.
        const int32_t total = plugin.GetTotalParameterCount();
        for (int32_t i = 0; i < total && found < 0; i++)
        {
            const ZpString id = plugin.GetParameterID(i);
            if (id.CompareNoCase(mKey) == 0)
            {
                found = i;
                // Taking the listed spelling lets the exact lookup above match next time.
                mKey = id;
            }
        }
    }
    mIndex = found;
    return found >= 0;
}

ZpString ZpJoinTexts(const ZpString& first, const ZpString& second)
{
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    ZpString result = first;
    result.AppendText(" - ");
    result.Append(second);
    return result;
}

ZpString ZpPresetsFileName(const ZpString& folder)
{
    ZpString result = folder;
    result.AppendText("presets.xml");
    return result;
}

int32_t ZpSelectParameter(ZpAudioPlugin& plugin, ZpControl* owner, int32_t preselected)
{
    ZpStringListBoxWithTreeWindow window("ParameterSelector", ZpTranslate("Select parameter"), ZpTranslate("Global"));
    const int32_t count = plugin.GetTotalParameterCount();
    // Each entry carries its parameter index as the value, so the window selects and returns
    // indices, not row numbers.
    for (int32_t i = 0; i < count; i++)
        window.AddEntry(plugin.GetParameterSection(i), " - ", plugin.GetParameterNameWithoutSection(i), i);
    window.SelectValue(preselected);
    if (window.ShowModal(owner) != kZpModalOK)
        return -1;
    return window.GetSelectedValue();
}

void ZpBypassButtonHandler::SendBypass()
{
    if (mPlugin.mHostAdapter != nullptr)
        mPlugin.mHostAdapter->SendBypassAutomation(mPlugin.mBypass.load());
}
