/*
 * Adds a label and its control to a grid as consecutive cells, and leaves a switchable panel in
 * two independent steps. ZpAddPanelSwitch creates the button without a click handler, and
 * ZpSetPanelContentEnabled changes the panel's flag without setting the button's switched state,
 * so the caller has to join the two.
 */
#include "gui/controls/zp_labeled_rows.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"

ZpControl* ZpAddLabeledRow(ZpLayoutGrid& grid, ZpControl* parent, ZpControl* control, const char* label)
{
    grid.AddControlDefault(
        new ZpStatic(parent, control->GetName() + ZpString("Label"), ZpContent(ZpTranslate(ZpString(label))), false));
    grid.AddControlDefault(control);
    return control;
}

ZpButton* ZpAddPanelSwitch(ZpControl* panel, const ZpString& help)
{
    ZpContent off;
    off.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kEnable));
    // Both states use the same icon, so the opacity alone tells off from on.
    off.Edit().mImageOpacity = 127;
    ZpContent on;
    on.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kEnable));
    auto* button = new ZpButton(panel, ZpString("enabled"), off);
    button->SetSwitchable(true);
    button->SetSwitchedContent(on);
    button->SetFlag(ZpControl::kIndependentlyEnabled, true);
    button->SetHelpText(help);
    button->SetLayoutRatio(0, button->GetLayoutRatioY());
    (new ZpLayoutTop(panel))->AddControl(button);
    return button;
}

void ZpSetPanelContentEnabled(ZpControl* panel, bool on)
{
    // An unchanged state returns here, before any repaint.
    if (panel == nullptr || panel->HasFlag(ZpControl::kContentEnabled) == on)
        return;
    panel->SetFlag(ZpControl::kContentEnabled, on);
    panel->Invalidate();
    for (int32_t i = 0; i < panel->GetChildCount(); ++i)
        panel->GetChild(i)->Invalidate();
}
