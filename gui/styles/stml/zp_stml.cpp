// ZpSTML: the document, its parse state, tags, attributes, tag sets and image table.
#include "gui/styles/stml/zp_stml.h"

#include "core/zp_exception.h"
#include "graphics/zp_drawer.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_tokenizer.h"

#include <algorithm>

// Builds a tree of paragraphs, objects and table rows from markup and keeps the document's image
// table. SetText resets the parse state and runs ZpParseMarkup with the document as its handler;
// text arrives in ProcessText, tags go through ProcessElement to Element. New items other than
// cells go to mContainer and text to the last run of mParagraph; while mContainer is null, between
// the start of a row and its cell, they are dropped. Element calls itself to replay recorded tag
// sets. mContainer, mParagraph and mRows own nothing, since the tree holds its items by
// unique_ptr.
ZpString ZpSTMLEscape(const ZpString& text)
{
    ZpString out;
    const int32_t length = text.GetLength();
    // One pass over the input, so the ampersands written here are not escaped again. A second call
    // on the result would escape them, so text must pass through once only.
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text.GetChar(i);
        switch (c)
        {
        case u'&':
            out.AppendText("&amp;");
            break;
        case u'<':
            out.AppendText("&lt;");
            break;
        case u'>':
            out.AppendText("&gt;");
            break;
        case u'"':
            out.AppendText("&quot;");
            break;
        case u'\'':
            out.AppendText("&apos;");
            break;
        case u'\n':
            out.AppendText("&#10;");
            break;
        default:
            out.AppendChar(c);
            break;
        }
    }
    return out;
}

namespace {

// Names match without regard to case and the last duplicate wins. The result points into the list,
// so it is valid only while the list is unchanged; null means absent, which lets the readers below
// leave a field at its default.
const ZpString* findAttribute(const std::vector<ZpAttribute>& attributes, const char* name)
{
    const ZpString* found = nullptr;
    for (const ZpAttribute& a : attributes)
        if (a.mName.CompareNoCase(name) == 0)
            found = &a.mValue;
    return found;
}

// Clamps before narrowing: a parsed 4294967296 becomes INT32_MAX, where a plain cast would give 0.
int32_t toInt(const ZpString& text, int32_t radix)
{
    return int32_t(std::clamp<int64_t>(text.ToInteger(radix), INT32_MIN, INT32_MAX));
}

template <class T>
void readInt(const std::vector<ZpAttribute>& attributes, const char* name, T& field, int32_t radix = 10)
{
    if (const ZpString* v = findAttribute(attributes, name))
        field = T(toInt(*v, radix));
}

void readReal(const std::vector<ZpAttribute>& attributes, const char* name, double& field)
{
    if (const ZpString* v = findAttribute(attributes, name))
        field = v->ToDouble();
}

// Eight digits RRGGBBAA, any other length RRGGBB with alpha 255.
void readColor(const std::vector<ZpAttribute>& attributes, const char* name, ZpColor& field)
{
    const ZpString* v = findAttribute(attributes, name);
    if (!v)
        return;
    // The channels go to ZpColor as blue, green, red, alpha. "FF800040" gives 0, 128, 255, 64;
    // "FF8000" gives 0, 128, 255 with alpha 255.
    const uint32_t n = uint32_t(v->ToInteger(16));
    if (v->GetLength() == 8)
        field = ZpColor(uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), uint8_t(n));
    else
        field = ZpColor(uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), 255);
}

void readSize(const std::vector<ZpAttribute>& attributes, const char* name, ZpSTMLSize& field)
{
    const ZpString* v = findAttribute(attributes, name);
    if (!v)
        return;
    // A present attribute replaces the whole default, even when it is empty: an empty width on a
    // line drops its 100 percent and leaves 0 pixels, which IsGiven reports as not given.
    field = ZpSTMLSize{};
    if (v->GetLength() == 0)
        return;
    const char16_t first = v->GetChar(0);
    // Only a leading digit makes a number. "50%" is a percentage and "50" is pixels, while "-5"
    // goes to the metric parser.
    if (first < u'0' || first > u'9')
    {
        field.kind = ZpSTMLSize::kMetric;
        field.metric = ZpParseStyleMetric(*v);
        return;
    }
    field.value = toInt(*v, 10);
    field.kind = v->Find(u'%') >= 0 ? ZpSTMLSize::kPercent : ZpSTMLSize::kPixels;
}

