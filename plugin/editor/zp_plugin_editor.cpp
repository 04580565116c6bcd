/*
 * Builds the plug-in's editor window as a tree of controls and keeps that tree and the plug-in's
 * state in step. Build registers the element names, then BuildTree creates the caption bar, the
 * optional active presets pages, the product's controls, the multi-parameter strip and the header.
 * User actions go through handlers into the plug-in, and changes that touch many values end in
 * RefreshValues. Changes from outside arrive through callbacks stored in the plug-in and through
 * OnTimer's polling of the slot. The callbacks capture the editor, so ReleaseViews has to clear
 * them before the tree goes.
 */
#include "plugin/editor/zp_plugin_editor.h"

#include "plugin/editor/presets/zp_graph_preset_controls.h"
#include "plugin/editor/zp_plugin_editor_builder.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_caption_panel.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_peak_meter.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/lists/dialogs/zp_string_list_window.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_units.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_abcd_editor.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_multi_parameter_editor.h"
#include "plugin/editor/zp_settings_window.h"
#include "plugin/editor/zp_smart_learn.h"
#include "plugin/framework/zp_plugin_configuration.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "plugin/framework/zp_settings_document.h"

#include <algorithm>
#include <cmath>

namespace {

// The English text is itself the key of the translation, so changing a literal passed here also
// changes what is looked up.
ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

ZpContent IconContent(ZpStdIcon icon)
{
    ZpContent content;
    content.Edit().SetStdIcon(static_cast<int32_t>(icon));
    return content;
}

ZpContent TextContent(const ZpString& text)
{
    ZpContent content(text);
    content.Edit().mTextFlags = 8;
    return content;
}

// The markup is only understood once the STML content type is registered, which Build does before
// it creates any control.
ZpContent STMLContent(const ZpString& markup)
{
    ZpContent content;
    content.Edit().SetSTML(markup);
    return content;
}

// An unframed container of the editor.
ZpContainer* NewContainer(ZpControl* parent, const char* name)
{
    // The new control belongs to its parent's tree, like the other controls made with new here, so
    // nothing in these functions deletes it.
    auto* container = new ZpContainer(parent, ZpString(name));
    container->SetHelpContainer(true);
    return container;
}

// A button of the header bar: no margin, its handler, its help text.
template <class T>
ZpButton* BarButton(ZpControl* bar, const char* name, const ZpContent& content, T* target,
                    void (T::*handler)(const ZpOnClickParams&), const char* help)
{
    // The help argument is the untranslated text, which is translated here, so callers must not
    // pass it through Tr themselves.
    auto* button = new ZpButton(bar, ZpString(name), content, target, handler);
    button->SetLayoutBorder(0, 0);
    button->SetHelpText(Tr(help));
    return button;
}

// The editor's minimal size as a whole (caption strip, panels, product controls, parameters and
// bars together), scaled by the style. Placed first among the window's layouts, it places nothing and
// asks for that much room, which every strip after it uses up before the client area needs more; a
// minimal client size would bound only what the strips leave below the product's own panel.
class ZpEditorMinimumLayout : public ZpLayout
{
public:
    ZpEditorMinimumLayout(ZpControl* owner, int32_t width, int32_t height)
        : ZpLayout(owner)
        , mWidth(width)
        , mHeight(height)
    {
    }
    // Only raises the measure: each dimension becomes the larger of what is already there and the
    // scaled size. With a style that scales 600 x 400 to 900 x 600, a measure of 1000 x 500
    // becomes 1000 x 600. Without an owner there is no style to scale by, so nothing is changed.
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer&) override
    {
        if (owner == nullptr)
            return;
        measure.width = std::max(measure.width, owner->ScaleWidth(mWidth));
        measure.height = std::max(measure.height, owner->ScaleHeight(mHeight));
    }

private:
    // Unscaled sizes. They are scaled at each measuring, so a change of the style's scale takes
    // effect without rebuilding the layout.
    int32_t mWidth;
    int32_t mHeight;
};

// The multi-parameter whose strip button the sender is or lies in; -1 for none.
int32_t MultiParameterIndexOf(ZpObject* sender, ZpButton* const* buttons, int32_t count)
{
    // Walks from the sender up through its parents, since the pencil button lies inside the strip
    // button: a click on the pencil matches at the second step. A sender that is not a control
    // gives a null cast, skips the loop and ends in -1.
    for (ZpControl* control = dynamic_cast<ZpControl*>(sender); control != nullptr; control = control->GetParent())
        for (int32_t i = 0; i < count; ++i)
            if (buttons[i] == control)
                return i;
    return -1;
}

} // namespace

// The parameters panel of the editor: an edit through the panel reaches the host as automation (and
// a recording multi-parameter), the edited parameter alone, so that smart learn sees only what moved.
class ZpPluginParametersExt : public ZpPluginParameters
{
public:
    ZpPluginParametersExt(ZpControl* parent, ZpAudioEffectPluginToAudioPluginAdapter& plugin)
        : ZpPluginParameters(parent, ZpString("MainPluginParameters"))
        , mPlugin(plugin)
    {
    }
    // A record and a host parameter are numbered separately, so the record is translated to the
    // parameter index first. The value sent is read back from the plug-in, not taken from the
    // control. A record that does not exist, or that has no host parameter (a negative index),
    // sends nothing.
    void ParameterEdited(int32_t record) override
    {
        ZpEffectDescription* description = GetPlugin() != nullptr ? GetPlugin()->mDescription : nullptr;
        ZpEffectParameter* r = description != nullptr ? description->GetRecord(record) : nullptr;
        if (r == nullptr)
            return;
        const int32_t index = mPlugin.ParameterIndexOfRecord(record);
        if (index >= 0)
            mPlugin.SendAutomation(index, mPlugin.GetParameter(index));
    }

private:
    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
};

namespace {

// The caption bar's place: over the caption band that the style keeps above its owner's client
// area (as an overlay, since laid-out children are clipped to the client area), left of the
// buttons of the owner's caption panel, or at the top of the client area when the owner has no
// band.
class CaptionBandLayout : public ZpLayoutTop
{
public:
    using ZpLayoutTop::ZpLayoutTop;
    // With a band, the bar is placed above the client area and rect is returned unchanged, so the
    // layouts after it still get the full client area. Without one, it behaves as an ordinary top
    // strip and uses up room.
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override
    {
        // The band lies above the client area, wherever this layout stands among the owner's:
        // a strip placed before it has moved rect's top down already.
        const int32_t clientTop = std::min(rect.top, owner->GetLayoutArea().top);
        // Limited to the space that exists above the client area, so that clientTop - band cannot
        // become negative.
        const int32_t band = std::min(Band(*owner), clientTop);
        // Set again at each arranging, in both directions, because the owner's style or caption
        // type can change and the same bar then moves between the band and the client area.
        for (ZpControl* control : mControls)
            control->SetFlag(ZpControl::kOverlay, band > 0);
        if (band <= 0)
            return ZpLayoutTop::Arrange(owner, rect);
        // Right edges are inclusive, hence the - 1 and the + 1 of the fallback: without caption
        // buttons the result is exactly rect.right. If the buttons begin left of rect, the edge
        // stops at rect.left - 1, which is an empty width and not a more negative one.
        const int32_t right = std::max(rect.left - 1, ButtonsLeft(*owner, rect.right + 1) - 1);
        for (ZpControl* control : mControls)
            if (control->IsVisible())
            {
                // The caption text centred in the band's height, as the buttons beside it are.
                int32_t w = 0, h = 0;
                control->GetMinimalSizeStored(w, h);
                // With clientTop 30, a band of 24 and a control 16 high, the top is 30 - 24 + 4 =
                // 10 and the bottom 25, leaving four pixels above and below. A control without a
                // known height, or at least as high as the band, gets the whole band, here 6 to
                // 29.
                const int32_t top = clientTop - band + (h > 0 && h < band ? (band - h) / 2 : 0);
                const int32_t bottom = h > 0 && h < band ? top + h - 1 : clientTop - 1;
                PlaceInLayoutRect(*control, ZpRect(rect.left, top, right, bottom));
            }
        return rect;
    }
    // A bar in the caption band takes nothing from the client area, so it must not add to the
    // owner's minimal size. This has to use the same test as Arrange, or the window would reserve
    // room for a strip that is drawn elsewhere.
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override
    {
        if (Band(*owner) <= 0)
            ZpLayoutTop::Measure(owner, measure, computer);
    }

private:
    // Zero stands for no band and selects the top strip in both Arrange and Measure. That is the
    // result for a style not derived from ZpBaseStyle and for an owner without a caption.
    static int32_t Band(ZpControl& owner)
    {
        auto* style = dynamic_cast<ZpBaseStyle*>(&owner.GetStyle());
        if (style == nullptr || owner.GetCaptionType() == 0)
            return 0;
        return style->GetCaptionHeight(owner.GetControlType(), owner.GetCaptionType(), false);
    }
    // Where the caption panel's buttons begin (owner coordinates): the style rebuilt the panel's
    // layouts when it prepared the owner, before the owner's layouts are arranged.
    static int32_t ButtonsLeft(ZpControl& owner, int32_t fallback)
    {
        ZpTexturedStyle::CaptionInstance* instance = ZpTexturedStyle::FindCaptionInstance(owner);
        ZpControl* panel = instance != nullptr ? instance->GetPanel() : nullptr;
        if (panel == nullptr || !panel->IsVisible())
            return fallback;
        // The panel's layouts are measured, not its buttons' positions read, so the result does
        // not depend on the panel having been arranged already.
        ZpLayoutMeasure measure;
        for (ZpLayout* layout : panel->GetLayouts())
            layout->MeasureCurrent(panel, measure);
        if (measure.sideWidth <= 0)
            return fallback;
        // The buttons stand at the panel's right end: a panel at x 0 that is 600 wide with a side
        // width of 90 has its buttons beginning at 510, and the caption bar then ends at 509.
        return panel->GetPosX() + panel->GetWidth() - measure.sideWidth;
    }
};

// The button the style made for a caption button's description.
ZpButton* MadeButton(ZpCaptionButton* description)
{
    // The static cast relies on kCaptionButtonTagKey holding nothing but a
    // SpecialCaptionButtonTag. Null is returned while no such tag is attached, so callers must
    // expect a description without a button.
    auto* tag = static_cast<ZpTexturedStyle::SpecialCaptionButtonTag*>(
        description->GetHeldObjects().FindObject(ZpTexturedStyle::kCaptionButtonTagKey));
    return tag != nullptr ? tag->mButton : nullptr;
}

} // namespace

