/*
 * Implements a progress bar with a percentage text and a meter that paints value ranges as rows of
 * segments. The progress bar turns its value into a fraction, from which the text, the fill and
 * the area to repaint are all derived. The meter keeps a list of ranges; at each paint a range
 * first copies its ends from its sources and then calls back into DrawRange, which does the
 * scaling, clipping and segment drawing for the background as well. Both guard their values with
 * the tree lock, which is taken in nested calls.
 */
#include "gui/controls/zp_progress_bar.h"

#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_defaults.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

ZpString Text(const char* text)
{
    return ZpString::FromText(text);
}

} // namespace

// ---------------------------------------------------------------- progress bar

ZpProgressBar::ZpProgressBar(ZpControl* parent, const ZpString& name, double minimum, double maximum)
    : ZpControl(parent, name)
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mValue(minimum)
{
    SetControlType(int32_t(ZpControlType::kProgressbar));
    SetLayoutRatio(GetLayoutRatioX(), 0);
    SetFlag(kTabStop, false);
    SetFlag(kPassive, true);
    ZpApplyTypeDefaultSize(*this);
}

void ZpProgressBar::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // GetFoundAttribute refers to the attribute that the preceding HasAttribute found, so each
    // pair has to stay together. An absent attribute leaves its value as it was.
    if (item.HasAttribute(Text("mmin")))
        mMinimum = item.GetFoundAttribute().ToDouble();
    if (item.HasAttribute(Text("mmax")))
        mMaximum = item.GetFoundAttribute().ToDouble();
    if (item.HasAttribute(Text("value")))
        mValue = item.GetFoundAttribute().ToDouble();
    Invalidate();
}

void ZpProgressBar::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

int32_t ZpProgressBar::GetPlasticity()
{
    return 1;
}

// Not limited to 0 .. 1: in a range of 0 to 200, 50 gives 0.25 and 250 gives 1.25. Reversed bounds
// work too: from 100 down to 0, 25 gives 0.75. Equal bounds would divide by zero and count as
// complete.
double ZpProgressBar::GetFraction(double x)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mMinimum == mMaximum)
        return 1.0;
    return (x - mMinimum) / (mMaximum - mMinimum);
}

// Returns the fraction of the range, not the number passed to SetValue.
double ZpProgressBar::GetValue()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return GetFraction(mValue);
}

int64_t ZpProgressBar::GetPercent(double fraction)
{
    // Halves round upwards: 0.125 gives 13, and -0.125 gives -12.
    const double p = std::floor(100.0 * fraction + 0.5);
    // Values far outside the range (or not numbers) show as the nearest end of int64.
    if (!(p > -9.2e18))
        return std::isnan(p) ? 0 : INT64_MIN;
    return p < 9.2e18 ? int64_t(p) : INT64_MAX;
}

void ZpProgressBar::SetValue(double x)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (x == mValue)
        return;
    // The old fraction has to be taken before mValue is overwritten. In a range of 0 to 1000,
    // going from 500 to 510 changes the text from 50% to 51% and repaints everything; going from
    // 500 to 504 keeps 50% and repaints a strip.
    const double fo = GetFraction(mValue);
    const double fn = GetFraction(x);
    mValue = x;
    if (GetPercent(fo) != GetPercent(fn))
    {
        Invalidate();
        return;
    }
    // The text stays: only the fill edge moves.
    const int32_t w = GetWidth();
    // The clamp keeps the cast to an integer in range for values far outside the bar. With a width
    // of 401, fractions 0.5 and 0.504 give edges 200 and 201, so two columns are repainted.
    auto edge = [w](double f) {
        const double e = std::trunc(std::clamp(std::isfinite(f) ? f : 0.0, -1.0, 2.0) * (w - 1));
        return int32_t(e);
    };
    const int32_t a = edge(fn), b = edge(fo);
    InvalidateRect(ZpRect(std::min(a, b), 0, std::max(a, b), GetHeight() - 1));
}

