/*
 * Builds two input forms and prepares two texts around a submission: the check number that goes
 * out and the server's reply for display. Both forms put labelled edits into a two-column grid
 * through shared helpers. Both also override SaveState and LoadState, switching the edits' save
 * flags around the base call so that the "remember" box decides what is written. The check number
 * depends on a process-wide multiplier, so a change through ZpSetSubmissionMultiplier affects
 * every later check text.
 */
#include "gui/lists/dialogs/zp_note_windows.h"

#include "core/zp_datetime.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"

#include <atomic>

namespace {

// Atomic, so it can be set on one thread and read on another without a lock.
std::atomic<int32_t> gMultiplier{kZpDefaultSubmissionMultiplier};

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// A label in the grid's first column, the control in its second.
template <class Control>
Control* AddLabeled(ZpLayoutGrid* grid, Control* control, const char* label)
{
    // The grid takes controls in the order they are added, two to a row, so the label has to come
    // before its control.
    grid->AddControlDefault(new ZpStatic(control->GetParent(), ZpString(), ZpContent(Tr(label)), false));
    grid->AddControlDefault(control);
    return control;
}

// The "Remember my details" box, off unless the user checks it; its own state is remembered.
ZpCheckBox* AddRemember(ZpLayoutGrid* grid, ZpControl* window)
{
    auto* box = new ZpCheckBox(window, ZpString("remember"), ZpContent(Tr("Remember my details")));
    // An empty label fills the first column. Without it the box would land there and shift
    // whatever is added later by one cell.
    grid->AddControlDefault(new ZpStatic(window, ZpString(), ZpContent(ZpString()), false));
    grid->AddControlDefault(box);
    return box;
}

// Personal fields are written only while remembering is asked for; they are always read back.
void SetSaved(std::initializer_list<ZpEdit*> edits, bool on)
{
    for (ZpEdit* edit : edits)
        edit->SetFlag(ZpControl::kEnableSaveState, on);
}

// Puts the text into a top layout of its own and returns it, so that the caller can still adjust
// its minimum size.
ZpStatic* AddInfo(ZpControl* window, const ZpContent& content)
{
    auto* info = new ZpStatic(window, ZpString("info"), content, false);
    info->SetLayoutRatio(100, 100);
    info->SetFlag(ZpControl::kPlastic, true);
    info->SetFlag(ZpControl::kPlasticAdaptSize, true);
    (new ZpLayoutTop(window))->AddControl(info);
    return info;
}

} // namespace

// ---------------------------------------------------------------- ZpNoteWindow

ZpNoteWindow::ZpNoteWindow(ZpControl* owner, const ZpString& name, const ZpString& title, const ZpContent* info)
    : ZpControl(nullptr, name)
{
    CreateWindow(owner, title.IsEmpty() ? Tr("Enter your note") : title, true, ZpPoint{0, 0}, ZpSize{1, 1});
    if (info != nullptr)
        AddInfo(this, *info);
    auto* grid = new ZpLayoutGrid(this, 2, 0);
    mEmailEdit = AddLabeled(grid, new ZpEdit(this, ZpString("email"), ZpString()), "E-mail");
    mRemember = AddRemember(grid, this);
    mTextEdit = new ZpMultiLineEdit(this, ZpString("text"), ZpString());
    // The note text is kept out of the saved state whatever the box says; SaveState and LoadState
    // switch the e-mail's flag alone.
    mTextEdit->SetFlag(kEnableSaveState, false);
    mTextEdit->SetMinimalClientSize(300, 300);
    SetClientLayoutControl(mTextEdit);
    mRow.Create(this, true);
}

// With the box unchecked the e-mail's flag is off during the base call, so the address is left
// out, and it is on again afterwards. A box state other than 1 counts as unchecked.
bool ZpNoteWindow::SaveState(ZpXmlItem& item)
{
    SetSaved({mEmailEdit}, mRemember->GetState() == 1);
    const bool wrote = ZpControl::SaveState(item);
    SetSaved({mEmailEdit}, true);
    return wrote;
}

// The flag is set before the base call because the box may not have its stored state yet; loading
// therefore does not depend on the box or on an earlier SaveState.
void ZpNoteWindow::LoadState(ZpXmlItem& item)
{
    SetSaved({mEmailEdit}, true);
    ZpControl::LoadState(item);
}

ZpString ZpNoteWindow::GetEmail() const
{
    return mEmailEdit->GetText();
}

ZpString ZpNoteWindow::GetText() const
{
    return mTextEdit->GetText();
}

// ---------------------------------------------------------------- ZpNoteWindowWithAttachement

