#include "gui/graphs/models/zp_adsr.h"

#include <cmath>

ZpADSR::ZpADSR()
{
    settings[kTimeScale] = 1.0;
}

void ZpADSR::Update()
{
    ZpLockGuard guard(mLock);
    if (custom)
        BuildCustom();
    else
        BuildFromSettings();
    computer.Prepare(curve);
}

void ZpADSR::BuildFromSettings()
{
    const double* s = settings;
    const double t = s[kTimeScale];
    times[kDelayEnd] = t * s[kDelay];
    times[kAttackEnd] = times[kDelayEnd] + t * s[kAttack];
    times[kHoldEnd] = times[kAttackEnd] + t * s[kHold];
    times[kDecayEnd] = times[kHoldEnd] + t * s[kDecay];
    times[kSustainEnd] = times[kDecayEnd] + 0.05 * t;
    times[kReleaseEnd] = times[kSustainEnd] + t * s[kRelease];
    curve.points.Clear();
    auto add = [&](double x, double y, double c, double smoothLeft, double smoothRight) {
        ZpEnvelopePoint& p = curve.AddPoint(x, y);
        p.flags = 0;
        p.Type = kZpEnvelopeMode2;
        p.c = c;
        p.SmoothX1 = smoothLeft;
        p.SmoothX2 = smoothRight;
    };
    const double smoothing = s[kSmoothing];
    add(0.0, 0.0, -s[kAttackShape], 0.0, 0.0);
    if (times[kDelayEnd] > 0.0)
        add(times[kDelayEnd], 0.0, -s[kAttackShape], smoothing, smoothing);
    add(times[kAttackEnd], 1.0, s[kDecayShape], smoothing, smoothing);
    if (times[kHoldEnd] - 1e-20 > times[kAttackEnd])
        add(times[kHoldEnd], 1.0, s[kDecayShape], smoothing, smoothing);
    if (std::fabs(s[kSustain] - 1.0) >= 1e-50)
        add(times[kDecayEnd], s[kSustain], 0.0, smoothing, 0.0);
    add(times[kSustainEnd], s[kSustain], s[kReleaseShape], 0.0, 0.0);
    add(times[kReleaseEnd], 0.0, 0.0, 0.0, 0.0);
    curve.minx = 0.0;
    curve.maxx = times[kReleaseEnd];
}

void ZpADSR::BuildCustom()
{
    const double t = settings[kTimeScale];
    const double attack = t * settings[kAttack];
    times[kDelayEnd] = 0.0;
    times[kAttackEnd] = times[kHoldEnd] = times[kDecayEnd] = attack;
    times[kSustainEnd] = attack + 0.05 * t;
    const double release = t * settings[kRelease];
    times[kReleaseEnd] = times[kSustainEnd] + release;

    curve = attackEnvelope;
    for (ZpEnvelopePoint* p : curve.points)
        p->x *= attack;
    curve.minx *= attack;
    curve.maxx *= attack;
    curve.minx = 0.0;
    curve.maxx = times[kReleaseEnd];

    ZpEnvelope tail(releaseEnvelope);
    for (ZpEnvelopePoint* p : tail.points)
        p->x = p->x * release + times[kSustainEnd];
    tail.minx = tail.minx * release + times[kSustainEnd];
    tail.maxx = tail.maxx * release + times[kSustainEnd];
    if (tail.GetCount() > 0 && curve.GetCount() > 0)
    {
        const double first = tail[0].y;
        if (std::fabs(first) >= 1e-50)
        {
            const double k = curve[curve.GetCount() - 1].y / first;
            for (ZpEnvelopePoint* p : tail.points)
                p->y *= k;
            tail.miny *= k;
            tail.maxy *= k;
        }
    }
    tail.FitLevelsToRange();
    for (const ZpEnvelopePoint* p : tail.points)
        curve.points.Add(new ZpEnvelopePoint(*p));
    curve.Normalize();
}
