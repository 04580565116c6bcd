/*
 * Provides the controls for editing a signal generator: an inline panel with a waveform preview
 * and four sliders, and modal windows for its envelope, step sequence and shape operations. The
 * panel's sliders are bound to doubles in mSettings, and CopyValuesIn carries these into mEdited,
 * the generator being edited. The modal windows write straight into storage supplied by their
 * caller; the panel hands them local copies, and Publish moves those into the generator under its
 * lock. After a change GeneratorChanged renders the generator again and invalidates the preview. A
 * modal result other than 1 brings the old data back, in the window itself or, for the advanced
 * window, in OnAdvanced.
 */
#include "gui/graphs/zp_signal_generator_editor.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_identifier_table.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/graphs/zp_captioned_panel.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The main shape: a catalogue position on a grid of 0.01, shown as the waveform mix.
class ShapeValue : public ZpValueStepDouble
{
public:
    // Range 0 to 15 covers the sixteen entries of the shape menu: 3 is the catalogue shape with
    // index 3, and 3.25 lies between shapes 3 and 4.
    explicit ShapeValue(double& storage)
        : ZpValueStepDouble(ZpValueRef<double>::Of(storage), 0.01, 0.0, 15.0)
    {
        SetSteps(0.01, 0.1);
    }
    ZpString FormatValue() const override { return ZpFormatSignalGeneratorShape(GetNumber()); }
    ZpContent GetDisplayContentFrom01(double x) const override
    {
        // Maps a slider position of 0..1 onto the range, so x = 0.5 is shown as the shape at 7.5.
        return ZpContent(ZpFormatSignalGeneratorShape(GetMinimum() + (GetMaximum() - GetMinimum()) * x));
    }
    bool ParseDisplayText(const ZpString& text) override
    {
        double v = 0.0;
        // Assign is reached only after a successful parse, so text that names no shape leaves the
        // value as it was.
        return ZpParseSignalGeneratorShapeText(text, &v) && Assign(v);
    }
};

void AddLabel(ZpLayoutGrid* grid, ZpControl* parent, const ZpString& text)
{
    grid->AddControlDefault(new ZpStatic(parent, ZpString(), ZpContent(text), false));
}

// With a null grid the tracker is created but gets no layout cell. Pass ownsValue as false when
// the value is a member or is deleted by the caller; that value must then outlive the tracker.
ZpTracker* AddTrackerTo(ZpLayoutGrid* grid, ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue)
{
    auto* tracker = new ZpTracker(parent, name, value, ownsValue);
    if (grid != nullptr)
        grid->AddControlDefault(tracker);
    return tracker;
}

// The default a slider resets to (a right click) is "no modification", not the value it opened with.
ZpValueDouble* NeutralAtZero(ZpValueDouble* value)
{
    value->SetDefaultNumber(0.0);
    return value;
}

// The graph is referenced, not copied. A caller whose graph is a member has to delete the returned
// editor before that member is destroyed.
ZpGraphEditor* MakeGraphEditor(ZpControl* parent, const ZpString& name, ZpGraph* graph)
{
    auto* editor = new ZpGraphEditor(parent, name);
    editor->AddGraph(graph, true);
    editor->SetMinimalClientSize(300, 200);
    return editor;
}

} // namespace

// LoadFromXml uses the result unchanged as the main shape value and takes a negative one as an
// unknown name.
int32_t ZpFindSignalShapeName(const ZpString& name)
{
    return ZpGetIdentifierTable(ZpIdentifierSet::SignalShapeType).Find(name);
}

// ---------------------------------------------------------------------------------------------
// Envelope editor window

ZpEnvelopeEditor::ZpEnvelopeEditor(const ZpString& name, const ZpString& caption, ZpEnvelope* envelope)
    : ZpControl(nullptr, name)
    , mEnvelope(envelope)
    , mBackup(*envelope)
{
    // The initializer list has already dereferenced envelope, so it must not be null, and has
    // filled mBackup before any control could alter the data.
    CreateWindow(nullptr, caption, true, ZpPoint{0, 0}, ZpSize{1, 1});
    SetFlag(kCloseOnEscape, true);
    // It edits the caller's data: a remembered state must not be loaded over it.
    SetFlag(kAutoSaveState, false);
    // The graph edits the caller's envelope in place, so that envelope has to outlive this window.
    mGraph.SetEnvelope(envelope, false);
    mGraph.mChangeEvent.Connect(this, &ZpEnvelopeEditor::OnGraphChanged);
    mEditor = MakeGraphEditor(this, ZpString("graph"), &mGraph);
    SetClientLayoutControl(mEditor);
    mRow.Create(this, true);
    mPresets = ZpAddGraphPresetControls(*this, mPresetSubject);
}

ZpEnvelopeEditor::~ZpEnvelopeEditor()
{
    // The preset controls go first, while the graph and its editor still exist.
    mPresets.reset();
    // The graph editor refers to the graph, a member.
    delete mEditor;
}

