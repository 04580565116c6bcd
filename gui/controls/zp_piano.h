#pragma once
// A horizontally scrolling piano keyboard of ten octaves (notes 0 .. 119): a click selects one note,
// written into an integer of the owner, or, with a marks array, toggles the key's mark (a scale).
// Keys are drawn with gradients and octave labels; the key under the mouse is lit. It scrolls with
// a scroll bar (or two repeating border buttons) and the mouse wheel. GUI thread only: an owner
// that changes the note from another thread asks for a repaint through a ZpControlInvalidator.

#include "core/zp_relaxed_value.h"
#include "gui/window/zp_control.h"

#include <cstdint>

class ZpButton;
class ZpScrollBar;

class ZpPiano : public ZpControl
{
public:
    static constexpr int32_t kOctaveWidth = 110;
    static constexpr int32_t kKeysPerOctave = 12;
    static constexpr int32_t kLabelSpace = 13; // below the keys
    static constexpr int32_t kBorderStep = 55;
    static constexpr int32_t kWheelStep = 22;

    // The XML element "piano" makes one in scroll-bar mode.
    ZpPiano(ZpControl* parent, const ZpString& name, bool borderButtons = false);
    ~ZpPiano() override;

    // The note the piano edits: the owner's integer, or its own storage (null). Repaints and
    // scrolls the note into view; the same variable again changes nothing. It is read and written
    // as a relaxed atomic: the audio thread may set it too.
    void BindNoteVariable(int32_t* variable);
    int32_t GetNote() const { return ZpRelaxedLoad(mNote); }
    // A byte per key (120): clicks toggle marks instead of selecting; null back to selecting. The
    // piano owns neither array.
    void SetMarks(uint8_t* marks);
    // A flag per shown key (octave count x 12), toggled by clicks in place of marks; null: none.
    // The piano does not own the array; it reads and writes the flags as relaxed atomics, so that
    // another thread (the audio thread) may read them meanwhile.
    void SetKeyStates(bool* states);
    // The octaves shown: count (1 .. 10) from the first octave's number.
    void SetOctaves(int32_t count, int32_t first);
    // A byte per key shown in the highlight colour, or null.
    void SetHighlights(uint8_t* highlights);
    // Ten texts in place of the octave numbers (first octave -2), or null.
    void SetOctaveNames(const ZpString* names);
    int32_t GetOctaveCount() const { return mOctaves; }
    int32_t GetFirstOctave() const { return mFirstOctave; }

    int32_t GetScrollPosition() const;
    // Held within the keyboard for the visible width (the scroll bar's range keeps it so).
    void SetScrollPosition(int32_t x);
    // Scrolls so that the note's left edge is in the middle when it is outside the visible part.
    void EnsureNoteVisible(int32_t note);
    // The key at a point in control coordinates, -1 outside every key.
    int32_t KeyAt(int32_t x, int32_t y) const;
    int32_t GetHoverKey() const { return mHoverKey; }
    ZpScrollBar* GetScrollBar() const { return mScrollBar; }
    // Posted through the window manager after every click (also one outside the keys).
    ZpOnNotifyEvent& GetPianoEvent() { return mPianoEvent; }

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // A piano without visible scroll controls asks for its whole keyboard's width.
    // Stretches horizontally only.
    int32_t GetPlasticity() override;
    void DrawContent(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    void UpdateVisibleRect() override;

private:
    void OnClick(int32_t x, int32_t y);
    void OnScrollBar(const ZpOnNotifyParams& params);
    void OnBorderButton(const ZpOnClickParams& params);
    int32_t VisibleWidth() const;
    int32_t KeyAreaHeight() const;

    ZpScrollBar* mScrollBar = nullptr; // children
    ZpButton* mLeftButton = nullptr;
    ZpButton* mRightButton = nullptr;
    int32_t mScrollOffset = 0;
    int32_t mOwnNote = 0;
    int32_t* mNote = &mOwnNote;
    int32_t mOctaves = 10;
    int32_t mFirstOctave = -2;
    uint8_t* mMarks = nullptr;
    bool* mKeyStates = nullptr;
    uint8_t* mHighlights = nullptr;
    const ZpString* mOctaveNames = nullptr;
    int32_t mHoverKey = -1;
    ZpOnNotifyEvent mPianoEvent;
};

// Registers "piano" with the XML loader.
void ZpRegisterPianoControl();
