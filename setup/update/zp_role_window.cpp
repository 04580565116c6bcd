/*
 * Builds the header, button row and text contents that the uninstaller and update windows share.
 * ZpAddRoleButtonRow must come before ZpAddRoleButton, because a button goes into the layout the
 * row was given.
 */
#include "setup/update/zp_role_window.h"

#include "gui/controls/zp_color_controls.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "setup/wizard/zp_setup_controls.h"

ZpContent ZpRoleText(const ZpString& text)
{
    ZpContent content(text);
    content.Edit().mTextFlags = 8;
    return content;
}

ZpContent ZpRoleStyled(const ZpString& markup)
{
    ZpContent content;
    content.Edit().SetSTML(markup);
    return content;
}

ZpStatic* ZpAddRoleHeader(ZpControl* window, const ZpString& text)
{
    auto* header = new ZpPanelGradientBlack(window, ZpString("gradient"));
    (new ZpLayoutTop(window))->AddControl(header);
    auto* title = new ZpStatic(header, ZpString("title"), ZpRoleText(text), false);
    title->SetFont(6);
    title->SetLayoutBorder(8, 8);
    header->SetClientLayoutControl(title);
    return title;
}

ZpControl* ZpAddRoleButtonRow(ZpControl* window)
{
    auto* row = new ZpColorBox(window, ZpString("Buttons"));
    row->SetControlType(1); // "nobackground"
    // Keeps the horizontal ratio and sets the vertical one to 0, so the row takes no share of
    // spare height.
    row->SetLayoutRatio(row->GetLayoutRatioX(), 0);
    (new ZpLayoutBottom(window))->AddControl(row);
    (new ZpLayoutHorizontal(row))->SetDefaultBorder(4, 4);
    return row;
}

ZpButton* ZpAddRoleButton(ZpControl* row, const char* name, const ZpString& caption)
{
    auto* button = new ZpButton(row, ZpString(name), ZpRoleText(caption));
    button->SetFont(4);
    // Layout 0 is the horizontal one made by ZpAddRoleButtonRow; a row from elsewhere needs a
    // layout of its own first.
    row->GetLayouts().Get(0)->AddControl(button);
    return button;
}
