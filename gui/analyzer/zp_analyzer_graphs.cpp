/*
 * Turns the analyzer engine's magnitude spectra into curves, peak labels and a scrolling sonogram.
 * A curve's paint fills data, shapes it with prefilter, slope, gain and smoothing, converts it
 * into values on the display scale and reads those once per pixel column through Interpolate.
 * Peaks are found at the end of that paint and labelled at once or by a later pass shared between
 * curves. The sonogram instead keeps raw spectra in a ring of rows, queued by OnSpectrum and
 * rendered by Paint under one lock. SetupInterpolator has to run before Interpolate, because the
 * reading depends on the zoom.
 */
#include "gui/analyzer/zp_analyzer_graphs.h"

#include "core/zp_display_text.h"
#include "core/zp_text_utils.h"
#include "dsp/kernels/zp_smoothing_kernel.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/window/values/zp_content_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kLogLow = 1.3010299956639813; // log10 20
constexpr double kDecades = 3.0;               // 20 Hz .. 20 kHz
constexpr float kDbPerNeper = 8.685889f;       // 20 / ln 10

// Converts between pixels of the plot and the editor's visible range. It copies both when
// constructed, so a new one is needed after a zoom or layout change. Rows grow downwards, hence y0
// lands on bottom and y1 on top.
struct PixelTransform
{
    double left, right, top, bottom, x0, x1, y0, y1;
    explicit PixelTransform(ZpGraphEditor& editor)
    {
        const ZpRect& p = editor.GetPlotRect();
        left = p.left, right = p.right, top = p.top, bottom = p.bottom;
        // The upper ends stay above the lower ones, so Column and Row do not divide by zero for an
        // empty or reversed range.
        x0 = editor.mXFrom, x1 = std::max(editor.mXTo, editor.mXFrom + 1e-8);
        y0 = editor.mYFrom, y1 = std::max(editor.mYTo, editor.mYFrom + 1e-8);
    }
    double XOf(int32_t column) const { return x0 + (x1 - x0) * (column - left) / std::max(1.0, right - left); }
    int32_t Column(double x) const { return ZpRoundHalfUp(left + (x - x0) * (right - left) / (x1 - x0)); }
    int32_t Row(double y) const { return ZpRoundHalfUp(bottom - (y - y0) * (bottom - top) / (y1 - y0)); }
};

