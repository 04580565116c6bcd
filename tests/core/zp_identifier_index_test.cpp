// The lookup index of every identifier set, compared with an independent build of the same
// algorithm: prefix length chosen by cost, home slots, then the chains of the displaced identifiers.
#include "core/zp_identifier_table.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Restates the hash: h starts at 1 and takes in, by XOR, each folded character times its position
// plus 5, over at most length characters. For "ab" and length 2 this is 1 ^ 97*5 ^ 98*6 = 936. A
// shorter text is hashed whole, and an empty one gives 1.
uint32_t referenceHash(const std::string& text, int32_t length)
{
    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(text.size()));
    if (n <= 0)
        return 1;
    uint32_t h = 1;
    for (int32_t i = 0; i < n; ++i)
    {
        // The explicit signed char makes bytes from 0x80 up negative whether or not plain char is
        // signed on the platform.
        int32_t c = static_cast<signed char>(text[static_cast<size_t>(i)]);
        if (c >= 'A' && c <= 'Z')
            c += 32;
        const int32_t d = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
        h ^= static_cast<uint32_t>(d * (i + 5));
    }
    return h;
}

struct ReferenceIndex
{
    int32_t mLength = 1;
    std::vector<int32_t> mSlot;
    std::vector<int32_t> mNext;
};

ReferenceIndex referenceBuild(const std::vector<std::string>& ids)
{
    const int32_t n = static_cast<int32_t>(ids.size());
    int32_t longest = 0;
    for (const std::string& s : ids)
        longest = std::max<int32_t>(longest, static_cast<int32_t>(s.size()));
    std::vector<int32_t> bucket(static_cast<size_t>(n));
    auto buckets = [&](int32_t length) {
        for (int32_t i = 0; i < n; ++i)
            bucket[static_cast<size_t>(i)] =
                static_cast<int32_t>(referenceHash(ids[static_cast<size_t>(i)], length) % static_cast<uint32_t>(n));
    };
    int64_t bestCost = INT32_MAX;
    int32_t bestLength = 1;
    int32_t length = 0;
    bool stopped = false;
    for (int32_t l = 1; l <= longest && !stopped; ++l)
    {
        buckets(l);
        std::vector<int32_t> count(static_cast<size_t>(n), 0);
        for (int32_t b : bucket)
            ++count[static_cast<size_t>(b)];
        int64_t c = 0;
        int64_t s = 0;
        for (int32_t k : count)
        {
            c = std::max<int64_t>(c, k);
            s += std::max(k - 1, 0);
        }
        // c is the size of the fullest bucket, s the number of identifiers beyond the first in
        // their buckets. An accepted length sets the bar to l / 4 + c * s. For "Mode 1" to "Mode
        // 3", length 1 costs 1 + 3*2 = 7 and sets the bar to 6; length 6 splits them two and one
        // but costs 6 + 2*1 = 8, so it is refused and the early stop inside this test is not
        // reached.
        if (l + c * s < bestCost)
        {
            bestLength = l;
            if (c < 3)
            {
                stopped = true;
                length = l;
            }
            else
                bestCost = l / 4 + c * s;
        }
    }
    // Without an early stop, bucket still holds the values of the last length tried and must be
    // filled again for the chosen one.
    if (!stopped)
    {
        length = bestLength;
        buckets(length);
    }
    ReferenceIndex r;
    r.mLength = length;
    r.mSlot.assign(static_cast<size_t>(n), -1);
    // n, one past the last slot, marks the end of a chain.
    r.mNext.assign(static_cast<size_t>(n), n);
    std::vector<bool> taken(static_cast<size_t>(n), false);
    std::vector<bool> placed(static_cast<size_t>(n), false);
    // All home slots are given out before any displaced identifier is placed. In a single pass a
    // displaced one could occupy the slot that a later identifier hashes to.
    for (int32_t i = 0; i < n; ++i)
    {
        const size_t b = static_cast<size_t>(bucket[static_cast<size_t>(i)]);
        if (!taken[b])
        {
            taken[b] = true;
            placed[static_cast<size_t>(i)] = true;
            r.mSlot[b] = i;
        }
    }
    for (int32_t i = 0; i < n; ++i)
    {
        if (placed[static_cast<size_t>(i)])
            continue;
        size_t p = 0;
        while (taken[p])
            ++p;
        taken[p] = true;
        const size_t b = static_cast<size_t>(bucket[static_cast<size_t>(i)]);
        // Slot b is the chain's head, held since the first pass by an identifier of the same
        // bucket, and the new slot goes directly behind it. The three modes share bucket 1:
        // identifier 0 sits in slot 1, identifier 1 goes to slot 0 and identifier 2 to slot 2, so
        // the chain runs through slots 1, 2, 0.
        r.mNext[p] = r.mNext[b];
        r.mNext[b] = static_cast<int32_t>(p);
        r.mSlot[p] = i;
    }
    return r;
}

