#include "gui/controls/zp_scroll_controls.h"

#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_splitter.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_zoomer.h"
#include "gui/window/layouts/zp_xml_loader.h"

void ZpRegisterScrollControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpScrollBar>(ZpString("scrollbar")));
    Loader::AddCreator(new Loader::Control<ZpZoomer>(ZpString("zoomer")));
    Loader::AddCreator(new Loader::Control<ZpSplitter>(ZpString("splitter")));
    Loader::AddCreator(new Loader::Control<ZpTabSet>(ZpString("tabset")));
    Loader::AddCreator(new Loader::Control<ZpVector2DEditor>(ZpString("vector2deditor")));
}
