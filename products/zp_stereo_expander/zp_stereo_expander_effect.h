#pragma once
// The stereo expander product: a scaled side signal (left minus right), optionally band-limited by a
// resonant low-pass and high-pass pair, added to the left channel and taken from the right, plus a
// delayed side signal; the sum of the channels never changes.

#include "plugin/framework/zp_plugin_contract.h"

#include <vector>

// One resonant two-pole section: y = b0 x + b1 x1 + b2 x2 + c1 y1 + c2 y2.
struct ZpResonantFilterSection
{
    double frequency = 0.0, resonance = 0.0, rate = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;

    // Both hold the frequency below Nyquist (at most 0.49 of the rate), so every rate gives a
    // finite, stable section.
    void DesignLowPass(double f, double r, double fs);
    void DesignHighPass(double f, double r, double fs);
    static double HoldBelowNyquist(double f, double fs);
};

class ZpStereoExpanderAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kDepth,
        kHighPass,
        kLowPass,
        kResonance,
        kDelay,
        kDelayDepth,
        kRecordCount
    };

    ZpStereoExpanderAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    bool LoadParameters(ZpXmlItem* item) override;
    int32_t IsOutputSilent() override;
    int32_t GetTailSize() override { return 2048; }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    bool IsFilterEnabled() const { return mFilterEnabled; }
    const ZpResonantFilterSection& GetLowPass() const { return mLowPass; }
    const ZpResonantFilterSection& GetHighPass() const { return mHighPass; }
    int32_t GetDelayLength() const { return static_cast<int32_t>(mLines[0].size()); }

private:
    double Effective(int32_t index) const;
    // Resizes a delay line keeping its contents in time order, stretched linearly.
    void ResizeLine(int32_t channel, int32_t length);
    // The band filters and the delay lines back to silence, their lengths kept.
    void ClearState();
    double Band(int32_t channel, double x);

    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    std::vector<float> mLines[2];
    std::vector<float> mOrdered; // a line's content in time order while it is resized
    int32_t mLineAt[2] = {};
    // Per channel, low-pass then high-pass: x1, x2, y1, y2.
    double mState[2][2][4] = {};
    ZpResonantFilterSection mLowPass, mHighPass;
    bool mFilterEnabled = false;
};

// The product's interface function.
extern "C" intptr_t ZpStereoExpanderAudioEffectPluginInterface(void* effect, int32_t code,
                                                               ZpPluginArguments* arguments);
