/*
 * Builds the equalizer's graph content inside a given panel and keeps it in step with the effect.
 * Create makes the editor under the control tree's write lock, attaches it to the analyzer, adds
 * the graphs and buttons, and then builds the bands panel. An edit on the graph travels through
 * the owner's BandEdited, and the bands-changed event brings it back to RefreshBands, so the
 * editor needs no repaint call of its own in that path. The band and response graphs are members
 * working on the owner's processor, while the areas graph belongs to the effect and outlives the
 * editor.
 */
#include "products/zp_equalizer/zp_equalizer_editor.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/graphs/zp_areas_editor.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_caption_button.h"
#include "products/zp_equalizer/zp_equalizer_band_table.h"
#include "products/zp_equalizer/zp_equalizer_band_window.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"

namespace {

using R = ZpEqualizerRanges;

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

ZpContent TextContent(const ZpString& text)
{
    ZpContent content{text};
    content.Edit().mTextFlags = 8;
    return content;
}

const char* const kGraphHelp =
    "<name>Equalizer shape graph</name> defines the frequency response. You can use it to edit each eq band or you "
    "can use the separate editors underneath. Double-click on a band point to enable or disable it. Click using the "
    "right mouse button on a band point to edit additional settings.";
const char* const kAreasHelp =
    "<name>Areas button</name> displays settings of visual areas, which are useful for better orientation in the "
    "frequency spectrum.";
const char* const kAutoListenHelp =
    "<name>Auto-listen button</name> enables auto-listen feature, which temporarily changes the equalizer shape "
    "when dragging a band to let you show what the particular band is actually doing. For example, when dragging a "
    "peak filter, the equalizer disables other bands and changes this one to a band pass filter, so that you would "
    "listen to the frequencies the peak filter is modifying.";
const char* const kResetHelp = "<name>Reset button</name> restores the original equalizer settings.";

} // namespace

ZpString ZpEqualizerGainText(ZpGraphEditor&, double gain)
{
    ZpFormatter formatter("{+0.2} dB");
    formatter.AddReal(gain);
    return formatter.GetText();
}

ZpString ZpEqualizerFrequencyText(ZpGraphEditor&, double x)
{
    // The x axis runs in log10 of hertz, so x = 3 gives the text for 1000 Hz.
    return ZpFormatFrequency(std::pow(10.0, x));
}

// Both graphs get the same processor, so the points and the curve show one set of bands. The axis
// renderers are only constructed here; ApplyAxes puts them to use.
ZpEqualizerEditor::ZpEqualizerEditor(ZpControl* parent, ZpEqualizerAudioEffectPlugin& owner)
    : ZpAnalyzerGraphEditor(parent, ZpString("Graph"))
    , mOwner(owner)
    , mBands(owner.GetProcessor())
    , mResponse(owner.GetProcessor())
    , mFrequencyAxis(R::kMinX, R::kMaxX)
    , mGainAxis(R::kMinGain, R::kMaxGain, 6.0, true)
{
}

ZpEqualizerEditor::~ZpEqualizerEditor()
{
    // The handlers and the graphs are members: the editor forgets them (and the analyzer its
    // display) first.
    DisconnectEvents();
    // Another graph editor may have been attached since, or EditorClosed may already have detached
    // this one; in both cases the analyzer's current display is left alone.
    if (mOwner.GetAnalyzer().GetGraphEditor() == this)
        mOwner.GetAnalyzer().AttachGraphEditor(nullptr);
    RemoveAllGraphs();
    // The first two can point at mFrequencyAxis and mGainAxis, which are destroyed before the base
    // class destructor runs, so the base must not find them.
    mXAxisRenderer = mYAxisRenderer = mSecondaryYAxisRenderer = nullptr;
}

// The order matters: the graphs must be added before events can ask for a repaint of them, and the
// buttons are made after the bands-changed event is connected, which is why RefreshBands tests
// mAutoListen for null.
ZpEqualizerEditor* ZpEqualizerEditor::Create(ZpEqualizerAudioEffectPlugin& owner, ZpControl* panel)
{
    ZpLoadEqualizerBandPointImages();
    // Held until Create returns, so the tree is not seen half built; BuildBandsPanel therefore
    // runs under it too and takes no lock itself.
    ZpRWLockGuard guard(panel->GetTreeLock(), ZpERWLock::kWrite);
    auto* editor = new ZpEqualizerEditor(panel, owner);
    owner.GetAnalyzer().AttachGraphEditor(editor);

    // Over the spectrum, in drawing order: band points, response curve, areas.
    for (ZpGraph* graph : {static_cast<ZpGraph*>(&editor->mBands), static_cast<ZpGraph*>(&editor->mResponse),
                           static_cast<ZpGraph*>(&owner.GetAreas())})
    {
        graph->SetFlag(ZpGraph::kTopLayer, true);
        editor->AddGraph(graph, false);
    }
    editor->mBands.GetChangeEvent().Connect(editor, &ZpEqualizerEditor::OnBandChanged);
    editor->mBands.GetSettingsRequestEvent().Connect(editor, &ZpEqualizerEditor::OnBandSettings);
    owner.GetProcessor().GetBandsChangedEvent().Connect(editor, &ZpEqualizerEditor::OnBandsChanged);
    editor->ApplyAxes();
    editor->SetHelpText(Tr(kGraphHelp));
    // The curve and the points need room to be read and dragged.
    editor->SetMinimalClientSize(300, 260);

    // The strip of buttons on the graph: the equalizer's, then the analyzer's in the same row.
    auto* strip = new ZpLayoutTop(editor);
    editor->mAreasButton = new ZpButton(editor, ZpString("Areas"), TextContent(Tr("Areas")), editor,
                                        &ZpEqualizerEditor::OnAreas);
    editor->mAreasButton->SetHelpText(Tr(kAreasHelp));
    editor->mAutoListen = new ZpButton(editor, ZpString("AutoListen"), TextContent(Tr("Auto-listen")), editor,
                                       &ZpEqualizerEditor::OnAutoListen);
    editor->mAutoListen->SetHelpText(Tr(kAutoListenHelp));
    editor->mAutoListen->SetSwitchable(true);
    // The switch starts from the processor's state, because a loaded state may have turned auto
    // listen on before the editor was opened.
    editor->mAutoListen->SetSwitched(owner.GetProcessor().GetAutoListen());
    for (ZpButton* button : {editor->mAreasButton, editor->mAutoListen})
        strip->AddControlDefault(button);
    owner.GetAnalyzer().clipboardButtons = false;
    owner.GetAnalyzer().CreateControlPanel(editor, false);

    editor->BuildBandsPanel(panel);
    panel->SetClientLayoutControl(editor);
    return editor;
}

