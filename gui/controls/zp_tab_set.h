#pragma once
// A row of tabs, each showing a content and optionally owning a page control that is visible only
// while its tab is selected. Tabs that do not fit scroll with two repeating buttons at the ends of
// the row; a right click lists every tab in a menu.

#include "gui/window/zp_storage_ref.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <vector>

class ZpRepeaterButton;

class ZpTabSet : public ZpControl
{
public:
    struct Tab
    {
        ZpControl* page = nullptr;
        ZpContent content;
        int32_t width = 0;
    };
    // One entry of the tab menu: the tab's content (shared) and its index.
    struct MenuItem
    {
        ZpContent content;
        int32_t index = 0;
    };
    // Shows the menu modally for the tab set and answers the chosen item's index, -1 for none.
    // The menus layer installs it; without one the tab menu shows nothing.
    using MenuHook = int32_t (*)(ZpTabSet& tabSet, const std::vector<MenuItem>& items);
    static void SetMenuHook(MenuHook hook);

    ZpTabSet(ZpControl* parent, const ZpString& name, bool fitAllButtons = false);
    ~ZpTabSet() override;

    // Width 0: the content's natural width.
    void AddTab(const ZpContent& content, ZpControl* page, int32_t width);
    int32_t GetTabCount() const { return int32_t(mTabs.size()); }
    const Tab& GetTab(int32_t index) const { return mTabs.at(size_t(index)); }
    // Binds, assigns or returns to the own index, then clamps the index to the tabs. Nothing
    // (no notification) when neither the binding nor the index changes.
    void SetSelection(const ZpStorageRef<int32_t>& request, bool notify);
    int32_t GetSelection() const { return Selected(); }

    // Control coordinates.
    ZpRect GetRowRect() const;
    ZpRect GetTabRect(int32_t index) const;
    ZpRect GetTabContentRect(const ZpRect& tabRect) const;
    // The first tab whose rectangle holds the point, else -1.
    int32_t HitTestTab(int32_t x, int32_t y) const;
    void ScrollToTab(int32_t index);
    void UpdateScrollButtons();
    void SetFitAllButtons(bool on);
    bool FitsAllButtons() const { return mFitAllButtons; }
    int32_t GetScrollOffset() const { return mScrollOffset; }
    int32_t GetHover() const { return mHover; }
    ZpRepeaterButton* GetDownButton() const { return mDown; }
    ZpRepeaterButton* GetUpButton() const { return mUp; }

    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    int32_t GetPlasticity() override { return mFitAllButtons ? 0 : 3; }
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    // Shows the selected page, hides the others and scrolls the selected tab into view.
    void Repaint() override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    int32_t PreviewEvent(ZpControl* child, const ZpSystemEvent& event) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;
    virtual void DrawTab(ZpDrawer& drawer, int32_t index, const ZpRect& rect, int32_t state);
    virtual void ShowTabMenu();

private:
    void Refresh();
    void OnScrollLeft(const ZpOnClickParams&);
    void OnScrollRight(const ZpOnClickParams&);
    void Select(int32_t index, bool notify);
    int32_t LeftSize() const;
    int32_t RightSize() const;
    int32_t OverlapSize() const;

    std::vector<Tab> mTabs;
    int32_t mOwnSelection = 0;
    int32_t* mSelection = &mOwnSelection;
    // The bound selection may be a setting that another thread reads or loads meanwhile.
    int32_t Selected() const { return ZpStorageRef<int32_t>::Read(*mSelection); }
    int32_t mHover = -1;
    int32_t mScrollOffset = 0;
    ZpRepeaterButton* mDown = nullptr;
    ZpRepeaterButton* mUp = nullptr;
    bool mFitAllButtons = false;
};
