#pragma once
// Caption bands whose control's layouts start below the band: the style draws the band over the
// control's top but leaves it in the client area.

#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/values/zp_value_enum.h"

// Sets the caption (type 2: normal size) and keeps the band free above the other layouts.
inline void ZpSetCaptionWithBand(ZpControl* control, const ZpString& caption, int32_t captionType = 2)
{
    control->SetCaption(caption, captionType);
    ZpTexturedStyle* style = ZpGetTexturedStyle(*control);
    if (style == nullptr)
        return;
    auto* band =
        new ZpLayoutOccupyBorder(control, 0, style->GetCaptionHeight(control->GetControlType(), captionType, true), 0, 0);
    control->MoveLayoutToFront(band);
}

// A framed panel with such a caption.
inline ZpPanel* ZpNewCaptionedPanel(ZpControl* parent, const ZpString& name, const ZpString& caption)
{
    auto* panel = new ZpPanel(parent, name, true);
    ZpSetCaptionWithBand(panel, caption);
    return panel;
}
