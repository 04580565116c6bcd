// ZpSTML layout and drawing: item backgrounds, paragraph lines, objects, table rows and the
// document's entry points. Widths and heights are computed in 64 bits and saturated, so no
// markup can overflow them.
#include "graphics/zp_alpha_mask.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_font.h"
#include "gui/styles/stml/zp_stml.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures, lays out and draws a tree of items: containers stack their items, rows place cells
// side by side, and paragraphs break runs of text and objects into lines. An entry point builds a
// context with the drawer and the default font and colour, and passes it down the tree. Layout
// stores heights in the items and Draw reads them back, so a layout has to come first. Measure
// answers size questions without storing heights, though rows still rewrite their cells' widths.
// An inversion flag travels down with drawing and may change at a background.
constexpr ZpColorOp kBlend = ZpColorOp::Alphablend;
// The width of "no limit": large, yet far from overflowing when insets are added.
constexpr int32_t kUnlimited = 1 << 29;

// Clamps before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
// coordinate.
int32_t sat(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The colour constructor takes blue, green, red and alpha in that order. Alpha is passed through,
// so a translucent colour stays as translucent as it was.
ZpColor complemented(ZpColor c)
{
    return ZpColor(uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r), c.a);
}

// Hue and saturation stay while the value is mirrored: 255 becomes 0 and 200 becomes 55. Alpha is
// saved and put back so that it does not depend on what SetHSV does with it.
ZpColor brightnessInverted(ZpColor c)
{
    int32_t h = 0, s = 0, v = 0;
    c.GetHSV(h, s, v);
    const uint8_t alpha = c.a;
    c.SetHSV(h, s, 255 - v);
    c.a = alpha;
    return c;
}

ZpColor textColor(ZpDrawer& drawer, bool inverted, uint8_t weight)
{
    ZpColor c;
    drawer.GetStdColor(c, 0);
    if (inverted)
        c = complemented(c);
    // The added 1 makes a weight of 255 leave alpha unchanged: 255 gives 256 * 255 >> 8 = 255. A
    // weight of 128 turns 255 into 128, and 0 gives full transparency.
    c.a = uint8_t(((int32_t(c.a) + 1) * weight) >> 8);
    return c;
}

// The companion of a gradient: 16 levels darker (bright colours) or brighter (dark ones).
ZpColor shifted(ZpColor c)
{
    // The largest channel moves by 16 and the others are scaled by the same ratio, which keeps the
    // hue. Channels 200, 100 and 50 give v = 184 and become 184, 92 and 46.
    const int32_t m = std::max({c.r, c.g, c.b});
    const int32_t v = m >= 128 ? m - 16 : m + 16;
    // Black has no ratio to scale by and would divide by zero, so it turns into the grey 16, 16,
    // 16.
    if (m == 0)
        return ZpColor(uint8_t(v), uint8_t(v), uint8_t(v), c.a);
    return ZpColor(uint8_t(c.b * v / m), uint8_t(c.g * v / m), uint8_t(c.r * v / m), c.a);
}

void gradientFill(ZpDrawer& drawer, const ZpRect& rect, ZpColor c)
{
    drawer.FillRectangleMirroredGradient(rect, c, shifted(c), 2, kBlend);
}

// Shrinking a rectangle that is too small leaves right below left or bottom below top, so callers
// that go on drawing inside test the result for emptiness.
ZpRect shrunk(const ZpRect& r, int32_t by)
{
    return ZpRect(sat(int64_t(r.left) + by), sat(int64_t(r.top) + by), sat(int64_t(r.right) - by),
                  sat(int64_t(r.bottom) - by));
}

// The right edge belongs to the rectangle: left 10 and right 19 make a width of 10, and right =
// left - 1 makes 0.
int32_t widthOf(const ZpRect& r)
{
    return sat(int64_t(r.right) - r.left + 1);
}

int32_t heightOf(const ZpRect& r)
{
    return sat(int64_t(r.bottom) - r.top + 1);
}

// A metric is taken from the drawer as it is, while a plain value is scaled. A percent would be
// scaled as if it were pixels, so callers sort out percents first.
int32_t scaledX(ZpSTMLContext& context, const ZpSTMLSize& size)
{
    return size.kind == ZpSTMLSize::kMetric ? context.drawer->GetMetric(size.metric)
                                            : context.drawer->ScaleX(size.value);
}

int32_t scaledY(ZpSTMLContext& context, const ZpSTMLSize& size)
{
    return size.kind == ZpSTMLSize::kMetric ? context.drawer->GetMetric(size.metric)
                                            : context.drawer->ScaleY(size.value);
}

// A fixed height: pixels with a value, or a metric.
bool fixedHeight(const ZpSTMLSize& size)
{
    return size.kind != ZpSTMLSize::kPercent && size.IsGiven();
}

// Gives the whole width of which the given percent holds the width, rounded up: 50 at 30 percent
// needs (5000 + 29) / 30 = 167. The percent must be above zero, which the callers check.
int32_t ceilPercent(int64_t width, int32_t percent)
{
    return sat((width * 100 + percent - 1) / percent);
}

} // namespace

// ---- item background

