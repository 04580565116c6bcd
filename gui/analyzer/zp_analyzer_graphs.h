#pragma once
// The graphs of the embedded analyzer inside a ZpGraphEditor whose x axis runs over log10 20 ..
// log10 20000 and whose y axis over the analyzer's floor .. 0 dB. A graph takes the engine's
// 1024-point display spectrum (linear magnitudes), post-processes it (prefilter, slope, gain,
// smoothing, normalisation) and draws it: a curve with its fill, peak labels and a colour strip,
// or the scrolling sonogram. All of it runs on the GUI thread except ZpSonogramGraph::OnSpectrum.

#include "core/zp_lock.h"
#include "dsp/analyzer/zp_frequency_analyzer_advanced.h"
#include "graphics/zp_bitmap.h"
#include "gui/analyzer/zp_value_to_color.h"
#include "gui/graphs/zp_graph_editor.h"

#include <memory>
#include <vector>

class ZpPeakLabelsGraph;
class ZpSmoothingKernel;

class ZpSpectrumGraphBase : public ZpGraph
{
public:
    static constexpr int kPoints = ZpSpectralAnalyzer::kPoints;

    explicit ZpSpectrumGraphBase(ZpSpectralAnalyzerAdvancedEngine& analyzer);
    ~ZpSpectrumGraphBase() override;

    // The spectrum to show, linear magnitudes.
    virtual void GetData(float* out) = 0;
    // The points GetData can fill: those below the analysis's Nyquist frequency (all for a stored
    // spectrum). Post-processing keeps the others at 0, so that they stay at the floor.
    virtual int32_t GetValidPoints() const;
    // Slope, gain and smoothing of the analyzer's settings.
    virtual void PostProcess(float* d);
    // GetData, the prefilter and PostProcess into data; returns the maximum.
    virtual float GetMaximum();
    // By the shared maximum when there is one, else by the graph's own (nothing at 1e-6 or below).
    virtual void Normalize(float* d);

    // Display units: 0 at the analyzer's floor, 1 at 0 dB (not limited).
    void ToDisplayValues(const float* d, float* out) const;
    // Picks the reading for the editor's zoom: more than one point a pixel takes the larger
    // neighbour or the maximum over the points of the column.
    void SetupInterpolator(ZpGraphEditor& editor);
    // The value at x (0..1 over the display points), by the reading SetupInterpolator chose.
    float Interpolate(const float* v, double x) const;

    // Post-processing shared with the analyzer; none: no smoothing, no shared maximum.
    ZpSmoothingKernel* smoothing = nullptr;
    const float* sharedMaximum = nullptr;
    bool showPeaks = false;
    bool showColorValues = true;
    int32_t colorRow = 0;

    float data[kPoints] = {};
    float values[kPoints] = {};

protected:
    ZpSpectralAnalyzerAdvancedEngine& mAnalyzer;
    // data holds this paint's spectrum (GetMaximum ran in the editor's maximum pass).
    bool mPrepared = false;

private:
    int32_t mHalfWindow = 0;
    int32_t mReading = 0; // 0 linear, 1 larger neighbour, 2 maximum over the window
    std::vector<float> mPadded;
};

// A curve: the analysis of one processor type, or a stored spectrum (the comparison).
class ZpSpectrumCurveGraph : public ZpSpectrumGraphBase
{
public:
    // The spectrum of type in analysis.
    ZpSpectrumCurveGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer, ZpSpectralAnalyzer::Analysis& analysis,
                         int32_t type);
    // A stored spectrum of kPoints values (not owned).
    ZpSpectrumCurveGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer, const float* stored);

    void GetData(float* out) override;
    int32_t GetValidPoints() const override;
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;

    // The labelled peaks of the last paint: display point and frequency, loudest first.
    int32_t peakCount = 0;
    int32_t peakPoints[ZpSpectralAnalyzer::kMaxPeaks] = {};
    double peakFrequencies[ZpSpectralAnalyzer::kMaxPeaks] = {};
    // Their label boxes in editor coordinates; an empty rectangle for a peak left without a label
    // (no room beside the labels placed before it).
    ZpRect peakBoxes[ZpSpectralAnalyzer::kMaxPeaks] = {};
    bool drawLine = true;
    bool fill = true;
    // When set, the labels wait for that pass above every graph; else they end this graph's paint.
    ZpPeakLabelsGraph* labels = nullptr;

    // Draws the labels of the peaks found by the last paint, each where it meets none of placed
    // (which it extends), inside the plot.
    void PaintPeakLabels(ZpGraphEditor& editor, ZpDrawer& drawer, std::vector<ZpRect>& placed);

