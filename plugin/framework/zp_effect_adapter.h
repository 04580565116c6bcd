#pragma once
// A product behind the host-facing plug-in: the product is created through its interface function,
// its exposed scalar records and compound values become automatable parameters, blocks go to its
// ProcessAudio, four multi-parameters and twenty MIDI mappings drive its parameters, and the state
// is the "settings" document of its records and of the plug-in's own settings.
//
// Threads. The audio thread never waits for a lock other than the processing lock's short copies,
// never allocates and never touches the editor: MIDI learn, program changes and meter levels are
// queued and carried out by ProcessUpdate, the editor's update on the GUI thread. Where locks are
// taken together the order is: editor lock, processing lock, multi-parameter lock.

#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_host.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_settings_document.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class ZpPluginParameters;

class ZpAudioEffectPluginToAudioPluginAdapter : public ZpAudioPlugin
{
public:
    // One exposed record of the product as one normalised parameter. The kinds differ in what the
    // subclasses of zp_record_adapters.h give them (text, parsing, type, ramps, editor refresh);
    // the conversions of a kind are the static functions, which other adapters share.
    class RecordAdapter : public AutomationAdapter
    {
    public:
        RecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner, int32_t record);
        // Into the pending value while the record interpolates (floating and integer records).
        void SetValue(int32_t index, double value, bool silent) override;
        // The current value, also while the record interpolates.
        double GetValue(int32_t index) override;
        // Floating and integer records: the pending value takes the current one, then record flag
        // 0x10 is set or cleared.
        void SetInterpolating(int32_t index, bool on) override;
        double GetPendingValue(int32_t index) override;
        // The current value, whether or not the record interpolates.
        void SetRampValue(int32_t index, double value) override;
        double GetValueStamp(int32_t index) override;
        const double* GetValueStampAddress(int32_t index) override;
        // The record's name, with the section in brackets when it has one ("Gain (Output)").
        ZpString GetName(int32_t index) override;
        ZpString GetNameWithoutSection(int32_t index) override;
        // The record's group text and the section, joined by " - ".
        ZpString GetSection(int32_t index) override;
        // The key under which links and mappings find the parameter: the group text and the name.
        ZpString GetID(int32_t index) override;
        // The ID of earlier versions, the record's settings key, which stored links and mappings
        // may still hold (FindParameterIndex accepts it when no parameter has it as its ID).
        ZpString GetStoredKey() const;
        ZpString GetValueName(int32_t index) override;
        ZpString GetValueNameFrom01(int32_t index, double x) override;
        double ParseValueName(int32_t index, const ZpString& text) override;
        double GetDefaultValue(int32_t index) override;
        bool CanRandomize() override;
        // Only with the record's flag 0x40.
        void Randomize(double amount) override;
        // The panel shows the record's value again.
        void UpdateEditor() override;
        // The product's PrepareEdit of the record with the product value of the write.
        std::unique_ptr<ZpObject> PrepareValue(int32_t index, double value) override;

        int32_t GetRecordIndex() const { return mRecord; }
        // The section text of the record's position in the table (set when the adapters are made).
        void SetSectionText(const ZpString& section) { mSection = section; }

        // Normalised value of a record's product value and back: floating records through their
        // curve, integers truncated, enumerations in equal bins, on/off at one half.
        static double ToNormalised(const ZpEffectParameter& record, double value);
        static double FromNormalised(const ZpEffectParameter& record, double x);
        static double ProductValue(const ZpEffectParameter& record);

    protected:
        ZpEffectParameter* Record(int32_t index) const;
        // The display text of a product value of the record.
        virtual ZpString TextOf(const ZpEffectParameter& record, double value) const = 0;
        // The product value of a text; false leaves the parameter where it is.
        virtual bool Parse(const ZpEffectParameter& record, const ZpString& text, double* value) const;
        ZpPluginParameters* Panel() const { return mOwner->mParametersPanel; }
        // The product value of a normalised value into the record's pending or current value, then
        // the product's notifications unless silent.
        void Write(ZpEffectParameter* record, double value, bool silent, bool pending);

