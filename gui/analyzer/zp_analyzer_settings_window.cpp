/*
 * Builds and runs the modal window that edits an analyzer's settings while the analyzer goes on
 * using them. Values and toggles write straight into the settings; check boxes, colours and the
 * colour map edit copies held by the window, which OnNotify writes back. OnNotify then looks up
 * the handler registered for the sender through Connect, and Run applies the change with as much
 * rebuilding as that handler asks for. The constructor saves settings and prefilter before any
 * control exists, and ShowModal puts them back through Restore unless the window was accepted.
 */
#include "gui/analyzer/zp_analyzer_settings_window.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"

#include <algorithm>

namespace {

constexpr double kLogLow = 1.3010299956639813;  // log10 20
constexpr double kLogHigh = 4.301029995663981;  // log10 20000

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString::FromUTF8(text));
}

ZpContent Picture(int32_t index)
{
    ZpContent content;
    content.Edit().SetStdIcon(index);
    return content;
}

ZpContent TextWithPicture(const char* text, int32_t index)
{
    ZpContent content{Tr(text)};
    content.Edit().SetStdIcon(index);
    content.Edit().mTextFlags = 8;
    return content;
}

// The graph's x values are base 10 logarithms of the frequency, so 3.0 stands for 1000 Hz. The
// unused editor argument belongs to the signature SetXFormatter is given.
ZpString FormatFrequency(ZpGraphEditor&, double value)
{
    return ZpFormatFrequencyLog(value);
}

ZpString FormatDb(ZpGraphEditor&, double value)
{
    ZpFormatter formatter(ZpString("{+0.2} dB"));
    formatter.Add(value);
    return formatter.GetText();
}

// A framed panel with a caption; its content starts below the caption.
ZpPanel* NewCaptionedPanel(ZpControl* parent, const char* name, const char* caption)
{
    auto* panel = new ZpPanel(parent, ZpString(name), true);
    panel->SetCaption(Tr(caption), 2);
    return panel;
}

// The grid gets a container of its own, stacked at the top of parent, so that several grids and
// panels can follow one another. Controls for its cells are created with grid->GetOwner() as their
// parent, as AddLabel does.
ZpLayoutGrid* NewGrid(ZpControl* parent, int32_t columns)
{
    auto* top = new ZpLayoutTop(parent);
    auto* holder = new ZpContainer(parent, ZpString());
    top->AddControl(holder);
    new ZpLayoutOccupyBorder(holder, 0, 0, 0, 0);
    return new ZpLayoutGrid(holder, columns, 0);
}

// A label takes a cell of its own, so it has to be added directly before the control it describes.
void AddLabel(ZpLayoutGrid* grid, const char* text)
{
    grid->AddControlDefault(new ZpStatic(grid->GetOwner(), ZpString(), ZpContent(Tr(text)), false));
}

// Indexed like mSections: the processors first, the comparison at kTypes. BuildSection also uses
// the untranslated title as the name of the section's control, so rewording an entry renames that
// control.
const char* const kTitles[5] = {"Average", "Average (infinite)", "Maximum", "Maximum (infinite)", "Comparison"};

// Each text is handed to Tr whole, markup included, so the complete string is what the translation
// is looked up by.
const char* const kTipEnabled = "<name>Enable button</name> enables the analyzer.";
const char* const kTipFreeze = "<name>Freeze button</name> stops processing temporarily.";
const char* const kTipNormalize = "<name>Normalize button</name> makes the loudest frequency reach 0dB.";
const char* const kTipOpacity = "<name>Opacity</name> controls opacity of all analyzer graphs.";
const char* const kTipAveraging =
    "<name>Averaging</name> makes the analyser show mean values over a specified period of time, which makes the "
    "values \"jump\" less and display more user-friendly value, which is however not so accurate in the time-domain.";
const char* const kTipSmoothness =
    "<name>Smoothness</name> makes the analyser smooth out the curve, so it contains less bumping. It approximates "
    "energy in each frequency and resulting graph may be easier to understand.";
const char* const kTipSuperResolution =
    "<name>Super-resolution mode</name> activates a special processing algorithm, which analyses low frequencies "
    "with a finer resolution than the FFT size alone gives. The FFT size is then fixed.";
