// The answers the plug-in gives to a product's calls back to its host: dropping temporary
// adapters, rebuilding the parameters over changed pointer records, reconnecting editors and
// taking over a new block-size limit; the host time the product sees and the length of the
// sub-blocks that automation ramps in.
#include "plugin/framework/zp_effect_adapter.h"

#include "core/zp_display_text.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {

int32_t sInitialLimit = 2147483647;
bool sUsesHostTime = false;

// A product whose records are reached through the description's pointer arrays.
class PointerProduct : public ZpAudioEffectPlugin
{
public:
    PointerProduct()
    {
        const char* names[3] = {"Alpha", "Beta", "Gamma"};
        for (int32_t i = 0; i < 3; i++)
        {
            ZpEffectParameter::SetupFloat(mRecords[i], names[i], names[i], "", 0.0, 1.0, 0.25);
            mRecords[i].mFlags = kZpParameterExposed;
        }
        mDescription.mFlags0 |= ZpEffectDescription::kPointerRecords;
        mDescription.mRecordPointers = {&mRecords[0], &mRecords[1]};
        mDescription.mBlockSizeLimit = sInitialLimit;
        if (sUsesHostTime)
            mDescription.mFlags0 |= ZpEffectDescription::kUsesHostTime;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo* time, float**, float** outputs, int32_t count) override
    {
        mTime = *time;
        mCounts.push_back(count);
        for (int32_t c = 0; c < 2; c++)
            if (outputs[c] != nullptr)
                std::fill(outputs[c], outputs[c] + count, 0.0f);
    }
    intptr_t Send(int32_t code)
    {
        ZpPluginArguments empty;
        return CallHost(code, &empty);
    }

    ZpEffectParameter mRecords[3];
    std::vector<int32_t> mCounts;
    ZpHostTimeInfo mTime;
};

intptr_t PointerProductInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<PointerProduct>(effect, code, arguments);
}

class CountingAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    CountingAdapter(int* destroyed, int* connected)
        : mDestroyed(destroyed)
        , mConnected(connected)
    {
    }
    ~CountingAdapter() override { (*mDestroyed)++; }
    void ConnectEditor() override { (*mConnected)++; }
    ZpString GetName(int32_t) override { return "Extra"; }

private:
    int* mDestroyed;
    int* mConnected;
};

struct Fixture
{
    Fixture()
        : plugin("Pointers", &PointerProductInterface)
    {
        plugin.Initialize();
        product = static_cast<PointerProduct*>(plugin.GetProduct());
    }
    ZpAudioEffectPluginToAudioPluginAdapter plugin;
    PointerProduct* product = nullptr;
};

std::vector<int32_t> ProcessBlock(Fixture& f, int32_t count)
{
    std::vector<float> left(static_cast<size_t>(count), 0.5f), right(left);
    std::vector<float> outLeft(left), outRight(left);
    float* inputs[128] = {left.data(), right.data()};
    float* outputs[128] = {outLeft.data(), outRight.data()};
    f.product->mCounts.clear();
    f.plugin.ProcessAudio(inputs, outputs, count);
    return f.product->mCounts;
}

// The multi-parameter's first link moves Beta over its whole range.
void LinkOverBetasRange(ZpMultiParameter& multi)
{
    ZpMultiParameterItem& link = multi.GetLink(0);
    link.mKey = "Beta";
    link.mValue.mReal.mValue = 0.0;
    link.mMaxValue.mReal.mValue = 1.0;
    link.mRangeMode = kZpRangeInterval;
    multi.ResolveKeys(false);
}

} // namespace

