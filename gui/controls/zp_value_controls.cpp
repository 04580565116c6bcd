#include "gui/controls/zp_value_controls.h"

#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_creator.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;

ZpValueTextEntryHook sTextEntryHook = nullptr;
ZpChoicesMenuHook sChoicesMenuHook = nullptr;

ZpString Text(const char* text)
{
    return ZpString::FromText(text);
}

bool isValueKey(uint32_t key)
{
    return key == kKeyEnd || key == kKeyHome || key == kZpKeyLeft || key == kZpKeyUp || key == kZpKeyRight ||
           key == kZpKeyDown;
}

// The modifier bits of the window system now (for cursor queries, which carry none).
uint8_t currentModifiers(ZpControl& control)
{
    ZpWindowSystem* ws = control.GetWindowSystem();
    return ws != nullptr ? ws->GetModifiers() : 0;
}

// "controlname", "control" and the usage lines, translated.
void addTypeHelp(ZpXmlItem& item, const char* name, const char* description, std::initializer_list<const char*> lines)
{
    item.SetAttribute(Text("controlname"), ZpTranslate(Text(name)));
    item.SetAttribute(Text("control"), ZpTranslate(Text(description)));
    for (const char* line : lines)
    {
        if (line != nullptr)
            item.AddSubItem(Text("controlitem"))->SetValue(ZpTranslate(Text(line)));
    }
}

const char* const kTrackerDescription =
    "Tracker (also known an slider) is an alternative to common knob control. However the tracker is typically quite "
    "small, easy to use and capable of quite high precision and in most cases provides immediate text or similar "
    "representation of value you are editing.";
const char* const kLineClickDrag = "<control>Click/drag using left mouse button</control> to change the value.";
const char* const kLineRightDefault = "<control>Right mouse button</control> selects default value.";
const char* const kLineAccurate =
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
    "accurately.";
const char* const kLineHomeEnd = "<control>Home key</control> configures minimal possible value, conversely "
                                 "<control>end key</control> setups a maximal one.";
const char* const kLineShiftText = "<control>Shift + left mouse button</control> lets you edit the value as text.";

// The value of a "value" or "maxvalue" element; none when its "type" names no value class.
ZpValue* createValue(ZpXmlItem& item)
{
    ZpValueCreators::RegisterStandardCreators();
    if (ZpValueCreators::FindCreator(item.GetAttribute(Text("type"), ZpString())) == nullptr)
        return nullptr;
    return ZpControl::ZpXmlLoader::CreateValue(item);
}

} // namespace

void ZpSetValueTextEntryHook(ZpValueTextEntryHook hook)
{
    sTextEntryHook = hook;
}

void ZpSetChoicesMenuHook(ZpChoicesMenuHook hook)
{
    sChoicesMenuHook = hook;
}

// ---------------------------------------------------------------- value control

ZpControlValue::ZpControlValue(ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue,
                               ZpValue* secondValue, bool ownsSecondValue)
    : ZpControlContent(parent, name, ZpContent())
    , mValue(value)
    , mSecondValue(secondValue)
    , mOwnsValue(ownsValue)
    , mOwnsSecondValue(ownsSecondValue)
{
    if (value != nullptr)
        Repaint();
}

ZpControlValue::~ZpControlValue()
{
    DestroyOwnedValues();
}

void ZpControlValue::DestroyOwnedValues()
{
    if (mOwnsValue)
        delete mValue;
    if (mOwnsSecondValue)
        delete mSecondValue;
    if (mOwnsValue)
        mValue = nullptr;
    if (mOwnsSecondValue)
        mSecondValue = nullptr;
    mOwnsValue = mOwnsSecondValue = false;
}

void ZpControlValue::SetValue(ZpValue* value, bool owns)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mOwnsValue && mValue != value)
        delete mValue;
    mValue = value;
    mOwnsValue = owns && value != nullptr;
    Repaint();
}

void ZpControlValue::SetSecondValue(ZpValue* value, bool owns)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mOwnsSecondValue && mSecondValue != value)
        delete mSecondValue;
    mSecondValue = value;
    mOwnsSecondValue = owns && value != nullptr;
    Repaint();
}