int32_t ZpEnvelopeEditor::ShowModal(ZpControl* owner)
{
    const int32_t result = ZpControl::ShowModal(owner);
    // Edits have gone straight into *mEnvelope, so result 1 has nothing left to do. The restore
    // posts no notification; a caller that passed on intermediate states has to pass on the
    // restored one too, as OnEditCustomShape does with its final Publish.
    if (result != 1)
        *mEnvelope = mBackup;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Envelope presets and the envelope control

namespace {

// The order must match the array in RangeBound, because both are indexed by the same i.
const char* const kRangeNames[4] = {"minx", "maxx", "miny", "maxy"};

// Returns a pointer into e, so callers can write a bound as well as read it; i must be 0..3.
double* RangeBound(ZpEnvelope& e, int32_t i)
{
    double* bounds[4] = {&e.minx, &e.maxx, &e.miny, &e.maxy};
    return bounds[i];
}

} // namespace

void ZpEnvelopeGraphPresets::StorePresetValues(ZpXmlItem& preset)
{
    // Held over the bounds and the points, so that a preset describes one state of the envelope.
    ZpOptionalLockGuard guard(mPresetGraph.mLock);
    ZpEnvelope& e = *mPresetGraph.GetEnvelope();
    // The bounds go in as plain attributes so that RangesMatch can later tell whether the preset
    // fits a graph.
    for (int32_t i = 0; i < 4; ++i)
        preset.SetAttributeDouble(ZpString(kRangeNames[i]), *RangeBound(e, i));
    ZpXmlSerializer serializer(true, &preset);
    e.Serialize(serializer);
}

// Takes no lock itself: both callers hold the graph's lock around it. A bound missing from the
// preset counts as matching, so a preset without any bounds fits every graph.
bool ZpEnvelopeGraphPresets::RangesMatch(ZpXmlItem& preset)
{
    ZpEnvelope& e = *mPresetGraph.GetEnvelope();
    for (int32_t i = 0; i < 4; ++i)
    {
        const double current = *RangeBound(e, i);
        if (!preset.HasAttribute(ZpString(kRangeNames[i])))
            continue;
        // Relies on the HasAttribute call just above having found the attribute; keep the two
        // together.
        const double stored = preset.GetFoundAttribute().ToDouble();
        // The tolerance is absolute up to a magnitude of 1 and relative beyond it: for a current
        // bound of 1000 it is 1e-6, for 0 it is 1e-9. The negated comparison makes a NaN count as
        // a mismatch.
        if (!(std::abs(stored - current) <= 1e-9 * std::max(1.0, std::abs(current))))
            return false;
    }
    return true;
}

// Draws the preset without touching the graph's envelope; null means that its ranges do not fit
// this graph.
ZpBitmap* ZpEnvelopeGraphPresets::MakePresetPicture(const ZpXmlItem& preset, ZpControl& context)
{
    // The element is read through writable lookups.
    ZpXmlItem copy(preset.GetName());
    copy.CopyFrom(preset);
    ZpEnvelope shown;
    {
        // Only the range check and the copying of the four bounds need the lock; parsing and
        // drawing work on the local envelope after its release.
        ZpOptionalLockGuard guard(mPresetGraph.mLock);
        if (!RangesMatch(copy))
            return nullptr;
        const ZpEnvelope& e = *mPresetGraph.GetEnvelope();
        shown.minx = e.minx;
        shown.maxx = e.maxx;
        shown.miny = e.miny;
        shown.maxy = e.maxy;
    }
    ZpXmlSerializer serializer(false, &copy);
    shown.Serialize(serializer);
    shown.Normalize();
    // White is the fallback when the context has no textured style.
    ZpColor color(255, 255, 255, 255);
    if (ZpTexturedStyle* style = ZpGetTexturedStyle(context))
        ZpDrawerUsingStyle(nullptr, &context, *style).GetStdColor(color, 7);
    ZpStyle& style = context.GetStyle();
    return ZpMakeEnvelopePresetPicture(shown, color, style.ScaleX(48), style.ScaleY(48));
}

// Returns false with the envelope untouched when the ranges differ. Otherwise the points are
// replaced under the lock and the change is announced.
bool ZpEnvelopeGraphPresets::LoadPresetValues(ZpXmlItem& preset)
{
    {
        ZpOptionalLockGuard guard(mPresetGraph.mLock);
        ZpEnvelope& e = *mPresetGraph.GetEnvelope();
        if (!RangesMatch(preset))
            return false;
        // The graph's ranges stay whatever the document says.
        double bounds[4];
        // Saved because Serialize may overwrite the bounds with values from the document, which
        // RangesMatch accepts with a small deviation.
        for (int32_t i = 0; i < 4; ++i)
            bounds[i] = *RangeBound(e, i);
        ZpXmlSerializer serializer(false, &preset);
        e.Serialize(serializer);
        for (int32_t i = 0; i < 4; ++i)
            *RangeBound(e, i) = bounds[i];
        // Comes after the bounds are back, so the loaded points are normalized against the graph's
        // own ranges.
        e.Normalize();
    }
    // Posted after the guard's block has ended, so that no handler runs while this function holds
    // the lock.
    mPresetGraph.PostChange();
    return true;
}

ZpEnvelopeEditorControl::ZpEnvelopeEditorControl(ZpControl* parent, const ZpString& name, ZpEnvelope* envelope)
    : ZpControl(parent, name)
{
    // Without a caller's envelope the graph gets one of its own, so it still has data to draw; the
    // control is then disabled below.
    if (envelope != nullptr)
        mGraph.SetEnvelope(envelope, false);
    else
        mGraph.CreateOwnEnvelope();
    mGraph.mChangeEvent.Connect(this, &ZpEnvelopeEditorControl::OnGraphChanged);
    mEditor = MakeGraphEditor(this, ZpString("Graph"), &mGraph);
    mEditor->SetControlType(1);
    SetClientLayoutControl(mEditor);
    SetEnabled(envelope != nullptr);
    mPresets = ZpAddGraphPresetControls(*this, mPresetSubject);
}

ZpEnvelopeEditorControl::~ZpEnvelopeEditorControl()
{
    // Same order as in ZpEnvelopeEditor: preset controls, then the graph editor, then the graph as
    // a member.
    mPresets.reset();
    // The graph editor refers to the graph, a member.
    delete mEditor;
}

// ---------------------------------------------------------------------------------------------
// Step-sequencer window

ZpStepSequencerEditor::ZpStepSequencerEditor(const ZpString& name, const ZpString& caption, int32_t* count,
                                             float* values)
    : ZpControl(nullptr, name)
    , mCount(count)
    , mValues(values)
    , mSavedCount(*count)
    , mCountValue(ZpValueRef<int32_t>::Of(*count), 2, ZpSignalGenerator::kMaxSteps)
{
    // Copies the full kMaxSteps whatever the count is, so values must have room for that many
    // floats. Steps beyond the current count can be edited after the count is raised, and a cancel
    // has to restore them too.
    std::copy(values, values + ZpSignalGenerator::kMaxSteps, mSavedValues);
    CreateWindow(nullptr, caption, true, ZpPoint{0, 0}, ZpSize{1, 1});
    SetFlag(kCloseOnEscape, true);
    // It edits the caller's data: a remembered state must not be loaded over it.
    SetFlag(kAutoSaveState, false);
    mCountValue.SetSteps(1, 1);
    // The graph and mCountValue share the caller's count. Moving the slider therefore changes the
    // number of bars without any copying, and a repaint is enough to show it.
    mGraph.mValues = values;
    mGraph.mCount = count;
    // These limits are also the clamping range for step values loaded from a preset.
    mGraph.mMinimum = -1.0;
    mGraph.mMaximum = 1.0;
    mGraph.mBase = 0.0;
    mGraph.mChangeEvent.Connect(this, &ZpStepSequencerEditor::OnChanged);

    auto* grid = new ZpLayoutGrid(this, 2, 0);
    AddLabel(grid, this, Tr("Number of steps"));
    mCountTracker = AddTrackerTo(grid, this, ZpString("Count"), &mCountValue, false);
    mCountTracker->GetNotifyEvent().Connect(this, &ZpStepSequencerEditor::OnChanged);

    mEditor = MakeGraphEditor(this, ZpString("graph"), &mGraph);
    mEditor->SetSetting(ZpGraphEditor::kXZoom, false);
    mEditor->SetSetting(ZpGraphEditor::kYZoom, false);
    SetClientLayoutControl(mEditor);
    mRow.Create(this, true);
    // The window is its own preset subject: StorePresetValues and LoadPresetValues below are what
    // these controls work with.
    mPresets = ZpAddGraphPresetControls(*this, *this);
}

ZpStepSequencerEditor::~ZpStepSequencerEditor()
{
    mPresets.reset();
    // They refer to the graph and the value, members.
    delete mEditor;
    delete mCountTracker;
}

// Serves both the count slider and the graph. The slider changes the count behind the graph's
// back, so the graph editor has to be invalidated here.
void ZpStepSequencerEditor::OnChanged(const ZpOnNotifyParams&)
{
    mEditor->Invalidate();
    PostNotify();
}

void ZpStepSequencerEditor::StorePresetValues(ZpXmlItem& preset)
{
    preset.SetAttributeInt(ZpString("Count"), *mCount);
    // Stores all steps as "Item0", "Item1" and so on, not just the first *mCount, so steps hidden
    // by a low count survive a round trip.
    for (int32_t i = 0; i < ZpSignalGenerator::kMaxSteps; ++i)
        preset.SetAttributeFloat(ZpString("Item").Concat(ZpString::FromInteger(i)), mValues[i]);
}

// Attributes missing from the preset keep the current count or step, so a partial preset is
// accepted and the result is true in every case.
bool ZpStepSequencerEditor::LoadPresetValues(ZpXmlItem& preset)
{
    // Clamped as a 64-bit number before narrowing: 5000000000 becomes kMaxSteps instead of
    // wrapping, and 1 becomes 2, the slider's minimum.
    if (preset.HasAttribute(ZpString("Count")))
        *mCount = int32_t(std::clamp<int64_t>(preset.GetFoundAttribute().ToInteger(), 2, ZpSignalGenerator::kMaxSteps));
    // std::clamp requires its lower limit not to exceed the upper one, hence the sorting.
    const double low = std::min(mGraph.mMinimum, mGraph.mMaximum), high = std::max(mGraph.mMinimum, mGraph.mMaximum);
    for (int32_t i = 0; i < ZpSignalGenerator::kMaxSteps; ++i)
    {
        if (!preset.HasAttribute(ZpString("Item").Concat(ZpString::FromInteger(i))))
            continue;
        const double v = preset.GetFoundAttribute().ToDouble();
        // A NaN would pass through std::clamp unchanged, so non-finite values are skipped and the
        // old step stays. A finite 2.5 is stored as 1 with the limits set in the constructor.
        if (std::isfinite(v))
            mValues[i] = float(std::clamp(v, low, high));
    }
    // The slider's value refers to *mCount, so it only needs redrawing.
    mCountTracker->Repaint();
    mEditor->Invalidate();
    PostNotify();
    return true;
}

int32_t ZpStepSequencerEditor::ShowModal(ZpControl* owner)
{
    const int32_t result = ZpControl::ShowModal(owner);
    // Undoes the count and every step, including those beyond the count. As in the envelope
    // window, no notification is posted for this.
    if (result != 1)
    {
        *mCount = mSavedCount;
        std::copy(mSavedValues, mSavedValues + ZpSignalGenerator::kMaxSteps, mValues);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Advanced window

ZpSignalGeneratorEditorAdvanced::ZpSignalGeneratorEditorAdvanced(ZpSignalGenerator* generator)
    : ZpSignalGeneratorEditorAdvanced(&generator->operations)
{
}

// Binds sliders and graphs directly to the fields of operations, which must outlive the window.
// Unlike the envelope and step windows this one keeps no backup, so a caller that wants a cancel
// to undo the edits must save a copy first.
ZpSignalGeneratorEditorAdvanced::ZpSignalGeneratorEditorAdvanced(ZpSignalShapeOperations* operations)
    : ZpControl(nullptr, ZpString("AdvancedShapeEditor"))
{
    CreateWindow(nullptr, Tr("Advanced settings"), true, ZpPoint{0, 0}, ZpSize{1, 1});
    SetFlag(kCloseOnEscape, true);
    // It edits the caller's data: a remembered state must not be loaded over it.
    SetFlag(kAutoSaveState, false);
    SetMinimalClientSize(300, 1);
    mRow.Create(this, true);
    ZpSignalShapeOperations& ops = *operations;

    auto* container = new ZpContainer(this, ZpString("Container"));
    (new ZpLayoutTop(this))->AddControl(container);
    auto* containerTop = new ZpLayoutTop(container);

    auto* shape = new ZpPanel(container, ZpString("Shape"), true);
    shape->SetCaption(Tr("Shape"), 2);
    shape->SetHelpText(ZpString("<name>Shape panel</name> contains paramters modifying shape of the signal."));
    containerTop->AddControl(shape);
    auto* shapeGrid = new ZpLayoutGrid(shape, 2, 0);
    const struct
    {
        const char* name;
        const char* label;
        double* setting;
    } rows[] = {{"Skew", "Skew", &ops.Skew}, {"FullSkew", "Full skew", &ops.FullSkew}, {"Halve", "Halve", &ops.Halve}};
    // Runs on through both loops as the index into mValues: 0..2 are the shape sliders, then
    // harmonic h has its strength at 3 + 2h and its phase at 4 + 2h, ending at 16 for h = 6.
    int32_t n = 0;
    for (const auto& row : rows)
    {
        AddLabel(shapeGrid, shape, Tr(row.label));
        // The tracker is told to own the value, so mValues holds plain references that must not be
        // deleted.
        mValues[n] = NeutralAtZero(new ZpValuePercents(ZpValueRef<double>::Of(*row.setting), -1.0, 1.0));
        AddTrackerTo(shapeGrid, shape, ZpString(row.name), mValues[n], true)
            ->GetNotifyEvent()
            .Connect(this, &ZpSignalGeneratorEditorAdvanced::OnChanged);
        ++n;
    }

    auto* harmonics = new ZpPanel(container, ZpString("Harmonics"), true);
    harmonics->SetCaption(Tr("Harmonics"), 2);
    harmonics->SetHelpText(
        ZpString("<name>Harmonics panel</name> lets you add separate harmonics of the original signal."));
    containerTop->AddControl(harmonics);
    auto* harmonicsGrid = new ZpLayoutGrid(harmonics, 3, 0);
    for (int32_t h = 0; h < 7; ++h)
    {
        // Index 0 is the second harmonic, since the first is the signal itself; the labels run
        // from 2 to 8.
        const ZpString number = ZpFormat("{0}", h + 2);
        AddLabel(harmonicsGrid, harmonics, number);
        mValues[n] = NeutralAtZero(new ZpValuePercents(ZpValueRef<double>::Of(ops.Harmonic[h]), -1.0, 1.0));
        AddTrackerTo(harmonicsGrid, harmonics, number, mValues[n], true)
            ->GetNotifyEvent()
            .Connect(this, &ZpSignalGeneratorEditorAdvanced::OnChanged);
        ++n;
        mValues[n] = NeutralAtZero(new ZpValueDegreesFrom01(ZpValueRef<double>::Of(ops.HarmonicPhase[h]), 0.0, 1.0));
        // The suffix keeps control names distinct: "2" is the strength slider and "2phase" the
        // phase slider of the same harmonic.
        AddTrackerTo(harmonicsGrid, harmonics, number + ZpString("phase"), mValues[n], true)
            ->GetNotifyEvent()
            .Connect(this, &ZpSignalGeneratorEditorAdvanced::OnChanged);
        ++n;
    }

    const struct
    {
        const char* name;
        const char* caption;
        const char* help;
        ZpEnvelope* envelope;
        bool* flag;
    } transforms[] = {
        {"Transform", "Shape transformation",
         "<name>Shape transformation graph</name> lets you perform arbitrary modification on the graph shape. Y "
         "axis represents position in the source signal attached to position in the target signal.",
         &ops.Transform, &ops.TransformEnable},
        {"AmplitudeTransform", "Amplitude transformation",
         "<name>Amplitude transformation graph</name> lets you perform arbitrary modification on the graph "
         "amplitude. X axis represents original values, Y axis defines resulting values.",
         &ops.AmplitudeTransform, &ops.AmplitudeTransformEnable},
    };
    auto* horizontal = new ZpLayoutHorizontal(this);
    for (int32_t i = 0; i < 2; ++i)
    {
        Transform& t = mTransforms[i];
        t.control = new ZpEnvelopeEditorControl(this, ZpString(transforms[i].name), transforms[i].envelope);
        t.control->SetHelpText(ZpString(transforms[i].help));
        horizontal->AddControl(t.control);
        t.flag = transforms[i].flag;
        t.enable = new ZpCheckBox(t.control, ZpString("Enabled"), ZpContent(Tr("Enabled")));
        // Set before the handler is connected. OnEnableChanged reads both check boxes, and during
        // the first pass the second does not exist yet.
        if (*t.flag)
            t.enable->Toggle();
        t.enable->GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditorAdvanced::OnEnableChanged);
        auto* top = new ZpLayoutTop(t.control);
        // The control's constructor has already given the client area to the graph; the strip for
        // the check box has to come before that layout.
        t.control->MoveLayoutToFront(top);
        top->AddControl(t.enable);
        t.control->SetCaption(Tr(transforms[i].caption), 1);
        t.control->GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditorAdvanced::OnChanged);
        t.editor = t.control->GetGraphEditor();
    }
    // Needs both editors and both flags, so it can only run after the loop.
    UpdateEnabledGraphs();
}

ZpSignalGeneratorEditorAdvanced::~ZpSignalGeneratorEditorAdvanced() = default;

void ZpSignalGeneratorEditorAdvanced::UpdateEnabledGraphs()
{
    // Switches only the inner graph editor, not the whole control, which also holds the check box
    // needed to turn the graph on again.
    for (Transform& t : mTransforms)
        t.editor->SetEnabled(*t.flag);
}

void ZpSignalGeneratorEditorAdvanced::OnEnableChanged(const ZpOnNotifyParams&)
{
    // Both boxes share this handler, so both flags are rewritten whichever box was clicked.
    for (Transform& t : mTransforms)
        *t.flag = t.enable->GetState() == 1;
    UpdateEnabledGraphs();
    PostNotify();
}

// ---------------------------------------------------------------------------------------------
// Signal-generator editor

ZpSignalGeneratorEditor::ZpSignalGeneratorEditor(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    // Without a given generator the editor works on its own member.
    mWorking.editTarget = &mWorking;
    Build(false);
}

ZpSignalGeneratorEditor::ZpSignalGeneratorEditor(ZpControl* parent, const ZpString& name,
                                                 const ZpSignalGenerator& generator, bool wide)
    : ZpControl(parent, name)
{
    mWorking.copyFlag = generator.copyFlag;
    // A generator that names another one as its target is not copied: edits go directly to that
    // target, which must outlive this editor. A null target or one pointing to the generator
    // itself leads to the editor's own mWorking.
    if (generator.editTarget != nullptr && generator.editTarget != &generator)
    {
        mWorking.editTarget = generator.editTarget;
    }
    else
    {
        // Without copyFlag the working generator keeps its initial values instead of taking over
        // those of the argument.
        if (generator.copyFlag)
            mWorking = generator;
        // Both fields are set after the assignment above, whatever it left in them; mWorking must
        // end up pointing to itself, not to the argument's target.
        mWorking.copyFlag = generator.copyFlag;
        mWorking.editTarget = &mWorking;
    }
    Build(wide);
}

ZpSignalGeneratorEditor::~ZpSignalGeneratorEditor()
{
    // The sliders in the container refer to the values. An owner's DeleteChildren may have
    // deleted the container already (it deletes grandchildren first); then this finds none.
    DeleteChildren(0);
    mContainer = nullptr;
    // Build created these with ownsValue false, so no slider deletes them.
    delete mShape;
    for (ZpValuePercents* value : mDepths)
        delete value;
}

void ZpSignalGeneratorEditor::Build(bool wide)
{
    // Must come first: everything below, and every handler, reads and writes the generator through
    // mEdited.
    mEdited = mWorking.editTarget;
    SetControlType(4);
    // The slot order 0 value, 1 EnvelopeDepth, 2 StepDepth, 3 Smoothness is shared with
    // CopyValuesIn, Repaint and mTrackers.
    mSettings[0] = mEdited->value;
    mSettings[1] = mEdited->EnvelopeDepth;
    mSettings[2] = mEdited->StepDepth;
    mSettings[3] = mEdited->Smoothness;
    // The sliders are bound to mSettings rather than to the generator, so a movement takes effect
    // only when OnValueChanged copies it over.
    mShape = new ShapeValue(mSettings[0]);
    for (int32_t i = 0; i < 3; ++i)
        mDepths[i] = new ZpValuePercents(ZpValueRef<double>::Of(mSettings[i + 1]), 0.0, 1.0);
    // Either mouse button on the panel opens the shape menu.
    GetClickEvent().Connect(this, &ZpSignalGeneratorEditor::OnShapeMenu);
    GetRightClickEvent().Connect(this, &ZpSignalGeneratorEditor::OnShapeMenu);

    auto* container = mContainer = new ZpContainer(this, ZpString("SignalEditorContainer"));
    (new ZpLayoutTop(this))->AddControl(container);
    auto* right = new ZpLayoutRight(container);
    auto* grid = new ZpLayoutGrid(container, wide ? 5 : 3, 0);

    // Rows: label, slider, and the "Edit" button or a slider spanning two cells.
    const struct
    {
        const char* label;
        const char* name;
        ZpValue* value;
        // Null for a row without an "Edit" button.
        void (ZpSignalGeneratorEditor::*edit)(const ZpOnClickParams&);
        // Slot in mTrackers, independent of the order in which the rows are laid out.
        int32_t index;
    } rows[] = {
        {"Main shape", "Shape", mShape, nullptr, 0},
        {"Custom shape", "EnvelopeDepth", mDepths[0], &ZpSignalGeneratorEditor::OnEditCustomShape, 1},
        {"Step sequencer", "StepDepth", mDepths[1], &ZpSignalGeneratorEditor::OnEditStepSequence, 2},
        {"Smoothness", "Smoothness", mDepths[2], nullptr, 3},
    };
    // The wide grid puts two rows side by side in five cells: a plain one (label, slider) followed
    // by one with a button (label, slider, "Edit"). Smoothness therefore comes before the step
    // sequencer there, giving 2 + 3 cells on each line.
    const int32_t order[2][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}};
    for (int32_t k : order[wide ? 1 : 0])
    {
        const auto& row = rows[k];
        AddLabel(grid, container, Tr(row.label));
        ZpTracker* tracker = AddTrackerTo(grid, container, ZpString(row.name), row.value, false);
        tracker->GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditor::OnValueChanged);
        mTrackers[row.index] = tracker;
        if (row.edit != nullptr)
            grid->AddControlDefault(new ZpButton(container, ZpString("edit"), ZpContent(Tr("Edit")), this, row.edit));
        else if (!wide)
            grid->SetControlSpace(tracker, 2, true);
    }
    right->AddControl(new ZpButton(container, ZpString("Advanced"), ZpContent(Tr("Advanced")), this,
                                   &ZpSignalGeneratorEditor::OnAdvanced));
}

