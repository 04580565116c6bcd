/*
 * Turns mouse, Enter and timer input into clicks, and draws, saves and loads the buttons that
 * receive them. OnEvent and OnUnhandledEvent set or clear the press flags under the tree lock,
 * then call the mouse and key hooks, through which the virtual Click is reached. Click toggles the
 * state, posts the click event and may end a modal loop. The on state is a bool reached through
 * mSwitched or, in a radio group, an integer shared by a ring of buttons. The repeater replaces
 * the hooks to click on a timer, and the colour buttons add a colour that is stored, parsed and
 * edited.
 */
#include "gui/controls/zp_buttons.h"

#include "core/zp_identifier_table.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <atomic>

namespace {

std::atomic<ZpColorSelectDialog> gColorSelectDialog{nullptr};

// Leaves value untouched and returns false when the attribute is missing, so callers keep their
// setting. GetFoundAttribute refers to the last successful HasAttribute, so no other lookup on
// item may come between the two.
bool ReadInteger(ZpXmlItem& item, const char* name, int32_t& value)
{
    if (!item.HasAttribute(name))
        return false;
    value = ZpReadXmlInteger(item.GetFoundAttribute());
    return true;
}

// Both tables are indexed by Kind and must keep the order of the enum, as must kModalValues in the
// constructor. kNo, index 4, gives the caption "No" with the "cancel" icon.
ZpContent StandardContent(ZpButton::Kind kind)
{
    static const char* const kCaptions[] = {"Ok", "Cancel", "Close", "Yes", "No", "Process"};
    static const char* const kIcons[] = {"ok", "cancel", "cancel", "ok", "cancel", "process"};
    ZpContent content(ZpTranslate(ZpString(kCaptions[kind])));
    content.Edit().SetStdIcon(ZpParseIdentifier(ZpIdentifierSet::StdIcon, ZpString(kIcons[kind])));
    return content;
}

} // namespace

// ---------------------------------------------------------------- ZpButton

ZpButton::ZpButton(ZpControl* parent, const ZpString& name)
    : ZpButton(parent, name, ZpContent())
{
}

ZpButton::ZpButton(ZpControl* parent, const ZpString& name, const ZpContent& content)
    : ZpControlContent(parent, name, content)
{
    SetControlType(int32_t(ZpControlType::kButton));
    SetFlag(kHot, true);
    // While the base constructor runs, a virtual call cannot reach this class's ContentChanged, so
    // the first content is centred here.
    ContentChanged(mContent);
}

ZpButton::ZpButton(ZpControl* parent, const ZpString& name, Kind kind)
    : ZpButton(parent, name, StandardContent(kind))
{
    // Ok gives 1, Cancel and Close share 2, Yes gives 3 and No 4. Process has 0, with which Click
    // leaves the modal loop running.
    static const int32_t kModalValues[] = {1, 2, 2, 3, 4, 0};
    mModalValue = kModalValues[kind];
}

ZpButton::~ZpButton()
{
    // Ring neighbours hold plain pointers to this button; without the unlinking, another member's
    // SetSwitched would walk into freed memory.
    LeaveGroup();
}

void ZpButton::LoadFromXml(ZpXmlItem& item)
{
    ZpControlContent::LoadFromXml(item);
    int32_t value = 0;
    if (ReadInteger(item, "switchable", value))
        mSwitchable = value != 0;
    if (ReadInteger(item, "unswitchable", value))
        mUnswitchable = value != 0;
    if (ReadInteger(item, "switched", value))
        SetSwitched(value != 0);
    if (ReadInteger(item, "switchedvalue", value))
        SetSwitchedValue(value);
    if (ReadInteger(item, "unswitchedvalue", value))
        SetUnswitchedValue(value);
    if (item.HasAttribute("modalvalue"))
    {
        const int32_t modal = ZpParseIdentifier(ZpIdentifierSet::ModalValue, item.GetFoundAttribute());
        // A result outside 0 to 4 becomes 0, so that a click does not end the modal loop.
        mModalValue = modal >= 0 && modal <= 4 ? modal : 0;
    }
    if (ReadInteger(item, "showbackground", value))
        SetControlType(int32_t(value != 0 ? ZpControlType::kButton : ZpControlType::kNobackground));
}

int32_t ZpButton::GetVisualState()
{
    // The base's clicked bit is dropped and worked out again, so a button that is on looks pressed
    // without being held.
    const int32_t state = ZpControl::GetVisualState() & ~kStateClicked;
    return IsSwitched() || mPressedByMouse || mPressedByKey ? state | kStateClicked : state;
}

