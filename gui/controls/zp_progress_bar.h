#pragma once
// Display-only bars: the progress bar (a fill and its percentage) and the bar meter, which shows
// value ranges in segments of a colour (the meters of the products build on it).

#include "core/zp_list.h"
#include "graphics/zp_color.h"
#include "gui/window/zp_control.h"

#include <cstdint>

class ZpButton;
class ZpDrawer;

class ZpProgressBar : public ZpControl
{
public:
    // The XML element "progressbar" makes one over 0..100.
    ZpProgressBar(ZpControl* parent, const ZpString& name, double minimum = 0, double maximum = 100);

    // Base attributes, then "mmin", "mmax" and "value" (reals, stored as read).
    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // Stretches horizontally only.
    int32_t GetPlasticity() override;
    // The style's fill for the fraction of the value (the textured style's bar).
    void DrawFrame(ZpDrawer& drawer) override;
    // The whole percentage, centred.
    void DrawContent(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override;

    // (x - minimum) / (maximum - minimum); 1 for an empty range.
    double GetFraction(double x);
    // The fraction of the current value, unclamped.
    double GetValue();
    // Repaints only the strip between the old and the new fill edge while the whole percentage
    // stays; the whole bar when it changes.
    void SetValue(double x);
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }

    // The whole percentage shown for a fraction: 100 f rounded, halves up.
    static int64_t GetPercent(double fraction);

private:
    double mMinimum;
    double mMaximum;
    double mValue;
};

class ZpBarMeter : public ZpControl
{
public:
    // A stretch of the meter drawn in its own way.
    class Range
    {
    public:
        virtual ~Range() = default;
        virtual void Draw(ZpBarMeter& meter, ZpDrawer& drawer) = 0;
        // Copies the current bounds from their sources.
        virtual void Update() = 0;
    };
    // Bounds read from variables of the owner (its own fields by default).
    class RangeBase : public Range
    {
    public:
        void Update() override;
        void SetFromSource(double* source);
        void SetToSource(double* source);
        void SetFrom(double value) { mOwnFrom = value; }
        void SetTo(double value) { mOwnTo = value; }

        double mFrom = 0.0;
        double mTo = 0.0;

    private:
        double mOwnFrom = 0.0;
        double* mFromSource = &mOwnFrom;
        uint8_t mOwnFromFlag = 1;
        double mOwnTo = 0.0;
        double* mToSource = &mOwnTo;
        uint8_t mOwnToFlag = 1;
    };
    // One colour: a style colour index, or the explicit colour when its alpha is not 0.
    class RangeColor : public RangeBase
    {
    public:
        RangeColor();
        void Draw(ZpBarMeter& meter, ZpDrawer& drawer) override;

        int32_t mColorIndex = 1;
        ZpColor mColor{0, 0, 0, 0};
    };
    // The part below the split value in the first colour, the part above in the second.
    class Range2Colors : public RangeBase
    {
    public:
        Range2Colors();
        void Draw(ZpBarMeter& meter, ZpDrawer& drawer) override;

        int32_t mColorIndex1 = 1;
        int32_t mColorIndex2 = 5;
        ZpColor mColor1{0, 0, 0, 0};
        ZpColor mColor2{0, 0, 0, 0};
        double mSplit = 0.5;
    };

    // withText: a text button docked to the right (vertical) or the bottom (horizontal) whose clicks
    // raise the meter's event.
    ZpBarMeter(ZpControl* parent, const ZpString& name, bool withText, bool vertical);
    ~ZpBarMeter() override;

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // The background bar, then every range updated and drawn.
    void DrawContent(ZpDrawer& drawer) override;

    // The part between two values: nothing for an empty stretch, for one outside the range and for a
    // meter whose range is empty; cut at both ends.
    void DrawRange(ZpDrawer& drawer, double from, double to, ZpColor color);

    // The ranges belong to the caller, who removes them before destroying them.
    void AddRange(Range* range);
    void RemoveRange(Range* range);
    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    // Pixels per segment; 2 draws one-pixel lines with gaps, larger sizes gradient bars. Sizes below
    // 1 count as 1.
    void SetSegmentSize(int32_t size) { mSegmentSize = size; }
    int32_t GetSegmentSize() const { return mSegmentSize; }
    ZpButton* GetTextButton() const { return mTextButton; }
    ZpOnNotifyEvent& GetTextEvent() { return mEvent; }

    // The lighter end of a segment's gradient.
    static ZpColor Lighter(ZpColor color);

private:
    void OnTextClick(const ZpOnClickParams& params);

    double mMinimum = 0.0;
    double mMaximum = 1.0;
    ZpButton* mTextButton = nullptr; // a child
    int32_t mSegmentSize = 2;
    ZpList<Range> mRanges; // the pointers only
    ZpOnNotifyEvent mEvent;
    int32_t mReserved = 0;
};
