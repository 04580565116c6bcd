/*
 * Reads a pack's element definitions into images, plates, borders and colours, and paints controls
 * from them. Initialize lets the base style read colours, scale factors and sizes, then
 * ReadElements fills the element members, which the drawing and geometry methods only read.
 * Drawing goes from a control type to an element, where Choose turns the visual state bits into
 * one state image and an opacity; the state image then paints a bitmap and a plate over it.
 * Rectangles include their right and bottom edges. Caption panels hang on the controls' own
 * properties, made in PrepareControl and given up in ForgetControl.
 */
#include "gui/styles/zp_textured_style.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_text_layout.h"
#include "gui/styles/zp_style_packs.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_control.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace ZpStyleValues;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxSize = ZpBaseStyle::kMaxDesignSize;
// This table and kAlphaNames are indexed by the same state constants as the states and alpha
// arrays of ElementImages, so a new or moved state has to change in all of them together.
const char* const kStateNames[ZpTexturedStyle::kStateCount] = {"normal",    "focused",   "hl",      "focusedhl",
                                                               "clicked",   "clickedhl", "disabled"};
const char* const kAlphaNames[ZpTexturedStyle::kStateCount] = {"normalalpha",    "Focusedalpha",  "HLalpha",
                                                               "FocusedHLalpha", "Clickedalpha",  "ClickedHLalpha",
                                                               "Disabledalpha"};

// An attribute that is present but empty counts as absent, so an empty "op" keeps the inherited
// operation.
bool has(const ZpXmlItem& item, const char* name)
{
    return !item.GetAttribute(ZpString(name), ZpString()).IsEmpty();
}

uint8_t readFill(const ZpXmlItem& item, const char* name, uint8_t fallback)
{
    const ZpString text = item.GetAttribute(ZpString(name), ZpString());
    return text.IsEmpty() ? fallback : uint8_t(ZpParseBitmapFill(text));
}

// Overlays the attributes the element has on what s already holds, because each current value is
// the fallback of its own read. ReadState relies on this to pass settings from element to state to
// image: an image without hcorner inside a state with hcorner 6 keeps 6.
void readSlice(const ZpXmlItem& item, ZpTexturedStyle::SliceAttributes& s)
{
    s.minw = ReadInt(item, "minw", s.minw, 0, kMaxSize);
    s.minh = ReadInt(item, "minh", s.minh, 0, kMaxSize);
    s.hcorner = ReadInt(item, "hcorner", s.hcorner, 0, kMaxSize);
    s.vcorner = ReadInt(item, "vcorner", s.vcorner, 0, kMaxSize);
    s.hfill = readFill(item, "hfill", s.hfill);
    s.vfill = readFill(item, "vfill", s.vfill);
    s.fill = readFill(item, "fill", s.fill);
    for (int32_t i = 0; i < 4; ++i)
    {
        // A weight from 0 to 255 for main colour i; RecolorToMain skips a weight of 0.
        const std::string name = "changecolortomain" + std::to_string(i);
        s.changeColorToMain[i] = uint8_t(ReadInt(item, name.c_str(), s.changeColorToMain[i], 0, 255));
    }
    s.colorizeWithSaturation = int8_t(ReadInt(item, "colorizewithsaturation", s.colorizeWithSaturation, 0, 1));
}

// Inherits in the same way as readSlice, but over two levels only, element and state. An image has
// no plate of its own.
void readPlate(const ZpXmlItem& item, ZpTexturedStyle::PlateAttributes& p)
{
    p.width = ReadInt(item, "width", p.width, 0, kMaxSize);
    p.height = ReadInt(item, "height", p.height, 0, kMaxSize);
    p.minimalSizeByCorners = int8_t(ReadInt(item, "minimalsizebycorners", p.minimalSizeByCorners, 0, 1));
    p.cornerSize = ReadInt(item, "cornersize", p.cornerSize, 0, 256);
    if (has(item, "op"))
        p.op = ZpParseColorOp(item.GetAttribute(ZpString("op"), ZpString()));
    p.alpha = uint8_t(ReadInt(item, "alpha", p.alpha, 0, 255));
    p.color = ReadColor(item, "color", p.color);
    p.rectangleColor = ReadColor(item, "rectanglecolor", p.rectangleColor);
    p.rectangleBorderX = ReadInt(item, "rectangleborderx", p.rectangleBorderX, 0, kMaxSize);
    p.rectangleBorderY = ReadInt(item, "rectanglebordery", p.rectangleBorderY, 0, kMaxSize);
    // The sign matters: in StateImage::Draw a positive value darkens a bright colour and lightens
    // a dark one, and a negative value does the reverse.
    p.gradient = ReadInt(item, "Gradient", p.gradient, -255, 255);
}

// Adding 1 lets full opacity pass the alpha through unchanged: 255 gives 256 * 255 >> 8 = 255, and
// 100 gives 101 * 255 >> 8 = 100. Alpha 127 at opacity 128 becomes 64, and opacity 0 gives 0.
uint8_t scaleAlpha(uint8_t alpha, int32_t opacity)
{
    return uint8_t(((int32_t(alpha) + 1) * opacity) >> 8);
}

ZpColor withAlpha(ZpColor color, uint8_t alpha)
{
    color.a = alpha;
    return color;
}

// With inclusive edges, left 5 and right 5 is still one column. The geometry methods answer (0, 0,
// -1, -1) for "no rectangle", which this test recognises.
bool isEmpty(const ZpRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

ZpRect intersect(const ZpRect& a, const ZpRect& b)
{
    return ZpRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

} // namespace

// ---------------------------------------------------------------- state and element drawing

void ZpTexturedStyle::StateImage::Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t opacity) const
{
    const int32_t w = rect.right - rect.left + 1;
    const int32_t h = rect.bottom - rect.top + 1;
    // The first layer whose minimal size fits the rectangle is the one drawn, so a definition has
    // to list its larger images first; a small one at the front would hide the rest. When none
    // fits, no bitmap is drawn but the plate below still is.
    for (const ImageLayer& layer : layers)
    {
        if (layer.slice.minw > w || layer.slice.minh > h)
            continue;
        ZpBitmap& image = const_cast<ZpBitmap&>(layer.image);
        if (image.GetWidth() > 0 && image.GetHeight() > 0)
            drawer.DrawNinePart(rect, image, ZpRect(0, 0, image.GetWidth() - 1, image.GetHeight() - 1),
                                layer.slice.hcorner, layer.slice.vcorner, layer.slice.hfill, layer.slice.vfill,
                                layer.slice.fill, scaleAlpha(plate.alpha, opacity), plate.op);
        break;
    }
    // The plate is inset by its border on both sides. Borders of 3 in a rectangle 6 wide leave
    // columns 3 to 2, which is empty, and nothing more is drawn.
    const ZpRect inner(rect.left + plate.rectangleBorderX, rect.top + plate.rectangleBorderY,
                       rect.right - plate.rectangleBorderX, rect.bottom - plate.rectangleBorderY);
    if (isEmpty(inner))
        return;
    // Fill and outline carry their own alpha, scaled by the state's opacity; plate.alpha applies
    // to the bitmap only.
    const ZpColor fill = withAlpha(plate.color, scaleAlpha(plate.color.a, opacity));
    const ZpColor outline = withAlpha(plate.rectangleColor, scaleAlpha(plate.rectangleColor.a, opacity));
    if (plate.cornerSize > 0)
    {
        if (plate.color.a != 0)
            drawer.FillRoundRectangle(inner, plate.cornerSize, fill, plate.op);
        if (plate.rectangleColor.a != 0)
            drawer.RoundRectangle(inner, plate.cornerSize, outline, plate.op);
        return;
    }
    if (plate.color.a != 0)
    {
        if (plate.gradient == 0)
            drawer.FillRectangle(inner, fill, plate.op);
        else
        {
            // The second gradient colour keeps the hue and has its brightest channel shifted by
            // gradient: down from 128 upwards, up below that. With b 100, g 50, r 200 and gradient
            // 40, v is 200 and target 160, so the channels become 80, 40 and 160.
            const int32_t v = std::max({int32_t(fill.b), int32_t(fill.g), int32_t(fill.r)});
            const int32_t target = std::clamp(v >= 128 ? v - plate.gradient : v + plate.gradient, 0, 255);
            ZpColor second = fill;
            // Black has no channel ratio to keep and would divide by zero below, so it becomes a
            // grey of the target value.
            if (v == 0)
                second.b = second.g = second.r = uint8_t(target);
            else
            {
                second.b = uint8_t(std::min(255, fill.b * target / v));
                second.g = uint8_t(std::min(255, fill.g * target / v));
                second.r = uint8_t(std::min(255, fill.r * target / v));
            }
            drawer.FillRectangleMirroredGradient(inner, fill, second, 2, plate.op);
        }
    }
    if (plate.rectangleColor.a != 0)
        drawer.Rectangle(inner, outline, plate.op);
}