void ZpButton::DrawFrame(ZpDrawer& drawer)
{
    if (GetControlType() != int32_t(ZpControlType::kNobackground))
    {
        ZpControlContent::DrawFrame(drawer);
        return;
    }
    const int32_t state = GetVisualState();
    const bool pressed = (state & kStateClicked) != 0;
    SetFlag(kContentInversion, pressed);
    if (!pressed && (state & kStateHighlighted) == 0)
        return;
    ZpColor color;
    drawer.GetStdColor(color, mHighlightColorIndex);
    const int32_t k = pressed ? 230 : 30;
    if (pressed)
        color = ZpColor(uint8_t(255 - color.b), uint8_t(255 - color.g), uint8_t(255 - color.r), color.a);
    // Equals (a + 1) * k / 256: a style alpha of 255 gives 230 when pressed and 30 when
    // highlighted. A state alpha of 255 keeps these values, as 255 * 231 / 256 is 230.
    const int32_t alpha = (color.a * k + k) / 256;
    color.a = uint8_t(drawer.GetStateAlpha() * (alpha + 1) / 256);
    const ZpSize size = GetShownSize();
    drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), color, ZpColorOp::Alphablend);
}

// The default button gets Enter here without having the focus. Press and release use the same flag
// and hooks as in OnEvent, so derived buttons such as the repeater behave alike on both paths.
int32_t ZpButton::OnUnhandledEvent(const ZpSystemEvent& event)
{
    if (mDefault && event.keyCode == kZpKeyReturn &&
        (event.type == ZpSystemEvent::kKeyDown || event.type == ZpSystemEvent::kKeyUp))
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        if (event.type == ZpSystemEvent::kKeyDown)
        {
            mPressedByKey = true;
            Invalidate();
            OnKeyPress(event.x, event.y);
            return 1;
        }
        // A key-up whose key-down went elsewhere (the Enter that opened this window, say) does
        // not click.
        if (!mPressedByKey)
            return 0;
        mPressedByKey = false;
        Invalidate();
        OnKeyRelease(event.x, event.y);
        return 1;
    }
    return ZpControlContent::OnUnhandledEvent(event);
}

// Each press flag changes before its hook is called, because the repeater's Press and Release read
// the flags to learn whether another source holds the button. Hooks and Click run with the tree
// write-locked.
int32_t ZpButton::OnEvent(const ZpSystemEvent& event)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        mPressedByMouse = true;
        Invalidate();
        OnMousePress(event.x, event.y);
        return 1;
    case ZpSystemEvent::kLeftUp:
        mPressedByMouse = false;
        Invalidate();
        OnMouseRelease(event.x, event.y);
        return 1;
    case ZpSystemEvent::kKeyDown:
        if (event.keyCode != kZpKeyReturn)
            break;
        mPressedByKey = true;
        Invalidate();
        OnKeyPress(event.x, event.y);
        return 1;
    case ZpSystemEvent::kKeyUp:
        if (event.keyCode != kZpKeyReturn)
            break;
        // Only the release of a press this button saw clicks it.
        if (!mPressedByKey)
            return 0;
        mPressedByKey = false;
        Invalidate();
        OnKeyRelease(event.x, event.y);
        return 1;
    default:
        break;
    }
    return ZpControlContent::OnEvent(event);
}

int32_t ZpButton::GetCursor(int32_t, int32_t)
{
    return int32_t(ZpStdCursor::kLink);
}

bool ZpButton::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const bool saved = ZpControlContent::SaveState(item);
    if (mGroupValue == nullptr && !mSwitchable)
        return saved;
    item.SetAttribute(ZpString("switched"), ZpString(IsSwitched() ? "1" : "0"));
    return true;
}

void ZpButton::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControlContent::LoadState(item);
    if (mGroupValue != nullptr)
    {
        // Only a member saved as on acts here. In a group SetSwitched selects the button, or
        // clears the selection if an unswitchable member already has it, so it must not run for a
        // saved 0 or for a button that is on.
        if (ZpReadXmlInteger(item.GetAttribute(ZpString("switched"), ZpString("0"))) != 0 && !IsSwitched())
            SetSwitched(true);
    }
    else if (mSwitchable)
    {
        const ZpString fallback(IsSwitched() ? "1" : "0");
        SetSwitched(ZpReadXmlInteger(item.GetAttribute(ZpString("switched"), fallback)) != 0);
    }
}