ZpColor WithAlpha(ZpColor c, uint32_t alpha)
{
    c.a = uint8_t(std::min<uint32_t>(alpha, 255u));
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Post-processing and display values

ZpSpectrumGraphBase::ZpSpectrumGraphBase(ZpSpectralAnalyzerAdvancedEngine& analyzer)
    : mAnalyzer(analyzer)
{
}

ZpSpectrumGraphBase::~ZpSpectrumGraphBase() = default;

int32_t ZpSpectrumGraphBase::GetValidPoints() const
{
    return std::clamp(mAnalyzer.GetMainMap().validCount, 0, kPoints);
}

// Works in place. Slope and gain only multiply, so points at 0 stay there, but smoothing can
// spread energy past GetValidPoints; both smoothing branches therefore clear that tail afterwards.
void ZpSpectrumGraphBase::PostProcess(float* d)
{
    const ZpAnalyzerSettings& s = mAnalyzer.settings;
    if (std::abs(s.slope) >= 0.0001)
    {
        // 0.0097322265625 octaves per display point (log2 1000 / 1024): s dB per octave.
        const double r = std::pow(10.0, s.slope * 0.0097322265625 * 0.05);
        // The factor starts at 1 for point 0 and grows by r per point. A slope of 3 gives r of
        // about 1.00337 and lifts the last point, 1023 steps on, by about 29.9 dB.
        double g = 1.0;
        for (int k = 0; k < kPoints; ++k, g *= r)
            d[k] = float(d[k] * g);
    }
    if (s.gain != 0.0)
    {
        const auto g = float(std::pow(10.0, s.gain * 0.05));
        for (int k = 0; k < kPoints; ++k)
            d[k] *= g;
    }
    if (smoothing == nullptr || smoothing->GetRadius() < 1)
        return;
    const int32_t w = smoothing->GetRadius();
    const int32_t valid = GetValidPoints();
    if (!s.maximizedSmoothing)
    {
        smoothing->Process(d, d, kPoints, false);
        std::fill(d + valid, d + kPoints, 0.0f);
        return;
    }
    // The largest kernel-weighted neighbour, scaled so that a flat curve keeps its level.
    mPadded.assign(size_t(kPoints + 2 * w), 0.0f);
    // The w extra points at each end repeat the edge values, so the window of 2w + 1 weights stays
    // inside mPadded for the first and last point.
    std::fill(mPadded.begin(), mPadded.begin() + w, d[0]);
    std::copy(d, d + kPoints, mPadded.begin() + w);
    std::fill(mPadded.begin() + w + kPoints, mPadded.end(), d[kPoints - 1]);
    const float* kernel = smoothing->GetKernel();
    // Dividing by the centre weight lets a point keep at least its own level: with kernel[w] at
    // 0.2, a lone peak of 1.0 gives m = 0.2 and returns as 1.0.
    const float gain = kernel[w] > 0.0f ? 1.0f / kernel[w] : 1.0f;
    for (int k = 0; k < kPoints; ++k)
    {
        float m = 0.0f;
        for (int j = 0; j <= 2 * w; ++j)
            m = std::max(m, mPadded[size_t(k + j)] * kernel[j]);
        d[k] = m * gain;
    }
    std::fill(d + valid, d + kPoints, 0.0f);
}

// Leaves the processed spectrum in data and marks it as prepared, so the Paint that follows does
// not fetch it again. The result is the level before normalisation.
float ZpSpectrumGraphBase::GetMaximum()
{
    GetData(data);
    mAnalyzer.ApplyPrefilter(data);
    PostProcess(data);
    mPrepared = true;
    return *std::max_element(data, data + kPoints);
}

void ZpSpectrumGraphBase::Normalize(float* d)
{
    const float m = sharedMaximum != nullptr ? *sharedMaximum : *std::max_element(d, d + kPoints);
    // The negated comparison also catches a NaN maximum, which leaves the data unscaled just as
    // near silence does.
    if (!(m > 1e-6f))
        return;
    const float scale = 1.0f / m;
    for (int k = 0; k < kPoints; ++k)
        d[k] *= scale;
}

// With a floor of -60 dB a magnitude of 0.1 is -20 dB and becomes (-20 + 60) / 60, about 0.67. A
// magnitude of 0 gives (-200 + 60) / 60, about -2.33; the curve's Paint clamps such values.
void ZpSpectrumGraphBase::ToDisplayValues(const float* d, float* out) const
{
    // Holding the floor at -1 or lower keeps the divisor at 1 or more.
    const double floor = std::min(-1.0, mAnalyzer.floorDb);
    const auto scale = float(1.0 / -floor);
    for (int k = 0; k < kPoints; ++k)
    {
        // Non-positive and non-finite magnitudes read as the bottom of the dB range.
        const float m = d[k];
        float db = m > 0.0f && std::isfinite(m) ? std::log(m) * kDbPerNeper : -200.0f;
        db = std::max(db, -200.0f);
        out[k] = float(db - floor) * scale;
    }
}

// p is the number of display points per pixel. With the full range visible, a width of 1024 gives
// 1 and linear reading, 512 gives 2 and the larger neighbour, 256 gives 4 and a maximum over 2
// points on either side. The maxima keep a narrow peak from vanishing between two columns.
void ZpSpectrumGraphBase::SetupInterpolator(ZpGraphEditor& editor)
{
    const ZpRect& plot = editor.GetPlotRect();
    const double width = std::max(1, plot.right - plot.left);
    const double p = (editor.mXTo - editor.mXFrom) * kPoints / width;
    mReading = p <= 1.0 ? 0 : (p <= 3.0 ? 1 : 2);
    mHalfWindow = std::min(kPoints, int32_t(p) / 2);
}

float ZpSpectrumGraphBase::Interpolate(const float* v, double x) const
{
    const double at = std::clamp(x, 0.0, 1.0) * (kPoints - 1);
    // The cap keeps k + 1 inside the array: at x = 1, at is 1023 and k is 1022, so the linear
    // reading arrives at the last point.
    const int32_t k = std::min(int32_t(at), kPoints - 2);
    switch (mReading)
    {
    case 0:
        return float(v[k] + (v[k + 1] - v[k]) * (at - k));
    case 1:
        return v[k] > v[k + 1] ? v[k] : v[k + 1];
    default:
    {
        const int32_t from = std::max(0, k - mHalfWindow), to = std::min(kPoints - 1, k + mHalfWindow);
        return *std::max_element(v + from, v + to + 1);
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Curves

ZpSpectrumCurveGraph::ZpSpectrumCurveGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer,
                                           ZpSpectralAnalyzer::Analysis& analysis, int32_t type)
    : ZpSpectrumGraphBase(analyzer)
    , mAnalysis(&analysis)
    , mType(type)
{
}

// mAnalysis stays null here, so mStored has to be tested before it is used, as GetData does. The
// array is read on every GetData and must outlive the graph.
ZpSpectrumCurveGraph::ZpSpectrumCurveGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer, const float* stored)
    : ZpSpectrumGraphBase(analyzer)
    , mStored(stored)
{
}

int32_t ZpSpectrumCurveGraph::GetValidPoints() const
{
    return mStored != nullptr ? kPoints : ZpSpectrumGraphBase::GetValidPoints();
}

void ZpSpectrumCurveGraph::GetData(float* out)
{
    if (mStored != nullptr)
        std::memcpy(out, mStored, sizeof(float) * kPoints);
    else
        mAnalyzer.GetSpectrum(*mAnalysis, out, mType, mAnalyzer.settings.deharmonize);
}

// The vertex lies 0.5 * (yl - yr) / curvature points from k. For -12, -6, -8 the curvature is -8
// and the offset 0.25, a quarter step towards k + 1. Scale and shift cancel out, so FindPeaks can
// pass display values instead of dB.
double ZpInterpolatePeakFrequency(const ZpSpectralAnalyzer::FrequencyMap& map, const float* dbValues, int32_t k)
{
    const double y = dbValues[k], yl = dbValues[k - 1], yr = dbValues[k + 1];
    const double curvature = yl - 2.0 * y + yr;
    // A curvature of 0 or more is no maximum, and the peak then stays on its point.
    double offset = curvature < 0.0 ? 0.5 * (yl - yr) / curvature : 0.0;
    offset = std::clamp(offset, -0.5, 0.5);
    // The points are spaced logarithmically: interpolate log f.
    const int32_t other = offset < 0.0 ? k - 1 : k + 1;
    const double f = map.frequency[k], g = map.frequency[other];
    if (!(f > 0.0) || !(g > 0.0))
        return f;
    return f * std::pow(g / f, std::abs(offset));
}

// Needs data and values complete for this paint. Count and boxes are reset before the showPeaks
// test, so switching peaks off leaves no old labels behind.
void ZpSpectrumCurveGraph::FindPeaks()
{
    peakCount = 0;
    mPeaksPending = false;
    for (ZpRect& box : peakBoxes)
        box = ZpRect(0, 0, -1, -1);
    if (!showPeaks)
        return;
    peakCount = ZpSpectralAnalyzer::FindPeaks(data, peakPoints);
    const ZpSpectralAnalyzer::FrequencyMap& map = mAnalyzer.GetMainMap();
    for (int32_t r = 0; r < peakCount; ++r)
        peakFrequencies[r] = ZpInterpolatePeakFrequency(map, values, peakPoints[r]);
    mPeaksPending = peakCount > 0;
}

namespace {

// Edges are inclusive. With gap 2, a box ending at column 10 meets one starting at 12 but not one
// starting at 13.
bool BoxesMeet(const ZpRect& a, const ZpRect& b, int32_t gap)
{
    return a.left <= b.right + gap && b.left <= a.right + gap && a.top <= b.bottom + gap && b.top <= a.bottom + gap;
}

// A w x h box for the point (px, py) inside plot that meets none of placed: centred 20 pixels
// above the point, else below it, else beside it, else above or below a box placed before;
// an empty rectangle when none of these fits.
ZpRect PlaceLabel(const ZpRect& plot, int32_t px, int32_t py, int32_t w, int32_t h, const std::vector<ZpRect>& placed)
{
    // The inner max keeps the clamp's bounds in order when the label is wider than the plot; fits
    // then rejects the box.
    const int32_t centred = std::clamp(px - w / 2, plot.left, std::max(plot.left, plot.right - w + 1));
    auto fits = [&](int32_t left, int32_t top) {
        const ZpRect box(left, top, left + w - 1, top + h - 1);
        if (box.left < plot.left || box.top < plot.top || box.right > plot.right || box.bottom > plot.bottom)
            return false;
        for (const ZpRect& other : placed)
            if (BoxesMeet(box, other, 2))
                return false;
        return true;
    };
    const int32_t above = py - 20 - h, below = py + 20;
    // For px = 100 and w = 40 the candidates span columns 80 to 119, 104 to 143 and 57 to 96. All
    // three are tried above the point before any below it.
    for (int32_t top : {above, below})
        for (int32_t left : {centred, px + 4, px - 4 - w + 1})
            if (fits(left, top))
                return ZpRect(left, top, left + w - 1, top + h - 1);
    for (const ZpRect& other : placed)
        for (int32_t top : {other.top - 3 - h, other.bottom + 3})
            if (fits(centred, top))
                return ZpRect(centred, top, centred + w - 1, top + h - 1);
    return ZpRect(0, 0, -1, -1);
}

} // namespace

void ZpSpectrumCurveGraph::PaintPeakLabels(ZpGraphEditor& editor, ZpDrawer& drawer, std::vector<ZpRect>& placed)
{
    if (!mPeaksPending)
        return;
    // Using up the flag makes one FindPeaks feed one round of labels; a curve that has not painted
    // since is skipped.
    mPeaksPending = false;
    const PixelTransform t(editor);
    const ZpRect& plot = editor.GetPlotRect();
    const ZpColor color = mPeakColor;
    const ZpColor label = ZpContrastColor(color);
    const ZpColor text = ZpColor(uint8_t(255 - label.b), uint8_t(255 - label.g), uint8_t(255 - label.r), 255);
    // The loudest first: it takes its place before the fainter ones.
    for (int32_t r = 0; r < peakCount; ++r)
    {
        const double f = peakFrequencies[r];
        if (!(f > 0.0))
            continue;
        const int32_t px = t.Column((std::log10(f) - kLogLow) / kDecades);
        const int32_t py = t.Row(values[peakPoints[r]]);
        if (px < plot.left || px > plot.right || py < plot.top || py > plot.bottom)
            continue;
        ZpContentData content;
        content.SetText(ZpFormatFrequency(f) + ZpString("\n") + ZpNoteNameOfFrequency(f));
        content.mTextFlags = 0;
        content.SetMargins(0, 0);
        content.mTextColorIndex = -1;
        content.mTextColor = text;
        const ZpSize size = content.ComputeSize(&editor, drawer);
        const int32_t w = size.width + 4, h = size.height + 4;
        // Each rank loses 31 of opacity: with an opaque curve colour the first peak gets 255, the
        // second 224, the third 193.
        const ZpColor mark = WithAlpha(label, uint32_t(255 - 31 * r) * (color.a + 1u) / 256u);
        drawer.FillCircle(px, py, 2, mark, ZpColorOp::Alphablend);
        const ZpRect box = PlaceLabel(plot, px, py, w, h, placed);
        // The dot is already drawn, so a peak without room for a label is still marked.
        peakBoxes[r] = box;
        if (box.right < box.left)
            continue;
        placed.push_back(box);
        const int32_t lineX = std::clamp(px, box.left, box.right);
        drawer.MoveTo(ZpPoint{lineX, box.top > py ? box.top : box.bottom});
        drawer.LineTo(ZpPoint{px, py}, mark, ZpColorOp::Alphablend);
        drawer.FillRectangle(box, mark, ZpColorOp::Alphablend);
        content.Draw(&editor, drawer, ZpRect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2));
    }
}

ZpPeakLabelsGraph::ZpPeakLabelsGraph()
{
    SetFlag(kTopLayer, true);
    SetFlag(kEnabled, false);
}

// Setting labels makes the curve's Paint leave its peaks pending for this pass. The curve must
// stay alive as long as this graph paints.
void ZpPeakLabelsGraph::Add(ZpSpectrumCurveGraph& curve)
{
    curve.labels = this;
    mCurves.push_back(&curve);
}

void ZpPeakLabelsGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    // Boxes of the previous frame would block free places. All curves share the one list, which
    // keeps their labels apart.
    mPlaced.clear();
    // The editor paints its graphs from the last added to the first.
    for (auto it = mCurves.rbegin(); it != mCurves.rend(); ++it)
        (*it)->PaintPeakLabels(editor, drawer, mPlaced);
}

