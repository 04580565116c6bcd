#pragma once
// The window of a list with a section tree: the section tree beside the list of the current
// section's entries (one plain list when no entry has a section) above OK and Cancel. A double
// click or Enter on a row chooses it. Installed as the modal runner of ZpStringListBoxWithTreeWindow,
// which the parameter chooser uses.

#include <cstdint>

class ZpControl;
class ZpStringListBoxWithTreeWindow;

// Builds the window for the data, runs it modally for the owner and destroys it: kZpModalOK with
// a row chosen (the data's current row), else kZpModalCancel. The data's current node and row
// follow the user's choices.
int32_t ZpRunStringListBoxWithTreeWindow(ZpStringListBoxWithTreeWindow& data, ZpControl* owner);

// Installs ZpRunStringListBoxWithTreeWindow as the runner unless one is installed (a test's is kept).
void ZpInstallStringListBoxWithTreeWindow();