const char* const kTipMaximizedSmoothing =
    "<name>Analytical smoothing mode</name> activates a more complicated smoothing algorithm, which keeps the peaks "
    "of the curve while smoothing the rest.";
const char* const kTipSlope =
    "<name>Slope</name> makes the analyser increase magnitude of higher frequencies by the given amount per octave, "
    "so that the curve of typical music material looks flatter.";
const char* const kTipDeharmonize =
    "<name>Deharmonize</name> tries to remove harmonics in the content and leave only fundamentals. This may help "
    "you find the dominant frequencies in the signal.";
const char* const kTipGain =
    "<name>Gain</name> makes all frequencies change magnitude by specified amount. This has no meaning when "
    "normalization is enabled.";
const char* const kTipResolution = "<name>Resolution</name> defines vertical range on the display.";
const char* const kTipChannelMode = "<name>Channel mode</name> defines which channels should be analyzed.";
const char* const kTipOverlap =
    "<name>Overlapping</name> makes the analyser perform multiple FFT processing on the same data, so that the "
    "display reacts faster. Higher values take more CPU power.";
const char* const kTipFFTSize = "<name>FFT size</name> defines FFT processing block size.";
const char* const kTipWindowType =
    "<name>Window type</name> defines type of the window used to preprocess source samples. It is stored with the "
    "settings.";
const char* const kTipCopy =
    "<name><img icon=clipboardcopy> button</name> copies current state into a clipboard so you can paste into "
    "another analyzer for comparison.";
const char* const kTipPaste = "<name><img icon=clipboardpaste> button</name> pastes a comparison from system clipboard.";
const char* const kTipSonogramOpacity = "<name>Opacity</name> controls opacity of the sonogram.";
const char* const kTipOverrideColor =
    "<name>Override color</name> changes color of the graph to the one editable below.";
const char* const kTipFill =
    "<name>Fill interior</name> makes the resulting graph filled. Note that this takes additional CPU power.";
const char* const kTipColorValues =
    "<name>Show sonogram</name> displays a small single-state sonogram in the bottom of the graph. This may help you "
    "compare relevant frequencies.";
// The curves label at most ZpAnalyzerSettings::kMaxPeakLabels peaks.
const char* const kTipPeaks =
    "<name>Show peaks</name> enables detection of frequencies with highest magnitudes. Displayed are those "
    "frequencies, which are at most 20dB lower than the maximum, and there may be at most 4 of them.";
static_assert(ZpAnalyzerSettings::kMaxPeakLabels == 4, "the help text of \"ShowPeaks\" names the count");

} // namespace