// Needs ToDisplayValues and SetupInterpolator to have run. Strips stack upwards by colorRow: with
// h = 10 and plot.bottom = 199, row 0 covers 190 to 199 and row 1 covers 180 to 189.
void ZpSpectrumCurveGraph::PaintColorStrip(ZpGraphEditor& editor, ZpDrawer& drawer, ZpColor color, const ZpRect& clip)
{
    if (!showColorValues)
        return;
    const ZpRect& plot = editor.GetPlotRect();
    const int32_t h = std::max(1, editor.ScaleHeight(10));
    const int32_t bottom = plot.bottom - h * colorRow;
    const int32_t top = std::max(plot.top, bottom - h + 1);
    if (bottom < plot.top)
        return;
    ZpValueToColor<5> map;
    map.SetPoints(mAnalyzer.settings.colors);
    const PixelTransform t(editor);
    for (int32_t x = clip.left; x <= clip.right; ++x)
    {
        const ZpColor c = map.GetColor(Interpolate(values, t.XOf(x)));
        drawer.DrawVerticalLine(x, top, bottom, WithAlpha(c, color.a * (c.a + 1u) / 256u), ZpColorOp::Alphablend);
    }
}

void ZpSpectrumCurveGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    const ZpRect& plot = editor.GetPlotRect();
    if (plot.right <= plot.left || plot.bottom <= plot.top)
        return;
    ZpDrawerClip guard(&drawer, plot, true);
    const ZpRect clip = drawer.GetClipRect();
    if (clip.right < clip.left || clip.bottom < clip.top)
        return;
    if (!mPrepared)
        GetMaximum();
    // Normalize scales data in place, so a prepared spectrum serves one paint only.
    mPrepared = false;
    if (mAnalyzer.settings.normalize)
        Normalize(data);
    ToDisplayValues(data, values);
    SetupInterpolator(editor);
    const ZpColor c = GetColor(editor, drawer);
    PaintColorStrip(editor, drawer, c, clip);
    const ZpColor fillColor = WithAlpha(c, (c.a * 100u + 100u) / 256u);
    const PixelTransform t(editor);
    const int32_t base = t.Row(0.0);
    ZpPoint previous{0, 0};
    for (int32_t x = clip.left; x <= clip.right; ++x)
    {
        const double v = std::clamp(double(Interpolate(values, t.XOf(x))), 0.0, 1.0);
        const int32_t y = t.Row(v);
        if (fill && y < base)
            drawer.DrawVerticalLine(x, y, base, fillColor, ZpColorOp::Alphablend);
        // The first column of the clip has no predecessor to draw from.
        if (drawLine && x > clip.left)
        {
            drawer.MoveTo(previous);
            drawer.LineTo(ZpPoint{x, y}, c, ZpColorOp::Alphablend);
        }
        previous = ZpPoint{x, y};
    }
    FindPeaks();
    // Kept for PaintPeakLabels, which runs after this method has returned when labels is set.
    mPeakColor = c;
    if (labels == nullptr)
    {
        std::vector<ZpRect> placed;
        PaintPeakLabels(editor, drawer, placed);
    }
}

