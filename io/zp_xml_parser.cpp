#include "io/zp_xml_parser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "io/zp_encoding.h"
#include "io/zp_io_internal.h"
#include "io/zp_stream.h"
#include "io/zp_tokenizer.h"
#include "io/zp_zlib_stream.h"

using namespace ZpLibraryInternals;

namespace {

struct Entity
{
    char16_t mCharacter;
    const char* mName;
    int32_t mNameLength;
    const char* mReference;
};

// The order matters: "&" first, so that an escaped "&" is never escaped again, and decoding tries
// the names in this order.
constexpr Entity kEntities[6] = {
    {u'&', "amp", 3, "&amp;"},    {u'<', "lt", 2, "&lt;"},     {u'>', "gt", 2, "&gt;"},
    {u'\'', "apos", 4, "&apos;"}, {u'"', "quot", 4, "&quot;"}, {u'\n', "#10", 3, "&#10;"},
};

inline int entityIndex(char16_t c)
{
    switch (c)
    {
    case u'&':
        return 0;
    case u'<':
        return 1;
    case u'>':
        return 2;
    case u'\'':
        return 3;
    case u'"':
        return 4;
    case u'\n':
        return 5;
    default:
        return -1;
    }
}

// True for a UTF-16 unit that XML 1.0 allows at index i of text: tab, line feed, carriage return,
// U+0020 and above except U+FFFE, U+FFFF and unpaired surrogates.
template <class Text>
inline bool isXmlUnit(const Text& text, int32_t i, int32_t n)
{
    const char16_t c = text[i];
    if (c < 0x20)
        return c == 9 || c == 10 || c == 13;
    if (c < 0xD800)
        return true;
    if (c <= 0xDBFF)
        return i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (c <= 0xDFFF)
        return i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    return c < 0xFFFE;
}

// The text without the characters that XML 1.0 does not allow (no reference can carry them
// either): what the writer produces is then readable by every XML parser.
ZpString xmlCharacters(const ZpString& text)
{
    const int32_t n = text.GetLength();
    int32_t first = 0;
    while (first < n && isXmlUnit(text, first, n))
        ++first;
    if (first == n)
        return text;
    ZpString result = text.Mid(0, first);
    for (int32_t i = first + 1; i < n; ++i)
        if (isXmlUnit(text, i, n))
            result.AppendChar(text[i]);
    return result;
}

} // namespace

// ---------------------------------------------------------------- entities

ZpXmlEntities::ZpXmlEntities() = default;

ZpXmlEntities::~ZpXmlEntities() = default;

void ZpXmlEntities::BuildFastTable()
{
    for (const Entity& e : kEntities)
        mFlags[e.mCharacter] = 1;
    mFast = true;
}

void ZpXmlEntities::FreeFastTable()
{
    for (uint8_t& f : mFlags)
        f = 0;
    mFast = false;
}

ZpString ZpXmlEntities::Escape(const ZpString& text) const
{
    // One pass; the result equals the entry-by-entry replacement in table order.
    const int32_t n = text.GetLength();
    int32_t first = 0;
    while (first < n && entityIndex(text[first]) < 0)
        ++first;
    if (first == n)
        return text;
    ZpString result = text.Mid(0, first);
    for (int32_t i = first; i < n; ++i)
    {
        const char16_t c = text[i];
        const int index = entityIndex(c);
        if (index >= 0)
            result.AppendText(kEntities[index].mReference);
        else
            result.AppendChar(c);
    }
    return result;
}

namespace {

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// True when the entity's name follows at start, compared as CompareNoCase compares (accents folded,
// ASCII letters in either case; the text's end reads as 0).
bool nameAt(const char16_t* chars, int32_t n, int32_t start, const Entity& e);

// True when the text holds an "&" (most runs are a blank or a few words: scanned in place).
bool hasAmpersand(const ZpString& text)
{
    const char16_t* chars = text.GetWideChars();
    if (chars == nullptr)
        return text.Find(u'&', 0) >= 0;
    return std::char_traits<char16_t>::find(chars, size_t(text.GetLength()), u'&') != nullptr;
}

bool nameAt(const char16_t* chars, int32_t n, int32_t start, const Entity& e)
{
    for (int32_t k = 0; k < e.mNameLength; ++k)
    {
        const char16_t c = start + k < n ? chars[start + k] : char16_t(0);
        const auto name = char16_t(e.mName[k]);
        if (c == name)
            continue;
        if (c == 0 || lowerAscii(ZpString::FoldAccent(c)) != lowerAscii(ZpString::FoldAccent(name)))
            return false;
    }
    return true;
}

} // namespace