// Draws at the height of the first image and cuts off what falls below rect, instead of squeezing
// the image into it. A 30 pixel image in a 20 pixel band shows its top 20 rows; a shorter image
// leaves the rest of the band as it was. DrawTypeFrame paints caption bands this way.
void ZpTexturedStyle::StateImage::DrawNaturalHeight(ZpDrawer& drawer, const ZpRect& rect, int32_t opacity) const
{
    const ZpRect saved = drawer.GetClipRect();
    // Intersecting with the current clip keeps a caller's narrower clip in force. The early return
    // comes before the clip is changed, so it has nothing to restore.
    const ZpRect clip = intersect(saved, rect);
    if (isEmpty(clip))
        return;
    drawer.SetClipRect(clip);
    int32_t w = 0, h = 0;
    GetFirstImageSize(w, h);
    // A state without images has no natural height, so its plate takes the rectangle's.
    if (h <= 0)
        h = rect.bottom - rect.top + 1;
    Draw(drawer, ZpRect(rect.left, rect.top, rect.right, rect.top + h - 1), opacity);
    drawer.SetClipRect(saved);
}

// Chooses the layer as Draw does, but hands the whole bitmap over with the fit flags instead of
// cutting it into nine parts. The plate covers all of rect here: its border inset and gradient
// play no part. DrawCheckBox uses this for its marks.
void ZpTexturedStyle::StateImage::DrawFitted(ZpDrawer& drawer, const ZpRect& rect, int32_t fitFlags,
                                             int32_t opacity) const
{
    const int32_t w = rect.right - rect.left + 1;
    const int32_t h = rect.bottom - rect.top + 1;
    for (const ImageLayer& layer : layers)
    {
        if (layer.slice.minw > w || layer.slice.minh > h)
            continue;
        ZpBitmap& image = const_cast<ZpBitmap&>(layer.image);
        if (image.GetWidth() > 0 && image.GetHeight() > 0)
            drawer.StretchBltBorders(rect, image, ZpRect(0, 0, image.GetWidth() - 1, image.GetHeight() - 1),
                                     fitFlags, scaleAlpha(plate.alpha, opacity), plate.op);
        break;
    }
    if (plate.cornerSize > 0 && plate.color.a != 0)
        drawer.FillRoundRectangle(rect, plate.cornerSize, withAlpha(plate.color, scaleAlpha(plate.color.a, opacity)),
                                  plate.op);
    else if (plate.color.a != 0)
        drawer.FillRectangle(rect, withAlpha(plate.color, scaleAlpha(plate.color.a, opacity)), plate.op);
    if (plate.rectangleColor.a != 0)
    {
        const ZpColor outline = withAlpha(plate.rectangleColor, scaleAlpha(plate.rectangleColor.a, opacity));
        if (plate.cornerSize > 0)
            drawer.RoundRectangle(rect, plate.cornerSize, outline, plate.op);
        else
            drawer.Rectangle(rect, outline, plate.op);
    }
}

// Answers 0, 0 without layers, which DrawNaturalHeight and DrawRotator take as the sign to use
// another size.
void ZpTexturedStyle::StateImage::GetFirstImageSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!layers.empty())
    {
        width = layers.front().image.GetWidth();
        height = layers.front().image.GetHeight();
    }
}

// The size has three sources. Without images it is the plate's own; otherwise it is the natural
// size of the last image, which is the smallest when layers run from large to small. With
// minimalsizebycorners it is the largest minw and minh among the layers, a size at which each of
// them fits.
void ZpTexturedStyle::StateImage::GetMinimalSize(int32_t& width, int32_t& height) const
{
    if (layers.empty())
    {
        width = plate.width;
        height = plate.height;
        return;
    }
    if (plate.minimalSizeByCorners == 0)
    {
        width = layers.back().image.GetWidth();
        height = layers.back().image.GetHeight();
        return;
    }
    width = height = 0;
    for (const ImageLayer& layer : layers)
    {
        width = std::max(width, layer.slice.minw);
        height = std::max(height, layer.slice.minh);
    }
}

// Opacity and image are picked separately. The opacity follows the requested state even when that
// state has no image: s = 5 (enabled, highlighted) without an "hl" element answers the normal
// image with the HLalpha value. Disabled outranks clicked, and clicked outranks focused.
const ZpTexturedStyle::StateImage& ZpTexturedStyle::ElementImages::Choose(int32_t s, int32_t& opacity) const
{
    const bool enabled = (s & 1) != 0, focused = (s & 2) != 0, hl = (s & 4) != 0, clicked = (s & 8) != 0;
    if (!enabled)
        opacity = alpha[kDisabled];
    else if (clicked)
        opacity = alpha[hl ? kClickedHighlighted : kClicked];
    else if (focused)
        opacity = alpha[hl ? kFocusedHighlighted : kFocused];
    else
        opacity = alpha[hl ? kHighlighted : kNormal];
    if (!enabled)
        return states[kDisabled].present ? states[kDisabled] : states[kNormal];
    // A missing image falls through to weaker states: s = 15 tries clickedhl, clicked, focusedhl,
    // focused, hl and finally normal. Even normal may be absent when the element was never read,
    // so callers that draw the result test present.
    if (clicked)
    {
        if (hl && states[kClickedHighlighted].present)
            return states[kClickedHighlighted];
        if (states[kClicked].present)
            return states[kClicked];
    }
    if (focused)
    {
        if (hl && states[kFocusedHighlighted].present)
            return states[kFocusedHighlighted];
        if (states[kFocused].present)
            return states[kFocused];
    }
    if (hl && states[kHighlighted].present)
        return states[kHighlighted];
    return states[kNormal];
}

void ZpTexturedStyle::ElementImages::Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t visualState) const
{
    int32_t opacity = 255;
    const StateImage& state = Choose(visualState, opacity);
    if (state.present)
        state.Draw(drawer, rect, opacity);
}

void ZpTexturedStyle::ElementImages::DrawFitted(ZpDrawer& drawer, const ZpRect& rect, int32_t fitFlags,
                                                int32_t visualState) const
{
    int32_t opacity = 255;
    const StateImage& state = Choose(visualState, opacity);
    if (state.present)
        state.DrawFitted(drawer, rect, fitFlags, opacity);
}

// Only the normal state counts, so a control's size limits do not move with its visual state.
void ZpTexturedStyle::ElementImages::GetMinimalSize(int32_t& width, int32_t& height) const
{
    states[kNormal].GetMinimalSize(width, height);
}

// ---------------------------------------------------------------- construction and selection

ZpTexturedStyle::ZpTexturedStyle() = default;

ZpTexturedStyle::~ZpTexturedStyle() = default;

