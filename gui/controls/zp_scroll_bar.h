#pragma once
// The horizontal or vertical scroll bar: an integer position in an inclusive range, the page the
// thumb stands for and the step of the arrows, keys and wheel. The style draws the track and the
// thumb; the bar's arithmetic takes the arrow length and the minimal thumb length it is given.

#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"

class ZpScrollBar : public ZpControl
{
public:
    // orientation 1: horizontal, anything else vertical. Nothing but the position is clamped.
    ZpScrollBar(ZpControl* parent, const ZpString& name, int32_t orientation = 0, int32_t minimum = 0,
                int32_t maximum = 100, int32_t position = 0, int32_t pageSize = 10, int32_t increase = 1);

    void SetOrientation(int32_t orientation);
    bool IsVertical() const { return GetControlType() != int32_t(ZpControlType::kHscrollbar); }

    // Clamps the page to [0, count] and the position to [minimum, maximum - page + 1]; enables the
    // bar exactly when maximum >= minimum + page.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify);
    // Range 0..100 with a page of 100, disabled: everything fits.
    void ResetRange(bool notify);
    // Below minimum: minimum; past the end: maximum - page + 1. Notifies only a change.
    void SetPosition(int32_t position, bool notify);
    // The control's place in its parent stays reachable: SetPosition(x, y) with two integers.
    using ZpControl::SetPosition;
    void StepBack(bool notify);
    void StepForward(bool notify);
    void PageBack(bool notify);
    void PageForward(bool notify);
    void MoveToStart(bool notify);
    void MoveToEnd(bool notify);

    int32_t GetPosition() const { return mPosition; }
    int32_t GetPageSize() const { return mPageSize; }
    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetMaximum() const { return mMaximum; }
    int32_t GetIncrease() const { return mIncrease; }
    void SetIncrease(int32_t increase) { mIncrease = increase; }
    int32_t GetThumbStart() const { return mThumbStart; }
    int32_t GetThumbEnd() const { return mThumbEnd; }
    bool IsDragging() const { return mDragging != 0; }

    // The thumb's first and last pixel along the bar, for arrows of arrowLength pixels and a thumb
    // of at least minimalThumb pixels.
    void UpdateThumb(int32_t arrowLength, int32_t minimalThumb);
    // Left press, release and moves while the left button is held: arrows step, the track outside
    // the thumb pages, the thumb drags. Answers 1 (handled).
    int32_t HandleTrackInput(int32_t arrowLength, const ZpSystemEvent& event);
    // ZpStdCursor for a point in control coordinates.
    int32_t GetPartCursor(int32_t arrowLength, int32_t x, int32_t y);

    void LoadFromXml(ZpXmlItem& item) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    void DrawContent(ZpDrawer& drawer) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

private:
    int32_t GetLength() const;
    int32_t AlongAxis(const ZpSystemEvent& event) const;
    // The style's arrow length and minimal thumb length of this bar's element (0 without one).
    void GetStyleMetrics(int32_t& arrowLength, int32_t& minimalThumb);
    void ChangePosition(int32_t position, bool notify);

    int32_t mPosition = 0;
    int32_t mPageSize = 0;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mIncrease = 0;
    int32_t mThumbStart = 0;
    int32_t mThumbEnd = 0;
    int32_t mDragOffset = -1;
    int32_t mDragging = 0;
};
