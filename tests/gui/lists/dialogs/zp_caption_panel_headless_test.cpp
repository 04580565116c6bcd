// The caption panel the textured style lays over a captioned control's band: the standard buttons
// by the control's bits and flags, the control's own caption buttons after them, their clicks, and
// the Help button's export with Ctrl, Alt and Shift (the page checked by Debian's xmllint).
#include "gui/controls/zp_caption_panel.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_documentation_export.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/zp_caption_button.h"
#include "support/zp_caption_checks.h"
#include "zp_dialogs_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Instance = ZpTexturedStyle::ControlCaptionInstance;
using B = ZpTexturedStyle::CaptionButton;

// The caption buttons' clicks, in order.
struct ItemClicks : ZpEventTarget
{
    void OnItem(const ZpOnItemParams<ZpCaptionButton*>& params) { items.push_back(params.item); }
    std::vector<ZpCaptionButton*> items;
};

ZpControl* Named(ZpControl* parent, const char* name)
{
    for (ZpControl* c : parent->GetChildren())
        if (c->GetName() == ZpString(name))
            return c;
    return nullptr;
}

class ZpCaptionPanelTest : public ZpDialogsTest
{
protected:
    static Instance* Of(ZpControl& control)
    {
        return static_cast<Instance*>(ZpTexturedStyle::FindCaptionInstance(control));
    }
    void Relayout(ZpControl& control)
    {
        control.GetRoot()->RelayoutWindow();
        Pump();
    }
    // The names of the panel's shown buttons from the right edge to the left.
    static std::string FromTheRight(ZpControl& control)
    {
        ZpControl* panel = Of(control)->GetPanel();
        std::vector<ZpControl*> shown;
        for (ZpControl* child : panel->GetChildren())
            if (child->IsVisible())
                shown.push_back(child);
        std::sort(shown.begin(), shown.end(), [](ZpControl* a, ZpControl* b) { return a->GetPosX() > b->GetPosX(); });
        std::string names;
        for (ZpControl* c : shown)
            names += (names.empty() ? "" : " ") + c->GetName().ToUTF8String();
        return names;
    }
};

} // namespace

TEST_F(ZpCaptionPanelTest, StandardButtonsFollowTheBitsAndFlags)
{
    main->SetCaptionButtons(15);
    main->SetFlag(ZpControl::kStretchX, true);
    main->SetFlag(ZpControl::kStretchY, true);
    Relayout(*main);
    ASSERT_NE(Of(*main), nullptr);
    EXPECT_EQ(FromTheRight(*main), "Close Maximize Minimize Help");
    ZpControl* panel = Of(*main)->GetPanel();
    EXPECT_EQ(panel->GetName().ToUTF8String(), "CaptionPanel");
    EXPECT_EQ(Of(*main)->GetCount(), 4);
    // Over the band: the default pack's large caption, 28 high, content borders 8 at the sides.
    EXPECT_EQ(panel->GetPosX(), 8);
    EXPECT_EQ(panel->GetPosY(), 0);
    EXPECT_EQ(panel->GetHeight(), 28);
    EXPECT_EQ(panel->GetWidth(), main->GetWidth() - 16);

    main->SetFlag(ZpControl::kCollapsable, true);
    Relayout(*main);
    EXPECT_EQ(FromTheRight(*main), "Close Maximize Minimize Collapse Help");

    // Stretching one way only: Maximize is hidden, not made again.
    ZpButton* maximize = Of(*main)->GetStandardButton(B::kMaximize);
    main->SetFlag(ZpControl::kStretchY, false);
    Relayout(*main);
    EXPECT_EQ(FromTheRight(*main), "Close Minimize Collapse Help");
    EXPECT_EQ(Of(*main)->GetStandardButton(B::kMaximize), maximize);
    EXPECT_FALSE(maximize->IsVisible());

    // A child panel: Close, Maximize and Minimize need a root; with its parent's help no Help.
    auto* child = new ZpPanel(main.get(), ZpString("child"), true);
    child->SetCaption(ZpString("Child"), 2);
    child->SetCaptionButtons(15);
    child->SetPosition(10, 10);
    child->SetSize(200, 80);
    Relayout(*main);
    ASSERT_NE(Of(*child), nullptr);
    EXPECT_EQ(FromTheRight(*child), "Help");
    child->SetFlag(ZpControl::kUseParentHelp, true);
    Relayout(*main);
    EXPECT_EQ(FromTheRight(*child), "");
    // No caption: the panel is hidden and the instance kept.
    child->SetCaptionType(0);
    Relayout(*main);
    ASSERT_NE(Of(*child), nullptr);
    EXPECT_FALSE(Of(*child)->GetPanel()->IsVisible());
}

