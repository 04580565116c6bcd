/*
 * Draws and edits a keyboard whose keys are computed, not child controls: DrawContent and KeyAt
 * read the same boundary tables, so the painted and the clickable shapes stay in step. The view's
 * pixel offset lives in the scroll bar or, with border buttons, in mScrollOffset;
 * GetScrollPosition and SetScrollPosition hide the difference. A click goes from OnEvent to
 * OnClick, which changes the first bound target among key states, marks and note, and then posts
 * the piano event. The setters, painting and clicks take the tree lock around this shared state.
 */
#include "gui/controls/zp_piano.h"

#include "core/zp_relaxed_value.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_text_layout.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_content.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Right boundaries of the twelve keys within an octave: in the upper two thirds of the key area,
// where black and white keys alternate, and in the lower third, where the black keys are the
// 2-pixel strips between the white ones.
constexpr int32_t kUpper[12] = {9, 19, 28, 38, 46, 55, 65, 73, 83, 91, 101, 109};
// An entry is the first offset past its key: here key 1 covers offsets 13 and 14, and key 11 ends
// at 108 although an octave is 110 wide.
constexpr int32_t kLower[12] = {13, 15, 29, 31, 46, 61, 63, 77, 79, 92, 94, 109};
constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

const ZpColor kLightKey(240, 240, 240, 255);
const ZpColor kDarkKey(20, 20, 20, 255);

// The largest channel moved by delta (held to 0 .. 255), the others scaled in the same ratio.
ZpColor Brighten(ZpColor c, int32_t delta)
{
    const int32_t largest = std::max({int32_t(c.r), int32_t(c.g), int32_t(c.b)});
    const int32_t target = std::clamp(largest + delta, 0, 255);
    // Black has no channel ratio to keep and would divide by zero below, so it turns into a grey
    // of the target level.
    if (largest == 0)
        return ZpColor(uint8_t(target), uint8_t(target), uint8_t(target), c.a);
    // Channels 100, 50, 0 with delta 20 give target 120 and k = 1.2, so the result is 120, 60, 0.
    const double k = double(target) / largest;
    auto scale = [k](uint8_t v) { return uint8_t(std::clamp(int32_t(std::lround(v * k)), 0, 255)); };
    return ZpColor(scale(c.b), scale(c.g), scale(c.r), c.a);
}

ZpColor Half(ZpColor c)
{
    return ZpColor(uint8_t(c.b / 2), uint8_t(c.g / 2), uint8_t(c.r / 2), c.a);
}

ZpColor WithAlpha(ZpColor c, uint8_t alpha)
{
    c.a = alpha;
    return c;
}

} // namespace

ZpPiano::ZpPiano(ZpControl* parent, const ZpString& name, bool borderButtons)
    : ZpControl(parent, name)
{
    SetFlag(kTabStop, false);
    if (borderButtons)
    {
        mLeftButton = new ZpRepeaterButton(this, ZpString("Left"), ZpContent(ZpString("<")));
        (new ZpLayoutLeft(this))->AddControl(mLeftButton);
        mRightButton = new ZpRepeaterButton(this, ZpString("Right"), ZpContent(ZpString(">")));
        (new ZpLayoutRight(this))->AddControl(mRightButton);
        // Both buttons share one handler, which tells them apart by the sender.
        mLeftButton->GetButtonClickEvent().Connect(this, &ZpPiano::OnBorderButton);
        mRightButton->GetButtonClickEvent().Connect(this, &ZpPiano::OnBorderButton);
    }
    else
    {
        // These limits are provisional: UpdateVisibleRect and SetScrollPosition replace them with
        // the keyboard's width and the visible width.
        mScrollBar = new ZpScrollBar(this, ZpString("ScrollBar"), 1, 0, 100, 0, 10, 1);
        mScrollBar->SetIncrease(16);
        (new ZpLayoutBottom(this))->AddControl(mScrollBar);
        mScrollBar->GetNotifyEvent().Connect(this, &ZpPiano::OnScrollBar);
    }
}

ZpPiano::~ZpPiano() = default;

