#pragma once
// The analyzer's settings window: the analysis parameters, the appearance of the four processor
// curves and of the comparison curve, the sonogram colours and the prefilter curve. Every control
// edits a setting of the analyzer as it changes and runs the analyzer's matching re-configuration,
// so the graph follows at once. OK keeps the changes; Cancel, Close and Escape put back the
// settings (and the prefilter curve) taken when the window opened. The prefilter curve has presets
// of its own ("ZpSpectralAnalyzerPrefilter", named, with the presets menu) above its graph, and the
// sonogram's colour map its own beside them.

#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/window/values/zp_content_data.h"

#include <deque>
#include <memory>
#include <vector>

class ZpAxisRendererFrequencyLog;
class ZpAxisRendererVolumedBValues;
class ZpButton;
class ZpCheckBox;
class ZpColorSelectButton;
class ZpGraphEditor;
class ZpTabSet;
class ZpTracker;
class ZpValue;

class ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings : public ZpControl, public ZpGraphPresetSubject
{
public:
    // The processor sections, then the comparison's.
    static constexpr int32_t kSections = kTypes + 1;

    // full: with the "enabled" button in the top row.
    ZpAdvancedSettings(ZpControl* owner, ZpSpectralAnalyzerAdvanced& analyzer, bool full);
    ~ZpAdvancedSettings() override;

    // Restores the settings from the opening on every result but 1 (OK).
    int32_t ShowModal(ZpControl* owner) override;
    // The settings and prefilter curve from the opening, applied to the analyzer.
    void Restore();
    // Enables the flags and colour of each processor section by its Enabled flag and of the
    // comparison section by ComparisonEnable.
    void RefreshSections();

    ZpTabSet* GetTabs() const { return mTabs; }
    ZpGraphEditor* GetPrefilterEditor() const { return mPrefilterEditor; }
    ZpEnvelopeGraph& GetPrefilterGraph() { return mPrefilterGraph; }
    // Null when the analyzer hides its clipboard buttons (no comparison section either).
    ZpButton* GetCopyButton(int32_t type) const { return mSections[type].copy; }
    ZpButton* GetPasteButton() const { return mPaste; }
    ZpControl* GetSection(int32_t index) const { return mSections[index].panel; }
    ZpControl* GetSectionFlags(int32_t index) const { return mSections[index].flags; }
    ZpValueToColor<5>::Editor* GetColorMapEditor() const { return mColorMapEditor; }
    const ZpValueToColor<5>& GetColorMap() const { return mColorMap; }

    // ---- the prefilter presets: the curve alone, applied like an edit of the graph ----
    ZpString GetPresetStoreName() const override { return ZpString("ZpSpectralAnalyzerPrefilter"); }
    bool UsesPresetsMenu() const override { return true; }
    void StorePresetValues(ZpXmlItem& preset) override;
    bool LoadPresetValues(ZpXmlItem& preset) override;

private:
    // A check box edits a char of its own; the setting is the bool it mirrors.
    struct Flag
    {
        char state = 0;
        bool* target = nullptr;
    };
    struct Color
    {
        ZpColor color;
        uint32_t* target = nullptr;
    };
    struct Section
    {
        ZpControl* panel = nullptr;
        ZpControl* flags = nullptr;
        ZpColorSelectButton* color = nullptr;
        ZpButton* copy = nullptr;
    };
    enum Handler
    {
        kNone,
        kDisplay,
        kDisplaySections,
        kEnable,
        kAnalysis,
        kLight,
        kSmoothing,
    };

    void BuildTopRow(ZpControl* parent, bool full);
    void BuildSettings(ZpControl* page);
    void BuildSection(ZpControl* parent, int32_t index, const char* title, ZpAnalyzerProcessorSettings& p,
                      bool* enabled);
    void BuildSonogram(ZpControl* page);
    void BuildPrefilter(ZpControl* page);
    ZpButton* AddToggle(ZpControl* parent, const char* name, const ZpContent& content, bool* target, int32_t height,
                        Handler handler, const char* help);
    ZpCheckBox* AddFlag(ZpControl* parent, const char* name, const char* caption, bool* target, Handler handler,
                        const char* help);
    ZpTracker* AddTracker(ZpControl* parent, const char* name, ZpValue* value, Handler handler, const char* help);
    // Remembers which handler a control runs.
    void Connect(ZpControl* control, Handler handler);
    void Run(Handler handler);
    void Edited();

    void OnNotify(const ZpOnNotifyParams& params);
    void OnClick(const ZpOnClickParams& params);
    void OnCopy(const ZpOnClickParams& params);
    void OnPaste(const ZpOnClickParams& params);
    void OnPrefilterChanged(const ZpOnNotifyParams& params);

    ZpSpectralAnalyzerAdvanced& mAnalyzer;
    ZpAnalyzerSettings mSaved;
    ZpEnvelope mSavedPrefilter;
    // Everything but the OK row: deleted first, while the values and the graph it shows live.
    ZpControl* mContent = nullptr;
    ZpTabSet* mTabs = nullptr;
    ZpGraphEditor* mPrefilterEditor = nullptr;
    ZpButton* mPaste = nullptr;
    ZpValueToColor<5>::Editor* mColorMapEditor = nullptr;
    std::unique_ptr<ZpObject> mPresets;
    Section mSections[kSections];
    ZpEnvelopeGraph mPrefilterGraph;
    std::unique_ptr<ZpAxisRendererFrequencyLog> mFrequencyAxis;
    std::unique_ptr<ZpAxisRendererVolumedBValues> mLevelAxis;
    ZpValueToColor<5> mColorMap;
    std::vector<std::unique_ptr<ZpValue>> mValues;
    std::deque<Flag> mFlags;
    std::deque<Color> mColors;
    std::vector<std::pair<ZpControl*, Handler>> mHandlers;
};