// Writes all four values even if one slider moved. mSettings must therefore be current, or old
// values would overwrite newer ones in the generator; Repaint brings it up to date.
void ZpSignalGeneratorEditor::CopyValuesIn()
{
    mEdited->value = mSettings[0];
    mEdited->EnvelopeDepth = mSettings[1];
    mEdited->StepDepth = mSettings[2];
    mEdited->Smoothness = mSettings[3];
}

void ZpSignalGeneratorEditor::GeneratorChanged()
{
    // Callers still have to repaint and post their notification after this, so a ZpException from
    // Update must not leave the method.
    try
    {
        mEdited->Update();
    }
    catch (const ZpException&)
    {
        // An envelope that cannot be prepared keeps the table rendered so far.
    }
    Invalidate();
}

void ZpSignalGeneratorEditor::OnValueChanged(const ZpOnNotifyParams&)
{
    // The copy comes before the update and the notification last, so listeners find the generator
    // already rendered with the new values.
    CopyValuesIn();
    GeneratorChanged();
    PostNotify();
}

// The opposite direction of CopyValuesIn: reads the generator back into the sliders and renders
// it. It posts no notification, because the user has changed nothing.
void ZpSignalGeneratorEditor::Repaint()
{
    Invalidate();
    mSettings[0] = mEdited->value;
    mSettings[1] = mEdited->EnvelopeDepth;
    mSettings[2] = mEdited->StepDepth;
    mSettings[3] = mEdited->Smoothness;
    for (ZpTracker* tracker : mTrackers)
        tracker->Repaint();
    GeneratorChanged();
}

