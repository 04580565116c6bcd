#pragma once
// The delay-attack-hold-decay-sustain-release curve: an envelope built from eleven settings (or
// from two user envelopes) and a computer prepared for it. Update runs under the ADSR's lock (the
// owner's lock when one is linked). Playback walks the curve in samples block by block.

#include "core/zp_relaxed_value.h"
#include "core/zp_lock.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"

class ZpXmlItem;

// Where a playing envelope is: position in samples on the curve and the samples left before the
// release starts (1e50: no release pending). Idle: both 1e50.
struct ZpADSRPlayState
{
    double position = 1e50;
    double countdown = 1e50;
};

class ZpADSR
{
public:
    enum Setting
    {
        kDelay = 0,
        kAttack = 1,
        kHold = 2,
        kDecay = 3,
        kRelease = 4,
        kSustain = 5,
        kSmoothing = 6,
        kAttackShape = 7,
        kDecayShape = 8,
        kReleaseShape = 9,
        kTimeScale = 10,
    };
    enum Time
    {
        kDelayEnd = 0,
        kAttackEnd = 1,
        kHoldEnd = 2,
        kDecayEnd = 3,
        kSustainEnd = 4, // the release starts here
        kReleaseEnd = 5,
    };

    static constexpr double kIdle = 1e50;

    // Delay 0, attack 0.01 s, hold 0, decay 0.01 s, release 0.05 s, sustain 0.5, no smoothing or
    // shapes, 44100 samples per second; drawn attack (0, 0), (0.5, 1), (1, 0.5) and release (0, 1),
    // (1, 0). Update has not run.
    ZpADSR();
    ZpADSR(const ZpADSR&) = delete;
    ZpADSR& operator=(const ZpADSR&) = delete;
    // The settings, the time scale, the mode and the drawn envelopes, then Update.
    void CopySettingsFrom(const ZpADSR& other);
    // Exchanges the settings (not the time scale) and what Update made of them with other's,
    // under this one's lock, allocating nothing: other was made ready at the same time scale.
    void SwapSettings(ZpADSR& other);

    // Exchanges the settings (not the time scale) and what Update made of them with other's, under
    // this one's lock, allocating nothing; the mode and the drawn envelopes stay. other was made
    // ready at the same time scale from settings mode (not custom).
    void SwapBuiltSettings(ZpADSR& other);

    // Rebuilds the curve from the settings (or, in custom mode, from the two user envelopes) and
    // prepares the computer for it.
    void Update();
    // Update, unless the curve was built from these very settings and time scale (not custom):
    // nothing is allocated then.
    void UpdateIfChanged();
    // The lock Update takes instead of the ADSR's own (the owner's processing lock, so that the
    // audio thread, which holds it for its block, reads the curve without taking anything).
    void SetLock(ZpSynchronizer* lock) { mLinkedLock = lock; }
    // The lock that guards the curve and the drawn envelopes: the linked one, else the own one.
    ZpSynchronizer* GetLock() { return mLinkedLock != nullptr ? mLinkedLock : &mLock; }

    // Attributes of the element: "Attack", "Release", "CustomShape", then the drawn envelopes
    // ("EnvelopeAttack", "EnvelopeRelease") in custom mode or the other eight settings otherwise.
    // Loading takes only what is present, keeps every time within 0 .. 10 s, the levels within
    // 0 .. 1 and the shapes within -1 .. 1, and runs Update.
    void Store(bool store, ZpXmlItem* item);

    // Playback, on the audio thread (no allocation, no lock). Advance returns the curve's value at
    // the position, then moves the position by count samples: up to the end of the decay, held at
    // the sustain until the release countdown runs out (the release then starts that many samples
    // into the block), and on through the release.
    double Advance(ZpADSRPlayState& state, int32_t count);
    // A note or gate ending offset samples into the block that the next Advance covers.
    void NoteOff(ZpADSRPlayState& state, int32_t offset) const;
    // A note or gate starting offset samples into that block: from idle the attack starts there; a
    // note during the decay, sustain or release moves back into the attack to the point of the
    // current level. Cancels a pending release.
    void NoteOn(ZpADSRPlayState& state, int32_t offset);

    ZpRelaxed<double> settings[11] = {}; // read by host calls and the editor while others write them
    double times[6] = {};
    ZpEnvelope curve;
    ZpEnvelopeComputer computer;
    bool custom = false;
    ZpEnvelope attackEnvelope;  // attack, hold and decay (custom mode), X 0..1
    ZpEnvelope releaseEnvelope; // release (custom mode), X 0..1

private:
    void BuildFromSettings();
    void BuildCustom();
    double ValueAt(double position);

    // Exchanges the settings (not the time scale) and what was built of them; the caller holds the lock.
    void SwapBuilt(ZpADSR& other);
    // The settings the curve was last built from (under the lock), and whether it was.
    void NoteBuilt();
    bool BuiltFromSettings() const;

    ZpLock mLock;
    ZpSynchronizer* mLinkedLock = nullptr;
    double mBuiltFrom[11] = {};
    bool mBuilt = false;
};
