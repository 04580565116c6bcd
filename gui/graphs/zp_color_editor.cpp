/*
 * Edits one colour through sliders, a hex text, a colour field, swatches, the clipboard and
 * presets, and offers the same editor as a modal window. The seven entries of mNumbers are the
 * shared state: red, green, blue, alpha, then hue, saturation and value. User input ends in
 * SetColor, which brings the controls into line without notifying, followed by Changed, which
 * tells the listeners. Hue, saturation and value are stored beside the channels because RGB cannot
 * always give them back.
 */
#include "gui/graphs/zp_color_editor.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <mutex>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// Red, green, blue per swatch. The ZpColor constructor takes blue first, so the indices are
// reversed where the swatches are made: {255, 0, 0} becomes ZpColor(0, 0, 255, 255).
constexpr uint8_t kPalette[16][3] = {{128, 128, 128}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                     {0, 255, 255},   {0, 0, 255}, {255, 0, 255}, {255, 255, 255},
                                     {0, 0, 0},       {128, 0, 0}, {128, 128, 0}, {0, 128, 0},
                                     {0, 128, 128},   {0, 0, 128}, {128, 0, 128}, {64, 64, 64}};

// "RRGGBBAA".
ZpString HexText(ZpColor c)
{
    return ZpColorButton::FormatColor(c).ToUpper();
}

// The order is that of mNumbers, mValues and mTrackers, so it cannot change alone. The
// untranslated names also form the control names, which therefore do not depend on the language.
const char* const kChannelNames[7] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};

// The editor in a modal window; the button (when the owner is one) follows every edit.
class ColorSelectWindow : public ZpControl
{
public:
    // The window's name derives from its owner's. mButton is null when the owner is no colour
    // button, and edits are then read through GetColor at the end.
    ColorSelectWindow(ZpControl* owner, const ZpString& title, ZpColor color)
        : ZpControl(nullptr, (owner != nullptr ? owner->GetName() : ZpString()) + ZpString("Editor"))
        , mButton(dynamic_cast<ZpColorButton*>(owner))
    {
        CreateWindow(nullptr, title, true, ZpPoint{0, 0}, ZpSize{1, 1});
        SetFlag(kCloseOnEscape, true);
        // The colour comes from the caller, not from a remembered state.
        SetFlag(kAutoSaveState, false);
        mEditor = new ZpColorEditor(this, GetName());
        SetClientLayoutControl(mEditor);
        mEditor->SetColor(color, true);
        mEditor->GetNotifyEvent().Connect(this, &ColorSelectWindow::OnEdited);
        mRow.Create(this, true);
    }
    ZpColor GetColor() const { return mEditor->GetColor(); }

private:
    void OnEdited(const ZpOnNotifyParams&)
    {
        // The button's owner follows too, as with every other control of its window.
        if (mButton != nullptr)
        {
            mButton->SetColorRef(ZpStorageRef<ZpColor>(mEditor->GetColor()));
            mButton->PostNotify();
        }
    }

    ZpColorButton* mButton;
    ZpColorEditor* mEditor = nullptr;
    ZpOkCancelRow mRow;
};

bool RunColorSelect(ZpControl* owner, const ZpString& title, ZpColor& color)
{
    ColorSelectWindow window(owner, title, color);
    // Any result other than 1 leaves the caller's colour untouched.
    if (window.ShowModal(owner) != 1)
        return false;
    color = window.GetColor();
    return true;
}

} // namespace

