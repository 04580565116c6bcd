#include "products/zp_utility/zp_utility_effect.h"

#include "plugin/vst2/zp_vst2_adapter.h"
#include "products/common/zp_product_factory.h"
#include "products/common/zp_reduced_shell.h"
#include "support/zp_product_fixture.h"
#include "support/zp_processing_lock_probes.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using U = ZpUtilityAudioEffectPlugin;

std::unique_ptr<ZpProductAdapter> MakeUtility(const std::string& attributes, int32_t rate = 44100)
{
    auto plugin = ZpMakeProduct("ZpUtility", &ZpUtilityAudioEffectPluginInterface, rate);
    ZpLoadProductXml(*plugin, "<settings " + attributes + "/>");
    return plugin;
}

std::vector<float> Noise(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    for (float& s : v)
    {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>((seed >> 8) / 16777216.0 * 1.6 - 0.8);
    }
    return v;
}

Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// The utility's plug-in as its entry makes it, driven through the VST 2 interface.
class Vst2Utility
{
public:
    explicit Vst2Utility(int32_t rate = 44100)
        : mPlugin(
              ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpUtility", &ZpUtilityAudioEffectPluginInterface, 410, 100))
    {
        auto* adapter = new Vst2::ZpAudioPluginVSTAdapter(&HostCallback, mPlugin, 0x5A757469);
        mEffect = adapter->getAeffect();
        Call(Vst2::effOpen);
        Call(Vst2::effSetSampleRate, 0, nullptr, static_cast<float>(rate));
        Call(Vst2::effSetBlockSize, 512);
        Call(Vst2::effMainsChanged, 1);
    }
    ~Vst2Utility()
    {
        Call(Vst2::effMainsChanged, 0);
        Call(Vst2::effClose);
    }
    Vst2Utility(const Vst2Utility&) = delete;
    Vst2Utility& operator=(const Vst2Utility&) = delete;

    ZpAudioPlugin& Plugin() const { return *mPlugin; }
    U& Product() const
    {
        return *static_cast<U*>(static_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(mPlugin)->GetProduct());
    }
    // The host parameter of a record, found by its name.
    int32_t Index(const char* name) const
    {
        for (int32_t i = 0; i < mPlugin->GetParameterCount(); i++)
            if (mPlugin->GetParameterNameWithoutSection(i).ToUTF8String() == name)
                return i;
        ADD_FAILURE() << name;
        return 0;
    }
    void Set(int32_t index, float value) { mEffect->setParameter(mEffect, index, value); }
    void Set(const char* name, float value) { Set(Index(name), value); }
    // The host's arrangement of channels in and out, while the plug-in is suspended.
    void Arrange(int32_t channels)
    {
        Vst2::VstSpeakerArrangement in{}, out{};
        in.type = out.type = channels == 1 ? Vst2::kSpeakerArrMono : Vst2::kSpeakerArrStereo;
        in.numChannels = out.numChannels = channels;
        Call(Vst2::effMainsChanged, 0);
        Call(Vst2::effSetSpeakerArrangement, reinterpret_cast<Vst2::VstIntPtr>(&in), &out);
        Call(Vst2::effMainsChanged, 1);
    }
    // Stereo blocks out of place.
    void Run(std::vector<float>& left, std::vector<float>& right, int32_t block)
    {
        std::vector<float> outLeft(left.size()), outRight(right.size());
        for (size_t at = 0; at < left.size(); at += static_cast<size_t>(block))
        {
            const int32_t n = static_cast<int32_t>(std::min(left.size() - at, static_cast<size_t>(block)));
            float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {outLeft.data() + at, outRight.data() + at};
            mEffect->processReplacing(mEffect, in, out, n);
        }
        left.swap(outLeft);
        right.swap(outRight);
    }

private:
    void Call(Vst2::VstInt32 opcode, Vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        mEffect->dispatcher(mEffect, opcode, 0, value, ptr, opt);
    }

    ZpAudioPlugin* mPlugin; // the adapter's
    Vst2::AEffect* mEffect = nullptr;
};

// Every channel of a stereo run lags the input by exactly delay samples.
void ExpectDelayedBy(Vst2Utility& host, size_t delay, const char* what)
{
    std::vector<float> l = Noise(delay + 3000, 21), r = Noise(delay + 3000, 22);
    const std::vector<float> l0 = l, r0 = r;
    host.Run(l, r, 256);
    for (size_t i = 0; i < l.size(); i++)
    {
        ASSERT_EQ(l[i], i < delay ? 0.0f : l0[i - delay]) << what << ": left " << i;
        ASSERT_EQ(r[i], i < delay ? 0.0f : r0[i - delay]) << what << ": right " << i;
    }
}

} // namespace