TEST_F(ZpCaptionPanelTest, OwnCaptionButtonsComeAfterTheStandardOnesAndReachTheirDescriptions)
{
    main->SetCaptionButtons(ZpControl::kCaptionClose);
    bool bypassed = false;
    auto* a = new ZpCaptionButton(ZpString(), ZpContent(ZpString("Random")), false, ZpStorageRef<bool>());
    auto* b = new ZpCaptionButton(ZpString("B"), ZpContent(ZpString("Bypass")), true, ZpStorageRef<bool>(&bypassed));
    b->SetFlag(ZpCaptionButton::kGapBefore, true);
    b->SetSecondContent(ZpContent(ZpString("Bypassed")));
    main->AddCaptionButton(a);
    main->AddCaptionButton(b);
    ItemClicks clicks;
    b->GetClickEvent().Connect(&clicks, &ItemClicks::OnItem);
    Relayout(*main);
    // B first (right of A); a named description names its button, an unnamed one is named by its
    // place in the list. B's gap counts since Close stands to its right.
    EXPECT_EQ(FromTheRight(*main), "Close B Button0");
    ZpControl* close = Of(*main)->GetStandardButton(B::kClose);
    ZpControl* buttonB = Named(Of(*main)->GetPanel(), "B");
    ZpControl* buttonA = Named(Of(*main)->GetPanel(), "Button0");
    ASSERT_NE(buttonB, nullptr);
    ASSERT_NE(buttonA, nullptr);
    const int32_t space = main->GetStyle().GetMetric(ZpStyle::kMetricLayoutSpace);
    EXPECT_EQ(close->GetPosX() - (buttonB->GetPosX() + buttonB->GetWidth()), space + ZpTexturedStyle::kCaptionGap);
    EXPECT_EQ(buttonB->GetPosX() - (buttonA->GetPosX() + buttonA->GetWidth()), space) << "A asks for no gap";

    // The toggle shows its second content while on; a click writes the bound bool and raises the
    // description's event once.
    auto* toggle = static_cast<ZpButton*>(buttonB);
    ClickOn(toggle);
    Pump();
    EXPECT_TRUE(bypassed);
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_EQ(clicks.items, (std::vector<ZpCaptionButton*>{b}));
    EXPECT_EQ(toggle->GetContent()->mText.ToUTF8String(), "Bypassed");
    ClickOn(toggle);
    Pump();
    EXPECT_FALSE(bypassed);
    EXPECT_EQ(clicks.items.size(), 2u);

    // Without a standard button to its right the gap does not count.
    main->SetCaptionButtons(0);
    Relayout(*main);
    EXPECT_EQ(FromTheRight(*main), "B Button0");
    EXPECT_EQ(Of(*main)->GetPanel()->GetWidth() - (buttonB->GetPosX() + buttonB->GetWidth()), 0);
}

