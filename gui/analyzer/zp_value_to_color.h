#pragma once
// A value from 0 to 1 turned into a colour through N colour points at 0, 1/N, ... (N-1)/N; every
// value from (N-1)/N up gives the last point. The sonogram paints its pixels with it and the
// analyzer curves their colour strips.

#include "graphics/zp_color.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/window/zp_control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

template <int N>
class ZpValueToColor
{
public:
    static_assert(N >= 2);
    // The control that edits the points (defined for N = 5).
    class Editor;

    // Colours as ARGB words (the analyzer settings keep them so).
    void SetPoints(const uint32_t* argb)
    {
        for (int i = 0; i < N; ++i)
            points[i] = ZpColor::FromARGB(argb[i]);
    }

    ZpColor GetColor(double x) const
    {
        double a = std::isfinite(x) ? std::clamp(x * N, 0.0, double(N - 1)) : 0.0;
        const int b = std::min(int(a), N - 2);
        const uint32_t d = uint32_t(std::clamp((a - b) * 255.0, 0.0, 255.0));
        const ZpColor& p = points[b];
        const ZpColor& q = points[b + 1];
        auto mix = [d](uint8_t low, uint8_t high) { return uint8_t((high * d + low * (255u - d)) >> 8); };
        return ZpColor(mix(p.b, q.b), mix(p.g, q.g), mix(p.r, q.r), mix(p.a, q.a));
    }

    ZpColor points[N] = {};
};

// Opaque black over a light colour (luminance (19595 R + 38469 G + 7471 B) / 65536 of at least
// 128), else opaque white.
inline ZpColor ZpContrastColor(ZpColor color)
{
    const uint32_t luminance = (19595u * color.r + 38469u * color.g + 7471u * color.b) >> 16;
    return luminance >= 128 ? ZpColor(0, 0, 0, 255) : ZpColor(255, 255, 255, 255);
}

// A gradient preview over a dotted background (which shows transparency) with one colour button per
// point ("0" to "4") along its top. A change of any point repaints it and notifies its own notify
// event; the map stays the caller's. Its presets ("ZpValueToColor5", listed as gradients) hold the
// five colours as "Color0" .. "Color4", eight digits each.
template <>
class ZpValueToColor<5>::Editor : public ZpControl, public ZpGraphPresetSubject
{
public:
    Editor(ZpControl* parent, const ZpString& name, ZpValueToColor<5>* map);
    ~Editor() override;

    // The preset controls, on where (a panel around the editor); they go with the editor.
    void AddPresetControls(ZpControl& where);
    ZpString GetPresetStoreName() const override { return ZpString("ZpValueToColor5"); }
    bool IsListedByName() const override { return false; }
    void StorePresetValues(ZpXmlItem& preset) override;
    // Only the colours the preset carries; false without a map.
    bool LoadPresetValues(ZpXmlItem& preset) override;
    // The gradient in 200 x 24 (style-scaled) pixels.
    ZpBitmap* MakePresetPicture(const ZpXmlItem& preset, ZpControl& context) override;
    // The colours of the map into, or from, "Color0" .. "Color4" (loading reads those present).
    static void SerializeColors(bool store, ZpXmlItem& element, ZpValueToColor<5>& map);

    // The style-scaled 96 x 24.
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void DrawContent(ZpDrawer& drawer) override;
    ZpValueToColor<5>* GetMap() const { return mMap; }
    // Draws the gradient of map into rect over the dotted background.
    static void PaintGradient(ZpDrawer& drawer, const ZpRect& rect, const ZpValueToColor<5>& map);

private:
    void OnPointChanged(const ZpOnNotifyParams& params);

    ZpValueToColor<5>* mMap;
    std::unique_ptr<ZpObject> mPresets;
};
