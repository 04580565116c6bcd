#pragma once
// Ties an owner to its preset store: the store's file, applying a preset element and stepping
// through the presets of the file without a window.

#include "core/zp_event.h"
#include "core/zp_string.h"
#include "plugin/editor/presets/zp_preset_document.h"

#include <cstdint>
#include <functional>

class ZpPresetManagerBase : public ZpEventTarget
{
public:
    ~ZpPresetManagerBase() override = default;

    // Names the file (followed by "presets.xml") and the root of a new document (followed by
    // "presets").
    ZpString mStoreName;

    // The presets file in the per-user application-data folder.
    ZpString GetPresetsFilePath() const;
    ZpString GetRootName() const;
};

class ZpPresetManager : public ZpPresetManagerBase
{
public:
    ZpPresetOwner* mOwner = nullptr;
    // Run after a preset was applied (the editor relays out and repaints, the change is posted).
    std::function<void()> mOnApplied;
    // Address of the online exchange; empty: this store takes no part.
    ZpString mExchangeAddress;
    int32_t mDaysBetweenExchanges = 7;
    // Position of the last applied preset among all presets of the file in document order; -1 when
    // the window applied one it did not find again.
    int32_t mCurrentPresetIndex = 0;

    // Applies a preset element, plain or packed, to the owner; the owner's result. Decoding and
    // parsing errors are thrown.
    bool LoadPreset(const ZpXmlItem& element);
    // Reads the file and applies the preset step positions after the current one. False when the
    // file is missing, cannot be read or holds no preset.
    bool StepPreset(int32_t step);
};
