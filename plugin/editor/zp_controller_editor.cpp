/*
 * Edits the MIDI controller and note mappings of a plug-in through a working copy that the
 * controls are bound to. Control notifications, learned events and parameter choices change that
 * copy and then run Commit, which normalises it and hands it to PutIntoPlugin, the one place here
 * that writes the plug-in's mappings. The way back is TakeFromPlugin, which refills the working
 * copy after a cancel or a preset load. Check boxes work on separate char arrays, so their flags
 * have to be carried over in both directions. The mappings copied at construction stay untouched
 * and serve Cancel.
 */
#include "plugin/editor/zp_controller_editor.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_plugin_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The index is the stored channel value, with 0 for "All", so the order must match mChannel.
const char* const kChannels[17] = {"All", "1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                   "9",   "10", "11", "12", "13", "14", "15", "16"};
const char* const kRangeModes[5] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};

struct ControllerName
{
    int32_t number;
    const char* name;
};
constexpr ControllerName kNames[] = {
    {0, "Bank select"},        {1, "Modulation wheel"},  {2, "Breath controller"},       {4, "Foot controller"},
    {5, "Portamento time"},    {6, "Data entry MSB"},    {7, "Main volume"},             {8, "Balance"},
    {10, "Pan"},               {12, "Effect control 1"}, {13, "Effect control 2"},       {16, "General purpose 1"},
    {17, "General purpose 2"}, {18, "General purpose 3"}, {19, "General purpose 4"},     {64, "Damper pedal"},
    {65, "Portamento"},        {66, "Sostenuto"},        {67, "Soft pedal"},             {68, "Legato footswitch"},
    {69, "Hold 2"},            {70, "Sound variation"},  {71, "Timbre/harmonic content"}, {72, "Release time"},
    {73, "Attack time"},       {74, "Brightness"},       {80, "General purpose 5"},      {81, "General purpose 6"},
    {82, "General purpose 7"}, {83, "General purpose 8"}, {84, "Portamento control"},    {91, "Effects 1 depth"},
    {92, "Effects 2 depth"},   {93, "Effects 3 depth"},  {94, "Effects 4 depth"},        {95, "Effects 5 depth"},
    {96, "Data increment"},    {97, "Data decrement"},   {121, "Reset controllers"},     {122, "Local control"},
    {123, "All notes off"},    {124, "Omni off"},        {125, "Omni on"},               {126, "Mono on"},
    {127, "Poly on"},
};

ZpStatic* Header(ZpControl* panel, const char* text, const char* help)
{
    auto* label = new ZpStatic(panel, ZpString(), ZpContent(Tr(text)), false);
    label->SetHelpText(Tr(help));
    return label;
}

ZpString RowName(const char* name, int32_t row)
{
    return ZpString(name) + ZpString::FromInteger(row);
}

// The finite test comes first because std::clamp hands a NaN straight back. With a fallback of
// 1.0, 1.7 becomes 1.0, -0.2 becomes 0.0, and NaN or either infinity becomes 1.0.
double Unit(double v, double fallback)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : fallback;
}

} // namespace

// The position in the list is the controller number that a mapping stores. Positions 0 to 127 are
// the MIDI controllers, 128 is aftertouch and 129 pitch-bend, so nothing may be inserted or sorted
// without changing what stored numbers mean. Number 7 gives "7 - Main volume", while number 9 has
// no name in the table and gives just "9".
ZpStringList ZpBuildControllerList()
{
    ZpStringList list;
    for (int32_t n = 0; n < 128; ++n)
    {
        ZpString text = ZpString::FromInteger(n);
        for (const ControllerName& entry : kNames)
            if (entry.number == n)
                text = text + ZpString(" - ") + ZpString(entry.name);
        list.Add(text);
    }
    list.Add(Tr("Aftertouch"));
    list.Add(Tr("Pitch-bend"));
    return list;
}