void ZpControlValue::LoadFromXml(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControlContent::LoadFromXml(item);
    DestroyOwnedValues();
    if (ZpXmlItem* sub = item.FindSubItem(Text("value")))
    {
        if (ZpValue* value = createValue(*sub))
        {
            mValue = value;
            mOwnsValue = true;
        }
    }
    if (ZpXmlItem* sub = item.FindSubItem(Text("maxvalue")))
    {
        if (ZpValue* value = createValue(*sub))
        {
            mSecondValue = value;
            mOwnsSecondValue = true;
        }
    }
    Repaint();
}

void ZpControlValue::UpdateVisibleRect()
{
    ZpControlContent::UpdateVisibleRect();
    Repaint();
}

void ZpControlValue::Repaint()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    {
        ZpLockGuard lock(&GetContentLock());
        if (mValue != nullptr && mSecondValue != nullptr)
        {
            // The bottom of an interval never lies above its top.
            const double bottom = mValue->Get01(), top = mSecondValue->Get01();
            if (top < bottom)
            {
                mValue->Set01(top);
                mSecondValue->Set01(bottom);
            }
            ZpString text = mValue->GetDisplayText();
            text.Append(Text(" .. "));
            text.Append(mSecondValue->GetDisplayText());
            ZpContentData& data = mContent.Edit();
            data.SetText(text);
            data.mTextProvider = nullptr;
        }
        else if (mValue != nullptr)
            mContent = mValue->GetDisplayContent();
        if (mValue != nullptr)
            mContent.Edit().mTextFlags = 25;
        else
        {
            mContent = ZpContent(ZpString());
            mContent.Edit().mTextFlags = 8;
        }
        ContentChanged(mContent);
    }
    Invalidate();
}

bool ZpControlValue::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    bool wrote = ZpControlContent::SaveState(item);
    if (mValue != nullptr)
        wrote = mValue->Store(item);
    if (mSecondValue != nullptr && mSecondValue->Store(*item.GetOrAddSubItem(Text("MaxValue"))))
        wrote = true;
    return wrote;
}

void ZpControlValue::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControlContent::LoadState(item);
    if (mValue != nullptr)
        mValue->Load(item);
    if (mSecondValue != nullptr)
        mSecondValue->Load(*item.GetOrAddSubItem(Text("MaxValue")));
    Repaint();
    GetStateLoadedCallback().Call(ZpOnNotifyParams{nullptr, this});
}

void ZpControlValue::Changed(bool changed)
{
    if (!changed)
        return;
    Repaint();
    PostNotify();
}

void ZpControlValue::AddSteps(int32_t count, bool second)
{
    if (mValue == nullptr || count == 0)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Changed(Target(second)->AddSteps(count));
}

void ZpControlValue::AddScaledSteps(int32_t count, int32_t exponent, bool second)
{
    if (mValue == nullptr || count == 0)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Changed(Target(second)->AddScaledSteps(count, exponent));
}

void ZpControlValue::SetDefault()
{
    if (mValue == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    bool changed = mValue->SetDefault();
    if (mSecondValue != nullptr && mSecondValue->SetDefault())
        changed = true;
    Changed(changed);
}

void ZpControlValue::Set01(double x, bool second)
{
    if (mValue == nullptr)
        return;
    x = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Changed(Target(second)->Set01(x));
}

void ZpControlValue::EnterText(bool second)
{
    ZpString text;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        if (mValue == nullptr || sTextEntryHook == nullptr)
            return;
        text = Target(second)->GetDisplayText();
    }
    ZpContent prompt(ZpTranslate(Text("Enter new value")));
    prompt.Edit().mTextFlags = 8;
    // The dialog's modal loop runs without the lock.
    if (!sTextEntryHook(*this, prompt, text))
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mValue == nullptr)
        return;
    Target(second)->SetDisplayText(text);
    // Also after a text the value refused: the caption shows what the value holds.
    Repaint();
    PostNotify();
}

