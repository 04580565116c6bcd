#include "plugin/editor/presets/zp_graph_preset_controls.h"

#include "gui/graphs/zp_graph_presets.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "plugin/editor/zp_plugin_editor.h"

namespace {

// The window's presets: the subject stores and applies them, named when its store lists by name.
class GraphPresetControls : public ZpObject, public ZpPresetOwner
{
public:
    GraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject)
        : mSubject(subject)
        , mButtons(this, subject.GetPresetStoreName())
    {
        auto* bar = new ZpEditorCaptionBar(&window);
        mButtons.CreatePresetButtons(*bar, true);
    }
    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override
    {
        if (mSubject.IsListedByName() && !ZpCreateNamedPreset(element, index, named, mButtons))
            return false;
        mSubject.StorePresetValues(element);
        return true;
    }
    bool LoadPresetElement(ZpXmlItem& element) override { return mSubject.LoadPresetValues(element); }

private:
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
