#pragma once
// The ready-made dialog windows: the standard rows of dialog buttons, the message boxes (an
// information, an error and a Yes/No box) and the text-entry dialog. Each asking function builds
// its window, runs it modally on the GUI thread, destroys it and returns.

#include "gui/controls/zp_edit.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

class ZpButton;
class ZpLayoutBottom;
class ZpStatic;

// Picture and button faces of the dialogs.
// A standard bitmap (ZpStdBitmap index) alone, placed by alignment.
ZpContent ZpMakeStdBitmapContent(int32_t bitmap, uint8_t alignment);
// A text beside a standard icon (ZpStdIcon index) or standard bitmap; position 0 right of the
// text, 1 left, 2 below, 3 above.
ZpContent ZpMakeTextIconContent(const ZpString& text, int32_t icon, int32_t position);
ZpContent ZpMakeTextBitmapContent(const ZpString& text, int32_t bitmap, int32_t position);
// No picture, no custom content, no styled text and no text.
bool ZpIsContentEmpty(const ZpContent& content);

// The OK/Cancel row docked to the bottom of a window. The record owns nothing: the layout and the
// buttons belong to the window.
struct ZpOkCancelRow
{
    ZpLayoutBottom* layout = nullptr;
    ZpButton* ok = nullptr;     // "okbutton", the default button
    ZpButton* cancel = nullptr; // "cancelbutton"; null without it
    void Create(ZpControl* window, bool withCancel);
};

struct ZpCloseRow
{
    ZpLayoutBottom* layout = nullptr;
    ZpButton* close = nullptr; // "closebutton", the default button, modal value 2
    void Create(ZpControl* window);
};

// A "buttonok"/"buttoncancel" row arranged before every other layout of control; withoutDefault:
// Enter presses neither.
void ZpAddOkCancelButtons(ZpControl* control, bool withoutDefault);

// While alive: the window manager shows no forced cursor, and the hover state of the foreground
// window's control is refreshed on entry and on exit (exceptions included).
class ZpDialogCursorScope
{
public:
    ZpDialogCursorScope();
    ~ZpDialogCursorScope();
    ZpDialogCursorScope(const ZpDialogCursorScope&) = delete;
    ZpDialogCursorScope& operator=(const ZpDialogCursorScope&) = delete;

private:
    static void RefreshForeground();
    int32_t mSaved = -1;
};

// A picture on the left, the message in the middle, up to 8 buttons in a row at the bottom.
class ZpMessageDialogWindow : public ZpControl
{
public:
    static constexpr int32_t kMaxButtons = 8;
    // count 1 to 8; buttons[defaultIndex] (when in range) is the default button and has the focus.
    ZpMessageDialogWindow(ZpControl* owner, const ZpString& title, ZpContent message, ZpContent image,
                          int32_t count, int32_t defaultIndex);

    ZpStatic* GetInfo() const { return mInfo; }
    ZpStatic* GetImage() const { return mImage; }
    ZpButton* GetButton(int32_t index) const { return mButtons[index]; }
    int32_t GetButtonCount() const { return mCount; }

private:
    ZpStatic* mInfo = nullptr;
    ZpStatic* mImage = nullptr;
    ZpButton* mButtons[kMaxButtons] = {};
    int32_t mCount = 0;
    ZpLayoutBottom* mExtraRow = nullptr;
};

// An empty title gives the translated "Information", "Error" or "Question".
void ShowInformationMessage(const ZpContent& message, ZpControl* owner = nullptr, const ZpString& title = ZpString());
void ShowErrorMessage(const ZpContent& message, ZpControl* owner = nullptr, const ZpString& title = ZpString());
// True for Yes. Escape does not close the question.
bool AskQuestion(const ZpContent& message, ZpControl* owner = nullptr, bool yesIsDefault = true,
                 const ZpString& title = ZpString());

// A prompt, an edit holding the text and OK (default) with an optional Cancel. Its placement is
// remembered under the window's name.
class ZpEditTextDialog : public ZpControl
{
public:
    ZpEditTextDialog(ZpControl* owner, const ZpContent& prompt, const ZpString& text, bool withCancel,
                     const ZpString& title, const ZpCharFilter::Interface& filter, bool password, bool multiLine);

    ZpStatic* GetInfo() const { return mInfo; }
    ZpButton* GetOk() const { return mOk; }
    ZpButton* GetCancel() const { return mCancel; }
    ZpEdit* GetEditor() const { return mEditor; }

private:
    ZpStatic* mInfo = nullptr;
    ZpButton* mOk = nullptr;
    ZpButton* mCancel = nullptr;
    ZpEdit* mEditor = nullptr;
};

// True when the user confirmed (OK or Enter): text then holds the edited text; otherwise text is
// unchanged.
bool AskForText(const ZpContent& prompt, ZpString& text, bool withCancel = true, ZpControl* owner = nullptr,
                const ZpString& title = ZpString(), const ZpCharFilter::Interface& filter = ZpCharFilter::AllFilter(),
                bool password = false);
