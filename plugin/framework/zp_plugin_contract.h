#pragma once
// The product contract: the effect object every product derives from, its parameter records and
// description block, the argument block of the interface function and the integer codes that
// cross the library boundary in both directions.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_object.h"
#include "core/zp_plugin_arguments.h"
#include "core/zp_string.h"
#include "core/zp_relaxed_value.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZpXmlItem;
class ZpMIDIProcessorBase;
struct ZpHostTimeInfo;

// Interface function of a product: (effect object or null, code, arguments) -> result; code 7 and
// code 0 answer the object pointer, so the result is pointer-sized.
using ZpPluginInterfaceFunction = intptr_t (*)(void* effect, int32_t code, ZpPluginArguments* arguments);
// Host callback handed to the product: (host object, code, arguments) -> result.
using ZpPluginHostCallback = intptr_t (*)(void* host, int32_t code, ZpPluginArguments* arguments);

struct ZpEffectParameter;
// Value-to-text callback of a parameter record: the text of value (product units).
using ZpParameterTextCallback = ZpString (*)(const ZpEffectParameter& parameter, double value, void* data);
// Text-to-value callback of a real record, the reverse of its value-to-text callback: true with the
// value (product units) of a typed text, false for a text that holds none.
using ZpParameterParseCallback = bool (*)(const ZpEffectParameter& parameter, const ZpString& text, double* value,
                                          void* data);

// Record kinds.
enum ZpEffectParameterKind : int32_t
{
    kZpParameterNone = 0,
    kZpParameterReal = 1,
    kZpParameterInteger = 2,
    kZpParameterEnumeration = 3,
    kZpParameterBoolean = 4,
    kZpParameterSection = 5,
    kZpParameterAction = 6,
    kZpParameterText = 7,
};

// Record flags (first byte).
enum ZpEffectParameterFlags : uint8_t
{
    kZpParameterExposed = 0x01,
    kZpParameterStandardFont = 0x02,
    kZpParameterNoPanelControl = 0x04,
    kZpParameterTransitions = 0x08,
    kZpParameterInterpolating = 0x10,
    kZpParameterCallsUpdate = 0x20,
    kZpParameterRandom = 0x40,
    kZpParameterMainContainer = 0x80,
};

// One parameter record of a product.
struct ZpEffectParameter
{
    // The values that host calls, the editor and the audio thread all read and write are relaxed
    // atomics: a value never tears (an 8-byte one on i686 neither) and reads race with nothing.
    struct Real
    {
        double mMinimum;
        double mMaximum;
        double mDefault;
        ZpRelaxed<double> mValue;
        ZpRelaxed<double> mPending;  // the target while interpolating
        ZpRelaxed<double> mPrevious; // start of the next block's ramp
        // GetGainRamp's last conversion to a gain, made on the audio thread: the value (NaN: none
        // yet) and its gain.
        ZpRelaxed<double> mGainOf;
        ZpRelaxed<double> mGain;
    };
    struct Integer
    {
        int32_t mMinimum;
        int32_t mMaximum;
        int32_t mDefault;
        ZpRelaxed<int32_t> mValue;
        ZpRelaxed<int32_t> mPending;
    };
    struct Enumeration
    {
        const char* const* mItems; // 8-bit item names
        int32_t mCount;
        int32_t mDefault;
        ZpRelaxed<int32_t> mValue;
        uint8_t mLoadedByName;
    };
    struct Boolean
    {
        uint8_t mDefault;
        ZpRelaxed<uint8_t> mValue;
    };
    struct Section
    {
        uint8_t* mSwitch; // null for a plain heading
        uint8_t mSwitchDefault;
        int32_t mColumns;
        void* mIcon;
    };

    ZpEffectParameter();

    // Fills key, name, description, range, default, display pattern and callback as kind 1 (real),
    // with the default copied into the current and previous values.
    static void SetupFloat(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                           const ZpString& description, double minimum, double maximum, double defaultValue,
                           const ZpString& pattern = ZpString(), ZpParameterTextCallback callback = nullptr);
    static void SetupInteger(ZpEffectParameter& record, const ZpString& name, const ZpString& key, int32_t minimum,
                             int32_t maximum, int32_t defaultValue);
    static void SetupEnumeration(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                                 const char* const* items, int32_t count, int32_t defaultIndex);
    static void SetupBoolean(ZpEffectParameter& record, const ZpString& name, const ZpString& key, bool defaultValue);

