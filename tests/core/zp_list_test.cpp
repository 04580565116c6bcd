/*
 * Exercises the containers and the sorting and searching functions they are used with: pointer
 * lists that own their items, value arrays, string lists, a cell grid and a queue. Ownership is
 * observed through items that write their id to a log when destroyed, and through the reference
 * counts of shared texts. The tests bring a container to a known size, apply one operation and
 * compare order, count, capacity and log. Some bodies are also run with failing allocations or
 * under a leak count. The sorting tests use small records or integers whose final order can be
 * worked out.
 */
#include "core/zp_list.h"

#include "core/zp_array.h"
#include "core/zp_exception.h"
#include "core/zp_object.h"
#include "core/zp_string_list.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Item that records its destruction in a shared log.
class LoggedItem : public ZpObject
{
public:
    // The log must outlive the item. The tests therefore declare the log before the list, since
    // locals are destroyed in reverse order and the list destroys its items last of all.
    LoggedItem(int id, std::vector<int>* log)
        : mId(id)
        , mLog(log)
    {
    }
    ~LoggedItem() override { mLog->push_back(mId); }
    int mId;
    std::vector<int>* mLog;
};

// Find and SortByName are called on lists of this record and work on its name.
struct NamedRecord
{
    ZpString mName;
    int32_t mValue = 0;
};

// Has no base class and no destructor of its own, so it shows that list items need not derive from
// ZpObject.
struct PlainPoint
{
    int32_t mX;
    int32_t mY;
};

// Reads each item, so the list must not contain null entries.
std::vector<int> Ids(const ZpList<LoggedItem, 2>& list)
{
    std::vector<int> ids;
    for (LoggedItem* item : list)
        ids.push_back(item->mId);
    return ids;
}

// Adds ids counting up from firstId. The list owns the new items from here on.
void Fill(ZpList<LoggedItem, 2>& list, int count, std::vector<int>* log, int firstId = 0)
{
    for (int i = 0; i < count; ++i)
        list.Add(new LoggedItem(firstId + i, log));
}

ZpString Text(const char* utf8)
{
    return ZpString::FromUTF8(utf8);
}

} // namespace

TEST(ZpList, CapacityFollowsPowerOfTwoRule)
{
    struct Case
    {
        int32_t count;
        int32_t capacity;
    };
    // The capacity is the smallest power of two that holds the count, with 0 staying 0: 5 gives 8,
    // 1024 fits exactly and 1025 needs 2048.
    const Case cases[] = {{0, 0}, {1, 1},  {2, 2},   {3, 4},       {4, 4},      {5, 8},
                          {8, 8}, {9, 16}, {17, 32}, {1024, 1024}, {1025, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(ZpCapacityFor(c.count), c.capacity) << c.count;

    std::vector<int> log;
    ZpList<LoggedItem, 2> list;
    std::vector<int32_t> grown;
    for (int i = 0; i < 5; ++i)
    {
        list.Add(new LoggedItem(i, &log));
        grown.push_back(list.GetCapacity());
    }
    // The third item moves the capacity to 4, the fourth fits, and the fifth doubles it to 8.
    EXPECT_EQ(grown, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    // Removal fits the storage: 5 -> 4 items gives 4 slots, 2 items give 2.
    list.RemoveAt(4);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(0);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetCapacity(), 2);
}

TEST(ZpList, InsertClampsIndex)
{
    std::vector<int> log;
    ZpList<LoggedItem, 2> list;
    Fill(list, 3, &log);
    struct Case
    {
        int32_t index;
        int32_t used;
    };
    // The cases run on one growing list. 13 is cut to the count of 5 and appends 102; the last
    // insert at 5 is then a position before the end, so 103 lands in front of 102.
    const Case cases[] = {{-3, 0}, {1, 1}, {13, 5}, {5, 5}};
    int id = 100;
    for (const Case& c : cases)
    {
        int32_t count = list.GetCount();
        int32_t used = list.Insert(c.index, new LoggedItem(id, &log));
        EXPECT_EQ(used, c.used) << c.index;
        EXPECT_EQ(list.GetCount(), count + 1);
        EXPECT_EQ(list[used]->mId, id);
        ++id;
    }
    EXPECT_EQ(Ids(list), (std::vector<int>{100, 101, 0, 1, 2, 103, 102}));
}

TEST(ZpList, RemoveAtOutOfRangeThrowsAndLeavesListUnchanged)
{
    std::vector<int> log;
    ZpList<LoggedItem, 2> list;
    Fill(list, 3, &log);
    // Covers both ends, a distant index and the smallest integer.
    for (int32_t index : {-1, 3, 100, INT32_MIN})
    {
        try
        {
            list.RemoveAt(index);
            ADD_FAILURE() << "no exception for " << index;
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Index out of range.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
        // The check has to come before any change: order and capacity (4 for three items) stay as
        // they were after each failed call.
        EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(list.GetCapacity(), 4);
    }
    EXPECT_TRUE(log.empty());

    ZpValueArray<int32_t> values;
    values.Add(7);
    EXPECT_THROW(values.RemoveAt(1), ZpException);
    EXPECT_THROW(values.RemoveAt(-1), ZpException);
    EXPECT_EQ(values.GetCount(), 1);
}

TEST(ZpList, RemoveAtDestroysUnlessDetached)
{
    std::vector<int> log;
    ZpList<LoggedItem, 2> list;
    Fill(list, 4, &log);
    list.RemoveAt(1);
    EXPECT_EQ(log, (std::vector<int>{1}));
    // The pointer is fetched first, because after a detaching removal the list no longer leads to
    // the item. List {0, 2, 3} becomes {0, 3}, and item 2 belongs to the test.
    LoggedItem* kept = list[1];
    list.RemoveAt(1, true);
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 3}));
    delete kept;
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(ZpList, ClearDestroysEachItemOnceInOrderOrDetaches)
{
    std::vector<int> log;
    std::vector<LoggedItem*> items;
    {
        ZpList<LoggedItem, 2> list;
        Fill(list, 5, &log);
        // Remembers the pointers so that the detached items can be deleted below.
        for (LoggedItem* item : list)
            items.push_back(item);
        list.Clear(true);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCapacity(), 0);
        EXPECT_EQ(list.GetItems(), nullptr);
    }
    EXPECT_TRUE(log.empty()) << "detached items stay alive";
    for (LoggedItem* item : items)
        delete item;
    // The deletions above were logged too; the second half needs an empty log.
    log.clear();
    {
        ZpList<LoggedItem, 2> list;
        Fill(list, 5, &log);
        // A null entry is allowed and is simply passed over: five items are logged for six
        // entries.
        list.Add(nullptr);
        list.Clear(false);
        EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4}));
        // Clearing leaves a usable list. The two items added now are destroyed at the end of the
        // block.
        Fill(list, 2, &log, 10);
    }
    // The destructor clears with destruction.
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4, 10, 11}));
}

