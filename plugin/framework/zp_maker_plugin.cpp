/*
 * Keeps eight sets of settings as XML items and swaps them with the live settings of the product.
 * A switch stores the live settings into the slot being left and then loads the requested one, so
 * the item of the current slot is out of date while that slot is in use. Program changes from the
 * audio thread only leave a number in an atomic, which DeliverQueuedWork later turns into a
 * switch. Randomising uses a ninth item of the same kind for its single undo step.
 */
#include "plugin/framework/zp_maker_plugin.h"

#include "core/zp_exception.h"
#include "gui/window/zp_control.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_settings_document.h"

ZpZephaneAudioEffectPlugin::ZpZephaneAudioEffectPlugin(const ZpString& productName,
                                                       ZpPluginInterfaceFunction interfaceFunction)
    : ZpAudioEffectPluginToAudioPluginAdapter(productName, interfaceFunction)
    , mRandomUndo(std::make_unique<ZpXmlItem>("settings"))
{
    // GetSlot, Store and OnChangePreset dereference the slots without a null check, so each needs
    // its item from the start.
    for (auto& slot : mSlots)
        slot = std::make_unique<ZpXmlItem>("settings");
}

ZpZephaneAudioEffectPlugin::~ZpZephaneAudioEffectPlugin() = default;

void ZpZephaneAudioEffectPlugin::OnRandom(bool undo, bool slightly)
{
    ZpGuardEntry("ZpZephaneAudioEffectPlugin::OnRandom", [&]() {
        if (undo)
        {
            if (!mRandomUndoValid)
                return;
            // Cleared before loading, so a second undo in a row does nothing until another
            // randomisation has saved settings.
            mRandomUndoValid = false;
            StoreSettings(false, mRandomUndo.get());
            return;
        }
        // The item is reused by each randomisation; emptying it first keeps entries of the earlier
        // save out of this one.
        mRandomUndo->ClearContent();
        mRandomUndo->SetName("settings");
        StoreSettings(true, mRandomUndo.get());
        mRandomUndoValid = true;
        GenerateRandomSettings(slightly ? 0.1 : 1.0);
        if (ZpControl* editor = GetEditorControl())
            editor->Relayout();
    });
}

void ZpZephaneAudioEffectPlugin::Initialize(const ZpString& vendorName, int32_t editorWidth, int32_t editorHeight)
{
    ZpGuardEntry("ZpZephaneAudioEffectPlugin::Initialize", [&]() {
        try
        {
            ZpAudioEffectPluginToAudioPluginAdapter::Initialize();
        }
        catch (const ZpException&)
        {
            // "Error creating plugin.": the plug-in goes on without a product.
        }
        mVendorName = vendorName;
        mEditorWidth = editorWidth;
        mEditorHeight = editorHeight;
        mCurrentSlot = 0;
        mRequestedSlot = 0;
        mPreviousSlot = -1;
        // The live settings are read once into slot 0 and copied to slots 1 to 7, so switching to
        // a slot not used yet brings back the starting settings.
        StoreSettings(true, mSlots[0].get());
        for (int32_t n = 1; n < kSlots; n++)
        {
            mSlots[n]->ClearContent();
            mSlots[n]->CopyFrom(*mSlots[0]);
        }
    });
}

