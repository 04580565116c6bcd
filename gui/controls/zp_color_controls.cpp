/*
 * Exchanges colours through the clipboard and provides a colour swatch, a hue, saturation and
 * value picker, and an editor for a 2D direction. The picker holds its colour as three bytes and
 * keeps two prepared bitmaps, a field for two components and a strip for the third. Setters and
 * mouse drags change the bytes, rebuild the bitmaps that depend on them and invalidate; drawing
 * only copies the bitmaps and adds the marks. Of the changes made here, only those by mouse post a
 * notification. State is guarded by the tree lock, which methods take again while a caller holds
 * it.
 */
#include "gui/controls/zp_color_controls.h"

#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "core/zp_shell.h"
#include "core/zp_text_utils.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

ZpColor HSV(int32_t h, int32_t s, int32_t v)
{
    ZpColor c(0, 0, 0, 255);
    c.SetHSV(h, s, v);
    // Set again after the conversion, so the result is opaque whatever SetHSV does to alpha.
    c.a = 255;
    return c;
}

bool IsBright(ZpColor c)
{
    // Luma in 16-bit fixed point: the weights are about 0.299, 0.587 and 0.114 and add up to
    // 65535, the limit is 128 * 65536. Gray 128 gives 8388480 and is still dark, gray 129 is
    // bright.
    return c.r * 19595 + c.g * 38469 + c.b * 7471 >= 8388608;
}

uint8_t Scale(int32_t a, int32_t alpha)
{
    // Adding 1 to alpha makes 255 neutral: 200 at alpha 255 stays 200, and at alpha 0 even 255
    // gives 255 / 256 = 0. Only the first argument is clamped, so alpha must already lie in 0 to
    // 255.
    return uint8_t(std::clamp(a, 0, 255) * (alpha + 1) / 256);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Colour clipboard

void ZpCopyColorToClipboard(ZpColor color)
{
    // A copy that fails with a ZpException is dropped silently; the caller gets no sign of it.
    try
    {
        ZpXmlItem item(ZpString("ZpColor"));
        item.SetValue(ZpColorToHexString(color.r, color.g, color.b, color.a));
        ZpSaveXmlToClipboard(ZpRegisterClipboardFormat(ZpString(kZpColorClipboardFormat)), item);
    }
    catch (const ZpException&)
    {
    }
}

// The caller's colour is written only after all eight digits have been checked, so it keeps its
// old value whenever false is returned.
bool ZpPasteColorFromClipboard(ZpColor& color)
{
    try
    {
        // Another program may have put anything under the format: a document far larger than a
        // colour is refused before it is parsed, and the parse itself is held to a few elements.
        ZpMemoryBlock block;
        ZpGetClipboardData(ZpRegisterClipboardFormat(ZpString(kZpColorClipboardFormat)), block);
        if (block.GetSize() > kMaxColorClipboardBytes)
            return false;
        ZpMemoryStream memory;
        memory.SetBlock(block);
        ZpXmlLoadLimits limits;
        limits.mMaxNodes = 16;
        limits.mMaxBytes = 4 * kMaxColorClipboardBytes;
        ZpXmlItem item;
        if (!item.LoadFromStream(memory, limits))
            return false;
        const ZpString text = item.GetValue();
        // Exactly eight hexadecimal digits, red first, alpha last.
        if (text.GetLength() != 8)
            return false;
        uint8_t bytes[4] = {};
        for (int32_t i = 0; i < 8; ++i)
        {
            const char16_t c = text[i];
            int32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            // Two digits make one byte, the high one first: "C0" gives 12, then 12 * 16 + 0 = 192.
            bytes[i / 2] = uint8_t(bytes[i / 2] * 16 + digit);
        }
        // The constructor takes blue first while the text has red first, hence the swapped
        // indices: "FF8000C0" becomes blue 0, green 128, red 255, alpha 192.
        color = ZpColor(bytes[2], bytes[1], bytes[0], bytes[3]);
        return true;
    }
    catch (const ZpException&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Colour box

ZpColorBox::ZpColorBox(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kNobackground));
    SetFlag(kTabStop, false);
    SetFlag(kPassive, true);
    ZpApplyTypeDefaultSize(*this);
}

void ZpColorBox::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = height = 1;
}

