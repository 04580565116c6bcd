#pragma once
// The window a long operation on the GUI thread shows while it works: up to four text lines each
// above its bar (bar i + 1 is the progress within one step of bar i), elapsed, estimated and
// remaining time, and an optional Cancel button. The window is not modal, but while it is shown it
// blocks input to its owner's windows, so the operation cannot be started again from inside its own
// message pumping. Progress calls repaint and pump at most every 100 ms; once the user confirmed
// Cancel, every progress call throws "Processing has been cancelled.".

#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <cstdint>

class ZpButton;
class ZpContainer;
class ZpProgressBar;
class ZpStatic;

class ZpProgressWindow : public ZpControl
{
public:
    static constexpr int32_t kMaxBars = 4;
    // The clocks the window reads: milliseconds (wrapping) and seconds. Tests install their own.
    using MillisecondClock = uint32_t (*)();
    using SecondClock = int64_t (*)();
    static void SetClocks(MillisecondClock milliseconds, SecondClock seconds);

    // Every bar gets [minimum, maximum]; bar 0 starts at initial, the others at 0.
    ZpProgressWindow(const ZpContent& text, ZpControl* owner, double minimum, double maximum, double initial,
                     bool cancellable, int32_t barCount);
    ~ZpProgressWindow() override;

    // Starts the one-second statistics timer, then refreshes the bars and the statistics.
    void UpdateVisibleRect() override;
    void OnTimer() override;

    // Each throws the cancel exception once the user cancelled.
    void SetLine(const ZpContent& text, int32_t index);
    void SetProgress(double value, int32_t index);
    void AddProgress(double delta, int32_t index);
    // Line and range of one bar at once; the bars after it keep what they show.
    void SetBar(const ZpContent& text, double minimum, double maximum, double value, int32_t index);
    // Shows the first count lines and bars (clamped to 1..4).
    void SetBarCount(int32_t count);
    int32_t GetBarCount() const { return mCount; }
    void CheckCancelled();
    bool IsCancelled() const { return *mCancelFlag; }
    void UpdateBars();
    void UpdateStatistics();
    // The Cancel button: asks, and on Yes sets the cancel flag.
    void OnCancel(const ZpOnClickParams& params);

    ZpProgressBar* GetBar(int32_t index) const { return mBars[index]; }
    ZpStatic* GetLine(int32_t index) const { return mLines[index]; }
    ZpButton* GetCancelButton() const { return mCancelButton; }
    ZpStatic* GetStatisticText() const { return mStatisticText; }
    double GetStepValue(int32_t index) const { return mValues[index]; }
    // "h:mm:ss", hours unbounded.
    static ZpString FormatDuration(int64_t seconds);

private:
    void CheckIndex(int32_t index) const;
    // Bar i shows its step value plus the fraction of bar i + 1.
    void ShowValues();

    int32_t mCount = 1;
    ZpProgressBar* mBars[kMaxBars] = {};
    ZpStatic* mLines[kMaxBars] = {};
    ZpButton* mCancelButton = nullptr;
    ZpContainer* mStatisticPanel = nullptr;
    ZpStatic* mStatisticText = nullptr;
    int64_t mStartTime = 0;
    double mScales[kMaxBars] = {1.0, 1.0, 1.0, 1.0};
    double mValues[kMaxBars] = {};
    bool mOwnCancelled = false;
    bool* mCancelFlag = &mOwnCancelled;
    uint32_t mLastRepaint = 0;
    bool mStatistics = false;
};

// Shows the progress window for the extent of an operation: hidden and destroyed on every exit,
// exceptions (the cancel exception among them) included.
class ZpProgressWindowScope
{
public:
    template <class... Args>
    explicit ZpProgressWindowScope(Args&&... args)
        : mWindow(new ZpProgressWindow(static_cast<Args&&>(args)...))
    {
        try
        {
            mWindow->ShowWindow();
        }
        catch (...)
        {
            Close();
            throw;
        }
    }
    ~ZpProgressWindowScope() { Close(); }
    ZpProgressWindowScope(const ZpProgressWindowScope&) = delete;
    ZpProgressWindowScope& operator=(const ZpProgressWindowScope&) = delete;
    ZpProgressWindow* operator->() const { return mWindow; }
    ZpProgressWindow* Get() const { return mWindow; }

private:
    void Close() noexcept;
    ZpProgressWindow* mWindow;
};
