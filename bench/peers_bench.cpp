// The products beside their free peers: each product's native library loaded through its VST 2
// entry and a Debian LV2 peer loaded through lilv run in one process, interleaved round by round,
// on the same buffers (stereo, 48 kHz, 256-sample blocks, pink noise at -12 dBFS RMS), with
// matched settings where the two have the same controls. Both outputs are checked: finite and not
// silent. Each pair prints ns per stereo sample of either side, the ratio ours/peer (median of the
// rounds) and its spread (the 10 % and 90 % quantiles of the per-round ratios).
//   zp_bench_peers [FILTER]     only the pairs whose name holds FILTER (options are ignored)
// ZP_BENCH_SHORT=1 runs a few rounds only; the exit code is 1 when a pair could not be run or an
// output was non-finite or silent (a missing peer is an error too: the project installs them).
#include "bench/zp_bench_rounds.h"
#include "platform/vst2/zp_vst2_abi.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef ZP_PRODUCTS_DIR
// Runs each product against an LV2 plug-in and prints how their costs compare. Pairs lists the
// matches; RunPairOnce builds an OurSide and then a PeerSide, warms both, times them alternately
// on one shared signal and inspects what they wrote. Both sides implement Side, so RunSide drives
// them block by block without knowing which host interface lies beneath. Construction failures are
// kept as text in Error, which has to be checked before a side is used. The lilv world is created
// in main and outlives all peers.
#define ZP_PRODUCTS_DIR "products"
#endif

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kBlocksPerRun = 64; // one timed run of a side: 64 blocks (0.34 s of audio)

// ---------------------------------------------------------------------------------------------
// The shared input: pink noise (Kellet's economy filter over white noise), scaled to -12 dBFS RMS,
// different in the two channels.

std::vector<float> PinkNoise(size_t n, unsigned seed)
{
    std::vector<float> white = ZpBench::Noise(n, seed);
    std::vector<float> out(n);
    double b0 = 0, b1 = 0, b2 = 0, sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = white[i];
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double p = b0 + b1 + b2 + w * 0.1848;
        out[i] = static_cast<float>(p);
        sum += p * p;
    }
    const double rms = std::sqrt(sum / static_cast<double>(n));
    const double scale = std::pow(10.0, -12.0 / 20.0) / rms;
    for (float& x : out)
        x = static_cast<float>(x * scale);
    return out;
}

// Both sides read these same buffers, and the two channels must have the same length, since
// RunSide indexes them with one offset.
struct Signal
{
    std::vector<float> left = PinkNoise(size_t(kBlock) * kBlocksPerRun, 11);
    std::vector<float> right = PinkNoise(size_t(kBlock) * kBlocksPerRun, 12);
};

// What a side wrote, checked after the rounds.
struct OutputCheck
{
    bool finite = true;
    // Sum of squares over the finite samples only. One NaN therefore clears the flag above without
    // spoiling the sum.
    double energy = 0;
    // Results accumulate over calls, so left and right can be passed one after the other.
    void Take(const float* p, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            if (!std::isfinite(p[i]))
                finite = false;
            else
                energy += double(p[i]) * p[i];
        }
    }
};

// A side of a pair: processes one block of the shared signal at a block index.
class Side
{
public:
    virtual ~Side() = default;
    // n may not exceed kBlock: that is the length announced to both plug-ins and the size of the
    // peer's scratch buffer.
    virtual void Process(const float* inL, const float* inR, float* outL, float* outR, int n) = 0;
    // Filled by RunPairOnce after the rounds, not inside Process, so that the checks add nothing
    // to the timed runs.
    OutputCheck mCheck;
};

// ---------------------------------------------------------------------------------------------
// Our product through its VST 2 entry.

Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr,
                                         void*, float)
{
    // The plug-in may ask for the host's version while its entry point is still running. Other
    // requests get 0, meaning not handled.
    if (opcode == Vst2::audioMasterVersion)
        return Vst2::kVstVersion;
    return 0;
}