// The piano keeps the bare pointer and reads it at each paint, so the integer has to stay alive
// until another one, or null, is bound. Null goes back to mOwnNote, which still holds the value it
// had before.
void ZpPiano::BindNoteVariable(int32_t* variable)
{
    int32_t* note = variable != nullptr ? variable : &mOwnNote;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (note == mNote)
        return;
    mNote = note;
    Invalidate();
    EnsureNoteVisible(ZpRelaxedLoad(mNote));
}

void ZpPiano::SetMarks(uint8_t* marks)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mMarks = marks;
    Invalidate();
}

// Key states take precedence over marks, and marks over the single note, both in DrawContent and
// in OnClick. Passing null therefore uncovers whichever of the others is bound.
void ZpPiano::SetKeyStates(bool* states)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mKeyStates = states;
    Invalidate();
}

// Arrays already bound must cover count * 12 keys, and the octave names count texts, because
// painting and clicks index them without a size check. Setting the current scroll position again
// fits it to the new keyboard width. SetScrollPosition takes the tree lock a second time, so this
// relies on nested locking by one thread.
void ZpPiano::SetOctaves(int32_t count, int32_t first)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mOctaves = std::clamp(count, 1, 10);
    mFirstOctave = first;
    SetScrollPosition(GetScrollPosition());
}

void ZpPiano::SetHighlights(uint8_t* highlights)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mHighlights = highlights;
    Invalidate();
}

void ZpPiano::SetOctaveNames(const ZpString* names)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mOctaveNames = names;
    Invalidate();
}

int32_t ZpPiano::VisibleWidth() const
{
    // Rectangle edges are inclusive, hence the + 1.
    const ZpRect& client = GetClientRect();
    return client.right - client.left + 1;
}

int32_t ZpPiano::KeyAreaHeight() const
{
    const ZpRect& client = GetClientRect();
    return client.bottom - client.top + 1 - kLabelSpace;
}

int32_t ZpPiano::GetScrollPosition() const
{
    return mScrollBar != nullptr ? mScrollBar->GetPosition() : mScrollOffset;
}

// Without a scroll bar the offset is held here, and the order of min and max matters. Ten octaves
// are 1100 pixels: in a view of 300, x = 900 becomes 800; in a view of 1200 the limit is -100, and
// the outer max turns it into 0, so a keyboard that fits stays at the left.
void ZpPiano::SetScrollPosition(int32_t x)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t w = VisibleWidth();
    const int32_t keyboard = mOctaves * kOctaveWidth;
    if (mScrollBar != nullptr)
        mScrollBar->SetRange(0, keyboard, x, w, false);
    else
        mScrollOffset = std::max(std::min(x, keyboard - w), 0);
    Invalidate();
}

void ZpPiano::EnsureNoteVisible(int32_t note)
{
    const int32_t w = VisibleWidth();
    // Without a visible width there is no middle to scroll to.
    if (w <= 0)
        return;
    // Counts an even twelfth of an octave per note instead of using the boundary tables, so the
    // edge can be a few pixels off. Note 60 gives x = 550; when it is out of sight in a view of
    // 300, the position becomes 400.
    const int32_t x = static_cast<int32_t>(note * (1.0 / 12.0) * kOctaveWidth);
    const int32_t position = GetScrollPosition();
    if (x < position || x >= position + w)
        SetScrollPosition(x - w / 2);
}

int32_t ZpPiano::KeyAt(int32_t x, int32_t y) const
{
    const ZpRect& client = GetClientRect();
    const int32_t height = client.bottom - client.top + 1;
    if (y < client.top || y > client.top + height - kLabelSpace)
        return -1;
    // Must stay the same two-thirds split as in DrawContent, or clicks near it would hit a
    // different key than the one drawn there.
    const bool upper = y - client.top < (height - kLabelSpace) * 2 / 3;
    const int32_t* bounds = upper ? kUpper : kLower;
    const int32_t start = client.left - GetScrollPosition();
    for (int32_t octave = 0; octave < mOctaves; octave++)
    {
        // The first boundary above the offset wins. At scroll position 0, a point 120 pixels from
        // the left passes all boundaries of octave 0, has offset 10 in octave 1 and, in the upper
        // part, falls below 19: key 1, note 13.
        const int32_t offset = x - (start + octave * kOctaveWidth);
        for (int32_t key = 0; key < kKeysPerOctave; key++)
            if (bounds[key] > offset)
                return octave * kKeysPerOctave + key;
    }
    return -1;
}