bool ZpSTMLItem::DrawBackground(ZpSTMLContext& context, const ZpRect& rect, bool inverted, int32_t border,
                                uint8_t opacity) const
{
    // The return value is the inversion state for whatever is drawn on top of this background;
    // callers must pass it on in place of their own flag, or the content may not stand out from
    // the fill.
    ZpDrawer& drawer = *context.drawer;
    // An inverting item is filled with the text colour itself, so its content flips state. Border
    // and fill are skipped.
    if (invert)
    {
        gradientFill(drawer, rect, textColor(drawer, inverted, 255));
        return !inverted;
    }
    ZpRect inner = rect;
    if (border > 0)
    {
        const ZpColor c = textColor(drawer, inverted, opacity);
        // Draws the border as nested one-pixel frames and stops early when a thick border has used
        // up a small rectangle. What remains in inner is the area for the fill.
        for (int32_t i = 0; i < border && !inner.IsEmpty(); ++i)
        {
            drawer.Rectangle(inner, c, kBlend);
            inner = shrunk(inner, 1);
        }
    }
    // A fill given as a share of the text colour wins over an explicit fill colour. It follows the
    // inversion already, so the state passes through unchanged.
    if (fillAlpha > 0)
    {
        gradientFill(drawer, inner, textColor(drawer, inverted, fillAlpha));
        return inverted;
    }
    // An explicit colour takes the inversion into itself through its brightness, so the content on
    // it is drawn as not inverted.
    if (fill.a != 0)
    {
        gradientFill(drawer, inner, inverted ? brightnessInverted(fill) : fill);
        return false;
    }
    return inverted;
}

// ---- objects

int32_t ZpSTMLObject::Layout(ZpSTMLContext& context, int32_t, int32_t)
{
    height = GetNaturalSize(context).height;
    // A percent height adds nothing here, because Draw resolves it against the final rectangle. A
    // fixed height can raise the natural height but not lower it.
    if (heightSize.kind != ZpSTMLSize::kPercent)
        height = std::max(height, scaledY(context, heightSize));
    return height;
}

int32_t ZpSTMLObject::Measure(ZpSTMLContext& context, int32_t, int32_t* widest)
{
    const ZpSize size = GetNaturalSize(context);
    if (widest)
        *widest = size.width;
    return size.height;
}

void ZpSTMLObject::Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted)
{
    const ZpSize natural = GetNaturalSize(context);
    const int32_t available = widthOf(rect), availableHeight = heightOf(rect);
    // The natural size is the lower limit. A percent is taken of the rectangle, and a fixed size
    // is first capped by the rectangle: natural 20, given 500 and available 100 make 100.
    int32_t w = natural.width, h = natural.height;
    if (widthSize.IsGiven())
        w = widthSize.kind == ZpSTMLSize::kPercent
                ? std::max<int32_t>(w, sat(int64_t(available) * widthSize.value / 100))
                : std::max(w, std::min(available, scaledX(context, widthSize)));
    if (heightSize.IsGiven())
        h = heightSize.kind == ZpSTMLSize::kPercent
                ? std::max<int32_t>(h, sat(int64_t(availableHeight) * heightSize.value / 100))
                : std::max(h, std::min(availableHeight, scaledY(context, heightSize)));
    // Alignment moves the box just when there is room to spare. For a rectangle from 0 to 99 and a
    // width of 20, centring gives left = (99 - 20) / 2 = 39, and right alignment gives 99 - 20 + 1
    // = 80.
    int64_t left = rect.left, top = rect.top;
    if (w < available)
        left = horizontalAlign == 1   ? (int64_t(rect.right) + rect.left - w) / 2
               : horizontalAlign == 2 ? int64_t(rect.right) - w + 1
                                      : left;
    if (h < availableHeight)
        top = verticalAlign == 1   ? (int64_t(rect.bottom) + rect.top - h) / 2
              : verticalAlign == 2 ? int64_t(rect.bottom) - h + 1
                                   : top;
    ZpRect box(sat(left), sat(top), sat(left + w - 1), sat(top + h - 1));
    // Cuts the box to the rectangle, since a natural size may exceed it. DrawContent then fits its
    // content into the smaller box instead of drawing outside.
    box = ZpRect(std::max(box.left, rect.left), std::max(box.top, rect.top), std::min(box.right, rect.right),
                 std::min(box.bottom, rect.bottom));
    if (!box.IsEmpty())
        DrawContent(context, box, inverted);
}

ZpBitmap* ZpSTMLImage::FindBitmap(ZpSTMLContext& context) const
{
    switch (kind)
    {
    case kTable:
        // Images of the document's own table need the document in the context; without one the
        // image counts as missing. Icons and standard bitmaps come from the drawer alone.
        return context.document ? context.document->FindImage(*context.drawer, value) : nullptr;
    case kStdIcon:
        return context.drawer->GetStdIcon(value);
    case kStdBitmap:
        return context.drawer->GetStdBitmap(value);
    default:
        return nullptr;
    }
}

ZpSize ZpSTMLImage::GetNaturalSize(ZpSTMLContext& context)
{
    const ZpBitmap* bitmap = FindBitmap(context);
    // A missing or empty bitmap takes no room, so a paragraph or container can lay it out like a
    // present one.
    if (!bitmap || bitmap->IsEmpty())
        return ZpSize{0, 0};
    return ZpSize{bitmap->GetWidth(), bitmap->GetHeight()};
}

