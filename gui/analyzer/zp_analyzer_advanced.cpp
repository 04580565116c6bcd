/*
 * Joins the analyzer engine to its display: curves, comparison curve, sonogram and peak labels are
 * owned by the analyzer and lent to one graph editor at a time. Settings take effect through
 * InitProcessing, which sets up the engine, decides which graphs are visible and then copies
 * colours, fills and ranges to them. AttachGraphEditor keeps the links between analyzer and editor
 * in step on both sides, so either may be destroyed first. Settings and prefilter are replaced
 * under the owner lock when they are loaded, and a load is followed by a new InitProcessing once
 * the engine has been set up. The button strip writes straight into the settings fields, and its
 * handlers then apply them.
 */
#include "gui/analyzer/zp_analyzer_advanced.h"

#include "gui/analyzer/zp_analyzer_settings_window.h"
#include "gui/analyzer/zp_analyzer_xml_element.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kLogLow = 1.3010299956639813;  // log10 20
constexpr double kLogHigh = 4.301029995663981;  // log10 20000
const char* const kClipboardFormat = "ZpAnalyzerResults";
const char* const kClipboardRoot = "ZpAnalyzerSpectrum";

ZpString FormatFrequencyAxis(ZpGraphEditor&, double value)
{
    return ZpFormatFrequencyLog(value);
}

ZpString FormatLevelAxis(ZpGraphEditor&, double value)
{
    ZpFormatter formatter(ZpString("{+0.2} dB"));
    formatter.Add(value);
    return formatter.GetText();
}

// Brightness v (HSV) of the second channel's colour: v - 64 from 128 up, else v + 64.
ZpColor SecondChannelColor(ZpColor c)
{
    int32_t h = 0, s = 0, v = 0;
    c.GetHSV(h, s, v);
    // The result stays 64 away from the input: 200 gives 136, 128 gives 64, 127 gives 191. Within
    // 0..255 neither bound is reached.
    v = v >= 128 ? std::max(v - 64, 0) : std::min(v + 64, 255);
    c.SetHSV(h, s, v);
    return c;
}

// At namespace scope, so that all calls of ZpRegisterAnalyzerControls share the one flag.
std::once_flag sAnalyzerControlsRegistered;

} // namespace

// ---------------------------------------------------------------------------------------------
// The editor

ZpAnalyzerGraphEditor::ZpAnalyzerGraphEditor(ZpControl* parent, const ZpString& name)
    : ZpGraphEditor(parent, name)
{
}

// Detaches while the ZpGraphEditor part is still whole, because AttachGraphEditor(nullptr) calls
// back into this editor to remove its graphs and axes. Without it the analyzer would keep a
// pointer to a destroyed editor.
ZpAnalyzerGraphEditor::~ZpAnalyzerGraphEditor()
{
    if (mAnalyzer != nullptr)
        mAnalyzer->AttachGraphEditor(nullptr);
}

void ZpAnalyzerGraphEditor::DrawContent(ZpDrawer& drawer)
{
    // Has to come before the base class paints: the curves hold a pointer to sharedMaximum and
    // would otherwise be drawn with the value of the previous paint.
    if (mAnalyzer != nullptr)
        mAnalyzer->UpdateSharedMaximum();
    ZpGraphEditor::DrawContent(drawer);
}

// ---------------------------------------------------------------------------------------------
// The analyzer

