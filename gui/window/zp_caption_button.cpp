#include "gui/window/zp_caption_button.h"

ZpCaptionButton::ZpCaptionButton(const ZpString& name, const ZpContent& content, bool switchable,
                                 const ZpStorageRef<bool>& switched)
    : mContent(content)
    , mName(name)
{
    SetFlag(kSwitchable, switchable);
    switched.ApplyTo(mOwnSwitched, mSwitched);
}

// The held objects go first: a button the style made for this description may still refer to it.
ZpCaptionButton::~ZpCaptionButton()
{
    mHeld.Clear();
}

void ZpCaptionButton::SetSecondContent(const ZpContent& content)
{
    mSecondContent = content;
    SetFlag(kUsesSecondContent, true);
}
