// The utility's formula compiler on arbitrary text: it compiles or throws ZpException, and a
// compiled tree evaluates (within the depth limit) to some double for a few inputs.
#include "core/zp_exception.h"
#include "products/zp_utility/zp_expression.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        auto root = ZpExpression::Compile(ZpString::FromUTF8(text));
        double v[kZpVarCount] = {0.5, 0.25, -0.5, 1.0, 0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 44100.0, 3.0};
        volatile double sink = root->Evaluate(v);
        v[kZpVarX] = -1.0;
        sink = root->Evaluate(v);
        (void)sink;
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