void ZpButton::ContentChanged(ZpContent& holder)
{
    if (holder->mAlignment != 0)
        holder.Edit().mAlignment = 0;
}

ZpContent ZpButton::GetContent()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard lock(&mContentLock);
    return mHasSwitchedContent && IsSwitched() ? mSwitchedContent : mContent;
}

// The state changes before the click event is posted, and the modal loop ends last. Clicking the
// selected member of a group that cannot be unswitched leaves the selection as it is, but the
// notification and the click event still follow.
void ZpButton::Click(int32_t x, int32_t y)
{
    if (mSwitchable)
    {
        SetSwitched(!IsSwitched());
        PostNotify();
    }
    mClickEvent.Post(ZpGetWindows(), static_cast<ZpObject*>(this), x, y);
    if (mModalValue != 0)
        GetRoot()->EndModal(mModalValue);
}

void ZpButton::OnMousePress(int32_t, int32_t)
{
}

// Only the place of the release counts: letting go outside the button gives no click.
void ZpButton::OnMouseRelease(int32_t x, int32_t y)
{
    if (GetStyle().ContainsPoint(*this, x, y))
        Click(x, y);
}

void ZpButton::OnKeyPress(int32_t, int32_t)
{
}

void ZpButton::OnKeyRelease(int32_t x, int32_t y)
{
    Click(x, y);
}

void ZpButton::SetDefault()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mDefault)
        return;
    mDefault = true;
    SetFont(int32_t(ZpStdFont::kBold));
    GetRoot()->RegisterKeyHandler(this);
}

// In a group nothing is stored per button: a member is on when the shared integer equals its
// switched value, so members with equal values go on together. The group takes precedence over
// mSwitched.
bool ZpButton::IsSwitched()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return mGroupValue != nullptr ? *mGroupValue == mSwitchedValue : ZpStorageRef<bool>::Read(*mSwitched);
}

// Without a group, on is stored and a repaint follows only if it differs. In a group the shared
// integer decides instead of on: the call selects this button, or, if it is selected and
// unswitchable, stores mUnswitchedValue (-1 by default).
void ZpButton::SetSwitched(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mGroupValue == nullptr)
    {
        if (ZpStorageRef<bool>::Read(*mSwitched) != on)
        {
            ZpStorageRef<bool>::Write(*mSwitched, on);
            Invalidate();
        }
        return;
    }
    if (*mGroupValue != mSwitchedValue)
    {
        // Members showing the old selection must be found before the shared integer changes. With
        // values 0, 1 and 2 and 0 selected, switching on the button with 2 repaints the one with
        // 0, stores 2 and repaints itself.
        for (ZpButton* other = mNextInGroup; other != nullptr && other != this; other = other->mNextInGroup)
            if (other->mSwitchedValue == *mGroupValue)
                other->Invalidate();
        *mGroupValue = mSwitchedValue;
        Invalidate();
    }
    else if (mUnswitchable)
    {
        *mGroupValue = mUnswitchedValue;
        Invalidate();
    }
}

// From here on the state is read and written through mSwitched, except while the button is in a
// group. A bool outside the button must live as long as mSwitched points to it.
void ZpButton::SetSwitchedRef(const ZpStorageRef<bool>& state)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    state.ApplyTo(mOwnSwitched, mSwitched);
    Invalidate();
}

void ZpButton::SetSwitchedValue(int32_t value)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mSwitchedValue = value;
    Invalidate();
}

void ZpButton::SetUnswitchedValue(int32_t value)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mUnswitchedValue = value;
    Invalidate();
}

void ZpButton::SetSwitchedContent(const ZpContent& content)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    {
        ZpLockGuard lock(&mContentLock);
        mSwitchedContent = content;
        ContentChanged(mSwitchedContent);
        mHasSwitchedContent = true;
    }
    Invalidate();
}

// The group is a circular, singly linked list. A member without a ring first gets one of its own,
// then this button is inserted behind it: C joining the ring A, B at A gives A, C, B. A member
// already in a ring keeps its own pointer, so the whole ring must be given the same groupValue,
// and that integer must outlive the membership.
void ZpButton::JoinGroup(int32_t* groupValue, ZpButton* member)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    LeaveGroup();
    mGroupValue = groupValue;
    mNextInGroup = this;
    mSwitchable = true;
    if (member != nullptr && member != this)
    {
        if (member->mNextInGroup == nullptr)
        {
            member->mNextInGroup = member;
            member->mGroupValue = groupValue;
            member->mSwitchable = true;
        }
        mNextInGroup = member->mNextInGroup;
        member->mNextInGroup = this;
    }
    Invalidate();
}

