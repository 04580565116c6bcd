// Clipboard failures reach the user through the error hook and leave the edit as it was; a paste
// that takes nothing changes nothing. (Natively: the in-memory clipboard takes a block too large
// for a text without a copy through another process.)
#include "zp_edit_test_window.h"

#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_clipboard_text.h"

#include <algorithm>

namespace {

std::vector<std::string> sErrors;

class ZpEditClipboardTest : public ZpEditTestWindow
{
protected:
    void SetUp() override
    {
        ZpEditTestWindow::SetUp();
        sErrors.clear();
        ZpEditHooks hooks;
        hooks.showError = [](ZpControl& owner, const ZpString& message) {
            sErrors.push_back(U8(owner.GetName()) + ": " + U8(message));
        };
        ZpSetEditHooks(hooks);
    }
    void TearDown() override
    {
        ZpSetEditHooks(ZpEditHooks());
        ZpEditTestWindow::TearDown();
    }
};

} // namespace

TEST_F(ZpEditClipboardTest, AFailedPasteIsReportedAndChangesNothing)
{
    ZpEdit* edit = Add("edit", 10, 10, 200, 22, "keep me");
    Show();
    edit->SetSelection(0, 4);
    ZpMemoryBlock huge;
    huge.AllocateData((kZpMaxClipboardText + 1) * 2 + 2);
    std::fill_n(huge.GetData(), huge.GetSize() - 2, uint8_t(0x78));
    ZpEmptyClipboard();
    ZpSetClipboardData(kZpClipboardUnicodeText, huge);
    EXPECT_EQ(Key(edit, 'V', kZpModifierCtrl), 1);
    EXPECT_EQ(sErrors, (std::vector<std::string>{"edit: Clipboard text is too long."}));
    EXPECT_EQ(U8(edit->GetText()), "keep me");
    EXPECT_TRUE(edit->HasSelection());

    // An empty clipboard, or a text the filter refuses entirely: no change, no event.
    ZpEmptyClipboard();
    edit->SetSelection(-1, -1);
    Key(edit, 'V', kZpModifierCtrl);
    ZpSetClipboardText(S("abc"));
    edit->SetFilter(ZpCharFilter::IntegerFilter());
    Key(edit, 'V', kZpModifierCtrl);
    EXPECT_EQ(U8(edit->GetText()), "keep me");
    EXPECT_TRUE(TakeLog().empty());
    // Replacing a selection with nothing the filter takes is still a change.
    edit->SetSelection(0, 5);
    Key(edit, 'V', kZpModifierCtrl);
    EXPECT_EQ(U8(edit->GetText()), "me");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"notify edit"}));
}
