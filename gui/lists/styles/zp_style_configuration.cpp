/*
 * Lets a style be edited live: the controls write into plain members, and each change event merges
 * those members into the style's configuration, applies it and lays out the windows drawn with
 * that style again. The constructor records the configuration and the window rectangles before it
 * builds any control, and Restore returns to that record. ApplyControls serves the pack list and
 * the resize trackers, ApplyMainColors the colours; both start from the style's current
 * configuration, so each overwrites only its own attributes, and both finish in Restyle.
 * ZpEditStyleConfiguration runs the window modally and calls Restore for any result but 1.
 */
#include "gui/lists/styles/zp_style_configuration.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/zp_base_style.h"
#include "gui/styles/zp_style_packs.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString::FromText(text));
}

ZpString ColorText(ZpColor c)
{
    // Packs the channels as RRGGBBAA: red 255, green 128, blue 0, alpha 255 give 0xFF8000FF. The
    // casts to unsigned come before the shifts because a red of 128 or more shifted by 24 would
    // not fit a signed int.
    return ZpString::FromHex8(int32_t((uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a));
}

ZpString MainColorName(int32_t i)
{
    // Index 2 gives "maincolor2". The same text is the attribute name in the style configuration
    // and the start of the colour button's control name, so changing it affects both.
    ZpString name = ZpString::FromText("maincolor");
    name.Append(ZpString::FromInteger(i));
    return name;
}

ZpContent IconFace(ZpStdIcon icon)
{
    ZpContent face;
    face.Edit().SetStdIcon(int32_t(icon));
    return face;
}

// The name of the pack in use; the pack built into the module, read without a file, is the default one.
ZpString InUseName(const ZpTexturedStyle& style)
{
    return style.GetSelectedStyleName().IsEmpty() ? ZpString("Default") : style.GetSelectedStyleName();
}

} // namespace

void ZpRestyleWindows(ZpWindows* windows, ZpStyle* style)
{
    if (windows == nullptr)
        return;
    // Resolved before the loop, because the windows are matched by the address of their style
    // object.
    if (style == nullptr)
        style = windows->GetStyle();
    for (int32_t i = 0; i < windows->GetWindowCount(); ++i)
    {
        ZpControl* window = windows->GetWindow(i);
        if (window == nullptr || &window->GetStyle() != style)
            continue;
        // The lock is taken for one window at a time and released at the end of each pass, so no
        // two trees are held together by this loop.
        ZpRWLockGuard guard(window->GetTreeLock(), ZpERWLock::kWrite);
        // Must precede Relayout: with the flag still set, the layout would go on using the minimal
        // sizes measured under the previous style settings.
        window->SetFlag(ZpControl::kMinimalSizesDone, false);
        window->Relayout();
        window->Invalidate();
    }
}