// Order matters here: the plug-in's mappings are saved for Cancel and the working copy is filled
// before any control is built, since the parameter buttons take their text from it. The controls
// then refer to fields of mWork, mWorkNotes and the flag arrays, which are fixed members, so a
// later refill needs no new binding.
ZpControllerEditor::ZpControllerEditor(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const ZpString& storeName)
    : ZpControl(nullptr, ZpString("ControllerEditor"))
    , mPlugin(plugin)
    , mControllerList(ZpBuildControllerList())
    , mPresets(std::make_unique<ZpPresetButtons>(this, storeName + ZpString("Controllers")))
{
    CreateWindow(nullptr, Tr("Controllers"), false, ZpPoint{0, 0}, ZpSize{400, 200});
    SetMinimalClientSize(400, 0);
    SetFlag(kSaveSubControlState, false);
    SetFlag(kAutoSaveState, false);
    // The callback captures this, so the destructor has to clear it. An event that arrives before
    // the rows exist does not touch them, because mLearn starts at zero for every row.
    plugin.mOnLearn = [this](int32_t channel, int32_t controller) { OnControllerLearned(channel, controller); };
    for (int32_t i = 0; i < kControllers; ++i)
        mSaved[i] = plugin.mControllers[i];
    for (int32_t i = 0; i < kNotes; ++i)
        mSavedNotes[i] = plugin.mNoteControllers[i];
    TakeFromPlugin();

    mCaptionBar = new ZpEditorCaptionBar(this);
    mCaptionBar->SetCaptionMarkup(Tr("Controllers"));
    mPresets->CreatePresetButtons(*mCaptionBar, true);

    auto* controllers = new ZpPanel(this, ZpString("Controllers"), true);
    controllers->SetCaption(Tr("Controllers"), 2);
    controllers->SetHelpText(Tr("<name>Controllers panel</name> contains settings of MIDI controllers."));
    (new ZpLayoutTop(this))->AddControl(controllers);
    // Ten columns: the ten headers fill the first line, and each pass of the loop below adds
    // exactly ten controls in the same order. A control added or left out there shifts every later
    // cell.
    auto* grid = new ZpLayoutGrid(controllers, 10, 0);
    grid->AddControlDefault(Header(controllers, "Enable", "<name>Enable</name> enables or disables the controller."));
    grid->AddControlDefault(Header(controllers, "Parameter", "<name>Parameter</name> defines target parameter being controlled. The set contains all automatable parameters."));
    grid->AddControlDefault(Header(controllers, "", "<name>Learn</name> enables or disables MIDI learn."));
    grid->AddControlDefault(Header(controllers, "Channel", "<name>Channel</name> defines controller MIDI channel."));
    grid->AddControlDefault(Header(controllers, "Controller", "<name>Controller</name> defines source controller."));
    grid->AddControlDefault(Header(controllers, "Value", "<name>Value</name> defines center value of the modulation."));
    grid->AddControlDefault(Header(controllers, "MaxValue", "<name>MaxValue</name> defines maximum value in case <reference>interval mode</reference> is used."));
    grid->AddControlDefault(Header(controllers, "Depth", "<name>Depth</name> defines modulation range."));
    grid->AddControlDefault(Header(controllers, "Range mode", "<name>Range mode</name> defines from which range are the values taken."));
    grid->AddControlDefault(Header(controllers, "Invert", "<name>Invert</name> checkbox inverts the modulator shape."));
    for (int32_t i = 0; i < kControllers; ++i)
    {
        ZpControllerMapping& m = mWork[i];
        auto* enable = new ZpCheckBox(controllers, RowName("Enable", i), ZpContent(), ZpStorageRef<char>(&mEnabled[i]));
        enable->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(enable);
        mParameter[i] = new ZpButton(controllers, RowName("Parameter", i), ZpContent(m.mKey), this, &ZpControllerEditor::OnChoose);
        grid->AddControlDefault(mParameter[i]);
        mLearnButton[i] = new ZpButton(controllers, RowName("Learn", i), ZpContent(Tr("Learn")), this,
                                       &ZpControllerEditor::OnLearnClick);
        mLearnButton[i]->SetSwitchable(true);
        mLearnButton[i]->SetSwitchedRef(ZpStorageRef<bool>(&mLearnState[i]));
        grid->AddControlDefault(mLearnButton[i]);
        // The switcher writes the chosen index straight into the working mapping; 17 is the number
        // of texts in kChannels and has to follow it.
        mChannel[i] = new ZpSwitcher(controllers, RowName("Channel", i),
                                     new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(m.mChannel), kChannels, 17), true);
        mChannel[i]->SetMinimalClientSize(60, 0);
        mChannel[i]->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(mChannel[i]);
        // The count of 130 has to match the entries ZpBuildControllerList makes, 128 numbers and
        // two extra sources.
        mController[i] = new ZpSwitcher(
            controllers, RowName("Controller", i),
            new ZpValueList<ZpString, ZpStringList&, int>(ZpValueRef<int32_t>::Of(m.mController), &mControllerList, 130), true);
        mController[i]->SetMinimalClientSize(100, 0);
        mController[i]->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(mController[i]);
        for (double* field : {&m.mValue, &m.mMaxValue})
        {
            auto* tracker = new ZpTracker(controllers, RowName(field == &m.mValue ? "Value" : "MaxValue", i),
                                          new ZpValueDouble(ZpValueRef<double>::Of(*field), 0.0, 1.0), true);
            tracker->SetMinimalClientSize(120, 0);
            tracker->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
            grid->AddControlDefault(tracker);
        }
        auto* depth = new ZpTracker(controllers, RowName("Depth", i), new ZpValuePercents(ZpValueRef<double>::Of(m.mRange), 0.0, 1.0), true);
        depth->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(depth);
        auto* mode = new ZpSwitcher(controllers, ZpString("RangeMode"),
                                    new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(m.mRangeMode), kRangeModes, 5), true);
        mode->SetMinimalClientSize(60, 0);
        mode->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(mode);
        auto* invert = new ZpCheckBox(controllers, ZpString("Invert"), ZpContent(), ZpStorageRef<char>(&mInvert[i]));
        invert->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        grid->AddControlDefault(invert);
    }

    auto* notes = new ZpPanel(this, ZpString("Notes"), true);
    notes->SetCaption(Tr("Notes"), 2);
    notes->SetHelpText(Tr("<name>Notes panel</name> contains settings of MIDI note controllers, thus if you want to "
                          "control parameters using MIDI keys."));
    (new ZpLayoutTop(this))->AddControl(notes);
    auto* noteGrid = new ZpLayoutGrid(notes, 4, 0);
    noteGrid->AddControlDefault(Header(notes, "Enable", "<name>Enable</name> enables or disables the controller."));
    noteGrid->AddControlDefault(Header(notes, "Parameter", "<name>Parameter</name> defines target parameter being controlled."));
    noteGrid->AddControlDefault(Header(notes, "Channel", "<name>Channel</name> defines controller MIDI channel."));
    noteGrid->AddControlDefault(Header(notes, "Logarithmic", "<name>Logarithmic</name> if logarithmic scale is used which is common for oscillator frequencies, however may not be useful for general parameters."));
    for (int32_t i = 0; i < kNotes; ++i)
    {
        ZpNoteControllerMapping& m = mWorkNotes[i];
        auto* enable = new ZpCheckBox(notes, RowName("Enable", i), ZpContent(), ZpStorageRef<char>(&mNoteEnabled[i]));
        enable->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        noteGrid->AddControlDefault(enable);
        mNoteParameter[i] = new ZpButton(notes, RowName("Parameter", i), ZpContent(m.mKey), this, &ZpControllerEditor::OnChooseNote);
        noteGrid->AddControlDefault(mNoteParameter[i]);
        auto* channel = new ZpSwitcher(notes, RowName("Channel", i),
                                       new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(m.mChannel), kChannels, 17), true);
        channel->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        noteGrid->AddControlDefault(channel);
        auto* log = new ZpCheckBox(notes, RowName("Logarithmic", i), ZpContent(), ZpStorageRef<char>(&mLogarithmic[i]));
        log->GetNotifyEvent().Connect(this, &ZpControllerEditor::OnChanged);
        noteGrid->AddControlDefault(log);
    }
    mRow.Create(this, true);
    mRow.cancel->GetButtonClickEvent().Connect(this, &ZpControllerEditor::OnCancel);
}

