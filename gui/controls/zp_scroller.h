#pragma once
// A child area larger than the control, scrolled by a horizontal and a vertical scroll bar: the
// children live in the container "container", which the scroller sizes to its content and moves
// by the bars' positions. The viewer shows one multi-line content that way and can choose a
// pleasant size for it.

#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

class ZpScrollBar;
class ZpContainer;
class ZpStaticMultiLine;

class ZpScroller : public ZpControl
{
public:
    static constexpr int32_t kHorizontalBar = 1;
    static constexpr int32_t kVerticalBar = 2;
    // Pixels per arrow step and per wheel notch.
    static constexpr int32_t kBarIncrease = 16;

    // bars: kHorizontalBar and kVerticalBar bits for the bars shown.
    ZpScroller(ZpControl* parent, const ZpString& name, int32_t bars = kHorizontalBar | kVerticalBar,
               int32_t controlType = 0);

    ZpScrollBar* GetHorizontalBar() const { return mHorizontal; }
    ZpScrollBar* GetVerticalBar() const { return mVertical; }
    // The parent of the scrolled children.
    ZpContainer* GetContainer() const { return mContainer; }

    // "hscrollbar", "vscrollbar": non-zero shows that bar.
    void LoadFromXml(ZpXmlItem& item) override;
    // The container's minimal size in a direction without a bar, else 0.
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // Sizes the container to its content and moves it by the bars' positions.
    void UpdateVisibleRect() override;
    // Measures the container again and lays the scroller out.
    void Repaint() override;
    // The wheel scrolls vertically wherever it turns.
    int32_t OnEvent(const ZpSystemEvent& event) override;

private:
    void OnBarMoved(const ZpOnNotifyParams&) { Relayout(); }

    ZpScrollBar* mVertical = nullptr;
    ZpScrollBar* mHorizontal = nullptr;
    ZpContainer* mContainer = nullptr;
};

class ZpViewer : public ZpScroller
{
public:
    static constexpr int32_t kBorder = 10;
    static constexpr int32_t kMinimalTextWidth = 200;

    // fit: size the text to a block with the aspect of the work area (at most half of it).
    ZpViewer(ZpControl* parent, const ZpString& name, const ZpContent& content, bool fit);

    ZpStaticMultiLine* GetTextControl() const { return mText; }
    // The size the fitting gives the content for a work area of that size.
    static ZpSize FitContent(ZpControl& control, const ZpContent& content, ZpSize workArea);

private:
    ZpStaticMultiLine* mText = nullptr;
};
