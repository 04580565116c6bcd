#pragma once
// The plug-in's settings: the settings window (general options, channel mode, automation
// protection; every box applies its setting at once), the settings menu's web actions and the
// update check.

#include "core/zp_string.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpButton;
class ZpZephaneAudioEffectPlugin;

// Where the maker's web pages and mail go (settings of the implementation).
struct ZpMakerSite
{
    ZpString mHost = "www.zephane.com";
    uint16_t mPort = 80;
    ZpString mSupportEmail = "support@zephane.com";
};
const ZpMakerSite& ZpGetMakerSite();
void ZpSetMakerSite(const ZpMakerSite& site);

// The "MaxLFOBlockSize" of each automation protection level, most to least protective last.
constexpr int32_t kZpProtectionBlockSizes[5] = {2048, 256, 32, 8, 1};

class ZpSettingsWindow : public ZpControl
{
public:
    explicit ZpSettingsWindow(ZpZephaneAudioEffectPlugin& plugin);
    ~ZpSettingsWindow() override;

    ZpCheckBoxGroup& GetChannelGroup() { return mChannelGroup; }
    ZpCheckBoxGroup& GetProtectionGroup() { return mProtectionGroup; }
    ZpCheckBox* GetChannelBox(int32_t index) const { return mChannelBoxes[index]; }
    ZpCheckBox* GetProtectionBox(int32_t index) const { return mProtectionBoxes[index]; }
    ZpCheckBox* GetUpsamplingBox() const { return mUpsampling; }
    ZpCheckBox* GetConfirmationsBox() const { return mConfirmations; }
    ZpCheckBox* GetSurroundBox() const { return mSurround; }
    ZpCheckBox* GetExchangeBox() const { return mExchange; }
    ZpButton* GetDefaultSizeButton() const { return mDefaultSize; }
    // The check boxes of the configuration's own switches, in its order.
    ZpCheckBox* GetShellOptionBox(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(mShellOptions.size()) ? mShellOptions[static_cast<size_t>(index)]
                                                                                   : nullptr;
    }

    // The handlers, for the boxes of the window.
    void ChannelModeChanged();
    void AutomationProtectionChanged();
    void HighQualityUpsamplingChanged();
    void ShellOptionChanged(int32_t index);
    void ConfirmationsChanged();
    void SurroundChanged();
    void OnlineExchangeChanged();
    void SetDefaultSize();
    // "Exchange now!": one online exchange of the plug-in's presets, with the user's consent.
    void ExchangeNow();

private:
    void OnChannel(const ZpOnNotifyParams&) { ChannelModeChanged(); }
    void OnProtection(const ZpOnNotifyParams&) { AutomationProtectionChanged(); }
    void OnUpsampling(const ZpOnNotifyParams&) { HighQualityUpsamplingChanged(); }
    void OnShellOption(const ZpOnNotifyParams& params);
    void OnConfirmations(const ZpOnNotifyParams&) { ConfirmationsChanged(); }
    void OnSurround(const ZpOnNotifyParams&) { SurroundChanged(); }
    void OnExchange(const ZpOnNotifyParams&) { OnlineExchangeChanged(); }
    void OnDefaultSize(const ZpOnClickParams&) { SetDefaultSize(); }
    void OnExchangeNow(const ZpOnClickParams&) { ExchangeNow(); }
    int32_t Checked(const ZpCheckBoxGroup& group) const;

    ZpZephaneAudioEffectPlugin& mPlugin;
    ZpCheckBoxGroup mChannelGroup;
    ZpCheckBoxGroup mProtectionGroup;
    ZpCheckBox* mChannelBoxes[8] = {};
    ZpCheckBox* mProtectionBoxes[5] = {};
    ZpCheckBox* mUpsampling = nullptr;
    ZpCheckBox* mConfirmations = nullptr;
    ZpCheckBox* mSurround = nullptr;
    ZpCheckBox* mExchange = nullptr;
    ZpButton* mDefaultSize = nullptr;
    std::vector<ZpCheckBox*> mShellOptions;
};

// -1, 0 or 1 as version a is older than, equal to or newer than b: dot-separated groups, the first
// an integer, the second a decimal fraction ("5.1" = "5.10" > "5.03"), later ones integers. A text
// that is not a version compares as older than any.
int32_t ZpCompareVersions(const ZpString& a, const ZpString& b);

// What the update server's reply says against the running version.
struct ZpUpdateCheckAnswer
{
    bool mNewer = false;
    // The newest version as the server gave it, as plain text: control characters blanked, cut
    // after 32 characters ("..." marks the cut).
    ZpString mVersion;
};
// A reply's first line must be "OK" (any case) and its second the newest version.
ZpUpdateCheckAnswer ZpReadUpdateReply(const std::string& body, const ZpString& running);

// The update check with the maker's server: the answer's message box, and the download page on Yes.
void ZpRunUpdateCheck(const ZpString& productName, ZpControl* owner);
// The contact form: the note goes to the maker's "submitnoteprog.php"; the outcome is told.
void ZpContactSupport(const ZpString& productName, ZpControl* owner);
// The product page's address ("/pluginshelf/" and the name in lower case, ".php").
ZpString ZpProductPageAddress(const ZpString& productName);
