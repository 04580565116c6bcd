#include "core/zp_library.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "plugin/framework/zp_plugin_host.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A product with one record of each scalar kind.
class TestEffect : public ZpAudioEffectPlugin
{
public:
    static const char* const kItems[3];

    TestEffect()
    {
        ZpEffectParameter::SetupFloat(mRecords[0], "Gain", "Gain", "", -24.0, 24.0, 0.0);
        ZpEffectParameter::SetupInteger(mRecords[1], "Steps", "Steps", 1, 16, 4);
        ZpEffectParameter::SetupEnumeration(mRecords[2], "Mode", "Mode", kItems, 3, 1);
        ZpEffectParameter::SetupBoolean(mRecords[3], "Invert", "Invert", false);
        mRecords[4].mKind = kZpParameterText;
        for (ZpEffectParameter& record : mRecords)
            record.mFlags = kZpParameterExposed | kZpParameterRandom;
        mRecords[1].mFlags |= kZpParameterCallsUpdate;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = 5;
        sLive++;
    }
    ~TestEffect() override { sLive--; }

    void OnCreated() override { mCreated++; }
    void ParameterChanged(int32_t index) override { mChanged.push_back(index); }
    void Update() override { mUpdates++; }
    int32_t InitProcessing(int32_t channels, int32_t rate) override
    {
        mChannels = channels;
        mRate = rate;
        return 7;
    }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t count) override { mProcessed += count; }
    int32_t GetLatency() override { return 33; }
    int32_t GetTailSize() override { return 44; }

    ZpEffectParameter mRecords[5];
    int32_t mCreated = 0;
    int32_t mUpdates = 0;
    int32_t mChannels = 0;
    int32_t mRate = 0;
    int32_t mProcessed = 0;
    std::vector<int32_t> mChanged;
    static int sLive;
};

const char* const TestEffect::kItems[3] = {"Soft", "Medium", "Hard"};
int TestEffect::sLive = 0;
int sCalls = 0;

intptr_t TestInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    sCalls++;
    return ZpProductInterface<TestEffect>(effect, code, arguments);
}

int sEndCodes = 0;

intptr_t CountingInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    if (code == 1)
        sEndCodes++;
    return TestInterface(effect, code, arguments);
}

intptr_t FailingInterface(void*, int32_t, ZpPluginArguments*)
{
    return 0;
}

intptr_t NoDescriptionInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    if (effect == nullptr)
        effect = new TestEffect();
    if (code == 2)
        return 0;
    return static_cast<TestEffect*>(effect)->Dispatch(code, arguments);
}

} // namespace

TEST(ZpPlugin, DispatchCodesAndResults)
{
    TestEffect* effect = new TestEffect();
    ZpPluginArguments empty;
    EXPECT_EQ(effect->Dispatch(2, &empty), reinterpret_cast<intptr_t>(&effect->GetDescription()));
    for (int32_t code : {7, 8, 9, 10, 16, 17, 18, 19, 21, 99, -1})
        EXPECT_EQ(effect->Dispatch(code, &empty), -1) << code;
    EXPECT_EQ(effect->Dispatch(103, &empty), 33);
    EXPECT_EQ(effect->Dispatch(105, &empty), 44);
    ZpPluginArguments init(kZpArgumentValue, 2, kZpArgumentValue, 48000);
    EXPECT_EQ(effect->Dispatch(100, &init), 7);
    EXPECT_EQ(effect->mChannels, 2);
    EXPECT_EQ(effect->mRate, 48000);
    EXPECT_EQ(effect->mUpdates, 1);
    EXPECT_EQ(TestEffect::sLive, 1);
    EXPECT_EQ(effect->Dispatch(1, &empty), 0);
    EXPECT_EQ(TestEffect::sLive, 0);
}

TEST(ZpPlugin, ParameterChangedCallsUpdateForOutOfRangeAndFlaggedRecords)
{
    TestEffect effect;
    struct Case
    {
        intptr_t index;
        int32_t updates;
    } cases[] = {{-1, 1}, {5, 1}, {0, 0}, {1, 1}, {4, 0}, {1000000, 1}};
    for (const Case& c : cases)
    {
        effect.mUpdates = 0;
        ZpPluginArguments block(kZpArgumentValue, c.index);
        effect.Dispatch(4, &block);
        EXPECT_EQ(effect.mUpdates, c.updates) << c.index;
        EXPECT_EQ(effect.mChanged.back(), static_cast<int32_t>(c.index));
    }
}

