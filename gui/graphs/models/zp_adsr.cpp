/*
 * Turns envelope settings, or two drawn envelopes, into one curve measured in samples and plays it
 * block by block. Update builds the curve and the segment end times under the lock, prepares the
 * computer for the curve and records the settings used, so that UpdateIfChanged can skip a
 * needless rebuild. Playback keeps its place in a separate ZpADSRPlayState, which NoteOn and
 * NoteOff adjust and Advance moves along. Update must have run before playback, since the playback
 * methods read the times and the computer.
 */
#include "gui/graphs/models/zp_adsr.h"

#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Indexed by Setting, so the order must match the enum. The time scale has no name here and is not
// stored.
const char* const kSettingNames[10] = {"Delay",   "Attack",    "Hold",        "Decay",      "Release",
                                       "Sustain", "Smoothing", "AttackShape", "DecayShape", "ReleaseShape"};

// The range of each setting: times 0 .. 10 s, levels 0 .. 1, shapes -1 .. 1.
double Bounded(int32_t setting, double value, double fallback)
{
    // Tested first because std::clamp would let NaN through.
    if (!std::isfinite(value))
        return fallback;
    // The comparisons rest on the enum's order: times up to kRelease, then the two levels, then
    // the shapes.
    if (setting <= ZpADSR::kRelease)
        return std::clamp(value, 0.0, 10.0);
    if (setting <= ZpADSR::kSmoothing)
        return std::clamp(value, 0.0, 1.0);
    return std::clamp(value, -1.0, 1.0);
}

} // namespace

ZpADSR::ZpADSR()
{
    settings[kDelay] = 0.0;
    settings[kAttack] = 0.01;
    settings[kHold] = 0.0;
    settings[kDecay] = 0.01;
    settings[kRelease] = 0.05;
    settings[kSustain] = 0.5;
    settings[kTimeScale] = 44100.0;
    attackEnvelope.AddPoint(0.0, 0.0);
    attackEnvelope.AddPoint(0.5, 1.0);
    attackEnvelope.AddPoint(1.0, 0.5);
    releaseEnvelope.AddPoint(0.0, 1.0);
    releaseEnvelope.AddPoint(1.0, 0.0);
}

void ZpADSR::CopySettingsFrom(const ZpADSR& other)
{
    if (&other == this)
        return;
    {
        // Only this object's lock is taken, so the caller must keep other unchanged meanwhile. The
        // block ends before Update, which takes the lock itself.
        ZpLockGuard guard(mLinkedLock != nullptr ? mLinkedLock : &mLock);
        std::copy(std::begin(other.settings), std::end(other.settings), std::begin(settings));
        custom = other.custom;
        attackEnvelope = other.attackEnvelope;
        releaseEnvelope = other.releaseEnvelope;
    }
    Update();
}

void ZpADSR::SwapBuilt(ZpADSR& other)
{
    // Stops short of kTimeScale, so each side keeps its own. mBuiltFrom is swapped whole, time
    // scale included, so a curve made at another scale would count as changed in
    // BuiltFromSettings.
    for (int32_t i = 0; i < kTimeScale; i++)
    {
        const double v = settings[i];
        settings[i] = static_cast<double>(other.settings[i]);
        other.settings[i] = v;
    }
    std::swap(times, other.times);
    curve.Swap(other.curve);
    computer.Swap(other.computer);
    std::swap(mBuiltFrom, other.mBuiltFrom);
    std::swap(mBuilt, other.mBuilt);
}

void ZpADSR::SwapSettings(ZpADSR& other)
{
    if (&other == this)
        return;
    ZpLockGuard guard(GetLock());
    SwapBuilt(other);
    std::swap(custom, other.custom);
    attackEnvelope.Swap(other.attackEnvelope);
    releaseEnvelope.Swap(other.releaseEnvelope);
}

void ZpADSR::SwapBuiltSettings(ZpADSR& other)
{
    if (&other == this)
        return;
    ZpLockGuard guard(GetLock());
    SwapBuilt(other);
}

void ZpADSR::NoteBuilt()
{
    // Includes the time scale, since a new one moves all the times. A custom curve is never marked
    // as built, because the drawn envelopes are not part of this record.
    for (int32_t i = 0; i <= kTimeScale; i++)
        mBuiltFrom[i] = settings[i];
    mBuilt = !custom;
}

