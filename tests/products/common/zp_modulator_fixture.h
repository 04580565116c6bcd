/*
 * A small plug-in for the modulator tests, built around one adapter whose values start at 0.5. A
 * write that reaches the adapter replaces the stored value and is also logged in order, so that a
 * test can check both the result and how many writes led to it.
 */
#pragma once
// A plug-in with a few plain parameters ("p0", "p1", ...) that remembers what the modulators write.

#include "plugin/framework/zp_audio_plugin.h"

#include <vector>

class ZpModulatorTestValues : public ZpAudioPlugin::AutomationAdapter
{
public:
    explicit ZpModulatorTestValues(int32_t count)
        : mValues(static_cast<size_t>(count), 0.5)
    {
        mParameterCount = count;
        mWrites.reserve(1 << 14); // no allocation while modulators write
    }
    void SetValue(int32_t index, double value, bool) override
    {
        mValues[static_cast<size_t>(index)] = value;
        // When the reserved room is used up, a write still changes the value but is no longer
        // logged, because growing the vector would allocate.
        if (mWrites.size() < mWrites.capacity())
            mWrites.push_back({index, value});
    }
    double GetValue(int32_t index) override { return mValues[static_cast<size_t>(index)]; }
    ZpString GetName(int32_t index) override { return ZpString("Param ") + ZpString::FromInteger(index); }
    // Targets refer to a parameter by this ID: the key "p2" resolves to index 2.
    ZpString GetID(int32_t index) override { return ZpString("p") + ZpString::FromInteger(index); }

    struct Write
    {
        int32_t index;
        double value;
    };
    std::vector<double> mValues;
    std::vector<Write> mWrites;
};

class ZpModulatorTestPlugin : public ZpAudioPlugin
{
public:
    explicit ZpModulatorTestPlugin(int32_t count = 4)
        : mValues(new ZpModulatorTestValues(count))
    {
        AddAutomationAdapter(mValues);
        UpdateParameterMap();
    }
    void Process(float**, float**, int32_t) override {}

    ZpModulatorTestValues* mValues; // owned by the plug-in
};
