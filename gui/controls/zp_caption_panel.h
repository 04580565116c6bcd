#pragma once
// The caption panel the textured style lays over a captioned control's caption band: an unframed
// panel of real buttons stacked from its right edge, first the standard ones (Close, Maximize,
// Minimize, Collapse, Help, by the control's caption-button bits and flags), then the control's own
// caption buttons. Made of this layer's panel and buttons; ZpInstallCaptionPanels gives the style
// the maker.

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/zp_textured_style.h"

class ZpTexturedStyle::ControlCaptionInstance : public ZpTexturedStyle::CaptionInstance
{
public:
    // Makes the panel "CaptionPanel" on the control (an overlay, not saved) and connects its
    // double click to the control's caption double click.
    explicit ControlCaptionInstance(ZpControl& control);
    ~ControlCaptionInstance() override;

    // Hides the panel without caption images; else places it over the band and rebuilds its
    // layouts: the wanted standard buttons, then the caption buttons from the last to the first.
    void Update(ZpTexturedStyle& style, ZpControl& control) override;
    ZpControl* GetPanel() const override { return mPanel; }
    // A standard button, made the first time it was wanted (null before).
    ZpButton* GetStandardButton(CaptionButton which) const;
    // The buttons placed by the last update.
    int32_t GetCount() const { return mCount; }

    // The button made for a caption button: the description's switch state follows the button, the
    // description is marked loaded and its click event raised with it as item.
    void OnCustomCaptionButtonClick(const ZpOnClickParams& params);

private:
    using Handler = void (ControlCaptionInstance::*)(const ZpOnClickParams&);
    // Shows (making it the first time) or hides the button of a slot; a shown one gets the next
    // place from the right, 8 pixels further left with gap.
    void AddOrUpdateButton(ZpButton*& slot, bool wanted, const ZpString& name, const ZpContent& content,
                           Handler handler, bool gap);
    void OnDoubleClick(const ZpOnClickParams&);
    void OnClose(const ZpOnClickParams&);
    void OnMaximize(const ZpOnClickParams&);
    void OnMinimize(const ZpOnClickParams&);
    void OnCollapse(const ZpOnClickParams&);
    void OnHelp(const ZpOnClickParams&);

    ZpControl* mControl;
    ZpPanel* mPanel = nullptr;
    ZpButton* mClose = nullptr;
    ZpButton* mMinimize = nullptr;
    ZpButton* mMaximize = nullptr;
    ZpButton* mHelp = nullptr;
    ZpButton* mCollapse = nullptr;
    int32_t mCount = 0;
};

// What a caption button's description holds for the style: the button made for it, deleted with
// the tag.
class ZpTexturedStyle::SpecialCaptionButtonTag : public ZpObject
{
public:
    SpecialCaptionButtonTag() = default;
    ~SpecialCaptionButtonTag() override;
    ZpButton* mButton = nullptr;
};

// Gives the textured style its caption panels.
void ZpInstallCaptionPanels();