TEST(ZpUtilityAudioEffectPlugin, PanoramaMatrixVolumeAndTexts)
{
    auto plugin = MakeUtility("parameterpanorama=\"-1\"");
    EXPECT_EQ(plugin->GetParameterValueName(2).ToUTF8String(), "100% left");
    std::vector<float> l = Noise(300, 1), r = Noise(300, 2);
    const std::vector<float> l0 = l, r0 = r;
    ZpRunStereo(*plugin, l, r, 100);
    for (size_t i = 0; i < l.size(); i++)
    {
        EXPECT_FLOAT_EQ(l[i], l0[i] + r0[i]);
        EXPECT_EQ(r[i], 0.0f);
    }
    plugin = MakeUtility("parameterpanorama=\"0.5\" parameterVolume=\"0.5\"");
    l = l0, r = r0;
    ZpRunStereo(*plugin, l, r, 64, false);
    for (size_t i = 0; i < l.size(); i++)
    {
        EXPECT_NEAR(l[i], 0.25 * 0.5 * l0[i], 1e-7);
        EXPECT_NEAR(r[i], 0.25 * (r0[i] + 0.5 * l0[i]), 1e-7);
    }
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "-12.0 dB");
    U& u = ZpProductOf<U>(*plugin);
    EXPECT_EQ(u.GetRecord(U::kBasic).mDescription.ToUTF8String(),
              "<name>Basic panel</name> contains basic audio processing features.");
    const std::string help = u.GetRecord(U::kExpression).mDescription.ToUTF8String();
    EXPECT_NE(help.find("</example><p><p>Expressions use traditional"), std::string::npos);
    EXPECT_EQ(help.substr(help.size() - 35), "Constants: <i>pi, e, sqrt2, ln2</i>");
    auto fresh = ZpMakeProduct("ZpUtility", &ZpUtilityAudioEffectPluginInterface);
    EXPECT_EQ(ZpProductOf<U>(*fresh).GetRecord(U::kExpression).mTextValue.ToUTF8String(), "x");
    // A state without the formula loads the default one, and the stage stays on.
    ZpLoadProductXml(*fresh, "<settings parameterExpression=\"x*0.5\"/>");
    ZpLoadProductXml(*fresh, "<settings parameterExpressionEnabled=\"1\"/>");
    EXPECT_EQ(ZpProductOf<U>(*fresh).GetRecord(U::kExpression).mTextValue.ToUTF8String(), "x");
    EXPECT_TRUE(ZpProductOf<U>(*fresh).IsExpressionActive());
}