namespace {

// Unescape of n characters (an "&" among them at position) into result, whose block is reused.
void unescapeInto(ZpString& result, const char16_t* chars, int32_t n, int32_t position)
{
    // One pass: the search goes on after each replacement, so a decoded "&" is never decoded again.
    if (result.GetReferenceCount() == 1)
        result.SetLength(0);
    else
        result.Clear();
    result.Reserve(n + 1);
    result.AppendWide(chars, position);
    int32_t copied = position;
    while (position >= 0)
    {
        int32_t next = position + 1;
        for (const Entity& e : kEntities)
        {
            if (nameAt(chars, n, position + 1, e))
            {
                // "&", the name and one more character (the ";", unchecked) become the character.
                result.AppendWide(chars + copied, position - copied);
                result.AppendChar(e.mCharacter);
                next = std::min(n, position + 1 + e.mNameLength + 1);
                copied = next;
                break;
            }
        }
        const char16_t* found =
            next < n ? std::char_traits<char16_t>::find(chars + next, size_t(n - next), u'&') : nullptr;
        position = found != nullptr ? int32_t(found - chars) : -1;
    }
    result.AppendWide(chars + copied, n - copied);
}

} // namespace

ZpString ZpXmlEntities::Unescape(const ZpString& text)
{
    const int32_t position = text.Find(u'&', 0);
    if (position < 0)
        return text;
    ZpString widened; // of a literal
    const char16_t* chars = text.GetWideChars();
    if (chars == nullptr)
    {
        widened = text;
        chars = widened.GetWideText();
    }
    ZpString result;
    unescapeInto(result, chars, text.GetLength(), position);
    return result;
}

// ---------------------------------------------------------------- markup reader

namespace {

[[noreturn]] void syntaxError(const char* detail)
{
    ZpThrowInvalidContents(detail);
}

// Element and attribute names repeat throughout a document: equal names share one string.
class NameCache
{
public:
    // The cached string, valid until a later Get replaces it; a Get never replaces keep.
    const ZpString& Get(const char16_t* chars, int32_t length, const ZpString* keep = nullptr)
    {
        ZpString* slot = &mLong;
        if (length <= kMaxLength)
        {
            // The length and three characters pick the slot: no chain of multiplications over the
            // whole name (a collision only costs a copy).
            uint32_t hash = uint32_t(length) * 0x9E3779B1u;
            if (length > 0)
                hash += chars[0] * 0x85EBCA77u + chars[length - 1] * 0xC2B2AE3Du + chars[length >> 1] * 0x27D4EB2Fu;
            slot = &mSlots[hash >> (32 - kSlotBits)];
            // Names are short: compared in place rather than through a library call.
            const char16_t* cached = slot->GetWideChars();
            bool same = slot->GetLength() == length && cached != nullptr;
            for (int32_t i = 0; same && i < length; ++i)
                same = cached[i] == chars[i];
            if (same)
                return *slot;
        }
        if (slot == keep)
            slot = &mSpare;
        *slot = ZpString(chars, length);
        return *slot;
    }

private:
    static constexpr int32_t kSlotBits = 7;
    static constexpr int32_t kSlots = 1 << kSlotBits;
    static constexpr int32_t kMaxLength = 64;
    ZpString mSlots[kSlots];
    ZpString mLong;  // the last name too long for the slots
    ZpString mSpare; // a name whose slot is kept
};

// Unescape of a text of our own: a text without "&" is handed on as it is (no shared copy).
ZpString decoded(ZpString&& text)
{
    if (!hasAmpersand(text))
        return std::move(text);
    return ZpXmlEntities::Unescape(text);
}

const ZpString& readName(ZpTokenizer& tokenizer, NameCache& cache, const ZpString* keep = nullptr)
{
    static const ZpString kNone;
    const char16_t* chars = nullptr;
    int32_t length = 0;
    if (!tokenizer.ReadWordView(chars, length))
        return kNone;
    // A name is read as the writer writes it, without the characters that XML does not allow:
    // kept, they would make another name (or none) when the document is read again.
    int32_t i = 0;
    while (i < length && isXmlUnit(chars, i, length))
        ++i;
    if (i == length)
        return cache.Get(chars, length, keep);
    const ZpString allowed = xmlCharacters(ZpString(chars, length));
    if (allowed.GetLength() == 0)
        return kNone;
    return cache.Get(allowed.GetWideChars(), allowed.GetLength(), keep);
}

// target = text, skipping the shared block's counting when target holds that block already.
void assignShared(ZpString& target, const ZpString& text)
{
    const char16_t* chars = text.GetWideChars();
    if (chars == nullptr || chars != target.GetWideChars() || text.GetLength() != target.GetLength())
        target = text;
}

// value = the unescaped characters; written into value's own block where it has one, or handed to
// a parser that holds its values. Values with references are decoded into scratch first.
void assignValue(ZpMarkupParser& parser, ZpString& value, const char16_t* chars, int32_t length, ZpString& scratch)
{
    if (length > 0)
        if (const char16_t* amp = std::char_traits<char16_t>::find(chars, size_t(length), u'&'))
        {
            unescapeInto(scratch, chars, length, int32_t(amp - chars));
            chars = scratch.GetWideChars();
            length = scratch.GetLength();
        }
    if (length > 0 && parser.HoldsValues())
        parser.HoldValue(value, chars, length);
    else if (length > 0 && value.GetReferenceCount() == 1)
    {
        value.SetLength(0);
        value.AppendWide(chars, length);
    }
    else
        value = ZpString(chars, length);
}

} // namespace