void ZpProgressBar::DrawFrame(ZpDrawer& drawer)
{
    // The fill is drawn here by a textured style; without one the base class draws its usual
    // frame.
    auto* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
    {
        ZpControl::DrawFrame(drawer);
        return;
    }
    const ZpSize size = GetShownSize();
    style->DrawTracker(drawer, style->progressBar, ZpRect(0, 0, size.width - 1, size.height - 1), 0.0, GetValue(),
                       false, GetVisualState());
}

void ZpProgressBar::DrawContent(ZpDrawer& drawer)
{
    ZpString text = ZpString::FromInteger(GetPercent(GetValue()));
    text.Append(ZpString::FromText("%"));
    ZpContent content(text);
    ZpContentData& data = content.Edit();
    data.mTextFlags = 25;
    data.mAlignment = 0;
    content->Draw(this, drawer, GetClientRect());
}

void ZpProgressBar::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControl::GetHelpRecord(item);
    item.SetAttribute(Text("controlname"), ZpTranslate(Text("Progress-bar")));
    item.SetAttribute(Text("control"),
                      ZpTranslate(Text("Progressbar shows state during a time consuming operation. "
                                       "The operation shall finish when the percentage reaches 100%.")));
}

bool ZpProgressBar::HasTypeHelp()
{
    return true;
}

// ---------------------------------------------------------------- bar meter ranges

void ZpBarMeter::RangeBase::Update()
{
    mFrom = *mFromSource;
    mTo = *mToSource;
}

// Null switches back to the range's own storage, so the pointer that Update follows is not null.
void ZpBarMeter::RangeBase::SetFromSource(double* source)
{
    mOwnFromFlag = source == nullptr ? 1 : 0;
    mFromSource = source == nullptr ? &mOwnFrom : source;
}

void ZpBarMeter::RangeBase::SetToSource(double* source)
{
    mOwnToFlag = source == nullptr ? 1 : 0;
    mToSource = source == nullptr ? &mOwnTo : source;
}

ZpBarMeter::RangeColor::RangeColor() = default;

void ZpBarMeter::RangeColor::Draw(ZpBarMeter& meter, ZpDrawer& drawer)
{
    ZpColor color = mColor;
    // Alpha 0 stands for "take the style colour with this index", so a fully transparent colour
    // cannot be chosen directly.
    if (color.a == 0)
        drawer.GetStdColor(color, mColorIndex);
    meter.DrawRange(drawer, mFrom, mTo, color);
}

ZpBarMeter::Range2Colors::Range2Colors() = default;

void ZpBarMeter::Range2Colors::Draw(ZpBarMeter& meter, ZpDrawer& drawer)
{
    ZpColor first = mColor1, second = mColor2;
    if (first.a == 0)
        drawer.GetStdColor(first, mColorIndex1);
    if (second.a == 0)
        drawer.GetStdColor(second, mColorIndex2);
    // With a split of 0.7, a range of 0 to 0.9 is drawn as 0 to 0.7 and 0.7 to 0.9; the segment at
    // the split is painted twice and shows the second colour. If the range ends at 0.5, the second
    // call gets 0.7 to 0.5, which DrawRange rejects.
    meter.DrawRange(drawer, mFrom, std::min(mTo, mSplit), first);
    meter.DrawRange(drawer, std::max(mFrom, mSplit), mTo, second);
}

// ---------------------------------------------------------------- bar meter

ZpBarMeter::ZpBarMeter(ZpControl* parent, const ZpString& name, bool withText, bool vertical)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kNobackground));
    SetFlag(kTabStop, false);
    // A meter without text gets no child and no layout.
    if (!withText)
        return;
    mTextButton = new ZpButton(this, Text("text"), ZpContent(ZpString()));
    mTextButton->SetFont(3);
    mTextButton->SetControlType(int32_t(ZpControlType::kNobackground));
    mTextButton->SetLayoutRatio(0, 0);
    mTextButton->GetButtonClickEvent().Connect(this, &ZpBarMeter::OnTextClick);
    ZpLayout* side;
    if (vertical)
    {
        side = new ZpLayoutRight(this);
        mTextButton->SetMinimalClientSize(32, 0);
    }
    else
    {
        side = new ZpLayoutBottom(this);
        mTextButton->SetMinimalClientSize(0, 16);
    }
    side->AddControl(mTextButton);
}