// The DC blocker's sections against y[n] = c y[n-1] + x[n] - x[n-1] run in single precision,
// cascaded; swap, polarity and the coder round trip.
TEST(ZpUtilityAudioEffectPlugin, DcBlockerSwapAndCoder)
{
    auto plugin = MakeUtility("parameterDCBlocker=\"1\" parameterDCBlockerAttenuationEnum=\"-12dB / octave\"");
    std::vector<float> l(2000, 0.5f), r = Noise(2000, 3);
    const std::vector<float> r0 = r;
    ZpRunStereo(*plugin, l, r, 128);
    std::vector<float> expected = r0;
    for (int s = 0; s < 2; s++)
    {
        float xp = 0, yp = 0;
        for (float& v : expected)
        {
            const float y = 0.997f * yp + v - xp + 1e-15f;
            xp = v, yp = y, v = y;
        }
    }
    for (size_t i = 0; i < r.size(); i++)
        EXPECT_NEAR(r[i], expected[i], 1e-6) << i;
    EXPECT_LT(std::abs(l.back()), 0.01f); // a constant decays

    auto swap = MakeUtility("parameterSwapLeftRight=\"1\" parameterInvertLeft=\"1\"");
    std::vector<float> a = Noise(100, 4), b = Noise(100, 5);
    const std::vector<float> a0 = a, b0 = b;
    ZpRunStereo(*swap, a, b, 100);
    for (size_t i = 0; i < a.size(); i++)
    {
        EXPECT_EQ(a[i], b0[i]);
        EXPECT_EQ(b[i], -a0[i]);
    }
    auto encode = MakeUtility("parameterCoder=\"1\"");
    auto decode = MakeUtility("parameterCoder=\"1\" parameterCoderModeEnum=\"Mono+Stereo -> Left+Right\"");
    a = a0, b = b0;
    ZpRunStereo(*encode, a, b, 100);
    EXPECT_FLOAT_EQ(a[7], (a0[7] + b0[7]) / 2);
    ZpRunStereo(*decode, a, b, 100);
    for (size_t i = 0; i < a.size(); i++)
    {
        EXPECT_NEAR(a[i], a0[i], 1e-7);
        EXPECT_NEAR(b[i], b0[i], 1e-7);
    }
}

TEST(ZpUtilityAudioEffectPlugin, DelayRoundsMillisecondsAndAddsSamples)
{
    struct Case
    {
        double seconds;
        int samples;
        int expected;
    } cases[] = {{0.0015, 10, 76}, {0.00151, 10, 77}, {0.0, 1, 1}, {0.0, 0, 0}};
    for (const Case& c : cases)
    {
        auto plugin = MakeUtility("parameterDelayEnabled=\"1\" parameterDelayMilliseconds=\"" +
                                  std::to_string(c.seconds) + "\" parameterDelaySamples=\"" +
                                  std::to_string(c.samples) + "\"");
        U& u = ZpProductOf<U>(*plugin);
        EXPECT_EQ(c.expected == 0 ? 0 : u.GetDelayLength(), c.expected) << c.seconds;
        std::vector<float> l = Noise(500, 6), r = Noise(500, 7);
        const std::vector<float> l0 = l;
        ZpRunStereo(*plugin, l, r, 33);
        for (size_t i = 0; i < l.size(); i++)
            EXPECT_EQ(l[i], i < static_cast<size_t>(c.expected) ? 0.0f : l0[i - static_cast<size_t>(c.expected)]);
        EXPECT_EQ(plugin->GetTailSize(), c.expected);
    }
}

