/*
 * Runs the commands of an editor's settings menu and implements the settings window that the menu
 * opens, together with the update check, the support message and the version comparison behind
 * them. A menu choice travels as a number from ShowSettingsMenu to RunMenuCommand, which opens a
 * window, runs a check or opens an address. The settings window reads its starting values from the
 * plug-in and the global configuration while it is built, and its notify handlers write a changed
 * box back at once, with no OK step. The server commands share one site record, gSite, for host,
 * port and support address. Questions, messages and modal windows go through the editor prompts.
 */
#include "plugin/editor/zp_settings_window.h"

#include "core/zp_exception.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/zp_windows.h"
#include "core/zp_formatter.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/lists/dialogs/zp_note_windows.h"
#include "gui/lists/dialogs/zp_progress_task.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/lists/menus/zp_menu.h"
#include "io/zp_http_stream.h"
#include "plugin/editor/zp_controller_editor.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_exchange.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_plugin_configuration.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

// One record for the whole process, replaced as a whole by ZpSetMakerSite. It has no lock, and the
// update check reads it inside its background request, so it must not be set while a request is
// running.
ZpMakerSite gSite;

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

ZpString BoxText(const ZpString& name, const ZpString& description)
{
    return ZpFormat(ZpString("<p><b>{0}</b><p>{1}"), name, description);
}

// The starting state goes in with the constructor, before the caller connects a handler, so
// creating a box cannot trigger the handler that stores its value. The name identifies the control
// and is not translated; the markup must arrive translated.
ZpCheckBox* AddBox(ZpControl* panel, const char* name, const ZpString& markup, bool on)
{
    ZpContent content;
    content.Edit().SetSTML(markup);
    auto* box = new ZpCheckBox(panel, ZpString(name), content, ZpStorageRef<char>(char(on ? 1 : 0)));
    (new ZpLayoutTop(panel))->AddControl(box);
    return box;
}

// The caption is translated here, so callers pass the plain text; the name stays as given. Panels
// enter the grid in the order of the calls, which is the order of the sections in the window.
ZpPanel* AddPanel(ZpControl* window, ZpLayoutGrid* grid, const char* name, const char* caption)
{
    auto* panel = new ZpPanel(window, ZpString(name), true);
    panel->SetCaption(Tr(caption), 2);
    // The look's spacing between the caption and the first control.
    new ZpLayoutOccupyBorder(panel, 0, 4, 0, 0);
    grid->AddControlDefault(panel);
    return panel;
}

// Title and help text by protection level. The row number is also the index into
// kZpProtectionBlockSizes, so both tables must keep the same order: a reordered row would show one
// level and set another.
const char* const kProtection[5][2] = {
    {"Minimal protection", "Minimal quality, minimal CPU hit."},
    {"Normal protection", "Normal quality, average CPU hit, usually good enough."},
    {"High protection", "High quality, higher CPU hit."},
    {"Very high protection", "Very high quality, very high CPU hit, artifacts very rare."},
    {"Extreme protection", "Maximum quality, extreme CPU hit, artifacts caused only by digital audio limitations."},
};

// One dot-separated group: its digits as a number (as a fraction for the second group).
bool ReadGroups(const ZpString& text, std::vector<std::string>& groups)
{
    // Groups stay as digit strings, because "03" and "3" differ as a fraction and long groups
    // would overflow an integer. Empty text and text over 64 bytes are refused.
    const std::string s = ZpString(text).Trim().ToUTF8String();
    if (s.empty() || s.size() > 64)
        return false;
    std::string group;
    // The added dot closes the last group, so no extra step is needed after the loop: "5.03" gives
    // "5" and "03". An empty group fails, which rejects ".5", "5..1" and "5.". On failure the
    // vector may already hold some groups, so callers must not use it then.
    for (char c : s + ".")
    {
        if (c == '.')
        {
            if (group.empty())
                return false;
            groups.push_back(group);
            group.clear();
        }
        else if (c >= '0' && c <= '9')
            group += c;
        else
            return false;
    }
    return true;
}

