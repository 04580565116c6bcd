/*
 * Derives the presets file and root name from the store name and applies presets to the owner:
 * either an element handed in or, without a window, the one a few steps away in a fresh reading of
 * the file.
 */
#include "plugin/editor/presets/zp_preset_manager.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <vector>

ZpString ZpPresetManagerBase::GetPresetsFilePath() const
{
    return ZpJoinPath(ZpGetSystemPath(kZpUserAppData), ZpPresetsFileName(mStoreName));
}

ZpString ZpPresetManagerBase::GetRootName() const
{
    ZpString name = mStoreName;
    name.AppendText("presets");
    return name;
}

bool ZpPresetManager::LoadPreset(const ZpXmlItem& element)
{
    if (mOwner == nullptr)
        return false;
    std::unique_ptr<ZpXmlItem> plain = ZpUnpackPresetElement(element);
    // A null result of the unpacking means the element is used as it stands; the cast is needed
    // because the owner takes it non-const.
    const bool applied = mOwner->LoadPresetElement(plain != nullptr ? *plain : const_cast<ZpXmlItem&>(element));
    if (applied && mOnApplied)
        mOnApplied();
    return applied;
}

bool ZpPresetManager::StepPreset(int32_t step)
{
    ZpPresetDocument document(GetPresetsFilePath(), GetRootName());
    if (document.Load() != ZpPresetDocument::State::kLoaded)
        return false;
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(document.GetRoot(), presets);
    if (presets.empty())
        return false;
    const int32_t index = ZpStepPresetIndex(mCurrentPresetIndex, step, int32_t(presets.size()));
    // Recorded first: a preset that cannot be applied does not hold the next step up.
    mCurrentPresetIndex = index;
    // The element lives in the local document, so it has to be applied before this returns.
    LoadPreset(*presets[size_t(index)]);
    return true;
}