// A formula that gives not-a-number outputs silence and keeps it out of the y history; a formula
// that does not compile leaves the stage off; the envelope of a negative signal stays finite.
TEST(ZpUtilityAudioEffectPlugin, ExpressionStageAndEnvelopeStayFinite)
{
    auto plugin = MakeUtility("parameterExpressionEnabled=\"1\" parameterExpression=\"x &lt; 0 ? sqrt(x) : y1 + 0.25\"");
    EXPECT_TRUE(ZpProductOf<U>(*plugin).IsExpressionActive());
    EXPECT_EQ(plugin->GetTailSize(), -1);
    std::vector<float> l(8, -0.5f), r(8, 0.5f);
    l[4] = l[5] = l[6] = l[7] = 0.5f;
    ZpRunStereo(*plugin, l, r, 8);
    const float expectedLeft[8] = {0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 8; i++)
    {
        EXPECT_EQ(l[static_cast<size_t>(i)], expectedLeft[i]) << i;
        EXPECT_EQ(r[static_cast<size_t>(i)], std::min(0.25f * static_cast<float>(i + 1), 1.0f)) << i;
    }
    // A formula nested too deeply is a compile error: the stage is off and the signal passes.
    std::string deep;
    for (int i = 0; i < 400; i++)
        deep += "abs(";
    plugin = MakeUtility("parameterExpressionEnabled=\"1\" parameterExpression=\"" + deep + "x\"");
    EXPECT_FALSE(ZpProductOf<U>(*plugin).IsExpressionActive());
    std::vector<float> a = Noise(64, 8), b = Noise(64, 9);
    const std::vector<float> a0 = a;
    ZpRunStereo(*plugin, a, b, 64);
    EXPECT_EQ(a, a0);

    plugin = MakeUtility("parameterEnvelopeEnabled=\"1\"");
    std::vector<float> neg(256, -0.5f), pos(256, 0.5f);
    ZpRunStereo(*plugin, neg, pos, 64);
    for (float v : neg)
        EXPECT_EQ(v, 0.0f);
    // level = x (1 - k) + level k, the release coefficient while x does not rise above the level.
    const double k = std::exp(-1.0 / (0.01 * 44100));
    double level = 0.0;
    for (float v : pos)
    {
        level = 0.5 * (1 - k) + level * k + 1e-15;
        EXPECT_NEAR(v, std::sqrt(level), 1e-6);
    }
}

TEST(ZpUtilityAudioEffectPlugin, MathAndRms)
{
    auto plugin = MakeUtility("parameterMathEnabled=\"1\" parameterExp=\"1\"");
    std::vector<float> l = {0.0f, 1.0f, -1.0f}, r = {0.5f, 0.0f, 0.0f};
    ZpRunStereo(*plugin, l, r, 3);
    EXPECT_FLOAT_EQ(l[0], 1.0f);
    EXPECT_FLOAT_EQ(l[1], 2.0f);
    EXPECT_FLOAT_EQ(l[2], 0.5f);
    plugin = MakeUtility("parameterMathEnabled=\"1\" parameterLog=\"1\" parameterBaseEnum=\"10\"");
    l = {0.0f, 1e-30f, 100.0f}, r = {0.0f, 0.0f, 0.0f};
    ZpRunStereo(*plugin, l, r, 3);
    EXPECT_FLOAT_EQ(l[0], -20.0f);
    EXPECT_FLOAT_EQ(l[1], -20.0f);
    EXPECT_FLOAT_EQ(l[2], 2.0f);
    // RMS of a full-scale square wave settles at 1.
    plugin = MakeUtility("parameterRMSEnabled=\"1\"");
    std::vector<float> sq(44100), other(44100, 0.0f);
    for (size_t i = 0; i < sq.size(); i++)
        sq[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
    ZpRunStereo(*plugin, sq, other, 512);
    EXPECT_NEAR(sq.back(), 1.0f, 1e-5);
    EXPECT_EQ(plugin->GetTailSize(), static_cast<int32_t>(44100 * 4 * 0.01));
}

TEST(ZpUtilityAudioEffectPlugin, FiniteAtEveryRateAndBlockSize)
{
    for (int32_t rate : {8000, 22050, 48000, 192000, 384000})
        for (int32_t block : {1, 5, 512, 4096})
        {
            auto plugin = MakeUtility("parameterDCBlocker=\"1\" parameterDelayEnabled=\"1\" parameterDelaySamples=\"7\" "
                                      "parameterRMSEnabled=\"1\" parameterEnvelopeEnabled=\"1\" parameterMathEnabled=\"1\" "
                                      "parameterExp=\"0.5\" parameterExpressionEnabled=\"1\" "
                                      "parameterExpression=\"x/y1\" parameterCoder=\"1\"",
                                      rate);
            std::vector<float> l = Noise(4096, 10), r = Noise(4096, 11);
            ZpRunStereo(*plugin, l, r, block, block % 2 == 1);
            for (float v : l)
                ASSERT_TRUE(std::isfinite(v)) << rate << " " << block;
        }
}

TEST(ZpUtilityAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    auto plugin = MakeUtility("parameterDCBlocker=\"1\" parameterDelayEnabled=\"1\" parameterDelaySamples=\"300\" parameterRMSEnabled=\"1\" parameterMathEnabled=\"1\" parameterAdd=\"0.1\" parameterExpressionEnabled=\"1\" parameterExpression=\"sin(x)*p1+y1/2\" parameterCoder=\"1\"");
    
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0);
}

