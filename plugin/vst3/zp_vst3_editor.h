#pragma once
// The view a VST 3 host embeds: it sizes, embeds and detaches the plug-in's own editor tree and
// passes host keys to it. Each createView makes a new view over the same tree, which stays with
// the plug-in.

#include "plugin/vst3/zp_vst3_adapter.h"

#include <atomic>

class ZpAudioPluginVST3Adapter::ZpEditor : public Vst3::IPlugView
{
public:
    // Starts with the one reference that createView hands to the host.
    explicit ZpEditor(ZpAudioPluginVST3Adapter* adapter);

    Vst3::tresult PLUGIN_API queryInterface(const Vst3::TUID queryIid, void** obj) override;
    Vst3::uint32 PLUGIN_API addRef() override;
    Vst3::uint32 PLUGIN_API release() override;

    Vst3::tresult PLUGIN_API isPlatformTypeSupported(Vst3::FIDString type) override;
    Vst3::tresult PLUGIN_API attached(void* parent, Vst3::FIDString type) override;
    Vst3::tresult PLUGIN_API removed() override;
    Vst3::tresult PLUGIN_API onWheel(float distance) override;
    Vst3::tresult PLUGIN_API onKeyDown(Vst3::char16 key, Vst3::int16 keyCode, Vst3::int16 modifiers) override;
    Vst3::tresult PLUGIN_API onKeyUp(Vst3::char16 key, Vst3::int16 keyCode, Vst3::int16 modifiers) override;
    Vst3::tresult PLUGIN_API getSize(Vst3::ViewRect* size) override;
    Vst3::tresult PLUGIN_API onSize(Vst3::ViewRect* newSize) override;
    Vst3::tresult PLUGIN_API onFocus(Vst3::TBool state) override;
    Vst3::tresult PLUGIN_API setFrame(Vst3::IPlugFrame* frame) override;
    Vst3::tresult PLUGIN_API canResize() override;
    Vst3::tresult PLUGIN_API checkSizeConstraint(Vst3::ViewRect* rect) override;

    // The adapter goes before its last view: the view then answers as one without an editor.
    void Forget() { mAdapter = nullptr; }

private:
    virtual ~ZpEditor();
    ZpAudioPlugin* GetPlugin() const { return mAdapter != nullptr ? mAdapter->GetPlugin() : nullptr; }

    ZpAudioPluginVST3Adapter* mAdapter; // not owned
    std::atomic<Vst3::int32> mReferences{1};
};