// ---------------------------------------------------------------------------------------------
// Sonogram

bool ZpSonogramGraph::Parameters::operator==(const Parameters& o) const
{
    return slope == o.slope && gain == o.gain && std::abs(floorDb - o.floorDb) <= 1e-50 && xFrom == o.xFrom &&
           xTo == o.xTo && smoothing == o.smoothing && width == o.width &&
           std::equal(std::begin(colors), std::end(colors), std::begin(o.colors));
}

ZpSonogramGraph::ZpSonogramGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer, ZpSpectralAnalyzer::Analysis& analysis)
    : ZpSpectrumGraphBase(analyzer)
    , mAnalysis(analysis)
{
    showColorValues = false;
}

ZpSonogramGraph::~ZpSonogramGraph()
{
    ClearHistory();
}

void ZpSonogramGraph::GetData(float* out)
{
    mAnalyzer.GetSpectrum(mAnalysis, out, 0, mAnalyzer.settings.deharmonize);
}

// A buffer is filled and counted under the lock, so Paint sees complete spectra only. Resize
// allocates the buffers; until the first paint mRows is 0 and spectra are dropped.
void ZpSonogramGraph::OnSpectrum(ZpSpectralAnalyzer::Analysis& analysis)
{
    (void)analysis;
    if (mLock.Lock(0) != 0)
        return;
    if (mRows > 0 && mPending < int32_t(mPool.size()))
        GetData(mPool[size_t(mPending++)].get());
    mLock.Unlock();
}

