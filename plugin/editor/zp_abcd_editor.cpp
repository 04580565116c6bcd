/*
 * Blends the settings of the plug-in's first four preset slots by the position of a handle in a
 * square, and applies the result to the running plug-in. Opening the window takes a snapshot of
 * the settings, then loads the four slots in turn to tabulate each parameter's corner values. Each
 * press or drag that places the handle computes the parameters from that table and sends the
 * changed ones to the host. The snapshot must exist before the table is filled, because it is
 * loaded back afterwards, and again unless the modal run ends with result 1.
 */
#include "plugin/editor/zp_abcd_editor.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_text_layout.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_parameter_adapters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Distance of the handle's path from the left and top edges. At position 0, 0 the centre lies at
// 8, 8, the middle of the 16 pixel square drawn for A.
constexpr int32_t kInset = 8;
constexpr int32_t kHandleRadius = 8;

// A NaN would pass through std::clamp unchanged, so any non-finite value becomes 0 first.
double Clamp01(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Loads the settings kept in item into the plug-in when it ends, unless dismissed.
class SnapshotRestore
{
public:
    // Keeps references only: the plug-in and the item must outlive this object.
    SnapshotRestore(ZpZephaneAudioEffectPlugin& plugin, ZpXmlItem& item)
        : mPlugin(plugin)
        , mItem(item)
    {
    }
    ~SnapshotRestore()
    {
        if (mArmed)
            mPlugin.StoreSettings(false, &mItem); // guarded inside: never throws
    }
    SnapshotRestore(const SnapshotRestore&) = delete;
    SnapshotRestore& operator=(const SnapshotRestore&) = delete;
    void Dismiss() { mArmed = false; }

private:
    ZpZephaneAudioEffectPlugin& mPlugin;
    ZpXmlItem& mItem;
    // Cleared by Dismiss when the settings now in the plug-in are to stay.
    bool mArmed = true;
};

} // namespace

// Bilinear blend: y mixes a with c on the left and b with d on the right, then x mixes the two
// sides. With a 0.2, b 0.6, c 0.4, d 0.8 at x 0.5, y 0.25 the sides are 0.25 and 0.65, the result
// 0.45. The weights sum to 1, so corners and coordinates within 0 to 1 keep the result there.
double ZpMorphBlend(const ZpMorphCorners& k, double x, double y)
{
    return (1.0 - x) * ((1.0 - y) * k.a + y * k.c) + x * ((1.0 - y) * k.b + y * k.d);
}

ZpString ZpMorphSelectEQuestion(int32_t slot)
{
    // Slot 0 gives "A" and slot 7 "H"; the clamp keeps any other number within these letters.
    const ZpString letter = ZpString::FromUTF8(std::string(1, static_cast<char>('A' + std::clamp(slot, 0, 7))));
    return ZpFormat(ZpTranslate(ZpString(
                        "Preset {0} is currently selected, which means that the changes you have made using ABCD "
                        "morphing will replace it. ABCD morphing uses presets A,B,C and D, so next time you use it "
                        "you would be morphing different presets, because you are going to change one of them."
                        "<p><p><b>Would you like to select preset E, so that the ABCD settings will be preseved?</b>"
                        "<p>The settings preset E holds now will be replaced by the morphed settings.")),
                    letter);
}

ZpABCDEditor::ZpABCDEditor(ZpControl* owner, ZpZephaneAudioEffectPlugin& plugin)
    : ZpControl(nullptr, ZpString("ABCDEditor"))
    , mPlugin(plugin)
{
    CreateWindow(owner, ZpTranslate(ZpString("ABCD morphing")), false, ZpPoint{0, 0}, ZpSize{300, 300});
    ZpOkCancelRow row;
    row.Create(this, true);
    // The handle starts on the corner of the current slot, using the same corner order as the
    // blend. Slots from 4 up have no corner and leave the initial position as it is.
    switch (plugin.GetCurrentSlot())
    {
    case 0: mX = 0.0, mY = 0.0; break;
    case 1: mX = 1.0, mY = 0.0; break;
    case 2: mX = 0.0, mY = 1.0; break;
    case 3: mX = 1.0, mY = 1.0; break;
    default: break;
    }
    // Must come before FillTable, which overwrites the live settings with each slot and then loads
    // this snapshot.
    plugin.StoreSettings(true, &mSnapshot);
    FillTable();
    SetMinimalClientSize(300, 300);
}