bool ZpControlValue::HandleValueKey(const ZpSystemEvent& event)
{
    if (!isValueKey(event.keyCode))
        return false;
    if (event.type == ZpSystemEvent::kKeyUp)
        return true;
    const bool alt = (event.modifiers & kZpModifierAlt) != 0;
    switch (event.keyCode)
    {
    case kKeyEnd:
        Set01(1.0, alt);
        break;
    case kKeyHome:
        Set01(0.0, alt);
        break;
    case kZpKeyUp:
    case kZpKeyRight:
        AddSteps(1, alt);
        break;
    default:
        AddSteps(-1, alt);
        break;
    }
    return true;
}

bool ZpControlValue::HoldPointerAt(int32_t x, int32_t y)
{
    ZpWindowSystem* ws = GetWindowSystem();
    ZpControl* root = GetRoot();
    if (ws == nullptr || !root->HasSystemWindow())
        return false;
    ws->SetCursorPosInWindow(root, ZpPoint{x + GetOriginX(), y + GetOriginY()});
    return true;
}

// ---------------------------------------------------------------- tracker

ZpTracker::ZpTracker(ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue, ZpValue* secondValue,
                     bool ownsSecondValue)
    : ZpControlValue(parent, name, value, ownsValue, secondValue, ownsSecondValue)
{
    SetControlType(int32_t(ZpControlType::kTracker));
    SetLayoutRatio(100, 0);
    SetFlag(kHot, true);
    SetFlag(kShowsPressed, true);
    ZpApplyTypeDefaultSize(*this);
}

int32_t ZpTracker::GetPlasticity()
{
    return 1;
}

ZpRect ZpTracker::GetTextButtonRect()
{
    auto* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
        return ZpRect(0, 0, -1, -1);
    const ZpSize size = GetShownSize();
    return style->GetValueButtonRect(size.width, size.height, mTextButtonShown);
}

double ZpTracker::ValueFromX(int32_t x)
{
    const int32_t width = GetShownSize().width;
    if (auto* style = ZpGetTexturedStyle(*this))
        return style->GetTrackerValue(width, x, mTextButtonShown);
    // A track without length has no positions.
    return width > 1 ? double(x) / double(width - 1) : 0.0;
}

bool ZpTracker::WantsTextEntry(int32_t x, int32_t y, uint8_t modifiers)
{
    return mTextEntryEnabled && ((modifiers & kZpModifierShift) != 0 || GetTextButtonRect().Contains(x, y));
}

void ZpTracker::DrawFrame(ZpDrawer& drawer)
{
    auto* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
    {
        ZpControlValue::DrawFrame(drawer);
        return;
    }
    double from = 0.0, to = 0.0;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        if (ZpValue* value = GetValue())
        {
            if (ZpValue* second = GetSecondValue())
            {
                from = value->Get01();
                to = second->Get01();
            }
            else
                to = value->Get01();
        }
    }
    const ZpSize size = GetShownSize();
    style->DrawTracker(drawer, style->tracker, ZpRect(0, 0, size.width - 1, size.height - 1), from, to,
                       mTextButtonShown, GetVisualState());
}

void ZpTracker::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControlValue::GetHelpRecord(item);
    if (GetSecondValue() == nullptr)
    {
        addTypeHelp(item, "Tracker", kTrackerDescription,
                    {kLineClickDrag, kLineRightDefault, kLineAccurate, kLineHomeEnd,
                     mTextEntryEnabled ? kLineShiftText : nullptr});
        return;
    }
    addTypeHelp(
        item, "Interval tracker", kTrackerDescription,
        {"<control>Click/drag using left mouse button</control> to change the bottom limit.",
         mTextEntryEnabled ? "<control>Shift + left mouse button</control> lets you edit the bottom value as text."
                           : nullptr,
         "<control>Click/drag using right mouse button</control> to change the top limit.",
         mTextEntryEnabled ? "<control>Shift + right mouse button</control> lets you edit the top value as text."
                           : nullptr,
         "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
         "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the bottom limit "
         "more accurately.",
         "<control>Home key</control> configures minimal possible value, conversely <control>End key</control> setups "
         "maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to the top limit."});
}