TEST(ZpList, TruncateAndRemoveFrom)
{
    struct Case
    {
        int32_t n;
        int32_t count;
        int32_t capacity;
    };
    // From 5 items: n > count changes nothing, n == count only fits, n < 0 empties.
    const Case cases[] = {{6, 5, 8}, {5, 5, 8}, {3, 3, 4}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases)
    {
        std::vector<int> log;
        std::vector<LoggedItem*> items;
        ZpList<LoggedItem, 2> list;
        Fill(list, 5, &log);
        for (LoggedItem* item : list)
            items.push_back(item);
        list.Truncate(c.n);
        EXPECT_EQ(list.GetCount(), c.count) << c.n;
        EXPECT_EQ(list.GetCapacity(), c.capacity) << c.n;
        EXPECT_TRUE(log.empty()) << "truncation destroys nothing";
        // Truncate gives up the items behind the new end without destroying them, so the test
        // deletes them. The list still destroys the ones before it.
        for (size_t i = static_cast<size_t>(c.count); i < items.size(); ++i)
            delete items[i];
    }

    const Case removeCases[] = {{6, 5, 8}, {5, 5, 8}, {2, 2, 2}, {-4, 0, 0}};
    for (const Case& c : removeCases)
    {
        std::vector<int> log;
        ZpList<LoggedItem, 2> list;
        Fill(list, 5, &log);
        list.RemoveFrom(c.n);
        EXPECT_EQ(list.GetCount(), c.count) << c.n;
        EXPECT_EQ(list.GetCapacity(), c.capacity) << c.n;
        // Unlike Truncate, RemoveFrom destroys what it drops: n = 2 leaves two items and logs
        // three, and a negative n logs all five.
        EXPECT_EQ(static_cast<int32_t>(log.size()), c.n > 5 ? 0 : 5 - c.count) << c.n;
    }
    std::vector<int> log;
    std::vector<LoggedItem*> items;
    {
        ZpList<LoggedItem, 2> list;
        Fill(list, 4, &log);
        for (LoggedItem* item : list)
            items.push_back(item);
        // With detaching, items 1 to 3 survive. The log then holds just item 0, destroyed with the
        // list at the end of the block.
        list.RemoveFrom(1, true);
        EXPECT_EQ(Ids(list), (std::vector<int>{0}));
    }
    EXPECT_EQ(log, (std::vector<int>{0}));
    for (size_t i = 1; i < items.size(); ++i)
        delete items[i];
}