// Destroying the control deletes the panel, the standard buttons and the buttons made for its
// caption buttons exactly once (the sanitizer build reports any second delete).
TEST_F(ZpCaptionPanelTest, DestroyingTheControlDropsEverythingOnce)
{
    auto* child = new ZpPanel(main.get(), ZpString("child"), true);
    child->SetCaption(ZpString("Child"), 1);
    child->SetPosition(10, 10);
    child->SetSize(200, 80);
    child->AddCaptionButton(new ZpCaptionButton(ZpString("A"), ZpContent(ZpString("A")), false, ZpStorageRef<bool>()));
    Relayout(*main);
    ASSERT_NE(Of(*child), nullptr);
    const int32_t before = main->GetChildCount();
    delete child;
    EXPECT_EQ(main->GetChildCount(), before - 1);
    Relayout(*main);

    // Clearing a container deletes each child whole: a captioned grandchild's panel goes with its
    // own control's destruction.
    auto* box = new ZpPanel(main.get(), ZpString("box"), false);
    box->SetPosition(10, 10);
    box->SetSize(200, 80);
    auto* captioned = new ZpPanel(box, ZpString("captioned"), true);
    captioned->SetCaption(ZpString("Captioned"), 2);
    captioned->SetSize(200, 60);
    captioned->AddCaptionButton(new ZpCaptionButton(ZpString("A"), ZpContent(ZpString("A")), false, ZpStorageRef<bool>()));
    Relayout(*main);
    ASSERT_NE(Of(*captioned), nullptr);
    box->DeleteChildren(0);
    EXPECT_EQ(box->GetChildCount(), 0);
    main->DeleteChildren(0);
    Relayout(*main);
}

// A tree that outlives the style that made its caption panels (the window manager's style gone or
// replaced) still deletes each made button once: the control's caption buttons drop what they hold
// before its children go, whichever style it has by then.
TEST_F(ZpCaptionPanelTest, ATreeDestroyedAfterItsStyleWentDropsItsButtonsOnce)
{
    for (const bool clear : {false, true})
    {
        auto root = std::make_unique<ZpPanel>(nullptr, ZpString("own"), true);
        root->SetStyle(&main->GetStyle());
        auto* captioned = new ZpPanel(root.get(), ZpString("captioned"), true);
        captioned->SetCaption(ZpString("Captioned"), 2);
        captioned->SetSize(200, 60);
        auto* description = new ZpCaptionButton(ZpString("A"), ZpContent(ZpString("A")), false, ZpStorageRef<bool>());
        captioned->AddCaptionButton(description);
        root->SetSize(240, 100);
        root->RelayoutWindow();
        ASSERT_NE(Of(*captioned), nullptr);
        ASSERT_NE(ZpMadeCaptionButton(*description), nullptr);
        root->SetStyle(&ZpGetFallbackStyle());
        if (clear)
            root->DeleteChildren(0);
        root.reset();
    }
}

TEST_F(ZpCaptionPanelTest, HelpWithCtrlAltShiftExportsTheWindowsHelp)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    ZpInstallMenuHooks();
    main->SetControlType(2);
    main->SetCaptionButtons(ZpControl::kCaptionHelp);
    main->SetHelpText(ZpString("<name>Main</name> window with a <b>caption</b> & help"));
    Relayout(*main);
    ZpButton* help = Of(*main)->GetStandardButton(B::kHelp);
    ASSERT_NE(help, nullptr);
    const std::filesystem::path out = mFolder / "exported";
    std::filesystem::create_directories(out);
    bool asked = false;
    ZpFileDialog* shown = nullptr;
    Script({[&] {
        shown = dynamic_cast<ZpFileDialog*>(ws->GetActiveWindow());
        ASSERT_NE(shown, nullptr) << "no file dialog";
        asked = true;
        shown->GetFileNameEdit()->SetText(ZpString::FromUTF8((out / "manual").generic_string()));
        ClickOn(shown->GetOkButton());
    }, [&] {
        // Nothing else may wait for an answer (an error box, a question).
        ZpControl* w = ws->GetActiveWindow();
        ADD_FAILURE() << "a window was left open: " << (w ? w->GetName().ToUTF8String() : "none");
        if (w != nullptr)
            w->EndModal(2);
    }});
    // The click with Ctrl, Alt and Shift held.
    const uint8_t held = kZpModifierCtrl | kZpModifierAlt | kZpModifierShift;
    const int32_t x = help->GetOriginX() + help->GetWidth() / 2, y = help->GetOriginY() + help->GetHeight() / 2;
    ws->InjectMouse(main.get(), ZpSystemEvent::kLeftDown, x, y, held | kZpModifierLeftButton);
    ws->InjectMouse(main.get(), ZpSystemEvent::kLeftUp, x, y, held);
    Pump();
    EXPECT_TRUE(asked);
    const std::filesystem::path page = out / "manual.htm";
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + page.string() + "' >/dev/null 2>&1").c_str()), 0);
}
