#pragma once
// Zoom and position of an enlargeable view along one axis: a real range, a visible window inside
// it, a child scroll bar "ScrollBar" that moves the window and up to three buttons "ZoomIn",
// "ZoomOut" and "ZoomDefault". The window can be written into two variables of the owner and a
// linked control repainted whenever it changes.

#include "gui/window/zp_control.h"

class ZpButton;
class ZpScrollBar;

class ZpZoomer : public ZpControl
{
public:
    // The scroll bar's fixed units: K stand for the whole range.
    static constexpr int32_t kScrollUnits = 1073741823;
    // Bits of the buttons argument.
    static constexpr int32_t kButtonZoomIn = 1;
    static constexpr int32_t kButtonZoomOut = 2;
    static constexpr int32_t kButtonZoomDefault = 4;

    // The plain form of the XML creator: no scroll bar and no buttons until LoadFromXml.
    ZpZoomer(ZpControl* parent, const ZpString& name);
    // orientation 1: horizontal, anything else vertical.
    ZpZoomer(ZpControl* parent, const ZpString& name, int32_t orientation, double minimum, double maximum,
             int32_t buttons, double minimalPageSize);

    // Normalises the window and pushes it to the scroll bar, the buttons and the targets.
    void Update(bool notify);
    void ZoomIn(bool notify);
    void ZoomOut(bool notify);
    // Zoom keeping the value x at the same place of the window.
    void ZoomInAt(double x, bool notify);
    void ZoomOutAt(double x, bool notify);
    void ZoomDefault(bool notify);
    // Page = fraction of the range, keeping the centre.
    void SetZoom(double fraction, bool notify);
    // Both update only when the value differs.
    void SetPosition(double x, bool notify);
    // The control's place in its parent: SetPosition(x, y) with two integers.
    using ZpControl::SetPosition;
    void SetPageSize(double x, bool notify);
    void SetRange(double minimum, double maximum, double position, double pageSize, bool notify);

    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    double GetPosition() const { return mPosition; }
    double GetPageSize() const { return mPageSize; }
    double GetMinimalPageSize() const { return mMinimalPageSize; }
    void SetMinimalPageSize(double size) { mMinimalPageSize = size; }
    ZpScrollBar* GetScrollBar() const { return mScrollBar; }
    ZpButton* GetZoomInButton() const { return mZoomInButton; }
    ZpButton* GetZoomOutButton() const { return mZoomOutButton; }
    ZpButton* GetDefaultButton() const { return mDefaultButton; }

    void LoadFromXml(ZpXmlItem& item) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // Receive position and position + page size after every update (null: none).
    double* mViewStart = nullptr;
    double* mViewEnd = nullptr;
    // Invalidated after every update that notifies (null: none).
    ZpControl* mLinkedControl = nullptr;
    // Page multiplier of one zoom-in step (divisor of one zoom-out step); a factor outside (0, 1)
    // zooms by 0.5.
    double mZoomFactor = 0.5;
    // Share of the page that one scroll-bar step moves.
    double mStepFraction = 0.15;

private:
    void CreateScrollBar(int32_t orientation);
    ZpButton* AddButton(const char* name, int32_t icon, void (ZpZoomer::*handler)(const ZpOnClickParams&));
    void OnScroll(const ZpOnNotifyParams&);
    void OnZoomIn(const ZpOnClickParams&) { ZoomIn(true); }
    void OnZoomOut(const ZpOnClickParams&) { ZoomOut(true); }
    void OnZoomDefault(const ZpOnClickParams&) { ZoomDefault(true); }
    double Factor() const;

    ZpScrollBar* mScrollBar = nullptr;
    ZpButton* mZoomInButton = nullptr;
    ZpButton* mZoomOutButton = nullptr;
    ZpButton* mDefaultButton = nullptr;
    double mMinimum = 0.0;
    double mMaximum = 1.0;
    double mMinimalPageSize = 0.1;
    double mPosition = 0.0;
    double mPageSize = 1.0;
};