// ---------------------------------------------------------------- caption bar

ZpEditorCaptionBar::ZpEditorCaptionBar(ZpControl* parent)
    : ZpContainer(parent, ZpString("caption"))
    , mStrip(parent == nullptr || (!parent->IsRoot() && parent->GetCaptionType() == 0))
{
    // The text is the bar's client control, so it gets the width that remains once the strip's
    // buttons have taken theirs.
    mCaption = new ZpStatic(this, ZpString("captiontext"), ZpContent(), false);
    mCaption->SetFont(static_cast<int32_t>(ZpStdFont::kBold));
    SetClientLayoutControl(mCaption);
    if (parent != nullptr)
    {
        // Moved to the front so that the bar is placed before the parent's other layouts when it
        // has to fall back to a strip at the top of the client area.
        auto* layout = new CaptionBandLayout(parent);
        parent->MoveLayoutToFront(layout);
        layout->AddControl(this);
    }
}

ZpEditorCaptionBar::~ZpEditorCaptionBar() = default;

void ZpEditorCaptionBar::SetCaptionMarkup(const ZpString& markup)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCaption->SetContent(STMLContent(markup));
    Relayout();
}

// Tells where the button descriptions live. In strip mode the bar holds them itself and draws its
// own buttons; otherwise they go to the parent, whose style makes the buttons in the window's
// caption. The constructor chooses strip mode for a null parent, so the other branch has a parent
// to return.
ZpControl* ZpEditorCaptionBar::Holder() const
{
    return mStrip ? const_cast<ZpEditorCaptionBar*>(this) : GetParent();
}

ZpCaptionButton* ZpEditorCaptionBar::AddCaptionButton(ZpCaptionButton* description, bool gap)
{
    return InsertCaptionButton(GetButtonCount(), description, gap);
}

// Adds a description at index and, in strip mode, a real button for it. An index outside the range
// is clamped, so 0 puts it first and too large a value appends it. The description is returned for
// further setup, but its name, content and help must be set before the call, as the strip button
// takes them here.
ZpCaptionButton* ZpEditorCaptionBar::InsertCaptionButton(int32_t index, ZpCaptionButton* description, bool gap)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    description->SetFlag(ZpCaptionButton::kGapBefore, gap);
    index = std::clamp(index, 0, GetButtonCount());
    Holder()->InsertCaptionButton(index, description);
    if (mStrip)
    {
        // The strip button reports to the bar, not to the description's own handlers; OnStripClick
        // finds the matching description and posts its click event.
        auto* button = new ZpButton(this, description->GetName(), description->GetContent(), this,
                                    &ZpEditorCaptionBar::OnStripClick);
        button->SetControlType(static_cast<int32_t>(ZpControlType::kCaptionbutton));
        button->SetLayoutBorder(0, 0);
        button->SetHelpText(description->GetHelpText());
        if (description->HasFlag(ZpCaptionButton::kSwitchable))
        {
            button->SetSwitchable(true);
            // Bound to the description's own storage, so a click on the strip button also changes
            // what IsSwitched of the description returns to the handlers.
            button->SetSwitchedRef(ZpStorageRef<bool>(description->GetSwitchedStorage()));
        }
        // mStripButtons must keep the order of the holder's descriptions, since GetButton,
        // ArrangeStrip and OnStripClick use one index for both.
        mStripButtons.insert(mStripButtons.begin() + index, button);
        ArrangeStrip();
    }
    return description;
}

int32_t ZpEditorCaptionBar::GetButtonCount() const
{
    return Holder() != nullptr ? Holder()->GetCaptionButtonCount() : 0;
}

ZpCaptionButton* ZpEditorCaptionBar::GetDescription(int32_t index) const
{
    return Holder()->GetCaptionButton(index);
}

// The index must be below GetButtonCount; it is not checked here. Outside strip mode the result is
// null as long as the style has not made the button.
ZpButton* ZpEditorCaptionBar::GetButton(int32_t index) const
{
    if (mStrip)
        return mStripButtons[static_cast<size_t>(index)];
    return MadeButton(GetDescription(index));
}

// Compares the descriptions' names, which exist in both modes. Null means either an unknown name
// or a known one whose button the style has not made yet. With equal names the lowest index wins.
ZpButton* ZpEditorCaptionBar::FindButton(const ZpString& name) const
{
    for (int32_t i = 0; i < GetButtonCount(); ++i)
        if (GetDescription(i)->GetName() == name)
            return GetButton(i);
    return nullptr;
}

// Rebuilds all layouts of the bar, because an insertion in the middle changes the order in which
// the buttons take their room and appending one more layout could not express that.
void ZpEditorCaptionBar::ArrangeStrip()
{
    // From the right edge: the last appended first, a gap where its description asks for one.
    ClearLayouts();
    for (int32_t i = GetButtonCount() - 1; i >= 0; --i)
    {
        // The gap's layout is created before the button's, so it takes its room first and
        // separates this button from the one placed just before it, index i + 1.
        if (GetDescription(i)->HasFlag(ZpCaptionButton::kGapBefore))
            new ZpLayoutOccupyBorder(this, 0, 0, ZpTexturedStyle::kCaptionGap, 0);
        (new ZpLayoutRight(this))->AddControl(GetButton(i));
    }
    Relayout();
}

void ZpEditorCaptionBar::OnStripClick(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < GetButtonCount(); ++i)
        if (GetButton(i) == params.sender)
        {
            // A switchable button flipped itself, and with it the bound state.
            ZpCaptionButton* description = GetDescription(i);
            description->SetLoaded(true);
            // The event carries the description as sender and as item, so a handler such as
            // OnCaptionBypass can read params.item->IsSwitched() without knowing which kind of
            // button was clicked.
            description->GetClickEvent().Post(params.processor, description, description);
            return;
        }
}

// ---------------------------------------------------------------- preset buttons

ZpPresetButtons::ZpPresetButtons(ZpPresetOwner* owner, const ZpString& storeName)
{
    // The manager works under this store name and asks its questions through the owner. The owner
    // may be null at first, as in BuildTree, which sets it with SetOwner once the owner object
    // exists.
    mManager.mStoreName = storeName;
    mManager.mOwner = owner;
}

