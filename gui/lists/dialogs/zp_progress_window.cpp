#include "gui/lists/dialogs/zp_progress_window.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

int64_t NowSeconds()
{
    return ZpDateTime::Now().ToSeconds();
}

ZpProgressWindow::MillisecondClock gMilliseconds = &ZpGetMilliseconds;
ZpProgressWindow::SecondClock gSeconds = &NowSeconds;

} // namespace

void ZpProgressWindow::SetClocks(MillisecondClock milliseconds, SecondClock seconds)
{
    gMilliseconds = milliseconds != nullptr ? milliseconds : &ZpGetMilliseconds;
    gSeconds = seconds != nullptr ? seconds : &NowSeconds;
}

ZpString ZpProgressWindow::FormatDuration(int64_t seconds)
{
    ZpFormatter f(ZpString("{0}:{1;02}:{2;02}"));
    f.AddInteger(seconds / 3600);
    f.AddInteger((seconds % 3600) / 60);
    f.AddInteger(seconds % 60);
    return f.GetText();
}

ZpProgressWindow::ZpProgressWindow(const ZpContent& text, ZpControl* owner, double minimum, double maximum,
                                   double initial, bool cancellable, int32_t barCount)
    : ZpControl(nullptr, ZpString())
{
    mValues[0] = initial;
    SetCaptionButtons(kCaptionMinimize);
    const ZpRect area = GetScreenWorkArea(this);
    CreateWindow(owner, ZpTranslate(ZpString("Wait please...")), true, ZpPoint{0, 0},
                 ZpSize{static_cast<int32_t>((int64_t(area.right) - area.left + 1) / 4), 1});
    SetFlag(kStretchX, false);
    SetFlag(kStretchY, false);
    SetFlag(kAutoSaveState, false);
    SetFlag(kCloseOnEscape, false);
    SetFlag(kAutoDetectMinimalSize, true);
    SetFlag(kMinimalSizesDone, false);

    mCancelButton = new ZpButton(this, ZpString("cancel"),
                                 ZpMakeTextIconContent(ZpTranslate(ZpString("Cancel")), int32_t(ZpStdIcon::kCancel), 1));
    mCancelButton->GetButtonClickEvent().Connect(this, &ZpProgressWindow::OnCancel);
    mCancelButton->SetVisible(cancellable);
    (new ZpLayoutBottom(this))->AddControl(mCancelButton);

    mStatisticPanel = new ZpContainer(this, ZpString("statistic"));
    (new ZpLayoutBottom(this))->AddControl(mStatisticPanel);
    auto* image = new ZpStatic(mStatisticPanel, ZpString("image"),
                               ZpMakeStdBitmapContent(int32_t(ZpStdBitmap::kNotice), 0), false);
    (new ZpLayoutLeft(mStatisticPanel))->AddControl(image);
    mStatisticText = new ZpStatic(mStatisticPanel, ZpString("info"), ZpContent(ZpString()), false);
    mStatisticText->SetLayoutRatio(100, 100);
    mStatisticPanel->SetClientLayoutControl(mStatisticText);

    auto* column = new ZpLayoutVertical(this);
    for (int32_t i = 0; i < kMaxBars; ++i)
    {
        mLines[i] = new ZpStatic(this, ZpString("info"), i == 0 ? text : ZpContent(ZpString()), false);
        mLines[i]->SetLayoutRatio(100, 100);
        mLines[i]->SetLayoutBorder(10, 10);
        mLines[i]->SetMinimalClientSize(mLines[i]->GetMinimalClientWidth(), 40);
        column->AddControl(mLines[i]);
        mBars[i] = new ZpProgressBar(this, ZpString("progress"), minimum, maximum);
        mBars[i]->SetValue(mValues[i]);
        mBars[i]->SetLayoutBorder(3, 3);
        column->AddControl(mBars[i]);
    }
    SetBarCount(barCount);
    mStatistics = true;
    mStatisticPanel->SetVisible(true);
    mStartTime = gSeconds();
    // The first layout measures the three lines of statistics.
    UpdateStatistics();
    // Until hidden: input to the owner's windows waits for the operation.
    SetBlocksInput(true);
}

ZpProgressWindow::~ZpProgressWindow()
{
    SetBlocksInput(false);
}

void ZpProgressWindow::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= kMaxBars)
        throw ZpException(ZpString(), ZpTranslate(ZpString("Index out of range.")), 0);
}

void ZpProgressWindow::SetBarCount(int32_t count)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCount = std::clamp(count, 1, kMaxBars);
    for (int32_t i = 0; i < kMaxBars; ++i)
    {
        mLines[i]->SetVisible(i < mCount);
        mBars[i]->SetVisible(i < mCount);
    }
    Relayout();
}

