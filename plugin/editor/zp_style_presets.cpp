/*
 * Connects the style configuration window to the preset system and to the editor's settings
 * command. The preset owner moves the four main colours between the window and a preset's XML
 * element, and draws them as a row for the preset list. The window class builds window, owner and
 * buttons and runs them modally. The editor's command then saves the resulting style and applies
 * the editor size again.
 */
#include "plugin/editor/zp_style_presets.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "graphics/zp_bitmap.h"
#include "gui/lists/styles/zp_style_configuration.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_owners.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_plugin_configuration.h"

#include <algorithm>
#include <array>

namespace {

std::array<ZpColor, 4> CurrentColors(const ZpStyleConfigurationWindow& window)
{
    std::array<ZpColor, 4> colors;
    for (int32_t i = 0; i < 4; ++i)
        colors[size_t(i)] = window.GetMainColor(i);
    return colors;
}

} // namespace

bool ZpStylePresetOwner::SaveNewPreset(ZpXmlItem& element, int32_t, bool)
{
    ZpStoreStyleColors(element, CurrentColors(mWindow));
    return true;
}

bool ZpStylePresetOwner::LoadPresetElement(ZpXmlItem& element)
{
    // Starts from the window's colours, so that one missing from the preset stays as it is.
    std::array<ZpColor, 4> colors = CurrentColors(mWindow);
    ZpLoadStyleColors(element, colors);
    mWindow.SetMainColors(colors);
    return true;
}

bool ZpStylePresetOwner::ShowPresetName(const ZpXmlItem& element, ZpContent& content, ZpControl* context)
{
    ZpStyle& style = context != nullptr ? context->GetStyle() : mWindow.GetStyle();
    // At least one pixel, so that a small scale never gives an empty bitmap.
    const int32_t w = std::max(1, style.ScaleX(24));
    const int32_t h = std::max(1, style.ScaleY(24));
    // A missing colour shows black.
    std::array<ZpColor, 4> colors{ZpColor(0, 0, 0, 255), ZpColor(0, 0, 0, 255), ZpColor(0, 0, 0, 255),
                                  ZpColor(0, 0, 0, 255)};
    ZpLoadStyleColors(element, colors);
    auto* strip = new ZpBitmap;
    strip->Create(ZpSize{4 * w, h}, false);
    ZpBitmap swatch;
    swatch.Create(ZpSize{w, h}, false);
    for (int32_t i = 0; i < 4; ++i)
    {
        swatch.Fill(colors[size_t(i)]);
        // The rectangle's right and bottom edges are inclusive: with w = 24, swatch 1 covers x
        // from 24 to 47.
        strip->CopyRegion(ZpRect(i * w, 0, (i + 1) * w - 1, h - 1), swatch, ZpPoint{0, 0});
    }
    content.Edit().SetBitmap(strip, true);
    content.Edit().SetIcon(strip);
    return true;
}

// The order matters: the owner refers to the window and the buttons point to the owner. The
// members are destroyed in reverse, so neither outlives what it uses.
ZpStyleWindowWithPresets::ZpStyleWindowWithPresets(ZpBaseStyle& style, ZpControl* owner)
    : mWindow(std::make_unique<ZpStyleConfigurationWindow>(owner, style))
{
    mOwner = std::make_unique<ZpStylePresetOwner>(*mWindow);
    mButtons = std::make_unique<ZpPresetButtons>(mOwner.get(), ZpString::FromText(kStoreName));
    mBar = new ZpEditorCaptionBar(mWindow.get());
    mButtons->CreatePresetButtons(*mBar, true);
}

// Defined here because the header only forward-declares types that the unique_ptr members must
// delete.
ZpStyleWindowWithPresets::~ZpStyleWindowWithPresets() = default;

bool ZpStyleWindowWithPresets::Run(ZpControl* owner)
{
    // 1 is the result for OK.
    if (ZpGetEditorPrompts().RunModal(*mWindow, owner) != 1)
        mWindow->Restore();
    return mWindow->IsChanged();
}

ZpString ZpStyleConfigurationPath()
{
    return GetStyleConfigurationPath();
}

void ZpPluginEditor::OnEditStyle()
{
    ZpGuardEntry("ZpSpecialEventTarget::OnEditStyle", [&]() {
        try
        {
            ZpWindows* windows = ZpGetWindows();
            auto* style = windows != nullptr ? dynamic_cast<ZpBaseStyle*>(windows->GetStyle()) : nullptr;
            if (style == nullptr)
                return;
            {
                // The inner block destroys the window before the style is saved.
                ZpStyleWindowWithPresets window(*style, this);
                window.Run(this);
            }
            ZpXmlItem configuration(ZpString("StyleConfiguration"));
            // Runs after Cancel too; the configuration written is then the restored one.
            style->SaveConfiguration(configuration);
            SaveStyleConfiguration(configuration);
            // The style may have changed the editor's scale.
            int32_t width = 0;
            int32_t height = 0;
            // The size is read only now, after the style's changes, and then passed on for the
            // resize.
            mPlugin.GetEditorSize(width, height);
            mPlugin.ChangeEditorSize(width, height);
        }
        catch (const ZpException&)
        {
        }
    });
}
