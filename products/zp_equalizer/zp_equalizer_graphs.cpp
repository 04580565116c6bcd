/*
 * Draws the equalizer's movable band points and its response curve, and turns mouse gestures into
 * changes of the bands. The band graph works directly on the processor's list under its lock and
 * mirrors each band's q in the width that the base class drags. The response graph copies the
 * active sections under the lock and computes the curve from that copy. The marker images are
 * shared by all editors and made once, when the style can supply them.
 */
#include "products/zp_equalizer/zp_equalizer_graphs.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/styles/zp_base_style.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/window/zp_windows.h"
#include "io/zp_resource_library.h"
#include "io/zp_xml_item.h"
#include "products/zp_equalizer/zp_equalizer_band_window.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

using R = ZpEqualizerRanges;

constexpr double kPi = 3.14159265358979323846;

// Half up: floor, plus 1 from a fraction of one half.
int32_t RoundHalfUp(double v)
{
    // Floor instead of a cast keeps the rule the same below zero: 2.5 gives 3, and -2.5 gives -3 +
    // 1 = -2.
    const double f = std::floor(v);
    return static_cast<int32_t>(f) + (v - f >= 0.5 ? 1 : 0);
}

// Rectangles that do not meet give one whose left exceeds its right or whose top exceeds its
// bottom. For columns apart, the loop in Paint then runs zero times.
ZpRect Intersect(const ZpRect& a, const ZpRect& b)
{
    return ZpRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

struct Complex
{
    double re;
    double im;
};

// n / d by Smith's method, which neither overflows nor loses the smaller part.
Complex Divide(Complex n, Complex d)
{
    // Dividing by the larger part keeps the ratio r within -1..1, so no square of a large or tiny
    // number is formed.
    if (std::abs(d.im) < std::abs(d.re))
    {
        const double r = d.im / d.re;
        const double den = d.re + d.im * r;
        if (den == 0.0)
            throw ZpException(ZpString("Complex division by zero."));
        return {(n.re + r * n.im) / den, (n.im - r * n.re) / den};
    }
    // This branch has an imaginary part at least as large as the real one, so a zero here means
    // that both are zero.
    if (d.im == 0.0)
        throw ZpException(ZpString("Complex division by zero."));
    // For 1 / (0.6 + 0.8i), r = 0.75 and den = 0.8 + 0.45 = 1.25, which gives 0.6 - 0.8i.
    const double r = d.re / d.im;
    const double den = d.im + d.re * r;
    if (den == 0.0)
        throw ZpException(ZpString("Complex division by zero."));
    return {(n.re * r + n.im) / den, (n.im * r - n.re) / den};
}

// One set for the whole process. The lock and the flag below let several editors ask for the
// images while they are made a single time.
ZpBitmap gPointImages[ZpEqualizerBands::kBands];
std::mutex gPointImagesLock;
bool gPointImagesMade = false;

// Help line of the band graph beside the pull-point graph's own.
const char* const kRightButtonHelp =
    "<control>Right mouse button</control> can be used to change filter type of a band.";

} // namespace

// ---------------------------------------------------------------- images

void ZpLoadEqualizerBandPointImages()
{
    // Until the style holds its pack (a plug-in's editor may ask before), it is tried again.
    std::lock_guard<std::mutex> guard(gPointImagesLock);
    if (gPointImagesMade)
        return;
    try
    {
        // Without windows, or with a style of another type, the result is null and the function
        // returns with the flag still unset, so the next paint asks again.
        auto* style = dynamic_cast<ZpBaseStyle*>(ZpGetWindows() != nullptr ? ZpGetWindows()->GetStyle() : nullptr);
        if (style == nullptr)
            return;
        ZpResourceLibrary& pack = style->GetResources();
        const ZpString name("eqeqpoint");
        if (!pack.HasResource(name))
            return;
        // Set before the loading starts, so a resource that fails to load is reported once and not
        // again at each paint. Images left empty are then given out as null by
        // ZpEqualizerBandPointImage.
        gPointImagesMade = true;
        gPointImages[0].LoadFromResource(*pack.GetResource(name), false);
        for (int32_t i = 1; i < ZpEqualizerBands::kBands; i++)
            gPointImages[i].CreateScaledCopy(gPointImages[0],
                                             ZpSize{gPointImages[0].GetWidth(), gPointImages[0].GetHeight()});
        // A loop of its own, because image 0 is the source of all the copies and must not be
        // coloured or numbered until they have been taken.
        for (int32_t i = 0; i < ZpEqualizerBands::kBands; i++)
        {
            ZpBitmap& image = gPointImages[i];
            image.Colorize(ZpEqualizerBandColor(i));
            ZpDrawerUsingStyle drawer(&image, nullptr, *style);
            // The label is the last digit of the band's number counted from 1: index 0 shows 1,
            // and an index of 9 would show 0.
            drawer.AlignedTextOut(drawer.GetStdFont(1), ZpRect(0, 0, image.GetWidth() - 1, image.GetHeight() - 1),
                                  ZpString::FromInteger((i + 1) % 10), 25, ZpColor(0, 0, 0, 150), ZpColorOp(1));
        }
    }
    catch (...)
    {
        ZpReportUnexpectedException("Load point image");
    }
}