TEST(ZpList, MoveItemClampsAndShifts)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        std::vector<int> order;
    };
    // The target is the index the item has after the move: 0 to 3 gives {1, 2, 3, 0, 4}. Both
    // indexes are clamped to the valid range, so -5 to 99 acts as 0 to 4, and 99 to -5 as 4 to 0.
    const Case cases[] = {
        {0, 3, {1, 2, 3, 0, 4}},   {4, 1, {0, 4, 1, 2, 3}},   {2, 2, {0, 1, 2, 3, 4}},
        {-5, 99, {1, 2, 3, 4, 0}}, {99, -5, {4, 0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> log;
        ZpList<LoggedItem, 2> list;
        Fill(list, 5, &log);
        list.MoveItem(c.from, c.to);
        EXPECT_EQ(Ids(list), c.order) << c.from << " -> " << c.to;
    }
    ZpList<LoggedItem, 2> empty;
    // With no items there is no index to clamp to, and the call does nothing.
    empty.MoveItem(0, 1);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(ZpList, MoveAllToTakesStorageOrAppends)
{
    struct Case
    {
        int mSource;
        int mTarget;
    };
    const Case cases[] = {
        {3, 0}, // an empty target takes the storage itself
        {3, 3}, // appended after the target's own items
        {0, 3}, // an empty source (no storage) leaves the target as it is
        {0, 0}, {1, 4}, {5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mSource << " into " << c.mTarget);
        std::vector<int> log;
        ZpList<LoggedItem, 2> source;
        Fill(source, c.mSource, &log);
        ZpList<LoggedItem, 2> target;
        Fill(target, c.mTarget, &log, 100);
        // Taken before the move, so that the addresses afterwards can tell a handed-over array
        // from a copied one.
        LoggedItem* const* storage = source.GetItems();
        LoggedItem* const* targetStorage = target.GetItems();
        const int32_t sourceCapacity = source.GetCapacity();
        const int32_t targetCapacity = target.GetCapacity();
        // The expected order is the target's own items followed by the source's.
        std::vector<int> expected = Ids(target);
        for (int id : Ids(source))
            expected.push_back(id);

        source.MoveAllTo(target);
        EXPECT_EQ(Ids(target), expected);
        if (c.mTarget == 0)
        {
            // The same address and capacity show that the array changed hands and nothing was
            // copied.
            EXPECT_EQ(target.GetItems(), storage);
            EXPECT_EQ(target.GetCapacity(), sourceCapacity);
        }
        if (c.mSource == 0)
        {
            EXPECT_EQ(target.GetItems(), targetStorage);
            EXPECT_EQ(target.GetCapacity(), targetCapacity);
        }
        EXPECT_EQ(source.GetCount(), 0);
        EXPECT_EQ(source.GetCapacity(), 0);
        EXPECT_EQ(source.GetItems(), nullptr);
        EXPECT_TRUE(log.empty()) << "no item is destroyed on the way";
    }

    std::vector<int> log;
    ZpList<LoggedItem, 2> three;
    Fill(three, 3, &log);
    ZpList<LoggedItem, 2> empty;
    three.MoveAllTo(empty);
    EXPECT_EQ(empty.GetCapacity(), 4);
    // Moving a list into itself must leave it alone. Treated as a normal move, it would append its
    // own items and then be emptied as the source.
    empty.MoveAllTo(empty);
    EXPECT_EQ(empty.GetCount(), 3);
}

TEST(ZpList, AppendCopiesCopiesRecords)
{
    ZpList<PlainPoint, 2> source;
    source.Add(new PlainPoint{1, 2});
    source.Add(new PlainPoint{3, 4});
    ZpList<PlainPoint, 2> target;
    target.Add(new PlainPoint{0, 0});
    target.AppendCopies(source);
    ASSERT_EQ(target.GetCount(), 3);
    // The copies must be separate objects, because each list destroys the items it holds.
    EXPECT_NE(target[1], source[0]);
    EXPECT_EQ(target[1]->mX, 1);
    EXPECT_EQ(target[2]->mY, 4);
}

TEST(ZpList, CopyFromClonesEveryItem)
{
    std::vector<int> log;
    ZpList<LoggedItem, 2> source;
    Fill(source, 5, &log);
    ZpList<LoggedItem, 2> target;
    Fill(target, 2, &log, 50);
    // The clones get ids raised by 10, so the result cannot be mistaken for the original pointers.
    target.CopyFrom(source, [](const LoggedItem& item) { return new LoggedItem(item.mId + 10, item.mLog); });
    EXPECT_EQ(log, (std::vector<int>{50, 51})) << "the old items are destroyed";
    EXPECT_EQ(Ids(target), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(target.GetCapacity(), 8);
    // A failing allocation part-way leaves a list that destroys what it holds, and nothing else.
    ZpList<PlainPoint, 2> points;
    // Built outside the body below, so the source is complete whatever fails during the copying.
    for (int32_t i = 0; i < 6; ++i)
        points.Add(new PlainPoint{i, -i});
    EXPECT_GT(ZpCountingHooks::RunWithFailures([&] {
                  ZpList<PlainPoint, 2> copy;
                  copy.CopyFrom(points, [](const PlainPoint& p) { return new PlainPoint(p); });
                  copy.AppendCopies(points);
              }),
              0);
}

TEST(ZpList, FindByNameIgnoresCaseAndAccents)
{
    ZpList<NamedRecord, 2> list;
    // The bytes C3 89 are the UTF-8 form of an accented E. The following l is no hex digit, so the
    // escape ends where it should.
    for (const char* name : {"Alpha", "\xC3\x89lan", "beta", "Beta"})
        list.Add(new NamedRecord{Text(name), 0});
    EXPECT_EQ(list.Find("alpha"), 0);
    EXPECT_EQ(list.Find("ELAN"), 1);
    EXPECT_EQ(list.Find("BETA"), 2) << "the first match wins";
    EXPECT_EQ(list.Find("gamma"), -1);
    EXPECT_EQ(list.Find(""), -1);

    // Has no mName, so the search needs an accessor. Its explicit return type hands out a
    // reference; a deduced one would return a copy of the text.
    struct Tagged
    {
        int32_t mTag;
        ZpString mLabel;
    };
    ZpList<Tagged, 2> tagged;
    tagged.Add(new Tagged{1, "one"});
    tagged.Add(new Tagged{2, "two"});
    EXPECT_EQ(tagged.FindBy("TWO", [](const Tagged& t) -> const ZpString& { return t.mLabel; }), 1);
}

TEST(ZpList, AllocationFailureLeavesListConsistent)
{
    // The destructor log must not allocate while allocations fail: reserve it.
    std::vector<int> log;
    // LoggedItem's destructor is noexcept by default, so a push_back that threw inside it would
    // end the program.
    log.reserve(100000);
    int64_t allocations = ZpCountingHooks::RunWithFailures([&] {
        ZpList<LoggedItem, 2> list;
        for (int i = 0; i < 9; ++i)
        {
            // Allocated outside the try block: if this fails there is no item to clean up.
            auto* item = new LoggedItem(i, &log);
            try
            {
                // Inserting at i / 2 shifts existing items as well as growing the array.
                list.Insert(i / 2, item);
            }
            catch (...)
            {
                // A failed insert has not taken the item over, so it still belongs to the caller.
                // The exception is then passed on so that the run sees the failure.
                delete item;
                throw;
            }
        }
        // Goes from nine items to eight, where the capacity rule steps from 16 down to 8.
        list.RemoveAt(3);
        ZpList<LoggedItem, 2> other;
        list.MoveAllTo(other);
    });
    EXPECT_GT(allocations, 0);

    allocations = ZpCountingHooks::RunWithFailures([] {
        ZpStringList strings;
        // 7 and 20 have no common factor, so this yields each of 0 to 19 once in a scattered
        // order: 0, 7, 14, 1, 8 and so on.
        for (int i = 0; i < 20; ++i)
            strings.AddSorted(ZpString::FromInteger(i * 7 % 20));
        ZpStringList copy(strings);
        copy.Sort();
        ZpArray2D cells;
        cells.Resize(3, 4);
        // More columns but fewer rows than before, so both directions change in one call.
        cells.Resize(5, 2);
        ZpArrayQueue<float> queue;
        float values[5] = {1, 2, 3, 4, 5};
        queue.Push(values, 5);
        // Brings the queue from 5 to 14 values, past its capacity of 8.
        queue.PushRepeated(0.5f, 9);
    });
    EXPECT_GT(allocations, 0);
}

// ---------------------------------------------------------------- sorting and searching

namespace {

// The serial records the starting position, which makes elements with equal keys distinguishable
// after a sort.
struct Counted
{
    int32_t mKey;
    int32_t mSerial;
};

// Compares without subtracting, so no pair of keys can overflow.
int32_t CompareKeys(const Counted& a, const Counted& b)
{
    return a.mKey < b.mKey ? -1 : (a.mKey > b.mKey ? 1 : 0);
}

} // namespace

TEST(ZpSort, QuickSortOrdersAndKeepsMultisetOnRandomInputs)
{
    // A fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 400; ++round)
    {
        int32_t count = static_cast<int32_t>(random() % 200);
        // Every fourth round has only three different keys and therefore many equal ones.
        int32_t range = round % 4 == 0 ? 3 : static_cast<int32_t>(random() % 1000 + 1);
        std::vector<Counted> values(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            values[static_cast<size_t>(i)] = {static_cast<int32_t>(random() % static_cast<uint32_t>(range)), i};
        if (round % 7 == 1)
            std::sort(values.begin(), values.end(), [](const Counted& a, const Counted& b) { return a.mKey < b.mKey; });
        if (round % 7 == 2)
            std::reverse(values.begin(), values.end());
        std::vector<Counted> sorted = values;
        // Both bounds are inclusive; an empty array would give a last index of -1, so it is
        // skipped.
        if (count > 0)
            ZpQuickSort(sorted.data(), 0, count - 1, CompareKeys);
        for (int32_t i = 1; i < count; ++i)
            ASSERT_LE(sorted[static_cast<size_t>(i - 1)].mKey, sorted[static_cast<size_t>(i)].mKey)
                << "round " << round;
        // Serials are unique, so sorting both arrays by them lines up each element with its
        // original, and equal keys at each position show that none was lost or doubled.
        auto bySerial = [](const Counted& a, const Counted& b) { return a.mSerial < b.mSerial; };
        std::sort(sorted.begin(), sorted.end(), bySerial);
        std::sort(values.begin(), values.end(), bySerial);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(sorted[static_cast<size_t>(i)].mKey, values[static_cast<size_t>(i)].mKey) << "same multiset";
    }
}

TEST(ZpSort, SubrangeOnlyIsSorted)
{
    std::vector<int32_t> values = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 42, 41};
    // Sorts indexes 1 to 9 inclusive. The leading 9 and the descending pair 42, 41 would change
    // places if the sort went past either bound.
    ZpQuickSort(values.data(), 1, 9, [](int32_t a, int32_t b) { return a - b; });
    EXPECT_EQ(values, (std::vector<int32_t>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 42, 41}));
}

TEST(ZpSort, SmallRangesUseSelectionSortOnly)
{
    // Selection sort keeps the first of equal maxima as the maximum, so with 7 elements the elements
    // equal to the largest key end in reverse order of appearance; a partition would not do that.
    std::vector<Counted> values = {{5, 0}, {1, 1}, {5, 2}, {3, 3}, {5, 4}, {0, 5}, {2, 6}};
    ZpQuickSort(values.data(), 0, 6, CompareKeys);
    std::vector<int32_t> serials;
    for (const Counted& c : values)
        serials.push_back(c.mSerial);
    // The key 5 items have serials 0, 2 and 4. Serial 0 is taken first and goes to the end, then 2
    // before it, then 4, which gives 4, 2, 0. The first swap also carries serial 6 to the front,
    // and a later one puts it behind 1.
    EXPECT_EQ(serials, (std::vector<int32_t>{5, 1, 6, 3, 4, 2, 0}));

    // With 8 elements one partition runs first; count the comparisons against the selection sort's
    // fixed n(n-1)/2.
    int comparisons = 0;
    std::vector<int32_t> eight = {8, 7, 6, 5, 4, 3, 2, 1};
    ZpQuickSort(eight.data(), 0, 7, [&](int32_t a, int32_t b) {
        ++comparisons;
        return a - b;
    });
    EXPECT_EQ(eight, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // 28 is 8*7/2, the count of a pure selection sort of eight elements; another count shows that
    // another path ran.
    EXPECT_NE(comparisons, 28);
    comparisons = 0;
    std::vector<int32_t> seven = {7, 6, 5, 4, 3, 2, 1};
    ZpQuickSort(seven.data(), 0, 6, [&](int32_t a, int32_t b) {
        ++comparisons;
        return a - b;
    });
    // 7*6/2 = 21, so seven elements are handled by selection sort alone.
    EXPECT_EQ(comparisons, 21);
}

TEST(ZpSort, EqualElementsTerminate)
{
    for (int32_t count : {8, 9, 64, 1000, 20000})
    {
        ZpStringList list;
        // The two spellings are equal to the sort but differ under ==, so they can still be
        // counted apart afterwards.
        for (int32_t i = 0; i < count; ++i)
            list.Add(i % 2 == 0 ? ZpString("same") : ZpString("SAME"));
        list.Sort();
        EXPECT_EQ(list.GetCount(), count);
        int32_t upper = 0;
        for (const ZpString& s : list)
            upper += s == ZpString("SAME") ? 1 : 0;
        // Odd positions held the upper-case form, so nine texts contain four of them. The sort
        // must neither lose nor duplicate a text.
        EXPECT_EQ(upper, count / 2);
    }
}

TEST(ZpSort, LargeAdversarialInputKeepsStackShallow)
{
    // Sorted, reversed and organ-pipe inputs of 200000 elements: a recursion on one side only would run
    // deep on some of them.
    const int32_t n = 200000;
    std::vector<int32_t> organ(static_cast<size_t>(n));
    // Rises from 0 to 99999, then falls from 100000 to 1, so the values 1 to 99999 occur twice.
    for (int32_t i = 0; i < n; ++i)
        organ[static_cast<size_t>(i)] = i < n / 2 ? i : n - i;
    std::vector<int32_t> expected = organ;
    std::sort(expected.begin(), expected.end());
    ZpQuickSort(organ.data(), 0, n - 1, [](int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); });
    EXPECT_EQ(organ, expected);
}

TEST(ZpSort, CocktailSortIsStable)
{
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round)
    {
        int32_t count = static_cast<int32_t>(random() % 60);
        std::vector<Counted> values(static_cast<size_t>(count));
        // Ten possible keys for up to 59 elements make ties frequent, and the ties are what tests
        // stability.
        for (int32_t i = 0; i < count; ++i)
            values[static_cast<size_t>(i)] = {static_cast<int32_t>(random() % 10), i};
        std::vector<Counted> expected = values;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Counted& a, const Counted& b) { return a.mKey < b.mKey; });
        ZpCocktailSort(values.data(), count, CompareKeys);
        // Comparing serials and not keys demands the exact order of the stable sort, including
        // that of equal elements.
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(values[static_cast<size_t>(i)].mSerial, expected[static_cast<size_t>(i)].mSerial);
    }
}