void ZpSTMLImage::DrawContent(ZpSTMLContext& context, const ZpRect& box, bool)
{
    ZpBitmap* bitmap = FindBitmap(context);
    if (!bitmap || bitmap->IsEmpty())
        return;
    // The state alpha is limited before the cast, because a value such as 256 would otherwise wrap
    // to 0 and hide the image. The whole bitmap is stretched over the box, whatever its natural
    // size.
    const uint8_t alpha = uint8_t(std::clamp(context.drawer->GetStateAlpha(), 0, 255));
    context.drawer->StretchBlt(box, *bitmap, ZpRect(0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1), alpha,
                               kBlend);
}

void ZpSTMLLine::DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted)
{
    ZpColor c = context.defaultColor;
    // A colour of -1 stands for the context's default colour, which DrawText may have replaced
    // with the caller's.
    if (color != -1)
        context.drawer->GetStdColor(c, color);
    c.a = uint8_t(((int32_t(c.a) + 1) * alpha) >> 8);
    if (c.a == 0)
        return;
    if (inverted)
        c = complemented(c);
    // Centres the line's thickness in the box: top 0, bottom 9 and size 2 give y = 3, so rows 3
    // and 4 are filled. The horizontal space is taken off at both ends.
    const int32_t y = sat((int64_t(box.top) + box.bottom - size) / 2);
    context.drawer->FillRectangle(
        ZpRect(sat(int64_t(box.left) + hspace), y, sat(int64_t(box.right) - hspace), sat(int64_t(y) + size - 1)), c,
        kBlend);
}

void ZpSTMLRectangle::DrawContent(ZpSTMLContext& context, const ZpRect& box, bool)
{
    ZpRect inner = box;
    if (borderColor.a != 0)
    {
        context.drawer->Rectangle(box, borderColor, kBlend);
        // The fill starts inside the frame, so a translucent fill is not blended over the border
        // pixels a second time.
        inner = shrunk(box, 1);
    }
    if (color.a != 0 && !inner.IsEmpty())
        context.drawer->FillRectangle(inner, color, kBlend);
}

void ZpSTMLIndicator::DrawContent(ZpSTMLContext& context, const ZpRect& box, bool)
{
    const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
    // Maps a value linearly from min..max to the box's left..right. Going through double lets a
    // large range pass without integer overflow.
    auto xOf = [&](double v) {
        double offset = (double(r) - l) * (v - min) / (max - min);
        // Equal min and max divide by zero and give an infinity or a NaN; the position then falls
        // back to the left edge. The clamp below keeps the conversion to an integer defined.
        if (!std::isfinite(offset))
            offset = 0;
        return sat(int64_t(l) + int64_t(std::clamp(offset, -4e9, 4e9)));
    };
    const int32_t middleX = xOf(middle);
    if (color.a != 0)
    {
        double v = value;
        // std::clamp requires its lower bound not to exceed the upper one, so a reversed range
        // leaves the value as it is.
        if (min <= max)
            v = std::clamp(v, min, max);
        const int32_t valueX = xOf(v);
        // The bar runs from the middle to the value in either direction, hence the min and max of
        // the two positions. With range -100 to 100, middle 0, value 50 and a box from 0 to 200,
        // it covers 100 to 150.
        gradientFill(
            *context.drawer,
            ZpRect(std::min(middleX, valueX), sat(int64_t(t) + 1), std::max(middleX, valueX), sat(int64_t(b) - 1)),
            color);
    }
    if (borderColor.a != 0)
    {
        context.drawer->Rectangle(shrunk(box, 1), borderColor, kBlend);
        context.drawer->FillRectangle(
            ZpRect(sat(int64_t(middleX) - 1), sat(int64_t(t) + 2), sat(int64_t(middleX) + 1), sat(int64_t(b) - 2)),
            borderColor, kBlend);
    }
}

// ---- containers

ZpSTMLContainer::ZpSTMLContainer(const ZpSTMLContainer& other)
    : ZpSTMLItem(other)
{
    // Items are owned, so a copy clones them one by one; sharing the pointers would have two
    // containers delete the same items.
    items.reserve(other.items.size());
    for (const auto& item : other.items)
        items.push_back(item->Clone());
}

int32_t ZpSTMLContainer::Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight)
{
    // Items stack downwards, and the sum so far is taken off the height offered to the next one:
    // with 100 available and a first item of 30, the second is offered 70.
    int64_t sum = 0;
    for (const auto& item : items)
        sum += item->Layout(context, width, sat(int64_t(availableHeight) - sum));
    // The container reports no more than the available height, and 0 if that is negative. The
    // items keep their own heights, so their sum may be larger than the container's.
    height = sat(std::min<int64_t>(sum, std::max(availableHeight, 0)));
    return height;
}

// Works like Layout but leaves the height field alone and applies no height limit. Heights add up,
// while the widest item decides the width.
int32_t ZpSTMLContainer::Measure(ZpSTMLContext& context, int32_t width, int32_t* widest)
{
    int64_t sum = 0;
    int32_t wide = 0;
    for (const auto& item : items)
    {
        int32_t w = 0;
        sum += item->Measure(context, width, &w);
        wide = std::max(wide, w);
    }
    if (widest)
        *widest = wide;
    return sat(sum);
}

