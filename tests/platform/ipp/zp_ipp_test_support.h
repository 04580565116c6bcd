#pragma once
// What the kernel tests share: the bit patterns of numbers, and a fixture that runs each case on
// the portable kernels, SSE2 and (where the processor has them) AVX and AVX-512.

#include "platform/ipp/zp_ipp_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

inline std::uint64_t ZpIppBits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline std::uint32_t ZpIppBits(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double ZpIppFromBits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The parameter: 0 the portable kernels, 1 SSE2, 2 AVX, 3 AVX-512 where the layer has kernels of
// it (AVX elsewhere); each skipped without it. Instantiate with testing::Values(0, 1, 2, 3) and
// ZpIppKernelPathName.
class ZpIppKernelPathTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() == 2 && !ZpIppCpuHasAVX())
            GTEST_SKIP() << "no AVX";
        if (GetParam() == 3 && !ZpIppCpuHasAVX512())
            GTEST_SKIP() << "no AVX-512";
        ZpIppSelectKernels(GetParam() != 0, GetParam() >= 2, GetParam() == 3);
    }
    void TearDown() override { ZpIppSelectKernels(true); }
};

inline std::string ZpIppKernelPathName(const testing::TestParamInfo<int>& path)
{
    return path.param == 0 ? "Generic" : path.param == 1 ? "Simd" : path.param == 2 ? "Avx" : "Avx512";
}