ZpStyleConfigurationWindow::ZpStyleConfigurationWindow(ZpControl* owner, ZpBaseStyle& style)
    : ZpControl(nullptr, ZpString("StyleConfiguration"))
    , mStyle(style)
    , mTextured(dynamic_cast<ZpTexturedStyle*>(&style))
{
    CreateWindow(owner, Tr("Style configuration"), true, ZpPoint{0, 0}, ZpSize{360, 1});
    SetFlag(kAutoSaveState, true);
    // The values of the list, the trackers and the colour buttons come from the style at each
    // opening, not from saved control state.
    SetFlag(kSaveSubControlState, false);
    SetFlag(kAutoDetectMinimalSize, true);
    // Taken before any control exists, so no change event can reach the style ahead of the
    // snapshot.
    mStyle.SaveConfiguration(mSaved);
    for (int32_t i = 0; i < 4; ++i)
        mColors[i] = mStyle.GetMainColor(i);
    if (ZpWindows* windows = ZpGetWindows())
        for (int32_t i = 0; i < windows->GetWindowCount(); ++i)
        {
            ZpControl* window = windows->GetWindow(i);
            // The rectangles have inclusive right and bottom edges: a window at x 100 with width
            // 360 is stored with right 459. Restore adds the 1 back when it compares sizes. This
            // window is left out of the list.
            if (window != nullptr && window != this && &window->GetStyle() == &mStyle)
                mPlacements.push_back({window, ZpRect(window->GetPosX(), window->GetPosY(),
                                                      window->GetPosX() + window->GetWidth() - 1,
                                                      window->GetPosY() + window->GetHeight() - 1)});
        }

    // The buttons along the bottom; above them the warning across the window, the style list on
    // the left and, beside it, the size and the colours one under the other.
    auto* buttons = new ZpLayoutBottom(this);
    auto* rows = new ZpLayoutGrid(this, 2, 0);
    ZpControl* side = this;
    // For a style that is not textured, mStyleList and the resize trackers stay null and side
    // remains the window itself; the code further down tests for both cases.
    if (mTextured != nullptr)
    {
        auto* warning = new ZpStaticMultiLine(this, ZpString("warning"),
                                              Tr("When you select different style, size of most control will change. "
                                                 "However some of the properties cannot be adjusted correctly, so the "
                                                 "style will be fully updated after you restart the application."),
                                              8);
        warning->SetLayoutRatio(warning->GetLayoutRatioX(), 0);
        rows->AddControlDefault(warning);
        rows->SetControlSpace(warning, 2, true);
        mStyleList = new ZpListBox(this, ZpString("styles"));
        mStyleList->SetCaption(Tr("Available styles"), 2);
        mStyleList->SetMinVisibleRows(8);
        ZpStringList names;
        try
        {
            // A failure to list the directory is not reported: the pack in use is added below
            // whenever it is missing from names, so the list has at least that entry.
            ZpListStylePacks(mStyle.GetStyleDirectory(), names);
        }
        catch (const ZpException&)
        {
        }
        // The pack in use is listed also when it is the one built into the module.
        const ZpString inUse = InUseName(*mTextured);
        bool listed = false;
        // Case is ignored here as in ApplyControls, so a pack whose file name differs only in case
        // is neither listed twice nor taken for another pack.
        for (int32_t i = 0; i < names.GetCount(); ++i)
            listed = listed || names.Get(i).CompareNoCase(inUse) == 0;
        if (!listed)
            mStyleList->AddTextItem(inUse);
        for (int32_t i = 0; i < names.GetCount(); ++i)
            mStyleList->AddTextItem(names.Get(i));
        const int32_t selected = mStyleList->FindItemByText(inUse);
        // Selected without notification and before the handler is connected, so filling the list
        // does not apply a configuration.
        mStyleList->SetCurrentItem(selected, false);
        mStyleList->GetSelectionChangeEvent().Connect(this, &ZpStyleConfigurationWindow::OnChange);
        rows->AddControlDefault(mStyleList);
        side = new ZpContainer(this, ZpString("settings"));
        side->SetLayoutRatio(side->GetLayoutRatioX(), 0);
        rows->AddControlDefault(side);

        auto* size = new ZpPanel(side, ZpString("size"));
        size->SetCaption(Tr("Size"), 2);
        size->SetLayoutRatio(size->GetLayoutRatioX(), 0);
        auto* sizeRows = new ZpLayoutSide(size, ZpLayoutSide::kTop);
        // Loaded before the trackers are built, which then start from the style's present factors.
        mResizeValues[0] = mStyle.GetResizeX();
        mResizeValues[1] = mStyle.GetResizeY();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Works on mResizeValues by reference, so ApplyControls reads the new factor straight
            // from the member. The window keeps ownership of the step object; the tracker receives
            // a plain pointer.
            mResize[axis] = std::make_unique<ZpValueStepPercents>(ZpValueRef<double>::Of(mResizeValues[axis]), 0.1,
                                                                  0.8, 2.0);
            mResizeTrackers[axis] = new ZpTracker(size, ZpString(axis == 0 ? "resizex" : "resizey"),
                                                  mResize[axis].get(), false);
            mResizeTrackers[axis]->SetCaption(ZpString(axis == 0 ? "X" : "Y"), 1);
            mResizeTrackers[axis]->GetNotifyEvent().Connect(this, &ZpStyleConfigurationWindow::OnChange);
            sizeRows->AddControl(mResizeTrackers[axis]);
        }
        (new ZpLayoutTop(side))->AddControl(size);
    }
    auto* colors = new ZpPanel(side, ZpString("colors"));
    colors->SetCaption(Tr("Color settings"), 2);
    colors->SetLayoutRatio(colors->GetLayoutRatioX(), 0);
    // The look's spacing between the caption and the first row.
    new ZpLayoutOccupyBorder(colors, 0, 4, 0, 0);
    auto* grid = new ZpLayoutGrid(colors, 2, 0);
    static const char* const kLabels[] = {"General control background", "Control title background",
                                          "Background of editors", "Highlight of selectors"};
    for (int32_t i = 0; i < 4; ++i)
    {
        auto* label = new ZpStatic(colors, ZpString::FromText("label").Concat(ZpString::FromInteger(i)),
                                   ZpContent(Tr(kLabels[i])), false);
        grid->AddControlDefault(label);
        // The button edits mColors[i] in place, so ApplyMainColors finds the new colour in the
        // array when the button's event runs it.
        mColorButtons[i] = new ZpColorButton(colors, MainColorName(i).Concat(ZpString::FromText("editor")),
                                             ZpStorageRef<ZpColor>(&mColors[i]));
        mColorButtons[i]->SetFlag(kEnableSaveState, false);
        mColorButtons[i]->SetHelpText(Tr("<name>Color button</name> shows a color editor to configure particular color."));
        mColorButtons[i]->GetNotifyEvent().Connect(this, &ZpStyleConfigurationWindow::OnColorChange);
        grid->AddControlDefault(mColorButtons[i]);
    }
    // With a textured style the colours go into the container to the right of the pack list;
    // otherwise there is no list, and the panel spans both grid columns.
    if (side != this)
        (new ZpLayoutTop(side))->AddControl(colors);
    else
    {
        rows->AddControlDefault(colors);
        rows->SetControlSpace(colors, 2, true);
    }
    if (mTextured == nullptr)
    {
        auto* load = new ZpButton(this, ZpString("loaddef"), ZpContent(Tr("Load definition")), this,
                                  &ZpStyleConfigurationWindow::OnLoadDefinition);
        load->SetHelpText(Tr("<name>Load definition button</name> loads style resource from a file."));
        auto* save = new ZpButton(this, ZpString("savedef"), ZpContent(Tr("Save definition")), this,
                                  &ZpStyleConfigurationWindow::OnSaveDefinition);
        save->SetHelpText(Tr("<name>Save definition button</name> saves current style resource into a file."));
        buttons->AddControl(load);
        buttons->AddControl(save);
    }
    auto* ok = mOk = new ZpButton(this, ZpString("ok"), IconFace(ZpStdIcon::kOk));
    // The value 1 is the only modal result that ZpEditStyleConfiguration accepts as keeping the
    // changes.
    ok->SetModalValue(1);
    ok->SetDefault();
    ok->SetHelpText(Tr("<name><img icon=ok> button</name> accepts the settings and closes the window."));
    auto* cancel = mCancel = new ZpButton(this, ZpString("cancel"), IconFace(ZpStdIcon::kCancel), this,
                                &ZpStyleConfigurationWindow::OnCancel);
    cancel->SetHelpText(Tr("<name><img icon=cancel> button</name> cancels any changes."));
    buttons->AddControl(ok);
    buttons->AddControl(cancel);
}