ZpNoteWindowWithAttachement::ZpNoteWindowWithAttachement(const ZpString& name, const ZpString& title)
    : ZpControl(nullptr, name)
{
    CreateWindow(nullptr, title.IsEmpty() ? Tr("Submit preset") : title, true, ZpPoint{0, 0}, ZpSize{1, 1});
    ZpContent message = ZpMakeTextBitmapContent(
        Tr("If you click Ok, current settings will be sent to Zephane. We can then make it public in the next "
           "version or even create a template from it. You can specify info about you, which may be seen by all "
           "users of the preset. Creators of good presets may be also awarded by software for free."),
        int32_t(ZpStdBitmap::kNotice), 1);
    message.Edit().mTextFlags = 11;
    // The message gets a minimum width of 300 and no minimum height.
    AddInfo(this, message)->SetMinimalClientSize(300, 0);
    // A local record is enough here: the layout and the buttons belong to the window and stay when
    // the record goes out of scope.
    ZpOkCancelRow row;
    row.Create(this, true);
    new ZpLayoutOccupyBorder(this, 0, 8, 0, 8);
    auto* grid = new ZpLayoutGrid(this, 2, 0);
    mNameEdit = AddLabeled(grid, new ZpEdit(this, ZpString("name"), ZpString()), "Name");
    mNameEdit->SetHintText(Tr("Not required"));
    // The one edit of the four without the "Not required" hint.
    mEmailEdit = AddLabeled(grid, new ZpEdit(this, ZpString("email"), ZpString()), "E-mail");
    mWebsiteEdit = AddLabeled(grid, new ZpEdit(this, ZpString("www"), ZpString()), "Website");
    mWebsiteEdit->SetHintText(Tr("Not required"));
    mNoteEdit = AddLabeled(grid, new ZpEdit(this, ZpString("note"), ZpString()), "Notes");
    mNoteEdit->SetHintText(Tr("Not required"));
    mRemember = AddRemember(grid, this);
}

// Works like the note window's SaveState for three edits. The notes edit is not in the list, so
// the box has no influence on its flag.
bool ZpNoteWindowWithAttachement::SaveState(ZpXmlItem& item)
{
    SetSaved({mNameEdit, mEmailEdit, mWebsiteEdit}, mRemember->GetState() == 1);
    const bool wrote = ZpControl::SaveState(item);
    SetSaved({mNameEdit, mEmailEdit, mWebsiteEdit}, true);
    return wrote;
}

// The list must match the one in SaveState, or a stored field could be skipped on loading.
void ZpNoteWindowWithAttachement::LoadState(ZpXmlItem& item)
{
    SetSaved({mNameEdit, mEmailEdit, mWebsiteEdit}, true);
    ZpControl::LoadState(item);
}

// ---------------------------------------------------------------- check text and replies

void ZpSetSubmissionMultiplier(int32_t multiplier)
{
    gMultiplier = multiplier;
}

int32_t ZpGetSubmissionMultiplier()
{
    return gMultiplier;
}

// With the default multiplier, 2024 gives 2024 * 7919 = 16028056. The product is formed unsigned
// because signed overflow is undefined in C++. The default cannot overflow for a positive int16_t
// year (32767 gives 259481873), but a larger multiplier can.
ZpString MakeSubmissionCheckText(int16_t year)
{
    // Signed 32-bit product: wraps the way the receiving side computes it.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(year) * static_cast<uint32_t>(gMultiplier.load()));
    return ZpString::FromInteger(product);
}

ZpString MakeSubmissionCheckText()
{
    // UTC makes the year independent of the local time zone around New Year.
    return MakeSubmissionCheckText(ZpDateTime::NowUTC().mYear);
}

ZpContent ZpMakeServerReplyContent(const ZpString& reply, int32_t maxLength)
{
    // A negative limit counts as 0, which turns a reply with any text into "..." alone.
    maxLength = std::max(maxLength, 0);
    // A reply of exactly maxLength stays whole. With a limit of 400, one of 401 characters becomes
    // 400 plus the three dots, 403 in all.
    const bool cut = reply.GetLength() > maxLength;
    std::u16string text;
    const int32_t n = cut ? maxLength : reply.GetLength();
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = reply[i];
        // Tabs and carriage returns become blanks one for one, so a CR LF pair turns into a blank
        // and a line feed and the length does not change.
        text.push_back(c < 32 && c != u'\n' ? u' ' : c);
    }
    if (cut)
        text += u"...";
    // A text content: shown as it is, never parsed as markup.
    return ZpContent(ZpString::FromU16(text));
}
