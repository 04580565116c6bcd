/*
 * Fills a window with a fixed set of controls at hard-coded positions and ties some of them to
 * storage in the same object. Build creates a control under its parent, passes it through Place,
 * and keeps the pointer only where a member exists for it. Values, colour, check state, range and
 * axis are handed over by pointer or reference, so the object must outlive the window's controls.
 * Build is for one call per object, since a second would replace values already given to the first
 * set of controls.
 */
#include "support/zp_all_controls.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_scroller.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_splitter.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/controls/zp_zoomer.h"

namespace {

// Both Choice lists pass this array with a literal count of 3, so adding or removing a name means
// changing both counts.
const char* const kShapes[] = {"Sine", "Square", "Saw"};

// Returns the pointer with its concrete type, so a call can wrap the new expression and the result
// still fits a typed member such as button or tabs.
template <class T>
T* Place(T* control, int32_t x, int32_t y, int32_t w, int32_t h)
{
    control->SetPosition(x, y);
    control->SetSize(w, h);
    return control;
}

} // namespace

ZpAllControls::ZpAllControls() = default;
// Frees the four values but no control, because the controls are held as plain pointers; the
// window has to be gone first.
ZpAllControls::~ZpAllControls() = default;

void ZpAllControls::Build(ZpControl* w)
{
    w->SetCaption(ZpString("Every control"), 2);
    using Ref = ZpValueRef<int32_t>;

    button = Place(new ZpButton(w, ZpString("button"), ZpContent(ZpString("Button"))), 10, 36, 80, 24);
    Place(new ZpRepeaterButton(w, ZpString("repeat"), ZpContent(ZpString("+"))), 96, 36, 28, 24);
    Place(new ZpColorButton(w, ZpString("colorbutton"), ZpStorageRef<ZpColor>(&color)), 130, 36, 48, 24);
    Place(new ZpButtonWithInfo(w, ZpString("info"), ZpString("Save"), ZpString("Keep the preset"), 29), 184, 36,
          136, 40);
    check = Place(new ZpCheckBox(w, ZpString("check"), ZpContent(ZpString("Check")), ZpStorageRef<char>(&checked)),
                  10, 84, 80, 18);
    Place(new ZpCheckBoxWithInfo(w, ZpString("checkinfo"), ZpString("Bypass"), ZpString("Pass it through")), 96, 82,
          160, 36);
    Place(new ZpStatic(w, ZpString("static"), ZpContent(ZpString("A static text")), false), 10, 124, 110, 18);
    Place(new ZpStaticMultiLine(w, ZpString("multi"), ZpString("A text that wraps over two lines."), 0x10), 130, 122,
          190, 36);
    auto* panel = Place(new ZpPanel(w, ZpString("panel"), true), 10, 164, 150, 44);
    // The label's parent is the panel, so its position counts from there: it runs from 8 to 128
    // across, inside the panel's width of 150.
    Place(new ZpStatic(panel, ZpString("inpanel"), ZpContent(ZpString("In a panel")), false), 8, 14, 120, 18);
    auto* container = Place(new ZpContainer(w, ZpString("container")), 170, 164, 150, 44);
    Place(new ZpButton(container, ZpString("incontainer"), ZpContent(ZpString("In a container"))), 5, 10, 130, 24);

    // The values must exist before the controls that receive their raw pointers. Tracker and knob
    // have one each, as do switcher and selector, so moving one control leaves its neighbour's
    // value alone.
    level = std::make_unique<ZpValueInt>(Ref::Own(25), 0, 100);
    knobValue = std::make_unique<ZpValueInt>(Ref::Own(30), 0, 100);
    shape = std::make_unique<Choice>(Ref::Own(1), kShapes, 3);
    choice = std::make_unique<Choice>(Ref::Own(0), kShapes, 3);
    tracker = Place(new ZpTracker(w, ZpString("tracker"), level.get()), 10, 218, 200, 16);
    knob = Place(new ZpRotator(w, ZpString("knob"), knobValue.get()), 220, 214, 40, 52);
    switcher = Place(new ZpSwitcher(w, ZpString("switcher"), shape.get()), 10, 242, 200, 22);
    selector = Place(new ZpSelector(w, ZpString("selector"), choice.get(), false), 10, 272, 250, 20);
    edit = Place(new ZpEdit(w, ZpString("edit"), ZpString("Name")), 10, 300, 150, 22);
    combo = Place(new ZpComboEdit(w, ZpString("combo"), ZpString("Preset")), 170, 300, 150, 22);
    Place(new ZpMultiLineEdit(w, ZpString("multiedit"), ZpString("First line\nSecond line")), 10, 330, 310, 50);
    Place(new ZpPiano(w, ZpString("piano")), 10, 390, 310, 60);

    tabs = Place(new ZpTabSet(w, ZpString("tabs")), 330, 36, 300, 24);
    // The scripted window takes the rectangle of tab 2, so shortening this list affects it.
    for (const char* text : {"One", "Two", "Three"})
        tabs->AddTab(ZpContent(ZpString(text)), nullptr, 0);
    scrollBar = Place(new ZpScrollBar(w, ZpString("scrollbar"), 1, 0, 99, 30, 10, 1), 330, 68, 140, 12);
    Place(new ZpZoomer(w, ZpString("zoomer"), 1, 0.0, 1.0, 7, 0.25), 330, 86, 140, 16);
    auto* scroller = Place(new ZpScroller(w, ZpString("scroller")), 480, 68, 150, 60);
    // The content goes into the scroller's inner container. At 260 by 80 it exceeds the 150 by 60
    // scroller in both directions, so there is something to scroll each way.
    Place(new ZpStatic(scroller->GetContainer(), ZpString("scrolled"),
                       ZpContent(ZpString("Scrolled content wider than its view")), false),
          0, 0, 260, 80);
    Place(new ZpViewer(w, ZpString("viewer"), ZpContent(ZpString("A viewer shows a text.")), false), 330, 110, 140,
          50);
    auto* splitter = Place(new ZpSplitter(w, ZpString("splitter"), true), 480, 136, 150, 60);
    // The grid gets its two columns and one row before cells (0, 0) and (1, 0) are filled. The
    // cell controls skip Place, leaving their bounds to the splitter.
    splitter->SetGridSize(2, 1);
    splitter->SetCell(0, 0, new ZpStatic(splitter, ZpString("leftcell"), ZpContent(ZpString("Left")), true));
    splitter->SetCell(1, 0, new ZpStatic(splitter, ZpString("rightcell"), ZpContent(ZpString("Right")), true));
    auto* progress = Place(new ZpProgressBar(w, ZpString("progress"), 0, 100), 330, 170, 140, 12);
    progress->SetValue(60);
    auto* meter = Place(new ZpBarMeter(w, ZpString("meter"), false, false), 330, 190, 140, 6);
    range.SetFrom(0.0);
    range.SetTo(0.7);
    range.mSplit = 0.6;
    range.mColorIndex1 = int32_t(ZpStdColor::kGreen);
    meter->AddRange(&range);
    Place(new ZpStaticAxis(w, ZpString("axis"), &axis), 330, 200, 140, 18);
    auto* box = Place(new ZpColorBox(w, ZpString("colorbox")), 480, 204, 40, 40);
    box->SetColor(color);
    Place(new ZpVector2DEditor(w, ZpString("vector"), ZpStorageRef<ZpVector2DEditor::Vector>(&direction)), 530, 204,
          60, 60);
    field = Place(new ZpColorEditorField(w, ZpString("field")), 330, 256, 296, 256);
}
