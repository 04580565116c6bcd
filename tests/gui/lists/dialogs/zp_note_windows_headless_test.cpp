/*
 * Checks which fields the note windows write to a saved state, the check text computed from a year
 * and a multiplier, and how a server reply becomes displayable content. The state tests save to a
 * ZpXmlItem, look for its sub-items and load it into a second window. The multiplier is a global
 * setting, so the test that changes it puts the default back at the end.
 */
#include "gui/lists/dialogs/zp_note_windows.h"

#include "core/zp_datetime.h"
#include "gui/controls/zp_check_boxes.h"
#include "io/zp_xml_item.h"
#include "zp_dialogs_fixture.h"

#include <string>

namespace {

using ZpNoteWindowTest = ZpDialogsTest;

ZpString S(const char* text)
{
    return ZpString(text);
}

} // namespace

// Name, e-mail and website reach the state only while "Remember my details" is checked; the note
// text never does.
TEST_F(ZpNoteWindowTest, PersonalFieldsAreSavedOnlyWhenTheUserAskedToRememberThem)
{
    ZpXmlItem state(S("ControlState"));
    {
        ZpNoteWindowWithAttachement window(S("SendPreset"), ZpString());
        window.GetNameEdit()->SetText(S("Ann"));
        window.GetEmailEdit()->SetText(S("ann@example.org"));
        window.GetWebsiteEdit()->SetText(S("example.org"));
        window.GetNoteEdit()->SetText(S("warm"));
        window.SaveState(state);
        for (const char* name : {"name", "email", "www"})
            EXPECT_EQ(state.FindSubItem(S(name)), nullptr) << name;
        window.GetRemember()->Toggle();
        // A fresh item is used, so the fields found below can only come from this second save.
        ZpXmlItem remembered(S("ControlState"));
        window.SaveState(remembered);
        for (const char* name : {"name", "email", "www"})
            EXPECT_NE(remembered.FindSubItem(S(name)), nullptr) << name;
        // The window and the remembered item end with this block, so the state is copied out for
        // the window that loads it.
        state.CopyFrom(remembered);
    }
    ZpNoteWindowWithAttachement again(S("SendPreset"), ZpString());
    again.LoadState(state);
    EXPECT_EQ(again.GetEmailEdit()->GetText().ToUTF8String(), "ann@example.org");
    EXPECT_EQ(again.GetNameEdit()->GetText().ToUTF8String(), "Ann");

    ZpNoteWindow note(main.get(), S("note"), ZpString(), nullptr);
    EXPECT_EQ(note.GetCaption().ToUTF8String(), "Enter your note");
    note.GetEmailEdit()->SetText(S("ann@example.org"));
    note.GetTextEdit()->SetText(S("secret note"));
    note.GetRemember()->Toggle();
    ZpXmlItem noteState(S("ControlState"));
    note.SaveState(noteState);
    EXPECT_NE(noteState.FindSubItem(S("email")), nullptr);
    EXPECT_EQ(noteState.FindSubItem(S("text")), nullptr) << "the note text is never remembered";
}

TEST(ZpSubmissionCheckText, YearTimesTheSettingInSigned32Bits)
{
    EXPECT_EQ(ZpGetSubmissionMultiplier(), kZpDefaultSubmissionMultiplier);
    // The text is the year times the multiplier: 2026 * 7919 = 16043894, and one year more adds
    // 7919.
    EXPECT_EQ(MakeSubmissionCheckText(2026).ToUTF8String(), "16043894");
    EXPECT_EQ(MakeSubmissionCheckText(2027).ToUTF8String(), "16051813");
    EXPECT_EQ(MakeSubmissionCheckText().ToUTF8String(),
              MakeSubmissionCheckText(ZpDateTime::NowUTC().mYear).ToUTF8String());
    ZpSetSubmissionMultiplier(2000000);
    // 4,052,000,000 wraps to 4,052,000,000 - 2^32.
    EXPECT_EQ(MakeSubmissionCheckText(2026).ToUTF8String(), "-242967296");
    ZpSetSubmissionMultiplier(kZpDefaultSubmissionMultiplier);
}

TEST(ZpServerReply, ShownAsPlainCappedText)
{
    ZpContent reply = ZpMakeServerReplyContent(S("<b>Thanks</b>\r\nbye"));
    // Without this flag the tags are shown as text. In the result below the carriage return has
    // become a space and the line feed has stayed.
    EXPECT_EQ(reply->mFlags & ZpContentData::kStyledText, 0);
    EXPECT_EQ(reply->mText.ToUTF8String(), "<b>Thanks</b> \nbye");
    std::string longReply(1000, 'a');
    ZpContent cut = ZpMakeServerReplyContent(ZpString::FromUTF8(longReply));
    // The 1000 characters are cut at the limit and three dots are added after it, so the result is
    // three longer than the limit.
    EXPECT_EQ(cut->mText.GetLength(), kZpMaxServerReplyLength + 3);
    EXPECT_EQ(cut->mText.Mid(kZpMaxServerReplyLength).ToUTF8String(), "...");
}