// The two saved copies are taken in the initialiser list, before a control can change anything,
// and are what Restore returns to. The parameter full only decides whether the top row has the
// Enable toggle.
ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::ZpAdvancedSettings(ZpControl* owner,
                                                                   ZpSpectralAnalyzerAdvanced& analyzer, bool full)
    : ZpControl(nullptr, ZpString("AnalyzerSettings"))
    , mAnalyzer(analyzer)
    , mSaved(analyzer.settings)
    , mSavedPrefilter(analyzer.prefilter)
{
    CreateWindow(owner, Tr("Analyzer settings"), false, ZpPoint{0, 0}, ZpSize{1, 1});
    SetFlag(kCloseOnEscape, true);
    // It edits the analyzer's settings: a remembered state must not be loaded over them.
    SetFlag(kAutoSaveState, false);
    SetMinimalClientSize(300, 1);
    ZpOkCancelRow row;
    row.Create(this, true);

    mContent = new ZpContainer(this, ZpString("Content"));
    SetClientLayoutControl(mContent);
    BuildTopRow(mContent, full);

    ZpLayoutGrid* grid = NewGrid(mContent, 2);
    ZpControl* holder = grid->GetOwner();
    // The value object refers directly to the setting, so moving the tracker changes the
    // analyzer's settings without a copy step. mValues keeps the object for as long as the
    // controls need it.
    auto* opacity = new ZpValuePercents(ZpValueRef<double>::Of(analyzer.settings.alpha), 0.0, 1.0);
    opacity->SetDefaultNumber(0.5);
    mValues.emplace_back(opacity);
    AddLabel(grid, "Opacity");
    grid->AddControlDefault(AddTracker(holder, "Opacity", opacity, kDisplaySections, kTipOpacity));
    auto* averaging = new ZpValueTimeMS(ZpValueRef<double>::Of(analyzer.settings.averageLength), 0.0, 1.0);
    averaging->SetSteps(0.001, 0.01);
    averaging->SetDefaultNumber(0.1);
    mValues.emplace_back(averaging);
    AddLabel(grid, "Averaging");
    // Averaging goes through kAnalysis and thus InitProcessing, whereas Smoothness below uses
    // kSmoothing, which only renews the smoothing and the display.
    grid->AddControlDefault(AddTracker(holder, "Averaging", averaging, kAnalysis, kTipAveraging));
    auto* smoothness = new ZpValuePercents(ZpValueRef<double>::Of(analyzer.settings.smoothness), 0.0, 0.2);
    smoothness->SetDefaultNumber(0.01);
    mValues.emplace_back(smoothness);
    AddLabel(grid, "Smoothness");
    grid->AddControlDefault(AddTracker(holder, "Smoothness", smoothness, kSmoothing, kTipSmoothness));

    mTabs = new ZpTabSet(mContent, ZpString("Header"));
    (new ZpLayoutTop(mContent))->AddControl(mTabs);
    auto* pages = new ZpContainer(mContent, ZpString("Pages"));
    mContent->SetClientLayoutControl(pages);
    // Both pages exist from the start and share the same area; each tab is tied to its page.
    auto* switcher = new ZpLayoutSwitch(pages);
    auto* settingsPage = new ZpPanel(pages, ZpString("Settings"), false);
    auto* prefilterPage = new ZpPanel(pages, ZpString("Prefilter"), false);
    switcher->AddControl(settingsPage);
    switcher->AddControl(prefilterPage);
    mTabs->AddTab(ZpContent(Tr("Settings")), settingsPage, 0);
    mTabs->AddTab(ZpContent(Tr("Prefiltering")), prefilterPage, 0);

    BuildSettings(settingsPage);
    BuildPrefilter(prefilterPage);
    // Has to come after BuildSettings, which fills mSections; it greys out the controls of the
    // sections that start switched off.
    RefreshSections();
}

// Members are destroyed before the base class destructor runs, so controls left to the base class
// would outlive the values, flags and axis renderers they point to. The presets go first because
// they were attached to a page inside mContent.
ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::~ZpAdvancedSettings()
{
    mPresets.reset();
    // Its controls refer to the values, the flags and the prefilter graph.
    delete mContent;
}

// The toggles point at the settings themselves. Freeze and Normalize use kNone because no
// rebuilding is requested for them: the curve's Paint, for one, reads normalize anew each time.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::BuildTopRow(ZpControl* parent, bool full)
{
    auto* row = new ZpContainer(parent, ZpString("Buttons"));
    (new ZpLayoutTop(parent))->AddControl(row);
    auto* strip = new ZpLayoutTop(row);
    ZpSpectralAnalyzerAdvancedEngine& a = mAnalyzer;
    if (full)
        strip->AddControl(
            AddToggle(row, "enabled", TextWithPicture("Enable", 31), &a.settings.enabled, 32, kEnable, kTipEnabled));
    strip->AddControl(
        AddToggle(row, "freeze", TextWithPicture("Freeze", 40), &a.settings.freeze, 32, kNone, kTipFreeze));
    strip->AddControl(AddToggle(row, "normalize", TextWithPicture("Normalize", 38), &a.settings.normalize, 32, kNone,
                                kTipNormalize));
}

