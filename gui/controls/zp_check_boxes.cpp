/*
 * Draws, toggles, saves and restores check boxes whose state is one byte, kept in the control or
 * in a variable it is bound to. Clicks and the return key run through Toggle into SetStateRef,
 * which stores the byte, clamps it to 0 to 2, repaints and tells the group last. A group writes
 * the bytes of its boxes itself, so its changes do not come back through SetStateRef.
 */
#include "gui/controls/zp_check_boxes.h"

#include "gui/controls/zp_control_defaults.h"
#include "core/zp_exception.h"
#include "core/zp_relaxed_value.h"
#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

// The state may be an outside byte that another thread writes too (a plug-in's switch that the
// audio thread sets): relaxed atomic loads and stores of the byte.
char ReadState(const char* state)
{
    return ZpRelaxedLoad(state);
}

void WriteState(char* state, char value)
{
    // Relaxed order makes the store atomic but orders no other memory around it, so a reader must
    // not take the byte as a sign that other data is ready.
    std::atomic_ref<char>(*state).store(value, std::memory_order_relaxed);
}

} // namespace

namespace {

char ClampState(int32_t state)
{
    return char(std::clamp(state, 0, 2));
}

} // namespace

void ZpCheckBoxGroup::Add(ZpCheckBox* box)
{
    boxes.push_back(box);
    box->mGroup = this;
    if (current != nullptr)
    {
        if (ReadState(box->mState) != 0)
        {
            // The joining box is switched off quietly: it is repainted, but no notification is
            // posted for it.
            WriteState(box->mState, 0);
            box->Invalidate();
        }
    }
    else if (ReadState(box->mState) != 0)
        current = box;
}

void ZpCheckBoxGroup::Select(ZpCheckBox* changed)
{
    // Only bytes that differ are written and repainted. With A on and B just toggled to 1, A goes
    // from 1 to 0 and B is left alone.
    for (ZpCheckBox* box : boxes)
    {
        const char state = box == changed ? 1 : 0;
        if (ReadState(box->mState) != state)
        {
            WriteState(box->mState, state);
            box->Invalidate();
        }
    }
    current = changed;
}

ZpCheckBox::ZpCheckBox(ZpControl* parent, const ZpString& name)
    : ZpCheckBox(parent, name, ZpContent())
{
}

ZpCheckBox::ZpCheckBox(ZpControl* parent, const ZpString& name, const ZpContent& content,
                       const ZpStorageRef<char>& state)
    : ZpControlContent(parent, name, content)
{
    state.ApplyTo(mOwnState, mState);
    if (const char held = ReadState(mState); ClampState(held) != held)
        WriteState(mState, ClampState(held));
    // Taken after the clamp, so a bound variable that held 5 gives the default 2.
    mDefaultState = ReadState(mState);
    SetControlType(int32_t(ZpControlType::kCheckbox));
    SetFlag(kHot, true);
    SetLayoutRatio(GetLayoutRatioX(), 0);
    ZpSizeFromStyleDefault(*this);
}

void ZpCheckBox::LoadFromXml(ZpXmlItem& item)
{
    ZpControlContent::LoadFromXml(item);
    // GetFoundAttribute takes no name and refers to the last HasAttribute that succeeded, so each
    // read has to follow its own test directly.
    if (item.HasAttribute("threestate"))
        SetThreeState(ZpReadXmlInteger(item.GetFoundAttribute()) != 0);
    // Changes only what LoadState falls back to; the current state stays as it is unless "check"
    // is given too.
    if (item.HasAttribute("default"))
        mDefaultState = ZpReadXmlInteger(item.GetFoundAttribute()) != 0 ? 1 : 0;
    if (item.HasAttribute("check"))
        SetStateRef(ZpStorageRef<char>(char(ZpReadXmlInteger(item.GetFoundAttribute()) != 0 ? 1 : 0)));
}

int32_t ZpCheckBox::GetBoxWidth()
{
    return GetStyle().GetMetric(int32_t(ZpStyleMetric::kCheckboxiconsize));
}

void ZpCheckBox::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpControlContent::GetMinimalSize(width, height);
    width += GetBoxWidth();
}

// Must shift by the same width that GetMinimalSize adds, or the content would get less room than
// it asked for.
void ZpCheckBox::AdjustFrameRects(ZpRect& active, ZpRect& client)
{
    const int32_t box = GetBoxWidth();
    active.left += box;
    client.left += box;
}

