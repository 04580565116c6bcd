/*
 * Connects a graph window's preset buttons to the subject that holds the presets. Registration
 * hands a factory to the graph code's hook; the factory puts a caption bar with buttons into the
 * window and returns the object that owns them. The buttons get that object as their owner, so
 * saving, loading and row display come back to it and go on to the subject.
 */
#include "plugin/editor/presets/zp_graph_preset_controls.h"

#include "graphics/zp_bitmap.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_plugin_editor.h"

namespace {

// The window's presets: the subject stores and applies them, named when its store lists by name,
// else listed by the pictures it draws.
class GraphPresetControls : public ZpObject, public ZpPresetOwner, public ZpPresetRowOwner
{
public:
    GraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject)
        : mSubject(subject)
        , mButtons(this, subject.GetPresetStoreName())
    {
        auto* bar = new ZpEditorCaptionBar(&window);
        mButtons.SetMenuMode(subject.UsesPresetsMenu());
        mButtons.CreatePresetButtons(*bar, true);
    }
    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override
    {
        // The name is asked for first, so a cancelled prompt returns before the subject stores
        // anything.
        if (mSubject.IsListedByName() && !ZpCreateNamedPreset(element, index, named, mButtons))
            return false;
        mSubject.StorePresetValues(element);
        return true;
    }
    bool LoadPresetElement(ZpXmlItem& element) override { return mSubject.LoadPresetValues(element); }
    bool ShowPresetName(const ZpXmlItem& element, ZpContent& content, ZpControl* context) override
    {
        // A picture needs a control to be drawn for; without one the row falls back to the name.
        if (mSubject.IsListedByName() || context == nullptr)
            return ZpShowNamedPresetRow(element, content);
        ZpBitmap* picture = mSubject.MakePresetPicture(element, *context);
        if (picture == nullptr)
            return false;
        content.Edit().SetBitmap(picture, true);
        content.Edit().SetIcon(picture);
        return true;
    }

private:
    // Held by reference, so the subject must outlive these controls.
    ZpGraphPresetSubject& mSubject;
    ZpPresetButtons mButtons;
};

std::unique_ptr<ZpObject> MakeControls(ZpControl& window, ZpGraphPresetSubject& subject)
{
    return std::make_unique<GraphPresetControls>(window, subject);
}

} // namespace

void ZpRegisterGraphPresetControls()
{
    ZpSetGraphPresetHook(&MakeControls);
}