TEST(ZpPlugin, RandomizeKeepsRangesAndSkipsUnflaggedRecords)
{
    TestEffect effect;
    effect.mRecords[0].mFlags = kZpParameterExposed; // not random
    for (int round = 0; round < 200; round++)
    {
        double amount = 1.0;
        ZpPluginArguments block(kZpArgumentValue, reinterpret_cast<intptr_t>(&amount));
        effect.Dispatch(15, &block);
        EXPECT_EQ(effect.mRecords[0].mReal.mValue, 0.0);
        EXPECT_GE(effect.mRecords[1].mInteger.mValue, 1);
        EXPECT_LE(effect.mRecords[1].mInteger.mValue, 16);
        EXPECT_GE(effect.mRecords[2].mEnumeration.mValue, 0);
        EXPECT_LE(effect.mRecords[2].mEnumeration.mValue, 2);
        EXPECT_LE(effect.mRecords[3].mBoolean.mValue, 1);
    }
    // Below the boolean threshold the boolean never changes.
    effect.mRecords[3].mBoolean.mValue = 1;
    for (int round = 0; round < 50; round++)
    {
        effect.Randomize(0.49);
        EXPECT_EQ(effect.mRecords[3].mBoolean.mValue, 1);
    }
    effect.Randomize(std::nan(""));
    EXPECT_GE(effect.mRecords[1].mInteger.mValue, 1);

    // At 0.5 the boolean is drawn and takes both values.
    bool seen[2] = {false, false};
    for (int round = 0; round < 50; round++)
    {
        effect.Randomize(0.5);
        seen[effect.mRecords[3].mBoolean.mValue & 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(ZpPlugin, RandomizeDrawsOncePerRecordFromTheSharedSequence)
{
    // The shared sequence from state 1 gives 41, 18467, 6334, 26500, 19169 (the well-known first
    // values of that generator).
    TestEffect effect;
    effect.mRecords[4].mFlags = kZpParameterRandom; // a text record: never drawn
    const uint32_t saved = ZpRandomSeed;
    ZpRandomSeed = 1;
    effect.Randomize(0.5);
    // Real: 0 + 2 * 24 * 41 / 32767 - 24.
    EXPECT_NEAR(effect.mRecords[0].mReal.mValue, 48.0 * 41.0 / 32767.0 - 24.0, 1e-12);
    // Integer: 4 + round(15 * 18467 / 32767 - 7.5) = 4 + round(0.954) = 5.
    EXPECT_EQ(effect.mRecords[1].mInteger.mValue, 5);
    // Enumeration: 1 + round(3 * 6334 / 32767 - 1.5) = 1 + round(-0.92) = 0.
    EXPECT_EQ(effect.mRecords[2].mEnumeration.mValue, 0);
    // Boolean: bit 16 of the state, the low bit of 26500.
    EXPECT_EQ(effect.mRecords[3].mBoolean.mValue, 0);
    EXPECT_EQ(ZpRandom(), 19169);
    EXPECT_EQ(effect.mRecords[0].mReal.mPrevious, effect.mRecords[0].mReal.mValue);
    ZpRandomSeed = saved;
}

TEST(ZpAudioEffectPlugin, GainRampOfDecibelAndLinearRecords)
{
    ZpEffectParameter db;
    ZpEffectParameter::SetupFloat(db, "Gain", "Gain", "", -24.0, 24.0, 0.0);
    db.mReal.mValue = 20.0; // previous 0 dB
    double start = 0.0, step = 0.0, factor = 1.0;
    EXPECT_TRUE(ZpAudioEffectPlugin::GetGainRamp(db, 100, &start, &step, &factor));
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_NEAR(step, (10.0 - 1.0) / 100.0, 1e-12);
    EXPECT_FALSE(ZpAudioEffectPlugin::GetGainRamp(db, 100, &start, &step, &factor));
    EXPECT_NEAR(start, 10.0, 1e-12);

    ZpEffectParameter linear;
    ZpEffectParameter::SetupFloat(linear, "Level", "Level", "", 0.0, 2.0, 1.0, "",
                                  &ZpAudioEffectPlugin::LinearAmplitudeText);
    linear.mReal.mValue = 0.0;
    float samples[4] = {1, 1, 1, 1};
    float* channels[1] = {samples};
    ZpAudioEffectPlugin::ApplyGain(linear, channels, 1, 4, &factor);
    EXPECT_FLOAT_EQ(samples[0], 1.0f);
    EXPECT_FLOAT_EQ(samples[1], 0.75f);
    EXPECT_FLOAT_EQ(samples[3], 0.25f);
}

// A held gain keeps its power: every block's start is the gain of the value it starts from, bit for
// bit, from the first block at 0 dB through moves, holds and returns, for decibel and square-root
// records.
TEST(ZpAudioEffectPlugin, GainRampStartsAtTheGainOfItsValueWhetherHeldOrMoved)
{
    const double values[] = {0.0, 0.0, -3.0, -3.0, 6.0, 0.0, 24.0, 24.0, -24.0, -3.0};
    for (const bool squareRoot : {false, true})
    {
        auto gain = [&](double v) { return (squareRoot ? v * v : std::pow(10.0, v * 0.05)) * 2.0; };
        ZpEffectParameter record;
        ZpEffectParameter::SetupFloat(record, "Gain", "Gain", "", -24.0, 24.0, 0.0, "",
                                      squareRoot ? &ZpAudioEffectPlugin::SquareRootAmplitudeText : nullptr);
        double previous = 0.0;
        for (const double v : values)
        {
            record.mReal.mValue = v;
            double start = 0.0, step = 0.0, factor = 2.0;
            const bool moves = ZpAudioEffectPlugin::GetGainRamp(record, 64, &start, &step, &factor);
            EXPECT_EQ(moves, v != previous) << v;
            EXPECT_EQ(start, gain(previous)) << squareRoot << " " << v;
            EXPECT_EQ(ZpAudioEffectPlugin::GetGainRamp(record, 64, &start, &step, &factor), false);
            EXPECT_EQ(start, gain(v)) << squareRoot << " " << v;
            EXPECT_EQ(step, 0.0);
            previous = v;
        }
    }
}

TEST(ZpPluginHost, CreationCompletesAndDestructionSendsOneEndCode)
{
    sCalls = 0;
    ZpAudioEffectPluginHost* host = nullptr;
    ZpPluginSystem system;
    ASSERT_EQ(CreateAudioEffectPluginHost(&system, &TestInterface, "Test", &host), kZpCreateHostOk);
    ASSERT_NE(host, nullptr);
    TestEffect* effect = static_cast<TestEffect*>(host->GetPluginObject());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mCreated, 1);
    EXPECT_EQ(host->mDescription, &effect->GetDescription());
    EXPECT_EQ(host->GetTailSize(), 44);
    EXPECT_EQ(TestEffect::sLive, 1);
    delete host;
    EXPECT_EQ(TestEffect::sLive, 0);
}

TEST(ZpPluginHost, OnlyACompletedHostEndsItsEffect)
{
    sEndCodes = 0;
    ZpAudioEffectPluginHost* host = nullptr;
    ZpPluginSystem system;
    ASSERT_EQ(CreateAudioEffectPluginHost(&system, &CountingInterface, "Test", &host), kZpCreateHostOk);
    delete host;
    EXPECT_EQ(sEndCodes, 1);
    EXPECT_EQ(TestEffect::sLive, 0);

    // Created but never completed: no end code; the effect stays with whoever made it.
    auto* incomplete = new ZpAudioEffectPluginHost();
    incomplete->mInterface = &CountingInterface;
    ASSERT_FALSE(incomplete->Create());
    TestEffect* effect = static_cast<TestEffect*>(incomplete->GetPluginObject());
    delete incomplete;
    EXPECT_EQ(sEndCodes, 1);
    EXPECT_EQ(TestEffect::sLive, 1);
    delete effect;
}

TEST(ZpPluginHost, CreationFailuresLeaveNothingBehind)
{
    ZpAudioEffectPluginHost* host = reinterpret_cast<ZpAudioEffectPluginHost*>(1);
    EXPECT_EQ(CreateAudioEffectPluginHost(nullptr, nullptr, "x", &host), kZpCreateHostNoInterface);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(CreateAudioEffectPluginHost(nullptr, &FailingInterface, "x", &host), kZpCreateHostCreationFailed);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(CreateAudioEffectPluginHost(nullptr, &NoDescriptionInterface, "x", &host), kZpCreateHostNoDescription);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(TestEffect::sLive, 0);
}

TEST(ZpPluginHost, DispatchAnswersHostCodes)
{
    static int fired = 0;
    static intptr_t value = 0;
    ZpAudioEffectPluginHost host;
    ZpPluginArguments block(kZpArgumentValue, 42);
    EXPECT_EQ(host.Dispatch(8, &block), -1);
    EXPECT_EQ(host.Dispatch(-1, &block), -1);
    EXPECT_EQ(host.Dispatch(3, &block), 0);
    EXPECT_EQ(host.Dispatch(0, &block), -1);
    host.SetCallback(5, [](ZpPluginHost*) { fired++; });
    host.SetValueCallback([](ZpPluginHost*, intptr_t v) { value = v; });
    EXPECT_EQ(ZpPlugin::CallHostDispatch(&host, 5, &block), 0);
    EXPECT_EQ(host.Dispatch(3, &block), 0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(value, 42);
}

TEST(ZpPlugin, StoreAndLoadParametersThroughXml)
{
    TestEffect effect;
    effect.mRecords[0].mReal.mValue = 12.5;
    effect.mRecords[1].mInteger.mValue = 9;
    effect.mRecords[2].mEnumeration.mValue = 2;
    effect.mRecords[3].mBoolean.mValue = 1;
    effect.mRecords[4].mKey = "Label";
    effect.mRecords[4].mTextValue = "hello";
    ZpXmlItem item("settings");
    effect.Dispatch(11, std::make_unique<ZpPluginArguments>(kZpArgumentValue, reinterpret_cast<intptr_t>(&item)).get());
    EXPECT_EQ(item.GetAttribute("parameterGain", "").ToUTF8String(), "12.500000000000");
    EXPECT_EQ(item.GetAttribute("parameterModeEnum", "").ToUTF8String(), "Hard");
    EXPECT_FALSE(item.HasAttribute("parameterMode"));

    TestEffect fresh;
    fresh.mRecords[4].mKey = "Label";
    fresh.LoadParameters(&item);
    EXPECT_EQ(fresh.mRecords[0].mReal.mValue, 12.5);
    EXPECT_EQ(fresh.mRecords[1].mInteger.mValue, 9);
    EXPECT_EQ(fresh.mRecords[2].mEnumeration.mValue, 2);
    EXPECT_EQ(fresh.mRecords[2].mEnumeration.mLoadedByName, 1);
    EXPECT_EQ(fresh.mRecords[3].mBoolean.mValue, 1);
    EXPECT_EQ(fresh.mRecords[4].mTextValue.ToUTF8String(), "hello");

    // Missing, non-finite, out-of-range and unknown values.
    ZpXmlItem odd("settings");
    odd.SetAttribute("parameterSteps", "99999999999");
    odd.SetAttribute("parameterModeEnum", "nothing");
    odd.SetAttribute("parameterGain", "nan");
    fresh.mRecords[0].mReal.mDefault = 0.0000001;
    fresh.LoadParameters(&odd);
    EXPECT_EQ(fresh.mRecords[0].mReal.mValue, 0.0);
    EXPECT_EQ(fresh.mRecords[1].mInteger.mValue, 16);
    EXPECT_EQ(fresh.mRecords[2].mEnumeration.mValue, 1);
    ZpXmlItem byIndex("settings");
    byIndex.SetAttribute("parameterMode", "-4");
    fresh.mRecords[0].mReal.mValue = 7.0;
    fresh.mRecords[0].mReal.mDefault = 1.23456789;
    fresh.LoadParameters(&byIndex);
    EXPECT_EQ(fresh.mRecords[0].mReal.mValue, 1.234568); // missing: the default with six decimals
    EXPECT_EQ(fresh.mRecords[2].mEnumeration.mValue, 0);
    EXPECT_EQ(fresh.mRecords[2].mEnumeration.mLoadedByName, 0);
    // A text record without its attribute takes its default text, not an empty one.
    fresh.mRecords[4].mTextDefault = "default text";
    fresh.mRecords[4].mTextValue = "previous";
    fresh.LoadParameters(&byIndex);
    EXPECT_EQ(fresh.mRecords[4].mTextValue.ToUTF8String(), "default text");
}