        ZpAudioEffectPluginToAudioPluginAdapter* mOwner;
        int32_t mRecord;
    };

    ZpAudioEffectPluginToAudioPluginAdapter(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
    ~ZpAudioEffectPluginToAudioPluginAdapter() override;

    // Creates the product and its parameters; throws ZpException "Error creating plugin." on failure.
    void Initialize();

    void InitProcessing() override;
    void TransportRestarted(double samplePosition, bool started) override;
    int32_t GetLatency() override;
    int32_t GetTailSize() override;
    void Process(float** inputs, float** outputs, int32_t count) override;
    void ProcessUpdate() override;
    void Update() override;
    void UpdateEditor() override;
    // The product's editor: the parameters panel of its records ("MainPluginParameters"), whose
    // edits reach the host as automation.
    bool HasEditor() override;
    bool CreateEditor() override;
    // The product's.
    bool GetDefaultStyleConfiguration(ZpXmlItem& configuration) override;

    // The whole state: writes into the document, or loads from it (under both locks).
    void Store(ZpSettingsDocument& document, bool store);
    // The same on a "settings" element: StoreSettings, then channel mode, bypass, block size and
    // upsampling.
    virtual void Store(bool store, ZpXmlItem* item);
    // The product's parameters and the standard settings under both locks; what presets and the
    // active-preset slots hold.
    void StoreSettings(bool store, ZpXmlItem* item);
    // The shell's own settings beside the product's: StoreExtraSettings first, then the controllers,
    // multi-parameters, active presets and the preset index. A shell build may add settings of its
    // own after them.
    virtual void StoreStandardSettings(bool store, ZpXmlItem* item);
    void StoreControllers(bool store, ZpXmlItem* item);
    // The same over mappings of the caller's (kControllers and kNoteControllers of them): a load
    // that allocates outside the processing lock.
    void StoreControllers(bool store, ZpXmlItem* item, ZpControllerMapping* controllers, ZpNoteControllerMapping* notes);
    void StoreMultiParameters(bool store, ZpXmlItem* item);
    void StoreActivePresets(bool store, ZpXmlItem* item);

    // ---- multi-parameters and MIDI mappings
    static constexpr int32_t kMultiParameters = 4;
    static constexpr int32_t kControllers = 16;
    static constexpr int32_t kNoteControllers = 4;
    ZpMultiParameter& GetMultiParameter(int32_t index) { return *mMultiParameters[static_cast<size_t>(index)]; }
    ZpControllerMapping mControllers[kControllers];
    ZpNoteControllerMapping mNoteControllers[kNoteControllers];
    // The default mappings of the named multi-parameters (after an active preset is loaded).
    void SetMultiParameterMappings();
    // Looks every link and mapping up again by key (after the product rebuilt its parameters).
    void ResolveParameterKeys();
    // The record adapters' earlier IDs (their records' settings keys), as they stand or after
    // "Band 1 ".
    int32_t FindEarlierParameterKey(const ZpString& key) override;
    // The global index of a record's adapter; -1 for a record without one.
    int32_t ParameterIndexOfRecord(int32_t record);
    // The first controller mapping drives "Dry/wet" unless it is already enabled.
    void BindDryWet();

    bool ProcessMIDIController(int32_t delta, double time, int32_t channel, int32_t controller, double value) override;
    void ProcessAftertouch(int32_t delta, double time, int32_t channel, int32_t note, double pressure) override;
    void ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend) override;
    void ProcessNote(int32_t delta, double time, int32_t channel, int32_t note, double velocity, bool on) override;
    // The host hears the value; recording multi-parameters link the parameter.
    void SendAutomation(int32_t index, double value) override;

    // MIDI learn: ProcessUpdate calls this with (channel + 1, controller) of every controller event
    // that arrived since (GUI thread).
    std::function<void(int32_t, int32_t)> mOnLearn;

    // ---- active presets ("presets.active" of the product)
    struct ActivePreset
    {
        ZpString mName;
        ZpString mData; // the settings element as hexadecimal digits of zlib data or plain XML
    };
    static constexpr int32_t kMaxActivePresets = 1024;
    ZpString GetActivePresetsPath() const;
    // Reads the list from the file (missing or unreadable: empty) and loads its current entry.
    void ReadActivePresets();
    // The "preset" entries of a list document, at most kMaxActivePresets.
    static std::vector<ActivePreset> ParseActivePresets(ZpXmlItem& root);
    // Loads the entry at the current index; an index outside the list loads nothing and becomes 0.
    void LoadActivePreset();
    std::vector<ActivePreset> mActivePresets;
    int32_t mCurrentActivePreset = 0;
    bool mEditFlag = false;
    bool mPanelFlag = false;
    // The preset manager's current preset ("CurrentPresetIndex").
    int32_t mCurrentPresetIndex = 0;

    // ---- the editor's side (GUI thread)
    // The editor exists: meters are fed and program changes switch slots. The plug-in's own flag,
    // which attaching and detaching the editor set.
    void SetEditorOpen(bool open) { ZpAudioPlugin::SetEditorOpen(open); }
    bool IsEditorOpen() const { return ZpAudioPlugin::IsEditorOpen(); }
    // Meter levels since the last update, per shown channel (peak amplitudes).
    struct MeterLevels
    {
        float mInputs[8] = {};
        float mOutputs[8] = {};
        float mGainReduction[8] = {};
        int32_t mShown = 0;
        int32_t mFirst = 0;
    };
    // Called by ProcessUpdate with the levels gathered since the previous call.
    std::function<void(const MeterLevels&)> mOnMeters;
    int32_t GetMeterChannels() const { return mMeterShown; }
    // The meters' window over the processed channels: the shown ones (at most 8) from the first.
    int32_t GetMeterChannelCount() const { return mMeterChannels; }
    int32_t GetMeterFirstChannel() const { return mMeterFirst; }
    // Clamped to 0 .. count - shown; under the processing lock, with the held peaks cleared.
    void SetMeterFirstChannel(int32_t first);
    bool ReportsGainReduction() const { return mGainReduction; }

    // Every adapter varies its values by amount (0 .. 1; 1 draws anew), then processing is
    // initialised again; under both locks.
    void GenerateRandomSettings(double amount);
    // The configuration without multi-parameters, active presets, meters and surround.
    bool IsReducedShell() const { return mReducedShell; }
    // Whether the configuration offers upsampling; without it the product runs at the host rate.
    bool HasOversampling() const { return mOversampling; }
    // Set by a configuration before Initialize.
    void SetOversampling(bool on) { mOversampling = on; }
    // Whether MIDI controller and note bindings exist; without them none is stored, read or bound.
    bool HasControllerBindings() const { return mControllerBindings; }

    // Channel names for the description's input bus count: "In L"/"In R" and "Out L"/"Out R" with
    // "Sidechain L"/"Sidechain R" (numbered from 1 after the channel when there are several
    // side-chains), or with surround eight numbered channels per group ("In 0" .. "In 7",
    // "Sidechain 0" .. or "Sidechain 1 0" ..); the channels per group follow.
    void NameChannels(int32_t busCount, bool surround);

    // The parameter chooser for the owner window with the preselected parameter: the chosen index,
    // or -1 after Cancel (ZpSelectParameter).
    int32_t SelectParameter(ZpControl* owner, int32_t preselected);

    // Switch detection, input meters, the sub-block limit (the switching block size while a
    // multi-parameter switches) and the ramp length from "MaxLFOBlockSize".
    void BeforeProcessing(float** inputs, float** outputs, int32_t count, bool replacing) override;
    // Output and gain-reduction meters; the product's gains return to 1.
    void AfterProcessing(float** inputs, float** outputs, int32_t count, bool replacing) override;
    // The three hooks in one call while the multi-parameters are quiet (in mode Normal, nothing
    // pending) and the editor is closed.
    void ProcessPlainBlock(float** inputs, float** outputs, int32_t count) override;

    ZpAudioEffectPlugin* GetProduct() const { return mProduct; }
    // The host object the product talks to (its description and records); null without a product.
    ZpPluginHost* GetProductHost() const { return mHost.get(); }
    // The upsampling factor (clamped to 1..16) and its quality, taken over with processing
    // initialised again; blocks meanwhile come out silent (GUI thread).
    void UpdateUpsamplingFactor(int32_t factor);
    void SetHighQualityUpsampling(bool on);
    // The switching block size, under the processing lock.
    void SetMaxLFOBlockSize(int32_t samples);
    // The product's block-size limit in force (taken over at creation and on the product's request).
    int32_t GetProductBlockSizeLimit() const { return mProductBlockSizeLimit.load(); }
    // The switching block size ("MaxLFOBlockSize").
    int32_t mMaxLFOBlockSize = 32;
    // The parameters panel of the open editor, whose rows the record adapters refresh (null: none).
    // Set and cleared by the panel on the GUI thread.
    ZpPluginParameters* mParametersPanel = nullptr;

