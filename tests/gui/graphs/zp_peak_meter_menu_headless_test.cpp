// The peak meter's channel menu on the headless window system: a right click on a bar of an item
// in a group offers the windows of shown channels and moves the group's first shown channel.
#include "gui/graphs/zp_peak_meter.h"

#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/zp_window_system_headless.h"

#include <string>
#include <vector>
namespace {

class ZpPeakMeterMenuTest : public ZpScrollControlsTest
{
protected:
    ZpPeakMeterItem* MakeItem()
    {
        ZpControl* root = MakeWindow(200, 260);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* item = new ZpPeakMeterItem(root, ZpString("In"), ZpPeakMeterItem::kLevel);
        item->SetPosition(8, 12);
        item->SetSize(80, 200);
        return item;
    }
    struct Counter : ZpEventTarget
    {
        void OnNotify(const ZpOnNotifyParams&) { ++count; }
        int32_t count = 0;
    };
    // A right click on the item's second bar; the idle step picks the menu's row (-1: Escape)
    // and records the rows shown.
    void RightClickBar(ZpPeakMeterItem* item, int32_t row)
    {
        auto* hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
        bool done = false;
        hws->SetIdleHandler([&, hws] {
            if (done)
                return false;
            done = true;
            auto* menu = dynamic_cast<ZpMenu*>(hws->GetActiveWindow());
            if (menu == nullptr)
                return false;
            for (int32_t i = 0; i < menu->GetItemCount(); ++i)
                rows.push_back(menu->GetItem(i)->GetText().ToUTF8String());
            if (row < 0)
            {
                hws->InjectKey(menu, ZpSystemEvent::kKeyDown, 27);
                return true;
            }
            const ZpRect r = menu->GetItemRect(row);
            hws->InjectMouse(menu, ZpSystemEvent::kMouseMove, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            hws->InjectMouse(menu, ZpSystemEvent::kLeftDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            hws->InjectMouse(menu, ZpSystemEvent::kLeftUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
        });
        ZpControl* bar = item->GetBar(1);
        const int32_t x = bar->GetOriginX() + bar->GetWidth() / 2, y = bar->GetOriginY() + bar->GetHeight() / 2;
        hws->InjectMouse(window.get(), ZpSystemEvent::kMouseMove, x, y);
        hws->InjectMouse(window.get(), ZpSystemEvent::kRightDown, x, y, kZpModifierRightButton);
        hws->InjectMouse(window.get(), ZpSystemEvent::kRightUp, x, y);
        Pump();
        hws->SetIdleHandler(nullptr);
    }
    std::vector<std::string> rows;
};

} // namespace

TEST_F(ZpPeakMeterMenuTest, ARightClickOnABarChoosesTheShownChannels)
{
    ZpPeakMeterItem* item = MakeItem();
    ZpPeakMeter<3, 8> group;
    group.SetChannels(2, 4);
    group.SetItem(0, item);
    Show();
    Counter chosen;
    item->GetChannelMenuEvent().Connect(&chosen, &Counter::OnNotify);
    RightClickBar(item, 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"Show channels 1 & 2", "Show channels 2 & 3", "Show channels 3 & 4"}));
    EXPECT_EQ(group.GetFirstShownChannel(), 2);
    EXPECT_EQ(chosen.count, 1);

    // Escape keeps the window of channels.
    rows.clear();
    RightClickBar(item, -1);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(group.GetFirstShownChannel(), 2);
    EXPECT_EQ(chosen.count, 1);

    // Every channel shown, or no group: no menu.
    group.SetChannels(4, 4);
    rows.clear();
    RightClickBar(item, 0);
    EXPECT_TRUE(rows.empty());
    group.SetItem(0, nullptr);
    group.SetChannels(2, 4);
    RightClickBar(item, 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(item->GetGroup(), nullptr);
}