ZpBitmap* ZpEqualizerBandPointImage(int32_t band)
{
    if (band < 0 || band >= ZpEqualizerBands::kBands)
        return nullptr;
    ZpBitmap& image = gPointImages[band];
    // An image without a size has not been loaded, and the caller gets null as for a band out of
    // range.
    return image.GetWidth() > 0 && image.GetHeight() > 0 ? &image : nullptr;
}

// ---------------------------------------------------------------- band points

ZpEqualizerBandGraph::ZpEqualizerBandGraph(ZpEqualizerBands& processor)
    : mProcessor(processor)
{
    // The base class keeps the index of the held point in mHeld through this pointer, and OnEvent
    // compares it with the band being listened to.
    mActiveIndex = &mHeld;
    // The processor's lock can be set again later, so Paint and OnEvent fetch it anew before they
    // use the list.
    mListLock = processor.GetLock();
}

ZpEqualizerBandGraph::~ZpEqualizerBandGraph()
{
    // A point still held when the editor goes is let go.
    if (mProcessor.GetListenedBand() >= 0)
        mProcessor.SetListenedBand(-1);
}

void ZpEqualizerBandGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = R::kMinX, xMaximum = R::kMaxX;
    yMinimum = R::kMinGain, yMaximum = R::kMaxGain;
}

// Copies q into the width that the base class shows and drags, and remembers the copy.
// ValidatePoints compares against it to tell a dragged width from one that was merely handed out.
void ZpEqualizerBandGraph::WidthsFromQ()
{
    ZpOptionalLockGuard guard(mListLock, -1);
    auto& bands = mProcessor.GetBands();
    for (size_t i = 0; i < bands.size() && i < mGivenWidths.size(); i++)
        bands[i].width = mGivenWidths[i] = bands[i].q;
}

void ZpEqualizerBandGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    ZpLoadEqualizerBandPointImages();
    mListLock = mProcessor.GetLock();
    // The host may have changed q since the last paint, so the widths are renewed before the base
    // class draws them.
    WidthsFromQ();
    ZpPullPointGraphBase::Paint(editor, drawer);
}

int32_t ZpEqualizerBandGraph::OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event)
{
    mListLock = mProcessor.GetLock();
    // Must come before the base class handles the event: a drag has to start from the current q,
    // and the remembered widths must match the ones it sees.
    WidthsFromQ();
    const int32_t handled = ZpPullPointGraphBase::OnEvent(editor, event);
    // Holding a point (and letting it go) changes what auto listen plays: the processor rebuilds.
    if (mHeld != mProcessor.GetListenedBand())
        mProcessor.SetListenedBand(mHeld);
    // Limited to moves while a point or its width is dragged, so plain hovering does not rebuild
    // the filters. Automation is not sent from here; that happens in BandEdited after the graph's
    // change event.
    if (handled != 0 && event.type == ZpSystemEvent::kMouseMove && (HasFlag(kDraggingPoint) || HasFlag(kDraggingWidth)))
    {
        // The sections are rebuilt before the views are told, so the response curve drawn next
        // belongs to the moved band.
        mProcessor.UpdateFilters();
        // The band table and an open band window show the band as it moves, not only at the release.
        mProcessor.BandsChanged();
    }
    return handled;
}

void ZpEqualizerBandGraph::AddHelp(ZpXmlItem& help)
{
    ZpPullPointGraphBase::AddHelp(help);
    help.AddSubItem(ZpString("controlitem"))->SetValue(ZpTranslate(ZpString(kRightButtonHelp)));
}

bool ZpEqualizerBandGraph::SaveState(ZpXmlItem& item)
{
    ZpOptionalLockGuard guard(mProcessor.GetLock(), -1);
    mProcessor.StoreBands(item);
    return true;
}

void ZpEqualizerBandGraph::LoadState(ZpXmlItem& item)
{
    ZpOptionalLockGuard guard(mProcessor.GetLock(), -1);
    mProcessor.ReadBands(item);
}

int32_t ZpEqualizerBandGraph::GetPointCount() const
{
    return static_cast<int32_t>(mProcessor.GetBands().size());
}

