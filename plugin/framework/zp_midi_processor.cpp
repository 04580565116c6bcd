/*
 * Decodes raw short MIDI messages into typed calls and hands these to listeners that accept the
 * channel. ProcessMIDIEvent converts the offset and scales the data bytes; notes then pass through
 * ProcessNotePerform, which counts them per channel and note, and controllers through
 * ProcessMIDIController. The sustain flag, the held counts and the deferred note offs are shared
 * by these methods and must change together, or notes hang or end twice. A direct ProcessNote call
 * reaches the listeners without being counted.
 */
#include "plugin/framework/zp_midi_processor.h"

#include "core/zp_exception.h"

#include <algorithm>

namespace {

// Scales a 7-bit value to 0 to 1: 127 gives 1 and 64 gives about 0.504.
constexpr double kInverse127 = 0.007874015748031496;

} // namespace

// ---------------------------------------------------------------- ZpMIDIProcessorBase

void ZpMIDIProcessorBase::AddListener(ZpMIDIProcessorBase* listener)
{
    // An object listening to itself would call itself without end, and one listed twice would get
    // each call twice. The list does not own its entries, so a listener must be removed before it
    // is destroyed.
    if (listener != nullptr && listener != this &&
        std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void ZpMIDIProcessorBase::RemoveListener(ZpMIDIProcessorBase* listener)
{
    // A pointer that is not listed changes nothing. Do not call this from inside a listener's
    // Process call: the loops below walk the same vector, and erasing invalidates their iterators.
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void ZpMIDIProcessorBase::ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity,
                                      bool on)
{
    // The mask tested is the listener's own, not this object's. A listener with mask 5 takes
    // channels 0 and 2; the default -1 takes all.
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessNote(delta, time, channel, note, velocity, on);
}

void ZpMIDIProcessorBase::ProcessAllNotesOff(int32_t delta, double time)
{
    // There is no channel to test here, so the call reaches listeners whatever their mask.
    for (ZpMIDIProcessorBase* listener : mListeners)
        listener->ProcessAllNotesOff(delta, time);
}

void ZpMIDIProcessorBase::ProcessMonoMode(int32_t delta, double time, int32_t channel)
{
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessMonoMode(delta, time, channel);
}

void ZpMIDIProcessorBase::ProcessAftertouch(int32_t delta, double time, int32_t channel, int32_t note, double pressure)
{
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessAftertouch(delta, time, channel, note, pressure);
}

void ZpMIDIProcessorBase::ProcessProgramChange(int32_t delta, double time, int32_t channel, int32_t program)
{
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessProgramChange(delta, time, channel, program);
}

void ZpMIDIProcessorBase::ProcessVolume(int32_t delta, double time, int32_t channel, double volume)
{
    // One value is kept for all channels, so the last message wins. It is set before the listeners
    // run, and they may read it back from this object.
    mVolume = volume;
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessVolume(delta, time, channel, volume);
}

void ZpMIDIProcessorBase::ProcessPan(int32_t delta, double time, int32_t channel, double pan)
{
    mPan = pan;
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessPan(delta, time, channel, pan);
}

void ZpMIDIProcessorBase::ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend)
{
    mPitchBend = bend;
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            listener->ProcessPitchBend(delta, time, channel, bend);
}

bool ZpMIDIProcessorBase::ProcessMIDIController(int32_t delta, double time, int32_t channel, int32_t controller,
                                                double value)
{
    bool result = false;
    // The call stands left of the || on purpose: with result first, a listener answering true
    // would keep the later ones from being called.
    for (ZpMIDIProcessorBase* listener : mListeners)
        if (listener->Accepts(channel))
            result = listener->ProcessMIDIController(delta, time, channel, controller, value) || result;
    return result;
}

// ---------------------------------------------------------------- ZpMIDIProcessor

ZpMIDIProcessor::ZpMIDIProcessor()
{
    // The two arrays have no initialisers in the class, and the bookkeeping relies on counts that
    // start at 0.
    std::fill(std::begin(mDeferred), std::end(mDeferred), 0);
    std::fill(std::begin(mHeld), std::end(mHeld), 0);
}

// False does not mean that nothing happened: a program change is passed on and still answers
// false, and a controller not decoded here has already been offered to the listeners.
bool ZpMIDIProcessor::ProcessMIDIEvent(int32_t delta, const uint8_t* bytes)
{
    return ZpGuardEntry("ZpMIDIProcessor::ProcessMIDIEvent", false, [&]() -> bool {
        if (bytes == nullptr)
            return false;
        // The step back is made in host samples, before scaling: offset 10 with mDeltaScale 2
        // becomes 9 and then 18, while 0 and 1 both give 0. The time below is computed from the
        // scaled offset.
        if (delta > 0)
            delta--;
        delta = ToProcessingOffset(delta);
        const uint8_t status = bytes[0];
        // Refuses data bytes in the status position and system messages, which carry no channel in
        // their low four bits.
        if (status < 0x80 || status >= 0xF0)
            return false;
        const double time = TimeAt(delta);
        const int32_t channel = status & 0x0F;
        switch (status & 0xF0)
        {
        case 0xA0:
            ProcessAftertouch(delta, time, channel, bytes[1] & 0x7F, (bytes[2] & 0x7F) * kInverse127);
            return true;
        case 0xB0:
            return ProcessMIDIController(delta, time, channel, bytes[1] & 0x7F, (bytes[2] & 0x7F) * kInverse127);
        case 0xC0:
            ProcessProgramChange(delta, time, channel, bytes[1] & 0x7F);
            return false;
        case 0xD0:
            ProcessAftertouch(delta, time, channel, -1, (bytes[1] & 0x7F) * kInverse127);
            return true;
        case 0xE0:
        {
            // 14-bit value, LSB first; the centre 8192 is exactly 0 and both ends reach -1 and 1.
            const int32_t v = (bytes[1] & 0x7F) + 128 * (bytes[2] & 0x7F);
            // There are 8192 steps below the centre but 8191 above it, hence two divisors. Bytes
            // 127, 127 give 16383, and 8191 / 8191 is 1; bytes 0, 0 give -8192 / 8192, which is
            // -1.
            const double bend = v < 8192 ? (v - 8192) / 8192.0 : (v - 8192) / 8191.0;
            ProcessPitchBend(delta, time, channel, bend);
            return true;
        }
        default: // 0x80, 0x90
        {
            int32_t velocity = bytes[2] & 0x7F;
            if (velocity > 0)
                velocity--;
            // Tests the raw byte, not the lowered velocity: byte 1 is still a note on, with
            // velocity 0.0, while a 0x90 message with byte 0 is a note off. The highest byte, 127,
            // gives 126 / 127, about 0.992.
            const bool on = (status & 0xF0) == 0x90 && bytes[2] != 0;
            ProcessNotePerform(delta, time, channel, bytes[1] & 0x7F, velocity * kInverse127, on);
            return true;
        }
        }
    });
}

int32_t ZpMIDIProcessor::ProcessNotePerform(int32_t delta, double time, int32_t channel, int32_t note, double velocity,
                                            bool on)
{
    return ZpGuardEntry("ZpMIDIProcessor::ProcessNotePerform", 0, [&]() -> int32_t {
        if (channel < 0 || channel >= kChannelSlots || note < 0 || note > 127)
            return 0;
        const int32_t slot = Slot(channel, note);
        if (on)
        {
            // A key struck again under the pedal takes back one waiting note off. Press, pedal
            // down, release, press: the deferred count goes to 1 and back to 0, so raising the
            // pedal does not cut the key that is down.
            if (mSustain && mDeferred[slot] > 0)
                mDeferred[slot]--;
            mHeld[slot]++;
            ProcessNote(delta, time, channel, note, velocity, true);
        }
        else if (mSustain)
        {
            // The note off is only counted; mHeld stays as it is, because the note still sounds
            // until the pedal rises.
            mDeferred[slot]++;
        }
        else
        {
            // A note off without a matching note on is still passed on, but the count must not
            // fall below 0.
            if (mHeld[slot] > 0)
                mHeld[slot]--;
            ProcessNote(delta, time, channel, note, velocity, false);
        }
        return 1;
    });
}

bool ZpMIDIProcessor::ProcessMIDIController(int32_t delta, double time, int32_t channel, int32_t controller,
                                            double value)
{
    return ZpGuardEntry("ZpMIDIProcessor::ProcessMIDIController", false, [&]() -> bool {
        // Listeners get the raw controller first, then any typed call made from it below. Their
        // answer is dropped: the result tells only whether this decoder knows the controller.
        ZpMIDIProcessorBase::ProcessMIDIController(delta, time, channel, controller, value);
        switch (controller)
        {
        case 7:
            ProcessVolume(delta, time, channel, value);
            return true;
        case 10:
            // Maps 0 to 1 onto -1 to 1. The middle byte 64 comes out at about 0.008, not exactly
            // 0.
            ProcessPan(delta, time, channel, value * 2.0 - 1.0);
            return true;
        case 64:
        {
            // One pedal for all channels, released per channel: every pedal-up message sends the
            // deferred note offs of its channel, also when another channel's message already
            // raised the pedal.
            const bool down = value >= 0.5;
            // The threshold of 0.5 falls between byte 63 (about 0.496, up) and byte 64 (about
            // 0.504, down).
            mSustain = down;
            if (!down && channel >= 0 && channel < kChannelSlots)
            {
                for (int32_t note = 0; note < 128; note++)
                {
                    const int32_t slot = Slot(channel, note);
                    // Each deferred note off is sent on its own, so a count of 2 gives two calls.
                    // They go straight to ProcessNote, with mHeld lowered here to keep both counts
                    // in step.
                    while (mDeferred[slot] > 0)
                    {
                        mDeferred[slot]--;
                        if (mHeld[slot] > 0)
                            mHeld[slot]--;
                        ProcessNote(delta, time, channel, note, 0.0, false);
                    }
                }
            }
            return true;
        }
        case 123:
            // Ends the notes of all channels, whichever channel the message came on.
            ProcessAllNotesOff(delta, time);
            return true;
        case 126:
            ProcessMonoMode(delta, time, channel);
            return true;
        default:
            return false;
        }
    });
}

void ZpMIDIProcessor::ProcessAllNotesOff(int32_t delta, double time)
{
    ZpGuardEntry("ZpMIDIProcessor::ProcessAllNotesOff", [&]() {
        // Listeners first hear the general call, then one note off for each counted note on. Notes
        // held only by the pedal are included, since deferring did not lower mHeld.
        ZpMIDIProcessorBase::ProcessAllNotesOff(delta, time);
        for (int32_t channel = 0; channel < kChannelSlots; channel++)
            for (int32_t note = 0; note < 128; note++)
            {
                const int32_t slot = Slot(channel, note);
                // Dropped, not sent: the loop below already ends these notes, and a later pedal-up
                // would end them again. The pedal state itself is not changed.
                mDeferred[slot] = 0;
                while (mHeld[slot] > 0)
                {
                    mHeld[slot]--;
                    ProcessNote(delta, time, channel, note, 0.0, false);
                }
            }
    });
}

void ZpMIDIProcessor::GenerateNoteEvent(int32_t delta, int32_t channel, int32_t note, double velocity, bool on)
{
    double v = velocity * 127.0;
    // Clamped before the cast, because converting a double outside the range of uint8_t is
    // undefined. The cast cuts off the fraction: velocity 0.5 gives 63.5 and is sent as 63.
    v = v < 0.0 ? 0.0 : (v > 127.0 ? 127.0 : v);
    const uint8_t bytes[4] = {static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F)),
                              static_cast<uint8_t>(note & 0x7F), static_cast<uint8_t>(v), 1};
    // The base version of this call does nothing; a derived class must override it for the message
    // to go anywhere.
    GenerateMIDIEvent(delta, bytes);
}