// A parameter edit runs Update inside the processing lock, which every block takes. A host's edit
// of a record other than the formula's compiles nothing; an edit from the editor (the panel writes
// the record, then the product is told) makes the new delay rings and compiles the new formula
// before it takes the lock, here held by another thread as a block holds it, and waits only to
// put them in place. The output is that of an instance loaded with the same settings.
TEST(ZpUtilityAudioEffectPlugin, AnEditMakesItsRingsAndFormulaOutsideTheProcessingLock)
{
    const std::string common = "parameterDelayEnabled=\"1\" parameterExpressionEnabled=\"1\" parameterParam1=\"0.7\" ";
    auto plugin = MakeUtility(common + "parameterDelaySamples=\"300\" parameterExpression=\"sin(x)*p1+y1/2\"");
    U& u = ZpProductOf<U>(*plugin);
    int32_t param1 = -1;
    for (int32_t i = 0; i < plugin->GetParameterCount(); i++)
        if (plugin->GetParameterNameWithoutSection(i).ToUTF8String() == "Parameter 1")
            param1 = i;
    ASSERT_GE(param1, 0);
    {
        ZpCountingHooks hooks;
        plugin->SetParameter(param1, 0.7, false);
        EXPECT_EQ(hooks.GetAllocations(), 0) << "the unchanged formula was compiled again inside the lock";
    }
    ZpAudioPlugin& base = *plugin;
    const int64_t madeMeanwhile = ZpAllocationsWhileBlocksHoldTheLock(base, 3, [&] {
        u.GetRecord(U::kDelaySamples).mInteger.mValue = 5000;
        u.GetRecord(U::kExpression).mTextValue = "cos(x)*p1-y2/3";
        ZpPluginArguments arguments(kZpArgumentValue, U::kExpression);
        u.Dispatch(4, &arguments);
    });
    EXPECT_GE(madeMeanwhile, 3) << "the rings or the formula were made under the processing lock";
    EXPECT_EQ(u.GetDelayLength(), 5000);
    auto fresh = MakeUtility(common + "parameterDelaySamples=\"5000\" parameterExpression=\"cos(x)*p1-y2/3\"");
    std::vector<float> l = Noise(12000, 8), r = Noise(12000, 9);
    std::vector<float> l2 = l, r2 = r;
    ZpRunStereo(*plugin, l, r, 256);
    ZpRunStereo(*fresh, l2, r2, 256);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);
    EXPECT_NE(l[11000], 0.0f);
}

// A host that goes from a mono to a stereo arrangement: the added channel is delayed as the first
// one is, whether the delay was on meanwhile or switched on again with the length it had.
TEST(ZpUtilityAudioEffectPlugin, ChannelsAddedLaterAreDelayedToo)
{
    for (const bool offWhileGrowing : {false, true})
    {
        const char* what = offWhileGrowing ? "off while the channels grew" : "on while the channels grew";
        Vst2Utility host;
        host.Arrange(1);
        host.Set("Delay", 1.0f);
        host.Set("Samples", 0.0625f); // 625 samples
        ASSERT_EQ(host.Product().GetDelayLength(), 625) << what;
        if (offWhileGrowing)
            host.Set("Delay", 0.0f);
        host.Arrange(2);
        if (offWhileGrowing)
            host.Set("Delay", 1.0f);
        ExpectDelayedBy(host, 625, what);
        EXPECT_EQ(host.Plugin().GetTailSize(), 625) << what;
    }
}

