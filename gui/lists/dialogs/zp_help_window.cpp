/*
 * Assembles the help of a control as markup and shows it in a modal viewer. A request reaches
 * ZpDialogWindows::ShowHelp, which has ZpBuildHelpMarkup gather the help records of the control
 * and, where a flag asks for it, of its parents. Markup that is not empty goes on to
 * ShowHelpWindow, which creates a ZpViewerWindow for the one call and destroys it on return. An
 * empty string is the signal for "no help" between these steps. Creating the manager also installs
 * the hooks for edit errors and typed values.
 */
#include "gui/lists/dialogs/zp_help_window.h"

#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_scroller.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "io/zp_xml_item.h"

#include <memory>

namespace {

// The named styles that help texts can refer to, put in front of the finished markup. "reference",
// for example, stands for the cred and i tags, and "shortcut" differs from "shortcutnop" by its
// additional p tag.
const char* const kTagSets = "<tagset name=\"name\"><b><cred></tagset>"
                             "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                             "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                             "<tagset name=\"control\"><cgreen></tagset>"
                             "<tagset name=\"value\"><cgreen></tagset>"
                             "<tagset name=\"reference\"><cred><i></tagset>"
                             "<tagset name=\"symbol\"><cgreen></tagset>"
                             "<tagset name=\"example\"><i></tagset>"
                             "<tagset name=\"range\"><cgreen></tagset>";

// A translated fixed text: the translation table is outside data, so it goes in as plain text.
ZpString Plain(const char* text)
{
    return ZpSTMLEscape(ZpTranslate(ZpString(text)));
}

} // namespace

ZpViewerWindow::ZpViewerWindow(ZpControl* owner, const ZpString& name, const ZpContent& content, const ZpString& title,
                               bool ordinaryWindow)
    : ZpControl(nullptr, name)
{
    CreateWindow(owner, title.IsEmpty() ? ZpTranslate(ZpString("Information")) : title, ordinaryWindow,
                 ZpPoint{0, 0}, ZpSize{1, 1});
    mViewer = new ZpViewer(this, ZpString("viewer"), content, true);
    mViewer->SetControlType(1);
    SetClientLayoutControl(mViewer);
    // Without Cancel the row's cancel pointer stays null, which users of GetRow must expect.
    mRow.Create(this, false);
}

void ShowHelpWindow(const ZpContent& content, ZpControl* owner, const ZpString& title)
{
    // Declared before the window and so destroyed after it: the hover state is refreshed when the
    // viewer is already gone.
    ZpDialogCursorScope scope;
    auto window = std::make_unique<ZpViewerWindow>(owner, ZpString("help"), content, title, true);
    window->SetFlag(ZpControl::kAutoSaveState, false);
    // Raises the minimum width to 400 and passes the present minimum height through unchanged.
    window->SetMinimalClientSize(400, window->GetMinimalClientHeight());
    window->ShowModal(reinterpret_cast<ZpControl*>(intptr_t(-1)));
}

