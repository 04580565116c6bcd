#include "graphics/zp_drawer_clip.h"

#include "graphics/zp_drawer.h"

#include <algorithm>

ZpDrawerClip::ZpDrawerClip(ZpDrawer* drawer, const ZpRect& rect, bool intersect)
    : mDrawer(drawer)
{
    if (!mDrawer)
        return;
    mSaved = mDrawer->GetClipRect();
    ZpRect clip = rect;
    if (intersect)
        clip = ZpRect(std::max(rect.left, mSaved.left), std::max(rect.top, mSaved.top),
                      std::min(rect.right, mSaved.right), std::min(rect.bottom, mSaved.bottom));
    mDrawer->SetClipRect(clip);
}

ZpDrawerClip::~ZpDrawerClip()
{
    if (mDrawer)
    {
        // A destructor must not throw; a drawer that fails to restore keeps its clip.
        try
        {
            mDrawer->SetClipRect(mSaved);
        }
        catch (...)
        {
        }
    }
}
