#pragma once
// Presets of the graph windows (areas, step sequences, envelopes). A window says what a preset of
// it holds; the preset store and its controls belong to a higher layer, which installs a hook that
// adds them to a window. Without a hook a window shows no preset controls.

#include "core/zp_object.h"
#include "core/zp_string.h"

#include <memory>

class ZpControl;
class ZpXmlItem;

class ZpGraphPresetSubject
{
public:
    virtual ~ZpGraphPresetSubject() = default;
    // Names the store of these presets.
    virtual ZpString GetPresetStoreName() const = 0;
    // Presets listed by name ask for one when saved; the others are listed as pictures.
    virtual bool IsListedByName() const { return true; }
    // Writes the current settings into an empty preset element.
    virtual void StorePresetValues(ZpXmlItem& preset) = 0;
    // Applies a preset element; false when it holds nothing of this kind.
    virtual bool LoadPresetValues(ZpXmlItem& preset) = 0;
};

// Adds preset controls for subject to window; the returned object (may be null) lives as long as
// the window and is destroyed before its controls.
using ZpGraphPresetHook = std::unique_ptr<ZpObject> (*)(ZpControl& window, ZpGraphPresetSubject& subject);
void ZpSetGraphPresetHook(ZpGraphPresetHook hook);
// The installed hook's controls, or null without a hook.
std::unique_ptr<ZpObject> ZpAddGraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject);