void ZpColorBox::SetStyleColor(int32_t index, uint8_t opacity)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mColorIndex = index;
    mOpacity = opacity;
    Invalidate();
}

void ZpColorBox::SetColor(ZpColor color)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mColor = color;
    // Opacity 0 also marks the fixed colour as the one in use. SetStyleColor with opacity 0
    // therefore shows the fixed colour and not an invisible style colour.
    mOpacity = 0;
    Invalidate();
}

void ZpColorBox::DrawContent(ZpDrawer& drawer)
{
    SetFlag(kContentInversion, false);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpColor color = mColor;
    if (mOpacity != 0)
    {
        drawer.GetStdColor(color, mColorIndex);
        color.a = Scale(mOpacity, color.a);
    }
    // Content alpha applies to both kinds of colour, after the style opacity: opacity 128 on an
    // opaque style colour gives 128, and content alpha 127 then gives 127 * 129 / 256 = 63.
    color.a = Scale(drawer.GetContentAlpha(), color.a);
    const ZpRect client = GetClientRect();
    const ZpRect r(client.left + mInset, client.top + mInset, client.right - mInset, client.bottom - mInset);
    // A large inset can use up the whole client area: columns 0 to 9 with inset 5 leave 5 to 4,
    // and nothing is drawn.
    if (r.IsEmpty())
        return;
    if (mCornerRadius > 0)
        drawer.FillRoundRectangle(r, mCornerRadius, color, ZpColorOp(1));
    else
        drawer.FillRectangle(r, color, ZpColorOp(1));
}

// ---------------------------------------------------------------------------------------------
// Colour field

ZpColorEditorField::ZpColorEditorField(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
    , mField(ZpSize{256, 256}, true)
    , mStrip(ZpSize{kStripWidth, 256}, true)
{
    SetControlType(int32_t(ZpControlType::kNobackground));
    SetFlag(kTabStop, false);
    // Fills both bitmaps from the initial components, so the first drawing has pixels to copy even
    // if no setter was called.
    UpdateStrip();
    UpdateField();
}

ZpColorEditorField::~ZpColorEditorField() = default;

void ZpColorEditorField::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = 312;
    height = 256;
}

ZpColor ZpColorEditorField::GetColor() const
{
    return HSV(mHue, mSaturation, mValue);
}

void ZpColorEditorField::SetHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mHue = hue;
    mSaturation = saturation;
    mValue = value;
    UpdateStrip();
    UpdateField();
    Invalidate();
}

void ZpColorEditorField::SetMode(int32_t mode)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The mode names the component on the strip: 0 hue, 1 saturation, 2 value. The other two span
    // the field, and the colour itself does not change.
    mMode = std::clamp(mode, 0, 2);
    UpdateStrip();
    UpdateField();
    Invalidate();
}

void ZpColorEditorField::UpdateStrip()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // The loop below writes 256 full rows straight into the pixel memory, so a bitmap of another
    // size must not get that far.
    if (mStrip.GetWidth() != kStripWidth || mStrip.GetHeight() != 256)
        return;
    ZpColor* pixels = mStrip.GetPixels();
    for (int32_t r = 0; r < 256; ++r)
    {
        const int32_t t = 255 - r;
        // Row 0 stands for 255 and row 255 for 0. The hue strip uses full saturation and value, so
        // its hues stay distinct even when the current colour is gray or black.
        const ZpColor c = mMode == 0 ? HSV(t, 255, 255) : mMode == 1 ? HSV(mHue, t, mValue) : HSV(mHue, mSaturation, t);
        std::fill(pixels + r * kStripWidth, pixels + (r + 1) * kStripWidth, c);
    }
    ZpDrawerToZpBitmap::UpdateBitmap(mStrip);
}

