/*
 * Edits a five-point colour map through a row of colour buttons above a painted gradient. The
 * buttons refer directly to the map's points, so a change only has to repaint the gradient and
 * notify listeners; loading a preset ends in the same two steps. Presets and their preview
 * pictures share SerializeColors and PaintGradient with the live editor, and a null map leaves the
 * gradient and presets without effect.
 */
#include "gui/analyzer/zp_value_to_color.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>

ZpValueToColor<5>::Editor::Editor(ZpControl* parent, const ZpString& name, ZpValueToColor<5>* map)
    : ZpControl(parent, name)
    , mMap(map)
{
    SetSize(100, 100);
    auto* row = new ZpLayoutTop(this);
    for (int32_t i = 0; i < 5; ++i)
    {
        const char digit[2] = {char('0' + i), 0};
        // Without a map the buttons keep colours of their own.
        auto* button = new ZpColorSelectButton(this, ZpString::FromText(digit),
                                               map != nullptr ? ZpStorageRef<ZpColor>(&map->points[i])
                                                              : ZpStorageRef<ZpColor>());
        row->AddControlDefault(button);
        button->GetNotifyEvent().Connect(this, &Editor::OnPointChanged);
    }
}

ZpValueToColor<5>::Editor::~Editor()
{
    // The preset object was built on this editor, so it goes before the editor's other members.
    mPresets.reset();
}

void ZpValueToColor<5>::Editor::AddPresetControls(ZpControl& where)
{
    mPresets = ZpAddGraphPresetControls(where, *this);
}

void ZpValueToColor<5>::Editor::SerializeColors(bool store, ZpXmlItem& element, ZpValueToColor<5>& map)
{
    for (int32_t i = 0; i < 5; ++i)
    {
        const ZpString key = ZpString("Color").Concat(ZpString::FromInteger(i));
        if (store)
            element.SetAttribute(key, ZpColorButton::FormatColor(map.points[i]).ToUpper());
        else if (element.HasAttribute(key))
        {
            // Parsing into a local keeps the point's colour when the text is invalid. A missing
            // attribute also leaves its point alone, so a partial preset changes only the colours
            // it holds.
            ZpColor color;
            if (ZpColorButton::ParseColor(element.GetFoundAttribute(), color))
                map.points[i] = color;
        }
    }
}

void ZpValueToColor<5>::Editor::StorePresetValues(ZpXmlItem& preset)
{
    if (mMap != nullptr)
        SerializeColors(true, preset, *mMap);
}

bool ZpValueToColor<5>::Editor::LoadPresetValues(ZpXmlItem& preset)
{
    if (mMap == nullptr)
        return false;
    SerializeColors(false, preset, *mMap);
    Invalidate();
    PostNotify();
    return true;
}

ZpBitmap* ZpValueToColor<5>::Editor::MakePresetPicture(const ZpXmlItem& preset, ZpControl& context)
{
    ZpValueToColor<5> map;
    // Starting from the current map makes the picture show what loading would give, including
    // points the preset lacks.
    if (mMap != nullptr)
        map = *mMap;
    ZpXmlItem copy(preset.GetName());
    copy.CopyFrom(preset);
    SerializeColors(false, copy, map);
    ZpStyle& style = context.GetStyle();
    // Nine pixels is the least that survives the frame: 0 to 8 inset by 4 on both sides leaves the
    // single pixel 4.
    const int32_t width = std::max(9, style.ScaleX(200)), height = std::max(9, style.ScaleY(24));
    auto* picture = new ZpBitmap;
    picture->Create(ZpSize{width, height}, false);
    ZpDrawerToZpBitmap drawer(picture);
    PaintGradient(drawer, ZpRect(0, 0, width - 1, height - 1), map);
    return picture;
}

void ZpValueToColor<5>::Editor::OnPointChanged(const ZpOnNotifyParams&)
{
    Invalidate();
    PostNotify();
}

void ZpValueToColor<5>::Editor::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpControl::GetMinimalSize(width, height);
    width = std::max(width, ScaleWidth(96));
    height = std::max(height, ScaleHeight(24));
}

void ZpValueToColor<5>::Editor::PaintGradient(ZpDrawer& drawer, const ZpRect& rect, const ZpValueToColor<5>& map)
{
    drawer.FillRectangle(rect, ZpColor(0, 0, 0, 255), ZpColorOp::Copy);
    const ZpRect inner(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4);
    if (inner.right < inner.left || inner.bottom < inner.top)
        return;
    // Setting the lowest bit starts on an odd coordinate (4 becomes 5), giving white dots on black
    // at one pixel in four. They must be drawn before the gradient, which is blended over them so
    // that translucent colours let them show through.
    for (int32_t y = inner.top | 1; y <= inner.bottom; y += 2)
        for (int32_t x = inner.left | 1; x <= inner.right; x += 2)
            drawer.SetPixel(ZpPoint{x, y}, ZpColor(255, 255, 255, 255));
    // Positions are measured over the full rectangle, frame included: at 200 pixels the columns 4
    // to 195 ask for 0.02 to 0.975. The double also keeps the division from truncating to zero.
    const double width = std::max(1, rect.right - rect.left + 1);
    for (int32_t x = inner.left; x <= inner.right; ++x)
        drawer.DrawVerticalLine(x, inner.top, inner.bottom, map.GetColor((x - rect.left) / width),
                                ZpColorOp::Alphablend);
}

void ZpValueToColor<5>::Editor::DrawContent(ZpDrawer& drawer)
{
    if (mMap != nullptr)
        PaintGradient(drawer, GetClientRect(), *mMap);
}
