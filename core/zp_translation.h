#pragma once

#include "core/zp_string.h"

#include <cstdint>
#include <vector>

// Translations of message patterns: 256 buckets (chosen by the hash of text and context), each kept
// sorted by text and then context under ZpString::CompareNoCase and searched by bisection.
class ZpTranslationTable
{
public:
    static constexpr int32_t kBucketCount = 256;

    struct Entry
    {
        ZpString mText;
        ZpString mContext;
        ZpString mTranslation;
    };

    ZpTranslationTable();
    ~ZpTranslationTable();
    ZpTranslationTable(const ZpTranslationTable&) = delete;
    ZpTranslationTable& operator=(const ZpTranslationTable&) = delete;

    // Adds or replaces the translation of text in context, keeping the bucket sorted.
    void Add(const ZpString& text, const ZpString& context, const ZpString& translation);
    // The stored translation of text in context, or a shared copy of text.
    ZpString Find(const ZpString& text, const ZpString& context) const;
    int32_t GetCount() const noexcept;

    // (Hash(context) ^ Hash(text)) & 255.
    static int32_t GetBucket(const ZpString& text, const ZpString& context) noexcept;
    // Bisection over entries[first..last] (inclusive) for the entry with text and context equal under
    // CompareNoCase; the middle of an even-sized range is its lower middle. -1 when absent.
    static int32_t FindEntry(int32_t first, int32_t last, const Entry* entries, const ZpString& text,
                             const ZpString& context) noexcept;

private:
    std::vector<Entry> mBuckets[kBucketCount];
};

// Installs the module's table (null: none); the caller keeps ownership. Install before other threads
// translate; the table is read without a lock.
void ZpSetTranslationTable(ZpTranslationTable* table) noexcept;
ZpTranslationTable* ZpGetTranslationTable() noexcept;

// The translation of text in context through the installed table; text itself (shared) when no table
// is installed or it has no entry. The library passes the empty context.
ZpString ZpTranslate(const ZpString& text, const ZpString& context = ZpString());
