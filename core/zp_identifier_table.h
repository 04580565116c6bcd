#pragma once

#include "core/zp_string.h"

#include <cstdint>
#include <mutex>

// Turns the identifiers of a fixed set (7-bit literals, in index order) into their index through a
// small chained hash table built on first use. The hash reads the first hashLength characters; the
// build picks a length that keeps chains short. Lookups compare with ZpString::CompareNoCase, so
// case and accents are ignored. The first build is thread-safe; afterwards lookups only read.
class ZpIdentifierTableBase
{
public:
    ZpIdentifierTableBase(const ZpIdentifierTableBase&) = delete;
    ZpIdentifierTableBase& operator=(const ZpIdentifierTableBase&) = delete;

    int32_t GetCount() const noexcept { return mCount; }
    // The identifier of index, or null outside 0..count - 1.
    const char* GetKeyword(int32_t index) const noexcept
    {
        return index >= 0 && index < mCount ? mKeywords[index] : nullptr;
    }
    // Index of the identifier equal to text, or -1.
    int32_t Find(const ZpString& text) const;
    // Number of leading characters the hash reads (builds the table).
    int32_t GetHashLength() const;
    // The hash of the first min(hashLength, length) characters (builds the table); 1 for an empty
    // text. Accented characters are folded to their base first, like the comparison does.
    uint32_t Hash(const ZpString& text) const;
    // The same hash for a given length.
    static uint32_t HashWithLength(const ZpString& text, int32_t hashLength) noexcept;
    // Home slot of text (hash modulo the count).
    int32_t GetSlot(const ZpString& text) const
    {
        return static_cast<int32_t>(Hash(text) % static_cast<uint32_t>(mCount));
    }
    // Identifier index stored in slot, and the next slot of its chain (count ends a chain).
    int32_t GetSlotKeyword(int32_t slot) const;
    int32_t GetNextSlot(int32_t slot) const;

protected:
    ZpIdentifierTableBase(const char* const* keywords, int32_t count, int32_t* slotKeyword, int32_t* next) noexcept
        : mKeywords(keywords)
        , mCount(count)
        , mSlotKeyword(slotKeyword)
        , mNext(next)
    {
    }
    ~ZpIdentifierTableBase() = default;

private:
    void EnsureBuilt() const;
    void Build() const;

    const char* const* mKeywords;
    int32_t mCount;
    int32_t* mSlotKeyword; // [count], filled by Build
    int32_t* mNext;        // [count], filled by Build
    mutable int32_t mHashLength = 1;
    mutable std::once_flag mBuilt;
};

// Table over N identifiers; keywords must outlive it (program literals).
template <int32_t N>
class ZpIdentifierTable : public ZpIdentifierTableBase
{
    static_assert(N > 0, "an identifier set is not empty");

public:
    explicit ZpIdentifierTable(const char* const (&keywords)[N]) noexcept
        : ZpIdentifierTableBase(keywords, N, mSlotKeywordStorage, mNextStorage)
    {
    }

private:
    int32_t mSlotKeywordStorage[N] = {};
    int32_t mNextStorage[N] = {};
};

// Parses text by a table: an empty text gives emptyResult, an unknown one unknownResult.
int32_t ZpParseIdentifier(const ZpIdentifierTableBase& table, const ZpString& text, int32_t emptyResult,
                          int32_t unknownResult);

// The identifier sets of the library. Each parses enumeration values read from XML and
// configuration texts; the values are the identifiers' indexes.
enum class ZpIdentifierSet : int32_t
{
    MultiParameterValueMode, // "Percents", "By first parameter"
    SmoothingType,           // graph point "SmoothingType": "Mode 1", "Mode 2"
    MultiParameterMode,      // "Normal", "Switch", "Trigger"
    HorizontalObjectLayout,  // "Left", "Center", "Right"
    VerticalObjectLayout,    // "Top", "Center", "Bottom"
    CheckBoxState,           // "off", "on", "grayed"
    SpectralAnalyzerChannelMode,
    BitmapFill, // unknown texts throw "Invalid ZpBitmapFill identifier to parse ({0})."
    CaptionType,
    RangeMode,
    SpectralAnalyzerFFTSize,
    ModalValue,
    StdBitmap,
    ThreadPriority,
    GraphPointType, // graph point "Type"
    StdFont,
    StdColor,
    ChannelMode,        // the plug-in's "ChannelMode" setting
    CornerLayoutTarget, // empty and unknown texts throw "Invalid target for corner layout."
    EqualizerBandType,  // equalizer band "type"
    SignalWindowType,
    Alignment, // unknown texts throw "Invalid ZpAlignment identifier to parse ({0})."
    StdCursor,
    SignalShapeType, // empty and unknown texts throw "Invalid caption type identifier to parse ({0})."
    ColorOp,         // empty gives 1; unknown texts throw "Invalid ZpColorOp identifier to parse ({0})."
    ControlType,
    StyleMetric,
    StdIcon,
    Language,
    Country,
};
constexpr int32_t kZpIdentifierSetCount = static_cast<int32_t>(ZpIdentifierSet::Country) + 1;

// How a set parses: the results for an empty and an unknown text, or the message thrown instead
// (a translated pattern whose {0}, when present, receives the text).
struct ZpIdentifierSetRules
{
    int32_t mEmptyResult;
    int32_t mUnknownResult;
    const char* mError; // null: unknown texts give mUnknownResult
    bool mEmptyIsError; // the empty text is looked up like any other and fails
};

// The table of a set (built on first use).
const ZpIdentifierTableBase& ZpGetIdentifierTable(ZpIdentifierSet set);
const ZpIdentifierSetRules& ZpGetIdentifierSetRules(ZpIdentifierSet set);
// Parses text as a value of the set by its rules (may throw the set's message).
int32_t ZpParseIdentifier(ZpIdentifierSet set, const ZpString& text);
// The identifier of a value (a borrowed literal), or the empty literal outside the set.
ZpString ZpGetIdentifier(ZpIdentifierSet set, int32_t value);
int32_t ZpGetIdentifierCount(ZpIdentifierSet set);
