#pragma once
// Text entry controls: the single-line edit, the multi-line edit and the combo edit (an edit with a
// button that opens a drop-down of predefined texts). An edit keeps one UTF-16 text, a caret, a
// selection, a length limit, a character filter and an optional masking character, and draws its
// text itself. A multi-line edit breaks its text into line records (with or without word wrap) and
// keeps the caret line in view through its vertical and horizontal scroll ranges.
//
// Menus and message boxes belong to a higher layer, which registers itself through ZpEditHooks;
// without hooks the context menu and the drop-down do nothing and clipboard errors are dropped.

#include "core/zp_string.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpButton;
class ZpFont;
class ZpScrollBar;

// Character filters: one shared instance of each (ZpCharFilter::GetAll() ...).
namespace ZpCharFilter
{

// Kind bits: the classes of characters a filter lets through.
constexpr uint8_t kKindLetters = 1;
constexpr uint8_t kKindDigits = 2;
constexpr uint8_t kKindSigns = 4;
constexpr uint8_t kKindHexLetters = 8;
constexpr uint8_t kKindOther = 16;

class Interface
{
public:
    virtual ~Interface() = default;
    virtual bool Accept(char16_t character) const = 0;
    virtual void GetKind(uint8_t& kind) const = 0;
};

// Every character (kind 23).
const Interface& AllFilter();
// a-z, A-Z (1).
const Interface& LettersFilter();
// a-z, A-Z, 0-9, blank, "-", "." (7).
const Interface& AlphaFilter();
// a-z, A-Z, 0-9 (3).
const Interface& AlphaStrictFilter();
// 0-9, a-f, A-F (10).
const Interface& IntegerHexaFilter();
// 0-9, "-" (2).
const Interface& IntegerFilter();
// 0-9, "-", "." (6).
const Interface& FloatFilter();

} // namespace ZpCharFilter

// One entry of the edit's context menu.
struct ZpEditMenuItem
{
    int32_t command;  // 0 copy, 1 paste, 2 cut, 3 clear
    ZpString caption; // translated
    const char* icon; // standard icon name
    bool enabled;
};

// What the edits ask of the menus and dialogs layer. Each hook runs its modal loop with no tree lock
// held; a null hook is a menu cancelled at once, an error nobody is shown.
struct ZpEditHooks
{
    // The context menu at (x, y) in window coordinates for owner; the chosen command, or -1.
    int32_t (*showContextMenu)(ZpControl& owner, const std::vector<ZpEditMenuItem>& items, int32_t x, int32_t y) =
        nullptr;
    // The combo edit's drop-down below owner; the index of the chosen text, or -1.
    int32_t (*showChoices)(ZpControl& owner, const std::vector<ZpString>& texts) = nullptr;
    // An error message with the default title, parented to owner.
    void (*showError)(ZpControl& owner, const ZpString& message) = nullptr;
};
void ZpSetEditHooks(const ZpEditHooks& hooks);
const ZpEditHooks& ZpGetEditHooks();

class ZpEdit : public ZpControl
{
public:
    // One line of a multi-line edit: a range of the text without the line feed that ended it or the
    // blank at which it was wrapped.
    struct Line
    {
        int32_t start;
        int32_t length;
    };

    static constexpr int32_t kCaretBlinkMs = 200;
    // Pixels between the client rectangle and the text on the left and right.
    static constexpr int32_t kTextPadding = 2;

    ZpEdit(ZpControl* parent, const ZpString& name, const ZpString& text = ZpString());
    ~ZpEdit() override;

    // ---- ZpControl ----
    void LoadFromXml(ZpXmlItem& item) override;
    // Height: the line height of the edit's font.
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // 3 (both directions) multi-line, else 1.
    int32_t GetPlasticity() override;
    // The client rectangle inside the style's frame of the edit's type.
    void AdjustFrameRects(ZpRect& active, ZpRect& client) override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    void OnTimer() override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // The rectangle text is laid out in (control coordinates), from the client rectangle: inside the
    // padding.
    virtual ZpRect GetTextRect(const ZpRect& active);

    // ---- text ----
    ZpString GetText() const;
    // Nothing when the text equals the current one exactly; otherwise the text is replaced (a text
    // longer than the limit too), the caret clamped, the lines laid out again and the selection
    // cleared. Posts no notify event.
    void SetText(const ZpString& text);
    // The text, or as many show characters in a single-line edit that masks its text.
    ZpString GetDisplayText() const;
    int32_t GetTextLength() const { return mText.GetLength(); }
    // The first and the last selected character (both -1 or below when nothing is selected).
    void GetSelection(int32_t& start, int32_t& last) const;
    bool HasSelection() const { return mSelectionEnd >= 0 && mSelectionEnd != mSelectionStart; }
    void SetSelection(int32_t start, int32_t end);
    int32_t GetSelectionStart() const { return mSelectionStart; }
    int32_t GetSelectionEnd() const { return mSelectionEnd; }
    // Selection end = the caret.
    void ExtendSelection();
    // Selection start = the caret, no selection.
    void ClearSelection();
    // Removes the selected characters; the caret goes where they began.
    void DeleteSelection();
    int32_t GetCursorPosition() const { return mCaret; }
    // Clamped to 0 .. text length.
    void SetCursorPosition(int32_t position);
    // The user's typing of one character (no checks of limit or filter here).
    void InsertChar(char16_t character);

    int32_t GetMaxLength() const { return mMaxLength; }
    // A longer text is cut to n characters.
    void SetMaxLength(int32_t n);
    const ZpCharFilter::Interface& GetFilter() const { return *mFilter; }
    void SetFilter(const ZpCharFilter::Interface& filter);
    char16_t GetShowChar() const { return mShowChar; }
    void SetShowChar(char16_t character);
    const ZpString& GetHintText() const { return mHintText; }
    void SetHintText(const ZpString& text);