// Remembers the bar and adds the three buttons in a fixed order. The name "presetbutton" is also
// the key with which OnPresets finds the control its window or menu belongs to, so both places
// have to change together.
void ZpPresetButtons::CreatePresetButtons(ZpEditorCaptionBar& bar, bool withCaption)
{
    mBar = &bar;
    ZpContent presets = IconContent(ZpStdIcon::kProcess);
    if (withCaption)
    {
        presets.Edit().SetText(Tr("Presets"));
        presets.Edit().mTextFlags = 8;
        presets.Edit().mImagePlacement = 1;
    }
    auto* button = new ZpCaptionButton(ZpString("presetbutton"), presets, false, ZpStorageRef<bool>());
    button->GetClickEvent().Connect(this, &ZpPresetButtons::OnPresets);
    button->SetHelpText(
        Tr("<name>Presets button</name> displays a window where you can load and manage available presets."));
    bar.AddCaptionButton(button, false);
    button = new ZpCaptionButton(ZpString("presetprevious"), IconContent(ZpStdIcon::kLeft), false, ZpStorageRef<bool>());
    button->GetClickEvent().Connect(this, &ZpPresetButtons::OnPrevious);
    button->SetHelpText(Tr("<name><img icon=left> button</name> loads previous preset."));
    bar.AddCaptionButton(button, false);
    button = new ZpCaptionButton(ZpString("presetnext"), IconContent(ZpStdIcon::kRight), false, ZpStorageRef<bool>());
    button->GetClickEvent().Connect(this, &ZpPresetButtons::OnNext);
    button->SetHelpText(Tr("<name><img icon=right> button</name> loads next preset."));
    bar.AddCaptionButton(button, true);
}

ZpControl* ZpPresetButtons::PromptOwner() const
{
    // The questions of a store go over the modal window that asked them (the preset window), so
    // that it is the active one again when they close.
    if (mBar != nullptr)
        if (ZpWindowSystem* ws = mBar->GetWindowSystem())
            if (ZpControl* foreground = ws->GetForegroundControl())
                if (ZpControl* window = foreground->GetRoot(); window->HasFlag(ZpControl::kModal))
                    return window;
    // Without a modal window in front, the bar itself is the owner. It is null until
    // CreatePresetButtons has run.
    return mBar;
}

bool ZpPresetButtons::Confirm(const ZpString& question)
{
    return ZpGetEditorPrompts().Ask(question, PromptOwner(), true);
}

bool ZpPresetButtons::AskText(const ZpString& prompt, ZpString& text)
{
    return ZpGetEditorPrompts().AskText(prompt, text, PromptOwner());
}

// A custom mShowPresetWindow replaces both the menu and the standard window. Otherwise menu mode
// shows the menu first, and the window follows only if that call returns true; without menu mode
// the window opens directly. mOnApplied runs only when the custom or the standard window reports
// that something was applied.
void ZpPresetButtons::OnPresets(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ZpGuardEntry("ZpPresetManagerT::ShowPresetWindow", [&]() {
        ZpControl* owner = mBar != nullptr ? mBar->FindButton(ZpString("presetbutton")) : nullptr;
        bool applied = false;
        if (mShowPresetWindow)
            applied = mShowPresetWindow(mManager, owner);
        else if (!mMenuMode ||
                 ZpShowPresetsMenu(mManager, owner, Tr("Shows a preset editor providing additional features.")))
            applied = ZpShowPresetWindow(mManager, owner);
        if (applied && mManager.mOnApplied)
            mManager.mOnApplied();
    });
}

// The editor is refreshed through mOnApplied only when StepPreset reports success, so a step that
// leads nowhere leaves the display alone.
void ZpPresetButtons::OnPrevious(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ZpGuardEntry("ZpPresetManagerT::StepPreset", [&]() {
        if (mManager.StepPreset(-1) && mManager.mOnApplied)
            mManager.mOnApplied();
    });
}

void ZpPresetButtons::OnNext(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ZpGuardEntry("ZpPresetManagerT::StepPreset", [&]() {
        if (mManager.StepPreset(+1) && mManager.mOnApplied)
            mManager.mOnApplied();
    });
}

// ---------------------------------------------------------------- the editor tree

ZpPluginEditor::ZpPluginEditor(ZpZephaneAudioEffectPlugin& plugin)
    : ZpAudioPlugin::ZpEditor(&plugin, ZpString("editor"))
    , mPlugin(plugin)
{
}

ZpPluginEditor::~ZpPluginEditor()
{
    ReleaseViews();
}

// Cuts each connection through which the plug-in could still reach this editor, then lets the base
// release its part. It can run more than once, from the destructor as well as earlier, so pointers
// are set to null after use.
void ZpPluginEditor::ReleaseViews()
{
    // The callback captures this; left in place, the next meter update would call into a destroyed
    // editor.
    mPlugin.mOnMeters = nullptr;
    for (ZpPeakMeterItem*& meter : mMeters)
    {
        // The group is a member of this class and is destroyed before the base class deletes the
        // child controls, so the meters must let go of it while both still exist.
        if (meter != nullptr)
            meter->SetGroup(nullptr);
        meter = nullptr;
    }
    // The host-change callbacks were only installed if the strip was built; a reduced shell has
    // none to remove.
    if (mMultiControlsBuilt)
        for (int32_t i = 0; i < ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters; ++i)
            mPlugin.GetMultiParameter(i).mOnHostChange = nullptr;
    // The product forgets its panel while the whole tree still stands.
    if (mParameters != nullptr)
    {
        mParameters->Detach();
        // Cleared only if it still points to this editor's panel, so that a panel registered by
        // another editor would stay.
        if (mPlugin.mParametersPanel == mParameters)
            mPlugin.mParametersPanel = nullptr;
        mParameters = nullptr;
    }
    ZpAudioPlugin::ZpEditor::ReleaseViews();
}

bool ZpPluginEditor::Build(ZpZephaneAudioEffectPlugin& plugin)
{
    // The caption and the help texts are styled text, also before any style was made.
    ZpRegisterSTMLContent();
    // The registrations come before BuildTree, because the product's controls are created by
    // element name while the tree is being built.
    ZpRegisterGraphPresetControls();
    // Every element name a product's XML may use: the controls, lists and graphs below them and the
    // signal-generator and colour editors (the analyzer graph registers with the analyzer's products).
    ZpRegisterSignalGeneratorEditor();
    ZpRegisterColorEditor();
    // The parameter chooser's window.
    ZpInstallStringListBoxWithTreeWindow();
    // The unique_ptr owns the editor until the tree is complete: if BuildTree throws, the
    // half-built editor is destroyed and the plug-in never gets it. Failure therefore shows as an
    // exception, and a return is a success.
    auto editor = std::make_unique<ZpPluginEditor>(plugin);
    editor->BuildTree();
    plugin.SetEditorControl(editor.release());
    return true;
}

bool ZpBuildPluginEditor(ZpZephaneAudioEffectPlugin& plugin)
{
    return ZpPluginEditor::Build(plugin);
}

// Null when the plug-in has no editor control or one of another type, so callers must test the
// result.
ZpPluginEditor* ZpPluginEditor::Of(ZpAudioPlugin& plugin)
{
    return dynamic_cast<ZpPluginEditor*>(plugin.GetEditorControl());
}