// Builds the first tab from top to bottom: the basic settings, the sections for the processors and
// the comparison, then the sonogram, which takes the remaining room.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::BuildSettings(ZpControl* page)
{
    ZpAnalyzerSettings& s = mAnalyzer.settings;
    ZpPanel* basic = NewCaptionedPanel(page, "Basic", "Basic settings");
    (new ZpLayoutTop(page))->AddControl(basic);
    (new ZpLayoutTop(basic))
        ->AddControl(AddFlag(basic, "SuperResolution", "Super-resolution mode", &s.superResolution, kAnalysis,
                             kTipSuperResolution));
    (new ZpLayoutTop(basic))
        ->AddControl(AddFlag(basic, "MaximizedSmoothing", "Analytical smoothing", &s.maximizedSmoothing, kNone,
                             kTipMaximizedSmoothing));
    ZpLayoutGrid* grid = NewGrid(basic, 4);
    ZpControl* holder = grid->GetOwner();
    auto* slope = new ZpValueGain(ZpValueRef<double>::Of(s.slope), -9.0, 9.0);
    slope->SetDefaultNumber(3.0);
    auto* deharmonize = new ZpValuePercents(ZpValueRef<double>::Of(s.deharmonize), 0.0, 1.0);
    deharmonize->SetDefaultNumber(0.0);
    auto* gain = new ZpValueGain(ZpValueRef<double>::Of(s.gain), -36.0, 36.0);
    gain->SetDefaultNumber(0.0);
    auto* resolution = new ZpValueInt(ZpValueRef<int32_t>::Of(s.resolutiondB), -180, -30);
    resolution->SetSteps(1, 10);
    resolution->SetDefaultNumber(-60);
    resolution->SetDisplayPattern(ZpString("{+0.2} dB"));
    using Names = ZpValueList<char*, char**, int>;
    // The settings hold an index into the name table, and the count limits the choice, so it has
    // to agree with the table's length. The same goes for the two lists below.
    auto* channelMode = new Names(ZpValueRef<int32_t>::Of(s.channelMode), kZpAnalyzerChannelModeNames, 4);
    auto* overlap = new ZpValueInt(ZpValueRef<int32_t>::Of(s.overlap), 1, 16);
    overlap->SetSteps(1, 1);
    overlap->SetDisplayPattern(ZpString("{0}x"));
    auto* fftSize = new Names(ZpValueRef<int32_t>::Of(s.fftSizeIndex), kZpAnalyzerFFTSizeNames, 5);
    auto* windowType = new Names(ZpValueRef<int32_t>::Of(s.windowType), kZpAnalyzerWindowTypeNames, 9);
    // One entry per setting: the control's name, its label, the value, whether it is a switcher or
    // a tracker, the handler that applies it and its help text. A new setting needs its value
    // object above and an entry here; the loop does the rest.
    const struct
    {
        const char* name;
        const char* label;
        ZpValue* value;
        bool switcher;
        Handler handler;
        const char* help;
    } rows[] = {
        {"Slope", "Slope", slope, false, kLight, kTipSlope},
        {"Deharmonize", "Deharmonize", deharmonize, false, kLight, kTipDeharmonize},
        {"Gain", "Gain", gain, false, kLight, kTipGain},
        {"Resolution", "Resolution", resolution, false, kDisplay, kTipResolution},
        {"ChannelMode", "Channel mode", channelMode, true, kAnalysis, kTipChannelMode},
        {"Overlap", "Overlap", overlap, true, kAnalysis, kTipOverlap},
        {"FFTSize", "FFT size", fftSize, true, kAnalysis, kTipFFTSize},
        {"WindowType", "Window type", windowType, true, kLight, kTipWindowType},
    };
    for (const auto& r : rows)
    {
        // The raw pointer from the table is handed to mValues before a control is made for it, so
        // each value must appear in the table only once.
        mValues.emplace_back(r.value);
        AddLabel(grid, r.label);
        if (r.switcher)
        {
            auto* control = new ZpSwitcher(holder, ZpString(r.name), r.value, false);
            control->SetHelpText(Tr(r.help));
            Connect(control, r.handler);
            grid->AddControlDefault(control);
        }
        else
            grid->AddControlDefault(AddTracker(holder, r.name, r.value, r.handler, r.help));
    }

    ZpPanel* appearance = NewCaptionedPanel(page, "Appearance", "Appearance");
    (new ZpLayoutTop(page))->AddControl(appearance);
    auto* sections = new ZpLayoutHorizontal(appearance);
    for (int32_t t = 0; t < kTypes; ++t)
        BuildSection(appearance, t, kTitles[t], s.processors[t], &s.processors[t].enabled);
    // Without clipboard buttons there is no way here to paste a comparison, so its section is not
    // built and its panel stays null. Loops over mSections have to test for that.
    if (mAnalyzer.clipboardButtons)
    {
        BuildSection(appearance, kTypes, kTitles[kTypes], s.comparison, &s.comparisonEnable);
        // Below the comparison's colour, where the copy buttons sit in the other sections.
        ZpControl* comparison = mSections[kTypes].panel;
        // Created after BuildSection because it is placed in the panel which that call stores. No
        // Connect is made for it: OnPaste does its own refreshing and reporting.
        mPaste = new ZpButton(comparison, ZpString("comparepaste"), Picture(37), this, &ZpAdvancedSettings::OnPaste);
        mPaste->SetHelpText(Tr(kTipPaste));
        (new ZpLayoutTop(comparison))->AddControl(mPaste);
    }
    // The panels join the horizontal layout in index order, so the comparison comes last.
    for (const Section& section : mSections)
        if (section.panel != nullptr)
            sections->AddControl(section.panel);

    BuildSonogram(page);
}

