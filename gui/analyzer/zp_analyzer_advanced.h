#pragma once
// The analyzer that products embed, with its display: the engine and its settings, eight spectrum
// curves (four processor types on the main and the second analysis), the comparison curve and the
// sonogram inside a ZpAnalyzerGraphEditor, the settings in an XML element of the plug-in state,
// spectra exchanged through the clipboard and the strip of buttons for the product's editor.
//
// A product: SetOwnerLock, InitProcessing(rate, true), AddSamples under its processing lock,
// StoreSettings in its state; in its editor either CreateGraphEditor(parent) or an XML element
// "analyzergraph" attached with ZpAttachAnalyzerGraph, and CreateControlPanel for the buttons.

#include "dsp/kernels/zp_smoothing_kernel.h"
#include "gui/analyzer/zp_analyzer_graphs.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/window/zp_windows.h"

#include <functional>
#include <memory>

class ZpAxisRendererFrequencyLog;
class ZpAxisRendererVolumedBValues;
class ZpSpectralAnalyzerAdvanced;
class ZpXmlItem;

// The graph editor of an analyzer: its paint first refreshes the maximum shared by the curves.
class ZpAnalyzerGraphEditor : public ZpGraphEditor
{
public:
    ZpAnalyzerGraphEditor(ZpControl* parent, const ZpString& name);
    ~ZpAnalyzerGraphEditor() override;
    void DrawContent(ZpDrawer& drawer) override;
    ZpSpectralAnalyzerAdvanced* GetAnalyzer() const { return mAnalyzer; }

private:
    friend class ZpSpectralAnalyzerAdvanced;
    ZpSpectralAnalyzerAdvanced* mAnalyzer = nullptr;
};

// The event target comes first: handlers are called through its address.
class ZpSpectralAnalyzerAdvanced : public ZpEventTarget, public ZpSpectralAnalyzerAdvancedEngine
{
public:
    static constexpr int32_t kGraphs = 2 * kTypes;
    // The settings window (zp_analyzer_settings_window.h).
    class ZpAdvancedSettings;

    ZpSpectralAnalyzerAdvanced();
    ~ZpSpectralAnalyzerAdvanced() override;

    // The engine's, then which graphs show, the sonogram history and the display settings.
    void InitProcessing(double hostRate, bool full);
    // Colours, fills, peaks, strip rows and opacity of the graphs; the editor's dB range.
    void ApplyDisplaySettings();
    // Smoothness as a fraction of the display; the kernel is w = Smoothness x 1024 points wide
    // when w > 2, else no smoothing.
    void SetSmoothness(double smoothness);
    // Stores into, or loads from, the analyzer element; a load runs InitProcessing at the host
    // rate when the engine was set up. Returns false when part of a loaded element was unusable.
    bool StoreSettings(bool store, ZpXmlItem& element);

    // The prefilter curve in the analyzer element's child "Prefiltering", beside its Depth. Stored
    // only when it is not flat at 0 dB; loading a curve that is missing or unusable (fewer than two
    // points, numbers that are not finite) makes it flat. Loading takes the owner lock.
    void SerializePrefilter(bool store, ZpXmlItem& element);
    // The curve alone into, or from, an element of its own ("DrawingMode", "SnapToGridX",
    // "SnapToGridY" and "Point" children): a prefilter preset. Under the owner lock. A curve that
    // is missing or unusable is not loaded (false).
    void StorePrefilterCurve(ZpXmlItem& curve);
    bool LoadPrefilterCurve(ZpXmlItem& curve);

    // A new editor "Graph" in parent, attached.
    ZpAnalyzerGraphEditor* CreateGraphEditor(ZpControl* parent);
    // Shows the analysis in editor (one editor at a time; null detaches).
    void AttachGraphEditor(ZpAnalyzerGraphEditor* editor);
    ZpAnalyzerGraphEditor* GetGraphEditor() const { return mEditor; }
    // The largest maximum of the shown curves, for Normalize.
    void UpdateSharedMaximum();

    // Clipboard exchange under the format "ZpAnalyzerResults" (root "ZpAnalyzerSpectrum").
    static void CopySpectrumToClipboard(const float spectrum[kPoints]);
    // The comparison spectrum from the clipboard; false (nothing changed) without usable data.
    bool PasteComparisonFromClipboard();
    // The spectrum of the first enabled type (or of type, 0..3) to the clipboard; false when that
    // type is not enabled.
    bool CopySpectrum(int32_t type = -1);

    // The strip of buttons: "Analyzer", "Sonogram", "Settings", "Pause", "Reset" and (with
    // clipboardButtons) "Copy" and "Paste", added to parent's last layout. The buttons call the
    // analyzer: they must end before it (the editor before the product).
    void CreateControlPanel(ZpControl* parent, bool fullSettings);

    // Runs the settings window "AnalyzerSettings" modally over owner (the graph editor when null);
    // full adds its "Enable" button. OK keeps the changes, any other end restores the settings from
    // before. Returns the modal result.
    int32_t ShowSettings(ZpControl* owner, bool full);

    void OnEnable(const ZpOnClickParams& params);
    void OnSonogramEnable(const ZpOnClickParams& params);
    void OnShowSettings(const ZpOnClickParams& params);
    void OnShowSettingsFull(const ZpOnClickParams& params);
    void OnReset(const ZpOnClickParams& params);
    void OnCompareCopy(const ZpOnClickParams& params);
    void OnComparePaste(const ZpOnClickParams& params);

    ZpSpectrumCurveGraph* GetGraph(int32_t type, bool second) { return mGraphs[second ? kTypes + type : type].get(); }
    ZpSpectrumCurveGraph& GetComparisonGraph() { return mComparison; }
    ZpSonogramGraph& GetSonogram() { return mSonogram; }
    ZpPeakLabelsGraph& GetPeakLabels() { return mPeakLabels; }
    ZpSmoothingKernel& GetSmoothingKernel() { return mKernel; }

    // Called on the GUI thread after the settings window changed a setting or restored them.
    std::function<void()> settingsEdited;
    // The prefilter curve in dB over x = log10 of the frequency (20 Hz .. 20 kHz, -90 .. 20 dB),
    // flat at 0 dB until drawn. Edited on the GUI thread; InitProcessing samples it.
    ZpEnvelope prefilter;

    bool leftFrequencyAxis = true;
    bool rightLevelAxis = false;
    bool clipboardButtons = true;
    float sharedMaximum = 0.0f;

protected:
    double PrefilterEnvelopeDb(double x) const override;
    bool PrefilterEnvelopeIsFlat() const override;

private:
    void ShowGraphs();
    bool HasBeenSetUp() const { return mSetUp; }

    std::unique_ptr<ZpSpectrumCurveGraph> mGraphs[kGraphs];
    ZpSpectrumCurveGraph mComparison;
    ZpSonogramGraph mSonogram;
    ZpPeakLabelsGraph mPeakLabels;
    ZpSmoothingKernel mKernel;
    std::unique_ptr<ZpAxisRendererFrequencyLog> mFrequencyAxis;
    std::unique_ptr<ZpAxisRendererVolumedBValues> mLevelAxis;
    ZpAnalyzerGraphEditor* mEditor = nullptr;
    bool mSetUp = false;
};

// Attaches an editor made from XML ("analyzergraph") to an analyzer.
void ZpAttachAnalyzerGraph(ZpAnalyzerGraphEditor* editor, ZpSpectralAnalyzerAdvanced& analyzer);
// Registers "analyzergraph" with the XML loader (after the graph controls); once per process.
void ZpRegisterAnalyzerControls();