ZpABCDEditor::~ZpABCDEditor() = default;

void ZpABCDEditor::FillTable()
{
    // The product's parameters: not the multi-parameters' own, which drive the others.
    std::vector<ZpAudioPlugin::AutomationAdapter*> skip;
    for (int32_t m = 0; m < ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters; ++m)
        if (ZpCustomParameterAdapter* adapter = mPlugin.GetMultiParameter(m).mHostAdapter)
            skip.push_back(adapter);
    const int32_t count = mPlugin.GetParameterCount();
    for (int32_t p = 0; p < count; ++p)
    {
        int32_t local = 0;
        ZpAudioPlugin::AutomationAdapter* adapter = mPlugin.FindAdapter(p, &local);
        if (adapter == nullptr || std::find(skip.begin(), skip.end(), adapter) != skip.end())
            continue;
        // The row of a parameter in mTable is its index here, not its parameter number, as skipped
        // parameters leave gaps.
        mParameters.push_back(p);
    }
    mTable.assign(mParameters.size(), ZpMorphCorners{});
    // The slots are loaded one after the other to read their values; meanwhile the audio thread
    // waits or outputs silence, it never plays a slot. The snapshot comes back on every path.
    mPlugin.RaiseReinitialisation();
    ZpReinitialisationGuard lower(mPlugin);
    ZpLockGuard editor(mPlugin.GetEditorLock(), -1);
    ZpLockGuard processing(mPlugin.GetProcessingLock(), -1);
    // Declared after the locks, so it is destroyed first and the snapshot is loaded while both are
    // still held.
    SnapshotRestore restore(mPlugin, mSnapshot);
    for (int32_t k = 0; k < 4; ++k)
    {
        mPlugin.StoreSettings(false, &mPlugin.GetSlot(k));
        for (size_t row = 0; row < mParameters.size(); ++row)
        {
            const double v = Clamp01(mPlugin.GetParameter(mParameters[row]));
            // Slot k fills corner k; this order must match the blend, the starting corners and the
            // drawn letters.
            double* corners[4] = {&mTable[row].a, &mTable[row].b, &mTable[row].c, &mTable[row].d};
            *corners[k] = v;
        }
    }
}

void ZpABCDEditor::RestoreSnapshot()
{
    mPlugin.StoreSettings(false, &mSnapshot);
}

void ZpABCDEditor::ApplyMorph()
{
    // Collects the changes made under the lock, so that the host is told only after it is
    // released.
    std::vector<std::pair<int32_t, double>> sent;
    {
        ZpLockGuard processing(mPlugin.GetProcessingLock(), -1);
        for (size_t row = 0; row < mParameters.size(); ++row)
        {
            const int32_t p = mParameters[row];
            const double v = ZpMorphBlend(mTable[row], mX, mY);
            // Unchanged parameters are skipped, so a small move does not send automation for the
            // whole table.
            if (std::abs(v - mPlugin.GetParameter(p)) <= 0.00001)
                continue;
            mPlugin.SetParameter(p, v, true);
            // Reads the value back, so the host gets what the plug-in reports rather than the
            // blend that was requested.
            sent.emplace_back(p, mPlugin.GetParameter(p));
        }
    }
    // Outside the lock: the host may call back into the plug-in.
    for (const auto& [p, v] : sent)
        mPlugin.SendAutomation(p, v);
    mPlugin.Update();
    if (ZpControl* editor = mPlugin.GetEditorControl())
    {
        editor->Relayout();
        editor->Invalidate();
    }
}

