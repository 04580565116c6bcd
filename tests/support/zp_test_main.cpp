// Test entry: GoogleTest's main, so that every test executable has one place to install
// library-wide test hooks. Like a deliverable's start-up, it gives modules the io layer's resources.
#include "io/zp_module_resources.h"
#include "zp_test_pointer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZpRegisterModuleResources();
    testing::InitGoogleTest(&argc, argv);
    ZpParkTestPointer();
    const int result = RUN_ALL_TESTS();
    ZpParkTestPointer();
    return result;
}
