#include "plugin/framework/zp_framework_helpers.h"

#include "core/zp_exception.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "plugin/framework/zp_audio_plugin.h"

#include <cmath>

float GetPeakAbs(const float* buffer, int32_t count)
{
    if (buffer == nullptr || count < 1)
        return 0.0f;
    if (count > 3)
    {
        float peak = 0.0f;
        VectorMaximumMagnitudeSSE(buffer, count, &peak);
        return peak;
    }
    float peak = 0.0f;
    for (int32_t i = 0; i < count; i++)
        peak = std::fmax(peak, std::fabs(buffer[i]));
    return peak;
}

ZpMessageLoopGuard::ZpMessageLoopGuard(ZpMessageLoopCounter& owner, bool checkOnly)
    : mOwner(owner)
    , mCheckOnly(checkOnly)
{
    ZpLockGuard guard(mOwner.mLock, -1);
    if (mCheckOnly)
    {
        if (mOwner.mCount > 0 && mOwner.mThread != std::this_thread::get_id())
            ZpThrowUntranslated("MessageLoopCounter not available.");
        return;
    }
    mOwner.mCount++;
    mOwner.mThread = std::this_thread::get_id();
}

ZpMessageLoopGuard::~ZpMessageLoopGuard()
{
    if (mCheckOnly)
        return;
    ZpLockGuard guard(mOwner.mLock, -1);
    mOwner.mCount--;
}

ZpLevelMeterData::ZpLevelMeterData()
    : mGains{}
{
    ResetEntries();
    ResetGains();
}

void ZpLevelMeterData::ResetEntries()
{
    for (Entry& entry : mEntries)
    {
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
    mPlugin.LowerReinitialisation();
}

bool ZpParameterReference::Resolve(ZpAudioPlugin& plugin)
{
    mIndex = plugin.FindParameterIndex(mKey);
    if (mIndex > 0)
        return true;
    const ZpString first = plugin.GetParameterID(0);
    const bool equal = first.CompareNoCase(mKey) == 0;
    mKey = first;
    return equal;
}