ZpStyleConfigurationWindow::~ZpStyleConfigurationWindow() = default;

void ZpStyleConfigurationWindow::Restyle()
{
    ZpWindows* windows = ZpGetWindows();
    // The style is initialised first, because the windows then measure themselves against it.
    mStyle.Initialize(windows);
    mChanged = true;
    ZpRestyleWindows(windows, &mStyle);
}

void ZpStyleConfigurationWindow::ApplyMainColors()
{
    ZpXmlItem configuration;
    mStyle.SaveConfiguration(configuration);
    for (int32_t i = 0; i < 4; ++i)
        configuration.SetAttribute(MainColorName(i), ColorText(mColors[i]));
    // The qualified call runs the base class version even for a textured style, so a colour change
    // does not go through the textured style's own ApplyConfiguration.
    mStyle.ZpBaseStyle::ApplyConfiguration(configuration);
    Restyle();
    Invalidate();
}

void ZpStyleConfigurationWindow::SetMainColors(const std::array<ZpColor, 4>& colors)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        mColors[i] = colors[size_t(i)];
        if (mColorButtons[i] != nullptr)
            mColorButtons[i]->Invalidate();
    }
    // Applied once after all four colours are stored, so the windows are laid out once rather than
    // four times.
    ApplyMainColors();
}

void ZpStyleConfigurationWindow::ApplyControls()
{
    ZpXmlItem configuration;
    mStyle.SaveConfiguration(configuration);
    // Null without a pack list, and also when the current index names no row; in both cases only
    // the base settings are applied.
    const ZpListBoxItem* item = mStyleList != nullptr ? mStyleList->GetItem(mStyleList->GetCurrentItem()) : nullptr;
    configuration.SetAttributeDouble(ZpString("ResizeX"), mResizeValues[0]);
    configuration.SetAttributeDouble(ZpString("ResizeY"), mResizeValues[1]);
    try
    {
        // The textured path is taken only when the name differs from the pack in use. Moving a
        // tracker from 1.0 to 1.1 with the same pack selected goes through the base version
        // instead.
        if (item != nullptr && mTextured != nullptr &&
            item->GetText().CompareNoCase(InUseName(*mTextured)) != 0)
        {
            configuration.SetAttribute(ZpString("Style"), item->GetText());
            mTextured->ApplyConfiguration(configuration);
            // Set only once the pack has been applied: an exception skips it, and Restore then has
            // no reason to bring back the saved pack.
            mPackChanged = true;
        }
        else
            mStyle.ZpBaseStyle::ApplyConfiguration(configuration);
    }
    catch (const ZpException&)
    {
        // A pack that cannot be read leaves the loaded one.
        return;
    }
    Restyle();
}