// The switch is passed separately from p because the comparison's is settings.comparisonEnable,
// while a processor's lies in its own settings. Pointers to the fields of p are kept by the
// controls and proxies, so p must outlive the window.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::BuildSection(ZpControl* parent, int32_t index, const char* title,
                                                                  ZpAnalyzerProcessorSettings& p, bool* enabled)
{
    Section& section = mSections[index];
    auto* panel = new ZpContainer(parent, ZpString(kTitles[index]));
    section.panel = panel;
    // One row each, top to bottom.
    auto row = [](ZpControl* owner, ZpControl* control) { (new ZpLayoutTop(owner))->AddControl(control); };
    row(panel, new ZpStatic(panel, ZpString("Title"), ZpContent(Tr(title)), true));
    // Only the first section carries help texts for these controls; the others pass null, so the
    // same explanation is not given several times.
    const bool first = index == 0;
    row(panel, AddToggle(panel, "Enable", TextWithPicture("Enable", 31), enabled, 24, kEnable,
                         first ? kTipEnabled : nullptr));
    auto* flags = new ZpPanel(panel, ZpString("Flags"), true);
    section.flags = flags;
    row(panel, flags);
    row(flags, AddFlag(flags, "ShowPeaks", "Show peaks", &p.peaks, kDisplaySections, first ? kTipPeaks : nullptr));
    row(flags, AddFlag(flags, "ShowColorValues", "Show sonogram", &p.showColorValues, kDisplaySections,
                       first ? kTipColorValues : nullptr));
    row(flags, AddFlag(flags, "FillInterior", "Fill interior", &p.fill, kDisplaySections, first ? kTipFill : nullptr));
    row(flags, AddFlag(flags, "OverrideColor", "Override color", &p.overrideColor, kDisplaySections,
                       first ? kTipOverrideColor : nullptr));
    // The setting is an ARGB word but the button edits a ZpColor, so an entry in mColors stands
    // between them and OnNotify converts it back. The button keeps the entry's address, therefore
    // mColors must not move its elements when it grows.
    Color& color = mColors.emplace_back();
    color.color = ZpColor::FromARGB(p.color);
    color.target = &p.color;
    section.color = new ZpColorSelectButton(panel, ZpString("Color"), ZpStorageRef<ZpColor>(&color.color));
    section.color->SetMinimalClientSize(0, 20);
    Connect(section.color, kDisplaySections);
    row(panel, section.color);
    // The comparison gets no copy button, and copy stays null for it; RefreshSections and OnCopy
    // test for this.
    if (index < kTypes && mAnalyzer.clipboardButtons)
    {
        section.copy = new ZpButton(panel, ZpString("comparecopy"), Picture(36), this, &ZpAdvancedSettings::OnCopy);
        section.copy->SetHelpText(Tr(kTipCopy));
        row(panel, section.copy);
    }
}

