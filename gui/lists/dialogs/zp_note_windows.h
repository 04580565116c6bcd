#pragma once
// The forms with which a user writes to the maker: the contact note (e-mail and note text) and the
// author details of a preset submission, and the check text every submission carries. The windows
// only collect text; the caller sends it. Personal details (name, e-mail, website) reach the
// window-state file only while the user's "Remember my details" box is checked.

#include "gui/lists/dialogs/zp_dialogs.h"

class ZpCheckBox;
class ZpMultiLineEdit;

class ZpNoteWindow : public ZpControl
{
public:
    // An empty title shows the translated "Enter your note"; info (may be null) is shown above.
    ZpNoteWindow(ZpControl* owner, const ZpString& name, const ZpString& title, const ZpContent* info);
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    ZpString GetEmail() const;
    ZpString GetText() const;
    ZpEdit* GetEmailEdit() const { return mEmailEdit; }
    ZpMultiLineEdit* GetTextEdit() const { return mTextEdit; }
    ZpCheckBox* GetRemember() const { return mRemember; }
    const ZpOkCancelRow& GetRow() const { return mRow; }

private:
    ZpEdit* mEmailEdit = nullptr;
    ZpMultiLineEdit* mTextEdit = nullptr;
    ZpOkCancelRow mRow;
    ZpCheckBox* mRemember = nullptr;
};

class ZpNoteWindowWithAttachement : public ZpControl
{
public:
    // A window without owner; an empty title shows the translated "Submit preset".
    ZpNoteWindowWithAttachement(const ZpString& name, const ZpString& title);
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    ZpEdit* GetNameEdit() const { return mNameEdit; }
    ZpEdit* GetEmailEdit() const { return mEmailEdit; }
    ZpEdit* GetWebsiteEdit() const { return mWebsiteEdit; }
    ZpEdit* GetNoteEdit() const { return mNoteEdit; }
    ZpCheckBox* GetRemember() const { return mRemember; }

private:
    ZpEdit* mNameEdit = nullptr;
    ZpEdit* mEmailEdit = nullptr;
    ZpEdit* mWebsiteEdit = nullptr;
    ZpEdit* mNoteEdit = nullptr;
    ZpCheckBox* mRemember = nullptr;
};

// The multiplier of the submission check text; the receiving service must use the same one.
constexpr int32_t kZpDefaultSubmissionMultiplier = 7919;
void ZpSetSubmissionMultiplier(int32_t multiplier);
int32_t ZpGetSubmissionMultiplier();
// The current UTC year times the multiplier (signed 32-bit), as decimal text.
ZpString MakeSubmissionCheckText();
// The same for a given year.
ZpString MakeSubmissionCheckText(int16_t year);

// A reply of the maker's service for a message box: plain text (never markup), control characters
// other than line feeds as blanks, cut to maxLength characters with "..." appended.
constexpr int32_t kZpMaxServerReplyLength = 400;
ZpContent ZpMakeServerReplyContent(const ZpString& reply, int32_t maxLength = kZpMaxServerReplyLength);