int32_t CompareIntegers(std::string a, std::string b)
{
    // Leading zeros go first, so that a longer string means a larger number and equal lengths
    // compare as text: "10" beats "9" by length, "007" equals "7". For a string of zeros the
    // search finds nothing and min() limits the erase to the whole string, so "0" and "000" both
    // become empty and equal.
    a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
    b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

int32_t CompareFractions(std::string a, std::string b)
{
    // Zeros on the right do not change a fraction, so both sides are padded to one length and then
    // compared as text: "03" against "1" becomes "03" against "10" and is smaller, while "3"
    // against "03" becomes "30" against "03" and is larger.
    const size_t n = std::max(a.size(), b.size());
    a.resize(n, '0');
    b.resize(n, '0');
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

// The reference is to the live record, not a copy: after ZpSetMakerSite a reference obtained
// earlier shows the new values.
const ZpMakerSite& ZpGetMakerSite()
{
    return gSite;
}

void ZpSetMakerSite(const ZpMakerSite& site)
{
    gSite = site;
}

// Returns -1, 0 or 1. The second group counts as a fraction and the others as whole numbers, so
// 5.03 is older than 5.1, yet 10.0 is newer than 9.5.
int32_t ZpCompareVersions(const ZpString& a, const ZpString& b)
{
    std::vector<std::string> ga, gb;
    const bool va = ReadGroups(a, ga);
    const bool vb = ReadGroups(b, gb);
    // Text that is no version ranks below any readable version, and two such texts are equal. For
    // the update check this means that an unreadable server version never counts as newer than a
    // readable running one.
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    // Missing groups count as zero: "5" equals "5.0", and "5.03" is older than "5.03.1" because
    // its third group becomes "0".
    const size_t n = std::max(ga.size(), gb.size());
    ga.resize(n, "0");
    gb.resize(n, "0");
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t c = i == 1 ? CompareFractions(ga[i], gb[i]) : CompareIntegers(ga[i], gb[i]);
        if (c != 0)
            return c;
    }
    return 0;
}

// Expects "OK" on the first line, in any case, and the version on the second. Without the OK the
// answer is returned with no version filled in; with an OK but no second line it throws. For "OK",
// "5.1" and a running 5.03 the version is 5.1 and mNewer is true.
ZpUpdateCheckAnswer ZpReadUpdateReply(const std::string& body, const ZpString& running)
{
    ZpUpdateCheckAnswer answer;
    std::vector<std::string> lines;
    size_t start = 0;
    // Only the first two lines are collected. An empty body still gives one empty line, and a line
    // break after "OK" gives an empty second line, so "OK" with a line break reads as an empty
    // version, which is not newer, instead of throwing.
    while (start <= body.size() && lines.size() < 2)
    {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::string line = body.substr(start, end - start);
        // Servers may end lines with a carriage return and a line feed; the search above splits at
        // the line feed, so the carriage return is taken off here along with trailing spaces.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || ZpString::FromUTF8(lines[0]).Trim().CompareNoCase(ZpString("OK")) != 0)
        return answer;
    if (lines.size() < 2)
        ZpThrow("The update server's answer is incomplete.");
    answer.mVersion = ZpPlainServerText(lines[1], 32).Trim();
    answer.mNewer = ZpCompareVersions(answer.mVersion, running) > 0;
    return answer;
}

void ZpContactSupport(const ZpString& productName, ZpControl* owner)
{
    ZpEditorPrompts& prompts = ZpGetEditorPrompts();
    ZpNoteWindow window(owner, ZpString("ContactSupport"), ZpString(), nullptr);
    // Any result but 1 leaves without sending. The window object stays alive to the end of the
    // function because its text and email are read after the modal run.
    if (prompts.RunModal(window, owner) != 1)
        return;
    ZpString host = gSite.mHost;
    // Port 80 is the default for http and is left out of the address; any other port is appended
    // as ":" and its number.
    if (gSite.mPort != 80)
        host = host + ZpString(":") + ZpString::FromInteger(gSite.mPort);
    try
    {
        // The address the user typed in the form they chose to send goes along, so that the maker
        // can answer; without one the field stays empty.
        ZpNoteSettings settings;
        ZpString email = window.GetEmail();
        email.Trim();
        settings.mPersonalConfirmed = !email.IsEmpty();
        ZpSubmitNote(ZpString("http://") + host + ZpString("/submitnoteprog.php"), ZpNoteSubject(productName),
                     MakeSubmissionCheckText(), window.GetText(), email, settings);
        prompts.Inform(Tr("Your message has been sent."), owner);
    }
    catch (const ZpException& e)
    {
        // The service's answer is plain text, capped.
        prompts.Error(e.GetMessage(), owner);
    }
}

ZpString ZpProductPageAddress(const ZpString& productName)
{
    // Only the ASCII letters A to Z are lowered, byte by byte and independent of the locale. Bytes
    // of multi-byte UTF-8 characters lie outside that range, so they pass unchanged and the text
    // stays valid UTF-8.
    std::string name = productName.ToUTF8String();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ZpString("http://") + gSite.mHost + ZpString("/pluginshelf/") + ZpString::FromUTF8(name) + ZpString(".php");
}

// Has three outcomes besides a silent cancel: an error message, "no new updates", or a question
// that leads to the download page. Both the request and the reading of the reply are inside the
// outer try, so a ZpException from either gives the same connection message.
void ZpRunUpdateCheck(const ZpString& productName, ZpControl* owner)
{
    ZpEditorPrompts& prompts = ZpGetEditorPrompts();
    ZpUpdateCheckAnswer answer;
    try
    {
        // The request runs off the GUI thread under a progress window whose Cancel ends it.
        std::string body;
        // Window and task belong to the try block, and the task is destroyed first because it was
        // made from the window. Both are gone before any of the messages below appears.
        ZpProgressWindowScope window(ZpContent(Tr("Checking for updates...")), owner, 0.0, 1.0, 0.0, true, 1);
        ZpProgressTask task(window.Get());
        try
        {
            // The request captures body and task by reference, and body is read right after this
            // call. That depends on Run returning only once the request has ended.
            task.Run([&] {
                ZpHTTPStream http;
                http.SetTimeout(5000);
                // A short answer: the whole request ends within 10 s, however slowly it comes.
                http.SetRequestTimeout(10000);
                http.SetCancelFlag(&task.GetCancelFlag());
                http.SetMaxBodySize(4096);
                ZpAttributeList fields;
                fields.Add(new ZpAttribute{ZpString("cmd"), ZpString("check")});
                fields.Add(new ZpAttribute{ZpString("product"), productName});
                http.PrepareGet(gSite.mHost, ZpString("/updatecheck.php"), &fields, gSite.mPort);
                if (http.SendRequest(2))
                {
                    char piece[1024];
                    // The size is tested before each read, so the loop alone could pass 4096 by
                    // one piece: from 4095 bytes a full read ends at 5119. A result of zero or
                    // less ends it too.
                    for (int32_t n; body.size() < 4096 && (n = http.Read(piece, sizeof(piece))) > 0;)
                        body.append(piece, size_t(n));
                }
            });
        }
        catch (const ZpException&)
        {
            // A cancelled request ends with an exception as well. It is recognised here and leaves
            // without a message, since the user asked for it; any other failure is thrown on to
            // the outer handler.
            if (task.IsCancelled())
                return;
            throw;
        }
        // The running version is written out here and again in ZpPluginEditor::kVersionMarkup. The
        // two literals are not linked, so a new release has to change both, or the check compares
        // against another version than the caption shows.
        answer = ZpReadUpdateReply(body, ZpString("5.03"));
    }
    catch (const ZpException&)
    {
        prompts.Error(Tr("Couldn't connect to Zephane server. Please check your internet connection."), owner);
        return;
    }
    if (!answer.mNewer)
    {
        prompts.Inform(Tr("No new updates have been found."), owner);
        return;
    }
    const ZpString question = ZpFormat(
        Tr("There is a newer version {0} available. Would you like to proceed to the download page?"), answer.mVersion);
    if (prompts.Ask(question, owner, true))
        ZpOpenURL(ZpString("http://") + gSite.mHost + ZpString("/updatecheck.php?cmd=redirect&product=") +
                  ZpURLEncode(productName));
}

// ---------------------------------------------------------------- the window

ZpSettingsWindow::ZpSettingsWindow(ZpZephaneAudioEffectPlugin& plugin)
    : ZpControl(nullptr, ZpString("Settings"))
    , mPlugin(plugin)
{
    CreateWindow(nullptr, Tr("Settings"), false, ZpPoint{0, 0}, ZpSize{300, 200});
    SetFlag(kAutoSaveState, false);
    auto* grid = new ZpLayoutGrid(this, 1, 0);

    ZpPanel* general = AddPanel(this, grid, "general", "General settings");
    ZpControl* editor = plugin.GetEditorControl();
    // A default size is offered only where the editor can stretch in at least one direction.
    // SetDefaultSize later stores whatever size the editor has at that moment.
    if (editor != nullptr && (editor->HasFlag(kStretchX) || editor->HasFlag(kStretchY)))
    {
        mDefaultSize = new ZpButtonWithInfo(general, ZpString("SetDefSize"), Tr("Set default editor size"),
                                            Tr("Sets current size of the GUI as default for all new instances of this plugin."), -1);
        mDefaultSize->GetButtonClickEvent().Connect(this, &ZpSettingsWindow::OnDefaultSize);
        (new ZpLayoutTop(general))->AddControl(mDefaultSize);
    }
    ZpXmlItem global;
    LoadGlobalConfiguration(global);
    // A missing attribute reads as "0", so the exchange is off until it is switched on; any stored
    // value other than "0" counts as on.
    const bool exchange = global.GetAttribute("OnlinePresetExchange", ZpString("0")) != ZpString("0");
    mExchange = AddBox(general, "enableonlinepresetexchange",
                       BoxText(Tr("Enable online preset exchange"),
                               Tr("This feature shares your presets and receives presets from other users.")),
                       exchange);
    mExchange->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnExchange);
    auto* now = new ZpButton(general, ZpString("onlinepresetexchangenow"), ZpContent(Tr("Exchange now!")), this,
                             &ZpSettingsWindow::OnExchangeNow);
    now->SetLayoutRatio(0, now->GetLayoutRatioY());
    (new ZpLayoutTop(general))->AddControl(now);
    mConfirmations = AddBox(general, "showconfirmations",
                            BoxText(Tr("Show confirmations for destructive actions"),
                                    Tr("Should a confirmation window be shown when resetting settings etc.?")),
                            IsConfirmationEnabled());
    mConfirmations->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnConfirmations);
    // Configurations without upsampling or surround do not offer them.
    if (plugin.HasOversampling())
    {
        mUpsampling = AddBox(general, "hqupsampling",
                             BoxText(Tr("High-quality upsampling"), Tr("Provides maximum quality when upsampling, but "
                                                                       "requires more CPU and induces latency.")),
                             plugin.IsHighQualityUpsampling());
        mUpsampling->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnUpsampling);
    }
    // Boxes are appended in the plug-in's option order, so a position in mShellOptions is also the
    // plug-in's option index. ShellOptionChanged relies on this; skipping an option here would
    // shift all later ones.
    for (int32_t i = 0; i < plugin.GetShellOptionCount(); ++i)
    {
        const ZpZephaneAudioEffectPlugin::ShellOption option = plugin.GetShellOption(i);
        ZpCheckBox* box = AddBox(general, option.mName, BoxText(Tr(option.mTitle), Tr(option.mInfo)),
                                 plugin.GetShellOptionValue(i));
        box->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnShellOption);
        mShellOptions.push_back(box);
    }
    if (plugin.HasSurroundOption())
    {
        mSurround = AddBox(general, "SurroundActivated",
                           BoxText(Tr("Activate surround"), Tr("You may disable surround for some older hosts, which "
                                                               "do not support surround compliant plugins.")),
                           IsSurroundEnabled());
        mSurround->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnSurround);
    }

    ZpPanel* channel = AddPanel(this, grid, "Channel", "Channel mode");
    // The box position is the channel mode number itself: ChannelModeChanged hands the index of
    // the checked box straight to SetChannelMode.
    for (int32_t i = 0; i < 8; ++i)
    {
        const auto& mode = ZpAudioPlugin::kChannelModes[i];
        mChannelBoxes[i] = AddBox(channel, "", BoxText(ZpString(mode.mName), Tr(mode.mHelp)), plugin.GetChannelMode() == i);
        mChannelGroup.Add(mChannelBoxes[i]);
        mChannelBoxes[i]->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnChannel);
    }
    ZpPanel* protection = AddPanel(this, grid, "Modulator", "Automation protection");
    for (int32_t i = 0; i < 5; ++i)
    {
        // The level is found by comparing block sizes. If the plug-in's current size is none of
        // the five, no box starts checked, and the plug-in keeps its size until the user picks a
        // level.
        mProtectionBoxes[i] = AddBox(protection, "", BoxText(Tr(kProtection[i][0]), Tr(kProtection[i][1])),
                                     plugin.mMaxLFOBlockSize == kZpProtectionBlockSizes[i]);
        mProtectionGroup.Add(mProtectionBoxes[i]);
        mProtectionBoxes[i]->GetNotifyEvent().Connect(this, &ZpSettingsWindow::OnProtection);
    }
}