TEST(ZpAudioEffectPluginToAudioPluginAdapter, HostCodesRebuildDropAndReconnectAdapters)
{
    Fixture f;
    ASSERT_NE(f.product, nullptr);
    // The four multi-parameters add five parameters each, in five adapters each; every record
    // has an adapter of its own.
    constexpr int32_t kOwn = 20;
    constexpr int32_t kOwnAdapters = 20;
    EXPECT_EQ(f.plugin.GetParameterCount(), 2 + kOwn);

    // The product adds a record to its pointer array and says so: the parameters follow.
    f.product->GetDescription().mRecordPointers.push_back(&f.product->mRecords[2]);
    EXPECT_EQ(f.product->Send(kZpHostParameterSetChanged), 0);
    EXPECT_EQ(f.plugin.GetParameterCount(), 3 + kOwn);
    EXPECT_EQ(f.plugin.GetParameterName(2).ToUTF8String(), "Gamma");
    EXPECT_EQ(f.plugin.FindParameterIndex("Gamma"), 2);
    f.plugin.SetParameter(2, 1.0);
    EXPECT_EQ(f.product->mRecords[2].mReal.mValue, 1.0);

    // Temporary adapters go on code 4; code 6 reconnects every adapter's editor.
    int destroyed = 0, connected = 0;
    auto* temporary = new CountingAdapter(&destroyed, &connected);
    temporary->mTemporary = true;
    f.plugin.AddAutomationAdapter(temporary);
    f.plugin.AddAutomationAdapter(new CountingAdapter(&destroyed, &connected));
    f.plugin.UpdateParameterMap();
    EXPECT_EQ(f.plugin.GetAdapterCount(), 5 + kOwnAdapters);
    f.product->Send(kZpHostReconnectEditors);
    EXPECT_EQ(connected, 2);
    f.product->Send(kZpHostDropTemporaryAdapters);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(f.plugin.GetAdapterCount(), 4 + kOwnAdapters);
    EXPECT_EQ(f.plugin.GetParameterCount(), 4 + kOwn);
    EXPECT_EQ(f.plugin.GetParameterName(f.plugin.FindParameterIndex("Extra")).ToUTF8String(), "Extra");

    // Contiguous records: codes 5 and 6 change nothing.
    f.product->GetDescription().mFlags0 &= static_cast<uint8_t>(~ZpEffectDescription::kPointerRecords);
    f.product->Send(kZpHostReconnectEditors);
    f.product->Send(kZpHostParameterSetChanged);
    EXPECT_EQ(connected, 2);
    EXPECT_EQ(f.plugin.GetAdapterCount(), 4 + kOwnAdapters);
    EXPECT_EQ(f.plugin.GetParameterCount(), 4 + kOwn);

    // Codes without an answer.
    for (int32_t code : {1, 2, 3})
        EXPECT_EQ(f.product->Send(code), 0) << code;
    EXPECT_EQ(f.product->Send(8), -1);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, BlockSizeLimitCutsTheProductsBlocks)
{
    sInitialLimit = 100;
    Fixture f;
    sInitialLimit = 2147483647;
    EXPECT_EQ(f.plugin.GetProductBlockSizeLimit(), 100);
    f.plugin.SetMaxBlockSize(1024);
    const std::vector<int32_t> cut = ProcessBlock(f, 1000);
    EXPECT_EQ(std::accumulate(cut.begin(), cut.end(), 0), 1000);
    EXPECT_EQ(cut.size(), 10u);
    for (int32_t count : cut)
        EXPECT_LE(count, 100);

    struct Case
    {
        int32_t limit;
        int32_t pieces;
    } cases[] = {{2147483647, 1}, {256, 4}, {0, 1}, {-5, 1}, {1000, 1}, {999, 2}};
    for (const Case& c : cases)
    {
        f.product->GetDescription().mBlockSizeLimit = c.limit;
        f.product->Send(kZpHostBlockSizeLimitChanged);
        EXPECT_EQ(ProcessBlock(f, 1000).size(), static_cast<size_t>(c.pieces)) << c.limit;
    }
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, OnlyAProductThatAsksSeesTheHostTime)
{
    for (bool asks : {false, true})
    {
        sUsesHostTime = asks;
        Fixture f;
        sUsesHostTime = false;
        EXPECT_EQ(f.plugin.mUsesHostTime, asks);
        f.plugin.mTime = ZpHostTimeInfo{98.0, 12.5, 12.0, 7, 8};
        ProcessBlock(f, 64);
        const ZpHostTimeInfo& seen = f.product->mTime;
        if (asks)
        {
            EXPECT_EQ(seen.mTempo, 98.0);
            EXPECT_EQ(seen.mBarStart, 12.0);
            EXPECT_EQ(seen.mNumerator, 7);
            EXPECT_EQ(seen.mDenominator, 8);
        }
        else
        {
            EXPECT_EQ(seen.mTempo, -1.0);
            EXPECT_EQ(seen.mSongPosition, -1.0);
            EXPECT_EQ(seen.mBarStart, -1.0);
            EXPECT_EQ(seen.mNumerator, -1);
            EXPECT_EQ(seen.mDenominator, -1);
        }
    }
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, AutomationRampsInSwitchingBlocks)
{
    Fixture f;
    f.product->mRecords[0].mFlags |= kZpParameterTransitions;
    f.plugin.UpdateParameterMap();
    f.plugin.SetMaxBlockSize(1024);
    ProcessBlock(f, 64); // the first block records where ramps start
    // 32 samples after construction, 256 once a document without "MaxLFOBlockSize" is loaded.
    struct Case
    {
        int32_t count;
        std::vector<int32_t> pieces;
    };
    const Case fresh[] = {{32, {32}}, {64, {32, 32}}, {100, {25, 25, 25, 25}}};
    const Case loaded[] = {{64, {64}}, {256, {256}}, {512, {256, 256}}};
    double value = 0.0;
    for (const Case& c : fresh)
    {
        f.plugin.SetParameter(0, value += 0.1);
        EXPECT_EQ(ProcessBlock(f, c.count), c.pieces) << c.count;
    }
    ZpSettingsDocument empty;
    f.plugin.Store(empty, false);
    EXPECT_EQ(f.plugin.mMaxLFOBlockSize, 256);
    for (const Case& c : loaded)
    {
        f.plugin.SetParameter(0, value += 0.1);
        EXPECT_EQ(ProcessBlock(f, c.count), c.pieces) << c.count;
    }
    // Without a move nothing is cut.
    EXPECT_EQ(ProcessBlock(f, 512), std::vector<int32_t>{512});
}

