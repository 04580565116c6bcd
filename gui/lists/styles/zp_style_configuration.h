#pragma once
// The style configuration window: the user changes the style while every window drawn with it
// follows at once. A textured style offers its packs by name and the two resize factors; every
// style offers its four main colours, a base style also loading and saving its whole pack. OK
// keeps the changes; Cancel, Escape and closing the window return to the configuration that was in
// force when the window opened. It lives with the lists because it is built of lists, trackers,
// colour buttons and the file dialog, which sit above the styles.

#include "graphics/zp_color.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZpBaseStyle;
class ZpButton;
class ZpColorButton;
class ZpListBox;
class ZpStyle;
class ZpTexturedStyle;
class ZpTracker;
class ZpValueStepPercents;
class ZpWindows;

class ZpStyleConfigurationWindow : public ZpControl
{
public:
    ZpStyleConfigurationWindow(ZpControl* owner, ZpBaseStyle& style);
    ~ZpStyleConfigurationWindow() override;

    // Whether a change was applied while the window was open (a cancelled one too).
    bool IsChanged() const { return mChanged; }
    // Back to the configuration of the window's opening, the windows laid out again.
    void Restore();

    ZpListBox* GetStyleList() const { return mStyleList; }
    ZpTracker* GetResizeTracker(int32_t axis) const { return mResizeTrackers[axis & 1]; }
    ZpColorButton* GetColorButton(int32_t index) const { return mColorButtons[index & 3]; }
    ZpButton* GetOkButton() const { return mOk; }
    ZpButton* GetCancelButton() const { return mCancel; }
    ZpValueStepPercents* GetResizeValue(int32_t axis) const { return mResize[axis & 1].get(); }
    ZpColor GetMainColor(int32_t index) const { return mColors[index & 3]; }
    // The four main colours into the colour buttons and the style, applied at once (a colour preset).
    void SetMainColors(const std::array<ZpColor, 4>& colors);
    // The change handlers (the controls' events run them).
    void ApplyControls();
    void ApplyMainColors();

private:
    void OnChange(const ZpOnNotifyParams&) { ApplyControls(); }
    void OnColorChange(const ZpOnNotifyParams&) { ApplyMainColors(); }
    void OnCancel(const ZpOnClickParams&);
    void OnLoadDefinition(const ZpOnClickParams&);
    void OnSaveDefinition(const ZpOnClickParams&);
    void Restyle();

    ZpBaseStyle& mStyle;
    ZpTexturedStyle* mTextured = nullptr;
    bool mChanged = false;
    bool mPackChanged = false;
    ZpXmlItem mSaved;
    ZpListBox* mStyleList = nullptr;
    double mResizeValues[2] = {1.0, 1.0};
    std::unique_ptr<ZpValueStepPercents> mResize[2];
    ZpTracker* mResizeTrackers[2] = {};
    ZpColor mColors[4];
    ZpColorButton* mColorButtons[4] = {};
    ZpButton* mOk = nullptr;
    ZpButton* mCancel = nullptr;
    // Where the style's windows were at the opening: a restore puts back what a larger scale grew.
    struct Placement
    {
        ZpControl* window;
        ZpRect rect;
    };
    std::vector<Placement> mPlacements;
};

// Runs the window modally for owner. Any end but OK (Cancel, Escape, the Close button) restores the
// previous configuration. True when a change was applied, also when it was cancelled afterwards.
bool ZpEditStyleConfiguration(ZpBaseStyle& style, ZpControl* owner);

// Every window of the window manager drawn with style (null: the manager's style) takes its sizes
// from the style again and is laid out anew.
void ZpRestyleWindows(ZpWindows* windows, ZpStyle* style);
