// A host's parameter edits on a thread of their own (the GUI thread of a busy session), for every
// product through its VST 2 interface: what an edit does under the processing lock, which every
// block waits for, allocates and frees nothing. Left out: the utility's expression text, whose edit
// compiles the expression.

#include "plugin/vst2/zp_vst2_adapter.h"
#include "support/zp_processing_lock_probes.h"
#include "zp_product_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays a host of VST version 2.4 that answers 0 to every other request.
Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// The parameter is an index into ZpProductEntries.
class HostEditTest : public testing::TestWithParam<size_t>
{
};

} // namespace

TEST_P(HostEditTest, AllocatesNothingUnderTheProcessingLock)
{
    const ZpProductEntry& product = ZpProductEntries()[GetParam()];
    ZpAudioPlugin* plugin = product.make();
    auto* adapter = new Vst2::ZpAudioPluginVSTAdapter(&HostCallback, plugin, 0x5A700000);
    Vst2::AEffect* effect = adapter->getAeffect();
    auto call = [&](Vst2::VstInt32 opcode, Vst2::VstIntPtr value = 0, float opt = 0.0f) {
        effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    };
    // Rate and block size are set before effMainsChanged switches processing on, and blocks run
    // only after that.
    call(Vst2::effOpen);
    call(Vst2::effSetSampleRate, 0, 48000.0f);
    call(Vst2::effSetBlockSize, 256);
    call(Vst2::effMainsChanged, 1);
    std::vector<float> l(256, 0.25f), r(256, -0.25f), ol(256), orr(256);
    auto blocks = [&](int32_t count) {
        // Blocks get a thread of their own, while the edits stay on the test's thread. The join
        // means the two never overlap, so the captured buffers need no lock.
        std::thread([&] {
            for (int32_t b = 0; b < count; b++)
            {
                float* in[2] = {l.data(), r.data()};
                float* out[2] = {ol.data(), orr.data()};
                effect->processReplacing(effect, in, out, 256);
            }
        }).join();
    };
    blocks(4);
    for (const float value : {0.0f, 1.0f, 0.37f, 0.81f})
        for (int32_t index = 0; index < effect->numParams; index++)
        {
            // Fetched before the probe starts, because building the string may allocate.
            const std::string name = plugin->GetParameterName(index).ToUTF8String();
            int64_t allocated = -1, freed = -1;
            {
                // The probe lives in a scope of its own around the single edit. Its counts are
                // copied out, so the message of the check below is built after it has gone.
                ZpAllocationsUnderLock underLock(plugin->GetProcessingLock());
                effect->setParameter(effect, index, value);
                allocated = underLock.GetCount();
                freed = underLock.GetFrees();
            }
            EXPECT_EQ(allocated + freed, 0) << product.name << " parameter " << index << " " << name << " = " << value
                                            << ": " << allocated << " allocations, " << freed << " frees";
            // A block follows the edits of index 0, 8, 16 and so on, so up to eight edits pile up
            // before the next block takes them in.
            if (index % 8 == 0)
                blocks(1);
        }
    // Looks at the left output of the last block run.
    EXPECT_TRUE(std::all_of(ol.begin(), ol.end(), [](float v) { return std::isfinite(v); })) << product.name;
    call(Vst2::effMainsChanged, 0);
    call(Vst2::effClose);
}

// The end of the range is exclusive: 0 to 16, one test for each of the seventeen entries.
INSTANTIATE_TEST_SUITE_P(Products, HostEditTest, testing::Range<size_t>(0, 17),
                         [](const testing::TestParamInfo<size_t>& param) {
                             return std::string(ZpProductEntries()[param.param].name);
                         });