int32_t ZpSTMLContainer::GetMinimalWidth(ZpSTMLContext& context)
{
    int32_t wide = 0;
    for (const auto& item : items)
        wide = std::max(wide, item->GetMinimalWidth(context));
    return wide;
}

int32_t ZpSTMLContainer::GetMinimalHeight(ZpSTMLContext& context)
{
    int64_t sum = 0;
    for (const auto& item : items)
        sum += item->GetMinimalHeight(context);
    return sat(sum);
}

// Relies on the heights stored by the last Layout: they fix where each item begins and ends. The
// rectangle's bottom is not consulted, so items are placed past it if they are too tall.
void ZpSTMLContainer::DrawItems(ZpSTMLContext& context, const ZpRect& rect, bool state)
{
    int64_t y = rect.top;
    for (const auto& item : items)
    {
        item->Draw(context, ZpRect(rect.left, sat(y), rect.right, sat(y + item->height - 1)), state);
        y += item->height;
    }
}

void ZpSTMLContainer::Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted)
{
    DrawItems(context, rect, DrawBackground(context, rect, inverted, 0, 255));
}

bool ZpSTMLContainer::IsWidthDependent() const
{
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item->IsWidthDependent(); });
}

// ---- paragraphs

ZpSTMLRun::ZpSTMLRun(const ZpSTMLRun& other)
    : text(other.text)
    , font(other.font)
    , color(other.color)
    , inverse(other.inverse)
{
    // Clone returns a pointer to the base item, so ownership is released, cast back to the object
    // type and taken over by the new run.
    if (other.object)
        object.reset(static_cast<ZpSTMLObject*>(other.object->Clone().release()));
}

// Flattens the runs into one list with an entry per character and one per object. Line breaks
// store indices into this list, so BreakLines and Draw must collect with the same context and
// unchanged runs.
void ZpSTMLParagraph::Collect(ZpSTMLContext& context, std::vector<Char>& chars) const
{
    chars.clear();
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const ZpSTMLRun& run = runs[r];
        if (run.object)
        {
            const ZpSize size = run.object->GetNaturalSize(context);
            // An object has code 0 and no ascent. Code tests therefore have to check for an object
            // first, or it would pass for a control character.
            chars.push_back(Char{0, int32_t(r), size.width, size.height, -1});
            continue;
        }
        ZpFont* font = context.drawer->GetStdFont(run.font < 0 ? context.defaultFont : run.font);
        const int32_t length = run.text.GetLength();
        for (int32_t i = 0; i < length; ++i)
        {
            const char16_t c = run.text.GetChar(i);
            Char ch{c, int32_t(r), 0, 0, -1};
            if (font)
            {
                ch.lineHeight = font->GetLineHeight();
                ch.ascent = font->GetAscent();
                // Control characters other than tab get no advance but keep their line height, so
                // a line holding nothing but a line feed still has a height.
                if (c >= 32 || c == 9)
                    ch.advance = font->GetGlyph(c)->advanceX + font->GetSpaceBetweenChars();
            }
            chars.push_back(ch);
        }
    }
}

// Fills lines greedily. Consumed counts the characters a line takes from the list, visible those
// to be drawn. With advances of 10 and a width of 35, "ab cd" first breaks at the blank: consumed
// is 3, visible 2 and the width 20, and "cd" follows on the next line.
std::vector<ZpSTMLLineBreak> ZpSTMLParagraph::BreakLines(ZpSTMLContext& context, int32_t width)
{
    std::vector<Char> chars;
    Collect(context, chars);
    const bool single = flags & kSingleLine;
    const int32_t n = int32_t(chars.size());
    std::vector<ZpSTMLLineBreak> lines;
    for (int32_t start = 0; start < n;)
    {
        ZpSTMLLineBreak line;
        line.start = start;
        int32_t count = 0, h = 0, ascent = -1, blanks = 0;
        int64_t w = 0;
        // The last possible break on the line (after a character of code 32 or below).
        int32_t breakCount = -1, breakHeight = 0, breakAscent = -1, breakBlanks = 0;
        int64_t breakWidth = 0;
        for (int32_t i = start;; ++i)
        {
            // The end is tested before the list is read at i. The line is marked as last, which
            // keeps Draw from justifying it.
            if (i == n)
            {
                line.last = true;
                line.consumed = line.visible = count;
                break;
            }
            const Char& ch = chars[size_t(i)];
            const bool object = runs[size_t(ch.run)].object != nullptr;
            const bool blank = !object && (ch.code == 32 || ch.code == 9);
            // The break is noted before the width test, so a blank that no longer fits can itself
            // end the line. The saved width and blank count leave that blank out; the saved height
            // and ascent include it.
            if (!object && ch.code <= 32)
            {
                breakCount = count + 1;
                breakWidth = w;
                breakHeight = std::max(h, ch.lineHeight);
                breakAscent = std::max(ascent, ch.ascent);
                breakBlanks = blanks;
            }
            // A line feed is consumed but not visible. Its font still counts for the height, so
            // empty lines keep theirs.
            if (!object && ch.code == 10)
            {
                line.lineFeed = true;
                line.consumed = count + 1;
                line.visible = count;
                h = std::max(h, ch.lineHeight);
                ascent = std::max(ascent, ch.ascent);
                break;
            }
            // Other control characters are counted to keep the indices in step, but add no width.
            if (!object && ch.code < 32 && !blank)
            {
                h = std::max(h, ch.lineHeight);
                ascent = std::max(ascent, ch.ascent);
                ++count;
                continue;
            }
            if (!single && w + ch.advance > width)
            {
                // Goes back to the last possible break and restores the measures saved there. A
                // word longer than the line has no break and is cut before the character that does
                // not fit.
                if (breakCount >= 0)
                {
                    line.consumed = breakCount;
                    line.visible = breakCount - 1;
                    w = breakWidth;
                    h = breakHeight;
                    ascent = breakAscent;
                    blanks = breakBlanks;
                }
                else
                    line.consumed = line.visible = count;
                break;
            }
            h = std::max(h, ch.lineHeight);
            ascent = std::max(ascent, ch.ascent);
            if (blank)
                ++blanks;
            w += ch.advance;
            ++count;
        }
        // A line that takes no character ends the layout.
        if (line.consumed <= 0)
            break;
        line.width = sat(w);
        line.height = h;
        // A line with no ascent, such as one made up of objects, gets its baseline on its bottom
        // pixel row.
        line.ascent = ascent < 0 ? h - 1 : ascent;
        line.blanks = blanks;
        lines.push_back(line);
        // Advancing by consumed, not visible, skips the blank or line feed that ended the line. A
        // single-line paragraph stops here, so text after a line feed is dropped.
        start += line.consumed;
        if (single)
            break;
    }
    return lines;
}

