/*
 * Gathers conversions and set-up steps for the standard controls; ZpRoundHalfUp ends in
 * ZpTruncToInt32 and so shares its saturation.
 */
#include "gui/controls/zp_control_helpers.h"

#include "gui/controls/zp_control_defaults.h"

#include "core/zp_translation.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"

#include <cmath>

void ZpApplyTypeDefaultSize(ZpControl& control)
{
    ZpSizeFromStyleDefault(control);
    control.SetMinimalClientSize(0, 0);
}

ZpTexturedStyle* ZpGetTexturedStyle(ZpControl& control)
{
    return dynamic_cast<ZpTexturedStyle*>(&control.GetStyle());
}

int32_t ZpTruncToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    // The limits are tested before the cast, because converting a double outside the int32 range
    // is undefined in C++.
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(x);
}

int32_t ZpRoundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    const double f = std::floor(x);
    // Halves go up for negative numbers too: -2.5 has floor -3 and fraction 0.5, which gives -2,
    // while 2.5 gives 3.
    return ZpTruncToInt32(x - f >= 0.5 ? f + 1.0 : f);
}

void ZpAddTypeHelp(ZpXmlItem& item, const char* name, const char* text, std::initializer_list<const char*> lines)
{
    item.SetAttribute(ZpString::FromText("controlname"), ZpTranslate(ZpString::FromText(name)));
    item.SetAttribute(ZpString::FromText("control"), ZpTranslate(ZpString::FromText(text)));
    for (const char* line : lines)
    {
        item.AddSubItem(ZpString::FromText("controlitem"))->SetValue(ZpTranslate(ZpString::FromText(line)));
    }
}
