// The piano keyboard: which key a point hits, scrolling, clicks on notes and marks, and its look.
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_bar.h"
#include "zp_scroll_controls_fixture.h"

#include "core/zp_relaxed_value.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class ZpPianoTest : public ZpScrollControlsTest
{
protected:
    // A piano of that size below the window's caption band, shown.
    ZpPiano* MakePiano(int32_t width, int32_t height, bool borderButtons = false)
    {
        ZpControl* root = MakeWindow(width + 16, height + 48);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* piano = new ZpPiano(root, ZpString("piano"), borderButtons);
        piano->SetPosition(8, 12);
        piano->SetSize(width, height);
        Show();
        return piano;
    }
    static int32_t Width(const ZpPiano& piano) { return piano.GetClientRect().right - piano.GetClientRect().left + 1; }
};

} // namespace

// In the upper two thirds black and white keys alternate; in the lower third the black keys are
// the strips between white ones. Past the keyboard and below the keys nothing is hit.
TEST_F(ZpPianoTest, KeyAtAPoint)
{
    ZpPiano* piano = MakePiano(400, 80);
    const ZpRect client = piano->GetClientRect();
    const int32_t keys = client.bottom - client.top + 1 - ZpPiano::kLabelSpace;
    const int32_t upper = client.top + 2;
    const int32_t lower = client.top + keys - 2;
    struct Case
    {
        int32_t x;
        int32_t y;
        int32_t key;
    } cases[] = {
        {8, upper, 0},
        {14, upper, 1},
        {20, upper, 2},
        {14, lower, 1},
        {20, lower, 2},
        {12, lower, 0},
        {45, upper, 4},
        {46, upper, 5},
        {108, lower, 11},
        {110, upper, 12},
        {109, upper, 12},
        {110 * 3 + 66, upper, 43},
        {14, client.top + keys + 2, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(piano->KeyAt(client.left + k.x, k.y), k.key) << k.x << "," << k.y;
    // Scrolled to the end (the scroll bar's inclusive range ends one pixel past the keyboard), B of
    // the last octave ends it.
    piano->SetScrollPosition(100000);
    const int32_t end = piano->GetScrollPosition();
    EXPECT_EQ(end, 1101 - Width(*piano));
    EXPECT_EQ(piano->KeyAt(client.left + 1098 - end, upper), 119);
    EXPECT_EQ(piano->KeyAt(client.left + 1099 - end, upper), -1);
}

// A note outside the visible part is scrolled to the middle; one inside leaves the position; the
// wheel scrolls 22 pixels a notch, never past either end.
TEST_F(ZpPianoTest, ScrollingAndTheWheel)
{
    ZpPiano* piano = MakePiano(300, 80);
    const int32_t w = Width(*piano);
    EXPECT_EQ(piano->GetScrollPosition(), 0);
    piano->EnsureNoteVisible(72);
    EXPECT_EQ(piano->GetScrollPosition(), 660 - w / 2);
    piano->EnsureNoteVisible(73); // x = 669, already visible
    EXPECT_EQ(piano->GetScrollPosition(), 660 - w / 2);
    EXPECT_EQ(piano->GetScrollBar()->GetPosition(), piano->GetScrollPosition());
    const int32_t x = piano->GetOriginX() + 20, y = piano->GetOriginY() + 10;
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, x, y, -1200));
    EXPECT_EQ(piano->GetScrollPosition(), 660 - w / 2 - 220);
    piano->SetScrollPosition(100);
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, x, y, -1200));
    EXPECT_EQ(piano->GetScrollPosition(), 0);
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, x, y, 120 * 100));
    EXPECT_EQ(piano->GetScrollPosition(), 1101 - w);
    // Border-button mode keeps its own offset within the same bounds.
    ZpPiano other(nullptr, ZpString("other"), true);
    other.SetScrollPosition(-5);
    EXPECT_EQ(other.GetScrollPosition(), 0);
}