void ZpZephaneAudioEffectPlugin::Store(bool store, ZpXmlItem* item)
{
    ZpAudioEffectPluginToAudioPluginAdapter::Store(store, item);
    ZpGuardEntry("Store", [&]() {
        if (item == nullptr || GetProduct() == nullptr || !mPresetSlots)
            return;
        if (store)
        {
            item->SetAttributeInt("PresetIndex", mCurrentSlot);
            // The current slot is left out because its item may be stale; its live settings are in
            // the adapter's state. With slot 2 current, PresetIndex is 2 and the entries are
            // Preset0, Preset1 and Preset3 to Preset7.
            for (int32_t n = 0; n < kSlots; n++)
                if (n != mCurrentSlot)
                {
                    ZpXmlItem* copy = item->AddSubItem(ZpString("Preset") + ZpString::FromInteger(n));
                    copy->CopyFrom(*mSlots[n]);
                    copy->SetName(ZpString("Preset") + ZpString::FromInteger(n));
                }
            return;
        }
        // A slot index outside 0 .. 7 keeps the current slot.
        mCurrentSlot = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*item, "PresetIndex", mCurrentSlot, 0, 7));
        // Keeping both indices equal makes a following OnChangePreset do nothing; otherwise it
        // would store the newly loaded settings and switch away from them. A slot without an entry
        // below keeps its present content.
        mRequestedSlot = mCurrentSlot;
        for (int32_t n = 0; n < kSlots; n++)
            if (n != mCurrentSlot)
                if (ZpXmlItem* copy = item->FindSubItem(ZpString("Preset") + ZpString::FromInteger(n)))
                {
                    mSlots[n]->ClearContent();
                    mSlots[n]->CopyFrom(*copy);
                    mSlots[n]->SetName("settings");
                }
    });
}

void ZpZephaneAudioEffectPlugin::OnChangePreset()
{
    ZpGuardEntry("OnChangePreset", [&]() {
        if (mRequestedSlot == mCurrentSlot || mRequestedSlot < 0 || mRequestedSlot >= kSlots)
            return;
        // The save must come before mCurrentSlot moves, or the old settings would land in the new
        // slot. From slot 0 to 3: live settings go to slot 0, the previous slot becomes 0, the
        // current one 3, and slot 3 is loaded.
        ZpXmlItem& leaving = *mSlots[mCurrentSlot];
        leaving.ClearContent();
        leaving.SetName("settings");
        StoreSettings(true, &leaving);
        mPreviousSlot = mCurrentSlot;
        mCurrentSlot = mRequestedSlot;
        StoreSettings(false, mSlots[mCurrentSlot].get());
    });
}

void ZpZephaneAudioEffectPlugin::SelectSlot(int32_t slot)
{
    // The mask wraps any number into 0 to 7, so 9 selects slot 1. The range check in
    // OnChangePreset is for mRequestedSlot set directly.
    mRequestedSlot = slot & 7;
    OnChangePreset();
}

bool ZpZephaneAudioEffectPlugin::CreateEditor()
{
    if (GetEditorControl() != nullptr)
        return true;
    if (mEditorBuilder == nullptr || !HasEditor())
        return ZpAudioEffectPluginToAudioPluginAdapter::CreateEditor();
    return ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::CreateEditor", false, [&]() {
        ZpLockGuard editor(GetEditorLock(), -1);
        // Checked again under the lock, since another thread may have made the editor while this
        // one waited.
        return GetEditorControl() != nullptr || mEditorBuilder(*this);
    });
}

// Only the latest program is kept: a second change before delivery replaces the first. The mask
// gives 0 to 7, so a queued program cannot be mistaken for the empty mark -1.
void ZpZephaneAudioEffectPlugin::ProcessProgramChange(int32_t delta, double time, int32_t channel, int32_t program)
{
    ZpAudioEffectPluginToAudioPluginAdapter::ProcessProgramChange(delta, time, channel, program);
    // Without an editor (and so without its slot selector) a program change switches nothing.
    if (mPresetSlots && IsEditorOpen())
        mPendingProgram.store(program & 7);
}

void ZpZephaneAudioEffectPlugin::DeliverQueuedWork()
{
    ZpAudioEffectPluginToAudioPluginAdapter::DeliverQueuedWork();
    // Reading and clearing in one atomic step loses no change that arrives meanwhile. The program
    // is taken even when the editor has closed since, so an old one does not switch slots when the
    // editor opens again.
    const int32_t program = mPendingProgram.exchange(-1);
    if (program >= 0 && IsEditorOpen())
        SelectSlot(program);
}
