// Host state through both binary interfaces of the test plug-in: the bytes are given to VST 2
// effSetChunk and to VST 3 IComponent::setState (read in short pieces). Whatever the bytes, the
// plug-in answers, processes a block with finite output and saves a state that loads again.
#include "platform/vst2/zp_vst2_abi.h"
#include "platform/vst3/zp_vst3_interfaces.h"
#include "plugin/vst2/zp_vst2_entry.h"
#include "plugin/vst3/zp_vst3_factory.h"
#include "tests/support/zp_vst3_host_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Vst3;
using namespace Vst3::Vst;

namespace {

// Reports VST 2.4 to the version query and 0 to every other request.
Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

void CheckFinite(const float* samples, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (!std::isfinite(samples[i]))
            std::abort();
}

// The effect lives across inputs, so each round starts from the state the previous one saved and
// reloaded, and a failure may depend on earlier inputs.
void Vst2Round(const uint8_t* data, size_t size)
{
    static Vst2::AEffect* effect = [] {
        Vst2::AEffect* e = VSTPluginMain(&HostCallback);
        e->dispatcher(e, Vst2::effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, Vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, Vst2::effSetBlockSize, 0, 64, nullptr, 0.0f);
        // Processing is switched on last, after the sample rate and block size are set.
        e->dispatcher(e, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
        return e;
    }();
    // The dispatcher takes a non-const pointer, so it gets a copy and the fuzzer's input stays
    // untouched.
    std::vector<uint8_t> bytes(data, data + size);
    const Vst2::VstIntPtr loaded = effect->dispatcher(effect, Vst2::effSetChunk, 0,
                                                      static_cast<Vst2::VstIntPtr>(bytes.size()), bytes.data(), 0.0f);
    // Arbitrary bytes may be refused with 0 or accepted with 1; any other answer is a failure.
    if (loaded != 0 && loaded != 1)
        std::abort();
    // The 64 samples match the block size announced at start-up.
    std::vector<float> l(64, 0.5f), r(64, -0.5f), ol(64), orr(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    effect->processReplacing(effect, in, out, 64);
    CheckFinite(ol.data(), 64);
    CheckFinite(orr.data(), 64);
    void* chunk = nullptr;
    const Vst2::VstIntPtr length = effect->dispatcher(effect, Vst2::effGetChunk, 0, 0, &chunk, 0.0f);
    if (length <= 0 || chunk == nullptr)
        std::abort();
    // The chunk pointer came from the plug-in, so its bytes are copied before effSetChunk can
    // change the state behind it.
    std::vector<uint8_t> saved(static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + length);
    // Unlike the fuzzed bytes, the plug-in's own state must be accepted, so only 1 passes.
    if (effect->dispatcher(effect, Vst2::effSetChunk, 0, length, saved.data(), 0.0f) != 1)
        std::abort();
}

// Checks the state calls alone; audio is processed in Vst2Round. The component is also kept
// between inputs.
void Vst3Round(const uint8_t* data, size_t size)
{
    static IComponent* component = [] {
        IPluginFactory* factory = GetPluginFactory();
        const FUID cid = ZpProductClassId("ZTst");
        void* object = nullptr;
        if (factory->createInstance(cid.data(), IComponent::iid.data(), &object) != kResultOk)
            std::abort();
        // The cast from void* holds because the object was requested by IComponent's own interface
        // id.
        auto* c = static_cast<IComponent*>(object);
        c->initialize(nullptr);
        return c;
    }();
    ZpTestMemoryStream stream;
    stream.data.assign(data, data + size);
    // The first byte sets the read limit and remains part of the state: 65 gives 1 + 65 % 64 = 2.
    // Empty input has no first byte, hence the fixed 1.
    stream.shortReads = size > 0 ? 1 + data[0] % 64 : 1;
    const tresult result = component->setState(&stream);
    if (result != kResultOk && result != kResultFalse)
        std::abort();
    ZpTestMemoryStream saved;
    if (component->getState(&saved) != kResultOk || saved.data.empty())
        std::abort();
    // A refusal, tolerated for the fuzzed bytes above, is a failure for a state the component has
    // just written.
    if (component->setState(&saved) != kResultOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vst2Round(data, size);
    Vst3Round(data, size);
    return 0;
}