bool ZpTracker::HasTypeHelp()
{
    return true;
}

int32_t ZpTracker::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    const uint8_t m = event.modifiers;
    const bool ctrl = (m & kZpModifierCtrl) != 0;
    const bool alt = (m & kZpModifierAlt) != 0;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        mLeftDown = true;
        if (ctrl)
        {
            mRelativeDrag = true;
            mAnchorX = x, mAnchorY = y;
        }
        else if (!WantsTextEntry(x, y, m))
        {
            mAbsoluteDrag = true;
            Set01(ValueFromX(x), false);
        }
        return 1;
    case ZpSystemEvent::kMiddleDown:
        mRelativeDrag = true;
        mAnchorX = x, mAnchorY = y;
        return 1;
    case ZpSystemEvent::kRightDown:
        mRightDown = true;
        if (ctrl)
        {
            mRelativeDrag = true;
            mAnchorX = x, mAnchorY = y;
        }
        else if (WantsTextEntry(x, y, m))
        {
        }
        else if (GetSecondValue() != nullptr)
        {
            mAbsoluteDrag = true;
            Set01(ValueFromX(x), true);
        }
        else
            SetDefault();
        return 1;
    case ZpSystemEvent::kLeftUp:
    case ZpSystemEvent::kRightUp:
    {
        const bool left = event.type == ZpSystemEvent::kLeftUp;
        bool& down = left ? mLeftDown : mRightDown;
        if (!down)
            return 1;
        down = false;
        // A drag started with Ctrl and the right button ends with that button too.
        mRelativeDrag = false;
        if (!left && GetSecondValue() == nullptr)
            return 1;
        if (mAbsoluteDrag)
        {
            mAbsoluteDrag = false;
            Set01(ValueFromX(x), !left);
        }
        else if (WantsTextEntry(x, y, m))
            EnterText(!left);
        return 1;
    }
    case ZpSystemEvent::kMiddleUp:
        mRelativeDrag = false;
        return 1;
    case ZpSystemEvent::kMouseMove:
        if (mRelativeDrag)
        {
            if (x != mAnchorX || y != mAnchorY)
            {
                AddSteps(mAnchorY - y, alt);
                if (!HoldPointerAt(mAnchorX, mAnchorY))
                    mAnchorX = x, mAnchorY = y;
            }
            return 1;
        }
        if (mAbsoluteDrag)
        {
            if (mLeftDown)
                Set01(ValueFromX(x), false);
            else if (mRightDown && GetSecondValue() != nullptr)
                Set01(ValueFromX(x), true);
            return 1;
        }
        break;
    case ZpSystemEvent::kMouseWheel:
        // Four steps per notch; a part of a notch moves nothing.
        AddSteps((event.wheelDelta / 120) * 4, alt);
        return 1;
    case ZpSystemEvent::kKeyDown:
    case ZpSystemEvent::kKeyUp:
        if (HandleValueKey(event))
            return 1;
        break;
    default:
        break;
    }
    return ZpControlValue::OnEvent(event);
}

int32_t ZpTracker::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (WantsTextEntry(x, y, currentModifiers(*this)))
        return 4;
    if (mRelativeDrag)
        return 13;
    if (mAbsoluteDrag)
        return 0;
    return ZpControlValue::GetCursor(x, y);
}

// ---------------------------------------------------------------- knob

ZpRotator::ZpRotator(ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue)
    : ZpControlValue(parent, name, value, ownsValue, nullptr, false)
{
    SetControlType(int32_t(ZpControlType::kRotator));
    SetLayoutRatio(0, 0);
    ZpApplyTypeDefaultSize(*this);
}

ZpRect ZpRotator::GetKnobRect(ZpDrawer& drawer)
{
    const ZpSize size = GetShownSize();
    // The value text below the knob while that leaves the knob at least half the height; else the
    // knob takes the whole control and the text lies over it.
    const int32_t text = GetContent()->ComputeHeightForWidth(this, drawer, size.width);
    const int32_t knob = size.height - text >= size.height / 2 ? size.height - text : size.height;
    return ZpRect(0, 0, size.width - 1, knob - 1);
}