TEST(ZpSort, ListSortsByNameIgnoringCase)
{
    ZpList<NamedRecord, 2> list;
    const char* names[] = {"delta", "Alpha", "charlie", "Bravo", "echo", "foxtrot", "Golf", "hotel", "India"};
    for (const char* name : names)
        list.Add(new NamedRecord{name, 0});
    // An order by character code would put the capitalised names first, Golf and India ahead of
    // charlie.
    list.SortByName();
    std::vector<std::string> sorted;
    for (NamedRecord* r : list)
        sorted.push_back(r->mName.ToUTF8String());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta", "echo", "foxtrot", "Golf",
                                                "hotel", "India"}));
}

TEST(ZpStringList, BinarySearchProbes)
{
    ZpStringList list;
    // The searched range must already be in the order of the comparison, here alphabetical with
    // case ignored.
    for (const char* s : {"apple", "Banana", "cherry", "date", "elder"})
        list.Add(s);
    struct Case
    {
        int32_t first;
        int32_t last;
        const char* key;
        int32_t index;
    };
    // first and last are inclusive, and the result is an index into the whole list, not into the
    // range. A last below first is an empty range and finds nothing; 2 to 2 examines "cherry"
    // alone.
    const Case cases[] = {
        {0, 4, "banana", 1},  {0, 4, "ELDER", 4},  {0, 4, "apple", 0}, {0, 4, "fig", -1}, {0, 4, "aardvark", -1},
        {0, -1, "apple", -1}, {2, 2, "cherry", 2}, {2, 2, "date", -1}, {3, 4, "date", 3}, {0, 3, "date", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.BinarySearch(c.first, c.last, c.key), c.index) << c.key << " in " << c.first << ".." << c.last;

    ZpStringList empty;
    EXPECT_EQ(empty.BinarySearch("x"), -1);

    // On two elements the first one is probed first.
    std::vector<int32_t> probed;
    const int32_t two[] = {10, 20};
    // The comparison receives the element first and the key second, so a negative result means
    // that the key lies further on.
    ZpBinarySearch(two, 0, 1, 20, [&](int32_t element, int32_t key) {
        probed.push_back(element);
        return element - key;
    });
    EXPECT_EQ(probed, (std::vector<int32_t>{10, 20}));
    probed.clear();
    const int32_t one[] = {10};
    // One element smaller than the key: it is probed once, and the search ends without a second
    // look.
    EXPECT_EQ(ZpBinarySearch(one, 0, 0, 11,
                             [&](int32_t element, int32_t key) {
                                 probed.push_back(element);
                                 return element - key;
                             }),
              -1);
    EXPECT_EQ(probed, (std::vector<int32_t>{10}));
}

TEST(ZpStringList, SortedInsertionGoesBeforeEqual)
{
    ZpStringList list;
    list.Add("a");
    list.Add("B");
    list.Add("c");
    // "b" equals "B" when case is ignored and goes in front of it, at 1. An equal text is
    // therefore placed before those already there.
    EXPECT_EQ(list.AddSorted("b"), 1);
    EXPECT_EQ(list.Join(","), ZpString("a,b,B,c"));
    EXPECT_EQ(list.AddSorted("z"), 4);
    // The empty text sorts before everything, so the accented letter added next meets "a" at index
    // 1 and takes that place.
    EXPECT_EQ(list.AddSorted(""), 0);
    EXPECT_EQ(list.AddSorted(Text("\xC3\x81")), 1) << "an accented A sorts with a";
}

TEST(ZpStringList, CopiesShareTextsAndClearReleases)
{
    ZpString text = ZpString::FromU16(u"shared text");
    {
        ZpStringList list;
        list.Add(text);
        list.Insert(-4, text);
        // One reference is held by the local variable and one by each of the two entries.
        EXPECT_EQ(text.GetReferenceCount(), 3);
        ZpStringList copy(list);
        EXPECT_EQ(copy.GetCount(), 2);
        EXPECT_EQ(copy.GetCapacity(), 2);
        // Copying the list adds one reference per entry and does not duplicate the text.
        EXPECT_EQ(text.GetReferenceCount(), 5);
        copy.Truncate(1);
        // Cutting the copy to one entry gives up one reference; clearing the list gives up its
        // two, which leaves the variable and the copy's last entry.
        EXPECT_EQ(text.GetReferenceCount(), 4);
        list.Clear();
        EXPECT_EQ(text.GetReferenceCount(), 2);
        list.Add(text);
        // The argument lies in the list's own array, which grows from one entry to two during this
        // call.
        list.Add(list[0]);
        EXPECT_EQ(list.Get(1), text);
        // Reading past the end through Get gives an empty text.
        EXPECT_TRUE(list.Get(2).IsEmpty());
        EXPECT_EQ(list.Find("SHARED TEXT"), 0);
        EXPECT_EQ(text.GetReferenceCount(), 4);
    }
    EXPECT_EQ(text.GetReferenceCount(), 1);
}

TEST(ZpStringList, SplitFillsList)
{
    ZpStringList list;
    ZpString(",a,,b,").Split(u',', list);
    // Empty pieces at both ends are dropped, while the one between two separators is kept: "a",
    // "", "b".
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Join("|"), ZpString("a||b"));
}

