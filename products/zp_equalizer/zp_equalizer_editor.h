#pragma once
// The equalizer's editor content in the panel the editor gives the product: the analyzer's graph
// editor with the band points, the response curve and the areas over the spectrum, a strip of
// buttons on it (Areas, Auto-listen and the analyzer's), and below it the collapsible "Bands"
// panel with the band table and the Reset button in its caption. The content belongs to the editor tree; the
// effect keeps this graph editor from CreateEditor to EditorClosed.

#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/controls/zp_static_axis.h"
#include "products/zp_equalizer/zp_equalizer_graphs.h"

class ZpButton;
class ZpCaptionButton;
class ZpEqualizerAudioEffectPlugin;
class ZpEqualizerBandTable;
class ZpPanel;

class ZpEqualizerEditor : public ZpAnalyzerGraphEditor
{
public:
    // Builds the whole content into panel (GUI thread).
    static ZpEqualizerEditor* Create(ZpEqualizerAudioEffectPlugin& owner, ZpControl* panel);
    ~ZpEqualizerEditor() override;

    // The equalizer's axes over the analyzer's (which its display settings set again).
    void DrawContent(ZpDrawer& drawer) override;

    // Every band control shows the bands again and the graphs are drawn again (GUI thread).
    void RefreshBands();
    // The editor's reset: the default bands, the controls and the filters (errors in a message box).
    void ResetBands();

    ZpEqualizerBandGraph& GetBandGraph() { return mBands; }
    ZpEqualizerResponseGraph& GetResponseGraph() { return mResponse; }
    ZpButton* GetAutoListenButton() const { return mAutoListen; }
    ZpButton* GetAreasButton() const { return mAreasButton; }
    ZpPanel* GetBandsPanel() const { return mBandsPanel; }
    ZpEqualizerBandTable* GetBandTable() const { return mTable; }

private:
    ZpEqualizerEditor(ZpControl* parent, ZpEqualizerAudioEffectPlugin& owner);
    void ApplyAxes();
    void BuildBandsPanel(ZpControl* panel);
    void OnBandChanged(const ZpOnItemParams<int>& params);
    void OnBandSettings(const ZpOnItemParams<int>& params);
    void OnBandsChanged(const ZpOnNotifyParams& params);
    void OnAutoListen(const ZpOnClickParams& params);
    void OnAreas(const ZpOnClickParams& params);
    void OnReset(const ZpOnItemParams<ZpCaptionButton*>& params);

    ZpEqualizerAudioEffectPlugin& mOwner;
    ZpEqualizerBandGraph mBands;
    ZpEqualizerResponseGraph mResponse;
    ZpAxisRendererFrequencyLog mFrequencyAxis;
    ZpAxisRendererVolumedBValues mGainAxis;
    ZpButton* mAreasButton = nullptr;
    ZpButton* mAutoListen = nullptr;
    ZpCaptionButton* mReset = nullptr;
    ZpPanel* mBandsPanel = nullptr;
    ZpEqualizerBandTable* mTable = nullptr;
};

// The text of a gain on the equalizer's axis and readout, "{+0.2} dB".
ZpString ZpEqualizerGainText(ZpGraphEditor& editor, double gain);
// The text of a log10 frequency, the frequency of 10^x.
ZpString ZpEqualizerFrequencyText(ZpGraphEditor& editor, double x);
