#pragma once
// The texts of a target's Value and MaxValue records (normalised values 0..1 of the parameter a
// target moves) in the units of the parameter that the owner's first target moves: a frequency in
// hertz, a gain in decibels, whichever target the record belongs to. Multi-parameters and
// modulators put them on every target's two records; the Range record keeps its percent text.

#include "core/zp_string.h"

#include <cstdint>

class ZpAudioPlugin;
struct ZpEffectParameter;

// What the texts need of an owner of targets; the owner never drops its last target and keeps its
// first target object for its whole life.
class ZpFirstTargetOwner
{
public:
    // The plug-in that answers the text and parse requests (null: none, the texts are empty).
    virtual ZpAudioPlugin* GetFirstTargetPlugin() const = 0;
    // The plug-in's index of the parameter the first target moves.
    virtual int32_t GetFirstTargetParameter() const = 0;

protected:
    virtual ~ZpFirstTargetOwner() = default;
};

// The text of the first target's parameter at value (handed on unchanged).
ZpString ZpGetFirstTargetValueName(const ZpFirstTargetOwner& owner, double value);
// With an empty typed text: the display text of the record's current value (the record stays).
// Otherwise the record's current value becomes what the first target's parameter reads the text as
// (stored as returned, not held within 0..1; 0 when the parameter cannot read it) and the result is
// the empty text. The owner is the record's callback data.
ZpString ZpFirstTargetValueText(ZpEffectParameter& record, const ZpString& typed);
// Puts both texts on a record (callback data: owner); writes nothing when the record carries them
// for owner already.
void ZpBindFirstTargetText(ZpEffectParameter& record, ZpFirstTargetOwner* owner);
// Whether a record carries them.
bool ZpHasFirstTargetText(const ZpEffectParameter& record);
