#include "plugin/framework/zp_audio_plugin_editor.h"

ZpAudioPlugin::ZpEditor::ZpEditor(ZpAudioPlugin* plugin, const ZpString& name)
    : ZpControl(nullptr, name)
    , mPlugin(plugin)
{
}

void ZpAudioPlugin::ZpEditor::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    SetTimer(kUpdateInterval);
}

void ZpAudioPlugin::ZpEditor::OnTimer()
{
    if (mPlugin != nullptr && mPlugin->IsEditorOpen())
        mPlugin->ProcessUpdate();
}
