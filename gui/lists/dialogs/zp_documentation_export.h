#pragma once
// The documentation export of a window: its help as one XHTML page with an "images" folder of
// control pictures beside it, and optional text fragments ("GENDOCINTRO.txt" and the others) read
// from the page's own folder. The caption's Help button, pressed with Ctrl, Alt and Shift held,
// asks for the page; otherwise it opens the window's help.

#include "core/zp_string.h"

class ZpControl;

// The Help button's click: the export with Ctrl+Alt+Shift, else the window's help.
void ZpOnCaptionHelp(ZpControl* window);

// Writes the page for window to path (UTF-8, well-formed XHTML, written whole before it replaces an
// earlier page). Never throws: failures are shown in an error box.
void ZpGenerateDocumentation(ZpControl* window, const ZpString& path);