// Host parameter writes, reads and MIDI on the audio thread while the product has its adapters
// rebuilt (code 5) and temporary ones dropped (code 4) on another thread: no call meets a deleted
// or half-made adapter (use-after-free under AddressSanitizer, a race under ThreadSanitizer).
TEST(ZpAudioEffectPluginToAudioPluginAdapter, RebuildsRacingHostCallsAndBlocks)
{
    Fixture f;
    ASSERT_NE(f.product, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> rebuilds{0};
    std::thread product([&]() {
        int destroyed = 0, connected = 0;
        while (!stop.load())
        {
            f.product->Send(kZpHostParameterSetChanged);
            auto* temporary = new CountingAdapter(&destroyed, &connected);
            temporary->mTemporary = true;
            f.plugin.AddAutomationAdapter(temporary);
            f.plugin.UpdateParameterMap();
            f.product->Send(kZpHostDropTemporaryAdapters);
            rebuilds++;
        }
    });
    const uint8_t controller[3] = {0xB0, 7, 100};
    std::vector<float> left(64, 0.5f), right(left), outLeft(left), outRight(left);
    float* inputs[128] = {left.data(), right.data()};
    float* outputs[128] = {outLeft.data(), outRight.data()};
    for (int32_t i = 0; i < 3000 || rebuilds.load() < 50; i++)
    {
        const double value = (i % 10) / 10.0;
        f.plugin.SetParameter(i % 2, value);
        f.plugin.SetParameterIfChanged(1 - i % 2, value);
        EXPECT_GE(f.plugin.GetParameter(i % 2), 0.0);
        EXPECT_FALSE(f.plugin.GetParameterName(0).IsEmpty());
        f.plugin.ProcessMIDIEvent(0, controller);
        if (i % 8 == 0)
            f.plugin.ProcessAudio(inputs, outputs, 64);
    }
    stop = true;
    product.join();
    EXPECT_EQ(f.plugin.GetParameterCount(), 2 + 20);
    EXPECT_EQ(f.plugin.GetParameterName(1).ToUTF8String(), "Beta");
}

// The product rebuilds its parameters (code 5) on its thread while the audio thread runs blocks
// that apply a switching multi-parameter's link and a controller mapping: the keys are looked up
// again aside and the indices put in place under the locks the blocks read them under (under
// ThreadSanitizer the unlocked writes race with the blocks' reads). Both still reach their
// parameters afterwards.
TEST(ZpAudioEffectPluginToAudioPluginAdapter, RebuildsResolveLinksAndMappingsBesideBlocks)
{
    Fixture f;
    ASSERT_NE(f.product, nullptr);
    ZpMultiParameter& multi = f.plugin.GetMultiParameter(0);
    multi.mEnabled.mBoolean.mValue = 1;
    multi.mMode = ZpMultiParameter::kSwitch;
    multi.mSwitchTime.mReal.mValue = 0.005;
    multi.GetLink(0).mKey = "Alpha";
    multi.ResolveKeys(false);
    ZpControllerMapping& mapping = f.plugin.mControllers[0];
    mapping.mEnabled = true;
    mapping.mController = 7;
    mapping.mKey = "Beta";
    mapping.ResolveKey();
    ASSERT_EQ(multi.GetLink(0).mParameterIndex, 0);
    ASSERT_EQ(mapping.mParameterIndex, 1);
    const int32_t value = f.plugin.FindParameterIndex("MultiParameter 1");
    ASSERT_GE(value, 0);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&]() {
        std::vector<float> left(64, 0.5f), right(left), outLeft(left), outRight(left);
        float* inputs[128] = {left.data(), right.data()};
        float* outputs[128] = {outLeft.data(), outRight.data()};
        for (int32_t i = 0; !stop.load() || i < 100; i++)
        {
            if (i % 10 == 0)
                f.plugin.SetParameter(value, (i / 10) % 2 == 0 ? 1.0 : 0.0);
            const uint8_t controller[3] = {0xB0, 7, static_cast<uint8_t>(i % 128)};
            f.plugin.HostMIDIEvent(0, controller);
            f.plugin.ProcessAudio(inputs, outputs, 64);
            blocks++;
        }
    });
    for (int32_t i = 0; i < 200 || blocks.load() < 100; i++)
        f.product->Send(kZpHostParameterSetChanged);
    stop = true;
    audio.join();

    EXPECT_EQ(multi.GetLink(0).mParameterIndex, 0);
    EXPECT_EQ(multi.GetLink(0).mKey.ToUTF8String(), "Alpha");
    EXPECT_EQ(mapping.mParameterIndex, 1);
    f.plugin.SetParameter(value, 1.0);
    ProcessBlock(f, 512);
    EXPECT_EQ(f.product->mRecords[0].mReal.mValue, 1.0) << "the link moves Alpha";
    const uint8_t controller[3] = {0xB0, 7, 127};
    f.plugin.HostMIDIEvent(0, controller);
    ProcessBlock(f, 64);
    EXPECT_EQ(f.product->mRecords[1].mReal.mValue, 1.0) << "the mapping moves Beta";
}

