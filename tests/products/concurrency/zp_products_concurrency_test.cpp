// Every product's plug-in file through its VST 2 entry, as a host drives it from two threads: one
// processes blocks while another sets parameters and asks for their texts. Under ThreadSanitizer
// any access of both threads to the same data without order stops the program.

#include "host/zp_host_platform.h"
#include "platform/vst2/zp_vst2_abi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Vst2;

struct ProductFile
{
    const char* name;
    const char* path;
};

const ProductFile kProducts[] = {
#include "zp_concurrency_products.inc"
};

// The host's clock: 120 BPM in 4/4, playing; each instance's blocks move it on.
struct HostClock
{
    VstTimeInfo info{};
};

VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                                   void* /*ptr*/, float /*opt*/)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
    {
        if (effect == nullptr || effect->user == nullptr)
            return 0;
        return reinterpret_cast<VstIntPtr>(&static_cast<HostClock*>(effect->user)->info);
    }
    default:
        return 0;
    }
}

// The plug-in files stay loaded for the whole program: their instances come and go.
zphost::DynamicLibrary* Library(const ProductFile& product)
{
    static std::map<std::string, std::unique_ptr<zphost::DynamicLibrary>> libraries;
    auto& library = libraries[product.name];
    if (!library)
    {
        library = std::make_unique<zphost::DynamicLibrary>();
        if (!library->Open(product.path))
        {
            ADD_FAILURE() << product.path << ": " << library->Error();
            return nullptr;
        }
    }
    return library.get();
}

class Instance
{
public:
    static constexpr int32_t kBlock = 256;
    static constexpr double kRate = 44100.0;