class OurSide : public Side
{
public:
    // Settings: parameter index -> normalised value.
    OurSide(const std::string& name, const std::map<int, float>& settings)
    {
        // With the fallback directory this gives, for example, products/ZpEqualizer.so. The slash
        // makes dlopen take it as a path relative to the working directory instead of searching
        // the library directories.
        const std::string path = std::string(ZP_PRODUCTS_DIR) + "/" + name + ".so";
        // RTLD_NOW resolves all undefined functions at load, so a missing symbol is reported here
        // and not in the middle of a run. RTLD_LOCAL keeps the library's symbols out of the lookup
        // for libraries loaded later.
        mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mLibrary == nullptr)
        {
            mError = "cannot load " + path + ": " + dlerror();
            return;
        }
        auto main = reinterpret_cast<Vst2::VstPluginMainProc>(dlsym(mLibrary, "VSTPluginMain"));
        mEffect = main != nullptr ? main(&HostCallback) : nullptr;
        if (mEffect == nullptr || mEffect->magic != Vst2::kEffectMagic)
        {
            mError = name + ": no effect from VSTPluginMain";
            // Cleared so that the destructor sends no calls through a structure that failed the
            // check; the library itself is still closed.
            mEffect = nullptr;
            return;
        }
        // The order matters: open first, then rate, block size and parameters while processing is
        // off, then switch on and start. The destructor undoes it in reverse.
        Dispatch(Vst2::effOpen);
        Dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, float(kRate));
        Dispatch(Vst2::effSetBlockSize, 0, kBlock);
        for (const auto& [index, value] : settings)
            mEffect->setParameter(mEffect, index, value);
        Dispatch(Vst2::effMainsChanged, 0, 1);
        Dispatch(Vst2::effStartProcess);
    }
    ~OurSide() override
    {
        if (mEffect != nullptr)
        {
            Dispatch(Vst2::effStopProcess);
            Dispatch(Vst2::effMainsChanged, 0, 0);
            // effClose ends the life of the effect, so nothing may use mEffect after it. The
            // library is closed last because the code of the dispatcher lives in it.
            Dispatch(Vst2::effClose);
        }
        if (mLibrary != nullptr)
            dlclose(mLibrary);
    }
    // Stays empty when the constructor succeeded. Process and Display use mEffect without testing
    // it, so callers look here first.
    const std::string& Error() const { return mError; }
    // Returns the plug-in's own text for the parameter's current value. The zeroed buffer yields
    // an empty string if nothing is written.
    std::string Display(int index)
    {
        char text[256] = {};
        Dispatch(Vst2::effGetParamDisplay, index, 0, text);
        return text;
    }
    void Process(const float* inL, const float* inR, float* outL, float* outR, int n) override
    {
        // The casts only satisfy the signature of the VST 2 call. The input is shared with the
        // peer and reused in each round, so it has to stay unmodified.
        float* in[2] = {const_cast<float*>(inL), const_cast<float*>(inR)};
        float* out[2] = {outL, outR};
        mEffect->processReplacing(mEffect, in, out, n);
    }

private:
    Vst2::VstIntPtr Dispatch(Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0, Vst2::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }
    void* mLibrary = nullptr;
    Vst2::AEffect* mEffect = nullptr;
    std::string mError;
};

// ---------------------------------------------------------------------------------------------
// An LV2 peer through lilv: the least host a plug-in needs (URID map, options with the block
// lengths and the rate), atom ports given empty sequences, control ports at their defaults unless
// told.