// Stands in for the line height when BreakLines yields no line, so an empty paragraph with a run
// still takes up space. Without runs the height is 0.
int32_t ZpSTMLParagraph::EmptyHeight(ZpSTMLContext& context) const
{
    if (runs.empty())
        return 0;
    const ZpFont* font = context.drawer->GetStdFont(runs.front().font);
    return font ? font->GetLineHeight() : 0;
}

int32_t ZpSTMLParagraph::Total(ZpSTMLContext& context, int32_t width, int32_t* widest)
{
    const std::vector<ZpSTMLLineBreak> lines = BreakLines(context, width);
    int64_t total = 0;
    int32_t wide = 0;
    for (const ZpSTMLLineBreak& line : lines)
    {
        total += line.height;
        wide = std::max(wide, line.width);
    }
    if (lines.empty())
        total = EmptyHeight(context);
    if (widest)
        *widest = wide;
    return sat(total);
}

// Ignores the available height and reports the full one; the container around it applies the
// limit.
int32_t ZpSTMLParagraph::Layout(ZpSTMLContext& context, int32_t width, int32_t)
{
    height = Total(context, width, nullptr);
    return height;
}

int32_t ZpSTMLParagraph::Measure(ZpSTMLContext& context, int32_t width, int32_t* widest)
{
    return Total(context, width, widest);
}

int32_t ZpSTMLParagraph::GetMinimalWidth(ZpSTMLContext& context)
{
    // A single line does not wrap, so its full width is also its minimum.
    if (flags & kSingleLine)
    {
        const std::vector<ZpSTMLLineBreak> lines = BreakLines(context, kUnlimited);
        return lines.empty() ? 0 : lines.front().width;
    }
    std::vector<Char> chars;
    Collect(context, chars);
    // Finds the widest stretch without a break. A character of code 32 or below resets the sum,
    // while an object adds to the text next to it, because no line can break there. With advances
    // of 10, "ab cde" gives 30.
    int64_t word = 0, widest = 0;
    for (const Char& ch : chars)
    {
        if (!runs[size_t(ch.run)].object && ch.code <= 32)
            word = 0;
        else
            widest = std::max(widest, word += ch.advance);
    }
    return sat(widest);
}

int32_t ZpSTMLParagraph::GetMinimalHeight(ZpSTMLContext& context)
{
    int32_t tallest = 0;
    for (const ZpSTMLRun& run : runs)
        if (!run.object)
            if (const ZpFont* font = context.drawer->GetStdFont(run.font))
                tallest = std::max(tallest, font->GetLineHeight());
    return tallest;
}

