#pragma once
// The editor of a ZpSignalGenerator: one period of the waveform under four sliders (main shape,
// custom-shape depth, step-sequencer depth, smoothness), a menu of the catalogue waveforms and
// three modal sub-windows (custom shape, step sequence, advanced shape operations). Every edit
// goes into the generator at once, recomputes it and posts the editor's notify event; closing a
// sub-window otherwise than with OK (Cancel, Escape, the close box) restores what it changed.

#include "gui/graphs/models/zp_signal_generator.h"
#include "gui/graphs/zp_bar_graph.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/values/zp_value_units.h"
#include "gui/window/zp_control.h"

#include <memory>

class ZpCheckBox;
class ZpGraphEditor;
class ZpTracker;

// Envelope presets ("zpenvelope", listed as pictures): the graph's four range bounds ("minx",
// "maxx", "miny", "maxy") and the envelope, written and applied under the graph's lock. A preset
// of other ranges is neither listed nor applied.
class ZpEnvelopeGraphPresets : public ZpGraphPresetSubject
{
public:
    explicit ZpEnvelopeGraphPresets(ZpEnvelopeGraph& graph)
        : mPresetGraph(graph)
    {
    }
    ZpString GetPresetStoreName() const override { return ZpString("zpenvelope"); }
    bool IsListedByName() const override { return false; }
    void StorePresetValues(ZpXmlItem& preset) override;
    bool LoadPresetValues(ZpXmlItem& preset) override;
    // The curve in 48 x 48 (style-scaled) pixels of the style colour 7.
    ZpBitmap* MakePresetPicture(const ZpXmlItem& preset, ZpControl& context) override;

private:
    // Whether every range bound the preset carries is the graph's (under the graph's lock).
    bool RangesMatch(ZpXmlItem& preset);

    ZpEnvelopeGraph& mPresetGraph;
};

// A modal window editing one envelope in place in a graph editor named "graph", with envelope
// presets.
class ZpEnvelopeEditor : public ZpControl
{
public:
    ZpEnvelopeEditor(const ZpString& name, const ZpString& caption, ZpEnvelope* envelope);
    ~ZpEnvelopeEditor() override;
    // 1 for OK; any other end copies the envelope's points, ranges and options back.
    int32_t ShowModal(ZpControl* owner) override;

    ZpGraphEditor* GetGraphEditor() const { return mEditor; }
    ZpEnvelopeGraph& GetGraph() { return mGraph; }
    ZpGraphPresetSubject& GetPresets() { return mPresetSubject; }

private:
    void OnGraphChanged(const ZpOnNotifyParams&) { PostNotify(); }

    ZpEnvelope* mEnvelope;
    ZpEnvelope mBackup;
    ZpEnvelopeGraph mGraph;
    ZpEnvelopeGraphPresets mPresetSubject{mGraph};
    ZpGraphEditor* mEditor = nullptr;
    ZpOkCancelRow mRow;
    std::unique_ptr<ZpObject> mPresets;
};

// A control showing one envelope in a graph editor named "Graph", with envelope presets; every edit
// posts its notify event. Without an envelope it is disabled and edits a private empty one.
class ZpEnvelopeEditorControl : public ZpControl
{
public:
    ZpEnvelopeEditorControl(ZpControl* parent, const ZpString& name, ZpEnvelope* envelope);
    ~ZpEnvelopeEditorControl() override;

    ZpGraphEditor* GetGraphEditor() const { return mEditor; }
    ZpEnvelopeGraph& GetGraph() { return mGraph; }
    ZpGraphPresetSubject& GetPresets() { return mPresetSubject; }

private:
    void OnGraphChanged(const ZpOnNotifyParams&) { PostNotify(); }

    ZpEnvelopeGraph mGraph;
    ZpEnvelopeGraphPresets mPresetSubject{mGraph};
    ZpGraphEditor* mEditor = nullptr;
    std::unique_ptr<ZpObject> mPresets;
};

// A modal window editing a step sequence (a count of 2..32 and 32 values in -1..1) in place as a
// bar graph, with a slider "Count" for the number of steps and step-sequence presets
// ("StepSequence": "Count" and the values "Item0" .. "Item31").
class ZpStepSequencerEditor : public ZpControl, public ZpGraphPresetSubject
{
public:
    ZpStepSequencerEditor(const ZpString& name, const ZpString& caption, int32_t* count, float* values);
    ~ZpStepSequencerEditor() override;
    // 1 for OK; any other end copies the saved count and values back.
    int32_t ShowModal(ZpControl* owner) override;

    ZpGraphEditor* GetGraphEditor() const { return mEditor; }
    ZpTracker* GetCountTracker() const { return mCountTracker; }
    // Its range and base may be changed before the window is shown.
    ZpStepSequencerBarGraph& GetBarGraph() { return mGraph; }

    ZpString GetPresetStoreName() const override { return ZpString("StepSequence"); }
    void StorePresetValues(ZpXmlItem& preset) override;
    // Counts are clamped to 2..32 and values to the bars' range; a value that is not finite stays.
    bool LoadPresetValues(ZpXmlItem& preset) override;

private:
    void OnChanged(const ZpOnNotifyParams&);