// Builds the controls from top to bottom. The field must exist before the mode boxes, which ask it
// for its mode, and the sliders and hex edit before SetColor, which writes to all of them.
ZpColorEditor::ZpColorEditor(ZpControl* parent, const ZpString& name)
    : ZpPanel(parent, name, false)
{
    auto* top = new ZpLayoutTop(this);
    auto* clipboard = new ZpContainer(this, ZpString("clipboard"));
    top->AddControl(clipboard);
    auto* clipboardRow = new ZpLayoutLeft(clipboard);
    clipboardRow->AddControl(
        new ZpButton(clipboard, ZpString("copy"), ZpContent(Tr("Copy")), this, &ZpColorEditor::Copy));
    clipboardRow->AddControl(
        new ZpButton(clipboard, ZpString("paste"), ZpContent(Tr("Paste")), this, &ZpColorEditor::Paste));

    auto* palette = new ZpContainer(this, ZpString("palette"));
    top->AddControl(palette);
    auto* swatches = new ZpLayoutGrid(palette, 8, 0);
    for (int32_t i = 0; i < 16; ++i)
    {
        auto* swatch = new ZpColorButton(
            palette, ZpString(), ZpStorageRef<ZpColor>(ZpColor(kPalette[i][2], kPalette[i][1], kPalette[i][0], 255)));
        swatch->GetClickEvent().Connect(this, &ZpColorEditor::OnSwatchClick);
        swatches->AddControlDefault(swatch);
    }

    mField = new ZpColorEditorField(this, ZpString("field"));
    mField->GetNotifyEvent().Connect(this, &ZpColorEditor::OnFieldChange);
    (new ZpLayoutLeft(this))->AddControl(mField);

    auto* grid = new ZpLayoutGrid(this, 2, 0);
    for (int32_t i = 0; i < 7; ++i)
    {
        const ZpString component(kChannelNames[i]);
        if (i < 4)
        {
            grid->AddControlDefault(
                new ZpStatic(this, component + ZpString("label"), ZpContent(Tr(kChannelNames[i])), false));
        }
        else
        {
            mModes[i - 4] = new ZpCheckBox(this, component + ZpString("label"), ZpContent(Tr(kChannelNames[i])));
            // Boxes 4 to 6 stand for field modes 0 to 2; the one matching the field's current mode
            // starts ticked.
            if (i - 4 == mField->GetMode())
                mModes[i - 4]->Toggle();
            mModeGroup.Add(mModes[i - 4]);
            mModes[i - 4]->GetNotifyEvent().Connect(this, &ZpColorEditor::OnModeChange);
            grid->AddControlDefault(mModes[i - 4]);
        }
        // The slider works directly on mNumbers[i], so the handlers find the new number already
        // stored. Hue, too, runs from 0 to 255 rather than in degrees.
        mValues[i] = new ZpValueInt(ZpValueRef<int32_t>::Of(mNumbers[i]), 0, 255);
        mValues[i]->SetSteps(1, 16);
        mTrackers[i] = new ZpTracker(this, component, mValues[i], false);
        mTrackers[i]->GetNotifyEvent().Connect(this,
                                               i < 4 ? &ZpColorEditor::OnChannelChange : &ZpColorEditor::OnHSVChange);
        grid->AddControlDefault(mTrackers[i]);
    }
    grid->AddControlDefault(new ZpStatic(this, ZpString("Hexlabel"), ZpContent(Tr("Hex")), false));
    mHex = new ZpEdit(this, ZpString("hex"));
    mHex->GetNotifyEvent().Connect(this, &ZpColorEditor::OnHexChange);
    grid->AddControlDefault(mHex);
    SetColor(ZpColor(0, 0, 0, 255), true);
    mPresets = ZpAddGraphPresetControls(*this, *this);
}

ZpColorEditor::~ZpColorEditor()
{
    // The preset controls were built on this editor and go first, while the rest of it is still
    // whole.
    mPresets.reset();
    // The sliders refer to the values.
    for (ZpTracker* tracker : mTrackers)
        delete tracker;
    for (ZpValueInt* value : mValues)
        delete value;
}

// Leaves color alone when the text does not parse. Alpha is taken from the text only when it
// starts with exactly eight hex digits: "FF000080" gives alpha 128, "FF0000" gives 255.
bool ZpColorEditor::ParseHexColor(const ZpString& text, ZpColor& color)
{
    ZpColor parsed;
    if (!ZpColorButton::ParseColor(text, parsed))
        return false;
    int32_t digits = 0;
    // Counts up to nine, so that a longer run of digits is not mistaken for eight.
    while (digits < text.GetLength() && digits <= 8)
    {
        const char16_t c = text.GetChar(digits);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            break;
        ++digits;
    }
    if (digits != 8)
        parsed.a = 255;
    color = parsed;
    return true;
}