void readItem(const std::vector<ZpAttribute>& attributes, ZpSTMLItem& item)
{
    // Read at full width and reduced to 0 or 1 afterwards; cast straight to the uint8_t field, a
    // value such as 256 would turn into 0.
    int32_t invert = item.invert;
    readInt(attributes, "invert", invert);
    item.invert = invert != 0;
    readInt(attributes, "fillalpha", item.fillAlpha, 16);
    readColor(attributes, "fill", item.fill);
}

void readParagraph(const std::vector<ZpAttribute>& attributes, ZpSTMLParagraph& paragraph)
{
    if (const ZpString* v = findAttribute(attributes, "singleline"))
    {
        // Works in both directions, so a paragraph can also switch off the single-line flag that
        // StartParagraph took from the document.
        if (toInt(*v, 10) != 0)
            paragraph.flags |= ZpSTMLParagraph::kSingleLine;
        else
            paragraph.flags &= uint8_t(~ZpSTMLParagraph::kSingleLine);
    }
    readItem(attributes, paragraph);
}

void readObject(const std::vector<ZpAttribute>& attributes, ZpSTMLObject& object)
{
    readSize(attributes, "width", object.widthSize);
    readSize(attributes, "height", object.heightSize);
    if (const ZpString* v = findAttribute(attributes, "align"))
        object.horizontalAlign = ZpParseHorizontalObjectLayout(*v);
    if (const ZpString* v = findAttribute(attributes, "valign"))
        object.verticalAlign = ZpParseVerticalObjectLayout(*v);
}

// The position in the table is the standard font index, so the order of the names matters: "b" is
// 1 and "l4" is 7. Element treats -1 as not a font tag.
int32_t standardFont(const ZpString& name)
{
    static const char* const kNames[] = {"normal", "b", "i", "s", "l1", "l2", "l3", "l4"};
    for (int32_t i = 0; i < 8; ++i)
        if (name.CompareNoCase(kNames[i]) == 0)
            return i;
    return -1;
}

int32_t standardColor(const ZpString& name)
{
    static const struct
    {
        const char* name;
        int32_t index;
    } kColors[] = {{"cd", 0}, {"cred", 5}, {"cgreen", 6}, {"cblue", 7}, {"clight", 3}, {"cdark", 4}};
    for (const auto& c : kColors)
        if (name.CompareNoCase(c.name) == 0)
            return c.index;
    return -1;
}

int32_t alignment(const ZpString& name)
{
    static const char* const kNames[] = {"left", "center", "right", "justify"};
    for (int32_t i = 0; i < 4; ++i)
        if (name.CompareNoCase(kNames[i]) == 0)
            return i;
    return -1;
}

// Folds the four bytes of the id into a start slot from 0 to 63. Ids 3 and 0x0102 both give 3, so
// the second one stored moves on to the next free slot.
uint32_t imageSlot(int32_t id)
{
    const uint32_t u = uint32_t(id);
    return ((u >> 8) ^ (u >> 16) ^ (u >> 24) ^ u) & 63;
}

} // namespace

ZpSTML::ZpSTML() = default;

ZpSTML::ZpSTML(const ZpSTML& other)
    : ZpSTMLContainer(other)
    , ZpMarkupParser(other)
    , mSingleLine(other.mSingleLine)
{
    // The bitmaps stay borrowed and are shared with the copy. The parse state is left at its
    // defaults because its pointers lead into the other document's tree; the copy takes no text
    // until its own SetText sets mContainer.
    std::copy(std::begin(other.mImages), std::end(other.mImages), std::begin(mImages));
}

ZpSTML::~ZpSTML() = default;

