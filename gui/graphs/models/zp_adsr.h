#pragma once
// The delay-attack-hold-decay-sustain-release curve: an envelope built from eleven settings (or
// from two user envelopes) and a computer prepared for it. Update runs under the ADSR's lock.

#include "core/zp_lock.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"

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

    ZpADSR();

    // Rebuilds the curve from the settings (or, in custom mode, from the two user envelopes) and
    // prepares the computer for it.
    void Update();

    double settings[11] = {};
    double times[6] = {};
    ZpEnvelope curve;
    ZpEnvelopeComputer computer;
    bool custom = false;
    ZpEnvelope attackEnvelope;  // attack, hold and decay (custom mode), X 0..1
    ZpEnvelope releaseEnvelope; // release (custom mode), X 0..1

private:
    void BuildFromSettings();
    void BuildCustom();

    ZpLock mLock;
};