// Sets the channels and refreshes every control that shows them, but does not notify; callers add
// Changed when the user made the edit. updateField is false when the colour came from the field
// itself. LoadState calls this with the tree lock already held for writing, so it relies on the
// lock being re-entrant.
void ZpColorEditor::SetColor(ZpColor color, bool updateField)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Makes OnHexChange ignore a change that the SetText below may report.
    mSetting = true;
    mNumbers[0] = color.r;
    mNumbers[1] = color.g;
    mNumbers[2] = color.b;
    mNumbers[3] = color.a;
    int32_t h = 0, s = 0, v = 0;
    color.GetHSV(h, s, v);
    // Black keeps the last saturation and hue, greys the last hue.
    mNumbers[6] = v;
    // With hue 170 and saturation 200, going to black stores value 0 and keeps 170 and 200, so
    // raising the value slider again brings the old hue back.
    if (v != 0)
    {
        mNumbers[5] = s;
        if (s != 0)
            mNumbers[4] = h;
    }
    for (ZpTracker* tracker : mTrackers)
        tracker->Repaint();
    if (updateField)
        mField->SetHSV(uint8_t(mNumbers[4]), uint8_t(mNumbers[5]), uint8_t(mNumbers[6]));
    mHex->SetText(HexText(color));
    mSetting = false;
    Invalidate();
}

// Built from the channel numbers alone; the hue, saturation and value entries may hold more than
// the colour can express.
ZpColor ZpColorEditor::GetColor() const
{
    return ZpColor(uint8_t(mNumbers[2]), uint8_t(mNumbers[1]), uint8_t(mNumbers[0]), uint8_t(mNumbers[3]));
}

// A preset whose text does not parse counts as opaque black.
ZpColor ZpColorEditor::PresetColor(const ZpXmlItem& preset)
{
    ZpColor color(0, 0, 0, 255);
    if (!ParseHexColor(preset.GetAttribute(ZpString("value"), ZpString()), color))
        color = ZpColor(0, 0, 0, 255);
    return color;
}

void ZpColorEditor::StorePresetValues(ZpXmlItem& preset)
{
    preset.SetAttribute(ZpString("value"), HexText(GetColor()));
}

// Reports success even when the preset fell back to black.
bool ZpColorEditor::LoadPresetValues(ZpXmlItem& preset)
{
    SetColor(PresetColor(preset), true);
    Changed();
    return true;
}

// Shows the preset's own colour, not the one being edited, at 48 by 24 units scaled by the
// context's style.
ZpBitmap* ZpColorEditor::MakePresetPicture(const ZpXmlItem& preset, ZpControl& context)
{
    ZpStyle& style = context.GetStyle();
    return ZpMakeColorPresetPicture(PresetColor(preset), style.ScaleX(48), style.ScaleY(24));
}

void ZpColorEditor::Changed()
{
    PostNotify();
}

void ZpColorEditor::OnChannelChange(const ZpOnNotifyParams&)
{
    // The slider has already written its channel; this pass recomputes hue, saturation and value
    // and refreshes the field and hex text.
    SetColor(GetColor(), true);
    Changed();
}

void ZpColorEditor::OnHSVChange(const ZpOnNotifyParams&)
{
    ZpColor color = GetColor();
    // Copied because SetColor overwrites these entries with numbers recomputed from RGB. At value
    // 1 each channel can only be 0 or 1, so a saturation of 100 would come back as 0 or 255 and
    // the slider would jump. Starting from GetColor keeps the alpha.
    const int32_t h = mNumbers[4], s = mNumbers[5], v = mNumbers[6];
    color.SetHSV(h, s, v);
    SetColor(color, true);
    // The sliders keep what the user set, even where the colour cannot tell it.
    mNumbers[4] = h, mNumbers[5] = s, mNumbers[6] = v;
    for (int32_t i = 4; i < 7; ++i)
        mTrackers[i]->Repaint();
    mField->SetHSV(uint8_t(h), uint8_t(s), uint8_t(v));
    Changed();
}