ZpSettingsWindow::~ZpSettingsWindow() = default;

// Returns the position of the first checked box, or -1 when none is checked, which both callers
// take as "change nothing".
int32_t ZpSettingsWindow::Checked(const ZpCheckBoxGroup& group) const
{
    for (size_t i = 0; i < group.boxes.size(); ++i)
        if (group.boxes[i]->GetState() != 0)
            return static_cast<int32_t>(i);
    return -1;
}

void ZpSettingsWindow::ChannelModeChanged()
{
    // A radio group: the box clicked is the checked one, a click on it keeps it checked.
    const int32_t mode = Checked(mChannelGroup);
    // A click on the box already checked notifies too; comparing with the current mode keeps that
    // click from setting the same mode again.
    if (mode >= 0 && mode != mPlugin.GetChannelMode())
        mPlugin.SetChannelMode(mode);
}

void ZpSettingsWindow::AutomationProtectionChanged()
{
    // Unlike the channel mode, the size is set again even when the level has not changed.
    const int32_t level = Checked(mProtectionGroup);
    if (level >= 0)
        mPlugin.SetMaxLFOBlockSize(kZpProtectionBlockSizes[level]);
}

void ZpSettingsWindow::ShellOptionChanged(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(mShellOptions.size()))
        return;
    ZpGuardEntry("OnShellOptionChanged", [&]() {
        mPlugin.SetShellOptionValue(index, mShellOptions[static_cast<size_t>(index)]->GetState() != 0);
    });
}