// The row and pending counts must be reset together with the pool, which they guard and index. The
// next Paint finds a different height and has Resize build everything again.
void ZpSonogramGraph::ClearHistory()
{
    ZpLockGuard guard(mLock);
    mHistory.clear();
    mHistory.shrink_to_fit();
    mPool.clear();
    mImage.Free();
    mRows = mPending = mWrite = mRender = mStart = 0;
    // The default width of -1 matches no real plot, which forces a full rendering.
    mLast = Parameters();
}

// Rows already held keep their spectra at the same indexes; added ones start as silence. A
// negative mStart marks a ring that has not wrapped yet.
void ZpSonogramGraph::Resize(int32_t rows)
{
    // Under the lock. A new height restarts the image from the top.
    mHistory.resize(size_t(rows) * kPoints, 0.0f);
    mRows = rows;
    mWrite = mRender = 0;
    mStart = -rows;
    if (mPool.empty())
        for (int32_t i = 0; i < kMaxPending; ++i)
            mPool.emplace_back(new float[kPoints]());
}

// The history holds unprocessed spectra, so changed settings or zoom also reach old rows. The base
// PostProcess is named because this class overrides it with an empty one. Interpolator, mMap and
// an image of the current size must be ready.
void ZpSonogramGraph::RenderRow(int32_t row, ZpGraphEditor& editor)
{
    std::memcpy(mRow, mHistory.data() + size_t(row) * kPoints, sizeof(mRow));
    mAnalyzer.ApplyPrefilter(mRow);
    ZpSpectrumGraphBase::PostProcess(mRow);
    ToDisplayValues(mRow, mRowValues);
    const PixelTransform t(editor);
    ZpColor* pixels = mImage.GetRow(row);
    const int32_t width = mImage.GetWidth();
    for (int32_t i = 0; i < width; ++i)
        pixels[i] = mMap.GetColor(Interpolate(mRowValues, t.XOf(t.left + i)));
}

void ZpSonogramGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    const ZpRect& plot = editor.GetPlotRect();
    const int32_t width = plot.right - plot.left + 1, height = plot.bottom - plot.top + 1;
    // No room (an editor not yet laid out or folded away): nothing to keep or draw.
    if (width <= 0 || height <= 0)
        return;
    ZpLockGuard guard(mLock);
    Parameters now;
    now.slope = mAnalyzer.settings.slope;
    now.gain = mAnalyzer.settings.gain;
    now.floorDb = mAnalyzer.floorDb;
    now.xFrom = editor.mXFrom;
    now.xTo = editor.mXTo;
    now.smoothing = smoothing != nullptr ? smoothing->GetRadius() : 0;
    now.width = width;
    std::copy(std::begin(mAnalyzer.settings.colors), std::end(mAnalyzer.settings.colors), now.colors);
    if (height != mRows)
        Resize(height);
    for (int32_t i = 0; i < mPending; ++i)
    {
        // mWrite is the row to fill next, so the spectrum goes one before its advanced value: with
        // 400 rows, 399 advances to 0 and row 399 is written.
        if (++mWrite >= mRows)
            mWrite = 0, mStart = 0;
        const int32_t row = (mWrite - 1 + mRows) % mRows;
        std::memcpy(mHistory.data() + size_t(row) * kPoints, mPool[size_t(i)].get(), sizeof(float) * kPoints);
    }
    // Every row is new once a whole history's worth arrived.
    const bool everyRow = mPending >= mRows;
    mPending = 0;
    SetupInterpolator(editor);
    mMap.SetPoints(now.colors);
    // When exactly mRows spectra arrived, mWrite is back at mRender and the loop below would
    // render nothing; everyRow covers that case.
    if (everyRow || !(now == mLast) || mImage.GetWidth() != width || mImage.GetHeight() != mRows)
    {
        mLast = now;
        mImage.Create(ZpSize{width, mRows}, false);
        for (int32_t row = 0; row < mRows; ++row)
            RenderRow(row, editor);
        mRender = mWrite;
    }
    for (; mRender != mWrite; mRender = (mRender + 1) % mRows)
        RenderRow(mRender, editor);
    const auto alpha = uint8_t(std::clamp(int32_t(mOpacity * 255.0f), 0, 255));
    // Until the ring wraps the sum is negative: with 400 rows and mWrite = 10 it is -390, so s
    // becomes 0 and row 0 stays on top. After the wrap mWrite = 10 gives s = 10, and row 9, the
    // newest, ends up at the bottom.
    int32_t s = (mStart + mWrite) % mRows;
    if (s < 0)
        s = 0;
    ZpDrawerClip clip(&drawer, plot, true);
    // Rows s .. rows-1 from the top, then 0 .. s-1 below them.
    if (s < mRows)
        drawer.BitBlt(ZpRect(plot.left, plot.top, plot.right, plot.top + (mRows - s) - 1), mImage, 0, s, alpha,
                      ZpColorOp::Alphablend);
    if (s > 0)
        drawer.BitBlt(ZpRect(plot.left, plot.top + mRows - s, plot.right, plot.bottom), mImage, 0, 0, alpha,
                      ZpColorOp::Alphablend);
}