void ZpPiano::GetMinimalSize(int32_t& width, int32_t& height)
{
    // With a visible way to scroll, any width will do; otherwise the whole keyboard has to fit,
    // 1100 pixels for ten octaves.
    const bool scrolls = (mScrollBar != nullptr && mScrollBar->IsVisible()) ||
                         (mLeftButton != nullptr && mLeftButton->IsVisible()) ||
                         (mRightButton != nullptr && mRightButton->IsVisible());
    width = scrolls ? 1 : mOctaves * kOctaveWidth;
    height = 56;
}

int32_t ZpPiano::GetPlasticity()
{
    return 1;
}

void ZpPiano::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    // The bar's range depends on the visible width, so it is refreshed once the base class has
    // updated the rectangle.
    if (mScrollBar != nullptr)
        mScrollBar->SetRange(0, mOctaves * kOctaveWidth, mScrollBar->GetPosition(), VisibleWidth(), false);
}

void ZpPiano::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const ZpRect& client = GetClientRect();
    const int32_t keys = KeyAreaHeight();
    if (keys <= 0)
        return;
    const int32_t split = keys * 2 / 3;
    const int32_t top = client.top;
    const int32_t bottom = client.top + keys - 1;
    ZpColor base;
    drawer.GetStdColor(base, 1);
    const int32_t metric =
        drawer.GetMetric(IsEnabled() ? int32_t(ZpStyleMetric::kAlphaenabled) : int32_t(ZpStyleMetric::kAlphadisabled));
    // Scales the style's own alpha by the enabled or disabled metric: 255 with a metric of 128
    // gives 128. All key and label colours below take this alpha.
    const uint8_t alpha = uint8_t(std::clamp(base.a * metric / 255, 0, 255));
    ZpColor selected, highlight;
    drawer.GetStdColor(selected, 5);
    drawer.GetStdColor(highlight, 7);
    const ZpColor light = WithAlpha(kLightKey, alpha);
    const ZpColor dark = WithAlpha(kDarkKey, alpha);
    const ZpColorOp gradient = ZpColorOp::Alphablend;
    const ZpColorOp plain = ZpColorOp::Alphablend;
    ZpFont* font = drawer.GetStdFont(0);
    const int32_t metricStrip = drawer.ScaleY(drawer.GetMetric(14));
    const int32_t strip = metricStrip > 0 ? metricStrip : kLabelSpace;
    const int32_t start = client.left - GetScrollPosition();
    for (int32_t octave = 0; octave < mOctaves; octave++)
    {
        const int32_t ox = start + octave * kOctaveWidth;
        // Octaves wholly outside the view are skipped, so their array entries are not read either.
        if (ox > client.right || ox + kOctaveWidth < client.left)
            continue;
        for (int32_t key = 0; key < kKeysPerOctave; key++)
        {
            const int32_t note = octave * kKeysPerOctave + key;
            const bool black = kBlack[key];
            ZpColor color = black ? dark : light;
            ZpColor lower = color;
            const bool chosen = mKeyStates != nullptr ? ZpRelaxedLoad(&mKeyStates[note])
                                : mMarks != nullptr   ? mMarks[note] != 0
                                                      : note == ZpRelaxedLoad(mNote);
            if (chosen || (mHighlights != nullptr && mHighlights[note] != 0))
            {
                const ZpColor mark = WithAlpha(chosen ? selected : highlight, alpha);
                // Black keys get the mark at half brightness, so they still differ from marked
                // white keys. The lower strip of a chosen black key then fades from that colour
                // towards black, while a merely highlighted one keeps its own tint.
                color = black ? Half(mark) : mark;
                lower = black && chosen ? dark : color;
            }
            // Applied after the marking colours, so the key under the mouse lights up whether it
            // is marked or not.
            if (note == mHoverKey)
            {
                color = Brighten(color, 20);
                lower = Brighten(lower, 20);
            }
            // E and B leave a one-pixel gap to the next white key.
            const int32_t gap = key == 4 || key == 11 ? 1 : 0;
            const int32_t upperLeft = ox + (key == 0 ? 0 : kUpper[key - 1]);
            const int32_t upperRight = ox + kUpper[key] - 1 - gap;
            if (upperRight >= upperLeft)
                drawer.FillRectangleGradient(ZpRect(upperLeft, top, upperRight, top + split - 1), Brighten(color, 20),
                                             color, 0, gradient);
            const int32_t lowerLeft = ox + (key == 0 ? 0 : kLower[key - 1]);
            const int32_t lowerRight = ox + kLower[key] - 1 - gap;
            if (lowerRight >= lowerLeft)
                drawer.FillRectangleGradient(ZpRect(lowerLeft, top + split, lowerRight, bottom), color,
                                             Brighten(lower, -40), 0, gradient);
        }
        // Ends at ox + 107, the last pixel of key 11 (109 - 1 - 1), which leaves two pixels free
        // before the next octave at ox + 110.
        const ZpRect label(ox, client.bottom - strip + 1, ox + 107, client.bottom);
        drawer.FillRectangle(label, dark, plain);
        const ZpString text =
            mOctaveNames != nullptr ? mOctaveNames[octave] : ZpString::FromInteger(mFirstOctave + octave);
        drawer.AlignedTextOut(font, label, text, kZpTextSingleLine | kZpTextCentre | kZpTextVCentre, light, plain);
    }
}

