#pragma once
// Presets of the graph windows and editors (areas, step sequences, envelopes, colours, the
// analyzer's prefilter and colour map). A subject says what a preset of it holds and, when its
// presets are listed as pictures, draws a preset's picture; the preset store and its controls
// belong to a higher layer, which installs a hook that adds them to a window. Without a hook a
// window shows no preset controls.

#include "core/zp_object.h"
#include "core/zp_string.h"
#include "graphics/zp_color.h"

#include <memory>

class ZpBitmap;
class ZpControl;
class ZpEnvelope;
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
    // The row picture of a preset listed as a picture (the caller owns it); null when the preset
    // is not one of this subject's (it gets no row). context: the control that lists it.
    virtual ZpBitmap* MakePresetPicture(const ZpXmlItem& /*preset*/, ZpControl& /*context*/) { return nullptr; }
    // "Presets" offers the presets at the top of the store as a menu before the preset window.
    virtual bool UsesPresetsMenu() const { return false; }
};

// A picture of width x height pixels filled with color: the row of a colour preset.
ZpBitmap* ZpMakeColorPresetPicture(ZpColor color, int32_t width, int32_t height);
// An envelope's curve over its X range in a transparent picture framed in color (its alpha scaled
// to an eighth), drawn in color: the row of an envelope preset. Width and height are at least 3.
ZpBitmap* ZpMakeEnvelopePresetPicture(const ZpEnvelope& envelope, ZpColor color, int32_t width, int32_t height);

// Adds preset controls for subject to window; the returned object (may be null) lives as long as
// the window and is destroyed before its controls.
using ZpGraphPresetHook = std::unique_ptr<ZpObject> (*)(ZpControl& window, ZpGraphPresetSubject& subject);
void ZpSetGraphPresetHook(ZpGraphPresetHook hook);
// The installed hook's controls, or null without a hook.
std::unique_ptr<ZpObject> ZpAddGraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject);
