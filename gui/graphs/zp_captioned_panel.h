#pragma once
// A framed panel with a caption of normal size; the style keeps the caption band out of its client
// area, so its layouts start below the caption.

#include "gui/controls/zp_statics.h"

inline ZpPanel* ZpNewCaptionedPanel(ZpControl* parent, const ZpString& name, const ZpString& caption)
{
    auto* panel = new ZpPanel(parent, name, true);
    panel->SetCaption(caption, 2);
    return panel;
}