protected:
    // What a shell configuration adds: adapters after the product's parameters and before the
    // multi-parameters' (also when they are made again); settings stored ahead of the standard
    // ones; the random settings of its own parts, under both locks before processing is initialised
    // again.
    virtual void CreateExtraParameterAdapters() {}
    virtual void StoreExtraSettings(bool /*store*/, ZpXmlItem* /*item*/) {}
    virtual void GenerateExtraRandomSettings(double /*amount*/) {}
    // The GUI thread's share of ProcessUpdate: learn events and meter levels.
    virtual void DeliverQueuedWork();
    // Meter channels and rate after every InitProcessing.
    void InitProcessingActivePresets();
    void ActualiseAfterLoading() {}
    // The stereo shell without multi-parameters, active presets, the adapter's own meters and
    // surround: none of them is exposed, measured, stored or read from a loaded state. Set by a
    // derived shell before Initialize.
    bool mReducedShell = false;
    // Without it the upsampling factor stays 1 and "upsampling" and "hqupsampling" are neither
    // stored nor read.
    bool mOversampling = true;
    // Set by a configuration without MIDI controller and note bindings before Initialize.
    bool mControllerBindings = true;

private:
    // One typed adapter per exposed scalar record of the description, and one per compound value.
    void CreateParameterAdapters();
    void CreateMultiParameterAdapters();
    void PostLearn(int32_t channel, int32_t controller);
    void FeedMeters(std::atomic<float>* peaks, float** channels, int32_t count);
    void TakeOverBlockSizeLimit();

    // The adapter registered under key 0 of the host, when it has a product; with
    // pointerRecordsOnly, only when the records are reached through the description's pointer arrays.
    static ZpAudioEffectPluginToAudioPluginAdapter* RegisteredAdapter(ZpPluginHost* host, bool pointerRecordsOnly);
    // Answers of the product's host codes 4 to 7.
    static void OnDropTemporaryAdapters(ZpPluginHost* host);
    static void OnParameterSetChanged(ZpPluginHost* host);
    static void OnReconnectEditors(ZpPluginHost* host);
    static void OnBlockSizeLimitChanged(ZpPluginHost* host);

    ZpPluginInterfaceFunction mInterface;
    std::unique_ptr<ZpAudioEffectPluginHost> mHost;
    ZpAudioEffectPlugin* mProduct = nullptr; // owned through mHost
    ZpHostTimeInfo mTimeCopy;
    int32_t mProductLatency = 0;
    std::atomic<int32_t> mProductBlockSizeLimit{2147483647};
    std::array<std::unique_ptr<ZpMultiParameter>, kMultiParameters> mMultiParameters;
    bool mGainReduction = false;

    // Learn events from the audio thread to the GUI thread: one writer, one reader.
    static constexpr uint32_t kLearnSlots = 64;
    std::atomic<uint32_t> mLearn[kLearnSlots] = {};
    std::atomic<uint32_t> mLearnWrite{0};
    std::atomic<uint32_t> mLearnRead{0};

    // Meter peaks of the shown channels, raised by the audio thread and taken by the GUI thread.
    std::atomic<float> mInputPeaks[8] = {};
    std::atomic<float> mOutputPeaks[8] = {};
    std::atomic<float> mGainPeaks[8] = {};
    std::atomic<bool> mMetersFed{false};
    int32_t mMeterChannels = 0;
    int32_t mMeterShown = 0;
    int32_t mMeterFirst = 0;
    double mMeterRate = 0.0;
};