// The preset strip is created before the grid so that it lies above it, and the colour editor
// takes the space that is left. The strip is filled only at the end, once the editor exists.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::BuildSonogram(ZpControl* page)
{
    ZpPanel* sonogram = NewCaptionedPanel(page, "Sonogram", "Sonogram settings");
    page->SetClientLayoutControl(sonogram);
    // The colour map's preset strip, below the caption band (empty without preset controls).
    auto* presets = new ZpContainer(sonogram, ZpString("ColorsPresets"));
    (new ZpLayoutTop(sonogram))->AddControl(presets);
    ZpLayoutGrid* grid = NewGrid(sonogram, 2);
    ZpControl* holder = grid->GetOwner();
    auto* alpha = new ZpValuePercents(ZpValueRef<double>::Of(mAnalyzer.settings.sonogramAlpha), 0.0, 1.0);
    alpha->SetDefaultNumber(1.0);
    mValues.emplace_back(alpha);
    AddLabel(grid, "Opacity");
    grid->AddControlDefault(AddTracker(holder, "Opacity", alpha, kDisplaySections, kTipSonogramOpacity));
    // The colour points live in the settings as ARGB words: the editor edits a map of its own.
    auto* colors = new ZpValueToColor<5>::Editor(sonogram, ZpString("Colors"), &mColorMap);
    // Must happen before the first notification: OnNotify writes all five points back whichever
    // control sent it, so a map not yet loaded would replace the stored colours.
    mColorMap.SetPoints(mAnalyzer.settings.colors);
    Connect(colors, kDisplaySections);
    sonogram->SetClientLayoutControl(colors);
    colors->AddPresetControls(*presets);
    mColorMapEditor = colors;
}

// The graph edits mAnalyzer.prefilter in place. Its changes arrive through mChangeEvent and
// OnPrefilterChanged, not through the handler list that serves the other controls.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::BuildPrefilter(ZpControl* page)
{
    ZpLayoutGrid* grid = NewGrid(page, 2);
    auto* depth = new ZpValuePercents(ZpValueRef<double>::Of(mAnalyzer.settings.prefilterDepth), 0.0, 1.0);
    depth->SetDefaultNumber(1.0);
    mValues.emplace_back(depth);
    AddLabel(grid, "Depth");
    grid->AddControlDefault(AddTracker(grid->GetOwner(), "Depth", depth, kLight, nullptr));

    mPrefilterGraph.SetEnvelope(&mAnalyzer.prefilter, false);
    mPrefilterGraph.mChangeEvent.Connect(this, &ZpAdvancedSettings::OnPrefilterChanged);
    mPrefilterEditor = new ZpGraphEditor(page, ZpString("Prefiltering"));
    mPrefilterEditor->SetMinimalClientSize(500, 300);
    mPrefilterEditor->AddGraph(&mPrefilterGraph, true);
    mPrefilterEditor->mXMinimum = kLogLow;
    mPrefilterEditor->mXMaximum = kLogHigh;
    mPrefilterEditor->mYMinimum = -90.0;
    mPrefilterEditor->mYMaximum = 20.0;
    mPrefilterEditor->SetXFormatter(&FormatFrequency);
    mPrefilterEditor->SetYFormatter(&FormatDb);
    mFrequencyAxis = std::make_unique<ZpAxisRendererFrequencyLog>(kLogLow, kLogHigh);
    mLevelAxis = std::make_unique<ZpAxisRendererVolumedBValues>(-90.0, 20.0, 10.0, true);
    // The editor receives plain pointers while the members own the renderers, which is one more
    // reason for the destructor to delete the controls first.
    mPrefilterEditor->mXAxisRenderer = mFrequencyAxis.get();
    mPrefilterEditor->mYAxisRenderer = mLevelAxis.get();
    page->SetClientLayoutControl(mPrefilterEditor);
    // This window is passed as the object that stores and loads presets, which leads to
    // StorePresetValues and LoadPresetValues.
    mPresets = ZpAddGraphPresetControls(*page, *this);
}

void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::StorePresetValues(ZpXmlItem& preset)
{
    mAnalyzer.StorePrefilterCurve(preset);
}