void ZpSTMLParagraph::Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted)
{
    ZpDrawer& drawer = *context.drawer;
    const int32_t width = widthOf(rect);
    // Breaks the lines again for the width actually drawn, so nothing but the height is needed
    // from the layout before.
    const std::vector<ZpSTMLLineBreak> lines = BreakLines(context, width);
    std::vector<Char> chars;
    Collect(context, chars);
    // The box behind inverse runs has the text colour, chosen by the incoming state and not by the
    // one the background returns.
    ZpColor box;
    drawer.GetStdColor(box, 0);
    if (inverted)
        box = complemented(box);
    const bool f = DrawBackground(context, rect, inverted, 0, 255);
    const uint8_t align = flags & kAlignMask;
    int64_t top = rect.top;
    for (const ZpSTMLLineBreak& line : lines)
    {
        // Lines that start below the rectangle are skipped; one that starts inside is drawn at its
        // full height.
        if (top > rect.bottom)
            break;
        const int64_t free = int64_t(width) - line.width;
        int64_t x = rect.left;
        int64_t gap = 0, remainder = 0;
        int32_t blanksLeft = line.blanks;
        // Centring rounds the left space up: 5 free pixels put 3 on the left.
        if (align == 1)
            x += (free + 1) >> 1;
        else if (align == 2)
            x += free;
        else if (align == 3 && !(flags & kSingleLine) && !line.last && !line.lineFeed)
        {
            // Justifying first spreads the free width evenly after the characters, then leaves the
            // rest to the blanks. With 25 free and 10 consumed, the gap is 25 / 9 = 2 and the
            // remainder 25 - 18 = 7.
            gap = line.consumed > 1 ? free / (line.consumed - 1) : 0;
            remainder = free - gap * std::max(line.consumed - 1, 0);
        }
        const int32_t lineTop = sat(top), lineBottom = sat(top + line.height - 1);
        for (int32_t i = line.start; i < line.start + line.visible; ++i)
        {
            const Char& ch = chars[size_t(i)];
            const ZpSTMLRun& run = runs[size_t(ch.run)];
            if (!run.object && ch.code < 32 && ch.code != 9)
                continue;
            int64_t w = ch.advance;
            const bool blank = !run.object && (ch.code == 32 || ch.code == 9);
            if (blank && blanksLeft > 0)
            {
                // Dividing by the blanks still to come uses up the remainder exactly: 7 over two
                // blanks gives 3, then 4.
                const int64_t share = remainder / blanksLeft;
                w += share;
                remainder -= share;
                --blanksLeft;
            }
            const ZpRect piece(sat(x), lineTop, sat(x + w - 1), lineBottom);
            if (run.inverse)
                drawer.FillRectangle(piece, box, kBlend);
            // An object gets the height of the whole line and its natural width, so its vertical
            // alignment works within the line.
            if (run.object)
                run.object->Draw(context, ZpRect(sat(x), lineTop, sat(x + ch.advance - 1), lineBottom), f);
            else if (ZpFont* font = drawer.GetStdFont(run.font < 0 ? context.defaultFont : run.font))
            {
                const ZpGlyph& glyph = *font->GetGlyph(ch.code);
                if (glyph.mask && !glyph.mask->IsEmpty())
                {
                    ZpColor c = context.defaultColor;
                    if (run.color != -1)
                        drawer.GetStdColor(c, run.color);
                    // Two inversions cancel out: an inverse run on an inverted background keeps
                    // its plain colour.
                    if (f != bool(run.inverse))
                        c = brightnessInverted(c);
                    const int64_t gx = x + glyph.left;
                    // Puts fonts of different sizes on one baseline. With a line ascent of 20 and
                    // a font ascent of 12, the glyph moves down by 8.
                    const int64_t gy = top + line.ascent + glyph.top - font->GetAscent();
                    drawer.DrawAlphaMask(ZpRect(sat(gx), sat(gy), sat(gx + glyph.mask->GetWidth() - 1),
                                                sat(gy + glyph.mask->GetHeight() - 1)),
                                         *glyph.mask, 0, 0, c, kBlend);
                }
            }
            x += w + gap;
        }
        top += line.height;
    }
}

// ---- table cells and rows

int32_t ZpSTMLTableCell::Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight)
{
    // The inset is taken off both sides before the content is laid out and added back afterwards,
    // so the stored height is that of the outer cell.
    const int32_t i2 = 2 * Inset();
    ZpSTMLContainer::Layout(context, sat(int64_t(width) - i2), sat(int64_t(availableHeight) - i2));
    height = sat(int64_t(height) + i2);
    return height;
}

int32_t ZpSTMLTableCell::Measure(ZpSTMLContext& context, int32_t width, int32_t* widest)
{
    const int32_t i2 = 2 * Inset();
    int32_t wide = 0;
    const int32_t h = ZpSTMLContainer::Measure(context, sat(int64_t(width) - i2), &wide);
    if (widest)
        *widest = sat(int64_t(wide) + i2);
    return sat(int64_t(h) + i2);
}

int32_t ZpSTMLTableCell::GetMinimalWidth(ZpSTMLContext& context)
{
    int32_t w = ZpSTMLContainer::GetMinimalWidth(context);
    // A fixed width can raise the minimum above the content's. A percent has no pixel width at
    // this point; the row accounts for it.
    if (widthSize.kind != ZpSTMLSize::kPercent)
        w = std::max(w, scaledX(context, widthSize));
    return sat(int64_t(w) + 2 * Inset());
}

int32_t ZpSTMLTableCell::GetMinimalHeight(ZpSTMLContext& context)
{
    return sat(int64_t(ZpSTMLContainer::GetMinimalHeight(context)) + 2 * Inset());
}