void ZpRotator::DrawFrame(ZpDrawer& drawer)
{
    auto* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
    {
        ZpControlValue::DrawFrame(drawer);
        return;
    }
    double position = 0.0;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        if (ZpValue* value = GetValue())
            position = value->Get01();
    }
    const ZpRect knob = GetKnobRect(drawer);
    style->DrawRotator(drawer, int32_t(knob.GetWidth()), int32_t(knob.GetHeight()), position, GetVisualState());
}

void ZpRotator::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard lock(&GetContentLock());
    const ZpSize size = GetShownSize();
    const ZpRect knob = GetKnobRect(drawer);
    const ZpRect text =
        knob.bottom < size.height - 1 ? ZpRect(0, knob.bottom + 1, size.width - 1, size.height - 1) : GetContentRect();
    const ZpContent shown = GetContent();
    shown->Draw(this, drawer, text);
}

void ZpRotator::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControlValue::GetHelpRecord(item);
    addTypeHelp(
        item, "Knob", "Knob is an alternative to trackers, which simulates physical knobs.",
        {kLineClickDrag, kLineRightDefault, kLineAccurate, kLineHomeEnd, mTextEntryEnabled ? kLineShiftText : nullptr});
}

bool ZpRotator::HasTypeHelp()
{
    return true;
}

int32_t ZpRotator::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    const uint8_t m = event.modifiers;
    const bool alt = (m & kZpModifierAlt) != 0;
    const bool shift = (m & kZpModifierShift) != 0;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        mLeftDown = true;
        if (!(mTextEntryEnabled && shift))
        {
            mDragging = true;
            mAnchorX = x, mAnchorY = y;
        }
        return 1;
    case ZpSystemEvent::kRightDown:
        SetDefault();
        return 1;
    case ZpSystemEvent::kLeftUp:
        if (!mLeftDown)
            return 1;
        mLeftDown = false;
        mDragging = false;
        if (mTextEntryEnabled && shift)
            EnterText(false);
        return 1;
    case ZpSystemEvent::kMouseMove:
        if (!mDragging)
            break;
        if (x != mAnchorX || y != mAnchorY)
        {
            const int32_t k = (m & kZpModifierCtrl) != 0 ? kFineStepsPerPixel : kStepsPerPixel;
            AddSteps(k * (mAnchorY - y), alt);
            if (!HoldPointerAt(mAnchorX, mAnchorY))
                mAnchorX = x, mAnchorY = y;
        }
        return 1;
    case ZpSystemEvent::kMouseWheel:
        AddSteps(event.wheelDelta / 120, alt);
        return 1;
    case ZpSystemEvent::kKeyDown:
    case ZpSystemEvent::kKeyUp:
        if (HandleValueKey(event))
            return 1;
        break;
    default:
        break;
    }
    return ZpControlValue::OnEvent(event);
}

int32_t ZpRotator::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mTextEntryEnabled && (currentModifiers(*this) & kZpModifierShift) != 0)
        return 4;
    if (mDragging)
        return 13;
    return ZpControlValue::GetCursor(x, y);
}

// ---------------------------------------------------------------- switcher

ZpSwitcher::ZpSwitcher(ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue)
    : ZpControlValue(parent, name, value, ownsValue, nullptr, false)
{
    SetControlType(int32_t(ZpControlType::kSwitcher));
    SetLayoutRatio(100, 0);
    auto makeButton = [this](const char* buttonName, int32_t icon,
                             void (ZpSwitcher::*handler)(const ZpOnClickParams&)) {
        ZpContent face;
        face.Edit().SetStdIcon(icon);
        auto* button = new ZpRepeaterButton(this, Text(buttonName), face);
        button->SetControlType(int32_t(ZpControlType::kNobackground));
        button->SetFlag(kUseParentHelp, true);
        button->GetButtonClickEvent().Connect(this, handler);
        (new ZpLayoutRight(this))->AddControl(button);
        return button;
    };
    mIncrease = makeButton("Up", 1, &ZpSwitcher::OnIncrease);
    mDecrease = makeButton("Down", 0, &ZpSwitcher::OnDecrease);
    ZpApplyTypeDefaultSize(*this);
}