    explicit Instance(const ProductFile& product)
    {
        zphost::DynamicLibrary* library = Library(product);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<VstPluginMainProc>(library->Symbol("VSTPluginMain"));
        if (entry == nullptr)
            return;
        mEffect = entry(&HostCallback);
        if (mEffect == nullptr)
            return;
        mEffect->user = &mClock;
        mClock.info.sampleRate = kRate;
        mClock.info.tempo = 120.0;
        mClock.info.timeSigNumerator = 4;
        mClock.info.timeSigDenominator = 4;
        mClock.info.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid;
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        Dispatch(effSetBlockSize, 0, kBlock);
        Dispatch(effMainsChanged, 0, 1);
        Dispatch(effStartProcess);
        for (auto& channel : mIn)
            channel.assign(kBlock, 0.0f);
        for (auto& channel : mOut)
            channel.assign(kBlock, 0.0f);
    }
    ~Instance()
    {
        if (mEffect == nullptr)
            return;
        Dispatch(effStopProcess);
        Dispatch(effMainsChanged, 0, 0);
        Dispatch(effClose);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    AEffect* Effect() const { return mEffect; }
    // The largest output magnitude so far; an output the plug-in left unwritten counts as 1e30.
    float Peak() const { return mPeak; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    // With it, frames 109 to 127 of every 128 hold near silence (1e-18), as a host's signal can.
    void SetQuietStretch(bool quiet) { mQuiet = quiet; }

    // One block of a sine through the plug-in (audio thread); false when an output is not finite.
    // The outputs hold 1e30 before the block, so one left unwritten shows in the peak.
    bool Process(int32_t count = kBlock)
    {
        count = std::clamp(count, 1, kBlock);
        float* in[8] = {};
        float* out[8] = {};
        for (int32_t c = 0; c < 8; c++)
        {
            in[c] = mIn[c].data();
            out[c] = mOut[c].data();
        }
        for (int32_t i = 0; i < count; i++)
        {
            float x = static_cast<float>(0.5 * std::sin(0.031 * static_cast<double>(mFrames + i)));
            if (mQuiet && (mFrames + i) % 128 >= 109)
                x = 1e-18f;
            for (int32_t c = 0; c < 8; c++)
                mIn[c][static_cast<size_t>(i)] = c % 2 == 0 ? x : -x;
        }
        for (int32_t c = 0; c < 8; c++)
            std::fill(mOut[c].begin(), mOut[c].end(), 1e30f);
        mEffect->processReplacing(mEffect, in, out, count);
        mFrames += count;
        mClock.info.samplePos = static_cast<double>(mFrames);
        mClock.info.ppqPos = static_cast<double>(mFrames) / kRate * 2.0;
        mClock.info.barStartPos = std::floor(mClock.info.ppqPos / 4.0) * 4.0;
        const int32_t outputs = std::min(mEffect->numOutputs, 8);
        for (int32_t c = 0; c < outputs; c++)
            for (int32_t i = 0; i < count; i++)
            {
                const float y = mOut[c][static_cast<size_t>(i)];
                if (!std::isfinite(y))
                    return false;
                mPeak = std::max(mPeak, std::abs(y));
            }
        return true;
    }

private:
    AEffect* mEffect = nullptr;
    HostClock mClock;
    int64_t mFrames = 0;
    float mPeak = 0.0f;
    bool mQuiet = false;
    std::vector<float> mIn[8];
    std::vector<float> mOut[8];
};

std::string ProductName(const testing::TestParamInfo<ProductFile>& info)
{
    return info.param.name;
}

// Blocks on an audio thread for the given time while the calling thread runs gui(round) over
// and over; the number of blocks processed (0 when an output was not finite).
template <class Gui>
int64_t ProcessWhile(Instance& instance, std::chrono::milliseconds duration, Gui gui)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int64_t> blocks{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire))
        {
            if (!instance.Process())
                finite.store(false);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const auto end = std::chrono::steady_clock::now() + duration;
    for (int32_t round = 0; std::chrono::steady_clock::now() < end || blocks.load() < 4; round++)
        gui(round);
    stop.store(true, std::memory_order_release);
    audio.join();
    return finite.load() ? blocks.load() : 0;
}

class ZpProductsConcurrency : public testing::TestWithParam<ProductFile>
{
};

// A host's parameter traffic from its GUI thread during processing: values set, read back and
// shown as texts, every parameter in turn and with values across the range.
TEST_P(ZpProductsConcurrency, ParametersAndTheirTextsWhileProcessing)
{
    Instance instance(GetParam());
    AEffect* effect = instance.Effect();
    ASSERT_NE(effect, nullptr);
    uint32_t seed = 7;
    const int64_t blocks = ProcessWhile(instance, std::chrono::milliseconds(400), [&](int32_t round) {
        for (VstInt32 i = 0; i < effect->numParams; i++)
        {
            seed = seed * 1664525u + 1013904223u;
            const float value = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
            effect->setParameter(effect, i, round % 4 == 3 ? effect->getParameter(effect, i) : value);
            char text[256] = {};
            instance.Dispatch(effGetParamDisplay, i, 0, text);
            instance.Dispatch(effGetParamLabel, i, 0, text);
            EXPECT_LT(std::strlen(text), sizeof(text));
            const float back = effect->getParameter(effect, i);
            EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << i << " " << back;
        }
    });
    EXPECT_GT(blocks, 0) << "an output was not finite";
}

// The texts alone, as a host's parameter list shows them while the values only move through
// automation on the audio thread.
TEST_P(ZpProductsConcurrency, TextsWhileTheAudioThreadAutomates)
{
    Instance instance(GetParam());
    AEffect* effect = instance.Effect();
    ASSERT_NE(effect, nullptr);
    if (effect->numParams == 0)
        GTEST_SKIP() << "no parameters";
    std::atomic<bool> stop{false};
    std::atomic<int64_t> written{0};
    // Every parameter in turn (a random pick missed some on a slow run), a block after every eighth.
    std::thread audio([&] {
        uint32_t seed = 11;
        for (int64_t step = 0; !stop.load(std::memory_order_acquire); step++)
        {
            seed = seed * 1664525u + 1013904223u;
            const VstInt32 index = static_cast<VstInt32>(step % effect->numParams);
            effect->setParameter(effect, index, static_cast<float>(seed >> 8) / static_cast<float>(1 << 24));
            if (step % 8 == 0)
                instance.Process();
            written.store(step + 1, std::memory_order_release);
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((std::chrono::steady_clock::now() < end || written.load(std::memory_order_acquire) < 2 * effect->numParams) &&
           std::chrono::steady_clock::now() < limit)
        for (VstInt32 i = 0; i < effect->numParams; i++)
        {
            char text[256] = {};
            instance.Dispatch(effGetParamDisplay, i, 0, text);
            effect->getParameter(effect, i);
        }
    stop.store(true, std::memory_order_release);
    audio.join();
}

// A saved state loaded into a running instance, each of the ways hosts do it: from the GUI thread
// while the audio thread processes (LMMS's VST server calls effSetChunk and processReplacing on two
// threads without a lock of its own), on the audio thread between two blocks, and while suspended.
// Every output stays finite, written and within a bound far above what the products give here
// (their peak is below 10 with every parameter at 0.8).
TEST_P(ZpProductsConcurrency, StateLoadsWhileProcessing)
{
    Instance source(GetParam());
    AEffect* a = source.Effect();
    ASSERT_NE(a, nullptr);
    for (VstInt32 i = 0; i < a->numParams; i++)
        a->setParameter(a, i, 0.8f);
    void* data = nullptr;
    const VstIntPtr size = source.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::vector<uint8_t> state(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    enum Way
    {
        kGuiThread,
        kBetweenBlocks,
        kSuspended,
        kWays
    };
    for (int32_t k = 0; k < 6 * kWays; k++)
    {
        const int32_t way = k % kWays;
        // Every other pass of the ways in a host's 128-frame blocks, with a near-silent stretch.
        const int32_t block = (k / kWays) % 2 == 0 ? Instance::kBlock : 128;
        Instance instance(GetParam());
        instance.SetQuietStretch(block != Instance::kBlock);
        auto load = [&] { instance.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data()); };
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        std::atomic<int64_t> blocks{0};
        // The load comes after a few blocks with the defaults, a different number each round.
        const int64_t loadAt = 2 + k % 5;
        std::thread audio([&] {
            while (!stop.load())
            {
                if (way == kBetweenBlocks && blocks.load() == loadAt)
                    load();
                if (!instance.Process(block))
                    finite.store(false);
                blocks.fetch_add(1);
            }
        });
        while (blocks.load() < loadAt)
            std::this_thread::yield();
        if (way == kGuiThread)
            load();
        if (way == kSuspended)
        {
            stop.store(true);
            audio.join();
            instance.Dispatch(effStopProcess);
            instance.Dispatch(effMainsChanged, 0, 0);
            load();
            instance.Dispatch(effMainsChanged, 0, 1);
            instance.Dispatch(effStartProcess);
            for (int32_t i = 0; i < 3; i++)
                if (!instance.Process(block))
                    finite.store(false);
        }
        else
        {
            const int64_t after = std::max(blocks.load(), loadAt + 1);
            while (blocks.load() < after + 3)
                std::this_thread::yield();
            stop.store(true);
            audio.join();
        }
        EXPECT_TRUE(finite.load()) << "round " << k;
        EXPECT_LT(instance.Peak(), 100.0f) << "round " << k;
    }
}

// A state whose document takes long to build: the four multi-parameters with many links, each
// with a shaped curve (plain XML, as a settings document may come).
std::string LargeState()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings><MultiParameters>";
    for (int m = 0; m < 4; m++)
    {
        xml += "<MultiParameter" + std::to_string(m) + " Mode=\"Normal\" Value=\"0.5\" ValueMode=\"Percents\">";
        for (int link = 0; link < 64; link++)
        {
            xml += "<Parameter FullRange=\"0\" MaxValue=\"0.5\" ParameterName=\"\"><Shape>";
            for (int k = 0; k <= 8; k++)
                xml += "<Point Flags=\"13\" x=\"" + std::to_string(k / 8.0) + "\" y=\"" +
                       std::to_string((k * 37 % 9) / 8.0) + "\"/>";
            xml += "</Shape></Parameter>";
        }
        xml += "</MultiParameter" + std::to_string(m) + ">";
    }
    return xml + "</MultiParameters></settings>";
}

// A host saving state from its GUI thread while the audio thread processes: building the document
// takes milliseconds, and no block waits for it. A save that held the processing lock meanwhile
// would hold up a block for most of the document's building, at every save. Each save is followed
// by a stretch as long in which the same thread only spins, touching nothing of the plug-in. Blocks
// over half the shortest save (and well over the usual block) are counted by the stretch they
// start in: on a busy machine the scheduler puts the audio thread aside for milliseconds while
// another thread of the process runs, in the spins and the saves alike, while a save that waits for
// the lock gives such blocks only in the saves.
TEST_P(ZpProductsConcurrency, SavingStateHoldsUpNoBlock)
{
    Instance instance(GetParam());
    AEffect* effect = instance.Effect();
    ASSERT_NE(effect, nullptr);
    std::string state = LargeState();
    instance.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data());
    for (VstInt32 i = 0; i < effect->numParams; i++)
        effect->setParameter(effect, i, 0.7f);
    instance.Process();
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    enum Stretch
    {
        kSaving,
        kSpinning,
        kBetween,
        kStretches
    };
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<int32_t> stretch{kBetween};
    std::vector<double> blockUs[kStretches];
    for (auto& times : blockUs)
        times.reserve(1 << 20);
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire))
        {
            const int32_t k = stretch.load(std::memory_order_acquire);
            const auto t0 = Clock::now();
            instance.Process();
            if (blockUs[k].size() < blockUs[k].capacity())
                blockUs[k].push_back(us(Clock::now() - t0));
            running.store(true, std::memory_order_release);
        }
    });
    while (!running.load(std::memory_order_acquire))
        std::this_thread::yield();
    constexpr int kSaves = 16;
    double shortestSaveUs = 1e30;
    for (int k = 0; k < kSaves; k++)
    {
        void* data = nullptr;
        stretch.store(kSaving, std::memory_order_release);
        const auto t0 = Clock::now();
        EXPECT_GT(instance.Dispatch(effGetChunk, 0, 0, &data), 0);
        const auto took = Clock::now() - t0;
        stretch.store(kBetween, std::memory_order_release);
        shortestSaveUs = std::min(shortestSaveUs, us(took));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stretch.store(kSpinning, std::memory_order_release);
        const auto t1 = Clock::now();
        while (Clock::now() - t1 < took)
        {
        }
        stretch.store(kBetween, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    std::vector<double> sorted;
    for (const auto& times : blockUs)
        sorted.insert(sorted.end(), times.begin(), times.end());
    ASSERT_FALSE(sorted.empty());
    std::sort(sorted.begin(), sorted.end());
    const double bound = std::max(shortestSaveUs / 2, 4 * sorted[sorted.size() * 95 / 100]);
    auto over = [&](const std::vector<double>& times) {
        return std::count_if(times.begin(), times.end(), [&](double t) { return t > bound; });
    };
    const auto held = over(blockUs[kSaving]);
    const auto spun = over(blockUs[kSpinning]);
    EXPECT_LE(held, spun + kSaves / 4) << held << " of " << blockUs[kSaving].size() << " blocks took over " << bound
                                       << " us while saving, " << spun << " of " << blockUs[kSpinning].size()
                                       << " while spinning as long (the longest " << sorted.back()
                                       << " us; the shortest of " << kSaves << " saves " << shortestSaveUs << " us)";
}

INSTANTIATE_TEST_SUITE_P(Products, ZpProductsConcurrency, testing::ValuesIn(kProducts), ProductName);

} // namespace