// The links run one way, so the predecessor is found by walking round the ring, which must be
// closed for the loop to end. Taking C out of A, C, B makes A point to B. mSwitchable stays as it
// is.
void ZpButton::LeaveGroup()
{
    if (mNextInGroup != nullptr && mNextInGroup != this)
    {
        ZpButton* previous = mNextInGroup;
        while (previous->mNextInGroup != this)
            previous = previous->mNextInGroup;
        previous->mNextInGroup = mNextInGroup;
    }
    mNextInGroup = nullptr;
    mGroupValue = nullptr;
}

// ---------------------------------------------------------------- ZpRepeaterButton

ZpRepeaterButton::ZpRepeaterButton(ZpControl* parent, const ZpString& name)
    : ZpButton(parent, name)
{
}

ZpRepeaterButton::ZpRepeaterButton(ZpControl* parent, const ZpString& name, const ZpContent& content)
    : ZpButton(parent, name, content)
{
}

// The press itself clicks, then the timer takes over. The event handler has already set the flag
// of the current source, so two set flags mean that the other source started the repeating.
void ZpRepeaterButton::Press(int32_t x, int32_t y)
{
    // A second press source while one is active changes nothing.
    if (IsPressedByMouse() && IsPressedByKey())
        return;
    Click(x, y);
    mInterval = kFirstDelay;
    SetTimer(mInterval);
}

void ZpRepeaterButton::Release()
{
    // The other source still holds the button: it keeps repeating.
    if (IsPressedByMouse() || IsPressedByKey())
        return;
    StopTimer();
}

void ZpRepeaterButton::OnMousePress(int32_t x, int32_t y)
{
    Press(x, y);
}

void ZpRepeaterButton::OnKeyPress(int32_t x, int32_t y)
{
    Press(x, y);
}

// The base would click on release; here Press has already done so.
void ZpRepeaterButton::OnMouseRelease(int32_t, int32_t)
{
    Release();
}

void ZpRepeaterButton::OnKeyRelease(int32_t, int32_t)
{
    Release();
}

// Clicks wherever the cursor is now, without testing that it is still on the button. The timer is
// set anew with each shorter interval, 200, 180, 162, 145 and so on by integer division, until max
// holds it at 40.
void ZpRepeaterButton::OnTimer()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpPoint point = GetCursorPosition();
    Click(point.x, point.y);
    mInterval = std::max(mInterval * 9 / 10, kMinimumInterval);
    SetTimer(mInterval);
}

// ---------------------------------------------------------------- ZpButtonWithInfo

ZpString ZpButtonWithInfo::BuildMarkup(const ZpString& title, const ZpString& info, int32_t icon)
{
    // Without an icon the cell stays empty but keeps its width, so titles line up with those of
    // buttons that have one.
    ZpString cell;
    if (icon != -1)
        cell = ZpString("<img icon=") + ZpGetIdentifier(ZpIdentifierSet::StdIcon, icon) +
               ZpString(" align=center valign=center>");
    return ZpString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>") +
           cell + ZpString("</td><td valign=center autosize=1><p><b>") + title + ZpString("</b><p>") + info +
           ZpString("</td></tr>");
}

ZpButtonWithInfo::ZpButtonWithInfo(ZpControl* parent, const ZpString& name, const ZpString& title,
                                   const ZpString& info, int32_t icon)
    : ZpButton(parent, name)
{
    ZpContent content;
    content.Edit().SetSTML(BuildMarkup(title, info, icon));
    SetContent(content);
    // ContentChanged sets the alignment of content given to the button to 0, so the 1 for this
    // markup is written into mContent afterwards.
    ZpLockGuard lock(&mContentLock);
    mContent.Edit().mAlignment = 1;
}

// ---------------------------------------------------------------- ZpColorButton

void ZpSetColorSelectDialog(ZpColorSelectDialog dialog)
{
    gColorSelectDialog.store(dialog);
}

ZpColorButton::ZpColorButton(ZpControl* parent, const ZpString& name)
    : ZpButton(parent, name)
{
}

