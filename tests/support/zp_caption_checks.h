#pragma once
// The caption band of a shown window under the textured style: its caption buttons are buttons of
// its caption panel, none stands over the caption text, and a click on one reaches its description.

#include "gui/controls/zp_caption_panel.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_window_system_headless.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The default pack's style with the user's scaling (ResizeX and ResizeY) set to resize.
inline ZpTexturedStyle* ZpNewScaledDefaultPackStyle(double resize)
{
    ZpTexturedStyle* style = ZpNewDefaultPackStyle();
    ZpXmlItem configuration(ZpString("StyleConfiguration"));
    configuration.SetAttributeDouble(ZpString("ResizeX"), resize);
    configuration.SetAttributeDouble(ZpString("ResizeY"), resize);
    style->ZpBaseStyle::ApplyConfiguration(configuration);
    return style;
}

// A control's rectangle in its window's coordinates.
inline ZpRect ZpWindowRectOf(const ZpControl& control)
{
    return ZpRect(control.GetOriginX(), control.GetOriginY(), control.GetOriginX() + control.GetWidth() - 1,
                  control.GetOriginY() + control.GetHeight() - 1);
}

inline bool ZpRectsMeet(const ZpRect& a, const ZpRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The button the style made for a caption button's description, or null.
inline ZpButton* ZpMadeCaptionButton(ZpCaptionButton& description)
{
    auto* tag = static_cast<ZpTexturedStyle::SpecialCaptionButtonTag*>(
        description.GetHeldObjects().FindObject(ZpTexturedStyle::kCaptionButtonTagKey));
    return tag != nullptr ? tag->mButton : nullptr;
}

// The shown buttons of the control's caption panel; every caption button of the control is one of
// them, named as its description, and none meets the caption text's rectangle (window coordinates)
// or another button.
inline std::vector<ZpButton*> ZpExpectCaptionButtonsOnThePanel(ZpControl& control, const ZpRect& text,
                                                              const std::string& what)
{
    std::vector<ZpButton*> shown;
    auto* instance = ZpTexturedStyle::FindCaptionInstance(control);
    EXPECT_NE(instance, nullptr) << what << ": no caption panel";
    if (instance == nullptr)
        return shown;
    ZpControl* panel = instance->GetPanel();
    EXPECT_TRUE(panel->IsVisible()) << what;
    for (ZpControl* child : panel->GetChildren())
        if (auto* button = dynamic_cast<ZpButton*>(child); button != nullptr && button->IsVisible())
            shown.push_back(button);
    for (int32_t i = 0; i < control.GetCaptionButtonCount(); ++i)
    {
        ZpCaptionButton& description = *control.GetCaptionButton(i);
        const std::string name = description.GetName().ToUTF8String();
        ZpButton* button = ZpMadeCaptionButton(description);
        EXPECT_NE(button, nullptr) << what << ": " << name;
        if (button == nullptr)
            continue;
        EXPECT_EQ(button->GetParent(), panel) << what << ": " << name;
        EXPECT_EQ(button->GetName().ToUTF8String(), name) << what;
        EXPECT_TRUE(button->IsVisible()) << what << ": " << name;
    }
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const ZpRect r = ZpWindowRectOf(*shown[i]);
        const std::string name = shown[i]->GetName().ToUTF8String();
        EXPECT_GT(r.right - r.left, 0) << what << ": " << name;
        EXPECT_FALSE(ZpRectsMeet(r, text)) << what << ": " << name << " stands over the caption text";
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(ZpRectsMeet(r, ZpWindowRectOf(*shown[j])))
                << what << ": " << name << " and " << shown[j]->GetName().ToUTF8String();
    }
    return shown;
}

// A left click in the middle of a button of the window.
inline void ZpClickInWindow(ZpWindowSystemHeadless& ws, ZpControl& window, const ZpControl& button)
{
    const int32_t x = button.GetOriginX() + button.GetWidth() / 2, y = button.GetOriginY() + button.GetHeight() / 2;
    ws.InjectMouse(&window, ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
    ws.InjectMouse(&window, ZpSystemEvent::kLeftUp, x, y, 0);
}

// Counts the click events of caption buttons.
struct ZpCaptionClicks : ZpEventTarget
{
    void OnItem(const ZpOnItemParams<ZpCaptionButton*>& params) { names.push_back(params.item->GetName().ToUTF8String()); }
    std::vector<std::string> names;
};