// An answer of the base other than its default folder is taken as the override. Otherwise the
// user's folder wins when it exists, and its packs then stand in place of the common folder's
// rather than beside them.
ZpString ZpTexturedStyle::GetStyleDirectory()
{
    ZpString directory = ZpBaseStyle::GetStyleDirectory();
    if (directory != ZpJoinPath(ZpGetSystemPath(kZpCommonAppData), ZpString("ZpStyles")))
        return directory; // the override
    const ZpString user = ZpJoinPath(ZpGetSystemPath(kZpUserAppData), ZpString("ZpTexturedStyles"));
    if (ZpPathExists(user))
        return user;
    return ZpJoinPath(ZpGetSystemPath(kZpCommonAppData), ZpString("ZpTexturedStyles"));
}

// The pack is loaded before the base applies the configuration, because the base copies the saved
// colours and factors into the loaded definition; loading afterwards would replace them. The
// elements themselves are not read until Initialize runs.
void ZpTexturedStyle::ApplyConfiguration(const ZpXmlItem& configuration)
{
    mSelectedName = configuration.GetAttribute(ZpString("Style"), ZpString());
    if (mSelectedName.IsEmpty())
        mSelectedName = mDefaultName;
    // mSelectedName is request and result at once. After a fallback it holds the name of the pack
    // really chosen, and SaveConfiguration stores that one.
    const ZpString path = ZpFindStylePack(GetStyleDirectory(), mSelectedName, mSelectedName);
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    LoadResources(file);
    ZpBaseStyle::ApplyConfiguration(configuration);
}

void ZpTexturedStyle::SaveConfiguration(ZpXmlItem& configuration)
{
    ZpBaseStyle::SaveConfiguration(configuration);
    configuration.SetAttribute(ZpString("Style"), mSelectedName);
}

// ReadElements has to come second: it recolours with the main colours, scales with the resize
// factors and raises the type sizes, and these come from the base's reading of the definition.
void ZpTexturedStyle::Initialize(ZpWindows* windows)
{
    ZpBaseStyle::Initialize(windows);
    ReadElements();
}

// ---------------------------------------------------------------- reading

void ZpTexturedStyle::RecolorToMain(ZpColor& color, const SliceAttributes& slice) const
{
    // The main colours are applied in turn, each to the result of the one before, so their order
    // matters when several weights are set.
    for (int32_t i = 0; i < 4; ++i)
    {
        if (slice.changeColorToMain[i] == 0)
            continue;
        const ZpColor main = GetMainColor(i);
        // The blend weight joins the main colour's alpha with the definition's weight: alpha 255
        // and weight 128 give 256 * 128 >> 8 = 128, about half.
        const int32_t a = ((int32_t(main.a) + 1) * slice.changeColorToMain[i]) >> 8;
        int32_t h, s, v, mh, ms, mv;
        color.GetHSV(h, s, v);
        main.GetHSV(mh, ms, mv);
        ZpColor target = color;
        // The hue comes from the main colour while the brightness stays the colour's own, so light
        // and dark parts keep their relation. Saturation is taken over only with
        // colorizewithsaturation, and the alpha is left alone.
        target.SetHSV(mh, slice.colorizeWithSaturation != 0 ? ms : s, v);
        color.b = uint8_t((target.b * a + color.b * (255 - a)) >> 8);
        color.g = uint8_t((target.g * a + color.g * (255 - a)) >> 8);
        color.r = uint8_t((target.r * a + color.r * (255 - a)) >> 8);
    }
}

void ZpTexturedStyle::RecolorToMain(ZpBitmap& image, const SliceAttributes& slice) const
{
    for (int32_t i = 0; i < 4; ++i)
    {
        if (slice.changeColorToMain[i] == 0)
            continue;
        ZpColor main = GetMainColor(i);
        // The combined weight, computed as for single colours, travels to the bitmap methods in
        // the colour's alpha.
        main.a = uint8_t(((int32_t(main.a) + 1) * slice.changeColorToMain[i]) >> 8);
        if (slice.colorizeWithSaturation != 0)
            image.Tint(main);
        else
            image.Colorize(main);
    }
}

// Settings pass down by copying: the element's slice and plate are the start values, the state's
// attributes override them, and an image overrides the slice once more for itself. Nothing flows
// back, so one image's attributes do not reach the next image or state.
void ZpTexturedStyle::ReadState(StateImage& state, ZpXmlItem& element, const SliceAttributes& outerSlice,
                                const PlateAttributes& outerPlate)
{
    state.plate = outerPlate;
    readPlate(element, state.plate);
    SliceAttributes slice = outerSlice;
    readSlice(element, slice);
    state.layers.clear();
    ZpXmlItem::Iterator images(&element, ZpString("image"));
    while (ZpXmlItem* item = images.Next())
    {
        ImageLayer& layer = state.layers.emplace_back();
        layer.slice = slice;
        readSlice(*item, layer.slice);
        // Two corners and at least one pixel between them have to fit: hcorner 5 raises minw to
        // 11. In a smaller rectangle Draw passes over the layer rather than let its corners
        // overlap.
        layer.slice.minw = std::max(layer.slice.minw, 2 * layer.slice.hcorner + 1);
        layer.slice.minh = std::max(layer.slice.minh, 2 * layer.slice.vcorner + 1);
        LoadPackImage(item->GetRequiredAttribute(ZpString("id")), layer.image, false);
        const double contrast = ReadReal(*item, "changecontrast", 1.0, -16.0, 16.0);
        const double brightness = ReadReal(*item, "changebrightness", 0.0, -16.0, 16.0);
        (void)contrast, (void)brightness; // adjusted images are drawn as stored
        const double addSaturation = ReadReal(*item, "changesaturation", 0.0, -255.0, 255.0);
        const double mulSaturation = ReadReal(*item, "multiplysaturation", 1.0, 0.0, 16.0);
        // The neutral values 0 and 1 skip the pixel pass. The bound is so small that in practice
        // any other value counts as a change.
        if (std::abs(float(addSaturation)) >= 1e-20f || std::abs(float(mulSaturation) - 1.0f) >= 1e-20f)
            layer.image.AdjustSaturation(int32_t(addSaturation), float(mulSaturation));
        // Recolouring comes after the saturation change, so it works on the adjusted pixels.
        RecolorToMain(layer.image, layer.slice);
    }
    if (!state.layers.empty())
    {
        // With images, the first one's size replaces the width and height the plate was given;
        // ReadElements takes the scroll bars' locator size from there.
        state.plate.width = state.layers.front().image.GetWidth();
        state.plate.height = state.layers.front().image.GetHeight();
    }
    state.present = true;
    // The plate is recoloured with the state's own weights, not with those of an image inside it.
    RecolorToMain(state.plate.color, slice);
    RecolorToMain(state.plate.rectangleColor, slice);
}

void ZpTexturedStyle::ReadElementImages(ElementImages& images, ZpXmlItem& element)
{
    SliceAttributes slice;
    PlateAttributes plate;
    readSlice(element, slice);
    readPlate(element, plate);
    // The normal state is required because Choose ends there when nothing better is present; the
    // other states are optional.
    ReadState(images.states[kNormal], *element.GetRequiredSubItem(ZpString("normal")), slice, plate);
    images.alpha[kNormal] = uint8_t(ReadInt(element, kAlphaNames[kNormal], 255, 0, 255));
    for (int32_t i = 1; i < kStateCount; ++i)
    {
        if (ZpXmlItem* state = element.FindSubItem(ZpString(kStateNames[i])))
            ReadState(images.states[i], *state, slice, plate);
        else
        {
            // Clearing matters when another pack is read into the same style: a state it lacks
            // must not keep the images of the earlier one.
            images.states[i].layers.clear();
            images.states[i].present = false;
        }
        // The opacity is an attribute of the element, not of the state, and is read even for a
        // state without images, because Choose applies it to the fallback image as well.
        images.alpha[i] = uint8_t(ReadInt(element, kAlphaNames[i], 255, 0, 255));
    }
    images.borderX = ReadInt(element, "borderx", 0, 0, kMaxSize);
    images.borderY = ReadInt(element, "bordery", 0, 0, kMaxSize);
    images.contentOffsetX = ReadInt(element, "contentoffsetx", 0, -kMaxSize, kMaxSize);
    images.contentOffsetY = ReadInt(element, "contentoffsety", 0, -kMaxSize, kMaxSize);
}

