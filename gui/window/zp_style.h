#pragma once
// What the control framework asks of a style: frames, sizes, per-control drawing data, cursors. The
// styles of the style layer derive from it; the base answers as a frameless style that draws
// nothing, so that control trees work before any style is registered.

#include "core/zp_object.h"
#include "graphics/zp_geometry.h"

#include <cstdint>
#include <memory>

class ZpBitmap;
class ZpControl;
class ZpDrawer;
class ZpCursor;
class ZpDrawerToZpBitmap;
class ZpWindows;
struct ZpSystemEvent;

class ZpStyle : public ZpObject
{
public:
    ZpStyle() = default;
    ZpStyle(const ZpStyle&) = delete;
    ZpStyle& operator=(const ZpStyle&) = delete;
    ~ZpStyle() override = default;

    // The style's picture of a standard cursor (ZpStdCursor), or null for the system's own.
    virtual ZpCursor* GetStdCursor(int32_t /*cursorId*/) { return nullptr; }

    // Called by the window manager that is given the style, before any window uses it; styles that
    // read a definition do so here. The base has nothing to read.
    virtual void Initialize(ZpWindows*) {}

    // Design size to pixels (value times the resize factor, truncated toward zero).
    virtual int32_t ScaleX(int32_t value) { return value; }
    virtual int32_t ScaleY(int32_t value) { return value; }

    // Size metrics by index; the base has none (0).
    static constexpr int32_t kMetricLayoutSpace = 0; // "deflayoutspace": gap between laid-out controls
    virtual int32_t GetMetric(int32_t /*index*/) { return 0; }

    // First look at every event routed through a control; non-zero consumes it.
    virtual int32_t HookEvent(ZpControl&, const ZpSystemEvent&) { return 0; }

    // The active and client rectangles of the control (control coordinates) from its size, frame
    // and caption. The base: both the whole control.
    virtual void ComputeControlRects(ZpControl& control, ZpRect& active, ZpRect& client);
    // Inner (client) size plus frame and caption.
    virtual void GetOuterSize(ZpControl&, int32_t& width, int32_t& height) { (void)width, (void)height; }
    // Outer size minus frame and caption, in one direction (0 width, 1 height).
    virtual int32_t RemoveFrame(ZpControl&, int32_t /*direction*/, int32_t size) { return size; }
    virtual int32_t AddFrame(ZpControl&, int32_t /*direction*/, int32_t size) { return size; }
    // The smallest client size of the control's type.
    virtual void GetMinimalClientSize(ZpControl&, int32_t& width, int32_t& height) { width = height = 0; }
    // The size of the control while collapsed (caption only); 0 keeps the normal size.
    virtual void GetCollapsedSize(ZpControl&, int32_t& width, int32_t& height) { width = height = 0; }
    // Whether the point (window coordinates) lies in the control's caption bar (move area).
    virtual bool IsInCaption(ZpControl& control, int32_t x, int32_t y);
    // Whether the point (window coordinates) lies on the control; the base tests its visible
    // rectangle.
    virtual bool ContainsPoint(ZpControl& control, int32_t x, int32_t y);

    // Per-control data: prepared by the visible-rectangle pass, dropped when the control goes.
    virtual void PrepareControl(ZpControl&) {}
    virtual void ForgetControl(ZpControl&) {}
    // True for a control the style added to the tree for its own use (the textured style's caption
    // panels): no part of what the window shows of its own, so the help export passes over it.
    virtual bool IsOwnControl(ZpControl&) { return false; }
    virtual void ControlHidden(ZpControl&) {}
    // A part of the control (control coordinates) changed; true when it must be repainted.
    virtual bool MarkDirty(ZpControl&, const ZpRect& rect) { return !rect.IsEmpty(); }

    // Drawing steps of one control into a drawer whose origin is the control's top-left corner.
    virtual void DrawBackground(ZpControl&, ZpDrawer&) {}
    virtual void DrawFrame(ZpControl&, ZpDrawer&) {}
    // The drawer through which the window system paints the control into its back buffer (target).
    // The base: the plain bitmap drawer.
    virtual std::unique_ptr<ZpDrawerToZpBitmap> CreateDrawer(ZpBitmap* target, ZpControl& control);
};

// The style used when a tree has none and no window manager gives one: frameless, draws nothing.
ZpStyle& ZpGetFallbackStyle();