void ZpPluginEditor::BuildTree()
{
    // Builds the window from the outside in. The order matters: the caption bar comes before
    // whatever adds buttons to it, the preset buttons before their owner, and the parameters panel
    // before the plug-in is given to it.
    SetFlag(kAutoSaveState, false);
    // The caption text is the caption bar's: the host's window has its own title. The host owns
    // the window, so of the standard caption buttons only Help.
    SetCaptionButtons(kCaptionHelp);

    // The caption bar with the preset buttons.
    mCaptionBar = new ZpEditorCaptionBar(this);
    // The buttons and their owner need each other. The buttons are made with a null owner, the
    // owner is then made with a reference to the buttons, and SetOwner closes the circle.
    mPresetButtons = std::make_unique<ZpPresetButtons>(nullptr, mPlugin.mProductName);
    mPresetOwner = std::make_unique<ZpPluginPresetOwner>(mPlugin, *mPresetButtons);
    mPresetButtons->SetOwner(mPresetOwner.get());
    // Applying a preset changes values behind the controls' backs, so the manager's callback
    // rereads them all.
    mPresetButtons->GetManager().mOnApplied = [this]() { RefreshValues(); };
    // A configuration without preset slots has no preset controls.
    if (mPlugin.HasPresetSlots())
        mPresetButtons->CreatePresetButtons(*mCaptionBar, true);

    // With active presets, the returned edit page becomes the parent of the product's controls and
    // parameters; without them the result is null and they lie directly in the editor.
    ZpControl* parent = CreateActivePresetsPanels(this);
    if (parent == nullptr)
        parent = this;

    auto* bypass = new ZpCaptionButton(ZpString("Bypass"), TextContent(Tr("Bypass")), true, ZpStorageRef<bool>());
    bypass->SetFlag(ZpCaptionButton::kSwitchable, true);
    // load() gives a plain copy of the atomic, so the button is not tied to mBypass:
    // OnCaptionBypass has to store each click into the plug-in itself.
    bypass->SetSwitchedRef(ZpStorageRef<bool>(mPlugin.mBypass.load()));
    bypass->GetClickEvent().Connect(this, &ZpPluginEditor::OnCaptionBypass);
    mCaptionBar->AddCaptionButton(bypass, false);

    mUserControls = NewContainer(parent, "UserControls");
    (new ZpLayoutTop(parent))->AddControl(mUserControls);
    auto* parametersContainer = NewContainer(parent, "PluginParametersContainer");
    parent->SetClientLayoutControl(parametersContainer);
    auto* panel = new ZpPluginParametersExt(parametersContainer, mPlugin);
    parametersContainer->SetClientLayoutControl(panel);
    mParameters = panel;
    // The record adapters refresh its rows after a host change.
    mPlugin.mParametersPanel = panel;
    // The product builds its own controls into "UserControls".
    panel->SetProductPanel(mUserControls);
    // Comes after SetProductPanel, as the product's controls need "UserControls" as their place
    // when the panel receives the plug-in.
    panel->SetPlugin(mPlugin.GetProductHost());
    // A reduced shell gets no multi-parameter strip. mMultiControlsBuilt then stays unset, and the
    // caption update does nothing.
    if (!mPlugin.IsReducedShell())
    {
        mMultiParameters = NewContainer(parametersContainer, "MultiParameters");
        (new ZpLayoutBottom(parametersContainer))->AddControl(mMultiParameters);
        CreateMultiParameterButtons(mMultiParameters);
    }

    BuildHeader();
    // UpdateMeters skips meters that were not built, so the callback can be installed without
    // active presets too.
    mPlugin.mOnMeters = [this](const ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels& levels) {
        UpdateMeters(levels);
    };
    // Called only now because it looks up the caption's edit button, sets which of the two pages
    // is visible and may build the knobs.
    if (mActivePresets != nullptr)
        ShowActivePresetsPanel();
    // The product's default editor size is the editor's minimal size.
    MoveLayoutToFront(new ZpEditorMinimumLayout(this, mPlugin.mEditorWidth, mPlugin.mEditorHeight));

    int32_t width = 0;
    int32_t height = 0;
    GetMinimalSize(width, height);
    // Each dimension is chosen by itself: a measured minimum of 500 x 420 and a product size of
    // 640 x 400 open the editor at 640 x 420.
    SetSize(std::max(width, mPlugin.mEditorWidth), std::max(height, mPlugin.mEditorHeight));
}

ZpString ZpPluginEditor::ExchangeAddress()
{
    const ZpMakerSite& site = ZpGetMakerSite();
    ZpString host = site.mHost;
    // Port 80 is the default of http and is left out; any other port is added after a colon.
    if (site.mPort != 80)
        host = host + ZpString(":") + ZpString::FromInteger(site.mPort);
    return ZpString("http://") + host + ZpString("/zponlinepresetexchange.php");
}

void ZpPluginEditor::BuildHeader()
{
    // The exchange is opt-in: only a stored "OnlinePresetExchange" other than 0 gives the address.
    if (mPlugin.HasPresetSlots())
    {
        ZpXmlItem global;
        LoadGlobalConfiguration(global);
        // A configuration without the attribute reads as "0", which leaves the exchange address
        // unset.
        const ZpString value = global.GetAttribute("OnlinePresetExchange", ZpString("0"));
        if (value.ToInteger(10) != 0)
            mPresetButtons->GetManager().mExchangeAddress = ExchangeAddress();
    }
    mCaptionBar->SetCaptionMarkup(mPlugin.mProductName + ZpString(kVersionMarkup));
    auto* settings = new ZpCaptionButton(ZpString("settings"), TextContent(Tr("Settings")), false, ZpStorageRef<bool>());
    settings->GetClickEvent().Connect(this, &ZpPluginEditor::OnCaptionSettings);
    settings->SetHelpText(Tr("<name>Settings button</name> shows menu with additional settings and functions."));
    mCaptionBar->AddCaptionButton(settings, true);
    if (mPlugin.HasRandomButton())
    {
        auto* random = new ZpCaptionButton(ZpString("random"), TextContent(Tr("Random")), false, ZpStorageRef<bool>());
        random->GetClickEvent().Connect(this, &ZpPluginEditor::OnCaptionRandom);
        random->SetHelpText(
            Tr("<name>Random button</name> generates random settings. If you hold <control>Ctrl</control>, parameters "
               "will only be slightly modified rather than completely randomized. This is suitable to modify already "
               "interesting settings. If you hold <control>Shift</control>, the plugin will undo previous "
               "randomization. Note that some parameters cannot be randomized."));
        // Index 0 puts Random before the buttons added so far, including the preset buttons.
        mCaptionBar->InsertCaptionButton(0, random, false);
    }

    if (!mPlugin.HasPresetSlots())
        return;

    // The bar along the bottom edge, arranged before every other layout of the window.
    auto* bar = NewContainer(this, "container");
    auto* bottom = new ZpLayoutBottom(this);
    bottom->AddControl(bar);
    MoveLayoutToFront(bottom);
    auto* row = new ZpLayoutTop(bar);

    if (mPlugin.HasOversampling())
    {
        // The switcher edits mUpsamplingFactor directly, by reference, so this member has to live
        // as long as the switcher. The value is clamped to the same 1 to 16 that the switcher
        // offers; a factor of 4 is displayed as "4x".
        mUpsamplingFactor = std::clamp(mPlugin.GetUpsamplingFactor(), 1, 16);
        auto* factor = new ZpValueInt(ZpValueRef<int32_t>::Of(mUpsamplingFactor), 1, 16);
        factor->SetSteps(1, 1);
        factor->SetDisplayPattern(ZpString("{0}x"));
        auto* label = new ZpStatic(bar, ZpString("upsamplingLabel"), TextContent(Tr("Upsampling")), false);
        mUpsamplingSwitcher = new ZpSwitcher(bar, ZpString("upsampling"), factor, true);
        mUpsamplingSwitcher->SetLayoutBorder(0, 0);
        mUpsamplingSwitcher->SetMinimalClientSize(60, 0);
        mUpsamplingSwitcher->SetHelpText(
            Tr("<name>Upsampling</name> can potentially improve sound quality, especially of nonlinear processing, "
               "at the cost of higher CPU usage."));
        mUpsamplingSwitcher->GetNotifyEvent().Connect(this, &ZpPluginEditor::OnUpsamplingSwitcher);
        row->AddControl(label);
        row->AddControl(mUpsamplingSwitcher);
    }

    mPresetsSelector = new ZpSelector(bar, ZpString("presets"), nullptr, false);
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "H"})
        mPresetsSelector->AddItem(TextContent(ZpString(letter)));
    // The selector's index is bound to this member, not to the plug-in's slot. The actual change
    // of slot happens in SelectSlot, and OnTimer compares the member with the plug-in to notice
    // changes made elsewhere.
    mSelectedSlot = mPlugin.GetCurrentSlot();
    mPresetsSelector->SetSelection(ZpIndexBinding::To(mSelectedSlot), false);
    mPresetsSelector->SetFont(static_cast<int32_t>(ZpStdFont::kBold));
    mPresetsSelector->SetHelpText(Tr("<name>Presets selector</name> defines current preset."));
    mPresetsSelector->GetNotifyEvent().Connect(this, &ZpPluginEditor::OnPresetsSelector);
    row->AddControl(mPresetsSelector);

    row->AddControl(BarButton(bar, "AH", TextContent(ZpString("A/B")), this, &ZpPluginEditor::OnAB,
                              "<name>A/B button</name> switches between this and previous preset."));
    row->AddControl(BarButton(bar, "Morph", IconContent(ZpStdIcon::kArrow), this, &ZpPluginEditor::OnMorph,
                              "<name>Morph button</name> let's morph between ABCD settings."));
    row->AddControl(BarButton(bar, "copy", IconContent(ZpStdIcon::kClipboardcopy), this, &ZpPluginEditor::OnCopy,
                              "<name><img icon=clipboardcopy> button</name> copies current settings to clipboard. "
                              "Other presets and upsampling settings are not copied."));
    row->AddControl(BarButton(bar, "paste", IconContent(ZpStdIcon::kClipboardpaste), this, &ZpPluginEditor::OnPaste,
                              "<name><img icon=clipboardpaste> button</name> pastes settings from clipboard into "
                              "current preset."));
    // Each control of the bar takes its own width and a share of the rest in proportion to it, so
    // that the slot selector's width does not become every button's.
    for (ZpControl* control : row->GetControls())
        control->SetFlag(ZpControl::kRatioFromMinimal, true);
}