bool ZpADSR::BuiltFromSettings() const
{
    if (!mBuilt || custom)
        return false;
    for (int32_t i = 0; i <= kTimeScale; i++)
        if (!(mBuiltFrom[i] == static_cast<double>(settings[i])))
            return false;
    return true;
}

void ZpADSR::UpdateIfChanged()
{
    {
        // Released before Update takes it; Update reads the settings afresh.
        ZpLockGuard guard(GetLock());
        if (BuiltFromSettings())
            return;
    }
    Update();
}

void ZpADSR::Update()
{
    ZpLockGuard guard(mLinkedLock != nullptr ? mLinkedLock : &mLock);
    if (custom)
        BuildCustom();
    else
        BuildFromSettings();
    // The computer is prepared from the finished curve, so this must follow either build.
    computer.Prepare(curve);
    NoteBuilt();
}

void ZpADSR::BuildFromSettings()
{
    const ZpRelaxed<double>* s = settings;
    const double t = s[kTimeScale];
    // Seconds times samples per second, added up. The defaults give 0, 441, 441, 882, 3087 and
    // 5292. The sustain's 0.05 s is only a stretch on the curve; how long a note is held is
    // decided by the countdown in Advance.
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
    // Each point carries the shape of the segment after it, so the attack's shape sits on the
    // points before the peak.
    add(0.0, 0.0, -s[kAttackShape], 0.0, 0.0);
    if (times[kDelayEnd] > 0.0)
        add(times[kDelayEnd], 0.0, -s[kAttackShape], smoothing, smoothing);
    add(times[kAttackEnd], 1.0, s[kDecayShape], smoothing, smoothing);
    // Delay, hold and decay points are added only when needed: a zero delay or hold would put two
    // points at the same place, and a sustain of 1 has no fall to draw. The defaults leave five
    // points.
    if (times[kHoldEnd] - 1e-20 > times[kAttackEnd])
        add(times[kHoldEnd], 1.0, s[kDecayShape], smoothing, smoothing);
    if (std::abs(s[kSustain] - 1.0) >= 1e-50)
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
    // The drawn attack covers hold and decay as well, so the three ends coincide and the delay,
    // hold and decay settings have no part. The default times give 441 for these, 2646 for the
    // sustain's end and 4851 for the release's.
    times[kAttackEnd] = times[kHoldEnd] = times[kDecayEnd] = attack;
    times[kSustainEnd] = attack + 0.05 * t;
    const double release = t * settings[kRelease];
    times[kReleaseEnd] = times[kSustainEnd] + release;

    curve = attackEnvelope;
    // Stretches X from 0..1 to samples; the drawn envelopes themselves must stay at 0..1 for the
    // next build.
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
        if (std::abs(first) >= 1e-50)
        {
            // Scales the release to start at the level where the attack ends: with the default
            // drawings 0.5 / 1 = 0.5, so it falls from 0.5 to 0. A release starting at zero cannot
            // be scaled and keeps its levels.
            const double k = curve[curve.GetCount() - 1].y / first;
            for (ZpEnvelopePoint* p : tail.points)
                p->y *= k;
            tail.miny *= k;
            tail.maxy *= k;
        }
    }
    tail.FitLevelsToRange();
    // The curve gets new points of its own, since tail ends with this method.
    for (const ZpEnvelopePoint* p : tail.points)
        curve.points.Add(new ZpEnvelopePoint(*p));
    curve.Normalize();
}

