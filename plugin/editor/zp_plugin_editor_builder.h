#pragma once
// The maker's full editor as a plug-in's editor builder (ZpZephaneAudioEffectPlugin::SetEditorBuilder),
// for product files that need no more of the editor than this.

class ZpZephaneAudioEffectPlugin;

// ZpPluginEditor::Build.
bool ZpBuildPluginEditor(ZpZephaneAudioEffectPlugin& plugin);