    int32_t* mCount;
    float* mValues;
    int32_t mSavedCount;
    float mSavedValues[ZpSignalGenerator::kMaxSteps];
    ZpStepSequencerBarGraph mGraph;
    ZpValueInt mCountValue;
    ZpGraphEditor* mEditor = nullptr;
    ZpTracker* mCountTracker = nullptr;
    ZpOkCancelRow mRow;
    std::unique_ptr<ZpObject> mPresets;
};

// The modal window of a generator's shape operations (skew, full skew, halve, harmonics 2 to 8
// with their phases, the shape and amplitude transformations), written straight into the
// generator; every change posts the window's notify event. It undoes nothing itself.
class ZpSignalGeneratorEditorAdvanced : public ZpControl
{
public:
    explicit ZpSignalGeneratorEditorAdvanced(ZpSignalGenerator* generator);
    // Edits the operations given (a copy that the caller puts in place).
    explicit ZpSignalGeneratorEditorAdvanced(ZpSignalShapeOperations* operations);
    ~ZpSignalGeneratorEditorAdvanced() override;

    ZpGraphEditor* GetTransformEditor(int32_t index) const { return mTransforms[index].editor; }
    ZpEnvelopeEditorControl* GetTransformControl(int32_t index) const { return mTransforms[index].control; }
    ZpCheckBox* GetEnableBox(int32_t index) const { return mTransforms[index].enable; }
    // The transformation graphs take input only while their flag is set.
    void UpdateEnabledGraphs();

private:
    struct Transform
    {
        // A child of the window.
        ZpEnvelopeEditorControl* control = nullptr;
        ZpGraphEditor* editor = nullptr;
        ZpCheckBox* enable = nullptr;
        bool* flag = nullptr;
    };
    void OnChanged(const ZpOnNotifyParams&) { PostNotify(); }
    void OnEnableChanged(const ZpOnNotifyParams&);
    ZpTracker* AddSlider(ZpControl* parent, ZpValue* value, const ZpString& name);

    ZpValue* mValues[17] = {};
    Transform mTransforms[2];
    ZpOkCancelRow mRow;
};

class ZpSignalGeneratorEditor : public ZpControl
{
public:
    // Edits its own default generator (the XML creator's form).
    ZpSignalGeneratorEditor(ZpControl* parent, const ZpString& name);
    // Writes into the generator's edit target when that is another generator; else into a
    // private generator, a copy of this one when its copy flag is set. wide: two rows of five
    // cells instead of four rows of three.
    ZpSignalGeneratorEditor(ZpControl* parent, const ZpString& name, const ZpSignalGenerator& generator, bool wide);
    ~ZpSignalGeneratorEditor() override;

    // The base attributes, then "type": a catalogue waveform name (any case) as the main shape.
    // An unknown name throws.
    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    // Reloads the sliders from the generator and recomputes it.
    void Repaint() override;
    // The base, then the generator in the sub-item "value".
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    ZpSignalGenerator& GetGenerator() const { return *mEdited; }
    ZpTracker* GetTracker(int32_t index) const { return mTrackers[index]; }

    // The handlers of the controls; each ends in the generator's recomputation and the notify event.
    void OnValueChanged(const ZpOnNotifyParams&);
    void OnShapeMenu(const ZpOnClickParams&);
    void OnEditCustomShape(const ZpOnClickParams&);
    void OnEditStepSequence(const ZpOnClickParams&);
    void OnAdvanced(const ZpOnClickParams&);

private:
    // What a sub-window edits: a copy of the generator's part, put in place under the generator's
    // lock at each change (Publish), so that a render or a state save on another thread never
    // reads it half-edited. Each points at the copy while its window is open.
    struct Copies
    {
        ZpEnvelope* envelope = nullptr;
        int32_t* stepCount = nullptr;
        float* steps = nullptr;
        ZpSignalShapeOperations* operations = nullptr;
    };
    void Build(bool wide);
    void CopyValuesIn();
    void GeneratorChanged();
    void Publish();
    // A change of a copy: in place at the graph's change already (OnCopyEdited); the window's
    // notice renders (OnCopyChanged).
    void OnCopyEdited(const ZpOnNotifyParams&) { Publish(); }
    void OnCopyChanged(const ZpOnNotifyParams& params);

    ZpSignalGenerator mWorking;
    ZpSignalGenerator* mEdited = &mWorking;
    // Main shape, custom-shape depth, step depth, smoothness.
    double mSettings[4] = {};
    ZpValueStepDouble* mShape = nullptr;
    ZpValuePercents* mDepths[3] = {};
    ZpTracker* mTrackers[4] = {};
    ZpControl* mContainer = nullptr;
    Copies mCopies;
};

// The catalogue index of a waveform name (any case), or -1.
int32_t ZpFindSignalShapeName(const ZpString& name);

// Registers "signalgeneratoreditor"; once per process.
void ZpRegisterSignalGeneratorEditor();