void ZpStyleConfigurationWindow::Restore()
{
    try
    {
        // The saved pack is applied again only if another one replaced it; otherwise the base
        // settings are enough.
        if (mPackChanged && mTextured != nullptr)
            mTextured->ApplyConfiguration(mSaved);
        else
            mStyle.ZpBaseStyle::ApplyConfiguration(mSaved);
    }
    catch (const ZpException&)
    {
        // If the saved pack cannot be applied, the base part of the saved configuration is still
        // put back.
        mStyle.ZpBaseStyle::ApplyConfiguration(mSaved);
    }
    // Restyle sets mChanged, so its value is kept across the call.
    const bool changed = mChanged;
    Restyle();
    // Restoring is no change of its own.
    mChanged = changed;
    // Windows that grew with the scale get their previous placement back.
    ZpWindows* windows = ZpGetWindows();
    for (const Placement& placement : mPlacements)
    {
        bool open = false;
        // A recorded window may have been closed since, so its pointer is looked up among the
        // manager's windows before it is dereferenced.
        for (int32_t i = 0; windows != nullptr && i < windows->GetWindowCount() && !open; ++i)
            open = windows->GetWindow(i) == placement.window;
        if (!open)
            continue;
        ZpControl* window = placement.window;
        // Only a changed size leads to a restore: left 100 and right 459 stand for width 360. A
        // window that was merely moved stays where it is.
        if (window->GetWidth() != placement.rect.right - placement.rect.left + 1 ||
            window->GetHeight() != placement.rect.bottom - placement.rect.top + 1)
        {
            window->SetWindowRect(placement.rect);
            window->RelayoutWindow();
        }
    }
}

void ZpStyleConfigurationWindow::OnCancel(const ZpOnClickParams&)
{
    // Only ends the modal loop; the caller sees a result other than 1 and runs Restore.
    EndModal(2);
}

namespace
{

ZpFileFilterList* StyleFilters(ZpFileFilterList& filters)
{
    auto* filter = new ZpFileFilter;
    filter->description = Tr("Style definition files");
    // Split takes a semicolon-separated list; the single name here yields one extension.
    ZpString(ZpString::FromText("zprf")).Split(u';', filter->extensions);
    filter->extensions.Sort();
    filters.Add(filter);
    return &filters;
}

void ShowDefinitionError(ZpControl* owner, const char* text)
{
    ZpContent message(Tr(text));
    message.Edit().mTextFlags = 8;
    ShowErrorMessage(message, owner);
}

} // namespace

void ZpStyleConfigurationWindow::OnLoadDefinition(const ZpOnClickParams&)
{
    // Declared before the dialog, which is given a pointer to it, so the list is destroyed after
    // the dialog.
    ZpFileFilterList filters;
    ZpFileDialog dialog(ZpString("BaseStyleLoadDialog"), false, Tr("Load style definition"), StyleFilters(filters),
                        ZpString(), ZpFileSelector::kDefaultOptions);
    if (dialog.ShowModal(this) != 1)
        return;
    try
    {
        ZpStdFileStream file(dialog.GetFilePath(), ZpStdFileStream::kRead);
        mStyle.LoadResources(file);
        file.Close();
        // Reached only when the whole file was read; an exception goes to the message instead,
        // without a new layout.
        Restyle();
    }
    catch (const ZpException&)
    {
        ShowDefinitionError(this, "Error loading specified style definition.");
    }
}

void ZpStyleConfigurationWindow::OnSaveDefinition(const ZpOnClickParams&)
{
    ZpFileFilterList filters;
    ZpFileDialog dialog(ZpString("BaseStyleLoadDialog"), true, Tr("Save style definition"), StyleFilters(filters),
                        ZpString(), ZpFileSelector::kDefaultOptions);
    if (dialog.ShowModal(this) != 1)
        return;
    try
    {
        // Through a temporary file: a failed save leaves the previous file as it was.
        mStyle.SaveResourcesToFile(dialog.GetFilePath());
    }
    catch (const ZpException&)
    {
        ShowDefinitionError(this, "Error saving specified style definition.");
    }
}

bool ZpEditStyleConfiguration(ZpBaseStyle& style, ZpControl* owner)
{
    // Restore needs the window object after the modal loop has ended, so it is held here until the
    // function returns.
    auto window = std::make_unique<ZpStyleConfigurationWindow>(owner, style);
    const int32_t result = window->ShowModal(owner);
    // Cancel, Escape and the Close button all end without OK: every applied change goes.
    if (result != 1)
        window->Restore();
    const bool changed = window->IsChanged();
    return changed;
}