void ZpSignalGeneratorEditor::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    Repaint();
}

void ZpSignalGeneratorEditor::OnShapeMenu(const ZpOnClickParams&)
{
    ZpMenu menu(this, ZpString());
    // The index doubles as the item's result id and as the shape value.
    for (int32_t i = 0; i < 16; ++i)
        menu.AddTextItem(ZpSignalGeneratorShapeName(i), -1, i);
    menu.SetColumnCount(2);
    if (menu.ShowModal(this) != 1 || menu.GetResultId() < 0 || menu.GetResultId() > 15)
        return;
    // Picking an entry drops any fraction: from 3.4, choosing item 5 gives exactly 5.
    mSettings[0] = menu.GetResultId();
    mEdited->value = mSettings[0];
    mTrackers[0]->Repaint();
    GeneratorChanged();
    PostNotify();
}

// Copies only what an open dialog has registered in mCopies; null pointers are skipped. It does
// not render, so callers follow it with GeneratorChanged or OnValueChanged where that is needed,
// after the guard has been released.
void ZpSignalGeneratorEditor::Publish()
{
    ZpLockGuard guard(mEdited->GetLock());
    if (mCopies.envelope != nullptr)
        mEdited->Envelope = *mCopies.envelope;
    // stepCount and steps are set and cleared together, so checking one is enough.
    if (mCopies.stepCount != nullptr)
    {
        mEdited->StepItemCount = *mCopies.stepCount;
        std::copy(mCopies.steps, mCopies.steps + ZpSignalGenerator::kMaxSteps, mEdited->Step);
    }
    if (mCopies.operations != nullptr)
        mEdited->operations = *mCopies.operations;
}