void ZpSTMLTableCell::Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted)
{
    const bool state = DrawBackground(context, rect, inverted, border, borderAlpha);
    const int64_t i = Inset();
    // The cell may be shorter than the rectangle, since a row gives its cells the row's height.
    // This is the content height less one: a height of 40 with an inset of 5 gives 29.
    const int64_t h = int64_t(height) - 2 * i - 1;
    int64_t top = rect.top + i;
    // Continuing that example in a rectangle from 0 to 99, the middle puts the top at 49 - 14 = 35
    // and the bottom alignment at 99 - 5 - 29 = 65. Content too tall for the cell stays at the top
    // inset instead of rising above it.
    if (verticalAlign == 1)
        top = std::max(top, (int64_t(rect.top) + rect.bottom) / 2 - h / 2);
    else if (verticalAlign == 2 && rect.bottom - i - h >= rect.top + i)
        top = rect.bottom - i - h;
    const int64_t shift = top - (rect.top + i);
    DrawItems(context, ZpRect(sat(rect.left + i), sat(top), sat(rect.right - i), sat(rect.bottom - i + shift)), state);
}

ZpSTMLTableRow::ZpSTMLTableRow(const ZpSTMLTableRow& other)
    : ZpSTMLItem(other)
    , heightSize(other.heightSize)
    , padding(other.padding)
    , borderAlpha(other.borderAlpha)
    , border(other.border)
    , cellSpacing(other.cellSpacing)
{
    // Cells are owned by their row, so the copy builds new ones, which in turn clone their items.
    cells.reserve(other.cells.size());
    for (const auto& cell : other.cells)
        cells.push_back(std::make_unique<ZpSTMLTableCell>(*cell));
}

// Sets the computed width of cells without a percent and returns the sum. As a side effect it
// gives percent cells with value 0 a share, so it must run before such percents are used.
int64_t ZpSTMLTableRow::FixedWidths(ZpSTMLContext& context)
{
    int64_t fixed = 0, percent = 0;
    int32_t shareless = 0;
    for (const auto& cell : cells)
    {
        if (cell->autosize)
        {
            int32_t wide = 0;
            // Measuring without a width limit keeps the text from wrapping, so the cell is sized
            // by its unbroken lines.
            cell->Measure(context, kUnlimited, &wide);
            cell->computedWidth = sat(int64_t(wide) + 2 * cell->Inset());
        }
        else if (cell->widthSize.kind != ZpSTMLSize::kPercent)
            cell->computedWidth = sat(int64_t(scaledX(context, cell->widthSize)) + 2 * cell->Inset());
        else
        {
            percent += cell->widthSize.value;
            shareless += cell->widthSize.value == 0;
            continue;
        }
        fixed += cell->computedWidth;
    }
    int64_t remaining = 100 - percent;
    for (const auto& cell : cells)
        if (shareless > 0 && cell->IsPercent() && cell->widthSize.value == 0)
        {
            // Splits what is left of 100 among the cells without a share; dividing by those still
            // waiting loses nothing to rounding. Three such cells get 33, 33 and 34. The result is
            // written into the cell, so later calls see an ordinary percent.
            const int64_t share = remaining / shareless;
            cell->widthSize.value = sat(share);
            remaining -= share;
            --shareless;
        }
    return fixed;
}

// Percents refer to the width left after the fixed cells, not to the whole row: with 300 available
// and 100 fixed, 50 percent gives 100. The widths are overwritten by the next call, so they must
// be read before another width is tried.
void ZpSTMLTableRow::AssignWidths(ZpSTMLContext& context, int64_t available)
{
    const int64_t fixed = FixedWidths(context);
    for (const auto& cell : cells)
        if (cell->IsPercent())
            cell->computedWidth = sat((available - fixed) * cell->widthSize.value / 100);
}

int32_t ZpSTMLTableRow::Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight)
{
    // There is one gap fewer than cells; the lower limit of 0 keeps a row without cells from
    // getting a negative gap.
    const int64_t gaps = int64_t(cellSpacing) * std::max<int64_t>(int64_t(cells.size()) - 1, 0);
    const int64_t i2 = 2 * int64_t(Inset());
    AssignWidths(context, int64_t(width) - gaps - i2);
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->Layout(context, cell->computedWidth, sat(availableHeight - i2)));
    int64_t d = tallest + i2;
    // A given height can raise the row above its tallest cell but not cut it. With 200 available,
    // 50 percent asks for 100, yet content of 120 keeps 120.
    if (heightSize.IsGiven())
        d = heightSize.kind == ZpSTMLSize::kPercent
                ? std::max<int64_t>(d, int64_t(availableHeight) * heightSize.value / 100)
                : std::max<int64_t>(d, std::min(availableHeight, scaledY(context, heightSize)));
    height = sat(d);
    return height;
}

int32_t ZpSTMLTableRow::Measure(ZpSTMLContext& context, int32_t width, int32_t* widest)
{
    // With a fixed height the cells need not be measured for the height, and the minimal width
    // serves as the widest.
    if (fixedHeight(heightSize))
    {
        if (widest)
            *widest = GetMinimalWidth(context);
        return scaledY(context, heightSize);
    }
    const int64_t base = int64_t(cellSpacing) * std::max<int64_t>(int64_t(cells.size()) - 1, 0) + 2 * int64_t(Inset());
    AssignWidths(context, int64_t(width) - base);
    int32_t tallest = 0;
    int64_t fixed = 0, percentWidest = 0;
    for (const auto& cell : cells)
    {
        int32_t wide = 0;
        tallest = std::max(tallest, cell->Measure(context, cell->computedWidth, &wide));
        if (!cell->IsPercent())
            fixed += cell->computedWidth;
        else if (cell->widthSize.value > 0)
            percentWidest = std::max<int64_t>(percentWidest, ceilPercent(wide, cell->widthSize.value));
    }
    if (widest)
        *widest = sat(base + fixed + percentWidest);
    return sat(int64_t(tallest) + 2 * Inset());
}