bool ZpParseMarkup(ZpMarkupParser& parser, ZpTokenizer& tokenizer)
{
    tokenizer.SetCharClasses(nullptr, "<>\"/!=");
    tokenizer.SetMaxRunLength(parser.GetMaxRunLength());
    bool markupSeen = false;
    ZpAttributeList attributes;
    ZpAttributeList none;  // of closing tags
    ZpAttributeList spare; // records a parser left beyond those filled, for the next tags
    NameCache names;
    ZpString scratch; // decoded values
    for (;;)
    {
        // The text is the tokenizer's own string: a parser that keeps it shares its block.
        const ZpString& words = tokenizer.ReadWordsUntilView(u'<');
        if (words.GetLength() != 0 &&
            (!hasAmpersand(words) ? parser.ProcessText(words) : parser.ProcessText(ZpXmlEntities::Unescape(words))))
            return markupSeen;
        if (tokenizer.IsEnd())
            return markupSeen;
        markupSeen = true;
        const char16_t delimiter = tokenizer.ReadDelimiter();
        if (delimiter == u'/')
        {
            const ZpString& name = readName(tokenizer, names);
            if (tokenizer.ReadDelimiter() != u'>')
                syntaxError("Invalid closing element syntax.");
            none.Clear(false);
            if (parser.ProcessElement(name, none, 1))
                return true;
            continue;
        }
        if (delimiter == u'!')
        {
            const char16_t c = tokenizer.ReadNonBlank();
            if (c == u'-')
                tokenizer.ReadUntilText("-->");
            else if (c == u'[')
            {
                const ZpString keyword = tokenizer.ReadWordsUntil(u'[');
                ZpString content = tokenizer.ReadUntilText("]]>");
                if (ZpString(keyword).Trim().CompareNoCase("CDATA") == 0)
                {
                    content.Trim();
                    if (content.GetLength() != 0)
                        parser.ProcessText(content);
                }
            }
            else
                tokenizer.ReadUntilChar(u'>', true);
            continue;
        }
        if (delimiter != 0)
            continue;

        // An opening tag; the cache keeps its name while the attributes' names are read.
        const ZpString& name = readName(tokenizer, names);
        if (name.GetLength() == 0)
            syntaxError("No element name found.");
        // The records a parser left in the list are filled again: their strings keep their blocks.
        int32_t used = 0;
        // Attributes are appended as they come and put in order once, at the end of the tag.
        bool inOrder = true;
        bool trimmed = false;
        auto putInOrder = [&] {
            // Records beyond those filled are removed (the storage stays when there are none) and
            // kept aside with their blocks.
            if (!trimmed && attributes.GetCount() > used)
            {
                const int32_t kept = spare.GetCount();
                try
                {
                    for (int32_t i = used; i < attributes.GetCount(); ++i)
                        spare.Add(attributes[i]);
                }
                catch (...)
                {
                    spare.RemoveFrom(kept, true); // the records stay the list's
                    throw;
                }
                attributes.RemoveFrom(used, true);
            }
            trimmed = true;
            if (!inOrder)
                ZpXmlItem::SortAttributesAsInserted(attributes);
            inOrder = true;
        };
        int32_t closing = 0;
        for (;;)
        {
            const char16_t d = tokenizer.ReadDelimiter();
            if (d == u'/')
            {
                if (tokenizer.ReadDelimiter() != u'>')
                    syntaxError("Invalid element finishing sequence.");
                putInOrder();
                // "<?name .../>" is a processing instruction ended the wrong way, not an element
                // (written back, it would read as an instruction and leave the element open).
                if (name[0] != u'?' && parser.ProcessElement(name, attributes, 0))
                    return true;
                closing = 1;
                break;
            }
            if (d == u'>')
                break;
            if (d != 0)
                syntaxError("Special character found where attribute expected.");
            const ZpString& attributeName = readName(tokenizer, names, &name);
            if (attributeName.GetLength() == 0)
                syntaxError("Invalid character found where attribute expected.");
            if (attributeName.GetLength() == 1 && attributeName[0] == u'?')
            {
                if (tokenizer.ReadDelimiter() != u'>')
                    syntaxError("Invalid special element sequence.");
                closing = 1;
                break;
            }
            if (tokenizer.ReadDelimiter() != u'=')
                syntaxError("Invalid character found where attribute expected.");
            if (used > 0 && attributes[used - 1]->mName.CompareNoCase(attributeName) >= 0)
                inOrder = false;
            ZpAttribute* attribute = used < attributes.GetCount() ? attributes[used] : nullptr;
            if (attribute == nullptr && spare.GetCount() > 0)
            {
                attribute = spare[spare.GetCount() - 1];
                attributes.Add(attribute); // owned by both for a moment: nothing throws in between
                spare.RemoveFrom(spare.GetCount() - 1, true);
                assignShared(attribute->mName, attributeName);
            }
            else if (attribute == nullptr)
            {
                attributes.Add(parser.NewAttribute(attributeName));
                attribute = attributes[used];
            }
            else
                assignShared(attribute->mName, attributeName);
            ++used;
            const char16_t* chars = nullptr;
            int32_t length = 0;
            // Either quote starts a quoted value (the apostrophe is a word character: consumed as one).
            const char16_t quote = tokenizer.PeekNonSeparator();
            if (quote == u'"' || quote == u'\'')
            {
                tokenizer.ReadNonBlank();
                if (tokenizer.ReadUntilCharView(quote, chars, length))
                    assignValue(parser, attribute->mValue, chars, length, scratch);
                else
                    attribute->mValue = decoded(tokenizer.ReadUntilChar(quote, false));
            }
            // A word is the value; a delimiter where the value should be is left for the tag.
            else if (tokenizer.ReadWordView(chars, length))
                assignValue(parser, attribute->mValue, chars, length, scratch);
            else
                attribute->mValue = ZpString();
            parser.AttributeRead(used - 1, *attribute);
        }
        putInOrder();
        if (name[0] == u'?')
        {
            // A processing instruction: not reported; its encoding applies from the next line on.
            const int32_t count = attributes.GetCount();
            for (int32_t i = 0; i < count; ++i)
                if (attributes[i]->mName.CompareNoCase("encoding") == 0)
                {
                    const ZpEncoding::Codec& codec = ZpEncoding::FindCodec(attributes[i]->mValue);
                    if (ZpTextReader* reader = tokenizer.GetReader())
                        reader->SetCodec(codec);
                    break;
                }
        }
        else if (parser.ProcessElement(name, attributes, closing))
            return true;
    }
}