// Display texts of a multi-parameter shown in its first link's units, asked for on two host
// threads while the product rebuilds its parameters (code 5): the multi-parameter's value text and
// parse, and its first link's Value text and parse, read the first link's parameter index as the
// rebuild puts it in place (under ThreadSanitizer an unlocked read races with the resolve's
// write). The texts stay the first parameter's.
TEST(ZpAudioEffectPluginToAudioPluginAdapter, RebuildsBesideFirstLinkDisplayTexts)
{
    Fixture f;
    ASSERT_NE(f.product, nullptr);
    ZpMultiParameter& multi = f.plugin.GetMultiParameter(0);
    multi.mValueMode = ZpMultiParameter::kByFirstParameter;
    LinkOverBetasRange(multi);
    const int32_t value = f.plugin.FindParameterIndex("MultiParameter 1");
    int32_t linkValue = -1;
    for (int32_t i = 0; i < f.plugin.GetParameterCount(); i++)
        if (f.plugin.GetParameterName(i).ToUTF8String() == "MultiParameter 1 Value")
            linkValue = i;
    ASSERT_GE(value, 0);
    ASSERT_GE(linkValue, 0);
    const std::string beta = f.plugin.GetParameterValueNameFrom01(1, 0.75).ToUTF8String();
    const ZpString typed = ZpString::FromUTF8(beta);
    ASSERT_EQ(f.plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String(), beta);

    std::atomic<bool> stop{false};
    auto texts = [&]() {
        for (int32_t i = 0; !stop.load() || i < 100; i++)
        {
            EXPECT_EQ(f.plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String(), beta);
            EXPECT_NEAR(f.plugin.ParseParameterValueName(value, typed), 0.75, 1e-6);
            EXPECT_EQ(f.plugin.GetParameterValueNameFrom01(linkValue, 0.75).ToUTF8String(), beta);
            EXPECT_NEAR(f.plugin.ParseParameterValueName(linkValue, typed), 0.75, 1e-6);
        }
    };
    std::thread host(texts), editor(texts);
    for (int32_t i = 0; i < 200; i++)
        f.product->Send(kZpHostParameterSetChanged);
    stop = true;
    host.join();
    editor.join();
    EXPECT_EQ(multi.GetLink(0).mParameterIndex, 1);
}

