#pragma once
// The base of every control whose face is one content (static texts, buttons, check boxes, value
// controls): it holds one reference to the content, guards the handle with its own lock (taken
// inside the tree lock), sizes itself from the content and draws it.

#include "core/zp_lock.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

class ZpControlContent : public ZpControl
{
public:
    ZpControlContent(ZpControl* parent, const ZpString& name, const ZpContent& content);
    ~ZpControlContent() override;

    // The base attributes, then the content attributes ("stml", "text", "icon", "bitmap", "font",
    // "alignment", "borderx", "bordery", "spacebetweentextandbitmap") into an unshared record.
    void LoadFromXml(ZpXmlItem& item) override;
    // Plastic: the content's minimal width and height; else its natural size. No frame.
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // Direction 0: the height for a width; 1: the width for a height.
    int32_t ComputePlasticSize(int32_t direction, int32_t size) override;
    // The style's frame, or (inverted background) the whole control in the inverted shape colour.
    void DrawFrame(ZpDrawer& drawer) override;
    void DrawContent(ZpDrawer& drawer) override;

    // Called with the holder after the content was replaced (under the content lock).
    virtual void ContentChanged(ZpContent& holder);
    // A new reference to what the control shows now.
    virtual ZpContent GetContent();
    // The handle itself, unlocked.
    virtual ZpContent* GetContentHolder();

    // Replaces the content and repaints.
    void SetContent(const ZpContent& content);
    ZpLock& GetContentLock() { return mContentLock; }
    // The active rectangle as the style adjusts it for the visual state (pressed offset).
    ZpRect GetContentRect();

protected:
    // A drawer of the control's style for measuring (no target).
    std::unique_ptr<ZpDrawer> NewMeasuringDrawer();

    ZpContent mContent;
    ZpLock mContentLock;
};