ZpSpectralAnalyzerAdvanced::ZpSpectralAnalyzerAdvanced()
    : mComparison(*this, settings.comparisonSpectrum)
    , mSonogram(*this, mainAnalysis)
    , mFrequencyAxis(std::make_unique<ZpAxisRendererFrequencyLog>(kLogLow, kLogHigh))
    , mLevelAxis(std::make_unique<ZpAxisRendererVolumedBValues>(-30.0, 0.0, 10.0, true))
{
    // x is log10 of the frequency and y is in dB. The reset to 0, 0 gives the flat curve that
    // PrefilterEnvelopeIsFlat recognises.
    prefilter = ZpEnvelope(kLogLow, kLogHigh, -90.0, 20.0);
    prefilter.Reset(0.0, 0.0);
    // The first kTypes graphs show the main analysis, the rest the second one, and i % kTypes is
    // the processor type. With four types, graph 5 is type 1 of the second analysis.
    for (int32_t i = 0; i < kGraphs; ++i)
    {
        mGraphs[i] = std::make_unique<ZpSpectrumCurveGraph>(*this, i < kTypes ? mainAnalysis : secondAnalysis,
                                                            i % kTypes);
        // The curves keep addresses of members of this object, so SetSmoothness and
        // UpdateSharedMaximum reach all of them by changing one value.
        mGraphs[i]->smoothing = &mKernel;
        mGraphs[i]->sharedMaximum = &sharedMaximum;
        // Hidden until a full InitProcessing lets ShowGraphs decide from the settings.
        mGraphs[i]->SetFlag(ZpGraph::kVisible, false);
    }
    // The curves' peak labels go above the sonogram, none over another.
    mPeakLabels.Add(mComparison);
    for (auto& graph : mGraphs)
        mPeakLabels.Add(*graph);
    mComparison.smoothing = &mKernel;
    mComparison.sharedMaximum = &sharedMaximum;
    mComparison.SetFlag(ZpGraph::kVisible, false);
    mSonogram.smoothing = &mKernel;
    mSonogram.SetFlag(ZpGraph::kVisible, false);
    {
        // The listener list belongs to the analysis and is changed only under that analysis's
        // lock, here and in the destructor.
        ZpLockGuard guard(mainAnalysis.lock);
        mainAnalysis.listeners.push_back(&mSonogram);
    }
    // Configures the kernel from the default settings, so the curves have a defined smoothing
    // before any settings are loaded.
    SetSmoothness(settings.smoothness);
}

// The editor goes first, since it holds pointers to graphs that are about to be destroyed. The
// listeners are cleared next: mainAnalysis lives in the base class and outlasts mSonogram, so an
// entry left in the list would dangle.
ZpSpectralAnalyzerAdvanced::~ZpSpectralAnalyzerAdvanced()
{
    AttachGraphEditor(nullptr);
    ZpLockGuard guard(mainAnalysis.lock);
    mainAnalysis.listeners.clear();
}

// Gives the curve's level at x, where x is log10 of the frequency. A value that is not finite, or
// a ZpException from the envelope, counts as 0 dB, so a bad curve leaves the level unchanged
// instead of spreading NaN.
double ZpSpectralAnalyzerAdvanced::PrefilterEnvelopeDb(double x) const
{
    try
    {
        const double db = prefilter.GetValueAt(x);
        return std::isfinite(db) ? db : 0.0;
    }
    catch (const ZpException&)
    {
        return 0.0;
    }
}

// An envelope without points counts as flat too. SerializePrefilter relies on this to decide
// whether there is a curve to store.
bool ZpSpectralAnalyzerAdvanced::PrefilterEnvelopeIsFlat() const
{
    return prefilter.GetCount() == 0 || prefilter.IsFlatAt(0.0);
}

void ZpSpectralAnalyzerAdvanced::InitProcessing(double hostRate, bool full)
{
    // The engine takes the owner lock itself once its allocations are made.
    ZpSpectralAnalyzerAdvancedEngine::InitProcessing(hostRate, full);
    ZpOptionalLockGuard guard(GetOwnerLock());
    // From here on StoreSettings may run InitProcessing again after a load.
    mSetUp = true;
    // A partial call leaves the visibility of the type curves and the sonogram alone, but the
    // comparison flag below is refreshed either way, which is what a paste needs.
    if (full)
        ShowGraphs();
    mComparison.SetFlag(ZpGraph::kVisible, settings.comparisonEnable);
    // Comes after the visibility flags, because the colour rows are counted over visible graphs
    // only.
    ApplyDisplaySettings();
}

// A curve shows when its type is active; one of the second analysis also needs the left-and-right
// channel mode. UpdateSharedMaximum repeats this condition, so the two must change together.
void ZpSpectralAnalyzerAdvanced::ShowGraphs()
{
    for (int32_t i = 0; i < kGraphs; ++i)
    {
        const bool second = i >= kTypes;
        mGraphs[i]->SetFlag(ZpGraph::kVisible, IsActive(i % kTypes) &&
                                                   (!second || GetActiveChannelMode() == kZpAnalyzerLeftAndRight));
    }
    mSonogram.SetFlag(ZpGraph::kVisible, settings.sonogramEnabled);
    // Lets go of what was recorded so far, so that old rows do not come back when the sonogram is
    // switched on again.
    if (!settings.sonogramEnabled)
        mSonogram.ClearHistory();
}