class UridMap
{
public:
    // An id is the position in the list plus one, because LV2 reserves 0 for no URID. Known URIs
    // return their first id and new ones are appended, so ids already handed out stay valid.
    LV2_URID Map(const char* uri)
    {
        for (size_t i = 0; i < mUris.size(); ++i)
            if (mUris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        mUris.emplace_back(uri);
        return static_cast<LV2_URID>(mUris.size());
    }
    // Id 0 and ids beyond the list give null.
    const char* Unmap(LV2_URID id) const { return id >= 1 && id <= mUris.size() ? mUris[id - 1].c_str() : nullptr; }
    // LV2 takes plain C function pointers, so the handle carries the UridMap object that the call
    // belongs to.
    static LV2_URID MapThunk(LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->Map(uri); }
    static const char* UnmapThunk(LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        return static_cast<UridMap*>(h)->Unmap(id);
    }

private:
    std::vector<std::string> mUris;
};

// The features and options passed to the plug-in point into this object: the map, the block
// lengths and the rate. It must therefore stay at one address, uncopied and unmoved, for as long
// as its instances exist.
class PeerSide : public Side
{
public:
    // One instance per channel when the peer is mono (`monoPair`), else one stereo instance.
    PeerSide(LilvWorld* world, const char* uri, const std::map<std::string, float>& controls)
    {
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LilvNode* node = lilv_new_uri(world, uri);
        // The returned plug-in belongs to the world and is not freed here, while the URI node is
        // ours and can go at once.
        mPlugin = lilv_plugins_get_by_uri(plugins, node);
        lilv_node_free(node);
        if (mPlugin == nullptr)
        {
            mError = std::string("LV2 peer not installed: ") + uri;
            return;
        }
        mMapFeature = {LV2_URID__map, &mMapData};
        mUnmapFeature = {LV2_URID__unmap, &mUnmapData};
        mMaxBlock = kBlock;
        mMinBlock = 1;
        mRateValue = float(kRate);
        const LV2_URID intType = mMap.Map(LV2_ATOM__Int), floatType = mMap.Map(LV2_ATOM__Float);
        // Each option carries a key, the size and type of the value, and a pointer to the member
        // holding it. The members are set above, before the plug-in can read them.
        mOptions[0] = {LV2_OPTIONS_INSTANCE, 0, mMap.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
                       &mMaxBlock};
        mOptions[1] = {LV2_OPTIONS_INSTANCE, 0, mMap.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
                       &mMinBlock};
        mOptions[2] = {LV2_OPTIONS_INSTANCE, 0, mMap.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
                       intType, &mMaxBlock};
        mOptions[3] = {LV2_OPTIONS_INSTANCE, 0, mMap.Map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType,
                       &mRateValue};
        // An entry with key 0 ends the option list, just as the null pointer ends the feature
        // list.
        mOptions[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        mOptionsFeature = {LV2_OPTIONS__options, mOptions};
        mBoundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        mFeatures[0] = &mMapFeature;
        mFeatures[1] = &mUnmapFeature;
        mFeatures[2] = &mOptionsFeature;
        mFeatures[3] = &mBoundedFeature;
        mFeatures[4] = nullptr;
        mSequenceType = mMap.Map(LV2_ATOM__Sequence);
        mChunkType = mMap.Map(LV2_ATOM__Chunk);

        LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
        const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
        std::vector<float> defaults(ports, 0.0f), minimum(ports, 0.0f), maximum(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(mPlugin, minimum.data(), maximum.data(), defaults.data());
        // Sized once for all ports. Process hands out addresses of these elements, so the vector
        // must not grow afterwards.
        mControls.assign(ports, 0.0f);
        int audioIn = 0, audioOut = 0;
        for (uint32_t p = 0; p < ports; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
            const bool isInput = lilv_port_is_a(mPlugin, port, input);
            const char* symbol = lilv_node_as_string(lilv_port_get_symbol(mPlugin, port));
            PortUse use;
            use.index = p;
            if (lilv_port_is_a(mPlugin, port, audio))
                use.kind = isInput ? (audioIn++ == 0 ? kInLeft : kInRight) : (audioOut++ == 0 ? kOutLeft : kOutRight);
            else if (lilv_port_is_a(mPlugin, port, control))
            {
                use.kind = kControl;
                // lilv reports NaN where a port states no default; the minimum is used then.
                mControls[p] = std::isnan(defaults[p]) ? minimum[p] : defaults[p];
                // Controls are matched by port symbol, not by display name or index.
                if (auto it = controls.find(symbol); it != controls.end())
                {
                    mControls[p] = it->second;
                    ++mControlsSet;
                }
            }
            else if (lilv_port_is_a(mPlugin, port, atom))
                use.kind = isInput ? kAtomIn : kAtomOut;
            else
                use.kind = kOther; // CV and the like: a scratch buffer
            mPorts.push_back(use);
        }
        lilv_node_free(audio);
        lilv_node_free(control);
        lilv_node_free(atom);
        lilv_node_free(input);
        // Symbols are unique within a plug-in, so equal counts mean that each requested control
        // was found. A misspelt symbol thus stops the pair instead of measuring the peer at a
        // default.
        if (mControlsSet != controls.size())
        {
            mError = std::string(uri) + ": a control to set was not found";
            return;
        }
        // Exactly one audio input and one output makes the peer mono. It then gets two instances,
        // left and right, so both sides of the pair process two channels.
        mMono = audioIn == 1 && audioOut == 1;
        if (audioIn == 0 || audioOut == 0)
        {
            mError = std::string(uri) + ": no audio ports";
            return;
        }
        for (int i = 0; i < (mMono ? 2 : 1); ++i)
        {
            LilvInstance* instance = lilv_plugin_instantiate(mPlugin, kRate, mFeatures);
            if (instance == nullptr)
            {
                mError = std::string(uri) + ": instantiation failed";
                return;
            }
            mInstances.push_back(instance);
        }
        mAtomIn.resize(2, std::vector<uint8_t>(8192));
        mAtomOut.resize(2, std::vector<uint8_t>(65536));
        mScratch.assign(size_t(kBlock), 0.0f);
        // Activation comes after all instances exist and before the first run, as LV2 requires.
        for (LilvInstance* instance : mInstances)
            lilv_instance_activate(instance);
    }
    ~PeerSide() override
    {
        for (LilvInstance* instance : mInstances)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    const std::string& Error() const { return mError; }
    void Process(const float* inL, const float* inR, float* outL, float* outR, int n) override
    {
        // Ports are connected anew for each block because the audio pointers move through the
        // signal. This small cost counts in the peer's time.
        for (size_t i = 0; i < mInstances.size(); ++i)
        {
            LilvInstance* instance = mInstances[i];
            const bool second = i == 1;
            auto* in = reinterpret_cast<LV2_Atom_Sequence*>(mAtomIn[i].data());
            in->atom.type = mSequenceType;
            // A size covering only the sequence body's header means no events.
            in->atom.size = sizeof(LV2_Atom_Sequence_Body);
            in->body.unit = 0;
            in->body.pad = 0;
            auto* out = reinterpret_cast<LV2_Atom*>(mAtomOut[i].data());
            // Before a run, an output atom of type Chunk tells the plug-in how many bytes it may
            // write: 65536 - 8 = 65528 here. The plug-in overwrites this header, so it has to be
            // restored for each block.
            out->type = mChunkType;
            out->size = static_cast<uint32_t>(mAtomOut[i].size() - sizeof(LV2_Atom));
            for (const PortUse& use : mPorts)
            {
                // Ports of other kinds share this one buffer of kBlock floats, and what they write
                // there is ignored.
                void* where = mScratch.data();
                switch (use.kind)
                {
                // For a mono peer both instances have only a left input and a left output; the
                // second one is given the right channel's buffers.
                case kInLeft: where = const_cast<float*>(mMono && second ? inR : inL); break;
                case kInRight: where = const_cast<float*>(inR); break;
                case kOutLeft: where = mMono && second ? outR : outL; break;
                case kOutRight: where = outR; break;
                // The same slot serves control inputs, which the plug-in reads, and control
                // outputs, which it writes.
                case kControl: where = &mControls[use.index]; break;
                case kAtomIn: where = in; break;
                case kAtomOut: where = out; break;
                default: break;
                }
                lilv_instance_connect_port(instance, use.index, where);
            }
            lilv_instance_run(instance, static_cast<uint32_t>(n));
        }
    }

private:
    enum Kind
    {
        kInLeft,
        kInRight,
        kOutLeft,
        kOutRight,
        kControl,
        kAtomIn,
        kAtomOut,
        kOther
    };
    struct PortUse
    {
        uint32_t index = 0;
        Kind kind = kOther;
    };
    const LilvPlugin* mPlugin = nullptr;
    UridMap mMap;
    // The handle points to mMap, which is declared earlier and so is already constructed.
    LV2_URID_Map mMapData{&mMap, &UridMap::MapThunk};
    LV2_URID_Unmap mUnmapData{&mMap, &UridMap::UnmapThunk};
    LV2_Feature mMapFeature{}, mUnmapFeature{}, mOptionsFeature{}, mBoundedFeature{};
    LV2_Options_Option mOptions[5]{};
    const LV2_Feature* mFeatures[5]{};
    int32_t mMaxBlock = 0, mMinBlock = 0;
    float mRateValue = 0;
    LV2_URID mSequenceType = 0, mChunkType = 0;
    std::vector<PortUse> mPorts;
    std::vector<float> mControls;
    size_t mControlsSet = 0;
    std::vector<LilvInstance*> mInstances;
    std::vector<std::vector<uint8_t>> mAtomIn, mAtomOut;
    std::vector<float> mScratch;
    bool mMono = false;
    std::string mError;
};

// ---------------------------------------------------------------------------------------------
// The pairs.

struct Pair
{
    const char* name;    // printed, and matched by the filter
    const char* product; // our library's name
    const char* peerUri;
    // Zero means no goal. A missed goal is only printed; it does not change the exit code.
    double goal;         // ours/peer at or below this
    std::map<int, float> ours;
    // The peer's controls, given our side once its settings are made (display texts to read).
    std::function<std::map<std::string, float>(OurSide&)> peer;
};

double LeadingNumber(const std::string& text)
{
    // "47.4 Hz", "+6.00 dB", "1.5 kHz", "0.707107"
    double value = std::strtod(text.c_str(), nullptr);
    if (text.find("kHz") != std::string::npos)
        value *= 1000.0;
    return value;
}

// The equalizer's six bands (each: enable, frequency, gain, Q, type at index 3 + 7 * band).
std::map<int, float> EqualizerSixPeaks()
{
    std::map<int, float> settings;
    // Only the switch and the type are set; frequency, gain and Q stay at the product's defaults.
    // Band 5, for example, uses indices 38 and 42.
    for (int band = 0; band < 6; ++band)
    {
        settings[3 + 7 * band] = 1.0f; // on
        settings[7 + 7 * band] = 0.0f; // Peak
    }
    return settings;
}

// LSP's parametric equalizer with the same six bells (RLC, bilinear, first slope, IIR).
std::map<std::string, float> LspSixBells(OurSide& ours)
{
    std::map<std::string, float> controls{{"mode", 0.0f}};
    for (int band = 0; band < 6; ++band)
    {
        const std::string n = std::to_string(band);
        controls["ft_" + n] = 1.0f; // Bell
        controls["fm_" + n] = 0.0f; // RLC (BT)
        controls["s_" + n] = 0.0f;  // x1
        // Frequency, gain and Q are read back from our product's display, so the peer follows
        // whatever our bands are set to, within the rounding of the displayed text.
        controls["f_" + n] = float(LeadingNumber(ours.Display(4 + 7 * band)));
        // The peer takes gain as a linear factor, so dB are converted: +6 dB becomes about 1.995.
        controls["g_" + n] = float(std::pow(10.0, LeadingNumber(ours.Display(5 + 7 * band)) / 20.0));
        controls["q_" + n] = float(LeadingNumber(ours.Display(6 + 7 * band)));
    }
    return controls;
}

// An empty map leaves each control of the peer at its port default.
std::map<std::string, float> Defaults(OurSide&)
{
    return {};
}

// Product names become file names and peer URIs are looked up exactly. Pairs that use Defaults
// compare against the peer's own default settings, even where ours are changed, as with the Calf
// equalizer. The last two entries carry no goal.
std::vector<Pair> Pairs()
{
    return {
        {"equalizer 6 peaks / LSP para EQ x16", "ZpEqualizer",
         "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo", 1.0, EqualizerSixPeaks(), &LspSixBells},
        {"equalizer / Calf EQ 12", "ZpEqualizer", "http://calf.sourceforge.net/plugins/Equalizer12Band", 1.0,
         EqualizerSixPeaks(), &Defaults},
        {"compressor / LSP compressor", "ZpCompressor", "http://lsp-plug.in/plugins/lv2/compressor_stereo", 1.0,
         {}, &Defaults},
        {"compressor / ZamCompX2", "ZpCompressor", "urn:zamaudio:ZamCompX2", 1.0, {}, &Defaults},
        {"limiter / x42-dpl", "ZpLimiter", "http://gareus.org/oss/lv2/dpl#stereo", 1.0, {}, &Defaults},
        {"limiter / LSP limiter", "ZpLimiter", "http://lsp-plug.in/plugins/lv2/limiter_stereo", 1.0, {}, &Defaults},
        {"flanger / Calf flanger", "ZpFlanger", "http://calf.sourceforge.net/plugins/Flanger", 1.0, {}, &Defaults},
        {"phaser / Calf phaser", "ZpPhaser", "http://calf.sourceforge.net/plugins/Phaser", 1.0, {}, &Defaults},
        {"phaser / Invada phaser", "ZpPhaser", "http://invadarecords.com/plugins/lv2/phaser/stereo", 1.0, {},
         &Defaults},
        {"auto pitch / x42-autotune (mono x2)", "ZpAutoPitch", "http://gareus.org/oss/lv2/fat1", 1.0, {},
         &Defaults},
        {"analyzer / LSP spectrum analyzer x2", "ZpAnalyzer", "http://lsp-plug.in/plugins/lv2/spectrum_analyzer_x2",
         0.0, {}, &Defaults},
        {"tuner / x42 tuna", "ZpTuner", "http://gareus.org/oss/lv2/tuna#one", 0.0, {}, &Defaults},
    };
}

// Runs one side over the whole signal, block by block.
void RunSide(Side& side, const Signal& in, std::vector<float>& outL, std::vector<float>& outR)
{
    // The output vectors must hold as many samples as the signal, since each block is written at
    // the offset it was read from.
    for (int b = 0; b < kBlocksPerRun; ++b)
    {
        const size_t at = size_t(b) * kBlock;
        side.Process(in.left.data() + at, in.right.data() + at, outL.data() + at, outR.data() + at, kBlock);
    }
    ZpBench::Escape(outL.data());
    ZpBench::Escape(outR.data());
}

bool RunPairOnce(LilvWorld* world, const Pair& pair, const Signal& signal)
{
    // Our side is built first because pair.peer may read its display texts to work out the peer's
    // controls.
    OurSide ours(pair.product, pair.ours);
    if (!ours.Error().empty())
    {
        std::printf("%-40s ERROR %s\n", pair.name, ours.Error().c_str());
        return false;
    }
    PeerSide peer(world, pair.peerUri, pair.peer(ours));
    if (!peer.Error().empty())
    {
        std::printf("%-40s ERROR %s\n", pair.name, peer.Error().c_str());
        return false;
    }
    const size_t n = signal.left.size();
    std::vector<float> oursL(n), oursR(n), peerL(n), peerR(n);
    // Warm-up: a second of audio each, so that smoothing and look-ahead have settled.
    for (int i = 0; i < 3; ++i)
    {
        RunSide(ours, signal, oursL, oursR);
        RunSide(peer, signal, peerL, peerR);
    }
    // An odd number of rounds gives the median a single middle value.
    const int rounds = ZpBench::ShortMode() ? 3 : 41;
    std::vector<double> a, b, ratios;
    auto timed = [&](Side& side, std::vector<float>& l, std::vector<float>& r) {
        const auto start = std::chrono::steady_clock::now();
        RunSide(side, signal, l, r);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int round = 0; round < rounds; ++round)
    {
        double ta, tb;
        // The side that goes first alternates, so any effect of order, such as caches or the
        // processor's clock, falls on both.
        if (round % 2 == 0)
        {
            ta = timed(ours, oursL, oursR);
            tb = timed(peer, peerL, peerR);
        }
        else
        {
            tb = timed(peer, peerL, peerR);
            ta = timed(ours, oursL, oursR);
        }
        a.push_back(ta);
        b.push_back(tb);
        // Each ratio uses two runs made back to back, so slow drift in the machine's speed largely
        // cancels out.
        ratios.push_back(ta / tb);
    }
    // Each round overwrites the buffers, so what is checked here is the output of the last round.
    ours.mCheck.Take(oursL.data(), int(n));
    ours.mCheck.Take(oursR.data(), int(n));
    peer.mCheck.Take(peerL.data(), int(n));
    peer.mCheck.Take(peerR.data(), int(n));
    std::sort(ratios.begin(), ratios.end());
    // Each run covers 16,384 stereo samples, so a run of 1 ms prints as about 61 ns.
    const double perSample = 1e9 / (double(n));
    // This is the median of the per-round ratios, which can differ slightly from the quotient of
    // the two medians printed beside it.
    const double ratio = ZpBench::Median(ratios);
    std::printf("%-40s ours %8.2f ns | peer %8.2f ns | ratio %5.2f [%4.2f-%4.2f]", pair.name,
                ZpBench::Median(a) * perSample, ZpBench::Median(b) * perSample, ratio,
                ZpBench::RatioQuantile(ratios, 0.1), ZpBench::RatioQuantile(ratios, 0.9));
    if (pair.goal > 0)
        std::printf("  (goal <= %.2f%s)", pair.goal, ratio <= pair.goal ? "" : ", MISSED");
    bool ok = true;
    for (const auto& [who, check] : {std::pair{"ours", &ours.mCheck}, std::pair{"peer", &peer.mCheck}})
    {
        // Finiteness is tested first because the energy leaves out non-finite samples; an output
        // of nothing but NaN would otherwise be reported as silent.
        if (!check->finite)
        {
            std::printf("  %s NON-FINITE", who);
            ok = false;
        }
        else if (check->energy < 1e-12)
        {
            std::printf("  %s SILENT", who);
            ok = false;
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Options of the benchmark runner (--benchmark_...) are not filters.
    const char* filter = nullptr;
    // If several arguments do not start with a dash, the last one is the filter.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            filter = argv[i];
    LilvWorld* world = lilv_world_new();
    // Reads the descriptions of the installed LV2 bundles; without this the lookup by URI in
    // PeerSide would find nothing.
    lilv_world_load_all(world);
    const Signal signal;
    std::printf("ns per stereo sample (48 kHz, %d-sample blocks, pink noise at -12 dBFS RMS)\n", kBlock);
    bool ok = true;
    for (const Pair& pair : Pairs())
    {
        // The match is a case-sensitive substring: phaser selects both phaser pairs.
        if (filter != nullptr && std::strstr(pair.name, filter) == nullptr)
            continue;
        // The call stands before && ok so that the remaining pairs still run after one has failed.
        ok = RunPairOnce(world, pair, signal) && ok;
    }
    // Each PeerSide was local to RunPairOnce and is gone by now, so no plug-in pointer into the
    // world remains in use.
    lilv_world_free(world);
    return ok ? 0 : 1;
}