void ZpEqualizerEditor::BuildBandsPanel(ZpControl* panel)
{
    mBandsPanel = new ZpPanel(panel, ZpString("editors"), true);
    mBandsPanel->SetCaption(Tr("Bands"), 2);
    mBandsPanel->SetFlag(ZpControl::kCollapsable, true);
    (new ZpLayoutBottom(panel))->AddControl(mBandsPanel);
    // "Reset" stands in the panel's caption, beside its help and collapse buttons.
    mReset = new ZpCaptionButton(ZpString("Reset"), TextContent(Tr("Reset")), false, ZpStorageRef<bool>());
    mReset->SetHelpText(Tr(kResetHelp));
    mReset->GetClickEvent().Connect(this, &ZpEqualizerEditor::OnReset);
    mBandsPanel->AddCaptionButton(mReset);
    // The table is given the effect rather than this editor, so its edits do not pass through the
    // handlers here.
    mTable = new ZpEqualizerBandTable(mBandsPanel, mOwner);
    mBandsPanel->SetClientLayoutControl(mTable);
}

// Called once when the editor is created and again before each drawing. The range and the
// renderers are set together so that the labels match the scale on which the graphs are drawn.
void ZpEqualizerEditor::ApplyAxes()
{
    mXMinimum = R::kMinX, mXMaximum = R::kMaxX;
    mYMinimum = R::kMinGain, mYMaximum = R::kMaxGain;
    mXAxisRenderer = &mFrequencyAxis;
    mYAxisRenderer = &mGainAxis;
    // The equalizer has a single gain axis, so the right-hand labels are switched off along with
    // the secondary renderer.
    mSecondaryYAxisRenderer = nullptr;
    SetSetting(kRightLabels, false);
    SetXFormatter(&ZpEqualizerFrequencyText);
    SetYFormatter(&ZpEqualizerGainText);
}

void ZpEqualizerEditor::DrawContent(ZpDrawer& drawer)
{
    // Has to come before the base class draws, or the frame would use the axes that the analyzer's
    // settings left behind.
    ApplyAxes();
    ZpAnalyzerGraphEditor::DrawContent(drawer);
}

void ZpEqualizerEditor::RefreshBands()
{
    // The switch can change without a click, for instance when a state is loaded, so it is read
    // back from the processor.
    if (mAutoListen != nullptr)
        mAutoListen->SetSwitched(mOwner.GetProcessor().GetAutoListen());
    RequestRepaint();
}

void ZpEqualizerEditor::ResetBands()
{
    try
    {
        // The owner raises the bands-changed event itself, so the views follow without a refresh
        // call here. An exception ends in the message box below instead of leaving the click
        // handler.
        mOwner.ResetBands();
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpContent{e.GetMessage()}, this);
    }
}

void ZpEqualizerEditor::OnBandChanged(const ZpOnItemParams<int>& params)
{
    // The item is the band's index. The owner tells the host first, then rebuilds the filters and
    // notifies the views, this editor among them.
    mOwner.BandEdited(params.item);
}

void ZpEqualizerEditor::OnBandSettings(const ZpOnItemParams<int>& params)
{
    ZpEqualizerBandWindow::Open(mOwner, params.item, this);
}

void ZpEqualizerEditor::OnBandsChanged(const ZpOnNotifyParams&)
{
    RefreshBands();
}

void ZpEqualizerEditor::OnAutoListen(const ZpOnClickParams&)
{
    // Here the state goes from the button to the processor; RefreshBands carries it the other way.
    mOwner.GetProcessor().SetAutoListen(mAutoListen->IsSwitched());
}

void ZpEqualizerEditor::OnAreas(const ZpOnClickParams&)
{
    // The areas window runs modally over the editor; the graph is drawn again when it closes.
    ShowAreasEditor(this, mOwner.GetAreas(), this);
    RequestRepaint();
}

void ZpEqualizerEditor::OnReset(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ResetBands();
}
