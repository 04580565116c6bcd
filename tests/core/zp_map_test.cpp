/*
 * Checks two kinds of container: string maps and sets that sort entries into buckets and match
 * keys without regard to case or accents, and a fixed-size table that finds integer tags by
 * probing. Besides lookups, the tests pin down ownership: reference counts and deletion counters
 * show when stored values are released.
 */
#include "core/zp_map.h"

#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its own destruction through the pointer, so the counter must outlive each instance.
class Tracked : public ZpObject
{
public:
    explicit Tracked(int* deletions)
        : mDeletions(deletions)
    {
    }
    ~Tracked() override { ++*mDeletions; }
    int* mDeletions;
};

} // namespace

TEST(ZpStringMap, FindsKeysIgnoringCaseAndAccents)
{
    ZpStringMap<int32_t, 32> map;
    const char* keys[] = {"utf-8", "ISO-8859-1", "windows-1252", "koi8-r", "cp850", "ascii", "macintosh"};
    int32_t value = 0;
    for (const char* key : keys)
        map.Insert(key, value++);
    // The accented capital is given as UTF-8 bytes. With the seven names above, this makes the
    // count 8.
    map.Insert(ZpString::FromUTF8("\xC3\x89lan"), 99);
    EXPECT_EQ(map.GetCount(), 8);
    value = 0;
    for (const char* key : keys)
    {
        ZpString upper = ZpString(key).ToUpper();
        const int32_t* found = map.Find(upper);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value++);
    }
    // Equal under CompareNoCase, so found although the plain string hash differs.
    for (const char* text : {"elan", "ELAN", "\xC3\xA9lan", "\xC3\x8blan"})
    {
        // Starts at a value not stored in the map, so 99 proves that Find wrote the result.
        int32_t out = -1;
        EXPECT_TRUE(map.Find(ZpString::FromUTF8(text), out)) << text;
        EXPECT_EQ(out, 99);
    }
    EXPECT_EQ(map.Find("utf-16"), nullptr);
    EXPECT_EQ(map.Find(""), nullptr);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Find("ascii"), nullptr);
}

// Insert returns the position within the bucket. Both calls give 0 because a new entry goes in
// front of its equals, leaving the values in the order 2, 1.
TEST(ZpStringMap, EqualKeysAreKeptLaterFirst)
{
    ZpStringMap<int32_t, 8> map;
    EXPECT_EQ(map.Insert("Key", 1), 0);
    EXPECT_EQ(map.Insert("KEY", 2), 0);
    EXPECT_EQ(map.GetCount(), 2);
    const auto& bucket = map.GetBucket(map.GetBucketOf("key"));
    ASSERT_EQ(bucket.GetCount(), 2);
    EXPECT_EQ(bucket[0].mValue, 2);
    EXPECT_EQ(bucket[1].mValue, 1);
}

TEST(ZpStringMap, BucketsStaySortedAndStringValuesAreReleased)
{
    ZpString value = ZpString::FromU16(u"fragment");
    {
        ZpStringMap<ZpString, 32> map;
        // 37 and 300 share no factor, so i * 37 % 300 yields each number from 0 to 299 once, out
        // of order: 0, 37, 74 and so on. All entries share one string, hence 300 references plus
        // the local one.
        for (int i = 0; i < 300; ++i)
            map.Insert(ZpString::FromInteger(i * 37 % 300), value);
        EXPECT_EQ(value.GetReferenceCount(), 301);
        for (int32_t b = 0; b < 32; ++b)
        {
            const auto& bucket = map.GetBucket(b);
            for (int32_t i = 1; i < bucket.GetCount(); ++i)
                EXPECT_LE(bucket[i - 1].mKey.CompareNoCase(bucket[i].mKey), 0);
        }
        for (int i = 0; i < 300; ++i)
            EXPECT_TRUE(map.Contains(ZpString::FromInteger(i)));
        EXPECT_FALSE(map.Contains("300"));
        int visited = 0;
        map.ForEach([&](const ZpString&, const ZpString&) { ++visited; });
        EXPECT_EQ(visited, 300);
    }
    EXPECT_EQ(value.GetReferenceCount(), 1);
    // Here each entry has its own key and value strings, so any left allocated would show in the
    // count.
    EXPECT_EQ(ZpCountLeaks([] {
                  ZpStringMap<ZpString, 32> map;
                  for (int i = 0; i < 50; ++i)
                      map.Insert(ZpString::FromInteger(i), ZpString::FromInteger(-i));
              }),
              0);
}