// Copies the settings into the graphs, and into the editor if one is attached. It reads the
// visibility flags, so they must be set before the call.
void ZpSpectralAnalyzerAdvanced::ApplyDisplaySettings()
{
    int32_t row = 0;
    // Type by type, the main graph before the second channel's.
    for (int32_t j = 0; j < kGraphs; ++j)
    {
        // With four types, j = 0..7 visits graphs 0, 4, 1, 5, 2, 6, 3, 7, which puts the two
        // channels of a type in neighbouring colour rows.
        const int32_t i = (j % 2) * kTypes + j / 2;
        const ZpAnalyzerProcessorSettings& p = settings.processors[i % kTypes];
        ZpSpectrumCurveGraph& g = *mGraphs[i];
        g.fill = p.fill;
        g.mOpacity = float(settings.alpha);
        g.showPeaks = p.peaks;
        g.showColorValues = p.showColorValues;
        // Only visible graphs that show colour values use up a row, so hidden ones leave no gap in
        // the strip.
        if (g.HasFlag(ZpGraph::kVisible) && p.showColorValues)
            g.colorRow = row++;
        const ZpColor own = ZpColor::FromARGB(p.color);
        // Both channels of a type share one override colour; the second gets the shifted
        // brightness so that the two curves can be told apart.
        g.mOwnColor = p.overrideColor ? (i < kTypes ? own : SecondChannelColor(own)) : ZpColor(0, 0, 0, 0);
        g.mColorIndex = 1;
    }
    const ZpAnalyzerProcessorSettings& c = settings.comparison;
    mComparison.mOpacity = float(settings.alpha);
    mComparison.fill = c.fill;
    mComparison.showPeaks = c.peaks;
    mComparison.showColorValues = c.showColorValues;
    // The comparison takes the row after the last one used above; nothing follows it, so row is
    // not advanced.
    mComparison.colorRow = row;
    mComparison.mOwnColor = c.overrideColor ? ZpColor::FromARGB(c.color) : ZpColor(0, 0, 0, 0);
    // The two opacities multiply: a sonogram alpha of 0.5 under a general alpha of 0.8 gives 0.4.
    mSonogram.mOpacity = float(settings.sonogramAlpha * settings.alpha);
    // Without an editor the graphs are still up to date; AttachGraphEditor calls this again for
    // the editor's part.
    if (mEditor == nullptr)
        return;
    floorDb = settings.resolutiondB;
    const double floor = settings.resolutiondB;
    // With neither axis wanted, the editor keeps the vertical ranges it already has. Otherwise
    // both sides get the same range, from the floor setting up to 0 dB.
    if (leftFrequencyAxis || rightLevelAxis)
    {
        mEditor->mYMinimum = floor;
        mEditor->mYMaximum = 0.0;
        mEditor->mSecondaryYMinimum = floor;
        mEditor->mSecondaryYMaximum = 0.0;
        mLevelAxis->SetRange(floor, 0.0, 10.0, true);
    }
    // leftFrequencyAxis also switches the level axis on the left. Both sides share one renderer,
    // so a change to its range affects both.
    mEditor->mYAxisRenderer = leftFrequencyAxis ? mLevelAxis.get() : nullptr;
    mEditor->mSecondaryYAxisRenderer = rightLevelAxis ? mLevelAxis.get() : nullptr;
    mEditor->SetSetting(ZpGraphEditor::kRightLabels, rightLevelAxis);
    mEditor->Invalidate();
}

void ZpSpectralAnalyzerAdvanced::SetSmoothness(double smoothness)
{
    ZpOptionalLockGuard guard(GetOwnerLock());
    settings.smoothness = smoothness;
    settings.Clamp();
    // Uses the value left by Clamp, not the argument. With 1024 points, 0.01 gives 10.24, rounded
    // to a width of 10; 0.002 gives 2.048, rounded to 2, which is not above 2 and so switches
    // smoothing off.
    const double w = std::nearbyint(settings.smoothness * kPoints);
    mKernel.Configure(w > 2.0 ? std::min(w, double(kPoints)) : 0.0);
}

