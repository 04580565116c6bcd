/*
 * Adds a drop-down list of preset texts to the single-line edit. A click on the button at the
 * right and the Up and Down keys both end in ChooseFromMenu, which shows the list through the
 * application's showChoices hook and puts the chosen text into the edit. The list comes from
 * SetItems or from the XML description, and the tree lock guards it. The user can still type a
 * text that is not in the list.
 */
#include "gui/controls/zp_edit.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_helpers.h"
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

} // namespace

ZpComboEdit::ZpComboEdit(ZpControl* parent, const ZpString& name, const ZpString& text)
    : ZpEdit(parent, name, text)
{
    ZpContent content;
    content.Edit().SetStdIcon(int32_t(ZpStdIcon::kDown));
    auto* button = new ZpButton(this, Text("Menu"), content);
    button->SetFlag(kUseParentHelp, true);
    button->SetFlag(kTabStop, false);
    button->GetButtonClickEvent().Connect(this, &ZpComboEdit::OnMenuButton);
    (new ZpLayoutRight(this))->AddControl(button);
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
    // The menu works on a copy taken under the lock, so the returned index still fits its list if
    // SetItems runs while the menu is open. A negative index leaves the text as it is.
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
    // The release is claimed like the press, because a single-line ZpEdit would pass it on to
    // ZpControl.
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
    // Replaces the list even when the XML has no "items" element, which leaves it empty. SetItems
    // takes the tree lock again, so this relies on nested locking by one thread.
    SetItems(texts);
}

void ZpComboEdit::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpEdit::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Combo-edit",
                  "Combo-edit control is editable like normal editor, however you can use button located on the "
                  "right side to show a menu containing predefined values ",
                  {"<control>Up, Down or Space key</control> or a click on the button shows the menu."});
}

void ZpRegisterEditControls()
{
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpEdit>(Text("edit")));
    Loader::AddCreator(new Loader::Control<ZpMultiLineEdit>(Text("multilineedit")));
    Loader::AddCreator(new Loader::Control<ZpComboEdit>(Text("comboedit")));
}