void ZpSettingsWindow::OnShellOption(const ZpOnNotifyParams& params)
{
    // One handler serves all option boxes, so the sender is matched by pointer to find the
    // option's index.
    for (size_t i = 0; i < mShellOptions.size(); ++i)
        if (mShellOptions[i] == params.sender)
            ShellOptionChanged(static_cast<int32_t>(i));
}

void ZpSettingsWindow::HighQualityUpsamplingChanged()
{
    // Needs the upsampling box, which the constructor makes only for a plug-in with oversampling;
    // the handler is connected in the same branch.
    mPlugin.SetHighQualityUpsampling(mUpsampling->GetState() != 0);
}

void ZpSettingsWindow::ConfirmationsChanged()
{
    ZpGuardEntry("OnConfirmationsChanged", [&]() { SetConfirmationEnabled(mConfirmations->GetState() != 0); });
}

void ZpSettingsWindow::SurroundChanged()
{
    ZpGuardEntry("OnSurroundChanged", [&]() {
        SetSurroundEnabled(mSurround->GetState() != 0);
        ZpGetEditorPrompts().Inform(Tr("Please restart your host for the settings to take effect. You may also need "
                                       "to make your host rescan the plugins."),
                                    nullptr);
    });
}

// Applies the switch in two places: the stored configuration for later, and the preset manager of
// the open editor for now. An empty address in the manager means that the exchange is off.
void ZpSettingsWindow::OnlineExchangeChanged()
{
    ZpGuardEntry("OnEnableOnlinePresetExchange", [&]() {
        const bool on = mExchange->GetState() != 0;
        ZpXmlItem global;
        // The configuration is loaded again right before the write, so that saving changes this
        // one attribute and keeps the others as they are stored now, not as they were when the
        // window opened.
        LoadGlobalConfiguration(global);
        global.SetAttributeInt("OnlinePresetExchange", on ? 1 : 0);
        SaveGlobalConfiguration(global);
        if (ZpPluginEditor* editor = ZpPluginEditor::Of(mPlugin))
            editor->GetPresetButtons().GetManager().mExchangeAddress = on ? ZpPluginEditor::ExchangeAddress() : ZpString();
    });
}