void ZpSignalGeneratorEditor::OnCopyChanged(const ZpOnNotifyParams& params)
{
    // Has to precede OnValueChanged, whose update renders from the generator and not from the
    // dialog's copy. This is what shows edits in the preview while the dialog is still open.
    Publish();
    OnValueChanged(params);
}

void ZpSignalGeneratorEditor::OnEditCustomShape(const ZpOnClickParams&)
{
    // Read under the generator's lock, which a load on another thread holds.
    ZpEnvelope envelope;
    {
        ZpLockGuard guard(mEdited->GetLock());
        envelope = mEdited->Envelope;
    }
    // Registered before the window exists, so its first notification already finds the copy.
    mCopies.envelope = &envelope;
    {
        ZpEnvelopeEditor window(ZpString("signalenvelopeeditor"), Tr("Edit signal shape"), &envelope);
        window.GetGraph().mChangeEvent.Connect(this, &ZpSignalGeneratorEditor::OnCopyEdited);
        window.GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditor::OnCopyChanged);
        window.ShowModal(this);
    }
    // Also needed after a cancel: the window has put the old envelope back into the local copy
    // without a notification, while the generator may still hold a published edit.
    Publish();
    // Cleared before the local envelope goes out of scope; a later Publish would otherwise read
    // through a dangling pointer.
    mCopies.envelope = nullptr;
    GeneratorChanged();
}