// ---------------------------------------------------------------- tree builder

namespace ZpLibraryInternals {

ZpXMLParser::ZpXMLParser(ZpXmlItem* root, const ZpXmlLoadLimits& limits)
    : mRoot(root)
    , mLimits(limits)
{
    mHoldsValues = true;
    // A run of text is kept at two bytes a character: a longer one cannot fit in the tree.
    mMaxRunLength = int32_t(std::clamp<int64_t>(limits.mMaxBytes / 2, 1, INT32_MAX));
}

void ZpXMLParser::Account(int32_t nodes, int64_t bytes)
{
    mNodes += nodes;
    mBytes += bytes;
    if (mNodes > mLimits.mMaxNodes || mBytes > mLimits.mMaxBytes)
        ZpThrowDocumentTooLarge();
}

namespace {

// Memory of a string's characters and of one allocated block, as the tree holds them.
constexpr int64_t kBlockCost = 32;
inline int64_t textCost(const ZpString& text)
{
    return text.GetLength() == 0 ? 0 : kBlockCost + 2 * int64_t(text.GetLength());
}

inline int64_t attributeCost(const ZpAttribute& attribute)
{
    return int64_t(sizeof(ZpAttribute)) + kBlockCost + 8 + 2 * int64_t(attribute.mName.GetLength()) +
           textCost(attribute.mValue);
}

} // namespace

bool ZpXMLParser::ProcessElement(const ZpString& name, ZpAttributeList& attributes, int32_t closing)
{
    if (closing == 0)
    {
        // The attributes were counted as they were read; what a tag without them leaves counted
        // is of one that was not reported.
        const int32_t count = attributes.GetCount();
        if (count == 0)
            mBytes -= mTagBytes;
        mTagBytes = 0;
        Account(1, int64_t(sizeof(ZpXmlItem)) + kBlockCost + 2 * int64_t(name.GetLength()));
        // What the tree keeps below the root is held in the arena: values that came decoded or
        // across lines, and names of refilled records, are held here.
        for (int32_t i = 0; i < count; ++i)
        {
            ZpAttribute& attribute = *attributes[i];
            if (attribute.mName.GetReferenceCount() > 0)
                attribute.mName = HeldName(attribute.mName);
            if (attribute.mValue.GetReferenceCount() > 0)
                attribute.mValue = Held(attribute.mValue.GetWideChars(), attribute.mValue.GetLength());
        }
        if (mCurrent == nullptr)
        {
            mCurrent = mRoot;
            mRoot->mName = name;
        }
        else
        {
            if (mDepth >= kMaxDepth)
                ZpThrowInvalidContents("Elements are nested too deeply.");
            mCurrent = mCurrent->AddSubItemFrom(mRoot->mArena, HeldName(name));
        }
        ++mDepth;
        mCurrent->TakeLoadedAttributes(mRoot->mArena, attributes);
        return false;
    }
    if (mCurrent == nullptr || mCurrent->mName.CompareNoCase(name) != 0)
        ZpThrowInvalidContents("Invalid closing element name.");
    --mDepth;
    // The root may sit inside a larger tree: its closing tag ends the document.
    if (mCurrent == mRoot)
    {
        mCurrent = nullptr;
        return true;
    }
    mCurrent = mCurrent->GetParent();
    return false;
}

void ZpXMLParser::AttributeRead(int32_t index, const ZpAttribute& attribute)
{
    // A tag that was not reported (a processing instruction) keeps nothing.
    if (index == 0)
    {
        mBytes -= mTagBytes;
        mTagBytes = 0;
    }
    const int64_t bytes = attributeCost(attribute);
    mTagBytes += bytes;
    Account(0, bytes);
}

ZpAttribute* ZpXMLParser::NewAttribute(const ZpString& name)
{
    auto* attribute = new (mRoot->mArena) ZpAttribute();
    attribute->mName = HeldName(name);
    return attribute;
}

ZpString ZpXMLParser::Held(const char16_t* chars, int32_t length)
{
    void* memory = ZpXmlAllocateHeld(ZpString::GetHeldBlockBytes(length), mRoot->mArena);
    return ZpString::MakeHeld(memory, chars, length);
}

void ZpXMLParser::HoldValue(ZpString& value, const char16_t* chars, int32_t length)
{
    value = Held(chars, length);
}

ZpString ZpXMLParser::HeldName(const ZpString& name)
{
    const char16_t* chars = name.GetWideChars();
    const int32_t length = name.GetLength();
    if (chars == nullptr || length == 0)
        return name;
    uint32_t hash = uint32_t(length);
    for (int32_t i = 0; i < length; ++i)
        hash = hash * 31 + chars[i];
    ZpString& slot = mNames[(hash ^ (hash >> 8)) & (kNameSlots - 1)];
    const char16_t* cached = slot.GetWideChars();
    if (slot.GetLength() != length || cached == nullptr ||
        memcmp(cached, chars, size_t(length) * sizeof(char16_t)) != 0)
        slot = Held(chars, length);
    return ZpString::ShareHeld(slot);
}

bool ZpXMLParser::ProcessText(const ZpString& text)
{
    int32_t first = 0;
    int32_t end = text.GetLength();
    while (end > 0 && text[end - 1] <= 32)
        --end;
    while (first < end && text[first] <= 32)
        ++first;
    if (first == end)
        return false;
    if (mCurrent == nullptr)
        ZpThrowIo(kZpErrorGeneral, "Text outside of any element.");
    const int32_t length = end - first;
    Account(0, 2 * int64_t(length) + 2);
    // The text may be the reader's reused string: the tree keeps a copy, held in its arena below the
    // root.
    ZpString widened; // of a literal text
    const char16_t* chars = text.GetWideChars();
    if (chars == nullptr)
    {
        widened = text;
        chars = widened.GetWideText();
    }
    chars += first;
    ZpString& value = mCurrent->mValue;
    if (mCurrent == mRoot)
    {
        // The root's own text (which outlives the arena) grows in place.
        if (value.GetLength() != 0)
            value.AppendChar(u' ');
        value.AppendWide(chars, length);
    }
    else if (value.GetLength() == 0)
        value = Held(chars, length);
    else
    {
        // Text in pieces around sub-elements: joined by a blank into a new held string.
        ZpString joined(value);
        joined.AppendChar(u' ');
        joined.AppendWide(chars, length);
        value = Held(joined.GetWideChars(), joined.GetLength());
    }
    return false;
}

} // namespace ZpLibraryInternals