void ZpCheckBox::DrawFrame(ZpDrawer& drawer)
{
    auto* style = dynamic_cast<ZpTexturedStyle*>(&GetStyle());
    if (style == nullptr)
    {
        ZpControlContent::DrawFrame(drawer);
        return;
    }
    const int8_t state = GetState();
    uint8_t opacity = 255;
    ZpBitmap* own = GetStateImage(state, opacity);
    const ZpSize size = GetShownSize();
    const ZpRect rect(0, 0, size.width - 1, size.height - 1);
    const int32_t visual = GetVisualState();
    if (own == nullptr)
    {
        style->DrawCheckBox(drawer, rect, state, false, visual);
        return;
    }
    style->checkBox.image.Draw(drawer, rect, visual);
    const ZpRect mark(0, 0, GetBoxWidth() - 1, rect.bottom);
    const ZpRect source(0, 0, own->GetWidth() - 1, own->GetHeight() - 1);
    // Combines both opacities, with 255 as neutral: 128 at state alpha 255 stays 128, at state
    // alpha 127 it becomes 128 * 128 / 256 = 64.
    const uint8_t alpha = uint8_t(opacity * (drawer.GetStateAlpha() + 1) / 256);
    drawer.StretchBltBorders(mark, *own, source, 0, alpha, ZpColorOp::Alphablend);
}

int32_t ZpCheckBox::OnEvent(const ZpSystemEvent& event)
{
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        if (!GetStyle().ContainsPoint(*this, event.x, event.y))
            break;
        Toggle();
        return 1;
    case ZpSystemEvent::kKeyDown:
        if (event.keyCode != kZpKeyReturn)
            break;
        Toggle();
        return 1;
    // The release of the return key is consumed as well, so the base class does not see half of a
    // key press that was handled here.
    case ZpSystemEvent::kKeyUp:
        if (event.keyCode != kZpKeyReturn)
            break;
        return 1;
    default:
        break;
    }
    return ZpControlContent::OnEvent(event);
}

int32_t ZpCheckBox::GetCursor(int32_t, int32_t)
{
    return int32_t(ZpStdCursor::kLink);
}

bool ZpCheckBox::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControlContent::SaveState(item);
    item.SetAttribute(ZpString("check"), ZpString::FromInteger(ReadState(mState)));
    return true;
}

void ZpCheckBox::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControlContent::LoadState(item);
    const int32_t state = item.HasAttribute("check") ? ZpReadXmlInteger(item.GetFoundAttribute()) : mDefaultState;
    WriteState(mState, ClampState(state));
}

void ZpCheckBox::SetStateRef(const ZpStorageRef<char>& state)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!state.ApplyTo(mOwnState, mState))
        return;
    if (const char held = ReadState(mState); ClampState(held) != held)
        WriteState(mState, ClampState(held));
    Invalidate();
    // Select turns this box on whatever was just stored. Toggling the box that is already on
    // therefore writes 0 and gets 1 back, so a click cannot leave the group without a box that is
    // on.
    if (mGroup != nullptr)
        mGroup->Select(this);
}

int8_t ZpCheckBox::GetState()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return int8_t(ReadState(mState));
}

void ZpCheckBox::Toggle()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Three states run 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0. With two states anything but 0
    // goes to 0, including a 2 left from three-state use.
    const char next = mThreeState ? char((ReadState(mState) + 1) % 3) : char(ReadState(mState) == 0 ? 1 : 0);
    SetStateRef(ZpStorageRef<char>(next));
    // Posted after the group has settled the state. The write lock is still held here and
    // SetStateRef took it a second time, so the lock must let its own thread enter again.
    PostNotify();
}

void ZpCheckBox::SetThreeState(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mThreeState = on;
    Relayout();
}

ZpBitmap* ZpCheckBox::GetStateImage(int32_t state, uint8_t& opacity)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (state < 0 || state > 2)
        throw ZpException(ZpTranslate(ZpString("Invalid checkbox state to get image to.")));
    opacity = mOpacities[state];
    return mImages[state];
}

void ZpCheckBox::SetStateImage(int32_t state, ZpBitmap* image, uint8_t opacity)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (state < 0 || state > 2)
        throw ZpException(ZpTranslate(ZpString("Invalid checkbox state to get image to.")));
    // Only the pointer is kept and this class does not delete it, so the image must live as long
    // as the box uses it.
    mImages[state] = image;
    mOpacities[state] = opacity;
    Invalidate();
}

ZpCheckBoxWithInfo::ZpCheckBoxWithInfo(ZpControl* parent, const ZpString& name, const ZpString& title,
                                       const ZpString& info, const ZpStorageRef<char>& state)
    : ZpCheckBox(parent, name, ZpContent(), state)
{
    ZpContent content;
    ZpContentData& data = content.Edit();
    // Title and info become part of the markup, so tags inside them take effect too.
    data.SetSTML(ZpString("<b>") + title + ZpString("</b><p>") + info);
    data.mAlignment = 1;
    SetContent(content);
}

void ZpRegisterCheckBoxControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpCheckBox>(ZpString("checkbox")));
}