// A frame is one background image and three caption variants, all required. GetCaptionImages maps
// caption types 1 to 3 onto the array, so the order of the names is fixed.
void ZpTexturedStyle::ReadFrame(FrameElement& frame, ZpXmlItem& element)
{
    ReadElementImages(frame.image, *element.GetRequiredSubItem(ZpString("image")));
    const char* names[3] = {"smallcaption", "normalcaption", "largecaption"};
    for (int32_t i = 0; i < 3; ++i)
    {
        ZpXmlItem& item = *element.GetRequiredSubItem(ZpString(names[i]));
        CaptionImages& c = frame.captions[i];
        ReadElementImages(c.images, item);
        c.textColor = ReadColor(item, "captiontextcolor", ZpColor());
        c.textOp = has(item, "captiontextop") ? ZpParseColorOp(item.GetAttribute(ZpString("captiontextop"), ZpString()))
                                              : ZpColorOp(1);
        // Whatever the parser answers, the index ends up inside the font table; a negative one
        // becomes font 0.
        c.font = std::clamp(ZpParseStdFont(item.GetAttribute(ZpString("captionfont"), ZpString())), 0, kFontCount - 1);
        // The result is dropped on purpose: the call insists on the attribute, which ReadInt alone
        // would quietly read as 0.
        item.GetRequiredAttribute(ZpString("captionheight"));
        c.captionHeight = ScaleY(ReadInt(item, "captionheight", 0, 0, kMaxSize));
        c.topBorder = ReadInt(item, "topborder", 0, 0, kMaxSize);
        c.imageHeight = ScaleY(ReadInt(item, "captionimageheight", c.captionHeight, 0, kMaxSize));
        c.contentTopBorder = ReadInt(item, "contenttopborder", 0, 0, kMaxSize);
        c.contentBottomBorder = ReadInt(item, "contentbottomborder", 0, 0, kMaxSize);
        c.contentLeftBorder = ReadInt(item, "contentleftborder", 0, 0, kMaxSize);
        c.contentRightBorder = ReadInt(item, "contentrightborder", 0, 0, kMaxSize);
        c.textOffset = ReadInt(item, "captiontextoffset", 0, -kMaxSize, kMaxSize);
        c.backgroundUnderCaption = ReadInt(item, "backgroundundercaption", 0, 0, 1) != 0;
        c.centerText = ReadInt(item, "centertext", 1, 0, 1) != 0;
    }
}

// Sizes only grow here. A type with default size 80 x 20 whose image needs 24 x 24 ends up at 80 x
// 24, and the minimal size is raised in the same way, so neither falls below what the image needs.
void ZpTexturedStyle::RaiseSizes(int32_t type, const ElementImages& images)
{
    int32_t w = 0, h = 0;
    images.GetMinimalSize(w, h);
    int32_t dx, dy, mx, my;
    GetTypeDefaultSize(type, dx, dy);
    GetTypeMinimalSize(type, mx, my);
    SetTypeSizes(type, std::max(dx, w), std::max(dy, h), std::max(mx, w), std::max(my, h));
}

// Walks the named children of the definition once. Where a type's size depends on its image,
// RaiseSizes follows directly after the read; the frame size table is filled last because it
// copies from the finished elements.
void ZpTexturedStyle::ReadElements()
{
    ZpXmlItem& root = GetDefinition();
    auto sub = [&](const char* name) -> ZpXmlItem& { return *root.GetRequiredSubItem(ZpString(name)); };
    auto images = [&](ElementImages& target, ZpXmlItem& element, const char* name) {
        ReadElementImages(target, *element.GetRequiredSubItem(ZpString(name)));
    };
    using T = ZpControlType;
    ReadFrame(window, sub("window"));
    ReadFrame(panel, sub("panel"));
    RaiseSizes(int32_t(T::kPanel), panel.image);
    ReadFrame(control, sub("control"));
    RaiseSizes(int32_t(T::kControl), control.image);
    ReadFrame(edit, sub("edit"));
    RaiseSizes(int32_t(T::kEdit), edit.image);
    ReadFrame(menu, sub("menu"));
    RaiseSizes(int32_t(T::kMenu), menu.image);
    for (auto [element, name, type] : {std::tuple{&button, "button", T::kButton},
                                       std::tuple{&captionButton, "captionbutton", T::kCaptionbutton}})
    {
        ZpXmlItem& item = sub(name);
        images(element->image, item, "image");
        element->contentMoveX = ReadInt(item, "contentmovex", 0, -kMaxSize, kMaxSize);
        element->contentMoveY = ReadInt(item, "contentmovey", 0, -kMaxSize, kMaxSize);
        RaiseSizes(int32_t(type), element->image);
    }
    auto readCheck = [&](CheckElement& check, ZpXmlItem& item) {
        images(check.image, item, "image");
        images(check.on, item, "on");
        images(check.off, item, "off");
        images(check.grayed, item, "grayed");
    };
    readCheck(checkBox, sub("checkbox"));
    // A pack without radio buttons shows its check box for both, so DrawCheckBox can use either
    // element without a test.
    if (ZpXmlItem* radio = root.FindSubItem(ZpString("radiobutton")))
        readCheck(radioButton, *radio);
    else
        radioButton = checkBox;
    for (auto [element, name, type] : {std::tuple{&tracker, "tracker", T::kTracker},
                                       std::tuple{&progressBar, "progressbar", T::kProgressbar}})
    {
        ZpXmlItem& item = sub(name);
        images(element->image, item, "image");
        images(element->selector, item, "selector");
        element->selectorOverlay = ReadInt(item, "selectoroverlay", 0, 0, 1);
        element->borderSize = ReadInt(item, "bordersize", 0, 0, kMaxSize);
        element->enableValueButton = ReadInt(item, "enablevaluebutton", 0, 0, 1);
        if (element->enableValueButton != 0)
        {
            images(element->valueButton, item, "valuebutton");
            // A state may consist of a plate alone, and front() on an empty list would be
            // undefined.
            if (!element->valueButton.states[kNormal].layers.empty())
            {
                SliceAttributes& s = element->valueButton.states[kNormal].layers.front().slice;
                // Loading left the image unscaled; this makes the minimal width of the button's
                // first layer follow the horizontal resize factor.
                s.minw = ScaleX(s.minw);
            }
        }
        RaiseSizes(int32_t(type), element->image);
    }
    {
        ZpXmlItem& item = sub("rotator");
        // These three parts are optional, unlike the images read through the lambda above, which
        // are required.
        for (auto [target, name] : {std::pair{&rotator.image, "image"}, std::pair{&rotator.selector, "selector"},
                                    std::pair{&rotator.valueButton, "valuebutton"}})
            if (ZpXmlItem* part = item.FindSubItem(ZpString(name)))
                ReadElementImages(*target, *part);
        // A sweep needs a base angle below pi: at pi and above the value range has no length.
        rotator.baseAngle = ReadReal(item, "baseangle", 0.7853981633974483, 0.0, kPi - 0.01);
        rotator.selectorRatio = ReadReal(item, "selectorratio", 0.5, 0.0, 1.0);
        // A width of 0, the default, switches the value arc off in DrawRotator.
        rotator.valueArcWidth = ScaleY(ReadInt(item, "valuearcwidth", 0, 0, 64));
        rotator.valueArcRadius = ReadReal(item, "valuearcradius", 0.9, 0.0, 1.0);
        rotator.valueArcColor = ReadColor(item, "valuearccolor", GetMainColor(3));
    }
    for (auto [element, name, type] : {std::tuple{&hScrollBar, "hscrollbar", T::kHscrollbar},
                                       std::tuple{&vScrollBar, "vscrollbar", T::kVscrollbar}})
    {
        ZpXmlItem& item = sub(name);
        images(element->image, item, "image");
        images(element->locator, item, "locator");
        item.GetRequiredAttribute(ZpString("arrowsize"));
        element->arrowSize = ReadInt(item, "arrowsize", 0, 0, kMaxSize);
        element->locatorSize = element->locator.states[kNormal].plate.height;
        RaiseSizes(int32_t(type), element->image);
    }
    for (auto [element, name, type] : {std::tuple{&tabSet, "tabset", T::kTabset},
                                       std::tuple{&menuBar, "menubar", T::kMenubar}})
    {
        ZpXmlItem& item = sub(name);
        images(element->image, item, "image");
        images(element->item, item, "item");
        images(element->selectedItem, item, "selecteditem");
        // Raised twice, because the bar has to have room for its own image and for an item.
        RaiseSizes(int32_t(type), element->image);
        RaiseSizes(int32_t(type), element->item);
    }
    {
        ZpXmlItem& item = sub("controlcheckbox");
        LoadPackImage(item.GetRequiredAttribute(ZpString("iconon")), checkIcons.on, false);
        LoadPackImage(item.GetRequiredAttribute(ZpString("iconoff")), checkIcons.off, false);
        LoadPackImage(item.GetRequiredAttribute(ZpString("icongrayed")), checkIcons.grayed, false);
        checkIcons.alpha = uint8_t(ReadInt(item, "alpha", 255, 0, 255));
    }
    // The "menu" element is visited a second time: ReadFrame took its background and captions,
    // this takes its selector and selected item.
    for (auto [element, name] : {std::pair{&listItems, "listcontrol"}, std::pair{&menuItems, "menu"}})
    {
        ZpXmlItem& item = sub(name);
        images(element->selector, item, "selector");
        images(element->selectedItem, item, "selecteditem");
    }
    {
        ZpXmlItem& item = sub("treecontrol");
        treeLines.lineColor = ReadColor(item, "linecolor", ZpColor(0, 0, 0, 0xA0));
        treeLines.fillColor = ReadColor(item, "fillcolor", ZpColor(0xC0, 0xC0, 0xC0, 0xC0));
        treeLines.parentCrossOffset = ReadInt(item, "parentcrossoffset", 3, 0, 64);
    }
    {
        ZpXmlItem& item = sub("splitter");
        images(vSplitter, item, "vimage");
        images(hSplitter, item, "himage");
    }
    // Borders and offsets are copied, not referenced, so reading an element again without running
    // this loop would leave GetFrameSizes with the old values.
    for (int32_t t = 0; t < kControlTypeCount; ++t)
    {
        const ElementImages* source = TypeImages(t);
        mFrameSizes[t] = source != nullptr ? FrameSizes{source->borderX, source->borderY, source->contentOffsetX,
                                                        source->contentOffsetY}
                                           : FrameSizes{};
    }
}