// Depends only on the component shown on the strip, yet converts 65536 colours per call. OnEvent
// relies on this and skips the call while the mouse moves inside the field.
void ZpColorEditorField::UpdateField()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mField.GetWidth() != 256 || mField.GetHeight() != 256)
        return;
    ZpColor* pixels = mField.GetPixels();
    for (int32_t r = 0; r < 256; ++r)
    {
        const int32_t t = 255 - r;
        for (int32_t x = 0; x < 256; ++x)
            pixels[r * 256 + x] = mMode == 0 ? HSV(mHue, x, t) : mMode == 1 ? HSV(x, mSaturation, t) : HSV(x, t, mValue);
    }
    ZpDrawerToZpBitmap::UpdateBitmap(mField);
}

void ZpColorEditorField::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const ZpRect client = GetClientRect();
    drawer.BitBlt(ZpRect(client.left, client.top, client.left + 255, client.top + 255), mField, 0, 0, 255,
                  ZpColorOp(3));
    // The inverse of the mapping in UpdateField, so the circle sits on the current colour: in mode
    // 0, saturation 200 and value 55 give column 200, row 200. The two must change together.
    int32_t px = mSaturation, py = 255 - mValue;
    if (mMode == 1)
        px = mHue, py = 255 - mValue;
    else if (mMode == 2)
        px = mHue, py = 255 - mSaturation;
    const ZpColor under = mField.GetPixel(px, py);
    const ZpColor mark = IsBright(under) ? ZpColor(0, 0, 0, 255) : ZpColor(255, 255, 255, 255);
    drawer.Circle(client.left + px, client.top + py, 4, mark, ZpColorOp(1));
    const int32_t x = client.left + kStripLeft;
    drawer.BitBlt(ZpRect(x, client.top, x + kStripWidth - 1, client.top + 255), mStrip, 0, 0, 255, ZpColorOp(3));
    const int32_t component = mMode == 0 ? mHue : mMode == 1 ? mSaturation : mValue;
    const int32_t y = client.top + 255 - component;
    ZpColor shape;
    drawer.GetStdColor(shape, int32_t(ZpStdColor::kShape));
    drawer.DrawHorizontalLine(x - 8, y, x - 1, shape, ZpColorOp(1));
    drawer.DrawHorizontalLine(x + kStripWidth, y, x + 32, shape, ZpColorOp(1));
}

int32_t ZpColorEditorField::OnEvent(const ZpSystemEvent& event)
{
    if (event.type != ZpSystemEvent::kLeftDown && event.type != ZpSystemEvent::kMouseMove)
        return ZpControl::OnEvent(event);
    // The pressed flag must already be set when the button event arrives, else the press has no
    // effect. Plain moves are consumed without a change.
    if (!HasFlag(kLeftPressed))
        return 1;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t dx = event.x - GetOriginX(), dy = event.y - GetOriginY();
    // Clamping lets a drag continue outside the control: above the top gives 255, below the bottom
    // 0, and row 55 gives 200.
    const uint8_t v = uint8_t(255 - std::clamp(dy, 0, 255));
    // Columns 256 to 263 still count as the field, clamped to its last column. The side is chosen
    // anew for each event, not once per drag.
    if (dx > 263)
    {
        (mMode == 0 ? mHue : mMode == 1 ? mSaturation : mValue) = v;
        UpdateField();
    }
    else
    {
        const uint8_t u = uint8_t(std::clamp(dx, 0, 255));
        if (mMode == 0)
            mSaturation = u, mValue = v;
        else if (mMode == 1)
            mHue = u, mValue = v;
        else
            mHue = u, mSaturation = v;
        // The field's own pixels do not depend on the two components it spans, so only the strip
        // is redone.
        UpdateStrip();
    }
    Invalidate();
    PostNotify();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Vector editor

ZpVector2DEditor::ZpVector2DEditor(ZpControl* parent, const ZpString& name, const ZpStorageRef<Vector>& value)
    : ZpControl(parent, name)
{
    // A binding goes before an assigned value. The editor then reads and writes the caller's
    // vector directly, so that vector must outlive it.
    if (value.IsBinding())
        mValue = value.target;
    else if (value.assign)
        mOwn = value.value;
    mValueSet = value.assign || value.IsBinding();
    SetFlag(kTabStop, true);
    SetControlType(int32_t(ZpControlType::kControl));
    SetLayoutRatio(0, 0);
    SetLayoutPlacement(0);
    SetYUp(false);
}

void ZpVector2DEditor::SetYUp(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (on == mYUp)
        return;
    mYUp = on;
    Invalidate();
}

void ZpVector2DEditor::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = GetStyle().ScaleX(64);
    height = GetStyle().ScaleY(64);
}

