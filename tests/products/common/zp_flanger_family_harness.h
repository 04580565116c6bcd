#pragma once
// The flanger family's deliverable plug-in for tests: made as its entry makes it, and a run of
// every block size checked for finite output, the same result in place as out of place, and no
// allocation after the first block.

#include "products/common/zp_flanger_family.h"
#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zp_test {

inline std::unique_ptr<ZpFlangerFamilyPlugin> MakeFamilyPlugin(const char* name, ZpInterfaceFunction function,
                                                               int32_t rate)
{
    auto plugin = std::make_unique<ZpFlangerFamilyPlugin>(name, function);
    plugin->Initialize("Zephane", 440, 100);
    plugin->SetSampleRate(rate);
    plugin->InitProcessing();
    return plugin;
}

// Two plug-ins from make, one processing in place and one out of place, a constant stereo input
// (level, -level) in blocks of 1 to 4096 samples, vary(plugin, block) changing both alike first.
inline void ExpectFiniteAndTheSameInPlace(const std::function<std::unique_ptr<ZpFlangerFamilyPlugin>()>& make,
                                          float level,
                                          const std::function<void(ZpFlangerFamilyPlugin&, int32_t)>& vary,
                                          const std::string& label)
{
    auto inPlace = make(), separate = make();
    const std::vector<float> inLeft(4096, level), inRight(4096, -level);
    std::vector<float> a = inLeft, b = inRight, c = inLeft, d = inRight;
    std::vector<float> out[2] = {inLeft, inRight};
    RunBlocks(*inPlace, a, b, 4096);
    RunBlocks(*separate, c, d, 4096, out);
    ZpCountingHooks hooks;
    for (int32_t block : {1, 2, 31, 256, 1000, 4096})
    {
        vary(*inPlace, block);
        vary(*separate, block);
        std::copy(inLeft.begin(), inLeft.end(), a.begin());
        std::copy(inRight.begin(), inRight.end(), b.begin());
        std::copy(inLeft.begin(), inLeft.end(), c.begin());
        std::copy(inRight.begin(), inRight.end(), d.begin());
        RunBlocks(*inPlace, a, b, block);
        RunBlocks(*separate, c, d, block, out);
        for (size_t i = 0; i < a.size(); i++)
        {
            ASSERT_TRUE(std::isfinite(a[i]) && std::isfinite(b[i])) << label << ", block " << block;
            ASSERT_EQ(a[i], c[i]) << "in place against out of place, " << label << ", block " << block << " at " << i;
        }
    }
    EXPECT_EQ(hooks.GetAllocations(), 0) << label;
}

} // namespace zp_test
