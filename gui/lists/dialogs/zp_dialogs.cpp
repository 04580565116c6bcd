#include "gui/lists/dialogs/zp_dialogs.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <memory>

namespace {

constexpr int32_t kIconClose = int32_t(ZpStdIcon::kClose);
constexpr int32_t kIconCancel = int32_t(ZpStdIcon::kCancel);
constexpr int32_t kIconOk = int32_t(ZpStdIcon::kOk);

ZpContent IconOnly(int32_t icon)
{
    ZpContent content;
    ZpContentData& data = content.Edit();
    data.SetStdIcon(icon);
    data.mAlignment = 0;
    return content;
}

// A quarter of the width of the work area that holds the (unplaced) window, by 1.
ZpSize QuarterWorkArea(ZpControl& window)
{
    const ZpRect area = window.GetScreenWorkArea(&window);
    return ZpSize{static_cast<int32_t>((int64_t(area.right) - area.left + 1) / 4), 1};
}

// Text of a translated untranslated key.
ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

} // namespace

// ---------------------------------------------------------------- contents

ZpContent ZpMakeStdBitmapContent(int32_t bitmap, uint8_t alignment)
{
    ZpContent content;
    ZpContentData& data = content.Edit();
    data.SetStdBitmap(bitmap);
    data.mAlignment = alignment;
    return content;
}

namespace {

ZpContent TextWithPicture(const ZpString& text, int32_t kind, int32_t index, int32_t position)
{
    ZpContent content(text);
    ZpContentData& data = content.Edit();
    if (kind == ZpContentData::kImageStdIcon)
        data.SetStdIcon(index);
    else
        data.SetStdBitmap(index);
    data.mImagePlacement = position;
    return content;
}

} // namespace

ZpContent ZpMakeTextIconContent(const ZpString& text, int32_t icon, int32_t position)
{
    return TextWithPicture(text, ZpContentData::kImageStdIcon, icon, position);
}

ZpContent ZpMakeTextBitmapContent(const ZpString& text, int32_t bitmap, int32_t position)
{
    return TextWithPicture(text, ZpContentData::kImageStdBitmap, bitmap, position);
}

bool ZpIsContentEmpty(const ZpContent& content)
{
    const ZpContentData& data = content.Get();
    if ((data.mFlags & (ZpContentData::kHasImage | ZpContentData::kCustom | ZpContentData::kStyledText)) != 0)
        return false;
    return (data.mFlags & ZpContentData::kHasText) == 0 || data.mText.IsEmpty();
}

// ---------------------------------------------------------------- button rows

void ZpOkCancelRow::Create(ZpControl* window, bool withCancel)
{
    layout = new ZpLayoutBottom(window);
    ok = new ZpButton(window, ZpString("okbutton"), ZpButton::kOk);
    ok->SetMinimalClientSize(ok->GetMinimalClientWidth(), 20);
    ok->SetDefault();
    layout->AddControl(ok);
    if (withCancel)
    {
        cancel = new ZpButton(window, ZpString("cancelbutton"), ZpButton::kCancel);
        layout->AddControl(cancel);
    }
}

void ZpCloseRow::Create(ZpControl* window)
{
    layout = new ZpLayoutBottom(window);
    close = new ZpButton(window, ZpString("closebutton"), ZpButton::kClose);
    close->SetDefault();
    layout->AddControl(close);
}

void ZpAddOkCancelButtons(ZpControl* control, bool withoutDefault)
{
    ZpRWLockGuard guard(control->GetTreeLock(), ZpERWLock::kWrite);
    auto* layout = new ZpLayoutBottom(control);
    control->MoveLayoutToFront(layout);
    auto* ok = new ZpButton(control, ZpString("buttonok"), IconOnly(kIconOk));
    ok->SetModalValue(1);
    if (!withoutDefault)
        ok->SetDefault();
    layout->AddControl(ok);
    auto* cancel = new ZpButton(control, ZpString("buttoncancel"), IconOnly(kIconCancel));
    cancel->SetModalValue(2);
    layout->AddControl(cancel);
}

// ---------------------------------------------------------------- the shared frame