ZpBarMeter::~ZpBarMeter()
{
    mRanges.Clear(true);
}

void ZpBarMeter::OnTextClick(const ZpOnClickParams&)
{
    mEvent.Post(ZpGetWindows(), this);
}

void ZpBarMeter::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = 10;
    height = 10;
}

// The order of adding is the order of painting, so later ranges cover earlier ones.
void ZpBarMeter::AddRange(Range* range)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mRanges.Add(range);
    Invalidate();
}

// A range that is not in the list is ignored, apart from a repaint.
void ZpBarMeter::RemoveRange(Range* range)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t index = mRanges.IndexOf(range);
    if (index >= 0)
        mRanges.RemoveAt(index, true);
    Invalidate();
}

void ZpBarMeter::SetRange(double minimum, double maximum)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mMinimum = minimum;
    mMaximum = maximum;
    Invalidate();
}

ZpColor ZpBarMeter::Lighter(ZpColor color)
{
    return ZpShiftBrightness(color, 64);
}

void ZpBarMeter::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpColor background;
    drawer.GetStdColor(background, int32_t(ZpStdColor::kShape));
    // Leaves about an eighth of the opacity for the track: 255 becomes 32.
    background.a = uint8_t((background.a + 1) / 8);
    DrawRange(drawer, mMinimum, mMaximum, background);
    for (Range* range : mRanges)
    {
        // Update has to come first, since Draw uses the copied ends.
        range->Update();
        range->Draw(*this, drawer);
    }
}

void ZpBarMeter::DrawRange(ZpDrawer& drawer, double from, double to, ZpColor color)
{
    // An empty value range has no scale; bounds that are not numbers draw nothing.
    const double span = mMaximum - mMinimum;
    // The comparisons are negated so that a NaN, for which they are false, ends up here as well.
    if (!(from <= to) || !(span > 0.0) || !std::isfinite(span))
        return;
    double f = (from - mMinimum) / span;
    double t = (to - mMinimum) / span;
    // Ranges wholly above the maximum or ending at the minimum stop here; the clamp below would
    // otherwise squeeze them onto an end and still paint one segment.
    if (f - 1e-20 > 1.0 || t <= 1e-50)
        return;
    f = std::clamp(f, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const ZpRect& r = GetActiveRect();
    if (r.IsEmpty())
        return;
    // At least 1, because the length is divided by it.
    const int32_t s = std::max(1, mSegmentSize);
    const bool horizontal = r.GetWidth() > r.GetHeight();
    // Number of segment steps along the longer side; a square counts as vertical. For a length of
    // 100 and segments of 4, n is 25, so a range from 0 to 0.5 covers segments 0 to 13 (12.5
    // rounded up).
    const double n = double(horizontal ? r.right - r.left : r.bottom - r.top) / s;
    const int32_t first = ZpRoundHalfUp(f * n);
    const int32_t last = ZpRoundHalfUp(t * n);
    const ZpColor light = Lighter(color);
    for (int32_t k = first; k <= last; ++k)
    {
        const int32_t offset = s * k;
        if (horizontal)
        {
            const int32_t x = r.left + offset;
            // A step of 1 or 2 leaves no room for a gradient and a gap, so a single line is drawn.
            // A step of 4 fills three pixels and leaves one free.
            if (s <= 2)
                drawer.DrawVerticalLine(x, r.top, r.bottom, color, ZpColorOp(1));
            else
                drawer.FillRectangleGradient(ZpRect(x, r.top, x + s - 2, r.bottom), color, light, 1, ZpColorOp(1));
        }
        else
        {
            // Vertical meters grow upwards from the bottom edge.
            const int32_t y = r.bottom - offset;
            if (s <= 2)
                drawer.DrawHorizontalLine(r.left, y, r.right, color, ZpColorOp(1));
            else
                drawer.FillRectangleGradient(ZpRect(r.left, y - s + 2, r.right, y), color, light, 2, ZpColorOp(1));
        }
    }
}
