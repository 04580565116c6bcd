#pragma once
// The passive building blocks of windows: static texts (one line or wrapping), panels with or
// without a frame, and containers whose children give the window's help in their place.

#include "gui/controls/zp_control_content.h"

class ZpStatic : public ZpControlContent
{
public:
    // The XML creator's form: an empty text, not stretching.
    ZpStatic(ZpControl* parent, const ZpString& name);
    // stretch false: the static keeps its natural width in layouts.
    ZpStatic(ZpControl* parent, const ZpString& name, const ZpContent& content, bool stretch);
};

// A static that wraps its text over several lines and stretches both ways (plastic: its height
// follows the width it gets).
class ZpStaticMultiLine : public ZpStatic
{
public:
    ZpStaticMultiLine(ZpControl* parent, const ZpString& name);
    // The single-line bit of textFlags is dropped.
    ZpStaticMultiLine(ZpControl* parent, const ZpString& name, const ZpString& text, uint8_t textFlags);
};

class ZpPanel : public ZpControl
{
public:
    // The XML creator's form: framed.
    ZpPanel(ZpControl* parent, const ZpString& name);
    // Framed: the style's panel background and frame; else nothing is drawn.
    ZpPanel(ZpControl* parent, const ZpString& name, bool framed);
};

// An unframed panel whose children contribute their own help records.
class ZpContainer : public ZpPanel
{
public:
    ZpContainer(ZpControl* parent, const ZpString& name);
};

// "static", "multilinestatic", "panel", "container".
void ZpRegisterStaticControls();