void ZpADSR::Store(bool store, ZpXmlItem* item)
{
    if (item == nullptr)
        return;
    auto setting = [&](int32_t index) {
        const ZpString name(kSettingNames[index]);
        if (store)
            item->SetAttributeDouble(name, settings[index]);
        else if (item->HasAttribute(name))
            settings[index] = Bounded(index, item->GetFoundAttribute().ToDouble(), settings[index]);
    };
    setting(kAttack);
    setting(kRelease);
    if (store)
    {
        if (custom)
            item->SetAttributeInt("CustomShape", 1);
        else
            item->RemoveAttribute("CustomShape");
    }
    else
        custom = item->GetAttribute("CustomShape", "0").ToInteger(10) != 0;
    // The mode must be known by now, as it decides which other data is read or written.
    if (custom)
    {
        ZpXmlSerializer attack(store, item->GetOrAddSubItem("EnvelopeAttack"));
        ZpXmlSerializer release(store, item->GetOrAddSubItem("EnvelopeRelease"));
        if (store)
        {
            attackEnvelope.Serialize(attack);
            releaseEnvelope.Serialize(release);
        }
        else
        {
            // Read into copies: a document that cannot be read leaves the drawn envelopes whole.
            ZpEnvelope a(attackEnvelope), r(releaseEnvelope);
            a.Serialize(attack);
            r.Serialize(release);
            // Taken only for the assignment, after the reading is done, and released before Update
            // takes it.
            ZpLockGuard guard(mLinkedLock != nullptr ? mLinkedLock : &mLock);
            attackEnvelope = a;
            releaseEnvelope = r;
        }
    }
    else
    {
        for (int32_t index : {kDelay, kHold, kDecay, kAttackShape, kDecayShape, kReleaseShape, kSustain, kSmoothing})
            setting(index);
    }
    if (!store)
        Update();
}

double ZpADSR::ValueAt(double position)
{
    // Positions may jump backwards, as in the search in NoteOn, so the computer is moved to the
    // position before each reading.
    computer.Rewind(position);
    const double v = computer.GetValue(position);
    return std::isfinite(v) ? v : 0.0;
}

double ZpADSR::Advance(ZpADSRPlayState& state, int32_t count)
{
    // Read before moving, so the result is the level at the start of the block.
    const double value = ValueAt(state.position);
    double remaining = std::max(count, 0);
    double p = state.position;
    const double decayEnd = times[kDecayEnd];
    const double sustainEnd = times[kSustainEnd];
    if (p < decayEnd)
    {
        // Attack and decay run to their end first. With the default times, position 800, countdown
        // 100 and count 256, 82 samples reach 882, 100 are held and 74 go into the release, ending
        // at 3161.
        const double step = std::min(remaining, decayEnd - p);
        p += step;
        remaining -= step;
    }
    if (remaining > 0.0 && p >= decayEnd && p < sustainEnd)
    {
        // Held at the sustain: the countdown runs by the samples of this block, and the release
        // begins at the sample where it runs out.
        if (state.countdown >= remaining)
        {
            // An idle countdown of 1e50 is too large for a block's samples to change, so without a
            // note-off the sustain holds on.
            state.countdown -= remaining;
            remaining = 0.0;
        }
        else
        {
            // A countdown of zero or less starts the release at once, and the jump to sustainEnd
            // skips the rest of the sustain stretch.
            remaining -= std::max(state.countdown, 0.0);
            p = sustainEnd;
            state.countdown = kIdle;
        }
    }
    if (remaining > 0.0 && p < kIdle)
        p += remaining;
    state.position = p;
    return value;
}

void ZpADSR::NoteOff(ZpADSRPlayState& state, int32_t offset) const
{
    // The countdown covers only held samples, so the way still to go to the decay's end is taken
    // off. At position 800 with decay end 882, offset 100 gives 18, and the release starts 82 + 18
    // = 100 samples into the block. A negative result lets the decay finish first.
    if (state.position < times[kReleaseEnd])
        state.countdown = offset - std::max(0.0, times[kDecayEnd] - state.position);
}

void ZpADSR::NoteOn(ZpADSRPlayState& state, int32_t offset)
{
    const double p = state.position;
    if (p >= times[kReleaseEnd])
        state.position = -static_cast<double>(std::max(offset, 0));
    else if (p >= times[kHoldEnd])
    {
        const double v = ValueAt(p);
        const double start = times[kDelayEnd];
        const double end = times[kAttackEnd];
        // An unshaped attack is treated as a straight line, so the level gives the place directly:
        // 0.5 with the default times gives 220.5.
        if (!custom && std::abs(settings[kAttackShape]) < 1e-50)
            state.position = start + std::clamp(v, 0.0, 1.0) * (end - start);
        else
        {
            double lo = start, hi = end;
            // Twenty halvings narrow the attack to about a millionth of its length, with a fixed
            // amount of work for the audio thread.
            for (int32_t i = 0; i < 20; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                if (ValueAt(mid) < v)
                    lo = mid;
                else
                    hi = mid;
            }
            state.position = 0.5 * (lo + hi);
        }
    }
    // Applies in all cases. A note during delay, attack or hold keeps its position and only loses
    // its pending release.
    state.countdown = kIdle;
}