private:
    void FindPeaks();
    void PaintColorStrip(ZpGraphEditor& editor, ZpDrawer& drawer, ZpColor color, const ZpRect& clip);

    ZpSpectralAnalyzer::Analysis* mAnalysis = nullptr;
    int32_t mType = 0;
    const float* mStored = nullptr;
    ZpColor mPeakColor;
    bool mPeaksPending = false;
};

// The peak labels of several curves drawn after every graph of the editor (the sonogram
// included), none over another: the curves in the order they painted, the loudest peak of each
// first. Top layer graph.
class ZpPeakLabelsGraph : public ZpGraph
{
public:
    ZpPeakLabelsGraph();
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    // Curves whose labels this pass draws (not owned); each one's labels member points here.
    void Add(ZpSpectrumCurveGraph& curve);

private:
    std::vector<ZpSpectrumCurveGraph*> mCurves;
    std::vector<ZpRect> mPlaced;
};

// The frequency of a peak at display point k of map, between its neighbours by a parabola through
// the dB values at k-1, k, k+1 (1 <= k <= count-2).
double ZpInterpolatePeakFrequency(const ZpSpectralAnalyzer::FrequencyMap& map, const float* dbValues, int32_t k);

// The sonogram: one history row per pixel line of the editor, the newest at the bottom once the
// history is full. The audio thread queues spectra (OnSpectrum, never allocating or waiting); the
// paint moves them into the history and renders the new rows.
class ZpSonogramGraph : public ZpSpectrumGraphBase, public ZpSpectralAnalyzer::Listener
{
public:
    static constexpr int32_t kMaxPending = 256;

    ZpSonogramGraph(ZpSpectralAnalyzerAdvancedEngine& analyzer, ZpSpectralAnalyzer::Analysis& analysis);
    ~ZpSonogramGraph() override;

    void GetData(float* out) override;
    void PostProcess(float*) override {}
    void Normalize(float*) override {}
    float GetMaximum() override { return 0.0f; }
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    // Audio thread, inside the analysis step: queues the spectrum while the history has rows, a
    // pooled buffer is free and the GUI does not hold the lock; otherwise the spectrum is dropped.
    void OnSpectrum(ZpSpectralAnalyzer::Analysis& analysis) override;

    // Frees history, image and queue (when the sonogram is switched off).
    void ClearHistory();
    int32_t GetRowCount() const { return mRows; }
    int32_t GetPendingCount() const { return mPending; }
    int32_t GetWritePosition() const { return mWrite; }
    const ZpBitmap& GetImage() const { return mImage; }

private:
    struct Parameters
    {
        double slope = 0.0, gain = 0.0, floorDb = 0.0, xFrom = 0.0, xTo = 0.0;
        int32_t smoothing = -1, width = -1;
        uint32_t colors[5] = {};
        bool operator==(const Parameters& other) const;
    };
    void Resize(int32_t rows);
    void RenderRow(int32_t row, ZpGraphEditor& editor);

    ZpSpectralAnalyzer::Analysis& mAnalysis;
    ZpLock mLock;
    int32_t mRows = 0;       // history rows: the plot's height at the last paint
    std::vector<float> mHistory; // mRows x kPoints
    std::vector<std::unique_ptr<float[]>> mPool; // kMaxPending buffers while mRows > 0
    int32_t mPending = 0;
    int32_t mWrite = 0;
    int32_t mRender = 0;
    int32_t mStart = 0;
    Parameters mLast;
    ZpBitmap mImage; // plot width x mRows
    ZpValueToColor<5> mMap;
    float mRow[kPoints] = {};
    float mRowValues[kPoints] = {};
};