// A preset that cannot be read returns false before anything is redrawn or reported. After a
// successful load the curve has changed without an event from the graph, so the redraw and the
// kLight update are started here.
bool ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::LoadPresetValues(ZpXmlItem& preset)
{
    if (!mAnalyzer.LoadPrefilterCurve(preset))
        return false;
    mPrefilterEditor->Invalidate();
    RelayoutWindow();
    Run(kLight);
    return true;
}

// The button's switched state is stored in target itself, so unlike AddFlag this needs no proxy. A
// null help leaves the button without a help text.
ZpButton* ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::AddToggle(ZpControl* parent, const char* name,
                                                                    const ZpContent& content, bool* target,
                                                                    int32_t height, Handler handler, const char* help)
{
    auto* button = new ZpButton(parent, ZpString(name), content);
    button->SetSwitchable(true);
    button->SetSwitchedRef(ZpStorageRef<bool>(target));
    button->SetMinimalClientSize(0, height);
    if (help != nullptr)
        button->SetHelpText(Tr(help));
    button->GetButtonClickEvent().Connect(this, &ZpAdvancedSettings::OnClick);
    Connect(button, handler);
    return button;
}

ZpCheckBox* ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::AddFlag(ZpControl* parent, const char* name,
                                                                    const char* caption, bool* target,
                                                                    Handler handler, const char* help)
{
    Flag& flag = mFlags.emplace_back();
    flag.state = *target ? 1 : 0;
    flag.target = target;
    auto* box = new ZpCheckBox(parent, ZpString(name), ZpContent(Tr(caption)), ZpStorageRef<char>(&flag.state));
    if (help != nullptr)
        box->SetHelpText(Tr(help));
    Connect(box, handler);
    return box;
}

// The tracker works on value, which the caller has to keep alive by putting it into mValues.
ZpTracker* ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::AddTracker(ZpControl* parent, const char* name,
                                                                      ZpValue* value, Handler handler,
                                                                      const char* help)
{
    auto* tracker = new ZpTracker(parent, ZpString(name), value, false);
    if (help != nullptr)
        tracker->SetHelpText(Tr(help));
    Connect(tracker, handler);
    return tracker;
}

// Records which handler belongs to the control. A control whose notifications should have an
// effect has to be registered once; for a second entry OnNotify would never get past the first.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::Connect(ZpControl* control, Handler handler)
{
    mHandlers.emplace_back(control, handler);
    control->GetNotifyEvent().Connect(this, &ZpAdvancedSettings::OnNotify);
}

// Copies every proxy back before it looks for the sender, because Run reads the settings and would
// otherwise apply the state before the edit. Copying them all is cheap and saves finding out which
// proxy belongs to the sender.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::OnNotify(const ZpOnNotifyParams& params)
{
    ZpGuardEntry("ZpAdvancedSettings", 0, [&] {
        for (Flag& flag : mFlags)
            *flag.target = flag.state != 0;
        for (Color& color : mColors)
            *color.target = color.color.ToARGB();
        for (int32_t i = 0; i < 5; ++i)
            mAnalyzer.settings.colors[i] = mColorMap.points[i].ToARGB();
        // A sender without an entry still gets its proxies written back, but no handler runs and
        // Edited is not called.
        for (const auto& [control, handler] : mHandlers)
            if (control == params.sender)
            {
                Run(handler);
                break;
            }
        return 0;
    });
}

void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::OnClick(const ZpOnClickParams&)
{
    // The toggles' switched state is the setting itself; their notification runs the handler.
}

// Applies settings that have already been written. InitProcessing is called only once the analyzer
// has been set up; it gets true for kEnable and kAnalysis and false for kLight. Whatever the
// handler, the change is reported through Edited at the end, also for kNone.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::Run(Handler handler)
{
    ZpSpectralAnalyzerAdvanced& a = mAnalyzer;
    const bool setUp = a.HasBeenSetUp();
    switch (handler)
    {
    case kNone:
        break;
    case kDisplay:
        a.ApplyDisplaySettings();
        break;
    case kDisplaySections:
        a.ApplyDisplaySettings();
        RefreshSections();
        break;
    case kEnable:
        // The display settings are applied whether or not the analyzer is set up, so switching a
        // section on or off also works beforehand.
        a.ApplyDisplaySettings();
        if (setUp)
            a.InitProcessing(a.GetHostRate(), true);
        RefreshSections();
        break;
    // Before the set-up there is no processing to start again, so only the display side is brought
    // up to date.
    case kAnalysis:
        if (setUp)
            a.InitProcessing(a.GetHostRate(), true);
        else
            a.ApplyDisplaySettings();
        break;
    // Before the set-up this changes nothing beyond the report; the new value already sits in the
    // settings.
    case kLight:
        if (setUp)
            a.InitProcessing(a.GetHostRate(), false);
        break;
    case kSmoothing:
        // A changed smoothness setting has no effect by itself: it has to be passed on through
        // SetSmoothness, as Restore does too.
        a.SetSmoothness(a.settings.smoothness);
        a.ApplyDisplaySettings();
        break;
    }
    Edited();
}