TEST(ZpStringSet, ContainsInsertedNames)
{
    ZpStringSet<32> set;
    set.Insert("Warm Pad");
    set.Insert("warm pad");
    set.Insert("Bright Lead");
    // The set keeps names that differ only in case as separate entries, so three inserts count as
    // 3.
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_TRUE(set.Contains("WARM PAD"));
    EXPECT_TRUE(set.Contains("bright lead"));
    EXPECT_FALSE(set.Contains("Bright"));
    set.Clear();
    EXPECT_FALSE(set.Contains("Warm Pad"));
}

TEST(ZpFixedHashMap, ProbesPastTakenSlotsAndReportsAbsentAfterAll)
{
    ZpFixedHashMap<8> map;
    // Tags below 8 are their own home slot.
    for (int32_t tag : {3, 4, 5, 6, 7, 0, 1})
        EXPECT_EQ(map.Insert(tag, ZpHeldPointer()), tag);
    // A second tag with home slot 3.
    const int32_t tag = 0x0000000B; // 11 & 7 = 3
    ASSERT_EQ(ZpFixedHashMap<8>::GetHomeSlot(tag), 3);
    // Slots 3 to 7 are taken, and after wrapping so are 0 and 1; the probe ends at slot 2, the
    // last free one.
    EXPECT_EQ(map.Insert(tag, ZpHeldPointer()), 2);
    EXPECT_EQ(map.FindSlot(tag), 2);
    // Free slots do not end a search: remove one and find the probed tag still.
    EXPECT_TRUE(map.Remove(5));
    EXPECT_EQ(map.FindSlot(tag), 2);
    // 0x13 is 19, and 19 & 7 = 3, so the search starts at the same home slot. It must pass the
    // freed slot 5 and try all eight before reporting -1.
    EXPECT_EQ(map.FindSlot(0x13), -1) << "absent although slot 5 is free";
    EXPECT_EQ(map.Find(0x13), nullptr);
}

TEST(ZpFixedHashMap, HomeSlotMixesAllBytes)
{
    const int32_t tag = static_cast<int32_t>(0x41424344); // 'ABCD'
    // The four bytes are XORed and then masked to the table size: 0x41 ^ 0x42 ^ 0x43 ^ 0x44 =
    // 0x04, giving slot 4 of 16.
    EXPECT_EQ(ZpFixedHashMap<16>::GetHomeSlot(tag), (0x41 ^ 0x42 ^ 0x43 ^ 0x44) & 15);
    EXPECT_EQ(ZpFixedHashMap<8>::GetHomeSlot(static_cast<int32_t>(0xF0000000)), (0xF0) & 7);
}

TEST(ZpFixedHashMap, OwnedObjectsDieWithTheMapBorrowedOnesDoNot)
{
    int deletions = 0;
    Tracked borrowed(&deletions);
    {
        ZpFixedHashMap<16> map;
        map.Insert(0x53595343, ZpHeldPointer::Owned(new Tracked(&deletions)));
        map.Insert(0x42524F57, ZpHeldPointer::Borrowed(&borrowed));
        EXPECT_EQ(map.FindObject(0x42524F57), &borrowed);
        EXPECT_EQ(map.Find(0x53595343)->GetMode(), ZpHeldPointer::kOwned);
        map.Insert(0x12345678, ZpHeldPointer::Owned(new Tracked(&deletions)));
        EXPECT_TRUE(map.Remove(0x12345678));
        EXPECT_EQ(deletions, 1);
    }
    // Remove deleted one owned object and the map's destructor the other. The borrowed one is
    // still alive, as it lives until the test returns.
    EXPECT_EQ(deletions, 2);

    ZpFixedHashMap<8> full;
    for (int32_t t = 0; t < 8; ++t)
        full.Insert(t, ZpHeldPointer());
    // All eight slots are taken, so Insert throws; the holder passed in still deletes its object,
    // raising the count to 3.
    EXPECT_THROW(full.Insert(9, ZpHeldPointer::Owned(new Tracked(&deletions))), ZpException);
    EXPECT_EQ(deletions, 3) << "a refused owned object is not leaked";
    full.Clear();
    // A free slot reports the key -1.
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(full.GetKeyAt(slot), -1);
}
