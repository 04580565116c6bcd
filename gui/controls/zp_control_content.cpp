/*
 * Measures and draws a control whose whole face is one content record. Layout calls reach the
 * content through a drawer that has no target, and painting goes through DrawContent with the
 * rectangle from GetContentRect. Both ask the virtual GetContent, so a derived class can show
 * something other than the stored handle. Wherever both locks are held, the tree lock is taken
 * first and the content lock second; reversing them could deadlock with another thread.
 */
#include "gui/controls/zp_control_content.h"

#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_style.h"

ZpControlContent::ZpControlContent(ZpControl* parent, const ZpString& name, const ZpContent& content)
    : ZpControl(parent, name)
    , mContent(content)
{
}

ZpControlContent::~ZpControlContent() = default;

std::unique_ptr<ZpDrawer> ZpControlContent::NewMeasuringDrawer()
{
    return GetStyle().CreateDrawer(nullptr, *this);
}

void ZpControlContent::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpLockGuard content(&mContentLock);
    mContent.Edit().LoadFromXml(item);
    ContentChanged(mContent);
    Invalidate();
}

void ZpControlContent::GetMinimalSize(int32_t& width, int32_t& height)
{
    // The tree lock before the content lock, in the order every other path takes them (the
    // layout pass that calls this holds it already).
    ZpRWLockGuard tree(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard guard(&mContentLock);
    std::unique_ptr<ZpDrawer> drawer = NewMeasuringDrawer();
    // GetContent takes the content lock again while it is held here, so that lock has to allow
    // nesting by one thread.
    const ZpContent content = GetContent();
    if (HasFlag(kPlastic))
    {
        width = content->ComputeMinimalWidth(this, *drawer);
        height = content->ComputeMinimalHeight(this, *drawer);
        return;
    }
    const ZpSize size = content->ComputeSize(this, *drawer);
    width = size.width;
    height = size.height;
}

// Gives a plastic control its second side once the first is fixed, since the minimal width and
// height are computed separately.
int32_t ZpControlContent::ComputePlasticSize(int32_t direction, int32_t size)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard content(&mContentLock);
    std::unique_ptr<ZpDrawer> drawer = NewMeasuringDrawer();
    const ZpContent shown = GetContent();
    return direction == 1 ? shown->ComputeWidthForHeight(this, *drawer, size)
                          : shown->ComputeHeightForWidth(this, *drawer, size);
}

void ZpControlContent::DrawFrame(ZpDrawer& drawer)
{
    if (!HasFlag(kContentInversion))
    {
        ZpControl::DrawFrame(drawer);
        return;
    }
    ZpColor color;
    drawer.GetStdColor(color, int32_t(ZpStdColor::kShape));
    // Adding 1 before dividing by 256 keeps full opacity exact: a state alpha of 255 with a colour
    // alpha of 255 gives 255 * 256 / 256 = 255.
    color = ZpColor(uint8_t(255 - color.b), uint8_t(255 - color.g), uint8_t(255 - color.r),
                    uint8_t(drawer.GetStateAlpha() * (color.a + 1) / 256));
    const ZpSize size = GetShownSize();
    drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), color, ZpColorOp::Alphablend);
}

void ZpControlContent::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard content(&mContentLock);
    const ZpContent shown = GetContent();
    shown->Draw(this, drawer, GetContentRect());
}

ZpRect ZpControlContent::GetContentRect()
{
    ZpRect rect = GetActiveRect();
    // The textured style moves a pressed button's face by its element's offset.
    auto* textured = dynamic_cast<ZpTexturedStyle*>(&GetStyle());
    const int32_t type = GetControlType();
    if (textured != nullptr && (GetVisualState() & kStateClicked) != 0 &&
        (type == int32_t(ZpControlType::kButton) || type == int32_t(ZpControlType::kCaptionbutton)))
    {
        const ZpTexturedStyle::ButtonElement& element =
            type == int32_t(ZpControlType::kButton) ? textured->button : textured->captionButton;
        // Both edges move by the same offset, so the face shifts without changing size: 2..40 with
        // an offset of 1 becomes 3..41.
        rect.left += element.contentMoveX;
        rect.right += element.contentMoveX;
        rect.top += element.contentMoveY;
        rect.bottom += element.contentMoveY;
    }
    return rect;
}

// An override runs with the tree write lock and the content lock held.
void ZpControlContent::ContentChanged(ZpContent&)
{
}

ZpContent ZpControlContent::GetContent()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpLockGuard content(&mContentLock);
    return mContent;
}

ZpContent* ZpControlContent::GetContentHolder()
{
    // A caller that works through this pointer needs GetContentLock itself, or SetContent on
    // another thread could replace the handle meanwhile.
    return &mContent;
}

void ZpControlContent::SetContent(const ZpContent& content)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    {
        ZpLockGuard lock(&mContentLock);
        mContent = content;
        ContentChanged(mContent);
    }
    Invalidate();
}
