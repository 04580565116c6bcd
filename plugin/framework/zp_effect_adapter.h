#pragma once
// A product behind the host-facing plug-in: the product is created through its interface function,
// its exposed scalar records become automatable parameters, blocks go to its ProcessAudio and the
// state is the "settings" document of its records and of the plug-in's own settings.

#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_host.h"
#include "plugin/framework/zp_settings_document.h"

#include <memory>

class ZpAudioEffectPluginToAudioPluginAdapter : public ZpAudioPlugin
{
public:
    // The exposed records of kinds 1 to 4, one normalised parameter each.
    class RecordAdapter : public AutomationAdapter
    {
    public:
        RecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner, std::vector<int32_t> records);
        void SetValue(int32_t index, double value, bool silent) override;
        double GetValue(int32_t index) override;
        double GetValueStamp(int32_t index) override;
        const double* GetValueStampAddress(int32_t index) override;
        ZpString GetName(int32_t index) override;
        ZpString GetID(int32_t index) override;
        ZpString GetValueName(int32_t index) override;
        ZpString GetValueNameFrom01(int32_t index, double x) override;
        double ParseValueName(int32_t index, const ZpString& text) override;
        bool IsInterpolated(int32_t index) override;
        int32_t GetType(int32_t index) override;
        double GetDefaultValue(int32_t index) override;

        // Normalised value of a record's product value and back.
        static double ToNormalised(const ZpEffectParameter& record, double value);
        static double FromNormalised(const ZpEffectParameter& record, double x);
        static double ProductValue(const ZpEffectParameter& record);

    private:
        ZpEffectParameter* Record(int32_t index) const;
        ZpString TextOf(const ZpEffectParameter& record, double value) const;
        ZpAudioEffectPluginToAudioPluginAdapter* mOwner;
        std::vector<int32_t> mRecords;
    };

    ZpAudioEffectPluginToAudioPluginAdapter(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
    ~ZpAudioEffectPluginToAudioPluginAdapter() override;

    // Creates the product and its parameters; throws ZpException "Error creating plugin." on failure.
    void Initialize();

    void InitProcessing() override;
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

    // The whole state: writes into the document, or loads from it (under both locks).
    void Store(ZpSettingsDocument& document, bool store);

    // The parameter chooser for the owner window with the preselected parameter: the chosen index,
    // or -1 after Cancel (ZpSelectParameter).
    int32_t SelectParameter(ZpControl* owner, int32_t preselected);

    // Sub-block limit from the product's block-size limit, ramp length from "MaxLFOBlockSize".
    void BeforeProcessing(float** inputs, float** outputs, int32_t count, bool replacing) override;

    ZpAudioEffectPlugin* GetProduct() const { return mProduct; }
    // The product's block-size limit in force (taken over at creation and on the product's request).
    int32_t GetProductBlockSizeLimit() const { return mProductBlockSizeLimit.load(); }
    // The switching block size ("MaxLFOBlockSize").
    int32_t mMaxLFOBlockSize = 32;

private:
    void StoreRecords(ZpSettingsDocument& document, bool store);
    // One adapter over the exposed scalar records of the description.
    void CreateParameterAdapters();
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
};
