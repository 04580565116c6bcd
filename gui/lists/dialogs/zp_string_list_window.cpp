#include "gui/lists/dialogs/zp_string_list_window.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_splitter.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/zp_list_box.h"
#include "gui/lists/zp_string_list_box.h"
#include "gui/lists/zp_tree_control.h"
#include "gui/window/zp_windows.h"

#include <memory>

namespace {

// A list whose double click on a row makes it current and announces it.
class ChooserList : public ZpListBox
{
public:
    using ZpListBox::ZpListBox;
    ZpOnNotifyEvent& GetDoubleClickEvent() { return mOnDoubleClick; }
    int32_t OnEvent(const ZpSystemEvent& event) override
    {
        const int32_t result = ZpListBox::OnEvent(event);
        const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
        if (event.type != ZpSystemEvent::kLeftDoubleClick || GetItemCount() == 0 || !GetRowsRect().Contains(x, y))
            return result;
        SetCurrentItem(GetItemAt(x, y), true);
        mOnDoubleClick.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
        return 1;
    }

private:
    ZpOnNotifyEvent mOnDoubleClick;
};

class StringListWindow : public ZpControl
{
public:
    StringListWindow(ZpStringListBoxWithTreeWindow& data, ZpControl* owner)
        : ZpControl(nullptr, data.GetName())
        , mData(data)
    {
        CreateWindow(owner, data.GetTitle(), true, ZpPoint{0, 0}, ZpSize{1, 1});
        SetFlag(kSaveSubControlState, false);
        SetCaptionButtons(GetCaptionButtons() & uint8_t(~kCaptionHelp));
        mRow.Create(this, true);
        if (data.HasSections())
        {
            auto* splitter = new ZpSplitter(this, ZpString("splitter"));
            splitter->SetGridSize(2, 1);
            mTree = new ZpTreeControl(splitter, ZpString("tree"));
            mTree->SetOwnsRoot(false);
            mTree->SetRoot(data.GetRoot());
            mTree->SetShowRoot(true);
            mTree->SetMinimalClientSize(200, 200);
            mList = new ChooserList(splitter, ZpString("list"));
            mList->SetMinimalClientSize(200, 200);
            splitter->SetCell(0, 0, mTree);
            splitter->SetCell(1, 0, mList);
            SetClientLayoutControl(splitter);
            mTree->ExpandParents(data.GetCurrentNode());
            mTree->SetCurrentItem(data.GetCurrentNode(), false);
            mTree->GetSelectionChangeEvent().Connect(this, &StringListWindow::OnNode);
        }
        else
        {
            mList = new ChooserList(this, ZpString("listsingle"));
            mList->SetMinimalClientSize(300, 200);
            SetClientLayoutControl(mList);
        }
        FillList();
        mList->GetSelectionChangeEvent().Connect(this, &StringListWindow::OnRow);
        // Enter and a double click on a row choose it.
        mList->GetItemActivateEvent().Connect(this, &StringListWindow::OnChoose);
        mList->GetDoubleClickEvent().Connect(this, &StringListWindow::OnChoose);
        mList->SetFocus();
    }

private:
    // The rows of the data's current node, its current row made current.
    void FillList()
    {
        mList->RemoveAllItems();
        const auto& rows = mData.GetShownItems();
        for (int32_t i = 0; i < rows.GetCount(); ++i)
            mList->AddTextItem(rows[i]->GetText());
        const int32_t current = mData.GetCurrentItem();
        mList->SetCurrentItem(current, false);
        if (current >= 0)
            mList->EnsureVisible(current);
    }
    void OnNode(const ZpOnNotifyParams&)
    {
        if (mTree->GetCurrentItem() == mData.GetCurrentNode())
            return;
        mData.SetCurrentNode(mTree->GetCurrentItem());
        FillList();
    }
    void OnRow(const ZpOnNotifyParams&) { mData.SetCurrentItem(mList->GetCurrentItem()); }
    void OnChoose(const ZpOnNotifyParams&)
    {
        mData.SetCurrentItem(mList->GetCurrentItem());
        if (mData.OnListDoubleClick() == kZpModalOK)
            EndModal(kZpModalOK);
    }

    ZpStringListBoxWithTreeWindow& mData;
    ZpOkCancelRow mRow;
    ZpTreeControl* mTree = nullptr;
    ChooserList* mList = nullptr;
};

} // namespace

int32_t ZpRunStringListBoxWithTreeWindow(ZpStringListBoxWithTreeWindow& data, ZpControl* owner)
{
    ZpDialogCursorScope scope;
    auto window = std::make_unique<StringListWindow>(data, owner);
    const int32_t result = window->ShowModal(owner != nullptr ? owner : reinterpret_cast<ZpControl*>(intptr_t(-1)));
    window.reset();
    // OK without a chosen row chooses nothing.
    return result == kZpModalOK && data.GetCurrentEntry() != nullptr ? kZpModalOK : kZpModalCancel;
}

void ZpInstallStringListBoxWithTreeWindow()
{
    const auto previous = ZpStringListBoxWithTreeWindow::SetModalRunner(&ZpRunStringListBoxWithTreeWindow);
    if (previous != nullptr)
        ZpStringListBoxWithTreeWindow::SetModalRunner(previous);
}