void ZpSignalGeneratorEditor::OnEditStepSequence(const ZpOnClickParams&)
{
    int32_t count = 0;
    // Full size regardless of the count, because the window saves and restores kMaxSteps values.
    float steps[ZpSignalGenerator::kMaxSteps];
    {
        ZpLockGuard guard(mEdited->GetLock());
        count = mEdited->StepItemCount;
        std::copy(mEdited->Step, mEdited->Step + ZpSignalGenerator::kMaxSteps, steps);
    }
    mCopies.stepCount = &count;
    mCopies.steps = steps;
    {
        ZpStepSequencerEditor window(ZpString("StepSequencerEditor"), Tr("Step sequencer"), &count, steps);
        window.GetBarGraph().mChangeEvent.Connect(this, &ZpSignalGeneratorEditor::OnCopyEdited);
        window.GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditor::OnCopyChanged);
        window.ShowModal(this);
    }
    // Passes on the final state, which after a cancel is the count and steps restored by the
    // window.
    Publish();
    mCopies.stepCount = nullptr;
    mCopies.steps = nullptr;
    GeneratorChanged();
}

void ZpSignalGeneratorEditor::OnAdvanced(const ZpOnClickParams&)
{
    ZpSignalShapeOperations operations;
    {
        ZpLockGuard guard(mEdited->GetLock());
        operations = mEdited->operations;
    }
    // The advanced window keeps no backup, so the state for a cancel is saved here.
    const ZpSignalShapeOperations saved = operations;
    mCopies.operations = &operations;
    int32_t result = 0;
    {
        ZpSignalGeneratorEditorAdvanced window(&operations);
        window.GetNotifyEvent().Connect(this, &ZpSignalGeneratorEditor::OnCopyChanged);
        result = window.ShowModal(this);
    }
    if (result != 1)
    {
        operations = saved;
        // Listeners may have seen intermediate states through OnCopyChanged, so the restored
        // operations are published, rendered and announced like any other change.
        Publish();
        mCopies.operations = nullptr;
        GeneratorChanged();
        PostNotify();
    }
    else
    {
        // Nothing is rendered here: the edits reported by the window have already been rendered
        // through OnCopyChanged.
        Publish();
        mCopies.operations = nullptr;
    }
}

