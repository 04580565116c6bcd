#pragma once
// The scripted areas window of the real-input test, the same in both builds: the window "Area
// settings" on a graph of two areas ("Low", "High") at (200, 150) on the screen. Every notification
// of the window is traced; a click on OK traces the areas and ends the message loop.
// The headless run and the Win32 run under real X input must trace the same lines.

#include "gui/graphs/zp_areas_editor.h"

#include <memory>
#include <string>
#include <vector>

class ZpStyle;

class ZpAreasScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;

    // Needs the window manager; shows the window at its place.
    explicit ZpAreasScriptWindow(ZpStyle* style);
    ~ZpAreasScriptWindow() override;

    ZpControl* GetWindow() const { return mEditor.get(); }
    ZpAreasGraphT<ZpValueFrequencyLog>& GetGraph() { return mGraph; }
    // Screen points of the script: the "Add" button, the first row's check box, three quarters of
    // the "Row" tracker and the OK button.
    ZpPoint GetAddPoint() const;
    ZpPoint GetFirstCheckPoint() const;
    ZpPoint GetRowPoint() const;
    ZpPoint GetOkPoint() const;
    // One line per notification, then the areas at the end.
    std::string GetTrace() const;

private:
    ZpPoint ToScreen(ZpControl* control, int32_t x, int32_t y) const;
    std::string Areas() const;
    void OnNotify(const ZpOnNotifyParams&);
    void OnOk(const ZpOnClickParams&);

    ZpAreasGraphT<ZpValueFrequencyLog> mGraph;
    std::unique_ptr<ZpAreasGraphT<ZpValueFrequencyLog>::Editor> mEditor;
    std::vector<std::string> mTrace;
};
