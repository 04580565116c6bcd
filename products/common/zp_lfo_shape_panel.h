#pragma once
// The product panel of the LFO products: a signal-generator editor per LFO generator, writing
// straight into the generator that the processing reads, so that a change is heard from the next
// block on. A change tells the host (call code 1), runs the owner's hook and then the product's
// Update. One editor fills the panel; several are docked one below the other, each captioned.

#include "core/zp_event.h"
#include "core/zp_string.h"

#include <cstdint>
#include <functional>

class ZpAudioEffectPlugin;
class ZpControl;
class ZpSignalGenerator;
class ZpSignalGeneratorEditor;
struct ZpOnNotifyParams;

// One editor of the panel: its control name, help text (translated when built) and, for panels of
// several editors, its caption; the panel copies the texts.
struct ZpLfoShapeEditorText
{
    const char* name;
    const char* help;
    const char* caption = nullptr;
};

// Names and help texts the products use.
inline constexpr ZpLfoShapeEditorText kZpSignalGraphEditor{
    "signaleditor", "<name>Signal graph</name> defines low frequency oscillator shape."};
inline constexpr ZpLfoShapeEditorText kZpSignalEditorEditor{
    "SignalEditor", "<name>Signal editor</name> defines low frequency oscillator shape."};

class ZpLfoShapePanel : public ZpEventTarget
{
public:
    static constexpr int32_t kMaxEditors = 2;

    // editorSlot: where the product's "Shape" record looks for its open editor (null: none); it
    // holds the first editor as a ZpControl while the panel is open, else null.
    explicit ZpLfoShapePanel(ZpAudioEffectPlugin& product, void** editorSlot = nullptr);
    ~ZpLfoShapePanel() override;
    ZpLfoShapePanel(const ZpLfoShapePanel&) = delete;
    ZpLfoShapePanel& operator=(const ZpLfoShapePanel&) = delete;

    // Runs after a change in an editor, before the host hears of it (GUI thread).
    void SetChangeHook(std::function<void()> hook) { mHook = std::move(hook); }

    // Builds the editors into the product panel (the product's CreateEditor), under the product's
    // lock. count is 1 or 2; generators[k] is edited by the editor of texts[k].
    void Create(void* panel, ZpSignalGenerator* const* generators, const ZpLfoShapeEditorText* texts, int32_t count);
    void Create(void* panel, ZpSignalGenerator& generator, const ZpLfoShapeEditorText& text)
    {
        ZpSignalGenerator* const generators[1] = {&generator};
        Create(panel, generators, &text, 1);
    }
    // Forgets the editors (the product's EditorClosed), under the product's lock; the editor's
    // control tree deletes them.
    void Closed();

    ZpSignalGeneratorEditor* GetEditor(int32_t k = 0) const
    {
        return k >= 0 && k < kMaxEditors ? mEditors[k] : nullptr;
    }
    bool IsOpen() const { return mEditors[0] != nullptr; }
    // Reloads the editors' sliders from their generators (after automation, a preset, Random).
    void Refresh();

private:
    void OnChanged(const ZpOnNotifyParams&);

    ZpAudioEffectPlugin& mProduct;
    void** mEditorSlot;
    std::function<void()> mHook;
    ZpSignalGeneratorEditor* mEditors[kMaxEditors] = {};
};