void ZpSpectralAnalyzerAdvanced::SerializePrefilter(bool store, ZpXmlItem& element)
{
    const ZpString name("Prefiltering");
    if (store)
    {
        // A flat curve is represented by having no points. Points from an earlier store must go,
        // or the next load would bring the old curve back; the child element itself stays for its
        // other contents. The search starts afresh after each removal because the list has
        // changed.
        if (PrefilterEnvelopeIsFlat())
        {
            if (ZpXmlItem* child = element.FindSubItem(name))
                while (ZpXmlItem* point = child->FindSubItem(ZpString("Point")))
                    point->Remove();
            return;
        }
        ZpXmlSerializer serializer(true, element.GetOrAddSubItem(name));
        prefilter.Serialize(serializer);
        return;
    }
    ZpXmlItem* child = element.FindSubItem(name);
    if (child != nullptr && LoadPrefilterCurve(*child))
        return;
    // Reached when the child is missing or its curve was refused. The flat curve is built before
    // the lock is taken, so the lock covers only the assignment.
    ZpEnvelope flat(kLogLow, kLogHigh, -90.0, 20.0);
    flat.Reset(0.0, 0.0);
    ZpOptionalLockGuard guard(GetOwnerLock());
    prefilter = flat;
}

void ZpSpectralAnalyzerAdvanced::StorePrefilterCurve(ZpXmlItem& curve)
{
    ZpOptionalLockGuard guard(GetOwnerLock());
    ZpXmlSerializer serializer(true, &curve);
    prefilter.Serialize(serializer);
}

// Reads into a local envelope and replaces prefilter only at the end, so each refusal leaves the
// current curve untouched.
bool ZpSpectralAnalyzerAdvanced::LoadPrefilterCurve(ZpXmlItem& curve)
{
    if (curve.FindSubItem(ZpString("Point")) == nullptr)
        return false;
    ZpEnvelope loaded(kLogLow, kLogHigh, -90.0, 20.0);
    try
    {
        ZpXmlSerializer serializer(false, &curve);
        loaded.Serialize(serializer);
        bool usable = loaded.GetCount() >= 2;
        // Numbers that are not finite refuse the whole curve, while finite ones out of range are
        // pulled in: a level of -120 becomes -90, and an x of 5 becomes log10 20000. The loop
        // stops at the first bad point.
        for (int32_t i = 0; usable && i < loaded.GetCount(); ++i)
        {
            ZpEnvelopePoint& p = loaded[i];
            usable = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.c) && std::isfinite(p.cx);
            p.x = std::clamp(p.x, kLogLow, kLogHigh);
            p.y = std::clamp(p.y, -90.0, 20.0);
        }
        if (!usable)
            return false;
        // A trial evaluation whose result is not needed: if the envelope throws on these points,
        // the curve is refused here instead of failing later during processing.
        loaded.GetValueAt(kLogLow);
    }
    catch (const ZpException&)
    {
        return false;
    }
    // The ranges are the analyzer's whatever the element says.
    loaded.minx = kLogLow;
    loaded.maxx = kLogHigh;
    loaded.miny = -90.0;
    loaded.maxy = 20.0;
    ZpOptionalLockGuard guard(GetOwnerLock());
    prefilter = loaded;
    return true;
}

bool ZpSpectralAnalyzerAdvanced::StoreSettings(bool store, ZpXmlItem& element)
{
    ZpAnalyzerXmlElement document(element);
    if (store)
    {
        settings.Store(document);
        SerializePrefilter(true, element);
        return true;
    }
    // The prefilter is loaded before InitProcessing runs below, because that is where the curve is
    // sampled.
    SerializePrefilter(false, element);
    bool whole = false;
    {
        // SetSmoothness takes the owner lock again inside this scope, so the lock must be
        // re-entrant. The scope closes before InitProcessing, which lets the engine make its
        // allocations without the lock.
        ZpOptionalLockGuard guard(GetOwnerLock());
        whole = settings.Load(document);
        // Load only fills in the settings; this call brings the kernel into line with the loaded
        // smoothness.
        SetSmoothness(settings.smoothness);
    }
    // Before the first InitProcessing the loaded values simply wait in the settings, and that
    // first call applies them.
    if (mSetUp)
        InitProcessing(GetHostRate(), true);
    return whole;
}

