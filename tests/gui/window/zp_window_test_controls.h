#pragma once
// Controls for the window system tests: a box that fills itself with one colour and a target that
// records the events it is given as text.

#include <string>
#include <vector>

#include "graphics/zp_drawer.h"
#include "gui/window/zp_control.h"

class ZpFilledBox : public ZpControl
{
public:
    ZpFilledBox(ZpControl* parent, const ZpString& name, ZpColor fill)
        : ZpControl(parent, name)
        , color(fill)
    {
    }
    void DrawContent(ZpDrawer& drawer) override
    {
        ZpSize size = GetShownSize();
        drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), color, ZpColorOp::Copy);
    }
    ZpColor color;
};

// Logs "click NAME", "double NAME" and "notify NAME", NAME being the sending control's name.
class ZpEventRecorder : public ZpEventTarget
{
public:
    void OnClick(const ZpOnClickParams& p) { log.push_back("click " + Name(p.sender)); }
    void OnDoubleClick(const ZpOnClickParams& p) { log.push_back("double " + Name(p.sender)); }
    void OnNotify(const ZpOnNotifyParams& p) { log.push_back("notify " + Name(p.sender)); }
    static std::string Name(ZpObject* sender)
    {
        const ZpString& name = static_cast<ZpControl*>(sender)->GetName();
        std::string out;
        for (int32_t i = 0; i < name.GetLength(); ++i)
            out.push_back(static_cast<char>(name[i]));
        return out;
    }
    std::vector<std::string> log;
};