    bool IsMultiLine() const { return mMultiLine; }
    void SetMultiLine(bool on);
    bool IsWrapLines() const { return mWrapLines; }
    void SetWrapLines(bool on);
    bool IsReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool on) { mReadOnly = on; }
    bool IsCentreText() const { return mCentreText; }
    void SetCentreText(bool on);
    bool IsClipboardAllowed() const { return mClipboardAllowed; }
    void SetClipboardAllowed(bool on) { mClipboardAllowed = on; }

    // Posted when Enter is pressed in a single-line edit.
    ZpOnNotifyEvent& GetEnterEvent() { return mEnterEvent; }

    // ---- clipboard and context menu ----
    void CopyToClipboard();
    void PasteFromClipboard();
    // Copy, then delete the selection (posts the notify event when text went).
    void CutToClipboard();
    // The four entries of the context menu as they stand.
    std::vector<ZpEditMenuItem> GetContextMenuItems() const;
    // Runs a context menu command (0 copy, 1 paste, 2 cut, 3 clear); disabled commands do nothing.
    void RunContextCommand(int32_t command);

    // ---- layout and caret ----
    // Lays the lines of a multi-line edit out again (a single-line edit only updates its scroll
    // ranges). Afterwards there is at least one line.
    void RelayoutLines();
    void UpdateScrollBars();
    // Scrolls so that the caret is visible.
    void EnsureCursorVisible();
    // The line that holds the caret (a caret at a line's end belongs to that line).
    int32_t GetCursorLine() const;
    void SetScrollX(int32_t pixels);
    int32_t GetScrollX() const { return mScrollX; }
    int32_t GetFirstVisibleLine() const { return mFirstVisibleLine; }
    int32_t GetVisibleLineCount() const { return mVisibleLineCount; }
    int32_t GetWidestLine() const { return mWidestLine; }
    const std::vector<Line>& GetLines() const { return mLines; }
    // The line at index, clamped to the list (which is never empty).
    Line GetLine(int32_t index) const;
    // The children "VScrollBar" and "HScrollBar", shown in multi-line mode (the horizontal one only
    // without word wrap).
    ZpScrollBar* GetVerticalBar() const { return mVerticalBar; }
    ZpScrollBar* GetHorizontalBar() const { return mHorizontalBar; }
    // The bars' notify handler: the view follows their positions.
    void OnScrolled(const ZpOnNotifyParams& params);
    // The character index at a window point.
    int32_t GetCharIndexAt(int32_t x, int32_t y);
    bool IsCaretShown() const { return mCaretShown; }
    void StartCaretBlink();
    void StopCaretBlink();

    // The font the edit measures with: its style's font of the edit's font index, or null when the
    // style has no fonts (every character then measures 0).
    ZpFont* GetMeasureFont() const;

protected:
    // Key, character and mouse input; 0 when left to the base.
    int32_t OnKeyDown(const ZpSystemEvent& event);
    int32_t OnKeyUp(const ZpSystemEvent& event);
    int32_t OnMouse(const ZpSystemEvent& event);
    // The user changed the text: selection cleared, lines laid out, caret in view, notify.
    void EndTextChange();
    // Moves the caret by the move rule (Shift extends the selection).
    void MoveCaret(int32_t position, bool extend);
    void ShowContextMenu(int32_t x, int32_t y);
    void ReportError(const ZpString& message);
    int32_t LineHeight() const;
    int32_t Width(int32_t start, int32_t count) const;
    int32_t IndexAtX(int32_t start, int32_t count, int32_t x) const;
    // The text from the first visible character fitted to the caret (single line).
    void KeepCaretInSingleLine(int32_t width);

    std::vector<Line> mLines;
    int32_t mCaret = 0;
    int32_t mScrollX = 0;
    int32_t mFirstVisibleLine = 0;
    int32_t mVisibleLineCount = 1;
    int32_t mWidestLine = 0;
    bool mCaretShown = false;
    ZpString mText;
    int32_t mSelectionStart = 0;
    int32_t mSelectionEnd = -1;
    ZpScrollBar* mVerticalBar = nullptr;
    ZpScrollBar* mHorizontalBar = nullptr;
    int32_t mMaxLength = 2147483647;
    const ZpCharFilter::Interface* mFilter;
    char16_t mShowChar = 0;
    ZpString mHintText;
    ZpOnNotifyEvent mEnterEvent;
    bool mWrapLines = true;
    bool mReadOnly = false;
    bool mMultiLine = false;
    bool mCentreText = false;
    bool mClipboardAllowed = true;
    bool mDragSelecting = false;
    bool mArrangingBars = false;
};

class ZpMultiLineEdit : public ZpEdit
{
public:
    ZpMultiLineEdit(ZpControl* parent, const ZpString& name, const ZpString& text = ZpString());
};

class ZpComboEdit : public ZpEdit
{
public:
    ZpComboEdit(ZpControl* parent, const ZpString& name, const ZpString& text = ZpString());
    ~ZpComboEdit() override;

    void LoadFromXml(ZpXmlItem& item) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;

    // Replaces the choices of the drop-down.
    void SetItems(const std::vector<ZpString>& texts);
    const std::vector<ZpString>& GetItems() const { return mItems; }
    // Opens the drop-down; a chosen text becomes the edit's text (SetText).
    void ChooseFromMenu();
    ZpButton* GetMenuButton() const { return mMenuButton; }

private:
    void OnMenuButton(const ZpOnClickParams& params);

    std::vector<ZpString> mItems;
    ZpButton* mMenuButton = nullptr;
};

// Registers "edit", "multilineedit" and "comboedit" with the XML loader.
void ZpRegisterEditControls();