// ---------------------------------------------------------------- the header bar's actions

void ZpPluginEditor::SelectSlot(int32_t slot)
{
    // Does nothing for an index out of range or when the bar with the selector was not built, so
    // it is harmless in a configuration without preset slots.
    if (slot < 0 || slot >= ZpZephaneAudioEffectPlugin::kSlots || mPresetsSelector == nullptr)
        return;
    mPlugin.SelectSlot(slot);
    // Read back from the plug-in instead of taken from the argument, so the selector shows the
    // slot that is really active.
    mSelectedSlot = mPlugin.GetCurrentSlot();
    mPresetsSelector->SetSelection(ZpIndexBinding::To(mSelectedSlot), false);
    mPresetsSelector->Invalidate();
    RefreshValues();
}

// Each call goes to the slot that was active before, so two calls in a row return to the start.
// While there is no previous slot yet (a negative number), index 1, the slot labelled B, is taken.
void ZpPluginEditor::SelectPreviousPresetSlot()
{
    const int32_t previous = mPlugin.GetPreviousSlot();
    SelectSlot(previous < 0 ? 1 : previous);
}

// The switcher has already written the member, so only the plug-in has to be told. The factor is
// then read back and the switcher redrawn, as the plug-in may settle on another value than the one
// requested.
void ZpPluginEditor::OnUpsamplingChange()
{
    ZpGuardEntry("ZpSpecialEventTarget::OnUpsamplingChange", [&]() {
        mPlugin.UpdateUpsamplingFactor(mUpsamplingFactor);
        mUpsamplingFactor = mPlugin.GetUpsamplingFactor();
        mUpsamplingSwitcher->Invalidate();
        if (mPlugin.IsEditorOpen())
            Invalidate();
    });
}

// The format carries the product's name, so settings copied from one product are not offered to
// another. Copy and paste must both use this method.
uint32_t ZpPluginEditor::GetSettingsClipboardFormat() const
{
    return ZpRegisterClipboardFormat(mPlugin.mProductName);
}

// The first argument of StoreSettings gives the direction: true writes the settings into the
// element, false reads them from it. The root is named after the product because the paste
// requires that name.
void ZpPluginEditor::CopySettingsToClipboard()
{
    ZpXmlItem element(mPlugin.mProductName);
    mPlugin.StoreSettings(true, &element);
    ZpSaveXmlToClipboard(GetSettingsClipboardFormat(), element);
}

// Returns false and leaves the plug-in untouched when the clipboard has no data of this format,
// the block is empty or the document does not load. StoreSettings is reached only after all of
// these checks.
bool ZpPluginEditor::PasteSettingsFromClipboard()
{
    ZpMemoryBlock block;
    try
    {
        ZpGetClipboardData(GetSettingsClipboardFormat(), block);
    }
    catch (const ZpException&)
    {
        return false; // nothing of this product's format on the clipboard
    }
    // The checks of a state from the host: size caps, parse limits, the root named after the
    // product; values are then read as a state load reads them.
    ZpSettingsDocument document;
    // Kept in a named string because Load receives a plain pointer into it.
    const std::string root = mPlugin.mProductName.ToUTF8String();
    if (block.IsEmpty() || !document.Load(block.GetData(), static_cast<size_t>(block.GetSize()), root.c_str()))
        return false;
    mPlugin.StoreSettings(false, &document.GetRoot());
    RefreshValues();
    return true;
}

// The common end of actions that change many values at once: slot change, paste, preset,
// randomizing and morph. It rereads the upsampling factor, the parameter rows and the
// multi-parameter captions, then arranges and redraws the window, all under the tree's write lock.
void ZpPluginEditor::RefreshValues()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mUpsamplingFactor = std::clamp(mPlugin.GetUpsamplingFactor(), 1, 16);
    if (mParameters != nullptr)
        mParameters->RefreshAll();
    UpdateMultiParameterCaptions();
    Relayout();
    Invalidate();
}

// Polls the slot instead of being called on a change. SelectSlot updates mSelectedSlot itself, so
// a change made in the editor is not refreshed a second time here.
void ZpPluginEditor::OnTimer()
{
    ZpAudioPlugin::ZpEditor::OnTimer();
    // A program change may have switched the slot.
    if (mPresetsSelector != nullptr && mSelectedSlot != mPlugin.GetCurrentSlot())
    {
        mSelectedSlot = mPlugin.GetCurrentSlot();
        RefreshValues();
    }
}

// ---------------------------------------------------------------- handlers

void ZpPluginEditor::OnCaptionSettings(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ShowSettingsMenu();
}

void ZpPluginEditor::OnCaptionRandom(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ZpWindowSystem* ws = GetWindowSystem();
    // Without a window system no key counts as held, which gives a full randomization.
    const uint8_t keys = ws != nullptr ? ws->GetModifiers() : 0;
    Randomize((keys & kZpModifierShift) != 0, (keys & kZpModifierCtrl) != 0);
}

// Both flags go to the plug-in as they are, so it is OnRandom that decides what holding Shift and
// Ctrl together does. The refresh follows in each case.
void ZpPluginEditor::Randomize(bool undo, bool slightly)
{
    mPlugin.OnRandom(undo, slightly);
    RefreshValues();
}

// The switched state is already the new one when the event arrives. It is stored in the plug-in
// first, then sent to the host, so the host finds the new state if it asks during the call;
// without a host adapter only the store happens.
void ZpPluginEditor::OnCaptionBypass(const ZpOnItemParams<ZpCaptionButton*>& params)
{
    ZpGuardEntry("OnBypass", [&]() {
        const bool on = params.item->IsSwitched();
        mPlugin.mBypass.store(on);
        if (mPlugin.mHostAdapter != nullptr)
            mPlugin.mHostAdapter->SendBypassAutomation(on);
    });
}

void ZpPluginEditor::OnPresetsSelector(const ZpOnNotifyParams&)
{
    ZpGuardEntry("OnChangePreset", [&]() { SelectSlot(mPresetsSelector->GetSelection()); });
}

void ZpPluginEditor::OnUpsamplingSwitcher(const ZpOnNotifyParams&)
{
    OnUpsamplingChange();
}

void ZpPluginEditor::OnAB(const ZpOnClickParams&)
{
    ZpGuardEntry("SelectPreviousPresetSlot", [&]() { SelectPreviousPresetSlot(); });
}

// Refreshes after the morph dialog however it ended, since values may have moved while it was
// open.
void ZpPluginEditor::OnMorph(const ZpOnClickParams&)
{
    ZpRunPresetMorph(mPlugin, this);
    RefreshValues();
}

void ZpPluginEditor::OnCopy(const ZpOnClickParams&)
{
    ZpGuardEntry("CopySettingsToClipboard", [&]() { CopySettingsToClipboard(); });
}

void ZpPluginEditor::OnPaste(const ZpOnClickParams&)
{
    ZpGuardEntry("PasteSettingsFromClipboard", [&]() { PasteSettingsFromClipboard(); });
}

// ---------------------------------------------------------------- active presets