void ZpABCDEditor::MoveTo(double x, double y)
{
    // Clamping lets a drag run past the edge: the handle stops there and the blend stays within
    // the corner values.
    mX = Clamp01(x);
    mY = Clamp01(y);
    Invalidate();
    ApplyMorph();
}

// In a client area 300 wide starting at 0 the travel is 285, so x 0, 0.5 and 1 give 8, 150 and
// 293. OnEvent inverts this mapping and must use the same inset and the same 15.
ZpPoint ZpABCDEditor::GetHandleCentre() const
{
    const ZpRect& r = GetClientRect();
    return ZpPoint{r.left + kInset + static_cast<int32_t>(std::trunc((r.right - r.left - 15) * mX)),
                   r.top + kInset + static_cast<int32_t>(std::trunc((r.bottom - r.top - 15) * mY))};
}

bool ZpABCDEditor::HitsHandle(int32_t px, int32_t py) const
{
    const ZpPoint c = GetHandleCentre();
    // Tests a square, not the drawn circle, with its edges included: a centre at 150 is hit from
    // 142 to 158.
    return px >= c.x - kHandleRadius && px <= c.x + kHandleRadius && py >= c.y - kHandleRadius &&
           py <= c.y + kHandleRadius;
}

int32_t ZpABCDEditor::OnEvent(const ZpSystemEvent& event)
{
    const ZpRect& r = GetClientRect();
    const int32_t px = event.x - GetOffsetX();
    const int32_t py = event.y - GetOffsetY();
    const int32_t width = r.right - r.left - 15;
    const int32_t height = r.bottom - r.top - 15;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        if (px < r.left || px > r.right || py < r.top || py > r.bottom)
            break;
        // A press beside the handle brings it to the pointer first. The travel is zero or less in
        // a very small window, and the coordinate is then 0 instead of a division by zero.
        if (!HitsHandle(px, py))
            MoveTo(width > 0 ? double(px - (r.left + kInset)) / width : 0.0,
                   height > 0 ? double(py - (r.top + kInset)) / height : 0.0);
        // Taken after the possible jump and from the unrounded position. With travel 285 and x 0.5
        // the handle is at 150.5, so a press at 153 stores 2.5; moving to 163 then gives 152.5 /
        // 285, about 0.535.
        mGrabX = px - (r.left + kInset + width * mX);
        mGrabY = py - (r.top + kInset + height * mY);
        mDragging = true;
        CaptureMouse();
        return 1;
    case ZpSystemEvent::kMouseMove:
        if (!mDragging)
            break;
        // The point under the pointer keeps its offset from the handle: no jump when the drag starts.
        MoveTo(width > 0 ? (px - mGrabX - (r.left + kInset)) / width : 0.0,
               height > 0 ? (py - mGrabY - (r.top + kInset)) / height : 0.0);
        return 1;
    case ZpSystemEvent::kLeftUp:
        // Releases the mouse only when a press here captured it.
        if (mDragging)
            ReleaseMouse();
        mDragging = false;
        return 1;
    default:
        break;
    }
    return ZpControl::OnEvent(event);
}

int32_t ZpABCDEditor::GetCursor(int32_t x, int32_t y)
{
    if (mDragging)
        return static_cast<int32_t>(ZpStdCursor::kHollow);
    if (HitsHandle(x, y))
        return static_cast<int32_t>(ZpStdCursor::kMove);
    return ZpControl::GetCursor(x, y);
}

