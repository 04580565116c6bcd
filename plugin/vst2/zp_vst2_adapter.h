#pragma once
// The plug-in object a VST 2.4 host talks to: an AudioEffectX around one host-facing plug-in.

#include "core/zp_lock.h"
#include "platform/vst2/zp_audio_effect.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <vector>

namespace Vst2 {

class ZpAudioPluginVSTAdapter : public AudioEffectX, public ZpAudioPluginAdapter
{
public:
    static constexpr int32_t kMaxQueuedEvents = 512;

    // The host's view of the plug-in's editor (zp_vst2_editor.h).
    class ZpEditor;

    // Takes ownership of plugin, which must be initialised.
    ZpAudioPluginVSTAdapter(audioMasterCallback hostCallback, ZpAudioPlugin* plugin, int32_t uniqueId);
    ~ZpAudioPluginVSTAdapter() override;

    // ---- host operations
    void setSampleRate(float newSampleRate) override;
    void setBlockSize(VstInt32 newBlockSize) override;
    void resume() override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput, VstSpeakerArrangement* pluginOutput) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput) override;
    VstInt32 canDo(char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    // Answered without asking the host: read and write (4) when there is a parameter, else 0.
    VstInt32 getAutomationState() override;
    // The products' version, the one the VST 3 class information carries.
    VstInt32 getVendorVersion() override;
    // An instrument (flagged as a synth) or an effect.
    VstPlugCategory getPlugCategory() override;
    // The plug-in's tail in samples; 1 (none) for a plug-in without one, 0 (the host's default)
    // when it does not say.
    VstInt32 getTailSize() override;

    // ---- the plug-in's side
    void SendAutomation(int32_t index, double value) override;
    void SendBypassAutomation(bool on) override;
    void GenerateMIDIEvent(int32_t delta, const uint8_t* bytes) override;
    void PrepareProcessing() override;
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    ZpAudioPlugin* GetPlugin() const { return mPlugin; }

private:
    void PerformProcessing(float** inputs, float** outputs, VstInt32 count, bool replacing);
    void ReadHostTime();
    void SendQueuedEvents();
    static VstMidiEvent MakeMidiEvent(int32_t delta, const uint8_t* bytes);
    void CopyText(char* target, const ZpString& text, size_t size);

    ZpAudioPlugin* mPlugin; // owns
    std::vector<uint8_t> mChunk;
    double mLastSongPosition = 0.0;
    ZpOutgoingEventQueue<VstMidiEvent, kMaxQueuedEvents> mOutgoing;
    VstMidiEvent mSending[2 * kMaxQueuedEvents];
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2 * kMaxQueuedEvents];
    } mEvents;
    bool mAutomating = false;
    bool mConstructed = false;
    int32_t mReportedLatency = -1;
    VstInt32 mHostVersion = 1;
    int32_t mInputs = 0;
    int32_t mOutputs = 0;
};

} // namespace Vst2
