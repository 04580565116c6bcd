#pragma once
// A signal-generator editor in a window of the default style pack, and a generator computed
// directly from the same settings to compare its table with.

#include "core/zp_display_text.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_signal_generator_editor.h"

#include <algorithm>

// Windows virtual keys the sliders take.
constexpr uint32_t kZpKeyEnd = 35;
constexpr uint32_t kZpKeyHome = 36;

class ZpSignalGeneratorEditorTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        ZpRegisterSignalGeneratorEditor();
    }
    // A shown editor filling a window of that size.
    ZpSignalGeneratorEditor* MakeEditor(const ZpSignalGenerator& generator, int32_t width = 420, int32_t height = 260)
    {
        ZpControl* root = MakeWindow(width, height);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        editor = new ZpSignalGeneratorEditor(root, ZpString("signal"), generator, false);
        root->SetClientLayoutControl(editor);
        editor->GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
        Show();
        return editor;
    }
    static ZpControl* Find(ZpControl* control, const char* name)
    {
        if (control->GetName() == ZpString(name))
            return control;
        for (int32_t i = 0; i < control->GetChildCount(); ++i)
            if (ZpControl* found = Find(control->GetChild(i), name))
                return found;
        return nullptr;
    }
    // A key pressed on a control, as the window delivers it.
    static void Key(ZpControl* control, uint32_t key)
    {
        control->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, key));
        control->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, key));
    }
    // Whether the generator's table is the one its settings give when computed afresh.
    static bool SameTable(const ZpSignalGenerator& a, const ZpSignalGenerator& b)
    {
        return std::equal(a.GetTable(), a.GetTable() + ZpSignalGenerator::kTableSize + 1, b.GetTable());
    }

    ZpSignalGeneratorEditor* editor = nullptr;
    ZpNotifyCounter notes;
};