// A multi-parameter's value text asked for on a host thread while the editor's thread loads states
// that show it in percents and in its first link's units in turn: the value mode is read as the
// load writes it (under ThreadSanitizer a plain field races). Every text is one of the two.
TEST(ZpAudioEffectPluginToAudioPluginAdapter, LoadsBesideValueTextsOfEitherValueMode)
{
    Fixture f;
    ASSERT_NE(f.product, nullptr);
    ZpMultiParameter& multi = f.plugin.GetMultiParameter(0);
    LinkOverBetasRange(multi);
    const int32_t value = f.plugin.FindParameterIndex("MultiParameter 1");
    ASSERT_GE(value, 0);
    ZpXmlItem percents("State"), byFirst("State");
    multi.mValueMode = ZpMultiParameter::kPercents;
    f.plugin.Store(true, &percents);
    multi.mValueMode = ZpMultiParameter::kByFirstParameter;
    f.plugin.Store(true, &byFirst);
    const std::string beta = f.plugin.GetParameterValueNameFrom01(1, 0.75).ToUTF8String();
    const std::string percent = ZpFormatPercents(0.75).ToUTF8String();
    ASSERT_NE(beta, percent);
    ASSERT_EQ(f.plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String(), beta);

    std::atomic<bool> stop{false};
    std::thread host([&]() {
        for (int32_t i = 0; !stop.load() || i < 100; i++)
        {
            const std::string text = f.plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String();
            EXPECT_TRUE(text == beta || text == percent) << text;
        }
    });
    for (int32_t i = 0; i < 100; i++)
        f.plugin.Store(false, i % 2 == 0 ? &percents : &byFirst);
    stop = true;
    host.join();
    EXPECT_EQ(multi.mValueMode.Load(), ZpMultiParameter::kByFirstParameter);
    EXPECT_EQ(f.plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String(), beta);
}
