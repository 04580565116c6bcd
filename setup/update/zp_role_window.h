#pragma once
// Pieces the uninstaller and the update manager windows share: the dark gradient header with the
// window's title, the row of buttons at the bottom and the contents of their texts.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"

#include <initializer_list>
#include <vector>

// Plain text in the window's font (text flags 8) and styled text (STML).
ZpContent ZpRoleText(const ZpString& text);
ZpContent ZpRoleStyled(const ZpString& markup);

// Adds the header panel along the window's top, showing text.
ZpStatic* ZpAddRoleHeader(ZpControl* window, const ZpString& text);

// A row of buttons (font 4) along the window's bottom, in the order given; each click calls the
// handler of target.
template <class T>
struct ZpRoleButton
{
    const char* name;
    ZpString caption;
    void (T::*handler)(const ZpOnClickParams&);
};
ZpControl* ZpAddRoleButtonRow(ZpControl* window);
ZpButton* ZpAddRoleButton(ZpControl* row, const char* name, const ZpString& caption);

template <class T>
std::vector<ZpButton*> ZpAddRoleButtons(ZpControl* window, T* target, std::initializer_list<ZpRoleButton<T>> buttons)
{
    ZpControl* row = ZpAddRoleButtonRow(window);
    std::vector<ZpButton*> made;
    for (const ZpRoleButton<T>& b : buttons)
    {
        ZpButton* button = ZpAddRoleButton(row, b.name, b.caption);
        button->GetButtonClickEvent().Connect(target, b.handler);
        made.push_back(button);
    }
    return made;
}