void ZpSettingsWindow::ExchangeNow()
{
    ZpPluginEditor* editor = ZpPluginEditor::Of(mPlugin);
    if (editor == nullptr)
        return;
    ZpPresetManager& manager = editor->GetPresetButtons().GetManager();
    ZpPresetExchangeSettings settings;
    // While the automatic exchange is off the manager's address is empty, so the call below passes
    // ExchangeAddress() itself; with the manager's address a manual exchange would have no
    // destination.
    settings.mEnabled = !manager.mExchangeAddress.IsEmpty();
    try
    {
        // The click is the user's explicit consent, also while the automatic exchange is off. The
        // exchange runs under its progress window, off the GUI thread.
        const ZpPresetExchangeResult result =
            ZpRunPresetExchange(manager.GetPresetsFilePath(), manager.GetRootName(), manager.mStoreName,
                                ZpPluginEditor::ExchangeAddress(), settings, true, this);
        // A cancel is the user's own act and gets no message. A damaged file is checked before the
        // count, because otherwise it would be reported as an exchange that brought nothing new.
        if (result.mKind == ZpPresetExchangeResult::Kind::kCancelled)
            return;
        if (result.mKind == ZpPresetExchangeResult::Kind::kDamagedFile)
            ZpGetEditorPrompts().Error(Tr("The presets file cannot be read; nothing was exchanged."), this);
        else if (result.mAdded > 0)
            ZpGetEditorPrompts().Inform(ZpFormat(Tr("{0} presets have been added."), result.mAdded), this);
        else
            ZpGetEditorPrompts().Inform(Tr("There are no new presets available. Note that presets are managed by our "
                                           "administrators and this is done usually once a week."),
                                        this);
    }
    catch (const ZpException& e)
    {
        ZpGetEditorPrompts().Error(e.GetMessage(), this);
    }
}

