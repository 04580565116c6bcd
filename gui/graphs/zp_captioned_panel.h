#pragma once
// Caption bands of the normal size (caption type 2) whose control's layouts start below the band:
// the style draws the band over the control's top but leaves it in the client area.

#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/values/zp_value_enum.h"

// Sets the caption and keeps the band free; call before the control's other layouts.
inline void ZpSetCaptionWithBand(ZpControl* control, const ZpString& caption)
{
    control->SetCaption(caption, 2);
    if (ZpTexturedStyle* style = ZpGetTexturedStyle(*control))
        new ZpLayoutOccupyBorder(control, 0, style->GetCaptionHeight(control->GetControlType(), 2, true), 0, 0);
}

// A framed panel with such a caption.
inline ZpPanel* ZpNewCaptionedPanel(ZpControl* parent, const ZpString& name, const ZpString& caption)
{
    auto* panel = new ZpPanel(parent, name, true);
    ZpSetCaptionWithBand(panel, caption);
    return panel;
}
