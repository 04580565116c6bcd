// Test entry: GoogleTest's main, so that every test executable has one place to install
// library-wide test hooks.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