void ZpSTML::SetText(const ZpString& text)
{
    // The bottom entry -1 stands for the context's font or colour and stays on the stack, so
    // back() is valid throughout the parse. Everything reset here may be left half-way by an
    // exception, mDepth included; items, images and mSingleLine are kept.
    mFonts.assign(1, -1);
    mColors.assign(1, -1);
    mInverse = 0;
    mContainer = this;
    mParagraph = nullptr;
    mRows.clear();
    mDefining = nullptr;
    mAlignment = 3;
    mTagSets.clear();
    mDepth = 0;
    mExpansions = 0;
    mIgnoredRows = 0;
    ZpTokenizer tokenizer(text);
    ZpParseMarkup(*this, tokenizer);
}

bool ZpSTML::AddImage(int32_t id, int32_t kind, int32_t value, ZpBitmap* bitmap)
{
    const uint32_t start = imageSlot(id);
    for (uint32_t i = 0; i < kImageSlots; ++i)
    {
        ImageSlot& slot = mImages[(start + i) & 63];
        // Linear probing. No slot is freed here, so a stored id is met before the first free slot
        // and is replaced, not stored twice. The id -1 marks a free slot and cannot name an image.
        if (slot.id == -1 || slot.id == id)
        {
            slot = ImageSlot{id, kind, value, bitmap};
            return true;
        }
    }
    return false;
}

ZpBitmap* ZpSTML::FindImage(ZpDrawer& drawer, int32_t id) const
{
    const uint32_t start = imageSlot(id);
    for (uint32_t i = 0; i < kImageSlots; ++i)
    {
        const ImageSlot& slot = mImages[(start + i) & 63];
        if (slot.id != id || id == -1)
            continue;
        // Icons and standard bitmaps are stored as indexes and resolved on each lookup, so the
        // result follows the drawer passed in.
        switch (slot.kind)
        {
        case 0:
            return slot.bitmap;
        case 1:
            return drawer.GetStdIcon(slot.value);
        case 2:
            return drawer.GetStdBitmap(slot.value);
        default:
            return nullptr;
        }
    }
    return nullptr;
}

bool ZpSTML::ProcessText(const ZpString& text)
{
    if (!mContainer)
        return false;
    if (!mParagraph)
        StartParagraph();
    ZpSTMLRun& run = mParagraph->runs.back();
    // Leading blanks are trimmed only while the paragraph is still empty. Once a second run
    // exists, after an image or a style change behind text, blanks are kept because they separate
    // words.
    if (mParagraph->runs.size() == 1 && run.text.GetLength() == 0 && !run.object)
    {
        ZpString trimmed = text;
        trimmed.TrimLeft();
        run.text = trimmed;
    }
    else
        run.text.Append(text);
    return false;
}

bool ZpSTML::ProcessElement(const ZpString& name, ZpAttributeList& attributes, int32_t closing)
{
    std::vector<ZpAttribute> list;
    const int32_t count = attributes.GetCount();
    list.reserve(size_t(count));
    // Attributes are copied by value, since a tag set may store them and replay them after this
    // call.
    for (int32_t i = 0; i < count; ++i)
        list.push_back(*attributes[i]);
    Element(name, list, closing != 0);
    return false;
}

void ZpSTML::StartParagraph()
{
    auto paragraph = std::make_unique<ZpSTMLParagraph>();
    // The alignment, 0 to 3, fills the low two bits (kAlignMask); the single-line flag is a
    // separate bit. The caller must make sure that mContainer is not null.
    paragraph->flags = uint8_t(mAlignment | (mSingleLine ? ZpSTMLParagraph::kSingleLine : 0));
    ZpSTMLRun run;
    run.font = mFonts.back();
    run.color = mColors.back();
    run.inverse = mInverse > 0;
    paragraph->runs.push_back(std::move(run));
    mParagraph = paragraph.get();
    mContainer->items.push_back(std::move(paragraph));
}

