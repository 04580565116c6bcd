#include "gui/controls/zp_edit.h"

#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"

namespace
{

ZpString Text(const char* text)
{
    return ZpString::FromText(text);
}

// The drop-down button: a button-looking control that shows the standard "down" icon centred.
class MenuButton final : public ZpControl
{
public:
    static constexpr int32_t kDownIcon = 3;

    explicit MenuButton(ZpControl* parent)
        : ZpControl(parent, ZpString::FromText("Menu"))
    {
        SetControlType(int32_t(ZpControlType::kButton));
        SetFlag(kHot, true);
        SetFlag(kTabStop, false);
        SetFlag(kUseParentHelp, true);
        SetLayoutRatio(0, 100);
    }

    void GetMinimalSize(int32_t& width, int32_t& height) override
    {
        width = GetWidth();
        height = 0;
    }

    void DrawContent(ZpDrawer& drawer) override
    {
        ZpBitmap* icon = drawer.GetStdIcon(kDownIcon);
        if (icon == nullptr || icon->IsEmpty())
            return;
        const ZpRect client = GetClientRect();
        drawer.StretchBltBorders(client, *icon, ZpRect(0, 0, icon->GetWidth() - 1, icon->GetHeight() - 1), 0,
                                 uint8_t(drawer.GetContentAlpha()), ZpColorOp::Alphablend);
    }
};

} // namespace

ZpComboEdit::ZpComboEdit(ZpControl* parent, const ZpString& name, const ZpString& text)
    : ZpEdit(parent, name, text)
{
    auto* button = new MenuButton(this);
    // Square to the edit's height.
    const int32_t side = std::max(GetHeight(), 1);
    button->SetSize(side, side);
    auto* layout = new ZpLayoutRight(this);
    layout->AddControl(button);
    button->GetClickEvent().Connect(this, &ZpComboEdit::OnMenuButton);
    mMenuButton = button;
}

ZpComboEdit::~ZpComboEdit() = default;

void ZpComboEdit::SetItems(const std::vector<ZpString>& texts)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mItems = texts;
}

void ZpComboEdit::ChooseFromMenu()
{
    const ZpEditHooks& hooks = ZpGetEditHooks();
    if (hooks.showChoices == nullptr)
        return;
    std::vector<ZpString> items;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        items = mItems;
    }
    const int32_t chosen = hooks.showChoices(*this, items);
    if (chosen >= 0 && chosen < int32_t(items.size()))
        SetText(items[size_t(chosen)]);
}

void ZpComboEdit::OnMenuButton(const ZpOnClickParams&)
{
    ChooseFromMenu();
}

int32_t ZpComboEdit::OnEvent(const ZpSystemEvent& event)
{
    const bool upOrDown = event.keyCode == kZpKeyUp || event.keyCode == kZpKeyDown;
    if (event.type == ZpSystemEvent::kKeyDown && upOrDown)
    {
        ChooseFromMenu();
        return 1;
    }
    if (event.type == ZpSystemEvent::kKeyUp && upOrDown)
        return 1;
    return ZpEdit::OnEvent(event);
}

void ZpComboEdit::LoadFromXml(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpEdit::LoadFromXml(item);
    std::vector<ZpString> texts;
    if (ZpXmlItem* items = item.FindSubItem(Text("items")))
    {
        for (int32_t i = 0; i < items->GetSubItemCount(); ++i)
        {
            ZpXmlItem* choice = items->GetSubItem(i);
            if (choice->GetName().CompareNoCase(Text("item")) == 0)
                texts.push_back(choice->GetAttribute(Text("text"), ZpString()));
        }
    }
    SetItems(texts);
}

void ZpComboEdit::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpEdit::GetHelpRecord(item);
    item.SetAttribute(Text("controlname"), ZpTranslate(Text("Combo-edit")));
    item.SetAttribute(Text("control"),
                      ZpTranslate(Text("Combo-edit control is editable like normal editor, however you can use button "
                                       "located on the right side to show a menu containing predefined values ")));
    item.AddSubItem(Text("controlitem"))
        ->SetValue(ZpTranslate(Text("<control>Up, Down or Space key</control> or a click on the button shows the menu.")));
}

void ZpRegisterEditControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpEdit>(Text("edit")));
    Loader::AddCreator(new Loader::Control<ZpMultiLineEdit>(Text("multilineedit")));
    Loader::AddCreator(new Loader::Control<ZpComboEdit>(Text("comboedit")));
}
