#pragma once
// The oscillator product: one periodic waveform of a signal generator on every output channel, at
// the pitch of a MIDI note (or a fixed frequency) shifted by octaves, semitones, cents, a free
// pitch and the pitch bend, spread between the channels by a width, mixed with the input.

#include "gui/graphs/models/zp_signal_generator.h"
#include "gui/window/zp_control.h"
#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <memory>

class ZpControlInvalidator;
class ZpPiano;

class ZpOscillatorAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    static constexpr int32_t kMaxChannels = 8;
    static constexpr int32_t kDefaultNote = 72;
    enum Record
    {
        kDry,
        kWet,
        kOctaves,
        kSemitones,
        kCents,
        kPitch,
        kWidth,
        kFrequency,
        kRecordCount
    };

    // The MIDI input: a note-on chooses the note, the pitch bend moves the pitch by up to two
    // semitones either way; it hears every channel.
    class MIDIProcessorType : public ZpMIDIProcessorBase
    {
    public:
        explicit MIDIProcessorType(ZpOscillatorAudioEffectPlugin* plugin)
            : mPlugin(plugin)
        {
        }
        void ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on) override;
        void ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend) override;

    private:
        ZpOscillatorAudioEffectPlugin* mPlugin;
    };

    ZpOscillatorAudioEffectPlugin();
    ~ZpOscillatorAudioEffectPlugin() override;

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    // The per-channel increments from the note, the offsets and the width (under the plug-in lock;
    // nothing before the first InitProcessing).
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    // The waveform at its phase for the host's position (its start where the host gives none).
    void RestartTransport(double samplePosition) override;
    // "NoteIndex" and the shape beside the parameters.
    void StoreAdditional(const StoreContext& context) override;
    // The editor's part on the panel (a ZpControl): the piano, bound to the note index and scrolled
    // to 200 pixels; a click on it takes effect at once.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;
    // After an edit in the product's editor: the host hears of it (code 1), then Update.
    void OnEditorChange(const ZpOnNotifyParams& params);
    // Asks for a repaint of the piano from any thread (a note from MIDI).
    void RepaintPiano();
    ZpPiano* GetPiano() const { return mPiano; }
    int32_t CustomQuery(intptr_t /*value*/) override { return -1; }
    int32_t GetTailSize() override { return -1; }

    // The base note as the piano and MIDI set it (0 .. 127).
    void SetNoteIndex(int32_t note);
    int32_t GetNoteIndex() const { return mNoteIndex; }
    double GetPitchBend() const { return mPitchBend; }
    double GetIncrement(int32_t channel) const { return mIncrement[channel]; }
    double GetPhase(int32_t channel) const { return mPhase[channel]; }
    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator() { return mGenerator; }
    MIDIProcessorType& GetMIDIListener() { return mMIDI; }

    // The Frequency record's text: "Disabled" at its minimum, else the frequency of its log10 value.
    static ZpString FrequencyText(const ZpEffectParameter& parameter, double value, void* data);
    static bool IsFrequencyOff(double value);

private:
    int32_t mChannels = 0;
    int32_t mSampleRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpEffectSpecialParameter mSpecial[1];
    ZpSignalGenerator mGenerator;
    void* mSignalEditor = nullptr;
    ZpRelaxed<int32_t> mNoteIndex{kDefaultNote}; // MIDI notes on the audio thread and the piano set it
    double mPhase[kMaxChannels] = {};
    double mIncrement[kMaxChannels] = {};
    double mPitchBend = 0.0;
    ZpPiano* mPiano = nullptr; // the editor's, while it is open
    std::unique_ptr<ZpControlInvalidator> mPianoInvalidator;
    MIDIProcessorType mMIDI{this};
};

// The product's interface function.
extern "C" intptr_t ZpOscillatorAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