// The index must lie within 0 to GetPointCount() - 1, as it is not checked. The pointer leads into
// the processor's vector and is good only until that list is resized, so it should not be kept.
ZpPullPoint* ZpEqualizerBandGraph::GetPoint(int32_t index) const
{
    return &mProcessor.GetBands()[static_cast<size_t>(index)];
}

// Finds the point by its address, not by its values, so two bands with equal settings are still
// told apart. A point that is not in the list gives -1.
int32_t ZpEqualizerBandGraph::IndexOfPoint(const ZpPullPoint* point) const
{
    const auto& bands = mProcessor.GetBands();
    for (size_t i = 0; i < bands.size(); i++)
        if (static_cast<const ZpPullPoint*>(&bands[i]) == point)
            return static_cast<int32_t>(i);
    return -1;
}

ZpBitmap* ZpEqualizerBandGraph::GetMarkerImage(int32_t index) const
{
    return ZpEqualizerBandPointImage(index);
}

ZpColor ZpEqualizerBandGraph::GetMarkerColor(int32_t index) const
{
    return ZpEqualizerBandColor(index);
}

ZpString ZpEqualizerBandGraph::GetWidthText(int32_t index) const
{
    ZpFormatter formatter("Q {0;.2}");
    // Reads the width and not q, so the text follows a drag even before ValidatePoints has taken
    // the new value over.
    formatter.AddReal(R::QFromValue(mProcessor.GetBands()[static_cast<size_t>(index)].width));
    return formatter.GetText();
}

void ZpEqualizerBandGraph::ValidatePoints()
{
    // Only a width the gesture changed is the band's new q: the host may have set another's.
    auto& bands = mProcessor.GetBands();
    for (size_t i = 0; i < bands.size(); i++)
    {
        ZpEqualizerBands::BandPoint& band = bands[i];
        // Suppose 0.5 was handed out. If the drag made it 0.6, q becomes 0.6; if the width is
        // still 0.5 while the host has set q to 0.7, then 0.7 stays.
        if (i < mGivenWidths.size() && band.width != mGivenWidths[i])
            band.q = band.width;
        band.HoldInRange();
        // Taken back from q after the range check, so a width dragged too far returns to the limit
        // and is not seen as another change next time.
        band.width = band.q;
        if (i < mGivenWidths.size())
            mGivenWidths[i] = band.q;
    }
}

// ---------------------------------------------------------------- response

ZpEqualizerResponseGraph::ZpEqualizerResponseGraph(ZpEqualizerBands& processor)
    : mProcessor(processor)
{
}

ZpEqualizerResponseGraph::~ZpEqualizerResponseGraph() = default;

// These are the same ranges as the band graph's, so a point and the curve use one scale.
void ZpEqualizerResponseGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = R::kMinX, xMaximum = R::kMaxX;
    yMinimum = R::kMinGain, yMaximum = R::kMaxGain;
}

// Copying lets the curve be computed without holding the lock, which would otherwise block audio
// for the whole drawing. The count and the sections are taken under one lock and so belong
// together.
void ZpEqualizerResponseGraph::TakeSnapshot()
{
    ZpOptionalLockGuard guard(mProcessor.GetLock(), -1);
    mSnapshotCount = std::clamp(mProcessor.GetActiveSectionCount(), 0, ZpEqualizerBands::kMaxSections);
    std::copy_n(mProcessor.GetSections(), mSnapshotCount, mSnapshot.begin());
}

double ZpEqualizerResponseGraph::EvaluateResponse(double x) const
{
    // Works on the last snapshot, so TakeSnapshot must have run first; an empty snapshot gives 0
    // dB.
    return Response(mSnapshot.data(), mSnapshotCount, x);
}

// The gain in dB, at frequency 10^x, of all sections in series. With no sections the signal passes
// unchanged, hence 0 dB.
double ZpEqualizerResponseGraph::Response(const ZpBiquadFilter* sections, int32_t count, double x)
{
    if (count <= 0)
        return 0.0;
    // The angle per sample: 1000 Hz (x = 3) at 48000 Hz gives about 0.131. The first section's
    // rate is used for all, so they must be built for the same rate.
    const double w = 2.0 * kPi * std::pow(10.0, x) / sections[0].GetSampleRate();
    // z^-1 and z^-2 on the unit circle.
    const Complex unit{std::cos(w), std::sin(w)};
    const Complex z1 = Divide({1.0, 0.0}, unit);
    const Complex z2 = Divide({1.0, 0.0}, {unit.re * unit.re - unit.im * unit.im, 2.0 * unit.re * unit.im});
    double magnitude = 1.0;
    for (int32_t i = 0; i < count; i++)
    {
        // c0 = b0, c1 = b2, c2 = -a2, c3 = b1, c4 = -a1.
        const double* c = sections[i].GetCoefficients();
        const double b0 = c[0], b1 = c[3], b2 = c[1], a1 = -c[4], a2 = -c[2];
        const Complex n{b0 + b1 * z1.re + b2 * z2.re, b1 * z1.im + b2 * z2.im};
        const Complex d{1.0 + a1 * z1.re + a2 * z2.re, a1 * z1.im + a2 * z2.im};
        const Complex h = Divide(n, d);
        // Sections in series multiply: two with a magnitude of 2 each give 4, which is about 12.04
        // dB at the end. One logarithm after the loop is enough.
        magnitude *= std::sqrt(h.re * h.re + h.im * h.im);
    }
    return 20.0 * std::log10(magnitude);
}

void ZpEqualizerResponseGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    const ZpRect& plot = editor.GetPlotRect();
    if (plot.right <= plot.left || plot.bottom <= plot.top)
        return;
    ZpDrawerClip clip(&drawer, plot, true);
    // Only the columns that need drawing are visited. Positions are still counted from plot.left,
    // so a partial repaint computes the same heights as a full one.
    const ZpRect area = Intersect(clip.GetSavedClip(), plot);
    try
    {
        TakeSnapshot();
        // The view of the editor over this graph's ranges, as the band points map it.
        const double xStart = R::kMinX + (R::kMaxX - R::kMinX) * editor.mXFrom;
        // The view limits are fractions of the full range: from 0.25 to 0.5 shows its second
        // quarter, stretched over the plot.
        const double xSpan = R::kMinX + (R::kMaxX - R::kMinX) * editor.mXTo - xStart;
        const double yStart = R::kMinGain + (R::kMaxGain - R::kMinGain) * editor.mYFrom;
        const double ySpan = R::kMinGain + (R::kMaxGain - R::kMinGain) * editor.mYTo - yStart;
        // Written as a negated comparison so that a NaN span is refused along with zero and
        // negative ones; the divisions below depend on it.
        if (!(xSpan > 0.0) || !(ySpan > 0.0))
            return;
        const double unitsPerPixel = xSpan / (plot.right - plot.left);
        const double pixelsPerDb = (plot.top - plot.bottom) / ySpan;
        // Rows grow downwards, so pixelsPerDb is negative. With a plot from row 0 to 240 and a
        // view of 48 dB starting at -24, it is -5, and 0 dB lands on 24 x -5 + 240 = 120.
        auto row = [&](double db) { return (db - yStart) * pixelsPerDb + plot.bottom; };

        const ZpColor line = GetColor(editor, drawer);
        ZpColor fill = line;
        // About two fifths of the line's opacity: an alpha of 255 becomes 25600 / 256 = 100.
        fill.a = static_cast<uint8_t>((line.a * 100 + 100) / 256);
        const int32_t base = RoundHalfUp(row(mBase));
        double previous = 0.0;
        for (int32_t i = area.left; i <= area.right; i++)
        {
            const double x = (i - plot.left) * unitsPerPixel + xStart;
            // The clamp also catches a response of zero, whose logarithm is minus infinity, and
            // holds the curve at the lower edge of the range.
            const double h = row(std::clamp(EvaluateResponse(x), R::kMinGain, R::kMaxGain));
            const int32_t top = RoundHalfUp(h);
            if (mFill && top != base)
                drawer.FillRectangle(ZpRect(i, std::min(top, base), i, std::max(top, base)), fill, ZpColorOp(1));
            // The first column has no earlier height to draw from, so the line starts with the
            // second.
            if (mDrawCurve && i != area.left)
            {
                drawer.MoveToPrecise(ZpPointF{double(i - 1), previous});
                drawer.LineToPrecise(ZpPointF{double(i), h}, line, ZpColorOp(1));
                if (mThick)
                {
                    // The thick curve repeats the segment one row lower at three horizontal
                    // positions: in place, one pixel to the left and one to the right.
                    drawer.MoveToPrecise(ZpPointF{double(i - 1), previous + 1.0});
                    drawer.LineToPrecise(ZpPointF{double(i), h + 1.0}, line, ZpColorOp(1));
                    drawer.MoveToPrecise(ZpPointF{double(i - 2), previous + 1.0});
                    drawer.LineToPrecise(ZpPointF{double(i - 1), h + 1.0}, line, ZpColorOp(1));
                    drawer.MoveToPrecise(ZpPointF{double(i), previous + 1.0});
                    drawer.LineToPrecise(ZpPointF{double(i + 1), h + 1.0}, line, ZpColorOp(1));
                }
            }
            // Kept unrounded, so the line joins exactly between columns; the rounded row serves
            // the fill alone.
            previous = h;
        }
    }
    catch (...)
    {
        // The curve stays as drawn so far.
        ZpReportUnexpectedException("EqShapeGraph::Paint");
    }
}