// The callback is optional and may be unset.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::Edited()
{
    if (mAnalyzer.settingsEdited)
        mAnalyzer.settingsEdited();
}

// Switches the flags, colour and copy button of each section with its enabled state. The section's
// Enable toggle is left alone, since otherwise a section switched off could not be switched on
// again.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::RefreshSections()
{
    for (int32_t i = 0; i < kSections; ++i)
    {
        const Section& section = mSections[i];
        if (section.panel == nullptr)
            continue;
        const bool on = i < kTypes ? mAnalyzer.settings.processors[i].enabled : mAnalyzer.settings.comparisonEnable;
        section.flags->SetEnabled(on);
        section.color->SetEnabled(on);
        if (section.copy != nullptr)
            section.copy->SetEnabled(on);
    }
    Invalidate();
}

// One method serves the copy buttons of all processors. The index of the section whose button was
// clicked is also the processor type whose spectrum is copied; the null test keeps a section
// without a button from matching.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::OnCopy(const ZpOnClickParams& params)
{
    ZpGuardEntry("OnComparePaste", false, [&] {
        for (int32_t t = 0; t < kTypes; ++t)
            if (mSections[t].copy != nullptr && mSections[t].copy == params.sender)
                return mAnalyzer.CopySpectrum(t);
        return false;
    });
}

// When the paste fails, window and host are left as they were. After a success the comparison's
// state may differ, so the sections are refreshed, and Edited is called directly because Run is
// not involved.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::OnPaste(const ZpOnClickParams&)
{
    if (!ZpGuardEntry("OnComparePaste", false, [&] { return mAnalyzer.PasteComparisonFromClipboard(); }))
        return;
    RefreshSections();
    RelayoutWindow();
    Edited();
}

// Runs for each change of the envelope. The graph has already written it to the analyzer, so only
// the kLight update is left to do.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::OnPrefilterChanged(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpAdvancedSettings", 0, [&] {
        Run(kLight);
        return 0;
    });
}

// Undoes all edits of this window. The proxies in mFlags, mColors and mColorMap keep their edited
// state, so a later OnNotify would write it back; this is meant to run when the dialog is over.
void ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::Restore()
{
    {
        // The block limits the guard to the two assignments, so that settings and prefilter change
        // together under the owner's lock and the calls below run after this guard is released.
        ZpOptionalLockGuard guard(mAnalyzer.GetOwnerLock());
        mAnalyzer.settings = mSaved;
        mAnalyzer.prefilter = mSavedPrefilter;
    }
    // Assigning the settings does not renew anything derived from them. Any of them may have
    // changed, so the calls from here on repeat the smoothing and the strongest form of the
    // update, with true for InitProcessing.
    mAnalyzer.SetSmoothness(mAnalyzer.settings.smoothness);
    if (mAnalyzer.HasBeenSetUp())
        mAnalyzer.InitProcessing(mAnalyzer.GetHostRate(), true);
    else
        mAnalyzer.ApplyDisplaySettings();
    // The edits were reported as they were made, so going back to the saved state has to be
    // reported as well.
    Edited();
}

// Edits take effect while the dialog is open, so accepting it needs no further step. Any result
// other than 1, closing with Escape included, brings back the saved state.
int32_t ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings::ShowModal(ZpControl* owner)
{
    const int32_t result = ZpControl::ShowModal(owner);
    if (result != 1)
        Restore();
    return result;
}
