/*
 * Looks up translated texts in a hash table whose buckets are sorted vectors. Add and Find choose
 * the bucket with GetBucket, and Add inserts in the order of compareKey, which the bisection in
 * FindEntry depends on. ZpTranslate reads one module-wide table pointer and hands the text back
 * unchanged when that pointer is null.
 */
#include "core/zp_translation.h"

namespace {

// Not owned here: nothing in this module deletes the table, and the pointer is read and written
// without synchronisation.
ZpTranslationTable* sTranslationTable = nullptr;

// Order of entries: text, then context, both without regard to case or accents.
int compareKey(const ZpTranslationTable::Entry& entry, const ZpString& text, const ZpString& context) noexcept
{
    const int32_t c = entry.mText.CompareNoCase(text);
    return c != 0 ? c : entry.mContext.CompareNoCase(context);
}

} // namespace

ZpTranslationTable::ZpTranslationTable() = default;
ZpTranslationTable::~ZpTranslationTable() = default;

int32_t ZpTranslationTable::GetBucket(const ZpString& text, const ZpString& context) noexcept
{
    // The mask leaves an index from 0 to 255 whatever the sign of the hash.
    return (context.Hash() ^ text.Hash()) & 255;
}

int32_t ZpTranslationTable::FindEntry(int32_t first, int32_t last, const Entry* entries, const ZpString& text,
                                      const ZpString& context) noexcept
{
    while (last - first + 1 > 0)
    {
        const int32_t n = last - first + 1;
        // For the range 0..3, n is 4 and the middle is 0 + 2 - 1 = 1; for 0..4 it is 2. An empty
        // bucket arrives as 0..-1 and skips the loop.
        const int32_t middle = first + n / 2 - ((n % 2 == 0) ? 1 : 0);
        const int c = compareKey(entries[middle], text, context);
        if (c == 0)
            return middle;
        if (c < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    return -1;
}

void ZpTranslationTable::Add(const ZpString& text, const ZpString& context, const ZpString& translation)
{
    std::vector<Entry>& bucket = mBuckets[GetBucket(text, context)];
    size_t i = 0;
    // Stops at the first entry not below the key, which is either the entry to replace or the
    // place to insert.
    while (i < bucket.size() && compareKey(bucket[i], text, context) < 0)
        ++i;
    if (i < bucket.size() && compareKey(bucket[i], text, context) == 0)
        bucket[i].mTranslation = translation;
    else
        bucket.insert(bucket.begin() + static_cast<std::ptrdiff_t>(i), Entry{text, context, translation});
}

ZpString ZpTranslationTable::Find(const ZpString& text, const ZpString& context) const
{
    const std::vector<Entry>& bucket = mBuckets[GetBucket(text, context)];
    const int32_t index = FindEntry(0, static_cast<int32_t>(bucket.size()) - 1, bucket.data(), text, context);
    return index >= 0 ? bucket[static_cast<size_t>(index)].mTranslation : text;
}

int32_t ZpTranslationTable::GetCount() const noexcept
{
    size_t n = 0;
    for (const auto& bucket : mBuckets)
        n += bucket.size();
    return static_cast<int32_t>(n);
}

void ZpSetTranslationTable(ZpTranslationTable* table) noexcept
{
    sTranslationTable = table;
}

ZpTranslationTable* ZpGetTranslationTable() noexcept
{
    return sTranslationTable;
}

ZpString ZpTranslate(const ZpString& text, const ZpString& context)
{
    const ZpTranslationTable* table = sTranslationTable;
    return table != nullptr ? table->Find(text, context) : text;
}