void ZpSTML::UpdateRun()
{
    if (!mParagraph)
        StartParagraph();
    // An empty run is restyled, not followed by another, so several style tags in a row leave one
    // run carrying the final style.
    if (mParagraph->runs.back().text.GetLength() != 0 || mParagraph->runs.back().object)
        mParagraph->runs.emplace_back();
    ZpSTMLRun& run = mParagraph->runs.back();
    run.font = mFonts.back();
    run.color = mColors.back();
    run.inverse = mInverse > 0;
}

ZpSTMLTableRow* ZpSTML::AddRow()
{
    // With eight rows open, a ninth is only counted. CloseRow uses that count to swallow the
    // matching closing tag, which would otherwise close a real row.
    if (mRows.size() >= size_t(kMaxRowDepth))
    {
        ++mIgnoredRows;
        return nullptr;
    }
    auto row = std::make_unique<ZpSTMLTableRow>();
    ZpSTMLTableRow* raw = row.get();
    mContainer->items.push_back(std::move(row));
    mRows.push_back(raw);
    return raw;
}

bool ZpSTML::CloseRow()
{
    if (mIgnoredRows > 0)
    {
        --mIgnoredRows;
        return false;
    }
    PopRow();
    return true;
}

void ZpSTML::PopRow()
{
    if (mRows.empty())
        throw ZpException("Index out of range.");
    mRows.pop_back();
    // After a nested row, content continues in the outer row's last cell, and with no row left in
    // the document itself. Clearing mParagraph makes following text start below the row.
    if (mRows.empty())
        mContainer = this;
    else
        mContainer = mRows.back()->cells.empty() ? nullptr : mRows.back()->cells.back().get();
    mParagraph = nullptr;
}

