#pragma once
// MIDI decoding: raw short messages into typed calls, the held-note bookkeeping behind the sustain
// pedal and all-notes-off, the host's time information, and the listeners filtered by channel.

#include <cstdint>
#include <vector>

// Host time information handed to the product with each block.
struct ZpHostTimeInfo
{
    double mTempo = 120.0;      // beats per minute
    double mSongPosition = 0.0; // beats
    double mBarStart = 0.0;     // beats
    int32_t mNumerator = 4;
    int32_t mDenominator = 4;
};

// Receiver of typed MIDI calls (delta: offset in the block in samples, time: position in beats,
// channel 0..15).
class ZpMIDIProcessorBase
{
public:
    ZpMIDIProcessorBase() = default;
    ZpMIDIProcessorBase(const ZpMIDIProcessorBase&) = delete;
    ZpMIDIProcessorBase& operator=(const ZpMIDIProcessorBase&) = delete;
    virtual ~ZpMIDIProcessorBase() = default;

    virtual void ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on);
    virtual void ProcessAllNotesOff(int32_t delta, double time);
    virtual void ProcessMonoMode(int32_t delta, double time, int32_t channel);
    // note -1 for channel pressure
    virtual void ProcessAftertouch(int32_t delta, double time, int32_t channel, int32_t note, double pressure);
    virtual void ProcessProgramChange(int32_t delta, double time, int32_t channel, int32_t program);
    virtual void ProcessVolume(int32_t delta, double time, int32_t channel, double volume);
    virtual void ProcessPan(int32_t delta, double time, int32_t channel, double pan);
    virtual void ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend);
    virtual bool ProcessMIDIController(int32_t delta, double time, int32_t channel, int32_t controller, double value);

    void AddListener(ZpMIDIProcessorBase* listener);
    void RemoveListener(ZpMIDIProcessorBase* listener);
    int32_t GetListenerCount() const { return static_cast<int32_t>(mListeners.size()); }

    double GetVolume() const { return mVolume; }
    double GetPan() const { return mPan; }
    double GetPitchBend() const { return mPitchBend; }

    double mVolume = 0.5;
    double mPan = 0.0;
    double mPitchBend = 0.0;
    // Bit c: calls for MIDI channel c (low 5 bits of the channel number) are taken.
    int32_t mChannelMask = -1;

protected:
    bool Accepts(int32_t channel) const { return (static_cast<uint32_t>(mChannelMask) >> (channel & 31)) & 1u; }
    std::vector<ZpMIDIProcessorBase*> mListeners; // not owned
};

// The decoder every plug-in object is.
class ZpMIDIProcessor : public ZpMIDIProcessorBase
{
public:
    static constexpr int32_t kChannelSlots = 17;

    ZpMIDIProcessor();

    void ProcessAllNotesOff(int32_t delta, double time) override;
    bool ProcessMIDIController(int32_t delta, double time, int32_t channel, int32_t controller, double value) override;
    // Raw 3-byte message; true when it was one of the handled kinds.
    virtual bool ProcessMIDIEvent(int32_t delta, const uint8_t* bytes);
    virtual void GenerateNoteEvent(int32_t delta, int32_t channel, int32_t note, double velocity, bool on);
    virtual void GenerateMIDIEvent(int32_t /*delta*/, const uint8_t* /*bytes*/) {}

    // Note bookkeeping between the decoder and ProcessNote.
    int32_t ProcessNotePerform(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on);

    int32_t GetHeldNotes(int32_t channel, int32_t note) const { return mHeld[Slot(channel, note)]; }
    int32_t GetDeferredNoteOffs(int32_t channel, int32_t note) const { return mDeferred[Slot(channel, note)]; }
    bool IsSustainDown() const { return mSustain; }

    // The one conversion of a host offset (host samples into the block) for every host interface:
    // the offset in the processing block, and the time of that offset in beats.
    int32_t ToProcessingOffset(int32_t hostOffset) const { return hostOffset * (mDeltaScale > 1 ? mDeltaScale : 1); }
    double TimeAt(int32_t processingOffset) const
    {
        const double rate = mSampleRate > 0 ? mSampleRate : 44100.0;
        return processingOffset * mTime.mTempo / (rate * 60.0) + mTime.mSongPosition;
    }

    ZpHostTimeInfo mTime;
    double mCycleStart = -1.0;
    double mCycleEnd = -1.0;
    int32_t mSampleRate = 44100; // the processing rate
    // Processing samples per host sample (the upsampling factor): host offsets are scaled by it, so
    // that offsets and times match the processing rate.
    int32_t mDeltaScale = 1;

protected:
    static int32_t Slot(int32_t channel, int32_t note)
    {
        const int32_t c = channel < 0 ? 0 : (channel >= kChannelSlots ? kChannelSlots - 1 : channel);
        return c * 128 + (note & 127);
    }

    bool mSustain = false;
    int32_t mDeferred[kChannelSlots * 128];
    int32_t mHeld[kChannelSlots * 128];
};
