/*
 * Passes requests for preset controls on to an installed hook and draws the small pictures that
 * stand for colour and envelope presets. The hook is one process-wide pointer read at each
 * request, so it must be set before a window asks for its controls. Both picture functions return
 * a bitmap made with new, which passes to the caller.
 */
#include "gui/graphs/zp_graph_presets.h"

#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

std::atomic<ZpGraphPresetHook> gHook{nullptr};

} // namespace

void ZpSetGraphPresetHook(ZpGraphPresetHook hook)
{
    gHook.store(hook);
}

std::unique_ptr<ZpObject> ZpAddGraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the hook.
    const ZpGraphPresetHook hook = gHook.load();
    return hook != nullptr ? hook(window, subject) : nullptr;
}

ZpBitmap* ZpMakeColorPresetPicture(ZpColor color, int32_t width, int32_t height)
{
    auto* picture = new ZpBitmap;
    picture->Create(ZpSize{std::max(1, width), std::max(1, height)}, false);
    picture->Fill(color);
    return picture;
}

ZpBitmap* ZpMakeEnvelopePresetPicture(const ZpEnvelope& envelope, ZpColor color, int32_t width, int32_t height)
{
    width = std::max(3, width);
    height = std::max(3, height);
    auto* picture = new ZpBitmap;
    picture->Create(ZpSize{width, height}, false);
    picture->Fill(ZpColor(color.b, color.g, color.r, 0));
    ZpDrawerToZpBitmap drawer(picture);
    // Alpha 255 gives 256 * 32 / 256 = 32, and alpha 0 stays 0.
    const ZpColor frame(color.b, color.g, color.r, uint8_t((color.a + 1) * 32 / 256));
    drawer.Rectangle(ZpRect(0, 0, width - 1, height - 1), frame, ZpColorOp::Overlay);

    const int32_t n = width - 2;
    const double span = envelope.maxx - envelope.minx, range = envelope.maxy - envelope.miny;
    // The negated comparison also rejects a NaN span; a flat or empty envelope would otherwise
    // lead to a division by zero below.
    if (envelope.GetCount() == 0 || !(span > 0.0) || !(range != 0.0) || !std::isfinite(span) || !std::isfinite(range))
        return picture;
    std::vector<double> values(static_cast<size_t>(n), 0.0);
    try
    {
        ZpEnvelopeComputer computer(envelope);
        computer.FillDouble(values.data(), envelope.minx, span / n, n);
    }
    catch (const ZpException&)
    {
        // A point type the computer does not know: the frame alone.
        return picture;
    }
    std::vector<ZpPoint> points(static_cast<size_t>(n));
    const double scale = (height - 2) / range;
    for (int32_t i = 0; i < n; ++i)
    {
        // Rows grow downwards: at height 32, miny lands on row 30 and maxy on row 0.
        const double y = (height - 2) - (values[size_t(i)] - envelope.miny) * scale;
        const double clamped = std::isfinite(y) ? std::clamp(y, 0.0, double(height - 1)) : double(height - 2);
        points[size_t(i)] = ZpPoint{i + 1, int32_t(std::lround(clamped))};
    }
    drawer.PolyLine(points.data(), n, color, ZpColorOp::Overlay);
    return picture;
}
