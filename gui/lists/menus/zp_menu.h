#pragma once
// Popup menus: a list box in a top-level window of its own, shown at the pointer and run modally
// until an item is chosen or the menu is cancelled, or opened without a modal loop for a host
// control (the menu bar). Items may carry submenus, which open beside their item as the pointer or
// the keyboard reaches it. A menu taller than the work area is laid out in several columns.

#include "gui/lists/zp_list_box.h"

class ZpMenu;

// The system event a menu with a host sends the host when it ends: otherWindow is the menu,
// keyCode the end code (1 chosen, 2 cancelled).
constexpr int32_t kZpMenuClosed = 21;

class ZpMenuItem : public ZpObject
{
public:
    ZpMenuItem(const ZpContent& content, int32_t commandId);
    // A row of an icon column (iconIndex -1: none) and the text; the text is shown literally.
    ZpMenuItem(const ZpString& text, int32_t iconIndex, int32_t commandId);
    // The same with the title in bold and the description below it.
    ZpMenuItem(const ZpString& title, const ZpString& description, int32_t iconIndex, int32_t commandId);
    ZpMenuItem(const ZpMenuItem&) = delete;
    ZpMenuItem& operator=(const ZpMenuItem&) = delete;
    ~ZpMenuItem() override;

    const ZpContent& GetContent(bool /*current*/) const { return mContent; }
    // The plain text the item was made from (the content's text for a prepared content).
    const ZpString& GetText() const { return mText; }
    // owns: the submenu is deleted with the item (or when replaced).
    void SetSubmenu(ZpMenu* submenu, bool owns);
    ZpMenu* GetSubmenu() const { return mSubmenu; }
    ZpOnNotifyEvent& GetChooseEvent() { return mOnChoose; }

    uint8_t mFlags = kZpNewItemFlags;
    int32_t mCommandId = 0;
    ZpMenu* mSubmenu = nullptr;
    uint8_t mOwnsSubmenu = 0;
    ZpContent mContent;
    ZpOnNotifyEvent mOnChoose;
    ZpHeldPointer mUserData;
    ZpString mText;
};

// The styled-text row of a menu item: the icon column and the text (or the bold title and the
// description), every text escaped.
ZpString ZpMenuItemMarkup(const ZpString& text, const ZpString* description, int32_t iconIndex);

template <class ItemList>
class ZpMenuT : public ZpListBoxT<ItemList>
{
public:
    using Base = ZpListBoxT<ItemList>;
    using Item = typename Base::Item;

    // A top-level window owned by owner (may be null).
    ZpMenuT(ZpControl* owner, const ZpString& name);
    ~ZpMenuT() override;

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void UpdateMinimalSize() override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    // 1 when an item was chosen, 2 when cancelled; owner -1 keeps the owner and style.
    int32_t ShowModal(ZpControl* owner) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;
    void DrawItemContent(ZpDrawer& drawer, const ZpContent& content, const ZpRect& rect, int32_t visualState,
                         int32_t index) override;
    void SelectItemByInput(const ZpSystemEvent& event, int32_t index) override;

    // As ShowModal, at a screen point instead of the pointer.
    int32_t ShowModalAt(ZpControl* owner, ZpPoint point);
    // Shown at the screen point without a modal loop; the host is told the end by kZpMenuClosed.
    void PopupForHost(int32_t x, int32_t y, ZpControl* styleSource, ZpControl* host);
    void ExecuteCurrent();
    void CancelMenu();
    void EndMenu(int32_t code);
    void OpenSubmenu(ZpMenuT* menu, int32_t index);
    void OpenSubmenuFor(int32_t index);
    void HideMenuChain();
    void OnFocusLeft(ZpControl* window);

    ZpMenuT* GetTopMenu();
    Item* GetChosenItem() const { return mChosenItem; }
    int32_t GetResultId() const { return mResultId; }
    ZpMenuT* GetOpenSubmenu() const { return mOpenSubmenu; }
    ZpMenuT* GetParentMenu() const { return mParentMenu; }
    ZpControl* GetHost() const { return mHost; }
    bool HasSubmenus() const { return mHasSubmenus != 0; }

protected:
    void OnSelectionChanged(const ZpOnNotifyParams& params);
    // Recomputes the sizes and sets the window to its minimal size at the point, kept inside the
    // work area.
    void PlaceAt(ZpPoint point);
    int32_t GetMarkWidth(ZpDrawer* drawer);

    Item* mChosenItem = nullptr;
    int32_t mResultId = -1;
    uint8_t mHasSubmenus = 0;
    ZpMenuT* mOpenSubmenu = nullptr;
    ZpMenuT* mParentMenu = nullptr;
    ZpControl* mHost = nullptr;
    int32_t mSubmenuMarkSpacing = 12;
};

class ZpMenu : public ZpMenuT<ZpList<ZpMenuItem, 2>>
{
public:
    ZpMenu(ZpControl* owner, const ZpString& name);
    // The list properties, then one item per child element "item" ("text", "icon", "id"); an
    // element with "item" children of its own becomes the item's owned submenu.
    void LoadFromXml(ZpXmlItem& item) override;
    // A disabled row showing a horizontal line.
    ZpMenuItem* AddSeparator();
    ZpMenuItem* AddTextItem(const ZpString& text, int32_t iconIndex, int32_t commandId);
};

// Installs the menus into the hooks of the standard controls (the switcher's choices, the tab
// set's tab menu, the edits' context menu and drop-down).
void ZpInstallMenuHooks();