// ---------------------------------------------------------------- writer

class ZpXmlWriter
{
public:
    ZpXmlWriter(ZpTextWriter& writer, const ZpXmlEntities& entities, bool compact)
        : mWriter(writer)
        , mEntities(entities)
        , mCompact(compact)
    {
    }

    // Writes the tree below root (root at level 0) without recursion.
    void WriteTree(const ZpXmlItem* root)
    {
        const ZpXmlItem* node = root;
        int32_t depth = 0;
        for (;;)
        {
            const bool open = WriteOpening(node, depth);
            if (open && node->mSubItems.GetCount() > 0)
            {
                node = node->mSubItems[0];
                ++depth;
                continue;
            }
            if (open)
                WriteClosing(node, depth);
            while (node != root && node->mNext == nullptr)
            {
                node = node->mParent;
                --depth;
                WriteClosing(node, depth);
            }
            if (node == root)
                return;
            node = node->mNext;
        }
    }

private:
    static int32_t Level(int32_t depth) { return depth < 32 ? depth : 32; }

    void Tabs(int32_t n)
    {
        if (n > 0)
            mWriter.Write(ZpString(kTabs + (kMaxTabs - n)));
    }

    void LineFeed() { mWriter.Write("\n"); }

    // Writes the start tag; false when the element was complete ("/>").
    bool WriteOpening(const ZpXmlItem* item, int32_t depth)
    {
        // A name of characters XML cannot carry is as empty as an empty one.
        const ZpString name = xmlCharacters(item->mName);
        if (name.GetLength() == 0)
            ZpThrowIo(kZpErrorGeneral, "XML entity cannot have empty name.");
        const int32_t level = Level(depth);
        if (!mCompact)
            Tabs(level);
        mWriter.Write("<");
        mWriter.Write(name);
        const int32_t count = item->mAttributes.GetCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const ZpAttribute* a = item->mAttributes[i];
            mWriter.Write(" ");
            mWriter.Write(xmlCharacters(a->mName));
            mWriter.Write("=\"");
            mWriter.Write(mEntities.Escape(xmlCharacters(a->mValue)));
            mWriter.Write("\"");
        }
        if (item->mSubItems.GetCount() == 0 && item->mValue.GetLength() == 0)
        {
            mWriter.Write("/>");
            if (!mCompact || depth <= 1)
                LineFeed();
            return false;
        }
        mWriter.Write(">");
        if (mCompact)
        {
            mWriter.Write(mEntities.Escape(xmlCharacters(item->mValue)));
            return true;
        }
        LineFeed();
        if (item->mValue.GetLength() != 0)
        {
            const ZpString text = mEntities.Escape(xmlCharacters(item->mValue));
            const int32_t n = text.GetLength();
            int32_t h = 0;
            for (;;)
            {
                Tabs(level + 1);
                const int32_t blank = h + 60 <= n ? text.Find(u' ', h + 60) : -1;
                if (blank < 0)
                {
                    mWriter.Write(text.Mid(h));
                    LineFeed();
                    break;
                }
                mWriter.Write(text.Mid(h, blank - h));
                LineFeed();
                h = blank + 1;
            }
        }
        return true;
    }

    void WriteClosing(const ZpXmlItem* item, int32_t depth)
    {
        if (!mCompact)
            Tabs(Level(depth));
        mWriter.Write("</");
        mWriter.Write(xmlCharacters(item->mName));
        mWriter.Write(">");
        if (!mCompact || depth <= 1)
            LineFeed();
    }

    static constexpr int32_t kMaxTabs = 33;
    static constexpr const char* kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

    ZpTextWriter& mWriter;
    const ZpXmlEntities& mEntities;
    bool mCompact;
};