void ZpPiano::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Piano", "Piano provides easy way to mark a set of keys for some purpose.",
                  {"<control>Left mouse button</control> marks or unmarks particular key.",
                   "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if it "
                   "cannot fit."});
}

bool ZpPiano::HasTypeHelp()
{
    return true;
}

int32_t ZpPiano::OnEvent(const ZpSystemEvent& event)
{
    // Event positions are made relative to the control's origin, as KeyAt expects.
    const int32_t x = event.x - GetOriginX();
    const int32_t y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        OnClick(x, y);
        return 1;
    case ZpSystemEvent::kMouseMove:
    {
        const int32_t key = KeyAt(x, y);
        // Repaints when the key changes, not on every mouse move.
        if (key != mHoverKey)
        {
            mHoverKey = key;
            Invalidate();
        }
        break;
    }
    case ZpSystemEvent::kMouseWheel:
        // A delta of 120 moves the view by 22 pixels and 240 by 44; a positive delta raises the
        // position.
        SetScrollPosition(GetScrollPosition() + (event.wheelDelta / 120) * kWheelStep);
        return 1;
    case ZpSystemEvent::kMouseLeave:
        if (mHoverKey != -1)
        {
            mHoverKey = -1;
            Invalidate();
        }
        break;
    default:
        break;
    }
    return ZpControl::OnEvent(event);
}

void ZpPiano::OnClick(int32_t x, int32_t y)
{
    {
        // The lock covers the hit test and the change together, and the inner block releases it
        // before the piano event is posted.
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        const int32_t key = KeyAt(x, y);
        bool changed = false;
        if (key >= 0 && mKeyStates != nullptr)
        {
            // Load and store are separate steps, so the toggle is exact only while no other thread
            // writes this flag.
            const bool on = !ZpRelaxedLoad(&mKeyStates[key]);
            std::atomic_ref<bool>(mKeyStates[key]).store(on, std::memory_order_relaxed);
            changed = true;
        }
        else if (key >= 0 && mMarks != nullptr)
        {
            mMarks[key] = mMarks[key] != 0 ? 0 : 1;
            changed = true;
        }
        else if (key >= 0 && ZpRelaxedLoad(mNote) != key)
        {
            std::atomic_ref<int32_t>(*mNote).store(key, std::memory_order_relaxed);
            changed = true;
        }
        if (changed)
        {
            PostNotify();
            Invalidate();
        }
    }
    mPianoEvent.Post(ZpGetWindows(), this);
}

void ZpPiano::OnScrollBar(const ZpOnNotifyParams&)
{
    // The position is kept by the bar itself, so a repaint is enough.
    Invalidate();
}

void ZpPiano::OnBorderButton(const ZpOnClickParams& params)
{
    // A step is 55 pixels, half an octave; SetScrollPosition holds the result at the ends.
    const int32_t step = params.sender == mLeftButton ? -kBorderStep : kBorderStep;
    SetScrollPosition(GetScrollPosition() + step);
}

void ZpRegisterPianoControl()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpPiano>(ZpString("piano")));
}
