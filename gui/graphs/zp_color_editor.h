#pragma once
// The panel in which a user picks a colour: a palette, the hue-saturation-value field, sliders for
// red, green, blue, alpha, hue, saturation and value, an edit of the eight hexadecimal digits, and
// copy and paste through the colour clipboard format, and colour presets ("zpcolor", one colour
// "value" each, listed as swatches). Its dialog "Select a color" serves the colour select buttons:
// the button follows the edits live, and anything but OK restores its colour.

#include "graphics/zp_color.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/window/values/zp_value.h"

#include <memory>

class ZpColorButton;
class ZpColorEditorField;
class ZpEdit;
class ZpTracker;

class ZpColorEditor : public ZpPanel, public ZpGraphPresetSubject
{
public:
    ZpColorEditor(ZpControl* parent, const ZpString& name);
    ~ZpColorEditor() override;

    // The base attributes, then "color" (eight digits red, green, blue, alpha; six: opaque).
    void LoadFromXml(ZpXmlItem& item) override;
    // The base state, then "color".
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // Every slider, the hex edit and (with updateField) the field follow; posts nothing.
    void SetColor(ZpColor color, bool updateField);
    // From the channel sliders.
    ZpColor GetColor() const;

    ZpColorEditorField* GetField() const { return mField; }
    ZpEdit* GetHexEdit() const { return mHex; }
    // Red, green, blue, alpha, hue, saturation, value.
    ZpTracker* GetTracker(int32_t index) const { return mTrackers[index]; }

    // The handlers; each ends in the editor's notify event.
    void Copy(const ZpOnClickParams&);
    void Paste(const ZpOnClickParams&);

    // The hex edit's text: eight digits are red, green, blue, alpha; any other count red, green,
    // blue (missing digits 0) with alpha 255. False without a leading digit.
    static bool ParseHexColor(const ZpString& text, ZpColor& color);

    // ---- presets: "value", the colour as eight digits; a missing or unreadable one is black ----
    ZpString GetPresetStoreName() const override { return ZpString("zpcolor"); }
    bool IsListedByName() const override { return false; }
    void StorePresetValues(ZpXmlItem& preset) override;
    bool LoadPresetValues(ZpXmlItem& preset) override;
    // A swatch of 48 x 24 (style-scaled).
    ZpBitmap* MakePresetPicture(const ZpXmlItem& preset, ZpControl& context) override;
    static ZpColor PresetColor(const ZpXmlItem& preset);

private:
    void OnChannelChange(const ZpOnNotifyParams&);
    void OnHSVChange(const ZpOnNotifyParams&);
    void OnFieldChange(const ZpOnNotifyParams&);
    void OnHexChange(const ZpOnNotifyParams&);
    void OnModeChange(const ZpOnNotifyParams&);
    void OnSwatchClick(const ZpOnClickParams& params);
    void Changed();

    // Red, green, blue, alpha, hue, saturation, value.
    int32_t mNumbers[7] = {0, 0, 0, 255, 0, 0, 0};
    ZpValueInt* mValues[7] = {};
    ZpTracker* mTrackers[7] = {};
    ZpCheckBox* mModes[3] = {};
    ZpCheckBoxGroup mModeGroup;
    ZpColorEditorField* mField = nullptr;
    ZpEdit* mHex = nullptr;
    bool mSetting = false;
    std::unique_ptr<ZpObject> mPresets;
};

// "coloreditor" and the dialog of the colour select buttons; once per process.
void ZpRegisterColorEditor();