void ZpABCDEditor::DrawContent(ZpDrawer& drawer)
{
    const ZpRect& r = GetClientRect();
    auto* style = dynamic_cast<ZpBaseStyle*>(&GetStyle());
    const ZpColor shape = style != nullptr ? style->GetStdColor(static_cast<int32_t>(ZpStdColor::kBlue)) : ZpColor{200, 120, 40, 255};
    const ZpColor handle = style != nullptr ? style->GetStdColor(static_cast<int32_t>(ZpStdColor::kShape)) : ZpColor{40, 40, 200, 255};
    const ZpColorOp op = ZpColorOp::Alphablend;
    ZpColor grid = shape;
    // Scales the alpha by 80/256: 255 becomes 80. The sum is done in int, so 255 + 1 does not
    // wrap.
    grid.a = static_cast<uint8_t>(((grid.a + 1) * 80) >> 8);
    drawer.MoveTo(ZpPoint{r.left, r.top});
    drawer.LineTo(ZpPoint{r.right, r.bottom}, grid, op);
    drawer.MoveTo(ZpPoint{r.left, r.bottom});
    drawer.LineTo(ZpPoint{r.right, r.top}, grid, op);
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.top + r.bottom) / 2;
    drawer.MoveTo(ZpPoint{cx, r.top});
    drawer.LineTo(ZpPoint{cx, r.bottom}, grid, op);
    drawer.MoveTo(ZpPoint{r.left, cy});
    drawer.LineTo(ZpPoint{r.right, cy}, grid, op);
    drawer.FillCircle(cx, cy, 3, shape, op);
    const ZpRect corners[4] = {ZpRect(r.left, r.top, r.left + 16, r.top + 16),
                               ZpRect(r.right - 16, r.top, r.right, r.top + 16),
                               ZpRect(r.left, r.bottom - 16, r.left + 16, r.bottom),
                               ZpRect(r.right - 16, r.bottom - 16, r.right, r.bottom)};
    const char* letters[4] = {"A", "B", "C", "D"};
    for (int32_t k = 0; k < 4; ++k)
    {
        drawer.FillRectangle(corners[k], shape, op);
        // Without a ZpBaseStyle there is no font to draw with, so the squares stay without
        // letters.
        if (style != nullptr)
            drawer.AlignedTextOut(&style->GetStdFont(GetFont() < 0 ? 0 : GetFont()), corners[k], ZpString(letters[k]),
                                  kZpTextCentre | kZpTextVCentre | kZpTextSingleLine, ZpColor{0, 0, 0, 255}, op);
    }
    // Drawn last, so that the handle stays visible over the corner squares.
    const ZpPoint c = GetHandleCentre();
    ZpColor halo = handle;
    halo.a = static_cast<uint8_t>(((halo.a + 1) * 60) >> 8);
    drawer.FillCircle(c.x, c.y, kHandleRadius, halo, op);
    drawer.Circle(c.x, c.y, kHandleRadius, handle, op);
    drawer.FillCircle(c.x, c.y, 2, handle, op);
}

bool ZpRunPresetMorph(ZpZephaneAudioEffectPlugin& plugin, ZpControl* owner)
{
    return ZpGuardEntry("OnPresetMorph", false, [&]() {
        const int32_t slot = plugin.GetCurrentSlot();
        ZpXmlItem& current = plugin.GetSlot(slot);
        current.ClearContent();
        current.SetName("settings");
        // The live settings go into the current slot before the editor reads the slots, so unsaved
        // edits take part in the morph when that slot is one of the four.
        plugin.StoreSettings(true, &current);
        ZpABCDEditor editor(owner, plugin);
        // Declared after the editor, which owns the snapshot, so it is destroyed while that item
        // still exists.
        SnapshotRestore restore(plugin, editor.GetSnapshotItem());
        const int32_t result = ZpGetEditorPrompts().RunModal(editor, owner);
        if (result != 1)
            return false; // the snapshot comes back
        restore.Dismiss();
        // Only slots 0 to 3 are morph sources, so only they raise the question; 4 is the index of
        // preset E.
        if (slot < 4 && ZpGetEditorPrompts().Ask(ZpMorphSelectEQuestion(slot), owner, true))
            plugin.SetSlotsAfterMorph(4);
        return true;
    });
}
