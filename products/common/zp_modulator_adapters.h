#pragma once
// The modulators' parameters as automation adapters of the plug-in, after the product's own: per
// modulator, in the section "LFO " + its number, 39 adapters in a fixed order (the scalar records,
// the LFO shape with 4 values and the ADSR with 11), so that a host automates a modulator like any
// parameter.

#include "core/zp_lock.h"
#include "plugin/framework/zp_audio_plugin.h"

#include <cstdint>
#include <memory>
#include <thread>

class ZpLFO;
struct ZpEffectParameter;

// What a change through an adapter reports: the modulator's index; the window refreshes from it.
struct ZpLFOAdapterHooks
{
    void (*refresh)(void* data, int32_t lfo) = nullptr;
    void* data = nullptr;
};

// A scalar record of a modulator.
class ZpLFORecordAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    enum Action
    {
        kRefresh = 0,
        kEnabled = 1,      // the switches of every modulator follow
        kReinitialise = 2, // every modulator's processing is prepared again (follower times)
    };
    ZpLFORecordAdapter(ZpLFO* const* lfos, int32_t count, int32_t lfo, int32_t record, int32_t groupCode, Action action,
                       const ZpLFOAdapterHooks& hooks);

    void SetValue(int32_t index, double value, bool silent) override;
    double GetValue(int32_t index) override;
    ZpString GetName(int32_t index) override;
    // Unique among all parameters (see the source).
    ZpString GetID(int32_t index) override;
    ZpString GetValueName(int32_t index) override;
    ZpString GetValueNameFrom01(int32_t index, double x) override;
    double ParseValueName(int32_t index, const ZpString& text) override;
    int32_t GetType(int32_t index) override;
    double GetDefaultValue(int32_t index) override;

    ZpEffectParameter* GetRecord() const;
    int32_t mGroupCode;

private:
    ZpLFO* mLFOs[8];
    int32_t mCount;
    int32_t mLFO;
    int32_t mRecord;
    Action mAction;
    ZpLFOAdapterHooks mHooks;
};

// The LFO shape (4 values: shape position, custom morph, step sequencer, smoothness) or the ADSR (11
// values: delay, attack, hold, decay, release as 10 x^4 seconds; sustain, smoothing; the three
// shapes as 2x - 1; a reserved value kept here). Writes take the plug-in's processing lock.
class ZpLFOSpecialAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    ZpLFOSpecialAdapter(ZpLFO* lfo, int32_t lfoIndex, bool adsr, int32_t groupCode, const ZpLFOAdapterHooks& hooks);

    void SetValue(int32_t index, double value, bool silent) override;
    double GetValue(int32_t index) override;
    ZpString GetName(int32_t index) override;
    ZpString GetValueName(int32_t index) override;
    ZpString GetValueNameFrom01(int32_t index, double x) override;
    double ParseValueName(int32_t index, const ZpString& text) override;
    void Randomize(double amount) override;
    void ShapeRendered() override;
    // The shape's adapter: off the audio thread it renders outside the processing lock.
    bool PublishesItself(int32_t) override { return !mADSR; }
    // The ADSR's: a host's write builds the envelope aside, and its edit swaps it in.
    std::unique_ptr<ZpObject> PrepareValue(int32_t index, double value) override;

    int32_t mGroupCode;

private:
    class PreparedADSR;
    ZpString TextOf(int32_t index, double x) const;
    // The setting an ADSR value x of index stands for.
    static double SettingOf(int32_t index, double x);
    // This thread's envelope made for the write of x to index, if any (under mPreparedLock).
    PreparedADSR* FindPrepared(int32_t index, double x);

    ZpLFO* mLFOValue;
    int32_t mLFOIndex;
    bool mADSR;
    ZpRelaxed<double> mReserved{0.5}; // written by a host call on any thread, read by others
    ZpLFOAdapterHooks mHooks;
    ZpLock mPreparedLock;
    PreparedADSR* mPrepared = nullptr; // the envelopes PrepareValue made, while they live
};

// Appends the adapters of every modulator (at most 8) to the plug-in and numbers them.
void ZpCreateLFOParameterAdapters(ZpAudioPlugin& plugin, ZpLFO* const* lfos, int32_t count,
                                  const ZpLFOAdapterHooks& hooks = ZpLFOAdapterHooks());
