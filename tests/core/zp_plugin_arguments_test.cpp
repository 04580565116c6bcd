#include "core/zp_object.h"
#include "core/zp_plugin_arguments.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace {

class OwnedMark : public ZpObject
{
public:
    explicit OwnedMark(int* counter)
        : mCounter(counter)
    {
    }
    ~OwnedMark() override { (*mCounter)++; }
    int* mCounter;
};

intptr_t address(const void* p)
{
    return reinterpret_cast<intptr_t>(p);
}

} // namespace

TEST(ZpPluginArguments, DeletesOwnedSlotsOnly)
{
    int deleted = 0;
    OwnedMark borrowed(&deleted);
    {
        ZpPluginArguments block(kZpArgumentOwned, reinterpret_cast<intptr_t>(new OwnedMark(&deleted)), kZpArgumentValue,
                                reinterpret_cast<intptr_t>(&borrowed), kZpArgumentOwned, 0);
    }
    EXPECT_EQ(deleted, 1);
}

// The block crosses the library boundary: four {int32 kind, pointer-sized value} slots, nothing else.
TEST(ZpPluginArguments, LayoutIsFourKindValuePairs)
{
    static_assert(std::is_standard_layout_v<ZpPluginArguments>);
    static_assert(!std::is_polymorphic_v<ZpPluginArguments>);
    static_assert(sizeof(ZpPluginArguments::Slot) == 2 * sizeof(intptr_t));
    static_assert(offsetof(ZpPluginArguments::Slot, mKind) == 0);
    static_assert(offsetof(ZpPluginArguments::Slot, mValue) == sizeof(intptr_t));
    static_assert(sizeof(ZpPluginArguments) == 4 * sizeof(ZpPluginArguments::Slot));
    static_assert(sizeof(intptr_t) == sizeof(void*));

    ZpPluginArguments block(1, 11, 2, 0, 0, 33, 1, 44);
    const auto* words = reinterpret_cast<const intptr_t*>(&block);
    const auto* kinds = reinterpret_cast<const int32_t*>(&block);
    for (int n = 1; n <= 4; n++)
    {
        EXPECT_EQ(kinds[(n - 1) * 2 * sizeof(intptr_t) / sizeof(int32_t)], block.GetKind(n)) << n;
        EXPECT_EQ(words[(n - 1) * 2 + 1], block.GetValue(n)) << n;
    }
    ZpPluginArguments empty;
    for (int n = 1; n <= 4; n++)
    {
        EXPECT_EQ(empty.GetKind(n), kZpArgumentEmpty);
        EXPECT_EQ(empty.GetValue(n), 0);
    }
}

TEST(ZpPluginArguments, TextOnlyFromABorrowedStringPointer)
{
    const ZpString text("C:/plugins");
    int deleted = 0;
    struct Case
    {
        int32_t kind;
        intptr_t value;
        const char* expected;
    };
    const Case cases[] = {
        {kZpArgumentValue, address(&text), "C:/plugins"},
        {kZpArgumentValue, 0, ""},
        {kZpArgumentEmpty, address(&text), ""},
        {kZpArgumentEmpty, 0, ""},
        {kZpArgumentOwned, 0, ""},
        {kZpArgumentOwned, address(new OwnedMark(&deleted)), ""},
        {7, address(&text), ""},
    };
    for (const Case& c : cases)
    {
        ZpPluginArguments block(c.kind, c.value);
        EXPECT_EQ(block.GetText(1).ToUTF8String(), std::string(c.expected)) << c.kind;
        EXPECT_EQ(block.GetText(2).ToUTF8String(), "");
    }
    EXPECT_EQ(deleted, 1);

    ZpPluginArguments fourth(0, 0, 0, 0, 0, 0, kZpArgumentValue, address(&text));
    EXPECT_EQ(fourth.GetText(4).ToUTF8String(), "C:/plugins");
    for (int n : {-1, 0, 5})
        EXPECT_EQ(fourth.GetText(n).ToUTF8String(), "") << n;
}
