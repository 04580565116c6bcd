#pragma once
// The equalizer's graphs over the editor's log10-frequency and dB axes: the band points that drag,
// widen and switch the six bands, and the total response of the designed sections as a filled
// curve. Both read the processor's bands and sections under its processing lock.

#include "graphics/zp_bitmap.h"
#include "graphics/zp_color.h"
#include "gui/graphs/zp_pull_point_graph.h"
#include "products/zp_equalizer/zp_equalizer_processor.h"

#include <array>
#include <cstdint>

class ZpXmlItem;

// Makes the six band point images once per process: the style's "eqeqpoint" tinted with the band's
// colour and numbered (again at the next call while the style has no pack yet). Failures are
// reported; images not made stay empty.
void ZpLoadEqualizerBandPointImages();
// Image of band i, or null while it is empty.
ZpBitmap* ZpEqualizerBandPointImage(int32_t band);

// The six bands as draggable points: x frequency, y gain, the width bar the Q. A left press holds
// the band for auto listen until the release; every drag step rebuilds the sections so that the
// curve and the sound follow; the change event (at the release, a double click or a wheel step)
// is where the owner sends the band's automation. The right button pressed and released on a
// point raises the settings request.
class ZpEqualizerBandGraph : public ZpPullPointGraphBase
{
public:
    explicit ZpEqualizerBandGraph(ZpEqualizerBands& processor);
    ~ZpEqualizerBandGraph() override;

    void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override;
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    int32_t OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event) override;
    void AddHelp(ZpXmlItem& help) override;
    // The bands as "point" elements; reading holds every band within its ranges.
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    PointEvent& GetChangeEvent() { return mPointChangeEvent; }
    PointEvent& GetSettingsRequestEvent() { return mPointRightClickEvent; }

protected:
    int32_t GetPointCount() const override;
    ZpPullPoint* GetPoint(int32_t index) const override;
    int32_t IndexOfPoint(const ZpPullPoint* point) const override;
    ZpBitmap* GetMarkerImage(int32_t index) const override;
    ZpColor GetMarkerColor(int32_t index) const override;
    ZpString GetWidthText(int32_t index) const override;
    // Inside the list lock after a gesture changed a point: the bands in range, q from the width.
    void ValidatePoints() override;

private:
    // The widths take the bands' q (which automation and the windows change).
    void WidthsFromQ();

    ZpEqualizerBands& mProcessor;
    // The point the left button holds (written by the gestures), handed to the processor.
    int32_t mHeld = -1;
    // The widths as WidthsFromQ gave them.
    std::array<double, ZpEqualizerBands::kBands> mGivenWidths{};
};

// The total response of the designed sections: a curve over a fill from 0 dB, clipped to +-24 dB,
// evaluated at every pixel column from a snapshot of the sections taken at each paint.
class ZpEqualizerResponseGraph : public ZpGraph
{
public:
    explicit ZpEqualizerResponseGraph(ZpEqualizerBands& processor);
    ~ZpEqualizerResponseGraph() override;

    void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override;
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;

    // Copies the processor's sections under its lock.
    void TakeSnapshot();
    // The response in dB of the snapshot at 10^x Hz (0 dB without sections).
    double EvaluateResponse(double x) const;
    // The response in dB of count sections at 10^x Hz, at the first section's rate. Throws
    // ZpException "Complex division by zero." when a denominator vanishes.
    static double Response(const ZpBiquadFilter* sections, int32_t count, double x);

    bool mDrawCurve = true;
    bool mFill = true;
    bool mThick = false;
    // dB where the fill begins.
    double mBase = 0.0;

private:
    ZpEqualizerBands& mProcessor;
    std::array<ZpBiquadFilter, ZpEqualizerBands::kMaxSections> mSnapshot;
    int32_t mSnapshotCount = 0;
};