ZpDialogCursorScope::ZpDialogCursorScope()
{
    if (ZpWindows* windows = ZpGetWindows())
    {
        mSaved = windows->GetForcedCursor();
        windows->SetForcedCursor(-1);
    }
    RefreshForeground();
}

ZpDialogCursorScope::~ZpDialogCursorScope()
{
    if (ZpWindows* windows = ZpGetWindows())
        windows->SetForcedCursor(mSaved);
    RefreshForeground();
}

void ZpDialogCursorScope::RefreshForeground()
{
    ZpWindows* windows = ZpGetWindows();
    ZpWindowSystem* ws = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    if (ws == nullptr)
        return;
    if (ZpControl* control = ws->GetForegroundControl())
        control->RefreshHover();
}

// ---------------------------------------------------------------- message boxes

ZpMessageDialogWindow::ZpMessageDialogWindow(ZpControl* owner, const ZpString& title, ZpContent message,
                                             ZpContent image, int32_t count, int32_t defaultIndex)
    : ZpControl(nullptr, ZpString())
{
    const ZpSize requested = QuarterWorkArea(*this);
    CreateWindow(owner, title, true, ZpPoint{0, 0}, requested);
    // The measuring of the first layout keeps the requested width: only the height follows the
    // wrapped message.
    SetMinimalClientSize(requested.width, 0);
    SetFlag(kStretchX, false);
    SetFlag(kStretchY, false);
    SetFlag(kAutoSaveState, false);
    // The first layout measures every control, so the box grows to the wrapped message.
    SetFlag(kAutoDetectMinimalSize, true);
    SetFlag(kMinimalSizesDone, false);
    mImage = new ZpStatic(this, ZpString("Image"), image, false);
    // The caller's content keeps its alignment: Edit copies the shared record first.
    message.Edit().mAlignment = 0;
    mInfo = new ZpStatic(this, ZpString("Info"), message, false);
    // Its height follows the width it gets: the message wraps to the window's width.
    mInfo->SetFlag(kPlastic, true);
    mInfo->SetFlag(kPlasticAdaptSize, true);
    mInfo->SetLayoutRatio(100, 100);
    mInfo->SetLayoutBorder(10, 10);
    SetClientLayoutControl(mInfo);
    auto* row = new ZpLayoutBottom(this);
    mCount = std::clamp(count, 1, kMaxButtons);
    for (int32_t i = 0; i < mCount; ++i)
    {
        ZpString name("button");
        name += ZpString::FromInteger(i);
        mButtons[i] = new ZpButton(this, name, ZpContent(ZpString()));
        mButtons[i]->SetModalValue(1);
        row->AddControl(mButtons[i]);
    }
    if (defaultIndex >= 0 && defaultIndex < mCount)
    {
        mButtons[defaultIndex]->SetDefault();
        mButtons[defaultIndex]->SetFocus();
    }
    mExtraRow = new ZpLayoutBottom(this);
    auto* left = new ZpLayoutLeft(this);
    left->AddControl(mImage);
    SetCaptionButtons(0);
}

namespace {

struct ButtonFace
{
    ZpContent face;
    int32_t modalValue;
};

int32_t RunMessageBox(const ZpContent& message, ZpControl* owner, const ZpString& title, const char* defaultTitle,
                      ZpStdBitmap bitmap, std::initializer_list<ButtonFace> faces, int32_t defaultIndex,
                      bool closeOnEscape)
{
    ZpDialogCursorScope scope;
    const ZpString shownTitle = title.IsEmpty() ? Tr(defaultTitle) : title;
    auto box = std::make_unique<ZpMessageDialogWindow>(owner, shownTitle, message,
                                                       ZpMakeStdBitmapContent(int32_t(bitmap), 0),
                                                       static_cast<int32_t>(faces.size()), defaultIndex);
    int32_t i = 0;
    for (const ButtonFace& f : faces)
    {
        box->GetButton(i)->SetContent(f.face);
        box->GetButton(i)->SetModalValue(f.modalValue);
        ++i;
    }
    box->SetFlag(ZpControl::kCloseOnEscape, closeOnEscape);
    return box->ShowModal(reinterpret_cast<ZpControl*>(intptr_t(-1)));
}

} // namespace

