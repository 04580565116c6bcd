#pragma once
// The settings menu's "Style": the style configuration window with the presets of the style's four
// main colours (store "zpbasestyleconfiguration") in its caption. OK keeps the changes; Cancel,
// Escape and the Close button return to the configuration of the opening.

#include "plugin/editor/presets/zp_preset_window.h"

#include <memory>

class ZpBaseStyle;
class ZpEditorCaptionBar;
class ZpPresetButtons;
class ZpStyleConfigurationWindow;

// The style colours as preset owner: "value0" .. "value3", no name, rows of four swatches.
class ZpStylePresetOwner : public ZpPresetOwner, public ZpPresetRowOwner
{
public:
    explicit ZpStylePresetOwner(ZpStyleConfigurationWindow& window)
        : mWindow(window)
    {
    }
    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override;
    bool LoadPresetElement(ZpXmlItem& element) override;
    bool ShowPresetName(const ZpXmlItem& element, ZpContent& content, ZpControl* context) override;

private:
    ZpStyleConfigurationWindow& mWindow;
};

// The window with its preset buttons, built for owner; run it with ZpRunStyleWindow.
class ZpStyleWindowWithPresets
{
public:
    static constexpr const char* kStoreName = "zpbasestyleconfiguration";

    ZpStyleWindowWithPresets(ZpBaseStyle& style, ZpControl* owner);
    ~ZpStyleWindowWithPresets();
    ZpStyleConfigurationWindow& GetWindow() const { return *mWindow; }
    ZpPresetButtons& GetPresetButtons() const { return *mButtons; }
    ZpEditorCaptionBar* GetCaptionBar() const { return mBar; }
    // Runs the window modally; anything but OK restores the configuration of the opening. True
    // when a change was applied (also when it was cancelled afterwards).
    bool Run(ZpControl* owner);

private:
    std::unique_ptr<ZpStyleConfigurationWindow> mWindow;
    std::unique_ptr<ZpStylePresetOwner> mOwner;
    std::unique_ptr<ZpPresetButtons> mButtons;
    ZpEditorCaptionBar* mBar = nullptr;
};

// The path of "Style.cfg" in the maker's data folder.
ZpString ZpStyleConfigurationPath();
