/*
 * Builds a root box with two child boxes of the same class and records their clicks and double
 * clicks as text. Handlers append to the trace as events are delivered, and GetTrace joins the
 * lines without clearing them. Unhandled keys reach the root box, which ends the message loop on
 * Q.
 */
#include "support/zp_window_script.h"

#include "graphics/zp_drawer.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

namespace {

class ScriptBox : public ZpControl
{
public:
    ScriptBox(ZpControl* parent, const char* name, ZpColor fill)
        : ZpControl(parent, ZpString::FromText(name))
        , mFill(fill)
    {
    }
    void DrawContent(ZpDrawer& drawer) override
    {
        ZpSize size = GetShownSize();
        // Rectangles include their right and bottom edges: an 80 x 60 box fills 0..79 by 0..59,
        // and the second fill covers 8..71 by 8..51, leaving a border 8 pixels wide.
        drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), mFill, ZpColorOp::Copy);
        drawer.FillRectangle(ZpRect(8, 8, size.width - 9, size.height - 9), ZpColor(240, 240, 240, 255),
                             ZpColorOp::Alphablend);
    }
    // The root is the first key handler: a Q that nobody took ends the loop.
    int32_t OnUnhandledEvent(const ZpSystemEvent& event) override
    {
        // The children share this class, so the root check keeps them from quitting; their other
        // events go to the base class.
        if (IsRoot() && event.type == ZpSystemEvent::kKeyDown && event.keyCode == 'Q')
        {
            if (ZpWindows* windows = ZpGetWindows())
                windows->GetWindowSystem()->Quit(0);
            return 1;
        }
        return ZpControl::OnUnhandledEvent(event);
    }

private:
    ZpColor mFill;
};

std::string NameOf(ZpObject* sender)
{
    // The cast holds because both handlers are connected only to controls.
    const ZpString& name = static_cast<ZpControl*>(sender)->GetName();
    std::string out;
    // Narrows each character to one char, which suits the ASCII names used here.
    for (int32_t i = 0; i < name.GetLength(); ++i)
        out.push_back(static_cast<char>(name[i]));
    return out;
}

} // namespace

ZpScriptWindow::ZpScriptWindow()
{
    auto* window = new ScriptBox(nullptr, "Driven", ZpColor(60, 40, 20, 255));
    mWindow.reset(window);
    window->SetSize(kWidth, kHeight);
    window->SetPosition(kLeft, kTop);
    window->SetFlag(ZpControl::kAutoSaveState, false);
    window->SetFlag(ZpControl::kMoveToScreenCenter, false);
    // The centres must match the header's constants: 20 + 40 = 60 and 20 + 30 = 50 here, 130 + 40
    // = 170 for the second box.
    auto* first = new ScriptBox(window, "first", ZpColor(200, 40, 40, 255));
    first->SetPosition(20, 20);
    first->SetSize(80, 60);
    auto* second = new ScriptBox(window, "second", ZpColor(40, 160, 40, 255));
    second->SetPosition(130, 20);
    second->SetSize(80, 60);
    for (ZpControl* box : {static_cast<ZpControl*>(first), static_cast<ZpControl*>(second)})
    {
        box->GetClickEvent().Connect(this, &ZpScriptWindow::OnClick);
        box->GetDoubleClickEvent().Connect(this, &ZpScriptWindow::OnDoubleClick);
    }
    window->CreateWindow(nullptr, true);
    window->ShowWindowTree();
    // Sets the place again once shown, with inclusive edges: right 200 + 240 - 1 = 439, bottom 150
    // + 160 - 1 = 309.
    window->SetWindowRect(ZpRect(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1));
    window->ActivateWindow();
}

ZpScriptWindow::~ZpScriptWindow() = default;

std::string ZpScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    return text;
}

void ZpScriptWindow::OnClick(const ZpOnClickParams& params)
{
    mTrace.push_back("click " + NameOf(params.sender) + " " + std::to_string(params.x) + " " +
                     std::to_string(params.y));
}

void ZpScriptWindow::OnDoubleClick(const ZpOnClickParams& params)
{
    mTrace.push_back("double " + NameOf(params.sender) + " " + std::to_string(params.x) + " " +
                     std::to_string(params.y));
}