// A click selects the key into the bound variable (or toggles its mark); every click, one below
// the keys too, posts the piano's event.
TEST_F(ZpPianoTest, ClicksSelectOrMark)
{
    ZpPiano* piano = MakePiano(400, 80);
    ZpNotifyCounter counter;
    piano->GetPianoEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
    int32_t note = 72;
    piano->BindNoteVariable(&note);
    piano->SetScrollPosition(0);
    const ZpRect client = piano->GetClientRect();
    const int32_t keys = client.bottom - client.top + 1 - ZpPiano::kLabelSpace;
    auto click = [&](int32_t x, int32_t y) {
        window->DispatchEvent(
            ZpMouseEvent(ZpSystemEvent::kLeftDown, piano->GetOriginX() + client.left + x, piano->GetOriginY() + y));
        window->DispatchEvent(
            ZpMouseEvent(ZpSystemEvent::kLeftUp, piano->GetOriginX() + client.left + x, piano->GetOriginY() + y));
        Pump();
    };
    click(110 * 2 + 20, client.top + 2); // D of the third octave
    EXPECT_EQ(note, 26);
    EXPECT_EQ(piano->GetNote(), 26);
    EXPECT_EQ(counter.Count(), 1);
    click(20, client.top + keys + 3); // on the label strip
    EXPECT_EQ(note, 26);
    EXPECT_EQ(counter.Count(), 2);
    uint8_t marks[120] = {};
    piano->SetMarks(marks);
    click(14, client.top + 2);
    click(14, client.top + 2);
    click(20, client.top + 2);
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 1);
    EXPECT_EQ(note, 26);
    EXPECT_EQ(counter.Count(), 5);
    piano->SetMarks(nullptr);
    piano->BindNoteVariable(nullptr);
    EXPECT_EQ(piano->GetNote(), 0);
}

// Key states toggled by clicks while another thread (an audio thread, as the auto-pitch's scale)
// reads them: the piano's accesses are atomic (under ThreadSanitizer a plain one is a race).
TEST_F(ZpPianoTest, KeyStatesToggleWhileAnotherThreadReadsThem)
{
    ZpPiano* piano = MakePiano(400, 80);
    piano->SetScrollPosition(0);
    bool states[120] = {};
    piano->SetKeyStates(states);
    const ZpRect client = piano->GetClientRect();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> reads{0};
    std::thread reader([&]() {
        while (!stop.load())
        {
            int32_t on = 0;
            for (const bool& state : states)
                on += ZpRelaxedLoad(&state) ? 1 : 0;
            EXPECT_LE(on, 1);
            reads++;
        }
    });
    for (int32_t i = 0; i < 21 || reads.load() < 10; ++i)
    {
        const int32_t x = piano->GetOriginX() + client.left + 14;
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, x, piano->GetOriginY() + client.top + 2));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, x, piano->GetOriginY() + client.top + 2));
        Pump();
    }
    stop = true;
    reader.join();
    int32_t on = 0;
    for (bool state : states)
        on += state ? 1 : 0;
    EXPECT_EQ(on, ZpRelaxedLoad(&states[1]) ? 1 : 0);
    piano->SetKeyStates(nullptr);
}

// The look: scrolled to 200 as in the oscillator, note 60 selected, a highlighted key, the mouse
// over a black key; and a scale of marks.
TEST_F(ZpPianoTest, Golden)
{
    ZpPiano* piano = MakePiano(440, 72);
    int32_t note = 60;
    uint8_t highlights[120] = {};
    highlights[64] = 1;
    highlights[66] = 1;
    piano->BindNoteVariable(&note);
    piano->SetHighlights(highlights);
    piano->SetScrollPosition(200);
    const ZpRect client = piano->GetClientRect();
    // F# of the octave of note 60 (octave 5 starts at 550, 350 from the visible left edge).
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, piano->GetOriginX() + client.left + 350 + 60,
                                       piano->GetOriginY() + client.top + 4));
    EXPECT_EQ(piano->GetHoverKey(), 66);
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "piano");
    uint8_t marks[120] = {};
    for (int32_t k : {60, 62, 64, 65, 67, 69, 71})
        marks[k] = 1;
    piano->SetHighlights(nullptr);
    piano->SetMarks(marks);
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, 2, 36));
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "piano_marks");
}
