#pragma once
// The menu bar: a row of captions, each opening a drop-down menu below itself or acting as a
// command of its own, every choice reported through OnMenu. The window menu is a bare top-level
// window set up like a popup menu, for popups that hold arbitrary controls.

#include "gui/lists/menus/zp_menu.h"

template <class Menu>
class ZpMenuBarT;

// Record of the bar's OnMenu: the drop-down (null for a command item) and the chosen object (the
// menu's chosen item, or the bar's command item).
struct ZpOnMenuParams
{
    ZpEventProcessor* processor;
    ZpObject* sender;
    ZpObject* menu;
    ZpObject* item;
};

template <class Menu>
class ZpMenuBarT : public ZpControl
{
public:
    // Tag of an item's corrector in its menu's property table.
    static constexpr uint32_t kCorrectorTag = 0x4D425243;

    class Item : public ZpObject
    {
    public:
        // A menu given is watched: when someone else deletes it, the item becomes a command item.
        Item(const ZpContent& content, Menu* menu, bool ownsMenu, bool enabled);
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        ~Item() override;

        ZpContent mContent;
        Menu* mMenu = nullptr;
        // Bit 0 owns the menu, bit 1 enabled.
        uint8_t mFlags = 0;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        ZpHeldPointer mUserData;
        ZpOnNotifyEvent mOnChoose;
    };

    // Lives in the menu's property table and forgets the menu in its item when the menu goes.
    class ItemCorrector : public ZpObject
    {
    public:
        explicit ItemCorrector(Item* item)
            : mItem(item)
        {
        }
        ~ItemCorrector() override;
        Item* mItem;
    };

    ZpMenuBarT(ZpControl* parent, const ZpString& name);
    ~ZpMenuBarT() override;

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    virtual void DrawItemContent(ZpDrawer& drawer, int32_t index, const ZpRect& rect, int32_t visualState);

    // Appends (the bar owns the item; no relayout).
    void AddMenuBarItem(Item* item);
    int32_t GetItemCount() const { return int32_t(mItems.GetCount()); }
    Item* GetItem(int32_t index) const { return index >= 0 && index < GetItemCount() ? mItems.Get(index) : nullptr; }
    // Control coordinates; -1 when no span holds the point.
    int32_t GetItemAt(int32_t x, int32_t y);
    ZpRect GetItemRect(int32_t index);
    void SetHot(int32_t index);
    void OpenItem(int32_t index);
    int32_t GetHot() const { return mHot; }
    bool IsOpen() const { return mOpen != 0; }
    ZpEvent<ZpOnMenuParams, ZpHandlerNoAdditionals>& GetMenuEvent() { return mOnMenu; }

protected:
    // Measures every caption at the height.
    void MeasureItems(int32_t height);
    int32_t Metric(int32_t index);

    ZpList<Item, 2> mItems;
    int32_t mHot = -1;
    uint8_t mOpen = 0;
    ZpEvent<ZpOnMenuParams, ZpHandlerNoAdditionals> mOnMenu;
};

class ZpMenuBar : public ZpMenuBarT<ZpMenu>
{
public:
    ZpMenuBar(ZpControl* parent, const ZpString& name);
    // The control properties, then one item per child element "item": its content the caption, its
    // own "item" children a drop-down menu the item owns.
    void LoadFromXml(ZpXmlItem& item) override;
};

class ZpWindowMenu : public ZpControl
{
public:
    explicit ZpWindowMenu(ZpControl* owner);
};
