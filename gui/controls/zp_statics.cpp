/*
 * Builds the passive parts of a window, whose constructors only set flags, layout ratios and a
 * control type. The short constructors delegate to the full ones, and every static and panel
 * passes through MakePassive. ZpRegisterStaticControls makes the four classes creatable from XML
 * by name.
 */
#include "gui/controls/zp_statics.h"

#include "gui/controls/zp_control_defaults.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"

namespace {

ZpContent TextContent(const ZpString& text, uint8_t textFlags)
{
    ZpContent content(text);
    content.Edit().mTextFlags = textFlags;
    return content;
}

// Not a tab stop, and visual state changes do not repaint it.
void MakePassive(ZpControl& control)
{
    control.SetFlag(ZpControl::kTabStop, false);
    control.SetFlag(ZpControl::kPassive, true);
    control.SetMinimalSizeStored(0, 0);
}

} // namespace

ZpStatic::ZpStatic(ZpControl* parent, const ZpString& name)
    : ZpStatic(parent, name, TextContent(ZpString(), 8), false)
{
}

ZpStatic::ZpStatic(ZpControl* parent, const ZpString& name, const ZpContent& content, bool stretch)
    : ZpControlContent(parent, name, content)
{
    MakePassive(*this);
    SetControlType(int32_t(ZpControlType::kStatic));
    // A horizontal ratio of 0 keeps the natural width; the vertical ratio stays as the base class
    // left it.
    if (!stretch)
        SetLayoutRatio(0, GetLayoutRatioY());
    ZpSizeFromStyleDefault(*this);
}

ZpStaticMultiLine::ZpStaticMultiLine(ZpControl* parent, const ZpString& name)
    : ZpStaticMultiLine(parent, name, ZpString(), 8)
{
}

// Bit 0x10 is cleared before the content is built: flags 0x18 reach the base as 0x08.
ZpStaticMultiLine::ZpStaticMultiLine(ZpControl* parent, const ZpString& name, const ZpString& text,
                                     uint8_t textFlags)
    : ZpStatic(parent, name, TextContent(text, uint8_t(textFlags & ~0x10)), false)
{
    // Must follow the base constructor, which ran with stretch false and set the horizontal ratio
    // to 0.
    SetLayoutRatio(100, 100);
    // Sized by the width it gets: its minimal width is the widest word.
    SetFlag(kPlastic, true);
}

ZpPanel::ZpPanel(ZpControl* parent, const ZpString& name)
    : ZpPanel(parent, name, true)
{
}

ZpPanel::ZpPanel(ZpControl* parent, const ZpString& name, bool framed)
    : ZpControl(parent, name)
{
    MakePassive(*this);
    SetControlType(int32_t(framed ? ZpControlType::kPanel : ZpControlType::kEmpty));
    ZpSizeFromStyleDefault(*this);
}

ZpContainer::ZpContainer(ZpControl* parent, const ZpString& name)
    : ZpPanel(parent, name, false)
{
    SetHelpContainer(true);
}

// The loader uses the two-argument constructors, so a class added here needs one taking parent and
// name.
void ZpRegisterStaticControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpStatic>(ZpString("static")));
    Loader::AddCreator(new Loader::Control<ZpStaticMultiLine>(ZpString("multilinestatic")));
    Loader::AddCreator(new Loader::Control<ZpPanel>(ZpString("panel")));
    Loader::AddCreator(new Loader::Control<ZpContainer>(ZpString("container")));
}