TEST(ZpStringList, LeavesNoBlocksBehind)
{
    EXPECT_EQ(ZpCountLeaks([] {
                  ZpStringList list;
                  // Insertions near the front, removals from the middle and a final truncation
                  // shift entries and change the capacity, each of which could leave a reference
                  // behind.
                  for (int i = 0; i < 100; ++i)
                      list.Insert(i % 3, ZpString::FromInteger(i));
                  list.Sort();
                  while (list.GetCount() > 10)
                      list.RemoveAt(list.GetCount() / 2);
                  list.Truncate(4);
              }),
              0);
}

TEST(ZpArray2D, ResizeKeepsCellsAndZeroesNewOnes)
{
    ZpArray2D cells;
    // The arguments are columns, then rows, and At takes them in the same order.
    cells.Resize(2, 3);
    EXPECT_EQ(cells.GetColumnCount(), 2);
    EXPECT_EQ(cells.GetRowCount(), 3);
    for (int32_t r = 0; r < 3; ++r)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ(cells.At(c, r).mValues[0], 0);
            // r * 10 + c names the cell, so a value that turns up in the wrong place after a
            // resize shows where it came from.
            cells.At(c, r).mValues[1] = r * 10 + c;
        }
    }
    cells.Resize(4, 2);
    // Cell (1, 1) keeps its 11 although the row grew from two to four columns; the cells in the
    // new columns start at zero.
    EXPECT_EQ(cells.At(1, 1).mValues[1], 11);
    EXPECT_EQ(cells.At(0, 0).mValues[1], 0);
    EXPECT_EQ(cells.At(3, 1).mValues[1], 0);
    cells.Resize(1, 5);
    // Narrowing to one column keeps the first cell of row 1, which is 10, and the added rows are
    // zero.
    EXPECT_EQ(cells.At(0, 1).mValues[1], 10);
    EXPECT_EQ(cells.At(0, 4).mValues[1], 0);
    cells.Resize(0, 0);
    EXPECT_EQ(cells.GetRowCount(), 0);
    // With no rows left there is no row pointer to give.
    EXPECT_EQ(cells.GetRow(0), nullptr);
    cells.Resize(3, 1);
    cells.Free();
    EXPECT_EQ(cells.GetColumnCount(), 0);
}