void ZpSettingsWindow::SetDefaultSize()
{
    ZpGuardEntry("OnSetDefaultSize", [&]() {
        int32_t width = 0;
        int32_t height = 0;
        mPlugin.GetEditorSize(width, height);
        mPlugin.SetDefaultEditorSize(width, height);
        ZpGetEditorPrompts().Inform(Tr("Default editor size has successfuly been set."), this);
    });
}

// ---------------------------------------------------------------- the settings menu

void ZpPluginEditor::ShowSettingsMenu()
{
    ZpGuardEntry("ShowSettingsMenu", [&]() {
        ZpMenu menu(this, ZpString("MixerModeMenu"));
        // Only the caption is translated here. Descriptions must arrive translated, because some
        // are put together from translated pieces and the site's host or support address.
        const auto add = [&menu](const char* caption, const ZpString& description, int32_t icon, int32_t id) {
            menu.AddItem(new ZpMenuItem(Tr(caption), description, icon, id));
        };
        if (mPlugin.HasPresetSlots())
        {
            add("Settings", Tr("Displays plugin processing settings defining mostly audio quality and performance."),
                38, 20);
            add("MIDI settings", Tr("Displays a setup for external MIDI controllers."), 38, 0);
        }
        // The configuration without preset slots has neither the settings window nor MIDI settings.
        add("Style", Tr("Shows a style configuration, which defines appearance and size of the plugin."), 11, 1);
        if (mPlugin.HasPresetSlots())
            menu.AddSeparator();
        add("Check for updates", Tr("Checks Zephane server for potential updates."), 38, 15);
        add("Home", Tr("Opens") + ZpString(" ") + gSite.mHost, 50, 10);
        add("Audio tutorials", Tr("Opens Zephane audio processing tutorials page."), 50, 13);
        add("Contact support", Tr("Lets you write a message to Zephane."), 32, 11);
        add("Mail support", Tr("Opens") + ZpString(" ") + gSite.mSupportEmail + Tr(" in your mail client."), 51, 12);
        // The numbers given to the items above are the cases of RunMenuCommand, so the two must
        // change together. Zero is a real command, the MIDI settings, so a menu closed without a
        // choice must not come back as 0; a number without a case does nothing.
        RunMenuCommand(ZpGetEditorPrompts().ChooseFromMenu(menu, this));
    });
}

