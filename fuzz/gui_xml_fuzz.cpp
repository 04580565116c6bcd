// GUI descriptions from untrusted bytes: the loader builds values, layouts and controls of every
// family under a root, the tree is measured and laid out on the headless window system, every element with a
// "type" is tried as a value, and the tree is destroyed. Loading may refuse with an exception;
// nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/zp_exception.h"
#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

namespace {

// Spacing 3 between laid-out controls, so that the spacing arithmetic runs too.
class SpacedStyle : public ZpStyle
{
public:
    int32_t GetMetric(int32_t index) override { return index == kMetricLayoutSpace ? 3 : 0; }
};

// Every element name a description may use: the standard controls, the lists, the graphs with
// the analyzer's, the signal-generator and colour editors, and styled text. A family that is not
// registered would never be reached: the first run stops when one of them is missing.
void RegisterEveryControl()
{
    ZpRegisterAnalyzerControls();
    ZpRegisterSignalGeneratorEditor();
    ZpRegisterColorEditor();
    ZpRegisterSTMLContent();
    for (const char* name : {"button", "checkbox", "static", "scrollbar", "tabset", "piano", "edit", "listbox",
                             "treecontrol", "filelistbox", "fileselector", "menubar", "grapheditor",
                             "analyzergraph", "signalgeneratoreditor", "coloreditor"})
        if (ZpControl::ZpXmlLoader::FindCreator(ZpString::FromText(name)) == nullptr)
            __builtin_trap();
}

ZpWindows& Windows()
{
    static ZpWindows* windows = [] {
        RegisterEveryControl();
        auto* w = new ZpWindows(new SpacedStyle, new ZpWindowSystemHeadless);
        ZpSetWindows(w);
        return w;
    }();
    return *windows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    Windows();
    ZpMemoryStream input;
    input.AttachBuffer(data, int32_t(size));
    ZpXmlItem item;
    try
    {
        if (!item.LoadFromStream(input))
            return 0;
    }
    catch (const ZpException&)
    {
        return 0;
    }
    auto root = std::make_unique<ZpControl>(nullptr, ZpString());
    try
    {
        root->LoadFromXml(item);
        root->RelayoutWindow();
        root->ComputeMinimalSizes();
        root->RelayoutWindow();
    }
    catch (const ZpException&)
    {
    }
    ZpXmlItem::TreeIterator it(&item);
    for (ZpXmlItem* sub = it.Next(); sub != nullptr; sub = it.Next())
    {
        if (!sub->HasAttribute(ZpString::FromText("type")))
            continue;
        try
        {
            std::unique_ptr<ZpValue> value(ZpControl::ZpXmlLoader::CreateValue(*sub));
        }
        catch (const ZpException&)
        {
        }
    }
    root.reset();
    return 0;
}