ZpControllerEditor::~ZpControllerEditor()
{
    // Without this a controller event after closing would call into a destroyed editor.
    mPlugin.mOnLearn = nullptr;
}

// Refills the working copy in place, so the references held by the controls stay valid, and
// derives the check box states from the mappings' flags.
void ZpControllerEditor::TakeFromPlugin()
{
    for (int32_t i = 0; i < kControllers; ++i)
    {
        mWork[i] = mPlugin.mControllers[i];
        // A mapping may carry only an index; its key is then looked up, because the parameter
        // buttons show the key.
        if (mWork[i].mKey.IsEmpty() && mWork[i].mParameterIndex >= 0)
            mWork[i].mKey = mPlugin.GetParameterID(mWork[i].mParameterIndex);
        mEnabled[i] = mWork[i].mEnabled ? 1 : 0;
        mInvert[i] = mWork[i].mInvert ? 1 : 0;
    }
    for (int32_t i = 0; i < kNotes; ++i)
    {
        mWorkNotes[i] = mPlugin.mNoteControllers[i];
        if (mWorkNotes[i].mKey.IsEmpty() && mWorkNotes[i].mParameterIndex >= 0)
            mWorkNotes[i].mKey = mPlugin.GetParameterID(mWorkNotes[i].mParameterIndex);
        mNoteEnabled[i] = mWorkNotes[i].mEnabled ? 1 : 0;
        mLogarithmic[i] = mWorkNotes[i].mLogarithmic ? 1 : 0;
    }
}

