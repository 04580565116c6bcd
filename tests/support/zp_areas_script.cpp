/*
 * Builds an areas editor over a graph the object holds itself, shows it at a fixed place and tells
 * where its controls lie on the screen. The point getters read the window's rectangle at each
 * call, so they follow its current place. The notify and OK handlers append to one trace, which
 * GetTrace joins and closes with the areas as they stand then.
 */
#include "support/zp_areas_script.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <algorithm>
#include <cmath>

ZpAreasScriptWindow::ZpAreasScriptWindow(ZpStyle* style)
{
    const struct
    {
        const char* name;
        double from, to;
        int32_t row;
    } areas[] = {{"Low", 40.0, 250.0, 0}, {"High", 2000.0, 12000.0, 1}};
    for (const auto& a : areas)
    {
        auto* item = new ZpAreasGraphT<ZpValueFrequencyLog>::Item;
        item->mName = ZpString(a.name);
        // Both bounds are stored as base-10 logarithms: 250 becomes about 2.398 and 2000 about
        // 3.301.
        item->mFrom.SetNumber(std::log10(a.from));
        item->mTo.SetNumber(std::log10(a.to));
        item->mRow = a.row;
        mGraph.mItems.Add(item);
    }
    mEditor = std::make_unique<ZpAreasGraphT<ZpValueFrequencyLog>::Editor>(nullptr, ZpString("ZpEqualizerAreasEditor"),
                                                                          &mGraph);
    ZpControl* window = mEditor.get();
    window->SetStyle(style);
    window->SetFlag(ZpControl::kMoveToScreenCenter, false);
    mEditor->GetNotifyEvent().Connect(this, &ZpAreasScriptWindow::OnNotify);
    mEditor->GetOkButton()->GetButtonClickEvent().Connect(this, &ZpAreasScriptWindow::OnOk);
    window->ComputeMinimalSizes();
    window->ShowWindowTree();
    // The size the window took for its controls, at the script's place.
    const ZpRect shown = window->GetWindowSystem()->GetWindowRect(window);
    // A narrower window is widened to 480 pixels; the height stays as shown. The rectangle's edges
    // are inclusive, so a width of 480 ends at 200 + 480 - 1 = 679.
    const int32_t width = std::max(int32_t(shown.GetWidth()), 480), height = int32_t(shown.GetHeight());
    window->SetWindowRect(ZpRect(kLeft, kTop, kLeft + width - 1, kTop + height - 1));
    window->ActivateWindow();
}

ZpAreasScriptWindow::~ZpAreasScriptWindow()
{
    // mTrace is declared after mEditor and would be destroyed before it. Closing the editor here
    // keeps the trace and the graph alive for whatever the editor still does on its way out.
    mEditor.reset();
}

ZpPoint ZpAreasScriptWindow::ToScreen(ZpControl* control, int32_t x, int32_t y) const
{
    const ZpRect rect = mEditor->GetWindowSystem()->GetWindowRect(mEditor.get());
    return ZpPoint{rect.left + control->GetOriginX() + x, rect.top + control->GetOriginY() + y};
}

ZpPoint ZpAreasScriptWindow::GetAddPoint() const
{
    ZpControl* add = mEditor->GetAddButton();
    return ToScreen(add, add->GetWidth() / 2, add->GetHeight() / 2);
}

ZpPoint ZpAreasScriptWindow::GetFirstCheckPoint() const
{
    const ZpRect box = mEditor->GetList()->GetCheckBoxRect(0);
    return ToScreen(mEditor->GetList(), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

ZpPoint ZpAreasScriptWindow::GetRowPoint() const
{
    ZpControl* row = mEditor->GetTracker("Row");
    // Multiplying before dividing keeps the integer share: a width of 101 gives 303 / 4 = 75.
    return ToScreen(row, row->GetWidth() * 3 / 4, row->GetHeight() / 2);
}

ZpPoint ZpAreasScriptWindow::GetOkPoint() const
{
    ZpControl* ok = mEditor->GetOkButton();
    return ToScreen(ok, ok->GetWidth() / 2, ok->GetHeight() / 2);
}

std::string ZpAreasScriptWindow::Areas() const
{
    std::string text;
    for (const auto* item : mGraph.mItems)
    {
        // Only the low two flag bits are written: an item "Low" with flags 5 in row 0 reads
        // "Low/1/0".
        if (!text.empty())
            text += " ";
        text += item->mName.ToUTF8String() + "/" + std::to_string(item->mFlags & 3) + "/" + std::to_string(item->mRow);
    }
    return text;
}

void ZpAreasScriptWindow::OnNotify(const ZpOnNotifyParams&)
{
    // Only the count: when a posted notification arrives depends on the input's pace.
    mTrace.push_back("notify");
}

void ZpAreasScriptWindow::OnOk(const ZpOnClickParams&)
{
    mTrace.push_back("ok " + Areas());
    if (ZpWindows* windows = ZpGetWindows())
        windows->GetWindowSystem()->Quit(0);
}

std::string ZpAreasScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    return text + "areas " + Areas() + "\n";
}