ZpColorButton::ZpColorButton(ZpControl* parent, const ZpString& name, const ZpStorageRef<ZpColor>& color)
    : ZpButton(parent, name)
{
    color.ApplyTo(mOwnColor, mColor);
}

// The digits go red, green, blue, alpha, although ZpColor is constructed blue first. Red 255,
// green 128, blue 0 and alpha 255 give "ff8000ff".
ZpString ZpColorButton::FormatColor(ZpColor color)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t parts[4] = {color.r, color.g, color.b, color.a};
    char text[9] = {};
    for (int32_t i = 0; i < 4; ++i)
    {
        text[2 * i] = kDigits[parts[i] >> 4];
        text[2 * i + 1] = kDigits[parts[i] & 15];
    }
    return ZpString::FromText(text);
}

// Stops at the first character that is no hexadecimal digit and ignores the rest. color is left
// alone when false is returned.
bool ZpColorButton::ParseColor(const ZpString& text, ZpColor& color)
{
    uint32_t value = 0;
    int32_t digits = 0;
    for (; digits < 8 && digits < text.GetLength(); ++digits)
    {
        const char16_t c = text.GetChar(digits);
        const int32_t d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        value = value << 4 | uint32_t(d);
    }
    // Must come before the shift: without digits a 32-bit value would be shifted by 32, which is
    // undefined.
    if (digits == 0)
        return false;
    // Digits missing on the right count as zero: "ff8000" is shifted by 8 to 0xff800000, which is
    // red 255, green 128, blue 0 and alpha 0.
    value <<= 4 * (8 - digits);
    color = ZpColor(uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), uint8_t(value));
    return true;
}

void ZpColorButton::LoadFromXml(ZpXmlItem& item)
{
    ZpButton::LoadFromXml(item);
    ZpColor color;
    if (item.HasAttribute("color") && ParseColor(item.GetFoundAttribute(), color))
        SetColorRef(ZpStorageRef<ZpColor>(color));
}

void ZpColorButton::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = GetStyle().ScaleX(32);
    height = GetStyle().ScaleY(16);
}

void ZpColorButton::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpRect rect = GetContentRect();
    rect = ZpRect(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4);
    if (rect.IsEmpty())
        return;
    ZpColor outline;
    drawer.GetStdColor(outline, int32_t(ZpStdColor::kShape));
    drawer.Rectangle(rect, outline, ZpColorOp::Alphablend);
    // Takes the outline's alpha instead of the colour's own, so the swatch shows the hue even of a
    // transparent colour.
    const ZpColor fill(mColor->b, mColor->g, mColor->r, outline.a);
    const ZpRect inside(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    if (!inside.IsEmpty())
        drawer.FillRectangle(inside, fill, ZpColorOp::Alphablend);
}

bool ZpColorButton::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpButton::SaveState(item);
    item.SetAttribute(ZpString("color"), FormatColor(*mColor));
    return true;
}

void ZpColorButton::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpButton::LoadState(item);
    ZpColor color;
    if (item.HasAttribute("color") && ParseColor(item.GetFoundAttribute(), color))
        SetColorRef(ZpStorageRef<ZpColor>(color));
}

void ZpColorButton::SetColorRef(const ZpStorageRef<ZpColor>& color)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    color.ApplyTo(mOwnColor, mColor);
    Invalidate();
}

ZpColor ZpColorButton::GetColor()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return *mColor;
}

void ZpColorSelectButton::Click(int32_t x, int32_t y)
{
    ZpColorButton::Click(x, y);
    // Read once, so that the test and the call use the same pointer even if another dialog is
    // registered in between.
    const ZpColorSelectDialog dialog = gColorSelectDialog.load();
    if (dialog == nullptr)
        return;
    const ZpColor before = GetColor();
    ZpColor chosen = before;
    const bool ok = dialog(this, ZpTranslate(ZpString("Select a color")), chosen);
    // Setting before again on Cancel undoes any colour the button was given while the dialog was
    // open.
    SetColorRef(ZpStorageRef<ZpColor>(ok ? chosen : before));
    PostNotify();
}

// ---------------------------------------------------------------- XML

void ZpRegisterButtonControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpButton>(ZpString("button")));
    Loader::AddCreator(new Loader::Control<ZpRepeaterButton>(ZpString("repeaterbutton")));
    Loader::AddCreator(new Loader::Control<ZpColorSelectButton>(ZpString("colorselectbutton")));
}