ZpControl* ZpPluginEditor::CreateActivePresetsPanels(ZpControl* top)
{
    // A product without active presets has only one page. Null tells BuildTree to use the editor
    // itself as the parent, and mActivePresets stays null, which ShowActivePresetsPanel tests.
    if (mPlugin.mActivePresets.empty())
        return nullptr;
    // Both pages share one place in this layout. ShowActivePresetsPanel makes exactly one of them
    // visible.
    auto* layout = new ZpLayoutSwitch(top);
    mActivePresets = NewContainer(top, "ActivePresets");
    mActivePresetsEditor = NewContainer(top, "ActivePresetsEditor");
    layout->AddControl(mActivePresets);
    layout->AddControl(mActivePresetsEditor);
    top->SetClientLayoutControl(nullptr);

    ZpContent editContent = IconContent(ZpStdIcon::kProcess);
    editContent.Edit().SetText(Tr("Edit"));
    editContent.Edit().mTextFlags = 8;
    // There are two buttons for one flag: this one in the caption and mEditButton on the presets
    // page. Either handler writes mEditFlag and calls ShowActivePresetsPanel, which sets both
    // buttons to it.
    auto* caption = new ZpCaptionButton(ZpString("EditButton"), editContent, true, ZpStorageRef<bool>());
    caption->SetFlag(ZpCaptionButton::kSwitchable, true);
    caption->SetSwitchedRef(ZpStorageRef<bool>(mPlugin.mEditFlag));
    caption->GetClickEvent().Connect(this, &ZpPluginEditor::OnCaptionEdit);
    mCaptionBar->AddCaptionButton(caption, false);

    auto* left = new ZpLayoutLeft(mActivePresets);
    mEditButton = new ZpButton(mActivePresets, ZpString("Edit"), editContent, this, &ZpPluginEditor::OnEditButton);
    mEditButton->SetSwitchable(true);
    mEditButton->SetSwitched(mPlugin.mEditFlag);
    mEditButton->SetLayoutRatio(mEditButton->GetLayoutRatioX(), 0);
    left->AddControl(mEditButton);
    mActivePresetSelector = new ZpSelector(mActivePresets, ZpString("Selector"), nullptr, false);
    mActivePresetSelector->SetVertical(true);
    mActivePresetSelector->SetBackground(true);
    mActivePresetSelector->SetGradientHighlight(true);
    mActivePresetSelector->SetFont(static_cast<int32_t>(ZpStdFont::kBold));
    mActivePresetSelector->SetLayoutRatio(0, mActivePresetSelector->GetLayoutRatioY());
    mActivePresetSelector->SetMinimalClientSize(100, 0);
    for (const auto& preset : mPlugin.mActivePresets)
        mActivePresetSelector->AddItem(STMLContent(ZpString("<center>") + preset.mName));
    mActivePresetSelector->SetSelection(ZpIndexBinding::To(mPlugin.mCurrentActivePreset), false);
    mActivePresetSelector->GetNotifyEvent().Connect(this, &ZpPluginEditor::OnActivePresetSelected);
    left->AddControl(mActivePresetSelector);
    new ZpLayoutOccupyBorder(mActivePresets, 10, 10, 10, 10);

    mMetersPanel = new ZpControl(mActivePresets, ZpString("Meters"));
    mMetersPanel->SetHelpText(
        Tr("<name>Meters panel</name> contains a powerful metering system for up to 8 surround channels. "
           "<name>In</name> shows the input levels, <name>Out</name> the output levels."));
    mMetersPanel->SetControlType(static_cast<int32_t>(ZpControlType::kNobackground));
    mMetersPanel->SetLayoutRatio(0, mMetersPanel->GetLayoutRatioY());
    (new ZpLayoutRight(mActivePresets))->AddControl(mMetersPanel);
    BuildMeters(mMetersPanel);

    mImageBg = new ZpColorBox(mActivePresets, ZpString("ImageBg"));
    (new ZpLayoutLeft(mActivePresets))->AddControl(mImageBg);
    mImage = new ZpStatic(mImageBg, ZpString("Image"), ZpContent(ZpString()), false);
    mImageBg->SetClientLayoutControl(mImage);
    mEditors = NewContainer(mActivePresets, "Editors");
    mActivePresets->SetClientLayoutControl(mEditors);
    // The product's controls go to the edit page; the presets page keeps the selector, the meters
    // and the knobs.
    return mActivePresetsEditor;
}