int32_t ZpSTMLTableRow::GetMinimalWidth(ZpSTMLContext& context)
{
    // FixedWidths has to run before the loop below, because cells of value 0 get their percent
    // there and would otherwise be left out.
    int64_t w = FixedWidths(context) + int64_t(cellSpacing) * std::max<int64_t>(int64_t(cells.size()) - 1, 0) +
                2 * int64_t(Inset());
    int64_t percentWidest = 0;
    for (const auto& cell : cells)
        if (cell->IsPercent() && cell->widthSize.value > 0)
            percentWidest =
                std::max<int64_t>(percentWidest, ceilPercent(cell->GetMinimalWidth(context), cell->widthSize.value));
    return sat(w + percentWidest);
}

int32_t ZpSTMLTableRow::GetMinimalHeight(ZpSTMLContext& context)
{
    if (fixedHeight(heightSize))
        return scaledY(context, heightSize);
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->GetMinimalHeight(context));
    return sat(int64_t(tallest) + 2 * Inset());
}

void ZpSTMLTableRow::Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted)
{
    const bool state = DrawBackground(context, rect, inverted, border, borderAlpha);
    const int64_t i = Inset();
    int64_t x = rect.left + i;
    const int64_t gaps = int64_t(cellSpacing) * std::max<int64_t>(int64_t(cells.size()) - 1, 0);
    // Assigns the widths again for the real rectangle, since a measurement at another width may
    // have changed them. The 1 is added because the right edge is inclusive.
    AssignWidths(context, (rect.right - i) - x + 1 - gaps);
    for (const auto& cell : cells)
    {
        // The cells get the full inner height of the row, so their backgrounds end level and each
        // cell aligns its own content.
        cell->Draw(context, ZpRect(sat(x), sat(rect.top + i), sat(x + cell->computedWidth - 1), sat(rect.bottom - i)),
                   state);
        x += int64_t(cell->computedWidth) + cellSpacing;
    }
}

bool ZpSTMLTableRow::IsWidthDependent() const
{
    return std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell->IsWidthDependent(); });
}

// ---- the document's entry points

ZpSTMLContext ZpSTML::MakeContext(ZpDrawer& drawer, int32_t font) const
{
    ZpSTMLContext context;
    // The context holds a modifiable document, while this method is const, hence the cast. Images
    // look up their bitmaps through this pointer.
    context.document = const_cast<ZpSTML*>(this);
    context.drawer = &drawer;
    context.defaultFont = font == -1 ? 0 : font;
    drawer.GetStdColor(context.defaultColor, 0);
    return context;
}

void ZpSTML::DrawText(ZpDrawer& drawer, const ZpRect& rect, bool inverted, int32_t font, ZpColor color)
{
    ZpSTMLContext context = MakeContext(drawer, font);
    // A fully transparent colour means that none was given, so the standard colour from
    // MakeContext stays.
    if (color.a != 0)
        context.defaultColor = color;
    // Must come before Draw, which places items by the heights stored here.
    Layout(context, widthOf(rect), heightOf(rect));
    Draw(context, rect, inverted);
}

int32_t ZpSTML::GetTextHeightForWidth(ZpDrawer& drawer, int32_t width, int32_t* widest, int32_t font)
{
    ZpSTMLContext context = MakeContext(drawer, font);
    int32_t wide = 0;
    const int32_t h = Measure(context, width, &wide);
    if (widest)
        *widest = wide;
    return h;
}

// Searches for the smallest width at which the text is no taller than asked, between the minimal
// width and the unwrapped one. This counts on the height not growing as the width grows.
int32_t ZpSTML::GetTextWidthForHeight(ZpDrawer& drawer, int32_t textHeight, int32_t font)
{
    ZpSTMLContext context = MakeContext(drawer, font);
    int32_t low = GetMinimalWidth(context), high = 0;
    Measure(context, kUnlimited, &high);
    // A width that is too tall becomes low and one that fits becomes high, until they are
    // neighbours. From 50 and 200, the middle 125 is tried first; if it fits, 87 comes next. If no
    // tried width fits, low climbs up to high and the unwrapped width is returned.
    while (int64_t(high) - low > 1)
    {
        const int32_t mid = sat((int64_t(low) + high) / 2);
        int32_t unused = 0;
        if (Measure(context, mid, &unused) > textHeight)
            low = mid;
        else
            high = mid;
    }
    return high;
}

int32_t ZpSTML::GetTextMinimalWidth(ZpDrawer& drawer, int32_t font)
{
    ZpSTMLContext context = MakeContext(drawer, font);
    return GetMinimalWidth(context);
}

int32_t ZpSTML::GetTextMinimalHeight(ZpDrawer& drawer, int32_t font)
{
    ZpSTMLContext context = MakeContext(drawer, font);
    return GetMinimalHeight(context);
}