    // Per-block smoothing of a real record: false with start = current when the value did not move
    // (1e-50), else start = previous value, step = (current - previous) / count.
    bool GetRamp(int32_t count, double* start, double* step);

    // The audio thread turns kZpParameterInterpolating on and off while others read the flags.
    ZpRelaxed<uint8_t> mFlags{0};
    // A product's update on the audio thread may enable or disable the record meanwhile.
    ZpRelaxed<uint8_t> mMoreFlags{0x05};
    int32_t mKind = kZpParameterNone;
    ZpString mName;
    ZpString mKey;
    ZpString mDescription;
    ZpString mGroupText;
    int32_t mReserved = 0;
    void* mCallbackData = nullptr;
    ZpParameterTextCallback mValueToText = nullptr;
    // Reads typed texts where the framework's own readers (numbers, gains, percents) do not fit.
    ZpParameterParseCallback mTextToValue = nullptr;
    ZpString mDisplayPattern;
    int32_t mHostTag = 0;
    union
    {
        Real mReal;
        Integer mInteger;
        Enumeration mEnumeration;
        Boolean mBoolean;
        Section mSection;
    };
    int32_t mCurve = 0; // 0 linear, 1 square, 2 fourth power
    ZpString mTextValue;
    // What a kind 7 record holds after loading a state without its attribute.
    ZpString mTextDefault;
    void* mGroupControl = nullptr;
};

// A typed text of a real or integer record read in product units, the reverse of its display: the
// record's own reader when it has one, decibels for the amplitude records, percent and milliseconds
// for theirs, else the leading number. False (value untouched) for a text that holds no number.
bool ZpReadParameterText(const ZpEffectParameter& record, const ZpString& text, double* value);

// A parameter group that is not a scalar (signal generator, ADSR envelope, product-made adapter).
struct ZpEffectSpecialParameter
{
    int32_t mKind = 0;
    ZpString mText1;
    ZpString mText2;
    void* mPointer1 = nullptr; // kind 3: the product's automation adapter
    void* mPointer2 = nullptr;
    int32_t mValue = 0;
};

// Level-meter data block: four level entries, a product-made object and eight gains.
class ZpMeterData
{
public:
    struct Level
    {
        uint8_t mFlag;
        int32_t mCount;
        int32_t mLimit;
        float mPrevious;
        float mCurrent;
    };

    ZpMeterData();
    ZpMeterData(const ZpMeterData&) = delete;
    ZpMeterData& operator=(const ZpMeterData&) = delete;
    ~ZpMeterData();

    // Each entry: flag cleared when its count stayed below its limit; previous = current; count 0.
    void ResetLevels();
    // The eight gains become 1 (no reduction). Inline: the audio thread does this every block.
    void ResetGains()
    {
        for (float& gain : mGains)
            gain = 1.0f;
    }
    // Takes ownership of the product's object (deleted with the block).
    void SetObject(ZpObject* object);
    ZpObject* GetObject() const { return mObject; }

    Level mLevels[4];
    float mGains[8];

private:
    ZpObject* mObject = nullptr; // owns
};

// Description block that code 2 hands out; embedded in every ZpPlugin.
class ZpEffectDescription
{
public:
    ZpEffectDescription();
    ZpEffectDescription(const ZpEffectDescription&) = delete;
    ZpEffectDescription& operator=(const ZpEffectDescription&) = delete;
    ~ZpEffectDescription();

    static constexpr uint8_t kUsesHostTime = 0x40;         // flag byte 0
    static constexpr uint8_t kPointerRecords = 0x80;       // flag byte 0
    static constexpr uint8_t kReportsGainReduction = 0x02; // flag byte 1

    // The records in use: the pointer arrays with kPointerRecords, else the contiguous array.
    int32_t GetRecordCount() const
    {
        if ((mFlags0 & kPointerRecords) != 0)
            return static_cast<int32_t>(mRecordPointers.size());
        return mRecords != nullptr ? mRecordCount : 0;
    }
    // Null for an index outside the records. Inline: the audio thread reads records every block.
    ZpEffectParameter* GetRecord(int32_t index) const
    {
        if (index < 0 || index >= GetRecordCount())
            return nullptr;
        if ((mFlags0 & kPointerRecords) != 0)
            return mRecordPointers[static_cast<size_t>(index)];
        return &mRecords[index];
    }

