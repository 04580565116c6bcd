// The colour exchange between two processes over the system clipboard ("Zephane Color"): a second
// run of this executable copies a colour from its editor; this process pastes it into its own and
// finds every channel, the sliders and the hex edit with it. And what another program leaves under
// that format is untrusted: only a small document holding eight digits is read.
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_color_editor.h"

#include "core/zp_platform_win32.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const kChildVariable = "ZP_COLOR_COPY";

class ZpColorClipboardProcessTest : public ZpScrollControlsTest
{
protected:
    ZpColorEditor* MakeEditor()
    {
        ZpControl* root = MakeWindow(560, 420);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* editor = new ZpColorEditor(root, ZpString("editor"));
        editor->SetSize(540, 410);
        Show();
        return editor;
    }
    static int32_t Number(ZpColorEditor* editor, int32_t index)
    {
        return static_cast<ZpValueInt*>(editor->GetTracker(index)->GetValue())->GetNumber();
    }
    // Runs this executable on one test with the child's variable set.
    static int RunChild(const char* test, const char* value)
    {
        const std::string self = ::testing::internal::GetArgvs()[0];
        const std::string command = "set " + std::string(kChildVariable) + "=" + value + "&& \"" + self +
                                    "\" --gtest_filter=ZpColorClipboardProcessTest." + test;
        return std::system(command.c_str());
    }
    // Puts bytes under the colour format as another program would.
    static bool PutRaw(const void* bytes, size_t size)
    {
        const UINT format = RegisterClipboardFormatW(L"Zephane Color");
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (OpenClipboard(nullptr))
            {
                EmptyClipboard();
                HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
                bool done = false;
                if (memory != nullptr)
                {
                    std::memcpy(GlobalLock(memory), bytes, size);
                    GlobalUnlock(memory);
                    done = SetClipboardData(format, memory) != nullptr;
                    if (!done)
                        GlobalFree(memory);
                }
                CloseClipboard();
                return done;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

} // namespace

// Runs only as the child: copies the colour its variable names (eight hexadecimal digits).
TEST_F(ZpColorClipboardProcessTest, ChildCopiesItsColour)
{
    const char* value = std::getenv(kChildVariable);
    if (value == nullptr)
        GTEST_SKIP() << "run by the two-process test";
    ZpColorEditor* editor = MakeEditor();
    ZpColor color;
    ASSERT_TRUE(ZpColorEditor::ParseHexColor(ZpString::FromUTF8(value), color));
    editor->SetColor(color, true);
    editor->Copy(ZpOnClickParams{});
}

TEST_F(ZpColorClipboardProcessTest, AColourCopiedInAnotherProcessIsPastedHere)
{
    ASSERT_EQ(RunChild("ChildCopiesItsColour", "C0804020"), 0);
    ZpColorEditor* editor = MakeEditor();
    editor->SetColor(ZpColor(1, 2, 3, 4), true);
    // The clipboard may be busy for a moment under Wine.
    for (int attempt = 0; attempt < 50 && editor->GetColor() != ZpColor(0x40, 0x80, 0xC0, 0x20); ++attempt)
    {
        editor->Paste(ZpOnClickParams{});
        if (editor->GetColor() != ZpColor(0x40, 0x80, 0xC0, 0x20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(editor->GetColor(), ZpColor(0x40, 0x80, 0xC0, 0x20));
    EXPECT_EQ(Number(editor, 0), 0xC0);
    EXPECT_EQ(Number(editor, 3), 0x20);
    EXPECT_EQ(editor->GetHexEdit()->GetText().ToUTF8String(), "C0804020");
}

TEST_F(ZpColorClipboardProcessTest, ForeignBlocksUnderTheFormatAreReadOnlyWhenTheyAreAColour)
{
    ZpColorEditor* editor = MakeEditor();
    const std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ZpColor>10203040</ZpColor>";
    const struct
    {
        std::string bytes;
        bool taken;
    } cases[] = {
        {document, true},
        // The same colour padded past the cap is refused before it is parsed.
        {document + std::string(5000, ' '), false},
        {"<ZpColor>1020304</ZpColor>", false},
        {"<ZpColor>1020304G</ZpColor>", false},
        {std::string("\x01\x02not a colour", 14), false},
    };
    for (const auto& c : cases)
    {
        editor->SetColor(ZpColor(1, 2, 3, 4), true);
        ASSERT_TRUE(PutRaw(c.bytes.data(), c.bytes.size()));
        editor->Paste(ZpOnClickParams{});
        EXPECT_EQ(editor->GetColor(), c.taken ? ZpColor(0x30, 0x20, 0x10, 0x40) : ZpColor(1, 2, 3, 4)) << c.bytes.size();
    }
}