// ---------------------------------------------------------------- loading and saving

bool ZpXmlItem::LoadFromStream(ZpStream& stream, const ZpXmlLoadLimits& limits)
{
    ClearContent();
    StartArena();
    ZpTextReader reader(stream, "utf-8", 1024);
    ZpTokenizer tokenizer(reader);
    ZpXMLParser parser(this, limits);
    if (!ZpParseMarkup(parser, tokenizer))
        return false;
    // A document cut off inside its elements is a failure, not a shorter document.
    if (parser.IsInsideElement())
        ZpThrowInvalidContents("The document ends inside an element.");
    if (mName.GetLength() == 0)
        ZpThrowIo(kZpErrorGeneral, "The XML does not contain any elements.");
    return true;
}

void ZpXmlItem::LoadFromFile(const ZpString& path, const ZpXmlLoadLimits& limits)
{
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    LoadFromStream(file, limits);
}

void ZpXmlItem::LoadCompressed(ZpStream& stream, const ZpXmlLoadLimits& limits)
{
    const int64_t position = stream.GetPosition();
    bool failed = false;
    ZpException failure(ZpString(), ZpString(), kZpErrorGeneral);
    try
    {
        // The text never needs more bytes than the tree it may build.
        ZpZLibStream zlib(&stream, false, 100);
        zlib.SetOutputLimit(std::min(ZpZLibStream::kDefaultOutputLimit, limits.mMaxBytes));
        try
        {
            if (!LoadFromStream(zlib, limits))
                throw ZpException(ZpString(), ZpString(), kZpErrorGeneral);
            return;
        }
        catch (const ZpException&)
        {
            // Inflated text beyond the limits: a compressed document, and too large. Its bytes
            // read as plain text would only give a misleading error.
            if (zlib.IsOutputLimitReached())
                ZpThrowDocumentTooLarge();
            throw;
        }
    }
    catch (const ZpDocumentTooLarge&)
    {
        ClearContent();
        throw;
    }
    catch (const ZpException& e)
    {
        failed = stream.GetPosition() != position;
        failure = e;
    }
    // Not zlib data: the same bytes as plain text. When those hold no markup either, the data was
    // broken compressed data, and its error is the one reported.
    stream.Seek(position, kZpSeekBegin);
    if (!LoadFromStream(stream, limits) && failed)
        throw failure;
}

void ZpXmlItem::SaveToStream(ZpStream& stream, bool compact, const ZpString& encoding)
{
    ZpTextWriter writer(stream, encoding);
    ZpString declaration("<?xml version=\"1.0\" encoding=\"");
    declaration.Append(encoding);
    declaration.AppendText("\"?>");
    writer.WriteLine(declaration);
    ZpXmlEntities entities;
    entities.BuildFastTable();
    ZpXmlWriter(writer, entities, compact).WriteTree(this);
    entities.FreeFastTable();
    writer.Close();
}

void ZpXmlItem::SaveToFile(const ZpString& path, bool compact, const ZpString& encoding)
{
    ZpSafeFileStream file(path);
    SaveToStream(file, compact, encoding);
    file.Commit();
}

void ZpXmlItem::SaveCompressed(ZpStream& stream, const ZpString& encoding)
{
    ZpZLibStream zlib(&stream, true, 100);
    SaveToStream(zlib, true, encoding);
    zlib.Finish();
}
