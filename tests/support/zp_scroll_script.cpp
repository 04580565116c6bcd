#include "support/zp_scroll_script.h"

#include "support/zp_script_root.h"

#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_splitter.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

ZpScrollScriptWindow::ZpScrollScriptWindow(ZpStyle* style)
{
    auto* window = new ZpScriptRoot("Scrolling", style, ZpRect(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1));
    mWindow.reset(window);
    mBar = new ZpScrollBar(window, ZpString("bar"), 1, 0, 99, 0, 10, 5);
    mBar->SetPosition(10, 10);
    mBar->SetSize(200, 14);
    mTabs = new ZpTabSet(window, ZpString("tabs"));
    mTabs->SetPosition(10, 40);
    mTabs->SetSize(200, 24);
    for (int32_t i = 0; i < 5; ++i)
    {
        ZpString text("Tab ");
        text.Append(ZpString::FromInteger(i));
        mTabs->AddTab(ZpContent(text), nullptr, 50);
    }
    mSplitter = new ZpSplitter(window, ZpString("split"));
    mSplitter->SetPosition(10, 80);
    mSplitter->SetSize(280, 100);
    mSplitter->SetGridSize(2, 1);
    mSplitter->SetCell(0, 0, new ZpControl(mSplitter, ZpString("left")));
    mSplitter->SetCell(1, 0, new ZpControl(mSplitter, ZpString("right")));
    mBar->GetNotifyEvent().Connect(this, &ZpScrollScriptWindow::OnScroll);
    mTabs->GetNotifyEvent().Connect(this, &ZpScrollScriptWindow::OnTab);
    window->ShowAtPlace();
}

ZpScrollScriptWindow::~ZpScrollScriptWindow() = default;

ZpPoint ZpScrollScriptWindow::ToScreen(ZpControl* control, int32_t x, int32_t y) const
{
    return static_cast<ZpScriptRoot*>(mWindow.get())->ToScreen(control, x, y);
}

ZpPoint ZpScrollScriptWindow::GetArrowPoint() const
{
    int32_t arrow = 0;
    if (auto* style = dynamic_cast<ZpTexturedStyle*>(&mBar->GetStyle()))
        arrow = style->hScrollBar.arrowSize;
    return ToScreen(mBar, mBar->GetWidth() - 1 - arrow / 2, mBar->GetHeight() / 2);
}

ZpPoint ZpScrollScriptWindow::GetTabPoint() const
{
    const ZpRect tab = mTabs->GetTabRect(1);
    return ToScreen(mTabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
}

ZpPoint ZpScrollScriptWindow::GetBarPoint() const
{
    const ZpRect client = mSplitter->GetClientRect();
    return ToScreen(mSplitter, client.left + int32_t(mSplitter->GetColumns()[0].size) + 1, 50);
}

std::string ZpScrollScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    text += "split " + std::to_string(int32_t(mSplitter->GetColumns()[0].size)) + " " +
            std::to_string(int32_t(mSplitter->GetColumns()[1].size)) + "\n";
    return text;
}

void ZpScrollScriptWindow::OnScroll(const ZpOnNotifyParams&)
{
    mTrace.push_back("scroll " + std::to_string(mBar->GetPosition()));
}

void ZpScrollScriptWindow::OnTab(const ZpOnNotifyParams&)
{
    mTrace.push_back("tab " + std::to_string(mTabs->GetSelection()));
}