// ids must list the table's identifiers in table order, because the position in ids is the index
// that Find has to return.
void expectSameIndex(const ZpIdentifierTableBase& table, const std::vector<std::string>& ids, const std::string& what)
{
    const ReferenceIndex r = referenceBuild(ids);
    EXPECT_EQ(table.GetHashLength(), r.mLength) << what;
    for (int32_t p = 0; p < table.GetCount(); ++p)
    {
        EXPECT_EQ(table.GetSlotKeyword(p), r.mSlot[static_cast<size_t>(p)]) << what << " slot " << p;
        EXPECT_EQ(table.GetNextSlot(p), r.mNext[static_cast<size_t>(p)]) << what << " next " << p;
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(table.Find(ZpString::FromText(ids[i].c_str())), static_cast<int32_t>(i)) << what << " " << ids[i];
        EXPECT_EQ(static_cast<uint32_t>(table.Hash(ZpString::FromText(ids[i].c_str()))),
                  referenceHash(ids[i], r.mLength))
            << what << " " << ids[i];
    }
}

// The texts are read from the table itself, so this checks the index built over them, not the
// texts.
TEST(ZpIdentifierIndex, EverySetIsBuiltByTheCostRule)
{
    for (int32_t s = 0; s < kZpIdentifierSetCount; ++s)
    {
        const ZpIdentifierTableBase& table = ZpGetIdentifierTable(static_cast<ZpIdentifierSet>(s));
        std::vector<std::string> ids;
        for (int32_t i = 0; i < table.GetCount(); ++i)
            ids.emplace_back(table.GetKeyword(i));
        expectSameIndex(table, ids, "set " + std::to_string(s) + " (" + ids[0] + ")");
    }
}

TEST(ZpIdentifierIndex, SmallTablesWithSharedPrefixes)
{
    // Tables whose cost rule takes different turns: an early stop, a long shared prefix, and sets
    // where no length brings every slot under three identifiers.
    const char* const two[] = {"alpha", "alps"};
    const char* const modes[] = {"Mode 1", "Mode 2", "Mode 3"};
    // Lengths 1 to 3 leave all six in one bucket, and length 1 sets the bar to 30. Length 4 gives
    // three pairs, costs 4 + 2*3 = 10 and ends the search.
    const char* const same[] = {"aaaa", "aaab", "aaac", "aaad", "aaae", "aaaf"};
    const char* const pass[] = {"LowPass", "LowPass6", "HighPass", "HighPass6", "BandPass"};
    const char* const moves[] = {"moveup", "movedown", "move", "mov", "mo", "m", "up", "down"};
    ZpIdentifierTable<2> t2(two);
    ZpIdentifierTable<3> t3(modes);
    ZpIdentifierTable<6> t6(same);
    ZpIdentifierTable<5> t5(pass);
    ZpIdentifierTable<8> t8(moves);
    expectSameIndex(t2, {two, two + 2}, "two");
    expectSameIndex(t3, {modes, modes + 3}, "modes");
    expectSameIndex(t6, {same, same + 6}, "same");
    expectSameIndex(t5, {pass, pass + 5}, "pass");
    expectSameIndex(t8, {moves, moves + 8}, "moves");
    EXPECT_EQ(t5.Find("lowpass6"), 1);
    EXPECT_EQ(t5.Find("LowPass"), 0);
    EXPECT_EQ(t8.Find("MOVEDOWN"), 1);
    EXPECT_EQ(t8.Find("movedow"), -1);
}

// Returns the exception's message, or a text that equals none of the expected messages if nothing
// was thrown.
std::string messageOf(ZpIdentifierSet set, const char* text)
{
    try
    {
        ZpParseIdentifier(set, ZpString(text));
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
        return e.GetMessage().ToUTF8String();
    }
    return "(no error)";
}

TEST(ZpIdentifierIndex, StrictSetsNameTheText)
{
    struct Case
    {
        ZpIdentifierSet mSet;
        const char* mText;
        int32_t mIndex; // -1: throws mMessage
        const char* mMessage;
    };
    // Empty text has a result of its own: ColorOp gives 1, the same as "alphablend". Alignment
    // rejects unknown texts, so "xxx" at 7 is one of its identifiers, and "left, top" fails
    // because of its space.
    const Case cases[] = {
        {ZpIdentifierSet::ColorOp, "", 1, nullptr},
        {ZpIdentifierSet::ColorOp, "alphablend", 1, nullptr},
        {ZpIdentifierSet::ColorOp, "ADDANDOVERFLOW", 16, nullptr},
        {ZpIdentifierSet::ColorOp, "Blend", -1, "Invalid ZpColorOp identifier to parse (Blend)."},
        {ZpIdentifierSet::BitmapFill, "", 0, nullptr},
        {ZpIdentifierSet::BitmapFill, "vpattern", 2, nullptr},
        {ZpIdentifierSet::BitmapFill, "Tile", -1, "Invalid ZpBitmapFill identifier to parse (Tile)."},
        {ZpIdentifierSet::Alignment, "", 0, nullptr},
        {ZpIdentifierSet::Alignment, "left,top", 5, nullptr},
        {ZpIdentifierSet::Alignment, "xxx", 7, nullptr},
        {ZpIdentifierSet::Alignment, "Right,Bottom", 10, nullptr},
        {ZpIdentifierSet::Alignment, "left, top", -1, "Invalid ZpAlignment identifier to parse (left, top)."},
        {ZpIdentifierSet::StdFont, "BOLD", 1, nullptr},
        {ZpIdentifierSet::StdFont, "bolder", 0, nullptr},
        {ZpIdentifierSet::StdFont, "", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        if (c.mIndex >= 0)
            EXPECT_EQ(ZpParseIdentifier(c.mSet, ZpString(c.mText)), c.mIndex) << c.mText;
        else
            EXPECT_EQ(messageOf(c.mSet, c.mText), c.mMessage);
    }
}

} // namespace