void ZpColorEditor::OnFieldChange(const ZpOnNotifyParams&)
{
    ZpColor color = mField->GetColor();
    // The alpha comes from its slider, since the field covers hue, saturation and value.
    color.a = uint8_t(mNumbers[3]);
    // The field is left out so that a recomputed hue cannot move it while the user is working in
    // it; its exact numbers are then copied to the sliders.
    SetColor(color, false);
    mNumbers[4] = mField->GetHue(), mNumbers[5] = mField->GetSaturation(), mNumbers[6] = mField->GetValue();
    for (int32_t i = 4; i < 7; ++i)
        mTrackers[i]->Repaint();
    Changed();
}

void ZpColorEditor::OnHexChange(const ZpOnNotifyParams&)
{
    if (mSetting)
        return;
    ZpColor color;
    // Half-typed text that does not parse leaves the colour as it was.
    if (!ParseHexColor(mHex->GetText(), color))
        return;
    // The edit keeps what is being typed.
    const ZpString typed = mHex->GetText();
    // SetColor rewrites the edit in its full form, turning a typed "ff0000" into "FF0000FF", so
    // the typed text is put back afterwards.
    SetColor(color, true);
    mHex->SetText(typed);
    Changed();
}

void ZpColorEditor::OnModeChange(const ZpOnNotifyParams& params)
{
    for (int32_t i = 0; i < 3; ++i)
        if (params.sender == mModes[i] && mModes[i]->GetState() == 1)
        {
            mModeGroup.Select(mModes[i]);
            mField->SetMode(i);
        }
}

void ZpColorEditor::OnSwatchClick(const ZpOnClickParams& params)
{
    if (auto* swatch = dynamic_cast<ZpColorButton*>(params.sender))
    {
        // The swatches are created opaque, so picking one also sets alpha to 255.
        SetColor(swatch->GetColor(), true);
        Changed();
    }
}

void ZpColorEditor::Copy(const ZpOnClickParams&)
{
    ZpCopyColorToClipboard(GetColor());
}

void ZpColorEditor::Paste(const ZpOnClickParams&)
{
    ZpColor color;
    if (!ZpPasteColorFromClipboard(color))
        return;
    SetColor(color, true);
    Changed();
}

void ZpColorEditor::LoadFromXml(ZpXmlItem& item)
{
    ZpPanel::LoadFromXml(item);
    ZpColor color;
    // A missing or unreadable attribute keeps the current colour. Changed is not called, so
    // loading does not count as an edit.
    if (item.HasAttribute(ZpString("color")) && ParseHexColor(item.GetAttribute(ZpString("color"), ZpString()), color))
        SetColor(color, true);
}

bool ZpColorEditor::SaveState(ZpXmlItem& item)
{
    ZpPanel::SaveState(item);
    item.SetAttribute(ZpString("color"), HexText(GetColor()));
    return true;
}

void ZpColorEditor::LoadState(ZpXmlItem& item)
{
    // Held over the whole load, so that other users of the tree lock do not see the panel's state
    // and the colour out of step.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpPanel::LoadState(item);
    ZpColor color;
    if (ParseHexColor(item.GetAttribute(ZpString("color"), ZpString()), color))
        SetColor(color, true);
    // The field's mode is not saved under a key here; it is taken from whichever mode box is
    // ticked after the panel has loaded.
    for (int32_t i = 0; i < 3; ++i)
        if (mModes[i]->GetState() == 1)
            mField->SetMode(i);
}

void ZpRegisterColorEditor()
{
    static std::once_flag once;
    // Repeated calls are harmless: the creator and the dialog function are registered once per
    // process, after the graph controls. From then on the dialog hook leads to RunColorSelect.
    std::call_once(once, [] {
        ZpRegisterGraphControls();
        using Loader = ZpControl::ZpXmlLoader;
        Loader::AddCreator(new Loader::Control<ZpColorEditor>(ZpString("coloreditor")));
        ZpSetColorSelectDialog(&RunColorSelect);
    });
}