// Some types borrow an element: list boxes and trees use the control's, switchers the edit's.
// GetCaptionImages and DrawTypeFrame repeat this mapping in their own switches, so a change for a
// framed type has to be made in all three.
const ZpTexturedStyle::ElementImages* ZpTexturedStyle::TypeImages(int32_t type) const
{
    switch (ZpControlType(type))
    {
    case ZpControlType::kWindow: return &window.image;
    case ZpControlType::kPanel: return &panel.image;
    case ZpControlType::kControl:
    case ZpControlType::kListbox:
    case ZpControlType::kTreecontrol: return &control.image;
    case ZpControlType::kButton: return &button.image;
    case ZpControlType::kCaptionbutton: return &captionButton.image;
    case ZpControlType::kCheckbox: return &radioButton.image;
    case ZpControlType::kTracker: return &tracker.image;
    case ZpControlType::kRotator: return &rotator.image;
    case ZpControlType::kHscrollbar: return &hScrollBar.image;
    case ZpControlType::kVscrollbar: return &vScrollBar.image;
    case ZpControlType::kEdit:
    case ZpControlType::kSwitcher: return &edit.image;
    case ZpControlType::kProgressbar: return &progressBar.image;
    case ZpControlType::kTabset: return &tabSet.image;
    case ZpControlType::kMenu: return &menu.image;
    case ZpControlType::kMenubar: return &menuBar.image;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- geometry

const ZpTexturedStyle::CaptionImages* ZpTexturedStyle::GetCaptionImages(int32_t type, int32_t captionType) const
{
    // Caption types count from 1 and the array from 0. Type 0 and anything above 3 mean no
    // caption, and callers read the null as "no caption band".
    if (captionType < 1 || captionType > 3)
        return nullptr;
    const FrameElement* frame = nullptr;
    switch (ZpControlType(type))
    {
    case ZpControlType::kWindow: frame = &window; break;
    case ZpControlType::kPanel: frame = &panel; break;
    case ZpControlType::kControl:
    case ZpControlType::kListbox:
    case ZpControlType::kTreecontrol: frame = &control; break;
    case ZpControlType::kEdit:
    case ZpControlType::kSwitcher: frame = &edit; break;
    case ZpControlType::kMenu: frame = &menu; break;
    default: return nullptr;
    }
    return &frame->captions[captionType - 1];
}

// captionOnly leaves out the top border: a height of 20 with a border of 3 gives 20 with it and 23
// without. A switcher answers 0 although it borrows the edit's frame.
int32_t ZpTexturedStyle::GetCaptionHeight(int32_t type, int32_t captionType, bool captionOnly)
{
    if (type == int32_t(ZpControlType::kSwitcher))
        return 0;
    const CaptionImages* c = GetCaptionImages(type, captionType);
    if (c == nullptr)
        return 0;
    return captionOnly ? c->captionHeight : c->captionHeight + c->topBorder;
}

void ZpTexturedStyle::GetFrameSizes(int32_t type, int32_t& x, int32_t& y)
{
    const FrameSizes& f = GetFrameSizeEntry(type);
    x = f.borderX;
    y = f.borderY;
}

// Angles start straight down and grow clockwise on the screen, where y points down: left of the
// centre is pi / 2, above it pi, right of it 3 pi / 2. The baseAngle on either side of straight
// down is a dead zone. With base pi / 4, a point to the left gives (pi / 4) / (3 pi / 2) = 1/6 and
// a point above gives 0.5.
double ZpTexturedStyle::GetRotatorValue(double x, double y, double cx, double cy) const
{
    const double base = rotator.baseAngle;
    double angle = std::atan2(cx - x, y - cy);
    // atan2 answers negative angles for the right half; adding a full turn places them after the
    // left half, so the angle grows without a jump from end to end of the range.
    if (angle < 0)
        angle += 2 * kPi;
    // In the dead zone the value snaps to the nearer end, 0 on the left side and 1 on the right.
    angle = std::clamp(angle, base, 2 * kPi - base);
    return (angle - base) / (2 * kPi - 2 * base);
}

// The inverse of GetRotatorValue, as a unit vector. Value 0.5 gives a = pi / 2 for any base and so
// (0, -1), straight up; value 0 with base pi / 4 points down and left. Both methods have to keep
// the same angle convention, or the selector would stand away from the pointer that set the value.
void ZpTexturedStyle::GetRotatorDirection(double value, double& dx, double& dy) const
{
    const double base = rotator.baseAngle;
    const double a = base + (2 * kPi - 2 * base) * value - kPi / 2;
    dx = -std::cos(a);
    dy = -std::sin(a);
}

ZpRect ZpTexturedStyle::GetValueButtonRect(int32_t width, int32_t height, bool valueButton) const
{
    if (tracker.enableValueButton == 0 || !valueButton)
        return ZpRect(0, 0, -1, -1);
    int32_t vw = 0, vh = 0;
    tracker.valueButton.GetMinimalSize(vw, vh);
    // The button is dropped when the width is under 1.3 times its own, which keeps some track
    // visible. With a 20 pixel button, width 25 has none, while width 30 gives it columns 10 to
    // 29. DrawTracker applies the same limit, so the two have to change together.
    if (double(width) < 1.3 * vw)
        return ZpRect(0, 0, -1, -1);
    return ZpRect(std::max(width - vw, 0), 0, width - 1, height - 1);
}

// The track is what remains between the borders after the value button and one pixel of gap. Width
// 100 with a 20 pixel button and borders of 4 leaves 79 - 8 = 71, so x = 4 gives 0 and x = 75
// gives 1. The result is not clamped: a pointer left of the border gives a negative value.
double ZpTexturedStyle::GetTrackerValue(int32_t width, int32_t x, bool valueButton) const
{
    int32_t b = width;
    // Only emptiness is asked for, so any positive height would do.
    if (!isEmpty(GetValueButtonRect(width, 1, valueButton)))
    {
        int32_t vw = 0, vh = 0;
        tracker.valueButton.GetMinimalSize(vw, vh);
        b -= vw + 1;
    }
    const int32_t c = tracker.borderSize;
    const int32_t length = b - 2 * c;
    // A track narrower than its borders has no value range.
    if (length <= 0)
        return 0.0;
    return double(x - c) / double(length);
}

// Each test adds at most one entry, so five places suffice. Close, maximize and minimize need a
// root control. Collapse depends on a flag rather than on the caption button bits, and help is
// left out when the control uses its parent's help.
int32_t ZpTexturedStyle::GetStandardCaptionButtons(ZpControl& target, CaptionButton buttons[5]) const
{
    int32_t count = 0;
    const uint8_t bits = target.GetCaptionButtons();
    const bool root = target.IsRoot();
    if ((bits & ZpControl::kCaptionClose) != 0 && root)
        buttons[count++] = CaptionButton::kClose;
    // Maximizing needs a control that can stretch in both directions, and a collapsed one does not
    // offer it.
    if ((bits & ZpControl::kCaptionMaximize) != 0 && root && !target.IsCollapsed() &&
        target.HasFlag(ZpControl::kStretchX) && target.HasFlag(ZpControl::kStretchY))
        buttons[count++] = CaptionButton::kMaximize;
    if ((bits & ZpControl::kCaptionMinimize) != 0 && root && target.CanMinimize())
        buttons[count++] = CaptionButton::kMinimize;
    if (target.HasFlag(ZpControl::kCollapsable))
        buttons[count++] = CaptionButton::kCollapse;
    if ((bits & ZpControl::kCaptionHelp) != 0 && !target.HasFlag(ZpControl::kUseParentHelp))
        buttons[count++] = CaptionButton::kHelp;
    return count;
}

// The rectangle is in the control's own coordinates. A control 200 wide with borders 4 and 6 gives
// columns 4 to 193; borders wider than the control give an empty rectangle, not an error.
ZpRect ZpTexturedStyle::GetCaptionPanelRect(ZpControl& target) const
{
    const CaptionImages* c = GetCaptionImages(target.GetControlType(), target.GetCaptionType());
    if (c == nullptr)
        return ZpRect(0, 0, -1, -1);
    const int32_t width = target.GetShownSize().width - c->contentRightBorder - c->contentLeftBorder;
    const int32_t height = c->imageHeight - c->contentBottomBorder - c->contentTopBorder;
    return ZpRect(c->contentLeftBorder, c->contentTopBorder, c->contentLeftBorder + width - 1,
                  c->contentTopBorder + height - 1);
}

ZpRect ZpTexturedStyle::GetCaptionTextRect(ZpControl& target) const
{
    const CaptionImages* c = GetCaptionImages(target.GetControlType(), target.GetCaptionType());
    if (c == nullptr)
        return ZpRect(0, 0, -1, -1);
    // The text offset is added to top and bottom alike, so the band moves without changing its
    // height.
    ZpRect band(c->contentLeftBorder, c->contentTopBorder + c->textOffset,
                target.GetShownSize().width - 1 - c->contentRightBorder,
                c->imageHeight - 1 - c->contentBottomBorder + c->textOffset);
    // The buttons stand from the panel's right edge: the text keeps left of the leftmost.
    if (const CaptionInstance* instance = FindCaptionInstance(target))
        if (ZpControl* strip = instance->GetPanel(); strip != nullptr && strip->IsVisible())
            for (ZpControl* child : strip->GetChildren())
                if (child->IsVisible() && child->GetWidth() > 0)
                    band.right = std::min(band.right, strip->GetPosX() + child->GetPosX() - 1);
    return band;
}

// ---------------------------------------------------------------- caption panels

namespace {

std::atomic<ZpTexturedStyle::CaptionInstanceMaker> sCaptionInstanceMaker{nullptr};

} // namespace

// Until a maker is set, PrepareControl creates no caption panels; a control prepared before that
// gets its panel the next time it is prepared. The pointer is atomic because it is shared by all
// styles of the process.
void ZpTexturedStyle::SetCaptionInstanceMaker(CaptionInstanceMaker maker)
{
    sCaptionInstanceMaker.store(maker);
}

// Looks up from the child: the answer is true when the parent's caption instance names this
// control as its panel. A control without a parent is never one.
bool ZpTexturedStyle::IsOwnControl(ZpControl& target)
{
    ZpControl* parent = target.GetParent();
    const CaptionInstance* instance = parent != nullptr ? FindCaptionInstance(*parent) : nullptr;
    return instance != nullptr && instance->GetPanel() == &target;
}

ZpTexturedStyle::CaptionInstance* ZpTexturedStyle::FindCaptionInstance(ZpControl& target)
{
    // The cast holds because PrepareControl stores nothing but CaptionInstance objects under this
    // key; a null stays null.
    return static_cast<CaptionInstance*>(target.GetProperties().FindObject(kCaptionInstanceKey));
}

// May be called repeatedly. The instance is created once, for a control that has a caption and a
// type with caption images, and is updated on each call. An instance that already exists is
// updated whatever the caption type is now.
void ZpTexturedStyle::PrepareControl(ZpControl& target)
{
    ZpBaseStyle::PrepareControl(target);
    CaptionInstance* instance = FindCaptionInstance(target);
    if (instance == nullptr)
    {
        const CaptionInstanceMaker maker = sCaptionInstanceMaker.load();
        if (maker == nullptr || target.GetCaptionType() == 0 ||
            GetCaptionImages(target.GetControlType(), target.GetCaptionType()) == nullptr)
            return;
        instance = maker(target);
        // The control's properties own the instance from here on; the raw pointer stays usable
        // until ForgetControl removes the entry.
        target.GetProperties().Insert(kCaptionInstanceKey, ZpHeldPointer::Owned(instance));
    }
    instance->Update(*this, target);
}

// Undoes PrepareControl. A second call finds no instance and returns at once.
void ZpTexturedStyle::ForgetControl(ZpControl& target)
{
    CaptionInstance* instance = FindCaptionInstance(target);
    if (instance == nullptr)
        return;
    // The tags are taken off the caption buttons before the panel is deleted and while the
    // instance still exists.
    for (int32_t i = target.GetCaptionButtonCount() - 1; i >= 0; --i)
        target.GetCaptionButton(i)->GetHeldObjects().Remove(kCaptionButtonTagKey);
    // The panel is reached through the instance, so it has to be deleted before Remove gives the
    // instance up.
    delete instance->GetPanel();
    target.GetProperties().Remove(kCaptionInstanceKey);
}

// ---------------------------------------------------------------- drawing

void ZpTexturedStyle::DrawTypeFrame(ZpDrawer& drawer, int32_t type, int32_t captionType, int32_t width,
                                    int32_t height, int32_t s)
{
    const ZpRect rect(0, 0, width - 1, height - 1);
    using T = ZpControlType;
    const FrameElement* frame = nullptr;
    // Types with a frame break out of the switch, so frame is set in the code after it. The others
    // are painted completely here, with trackers, progress bars and rotators at value 0 and check
    // boxes unchecked.
    switch (T(type))
    {
    case T::kWindow: frame = &window; break;
    case T::kPanel: frame = &panel; break;
    case T::kControl:
    case T::kListbox:
    case T::kTreecontrol: frame = &control; break;
    case T::kEdit:
    case T::kSwitcher: frame = &edit; break;
    case T::kMenu: frame = &menu; break;
    case T::kButton: button.image.Draw(drawer, rect, s); return;
    case T::kCaptionbutton: captionButton.image.Draw(drawer, rect, s); return;
    case T::kCheckbox: DrawCheckBox(drawer, rect, 0, false, s); return;
    case T::kTracker: DrawTracker(drawer, tracker, rect, 0.0, 0.0, false, s); return;
    case T::kProgressbar: DrawTracker(drawer, progressBar, rect, 0.0, 0.0, false, s); return;
    case T::kRotator: DrawRotator(drawer, width, height, 0.0, s); return;
    case T::kHscrollbar:
    case T::kVscrollbar: (type == int32_t(T::kHscrollbar) ? hScrollBar : vScrollBar).image.Draw(drawer, rect, s); return;
    case T::kTabset: tabSet.image.Draw(drawer, rect, s); return;
    case T::kMenubar: menuBar.image.Draw(drawer, rect, s); return;
    default: return;
    }
    const CaptionImages* caption = GetCaptionImages(type, captionType);
    if (caption == nullptr)
    {
        frame->image.Draw(drawer, rect, s);
        return;
    }
    const int32_t c = caption->imageHeight;
    int32_t opacity = 255;
    const StateImage& band = caption->images.Choose(s, opacity);
    // With the flag set, the frame begins below the band: for height 100 and an image height of
    // 24, the band takes rows 0 to 23 and the frame rows 24 to 99. Without it the frame fills the
    // whole rectangle and the band is laid over its top, so a translucent band lets the frame show
    // through.
    if (caption->backgroundUnderCaption)
    {
        if (band.present)
            band.DrawNaturalHeight(drawer, ZpRect(0, 0, rect.right, c - 1), opacity);
        frame->image.Draw(drawer, ZpRect(0, c, rect.right, rect.bottom), s);
    }
    else
    {
        frame->image.Draw(drawer, rect, s);
        if (band.present)
            band.DrawNaturalHeight(drawer, ZpRect(0, 0, rect.right, c - 1), opacity);
    }
}

void ZpTexturedStyle::DrawFrame(ZpControl& target, ZpDrawer& drawer)
{
    const ZpSize size = target.GetShownSize();
    const int32_t type = target.GetControlType();
    // The frame goes first, since it would cover the text. DrawTypeFrame itself draws no text
    // because it has no control to ask for the caption.
    DrawTypeFrame(drawer, type, target.GetCaptionType(), size.width, size.height, target.GetVisualState());
    const CaptionImages* caption = GetCaptionImages(type, target.GetCaptionType());
    if (caption == nullptr)
        return;
    // The caption text; styled captions hand their text to the same place.
    const ZpRect band = GetCaptionTextRect(target);
    // The text's alpha is multiplied by one factor for a disabled control and by one for each of
    // the focused, highlighted and clicked bits that is set. Alpha 200 with a single factor of 0.5
    // becomes 100.
    ZpColor color = caption->textColor;
    const int32_t s = target.GetVisualState();
    float factor = (s & 1) == 0 ? GetStateFactor(0) : 1.0f;
    for (int32_t bit = 1; bit < 4; ++bit)
        if ((s & (1 << bit)) != 0)
            factor *= GetStateFactor(bit);
    // Factors may exceed 1, and converting a float above 255 to a byte would be undefined, hence
    // the clamp.
    color.a = uint8_t(std::clamp(float(color.a) * factor, 0.0f, 255.0f));
    // Styled captions will draw here through the styled-text layout; plain text meanwhile.
    const int32_t alignment = kZpTextVCentre | kZpTextSingleLine | (caption->centerText ? kZpTextCentre : 0);
    drawer.AlignedTextOut(&GetStdFont(caption->font), band, target.GetCaption(), alignment, color, caption->textOp);
}

void ZpTexturedStyle::DrawCheckBox(ZpDrawer& drawer, const ZpRect& rect, int32_t checkState, bool radio, int32_t s)
{
    const CheckElement& element = radio ? radioButton : checkBox;
    element.image.Draw(drawer, rect, s);
    const int32_t k = GetMetric(int32_t(ZpStyleMetric::kCheckboxiconsize));
    // The mark takes a strip at the left edge, as wide as the metric and as high as the rectangle;
    // the element's image behind it covers the full width.
    const ZpRect mark(rect.left, rect.top, rect.left + k - 1, rect.bottom);
    // 0 is unchecked and 2 grayed; any other value counts as checked.
    const ElementImages& images = checkState == 0 ? element.off : checkState == 2 ? element.grayed : element.on;
    images.DrawFitted(drawer, mark, 0, s);
}

// from and to are fractions of the track and mark the part covered by the selector, so from should
// not exceed to. Background and selector are both drawn over the full track rectangle and only
// clipped to their part, which keeps corners and fill patterns in place while the value moves.
void ZpTexturedStyle::DrawTracker(ZpDrawer& drawer, const TrackerElement& element, const ZpRect& area, double from,
                                  double to, bool valueButton, int32_t s)
{
    const ZpRect k = drawer.GetClipRect();
    ZpRect rect = area;
    int32_t vw = 0, vh = 0;
    element.valueButton.GetMinimalSize(vw, vh);
    if (element.enableValueButton != 0 && valueButton && rect.right - rect.left + 1 >= 1.3 * vw)
    {
        element.valueButton.Draw(drawer, ZpRect(rect.right - vw, rect.top, rect.right, rect.bottom), s);
        rect.right -= vw + 1;
    }
    const int32_t e = std::max(0, rect.right - 2 * element.borderSize - rect.left);
    // clamp lets a NaN through, and converting that to an integer would be undefined, so anything
    // not finite becomes 0 first.
    from = std::isfinite(from) ? std::clamp(from, 0.0, 1.0) : 0.0;
    to = std::isfinite(to) ? std::clamp(to, 0.0, 1.0) : 0.0;
    // In columns 0 to 99 with borders of 4, e is 91. From 0.25 to 0.75 then gives p1 = 22 + 4 = 26
    // and p2 = 68 + 4 = 72, both included in the selector. When from equals to, the selector is
    // still one column wide.
    const int32_t p1 = int32_t(e * from) + element.borderSize + rect.left;
    const int32_t p2 = int32_t(e * to) + element.borderSize + rect.left;
    auto clipped = [&](const ElementImages& images, const ZpRect& clip) {
        // Clipping against the caller's clip as well keeps a partial repaint inside its area.
        const ZpRect c = intersect(clip, k);
        if (isEmpty(c))
            return;
        drawer.SetClipRect(c);
        images.Draw(drawer, rect, s);
    };
    // An overlay selector lies on a complete background. Otherwise the background is left out
    // under the selector, so a translucent selector shows what was there before and not the track
    // image.
    if (element.selectorOverlay != 0)
        element.image.Draw(drawer, rect, s);
    else
    {
        clipped(element.image, ZpRect(rect.left, rect.top, p1 - 1, rect.bottom));
        clipped(element.image, ZpRect(p2 + 1, rect.top, rect.right, rect.bottom));
    }
    clipped(element.selector, ZpRect(p1, rect.top, p2, rect.bottom));
    // The pieces above changed the clip, so the caller's is put back.
    drawer.SetClipRect(k);
}

// The body is centred and shrunk in proportion when it does not fit, but never enlarged. The value
// arc and then the selector are painted over it, both placed with GetRotatorDirection.
void ZpTexturedStyle::DrawRotator(ZpDrawer& drawer, int32_t width, int32_t height, double value, int32_t s)
{
    int32_t iw = 0, ih = 0;
    rotator.image.states[kNormal].GetFirstImageSize(iw, ih);
    if (iw <= 0 || ih <= 0)
        rotator.image.states[kNormal].GetMinimalSize(iw, ih);
    if (iw > width && iw > 0)
    {
        // Multiplying before dividing keeps the integer ratio: a 64 x 64 image in a width of 48
        // becomes 48 x 48. The height test then works on the size already reduced.
        ih = ih * width / iw;
        iw = width;
    }
    if (ih > height && ih > 0)
    {
        iw = iw * height / ih;
        ih = height;
    }
    const int32_t x0 = (width - iw) / 2, y0 = (height - ih) / 2;
    rotator.image.Draw(drawer, ZpRect(x0, y0, x0 + iw - 1, y0 + ih - 1), s);
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (rotator.valueArcWidth > 0 && value > 0.0)
    {
        // Concentric one-pixel arcs in steps of at most 3 degrees, the alpha of the visual state.
        ZpColor color = rotator.valueArcColor;
        int32_t opacity = 255;
        // Choose is called for the opacity alone; the image was already drawn above.
        rotator.image.Choose(s, opacity);
        color.a = scaleAlpha(color.a, opacity);
        const double cxArc = x0 + iw / 2.0, cyArc = y0 + ih / 2.0;
        const double outer = std::min(iw, ih) / 2.0 * rotator.valueArcRadius;
        const int32_t steps = std::max(2, int32_t(std::ceil(value * 90.0)));
        for (int32_t ring = 0; ring < rotator.valueArcWidth; ++ring)
        {
            // Each ring lies one pixel further in, and the half pixel puts the line on the middle
            // of its ring. A width greater than the radius stops at the centre.
            const double r = outer - ring - 0.5;
            if (r <= 0)
                break;
            for (int32_t i = 0; i <= steps; ++i)
            {
                double ax = 0, ay = 0;
                GetRotatorDirection(value * i / steps, ax, ay);
                const ZpPointF point{cxArc + r * ax, cyArc + r * ay};
                // The first point only places the pen; the lines start from the second.
                if (i == 0)
                    drawer.MoveToPrecise(point);
                else
                    drawer.LineToPrecise(point, color, ZpColorOp(1));
            }
        }
    }
    double dx = 0, dy = 0;
    GetRotatorDirection(value, dx, dy);
    int32_t bw = 0, bh = 0;
    rotator.valueButton.states[kNormal].GetMinimalSize(bw, bh);
    const int32_t cx = width / 2, cy = (height - bh) / 2;
    // The distance of the selector from the centre: a 48 x 48 body with ratio 0.5 gives 24 * 0.5 =
    // 12 pixels.
    const int32_t radius = int32_t((std::min(iw, ih) / 2) * rotator.selectorRatio);
    int32_t sw = 0, sh = 0;
    rotator.selector.states[kNormal].GetFirstImageSize(sw, sh);
    if (sw <= 0 || sh <= 0)
        rotator.selector.states[kNormal].GetMinimalSize(sw, sh);
    const int32_t sx = int32_t(radius * dx) + cx - sw / 2, sy = int32_t(radius * dy) + cy - sh / 2;
    rotator.selector.Draw(drawer, ZpRect(sx, sy, sx + sw - 1, sy + sh - 1), s);
}

// start and end are pixel positions along the bar, in the same coordinates as rect and both
// included, not fractions of the range.
void ZpTexturedStyle::DrawScrollBar(ZpDrawer& drawer, bool vertical, const ZpRect& rect, int32_t start, int32_t end,
                                    int32_t s)
{
    const ScrollBarElement& element = vertical ? vScrollBar : hScrollBar;
    element.image.Draw(drawer, rect, s);
    element.locator.Draw(drawer,
                         vertical ? ZpRect(rect.left, start, rect.right, end) : ZpRect(start, rect.top, end, rect.bottom),
                         s);
}

void ZpTexturedStyle::DrawItemBackground(ZpDrawer& drawer, bool isMenu, const ZpRect& rect, int32_t itemFlags,
                                         bool selector, int32_t s)
{
    const SelectionElement& element = isMenu ? menuItems : listItems;
    // An item without bit 4 is drawn disabled even in an enabled control: s = 5 becomes 4, and
    // Choose then answers the disabled state. Bit 8 marks a selected item, whose image lies under
    // the selector.
    if ((itemFlags & 4) == 0)
        s &= ~1;
    if ((itemFlags & 8) != 0)
        element.selectedItem.Draw(drawer, rect, s);
    if (selector)
        element.selector.Draw(drawer, rect, s);
}

void ZpTexturedStyle::DrawTabItem(ZpDrawer& drawer, bool isMenuBar, const ZpRect& rect, bool selected, int32_t s)
{
    const TabElement& element = isMenuBar ? menuBar : tabSet;
    (selected ? element.selectedItem : element.item).Draw(drawer, rect, s);
}

void ZpTexturedStyle::DrawSplitter(ZpDrawer& drawer, const ZpRect& rect, int32_t direction, bool pressed, int32_t s)
{
    // The clicked bit comes from pressed alone; what the control's own state says about it is
    // overwritten in both directions.
    s = pressed ? (s | 8) : (s & ~8);
    (direction == 2 ? vSplitter : hSplitter).Draw(drawer, rect, s);
}

void ZpTexturedStyle::DrawTreeExpander(ZpDrawer& drawer, const ZpRect& rect, bool expanded, int32_t s)
{
    const int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // A box 16 wide gives radius 16 / 2 - 2 = 6. At 5 or less the radius is not positive and the
    // circle is left out, while the cross is still drawn.
    const int32_t radius = (rect.right - rect.left + 1) / 2 - 2;
    // The same state scaling as for the caption text in DrawFrame, applied here to the line and
    // the fill colour.
    float factor = (s & 1) == 0 ? GetStateFactor(0) : 1.0f;
    for (int32_t bit = 1; bit < 4; ++bit)
        if ((s & (1 << bit)) != 0)
            factor *= GetStateFactor(bit);
    auto scaled = [&](ZpColor c) {
        c.a = uint8_t(std::clamp(float(c.a) * factor, 0.0f, 255.0f));
        return c;
    };
    const ZpColor line = scaled(treeLines.lineColor);
    if (radius > 0)
    {
        drawer.FillCircle(cx, cy, radius, scaled(treeLines.fillColor), ZpColorOp(1));
        drawer.Circle(cx, cy, radius, line, ZpColorOp(1));
    }
    const int32_t o = treeLines.parentCrossOffset;
    // The horizontal stroke alone makes the minus of an expanded node; the vertical one completes
    // the plus of a collapsed one. For columns 0 to 15 and offset 3 the stroke runs from 3 to 11,
    // centred on cx = 7.
    drawer.DrawHorizontalLine(rect.left + o, cy, rect.right - o - 1, line, ZpColorOp(1));
    if (!expanded)
        drawer.DrawVerticalLine(cx, rect.top + o, rect.bottom - o - 1, line, ZpColorOp(1));
}
