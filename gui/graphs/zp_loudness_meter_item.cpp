/*
 * Shows one loudness reading as a bar and as text. The constructor builds the caption, value box
 * and bar and connects their clicks: a click on the box restarts the integration, a right click on
 * box or bar opens the mode menu. Choosing a mode only stores it; UpdateDisplay later reads mMeter
 * for that mode and moves the result into mRange, which the bar points to, and into the box's
 * text.
 */
#include "gui/graphs/zp_loudness_meter_item.h"

#include "core/zp_lock.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/layouts/zp_layout_side.h"

#include <algorithm>

std::vector<ZpLoudnessModeEntry> ZpLoudnessModeEntries(int32_t mode)
{
    static const ZpLoudnessModeEntry kEntries[3] = {
        {"Momentary loudness", "Uses 0.4 seconds integration window", 100, 47},
        {"Short-term loudness", "Uses 3 seconds integration window", 101, 47},
        {"Integrated loudness", "Infinite integration, doesn't employ gating", 102, 47},
    };
    // A copy is marked, so the static table keeps icon 47 throughout. Mode 1 matches id 101 and
    // gives that entry icon 48; a mode outside 0..2 marks none.
    std::vector<ZpLoudnessModeEntry> entries(std::begin(kEntries), std::end(kEntries));
    for (ZpLoudnessModeEntry& e : entries)
        if (e.id - 100 == mode)
            e.icon = 48;
    return entries;
}

ZpLoudnessMeterItem::ZpLoudnessMeterItem(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kTabStop, false);
    SetHelpContainer(true);
    if (!name.IsEmpty())
    {
        auto* caption = new ZpStatic(this, ZpString("name"), ZpContent(name), true);
        (new ZpLayoutTop(this))->AddControl(caption);
    }
    mValueBox = new ZpButton(this, ZpString("Content"), ZpContent(ZpString(" ")));
    mValueBox->SetFont(3);
    mValueBox->SetMinimalClientSize(32, 16);
    mValueBox->SetFlag(kTabStop, false);
    mValueBox->GetButtonClickEvent().Connect(this, &ZpLoudnessMeterItem::OnValueClick);
    mValueBox->GetRightClickEvent().Connect(this, &ZpLoudnessMeterItem::OnMenuClick);
    (new ZpLayoutBottom(this))->AddControl(mValueBox);
    mBar = new ZpBarMeter(this, ZpString("Channel0"), false, true);
    mBar->GetRightClickEvent().Connect(this, &ZpLoudnessMeterItem::OnMenuClick);
    mRange.mSplit = 0.9;
    // Equal ends leave the bar empty until the first UpdateDisplay.
    mRange.SetFrom(0.0);
    mRange.SetTo(0.0);
    mBar->AddRange(&mRange);
    SetClientLayoutControl(mBar);
}

ZpLoudnessMeterItem::~ZpLoudnessMeterItem()
{
    // The bar holds the address of mRange, a member that is destroyed before the ZpControl base,
    // so the range is taken out first.
    mBar->RemoveRange(&mRange);
}

void ZpLoudnessMeterItem::Reset()
{
    mMeter.Reset();
    mValue = 0.0;
}

void ZpLoudnessMeterItem::ResetMaximum()
{
    mMeter.ResetIntegration();
    mValue = 0.0;
}

void ZpLoudnessMeterItem::SetMode(int32_t mode)
{
    mMode = std::clamp(mode, 0, 2);
}

ZpString ZpLoudnessMeterItem::FormatValue(double power)
{
    const double lu = ZpLoudnessMeter::ToLoudness(power);
    if (lu < -100.0)
        return ZpString("silence");
    return ZpString::FromDouble(lu, 1);
}

void ZpLoudnessMeterItem::UpdateDisplay()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mValue = mMeter.GetPower(mMode);
    const double lu = ZpLoudnessMeter::ToLoudness(mValue);
    // Maps -36..+18 LU to 0..1: -9 LU gives 27 / 54 = 0.5, and readings off the scale stop at its
    // ends. mPosition starts at -1, outside the clamped range, so the first reading sets the bar.
    const double position = std::clamp((lu - kMinimumLU) / (kMaximumLU - kMinimumLU), 0.0, 1.0);
    if (position != mPosition)
    {
        mPosition = position;
        mRange.SetTo(position);
        mBar->Invalidate();
    }
    mValueBox->SetContent(ZpContent(FormatValue(mValue)));
    mValueBox->Invalidate();
}

void ZpLoudnessMeterItem::ShowMenu(ZpControl* at)
{
    ZpControl& owner = at != nullptr ? *at : *this;
    ZpMenu menu(owner.GetRoot(), ZpString());
    for (const ZpLoudnessModeEntry& e : ZpLoudnessModeEntries(mMode))
        menu.AddItem(new ZpMenuItem(ZpString(e.caption), ZpString(e.help), e.icon, e.id));
    // Below the control, in screen coordinates.
    ZpControl* root = owner.GetRoot();
    const ZpPoint below{root->GetPosX() + owner.GetOriginX(), root->GetPosY() + owner.GetOriginY() + owner.GetHeight()};
    // Id 102 becomes mode 2; the display follows at the next UpdateDisplay.
    if (menu.ShowModalAt(root, below) == 1 && menu.GetResultId() >= 100)
        SetMode(menu.GetResultId() - 100);
}