namespace {

// The channel menu of the editor's meters: the plug-in's window of at most 8 shown channels over
// the processed ones; a chosen entry moves the plug-in's first shown channel.
class PluginMeterGroup : public ZpPeakMeterGroupBase
{
public:
    explicit PluginMeterGroup(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
        : mPlugin(plugin)
    {
    }
    // The entries are computed anew at each call from the shown count, the available count and the
    // first shown channel, so the menu follows a change of the channel layout.
    std::vector<ZpPeakMeterChannelEntry> GetChannelEntries() const override
    {
        return ZpPeakMeterChannelEntries(mPlugin.GetMeterChannels(), mPlugin.GetMeterChannelCount(),
                                         mPlugin.GetMeterFirstChannel());
    }
    int32_t GetAvailableChannels() const override { return mPlugin.GetMeterChannelCount(); }
    void SetFirstShownChannel(int32_t first) override { mPlugin.SetMeterFirstChannel(first); }

private:
    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
};

} // namespace

// Lays out axes and meters from left to right. The positions in mMeters are fixed: 0 input, 1
// output, 2 gain reduction. UpdateMeters lists its sources in the same order. Without a reported
// gain reduction, entry 2 is left unset and a second volume axis closes the row.
void ZpPluginEditor::BuildMeters(ZpControl* meters)
{
    new ZpLayoutOccupyBorder(meters, 0, 0, 0, 4);
    auto* row = new ZpLayoutHorizontal(meters);
    if (mPlugin.ReportsGainReduction())
    {
        row->AddControl(ZpPeakMeterAxis::CreateLogarithmic(meters, -20.0, 0.0, 5.0, false));
        mMeters[2] = new ZpPeakMeterItem(meters, ZpString("R"), ZpPeakMeterItem::kGainReductionLogarithmic);
        row->AddControl(mMeters[2]);
        auto* gap = new ZpStatic(meters, ZpString("Spacer"), ZpContent(ZpString()), false);
        gap->SetMinimalClientSize(8, 8);
        row->AddControl(gap);
    }
    row->AddControl(ZpPeakMeterAxis::CreateVolume(meters));
    mMeters[0] = new ZpPeakMeterItem(meters, ZpString("In"), ZpPeakMeterItem::kLevel);
    row->AddControl(mMeters[0]);
    row->AddControl(new ZpStatic(meters, ZpString("spacer"), TextContent(ZpString()), false));
    mMeters[1] = new ZpPeakMeterItem(meters, ZpString("Out"), ZpPeakMeterItem::kLevel);
    row->AddControl(mMeters[1]);
    if (!mPlugin.ReportsGainReduction())
        row->AddControl(ZpPeakMeterAxis::CreateVolume(meters));
    const int32_t channels = std::clamp(mPlugin.GetMeterChannels(), 1, 8);
    // Created before the loop below, which hands its address to the meters. The editor owns it,
    // and ReleaseViews detaches the meters from it.
    mMeterGroup = std::make_unique<PluginMeterGroup>(mPlugin);
    for (ZpPeakMeterItem* meter : mMeters)
        if (meter != nullptr)
        {
            meter->SetChannelCount(channels);
            meter->SetGroup(mMeterGroup.get());
        }
}

// Feeds one value per shown channel to each meter and then redraws it.
void ZpPluginEditor::UpdateMeters(const ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels& levels)
{
    // Must stay in the order of mMeters: input, output, gain reduction.
    const float* sources[3] = {levels.mInputs, levels.mOutputs, levels.mGainReduction};
    for (int32_t m = 0; m < 3; ++m)
    {
        ZpPeakMeterItem* meter = mMeters[m];
        if (meter == nullptr)
            continue;
        // The number of shown channels can change while the editor is open, so the meter is
        // adapted before values go to channels it might not have. Comparing first avoids resetting
        // the count at each update.
        if (meter->GetChannelCount() != levels.mShown)
            meter->SetChannelCount(levels.mShown);
        for (int32_t c = 0; c < levels.mShown && c < 8; ++c)
            meter->ProcessValue(c, sources[m][c], 1);
        meter->UpdateDisplay();
    }
}

// Shows the page that mEditFlag asks for and brings both edit buttons, mShownEditState and
// mPanelFlag in line with it. It does nothing in an editor without active presets.
void ZpPluginEditor::ShowActivePresetsPanel()
{
    if (mActivePresets == nullptr)
        return;
    // Held until the end, and RebuildMultiParameterControls takes the same lock again, so this
    // relies on the tree lock being re-entrant for its writer.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const bool edit = mPlugin.mEditFlag;
    mActivePresetsEditor->SetVisible(edit);
    mActivePresets->SetVisible(!edit);
    mShownEditState = edit;
    mPlugin.mPanelFlag = edit;
    if (mEditButton != nullptr)
        mEditButton->SetSwitched(edit);
    if (ZpButton* caption = mCaptionBar->FindButton(ZpString("EditButton")))
        caption->SetSwitched(edit);
    Relayout();
    // Names, groups and modes of the multi-parameters may have changed on the edit page, so the
    // knobs are rebuilt on each return to the presets page.
    if (!edit)
        RebuildMultiParameterControls();
}

void ZpPluginEditor::OnCaptionEdit(const ZpOnItemParams<ZpCaptionButton*>& params)
{
    mPlugin.mEditFlag = params.item->IsSwitched();
    ShowActivePresetsPanel();
}

void ZpPluginEditor::OnEditButton(const ZpOnClickParams&)
{
    mPlugin.mEditFlag = mEditButton->IsSwitched();
    ShowActivePresetsPanel();
}

// The index is stored before LoadActivePreset, which takes no argument. The page is shown next, as
// mEditFlag may have changed with the preset, and the values are reread last.
void ZpPluginEditor::OnActivePresetSelected(const ZpOnNotifyParams&)
{
    ZpGuardEntry("OnActivePresetSelected", [&]() {
        mPlugin.mCurrentActivePreset = mActivePresetSelector->GetSelection();
        mPlugin.LoadActivePreset();
        ShowActivePresetsPanel();
        RefreshValues();
    });
}

// ---------------------------------------------------------------- multi-parameters

void ZpPluginEditor::CreateMultiParameterButtons(ZpControl* container)
{
    // Builds one strip button per multi-parameter, holding a pencil button, a tracker and a
    // switch. The arrays filled here use the multi-parameter's index, which is how the handlers
    // get from a sender back to its multi-parameter.
    const ZpString help =
        Tr("<name>Multiparameter button</name> displays settings of particular multiparameter, which can control "
           "multiple other parameters at once. ");
    const ZpString pencil = Tr("<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu.");
    ZpLayout* row = nullptr;
    for (int32_t i = 0; i < ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters; ++i)
    {
        // A new row begins at index 0, 8, 16 and so on; the first pass therefore always creates
        // the row that the buttons are added to.
        if (i % 8 == 0)
            row = new ZpLayoutTop(container);
        auto* button = new ZpButton(container, ZpString("multiparam") + ZpString::FromInteger(i), TextContent(ZpString()),
                                    this, &ZpPluginEditor::OnMultiButtonClick);
        button->GetRightClickEvent().Connect(this, &ZpPluginEditor::OnMultiButtonRightClick);
        button->SetHelpText(help + pencil);
        // The help texts of the buttons are the same, so only the first one is marked as a help
        // item.
        button->SetHelpItem(i == 0);
        row->AddControl(button);
        mMultiButtons[i] = button;
        // Both clicks on the pencil open the learn menu, whereas the left click on the surrounding
        // button opens the editor.
        auto* menu = new ZpButton(button, ZpString("Menu"), IconContent(ZpStdIcon::kPencil), this,
                                  &ZpPluginEditor::OnMultiButtonRightClick);
        menu->GetRightClickEvent().Connect(this, &ZpPluginEditor::OnMultiButtonRightClick);
        menu->SetHelpText(pencil);
        (new ZpLayoutRight(button))->AddControl(menu);
        auto* editors = NewContainer(button, "Editors");
        (new ZpLayoutBottom(button))->AddControl(editors);
        ZpMultiParameter& mp = mPlugin.GetMultiParameter(i);
        // The tracker edits the multi-parameter's value directly by reference. When its notify
        // event arrives the value is already stored, and the handler only has to pass it on with
        // Apply.
        auto* value = new ZpValuePercents(ZpValueRef<double>::Of(mp.mValue.mReal.mValue), 0.0, 1.0);
        auto* tracker = new ZpTracker(editors, ZpString("value"), value, true);
        tracker->SetLayoutRatio(tracker->GetLayoutRatioX(), 100);
        tracker->GetNotifyEvent().Connect(this, &ZpPluginEditor::OnMultiValueChanged);
        mMultiTrackers[i] = tracker;
        ZpContent off = IconContent(ZpStdIcon::kEnable);
        // The icon is drawn at about half opacity while off; the switched content below is the
        // same icon at its normal opacity.
        off.Edit().mImageOpacity = 127;
        auto* toggle = new ZpButton(editors, ZpString("switch"), off, this, &ZpPluginEditor::OnMultiSwitchClick);
        toggle->SetSwitchable(true);
        toggle->SetSwitchedContent(IconContent(ZpStdIcon::kEnable));
        mMultiSwitches[i] = toggle;
        // Tracker and switch occupy the same place; UpdateMultiParameterCaptions shows the one
        // that fits the mode.
        auto* layout = new ZpLayoutSwitch(editors);
        layout->AddControl(tracker);
        layout->AddControl(toggle);
        // The index is captured by value, as the loop variable is gone when the host calls.
        // ReleaseViews removes the callback again.
        mp.mOnHostChange = [this, i]() { OnMultiParameterHostChange(i); };
    }
    // Set only when all the arrays are filled, because the caption update below uses their entries
    // without testing them.
    mMultiControlsBuilt = true;
    UpdateMultiParameterCaptions();
}

// Brings the strip in line with the multi-parameters: caption, tracker or switch by mode, and the
// switch's state. An unnamed one is numbered from 1, so index 0 reads "Multiparameter 1". While
// recording, "REC" replaces any name.
void ZpPluginEditor::UpdateMultiParameterCaptions()
{
    if (!mMultiControlsBuilt)
        return;
    for (int32_t i = 0; i < ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters; ++i)
    {
        ZpMultiParameter& mp = mPlugin.GetMultiParameter(i);
        ZpString caption = mp.mName.IsEmpty() ? Tr("Multiparameter ") + ZpString::FromInteger(i + 1) : mp.mName;
        if (mp.IsRecording())
            caption = ZpString("REC");
        mMultiButtons[i]->SetContent(TextContent(caption));
        const bool switching = mp.mMode == ZpMultiParameter::kSwitch;
        mMultiTrackers[i]->SetVisible(!switching);
        mMultiSwitches[i]->SetVisible(switching);
        mMultiSwitches[i]->SetSwitched(mp.GetSwitchTarget());
        mMultiTrackers[i]->Invalidate();
    }
    Relayout();
}

void ZpPluginEditor::OnMultiButtonClick(const ZpOnClickParams& params)
{
    // The sender may be a control inside the button, so the index is searched through its parents.
    // A negative result means it belongs to none of the buttons, and the click is ignored.
    const int32_t index = MultiParameterIndexOf(params.sender, mMultiButtons, 4);
    if (index >= 0)
        OnMultiParameterButton(index);
}

void ZpPluginEditor::OnMultiButtonRightClick(const ZpOnClickParams& params)
{
    const int32_t index = MultiParameterIndexOf(params.sender, mMultiButtons, 4);
    if (index >= 0)
        OnMultiParameterLearnMenu(index);
}

void ZpPluginEditor::OnMultiParameterButton(int32_t index)
{
    ZpGuardEntry("OnMultiParameterButton", [&]() {
        ZpMultiParameter& mp = mPlugin.GetMultiParameter(index);
        // While it records, the button serves as the stop button: the click ends the learning and
        // does not open the editor.
        if (mp.IsRecording())
        {
            ZpStopLearning(mp);
            UpdateMultiParameterCaptions();
            return;
        }
        // Lives on the stack for the modal run. It edits the multi-parameter directly, so OK has
        // nothing left to apply and every other ending has to undo.
        ZpMultiParameterEditor editor(index, mp, mPlugin);
        {
            // Known to the host's refreshes while it runs, also when the run ends by an exception.
            struct Open
            {
                ZpControl*& editor;
                int32_t& index;
                ~Open() { editor = nullptr, index = -1; }
            } open{mOpenMultiEditor, mOpenMultiIndex};
            mOpenMultiEditor = &editor;
            mOpenMultiIndex = index;
            // Ended otherwise than by OK (the caption's close, a key): back as Cancel puts it.
            if (ZpGetEditorPrompts().RunModal(editor, this) != 1)
                editor.Cancel();
        }
        UpdateMultiParameterCaptions();
    });
}

// A host change alters the value without touching the controls, so the tracker is redrawn, and the
// modal editor too if it is open for this very multi-parameter. An index out of range is ignored.
void ZpPluginEditor::OnMultiParameterHostChange(int32_t index)
{
    if (index < 0 || index >= ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters)
        return;
    if (mMultiTrackers[index] != nullptr)
        mMultiTrackers[index]->Invalidate();
    if (mOpenMultiEditor != nullptr && mOpenMultiIndex == index)
        mOpenMultiEditor->Repaint();
}

// The captions are updated after the menu, as a command in it can start a recording, which the
// button shows as "REC".
void ZpPluginEditor::OnMultiParameterLearnMenu(int32_t index)
{
    ZpGuardEntry("OnMultiParameterLearnMenu", [&]() {
        ZpShowLearnMenu(mPlugin.GetMultiParameter(index), mMultiButtons[index]);
        UpdateMultiParameterCaptions();
    });
}

void ZpPluginEditor::OnMultiValueChanged(const ZpOnNotifyParams& params)
{
    // The sender is compared with the trackers themselves, because the event comes from the
    // tracker and not from a control within it.
    for (int32_t i = 0; i < 4; ++i)
        if (mMultiTrackers[i] == params.sender)
            mPlugin.GetMultiParameter(i).Apply(true);
}

void ZpPluginEditor::OnMultiSwitchClick(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < 4; ++i)
        if (mMultiSwitches[i] == params.sender)
        {
            // Toggle changes the multi-parameter; the caption update at the end then sets the
            // button from GetSwitchTarget, so what is shown follows the multi-parameter and not
            // the button's own flip.
            mPlugin.GetMultiParameter(i).Toggle();
            mMultiTrackers[i]->Invalidate();
        }
    UpdateMultiParameterCaptions();
}