void ZpPluginEditor::RunMenuCommand(int32_t id)
{
    ZpEditorPrompts& prompts = ZpGetEditorPrompts();
    try
    {
        switch (id)
        {
        case 20:
        {
            // The window is built anew for each opening, so its boxes show the current values. It
            // lives on the stack and must stay modal: it is destroyed as soon as RunModal returns.
            ZpSettingsWindow window(mPlugin);
            prompts.RunModal(window, this);
            break;
        }
        case 0: ZpShowControllerEditor(mPlugin, mPresetButtons->GetManager().mStoreName, this); break;
        case 1: OnEditStyle(); break;
        case 15: ZpRunUpdateCheck(mPlugin.mProductName, this); break;
        case 10:
            try
            {
                ZpOpenURL(ZpProductPageAddress(mPlugin.mProductName));
            }
            catch (const ZpException& e)
            {
                prompts.Error(e.GetMessage(), this);
            }
            break;
        case 13: ZpOpenURL(ZpString("http://") + gSite.mHost + ZpString("/audiotutorials/")); break;
        case 11: ZpContactSupport(mPlugin.mProductName, this); break;
        case 12:
            try
            {
                // A failure here gets its own text instead of the exception's message, as the
                // likely cause is a system without a mail client; the inner catch keeps it from
                // the general handler below.
                ZpSendMail(gSite.mSupportEmail, mPlugin.mProductName);
            }
            catch (const ZpException&)
            {
                prompts.Inform(Tr("Could not open your mail client. There is probably none configured in your system."), this);
            }
            break;
        default: break;
        }
    }
    catch (const ZpException& e)
    {
        prompts.Error(e.GetMessage(), this);
    }
}
