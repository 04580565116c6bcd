#pragma once
// The single-component VST 3 plug-in: audio processor and edit controller in one object around one
// host-facing plug-in.

#include "core/zp_lock.h"
#include "platform/vst3/zp_vst3_component.h"
#include "platform/vst3/zp_vst3_controller.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <atomic>
#include <vector>

class ZpAudioPluginVST3Adapter : public Vst3::Vst::AudioEffect,
                                 public Vst3::Vst::EditControllerEx1,
                                 public Vst3::Vst::IMidiMapping,
                                 public ZpAudioPluginAdapter
{
public:
    static constexpr Vst3::Vst::ParamID kBypassId = 0x7FFF;
    static constexpr Vst3::Vst::ParamID kControllerBase = 10000;
    static constexpr int32_t kControllerCount = 130; // 0..127, aftertouch 128, pitch bend 129
    static constexpr int32_t kMaxQueuedEvents = 512;

    // The host's view of the plug-in's editor (zp_vst3_editor.h).
    class ZpEditor;

    // Takes ownership of plugin, which must be initialised.
    explicit ZpAudioPluginVST3Adapter(ZpAudioPlugin* plugin);

    // ---- FUnknown, once for every interface
    Vst3::tresult PLUGIN_API queryInterface(const Vst3::TUID queryIid, void** obj) override;
    Vst3::uint32 PLUGIN_API addRef() override { return AudioEffect::addRef(); }
    Vst3::uint32 PLUGIN_API release() override { return AudioEffect::release(); }

    // ---- component and processor
    Vst3::tresult PLUGIN_API initialize(Vst3::FUnknown* context) override;
    Vst3::tresult PLUGIN_API terminate() override;
    Vst3::tresult PLUGIN_API setActive(Vst3::TBool state) override;
    Vst3::tresult PLUGIN_API setIoMode(Vst3::Vst::IoMode mode) override;
    Vst3::tresult PLUGIN_API setProcessing(Vst3::TBool state) override;
    Vst3::tresult PLUGIN_API setupProcessing(Vst3::Vst::ProcessSetup& setup) override;
    Vst3::tresult PLUGIN_API setBusArrangements(Vst3::Vst::SpeakerArrangement* inputs, Vst3::int32 numIns,
                                                Vst3::Vst::SpeakerArrangement* outputs, Vst3::int32 numOuts) override;
    Vst3::uint32 PLUGIN_API getLatencySamples() override;
    Vst3::uint32 PLUGIN_API getTailSamples() override;
    Vst3::tresult PLUGIN_API process(Vst3::Vst::ProcessData& data) override;
    Vst3::tresult PLUGIN_API setState(Vst3::IBStream* state) override;
    Vst3::tresult PLUGIN_API getState(Vst3::IBStream* state) override;

    // ---- controller
    Vst3::tresult PLUGIN_API setComponentState(Vst3::IBStream* state) override;
    Vst3::Vst::ParamValue PLUGIN_API getParamNormalized(Vst3::Vst::ParamID id) override;
    Vst3::tresult PLUGIN_API setParamNormalized(Vst3::Vst::ParamID id, Vst3::Vst::ParamValue value) override;
    Vst3::tresult PLUGIN_API getParamStringByValue(Vst3::Vst::ParamID id, Vst3::Vst::ParamValue value,
                                                   Vst3::Vst::String128 string) override;
    Vst3::tresult PLUGIN_API getParamValueByString(Vst3::Vst::ParamID id, Vst3::TChar* string,
                                                   Vst3::Vst::ParamValue& value) override;
    Vst3::IPlugView* PLUGIN_API createView(Vst3::FIDString name) override;
    Vst3::tresult PLUGIN_API getMidiControllerAssignment(Vst3::int32 busIndex, Vst3::int16 channel,
                                                         Vst3::Vst::CtrlNumber midiControllerNumber,
                                                         Vst3::Vst::ParamID& id) override;

    // ---- the plug-in's side
    void SendAutomation(int32_t index, double value) override;
    void SendBypassAutomation(bool on) override;
    void GenerateMIDIEvent(int32_t delta, const uint8_t* bytes) override;
    void PrepareProcessing() override;
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    ZpAudioPlugin* GetPlugin() const { return mPlugin; }
    const ZpString& GetHostName() const { return mHostName; }

protected:
    ~ZpAudioPluginVST3Adapter() override;

private:
    void BuildBuses();
    void BuildParameters();
    // Applies a host value by id; false for an unknown id.
    bool ApplyValue(Vst3::Vst::ParamID id, double value, bool fromProcess);
    void ReadContext(const Vst3::Vst::ProcessContext& context);
    // The audio of one block over the host's buses.
    void ProcessBuses(Vst3::Vst::ProcessData& data);
    float* Silent(int32_t count);
    float* Spare(int32_t count);

    ZpAudioPlugin* mPlugin; // owns
    ZpString mHostName;
    int32_t mProcessMode = -1;
    bool mInitialized = false;
    Vst3::Vst::SpeakerArrangement mInputArrangement = Vst3::Vst::SpeakerArr::kStereo;
    Vst3::Vst::SpeakerArrangement mOutputArrangement = Vst3::Vst::SpeakerArr::kStereo;
    double mLastSongPosition = 0.0;
    bool mAutomating = false;
    int32_t mLastLatency = -1;
    int32_t mLastTail = 0;
    ZpOutgoingEventQueue<Vst3::Vst::Event, kMaxQueuedEvents> mOutgoing;
    // Controller values the host set outside process (its GUI thread): the latest one of each
    // controller waits here, lock-free, and process applies it before the block's own changes, so
    // that MIDI controller handling never runs beside a block.
    void ApplyPendingControllers();
    std::atomic<float> mPendingControllerValue[kControllerCount] = {};
    std::atomic<bool> mPendingController[kControllerCount] = {};
    std::atomic<bool> mAnyPendingController{false};
    std::vector<float> mSilent;
    std::vector<float> mSpare;
    // The view the host holds a frame for, and that frame (no reference: the view's setFrame).
    ZpEditor* mView = nullptr;
    Vst3::IPlugFrame* mPlugFrame = nullptr;
    // Every view made (the last one first), so that a view the host keeps longer than the
    // adapter forgets it.
    std::vector<ZpEditor*> mViews;
};