TEST(ZpArrayQueue, PushPopInOrder)
{
    ZpArrayQueue<float> queue;
    float out[8] = {};
    // Taking nothing from an empty queue is allowed; asking for one value throws.
    queue.Pop(out, 0);
    try
    {
        queue.Pop(out, 1);
        ADD_FAILURE() << "popping from an empty queue must throw";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Not enough data in the queue.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    const float values[5] = {1, 2, 3, 4, 5};
    queue.Push(values, 5);
    EXPECT_EQ(queue.GetCapacity(), 8);
    queue.PushRepeated(9.0f, 2);
    EXPECT_EQ(queue.GetCount(), 7);
    queue.Pop(out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
    // Four values are left and five are asked for. The count is checked first, so there is no
    // partial pop.
    EXPECT_THROW(queue.Pop(out, 5), ZpException);
    EXPECT_EQ(queue.GetCount(), 4) << "a failed pop leaves the queue unchanged";
    queue.Pop(out, 4);
    // The rest of the first push comes out before the repeated values.
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 5, 9, 9}));
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetCapacity(), 8) << "the storage never shrinks";
    queue.Push(values, 2);
    // After being emptied, the queue delivers new values from their start, with nothing left over
    // from earlier ones.
    queue.Pop(out, 2);
    EXPECT_EQ(out[1], 2.0f);

    // Pushing the queue's own values again while it grows.
    ZpArrayQueue<float> echo;
    echo.Push(values, 4);
    // The source pointer leads into the queue's own array, which has to grow from 4 to 8 here. The
    // values must be read before the old array is released.
    echo.Push(echo.GetData(), 4);
    echo.Push(echo.GetData(), 8);
    ASSERT_EQ(echo.GetCount(), 16);
    EXPECT_EQ(echo.GetCapacity(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(echo.GetData()[i], values[i % 4]) << i;
}

TEST(ZpValueArray, InsertRemoveAndAliasing)
{
    ZpValueArray<ZpString> array;
    array.Add(ZpString::FromU16(u"first"));
    for (int i = 0; i < 6; ++i)
        array.Add(array[0]); // the argument is copied before the storage moves
    EXPECT_EQ(array.GetCount(), 7);
    EXPECT_EQ(array[6], ZpString("first"));
    // Both indexes are clamped: 100 becomes the count of 7, and -1 becomes 0.
    EXPECT_EQ(array.Insert(100, "last"), 7);
    EXPECT_EQ(array.Insert(-1, "zero"), 0);
    // Removes the first "first" behind "zero". Eight of nine entries remain, so "last" is at 7 and
    // the capacity fits back to 8.
    array.RemoveAt(1);
    EXPECT_EQ(array[0], ZpString("zero"));
    EXPECT_EQ(array[7], ZpString("last"));
    EXPECT_EQ(array.GetCapacity(), 8);
    ZpValueArray<ZpString> copy = array;
    EXPECT_EQ(copy.GetCount(), 8);
    // Clearing the original must not reach the copy, whose texts stay valid.
    array.Clear();
    EXPECT_EQ(copy[7], ZpString("last"));
}

TEST(ZpValueArray, MoveAllToTakesStorageOrAppends)
{
    // 32-byte event records, as the outgoing MIDI queue holds them.
    struct EventRecord
    {
        int32_t mWords[8];
    };
    static_assert(sizeof(EventRecord) == 32);
    // Writes the same number into the first and last word of a record.
    auto fill = [](ZpValueArray<EventRecord>& array, int32_t count, int32_t first) {
        for (int32_t i = 0; i < count; ++i)
            array.Add(EventRecord{{first + i, 0, 0, 0, 0, 0, 0, first + i}});
    };
    // Gives -1 for a record whose first and last words differ, so one that was copied only in part
    // shows up in the comparison.
    auto firstWords = [](const ZpValueArray<EventRecord>& array) {
        std::vector<int32_t> words;
        for (const EventRecord& record : array)
            words.push_back(record.mWords[0] == record.mWords[7] ? record.mWords[0] : -1);
        return words;
    };
    // Each pair is a source count and a target count, covering an empty array on either side, on
    // both, and on neither.
    const int32_t cases[][2] = {{3, 0}, {3, 3}, {0, 3}, {0, 0}, {1, 4}, {5, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c[0] << " into " << c[1]);
        ZpValueArray<EventRecord> source;
        fill(source, c[0], 0);
        ZpValueArray<EventRecord> target;
        fill(target, c[1], 100);
        std::vector<int32_t> expected = firstWords(target);
        for (int32_t word : firstWords(source))
            expected.push_back(word);
        const EventRecord* storage = source.GetItems();
        const EventRecord* targetStorage = target.GetItems();

        source.MoveAllTo(target);
        EXPECT_EQ(firstWords(target), expected);
        if (c[1] == 0)
        {
            EXPECT_EQ(target.GetItems(), storage) << "an empty target takes over the source's array";
        }
        if (c[0] == 0)
        {
            // An empty source must not make the target give up or reallocate its array.
            EXPECT_EQ(target.GetItems(), targetStorage);
        }
        EXPECT_EQ(source.GetCount(), 0);
        EXPECT_EQ(source.GetItems(), nullptr);
    }
    // An empty target with storage of its own frees it and takes over the source's.
    ZpValueArray<EventRecord> target;
    fill(target, 2, 0);
    target.Truncate(0);
    ZpValueArray<EventRecord> source;
    fill(source, 2, 7);
    source.MoveAllTo(target);
    EXPECT_EQ(firstWords(target), (std::vector<int32_t>{7, 8}));
    // A move into itself keeps both records.
    target.MoveAllTo(target);
    EXPECT_EQ(target.GetCount(), 2);
    // A failed growth leaves both arrays as they were.
    EXPECT_GT(ZpCountingHooks::RunWithFailures([] {
                  ZpValueArray<EventRecord> a;
                  ZpValueArray<EventRecord> b;
                  a.Add(EventRecord{});
                  b.Add(EventRecord{});
                  b.Add(EventRecord{});
                  b.MoveAllTo(a);
                  // The body has no gtest checks, so a wrong count is reported by throwing.
                  if (a.GetCount() != 3 || b.GetCount() != 0)
                      ZpThrowUntranslated("wrong counts");
              }),
              0);
}