void ZpSTML::Element(const ZpString& name, const std::vector<ZpAttribute>& attributes, bool closing)
{
    // Handled before the recording step, so a tag set never contains a "tagset" entry; the
    // expansion loop at the end depends on this.
    if (name.CompareNoCase("tagset") == 0)
    {
        if (closing)
            mDefining = nullptr;
        else
        {
            mTagSets.emplace_back();
            if (const ZpString* v = findAttribute(attributes, "name"))
                mTagSets.back().name = *v;
            // Taken anew after each emplace_back, because growing the vector may move the sets and
            // leave an older pointer dangling.
            mDefining = &mTagSets.back();
        }
        return;
    }
    if (mDefining)
    {
        // While a set is being defined its tags are stored and not carried out; they take effect
        // when a tag with the set's name is met.
        mDefining->entries.push_back(ZpSTMLTagSet::Entry{name, attributes, closing});
        return;
    }
    const int32_t font = standardFont(name);
    const int32_t color = font < 0 ? standardColor(name) : -1;
    if (font >= 0 || color >= 0 || name.CompareNoCase("ci") == 0)
    {
        // Fonts and colours have separate stacks, and a closing tag pops the top whatever its
        // name: opening b, then i, then closing b leaves b in force. "ci" only counts, and text is
        // inverted while the count is above 0.
        std::vector<int32_t>& stack = font >= 0 ? mFonts : mColors;
        if (font < 0 && color < 0)
            mInverse += closing ? -1 : 1;
        else if (!closing)
            stack.push_back(font >= 0 ? font : color);
        else if (stack.size() > 1)
            stack.pop_back();
        // The stacks change even without an open container, so a style set between a row and its
        // cell applies to the cell's paragraphs.
        if (mContainer)
            UpdateRun();
        return;
    }
    if (const int32_t align = alignment(name); align >= 0 || name.CompareNoCase("p") == 0)
    {
        if (closing)
        {
            mParagraph = nullptr;
            return;
        }
        // The alignment stays for later paragraphs, including those opened by "p" or by plain
        // text; the closing tag ends the paragraph but does not restore the earlier value.
        if (align >= 0)
            mAlignment = uint8_t(align);
        if (mContainer)
        {
            StartParagraph();
            readParagraph(attributes, *mParagraph);
        }
        return;
    }
    if (name.CompareNoCase("tr") == 0)
    {
        if (closing)
        {
            // A closing tag with no row open is ignored here, since PopRow throws on an empty
            // stack.
            if (!mRows.empty() || mIgnoredRows > 0)
                CloseRow();
        }
        else if (mContainer)
        {
            ZpSTMLTableRow* row = AddRow();
            if (!row)
                return;
            readSize(attributes, "height", row->heightSize);
            readInt(attributes, "padding", row->padding);
            readInt(attributes, "cellspaces", row->cellSpacing);
            readInt(attributes, "border", row->border);
            readInt(attributes, "borderalpha", row->borderAlpha, 16);
            // A row holds only cells, so text and objects are dropped until "td" provides a
            // container.
            mContainer = nullptr;
        }
        mParagraph = nullptr;
        return;
    }
    if (name.CompareNoCase("td") == 0)
    {
        if (mRows.empty())
            return;
        ZpSTMLTableRow& row = *mRows.back();
        if (closing)
        {
            if (!row.cells.empty())
            {
                mContainer = nullptr;
                mParagraph = nullptr;
            }
            return;
        }
        auto cell = std::make_unique<ZpSTMLTableCell>();
        readSize(attributes, "width", cell->widthSize);
        if (const ZpString* v = findAttribute(attributes, "valign"))
            cell->verticalAlign = ZpParseVerticalObjectLayout(*v);
        readInt(attributes, "padding", cell->padding);
        readInt(attributes, "autosize", cell->autosize);
        readInt(attributes, "border", cell->border);
        readInt(attributes, "borderalpha", cell->borderAlpha, 16);
        readItem(attributes, *cell);
        // The pointer is taken before the move below; the cell stays at the same address when the
        // row takes ownership. A new "td" also ends a cell that was left open.
        mContainer = cell.get();
        mParagraph = nullptr;
        row.cells.push_back(std::move(cell));
        return;
    }
    if (!closing && name.CompareNoCase("img") == 0)
    {
        auto image = std::make_unique<ZpSTMLImage>();
        readObject(attributes, *image);
        if (const ZpString* v = findAttribute(attributes, "id"))
        {
            image->kind = ZpSTMLImage::kTable;
            uint32_t packed = 0;
            // Packs the low bytes of up to four characters, the first lowest: "ab" gives 0x6261,
            // that is 25185. Further characters are ignored. An image stored with AddImage needs
            // the same number to be found.
            for (int32_t i = 0; i < std::min<int32_t>(4, v->GetLength()); ++i)
                packed |= uint32_t(uint8_t(v->GetChar(i))) << (8 * i);
            image->value = int32_t(packed);
        }
        // The checks run in a fixed order and each overwrites kind and value, so "number" beats
        // "id", "icon" beats both and "bitmap" beats all, in whatever order the markup has them.
        if (const ZpString* v = findAttribute(attributes, "number"))
        {
            image->kind = ZpSTMLImage::kTable;
            image->value = toInt(*v, 10);
        }
        if (const ZpString* v = findAttribute(attributes, "icon"))
        {
            image->kind = ZpSTMLImage::kStdIcon;
            image->value = ZpParseStdIcon(*v);
        }
        if (const ZpString* v = findAttribute(attributes, "bitmap"))
        {
            image->kind = ZpSTMLImage::kStdBitmap;
            image->value = ZpParseStdBitmap(*v);
        }
        PlaceObject(std::move(image), true);
        return;
    }
    if (!closing && name.CompareNoCase("hline") == 0)
    {
        auto line = std::make_unique<ZpSTMLLine>();
        readObject(attributes, *line);
        readInt(attributes, "size", line->size);
        // The limits keep GetNaturalSize within int32_t: at most 2 * 65536 + 1 wide and 3 * 65536
        // high.
        line->size = std::clamp(line->size, 0, 1 << 16);
        if (const ZpString* v = findAttribute(attributes, "color"))
            line->color = ZpParseStdColor(*v);
        readInt(attributes, "alpha", line->alpha);
        readInt(attributes, "hspace", line->hspace);
        readInt(attributes, "vspace", line->vspace);
        line->hspace = std::clamp(line->hspace, 0, 1 << 16);
        line->vspace = std::clamp(line->vspace, 0, 1 << 16);
        PlaceObject(std::move(line), false);
        // Text after the line must open a new paragraph; otherwise it would join the one above the
        // line.
        mParagraph = nullptr;
        return;
    }
    if (!closing && name.CompareNoCase("rectangle") == 0)
    {
        auto rectangle = std::make_unique<ZpSTMLRectangle>();
        readObject(attributes, *rectangle);
        readColor(attributes, "color", rectangle->color);
        readColor(attributes, "bordercolor", rectangle->borderColor);
        PlaceObject(std::move(rectangle), false);
        return;
    }
    if (!closing && name.CompareNoCase("indicator") == 0)
    {
        auto indicator = std::make_unique<ZpSTMLIndicator>();
        readObject(attributes, *indicator);
        readColor(attributes, "color", indicator->color);
        readColor(attributes, "bordercolor", indicator->borderColor);
        readReal(attributes, "value", indicator->value);
        readReal(attributes, "min", indicator->min);
        readReal(attributes, "max", indicator->max);
        readReal(attributes, "middle", indicator->middle);
        PlaceObject(std::move(indicator), false);
        return;
    }
    if (name.CompareNoCase("li") == 0)
    {
        if (closing)
        {
            CloseRow();
            return;
        }
        int32_t size = 2;
        readInt(attributes, "size", size);
        if (mContainer)
        {
            ZpSTMLTableRow* row = AddRow();
            if (!row)
                return;
            // A list item is a row of two cells: an autosized one with the bullet icon, then the
            // one that receives the text. It therefore counts towards the row depth and is closed
            // by CloseRow like "tr".
            auto bullet = std::make_unique<ZpSTMLTableCell>();
            bullet->autosize = 1;
            bullet->verticalAlign = 1;
            auto image = std::make_unique<ZpSTMLImage>();
            image->kind = ZpSTMLImage::kStdIcon;
            image->value = ZpParseStdIcon(size == 1 ? "bullet1" : size == 2 ? "bullet2" : "bullet3");
            bullet->items.push_back(std::move(image));
            row->cells.push_back(std::move(bullet));
            row->cells.push_back(std::make_unique<ZpSTMLTableCell>());
            mContainer = row->cells.back().get();
        }
        mParagraph = nullptr;
        return;
    }
    // Tag sets of that name, in the order of definition; bounded in depth and in total.
    if (mDepth >= kMaxTagSetDepth)
        return;
    ++mDepth;
    for (size_t s = 0; s < mTagSets.size(); ++s)
    {
        if (mTagSets[s].name.CompareNoCase(name) != 0)
            continue;
        // No entry is a "tagset" tag, so the list stays put while it expands.
        const std::vector<ZpSTMLTagSet::Entry>& entries = mTagSets[s].entries;
        const size_t n = entries.size();
        for (size_t k = 0; k < n && mExpansions < kMaxTagSetExpansion; ++k)
        {
            // Closing undoes the set from its end: a set of b and cred opens b then cred, and
            // closes cred then b. Entries recorded as closing tags opened nothing, so they are
            // skipped.
            const ZpSTMLTagSet::Entry& entry = closing ? entries[n - 1 - k] : entries[k];
            if (closing && entry.closing)
                continue;
            ++mExpansions;
            Element(entry.name, entry.attributes, closing || entry.closing);
        }
    }
    --mDepth;
}

void ZpSTML::PlaceObject(std::unique_ptr<ZpSTMLObject> object, bool inlineObject)
{
    if (!mContainer)
        return;
    if (!inlineObject)
    {
        mContainer->items.push_back(std::move(object));
        return;
    }
    // The first call provides an empty run in the current style, so text already there is not
    // overwritten. The blank stands for the object as one character, and the second call opens a
    // new run so that following text is not added to the object's run.
    UpdateRun();
    ZpSTMLRun& run = mParagraph->runs.back();
    run.text = ZpString(" ");
    run.object = std::move(object);
    UpdateRun();
}