    uint8_t mFlags0 = 0x22;
    uint8_t mFlags1 = 0;
    ZpEffectParameter* mRecords = nullptr; // the product's
    int32_t mRecordCount = 0;
    // Kind 3: mPointer1 is an automation adapter that the product owns; the framework exposes its
    // values after the records' parameters.
    ZpEffectSpecialParameter* mSpecialRecords = nullptr; // the product's
    int32_t mSpecialCount = 0;
    std::vector<ZpEffectParameter*> mRecordPointers;
    std::vector<ZpEffectSpecialParameter*> mSpecialPointers;
    int32_t mInputBusCount = 1;
    int32_t mProcessedInputBusCount = 1;
    int32_t mThirdCount = 1;
    ZpMIDIProcessorBase* mMIDIListener = nullptr;
    ZpMeterData mMeterData;
    ZpMeterData* mMeterDataInUse = &mMeterData;
    int32_t mUnused1 = -1;
    int32_t mUnused2 = 0;
    int32_t mBlockSizeLimit = 2147483647;
    double mReals[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
};

// Host codes a product sends through its callback.
enum ZpPluginHostCode : int32_t
{
    kZpHostDropTemporaryAdapters = 4,
    kZpHostParameterSetChanged = 5,
    kZpHostReconnectEditors = 6,
    kZpHostBlockSizeLimitChanged = 7,
};

// Base of every product effect.
class ZpPlugin : public ZpEventTarget
{
public:
    ZpPlugin();
    ZpPlugin(const ZpPlugin&) = delete;
    ZpPlugin& operator=(const ZpPlugin&) = delete;
    ~ZpPlugin() override;

    virtual intptr_t Dispatch(int32_t code, ZpPluginArguments* arguments);
    virtual ZpPlugin* ConnectHost(void* host, ZpPluginHostCallback callback);
    virtual void OnCreated() {}
    // For every real record: previous value = current value.
    virtual void ResetSmoothing();
    virtual void ParameterChanged(int32_t /*index*/) {}
    virtual void Update() {}
    // A host's edit of record index to the product value value, told off the audio thread before
    // the framework takes the processing lock for the write and the ParameterChanged and Update it
    // sets off: what they will need can be made here, aside, for them only to put in place. The
    // framework deletes the result after letting the lock go, with what it holds by then (what
    // the edit replaced); null: nothing to make.
    virtual std::unique_ptr<ZpObject> PrepareEdit(int32_t /*index*/, double /*value*/) { return nullptr; }
    virtual void CreateEditor(void* /*panel*/) {}
    virtual void EditorClosed(void* /*panel*/) {}
    virtual bool StoreParameters(ZpXmlItem* item);
    virtual bool LoadParameters(ZpXmlItem* item);
    struct StoreContext
    {
        bool mStore;
        ZpXmlItem* mItem;
    };
    virtual void StoreAdditional(const StoreContext& /*context*/) {}
    virtual void SettingsLoaded() {}
    virtual void CustomCommand() {}
    virtual int32_t CustomQuery(intptr_t /*value*/) { return -1; }
    // Random variation of the records with flag 0x40 by amount (0..1).
    virtual int32_t Randomize(double amount);
    virtual int32_t CustomRequest(intptr_t /*value1*/, intptr_t /*value2*/) { return -1; }

    // Calls the host's callback; -1 without a host.
    intptr_t CallHost(int32_t code, ZpPluginArguments* arguments);
    // The callback every product gets: forwards to the host object's Dispatch.
    static intptr_t CallHostDispatch(void* host, int32_t code, ZpPluginArguments* arguments);