ZpAnalyzerGraphEditor* ZpSpectralAnalyzerAdvanced::CreateGraphEditor(ZpControl* parent)
{
    auto* editor = new ZpAnalyzerGraphEditor(parent, ZpString("Graph"));
    AttachGraphEditor(editor);
    return editor;
}

void ZpSpectralAnalyzerAdvanced::AttachGraphEditor(ZpAnalyzerGraphEditor* editor)
{
    // Also covers detaching when nothing is attached, so destructors can call this without
    // checking.
    if (editor == mEditor)
        return;
    if (mEditor != nullptr)
    {
        // The previous editor forgets the graphs and axes it was given.
        ZpAnalyzerGraphEditor* old = mEditor;
        // Both links are cut before the graphs are removed, so a paint of the old editor no longer
        // reaches this analyzer.
        mEditor = nullptr;
        old->mAnalyzer = nullptr;
        old->RemoveAllGraphs();
        // Only this analyzer's renderers are taken back; one installed by other code stays. They
        // are owned here by unique_ptr, so the old editor must not keep them.
        if (old->mXAxisRenderer == mFrequencyAxis.get())
            old->mXAxisRenderer = nullptr;
        if (old->mYAxisRenderer == mLevelAxis.get())
            old->mYAxisRenderer = nullptr;
        if (old->mSecondaryYAxisRenderer == mLevelAxis.get())
            old->mSecondaryYAxisRenderer = nullptr;
    }
    {
        // The audio thread reads it inside its block.
        ZpOptionalLockGuard guard(GetOwnerLock());
        SetDisplayPresent(editor != nullptr);
    }
    if (editor == nullptr)
        return;
    // An editor that shows another analyzer is released by that analyzer first. Doing this after
    // the graphs are added would remove them again and clear the new link.
    if (editor->mAnalyzer != nullptr)
        editor->mAnalyzer->AttachGraphEditor(nullptr);
    mEditor = editor;
    editor->mAnalyzer = this;
    // The graphs remain the property of the analyzer, as members or through unique_ptr; the editor
    // only borrows them until it is detached.
    editor->AddGraph(&mPeakLabels, false);
    editor->AddGraph(&mSonogram, false);
    editor->AddGraph(&mComparison, false);
    for (int32_t t = 0; t < kTypes; ++t)
    {
        editor->AddGraph(mGraphs[t].get(), false);
        editor->AddGraph(mGraphs[kTypes + t].get(), false);
    }
    // The frequency range is fixed, so it is set once per attachment. The level range depends on a
    // setting and is therefore left to ApplyDisplaySettings.
    if (leftFrequencyAxis)
    {
        editor->mXMinimum = kLogLow;
        editor->mXMaximum = kLogHigh;
        editor->SetXFormatter(&FormatFrequencyAxis);
        editor->mXAxisRenderer = mFrequencyAxis.get();
    }
    if (rightLevelAxis)
        editor->SetSecondaryYFormatter(&FormatLevelAxis);
    editor->SetYFormatter(&FormatLevelAxis);
    // Needs mEditor, set above, to reach the axes and ranges of the new editor.
    ApplyDisplaySettings();
}

