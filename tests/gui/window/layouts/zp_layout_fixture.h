#pragma once
// Trees for layout tests: a 0-frame style with a chosen spacing, fixed and plastic children.

#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"

#include <memory>
#include <ostream>
#include <string>

class ZpSpacingStyle : public ZpStyle
{
public:
    explicit ZpSpacingStyle(int32_t spacing)
        : mSpacing(spacing)
    {
    }
    int32_t GetMetric(int32_t index) override { return index == kMetricLayoutSpace ? mSpacing : 0; }

private:
    int32_t mSpacing;
};

// Plastic in both directions: height = width / 2, width = height * 2.
class ZpHalfHeightControl : public ZpControl
{
public:
    using ZpControl::ZpControl;
    int32_t ComputePlasticSize(int32_t direction, int32_t size) override
    {
        return direction == 0 ? size / 2 : size * 2;
    }
    int32_t GetPlasticity() override { return 3; }
};

struct ZpLayoutTree
{
    explicit ZpLayoutTree(int32_t spacing = 0)
        : style(spacing)
    {
        root = std::make_unique<ZpControl>(nullptr, ZpString::FromText("root"));
        root->SetStyle(&style);
    }
    ~ZpLayoutTree() { root.reset(); }
    // A child of size w x h with ratios rx, ry.
    ZpControl* Child(int32_t w, int32_t h, int32_t rx = 0, int32_t ry = 0)
    {
        auto* c = new ZpControl(root.get(), ZpString());
        c->SetSize(w, h);
        c->SetMinimalSizeStored(w, h);
        c->SetLayoutRatio(rx, ry);
        return c;
    }
    ZpControl* Plastic(int32_t rx = 100, int32_t ry = 100)
    {
        auto* c = new ZpHalfHeightControl(root.get(), ZpString());
        c->SetFlag(ZpControl::kPlastic, true);
        c->SetLayoutRatio(rx, ry);
        return c;
    }
    ZpSpacingStyle style;
    std::unique_ptr<ZpControl> root;
};

inline ZpRect ZpRectOf(const ZpControl* c)
{
    return ZpRect(c->GetPosX(), c->GetPosY(), c->GetPosX() + c->GetWidth() - 1, c->GetPosY() + c->GetHeight() - 1);
}

inline std::ostream& operator<<(std::ostream& os, const ZpRect& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

inline std::string ZpNarrow(const ZpString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}