    ZpEffectDescription& GetDescription() { return mDescription; }
    ZpSynchronizer* GetLockReference() const { return mLockReference; }
    void SetLockReference(ZpSynchronizer* lock) { mLockReference = lock != nullptr ? lock : &mPluginLock; }
    void* GetHostObject() const { return mHostObject; }

protected:
    ZpPluginHostCallback mHostCallback = nullptr;
    void* mHostObject = nullptr;
    ZpLock mPluginLock;
    ZpSynchronizer* mLockReference;
    ZpEffectDescription mDescription;
};

// Marks a product's ProcessAudio: its code lies beside the pipeline's usual block, which calls it.
// Called from a page of its own, the product's block cost some 12 to 20 ns more in about 1 in
// 1,000 placements of the two pages in physical memory on a Zen 3 processor under Wine (moving
// either page elsewhere mended it); on the block's pages it cost more in none. On Windows the
// linker places the parts of .text named after a '$' together, sorted by name: the block's code
// (".text$zpblock1", from a page boundary on), then the products' (".text$zpblock2"). Only on a
// function defined in a source file: inline functions in a named part share one COMDAT part, which
// the mingw-w64 linker cuts short (the second one's code came out half zeros).
#if defined(_WIN32)
#define ZP_BLOCK_CODE [[gnu::section(".text$zpblock2")]]
#else
// Natively only kept together, ahead of the rest of the code.
#define ZP_BLOCK_CODE [[gnu::section(".text.hot.zpblock")]]
#endif

// Base of the audio effects: adds the processing slots and the codes 100 to 107.
class ZpAudioEffectPlugin : public ZpPlugin
{
public:
    intptr_t Dispatch(int32_t code, ZpPluginArguments* arguments) override;

    // Prepares all processing state; called with both plug-in locks held.
    virtual int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) = 0;
    virtual void UpdateEditor() {}
    // One (sub-)block; inputs and outputs are channel pointer arrays in groups of eight slots.
    virtual void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) = 0;
    virtual void ProcessUpdate() {}
    virtual int32_t IsOutputSilent() { return 0; }
    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetTailSize() { return 0; }
    virtual void SkipSamples(int32_t /*count*/) {}
    // When the host's transport starts or jumps, and at the first block after InitProcessing
    // (under both plug-in locks, before the block): what runs free of the input takes the state it
    // has samplePosition samples from the session's start (-1 where the host gives no position:
    // its start).
    virtual void RestartTransport(double /*samplePosition*/) {}
    // The style configuration ("StyleConfiguration" attributes) the product's editor uses when
    // "Style.cfg" cannot be read; false: the style pack's own.
    virtual bool GetDefaultStyleConfiguration(ZpXmlItem& /*configuration*/) { return false; }

    // InitProcessing, then Update and ResetSmoothing.
    int32_t InitProcessingAndUpdate(int32_t channelCount, int32_t sampleRate);

    // Gain ramp of a parameter over count samples (see ApplyGain); true when the gain moves.
    static bool GetGainRamp(ZpEffectParameter& parameter, int32_t count, double* start, double* step, double* factor);
    // Multiplies the first channelCount channels of channels in place by the parameter's gain ramp.
    static void ApplyGain(ZpEffectParameter& parameter, float** channels, int32_t channelCount, int32_t count,
                          double* factor);
    // Writes (add false) or adds (add true) the first channelCount inputs times the parameter's gain
    // ramp into the outputs; a missing input adds nothing and writes silence.
    static void MixGain(ZpEffectParameter& parameter, float** inputs, float** outputs, int32_t channelCount,
                        int32_t count, double* factor, bool add);

    // Value-to-text callbacks that mark a parameter as a linear or square-root amplitude.
    static ZpString LinearAmplitudeText(const ZpEffectParameter& parameter, double value, void* data);
    static ZpString SquareRootAmplitudeText(const ZpEffectParameter& parameter, double value, void* data);
    // A fraction shown in percent ("25.0%"); a typed number is read in percent.
    static ZpString PercentText(const ZpEffectParameter& parameter, double value, void* data);
    // Seconds shown in milliseconds ("250 ms"); a typed number is read in milliseconds.
    static ZpString TimeInMsText(const ZpEffectParameter& parameter, double value, void* data);
};

// The body of a product's interface function: makes the product on the first call (no effect
// object yet), answers code 7 with it and hands every other code to its Dispatch.
template <class Product>
intptr_t ZpProductInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    if (effect == nullptr)
        effect = new Product();
    if (code == 7)
        return reinterpret_cast<intptr_t>(effect);
    return static_cast<Product*>(effect)->Dispatch(code, arguments);
}