// Decides what the plug-in receives after an edit. The ranges are forced in the working copy
// itself, so the fields behind the controls hold the same values as the plug-in afterwards.
void ZpControllerEditor::Commit()
{
    for (int32_t i = 0; i < kControllers; ++i)
    {
        ZpControllerMapping& m = mWork[i];
        m.mInvert = mInvert[i] != 0;
        m.mValue = Unit(m.mValue, 0.0);
        m.mMaxValue = Unit(m.mMaxValue, 1.0);
        m.mRange = Unit(m.mRange, 1.0);
        m.mChannel = std::clamp(m.mChannel, 0, 16);
        m.mController = std::clamp(m.mController, 0, ZpControllerMapping::kPitchBend);
        m.mRangeMode = std::clamp(m.mRangeMode, 0, 4);
        // A mapping to no parameter stays off.
        m.mEnabled = mEnabled[i] != 0 && m.mParameterIndex >= 0 && m.mParameterIndex < mPlugin.GetTotalParameterCount();
    }
    for (int32_t i = 0; i < kNotes; ++i)
    {
        ZpNoteControllerMapping& m = mWorkNotes[i];
        m.mLogarithmic = mLogarithmic[i] != 0;
        m.mChannel = std::clamp(m.mChannel, 0, 16);
        m.mEnabled = mNoteEnabled[i] != 0 && m.mParameterIndex >= 0 && m.mParameterIndex < mPlugin.GetTotalParameterCount();
    }
    PutIntoPlugin(mWork, mWorkNotes);
}

// The saved mappings are only read, so a second call, such as the one in ZpShowControllerEditor
// after the Cancel button's handler has run, gives the same result. The working copy is taken
// again so that a later Commit does not write the cancelled edits back.
void ZpControllerEditor::Cancel()
{
    PutIntoPlugin(mSaved, mSavedNotes);
    TakeFromPlugin();
}

// Reads the given arrays and leaves them unchanged, so callers can pass mWork or mSaved and go on
// using them. They must hold the full kControllers and kNotes entries.
void ZpControllerEditor::PutIntoPlugin(const ZpControllerMapping* controllers, const ZpNoteControllerMapping* notes)
{
    // The blocks read the mappings under the processing lock: the copies (keys included) are made
    // before it and exchanged under it; the replaced mappings go after it.
    ZpControllerMapping madeControllers[kControllers];
    ZpNoteControllerMapping madeNotes[kNotes];
    std::copy(controllers, controllers + kControllers, madeControllers);
    std::copy(notes, notes + kNotes, madeNotes);
    // The guard is declared after the two arrays and is therefore destroyed before them: the lock
    // is released first, and only then are the old mappings, which the swaps left in the arrays,
    // destroyed.
    ZpLockGuard processing(mPlugin.GetProcessingLock(), -1);
    for (int32_t i = 0; i < kControllers; ++i)
        std::swap(mPlugin.mControllers[i], madeControllers[i]);
    for (int32_t i = 0; i < kNotes; ++i)
        std::swap(mPlugin.mNoteControllers[i], madeNotes[i]);
}

// The learning state is kept twice: mLearn is what OnControllerLearned tests, mLearnState is what
// the button shows. They must change together, so switching goes through here.
void ZpControllerEditor::SetLearning(int32_t row, bool on)
{
    if (row < 0 || row >= kControllers)
        return;
    mLearn[row] = on ? 1 : 0;
    mLearnState[row] = on;
    mLearnButton[row]->Invalidate();
}

// Takes over the button's own switched state instead of toggling, so mLearn cannot end up opposite
// to what the button shows.
void ZpControllerEditor::OnLearnClick(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < kControllers; ++i)
        if (mLearnButton[i] == params.sender)
            SetLearning(i, mLearnButton[i]->IsSwitched());
}