void ZpVector2DEditor::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpColor c;
    drawer.GetStdColor(c, int32_t(ZpStdColor::kShape));
    const ZpRect client = GetClientRect();
    const int32_t cx = (client.left + client.right) / 2, cy = (client.top + client.bottom) / 2;
    const int32_t R = std::min(client.right - client.left + 1, client.bottom - client.top + 1) / 2;
    ZpColor faint = c;
    // About 47 percent of the shape colour's alpha: 255 gives 30720 / 256 = 120, and 0 stays 0.
    faint.a = uint8_t((c.a * 120 + 120) / 256);
    drawer.FillCircle(cx, cy, 3, faint, ZpColorOp(1));
    drawer.Circle(cx, cy, R, faint, ZpColorOp(1));
    const Vector v = *mValue;
    // Screen rows grow downward, so a positive y points down unless mYUp is set. With centre 31
    // and R 32, the vector (0.6, 0.8) ends at (50, 56), or at (50, 5) with y up.
    const double ex = cx + R * v.x, ey = mYUp ? cy - R * v.y : cy + R * v.y;
    drawer.MoveTo(ZpPoint{cx, cy});
    drawer.LineTo(ZpPoint{ZpTruncToInt32(ex), ZpTruncToInt32(ey)}, c, ZpColorOp(1));
}

int32_t ZpVector2DEditor::OnEvent(const ZpSystemEvent& event)
{
    if (event.type != ZpSystemEvent::kLeftDown && event.type != ZpSystemEvent::kMouseMove)
        return ZpControl::OnEvent(event);
    Invalidate();
    if (HasFlag(kLeftPressed))
        SetFromPoint(event.x, event.y);
    return 1;
}

void ZpVector2DEditor::SetFromPoint(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpRect client = GetClientRect();
    const double dx = double(x - GetOriginX()) - (client.left + client.right) / 2;
    double dy = double(y - GetOriginY()) - (client.top + client.bottom) / 2;
    if (mYUp)
        dy = -dy;
    // Only the direction is kept: an offset of (30, 40) has length 50 and is stored as (0.6, 0.8).
    // A click exactly on the centre has no direction and stores the zero vector, which also avoids
    // a division by zero.
    const double length = std::sqrt(dx * dx + dy * dy);
    *mValue = length > 0.0 ? Vector{dx / length, dy / length} : Vector{0.0, 0.0};
    mValueSet = true;
    Invalidate();
    PostNotify();
}

bool ZpVector2DEditor::SaveState(ZpXmlItem& item)
{
    const bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // Read through mValue, so for a bound editor the caller's vector is what gets saved.
    item.SetAttributeDouble(ZpString("x"), mValue->x);
    item.SetAttributeDouble(ZpString("y"), mValue->y);
    return result;
}

void ZpVector2DEditor::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Vector editor", "Vector editor is a simple control used to specify a 2D vector.",
                  {"<control>Click/drag using left mouse button</control> to set the vector direction."});
}