// A host's edit of the delay length on a thread of its own (the audio thread ran the blocks before):
// the edit makes the new rings while a block holds the processing lock, and its step under the lock
// allocates and frees nothing; then every channel lags by exactly the new length.
TEST(ZpUtilityAudioEffectPlugin, AHostsDelayEditAllocatesNothingUnderTheProcessingLock)
{
    struct Case
    {
        const char* name;
        float value;
        size_t delay;
    } cases[] = {
        {"Samples", 0.5f, 5000},
        {"Milliseconds", 0.25f, 5000 + 1723}, // 10 s x 0.25^4 at 44100 Hz: 1722.66 samples
        {"Samples", 0.125f, 1250 + 1723},
    };
    Vst2Utility host;
    host.Set("Delay", 1.0f);
    host.Set("Samples", 0.0625f);
    ExpectDelayedBy(host, 625, "before");
    for (const Case& c : cases)
    {
        const int32_t index = host.Index(c.name);
        int64_t madeMeanwhile = -1, allocated = -1, freed = -1;
        {
            ZpAllocationsUnderLock underLock(host.Plugin().GetProcessingLock());
            std::thread([&] {
                madeMeanwhile =
                    ZpAllocationsWhileBlocksHoldTheLock(host.Plugin(), 3, [&] { host.Set(index, c.value); });
            }).join();
            allocated = underLock.GetCount();
            freed = underLock.GetFrees();
        }
        EXPECT_GE(madeMeanwhile, 3) << c.name << ": the rings were made under the processing lock";
        EXPECT_EQ(allocated, 0) << c.name;
        EXPECT_EQ(freed, 0) << c.name;
        EXPECT_EQ(host.Product().GetDelayLength(), static_cast<int32_t>(c.delay)) << c.name;
        ExpectDelayedBy(host, c.delay, c.name);
    }
}

// An infinite result (1/0) reads as silence and leaves the history clean, as NaN does, so that a
// recursive formula goes on from it; an infinite input sample leaves no infinity in x1.
TEST(ZpUtilityAudioEffectPlugin, InfiniteExpressionResultsAndInputsReadAsSilence)
{
    auto plugin = MakeUtility("parameterExpressionEnabled=\"1\" parameterExpression=\"y1/2 + 1/x\"");
    std::vector<float> l(64, 4.0f), r(64, 4.0f);
    l[10] = 0.0f;
    ZpRunStereo(*plugin, l, r, 64);
    EXPECT_EQ(l[10], 0.0f);
    EXPECT_EQ(l[11], 0.25f);
    EXPECT_NEAR(l[63], 0.5f, 1e-6);
    EXPECT_NEAR(r[63], 0.5f, 1e-6);

    plugin = MakeUtility("parameterExpressionEnabled=\"1\" parameterExpression=\"x1 - x2\"");
    std::vector<float> a = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f};
    std::vector<float> b = a;
    ZpRunStereo(*plugin, a, b, 8);
    const std::vector<float> clean = a;
    a = {0.5f, 0.25f, 0.5f, std::numeric_limits<float>::infinity(), 0.5f, 0.25f, 0.5f, 0.25f};
    plugin = MakeUtility("parameterExpressionEnabled=\"1\" parameterExpression=\"x1 - x2\"");
    ZpRunStereo(*plugin, a, b, 8);
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_TRUE(std::isfinite(a[i])) << i;
    // The infinite sample is silence in the history: x1 - x2 reads 0 - 0.5, then 0.5 - 0.
    EXPECT_EQ(a[4], -0.5f);
    EXPECT_EQ(a[5], 0.5f);
    EXPECT_EQ(a[7], clean[7]);
}
