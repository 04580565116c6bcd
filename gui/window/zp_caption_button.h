#pragma once
// The description of a small button of a control's caption: content, help, switch state and click
// event. The control owns its descriptions; the style makes the real buttons on the control's
// caption panel and keeps what it needs in the description's held objects.

#include "core/zp_event.h"
#include "core/zp_map.h"
#include "core/zp_string.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_storage_ref.h"

#include <cstdint>

class ZpCaptionButton : public ZpObject
{
public:
    enum : uint16_t
    {
        kVisible = 1,
        kSwitchable = 2,
        // With kSwitchable: a click cannot switch it off.
        kUnswitchable = 4,
        // The second content is shown while switched on.
        kUsesSecondContent = 8,
        // 8 pixels free at its right when a button stands there.
        kGapBefore = 16,
        kEnabled = 32,
    };
    ZpCaptionButton(const ZpString& name, const ZpContent& content, bool switchable,
                    const ZpStorageRef<bool>& switched);
    ~ZpCaptionButton() override;

    bool HasFlag(uint16_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { mFlags = uint16_t(on ? mFlags | flag : mFlags & ~flag); }
    const ZpString& GetName() const { return mName; }
    ZpString GetHelpText() const { return mHelpText; }
    void SetHelpText(const ZpString& text) { mHelpText = text; }
    const ZpContent& GetContent() const { return mContent; }
    const ZpContent& GetSecondContent() const { return mSecondContent; }
    void SetSecondContent(const ZpContent& content);
    bool IsSwitched() const { return *mSwitched; }
    void SetSwitchedRef(const ZpStorageRef<bool>& switched) { switched.ApplyTo(mOwnSwitched, mSwitched); }
    // The bound state: the caller's bool, or the description's own storage.
    bool* GetSwitchedStorage() const { return mSwitched; }
    // Set once a click was handled.
    bool IsLoaded() const { return mLoaded; }
    void SetLoaded(bool on) { mLoaded = on; }
    // Objects the style attaches to the description (owned entries are deleted with it).
    ZpFixedHashMap<8>& GetHeldObjects() { return mHeld; }
    ZpEvent<ZpOnItemParams<ZpCaptionButton*>, ZpHandlerNoAdditionals>& GetClickEvent() { return mClickEvent; }

private:
    uint16_t mFlags = kVisible | kEnabled;
    ZpContent mContent;
    ZpContent mSecondContent;
    bool mOwnSwitched = false;
    bool* mSwitched = &mOwnSwitched;
    bool mLoaded = false;
    ZpString mName;
    ZpString mHelpText;
    ZpFixedHashMap<8> mHeld;
    ZpEvent<ZpOnItemParams<ZpCaptionButton*>, ZpHandlerNoAdditionals> mClickEvent;
};
