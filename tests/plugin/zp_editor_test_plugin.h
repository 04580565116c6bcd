/*
 * Supplies a plug-in that processes no audio but builds a real editor tree on demand. The first
 * CreateEditor makes the root with a KeyControl under it and stores the tree through
 * SetEditorControl, where later calls find it. Key events that reach the control end in its seen
 * list, which a test compares with the keys it sent.
 */
#pragma once
// A plug-in with a small editor for the host-interface editor tests: a root of a given size
// holding one focusable control that records the keyboard events it receives.

#include "plugin/framework/zp_audio_plugin_editor.h"

#include <vector>

namespace ZpEditorTesting {

// A focusable control that keeps the keyboard events it receives.
class KeyControl : public ZpControl
{
public:
    KeyControl(ZpControl* parent)
        : ZpControl(parent, ZpString("keys"))
    {
        SetFlag(kFocusable, true);
        SetFlag(kTabStop, true);
        SetFlag(kAcceptsInput, true);
        SetSize(40, 20);
    }
    int32_t OnEvent(const ZpSystemEvent& event) override
    {
        if (event.type == ZpSystemEvent::kKeyDown || event.type == ZpSystemEvent::kKeyUp ||
            event.type == ZpSystemEvent::kCharacter)
        {
            // Code holds the character for kCharacter and the key code otherwise, so it can be
            // read only together with type.
            seen.push_back({event.type, event.type == ZpSystemEvent::kCharacter ? event.character : event.keyCode,
                            event.modifiers});
            // Recorded events stop here; the base class gets just the others.
            return 1;
        }
        return ZpControl::OnEvent(event);
    }
    struct Key
    {
        int32_t type;
        uint32_t code;
        uint8_t modifiers;
        // Lets a test compare the whole list in one EXPECT_EQ.
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> seen;
};

class EditorPlugin : public ZpAudioPlugin
{
public:
    explicit EditorPlugin(bool withEditor, int32_t width = 320, int32_t height = 200)
        : mWithEditor(withEditor)
        , mWidth(width)
        , mHeight(height)
    {
        mInputNames.assign(2, ZpString("In"));
        mOutputNames.assign(2, ZpString("Out"));
    }
    void Process(float**, float**, int32_t) override {}
    bool HasEditor() override { return mWithEditor; }
    bool CreateEditor() override
    {
        if (!mWithEditor)
            return false;
        // Repeated calls succeed without building again, so creates stays at 1 for as long as the
        // tree is kept.
        if (GetEditorControl() == nullptr)
        {
            ++creates;
            auto* editor = new ZpAudioPlugin::ZpEditor(this, ZpString("editor"));
            editor->SetSize(mWidth, mHeight);
            keys = new KeyControl(editor);
            SetEditorControl(editor);
        }
        return true;
    }
    int32_t creates = 0;
    // Null until CreateEditor has built the tree.
    KeyControl* keys = nullptr;

private:
    bool mWithEditor;
    int32_t mWidth;
    int32_t mHeight;
};

} // namespace ZpEditorTesting
