#pragma once
// One window holding every standard control, the same in every test that uses it: the headless
// and Win32 tests of the window, and the scripted window worked by real X input under Wine. The
// controls, their values and storage live here; the caller makes the window (640 x 520 pixels).

#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"

#include <cmath>
#include <memory>
#include <string>

class ZpButton;
class ZpCheckBox;
class ZpComboEdit;
class ZpEdit;
class ZpRotator;
class ZpScrollBar;
class ZpSelector;
class ZpSwitcher;
class ZpTabSet;
class ZpTracker;

struct ZpAllControls
{
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 520;
    using Choice = ZpValueList<char*, char**, int>;

    ZpAllControls();
    ~ZpAllControls();

    // Places every control in the window, with the caption "Every control". Left column: buttons,
    // check boxes, statics, value controls, edits; right column: the scrolling, dividing, metering
    // and colour controls.
    void Build(ZpControl* window);

    ZpColor color = ZpColor::FromARGB(0xFF2080E0);
    char checked = 0;
    ZpVector2DEditor::Vector direction{0.6, 0.8};
    std::unique_ptr<ZpValueInt> level, knobValue;
    std::unique_ptr<Choice> shape, choice;
    ZpBarMeter::Range2Colors range;
    ZpAxisRendererFrequencyLog axis{std::log10(20.0), std::log10(20000.0)};

    ZpButton* button = nullptr;
    ZpCheckBox* check = nullptr;
    ZpTracker* tracker = nullptr;
    ZpRotator* knob = nullptr;
    ZpSwitcher* switcher = nullptr;
    ZpSelector* selector = nullptr;
    ZpEdit* edit = nullptr;
    ZpComboEdit* combo = nullptr;
    ZpTabSet* tabs = nullptr;
    ZpScrollBar* scrollBar = nullptr;
    ZpColorEditorField* field = nullptr;
};