// Throws away the knobs and buttons of the presets page and builds them again from the present
// names, groups and modes. Nothing is done without that page.
void ZpPluginEditor::RebuildMultiParameterControls()
{
    if (mEditors == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The controls these entries point to are deleted further down. Clearing them first also
    // leaves null for multi-parameters that get no control this time.
    std::fill(std::begin(mKnobs), std::end(mKnobs), nullptr);
    mImageBg->SetVisible(false);

    std::vector<int32_t> visible;
    for (int32_t i = 0; i < ZpAudioEffectPluginToAudioPluginAdapter::kMultiParameters; ++i)
    {
        // A multi-parameter without a name, or with one beginning with an asterisk, is left out:
        // "Drive", "", "*Mix" and "Tone" leave the indices 0 and 3.
        const ZpString& name = mPlugin.GetMultiParameter(i).mName;
        if (!name.IsEmpty() && name[0] != u'*')
            visible.push_back(i);
    }
    // Bidirectional bubble sort by group: records of equal groups keep their order.
    auto group = [this](int32_t i) -> const ZpString& { return mPlugin.GetMultiParameter(i).mGroup; };
    // Equal groups have to end up side by side, since the loop below opens a panel at each change
    // of group. Groups "B", "A", "B", "a" at indices 0 to 3 give the order 1, 3, 0, 2: case is
    // ignored, and only a strictly greater neighbour is swapped.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (size_t k = 1; k < visible.size(); ++k)
            if (group(visible[k - 1]).CompareNoCase(group(visible[k])) > 0)
                std::swap(visible[k - 1], visible[k]), swapped = true;
        // Runs k from size - 1 down to 1, so k - 1 stays valid. With no or one entry the condition
        // fails at once and nothing is read.
        for (size_t k = visible.size(); k-- > 1;)
            if (group(visible[k - 1]).CompareNoCase(group(visible[k])) > 0)
                std::swap(visible[k - 1], visible[k]), swapped = true;
    }

    // Children and layouts are both removed, as the new ones would otherwise be added to what
    // remains of the last build.
    mEditors->DeleteChildren(0);
    mEditors->ClearLayouts();
    auto* vertical = new ZpLayoutVertical(mEditors);
    // A nearly square grid, counted over all visible items and not per group: 3 or 4 items give 2
    // columns, 5 to 9 give 3. Without items the result is 0, but then the loop does not run.
    const int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(visible.size()))));
    ZpControl* groupHost = mEditors; // the group's panel, or the host for items without a group
    ZpLayout* column = vertical;
    ZpControl* line = nullptr;
    ZpLayout* row = nullptr;
    int32_t inRow = 0;
    // Starts empty, so items without a group match it and go straight into the host without a
    // panel.
    ZpString current;
    bool first = true;
    for (int32_t index : visible)
    {
        ZpMultiParameter& mp = mPlugin.GetMultiParameter(index);
        if (mp.mGroup.CompareNoCase(current) != 0)
        {
            if (!first)
            {
                auto* spacer = new ZpStatic(mEditors, ZpString("spacer"), ZpContent(ZpString()), false);
                spacer->SetMinimalClientSize(8, 8);
                vertical->AddControl(spacer);
            }
            auto* panel = new ZpPanel(mEditors, mp.mGroup, true);
            panel->SetCaption(mp.mGroup, 1);
            vertical->AddControl(panel);
            groupHost = panel;
            column = new ZpLayoutVertical(panel);
            current = mp.mGroup;
            // Forces a new line inside the new panel; otherwise the group's first items would
            // still fill up the previous group's row.
            row = nullptr;
        }
        first = false;
        // With five ungrouped items and three columns, the lines hold three and two items.
        if (row == nullptr || inRow >= columns)
        {
            line = new ZpContainer(groupHost, ZpString());
            column->AddControl(line);
            row = new ZpLayoutHorizontal(line);
            inRow = 0;
        }
        auto* item = new ZpContainer(line, mp.mName);
        row->AddControl(item);
        ++inRow;
        // Modes other than the normal one get a button instead of a knob. Only the switch mode
        // makes it switchable; in the remaining modes it is a plain push button, and both kinds
        // end in Toggle.
        if (mp.mMode != ZpMultiParameter::kNormal)
        {
            auto* button = new ZpButton(item, mp.mName, TextContent(mp.mName), this, &ZpPluginEditor::OnKnobButtonClick);
            ZpContent switched = TextContent(mp.mName);
            switched.Edit().mImageOpacity = 127;
            button->SetSwitchedContent(switched);
            button->SetLayoutBorder(0, 0);
            button->SetMinimalClientSize(120, 80);
            if (mp.mMode == ZpMultiParameter::kSwitch)
            {
                button->SetSwitchable(true);
                button->SetSwitched(mp.GetSwitchTarget());
            }
            button->SetHelpText(mp.mInfo);
            item->SetClientLayoutControl(button);
            // Stored under the multi-parameter's index, not the item's place in the sorted order,
            // so the handlers can use the array position directly.
            mKnobs[index] = button;
        }
        else
        {
            auto* inner = new ZpContainer(item, ZpString());
            inner->SetLayoutBorder(0, 0);
            item->SetClientLayoutControl(inner);
            auto* stack = new ZpLayoutVertical(inner);
            auto* label = new ZpStatic(inner, ZpString("Label"), TextContent(mp.mName), false);
            label->SetLayoutBorder(0, 0);
            label->SetLayoutRatio(label->GetLayoutRatioX(), 0);
            stack->AddControl(label);
            // The knob edits the same number as the tracker of the strip, so both show one value
            // and neither has to be copied to the other.
            auto* value = new ZpValuePercents(ZpValueRef<double>::Of(mp.mValue.mReal.mValue), 0.0, 1.0);
            value->SetDefaultNumber(mp.mValue.mReal.mDefault);
            auto* knob = new ZpRotator(inner, mp.mName, value, true);
            knob->SetLayoutBorder(4, 4);
            knob->SetHelpText(mp.mInfo);
            knob->GetNotifyEvent().Connect(this, &ZpPluginEditor::OnKnobChanged);
            stack->AddControl(knob);
            mKnobs[index] = knob;
        }
    }
    if (mActivePresets != nullptr)
        mActivePresets->Relayout();
    Relayout();
}

// The knob has already written the value by reference; Apply passes it on to the linked
// parameters. Entries without a control are null and match no sender.
void ZpPluginEditor::OnKnobChanged(const ZpOnNotifyParams& params)
{
    for (int32_t i = 0; i < 4; ++i)
        if (mKnobs[i] == params.sender)
            mPlugin.GetMultiParameter(i).Apply(true);
}

// The counterpart of OnKnobChanged for the items built as buttons: these hold no value of their
// own, so the multi-parameter is toggled instead of applied.
void ZpPluginEditor::OnKnobButtonClick(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < 4; ++i)
        if (mKnobs[i] == params.sender)
        {
            ZpMultiParameter& mp = mPlugin.GetMultiParameter(i);
            mp.Toggle();
        }
}
