#pragma once
// Scoped clip of a drawer: narrows the clip for one block of drawing and restores it on every
// way out of the block, exceptions included.
#include "graphics/zp_geometry.h"

class ZpDrawer;

class ZpDrawerClip
{
public:
    // Saves the drawer's clip and sets the rectangle, or with intersect its intersection with the
    // saved clip (possibly empty).
    ZpDrawerClip(ZpDrawer* drawer, const ZpRect& rect, bool intersect);
    ZpDrawerClip(const ZpDrawerClip&) = delete;
    ZpDrawerClip& operator=(const ZpDrawerClip&) = delete;
    ~ZpDrawerClip();

    const ZpRect& GetSavedClip() const { return mSaved; }

private:
    ZpDrawer* mDrawer;
    ZpRect mSaved;
};