// Every learning row takes the event, and learning stays on afterwards, so the last controller
// moved wins until the button is switched off. With rows 0 and 2 learning, channel 3 and
// controller 74 set both rows to channel 3 and "74 - Brightness". Channel 0 is refused, so
// learning gives a definite channel and never "All".
void ZpControllerEditor::OnControllerLearned(int32_t channel, int32_t controller)
{
    if (channel < 1 || channel > 16 || controller < 0 || controller > ZpControllerMapping::kPitchBend)
        return;
    bool any = false;
    for (int32_t i = 0; i < kControllers; ++i)
        if (mLearn[i] != 0)
        {
            mWork[i].mChannel = channel;
            mWork[i].mController = controller;
            mChannel[i]->Repaint();
            mController[i]->Repaint();
            any = true;
        }
    if (any)
        Commit();
}

// A negative index is what the parameter selection returns after Cancel, and it leaves the row as
// it was. Index and key are set together: Commit checks the index before it enables the row, and
// the button shows the key.
void ZpControllerEditor::ChooseParameter(int32_t row, int32_t parameter)
{
    if (row < 0 || row >= kControllers || parameter < 0)
        return;
    mWork[row].mParameterIndex = parameter;
    mWork[row].mKey = mPlugin.GetParameterID(parameter);
    mParameter[row]->SetContent(ZpContent(mWork[row].mKey));
    Commit();
    Relayout();
}

void ZpControllerEditor::ChooseNoteParameter(int32_t row, int32_t parameter)
{
    if (row < 0 || row >= kNotes || parameter < 0)
        return;
    mWorkNotes[row].mParameterIndex = parameter;
    mWorkNotes[row].mKey = mPlugin.GetParameterID(parameter);
    mNoteParameter[row]->SetContent(ZpContent(mWorkNotes[row].mKey));
    Commit();
    Relayout();
}

void ZpControllerEditor::OnChoose(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < kControllers; ++i)
        if (mParameter[i] == params.sender)
            ChooseParameter(i, ZpGetEditorPrompts().SelectParameter(mPlugin, this, mWork[i].mParameterIndex));
}

void ZpControllerEditor::OnChooseNote(const ZpOnClickParams& params)
{
    for (int32_t i = 0; i < kNotes; ++i)
        if (mNoteParameter[i] == params.sender)
            ChooseNoteParameter(i, ZpGetEditorPrompts().SelectParameter(mPlugin, this, mWorkNotes[i].mParameterIndex));
}

// The working copy is not passed on, which is enough because edits are committed to the plug-in as
// they happen. When no preset gets created, nothing is stored in the element.
bool ZpControllerEditor::SaveNewPreset(ZpXmlItem& element, int32_t index, bool named)
{
    if (!ZpCreateNamedPreset(element, index, named, *mPresets))
        return false;
    mPlugin.StoreControllers(true, &element);
    return true;
}

bool ZpControllerEditor::LoadPresetElement(ZpXmlItem& element)
{
    // Loaded as a state is (keys looked up, values clamped) over copies of the plug-in's mappings,
    // outside the processing lock, and put in place under it; then through the working copy.
    ZpControllerMapping controllers[kControllers];
    ZpNoteControllerMapping notes[kNotes];
    std::copy(mPlugin.mControllers, mPlugin.mControllers + kControllers, controllers);
    std::copy(mPlugin.mNoteControllers, mPlugin.mNoteControllers + kNotes, notes);
    mPlugin.StoreControllers(false, &element, controllers, notes);
    PutIntoPlugin(controllers, notes);
    TakeFromPlugin();
    // Brings the loaded mappings under the same rules as edited ones, for instance switching off a
    // row whose parameter index the plug-in does not have.
    Commit();
    // The buttons were given their text when they were built, so new keys have to be set
    // explicitly.
    for (int32_t i = 0; i < kControllers; ++i)
        mParameter[i]->SetContent(ZpContent(mWork[i].mKey));
    for (int32_t i = 0; i < kNotes; ++i)
        mNoteParameter[i]->SetContent(ZpContent(mWorkNotes[i].mKey));
    Relayout();
    return true;
}

// The editor lives on the stack for the modal run only, and its destructor detaches it from the
// plug-in. A result of 1 keeps what Commit has already written, so OK needs no step of its own.
void ZpShowControllerEditor(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const ZpString& storeName, ZpControl* owner)
{
    ZpControllerEditor editor(plugin, storeName);
    // Ended otherwise than by OK (the caption's close, a key): back as Cancel puts it.
    if (ZpGetEditorPrompts().RunModal(editor, owner) != 1)
        editor.Cancel();
}