void ZpSignalGeneratorEditor::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    // Without a "type" attribute the main shape stays as it is.
    if (!item.HasAttribute(ZpString("type")))
        return;
    const ZpString type = item.GetAttribute(ZpString("type"), ZpString());
    const int32_t index = ZpFindSignalShapeName(type);
    if (index < 0)
        throw ZpException(ZpFormat("Unknown signal shape ({0}).", type));
    // Sets only the generator's field; the sliders and the rendered table follow at the next
    // Repaint, for example from UpdateVisibleRect.
    mEdited->value = index;
}

void ZpSignalGeneratorEditor::GetMinimalSize(int32_t& width, int32_t& height)
{
    // A width of 1 leaves the width to the surrounding layout; only the height is a real demand.
    width = 1;
    height = GetStyle().ScaleY(92);
}

bool ZpSignalGeneratorEditor::SaveState(ZpXmlItem& item)
{
    ZpControl::SaveState(item);
    mEdited->Store(item.GetOrAddSubItem(ZpString("value")));
    return true;
}

void ZpSignalGeneratorEditor::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    mEdited->Load(item.GetOrAddSubItem(ZpString("value")));
    // Without this mSettings would keep the values from before the load, and the next slider
    // movement would write them back over the loaded ones.
    Repaint();
}

