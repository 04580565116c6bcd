#pragma once
// A graph editor in a window of the default style pack, and graphs that record what the editor
// asks of them.

#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_zoomer.h"
#include "gui/graphs/zp_graph_editor.h"
#include "io/zp_xml_item.h"

#include <string>
#include <vector>

// Answers events with a fixed result and logs its id; fills the plot in its colour.
class ZpRecordingGraph : public ZpGraph
{
public:
    ZpRecordingGraph(int32_t id, std::vector<int32_t>* log)
        : mId(id)
        , mLog(log)
    {
    }
    void GetRange(double& x0, double& x1, double& y0, double& y1) override
    {
        x0 = range[0], x1 = range[1], y0 = range[2], y1 = range[3];
    }
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override
    {
        if (fill.a != 0)
            drawer.FillRectangle(editor.GetPlotRect(), fill, ZpColorOp::Copy);
    }
    int32_t OnEvent(ZpGraphEditor&, const ZpSystemEvent& event) override
    {
        if (mLog != nullptr && (event.type == ZpSystemEvent::kLeftDown || event.type == ZpSystemEvent::kLeftUp))
            mLog->push_back(mId);
        return answer;
    }
    void OnViewChanged(ZpGraphEditor&) override { ++viewChanges; }
    bool SaveState(ZpXmlItem& item) override
    {
        if (state.empty())
            return false;
        item.SetAttribute(ZpString("v"), ZpString::FromUTF8(state));
        return true;
    }
    void LoadState(ZpXmlItem& item) override { loaded = item.GetAttribute(ZpString("v"), ZpString()).ToUTF8String(); }

    double range[4] = {0.0, 1.0, 0.0, 1.0};
    ZpColor fill = ZpColor(0, 0, 0, 0);
    int32_t answer = 0;
    int32_t viewChanges = 0;
    std::string state;
    std::string loaded = "-";

private:
    int32_t mId;
    std::vector<int32_t>* mLog;
};

class ZpGraphEditorTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        ZpRegisterGraphControls();
    }
    // An editor of that size below the window's caption band, not yet shown.
    ZpGraphEditor* MakeEditor(int32_t width, int32_t height)
    {
        ZpControl* root = MakeWindow(width + 16, height + 48);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        editor = new ZpGraphEditor(root, ZpString("graph"));
        editor->SetPosition(8, 12);
        editor->SetSize(width, height);
        return editor;
    }
    // A mouse event at editor coordinates.
    void Mouse(int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZpSystemEvent event = ZpMouseEvent(type, editor->GetOriginX() + x, editor->GetOriginY() + y, wheel);
        event.modifiers = modifiers;
        window->DispatchEvent(event);
        Pump();
    }
    void Character(char16_t c)
    {
        ZpSystemEvent event;
        event.type = ZpSystemEvent::kCharacter;
        event.character = uint16_t(c);
        editor->SetFocus();
        window->DispatchEvent(event);
        Pump();
    }
    double XSize() const { return editor->mXTo - editor->mXFrom; }
    double YSize() const { return editor->mYTo - editor->mYFrom; }

    ZpGraphEditor* editor = nullptr;
};