// Starts from 0, so the result is never negative and is 0 when no curve is shown. Hidden curves
// are left out, as they would otherwise scale the visible ones.
void ZpSpectralAnalyzerAdvanced::UpdateSharedMaximum()
{
    float m = 0.0f;
    const bool both = GetActiveChannelMode() == kZpAnalyzerLeftAndRight;
    for (int32_t i = 0; i < kGraphs; ++i)
        if (IsActive(i % kTypes) && (i < kTypes || both))
            m = std::max(m, mGraphs[i]->GetMaximum());
    if (settings.comparisonEnable)
        m = std::max(m, mComparison.GetMaximum());
    sharedMaximum = m;
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void ZpSpectralAnalyzerAdvanced::CopySpectrumToClipboard(const float spectrum[kPoints])
{
    ZpXmlItem item{ZpString{kClipboardRoot}};
    item.SetValue(ZpEncodeSpectrum(spectrum));
    ZpSaveXmlToClipboard(ZpRegisterClipboardFormat(ZpString{kClipboardFormat}), item);
}

bool ZpSpectralAnalyzerAdvanced::PasteComparisonFromClipboard()
{
    ZpXmlItem item;
    ZpLoadXmlFromClipboard(ZpRegisterClipboardFormat(ZpString{kClipboardFormat}), item);
    // Whole or not at all: a short or damaged text leaves the comparison as it was.
    if (!ZpDecodeSpectrum(item.GetValue(), settings.comparisonSpectrum))
        ZpThrow("Could not read required data from stream.");
    // Reached only with a fully decoded spectrum. The partial InitProcessing is enough to make the
    // comparison curve visible and refresh the display settings.
    settings.comparisonEnable = true;
    InitProcessing(GetHostRate(), false);
    return true;
}

bool ZpSpectralAnalyzerAdvanced::CopySpectrum(int32_t type)
{
    // The spectrum is copied to a local buffer under the owner lock, and the lock is released
    // before the slower clipboard work starts.
    float spectrum[kPoints] = {};
    {
        ZpOptionalLockGuard guard(GetOwnerLock());
        // Counting down leaves the lowest enabled type: with types 1 and 3 enabled, type becomes 3
        // and then 1. With none enabled it stays negative and is refused by the next check.
        if (type < 0)
            for (int32_t t = kTypes - 1; t >= 0; --t)
                if (settings.processors[t].enabled)
                    type = t;
        if (type < 0 || type >= kTypes || !settings.processors[type].enabled)
            return false;
        GetSpectrum(mainAnalysis, spectrum, type, settings.deharmonize);
    }
    CopySpectrumToClipboard(spectrum);
    return true;
}

void ZpSpectralAnalyzerAdvanced::OnCompareCopy(const ZpOnClickParams&)
{
    ZpGuardEntry("OnComparePaste", false, [&] { return CopySpectrum(-1); });
}

void ZpSpectralAnalyzerAdvanced::OnComparePaste(const ZpOnClickParams&)
{
    ZpGuardEntry("OnComparePaste", false, [&] { return PasteComparisonFromClipboard(); });
}

// ---------------------------------------------------------------------------------------------
// Buttons

void ZpSpectralAnalyzerAdvanced::OnEnable(const ZpOnClickParams&)
{
    ZpGuardEntry("OnEnable", 0, [&] {
        // The handler changes no setting itself: the button is bound to settings.enabled in
        // CreateControlPanel, and the full InitProcessing puts that value into effect.
        InitProcessing(GetHostRate(), true);
        return 0;
    });
}

void ZpSpectralAnalyzerAdvanced::OnSonogramEnable(const ZpOnClickParams&)
{
    ZpGuardEntry("OnSonogramEnable", 0, [&] {
        InitProcessing(GetHostRate(), true);
        return 0;
    });
}

int32_t ZpSpectralAnalyzerAdvanced::ShowSettings(ZpControl* owner, bool full)
{
    if (owner == nullptr)
        owner = mEditor;
    // The window lives on the stack and refers to this analyzer; ShowModal returns before it is
    // destroyed.
    ZpAdvancedSettings window(owner, *this, full);
    return window.ShowModal(owner);
}

void ZpSpectralAnalyzerAdvanced::OnShowSettings(const ZpOnClickParams& params)
{
    // A sender that is not a ZpControl casts to null, and ShowSettings then falls back to the
    // graph editor as owner.
    ZpGuardEntry("OnShowSettings", 0, [&] { return ShowSettings(dynamic_cast<ZpControl*>(params.sender), false); });
}

void ZpSpectralAnalyzerAdvanced::OnShowSettingsFull(const ZpOnClickParams& params)
{
    ZpGuardEntry("OnShowSettingsFull", 0, [&] { return ShowSettings(dynamic_cast<ZpControl*>(params.sender), true); });
}

void ZpSpectralAnalyzerAdvanced::OnReset(const ZpOnClickParams&)
{
    ZpGuardEntry("OnReset", 0, [&] {
        ResetAnalyses();
        // Requests a repaint so that the cleared analyses show without waiting for new data.
        if (mEditor != nullptr)
            mEditor->Invalidate();
        return 0;
    });
}

void ZpSpectralAnalyzerAdvanced::CreateControlPanel(ZpControl* parent, bool fullSettings)
{
    // Stays null when parent has no layout; the buttons are then still created, but placed in
    // none.
    ZpLayout* layout = nullptr;
    if (parent->GetLayouts().GetCount() > 0)
        layout = parent->GetLayouts()[parent->GetLayouts().GetCount() - 1];
    // Creates one button with its font, layout entry and translated help, and returns it so that
    // the caller can connect it.
    auto add = [&](const char* name, const ZpContent& content, const char* help) {
        auto* button = new ZpButton(parent, ZpString(name), content);
        button->SetFont(1);
        // An icon keeps its button at its own width; the texts share the rest of the row.
        if (content->mText.IsEmpty())
            button->SetLayoutRatio(0, button->GetLayoutRatioY());
        if (layout != nullptr)
            layout->AddControlDefault(button);
        button->SetHelpText(ZpTranslate(ZpString::FromUTF8(help)));
        return button;
    };
    auto text = [](const char* caption) {
        ZpContent content{ZpString{caption}};
        content.Edit().mTextFlags = 8;
        return content;
    };
    auto picture = [](int32_t index) {
        ZpContent content;
        content.Edit().SetStdIcon(index);
        return content;
    };
    ZpButton* b = add("Analyzer", text("Analyzer"), "<name>Analyzer button</name> enables or disables the analyzer.");
    b->SetSwitchable(true);
    // The button works on the settings field through its address, so no separate copy of the state
    // has to be kept in step.
    b->SetSwitchedRef(&settings.enabled);
    b->GetButtonClickEvent().Connect(this, &ZpSpectralAnalyzerAdvanced::OnEnable);
    b = add("Sonogram", text("Sonogram"), "<name>Sonogram button</name> enables or disables the sonogram.");
    b->SetSwitchable(true);
    b->SetSwitchedRef(&settings.sonogramEnabled);
    b->GetButtonClickEvent().Connect(this, &ZpSpectralAnalyzerAdvanced::OnSonogramEnable);
    b = add("Settings", text("Settings"), "<name>Settingsbutton</name> shows settings of the analyzer and sonogram.");
    b->GetButtonClickEvent().Connect(this, fullSettings ? &ZpSpectralAnalyzerAdvanced::OnShowSettingsFull
                                                        : &ZpSpectralAnalyzerAdvanced::OnShowSettings);
    b = add("Pause", picture(40), "<name><img icon=pause> button</name> stops the analyzer temporarily.");
    b->SetSwitchable(true);
    // Has no click handler: pausing needs nothing beyond the bound flag, unlike the two switches
    // above, which need a new InitProcessing.
    b->SetSwitchedRef(&settings.freeze);
    b = add("Reset", picture(34),
            "<name><img icon=eraser> button</name> resets analyzer state. This is particularly useful when "
            "analyzing infinite average and maximum.");
    b->GetButtonClickEvent().Connect(this, &ZpSpectralAnalyzerAdvanced::OnReset);
    if (!clipboardButtons)
        return;
    b = add("Copy", picture(36),
            "<name><img icon=ClipboardCopy> button</name> copies current analysis to clipboard. Then you can use "
            "the paste button to show the analysis in any of analyzer instanced.");
    b->GetButtonClickEvent().Connect(this, &ZpSpectralAnalyzerAdvanced::OnCompareCopy);
    b = add("Paste", picture(37),
            "<name><img icon=ClipboardPaste> button</name> pastes analysis from the system clipboard and displays "
            "it in the graph.");
    b->GetButtonClickEvent().Connect(this, &ZpSpectralAnalyzerAdvanced::OnComparePaste);
}

// ---------------------------------------------------------------------------------------------

void ZpAttachAnalyzerGraph(ZpAnalyzerGraphEditor* editor, ZpSpectralAnalyzerAdvanced& analyzer)
{
    analyzer.AttachGraphEditor(editor);
}

void ZpRegisterAnalyzerControls()
{
    // The graph controls are registered first, as the editor builds on them. If the registration
    // throws, std::call_once leaves the flag unset and the next call tries again.
    std::call_once(sAnalyzerControlsRegistered, [] {
        ZpRegisterGraphControls();
        using Loader = ZpControl::ZpXmlLoader;
        // An editor created this way from XML has no analyzer and paints as a plain graph editor
        // until ZpAttachAnalyzerGraph connects one.
        Loader::AddCreator(new Loader::Control<ZpAnalyzerGraphEditor>(ZpString("analyzergraph")));
    });
}