void ZpProgressWindow::CheckCancelled()
{
    if (*mCancelFlag && mStatistics)
        throw ZpException(ZpString(), ZpTranslate(ZpString("Processing has been cancelled.")), 0);
}

void ZpProgressWindow::SetLine(const ZpContent& text, int32_t index)
{
    CheckCancelled();
    CheckIndex(index);
    mLines[index]->SetContent(text);
    mLines[index]->UpdateWindow();
    PumpMessages();
}

void ZpProgressWindow::SetProgress(double value, int32_t index)
{
    CheckCancelled();
    CheckIndex(index);
    ZpProgressBar* bar = mBars[index];
    value = std::clamp(value, bar->GetMinimum(), std::max(bar->GetMinimum(), bar->GetMaximum()));
    if (value == bar->GetMinimum() && mStatistics)
        mStartTime = gSeconds();
    if (std::abs(mValues[index] - value) < 1e-50)
        return;
    mValues[index] = value;
    for (int32_t j = index + 1; j < mCount; ++j)
        mValues[j] = mBars[j]->GetMinimum();
    UpdateBars();
}

void ZpProgressWindow::AddProgress(double delta, int32_t index)
{
    CheckCancelled();
    CheckIndex(index);
    SetProgress(mValues[index] + delta, index);
}

void ZpProgressWindow::SetBar(const ZpContent& text, double minimum, double maximum, double value, int32_t index)
{
    CheckCancelled();
    CheckIndex(index);
    ZpProgressBar* bar = mBars[index];
    if (index == 0 && std::abs(value - minimum) < 1e-50 && mStatistics)
        mStartTime = gSeconds();
    value = std::clamp(value, minimum, std::max(minimum, maximum));
    mLines[index]->SetContent(text);
    const bool same = std::abs(value - mValues[index]) < 1e-50 && std::abs(minimum - bar->GetMinimum()) < 1e-50 &&
                      std::abs(maximum - bar->GetMaximum()) < 1e-50;
    if (!same)
    {
        mValues[index] = value;
        bar->SetRange(minimum, maximum, value);
        for (int32_t j = index + 1; j < kMaxBars; ++j)
            mValues[j] = mBars[j]->GetRawValue();
    }
    UpdateBars();
}

void ZpProgressWindow::ShowValues()
{
    double inner = 0.0;
    for (int32_t i = mCount - 1; i >= 0; --i)
    {
        mBars[i]->SetValue(mValues[i] + inner * mScales[i]);
        inner = mBars[i]->GetValue();
    }
}

void ZpProgressWindow::UpdateBars()
{
    CheckCancelled();
    ShowValues();
    UpdateStatistics();
    const uint32_t now = gMilliseconds();
    const uint32_t since = now - mLastRepaint;
    // The clock wraps: the distance either way counts.
    if (std::min(since, mLastRepaint - now) < 100)
        return;
    mLastRepaint = now;
    UpdateWindow();
    PumpMessages();
}

void ZpProgressWindow::UpdateStatistics()
{
    if (!mStatistics)
        return;
    const double f = mBars[0]->GetValue();
    const int64_t elapsed = gSeconds() - mStartTime;
    ZpString estimatedText;
    ZpString remainingText;
    if (f > 1e-8)
    {
        const double e = static_cast<double>(elapsed) / f;
        const int64_t estimated = std::isfinite(e) && std::abs(e) < 9.2e18 ? static_cast<int64_t>(e) : 0;
        estimatedText = FormatDuration(estimated);
        remainingText = FormatDuration(estimated - elapsed);
    }
    ZpFormatter formatter(ZpTranslate(ZpString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}")));
    formatter.AddString(FormatDuration(elapsed));
    formatter.AddString(estimatedText);
    formatter.AddString(remainingText);
    mStatisticText->SetContent(ZpContent(formatter.GetText()));
}

void ZpProgressWindow::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    SetTimer(mStatistics ? 1000 : 0);
    // A layout pass neither throws the cancel exception nor pumps messages.
    ShowValues();
    UpdateStatistics();
}

void ZpProgressWindow::OnTimer()
{
    UpdateStatistics();
}

void ZpProgressWindow::OnCancel(const ZpOnClickParams&)
{
    if (AskQuestion(ZpContent(ZpTranslate(ZpString("Are you sure you want to cancel the operation?"))), this, false))
        *mCancelFlag = true;
}

void ZpProgressWindowScope::Close() noexcept
{
    if (mWindow == nullptr)
        return;
    try
    {
        mWindow->SetBlocksInput(false);
        mWindow->HideWindow();
    }
    catch (...)
    {
        // Destroyed all the same.
    }
    delete mWindow;
    mWindow = nullptr;
}