void ShowInformationMessage(const ZpContent& message, ZpControl* owner, const ZpString& title)
{
    RunMessageBox(message, owner, title, "Information", ZpStdBitmap::kNotice, {{IconOnly(kIconOk), 1}}, 0, true);
}

void ShowErrorMessage(const ZpContent& message, ZpControl* owner, const ZpString& title)
{
    RunMessageBox(message, owner, title, "Error", ZpStdBitmap::kExclamation,
                  {{ZpMakeTextIconContent(Tr("Close"), kIconClose, 1), 1}}, 0, true);
}

bool AskQuestion(const ZpContent& message, ZpControl* owner, bool yesIsDefault, const ZpString& title)
{
    return RunMessageBox(message, owner, title, "Question", ZpStdBitmap::kQuestion,
                         {{ZpMakeTextIconContent(Tr("Yes"), kIconOk, 1), 3},
                          {ZpMakeTextIconContent(Tr("No"), kIconClose, 1), 4}},
                         yesIsDefault ? 0 : 1, false) == 3;
}

// ---------------------------------------------------------------- text entry

ZpEditTextDialog::ZpEditTextDialog(ZpControl* owner, const ZpContent& prompt, const ZpString& text, bool withCancel,
                                   const ZpString& title, const ZpCharFilter::Interface& filter, bool password,
                                   bool multiLine)
    : ZpControl(nullptr, ZpString(multiLine ? "EditDialogMultiLine" : "EditDialog"))
{
    CreateWindow(owner, title, true, ZpPoint{0, 0}, QuarterWorkArea(*this));
    SetFlag(kSaveSubControlState, false);
    SetFlag(kAutoDetectMinimalSize, true);
    SetFlag(kMinimalSizesDone, false);
    if (title.IsEmpty())
    {
        SetCaptionType(0);
        SetFlag(kCaptionOnlyMove, false);
    }
    auto* row = new ZpLayoutBottom(this);
    const bool hasPrompt = !ZpIsContentEmpty(prompt);
    if (!multiLine)
    {
        if (hasPrompt)
        {
            mInfo = new ZpStatic(this, ZpString("Info"), prompt, false);
            mInfo->SetLayoutBorder(5, 10);
            SetClientLayoutControl(mInfo);
        }
        mEditor = new ZpEdit(this, ZpString("Editor"), text);
        mEditor->SetFilter(filter);
        mEditor->SetLayoutBorder(5, 5);
        mEditor->SetSelection(0, 2147483647);
        auto* editRow = new ZpLayoutBottom(this);
        editRow->AddControl(mEditor);
    }
    else
    {
        auto* column = new ZpLayoutVertical(this);
        if (hasPrompt)
        {
            mInfo = new ZpStatic(this, ZpString("Info"), prompt, false);
            mInfo->SetLayoutBorder(5, 10);
            mInfo->SetLayoutRatio(mInfo->GetLayoutRatioX(), 0);
            column->AddControl(mInfo);
        }
        mEditor = new ZpMultiLineEdit(this, ZpString("Editor"), text);
        mEditor->SetFilter(filter);
        mEditor->SetLayoutBorder(5, 5);
        mEditor->SetMinimalClientSize(200, 200);
        column->AddControl(mEditor);
    }
    if (password)
        mEditor->SetShowChar(u'\u25CF');
    mOk = new ZpButton(this, ZpString("Ok"), IconOnly(kIconOk));
    mOk->SetModalValue(1);
    mOk->SetDefault();
    row->AddControl(mOk);
    if (withCancel)
    {
        mCancel = new ZpButton(this, ZpString("Cancel"), IconOnly(kIconCancel));
        mCancel->SetModalValue(2);
        row->AddControl(mCancel);
    }
}

bool AskForText(const ZpContent& prompt, ZpString& text, bool withCancel, ZpControl* owner, const ZpString& title,
                const ZpCharFilter::Interface& filter, bool password)
{
    ZpDialogCursorScope scope;
    auto dialog = std::make_unique<ZpEditTextDialog>(owner, prompt, text, withCancel, title, filter, password, false);
    const int32_t result = dialog->ShowModal(reinterpret_cast<ZpControl*>(intptr_t(-1)));
    if (result != 1)
        return false;
    ZpString edited = dialog->GetEditor()->GetText();
    dialog.reset();
    text = edited;
    return true;
}