// Joins up to three parts in a fixed order: the control's info, the window's text and the general
// usage. The style definitions are added at the very end, and not at all when no part was found,
// so the result is then truly empty.
ZpString ZpBuildHelpMarkup(int32_t mode, ZpControl* control)
{
    if (control == nullptr)
        return ZpString();
    ZpXmlItem record(ZpString("help"));
    ZpControl* c = control;
    // Climbs as long as the control uses its parent's help, with each step filling the same
    // record. A flagged button in an unflagged panel yields the button's record and then the
    // panel's, the latter from the call after the loop. Testing for the root first keeps the climb
    // inside the window.
    while (!c->IsRoot() && c->HasFlag(ZpControl::kUseParentHelp))
    {
        c->GetHelpRecord(record);
        c = c->GetParent();
    }
    c->GetHelpRecord(record);

    ZpString body;
    bool shown = false;
    ZpString windowText;
    // F1 over an ordinary child control leaves this text empty; mode 1 or a root control asks for
    // it.
    if (ZpWindows* windows = ZpGetWindows(); windows != nullptr && (mode == 1 || control->IsRoot()))
        windowText = windows->BuildHelpText(control->GetRoot());
    const ZpString separator("<justify><s/></justify>");
    const bool hasInfo = record.HasAttribute(ZpString("info"));
    if (hasInfo || !windowText.IsEmpty())
    {
        shown = true;
        if (hasInfo)
        {
            body += separator;
            body += record.GetAttribute(ZpString("info"), ZpString());
        }
        body += windowText;
        if (!windowText.IsEmpty())
        {
            body += ZpString("<p/><p><i><cgreen>");
            body += Plain("Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is "
                          "captured by another application, try using Ctrl+F1, Shift+F1 or another combination.");
            body += ZpString("</cgreen></i></p>");
        }
    }
    const ZpString itemName("controlitem");
    const bool hasControl = record.HasAttribute(ZpString("control"));
    // Either the attribute or a single sub-item is enough to open the usage part.
    if (hasControl || record.FindSubItem(itemName) != nullptr)
    {
        // The "Control meaning" heading is put in front only now, because it is needed to set the
        // first part apart from the usage part. Info without a usage part stays without a heading.
        if (!body.IsEmpty())
        {
            ZpString heading("<center invert=1 singleline=1><l2>");
            heading += Plain("Control meaning");
            heading += ZpString("</l2></center>");
            heading += body;
            body = heading;
        }
        if (shown)
            body += ZpString("<p/>");
        shown = true;
        body += ZpString("<center invert=1 singleline=1><l2>");
        body += Plain("General control usage");
        body += ZpString("</l2></center><tr><td><justify></justify>");
        if (hasControl)
            body += record.GetAttribute(ZpString("control"), ZpString());
        ZpXmlItem::Iterator items(&record, itemName);
        while (ZpXmlItem* item = items.Next())
        {
            // Item values are inserted as they stand, as help markup, while the fixed texts go
            // through Plain.
            ZpFormatter f(ZpString("<li>{0}</li>"));
            f.AddString(item->GetValue());
            body += f.GetText();
        }
        body += ZpString("</td></tr>");
    }
    if (!shown)
        return ZpString();
    ZpString text(kTagSets);
    text += body;
    return text;
}

void ZpInstallDialogEditHooks()
{
    // Starting from the present set and replacing one member is what preserves the other hooks.
    // Neither lambda captures anything, so the hooks do not depend on the lifetime of a window
    // manager.
    ZpEditHooks hooks = ZpGetEditHooks();
    hooks.showError = [](ZpControl& owner, const ZpString& message) { ShowErrorMessage(ZpContent(message), &owner); };
    ZpSetEditHooks(hooks);
    // A tracker's or knob's typed value: "Enter new value" over the control, with Cancel.
    ZpSetValueTextEntryHook(
        [](ZpControl& parent, const ZpContent& prompt, ZpString& text) { return AskForText(prompt, text, true, &parent); });
}

ZpDialogWindows::ZpDialogWindows(ZpStyle* style, ZpWindowSystem* windowSystem)
    : ZpWindows(style, windowSystem)
{
    ZpInstallDialogEditHooks();
}

// With empty markup the mode decides: mode 1, a deliberate request, gets the "Sorry" text, while
// F1 over a control without help does nothing.
void ZpDialogWindows::ShowHelp(int32_t mode, ZpControl* control)
{
    if (control == nullptr)
        return;
    const ZpString markup = ZpBuildHelpMarkup(mode, control);
    if (!markup.IsEmpty())
    {
        ZpContent content;
        content.Edit().SetSTML(markup);
        ShowHelpWindow(content, control->GetRoot(), ZpString());
    }
    else if (mode == 1)
        ShowHelpWindow(ZpContent(ZpTranslate(ZpString("Sorry, no help is defined for this control."))),
                       control->GetRoot(), ZpString());
}