int32_t ZpSwitcher::GetPlasticity()
{
    return 1;
}

bool ZpSwitcher::HasChoices()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (GetValue() == nullptr || GetSecondValue() != nullptr)
        return false;
    const int32_t count = GetValue()->GetValueCount();
    return count > 0 && count <= kMaxChoices;
}

std::vector<ZpContent> ZpSwitcher::BuildChoices()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    std::vector<ZpContent> items;
    if (!HasChoices())
        return items;
    const int32_t count = GetValue()->GetValueCount();
    items.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        items.push_back(GetValue()->GetIndexDisplayContent(i));
    return items;
}

bool ZpSwitcher::ShowChoicesMenu()
{
    if (sChoicesMenuHook == nullptr)
        return false;
    int32_t columns = 0;
    std::vector<ZpContent> items = BuildChoices();
    if (items.empty())
        return false;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        columns = GetValue()->GetMenuColumnCount();
    }
    // The menu's modal loop runs without the lock.
    const int32_t result = sChoicesMenuHook(*this, items, columns);
    if (result < 0 || result >= int32_t(items.size()))
        return false;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (GetValue() == nullptr)
        return false;
    const bool changed = GetValue()->SetIndex(result);
    Repaint();
    PostNotify();
    Relayout();
    return changed;
}

void ZpSwitcher::OnIncrease(const ZpOnClickParams&)
{
    AddScaledSteps(1, 0, false);
}

void ZpSwitcher::OnDecrease(const ZpOnClickParams&)
{
    AddScaledSteps(-1, 0, false);
}

void ZpSwitcher::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControlValue::GetHelpRecord(item);
    addTypeHelp(item, "Switcher",
                "Switcher is an alternative to tracker or knob controls, but it has only a limited set of values.",
                {"<control>Left mouse button</control> shows a menu with list of all possible values. This function "
                 "might be unavailable in certain cases when the number of possible values is too high.",
                 "<control>Up</control> and <control>down</control> arrow keys, <control>buttons</control> in the "
                 "control and <control>mouse-wheel</control> increase or decrease the value."});
}

bool ZpSwitcher::HasTypeHelp()
{
    return true;
}

int32_t ZpSwitcher::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftUp:
        if (GetClientRect().Contains(x, y) && HasChoices())
        {
            ShowChoicesMenu();
            return 1;
        }
        break;
    case ZpSystemEvent::kMouseWheel:
        AddSteps(event.wheelDelta / 120, false);
        return 1;
    case ZpSystemEvent::kKeyDown:
        if (event.keyCode == kZpKeyReturn)
        {
            if (!HasChoices())
                break;
            ShowChoicesMenu();
            return 1;
        }
        if (event.keyCode == kZpKeyUp || event.keyCode == kZpKeyDown)
        {
            AddScaledSteps(event.keyCode == kZpKeyUp ? 1 : -1, 0, false);
            return 1;
        }
        break;
    case ZpSystemEvent::kKeyUp:
        if ((event.keyCode == kZpKeyReturn && HasChoices()) || event.keyCode == kZpKeyUp || event.keyCode == kZpKeyDown)
            return 1;
        break;
    default:
        break;
    }
    return ZpControlValue::OnEvent(event);
}

int32_t ZpSwitcher::GetCursor(int32_t x, int32_t y)
{
    if (HasChoices())
        return 4;
    return ZpControlValue::GetCursor(x, y);
}

// ---------------------------------------------------------------- XML names

void ZpRegisterValueControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpTracker>("tracker"));
    Loader::AddCreator(new Loader::Control<ZpRotator>("rotator"));
    Loader::AddCreator(new Loader::Control<ZpSwitcher>("switcher"));
    Loader::AddCreator(new Loader::Control<ZpProgressBar>("progressbar"));
}
