/*
 * Reduces block peaks to a decaying squared level and a held peak per channel, and maps such
 * values to meter positions. Level and gain-reduction blocks both go through ProcessPeak, using
 * the decay and hold length that SetRate last stored. The position functions keep no state and
 * work on whatever value they are given. The maximum is one number shared by all channels.
 */
#include "dsp/kernels/zp_meter_ballistics.h"

#include <cmath>

namespace {

double Clamp01(double v)
{
    // NaN fails the first comparison and becomes 0.
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

double Root(double v)
{
    return std::sqrt(v > 0.0 ? v : 0.0);
}

double ReductionDB(double amplitude, double floorDB)
{
    const double a = 1.0 - amplitude;
    if (!(a > 0.0))
        return 0.0;
    // The division needs a floorDB other than 0, and a negative one for the scale to run upwards.
    // With amplitude 0.9 and a floor of -60, a = 0.1 is -20 dB and gives 40 / 60 = 0.667.
    return Clamp01((20.0 * std::log10(a) - floorDB) / (0.0 - floorDB));
}

} // namespace

ZpMeterBallistics::ZpMeterBallistics()
{
    const double k = std::exp(-1.0 / 256.0);
    for (Channel& c : mChannels)
        c.k.store(k, std::memory_order_relaxed);
}

void ZpMeterBallistics::SetRate(double rate)
{
    const double x = rate * 0.3;
    const double k = std::abs(x) < 1e-50 || !std::isfinite(x) ? 0.0 : std::exp(-1.0 / x);
    const double hold = 2.0 * rate;
    // The cap keeps the cast within int32_t; a NaN or negative rate gives no hold at all.
    const int32_t holdLength = hold > 0.0 ? (hold < 2e9 ? static_cast<int32_t>(hold) : 2000000000) : 0;
    for (Channel& c : mChannels)
    {
        c.k.store(k, std::memory_order_relaxed);
        c.holdLength.store(holdLength, std::memory_order_relaxed);
    }
}

void ZpMeterBallistics::ProcessPeak(int channel, double value, int count)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    if (!std::isfinite(value))
        value = 0.0;
    const int n = count > 0 ? count : 0;
    Channel& c = mChannels[channel];
    // Raising k to n applies the whole block's decay in one step, so the fall does not depend on
    // how silence is split into blocks.
    const double decayed =
        std::pow(c.k.load(std::memory_order_relaxed), static_cast<double>(n)) * c.level.load(std::memory_order_relaxed);
    const double square = value * value;
    // The small constant keeps a silent level from decaying into denormal numbers.
    c.level.store((square > decayed ? square : decayed) + 1e-15, std::memory_order_relaxed);
    if (value > c.heldPeak.load(std::memory_order_relaxed))
    {
        c.heldPeak.store(value, std::memory_order_relaxed);
        c.counter.store(0, std::memory_order_relaxed);
    }
    else
    {
        const int32_t counter = c.counter.load(std::memory_order_relaxed);
        // Compares before adding, so the counter stops at 2000000000 and cannot overflow.
        const int32_t next = counter < 2000000000 - n ? counter + n : 2000000000;
        // The hold ends on block boundaries: with 96000 samples and blocks of 512, the 188th block
        // (96256) releases the peak.
        if (next >= c.holdLength.load(std::memory_order_relaxed))
        {
            c.heldPeak.store(value, std::memory_order_relaxed);
            c.counter.store(0, std::memory_order_relaxed);
        }
        else
            c.counter.store(next, std::memory_order_relaxed);
    }
    if (value > mMaximum.load(std::memory_order_relaxed))
        mMaximum.store(value, std::memory_order_relaxed);
}

void ZpMeterBallistics::Reset(bool clearMaximum)
{
    for (Channel& c : mChannels)
    {
        c.level.store(0.0, std::memory_order_relaxed);
        c.heldPeak.store(0.0, std::memory_order_relaxed);
        c.counter.store(0, std::memory_order_relaxed);
    }
    if (clearMaximum)
        ResetMaximum();
}

double ZpMeterBallistics::LevelBarPosition(double level)
{
    return Root(Root(level));
}

double ZpMeterBallistics::PeakMarkerPosition(double peak)
{
    return Root(peak);
}

double ZpMeterBallistics::ReductionBarPosition(double level)
{
    // A level above 1 makes the difference negative, which Root turns into 0; a level of 0.25
    // gives sqrt(0.5) = 0.707.
    return Root(1.0 - Root(level));
}

double ZpMeterBallistics::ReductionMarkerPosition(double peak)
{
    return Root(1.0 - peak);
}

double ZpMeterBallistics::ReductionBarPositionDB(double level, double floorDB)
{
    return ReductionDB(Root(level), floorDB);
}

double ZpMeterBallistics::ReductionMarkerPositionDB(double peak, double floorDB)
{
    return ReductionDB(peak, floorDB);
}