void ZpSignalGeneratorEditor::DrawContent(ZpDrawer& drawer)
{
    const ZpRect& r = GetClientRect();
    ZpColor c;
    drawer.GetStdColor(c, 1);
    // Adding 1 turns 0..255 into 1..256, so that the shift by 8 divides exactly: an opaque colour
    // gives alphas of 80, 100 and 200, and an alpha of 127 gives 40, 50 and 100.
    const int32_t a = c.a + 1;
    ZpColor line = c, fill = c, curve = c;
    line.a = uint8_t((a * 80) >> 8);
    fill.a = uint8_t((a * 100) >> 8);
    curve.a = uint8_t((a * 200) >> 8);
    const int32_t ym = (r.top + r.bottom) / 2;
    drawer.MoveTo(ZpPoint{r.left + 5, ym});
    drawer.LineTo(ZpPoint{r.right - 5, ym}, line, ZpColorOp::Alphablend);
    // The last column drawn is width - 10 pixels from the first, so dividing by width - 9 stays
    // just below 1: a width of 109 gives positions 0 to 0.99.
    const int32_t w = r.right - r.left - 9;
    const int32_t amplitude = (r.bottom - r.top - 9) / 2;
    // Too small an area shows only the middle line; this also keeps w from being zero in the
    // division below.
    if (w <= 0 || amplitude <= 0)
        return;
    const double base = r.bottom - 5 - amplitude;
    // Held for the whole curve, so that a Publish from elsewhere cannot change the generator
    // between two columns.
    ZpLockGuard guard(mEdited->GetLock());
    drawer.MoveToPrecise(ZpPointF{float(r.left + 5), float(base - mEdited->GetValue(0.0) * amplitude)});
    for (int32_t x = r.left + 5; x <= r.right - 5; ++x)
    {
        const double y = base - mEdited->GetValue(double(x - r.left - 5) / w) * amplitude;
        // Rounds to the nearest pixel; the cast alone would truncate towards zero.
        const int32_t yi = int32_t(std::floor(y + 0.5));
        // The curve may lie above or below the middle line, so the edges are sorted. The fill is
        // drawn before the line so that the curve stays on top in its column.
        drawer.FillRectangle(ZpRect(x, std::min(ym, yi), x + 1, std::max(ym, yi)), fill, ZpColorOp::Alphablend);
        drawer.LineToPrecise(ZpPointF{float(x), float(y)}, curve, ZpColorOp::Alphablend);
    }
}

void ZpRegisterSignalGeneratorEditor()
{
    static std::once_flag once;
    // Repeated or concurrent calls register the controls once; if the registration throws,
    // std::call_once lets the next call try again.
    std::call_once(once, [] {
        ZpRegisterGraphControls();
        using Loader = ZpControl::ZpXmlLoader;
        Loader::AddCreator(new Loader::Control<ZpSignalGeneratorEditor>(ZpString("signalgeneratoreditor")));
    });
}
