#pragma once
// Pieces of settings panels: labelled rows of a two-column grid, and panels whose content a switch
// button turns on and off while the switch itself stays usable.

#include "core/zp_string.h"

class ZpButton;
class ZpControl;
class ZpLayoutGrid;

// A static named after the control plus "Label" showing the translated label, then the control,
// as one row of the grid. Returns the control.
ZpControl* ZpAddLabeledRow(ZpLayoutGrid& grid, ZpControl* parent, ZpControl* control, const char* label);

template <class Control>
Control* ZpAddLabeledRow(ZpLayoutGrid& grid, ZpControl* parent, Control* control, const char* label)
{
    ZpAddLabeledRow(grid, parent, static_cast<ZpControl*>(control), label);
    return control;
}

// A switchable button "enabled" with the enable icon along the top of the panel, independent of
// the panel's content state. The caller connects its click and sets its state.
ZpButton* ZpAddPanelSwitch(ZpControl* panel, const ZpString& help);

// The panel's children are usable (and drawn enabled) only when on; an independent switch is not
// affected.
void ZpSetPanelContentEnabled(ZpControl* panel, bool on);
